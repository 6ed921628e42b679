#pragma once

#include "print/htmltemplates.h"
#include "print/printeritem.h"

#include <QString>

class QTextDocument;

// Report HTML turned into blocks of the print engine. The blocks keep their HTML and are read
// into the house font ("Helvetica Neue", each run keeping its size and traits) only when the
// engine lays them out, so a long report holds little memory until it is printed.
namespace ReportItems {

// The house font of printed reports.
QString houseFontFamily();

// Gives every run of a document the house font family (the finishing step of every block).
void applyHouseFont(QTextDocument *document);

// Qt's HTML reader ignores a width given in a style: every <td> and <table> whose style names
// "width: <n>px" and that has no width attribute gets one, empty cells included, so columns line
// up as the report's author wrote them. The report's pixels are points on the sheet, and the
// reader takes an attribute at 96 to the inch: the attribute is n × 4/3 (102px → width="136").
QString withWidthAttributes(const QString &html);

// The rule under a column header or above a sum: one thin line as wide as its block, whatever
// the font (a row of underscores wrapped into a second line in a wider one).
QString ruleHtml();

// One block of HTML in the house font, with no margins yet.
PrinterItemPtr htmlItem(const QString &html);
// The same sharing the caller's HTML instead of a compressed copy, for a caller that keeps it
// anyway.
PrinterItemPtr sharedHtmlItem(const QString &html);
// The same of a block made of shared pieces and its texts: only the texts are kept.
PrinterItemPtr piecedHtmlItem(const PiecedHtml &html);

// The whole HTML of a report block as a one-element list: margins of 40 points on all sides
// (the bottom margin as given: 80 for the cash book, depreciation and inventory lists).
PrinterItems printItemArrayWithTitle(const QString &html, double bottomMargin = 40);

} // namespace ReportItems
