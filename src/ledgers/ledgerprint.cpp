/*
 * Turns ledger data into HTML tables, wraps these as print blocks with margins, and draws a
 * finished report as PDF bytes or onto a printer. Text flows from cell through table or
 * listRowTable into block, which picks spacing and shading by the kind of block. document
 * assembles a report's items and footer into a fresh PrinterDocument, and both pdf and print go
 * through it, so the two outputs share one layout.
 */
#include "ledgers/ledgerprint.h"

#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "print/printthread.h"
#include "ledgers/ledgertext.h"
#include "statement/reportitems.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace LedgerPrint {

namespace {

struct Margins
{
    double left = 40, right = 40, top = 0, bottom = 0, verticalInset = 0;
    bool shaded = false;
};

// Changes the given item itself and returns the same pointer, so an item must not be shared
// between blocks that need different margins.
PrinterItemPtr withMargins(const PrinterItemPtr &item, const Margins &margins)
{
    item->setLeftMargin(margins.left);
    item->setRightMargin(margins.right);
    item->setTopMargin(margins.top);
    item->setBottomMargin(margins.bottom);
    item->setVerticalInset(margins.verticalInset);
    // Without shading the item's background is left untouched.
    if (margins.shaded)
        item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
    return item;
}

// HTML made a print block: the block keeps its HTML and is read into the
// house font (each run keeping its size and traits) only when the engine lays it out, so a long
// list does not hold a text document per row.
PrinterItemPtr makeItem(const QString &html, const Margins &margins)
{
    return withMargins(ReportItems::htmlItem(html), margins);
}

} // namespace

QString separatorHtml()
{
    return ReportItems::ruleHtml();
}

// A width of 454 is what marks the description column: cell(36, …) gets the no-wrap style,
// cell(454, …) does not. Changing that width in listRowTable means changing it here as well. The
// content is inserted as HTML, so plain text has to be escaped beforehand.
QString cell(int width, const char *align, const char *font, const QString &content)
{
    // Only the description column wraps; dates and amounts stay on one line.
    QString html = QStringLiteral("<td width=\"%1\" align=\"%2\" valign=\"top\"%3>")
                       .arg(width)
                       .arg(QLatin1String(align), width == 454 ? QString() : QStringLiteral(" style=\"white-space: nowrap;\""));
    // A null or empty font leaves out the span. Font and content go in through one arg call, so a
    // %1 inside the content is not taken for a placeholder.
    if (font && *font)
        html += QStringLiteral("<span style=\"font-family: '%1';\">%2</span>")
                    .arg(QLatin1String(font), content);
    else
        html += content;
    html += QStringLiteral("</td>");
    return html;
}

// Each argument is the finished cells of one row. They are joined by concatenation, so percent
// signs in them stay as they are.
QString table(const QString &row1, const QString &row2, const QString &row3)
{
    return QStringLiteral("<table border=\"0\" style=\"width: 500px; font-size: 7px;\" "
                          "cellpadding=\"1\" cellspacing=\"0\"><tr>") +
           row1 + QStringLiteral("</tr><tr>") + row2 + QStringLiteral("</tr><tr>") + row3 +
           QStringLiteral("</tr></table>");
}

// The list must hold at least 13 strings, since indexes 0 to 12 are read; a column without content
// needs an empty string. Entries 0 to 7 fill the first row, 8 to 10 the second, 11 and 12 the
// third. Each row has eight cells to keep the columns aligned.
QString listRowTable(const QStringList &c, bool spaceAfterComment)
{
    return table(
        cell(24, "right", nullptr, QStringLiteral("<b>%1</b>").arg(c[0])) +
            cell(4, "left", nullptr, QString()) + cell(36, "left", "HelveticaNeue-Light", c[1]) +
            cell(454, "left", "HelveticaNeue",
                 QStringLiteral("<b>%1</b><br><span style=\"font-size: 6px;\">%2</span>%3")
                     .arg(c[2], c[3], spaceAfterComment ? QStringLiteral("&nbsp;") : QString())) +
            cell(54, "right", nullptr,
                 QStringLiteral("<b>%1</b><br><span style=\"font-size: 6px;\">%2</span>")
                     .arg(c[4], c[5])) +
            cell(6, "left", nullptr, QString()) + cell(24, "left", "HelveticaNeue-Light", c[6]) +
            cell(38, "left", nullptr, c[7]),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, c[8]) + cell(454, "left", nullptr, c[9]) +
            cell(94, "right", nullptr, c[10]) + cell(6, "left", nullptr, QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, QString()) + cell(454, "left", "HelveticaNeue-Light", c[11]) +
            cell(54, "right", "HelveticaNeue-Light", c[12]) +
            cell(6, "left", "HelveticaNeue-Light", QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()));
}

QString headHtml(const QString &company, const QString &taxID, const QDate &today,
                 const QString &titleHtml, const QString &after)
{
    // Company and tax number are escaped as plain text, while titleHtml and after are taken as
    // markup. The arg call applies to the literal alone, so percent signs in the other parts are
    // safe from replacement.
    return tabSourceView +
           QStringLiteral("<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">%1</span></h2>"
                          "<h3><small>Steuernummer: %2</small></h3><small><span "
                          "style=\"font-family: 'HelveticaNeue-Light';\">Datum: %3</span></small>"
                          "<br><br><br><br><h3><b>")
               .arg(company.toHtmlEscaped(), taxID.toHtmlEscaped(), LedgerText::mediumDate(today)) +
           titleHtml + QStringLiteral("</b></h3>") + after + QStringLiteral("</font>");
}

PrinterItems printItemArrayWithTitle(const QString &html)
{
    Margins margins;
    margins.top = 40;
    margins.bottom = 80;
    return {makeItem(html, margins)};
}

namespace {

// Spacing for each kind of block; the side margins keep their default of 40.
Margins blockMargins(Block kind)
{
    Margins margins;
    margins.verticalInset = 3;
    switch (kind) {
    case Block::ColumnHeader:
        break;
    case Block::Separator:
        margins.top = -30;
        margins.bottom = 20;
        break;
    case Block::OddRow:
    case Block::EvenRow:
        // Odd and even rows are spaced alike and differ only in the shading of the even ones.
        margins.bottom = -18;
        margins.shaded = kind == Block::EvenRow;
        break;
    }
    return margins;
}

} // namespace

PrinterItemPtr block(const QString &html, Block kind)
{
    return makeItem(html, blockMargins(kind));
}

// Shares blockMargins with the overload above, so pieced and plain HTML of one kind are spaced the
// same.
PrinterItemPtr block(const PiecedHtml &html, Block kind)
{
    return withMargins(ReportItems::piecedHtmlItem(html), blockMargins(kind));
}

std::unique_ptr<PrinterDocument> document(const Report &report)
{
    auto document = std::make_unique<PrinterDocument>(report.items);
    document->setTopMargin(40);
    document->setBottomMargin(60);
    // The text starts at 40 as before; the frame starts 2 points earlier so the first glyph's
    // overhang ("S") is not cut off.
    auto footer = std::make_shared<PrinterTextView>(QRectF(38, 0, 586, 40));
    // The inset makes up for the shifted frame: 38 + 2 = 40.
    footer->setTextContainerInset(QSizeF(2, 0));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    // The format is passed along with the text because it applies to what is inserted here, not to
    // the footer view as a whole.
    QTextCursor(footer->textStorage()).insertText(report.footer, format);
    document->setFooterView(footer);
    return document;
}

QByteArray pdf(const Report &report)
{
    QByteArray bytes;
    // The lambda writes into a local variable by reference, so this relies on run() returning only
    // after the work is finished.
    PrintThread::run([&] { bytes = document(report)->PDFDocument(); });
    return bytes;
}

bool print(const Report &report, QPagedPaintDevice &printer)
{
    // Starts as false, so success is reported only if the document's print says so.
    bool printed = false;
    PrintThread::run([&] { printed = document(report)->print(printer); });
    return printed;
}

} // namespace LedgerPrint
