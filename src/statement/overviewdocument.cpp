#include "statement/overviewdocument.h"

#include "foundation/centsum.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "statement/amounttext.h"
#include "statement/printjob.h"
#include "statement/vatfigures.h"
#include "print/jcprintabletextview.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <vector>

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

// The columns whose cells never break: the number, the date, the receipt, the amounts, the rate
// and the arrow.
bool keepsWhole(size_t column)
{
    return column != 2 && column != 4 && column != 5;
}

// What a row's cells hold, before the columns' widths are known.
struct RowCells
{
    std::array<QString, 10> contents;
    // How wide the plain text of each cell about is, in widths of a digit: enough to pick the
    // few widest of thousands for Qt to measure.
    std::array<double, 10> estimate{};
};

// About the width of a text in widths of a digit, for the sans fonts the print maps to.
double estimatedWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'.' || u == u',' || u == u':' || u == u';' || u == u'i' || u == u'l' ||
            u == u'I' || u == u'j' || u == u'!' || u == u'|' || u == u'\'' || u == u' ')
            width += 0.5;
        else if (u == u'f' || u == u't' || u == u'r' || u == u'-' || u == u'/')
            width += 0.7;
        else if (u == u'W' || u == u'M' || u == u'm' || u == u'w' || u == u'@')
            width += 1.6;
        else if (c.isUpper())
            width += 1.3;
        else
            width += 1.0;
    }
    return width;
}

RowCells listCells(const Item &item, qint64 number, const QLocale &locale)
{
    const Properties &p = item.properties();
    const bool taxed = p.boolValue(ItemKey::taxBool);
    QString title = esc(p.text(ItemKey::title));
    if (p.boolValue(ItemKey::unpaidBool))
        title = QStringLiteral("(Offener Posten)<br>") + title;
    RowCells row;
    const QString arrow =
        p.integerValue(ItemKey::kind) == 1 ? QStringLiteral("\u21E5") : QStringLiteral("\u21E4");
    const QString numberText = QString::number(number);
    const QString date = locale.toString(p.date(ItemKey::date).date(), QLocale::ShortFormat);
    const QString receipt = p.text(ItemKey::number);
    const QString misc = p.text(ItemKey::misc1);
    const QString net =
        taxed ? AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmountWithout)), locale)
              : QString();
    const QString rate =
        taxed ? AmountText::percentText(p.floatValue(ItemKey::taxPerecent), locale) : QString();
    const QString gross = AmountText::nonZeroRule(float(p.floatValue(ItemKey::finalAmount)), locale);
    auto &c = row.contents;
    c[0] = QStringLiteral("<b>%1</b>").arg(numberText);
    c[1] = QStringLiteral("<span style=\"font-size: 6px;\">%1</span>").arg(date);
    c[2] = title;
    c[3] = QStringLiteral("%1<br><span style=\"font-size: 6px;\">%2</span>")
               .arg(esc(receipt), esc(misc));
    c[4] = esc(p.text(ItemKey::group));
    c[5] = esc(p.text(ItemKey::account));
    c[6] = net;
    c[7] = taxed ? QStringLiteral("<span style=\"font-size: 6px;\">%1</span>").arg(rate) : QString();
    c[8] = gross;
    c[9] = QStringLiteral("<span style=\"font-size: 6px;\">%1</span>").arg(arrow);
    // Bold digits are wider; text in 6 px is narrower than in 7 px.
    auto &e = row.estimate;
    e[0] = 1.1 * estimatedWidth(numberText);
    e[1] = 6.0 / 7 * estimatedWidth(date);
    e[3] = std::max(estimatedWidth(receipt), 6.0 / 7 * estimatedWidth(misc));
    e[6] = estimatedWidth(net);
    e[7] = 6.0 / 7 * estimatedWidth(rate);
    e[8] = estimatedWidth(gross);
    return row;
}

QString listRow(const RowCells &cells, const std::array<int, 10> &widths)
{
    QString row = QStringLiteral("<tr>");
    for (size_t column = 0; column < cells.contents.size(); ++column)
        row += listCell(column, widths[column], cells.contents[column], column >= 6);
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

QString headerRowOf(const std::array<int, 10> &widths)
{
    static const std::array<const char *, 10> header{
        "Nr.", "Datum", "Bezeichnung", "Nummer", "Kategorie", "Kostenstelle", "exkl.", "Satz",
        "Summe", ""};
    QString row = QStringLiteral("<tr>");
    for (size_t i = 0; i < header.size(); ++i) {
        row += listCell(i, widths[i], QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(header[i])),
                        i >= 6);
    }
    return row + QStringLiteral("</tr>");
}

int tableWidthOf(const std::array<int, 10> &widths)
{
    int width = 1;
    for (int column : widths)
        width += column + 5;
    return width;
}

// Qt widens a column to its widest cell that never breaks, in each table on its own: rows
// printed each as a table of their own would then stand apart from their heads and from each
// other wherever one holds a longer number, receipt or amount. So every column is made as wide
// as the widest such cell of the whole list, measured once by Qt itself on the few widest
// candidates (`rows`), and the title and cost centre give up the room.
std::array<int, 10> widthsFitting(std::array<int, 10> widths, const QList<const RowCells *> &rows)
{
    const JCPrintableTextView::PrintInfo info;
    const QRectF frame(0, 0, info.paperSize.width() - 100, 10);
    for (int round = 0; round < 3; ++round) {
        QString html = QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"1\" "
                                      "width=\"%1\" style=\"text-align: left; width: %1px; "
                                      "font-size: 7px;\">")
                           .arg(tableWidthOf(widths)) +
                       headerRowOf(widths);
        for (const RowCells *row : rows) {
            html += QStringLiteral("<tr>");
            for (size_t column = 0; column < widths.size(); ++column) {
                html += listCell(column, widths[column],
                                 keepsWhole(column) ? row->contents[column] : QString(),
                                 column >= 6);
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        JCPrintableTextView view(frame);
        QTextDocument *document = view.freshTextStorage();
        document->setHtml(html);
        view.usedHeight();
        QTextTable *table = nullptr;
        for (QTextFrame *child : document->rootFrame()->childFrames()) {
            if ((table = qobject_cast<QTextTable *>(child)))
                break;
        }
        if (!table || table->columns() != int(widths.size()))
            return widths;
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        std::array<qreal, 10> left{};
        for (int column = 0; column < table->columns(); ++column) {
            left[size_t(column)] =
                layout->blockBoundingRect(table->cellAt(0, column).firstCursorPosition().block())
                    .left();
        }
        // The layout's units per pixel of the markup, from the two widest text columns, which
        // nothing widens. A column's width holds its cell's padding; the spacing of 1 pixel
        // lies between two columns. The layout puts columns at whole half units.
        const qreal scale = (left[3] - left[2] + left[6] - left[5]) / (widths[2] + widths[5] + 2);
        if (scale <= 0)
            return widths;
        int wider = 0;
        for (size_t column = 0; column + 1 < widths.size(); ++column) {
            if (!keepsWhole(column))
                continue;
            const qreal step = left[column + 1] - left[column];
            if (step > (widths[column] + 1) * scale + 0.3) {
                // A pixel to spare: the column then never takes a cell's width to the unit.
                const int width = int(std::ceil(step / scale - 1)) + 1;
                wider += width - widths[column];
                widths[column] = width;
            }
        }
        if (wider == 0)
            return widths;
        // The title and the cost centre give up the room, in their proportions, keeping some
        // of their own; the category keeps what its head needs.
        const int shared = widths[2] + widths[5];
        const int title = std::max(60, widths[2] - wider * widths[2] / shared);
        widths[5] = std::max(60, shared - wider - title);
        widths[2] = title;
    }
    return widths;
}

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
    std::vector<RowCells> cells;
    cells.reserve(size_t(ordered.size()));
    qint64 number = 0;
    // A long list takes a while: its progress is told to a print job that makes it, half for
    // the cells and half for the rows.
    const auto tell = [&ordered](qint64 done, double from) {
        if (done % 256 == 0)
            PrintThread::progress(from + 0.5 * double(done) / double(ordered.size()));
    };
    for (const ItemPtr &item : ordered) {
        cells.push_back(listCells(*item, ++number, input.locale));
        tell(number, 0);
    }

    // The few widest cells of each column that never breaks, for Qt to measure.
    constexpr qsizetype kCandidates = 6;
    std::array<std::vector<size_t>, 10> widest;
    for (size_t column = 0; column < widest.size(); ++column) {
        if (!keepsWhole(column) || column == 9)
            continue;
        std::vector<size_t> &best = widest[column];
        for (size_t row = 0; row < cells.size(); ++row) {
            const double estimate = cells[row].estimate[column];
            if (qsizetype(best.size()) == kCandidates &&
                estimate <= cells[best.back()].estimate[column])
                continue;
            if (qsizetype(best.size()) == kCandidates)
                best.pop_back();
            const auto at = std::find_if(best.begin(), best.end(), [&](size_t other) {
                return cells[other].estimate[column] < estimate;
            });
            best.insert(at, row);
        }
    }
    // Probe rows: the k-th widest of every column side by side.
    std::vector<RowCells> probe(static_cast<size_t>(kCandidates));
    for (size_t column = 0; column < widest.size(); ++column) {
        for (size_t k = 0; k < widest[column].size(); ++k)
            probe[k].contents[column] = cells[widest[column][k]].contents[column];
    }
    QList<const RowCells *> probeRows;
    for (const RowCells &row : probe)
        probeRows.append(&row);
    // The columns are scaled to the text's width, so that every one of them prints.
    const std::array<int, 10> widths =
        widthsFitting(listColumnWidths(options.textWidth), probeRows);
    list.tableWidth = tableWidthOf(widths);
    list.headerRow = headerRowOf(widths);

    list.rows.reserve(qsizetype(cells.size()));
    for (size_t row = 0; row < cells.size(); ++row) {
        list.rows.append(listRow(cells[row], widths));
        tell(qint64(row + 1), 0.5);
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

    // The figures of the return, as its window shows them: the rate tables and the summary
    // read the same sums, each entry's amounts in whole cents as its line prints them.
    const VatFigures figures = VatFigures::compute(entries);
    const auto output = [&](int tag) { return figures.outputVat(tag); };
    const auto input_ = [&](int tag) { return figures.inputVat(tag); };
    // A rate's balance is the difference of the two amounts printed above it.
    const auto difference = [&](int tag) {
        return CentSum::fromCents(figures.outputVatCents(tag) - figures.inputVatCents(tag));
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
                                          {ruleA(output(1)), ruleA(output(2)), ruleA(output(3))});
    const QString expenseTable = rateTable(input, QStringLiteral("Ausgaben"),
                                           {ruleA(input_(1)), ruleA(input_(2)), ruleA(input_(3))});
    const QString balanceTable = rateTable(
        input, QStringLiteral("Saldo"),
        {ruleB(difference(1)), ruleB(difference(2)), ruleB(difference(3))});

    // Net, gross and VAT of incomes and expenses; the balance row adds the two rows above it.
    const auto cents = [](double amount) { return CentSum::cents(amount); };
    const qint64 incomeNet = cents(figures.incomeWithout()), income = cents(figures.incomeWith());
    const qint64 expensesNet = cents(figures.expenseWithout()),
                 expenses = cents(figures.expenseWith());
    const qint64 taxPay = cents(figures.taxFeePay()), taxGet = cents(figures.taxFeeGet());
    const std::array<std::array<qint64, 3>, 3> summary{{
        {incomeNet, income, taxPay},
        {expensesNet, expenses, -taxGet},
        {incomeNet + expensesNet, income + expenses, taxPay - taxGet},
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
        for (qint64 value : summary[row]) {
            summaryTable += td(112, wrap(AmountText::withCurrency(
                                        ruleB(CentSum::fromCents(value)), currency)));
        }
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
