#include "export/xmlexport.h"

#include "export/localetexts.h"
#include "export/entryvalues.h"

#include <algorithm>

namespace XmlExport {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'&') {
            out += QLatin1StringView("&amp;");
        } else if (u == u'<') {
            out += QLatin1StringView("&lt;");
        } else if (u == u'>') {
            out += QLatin1StringView("&gt;"); // "]]>" may not stand in character data
        } else if (u < 0x20) {
            if (u == u'\t' || u == u'\n' || u == u'\r')
                out += c;
        } else if (u == 0xfffe || u == 0xffff) {
            continue;
        } else if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
        } else if (!c.isLowSurrogate()) {
            out += c;
        }
    }
    return out;
}

namespace {

void appendColumn(QString &out, int column, const QString &text)
{
    const QString tag = QStringLiteral("col") + QString::number(column);
    out += QLatin1StringView("\t\t<");
    out += tag;
    out += QLatin1Char('>');
    out += text;
    out += QLatin1StringView("</");
    out += tag;
    out += QLatin1StringView(">\n");
}

} // namespace

namespace {

// Columns 1 to 9 of an entry's row and the row's end.
void appendAfterNumber(QString &row, const Item &item, LocaleTexts &texts, UnpaidMark mark)
{
    const EntryValues e(item);
    QString title = e.text(EntryValues::Title);
    if (mark == UnpaidMark::Shown && e.flag(EntryValues::UnpaidBool))
        title = QStringLiteral("(Offener Posten) ") + title;
    QString net;
    QString rate;
    if (e.flag(EntryValues::TaxBool)) {
        net = texts.amountByMagnitude(e.number(EntryValues::FinalAmountWithout));
        rate = texts.percentTwoDecimals(e.number(EntryValues::TaxPercent));
    }
    appendColumn(row, 1, texts.shortDate(e.value(EntryValues::Date)));
    appendColumn(row, 2, escaped(title));
    appendColumn(row, 3, escaped(e.text(EntryValues::Number)));
    appendColumn(row, 4, escaped(e.text(EntryValues::Group)));
    appendColumn(row, 5, escaped(e.text(EntryValues::AccountNumber)));
    appendColumn(row, 6, escaped(e.text(EntryValues::Account)));
    appendColumn(row, 7, net);
    appendColumn(row, 8, rate);
    appendColumn(row, 9, texts.amountByMagnitude(e.number(EntryValues::FinalAmount)));
    row += QLatin1StringView("\t</row>\n");
}

constexpr QLatin1StringView rowOpen("\t<row>\n\t\t<col0>");
constexpr QLatin1StringView numberClose("</col0>\n");

// The row's start and column 0, as appendColumn writes a column.
void appendRowStart(QString &row, int number)
{
    row += rowOpen;
    row += QString::number(number);
    row += numberClose;
}

// A row made before its number is known starts with room for its start with any int (ten
// digits and a sign): numberRow writes the start at the end of that room and drops the rest
// from the front, which moves no characters.
constexpr qsizetype numberRoom = rowOpen.size() + 11 + numberClose.size();

} // namespace

QString documentStart()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n");
}

QString documentEnd()
{
    return QStringLiteral("</document>");
}

QString rowAfterNumber(const Item &item, LocaleTexts &texts, UnpaidMark mark)
{
    QString row;
    row.reserve(numberRoom + 360);
    row.resize(numberRoom);
    appendAfterNumber(row, item, texts, mark);
    return row;
}

void numberRow(QString &row, int number)
{
    QString start;
    start.reserve(numberRoom);
    appendRowStart(start, number);
    const qsizetype unused = numberRoom - start.size();
    Q_ASSERT(unused >= 0 && row.size() >= numberRoom);
    std::copy(start.cbegin(), start.cend(), row.begin() + unused);
    row.remove(0, unused);
}

ExportLines build(const QList<ItemPtr> &items, const QLocale &locale, UnpaidMark mark)
{
    ExportLines lines;
    lines.reserve(items.size() + 2);
    lines.append({documentStart(), nullptr});
    LocaleTexts texts(locale);
    int number = 0;
    for (const ItemPtr &itemPtr : items) {
        QString row;
        row.reserve(400);
        appendRowStart(row, ++number);
        appendAfterNumber(row, *itemPtr, texts, mark);
        lines.append({row, itemPtr});
    }
    lines.append({documentEnd(), nullptr});
    ExportText::zapGremlins(lines);
    return lines;
}

} // namespace XmlExport
