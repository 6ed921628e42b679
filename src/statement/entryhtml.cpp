#include "statement/entryhtml.h"

#include "model/recordkeys.h"
#include "platform/settings.h"
#include "statement/amounttext.h"
#include "statement/reportsettings.h"

#include <array>

namespace EntryHtml {
namespace {

struct Cell
{
    int width;
    bool right;
    bool light;
};

// The grid: eight cells per row; row 2 has a wider fifth cell, rows 2 and 3 a narrower seventh.
constexpr std::array<std::array<Cell, 8>, 3> kGrid{{
    {{{24, true, false},
      {4, false, false},
      {36, false, true},
      {414, false, false},
      {54, true, false},
      {6, false, false},
      {24, false, true},
      {8, true, false}}},
    {{{24, true, false},
      {4, false, false},
      {36, false, false},
      {414, false, false},
      {94, true, false},
      {6, false, false},
      {16, false, false},
      {8, true, false}}},
    {{{24, true, false},
      {4, false, false},
      {36, false, false},
      {414, false, true},
      {54, true, true},
      {6, false, true},
      {16, false, false},
      {8, true, false}}},
}};

// Qt's HTML reader ignores a width in a style, so each width is an attribute only: a long
// report holds the HTML of every entry until it is printed.
QString cell(const Cell &cell, const QString &content, bool keepOnOneLine = false)
{
    // Qt's reader takes the font size of the table for no cell, so each cell names it; a small
    // element would be small against the document's font, so small type is a span of its own.
    QString style = QStringLiteral("font-size: 7px;");
    if (cell.width <= 36 || keepOnOneLine)
        style += QStringLiteral(" white-space: nowrap;");
    if (cell.light)
        style += QStringLiteral(" font-family: 'HelveticaNeue-Light';");
    return QStringLiteral("<td valign=\"top\" align=\"%1\" width=\"%2\" style=\"%3\">%4</td>")
        .arg(cell.right ? QStringLiteral("right") : QStringLiteral("left"))
        .arg(cell.width)
        .arg(style, content);
}

// The opening tag of every cell of the grid, made once: a year report writes a block per
// entry, and formatting the same 24 tags again for each took longer than the rest of its text.
const std::array<QString, 24> &cellOpenings()
{
    static const std::array<QString, 24> openings = [] {
        const QString close = QStringLiteral("</td>");
        std::array<QString, 24> tags;
        for (size_t row = 0; row < kGrid.size(); ++row) {
            for (size_t column = 0; column < 8; ++column) {
                // The amounts, the entry number (up to 15 characters) and the receipt (up to 17)
                // never break: their column grows instead, and the title's gives way.
                QString tag = cell(kGrid[row][column], QString(), column == 4);
                tag.chop(close.size());
                tags[row * 8 + column] = tag;
            }
        }
        return tags;
    }();
    return openings;
}

QString table(const std::array<std::array<QString, 8>, 3> &contents)
{
    static const QString start =
        QStringLiteral("<table border=\"0\" cellpadding=\"1\" cellspacing=\"0\" "
                       "width=\"500\" style=\"font-size: 7px;\">");
    const std::array<QString, 24> &openings = cellOpenings();
    qsizetype length = start.size() + 8 + 3 * 9;
    for (size_t i = 0; i < openings.size(); ++i)
        length += openings[i].size() + contents[i / 8][i % 8].size() + 5;
    QString html;
    html.reserve(length);
    html += start;
    for (size_t row = 0; row < kGrid.size(); ++row) {
        html += QLatin1String("<tr>");
        for (size_t column = 0; column < 8; ++column) {
            html += openings[row * 8 + column];
            html += contents[row][column];
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    return html;
}

QString strong(const QString &text)
{
    return QStringLiteral("<strong>%1</strong>").arg(text);
}

// The stored rate's own decimal text: 19, 7, 5.5.
QString rateNumber(double percent)
{
    return QString::number(float(percent), 'g', 6);
}

} // namespace

Options Options::fromSettings(const Settings &settings)
{
    Options options;
    options.printUnshortened = settings.boolForKey(ReportSettings::printUnshortened);
    options.printWithComment = settings.boolForKey(ReportSettings::printWithComment);
    return options;
}

QString shortened(const QString &text, int limit, bool unshortened)
{
    if (unshortened || text.size() <= limit)
        return text.toHtmlEscaped();
    qsizetype keep = limit - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep).toHtmlEscaped() + QStringLiteral(" &hellip;");
}

QString headerHtml()
{
    return table(std::array<std::array<QString, 8>, 3>{{
        {strong(QStringLiteral("Nr.")), QString(), QStringLiteral("Datum"),
         QStringLiteral("<strong>Bezeichnung</strong><br><span style=\"font-size: "
                        "6px;\">Kommentar</span>&nbsp;"),
         QStringLiteral("<strong>Summe</strong><br><span style=\"font-size: 6px;\">Netto</span>"),
         QString(), QStringLiteral("(Satz)"), strong(QString())},
        {QString(), QString(), QString(), QStringLiteral("Konto"), QStringLiteral("Nummer"),
         QString(), QString(), QString()},
        {QString(), QString(), QString(), QStringLiteral("Kategorie"), QStringLiteral("Beleg"),
         QString(), QString(), QString()},
    }});
}

} // namespace EntryHtml

namespace {

// The entry block's markup, cut where its texts go (in the order entryBlock() lists them): one
// for blocks with the comment under the title, one without. A year report prints a block per
// entry; made and held whole, their HTML was most of a long report's memory.
const std::shared_ptr<const HtmlPieces> &entryPieces(bool withComment)
{
    static const std::array<std::shared_ptr<const HtmlPieces>, 2> pieces = [] {
        using namespace EntryHtml;
        std::array<std::shared_ptr<const HtmlPieces>, 2> made;
        for (int comment = 0; comment < 2; ++comment) {
            const QString t(QChar(char16_t(0xE000)));
            QString title = t + strong(t);
            if (comment)
                title += QStringLiteral("<br><span style=\"font-size: 6px;\">%1</span>%1").arg(t);
            const QString html = table(std::array<std::array<QString, 8>, 3>{{
                {strong(t), QString(), t, title,
                 QStringLiteral("<strong>%1</strong><br><span style=\"font-size: 6px;\">%1</span>")
                     .arg(t),
                 QString(), t, strong(t)},
                {QString(), QString(), t, t, t, QString(), QString(), QString()},
                {QString(), QString(), QString(), t, t, QString(), QString(), QString()},
            }});
            made[comment] = HtmlTemplates::pieces(html.split(t));
        }
        return made;
    }();
    return pieces[withComment ? 1 : 0];
}

} // namespace

PiecedHtml EntryHtml::entryBlock(const Item &item, qint64 number, const Options &options)
{
    const bool full = options.printUnshortened;
    const Properties &p = item.properties();

    // Up to a thousand moments are remembered; an entry without a date prints none.
    constexpr qsizetype kDateTexts = 1024;
    const Value &dateValue = p.value(ItemKey::date);
    QString date;
    if (dateValue.kind() == Value::Kind::Date) {
        const double moment = dateValue.secondsSinceReferenceDate();
        const auto known = options.dateTexts.constFind(moment);
        if (known != options.dateTexts.cend()) {
            date = *known;
        } else {
            date = options.locale.toString(dateValue.toDateTime().date(), QLocale::ShortFormat);
            if (options.dateTexts.size() < kDateTexts)
                options.dateTexts.insert(moment, date);
        }
    }
    const bool unpaid = p.boolValue(ItemKey::unpaidBool);

    // Amounts are single precision in the records.
    const bool taxed = p.boolValue(ItemKey::taxBool);
    QString taxMark;
    if (taxed) {
        const qint64 tag = p.integerValue(ItemKey::taxTag);
        if (tag >= 1 && tag <= 3)
            taxMark = QStringLiteral("(%1%)").arg(rateNumber(p.floatValue(ItemKey::taxPerecent)));
        else if (tag == 4)
            taxMark = QStringLiteral("(frei)");
        else if (tag == 5)
            taxMark = QStringLiteral("(nicht)");
    }
    const QString kindMark = unpaid                               ? QStringLiteral("!")
                             : p.integerValue(ItemKey::kind) == 1 ? QStringLiteral("-")
                                                                  : QStringLiteral("+");

    PiecedHtml block;
    block.pieces = entryPieces(options.printWithComment);
    QStringList &texts = block.texts;
    texts.reserve(options.printWithComment ? 15 : 13);
    texts << QString::number(number) << date
          << (unpaid ? QStringLiteral("(Offener Posten) ") : QString())
          << shortened(p.text(ItemKey::title), 64, full);
    if (options.printWithComment)
        texts << shortened(p.text(ItemKey::comment), 89, full) << QStringLiteral("&nbsp;");
    texts << AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmount)), options.locale)
          << (taxed ? AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmountWithout)),
                                              options.locale)
                    : QString())
          << taxMark << kindMark << p.text(ItemKey::accountNumber).toHtmlEscaped()
          << shortened(p.text(ItemKey::account), 79, full)
          << shortened(p.text(ItemKey::number), 15, full)
          << shortened(p.text(ItemKey::group), 79, full)
          << shortened(p.text(ItemKey::misc1), 17, full);
    return block;
}

PiecedHtml EntryHtml::printedEntryBlock(const Item &item, qint64 number, const Options &options)
{
    PiecedHtml block = entryBlock(item, number, options);
    for (QString &text : block.texts)
        text = AmountText::withCurrencyEntities(std::move(text));
    return block;
}

QString itemHTMLStringFromItem(const Item &item, qint64 number, const EntryHtml::Options &options)
{
    return EntryHtml::entryBlock(item, number, options).html();
}
