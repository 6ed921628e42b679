#include "statement/overviewdocument.h"

#include "foundation/centsum.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "statement/amounttext.h"
#include "statement/printjob.h"

#include <algorithm>
#include <array>

namespace OverviewDocument {
namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString tableStart()
{
    return QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"505\" "
                          "style=\"text-align: left; width: 505px;\">");
}

QString td(int width, const QString &content, bool right = true)
{
    return QStringLiteral("<td%1 width=\"%2\" style=\"width: %2px; white-space: nowrap;\">%3</td>")
        .arg(right ? QStringLiteral(" align=\"right\"") : QString(), QString::number(width),
             content);
}

// A table of one value per configured rate.
QString rateTable(const PeriodPrintInput &input, const QString &label,
                  const std::array<QString, 3> &values)
{
    QString html = tableStart() + QStringLiteral("<tr>") + td(66, QString(), false);
    for (int rate = 0; rate < 3; ++rate) {
        // A rate not set up has no percentage to name; the line stays, so the rows align.
        const QString &text = input.rateTexts[size_t(rate)];
        html += td(112, QStringLiteral("Steuersatz %1 <br><small>%2</small>")
                            .arg(QString::number(rate + 1),
                                 text.isEmpty() ? QStringLiteral("&nbsp;")
                                                : QLatin1Char('(') + text + QLatin1Char(')')));
    }
    html += QStringLiteral("</tr><tr>") + td(76, label, false);
    for (const QString &value : values)
        html += td(112, AmountText::withCurrency(value, input.currencyText));
    return html + QStringLiteral("</tr></table>");
}

// The entry list's cell: its own font size, since a table's font size does not reach its cells.
// Numbers, dates and the arrow never break; only the three text columns wrap.
QString listCell(size_t column, int width, const QString &content, bool right = false)
{
    const bool text = column == 2 || column == 4 || column == 5;
    return QStringLiteral("<td valign=\"top\"%1 width=\"%2\" style=\"width: %2px; font-size: "
                          "7px;%3\">%4</td>")
        .arg(right ? QStringLiteral(" align=\"right\"") : QString(), QString::number(width),
             text ? QString() : QStringLiteral(" white-space: nowrap;"), content);
}

QString listRow(const Item &item, qint64 number, const QLocale &locale,
                const std::array<int, 10> &widths)
{
    const Properties &p = item.properties();
    const bool taxed = p.boolValue(ItemKey::taxBool);
    QString title = esc(p.text(ItemKey::title));
    if (p.boolValue(ItemKey::unpaidBool))
        title = QStringLiteral("(Offener Posten)<br>") + title;
    // One cell after the other: the operands of a chain of "+" may be evaluated in any order,
    // and each cell takes the next column's width.
    QString row = QStringLiteral("<tr>");
    size_t column = 0;
    const auto cell = [&](const QString &content, bool right = false) {
        row += listCell(column, widths[column], content, right);
        ++column;
    };
    const QString arrow =
        p.integerValue(ItemKey::kind) == 1 ? QStringLiteral("\u21E5") : QStringLiteral("\u21E4");
    cell(QStringLiteral("<b>%1</b>").arg(number));
    cell(QStringLiteral("<span style=\"font-size: 6px;\">%1</span>")
             .arg(locale.toString(p.date(ItemKey::date).date(), QLocale::ShortFormat)));
    cell(title);
    cell(QStringLiteral("%1<br><span style=\"font-size: 6px;\">%2</span>")
             .arg(esc(p.text(ItemKey::number)), esc(p.text(ItemKey::misc1))));
    cell(esc(p.text(ItemKey::group)));
    cell(esc(p.text(ItemKey::account)));
    cell(taxed ? AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmountWithout)), locale)
               : QString(),
         true);
    cell(taxed ? QStringLiteral("<span style=\"font-size: 6px;\">%1</span>")
                     .arg(AmountText::percentText(p.floatValue(ItemKey::taxPerecent), locale))
               : QString(),
         true);
    cell(AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmount)), locale), true);
    cell(QStringLiteral("<span style=\"font-size: 6px;\">%1</span>").arg(arrow), true);
    return row + QStringLiteral("</tr>");
}

} // namespace

namespace {

// The entry list: its heading (after the head's large font), the table's start, the row of
// column heads and one row per entry, in the order chosen.
struct EntryList
{
    QString intro;
    int tableWidth = 0;
    QString headerRow;
    QStringList rows;

    // A table of the list's columns; the first one of a list cut into parts is at least as tall
    // as the html() table is.
    QString tableStart(bool first) const
    {
        // The head's large font ends here: its size would win over each cell's own.
        return QStringLiteral("</font><table border=\"0\" cellpadding=\"2\" cellspacing=\"1\" "
                              "width=\"%1\" style=\"text-align: left; width: %1px; %2font-size: "
                              "7px;\">")
            .arg(QString::number(tableWidth),
                 first ? QStringLiteral("height: 65px; ") : QString());
    }
};

EntryList listOf(const PeriodPrintInput &input, const Options &options,
                 const QList<ItemPtr> &entries, bool booked)
{
    const Thelist &period = *input.period;
    const QString title = period.text(ThelistKey::title).toHtmlEscaped();
    const QString year = input.yearLabel.toHtmlEscaped();
    EntryList list;
    list.intro = QStringLiteral("<br>").repeated(booked ? 9 : 15) +
                 QStringLiteral("<br><br><br><br><h4>%1 &middot; &Uuml;bersicht %2 %3</h4><br><br>")
                     .arg(input.company.toHtmlEscaped(), title, year);
    // The columns are scaled to the text's width, so that every one of them prints.
    const std::array<int, 10> widths = listColumnWidths(options.textWidth);
    list.tableWidth = 1;
    for (int width : widths)
        list.tableWidth += width + 5;
    const std::array<const char *, 10> header{"Nr.",       "Datum",        "Bezeichnung", "Nummer",
                                              "Kategorie", "Kostenstelle", "exkl.",       "Satz",
                                              "Summe",     ""};
    list.headerRow = QStringLiteral("<tr>");
    for (size_t i = 0; i < header.size(); ++i) {
        list.headerRow += listCell(i, widths[i],
                                   QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(header[i])),
                                   i >= 6);
    }
    list.headerRow += QStringLiteral("</tr>");

    QList<ItemPtr> ordered = entries;
    if (options.sortOrder == 0) {
        std::stable_sort(ordered.begin(), ordered.end(), [](const ItemPtr &a, const ItemPtr &b) {
            return a->value(ItemKey::date).secondsSinceReferenceDate() >
                   b->value(ItemKey::date).secondsSinceReferenceDate();
        });
    } else {
        std::stable_sort(ordered.begin(), ordered.end(), [](const ItemPtr &a, const ItemPtr &b) {
            return a->text(ItemKey::misc1) < b->text(ItemKey::misc1);
        });
    }
    list.rows.reserve(ordered.size());
    qint64 number = 0;
    for (const ItemPtr &item : ordered) {
        list.rows.append(listRow(*item, ++number, input.locale, widths));
        // A long list takes a while: its progress is told to a print job that makes it.
        if (number % 256 == 0)
            PrintThread::progress(double(number) / double(ordered.size()));
    }
    return list;
}

QList<ItemPtr> presentEntries(const Thelist &period)
{
    QList<ItemPtr> list;
    for (const ItemPtr &item : *period.items()) {
        if (item)
            list.append(item);
    }
    return list;
}

} // namespace

std::array<int, 10> listColumnWidths(int textWidth)
{
    // The columns holding numbers and dates keep what their widest text needs ("-12.345,67",
    // "RE-2026-000099"); the three text columns share the rest in the proportions 244 : 104 : 244.
    constexpr int padding = 2 * 2 + 1; // cell padding on both sides and the spacing
    std::array<int, 10> widths{20, 44, 0, 80, 0, 0, 60, 40, 60, 12};
    int fixed = 0;
    for (int width : widths)
        fixed += width;
    const int rest = std::max(60, textWidth - 1 - int(widths.size()) * padding - fixed);
    widths[2] = rest * 244 / 592;
    widths[4] = rest * 104 / 592;
    widths[5] = rest - widths[2] - widths[4];
    return widths;
}

QString withListKey()
{
    return QStringLiteral("prefsExportPrintWithList");
}

QString sortOrderKey()
{
    return QStringLiteral("prefsTabSortOrder");
}

Options optionsFromSettings(const Settings &settings)
{
    Options options;
    options.withList = settings.boolForKey(withListKey());
    options.sortOrder = settings.integerForKey(sortOrderKey());
    return options;
}

QString printFooter(const PeriodPrintInput &input)
{
    return QStringLiteral("%1 · Übersicht %2 %3 · Seite ")
        .arg(input.company, input.period->text(ThelistKey::title), input.yearLabel);
}

QString html(const PeriodPrintInput &input, const Options &options)
{
    const Thelist &period = *input.period;
    const QLocale &locale = input.locale;
    const QList<ItemPtr> entries = [&] {
        QList<ItemPtr> list;
        for (const ItemPtr &item : *period.items()) {
            if (item)
                list.append(item);
        }
        return list;
    }();

    // VAT per configured rate, in stored order, as the return adds it. The other totals add
    // each entry's amount as its line prints it, in whole cents.
    std::array<double, 4> output{};
    std::array<double, 4> input_{};
    CentSum income, incomeNet, expenses, expensesNet, taxPay, taxGet;
    for (const ItemPtr &item : entries) {
        const Properties &p = item->properties();
        income.add(float(p.floatValue(ItemKey::incomeWith)));
        incomeNet.add(float(p.floatValue(ItemKey::incomeWithout)));
        expenses.add(float(p.floatValue(ItemKey::expenseWith)));
        expensesNet.add(float(p.floatValue(ItemKey::expenseWithout)));
        taxPay.add(float(p.floatValue(ItemKey::taxFeePay)));
        taxGet.add(float(p.floatValue(ItemKey::taxFeeGet)));
        const qint64 tag = p.integerValue(ItemKey::taxTag);
        if (!p.boolValue(ItemKey::taxBool) || tag < 1 || tag > 3)
            continue;
        if (p.integerValue(ItemKey::kind) == 1)
            input_[size_t(tag)] += float(p.floatValue(ItemKey::taxFeeGet));
        else
            output[size_t(tag)] += float(p.floatValue(ItemKey::taxFeePay));
    }
    // A rate's balance is the difference of the two amounts printed above it.
    const auto difference = [&](size_t tag) {
        return CentSum::fromCents(CentSum::cents(output[tag]) - CentSum::cents(input_[tag]));
    };

    auto ruleB = [&](double value) {
        return AmountText::absoluteRule(value, locale);
    };
    auto ruleA = [&](double value) {
        return AmountText::signedRule(value, locale);
    };
    const QString &currency = input.currencyText;

    QString status;
    const bool booked = period.boolValue(ThelistKey::taxBool);
    if (booked) {
        auto amount = [&](const QString &key) {
            return AmountText::withCurrency(ruleA(float(period.floatValue(key))), currency);
        };
        status = QStringLiteral("Voranmeldung erstellt am: %1")
                     .arg(StatementDocument::mediumDate(
                         period.properties().date(ThelistKey::date).date(), locale)) +
                 QStringLiteral("<br><br>") + tableStart() + QStringLiteral("<tr>") +
                 td(112, QStringLiteral("Zahlung")) + td(112, QStringLiteral("Nachzahlung")) +
                 td(112, QStringLiteral("Erstattung")) +
                 td(112, QStringLiteral("<span style=\"font-weight:bold;\">Saldo</span>")) +
                 QStringLiteral("</tr><tr>") + td(112, amount(ThelistKey::payment)) +
                 td(112, amount(ThelistKey::additionalPayment)) +
                 td(112, amount(ThelistKey::rePayment)) +
                 td(112, QStringLiteral("<b>%1</b>").arg(amount(ThelistKey::balance))) +
                 QStringLiteral("</tr></table>");
    } else {
        status = QStringLiteral("Voranmeldung noch nicht erstellt");
    }

    const QString incomeTable = rateTable(input, QStringLiteral("Einnahmen"),
                                          {ruleA(output[1]), ruleA(output[2]), ruleA(output[3])});
    const QString expenseTable = rateTable(input, QStringLiteral("Ausgaben"),
                                           {ruleA(input_[1]), ruleA(input_[2]), ruleA(input_[3])});
    const QString balanceTable = rateTable(
        input, QStringLiteral("Saldo"),
        {ruleB(difference(1)), ruleB(difference(2)), ruleB(difference(3))});

    // Net, gross and VAT of incomes and expenses; the balance row adds the two rows above it.
    const CentSum taxes = taxPay - taxGet;
    const std::array<std::array<double, 3>, 3> summary{{
        {incomeNet.value(), income.value(), taxPay.value()},
        {expensesNet.value(), expenses.value(), (-taxGet).value()},
        {(incomeNet + expensesNet).value(), (income + expenses).value(), taxes.value()},
    }};
    const QString labels[3] = {QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                               QStringLiteral("Saldo")};
    QString summaryTable = tableStart() + QStringLiteral("<tr>") + td(56, QString(), false) +
                           td(112, QStringLiteral("ohne Steuern")) +
                           td(112, QStringLiteral("mit Steuern")) +
                           td(112, QStringLiteral("Steuerbetrag")) + QStringLiteral("</tr>");
    for (size_t row = 0; row < 3; ++row) {
        const bool last = row == 2;
        auto wrap = [last](const QString &text) -> QString {
            return last ? QStringLiteral("<b>%1</b>").arg(text) : text;
        };
        summaryTable += QStringLiteral("<tr>") + td(56, wrap(labels[row]), false);
        for (double value : summary[row])
            summaryTable += td(112, wrap(AmountText::withCurrency(ruleB(value), currency)));
        summaryTable += QStringLiteral("</tr>");
    }
    summaryTable += QStringLiteral("</table>");

    const QString title = esc(period.text(ThelistKey::title));
    const QString year = esc(input.yearLabel);
    QString head =
        StatementDocument::sourceText() +
        QStringLiteral("<h2>%1</h2><h3><small>Steuernummer: </small>%2</h3><small>Datum: </small>"
                       "%3<br><br><h3><b>&Uuml;bersicht </b>%4 %5</h3><br><br><br></font>"
                       "<font face=\"Lucida Grande\" size=\"4\" class=\"f2\">%6<br><br><br><br>"
                       "%7<br><br>%8<br><br>%9<br><br><br><br>")
            .arg(esc(input.company), esc(input.taxId),
                 StatementDocument::mediumDate(input.today, locale), title, year, status,
                 incomeTable, expenseTable, balanceTable) +
        summaryTable;

    QString list;
    if (options.withList) {
        const EntryList entryList = listOf(input, options, entries, booked);
        list = entryList.intro + entryList.tableStart(true) + entryList.headerRow +
               entryList.rows.join(QString());
    }
    return head + list;
}

Printed printed(const PeriodPrintInput &input, const Options &options, int rowsPerPart)
{
    Options headOnly = options;
    headOnly.withList = false;
    const QString head = html(input, headOnly);
    if (!options.withList)
        return {head, {head}};
    const Thelist &period = *input.period;
    const EntryList list =
        listOf(input, options, presentEntries(period), period.boolValue(ThelistKey::taxBool));
    Printed result;
    // As html() gives it: the head does not depend on the list.
    result.html = head + list.intro + list.tableStart(true) + list.headerRow +
                  list.rows.join(QString());
    QStringList &parts = result.parts;
    parts.reserve(1 + list.rows.size());
    parts.append(head + list.intro);
    rowsPerPart = std::max(1, rowsPerPart);
    const QString end = QStringLiteral("</table>");
    qsizetype row = 0;
    do {
        const qsizetype last = std::min(list.rows.size(), row + rowsPerPart);
        // The first part holds the column heads; it is the whole table when nothing follows.
        QString part = list.tableStart(row == 0 && last == list.rows.size());
        if (row == 0)
            part += list.headerRow;
        for (; row < last; ++row)
            part += list.rows.at(row);
        parts.append(part + end);
    } while (row < list.rows.size());
    if (parts.size() > 2) {
        result.continuedFrom = 2;
        result.seam = PrintJob::tableSeam(list.tableStart(false), list.rows.first());
    }
    return result;
}

} // namespace OverviewDocument
