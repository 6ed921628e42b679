/*
 * Builds the four reports of a year as lists of HTML blocks with their footers. generate picks the
 * builder by kind; each builder starts from frame and head, walks the periods or the account
 * sections in order and appends blocks, while running totals collect for the closing tables. Year
 * totals are kept in CentSum, so they add up in whole cents to the amounts shown above them.
 * Titles and company data pass through userText before they enter a block, and amounts are
 * formatted by Texts. The blocks stand in reading order, and keepWithNext ties a heading to the
 * block after it.
 */
#include "journal/yearreports.h"

#include "journal/yearentries.h"
#include "model/recordkeys.h"
#include "statement/reportitems.h"

namespace YearReports {

namespace {

// Only opens the span: each piece that uses it has to close it again before its cell or small text
// ends.
const QString lightSpan = QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Light';\">");
const QString rightCell102 = QStringLiteral("<td style=\"width: 102px; text-align: right;\">");
// The columns of the turnover's tables: a label column and four amount columns, the same in the
// sums, the balance and the open items, so each amount stands under the column it belongs to and
// the five fill the 475 px of the table with its padding.
const QString labelCell111 = QStringLiteral("<td style=\"height: 46px; width: 111px; text-align: right;\">");
// Cells that hold amounts never wrap: Qt would break "2.165.435,25" after a thousands dot.
const QString rightCell83 =
    QStringLiteral("<td style=\"width: 83px; text-align: right; white-space: nowrap;\">");
// Carries no width: it stands in rows below a heading row, whose cells set the widths of the
// columns.
const QString rightCell = QStringLiteral("<td style=\"text-align: right; white-space: nowrap;\">");
const QString titleCell = QStringLiteral("<td style=\"text-align: right;\">");
// Starts a row of amounts and gives that row its height of 24 px; the cells after it use
// rightCell, which has no height.
const QString firstAmountCell =
    QStringLiteral("<td style=\"height: 24px; text-align: right; white-space: nowrap;\">");
const QString cell112 = QStringLiteral("<td style=\"width: 112px; text-align: right;\">");

QString ruleLine()
{
    return ReportItems::ruleHtml();
}

// A short rule under a column of sums.
QString ruleLine(int underscores)
{
    return QStringLiteral("<span style=\"font-family: 'HelveticaNeue-UltraLight';\">")
           + QString(underscores, QLatin1Char('_')) + QStringLiteral("</span>");
}

QString doubleRule()
{
    return ruleLine() + QLatin1Char('\n') + ruleLine();
}

QString head(const Input &input, int kind)
{
    // The prologue goes in as ready HTML, while company, tax number, date and year label are
    // escaped. The font tags after the heading are left to the callers, which append them to this
    // text.
    return input.prologue
           + QStringLiteral("<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">")
           + userText(input.company) + QStringLiteral("</span></h2><h3><small>Steuernummer: ")
           + userText(input.taxNumber) + QStringLiteral("</small></h3><small>") + lightSpan
           + QStringLiteral("Datum: ") + userText(input.reportDate)
           + QStringLiteral("</span></small><br><br><br><br><h3><b>") + reportName(kind)
           + QLatin1Char(' ') + userText(input.yearLabel) + QStringLiteral("</b></h3>");
}

Report frame(int kind, const Input &input)
{
    Report report;
    report.kind = kind;
    // For company "A", the tax report and the year 2015 the label reads "A  |  Übersicht Steuern
    // |  2015"; footerText puts the page placeholders in front of it.
    report.footerLabel = input.company + QStringLiteral("  |  ") + reportName(kind)
                         + QStringLiteral("  |  ") + input.yearLabel;
    report.footerText = QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  ")
                        + report.footerLabel;
    // The periods overview leaves printFooter unset. For the other kinds the text ends in "Seite "
    // and a blank, so a page number can follow directly.
    if (kind != PeriodsOverview) {
        report.printFooter = input.company + QStringLiteral(" · ") + reportName(kind)
                             + QLatin1Char(' ') + input.yearLabel + QStringLiteral(" · Seite ");
    }
    return report;
}

Block block(const QString &html, double top, double bottom)
{
    Block b;
    // Blocks made from an HTML string get their width attributes in this one place. A block filled
    // directly, as entryBlock does with its pieces, does not pass through here.
    b.html = ReportItems::withWidthAttributes(html);
    b.topMargin = top;
    b.bottomMargin = bottom;
    return b;
}

// The whole HTML of a block in one item with 40 points on every side.
Block titleBlock(const QString &html)
{
    return block(html, 40, 40);
}

Block entryBlock(PiecedHtml pieced, qint64 number)
{
    Block b;
    b.pieced = std::move(pieced);
    // Entry blocks are the only ones with a negative bottom margin; the other blocks use zero or
    // more.
    b.bottomMargin = -6;
    b.verticalInset = 3;
    // Even numbers are shaded. Counting starts at 1, so the first entry is plain and the second
    // shaded. The caller decides where the count restarts: the periods overview counts through the
    // whole year, the profit report anew for each account.
    b.shaded = number % 2 == 0;
    return b;
}

QString headerCell(const QString &start, const QString &word, const QString &second)
{
    // start is an opened cell tag, and the cell is closed here. word and second go in unescaped,
    // so they have to be fixed texts and not user input.
    return start + QStringLiteral("<b>") + word + QStringLiteral("</b><br><small>") + lightSpan
           + second + QStringLiteral("</span></small></td>");
}

// The four headings of the expense and income columns.
QString sumHeaderCells(const QString &start)
{
    return headerCell(start, QStringLiteral("Ausgaben"), QStringLiteral("mit Steuern"))
           + headerCell(start, QStringLiteral("Ausgaben"), QStringLiteral("ohne Steuern"))
           + headerCell(start, QStringLiteral("Einnahmen"), QStringLiteral("mit Steuern"))
           + headerCell(start, QStringLiteral("Einnahmen"), QStringLiteral("ohne Steuern"));
}

QString tableStart(const QString &style, int cellspacing = 2)
{
    // Opens the table and its body; closing both is left to the user of the text. With padding 2
    // and spacing 2 the turnover's five columns come to exactly its width: 111 + 4 * 83 = 443 for
    // the cells, 5 * 4 = 20 for padding and 6 * 2 = 12 for spacing make 475.
    return QStringLiteral("<table style=\"") + style
           + QStringLiteral("\" border=\"0\" cellpadding=\"2\" cellspacing=\"")
           + QString::number(cellspacing) + QStringLiteral("\"><tbody>");
}

struct SumTexts
{
    QString expenseWith, expenseWithout, incomeWith, incomeWithout;
};

SumTexts sumTexts(const YearEntries::PeriodSums &s, const Input &input, const Texts &texts)
{
    const QString sign = QLatin1Char(' ') + input.currency;
    // The struct is filled by position, so the order here has to stay that of its members.
    // Expenses go through absoluteRule and incomes through signedRule, in both reports that show
    // these columns.
    return {texts.absoluteRule(s.expenseWith.value()) + sign,
            texts.absoluteRule(s.expenseWithout.value()) + sign,
            texts.signedRule(s.incomeWith.value()) + sign,
            texts.signedRule(s.incomeWithout.value()) + sign};
}

// The balance table of the turnover and the periods overview: two rows, the second not closed.
QString balanceTableRows(const YearEntries::PeriodSums &year, const Input &input,
                         const Texts &texts, int fontSize)
{
    // The balance adds income and expense instead of subtracting, so expense sums have to come in
    // with a minus: 1000.00 and -400.00 give 600.00. The sum is formed in CentSum before it is
    // formatted. The table body and the table are still open at the end, because the callers
    // append the closing tags.
    const QString sign = QLatin1Char(' ') + input.currency;
    const QString smallLight = QStringLiteral("<small><small>") + lightSpan;
    const QString endSmall = QStringLiteral("</span></small></small>");
    return tableStart(QStringLiteral("text-align: left; width: 475px;font-size: %1px;").arg(fontSize))
           + QStringLiteral("<tr>") + labelCell111 + QStringLiteral("</td>")
           + rightCell83 + QStringLiteral("</td>") + rightCell83 + QStringLiteral("</td>")
           + rightCell83 + QStringLiteral("Saldo<br>") + smallLight
           + QStringLiteral("mit Steuern") + endSmall + QStringLiteral("</td>")
           + rightCell83 + QStringLiteral("<b>Saldo<br>")
           + smallLight + QStringLiteral("ohne Steuern") + endSmall + QStringLiteral("</b></td></tr>")
           + QStringLiteral("<tr><td style=\"text-align: right;\"></td>")
           + QStringLiteral("<td style=\"height: 46px; text-align: right;\"></td>") + rightCell
           + QStringLiteral("</td>") + rightCell
           + texts.absoluteRule((year.incomeWith + year.expenseWith).value()) + sign
           + QStringLiteral("</td>") + rightCell + QStringLiteral("<b>")
           + texts.absoluteRule((year.incomeWithout + year.expenseWithout).value()) + sign
           + QStringLiteral("</b></td></tr>");
}

// The open-item table of the turnover and the periods overview.
QString openItemTable(const YearEntries::PeriodSums &year, const Input &input, const Texts &texts)
{
    const QString sign = QLatin1Char(' ') + input.currency;
    QString nbsp9;
    for (int i = 0; i < 9; ++i)
        nbsp9 += QStringLiteral("&nbsp;");
    // Label and amount under the two income columns of the sums above.
    const QString first = QStringLiteral("<td style=\"height: 32px; width: 111px; text-align: right;\"></td>")
                          + rightCell83 + QStringLiteral("</td>");
    // Three rows of five cells: the heading, the open amount with tax and the one without. Each
    // row begins with the same two empty cells and a third of blanks, which puts label and amount
    // in the fourth and fifth column. Unlike the balance table, this one is returned closed.
    return tableStart(QStringLiteral("text-align: left; width: 475px; font-size:9px; "))
           + QStringLiteral("<tr>") + first
           + rightCell83 + nbsp9 + QStringLiteral("</td>") + rightCell83 + QStringLiteral("&nbsp;</td>")
           + rightCell83 + QStringLiteral("<b>Offene Posten</b></td></tr>") + QStringLiteral("<tr>")
           + first + rightCell83 + nbsp9 + QStringLiteral("</td>") + rightCell83
           + QStringLiteral("mit Steuern:</td>") + rightCell83
           + texts.commaString(year.openWith.value()) + sign
           + QStringLiteral("</td></tr><tr>") + first + rightCell83 + nbsp9 + QStringLiteral("</td>")
           + rightCell83 + QStringLiteral("<b>ohne Steuern:</b></td>") + rightCell83 + QStringLiteral("<b>")
           + texts.commaString(year.openWithout.value()) + sign
           + QStringLiteral("</b></td></tr></tbody></table>");
}

QString rateTitle(const Rate &rate)
{
    return userText(rate.title);
}

QString rateText(const Rate &rate, const Texts &texts)
{
    // A rate without a percent value gives an empty text; the check has to come before the value
    // is read.
    return rate.percent ? userText(texts.percent(*rate.percent)) : QString();
}

// The payments table of the tax report (a filed period and the year).
QString paymentsTable(int fontSize, const std::array<double, 4> &values, const Input &input,
                      const Texts &texts)
{
    // The values are taken by position and have to follow the headings: payment, additional
    // payment, refund, balance. taxes fills them in that order both for a filed period (font size
    // 9) and for the year (font size 12).
    const QString sign = QLatin1Char(' ') + input.currency;
    return QStringLiteral("<table style=\"text-align: left; width:  475px;font-size: %1px;\" "
                          "border=\"0\" cellpadding=\"2\" cellspacing=\"2\"><tbody><tr>")
               .arg(fontSize)
           + QStringLiteral("<td style=\"height: 36px; width: 112px; text-align: right;\">Zahlung</td>")
           + cell112 + QStringLiteral("Nachzahlung</td>") + cell112 + QStringLiteral("Erstattung</td>")
           + cell112 + QStringLiteral("<span style=\"font-weight: bold;\">Saldo</span></td></tr><tr>")
           + firstAmountCell
           + texts.signedRule(values[0]) + sign + QStringLiteral("</td>") + rightCell
           + texts.signedRule(values[1]) + sign + QStringLiteral("</td>") + rightCell
           + texts.signedRule(values[2]) + sign + QStringLiteral("</td>")
           + QStringLiteral("<td style=\"text-align: right; font-weight: bold; white-space: nowrap;\">")
           + texts.signedRule(values[3]) + sign + QStringLiteral("</td></tr></tbody></table>");
}

// A rate table of one period: income, expense or difference per rate.
QString rateTable(const QString &label, const std::array<double, 3> &values, bool absolute,
                  const Input &input, const Texts &texts)
{
    // Headings come from input.rates and amounts from values, matched by position alone. The first
    // rate therefore has to be the one of tax tag 1, the second that of tag 2 and the third that
    // of tag 3, or amounts stand under the wrong rate.
    const QString sign = QLatin1Char(' ') + input.currency;
    QString html = QStringLiteral("<table style=\"text-align: left; width:  475px; font-size: 8px;\" "
                                  "border=\"0\" cellpadding=\"2\" cellspacing=\"2\"><tbody><tr>"
                                  "<td style=\"height: 36px; width: 66px;\"></td>");
    for (const Rate &rate : input.rates) {
        html += cell112 + rateTitle(rate) + QStringLiteral("<br><small>") + lightSpan
                + QLatin1Char('(') + rateText(rate, texts) + QStringLiteral(")</span></small></td>");
    }
    html += QStringLiteral("</tr><tr><td style=\"height: 24px; text-align: right; width: 76px;\">")
            + label + QStringLiteral("</td>");
    // There are three amount cells in every case, also for a rate on which nothing was booked;
    // that one shows its zero.
    for (double value : values) {
        html += rightCell
                + QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Medium';\"> ")
                + (absolute ? texts.absoluteRule(value) : texts.signedRule(value)) + sign
                + QStringLiteral("</span></td>");
    }
    return html + QStringLiteral("</tr></tbody></table>");
}

QString yearRatesBlock(const std::array<double, 3> &yearSums, const Input &input,
                       const Texts &texts)
{
    // Follows the column layout of rateTable, so the same rule holds: rates and sums are matched
    // by position. The amounts are balances and go through absoluteRule, as the balance table of a
    // period does.
    const QString sign = QLatin1Char(' ') + input.currency;
    QString html = ruleLine()
                   + QStringLiteral("<br><br><table style=\"text-align: left; width:  475px; "
                                    "font-size: 10px;\" border=\"0\" cellpadding=\"2\" "
                                    "cellspacing=\"2\"><tbody><tr><td style=\"height: 36px; "
                                    "width: 66px;\"></td>");
    for (const Rate &rate : input.rates) {
        html += cell112 + rateTitle(rate) + QStringLiteral("<br><small>") + lightSpan
                + QStringLiteral(" (") + rateText(rate, texts)
                + QStringLiteral(")</span></small></td>");
    }
    html += QStringLiteral("</tr><tr><td style=\"height: 24px; text-align: right; width: 76px;\">"
                           "Saldo Steuersätze ")
            + userText(input.yearLabel) + QStringLiteral("</td>");
    for (double value : yearSums) {
        html += rightCell + QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Medium';\">")
                + texts.absoluteRule(value) + sign + QStringLiteral("</span></td>");
    }
    return html + QStringLiteral("</tr></tbody></table>");
}

} // namespace

QString mediumDate(const QDate &date, const QLocale &locale)
{
    // Takes the short format of the locale but with a four-digit year: "dd.MM.yy" becomes
    // "dd.MM.yyyy", and 7 March 2016 reads 07.03.2016.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format that already has "yyyy" must be left alone, because the replacement would hit both
    // of its halves and make eight letters of it.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

bool isKind(qint64 kind)
{
    // A range check, which holds only while the kinds are numbered without gaps, Turnover being
    // the lowest and ProfitDetermination the highest. It takes the wide integer, so a number can
    // be checked before it is narrowed to int.
    return kind >= Turnover && kind <= ProfitDetermination;
}

QString reportName(int kind)
{
    switch (kind) {
    case Turnover:
        return QStringLiteral("Kolvar");
    case PeriodsOverview:
        return QStringLiteral("Übersicht Abrechnungen");
    case Taxes:
        return QStringLiteral("Übersicht Steuern");
    case ProfitDetermination:
        return QStringLiteral("Grundlage Gewinnermittlung");
    }
    // A kind outside the four has no name. Callers with an unchecked number ask isKind first, as
    // exportTitleSuffix does.
    return QString();
}

QString fileName(qint64 kind)
{
    switch (kind) {
    case PeriodsOverview:
        return QStringLiteral("Übersicht.pdf");
    case Taxes:
        return QStringLiteral("Steuern.pdf");
    case ProfitDetermination:
        return QStringLiteral("Gewinnermittlung.pdf");
    }
    // The turnover and every unknown kind share this name, so the answer is never empty.
    return QStringLiteral("Kolvar.pdf");
}

QString exportTitleSuffix(qint64 kind)
{
    // Has to stand before the cast to int below: a large number could otherwise be narrowed to a
    // valid kind.
    if (!isKind(kind))
        return QString();
    // The export title names the profit report without its "Grundlage".
    return QStringLiteral(" | ")
           + (kind == ProfitDetermination ? QStringLiteral("Gewinnermittlung")
                                          : reportName(int(kind)));
}

QString userText(const QString &text, int limit)
{
    // A limit of zero or less means no cut; the text is then only escaped.
    if (limit > 0) {
        // Characters, not UTF-16 units: a cut never halves a surrogate pair.
        const QList<uint> characters = text.toUcs4();
        // A text of exactly limit characters stays whole. With limit 89, a text of 90 characters
        // keeps its first 88, followed by a blank and the ellipsis.
        if (characters.size() > limit) {
            // The cut comes before the escaping. The other way round it could split an entity such
            // as the one for "&", and the entities' letters would count towards the limit.
            const QList<uint> kept = characters.first(limit - 1);
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()),
                                     kept.size())
                       .toHtmlEscaped()
                   + QStringLiteral(" &hellip;");
        }
    }
    return text.toHtmlEscaped();
}

Report turnover(const Input &input, const Texts &texts)
{
    // The whole report is one block: heading, period rows, balance and open items are joined into
    // a single string and wrapped at the end.
    Report report = frame(Turnover, input);
    QString html = head(input, Turnover)
                   + QStringLiteral("<br><br><br></font><font face=\"Lucida Grande\" size=\"4\" "
                                    "class=\"f2\"><br><br>")
                   + tableStart(QStringLiteral("text-align: left; width: 475px;font-size: 10px;"))
                   + QStringLiteral("<tr>") + labelCell111 + QStringLiteral("</td>")
                   + sumHeaderCells(rightCell83) + QStringLiteral("</tr>");
    YearEntries::PeriodSums year;
    for (const ThelistPtr &period : input.periods) {
        // An empty pointer in the list gives no row and adds nothing to the year.
        if (!period)
            continue;
        const YearEntries::PeriodSums sums = YearEntries::sums(*period);
        // The year adds the period sums in whole cents, so the balance below agrees with the rows
        // of the table to the cent.
        year += sums;
        const SumTexts t = sumTexts(sums, input, texts);
        html += QStringLiteral("<tr>") + titleCell + userText(period->text(ThelistKey::title))
                + QStringLiteral("</td>") + firstAmountCell
                + t.expenseWith + QStringLiteral("</td>") + rightCell + t.expenseWithout
                + QStringLiteral("</td>") + rightCell + t.incomeWith + QStringLiteral("</td>")
                + rightCell + t.incomeWithout + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</tbody></table>");
    for (int i = 0; i < 6; ++i)
        html += QStringLiteral("<br>");
    html += balanceTableRows(year, input, texts, 12) + QStringLiteral("</tr></tbody></table>");
    // The open sums are collected in any case; the setting only decides whether they are shown.
    if (input.showUnpaid)
        html += QStringLiteral("<br><br>") + openItemTable(year, input, texts);
    report.blocks.append(titleBlock(html));
    return report;
}

Report periodsOverview(const Input &input, const Texts &texts)
{
    Report report = frame(PeriodsOverview, input);
    // The title is a block of its own here, and each period and each entry follows as a further
    // block, so the report can run over many pages.
    report.blocks.append(titleBlock(head(input, PeriodsOverview) + QStringLiteral("</font>")));
    YearEntries::PeriodSums year;
    // Counts on across the periods and is not reset. After a period with three entries, the next
    // one begins with entry 4, which is shaded.
    qint64 counter = 0;
    for (const ThelistPtr &period : input.periods) {
        if (!period)
            continue;
        const YearEntries::PeriodSums sums = YearEntries::sums(*period);
        year += sums;
        const SumTexts t = sumTexts(sums, input, texts);
        const QString periodHtml =
            QStringLiteral("<div style=\"text-align: left;\"><h4>")
            + userText(period->text(ThelistKey::title)) + QStringLiteral("</h4></div>")
            + tableStart(QStringLiteral("text-align: left; width: 475px;font-size: 9px;"))
            + QStringLiteral("<tr>") + sumHeaderCells(rightCell102)
            + QStringLiteral("</tr><tr>") + firstAmountCell
            + t.expenseWith + QStringLiteral("</td>") + rightCell + t.expenseWithout
            + QStringLiteral("</td>") + rightCell + t.incomeWith + QStringLiteral("</td>")
            + rightCell + t.incomeWithout + QStringLiteral("</td></tr></tbody></table>")
            + ruleLine();
        report.blocks.append(block(periodHtml, 40, 20));
        // The period's sums stand above its entries, which follow by date and not in stored order.
        // Each item is dereferenced without a check, so byDate must not give empty pointers.
        for (const ItemPtr &item : YearEntries::byDate(*period)) {
            ++counter;
            report.blocks.append(entryBlock(texts.entryBlock(*item, counter), counter));
        }
    }
    // Can only be built after the loop, when year holds all periods. The tags appended here close
    // the table that balanceTableRows leaves open.
    report.blocks.append(block(QStringLiteral("<br>") + doubleRule() + QStringLiteral("<br><br><br>")
                                   + balanceTableRows(year, input, texts, 11)
                                   + QStringLiteral("</tbody></table>"),
                               20, 0));
    // This block is appended in both cases, with empty HTML when open items are not shown, so the
    // number of blocks does not depend on the setting.
    report.blocks.append(
        block(input.showUnpaid ? QStringLiteral("<br>") + openItemTable(year, input, texts)
                               : QString(),
              0, 0));
    return report;
}

Report taxes(const Input &input, const Texts &texts)
{
    Report report = frame(Taxes, input);
    report.blocks.append(titleBlock(
        head(input, Taxes) + QStringLiteral("<font face=\"Lucida Grande\" size=\"4\" class=\"f2\">")));
    // The year's lines add the period lines as printed, in whole cents.
    std::array<CentSum, 3> yearSums{};
    // Payment, additional payment, refund and balance, in the column order of paymentsTable. Only
    // filed periods add to them.
    std::array<CentSum, 4> payments{};
    for (const ThelistPtr &period : input.periods) {
        if (!period)
            continue;
        QString state;
        // Only a period marked as filed has payment figures to show. For the others a sentence
        // takes the place of the table, and their stored payments stay out of the year's totals.
        if (period->boolValue(ThelistKey::taxBool)) {
            const std::array<double, 4> values{period->floatValue(ThelistKey::payment),
                                               period->floatValue(ThelistKey::additionalPayment),
                                               period->floatValue(ThelistKey::rePayment),
                                               period->floatValue(ThelistKey::balance)};
            for (int i = 0; i < 4; ++i)
                payments[i].add(values[i]);
            // Converted to local time before the day is taken, since the day can differ: 23:30 UTC
            // on 31 March is already 1 April in Berlin.
            const QDateTime filed = period->value(ThelistKey::date).toDateTime().toLocalTime();
            state = QStringLiteral("<small>") + lightSpan + QStringLiteral("Voranmeldung erstellt am: ")
                    + userText(mediumDate(filed.date()))
                    + QStringLiteral("</span></small><br><br>")
                    + paymentsTable(9, values, input, texts);
        } else {
            state = QStringLiteral("<small>") + lightSpan
                    + QStringLiteral("Voranmeldung noch nicht erstellt</span></small><br><br>");
        }
        // Fetched before the heading block, because whether there are entries decides if that
        // heading has something to be kept with.
        const QList<ItemPtr> entries = YearEntries::byDate(*period);
        report.blocks.append(block(QStringLiteral("<div style=\"text-align: left;\"><h4>")
                                       + userText(period->text(ThelistKey::title))
                                       + QStringLiteral("</h4></div>") + state + QStringLiteral("<br>"),
                                   40, 0));
        // The period's heading and state stay on the page of its rate tables.
        report.blocks.last().keepWithNext = !entries.isEmpty();
        // A period without entries ends with its heading and state. It gets no rate tables and
        // adds nothing to the year's rates, though its payments, if filed, are already counted
        // above.
        if (entries.isEmpty())
            continue;
        // Tax amounts per rate, at index tag - 1: output is printed as "Einnahmen", input3 as
        // "Ausgaben".
        std::array<double, 3> output{0, 0, 0};
        std::array<double, 3> input3{0, 0, 0};
        for (const ItemPtr &item : entries) {
            const qint64 tag = item->integerValue(ItemKey::taxTag);
            // Entries without tax are left out, and so are tags outside 1 to 3, which would index
            // beyond the three sums below.
            if (!item->boolValue(ItemKey::taxBool) || tag < 1 || tag > 3)
                continue;
            // Kind 1 adds its taxFeeGet to the expense side; every other kind adds its taxFeePay
            // to the income side.
            if (item->integerValue(ItemKey::kind) == 1)
                input3[tag - 1] += item->floatValue(ItemKey::taxFeeGet);
            else
                output[tag - 1] += item->floatValue(ItemKey::taxFeePay);
        }
        // A rate's balance is the difference of the two amounts printed above it.
        std::array<double, 3> difference{};
        // Both amounts become whole cents before they are subtracted. With 10.006 and 5.004 the
        // lines above show 10.01 and 5.00, so the balance has to be 5.01; subtracting first would
        // give 5.002 and show 5.00.
        for (int i = 0; i < 3; ++i) {
            CentSum balance;
            balance.add(output[i]);
            CentSum deducted;
            deducted.add(input3[i]);
            balance -= deducted;
            difference[i] = balance.value();
            yearSums[i] += balance;
        }
        // The flag picks the format: income and expense through signedRule, the balance through
        // absoluteRule. The three tables share one block and the order of the rates, so a rate's
        // amounts stand under each other.
        report.blocks.append(block(rateTable(QStringLiteral("Einnahmen"), output, false, input, texts)
                                       + rateTable(QStringLiteral("Ausgaben"), input3, false, input, texts)
                                       + rateTable(QStringLiteral("Saldo"), difference, true, input, texts)
                                       + QStringLiteral("<br><br><br>"),
                                   0, 0));
    }
    // These are the sums of the periods' balances, already in whole cents, and are not computed
    // anew from the entries.
    report.blocks.append(block(yearRatesBlock({yearSums[0].value(), yearSums[1].value(),
                                               yearSums[2].value()},
                                              input, texts),
                               0, 0));
    // Sums over the filed periods only, in the larger font. The fourth value adds the stored
    // balances of the periods; it is not derived from the other three.
    report.blocks.append(block(doubleRule()
                                   + paymentsTable(12,
                                                   {payments[0].value(), payments[1].value(),
                                                    payments[2].value(), payments[3].value()},
                                                   input, texts),
                               0, 0));
    return report;
}

Report profitDetermination(const Input &input, const Texts &texts)
{
    Report report = frame(ProfitDetermination, input);
    report.blocks.append(titleBlock(head(input, ProfitDetermination) + QStringLiteral("</font>")));
    const QString sign = QLatin1Char(' ') + input.currency;
    // Each account's sums add its entry lines as printed, the balance the account sums: whole
    // cents throughout.
    CentSum b1, b2, u1, u2;
    // The sections cover each entry of the year exactly once, so the balance and the open sums
    // count none twice. Accounts without entries give no section and therefore no heading.
    for (const YearEntries::AccountSection &section :
         YearEntries::profitSections(input.periods, input.accounts)) {
        // Account titles are cut to 89 characters unless the user wants them in full. The number
        // above the title is never cut.
        const QString title = input.printUnshortened ? userText(section.title)
                                                     : userText(section.title, 89);
        report.blocks.append(
            block(QStringLiteral("<div style=\"text-align: left;\"><span style=\"font-family: "
                                 "'HelveticaNeue-Medium';\">")
                      + userText(section.number) + QStringLiteral("</span><br><small>") + lightSpan
                      + title + QStringLiteral("</span></small></div>"),
                  40, 0));
        report.blocks.last().keepWithNext = true; // the account's heading with its first entry
        // Declared inside the loop, so each account starts again from zero, and so does the
        // numbering with its shading.
        CentSum a1, a2;
        qint64 number = 0;
        for (const ItemPtr &item : section.entries) {
            // The open amounts run into the year's sums directly and have no line per account.
            // Like the final amounts below, they are narrowed to float before they become cents;
            // dropping that for one of them could shift a value close to half a cent.
            u1.add(float(item->floatValue(ItemKey::openWith)));
            u2.add(float(item->floatValue(ItemKey::openWithout)));
            // Raised before the entry is made, so the numbers begin at 1.
            ++number;
            report.blocks.append(entryBlock(texts.entryBlock(*item, number), number));
            a1.add(float(item->floatValue(ItemKey::finalAmount)));
            a2.add(float(item->floatValue(ItemKey::finalAmountWithout)));
        }
        report.blocks.append(block(
            ruleLine(29)
                + QStringLiteral("<br /><table style=\"text-align: left; width: 274px; font-size: 9px;\" "
                                 "border=\"0\"cellpadding=\"2\" cellspacing=\"2\"><tbody><tr><td "
                                 "style=\"height: 24px; width: 67px; text-align: left;\"><small>Summe "
                                 "mit Steuern:</small></td><td style=\"width: 99px; text-align: "
                                 "left; white-space: nowrap;\"><small>")
                + texts.absoluteRule(a1.value()) + sign
                + QStringLiteral("</small></td></tr><tr><td style=\"height: 32px; text-align: left; "
                                 "width: 67px; font-weight: bold;\">Summe ohne Steuern:</td><td "
                                 "style=\"text-align: left; width: 99px; font-weight: bold; "
                                 "white-space: nowrap;\">")
                + texts.absoluteRule(a2.value()) + sign
                + QStringLiteral("</td></tr></tbody></table><br>"),
            10, 0));
        // Adds the account sums in cents and not the entries again, so the balance is exactly the
        // sum of the account lines printed above.
        b1 += a1;
        b2 += a2;
    }
    // The balance cells are 52 points wide, narrower than a six-digit amount: they do not wrap,
    // so the column widens to the amount instead.
    report.blocks.append(block(
        ruleLine()
            + QStringLiteral("<br><table style=\"text-align: left; width: 294px; font-size: 11px;\" "
                             "border=\"0\"cellpadding=\"2\" cellspacing=\"2\"><tbody><tr><td "
                             "style=\"height: 24px; width: 52px; text-align: left;\"><small>Saldo mit "
                             "Steuern:</small></td><td style=\"width: 156px; width: 52px; text-align: "
                             "left; white-space: nowrap;\"><small>")
            + texts.absoluteRule(b1.value()) + sign
            + QStringLiteral("</small></td></tr><tr><td style=\"height: 32px; text-align: left; width: "
                             "52px; font-weight: bold;\">Saldo ohne Steuern:</td><td style=\"text-align: "
                             "left; width: 52px; font-weight: bold; white-space: nowrap;\">")
            + texts.absoluteRule(b2.value()) + sign + QStringLiteral("</td></tr></tbody></table>"),
        20, 0));
    // Unlike in the periods overview, the block is left out altogether when open items are not
    // shown, and the balance is then the last one.
    if (input.showUnpaid) {
        report.blocks.append(block(
            QStringLiteral("<table style=\"text-align: left; width: 294px; font-size: 9px;\" "
                           "border=\"0\"cellpadding=\"2\" cellspacing=\"2\"><tbody><tr><td "
                           "style=\"height: 24px; width: 52px; text-align: left;\"><small>Offene "
                           "Posten<small> (mit Steuern)</small>:</small></td><td style=\"width: "
                           "156px; width: 52px; text-align: left; white-space: nowrap;\"><small>")
                + texts.commaString(u1.value()) + sign
                + QStringLiteral("</small></td></tr><tr><td style=\"height: 32px; text-align: left; "
                                 "width: 52px; font-weight: bold;\">Offene Posten<small> (ohne "
                                 "Steuern)</small>:</td><td style=\"text-align: left; width: 52px; "
                                 "font-weight: bold; white-space: nowrap;\">")
                + texts.commaString(u2.value()) + sign
                + QStringLiteral("</td></tr></tbody></table>"),
            0, 0));
    }
    return report;
}

Report generate(int kind, const Input &input, const Texts &texts)
{
    // The place where a new kind gets its builder; reportName, fileName and the range in isKind
    // have to know it as well.
    switch (kind) {
    case Turnover:
        return turnover(input, texts);
    case PeriodsOverview:
        return periodsOverview(input, texts);
    case Taxes:
        return taxes(input, texts);
    case ProfitDetermination:
        return profitDetermination(input, texts);
    }
    // An unknown kind gives a default Report, without the footers and title that frame and head
    // would supply.
    return Report();
}

} // namespace YearReports
