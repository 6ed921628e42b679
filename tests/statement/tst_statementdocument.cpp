// The period statement and the period overview: what their first pages say, the amount rules,
// the entry list in date order, page footers read back from the PDF, and the overview's tables,
// summary, spacing and sort orders.

#include "statement/amounttext.h"
#include "statement/overviewdocument.h"
#include "statement/printjob.h"
#include "statement/statementdocument.h"
#include "statement/vatfigures.h"
#include "statementfixture.h"

#include "model/recordkeys.h"

#include "print/printtestsupport.h"
#include "print/printthread.h"
#include <QBuffer>
#include <algorithm>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>

#include <limits>

using namespace StatementFixture;

namespace {

// Used for the documents and for the expected amounts alike, so both sides of a comparison are
// formatted by the same rules.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Fills in a complete print input, so a test changes just the field it is about. Without
// printCurrency the currency text is empty and amounts print bare, which is why some tests expect
// "57,00" and others "2.300,00 €".
PeriodPrintInput input(const ThelistPtr &period, bool printCurrency = false)
{
    PeriodPrintInput result;
    result.period = period;
    result.yearLabel = QStringLiteral("2015");
    result.company = QStringLiteral("Muster GmbH");
    result.taxId = QStringLiteral("12/345/67890");
    result.currencyText = AmountText::currencyText(printCurrency, QStringLiteral("€"));
    // One text for each of the three rates, in table order. The empty third one stands for a rate
    // that is not set up, which overviewTables() relies on.
    result.rateTexts = {QStringLiteral("19,00 %"), QStringLiteral("7,00 %"), QString()};
    // A fixed day keeps the documents the same whenever the tests run.
    result.today = QDate(2015, 4, 2);
    result.locale = kGerman;
    // The entry blocks have options of their own with a separate locale, so setting the one above
    // is not enough.
    result.entryOptions.locale = kGerman;
    return result;
}

QString plain(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The texts of the cells of the table row that starts with `label`.
QStringList rowAfter(const QString &html, const QString &label)
{
    // The lazy match ends a row at the first closing tag. Since the dot doesn't match a line
    // break, a row has to stand on one line, and its tr must carry no attributes. Changing the
    // documents' markup in either way makes rows invisible to these tests.
    static const QRegularExpression rows(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cells(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto row = rows.globalMatch(html); row.hasNext();) {
        QStringList texts;
        for (auto cell = cells.globalMatch(row.next().captured(1)); cell.hasNext();)
            texts << plain(cell.next().captured(1)).trimmed();
        // The first row with the label wins. The overview uses Einnahmen, Ausgaben and Saldo in
        // two tables, so a test that wants the second has to pass the HTML from that table on.
        if (!texts.isEmpty() && texts.first() == label)
            return texts.mid(1);
    }
    // A label that isn't found gives an empty list, which then fails the caller's comparison or
    // its size check.
    return {};
}

// The cents of a printed amount ("-1.234,56 €" → -123456).
qint64 printedCents(QString text)
{
    // Dropping both separators leaves the amount in cents, provided it is printed with two
    // decimals: 1.631,50 becomes 163150. Whole numbers let the sums below be compared exactly.
    text.remove(QStringLiteral("€")).remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool ok = false;
    const qint64 cents = text.trimmed().toLongLong(&ok);
    // A text that is no number, an empty cell included, gives the smallest possible value. It
    // can't pass for a real amount, as a 0 would.
    return ok ? cents : std::numeric_limits<qint64>::min();
}

} // namespace

// Most tests build a period from the fixture, wrap it with input(), render it and read the result
// back: as plain text through plain(), as table cells through rowAfter(), or as text and positions
// taken from the finished PDF. The expected sums of the journal() tests depend on the fixture's
// entries, so a change there shifts the numbers here.
class TestStatementDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(kGerman); }

    void status_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("booked") << true;
        QTest::newRow("not booked") << false;
    }
    void status()
    {
        QFETCH(bool, booked);
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        // The date is set in both runs, so it must be this flag that decides between the two
        // status texts and not the presence of a date.
        period->setValue(ThelistKey::taxBool, Value::fromBool(booked));
        period->setValue(ThelistKey::date, Value::date(QDateTime(QDate(2015, 4, 10), QTime(9, 0))));
        const PeriodPrintInput in = input(period);
        // The figures are handed in beside the period and not computed by headHtml(), so they have
        // to be taken from the same entries the period holds.
        const QString text = plain(StatementDocument::headHtml(in, VatFigures::compute(journal())));
        QCOMPARE(text.contains(QStringLiteral("Voranmeldung erstellt am: 10.04.2015")), booked);
        QCOMPARE(text.contains(QStringLiteral("Nachzahlung")), booked);
        QCOMPARE(text.contains(QStringLiteral("Voranmeldung noch nicht erstellt")), !booked);
        const QString overview = plain(OverviewDocument::html(in, {}));
        QCOMPARE(overview.contains(QStringLiteral("Voranmeldung erstellt am: 10.04.2015")), booked);
        QCOMPARE(overview.contains(QStringLiteral("Voranmeldung noch nicht erstellt")), !booked);
    }

    void amountRulesOfTheFirstPage()
    {
        const ThelistPtr period = StatementFixture::period(
            QStringLiteral("März"), {makeEntry({2, false, 0, 999.99, 0, false, 1, "A", ""}),
                                     makeEntry({1, false, 0, 1000, 0, false, 2, "B", ""})});
        period->setValue(ThelistKey::taxBool, Value::fromBool(true));
        // With -5000 the two rules give different texts: the signed rule prints -5000,00, the
        // absolute rule would print -5.000,00. A balance of 1000 gets its dot under both.
        period->setValue(ThelistKey::payment, Value::fromFloat(-5000));
        period->setValue(ThelistKey::balance, Value::fromFloat(1000));
        const QString html =
            StatementDocument::headHtml(input(period, true), VatFigures::compute(*period->items()));
        // Payments by the signed rule, totals by the absolute rule.
        QVERIFY(html.contains(QStringLiteral("-5000,00 &euro;")));
        QVERIFY(html.contains(QStringLiteral("1.000,00 &euro;")));
        // The cells are expenses, incomes and their balance: 999.99 - 1000 = -0.01. The expense of
        // -1000 gets its thousands dot here, unlike the payment above.
        QCOMPARE(rowAfter(html, QStringLiteral("mit Steuern:")),
                 (QStringList{"-1.000,00 €", "999,99 €", "-0,01 €"}));
    }

    void openItemsOnlyWhenWanted()
    {
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        PeriodPrintInput in = input(period);
        const VatFigures figures = VatFigures::compute(journal());
        // Checked first with the setting untouched, then again with the same input and showUnpaid
        // on, so the section can come from that one switch alone.
        QVERIFY(!plain(StatementDocument::headHtml(in, figures)).contains("Offene Posten"));
        in.showUnpaid = true;
        const QString html = StatementDocument::headHtml(in, figures);
        QVERIFY(plain(html).contains(QStringLiteral("Offene Posten")));
        // Unpaid gross 119 − 53.50 and net 100 − 50, behind the totals.
        QCOMPARE(plain(html).count(QStringLiteral("mit Steuern:")), 2);
        QVERIFY(plain(html).contains(QStringLiteral("65,50")));
    }

    void entriesInDateOrder()
    {
        const ThelistPtr period = StatementFixture::period(
            QStringLiteral("März"), {makeEntry({2, false, 0, 3, 0, false, 3, "Dritter", ""}),
                                     makeEntry({2, false, 0, 1, 0, false, 1, "Erster", ""}),
                                     makeEntry({2, false, 0, 2, 0, false, 2, "Zweiter", ""})});
        const PrinterItems items =
            StatementDocument::items(input(period), VatFigures::compute(*period->items()));
        // Four items come before the entries, so the blocks start at index 4.
        QCOMPARE(items.size(), 4 + 3);
        // Entries of one day keep the order they are stored in.
        const QList<ItemPtr> sameDay{makeEntry({2, false, 0, 1, 0, false, 5, "B", ""}),
                                     makeEntry({2, false, 0, 1, 0, false, 5, "A", ""}),
                                     makeEntry({2, false, 0, 1, 0, false, 4, "C", ""})};
        // The sort has to be stable. Days 5, 5 and 4 give C first, then B before A, although their
        // titles would sort the other way. The comparison is between pointers, so the very same
        // entries must come back.
        const QList<ItemPtr> sorted = StatementDocument::entriesByDate(sameDay);
        QCOMPARE(sorted, (QList<ItemPtr>{sameDay[2], sameDay[0], sameDay[1]}));
        // The break before the second item is what puts everything after the first page on page
        // two.
        QVERIFY(items.at(1)->pageBreakBefore());
        const char *const titles[] = {"Erster", "Zweiter", "Dritter"};
        for (int n = 1; n <= 3; ++n) {
            const PrinterItem &block = *items.at(3 + n);
            QVERIFY(block.html().contains(QStringLiteral("<strong>%1</strong>").arg(n)));
            QVERIFY(block.html().contains(QString::fromUtf8(titles[n - 1])));
            // Every second block is shaded, so of three just the middle one has a valid background
            // colour. The number printed in the block follows the sorted order, not the stored
            // one.
            QCOMPARE(block.backgroundColor().isValid(), n == 2);
        }
    }

    void listStartsOnPageTwoWithFooters()
    {
        QList<ItemPtr> many;
        // The remainder keeps the day between 1 and 28. With 90 entries the list runs past page
        // two, so there is a last page whose footer can be told from the others.
        for (int i = 0; i < 90; ++i)
            many << makeEntry({2, true, 1, 119, 19, false, 1 + i % 28, "Honorar", "1"});
        const ThelistPtr period =
            StatementFixture::period(QStringLiteral("<b>A&B</b> „Zitat“ 😀"), many);
        PrintTest::Pdf pdf(StatementDocument::pdf(input(period), VatFigures::compute(many)));
        const int pages = pdf.pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // The list's heading must be missing from the first page and present on the second: the
        // first page stays for the statement even when there is room left.
        QVERIFY(!pdf.text(0).contains(QStringLiteral("Übersicht aller Posten")));
        QVERIFY2(pdf.text(1).contains(QStringLiteral("Übersicht aller Posten")),
                 qPrintable(pdf.text(1).left(300)));
        // The title prints as the user wrote it, markup and quotes included.
        QVERIFY2(pdf.text(0).contains(QStringLiteral("Abrechnung <b>A&B</b> „Zitat“")),
                 qPrintable(pdf.text(0)));
        const QString footer = QStringLiteral("Seite %1 von %2 | Abrechnung | Muster GmbH | "
                                              "<b>A&B</b> „Zitat“");
        // The total in the footer has to be the real page count, which is known only after layout.
        // Checking the first and the last page covers both numbers.
        QVERIFY2(pdf.text(0).contains(footer.arg(1).arg(pages)), qPrintable(pdf.text(0)));
        QVERIFY(pdf.text(pages - 1).contains(footer.arg(pages).arg(pages)));
    }

    void overviewTables()
    {
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        // The rate tables come before the summary in the document, so rowAfter() finds their rows
        // first. The three cells taken are the VAT at the three rates, and the balance is incomes
        // less expenses: 57 - 19 = 38, 7 - 3.50 = 3.50 and 10 - 0 = 10.
        const QString html = OverviewDocument::html(input(period), {});
        // Tags 4 and 5 stay out; the input VAT at tag 5 of the journal too.
        QCOMPARE(rowAfter(html, QStringLiteral("Einnahmen")).mid(0, 3),
                 (QStringList{"57,00", "7,00", "10,00"}));
        QCOMPARE(rowAfter(html, QStringLiteral("Ausgaben")).mid(0, 3),
                 (QStringList{"19,00", "3,50", "0,00"}));
        QCOMPARE(rowAfter(html, QStringLiteral("Saldo")).mid(0, 3),
                 (QStringList{"38,00", "3,50", "10,00"}));
        // The third rate is not set up: its heading names no percentage.
        const QString text = plain(html);
        QVERIFY(text.contains(QStringLiteral("(19,00 %)")));
        // The empty rate text must not leave an empty pair of brackets behind.
        QVERIFY2(!text.contains(QStringLiteral("()")), qPrintable(text.left(300)));
    }

    void overviewSummary()
    {
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        const QString html = OverviewDocument::html(input(period, true), {});
        const qsizetype summary = html.indexOf(QStringLiteral("ohne Steuern"));
        QVERIFY(summary > 0);
        // Starts at the summary's own heading, because the rate tables above use the same three
        // row labels and would be found first.
        const QString table = html.mid(summary);
        // The cells are net, gross and VAT: 2300 + 74 = 2374, and the 74 is the 57 + 7 + 10 of the
        // rate tables. Expenses are negative here, so the balance is a plain sum: 2300 - 718.50 =
        // 1581.50.
        QCOMPARE(rowAfter(table, QStringLiteral("Einnahmen")),
                 (QStringList{"2.300,00 €", "2.374,00 €", "74,00 €"}));
        QCOMPARE(rowAfter(table, QStringLiteral("Ausgaben")),
                 (QStringList{"-718,50 €", "-742,50 €", "-24,00 €"}));
        QCOMPARE(rowAfter(table, QStringLiteral("Saldo")),
                 (QStringList{"1.581,50 €", "1.631,50 €", "50,00 €"}));
    }

    void overviewVatIsTheWindows_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("240 entries") << 240;
        QTest::newRow("3,000 entries") << 3000;
    }
    // The rate tables, the summary and the return's figures are one computation: the rates'
    // VAT adds up to the summary's, and each is the figure the window shows.
    void overviewVatIsTheWindows()
    {
        QFETCH(int, count);
        const ThelistPtr period =
            StatementFixture::period(QStringLiteral("Mai"), generated(count, quint32(count)));
        const QString html = OverviewDocument::html(input(period), {});
        const VatFigures figures = VatFigures::compute(*period->items());
        const QStringList output = rowAfter(html, QStringLiteral("Einnahmen")).mid(0, 3);
        const QStringList input_ = rowAfter(html, QStringLiteral("Ausgaben")).mid(0, 3);
        // The size checks guard the at() calls below, since rowAfter() returns an empty list for a
        // missing row.
        QCOMPARE(output.size(), 3);
        QCOMPARE(input_.size(), 3);
        // Order matters: the position in this array is the column of the rate table it is compared
        // with.
        const VatFigures::Figure taxes[] = {VatFigures::Tax1Amount, VatFigures::Tax2Amount,
                                            VatFigures::Tax3Amount};
        qint64 outputSum = 0, inputSum = 0;
        for (int rate = 0; rate < 3; ++rate) {
            QCOMPARE(printedCents(output.at(rate)), figures.figureCents(taxes[rate]));
            outputSum += printedCents(output.at(rate));
            inputSum += printedCents(input_.at(rate));
        }
        // Input VAT has no figure for each rate to compare with here, so its three columns are
        // added up and checked as one sum.
        QCOMPARE(inputSum, figures.figureCents(VatFigures::AbziehbareBetraegeSteuerAmount));
        const QString summary = html.mid(html.indexOf(QStringLiteral("ohne Steuern")));
        const QStringList incomes = rowAfter(summary, QStringLiteral("Einnahmen"));
        const QStringList expenses = rowAfter(summary, QStringLiteral("Ausgaben"));
        const QStringList balance = rowAfter(summary, QStringLiteral("Saldo"));
        QCOMPARE(incomes.size(), 3);
        QCOMPARE(printedCents(incomes.at(2)), outputSum);
        // The rate tables print the expenses' VAT as a positive amount, the summary as a negative
        // one, hence the change of sign.
        QCOMPARE(printedCents(expenses.at(2)), -inputSum);
        QCOMPARE(printedCents(balance.at(2)), figures.figureCents(VatFigures::Saldo));
        // Net plus VAT is the gross, line by line of the summary.
        for (const QStringList &row : {incomes, expenses, balance})
            QCOMPARE(printedCents(row.at(0)) + printedCents(row.at(2)), printedCents(row.at(1)));
    }

    void overviewListSpacing_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<int>("breaks");
        QTest::newRow("booked") << true << 9;
        QTest::newRow("not booked") << false << 15;
    }
    void overviewListSpacing()
    {
        QFETCH(bool, booked);
        QFETCH(int, breaks);
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        period->setValue(ThelistKey::taxBool, Value::fromBool(booked));
        // The first option asks for the entry list, the second gives its sort order.
        const QString html = OverviewDocument::html(input(period), {true, 0});
        const qsizetype heading = html.indexOf(QStringLiteral("<h4>"));
        // Looks backwards from the list's heading for the table that ends just before it. The 8
        // below is the length of the closing tag.
        const qsizetype tableEnd = html.lastIndexOf(QStringLiteral("</table>"), heading);
        // Nothing but line breaks may stand in the gap: 9 + 4 = 13 for a booked period and 15 + 4
        // = 19 otherwise.
        QCOMPARE(html.mid(tableEnd + 8, heading - tableEnd - 8),
                 QStringLiteral("<br>").repeated(breaks + 4));
        // Without the list its column heads must be gone too; indexOf() returns -1 for a text that
        // isn't there.
        QVERIFY(plain(OverviewDocument::html(input(period), {false, 0})).indexOf("Kostenstelle") <
                0);
    }

    void overviewSortOrders_data()
    {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QStringList>("firstTitles");
        QTest::newRow("newest first") << qint64(0) << QStringList{"Miete", "Privateinlage"};
        // Receipt numbers compared as text: 10 before 9.
        QTest::newRow("by receipt")
            << qint64(1) << QStringList{"Versicherung", "Bücher", "Privateinlage"};
    }
    void overviewSortOrders()
    {
        QFETCH(qint64, order);
        QFETCH(QStringList, firstTitles);
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), journal());
        const QString html = OverviewDocument::html(input(period), {true, order});
        // Starting at the list's sum column keeps the bold texts of the tables above from being
        // taken for row numbers.
        qsizetype at = html.indexOf(QStringLiteral("Summe"));
        for (int i = 0; i < firstTitles.size(); ++i) {
            const QString row = QStringLiteral("<b>%1</b></td>").arg(i + 1);
            const qsizetype rowAt = html.indexOf(row, at);
            QVERIFY(rowAt > at);
            const qsizetype title = html.indexOf(firstTitles.at(i), rowAt);
            QVERIFY(title > rowAt);
            // The title has to stand between its own row number and the next. When there is no
            // next number indexOf() gives -1 and the check fails, so the list needs at least one
            // entry more than the titles named.
            QVERIFY2(title < html.indexOf(QStringLiteral("<b>%1</b></td>").arg(i + 2), rowAt),
                     qPrintable(firstTitles.at(i)));
            at = rowAt;
        }
    }

    // The overview printed in parts is the one document printed: every entry on the same sheet,
    // each cell where the one table puts it, across the seams of the parts and the cuts of the
    // sheets; its progress moves part by part, and a stop ends it with nothing.
    void overviewPrintedInParts_data()
    {
        // One row per part puts a seam after every entry, the hardest case; parts of 100 put some
        // seams in the middle of a sheet.
        QTest::addColumn<int>("rowsPerPart");
        QTest::newRow("a table per row") << 1;
        QTest::newRow("tables of 100 rows") << 100;
    }

    void overviewPrintedInParts()
    {
        QFETCH(int, rowsPerPart);
        // Numbers past 999 (one digit more from 1000 on), a receipt number of 16 characters and
        // a seven-digit amount: cells wider than their column's head would widen the column of
        // the table they are in.
        constexpr int count = 1012;
        constexpr int longReceipt = 77, bigAmount = 203;
        // 1234567.88 prints with two thousands dots, while the other amounts run from 101 to 1112.
        const auto grossOf = [](int n) { return n == bigAmount ? 1234567.88 : 100.0 + n; };
        QList<ItemPtr> items;
        for (int n = 1; n <= count; ++n) {
            // Every fifth unpaid: its title takes two lines; every third without VAT: two
            // cells empty.
            const QByteArray title = QStringLiteral("Eintrag %1 Ende").arg(n, 4, 10, QLatin1Char('0')).toUtf8();
            // Odd numbers are expenses and even ones incomes. The title's number has four digits,
            // so "Eintrag 0010 Ende" can't be found inside another title. Its bytes are kept in a
            // variable because constData() is valid only as long as they live.
            const ItemPtr item = makeEntry({n % 2 ? 1 : 2, n % 3 != 0, 1, grossOf(n), 19,
                                            n % 5 == 0, 1 + n % 28, title.constData(), "1"});
            item->setValue(ItemKey::group, Value::text(QStringLiteral("Reisen")));
            item->setValue(ItemKey::number, Value::text(n == longReceipt
                                                            ? QStringLiteral("INV2015050012345")
                                                            : QStringLiteral("R%1").arg(n)));
            items << item;
        }
        const ThelistPtr period = StatementFixture::period(QStringLiteral("März"), items);
        const PeriodPrintInput in = input(period);
        const OverviewDocument::Options options{true, 1};
        const OverviewDocument::Printed both = OverviewDocument::printed(in, options, rowsPerPart);
        // One part for the head and then the rows, rounded up: 1012 rows in hundreds make 11 parts
        // and 12 in all, single rows make 1013.
        QCOMPARE(both.parts.size(), 1 + (count + rowsPerPart - 1) / rowsPerPart);
        // The comparison further down prints this HTML in one piece, so it has to be the very
        // document html() returns.
        QCOMPARE(both.html, OverviewDocument::html(in, options));
        QCOMPARE(both.continuedFrom, 2);
        const QString footer = OverviewDocument::printFooter(in);

        QList<double> shares;
        QByteArray inParts;
        {
            // The braces end the scope before the whole document is printed below; otherwise its
            // progress would be mixed into these shares. Negative values are left out of the list,
            // and returning true lets the printing go on.
            PrintThread::ProgressScope scope([&shares](double share) {
                if (share >= 0)
                    shares.append(share);
                return true;
            });
            inParts = PrintJob::printedPdfFromParts(both.parts, footer, both.continuedFrom,
                                                    both.seam);
        }
        PrintTest::Pdf printed(inParts);
        PrintTest::Pdf whole(PrintJob::printedPdfFromHtml(both.html, footer));
        // With too few sheets there would be hardly any page cuts to compare.
        QVERIFY(printed.pageCount() > 5);
        QCOMPARE(printed.pageCount(), whole.pageCount());
        QCOMPARE(printed.text(0), whole.text(0));

        // Where a text stands on its sheet, found after `from` in the sheet's text.
        const auto sheetTexts = [](PrintTest::Pdf &pdf) {
            QStringList texts;
            for (int page = 0; page < pdf.pageCount(); ++page)
                texts << pdf.document().getAllText(page).text();
            return texts;
        };
        const QStringList wholeTexts = sheetTexts(whole);
        const QStringList partsTexts = sheetTexts(printed);
        // A text that wasn't found has position -1 and gets an empty rectangle, which the callers
        // can test for.
        const auto rectAt = [](PrintTest::Pdf &pdf, int page, qsizetype at, qsizetype size) {
            return at < 0 ? QRectF()
                          : pdf.document()
                                .getSelectionAtIndex(page, int(at), int(size))
                                .boundingRectangle();
        };
        // The address tells which of the two kept text lists belongs to the PDF. The position is
        // returned with the rectangle so that the next search can begin behind it.
        const auto place = [&](PrintTest::Pdf &pdf, int page, const QString &text, qsizetype from) {
            const qsizetype at = (&pdf == &whole ? wholeTexts : partsTexts).at(page).indexOf(text, from);
            return std::pair{at, rectAt(pdf, page, at, text.size())};
        };
        // Half a point of play allows for rounding in the PDF; a column moved by the width of a
        // digit would exceed it.
        const auto near = [](const QRectF &a, const QRectF &b) {
            return std::abs(a.left() - b.left()) < 0.5 && std::abs(a.right() - b.right()) < 0.5 &&
                   std::abs(a.top() - b.top()) < 0.5;
        };
        // The sheet of each entry in the one document.
        QList<int> sheetOf{-1};
        // The page isn't reset between entries, as they stand in rising order and the next one
        // can't be on an earlier sheet. The -1 in front lets the entry's number serve as the
        // index.
        for (int n = 1, page = 0; n <= count; ++n) {
            const QString title = QStringLiteral("Eintrag %1 Ende").arg(n, 4, 10, QLatin1Char('0'));
            while (page < whole.pageCount() && !wholeTexts.at(page).contains(title))
                ++page;
            QVERIFY2(page < whole.pageCount(), qPrintable(title));
            sheetOf << page;
        }
        // With a -1 at both ends, the first and the last entry have neighbours to compare with,
        // and those never share their sheet.
        sheetOf << -1;

        // The column heads, on the list's first sheet: left edges of the columns set left,
        // right edges of those set right.
        const int headSheet = sheetOf.at(1);
        const qsizetype headsAt = partsTexts.at(headSheet).indexOf(QStringLiteral("Kostenstelle"));
        QVERIFY(headsAt > 0);
        // "Nr." may also occur higher up on the sheet, so the search goes backwards from a head
        // that belongs to the list. The other heads are then looked up from there on.
        const qsizetype headsFrom = partsTexts.at(headSheet).lastIndexOf(QStringLiteral("Nr."), headsAt);
        QVERIFY(headsFrom > 0);
        const auto head = [&](const QString &text) {
            return place(printed, headSheet, text, headsFrom).second;
        };
        const qreal nrLeft = head(QStringLiteral("Nr.")).left();
        const qreal numberLeft = head(QStringLiteral("Nummer")).left();
        const qreal groupLeft = head(QStringLiteral("Kategorie")).left();
        const qreal netRight = head(QStringLiteral("exkl.")).right();
        const qreal rateRight = head(QStringLiteral("Satz")).right();
        const qreal sumRight = head(QStringLiteral("Summe")).right();
        const auto underHead = [](qreal cell, qreal head) { return std::abs(cell - head) <= 0.5; };

        // Reading a place from the PDF is slow: the first and last entry of every sheet, the
        // first of every part of 100, every 37th and the wide ones.
        for (int n = 1; n <= count; ++n) {
            const int page = sheetOf.at(n);
            // Skips an entry only if none of the reasons to look applies: it is no 37th, opens no
            // part of 100, is not one of the two wide ones, lies outside 998 to 1001, where the
            // number gains a digit, and has both neighbours on its own sheet.
            if (n % 37 != 0 && n % 100 != 1 && n != longReceipt && n != bigAmount &&
                (n < 998 || n > 1001) && sheetOf.at(n - 1) == page && sheetOf.at(n + 1) == page)
                continue;
            const QString title = QStringLiteral("Eintrag %1 Ende").arg(n, 4, 10, QLatin1Char('0'));
            const auto [wholeAt, wholeRect] = place(whole, page, title, 0);
            const auto [partsAt, partsRect] = place(printed, page, title, 0);
            QVERIFY2(partsAt >= 0, qPrintable(title + QStringLiteral(" not on sheet %1").arg(page + 1)));
            QVERIFY2(near(partsRect, wholeRect), qPrintable(title));
            // The entry's sum, right-aligned in the last column but one.
            const QString sum = AmountText::nonZeroRule(float(n % 2 ? -grossOf(n) : grossOf(n)), kGerman);
            // Searching from the title on keeps an equal text in an earlier row from being found.
            const QRectF wholeSum = place(whole, page, sum, wholeAt).second;
            const auto [sumAt, partsSum] = place(printed, page, sum, partsAt);
            QVERIFY2(!partsSum.isNull() && near(partsSum, wholeSum), qPrintable(title + QLatin1Char(' ') + sum));

            // Every cell under its head, on every sheet.
            const QString &text = partsTexts.at(page);
            // The number has to stand alone between blanks, or 12 would be found in 112 or in the
            // receipt R12.
            const QRegularExpression number(QStringLiteral("(?<!\\S)%1(?!\\S)").arg(n));
            qsizetype numberAt = -1;
            for (auto match = number.globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                // The running number stands before the title in its row, so the last match ahead
                // of the title is the one wanted.
                if (found.capturedStart() > partsAt)
                    break;
                numberAt = found.capturedStart();
            }
            const QString where = QStringLiteral("%1 on sheet %2").arg(title).arg(page + 1);
            QVERIFY2(numberAt >= 0, qPrintable(where));
            QVERIFY2(underHead(rectAt(printed, page, numberAt, QString::number(n).size()).left(), nrLeft),
                     qPrintable(QStringLiteral("Nr. of ") + where));
            // The cells are searched in reading order, each from the place of the one before:
            // title, receipt, category, net, rate, sum. R1 is thereby found in its own row before
            // R10 can come up.
            const QString receipt = n == longReceipt ? QStringLiteral("INV2015050012345")
                                                     : QStringLiteral("R%1").arg(n);
            const auto [receiptAt, receiptRect] = place(printed, page, receipt, partsAt);
            QVERIFY2(receiptAt > 0 && underHead(receiptRect.left(), numberLeft),
                     qPrintable(QStringLiteral("Nummer of ") + where));
            const auto [groupAt, groupRect] = place(printed, page, QStringLiteral("Reisen"), receiptAt);
            QVERIFY2(groupAt > 0 && underHead(groupRect.left(), groupLeft),
                     qPrintable(QStringLiteral("Kategorie of ") + where));
            QVERIFY2(underHead(partsSum.right(), sumRight), qPrintable(QStringLiteral("Summe of ") + where));
            if (n % 3 != 0) {
                // Net is gross less the 19 of VAT, with the sign of the kind: entry 2 gives 102 -
                // 19 = 83, entry 1 gives -(101 - 19) = -82.
                const double net = (n % 2 ? -1 : 1) * (grossOf(n) - 19);
                const auto [netAt, netRect] =
                    place(printed, page, AmountText::nonZeroRule(float(net), kGerman), groupAt);
                // The match also has to lie before the entry's sum. Otherwise a cell missing in
                // this row could be covered by the same text in a later one.
                QVERIFY2(netAt > 0 && netAt < sumAt && underHead(netRect.right(), netRight),
                         qPrintable(QStringLiteral("exkl. of ") + where));
                const auto [rateAt, rateRect] =
                    place(printed, page, AmountText::percentText(19, kGerman), netAt);
                QVERIFY2(rateAt > 0 && rateAt < sumAt && underHead(rateRect.right(), rateRight),
                         qPrintable(QStringLiteral("Satz of ") + where));
            }
        }
        // Every entry once, in stored order (sorted by receipt, all "1"), each sheet footed.
        static const QRegularExpression entry(QStringLiteral("Eintrag (\\d{4}) Ende"));
        QList<int> numbers;
        for (int sheet = 0; sheet < printed.pageCount(); ++sheet) {
            const QString text = printed.text(sheet);
            // The footer's blanks are collapsed to match the text read from the PDF, and the
            // sheet's number follows it, counted from 1 across all the parts.
            QVERIFY2(text.endsWith(footer.simplified() + QLatin1Char(' ') +
                                   QString::number(sheet + 1)),
                     qPrintable(text.right(80)));
            for (auto match = entry.globalMatch(text); match.hasNext();)
                numbers << match.next().captured(1).toInt();
        }
        QList<int> expected;
        for (int n = 1; n <= count; ++n)
            expected << n;
        // Comparing the whole list finds an entry lost at a seam, one printed twice and two that
        // changed places.
        QCOMPARE(numbers, expected);

        // Progress is reported at least once for each part, must not go backwards and ends at
        // exactly 1.
        QVERIFY(shares.size() >= both.parts.size());
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(shares.last(), 1.0);

        // Stopped halfway: nothing.
        int asked = 0;
        bool halted = false;
        PrintThread::ProgressScope stop([&asked, &halted](double share) {
            ++asked;
            // Once set, the stop stays set, even if a later call brings a smaller or negative
            // share.
            halted = halted || share >= 0.5;
            return !halted;
        });
        QVERIFY(PrintJob::printedPdfFromParts(both.parts, footer, both.continuedFrom, both.seam)
                    .isEmpty());
        // Asked while the scope is still alive, as the stop belongs to it.
        QVERIFY(PrintThread::stopped());
        // Fewer calls than in the full run show that the printing really broke off, and not just
        // that its result was thrown away at the end.
        QVERIFY(asked < shares.size());
    }
};

// The PDF and text classes need the application object that this main() creates before it runs the
// slots.
QTEST_MAIN(TestStatementDocument)
#include "tst_statementdocument.moc"
