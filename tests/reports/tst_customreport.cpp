/*
 * Checks how CustomReport turns booked entries into a report: collecting them from years and
 * periods, filtering them, totalling them, and writing them out as printer items, PDF pages and a
 * workbook. The tests build small books in memory with the journal fixture helpers and compare
 * entries by title, so one list of strings shows both which entries came through and in what
 * order. Several tests follow the real path, gathering first and then filtering, totalling or
 * exporting the gathered list. The filter, chart, item and workbook tests take their cases from
 * data functions. Only the temporary directory is shared between tests, and the files made there
 * have names of their own per test.
 */
#include "../journal/journaltesthelpers.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "reports/customreport.h"
#include "statement/reportsettings.h"
#include "export/workbookdump.h"

#include "print/printtestsupport.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "statement/amounttext.h"

// Test data columns and QFETCH carry values through Qt's meta-type system, so a Filter has to be
// known to it before it can be a column. The macro belongs at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(CustomReport::Filter)

using namespace JournalFixture;

namespace {

// Adds to a fixture entry the three texts the filters look at. Arguments left out are still
// stored, as empty texts, so the record has the account, group and comment keys in any case;
// recordsOfDifferentLayouts relies on this for its records with every key.
ItemPtr booked(const QString &title, const QDateTime &date, double gross,
               const QString &account = QString(), const QString &group = QString(),
               const QString &comment = QString())
{
    ItemPtr item = entry(title, date, gross);
    item->setValue(ItemKey::account, Value::text(account));
    item->setValue(ItemKey::group, Value::text(group));
    item->setValue(ItemKey::comment, Value::text(comment));
    return item;
}

// Reduces entries to their titles in list order, so a comparison fails on a missing, extra or
// misplaced entry alike. It dereferences every pointer, so a list with a null entry must not be
// passed in.
QStringList titles(const QList<ItemPtr> &entries)
{
    QStringList out;
    for (const ItemPtr &item : entries)
        out << item->text(ItemKey::title);
    return out;
}

} // namespace

class TestCustomReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void gatherKeepsYearRuns();
    void gatheredEntriesOutliveTheirPeriods();
    void filter_data();
    void filter();
    void filterOverManyEntries();
    void recordsOfDifferentLayouts();
    void chartFigures_data();
    void chartFigures();
    void reportItems_data();
    void reportItems();
    void reportPdfPrintsTitleLiterally();
    void workbook_data();
    void workbook();
    void stoppedWorkbookLeavesFileAsItWas_data();
    void stoppedWorkbookLeavesFileAsItWas();

private:
    // Lives as long as the test object and is removed with it, along with the settings files and
    // workbooks the tests write into it.
    QTemporaryDir m_dir;
};

void TestCustomReport::initTestCase()
{
    // Without a usable directory the later file tests would fail for reasons that have nothing to
    // do with reports, so the run stops here.
    QVERIFY(m_dir.isValid());
    // The default locale holds for the whole process. Setting it before the first test keeps code
    // that formats through it from following the machine's own language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCustomReport::gatherKeepsYearRuns()
{
    // The second year holds the earliest entry: the runs stay in year order, and the begin date
    // is still the earliest of all.
    const YearPtr y2016 = year(QStringLiteral("2016"),
                               {period(QStringLiteral("Q2"), {entry("c", day(2016, 5, 2), 1),
                                                              entry("b", day(2016, 4, 1), 1)}),
                                period(QStringLiteral("Q1"), {entry("a", day(2016, 1, 3), 1)})});
    const YearPtr y2015 =
        year(QStringLiteral("2015"), {period(QStringLiteral("Q1"), {entry("x", day(2015, 2, 1), 1)})});
    // Sorting happens inside a period and not across periods: Q2 comes in as c (2 May), b (1
    // April) and leaves as b, c, while a (3 January) stays behind them because Q1 is listed
    // second. The earliest date can therefore not be read from the first entry; here it belongs to
    // x, the last one.
    const QList<ItemPtr> all = CustomReport::gather({y2016, y2015});
    QCOMPARE(titles(all), QStringList({"b", "c", "a", "x"}));
    QCOMPARE(CustomReport::earliestDate(all), QDate(2015, 2, 1));
    // With no entries there is no earliest date, and the result is a null QDate.
    QCOMPARE(CustomReport::earliestDate({}), QDate());
}

// The reports window keeps the gathered entries while the books change: a record taken out of
// its period, in place, and a year let go stay readable until the entries are dropped.
void TestCustomReport::gatheredEntriesOutliveTheirPeriods()
{
    YearPtr y2016 = year(QStringLiteral("2016"),
                         {period(QStringLiteral("Q1"), {entry("b", day(2016, 1, 3), 1),
                                                        entry("a", day(2016, 1, 2), 1)})});
    // A weak pointer watches the record without keeping it alive. It points at "b", the first
    // entry as the period lists it, before gathering puts "a" in front.
    const std::weak_ptr<Item> first = y2016->thelists()->at(0)->items()->at(0);
    QList<ItemPtr> gathered = CustomReport::gather({y2016});
    y2016->thelists()->at(0)->items()->clear();
    y2016.reset();
    // The period's list is emptied and the year released by now, so the gathered list is what
    // still owns the record.
    QVERIFY(!first.expired());
    QCOMPARE(titles(gathered), QStringList({"a", "b"}));
    gathered.clear();
    // Dropping the list must free the record. This would fail if gathering kept a further owner
    // somewhere, such as a cache.
    QVERIFY(first.expired());
}

void TestCustomReport::filter_data()
{
    QTest::addColumn<CustomReport::Filter>("filter");
    QTest::addColumn<QStringList>("expected");

    // The base case that the other rows copy and change: all of March 2016, with no text filter
    // switched on.
    CustomReport::Filter dates;
    dates.begin = QDate(2016, 3, 1);
    dates.end = QDate(2016, 3, 31);
    QTest::newRow("date range by whole days, filters off")
        << dates << QStringList({"Anfang", "Ende", "Bankkonto", "Miete", "Kasse"});

    CustomReport::Filter reversed = dates;
    reversed.begin = QDate(2016, 4, 1);
    QTest::newRow("begin after end") << reversed << QStringList();

    CustomReport::Filter bank = dates;
    bank.filterAccount = true;
    // Matches "Bank" and "BANK", as case does not count, but not "Bankkonto", which only begins
    // with the same letters.
    bank.account = QStringLiteral("bank");
    QTest::newRow("account equal title, not prefix") << bank << QStringList({"Anfang", "Ende"});

    CustomReport::Filter accent = dates;
    accent.filterCategory = true;
    // "BURO" finds "Büro" because the accent is ignored, but not "Buero": the spelling with ue is
    // a different text.
    accent.category = QStringLiteral("BURO");
    QTest::newRow("category ignores case and accents") << accent << QStringList({"Miete"});

    CustomReport::Filter comment = dates;
    comment.filterCustom = true;
    // Found inside "Büro-Miete Mai", whereas "Mietvertrag" shares only "Miet" and stays out.
    comment.searchString = QStringLiteral("miete");
    QTest::newRow("comment contains") << comment << QStringList({"Miete"});

    CustomReport::Filter empty = dates;
    empty.filterAccount = empty.filterCategory = empty.filterCustom = true;
    QTest::newRow("switched on but empty restricts nothing")
        << empty << QStringList({"Anfang", "Ende", "Bankkonto", "Miete", "Kasse"});

    CustomReport::Filter off = bank;
    off.filterAccount = false;
    QTest::newRow("a value without its switch restricts nothing")
        << off << QStringList({"Anfang", "Ende", "Bankkonto", "Miete", "Kasse"});

    // Reaches back over the turn of the year to 1 December 2015, which lets in Vorjahr and Davor.
    // Danach is on the same account but still falls after the end date.
    CustomReport::Filter both = dates;
    both.begin = QDate(2015, 12, 1);
    both.filterAccount = true;
    both.account = QStringLiteral("Bank");
    QTest::newRow("begin over two years")
        << both << QStringList({"Vorjahr", "Davor", "Anfang", "Ende"});
}

void TestCustomReport::filter()
{
    QFETCH(CustomReport::Filter, filter);
    QFETCH(QStringList, expected);
    // The dates sit right on the edges of March: Davor is one second before it begins and Danach
    // is midnight after it ends, while Anfang and Ende are its first and last second. A comparison
    // that handled the time of day wrongly would move one of them across.
    const QList<ItemPtr> entries = {
        booked("Vorjahr", day(2015, 12, 31), 1, "Bank"),
        booked("Davor", QDateTime(QDate(2016, 2, 29), QTime(23, 59, 59)), 1, "Bank"),
        booked("Anfang", QDateTime(QDate(2016, 3, 1), QTime(0, 0)), 1, "Bank"),
        booked("Ende", QDateTime(QDate(2016, 3, 31), QTime(23, 59, 59)), 1, "BANK"),
        booked("Bankkonto", day(2016, 3, 10), 1, "Bankkonto"),
        booked("Miete", day(2016, 3, 11), -1, "Kasse", "Büro", "Büro-Miete Mai"),
        booked("Kasse", day(2016, 3, 12), 1, "Kasse", "Buero", "Mietvertrag"),
        booked("Danach", QDateTime(QDate(2016, 4, 1), QTime(0, 0)), 1, "Bank"),
    };
    QCOMPARE(titles(CustomReport::apply(filter, entries)), expected);
}

// Thousands of entries, listed in another order than they were made: the verdicts and the
// order given hold also when the records are visited as they lie in memory.
void TestCustomReport::filterOverManyEntries()
{
    const QStringList accounts = {"Bank", "BANK", "Bankkonto", "Bänk"};
    const QStringList comments = {"Büro-Miete Mai", "MIETE", "Strom", "", "Miet"};
    QList<ItemPtr> made;
    // The cycles of 31 days, 4 accounts and 5 comments share no common factor, so every
    // combination turns up once in 620 entries. Of those, 11 days, 3 accounts and 2 comments
    // match, which makes 66 hits per 620.
    for (int i = 0; i < 6000; ++i) {
        made << booked(QString::number(i), day(2016, 3, 1 + i % 31), 1, accounts.at(i % 4), {},
                       comments.at(i % 5));
    }
    // Reversed, so that the entry made last is listed first and list order runs against the order
    // of creation.
    QList<ItemPtr> listed(made.crbegin(), made.crend());
    CustomReport::Filter filter;
    filter.begin = QDate(2016, 3, 10);
    filter.end = QDate(2016, 3, 20);
    filter.filterAccount = true;
    filter.account = QStringLiteral("bank");
    filter.filterCustom = true;
    filter.searchString = QStringLiteral("miete");
    QStringList expected;
    for (int i = 5999; i >= 0; --i) {
        const int dayOfMonth = 1 + i % 31;
        // Works out the hits from the fixture's own pattern instead of asking the filter. Account
        // 2 is "Bankkonto" and fails; "Bänk" passes because accents are ignored. Comments 0 and 1
        // contain "miete", while "Miet" is one letter short.
        if (dayOfMonth >= 10 && dayOfMonth <= 20 && i % 4 != 2 && i % 5 <= 1)
            expected << QString::number(i);
    }
    // Guards the test itself: if the pattern ever produced no hits, comparing two empty lists
    // would prove nothing.
    QVERIFY(expected.size() > 100);
    QCOMPARE(titles(CustomReport::apply(filter, listed)), expected);
}

// Records whose keys lie in another order, or that lack some, among records made with every
// key: each value is read from its own record's key, never from where another record held it.
void TestCustomReport::recordsOfDifferentLayouts()
{
    QList<ItemPtr> listed;
    for (int i = 19; i >= 0; --i) {
        const QString account = i % 2 ? QStringLiteral("Bank") : QStringLiteral("Kasse");
        const QString comment = i % 4 == 1 ? QStringLiteral("Miete") : QString();
        ItemPtr item;
        // The layout changes with i modulo 3, the account with i modulo 2 and the comment with i
        // modulo 4, so neighbouring records differ in layout as well as in values.
        if (i % 3 == 0) {
            item = booked(QString::number(i), day(2016, 3, 1 + i), i, account, {}, comment);
        } else {
            // Starts without any keys, so the record holds just those set below, in the order they
            // are set.
            item = std::make_shared<Item>(Record::Empty{});
            if (i % 3 == 1) { // the keys in reverse
                item->setValue(ItemKey::comment, Value::text(comment));
                item->setValue(ItemKey::account, Value::text(account));
                item->setValue(ItemKey::finalAmountWith, Value::fromFloat(float(i)));
                item->setValue(ItemKey::date, Value::date(day(2016, 3, 1 + i)));
            } else { // no account and no comment; the amount where others hold the date
                item->setValue(ItemKey::date, Value::date(day(2016, 3, 1 + i)));
                item->setValue(ItemKey::finalAmountWith, Value::fromFloat(float(i)));
            }
            item->setValue(ItemKey::title, Value::text(QString::number(i)));
        }
        listed << item;
    }
    // A null entry in the middle of the period. Gathering has to leave it out: the title list
    // expected below has exactly the twenty real entries.
    listed.insert(7, ItemPtr());

    const QList<ItemPtr> gathered = CustomReport::gather(
        {year(QStringLiteral("2016"), {period(QStringLiteral("März"), listed)})});
    QStringList byDate;
    for (int i = 0; i < 20; ++i)
        byDate << QString::number(i);
    QCOMPARE(titles(gathered), byDate);

    CustomReport::Filter filter;
    filter.begin = QDate(2016, 3, 3);
    filter.end = QDate(2016, 3, 18);
    filter.filterAccount = true;
    filter.account = QStringLiteral("bank");
    filter.filterCustom = true;
    filter.searchString = QStringLiteral("miete");
    const QList<ItemPtr> found = CustomReport::apply(filter, gathered);
    // The dates admit 2 to 17, and a Bank account with the comment "Miete" needs i modulo 4 to be
    // 1, leaving 5, 9, 13 and 17. Of these, 5 and 17 have the layout without account and comment
    // and must not match through a neighbour's values. The amounts of 9 and 13 give 22.
    QCOMPARE(titles(found), QStringList({"9", "13"}));
    QCOMPARE(CustomReport::totals(found).finalAmountWith, 22.0);
    // The sum of 0 to 19, so the amount is found in all three layouts.
    QCOMPARE(CustomReport::totals(gathered).finalAmountWith, 190.0);
}

void TestCustomReport::chartFigures_data()
{
    QTest::addColumn<bool>("printCurrency");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("sign");
    QTest::newRow("Fr.") << true << 5 << "Fr.";
    // An index outside the known currencies falls back to the euro sign. In the next row the
    // switch wins over the index, and no sign is shown at all.
    QTest::newRow("unknown index") << true << 9 << "€";
    QTest::newRow("sign off") << false << 1 << "";
}

void TestCustomReport::chartFigures()
{
    QFETCH(bool, printCurrency);
    QFETCH(int, currency);
    QFETCH(QString, sign);
    Settings settings(m_dir.filePath(QStringLiteral("chart.conf")));
    // Each data row uses the same settings file, so both values are set every time and nothing
    // from the row before decides the result.
    settings.setBool(ReportSettings::printCurrency, printCurrency);
    settings.setInteger(ReportSettings::currency, currency);
    QCOMPARE(CustomReport::chartCurrency(settings), sign);

    // Many small amounts: summed in double they stay exact to the cent.
    QList<ItemPtr> entries{unpaid(entry("Ausgabe", day(2016, 1, 1), -250.5))};
    for (int i = 0; i < 1000; ++i)
        entries << entry("Einnahme", day(2016, 1, 2), 0.1);
    const CustomReport::Totals t = CustomReport::totals(entries);
    QCOMPARE(t.count, 1001);
    // Expenses are summed as negative amounts, so the sign is turned to get a positive figure.
    // This format has a point and six decimals, unlike the German comma format checked next.
    QCOMPARE(CustomReport::stringFromNumberWithoutComma(-t.expenseWith), QStringLiteral("250.500000"));
    QCOMPARE(AmountText::commaStringFromNumber(t.expenseWith), QStringLiteral("-250,50"));
    QCOMPARE(AmountText::commaStringFromNumber(t.incomeWith), QStringLiteral("100,00"));

    const QString note = CustomReport::openInfo(t, sign, true);
    QVERIFY2(note.contains(QStringLiteral("mit Steuern:</small> -250,50 ") + sign + "</span>"),
             qPrintable(note));
    // With the last argument off there is no note, even though an unpaid entry exists.
    QCOMPARE(CustomReport::openInfo(t, sign, false), QString());

    const CustomReport::Totals none = CustomReport::totals({});
    QCOMPARE(none.count, 0);
    // Negating a sum of 0.0 gives a floating-point negative zero, which must not come out with a
    // minus sign.
    QCOMPARE(CustomReport::stringFromNumberWithoutComma(-none.expenseWith), QStringLiteral("0.000000"));
    QVERIFY(CustomReport::openInfo(none, sign, true).contains(QStringLiteral("</small> 0,00 ")));
}

void TestCustomReport::reportItems_data()
{
    QTest::addColumn<bool>("withItems");
    QTest::newRow("head and summary only") << false;
    QTest::newRow("with entries") << true;
}

void TestCustomReport::reportItems()
{
    QFETCH(bool, withItems);
    CustomReport::ReportInput in;
    in.reportTitle = QStringLiteral("Bericht");
    in.begin = QDate(2016, 1, 1);
    in.end = QDate(2016, 12, 31);
    in.withItems = withItems;
    // Listed out of date order on purpose; the blocks checked below must come out as eins, zwei,
    // drei.
    in.entries = {entry("drei", day(2016, 3, 1), 1), entry("eins", day(2016, 1, 1), 1),
                  entry("zwei", day(2016, 2, 1), 1)};
    const PrinterItems items = CustomReport::reportItems(in);
    // Two items for head and summary; with entries, three more come before the list and then one
    // per entry, so 2 + 3 + 3 = 8. The entry blocks therefore begin at index 5, which is 4 + n for
    // n = 1.
    QCOMPARE(items.size(), withItems ? 8 : 2);
    if (!withItems)
        return;
    // The entry list begins on a page of its own, and only its first item carries the break.
    QVERIFY(items.at(2)->pageBreakBefore());
    QVERIFY(!items.at(3)->pageBreakBefore());
    // Numbered in date order; the second block shaded.
    const QStringList expected{"eins", "zwei", "drei"};
    for (int n = 1; n <= 3; ++n) {
        const PrinterItemPtr &block = items.at(4 + n);
        QVERIFY2(block->html().contains(expected.at(n - 1)), qPrintable(block->html()));
        QCOMPARE(block->backgroundColor().isValid(), n == 2);
    }
}

void TestCustomReport::reportPdfPrintsTitleLiterally()
{
    CustomReport::ReportInput in;
    // Company and title contain characters that mean something in HTML. They must reach the page
    // as typed, while the currency is passed as an entity and has to be printed as the sign it
    // stands for.
    in.company = QStringLiteral("Firma & Co");
    in.reportTitle = QStringLiteral("<Q1>");
    in.reportDate = QDate(2016, 12, 12);
    in.begin = QDate(2016, 1, 1);
    in.end = QDate(2016, 3, 31);
    in.withItems = true;
    in.currency = QStringLiteral("&euro;");
    in.entries = {entry("Miete", day(2016, 3, 1), -250.5)};
    const QStringList pages = PrintTest::pageTexts(CustomReport::reportPdf(in));
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages.at(0).contains(QStringLiteral("<Q1>, 01.01.2016 - 31.03.2016")), qPrintable(pages.at(0)));
    QVERIFY(pages.at(0).contains(QStringLiteral("Firma & Co")));
    QVERIFY(pages.at(0).contains(QStringLiteral("Posten: 1")));
    QVERIFY(pages.at(0).contains(QStringLiteral("-250,50 €")));
    // The entry's title belongs to the list on the second page; the first page shows only the
    // count and the sums.
    QVERIFY(!pages.at(0).contains(QStringLiteral("Miete")));
    QVERIFY(pages.at(1).contains(QStringLiteral("Miete")));
    for (int page = 0; page < 2; ++page) {
        // The text layer collapses runs of blanks.
        QVERIFY2(pages.at(page).simplified().contains(
                     QStringLiteral("Seite %1 von 2 | Firma & Co | <Q1>, 01.01.2016 - 31.03.2016")
                         .arg(page + 1)),
                 qPrintable(pages.at(page)));
    }
}

void TestCustomReport::workbook_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("count");
    QTest::newRow("title names the sheet") << "Bericht" << "Bericht" << 3;
    // The slash is replaced in the sheet name alone; the title cell B3 still has to read "a/b".
    QTest::newRow("slash sanitised, title kept") << "a/b" << "a_b" << 3;
    QTest::newRow("empty title") << "" << "Abrechnung" << 0;
}

void TestCustomReport::workbook()
{
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    QFETCH(int, count);
    // Two years, gathered run by run: the workbook lists them in one date order.
    const QList<ItemPtr> gathered = CustomReport::gather(
        {year(QStringLiteral("2016"), {period(QStringLiteral("Q1"), {entry("neu", day(2016, 1, 5), 2)})}),
         year(QStringLiteral("2015"), {period(QStringLiteral("Q4"), {entry("alt", day(2015, 12, 5), 1),
                                                                    entry("mitte", day(2015, 12, 9), 1)})})});
    // The row's name becomes part of the file name, so each case writes its own file. Slashes are
    // replaced before the directory is put in front, since one in a row name would otherwise point
    // into a subdirectory.
    const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(QTest::currentDataTag()).replace('/', '_'));
    // An empty string means success. A count of 0 passes an empty list, which must still give a
    // complete workbook.
    QCOMPARE(CustomReport::writeWorkbook(path, title, gathered.mid(0, count), false), QString());
    const QJsonObject book = WorkbookDump::read(path);
    QCOMPARE(book.value(QStringLiteral("sheets")).toVariant().toStringList(), QStringList{sheet});
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    // A cell that is absent reads as an empty string, so a missing value shows up as a failed
    // comparison.
    const auto value = [&](const char *cell) {
        return cells.value(QLatin1String(cell)).toObject().value(QStringLiteral("value")).toString();
    };
    if (!title.isEmpty())
        QCOMPARE(value("B3"), title);
    if (count == 0) {
        QCOMPARE(value("I7"), QStringLiteral("Saldo mit Steuern:"));
        // Entries begin in row 6, so with none of them the sum covers row 5 alone and the balance
        // follows in row 7.
        QCOMPARE(value("J7"), QStringLiteral("=SUM(J5:J5)"));
        return;
    }
    // Gathering gave neu, alt, mitte, because the 2016 run comes first. The writer must sort
    // across the runs itself.
    QCOMPARE(value("D6"), QStringLiteral("alt"));
    QCOMPARE(value("D7"), QStringLiteral("mitte"));
    QCOMPARE(value("D8"), QStringLiteral("neu"));
}

void TestCustomReport::stoppedWorkbookLeavesFileAsItWas_data()
{
    // The writer asks once after 1,020 rows and once before the file is replaced.
    QTest::addColumn<int>("stopAtAsk");
    QTest::addColumn<bool>("replaced");
    // The number is the ask at which the callback answers true. Counting starts at 1, so 0 is
    // never reached and that workbook is finished.
    QTest::newRow("stopped among the rows") << 1 << false;
    QTest::newRow("stopped before replacing") << 2 << false;
    QTest::newRow("never stopped") << 0 << true;
}

void TestCustomReport::stoppedWorkbookLeavesFileAsItWas()
{
    QFETCH(int, stopAtAsk);
    QFETCH(bool, replaced);
    QList<ItemPtr> entries;
    // 1,500 rows pass the mark of 1,020 once and stay below twice that, so the second ask is the
    // one before the file is replaced.
    for (int i = 0; i < 1500; ++i)
        entries.append(entry(QStringLiteral("Posten %1").arg(i), day(2024, 1, 1 + i % 28), -1));
    const QString path = m_dir.filePath(QStringLiteral("stopped%1.xlsx").arg(stopAtAsk));
    {
        // The file object ends with this block, which flushes and closes the old contents before
        // the writer touches the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("die Datei von gestern");
    }
    int asks = 0;
    const QString error = CustomReport::writeWorkbook(path, QStringLiteral("Q1/2024"), entries,
                                                      false, [&asks, stopAtAsk] {
                                                          // Counts and answers in one step; the counter is
                                                          // captured by reference so that it lasts from one
                                                          // ask to the next.
                                                          return ++asks == stopAtAsk;
                                                      });
    // Being stopped is not an error: all three cases return an empty message, and only the file's
    // contents tell them apart.
    QCOMPARE(error, QString());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll() != "die Datei von gestern", replaced);
    // Nothing of the stopped workbook is left behind.
    const QStringList left = QDir(Paths::applicationSupportFolder())
                                 .entryList({QStringLiteral(".kolvar-export-*")},
                                            QDir::Files | QDir::Hidden);
    // The names searched for begin with a dot, so the listing has to ask for hidden files or it
    // would be empty whatever was left. The finished workbook must not leave one either.
    QCOMPARE(left, QStringList());
}

QTEST_MAIN(TestCustomReport)
#include "tst_customreport.moc"
