/*
 * Builds the contents of single DATEV fields from dates, amounts and free text. The date functions
 * share one local-time helper and choose the pattern; the other functions derive their result from
 * the argument alone. Nothing is kept between calls, so the functions can be used in any order.
 */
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
    // Compared by code so that “ä” or a Greek letter counts as no letter here and stops the
    // trimming of an account text.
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
    QString result = text;
    // Done before the length test, so blanks do not use up any of the limit.
    result.remove(QLatin1Char(' '));
    if (result.size() > 12)
        result.truncate(11);
    return result;
}

QString kontoStringFromString(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = result.size();
    // Letters inside stay: “D12A34K” gives “12A34”. For a text of letters alone this loop runs to
    // the end and the result is empty; the second loop stops at `begin`, so the length cannot turn
    // negative.
    while (begin < end && isAsciiLetter(result.at(begin)))
        ++begin;
    while (end > begin && isAsciiLetter(result.at(end - 1)))
        --end;
    return result.mid(begin, end - begin);
}

QString datevCommaStringFromNumber(double value)
{
    QString text;
    text.reserve(16);
    ExportNumbers::appendAbsoluteFixed(text, value, 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text[point] = QLatin1Char(',');
    return text;
}

// The result carries no outer quotes: a"b comes out as a""b.
QString quotedTextField(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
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
    return result;
}

} // namespace DatevFormatters
