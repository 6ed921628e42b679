#include "export/datevformatters.h"

#include "export/exportnumbers.h"

namespace DatevFormatters {
namespace {

QString localFormat(const QDateTime &date, const QString &pattern)
{
    // QDateTime's pattern formatting writes ASCII digits whatever the locale.
    return date.isValid() ? date.toLocalTime().toString(pattern) : QString();
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

QString creationDateFromDate(const QDateTime &date)
{
    return localFormat(date, QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("000");
}

QString beginAndEndDateFromDate(const QDateTime &date)
{
    return localFormat(date, QStringLiteral("yyyyMMdd"));
}

QString financeYearDateFromDate(const QDateTime &date)
{
    return localFormat(date, QStringLiteral("yyyyMMdd"));
}

QString itemDateFromDate(const QDateTime &date)
{
    return localFormat(date, QStringLiteral("ddMM"));
}

QString belegFeldStringFromString(const QString &text)
{
    QString result;
    appendBelegFeld(result, text);
    return result;
}

void appendBelegFeld(QString &out, QStringView text)
{
    const qsizetype kept = text.size() - text.count(QLatin1Char(' '));
    qsizetype left = kept > 12 ? 11 : kept;
    for (qsizetype i = 0; i < text.size() && left > 0; ++i) {
        if (text[i] != QLatin1Char(' ')) {
            out += text[i];
            --left;
        }
    }
}

QString kontoStringFromString(const QString &text)
{
    QString result;
    appendKonto(result, text);
    return result;
}

void appendKonto(QString &out, QStringView text)
{
    // Blanks go first, so the letters are trimmed from the ends of what remains.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (isAsciiLetter(text[begin]) || text[begin] == QLatin1Char(' ')))
        ++begin;
    while (end > begin && (isAsciiLetter(text[end - 1]) || text[end - 1] == QLatin1Char(' ')))
        --end;
    for (qsizetype i = begin; i < end; ++i) {
        if (text[i] != QLatin1Char(' '))
            out += text[i];
    }
}

QString datevCommaStringFromNumber(double value)
{
    QString text;
    appendDatevComma(text, value);
    return text;
}

void appendDatevComma(QString &out, double value)
{
    const qsizetype start = out.size();
    ExportNumbers::appendAbsoluteFixed(out, value, 2);
    const qsizetype point = out.indexOf(QLatin1Char('.'), start);
    if (point >= 0)
        out[point] = QLatin1Char(',');
}

QString quotedTextField(const QString &text)
{
    QString result;
    appendQuotedTextField(result, text);
    return result;
}

void appendQuotedTextField(QString &result, QStringView text)
{
    result.reserve(result.size() + text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue; // CR LF is one line break: its LF gives the one blank
        if (u == u'"')
            result.append(QLatin1StringView("\"\""));
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            result.append(QLatin1Char(' '));
        else
            result.append(c);
    }
}

} // namespace DatevFormatters
