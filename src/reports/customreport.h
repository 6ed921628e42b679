#pragma once

#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "print/printeritem.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

class Settings;

// The custom reports over every entry of the client: gathering, the filter, the totals that the
// chart shows, the printed report and the workbook.
class QPagedPaintDevice;

namespace CustomReport {

// Every entry of every year: the years in the order given, each year's periods in their stored
// order, each period's entries by date. The list is not sorted as a whole.
QList<ItemPtr> gather(const QList<YearPtr> &years);
// The earliest date of the entries (invalid for none): the report range starts there.
QDate earliestDate(const QList<ItemPtr> &entries);

// Gathering in two steps, so the entries' dates are read on the main thread a period at a time
// and the runs are put in order in a long job: a period's entries with their date keys ...
struct GatherRun
{
    QList<ItemPtr> items;
    std::vector<double> keys; // one per entry
};
GatherRun gatherRun(const Thelist &period);
// ... then the runs in the order given, each by date, as gather() lists them, and their earliest
// date. `progress` gets the share done between runs; once it answers false the work stops and
// nothing is returned. The runs keep their lists: what drops the last of them may delete
// records, which is for the main thread to do.
struct Gathered
{
    QList<ItemPtr> entries;
    QDate earliest;
};
Gathered joinRuns(const std::vector<GatherRun> &runs,
                  const std::function<bool(double)> &progress = {});

// Account and category titles compare equal without regard to case and accents.
QString folded(const QString &text);

struct Filter
{
    QDate begin;
    QDate end;
    bool filterAccount = false;
    QString account;
    bool filterCategory = false;
    QString category;
    bool filterCustom = false;
    QString searchString;

    // The whole begin day up to the last second of the end day; a switched-on filter with an
    // empty value restricts nothing.
    bool accepts(const Item &item) const;
};
QList<ItemPtr> apply(const Filter &filter, const QList<ItemPtr> &entries);

// The entries by date, ascending; entries of the same moment keep their order.
QList<ItemPtr> byDate(const QList<ItemPtr> &entries);

// The eight totals of the filtered entries, each entry rounded to the cent as its line prints
// it and added in whole cents; expenses negative as stored.
struct Totals
{
    qsizetype count = 0;
    double openWith = 0;
    double openWithout = 0;
    double finalAmountWith = 0;
    double finalAmountWithout = 0;
    double incomeWith = 0;
    double incomeWithout = 0;
    double expenseWith = 0;
    double expenseWithout = 0;
};
Totals totals(const QList<ItemPtr> &entries);

// The chart's currency sign as plain text: empty unless `prefsPrintCurrency` is set, then the
// sign of `prefsCurrency`.
QString chartCurrency(const Settings &settings);
// The open-items note of the chart, empty unless `showUnpaidOption` is set.
QString openInfo(const Totals &totals, const QString &currency, bool showUnpaid,
                 const QLocale &locale = QLocale());
// A number for the chart with six decimals and a point, whatever the locale.
QString stringFromNumberWithoutComma(double value);

// What the printed report reads.
struct ReportInput
{
    QString source; // opens the font element that the head closes
    QString company;
    QString taxNumber;
    QDate reportDate;
    QString reportTitle;
    QDate begin;
    QDate end;
    QList<ItemPtr> entries; // the filtered entries, in any order
    QString currency;       // HTML text behind every amount, "&euro;" or empty
    bool showUnpaid = false;
    bool withItems = false;
    bool printUnshortened = false;
    bool printWithComment = false;
    QLocale locale;

    static ReportInput fromSettings(const Settings &settings, const QString &currencySign);
};

QString rangeText(const QDate &begin, const QDate &end, const QLocale &locale = QLocale());
// The report's blocks: head, summary and, when wanted, the entries on pages of their own.
PrinterItems reportItems(const ReportInput &input);
// The report as an A4 PDF with the numbered footer on every page.
QByteArray reportPdf(const ReportInput &input);
// The same pages drawn onto a printer as vectors; false when it failed or was stopped.
bool printReport(const ReportInput &input, QPagedPaintDevice &printer);
// The footer text after the page numbers: company, title and range.
QString footerText(const ReportInput &input);

// The file name a save panel proposes for a report title: a "/" ("Q1/2024") would name a
// folder, so it becomes "-".
QString proposedFileName(const QString &reportTitle);

// The filtered entries by date as a workbook whose sheet and title are the report title.
// Returns the German error text, or the empty text on success. Once `stopped` answers true
// nothing is written and the text is empty.
QString writeWorkbook(const QString &path, const QString &reportTitle,
                      const QList<ItemPtr> &entries, bool openSums,
                      const std::function<bool()> &stopped = {});

} // namespace CustomReport
