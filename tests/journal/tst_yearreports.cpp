/*
 * Checks the blocks of the four year reports as HTML, before any rendering to pages. The texts
 * from namingTexts() wrap a number in the name of the rule that formatted it, such as a[...] for
 * absolute and s[...] for signed, so a test sees which rule a column takes as well as its value.
 * Each test builds its periods, generates a report and compares order, sums, margins or footers;
 * no state is kept between tests. Many comparisons include the inline styles, so a change of the
 * markup shows up here as well.
 */
#include "journal/yearentries.h"
#include "journal/yearreports.h"
#include "journaltesthelpers.h"

#include <QRegularExpression>
#include <QTest>

using namespace JournalFixture;
using YearReports::Block;

namespace {

// Joins the blocks in report order, for checks that do not depend on which block holds a text.
QString allHtml(const YearReports::Report &report)
{
    QString html;
    for (const Block &block : report.blocks)
        html += block.wholeHtml();
    return html;
}

// Picks out the entry blocks, which start with a paragraph and a number sign, and adds a star
// where the block is shaded. The cut drops 3 characters in front and 4 behind: from the 12
// characters of <p>#1 b1</p> it keeps 5, "#1 b1".
QStringList entryMarks(const YearReports::Report &report)
{
    QStringList marks;
    for (const Block &block : report.blocks) {
        const QString html = block.wholeHtml();
        if (html.startsWith(QStringLiteral("<p>#")))
            marks << html.mid(3, html.size() - 7) + (block.shaded ? "*" : "");
    }
    return marks;
}

} // namespace

class TestYearReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turnoverColumnsTakeTheirRules();
    void turnoverSumsInDouble();
    void periodsOverviewOrderAndNumbering();
    void taxReportFigures();
    void taxReportEmptyYear();
    void profitSections();
    void profitTitleCut_data();
    void profitTitleCut();
    void userTextsAreEscaped();
    void footers_data();
    void footers();
};

void TestYearReports::turnoverColumnsTakeTheirRules()
{
    // Neither entry has VAT, so the columns with and without tax show the same amount and each
    // value appears twice in the row.
    const auto in = input({period(QStringLiteral("Januar"),
                                  {entry("Ware", day(2015, 1, 3), -1000, 0),
                                   entry("Honorar", day(2015, 1, 5), 1500, 0)}),
                           period(QStringLiteral("Februar"), {})});
    const auto report = YearReports::turnover(in, namingTexts());
    // The whole turnover table is one block, and the empty February still gets its row in it.
    QCOMPARE(report.blocks.size(), 1);
    const Block &b = report.blocks.first();
    QCOMPARE(b.topMargin, 40.0);
    QCOMPARE(b.bottomMargin, 40.0);
    const QString html = b.html;
    // Expenses by the absolute rule, income by the signed rule, in the column order.
    QVERIFY(html.contains(QStringLiteral(
        "<tr><td style=\"text-align: right;\">Januar</td><td style=\"height: 24px; text-align: "
        "right; white-space: nowrap;\">a[-1000.00] </td><td style=\"text-align: right; "
        "white-space: nowrap;\">a[-1000.00] </td><td style=\"text-align: right; white-space: "
        "nowrap;\">s[1500.00] </td><td style=\"text-align: right; white-space: nowrap;\">s[1500.00] "
        "</td></tr>")));
    QVERIFY(html.contains(QStringLiteral(">Februar</td>")));
    // Balances by the absolute rule; no open items without the option.
    QVERIFY(html.contains(QStringLiteral("a[500.00] </td><td style=\"text-align: right; white-space: nowrap;\"><b>a[500.00] </b>")));
    QVERIFY(!html.contains(QStringLiteral("Offene Posten")));
    QVERIFY(html.indexOf(QStringLiteral(">Januar<")) < html.indexOf(QStringLiteral(">Februar<")));

    // A copy, so that the options set here leave the first input as it was. No entry is unpaid,
    // and the open items are still listed, with 0.00.
    auto withOpen = in;
    withOpen.showUnpaid = true;
    // The currency follows the space after the amount; without one, as in the strings above, the
    // space remains.
    withOpen.currency = QStringLiteral("&euro;");
    const QString open = YearReports::turnover(withOpen, namingTexts()).blocks.first().html;
    QVERIFY(open.contains(QStringLiteral("<b>Offene Posten</b>")));
    QVERIFY(open.contains(QStringLiteral("mit Steuern:</td><td width=\"111\" style=\"width: 83px; text-align: right; white-space: nowrap;\">c[0.00] &euro;</td>")));
}

void TestYearReports::turnoverSumsInDouble()
{
    QList<ItemPtr> items;
    // The days run from 1 to 28 and start again, so every date is valid in January.
    for (int i = 0; i < 10000; ++i)
        items << entry(QStringLiteral("x"), day(2015, 1, 1 + i % 28), 0.10);
    const auto report = YearReports::turnover(input({period("P", items)}), namingTexts());
    // Ten thousand single-precision 0.1 summed in float would drift far from 1000.
    QVERIFY(report.blocks.first().html.contains(QStringLiteral("s[1000.00] </td></tr>")));
    // The balance has to hold the same precision as the column sum checked above.
    QVERIFY(report.blocks.first().html.contains(QStringLiteral("<b>a[1000.00] </b>")));
}

// Periods keep their stored order, here B before A although A is earlier, and the entries inside
// are sorted by date. The numbers run on through the report, and the shading follows them: 2 and 4
// are shaded, even though 4 is the first entry of A.
void TestYearReports::periodsOverviewOrderAndNumbering()
{
    const auto a = period(QStringLiteral("A"), {entry("a2", day(2015, 1, 9), 10), entry("a1", day(2015, 1, 2), 10)});
    const auto b = period(QStringLiteral("B"), {entry("b3", day(2015, 2, 20), 10), entry("b1", day(2015, 2, 1), 10),
                                                entry("b2", day(2015, 2, 1, 13), 10)});
    const auto empty = period(QStringLiteral("Leer"), {});
    auto in = input({b, a, empty});
    const auto report = YearReports::periodsOverview(in, namingTexts());
    QCOMPARE(entryMarks(report), QStringList({"#1 b1", "#2 b2*", "#3 b3", "#4 a1*", "#5 a2"}));
    // Head, three period blocks, five entries, balance and the (empty) open-item block.
    QCOMPARE(report.blocks.size(), 1 + 3 + 5 + 2);
    // With B first, the blocks are: 0 head, 1 heading of B, 2 to 4 its entries, 5 heading of A, 6
    // and 7 its entries, 8 the empty period, 9 balance, 10 open items.
    QCOMPARE(report.blocks.at(1).topMargin, 40.0);
    QCOMPARE(report.blocks.at(1).bottomMargin, 20.0);
    QVERIFY(report.blocks.at(1).html.contains(QStringLiteral("<h4>B</h4>")));
    const Block entryBlock = report.blocks.at(2);
    QCOMPARE(entryBlock.bottomMargin, -6.0);
    QCOMPARE(entryBlock.verticalInset, 3.0);
    // The empty period is followed directly by the balance.
    QVERIFY(report.blocks.at(8).html.contains(QStringLiteral("<h4>Leer</h4>")));
    QVERIFY(report.blocks.at(9).html.contains(QStringLiteral("Saldo")));
    // Without showUnpaid the block for open items is still there but empty, so the number of
    // blocks does not depend on the option.
    QVERIFY(report.blocks.last().html.isEmpty());
    // This kind has no print footer, unlike the tax and profit reports tested below.
    QVERIFY(report.printFooter.isEmpty());
}

void TestYearReports::taxReportFigures()
{
    // The last number of an entry picks its VAT rate. The first two entries fall on the first and
    // second rate; the ones tagged 4 and 5 carry VAT that must not be counted.
    auto filed = period(QStringLiteral("Q1"),
                        {entry("Honorar", day(2015, 1, 3), 119, 19, 1),
                         entry("Kauf", day(2015, 1, 4), -107, 7, 2),
                         entry("frei", day(2015, 1, 5), 100, 5, 4),
                         entry("nicht", day(2015, 1, 6), 100, 5, 5),
                         entry("ohne", day(2015, 1, 7), 100, 0)});
    auto kindZero = entry("unbestimmt", day(2015, 1, 8), 50, 8, 1);
    // Overrides the kind set by the fixture, to see on which side an entry of kind 0 lands.
    kindZero->setValue(ItemKey::kind, Value::fromInt(0));
    filed->items()->append(kindZero);
    filed->setValue(ThelistKey::taxBool, Value::fromBool(true));
    filed->setValue(ThelistKey::payment, Value::fromFloat(1000));
    filed->setValue(ThelistKey::balance, Value::fromFloat(-1500));
    auto open = period(QStringLiteral("Q2"), {});
    // This period has a payment but no mark as filed, so 777 must stay out of the sums of the
    // year.
    open->setValue(ThelistKey::payment, Value::fromFloat(777));
    const auto report = YearReports::taxes(input({filed, open}), namingTexts());
    const QString html = allHtml(report);
    QVERIFY(html.contains(QStringLiteral("Voranmeldung erstellt am: ")));
    QVERIFY(html.contains(QStringLiteral("Voranmeldung noch nicht erstellt")));
    // Output VAT 19 + 8 (kind 0 counts as income) on rate 1; input VAT 7 on rate 2; tags 4 and 5
    // and the entry without VAT change nothing. Income and expense rows signed, difference
    // absolute.
    QVERIFY(html.contains(QStringLiteral(">Einnahmen</td><td style=\"text-align: right; white-space: nowrap;\"><span style=\"font-family: 'HelveticaNeue-Medium';\"> s[27.00] ")));
    // The expense row shows 0 for the first rate and 7 for the second: input VAT of an expense is
    // shown as a positive number and gets its minus in the difference, 0 - 7 = -7.
    QVERIFY(html.contains(QStringLiteral(">Ausgaben</td><td style=\"text-align: right; white-space: nowrap;\"><span style=\"font-family: 'HelveticaNeue-Medium';\"> s[0.00] </span></td><td style=\"text-align: right; white-space: nowrap;\"><span style=\"font-family: 'HelveticaNeue-Medium';\"> s[7.00] ")));
    QVERIFY(html.contains(QStringLiteral("> a[27.00] </span></td><td style=\"text-align: right; white-space: nowrap;\"><span style=\"font-family: 'HelveticaNeue-Medium';\"> a[-7.00] ")));
    // The year: differences by rate; payments only of the filed period, by the signed rule.
    QVERIFY(html.contains(QStringLiteral("Saldo Steuersätze 2015</td><td style=\"text-align: right; white-space: nowrap;\"><span style=\"font-family: 'HelveticaNeue-Medium';\">a[27.00] ")));
    const Block last = report.blocks.last();
    QVERIFY(last.html.contains(QStringLiteral("s[1000.00] ")));
    QVERIFY(last.html.contains(QStringLiteral("s[-1500.00] ")));
    QVERIFY(!last.html.contains(QStringLiteral("777")));
    // Rate titles with their rates; the third rate has neither.
    QVERIFY(html.contains(QStringLiteral("Regelsteuersatz<br><small><span style=\"font-family: 'HelveticaNeue-Light';\">(p[19])")));
    QVERIFY(html.contains(QStringLiteral("<td width=\"149\" style=\"width: 112px; text-align: right;\"><br><small><span style=\"font-family: 'HelveticaNeue-Light';\">()</span>")));
    QVERIFY(html.contains(QStringLiteral("<br><small><span style=\"font-family: 'HelveticaNeue-Light';\"> ()</span>")));
    // The period without entries has its heading and no rate tables.
    qsizetype q2 = -1;
    for (qsizetype i = 0; i < report.blocks.size(); ++i) {
        if (report.blocks.at(i).html.contains(QStringLiteral("<h4>Q2</h4>")))
            q2 = i;
    }
    // Above zero rules out both "not found" and the head block. The next block must then be the
    // balance of the year, which leaves no room for rate tables of Q2.
    QVERIFY(q2 > 0);
    QVERIFY(report.blocks.at(q2 + 1).html.contains(QStringLiteral("Saldo Steuersätze")));
}

// A year without periods still gives three blocks, with zero sums in the last one.
void TestYearReports::taxReportEmptyYear()
{
    const auto report = YearReports::taxes(input({}), namingTexts());
    QCOMPARE(report.blocks.size(), 3);
    QVERIFY(report.blocks.at(2).html.contains(QStringLiteral("s[0.00] ")));
    QCOMPARE(report.printFooter, QStringLiteral("Firma · Übersicht Steuern 2015 · Seite "));
}

// The profit report regroups the year by account. Entries of both periods meet in one section per
// account number, and the periods themselves leave no trace in the order.
void TestYearReports::profitSections()
{
    const auto jan = period(QStringLiteral("Jan"),
                            {entry("Miete", day(2015, 1, 20), -500, 0, 1, "4210"),
                             entry("Honorar", day(2015, 1, 2), 1000, 0, 1, "8400"),
                             entry("Fremd", day(2015, 1, 3), -10, 0, 1, "9999"),
                             unpaid(entry("Honorar 2", day(2015, 1, 9), 200, 0, 1, "8400"))});
    const auto feb = period(QStringLiteral("Feb"), {entry("Miete 2", day(2015, 2, 20), -500, 0, 1, "4210")});
    auto in = input({feb, jan});
    in.showUnpaid = true;
    // The list has 8400 twice, where the first title wins, and 1000 without entries, which gets no
    // section. Number 9999 is used by an entry but not listed, so its section comes last with a
    // title made from the number.
    in.accounts = {account("8400", "Erlöse"), account("4210", "Miete"), account("8400", "Doppelt"),
                   account("1000", "Kasse")};
    const auto report = YearReports::profitDetermination(in, namingTexts());
    // Sections: the account list's order, one per number; unmatched numbers after them.
    QStringList headings;
    for (const Block &b : report.blocks) {
        // Section headings are the blocks that open with a div. The account number is the text
        // after the first style attribute, up to the next tag.
        if (b.html.startsWith(QStringLiteral("<div")))
            headings << b.html.section(QStringLiteral("';\">"), 1, 1).section('<', 0, 0);
    }
    QCOMPARE(headings, QStringList({"8400", "4210", "9999"}));
    QVERIFY(!allHtml(report).contains(QStringLiteral("Doppelt")));
    QVERIFY(allHtml(report).contains(QStringLiteral("Konto 9999")));
    // Numbering restarts per section; entries by date across the periods.
    QCOMPARE(entryMarks(report),
             QStringList({"#1 Honorar", "#2 Honorar 2*", "#1 Miete", "#2 Miete 2*", "#1 Fremd"}));
    // Each entry once: the year's income minus expenses; open items of the unpaid entry.
    const QString html = allHtml(report);
    // Account 8400 adds up to 1000 + 200 = 1200, the unpaid entry included, and 4210 to -500 - 500
    // = -1000. With the -10 of 9999 the balance is 1200 - 1000 - 10 = 190.
    QVERIFY(html.contains(QStringLiteral("<small>a[1200.00] </small>")));
    QVERIFY(html.contains(QStringLiteral("<small>a[-1000.00] </small>")));
    QVERIFY(html.contains(QStringLiteral("Saldo mit Steuern:</small></td><td width=\"69\" style=\"width: 156px; width: 52px; text-align: left; white-space: nowrap;\"><small>a[190.00] ")));
    QVERIFY(html.contains(QStringLiteral("c[200.00] ")));
    QCOMPARE(report.printFooter, QStringLiteral("Firma · Grundlage Gewinnermittlung 2015 · Seite "));
}

// A title of up to 89 characters is shown whole. From 90 on it is cut to 88 characters and an
// ellipsis, unless the option for unshortened printing is set.
void TestYearReports::profitTitleCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("unshortened");
    QTest::addColumn<bool>("cut");
    QTest::newRow("88") << 88 << false << false;
    QTest::newRow("89") << 89 << false << false;
    QTest::newRow("90") << 90 << false << true;
    QTest::newRow("90 unshortened") << 90 << true << false;
}

void TestYearReports::profitTitleCut()
{
    QFETCH(int, length);
    QFETCH(bool, unshortened);
    QFETCH(bool, cut);
    // Characters outside the basic plane: a cut by UTF-16 units would halve one.
    QString title;
    // Even places get a character of two UTF-16 units and odd places one of a single unit, so 90
    // characters make 135 units. Counting units would cut even the title of 88.
    for (int i = 0; i < length; ++i)
        title += i % 2 ? QStringLiteral("ü") : QString::fromUcs4(U"\U0001F600");
    // The entry is booked on account 1, because an account without entries would get no section
    // and so no heading to check.
    auto in = input({period("P", {entry("x", day(2015, 1, 1), 1, 0, 1, "1")})});
    in.accounts = {account("1", title)};
    in.printUnshortened = unshortened;
    // Block 0 is the head of the report, block 1 the heading of the only section.
    const QString heading = YearReports::profitDetermination(in, namingTexts()).blocks.at(1).html;
    const QString shown = heading.section(QStringLiteral("Light';\">"), 1, 1).section(QStringLiteral("</span>"), 0, 0);
    if (cut) {
        QVERIFY(shown.endsWith(QStringLiteral(" &hellip;")));
        // The ending, a space and the entity, is 9 characters long. What is left is counted in
        // code points, not in UTF-16 units.
        QCOMPARE(shown.chopped(9).toUcs4().size(), 88);
        QCOMPARE(shown.chopped(9), QString::fromUcs4(reinterpret_cast<const char32_t *>(title.toUcs4().first(88).constData()), 88));
    } else {
        QCOMPARE(shown, title);
    }
}

// Company, year, period title, account number and account name all carry markup characters and
// must come out escaped in every kind that prints them. Quotation marks, dash and euro sign pass
// unchanged.
void TestYearReports::userTextsAreEscaped()
{
    const QString title = QStringLiteral("Q1 – „Büro“ <b>& €");
    auto in = input({period(title, {entry("x", day(2015, 1, 1), 1, 0, 1, "<1>")})});
    in.company = QStringLiteral("A & B <GmbH>");
    in.yearLabel = QStringLiteral("2015<i>");
    in.accounts = {account("<1>", "Konto & <b>")};
    const QString escaped = QStringLiteral("Q1 – „Büro“ &lt;b&gt;&amp; €");
    for (int kind = 1; kind <= 4; ++kind) {
        const QString html = allHtml(YearReports::generate(kind, in, namingTexts()));
        QVERIFY2(html.contains(QStringLiteral("A &amp; B &lt;GmbH&gt;")), qPrintable(QString::number(kind)));
        QVERIFY(html.contains(QStringLiteral("2015&lt;i&gt;")));
        // Searches for the raw piece of the title and not for the bold tag alone, since the
        // reports use that tag themselves.
        QVERIFY(!html.contains(QStringLiteral("<b>&")));
        // The profit report is arranged by account and does not print the period title, so its
        // account number and name are checked instead.
        if (kind != 4)
            QVERIFY(html.contains(escaped));
        else
            QVERIFY(html.contains(QStringLiteral("&lt;1&gt;")) && html.contains(QStringLiteral("Konto &amp; &lt;b&gt;")));
    }
}

void TestYearReports::footers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("file");
    QTest::newRow("1") << 1 << "Firma  |  Kolvar  |  2015" << "Kolvar.pdf";
    QTest::newRow("2") << 2 << "Firma  |  Übersicht Abrechnungen  |  2015" << "Übersicht.pdf";
    QTest::newRow("3") << 3 << "Firma  |  Übersicht Steuern  |  2015" << "Steuern.pdf";
    QTest::newRow("4") << 4 << "Firma  |  Grundlage Gewinnermittlung  |  2015" << "Gewinnermittlung.pdf";
}

// Runs on a year without periods, as the footers depend on the kind, the company and the year
// label alone.
void TestYearReports::footers()
{
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, file);
    const auto report = YearReports::generate(kind, input({}), namingTexts());
    QCOMPARE(report.kind, kind);
    QCOMPARE(report.footerLabel, label);
    // The full footer is the label with page number and page count as placeholder tags in front,
    // to be filled in when the pages are known.
    QCOMPARE(report.footerText, QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  ") + label);
    QCOMPARE(YearReports::fileName(kind), file);
    // An unknown kind such as 0 falls back to the file name of kind 1.
    QCOMPARE(YearReports::fileName(0), QStringLiteral("Kolvar.pdf"));
}

QTEST_MAIN(TestYearReports)
#include "tst_yearreports.moc"
