#include "export/csvexport.h"

#include "export/entryvalues.h"
#include "foundation/spreadsheetsafe.h"
#include "model/recordkeys.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCsv, "kolvar.export.csv")

namespace CsvExport {
namespace {

const QString kSeparatorMark = QStringLiteral(" | ");

bool isNewline(char16_t u)
{
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The separators and quotes of a field: ",", "‚" and ";" become " | ", a quote or a line break
// one blank.
void appendHarmless(QString &out, QStringView text, Encodings::Encoding = {})
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == 0x201a || u == u';')
            out += kSeparatorMark;
        else if (u == u'"' || isNewline(u))
            out += QLatin1Char(' ');
        else
            out += c;
    }
}

QString harmless(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    appendHarmless(out, text);
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The ASCII reduction of one character alone: its canonical decomposition without the
// combining marks, "?" for every other character outside ASCII. Decomposing a text is the same
// as decomposing each character, as the marks that reordering would move are dropped anyway.
QString reducedCharacter(QStringView character)
{
    const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
    QString out;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
            || c.category() == QChar::Mark_Enclosing)
            continue;
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate())
            ++i; // one character, one "?"
        out += QLatin1Char('?');
    }
    return out;
}

} // namespace

QString asciiReduced(const QString &text)
{
    return reducedTo(text, Encodings::Encoding::Utf8, false);
}

QString reducedTo(const QString &text, Encodings::Encoding encoding)
{
    return reducedTo(text, encoding, true);
}

QString reducedTo(const QString &text, Encodings::Encoding encoding, bool keepHeld)
{
    if (isAscii(text))
        return text;
    // Titles repeat the same few accented letters: each is decomposed once per thread.
    thread_local QHash<char32_t, QString> reduced;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 || (keepHeld && Encodings::holds(c.unicode(), encoding))) {
            out += c;
            continue;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        auto it = reduced.constFind(code);
        if (it == reduced.constEnd())
            it = reduced.insert(code, reducedCharacter(QStringView(text).mid(i, pair ? 2 : 1)));
        out += *it;
        if (pair)
            ++i;
    }
    return out;
}

namespace {

// The title as the file holds it. The reduction comes after the separators are made harmless,
// so a line break becomes a blank, not a "?"; what the reduction itself makes of a character
// (U+037E GREEK QUESTION MARK decomposes to ";") is made harmless once more.
void appendCleanedTitle(QString &out, QStringView title, Encodings::Encoding encoding)
{
    const QString cleaned = harmless(title);
    if (isAscii(cleaned))
        out += cleaned;
    else
        appendHarmless(out, reducedTo(cleaned, encoding));
}

} // namespace

QString cleanedTitle(const QString &title, bool unpaid, Encodings::Encoding encoding)
{
    const QString marked = unpaid ? QStringLiteral("(Offener Posten) ") + title : title;
    if (marked.isEmpty())
        return marked;
    return SpreadsheetSafe::cell(marked, encoding, appendCleanedTitle);
}

QString cleanedField(const QString &text)
{
    return text.isEmpty() ? text : harmless(text);
}

QString storedField(const QString &text)
{
    return text.isEmpty() ? text : harmless(text);
}

QString guardedField(const QString &text, Encodings::Encoding encoding)
{
    if (text.isEmpty())
        return text;
    return SpreadsheetSafe::cell(text, encoding, appendHarmless);
}

QString line(const Item &item, Variant variant, const QLocale &locale)
{
    LocaleTexts texts(locale);
    return line(item, variant, texts);
}

QString line(const Item &item, Variant variant, LocaleTexts &texts, UnpaidMark mark,
             Encodings::Encoding encoding)
{
    const EntryValues e(item);
    QString rate;
    if (e.flag(EntryValues::TaxBool)) {
        const double percent = e.number(EntryValues::TaxPercent);
        rate = variant == Variant::CsvMac ? texts.percentTwoDecimals(percent)
                                          : texts.percent(percent);
    }
    const double amount = e.number(EntryValues::FinalAmount);
    const QString amountText = texts.currency(amount);
    if (variant == Variant::CsvMac) {
        qCDebug(lcCsv, "float: %f", amount);
        qCDebug(lcCsv) << amountText;
    }
    const QChar sep = QLatin1Char(';');
    QString out;
    out.reserve(160);
    out += texts.shortDate(e.value(EntryValues::Date));
    out += sep;
    out += guardedField(e.text(EntryValues::Misc1), encoding);
    out += sep;
    out += cleanedTitle(e.text(EntryValues::Title),
                        mark == UnpaidMark::Shown && e.flag(EntryValues::UnpaidBool), encoding);
    out += sep;
    out += guardedField(e.text(EntryValues::Number), encoding);
    out += sep;
    out += guardedField(e.text(EntryValues::Group), encoding);
    out += sep;
    out += guardedField(e.text(EntryValues::AccountNumber), encoding);
    out += sep;
    out += guardedField(e.text(EntryValues::Account), encoding);
    out += sep;
    out += rate;
    out += sep;
    out += amountText;
    out += QLatin1StringView("\r\n");
    return out;
}

ExportLines build(const QList<ItemPtr> &items, Variant variant, const QLocale &locale,
                  UnpaidMark mark, Encodings::Encoding encoding)
{
    ExportLines lines;
    lines.reserve(items.size());
    LocaleTexts texts(locale);
    for (const ItemPtr &item : items)
        lines.append({line(*item, variant, texts, mark, encoding), item});
    ExportText::zapGremlins(lines);
    return lines;
}

} // namespace CsvExport
