#pragma once

#include "export/datevbatch.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/uitext.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The export of one period in the kind the user chose: the kind table (save panel title and file
// type) and the writers. Every file is written atomically and checked; what failed is told in a
// German text, and an earlier file at the path stays as it was.
namespace PeriodExport {

// The kinds of the user setting `prefsSelectedExportTab`.
enum Kind { Pdf = 0, Rtf = 1, Csv = 2, Xml = 3, Archive = 4, Workbook = 5, CsvMac = 9, Datev = 99 };

inline const QString selectedKindKey = QStringLiteral("prefsSelectedExportTab");

struct KindInfo
{
    Kind kind;
    UiText panelTitle;
    QString extension;
};

// The row of the kind table; values it does not list write CSV.
KindInfo kindInfo(int value);

struct Input
{
    YearPtr year;                // its label starts the DATEV financial year
    ThelistPtr period;           // DATEV, workbook and archive: all its entries
    QList<ItemPtr> arranged;     // CSV, CSV Mac, XML: the entries as the table shows them
    DatevSettings datev;
    bool openSums = false;       // `showUnpaidOption`
    QDateTime now;
    QLocale locale;
    QString statementPdfPath;    // "Abrechnung.pdf" of the statement (kind 0)
    QString overviewHtmlPath;    // "PDFPreviewTab.html" of the overview (kind 1)
};

struct Outcome
{
    QString writtenPath; // the file written (the DATEV batch: "EXTF_" and the chosen name)
    QString error;       // for "Fehler!"; nothing was written
    QString notice;      // for "Hinweis!"; the file was written
};

// Writes kind `kind` to `chosenPath` (as the save panel returned it).
Outcome write(int kind, const QString &chosenPath, const Input &input);

// The RTF of an HTML text, as kind 1 writes it.
QByteArray rtfFromHtml(const QString &html);

// The export sheet's preview: the overview HTML printed by a printable text view on A4 (margins
// 40 top, 20 left and right, 60 bottom; the text 100 points narrower than the paper), each page
// with `printFooter` and its number.
QByteArray previewPdf(const QString &overviewHtml, const QString &printFooter);

} // namespace PeriodExport
