#include "export/csvexport.h"

#include "export/exportnumbers.h"
#include "model/recordkeys.h"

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
QString harmless(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == 0x201a || u == u';')
            out += kSeparatorMark;
        else if (u == u'"' || isNewline(u))
            out += QLatin1Char(' ');
        else
            out += c;
    }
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

QString dateText(const Item &item, const QLocale &locale)
{
    const QDateTime date = item.properties().date(ItemKey::date);
    return date.isValid() ? locale.toString(date.toLocalTime().date(), QLocale::ShortFormat)
                          : QString();
}

} // namespace

QString asciiReduced(const QString &text)
{
    if (isAscii(text))
        return text;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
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

QString cleanedTitle(const QString &title, bool unpaid)
{
    const QString marked = unpaid ? QStringLiteral("(Offener Posten) ") + title : title;
    if (marked.isEmpty())
        return marked;
    return asciiReduced(harmless(marked));
}

QString cleanedField(const QString &text)
{
    return text.isEmpty() ? text : harmless(text);
}

QString storedField(const QString &text)
{
    return text.isEmpty() ? text : harmless(text);
}

QString line(const Item &item, Variant variant, const QLocale &locale)
{
    QString rate;
    if (item.boolValue(ItemKey::taxBool)) {
        const double percent = item.floatValue(ItemKey::taxPerecent);
        rate = variant == Variant::CsvMac ? ExportNumbers::percentTwoDecimalsText(percent, locale)
                                          : ExportNumbers::percentText(percent, locale);
    }
    const double amount = item.floatValue(ItemKey::finalAmount);
    const QString amountText = ExportNumbers::currencyText(amount, locale);
    if (variant == Variant::CsvMac) {
        qCDebug(lcCsv, "float: %f", amount);
        qCDebug(lcCsv) << amountText;
    }
    const QChar sep = QLatin1Char(';');
    QString out;
    out.reserve(160);
    out += dateText(item, locale);
    out += sep;
    out += storedField(item.text(ItemKey::misc1));
    out += sep;
    out += cleanedTitle(item.text(ItemKey::title), item.boolValue(ItemKey::unpaidBool));
    out += sep;
    out += storedField(item.text(ItemKey::number));
    out += sep;
    out += cleanedField(item.text(ItemKey::group));
    out += sep;
    out += storedField(item.text(ItemKey::accountNumber));
    out += sep;
    out += cleanedField(item.text(ItemKey::account));
    out += sep;
    out += rate;
    out += sep;
    out += amountText;
    out += QLatin1StringView("\r\n");
    return out;
}

ExportLines build(const QList<ItemPtr> &items, Variant variant, const QLocale &locale)
{
    ExportLines lines;
    lines.reserve(items.size());
    for (const ItemPtr &item : items)
        lines.append({line(*item, variant, locale), item});
    ExportText::zapGremlins(lines);
    return lines;
}

} // namespace CsvExport
