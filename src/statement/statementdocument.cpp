/*
 * Turns one period and its VAT figures into a paged statement, either as PDF bytes or drawn on a
 * printer. Settings are first read into a PeriodPrintInput, so the later steps work from that
 * input and the VatFigures and ask no settings object. The first page is built as one HTML string;
 * behind it, from a new page on, comes the list of entries, one block each in date order. Both
 * outputs go through the same document builder, so the PDF and the print have the same items,
 * margins and footer. The input must hold a period, as it is dereferenced without a check.
 */
#include "statement/statementdocument.h"

#include "app/startupdefaults.h"
#include "app/entrysettings.h"
#include "foundation/centsum.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "statement/amounttext.h"
#include "statement/reportitems.h"
#include "statement/reportsettings.h"
#include "statement/vatfigures.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// For text that goes into HTML strings. The footer strings do not use it, because they are
// inserted as plain text and would show the entities literally.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString rateText(const Settings &settings, const QString &key, const QLocale &locale)
{
    // An unset rate gives an empty text instead of a formatted zero, since doubleForKey alone
    // could not tell the two apart.
    if (settings.stringForKey(key).isEmpty())
        return QString();
    return AmountText::percentText(settings.doubleForKey(key), locale);
}

// A table of the first page; widths written as attributes too, as Qt's reader ignores them in
// a style.
QString tableStart(const QString &fontSize)
{
    // No line breaks before the table: Qt sets a table off by itself, and with them the first
    // page would not hold its four tables.
    return QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
                          "width=\"400\" style=\"text-align: left; width: 400px; "
                          "font-size:%1; \">")
        .arg(fontSize);
}

// All three values are put in by one arg call, so a percent sign with a digit inside the content
// is not mistaken for a placeholder. The content is inserted as markup; callers escape it where
// that is needed.
QString td(int width, const QString &content, const QString &extraStyle = QString())
{
    // Qt's reader would wrap amounts and labels inside the narrow columns.
    return QStringLiteral("<td align=\"right\" width=\"%1\" style=\"width: %1px; white-space: "
                          "nowrap;%2\">%3</td>")
        .arg(QString::number(width), extraStyle, content);
}

// The empty first column of the open items; wider, the table would run off the page.
constexpr int kOpenSpacer = 160;

QString bold(const QString &text)
{
    return QStringLiteral("<b>%1</b>").arg(text);
}

} // namespace

// Collects what the statement needs from the settings at the moment of the call, so later changes
// to them do not alter a statement being made. The period is taken over as a pointer; its entries
// are not copied here.
PeriodPrintInput PeriodPrintInput::fromSettings(const Settings &settings, ThelistPtr period,
                                                const QString &yearLabel,
                                                const QString &currencySign)
{
    PeriodPrintInput input;
    input.period = std::move(period);
    input.yearLabel = yearLabel;
    input.company = settings.stringForKey(StartupDefaults::companyKey);
    input.taxId = settings.stringForKey(StartupDefaults::taxIdKey);
    input.currencyText =
        AmountText::currencyText(settings.boolForKey(ReportSettings::printCurrency), currencySign);
    // The order counts: index 0 belongs to the turnover of rate 1, index 1 to rate 2 and index 2
    // to rate 3, as headHtml pairs them.
    input.rateTexts = {rateText(settings, EntrySettings::rate1, input.locale),
                       rateText(settings, EntrySettings::rate2, input.locale),
                       rateText(settings, EntrySettings::rate3, input.locale)};
    input.showUnpaid = settings.boolForKey(ReportSettings::showUnpaid);
    input.entryOptions = EntryHtml::Options::fromSettings(settings);
    // Fixed here, so the date printed on the first page is the day the input was made, even if the
    // document is built after midnight.
    input.today = QDate::currentDate();
    return input;
}

namespace StatementDocument {

// Leaves the font element open; whoever uses it has to close it, as headHtml does behind its
// title.
QString sourceText()
{
    return QStringLiteral("<font face=\"Helvetica Neue\" size=\"3\">");
}

// Returns a sorted copy and leaves the period's own list in its order. Entries with the same date
// keep their order from that list, so repeated statements number them alike.
QList<ItemPtr> entriesByDate(const QList<ItemPtr> &items)
{
    QList<ItemPtr> sorted;
    sorted.reserve(items.size());
    // Null entries are dropped before sorting, since the comparison and the later block building
    // dereference each pointer.
    for (const ItemPtr &item : items) {
        if (item)
            sorted.append(item);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ItemPtr &a, const ItemPtr &b) {
        return a->value(ItemKey::date).secondsSinceReferenceDate() <
               b->value(ItemKey::date).secondsSinceReferenceDate();
    });
    return sorted;
}

// The locale's short date, but with a four-digit year: a format of dd.MM.yy becomes dd.MM.yyyy, so
// 5 March 2024 reads 05.03.2024.
QString mediumDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Without this test a format that already has yyyy would have both its pairs replaced and end
    // up with eight letters.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

// Builds the first page in four parts: status, totals, open items and turnover per rate. The open
// items are appended to the totals string, so no line break comes between those two tables.
QString headHtml(const PeriodPrintInput &input, const VatFigures &figures)
{
    const Thelist &period = *input.period;
    const QLocale &locale = input.locale;
    const QString &currency = input.currencyText;
    // For amounts stored in the period itself, looked up by key; ruleB below formats the figures
    // computed from the entries.
    auto ruleA = [&](const QString &key) {
        return AmountText::withCurrency(
            AmountText::signedRule(float(period.floatValue(key)), locale), currency);
    };
    auto ruleB = [&](double value) {
        return AmountText::withCurrency(AmountText::absoluteRule(value, locale), currency);
    };

    // 1: the state of the return and its payments.
    QString status;
    // The payment table appears only once the return is marked as made; before that a single line
    // stands in its place.
    if (period.boolValue(ThelistKey::taxBool)) {
        status = QStringLiteral("Voranmeldung erstellt am: %1")
                     .arg(mediumDate(period.properties().date(ThelistKey::date).date(), locale));
        status += tableStart(QStringLiteral("11px")) + QStringLiteral("<tr>") +
                  td(112, QStringLiteral("Zahlung"), QStringLiteral(" height: 36px;")) +
                  td(112, QStringLiteral("Nachzahlung")) + td(112, QStringLiteral("Erstattung")) +
                  td(112, bold(QStringLiteral("Saldo")), QStringLiteral(" height: 56px;")) +
                  QStringLiteral("</tr><tr>") +
                  td(112, ruleA(ThelistKey::payment), QStringLiteral(" height: 24px;")) +
                  td(112, ruleA(ThelistKey::additionalPayment)) +
                  td(112, ruleA(ThelistKey::rePayment)) +
                  td(112, bold(ruleA(ThelistKey::balance)), QStringLiteral(" height: 56px;")) +
                  QStringLiteral("</tr></table>");
    } else {
        status = QStringLiteral("Voranmeldung noch nicht erstellt");
    }

    // 2: totals with and without VAT.
    // Each total adds its entries as their lines print them, and each balance the two totals
    // beside it as printed: whole cents, so no column is a cent off its lines.
    const double income = figures.incomeWith();
    const double expenses = figures.expenseWith();
    const double netIncome = figures.incomeWithout();
    const double netExpenses = figures.expenseWithout();
    // The two totals are added, so expenses have to arrive with a negative sign. Income of 119.00
    // and expenses of -23.80 give 11900 + -2380 = 9520 cents, a balance of 95.20. Adding in cents
    // avoids binary fractions creeping into the sum.
    const auto balanceOf = [](double a, double b) {
        return CentSum::fromCents(CentSum::cents(a) + CentSum::cents(b));
    };
    const double balance = balanceOf(income, expenses);
    const double netBalance = balanceOf(netIncome, netExpenses);
    QString totals = tableStart(QStringLiteral("11px")) + QStringLiteral("<tr>") +
                     td(224, QString(), QStringLiteral(" height: 32px;")) +
                     td(112, QStringLiteral("Ausgaben")) + td(112, QStringLiteral("Einnahmen")) +
                     td(112, bold(QStringLiteral("Saldo"))) + QStringLiteral("</tr><tr>") +
                     td(224, QStringLiteral("mit Steuern:")) + td(112, ruleB(expenses)) +
                     td(112, ruleB(income)) + td(112, bold(ruleB(balance))) +
                     QStringLiteral("</tr><tr>") + td(224, QStringLiteral("ohne Steuern:")) +
                     td(112, ruleB(netExpenses)) + td(112, ruleB(netIncome)) +
                     td(112, bold(ruleB(netBalance))) +
                     QStringLiteral("</tr></table>");

    // 3: open items, directly behind the totals.
    if (input.showUnpaid) {
        const QString spaces = QStringLiteral("&nbsp;&nbsp;&nbsp;");
        auto openRow = [&](const QString &label, double value) -> QString {
            return QStringLiteral("<tr>") + td(kOpenSpacer, QString(), QStringLiteral(" height: 32px;")) +
                   td(112, spaces) + td(112, label) +
                   td(112, bold(AmountText::withCurrency(
                               AmountText::commaStringFromNumber(value, locale), currency))) +
                   QStringLiteral("</tr>");
        };
        totals += tableStart(QStringLiteral("9px")) + QStringLiteral("<tr>") +
                  td(kOpenSpacer, QString(), QStringLiteral(" height: 32px;")) + td(112, spaces) +
                  td(112, QString()) + td(112, bold(QStringLiteral("Offene Posten"))) +
                  QStringLiteral("</tr>") +
                  openRow(QStringLiteral("mit Steuern:"), figures.openWith()) +
                  openRow(QStringLiteral("ohne Steuern:"), figures.openWithout()) +
                  QStringLiteral("</table>");
    }

    // 4: turnover per rate.
    auto turnoverRow = [&](const QString &label, double value) -> QString {
        return QStringLiteral("<tr>") + td(224, label, QStringLiteral(" height: 24px;")) +
               td(56, bold(ruleB(value))) + QStringLiteral("</tr>");
    };
    // Filled once per rate; arg returns a new string, so the template itself stays unchanged. A
    // rate without a setting leaves the brackets empty.
    const QString taxable = QStringLiteral("Steuerpflichtige Umsätze (%1):");
    // The number given to netIncome selects the kind of turnover: 1 to 3 are the three rates, 4 is
    // tax-free and 5 is not taxable. The rows are printed in the order 4, 1, 2, 3, 5, so number
    // and label must be moved together.
    const QString turnover =
        tableStart(QStringLiteral("11px")) + QStringLiteral("<tr><td></td><td></td></tr>") +
        turnoverRow(QStringLiteral("Steuerfreie Umsätze:"), figures.netIncome(4)) +
        turnoverRow(taxable.arg(input.rateTexts[0]), figures.netIncome(1)) +
        turnoverRow(taxable.arg(input.rateTexts[1]), figures.netIncome(2)) +
        turnoverRow(taxable.arg(input.rateTexts[2]), figures.netIncome(3)) +
        turnoverRow(QStringLiteral("Nicht steuerbare Umsätze:"), figures.netIncome(5)) +
        QStringLiteral("</table>");

    // One arg call fills all eight places in a single pass, so a company name or title containing
    // something like %2 is printed as it stands. Company, tax number, title and year label are
    // escaped; status, totals and turnover are finished markup and must not be.
    return sourceText() +
           QStringLiteral("<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">%1</span></h2>"
                          "<h3><small>Steuernummer: %2</small></h3><small><span "
                          "style=\"font-family: 'HelveticaNeue-Light';\">Datum: %3</span></small>"
                          "<br><br><br><br><h3><b>Abrechnung %4 %5</b></h3><br><br><br></font>"
                          "<font face=\"Lucida Grande\" size=\"4\" class=\"f2\"><br><br>%6<br><br>"
                          "%7<br><br>%8")
               .arg(esc(input.company), esc(input.taxId), mediumDate(input.today, locale),
                    esc(period.text(ThelistKey::title)), esc(input.yearLabel), status, totals,
                    turnover);
}

// The two page tags stay in the text as they are and go into the footer view with it; they are no
// HTML to be parsed here.
QString footerText(const PeriodPrintInput &input)
{
    return QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Abrechnung  |  %1  |  %2 %3")
        .arg(input.company, input.period->text(ThelistKey::title), input.yearLabel);
}

// Ends with a blank behind the word for page and, unlike footerText, holds no page tags.
QString printFooter(const PeriodPrintInput &input)
{
    return QStringLiteral("%1 · Abrechnung %2 %3 · Seite ")
        .arg(input.company, input.period->text(ThelistKey::title), input.yearLabel);
}

// The order of appending is the order on paper: first page, list heading, column header, rule,
// then the entries. Header, rule and entry blocks share side margins of 40 so that their columns
// line up.
PrinterItems items(const PeriodPrintInput &input, const VatFigures &figures)
{
    PrinterItems items = ReportItems::printItemArrayWithTitle(headHtml(input, figures));

    PrinterItemPtr heading =
        ReportItems::htmlItem(QStringLiteral("<h4>&Uuml;bersicht aller Posten</h4>"));
    heading->setLeftMargin(40);
    heading->setRightMargin(40);
    heading->setBottomMargin(0);
    heading->setVerticalInset(5);
    heading->setHorizontalInset(3);
    // Keeps the first page to itself, however short it is.
    heading->setPageBreakBefore(true);
    items << heading;

    PrinterItemPtr header = ReportItems::htmlItem(EntryHtml::headerHtml());
    header->setLeftMargin(40);
    header->setRightMargin(40);
    header->setVerticalInset(3);
    items << header;

    PrinterItemPtr rule = ReportItems::htmlItem(ReportItems::ruleHtml());
    rule->setLeftMargin(40);
    rule->setRightMargin(40);
    // The negative top margin pulls the rule up towards the column header; the bottom margin of
    // the same size gives the space back before the first entry.
    rule->setTopMargin(-20);
    rule->setBottomMargin(20);
    rule->setVerticalInset(3);
    items << rule;

    const QList<ItemPtr> entries = entriesByDate(*input.period->items());
    qint64 number = 0;
    for (const ItemPtr &entry : entries) {
        // Counted up before use, so the first entry is number 1. The numbers follow the date
        // order, not the position in the period's list, and blocks 2, 4, 6 and so on get the grey
        // background.
        ++number;
        PrinterItemPtr block = ReportItems::piecedHtmlItem(
            EntryHtml::printedEntryBlock(*entry, number, input.entryOptions));
        block->setLeftMargin(40);
        block->setRightMargin(40);
        block->setBottomMargin(-6);
        block->setVerticalInset(3);
        if (number % 2 == 0)
            block->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
        items << block;
    }
    return items;
}

namespace {

// Lays out everything afresh on each call; pdf and print each make their own document and let it
// go when they are done.
std::unique_ptr<PrinterDocument> document(const PeriodPrintInput &input, const VatFigures &figures)
{
    auto document = std::make_unique<PrinterDocument>(items(input, figures));
    document->setTopMargin(40);
    document->setBottomMargin(60);
    // The text starts at 40 as before; the frame starts 2 points earlier so the first glyph's
    // overhang ("S") is not cut off.
    auto footer = std::make_shared<PrinterTextView>(QRectF(38, 0, 586, 40));
    footer->setTextContainerInset(QSizeF(2, 0));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    // insertText takes plain text, which is why the footer's company and title are not escaped.
    QTextCursor(footer->textStorage()).insertText(footerText(input), format);
    document->setFooterView(footer);
    return document;
}

} // namespace

QByteArray pdf(const PeriodPrintInput &input, const VatFigures &figures)
{
    return document(input, figures)->PDFDocument();
}

// Returns what the document's own print reports, so the caller has to check it.
bool print(const PeriodPrintInput &input, const VatFigures &figures, QPagedPaintDevice &printer)
{
    return document(input, figures)->print(printer);
}

} // namespace StatementDocument
