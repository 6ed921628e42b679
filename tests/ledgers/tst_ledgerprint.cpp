// The prints of the side ledgers: the HTML of heads and rows, and the PDF read back.
#include "ledgertesthelpers.h"
#include "print/printtestsupport.h"

#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventoryledger.h"
#include "ledgers/ledgerprint.h"
#include "ledgers/ledgertext.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "platform/listcontroller.h"

#include <QHash>
#include <QRegularExpression>

namespace L = CashBookLedger;
namespace K = CashBookItemKey;

// Checks what the cash book, asset and inventory ledgers print, both as HTML fragments and as
// finished PDFs read back as text. The HTML tests build single entries with entry() and hand a
// running balance by reference from row to row, so the order of calls decides the printed figures.
// The PDF tests go from model objects through a ledger's report() and LedgerPrint::pdf() to a PDF
// reader. Each test builds its own book or fixture, so no state passes between them.
class TestLedgerPrint : public QObject
{
    Q_OBJECT

private:
    // Both sums are stored even when they are 0. An expense is passed as a positive number and
    // gets its minus in the print: entry(0, 30, …) becomes "- 30,00".
    static CashBookItemPtr entry(float income, float expense, const QString &vorfall,
                                 float vat = 0, float rate = 0)
    {
        auto e = std::make_shared<CashBookItem>();
        e->setValue(K::sumEinnahme, Value::fromFloat(income));
        e->setValue(K::sumAusgabe, Value::fromFloat(expense));
        e->setValue(K::vorfall, Value::text(vorfall));
        e->setValue(K::taxAmount, Value::fromFloat(vat));
        e->setValue(K::taxRate, Value::fromFloat(rate));
        e->setValue(K::date, Value::date(QDateTime(QDate(2024, 3, 5), QTime(12, 0))));
        return e;
    }

private Q_SLOTS:
    void runningBalanceRestartsAtZero();
    void signsAndThresholds_data();
    void signsAndThresholds();
    void printedTexts_data();
    void printedTexts();
    void headsEscapeUserText();
    void headBlockMargins();
    void pdfHoldsEveryRow_data();
    void pdfHoldsEveryRow();
    void assetsAndInventoryPrint();
    void printFollowsTheBooksDays();
};

void TestLedgerPrint::runningBalanceRestartsAtZero()
{
    // Goes in and out by reference: the first row raises it from 0 to 250, the second lowers it to
    // 220. A new print has to start with its own variable at 0.
    double bestand = 0;
    const QString first = L::itemHTMLStringFromItem(*entry(250, 0, "Übertrag"), 1, bestand, true);
    // Without a tax rate the small second line still holds a blank, so the row keeps the two lines
    // of one that shows "(19%)".
    QVERIFY(first.contains(QStringLiteral("<b>+ 250,00</b><br><span style=\"font-size: 6px;\">&nbsp;</span>&nbsp;")));
    // The style in front ties the figure to the balance cell; "250,00" alone would also match the
    // amount.
    QVERIFY(first.contains(QStringLiteral("valign=\"top\" style=\"white-space: nowrap;\">250,00</td>")));
    QVERIFY(first.contains(QStringLiteral("<b>1</b>")));
    const QString second =
        L::itemHTMLStringFromItem(*entry(0, 30, "Papier", 4.79f, 19), 2, bestand, true);
    // The tax of 4.79 is passed in positive and takes the minus of its expense: 30 - 30 / 1.19 =
    // 4.79.
    QVERIFY(second.contains(QStringLiteral("<b>- 30,00</b><br><span style=\"font-size: 6px;\">(19%)</span>&nbsp;")));
    QVERIFY(second.contains(QStringLiteral("valign=\"top\" style=\"white-space: nowrap;\">220,00</td>")));
    QVERIFY(second.contains(QStringLiteral("valign=\"top\" style=\"white-space: nowrap;\">- 4,79</td>")));
    QVERIFY(second.contains(QStringLiteral("05.03.24")));
    QCOMPARE(bestand, 220.0);
}

void TestLedgerPrint::signsAndThresholds_data()
{
    QTest::addColumn<float>("income");
    QTest::addColumn<float>("expense");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("balance");
    QTest::newRow("999,99") << 999.99f << 0.0f << QStringLiteral("+ 999,99") << 999.99;
    QTest::newRow("1000 grouped") << 1000.0f << 0.0f << QStringLiteral("+ 1.000,00") << 1000.0;
    QTest::newRow("negative deposit keeps its sign") << -50.0f << 0.0f << QStringLiteral("- 50,00")
                                                     << -50.0;
    // With neither sum set the sign stands alone, without a number, and the balance does not move.
    QTest::newRow("both 0") << 0.0f << 0.0f << QStringLiteral("+ ") << 0.0;
    // A set expense wins: the income of 10 is ignored, so the balance is -20 and not -10.
    QTest::newRow("both set: an expense") << 10.0f << 20.0f << QStringLiteral("- 20,00") << -20.0;
}

void TestLedgerPrint::signsAndThresholds()
{
    QFETCH(float, income);
    QFETCH(float, expense);
    QFETCH(QString, amount);
    QFETCH(double, balance);
    double bestand = 0;
    const QString html =
        L::itemHTMLStringFromItem(*entry(income, expense, "x"), 1, bestand, true);
    // The closing tag belongs to the check: a bare "+ " would match any deposit, "<b>+ </b>" only
    // a missing number.
    QVERIFY2(html.contains(QStringLiteral("<b>%1</b>").arg(amount)), qPrintable(html));
    // The balance is a double fed from floats; 999.99f widens to about 999.98999, so both sides
    // are narrowed before they are compared.
    QCOMPARE(float(bestand), float(balance));
}

void TestLedgerPrint::printedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("unshortened");
    QTest::addColumn<QString>("printed");
    const QString x79(79, QLatin1Char('x'));
    const QString x89(89, QLatin1Char('y'));
    QTest::newRow("79 whole") << x79 << 79 << false << x79;
    // The limit is the longest text printed whole. One character more, and limit - 1 characters
    // remain before the blank and the ellipsis: 80 at a limit of 79 leave 78.
    QTest::newRow("80 cut") << x79 + "z" << 79 << false << QString(78, 'x') + " &hellip;";
    QTest::newRow("80 unshortened") << x79 + "z" << 79 << true << x79 + "z";
    QTest::newRow("89 whole") << x89 << 89 << false << x89;
    QTest::newRow("90 cut") << x89 + "z" << 89 << false << QString(88, 'y') + " &hellip;";
    // 77 letters and three special characters make 80, so 78 stay: the letters and "<". Only then
    // does "<" become "&lt;"; escaping first would count the letters of the entity and could cut
    // through it.
    QTest::newRow("escaped after cutting")
        << QString(77, 'a') + "<&\"" << 79 << false << QString(77, 'a') + "&lt; &hellip;";
    QTest::newRow("escaped") << QStringLiteral("A & B <i>") << 79 << false
                             << QStringLiteral("A &amp; B &lt;i&gt;");
}

void TestLedgerPrint::printedTexts()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(bool, unshortened);
    QFETCH(QString, printed);
    QCOMPARE(LedgerText::printText(text, limit, unshortened), printed);
}

void TestLedgerPrint::headsEscapeUserText()
{
    Cashbook book;
    book.setValue(CashbookKey::title, Value::text("2024 <neu>"));
    book.setValue(CashbookKey::kassenbestand, Value::fromFloat(999.99f));
    // The currency is passed as ready HTML and has to come out unchanged, while the "&" in "A & B"
    // is escaped.
    const QString head = L::headHtml(book, "A & B", "12/345", QDate(2024, 5, 6), "&euro;");
    QVERIFY(head.startsWith(LedgerPrint::tabSourceView));
    QVERIFY(head.endsWith(QStringLiteral("</font>")));
    QVERIFY(head.contains(QStringLiteral("A &amp; B")));
    QVERIFY(head.contains(QStringLiteral("Kassenbuch 2024 &lt;neu&gt;")));
    QVERIFY(head.contains(QStringLiteral("Datum: 06.05.2024")));
    QVERIFY(head.contains(QStringLiteral("Kassenbestand: 999,99 &euro;")));
    book.setValue(CashbookKey::kassenbestand, Value::fromFloat(1000));
    QVERIFY(L::headHtml(book, "", "", QDate(2024, 5, 6), "")
                .contains(QStringLiteral("Kassenbestand: 1.000,00 </span>")));
    QVERIFY(AllowanceLedger::headHtml("<x>", "", QDate(2024, 1, 2)).contains("&lt;x&gt;"));
    QVERIFY(InventoryLedger::headHtml("\"q\"", "", QDate(2024, 1, 2)).contains("&quot;q&quot;"));
}

void TestLedgerPrint::headBlockMargins()
{
    // Even an empty title gives one block with its full margins.
    const PrinterItems items = LedgerPrint::printItemArrayWithTitle(QString());
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->leftMargin(), 40.0);
    QCOMPARE(items[0]->rightMargin(), 40.0);
    QCOMPARE(items[0]->topMargin(), 40.0);
    QCOMPARE(items[0]->bottomMargin(), 80.0);
    const PrinterItemPtr even = LedgerPrint::block("x", LedgerPrint::Block::EvenRow);
    QCOMPARE(even->bottomMargin(), -18.0);
    QCOMPARE(even->verticalInset(), 3.0);
    // Even rows have a background and odd rows an invalid colour, meaning none; this stripes the
    // table.
    QVERIFY(even->backgroundColor().isValid());
    QVERIFY(!LedgerPrint::block("x", LedgerPrint::Block::OddRow)->backgroundColor().isValid());
    QCOMPARE(LedgerPrint::block("x", LedgerPrint::Block::Separator)->topMargin(), -30.0);
}

void TestLedgerPrint::pdfHoldsEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    // A book without entries still prints one page with its column headings and footer.
    QTest::newRow("none") << 0 << 1 << 1;
    QTest::newRow("one") << 1 << 1 << 1;
    // A range, since the page count depends on the font's height; at least two pages are needed to
    // test rows and footers after a page break.
    QTest::newRow("sixty") << 60 << 2 << 4;
}

void TestLedgerPrint::pdfHoldsEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    LedgerFixture f;
    f.settings.setString(L::Keys::company, QStringLiteral("Muster GmbH"));
    Cashbook book;
    book.setValue(CashbookKey::title, Value::text("2024"));
    QList<RecordPtr> entries;
    for (int i = 1; i <= rows; ++i)
        entries << entry(i, 0, QStringLiteral("„Zitat“ € Zeile %1 <ok> & mehr").arg(i));
    PrintTest::Pdf pdf(
        LedgerPrint::pdf(L::report(book, entries, f.settings, QDate(2024, 5, 6), QString())));
    QVERIFY(pdf.pageCount() >= minPages && pdf.pageCount() <= maxPages);
    // The reader of the PDF's text may space out the letters of later pages.
    const QString text = pdf.allText().remove(QLatin1Char(' '));
    QVERIFY(text.contains(QStringLiteral("Geschäftsvorfall")));
    // The "<ok>" behind the number keeps rows apart: "Zeile1<ok>" is not found inside
    // "Zeile10<ok>".
    for (int i = 1; i <= rows; ++i)
        QVERIFY2(text.contains(QStringLiteral("„Zitat“€Zeile%1<ok>&mehr").arg(i)),
                 qPrintable(QString::number(i)));
    // Each footer names the total, so it can only be right if the page count is known when the
    // footer is drawn: "Seite1von2", then "Seite2von2".
    const int pages = pdf.pageCount();
    for (int page = 0; page < pages; ++page)
        QVERIFY2(pdf.text(page).remove(QLatin1Char(' ')).contains(
                     QStringLiteral("Seite%1von%2|MusterGmbH|Kassenbuch|2024")
                         .arg(page + 1)
                         .arg(pages)),
                 qPrintable(pdf.text(page)));
}

void TestLedgerPrint::assetsAndInventoryPrint()
{
    LedgerFixture f;
    f.settings.setString(L::Keys::company, QStringLiteral("Muster GmbH"));
    auto asset = std::make_shared<Allowance>();
    asset->setValue(AllowanceKey::titel, Value::text("Laptop „Pro“"));
    asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(1000));
    // One cent more than the other two amounts, so it can be told from them. Both "1000,00" and
    // "1.000,00" are expected below, as not every amount is grouped.
    asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(1000.01f));
    asset->setValue(AllowanceKey::taxAmount, Value::fromFloat(1000));
    PrintTest::Pdf assets(
        LedgerPrint::pdf(AllowanceLedger::report({asset}, f.settings, QDate(2024, 1, 2))));
    const QString assetText = assets.allText();
    QVERIFY(assetText.contains(QStringLiteral("Laptop „Pro“")));
    QVERIFY(assetText.contains(QStringLiteral("1000,00")));
    QVERIFY(assetText.contains(QStringLiteral("1.000,01")));
    QVERIFY(assetText.contains(QStringLiteral("1.000,00")));
    QVERIFY(assetText.contains(QStringLiteral("Seite 1 von 1 | Muster GmbH | Abschreibungen und GWGs")));

    auto item = std::make_shared<InventoryItem>();
    item->setValue(InventoryItemKey::title, Value::text("Tisch"));
    item->setValue(InventoryItemKey::category, Value::text("Möbel & Co"));
    item->setValue(InventoryItemKey::brutto, Value::fromFloat(1234.5f));
    item->setValue(InventoryItemKey::date, Value::date(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
    // The age is counted up to this moment: 1 January 2020 to 1 June 2024 is four full years and
    // five months, printed as "4 Jahre".
    PrintTest::Pdf inventory(LedgerPrint::pdf(InventoryLedger::report(
        {item}, f.settings, QDateTime(QDate(2024, 6, 1), QTime(12, 0)))));
    const QString inventoryText = inventory.allText();
    QVERIFY(inventoryText.contains(QStringLiteral("1.234,50")));
    QVERIFY(inventoryText.contains(QStringLiteral("4 Jahre")));
    // A single "&" shows that the text was escaped exactly once; escaped twice it would print as
    // "&amp;".
    QVERIFY(inventoryText.contains(QStringLiteral("Möbel & Co")));
    QVERIFY(inventoryText.contains(QStringLiteral("Seite 1 von 1 | Muster GmbH | Inventar")));
}

// A book of 2026: carry-over 100 (01.01.), deposits 50 (10.01.) and 5 (05.01.), an expense of
// 119 taken over (15.01.), a correcting deposit of 200 back-dated to 02.01.; the carry-over and
// the deposit of 50 deleted, then 20 deposited on 15.01. (its number repeats the expense's). The
// print goes by day, one day's entries by number and then in the order of adding, numbered from
// 1, and every printed balance is the one the table shows for its entry.
void TestLedgerPrint::printFollowsTheBooksDays()
{
    LedgerFixture f;
    ListController &table = *f.tree.cashBookItems();
    L::prepare(table);
    const CashbookPtr book =
        L::addCashBook(*f.tree.cashBooks(), table, "2026", 100.0f, QStringLiteral("Übertrag"));
    QVERIFY(book);
    // Kept as a pointer, because the entry is deleted later, when others have been added around
    // it.
    const CashBookItemPtr carryOver = book->items()->first();
    const CashBookItemPtr fifty =
        L::addDeposit(table, *book, QStringLiteral("Einlage groß"), 50, QDate(2026, 1, 10));
    QVERIFY(fifty);
    QVERIFY(L::addDeposit(table, *book, QStringLiteral("Einlage klein"), 5, QDate(2026, 1, 5)));
    const ItemPtr journal = f.entry(1, Value::text("119"));
    journal->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, 15), QTime(10, 0))));
    QVERIFY(L::takeOver(table, *book, *journal, QStringLiteral("Drucker"), "B-1", "Kasse"));
    QVERIFY(L::addDeposit(table, *book, QStringLiteral("Korrektur"), 200, QDate(2026, 1, 2)));
    // The correction of 200 has to be in the book first: without it, both deletions would leave 5
    // - 119 = -114 on the 15th.
    QVERIFY(L::deleteEntry(table, *book, carryOver));
    QVERIFY(L::deleteEntry(table, *book, fifty));
    QVERIFY(L::addDeposit(table, *book, QStringLiteral("Nachtrag"), 20, QDate(2026, 1, 15)));
    // 200 + 5 - 119 + 20 = 106.
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(106));

    // The table's balance of each entry, as it shows it.
    QHash<QString, QString> shown;
    // Keyed by description, which is unique among these entries, so the comparison does not depend
    // on the table's order of rows.
    for (const RecordPtr &entry : table.arrangedObjects())
        shown.insert(entry->text(K::vorfall),
                     LedgerText::amount(entry->floatValue(K::kassenbestand), true));
    QCOMPARE(shown.value(QStringLiteral("Drucker")), QStringLiteral("86,00"));

    // The entries are passed as the book lists them; nothing is sorted by day here.
    QList<RecordPtr> entries;
    for (const CashBookItemPtr &entry : *book->items())
        entries << entry;
    PrintTest::Pdf pdf(
        LedgerPrint::pdf(L::report(*book, entries, f.settings, QDate(2026, 2, 1), QString())));
    QCOMPARE(pdf.pageCount(), 1);
    // Blanks and no-break spaces go, as the reader may place them differently; the expected rows
    // are therefore written without them.
    const QString text =
        pdf.allText().remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}]")));
    struct Row
    {
        QString title; // as shown in the table
        QString dayAndTitle;
        QString sum;
    };
    const QList<Row> rows{{"Korrektur", "02.01.26Korrektur", "+200,00"},
                          {"Einlage klein", "05.01.26Einlageklein", "+5,00"},
                          {"Drucker", "15.01.26Drucker", "-119,00"},
                          {"Nachtrag", "15.01.26Nachtrag", "+20,00"}};
    const QStringList balances{"200,00", "205,00", "86,00", "106,00"};
    // The search starts behind the column heading, so dates and digits in the head cannot pass for
    // a row.
    qsizetype from = text.indexOf(QStringLiteral("Geschäftsvorfall"));
    QVERIFY(from >= 0);
    for (int i = 0; i < rows.size(); ++i) {
        // The running number, the day and the description; the sum and the balance before the
        // next entry.
        const QString start = QString::number(i + 1) + rows.at(i).dayAndTitle;
        // Each search begins at the row found before, so a row printed out of order is missed and
        // fails the test.
        const qsizetype at = text.indexOf(start, from);
        QVERIFY2(at > from, qPrintable(QString(start + QStringLiteral(" in ") + text)));
        // The row's text runs up to the next row's day and so ends with the next running number;
        // the last row runs to the end of the text.
        const qsizetype next = i + 1 < rows.size()
                                   ? text.indexOf(rows.at(i + 1).dayAndTitle, at)
                                   : text.size();
        QVERIFY2(next > at, qPrintable(text));
        const QString row = text.mid(at, next - at);
        QVERIFY2(row.contains(QString(rows.at(i).sum + balances.at(i))), qPrintable(row));
        QCOMPARE(shown.value(rows.at(i).title), balances.at(i));
        from = at;
    }
    // Never below 0 on the way.
    QVERIFY2(!text.contains(QStringLiteral("-114")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Übertrag")));
}

QTEST_MAIN(TestLedgerPrint)
#include "tst_ledgerprint.moc"
