#pragma once

#include "journal/yearreports.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "model/year.h"
#include "print/printeritem.h"

class QPagedPaintDevice;
class Settings;

// A year report from the data to the PDF: its input read from the settings and the selection,
// the texts shared with every printed report, and the print document.
namespace ReportRendering {

// The HTML every report opens with; it opens the "font" element that the heads close.
QString prologue();

// What a report reads: the year, its periods in list order, the accounts, the settings and the
// currency sign chosen in the window, and today.
YearReports::Input input(const Settings &settings, const YearPtr &year,
                         const QList<ThelistPtr> &periods, const QList<AccountPtr> &accounts,
                         const QString &currencySign, const QDate &today);


// The currency sign of the window as the reports print it ("&euro;").
QString currencyHtml(const QString &sign);

// The amount, rate and entry texts of the printed reports.
YearReports::Texts texts(const Settings &settings);

// The report's blocks as blocks of the print engine.
PrinterItems printerItems(const YearReports::Report &report);
// The report on A4 pages, top margin 40 and bottom 60, with its footer on every page.
QByteArray pdf(const YearReports::Report &report);

// Any report's blocks with the year reports' margins and footer (its text may hold the page
// variables), laid out and drawn on the print thread.
QByteArray pdf(const PrinterItems &items, const QString &footerText);

// The same pages drawn onto a printer as vectors; false when it failed or was stopped.
bool print(const YearReports::Report &report, QPagedPaintDevice &printer);
bool print(const PrinterItems &items, const QString &footerText, QPagedPaintDevice &printer);

} // namespace ReportRendering
