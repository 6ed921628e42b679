#pragma once

#include "statement/statementdocument.h"

#include <QString>
#include <QStringList>

#include <array>

// The period overview: firm, date, the state of the VAT advance return with its payments, the
// VAT per configured rate (incomes, expenses, their difference), a summary of net, gross and
// VAT amounts and, when wanted, every entry of the period. It is HTML; the print sheet prints
// it with a save-to-file print job and the period export turns it into RTF.
namespace OverviewDocument {

struct Options
{
    // Add the entry list.
    bool withList = false;
    // 0: newest entry first; otherwise by receipt number, compared as text.
    qint64 sortOrder = 0;
    // The width the print job lays the text out in, in the document's pixels: A4 less its
    // margins is 495 pt, and the job reads 96 pixels to the inch.
    int textWidth = 660;
};

// The ten widths of the entry list's columns, so that the list fits `textWidth` pixels.
std::array<int, 10> listColumnWidths(int textWidth);

// The setting keys of the two options.
QString withListKey();
QString sortOrderKey();
Options optionsFromSettings(const class Settings &settings);

QString html(const PeriodPrintInput &input, const Options &options);

// The same overview, the list made once: the HTML as html() gives it, and the parts a print job
// lays out each on its own and prints one below the other (PrintJob::printedPdfFromParts): the
// head with the list's heading, then the entry list as tables of `rowsPerPart` rows, the first
// with the column heads. One table of thousands of rows is laid out far more slowly than its
// rows, and rows of one markup printed each as a table of its own share their layout. Parts from
// `continuedFrom` on continue the table of the part before and lie `seam` points higher (see
// PrintJob::tableSeam()).
struct Printed
{
    QString html;
    QStringList parts;
    qsizetype continuedFrom = -1;
    qreal seam = 0;
};
Printed printed(const PeriodPrintInput &input, const Options &options, int rowsPerPart = 1);

// The footer of its print job ("… · Übersicht … · Seite ").
QString printFooter(const PeriodPrintInput &input);

} // namespace OverviewDocument
