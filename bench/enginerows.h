/*
 * Turns a row count into a repeatable HTML load and that load into a PDF. items() has rowCells()
 * fill one table row per number and wraps each in an item of its own; pdf() takes the finished
 * list, so a caller can time layout and drawing apart from building the items. The content depends
 * on the row number alone, so equal counts give equal input.
 */
#pragma once

// The print engine's reference load of the benchmarks: an HTML table row per item, shaped like
// the entries of a statement, with the reports' footer, as bench_print's "engine_rows" measures
// it. Other benchmarks time their documents against it at the same row count.

#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printertextview.h"

#include <QDate>
#include <QLocale>
#include <QTextCursor>

namespace EngineRows {

inline QString rowCells(int row)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    static const char *const titles[] = {"Büromaterial für Müller & Söhne",
                                         "Gebühren Überweisung Ausland",
                                         "Miete Büroräume Großstraße 12",
                                         "Honorar Schulung Jürgen Weiß",
                                         "Fahrtkosten Köln – Düsseldorf",
                                         "Software-Lizenz Jahresgebühr"};
    static const int rates[] = {19, 7, 0};
    // 2024 is a leap year, so the remainder by 366 reaches each of its days.
    const QDate date = QDate(2024, 1, 1).addDays(row % 366);
    // Spreads the amounts between 0.50 and 5000.49: row 7 gives 55433, hence 554.83, printed as
    // "554,83".
    const double amount = double((row * 7919) % 500000) / 100.0 + 0.5;
    // Each chained arg() searches the text filled in so far, so no title may contain a percent
    // sign followed by a digit. One title holds an ampersand, hence the escaping.
    return QStringLiteral("<tr><td width=\"40\" align=\"right\"><b>%1</b></td>"
                          "<td width=\"60\">%2</td><td width=\"280\">%3</td>"
                          "<td width=\"80\" align=\"right\">%4 &euro;</td>"
                          "<td width=\"40\" align=\"right\">%5 %</td></tr>")
        .arg(row)
        .arg(german.toString(date, QStringLiteral("dd.MM.yyyy")))
        .arg(QString::fromUtf8(titles[row % 6]).toHtmlEscaped() + QLatin1Char(' ') +
             QString::number(row))
        .arg(german.toString(amount, 'f', 2))
        .arg(rates[row % 3]);
}

inline PrinterItems items(int rows)
{
    PrinterItems items;
    items.reserve(rows);
    // Rows count from 1, so row 2 is the first shaded one.
    for (int row = 1; row <= rows; ++row) {
        auto item = std::make_shared<PrinterItem>();
        item->setHtml(QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 9pt\">"
                                     "<table width=\"500\" cellpadding=\"1\" cellspacing=\"0\">%1"
                                     "</table></div>")
                          .arg(rowCells(row)));
        item->setLeftMargin(40);
        item->setRightMargin(40);
        item->setBottomMargin(-6);
        item->setVerticalInset(3);
        if (row % 2 == 0)
            item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f));
        items << item;
    }
    return items;
}

// The rows' PDF, laid out and drawn as the reports are.
inline QByteArray pdf(const PrinterItems &rows)
{
    PrinterDocument document(rows);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    auto footer = std::make_shared<PrinterTextView>(QRectF(40, 0, 584, 40));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    // insertText() keeps the page placeholders as literal characters; inserted as HTML they would
    // be parsed as tags.
    QTextCursor(footer->textStorage())
        .insertText(QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Bericht  |  Muster "
                                   "GmbH  |  2024"),
                    format);
    document.setFooterView(footer);
    return document.PDFDocument();
}

} // namespace EngineRows
