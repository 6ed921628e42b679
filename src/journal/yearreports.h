#pragma once

#include "model/account.h"
#include "model/item.h"
#include "model/thelist.h"
#include "print/htmltemplates.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The four year reports as HTML blocks: turnover (1), periods overview (2), taxes (3) and profit
// determination (4). Everything the reports read comes in through YearReportInput; the number
// texts and the entry block come from the report helpers of the statements (YearReportTexts), so
// every printed report writes amounts alike.
namespace YearReports {

enum Kind { Turnover = 1, PeriodsOverview = 2, Taxes = 3, ProfitDetermination = 4 };

bool isKind(qint64 kind);
// "Kolvar", "Übersicht Abrechnungen", "Übersicht Steuern", "Grundlage Gewinnermittlung".
QString reportName(int kind);
// "Kolvar.pdf", "Übersicht.pdf", "Steuern.pdf", "Gewinnermittlung.pdf"; any other kind (0
// before the first report) the turnover file.
QString fileName(qint64 kind);
// The name the year export adds to its title for a report PDF: " | Kolvar" and so on.
QString exportTitleSuffix(qint64 kind);

struct Rate
{
    QString title;
    std::optional<double> percent; // unset rate: no text at all
};

struct Input
{
    QString yearLabel;
    QString company;
    QString taxNumber;
    QString reportDate; // today, as printed
    QString prologue;   // HTML opening every report
    QString currency;   // HTML after every amount ("&euro;"), empty when signs are not printed
    QList<ThelistPtr> periods; // in the order of the period list
    QList<AccountPtr> accounts;
    std::array<Rate, 3> rates;
    bool showUnpaid = false;
    bool printUnshortened = false;
};

// The texts the reports share with the statements.
struct Texts
{
    std::function<QString(double)> signedRule;   // below 1000 small, else large
    std::function<QString(double)> absoluteRule; // magnitude 1000 and more large
    std::function<QString(double)> commaString;  // open items
    std::function<QString(double)> percent;      // a VAT rate ("19,00 %")
    // An entry's printed block with its running number, currency signs as entities.
    std::function<PiecedHtml(const Item &, qint64)> entryBlock;
};

// One printed block: HTML and where it stands.
struct Block
{
    QString html;
    // An entry's block: the markup all entries share and its texts, instead of the HTML.
    PiecedHtml pieced;
    double leftMargin = 40;
    double rightMargin = 40;
    double topMargin = 0;
    double bottomMargin = 0;
    double verticalInset = 0;
    bool shaded = false; // the light grey of every second entry
    bool keepWithNext = false; // a heading, kept on the page of the block after it

    QString wholeHtml() const { return pieced.pieces ? pieced.html() : html; }
};

struct Report
{
    int kind = 0;
    QList<Block> blocks;
    // The page footer's label ("Firma  |  Kolvar  |  2015") and the footer text with the page
    // variables.
    QString footerLabel;
    QString footerText;
    // The footer of later print jobs; empty for the periods overview, which leaves it alone.
    QString printFooter;
};

// A date as the reports print it: the locale's numeric date with a four-digit year.
QString mediumDate(const QDate &date, const QLocale &locale = QLocale());

// A user's text as HTML: shortened first when longer than `limit` characters (first
// `limit − 1` characters and " &hellip;"; characters, not UTF-16 units), then escaped.
QString userText(const QString &text, int limit = 0);

Report turnover(const Input &input, const Texts &texts);
Report periodsOverview(const Input &input, const Texts &texts);
Report taxes(const Input &input, const Texts &texts);
Report profitDetermination(const Input &input, const Texts &texts);
// The report of a kind; an empty report (kind 0) for any other value.
Report generate(int kind, const Input &input, const Texts &texts);

} // namespace YearReports
