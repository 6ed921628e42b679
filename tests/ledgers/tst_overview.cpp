// The yearly overview: months by the entries' own dates, the year's totals and the shares.
#include "ledgertesthelpers.h"

#include "ledgers/yearlyoverview.h"

namespace O = YearlyOverview;

// Each test builds its periods in memory and checks what generate() and its helpers return, so no
// case depends on another.
class TestOverview : public QObject
{
    Q_OBJECT

private:
    // Expenses go in with a minus sign; a positive one offsets other expenses. Amounts are stored
    // from float, so they carry single precision.
    static ItemPtr add(const ThelistPtr &period, const QDateTime &date, float income, float expense)
    {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::date, Value::date(date));
        item->setValue(ItemKey::incomeWithout, Value::fromFloat(income));
        item->setValue(ItemKey::expenseWithout, Value::fromFloat(expense));
        period->items()->append(item);
        return item;
    }
    // Local time; the noon default keeps an entry well away from a day or month boundary unless a
    // test asks for one.
    static QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

private Q_SLOTS:
    void workedExample();
    void entriesCountInTheMonthOfTheirDate();
    void largeSumsKeepTheirCents();
    void emptyPeriods();
    void barValues_data();
    void barValues();
};

void TestOverview::workedExample()
{
    auto january = std::make_shared<Thelist>();
    auto march = std::make_shared<Thelist>();
    add(january, at(2024, 1, 10), 1000, 0);
    add(january, at(2024, 1, 20), 0, -400);
    add(march, at(2024, 3, 5), 3000, -100);
    const O::Overview o = O::generate({january, march});
    QCOMPARE(O::sumText(o.income), QStringLiteral("4.000,00"));
    QCOMPARE(O::sumText(o.expense), QStringLiteral("-500,00"));
    QCOMPARE(O::sumText(o.result()), QStringLiteral("3.500,00"));
    QCOMPARE(O::sumText(o.months[0].result()), QStringLiteral("600,00"));
    QCOMPARE(O::sumText(o.months[2].result()), QStringLiteral("2.900,00"));
    // A bar is a whole-number percentage of the year's total: 1000 of 4000 gives 25. For expenses
    // both sides are negative, so -400 of -500 gives 80.
    QCOMPARE(O::barValue(o.months[0].income, o.income), 25);
    QCOMPARE(O::barValue(o.months[0].expense, o.expense), 80);
    QCOMPARE(O::barValue(o.months[2].income, o.income), 75);
    QCOMPARE(O::barValue(o.months[2].expense, o.expense), 20);
    // The months array counts from 0, the list from 1, so indexes 0 and 2 appear as 1 and 3.
    QList<int> shown;
    for (int m = 0; m < 12; ++m) {
        if (o.months[m].hasEntries)
            shown << m + 1;
    }
    QCOMPARE(shown, (QList<int>{1, 3}));
}

void TestOverview::entriesCountInTheMonthOfTheirDate()
{
    // Hand-computed: a January period holding a late 31 January entry (local time) and one of
    // the previous December; a February period with a compensation entry (positive expense).
    auto first = std::make_shared<Thelist>();
    auto second = std::make_shared<Thelist>();
    // Half an hour before February: west of UTC, grouping by the UTC date would move this entry
    // out of January.
    add(first, at(2024, 1, 31, 23, 30), 100, -40);
    add(first, at(2023, 12, 15), 10, -5);
    add(second, at(2024, 2, 1), 50, -300);
    add(second, at(2024, 2, 2), 0, 250); // compensation
    const O::Overview o = O::generate({first, second});
    QCOMPARE(o.months[0].income, 100.0);
    QCOMPARE(o.months[0].expense, -40.0);
    // Only the month number picks the slot, so December 2023 lands in index 11 and still counts in
    // the totals below.
    QCOMPARE(o.months[11].income, 10.0);
    QCOMPARE(o.months[11].expense, -5.0);
    QCOMPARE(o.months[1].income, 50.0);
    // -300 plus the compensation of 250 leaves -50.
    QCOMPARE(o.months[1].expense, -50.0);
    QCOMPARE(o.income, 160.0);
    QCOMPARE(o.expense, -95.0);
    QVERIFY(!o.months[2].hasEntries);
}

void TestOverview::largeSumsKeepTheirCents()
{
    auto period = std::make_shared<Thelist>();
    add(period, at(2024, 2, 3), 1000000.0f, 0);
    // Floats near one million are 0.0625 apart, so a float running sum would lose this cent; the
    // adding has to happen in double.
    add(period, at(2024, 2, 4), 0.01f, 0);
    const O::Overview o = O::generate({period});
    QCOMPARE(O::sumText(o.months[1].income), QStringLiteral("1.000.000,01"));
}

void TestOverview::emptyPeriods()
{
    const O::Overview o = O::generate({std::make_shared<Thelist>(), std::make_shared<Thelist>()});
    QCOMPARE(o.income, 0.0);
    QCOMPARE(o.expense, 0.0);
    for (const O::Month &month : o.months) {
        QVERIFY(!month.hasEntries);
        // -1 marks an empty bar, as distinct from a share of 0.
        QCOMPARE(O::barValue(month.income, o.income), -1);
    }
}

// barValues() runs once per row; the column names and types must match its QFETCH calls.
void TestOverview::barValues_data()
{
    QTest::addColumn<double>("part");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("bar");
    QTest::newRow("share") << 25.0 << 100.0 << 25;
    QTest::newRow("0 of 0: empty") << 0.0 << 0.0 << -1;
    QTest::newRow("by zero: empty") << 5.0 << 0.0 << -1;
    // The raw share would be -50 percent.
    QTest::newRow("negative share clamped") << 50.0 << -100.0 << 0;
    QTest::newRow("above the total clamped") << 150.0 << 100.0 << 100;
}

void TestOverview::barValues()
{
    QFETCH(double, part);
    QFETCH(double, total);
    QFETCH(int, bar);
    QCOMPARE(O::barValue(part, total), bar);
}

// Runs without a GUI application. The moc include has to follow because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOverview)
#include "tst_overview.moc"
