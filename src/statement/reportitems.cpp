/*
 * Prepares report HTML for the print engine and wraps it in printer items. The item makers differ
 * in how the HTML is handed over, but each passes applyHouseFont() along as the finishing step.
 * Only printItemArrayWithTitle() runs the width rewriting itself; callers of the single-item
 * makers get their HTML used as given. The rewriting is a plain text scan, not a parser, so it
 * depends on how the tags are spelled.
 */
#include "statement/reportitems.h"

#include "foundation/attributedstring.h"

#include <QTextDocument>

namespace ReportItems {

QString houseFontFamily()
{
    return QStringLiteral("Helvetica Neue");
}

void applyHouseFont(QTextDocument *document)
{
    AttributedString::replaceFontFamily(document, houseFontFamily());
}

namespace {

// The width a tag's style names, in pixels; -1 when it names none.
int styleWidth(QStringView tag)
{
    // Finds only a lower-case style attribute in double quotes; 7 is the length of `style="`.
    // Without a closing quote the rest of the tag is taken as the style.
    const qsizetype style = tag.indexOf(QLatin1String("style=\""));
    if (style < 0)
        return -1;
    const qsizetype end = tag.indexOf(QLatin1Char('"'), style + 7);
    const QStringView css = tag.mid(style + 7, end < 0 ? -1 : end - style - 7);
    int found = -1;
    qsizetype at = 0;
    while ((at = css.indexOf(QLatin1String("width"), at)) >= 0) {
        // Not part of another property ("max-width", "border-width").
        const bool own = at == 0 || css.at(at - 1) == QLatin1Char(' ') ||
                         css.at(at - 1) == QLatin1Char(';');
        // Moves past the five letters of "width" before anything is checked, so each `continue`
        // resumes behind this match and the loop always ends.
        qsizetype i = at + 5;
        at = i;
        if (!own)
            continue;
        while (i < css.size() && css.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= css.size() || css.at(i) != QLatin1Char(':'))
            continue;
        ++i;
        while (i < css.size() && css.at(i) == QLatin1Char(' '))
            ++i;
        int value = 0;
        qsizetype digits = 0;
        // Six digits at most keep the value below 1,000,000 and clear of overflow. A longer number
        // leaves a digit where "px" is expected and is ignored, as are "50%" and "12.5px".
        while (i < css.size() && css.at(i).isDigit() && digits < 6) {
            value = value * 10 + css.at(i).digitValue();
            ++i;
            ++digits;
        }
        // The last width counts, as in a style sheet.
        if (digits > 0 && css.mid(i).startsWith(QLatin1String("px")))
            found = value;
    }
    return found;
}

bool hasWidthAttribute(QStringView tag)
{
    // The leading space or tab keeps a width inside the style, such as `style="width: 30px"`, from
    // counting as an attribute.
    return tag.contains(QLatin1String(" width=")) || tag.contains(QLatin1String("\twidth="));
}

} // namespace

QString withWidthAttributes(const QString &html)
{
    QString result;
    // Everything before `copied` is already in `result`; the text from there on is still to be
    // taken over.
    qsizetype copied = 0;
    qsizetype at = 0;
    const QStringView text(html);
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const QStringView rest = text.mid(at + 1);
        qsizetype nameLength = 0;
        if (rest.startsWith(QLatin1String("td"), Qt::CaseInsensitive))
            nameLength = 2;
        else if (rest.startsWith(QLatin1String("table"), Qt::CaseInsensitive))
            nameLength = 5;
        // The name must end right there with a space or ">", so "<tdx>" and closing tags are
        // passed over.
        if (nameLength == 0 || rest.size() <= nameLength ||
            (rest.at(nameLength) != QLatin1Char(' ') && rest.at(nameLength) != QLatin1Char('>'))) {
            ++at;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('>'), at);
        // An unfinished tag ends the scan; the remaining text is still appended unchanged below.
        if (close < 0)
            break;
        const QStringView tag = text.mid(at, close - at);
        const int width = styleWidth(tag);
        if (width >= 0 && !hasWidthAttribute(tag)) {
            // The attribute goes directly behind the tag name: `<td style="width: 30px">` becomes
            // `<td width="40" style="width: 30px">`, as 30 × 4/3 = 40.
            const qsizetype insert = at + 1 + nameLength;
            result += text.mid(copied, insert - copied);
            // The reports' pixels are points, as on the sheet; the reader takes an attribute
            // at 96 to the inch.
            result += QStringLiteral(" width=\"%1\"").arg(qRound(width * 4.0 / 3.0));
            copied = insert;
        }
        at = close;
    }
    // An insertion always lies behind a "<" and a tag name, so 0 means that nothing was changed
    // and the input can be returned as it is.
    if (copied == 0)
        return html;
    result += text.mid(copied);
    return result;
}

QString ruleHtml()
{
    // The empty line first sets the rule where a line of underscores had its baseline.
    return QStringLiteral("<span style=\"font-size: 11px;\">&nbsp;</span><hr>");
}

PrinterItemPtr htmlItem(const QString &html)
{
    auto item = std::make_shared<PrinterItem>();
    item->setHtml(html, &applyHouseFont);
    return item;
}

PrinterItemPtr sharedHtmlItem(const QString &html)
{
    auto item = std::make_shared<PrinterItem>();
    item->setSharedHtml(html, &applyHouseFont);
    return item;
}

PrinterItemPtr piecedHtmlItem(const PiecedHtml &html)
{
    auto item = std::make_shared<PrinterItem>();
    item->setHtml(html.pieces, html.texts, &applyHouseFont);
    return item;
}

PrinterItems printItemArrayWithTitle(const QString &html, double bottomMargin)
{
    // The widths are put in before the item takes the HTML, because the item reads it only later.
    PrinterItemPtr item = htmlItem(withWidthAttributes(html));
    item->setLeftMargin(40);
    item->setRightMargin(40);
    item->setBottomMargin(bottomMargin);
    item->setTopMargin(40);
    return {item};
}

} // namespace ReportItems
