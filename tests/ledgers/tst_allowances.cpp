// Depreciation assets: the sheet's calculation, the end year, the compensation account and the
// entries booked for an asset.
#include "ledgertesthelpers.h"

#include "entries/vatcalculation.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/ledgertext.h"
#include "model/allowance.h"

#include <cmath>

namespace A = AllowanceLedger;

// Tests how an asset's price is spread over its useful life: an expense becomes a calculation, and
// from that come the stored asset, a compensation entry that takes back what the first year may
// not deduct, and the entries of the later years. Qt Test runs a slot ending in _data first and
// then the slot of the same name once per row, so column names and types there must match the
// QFETCH lines. Each test slot that needs records builds its own LedgerFixture, so no state passes
// between rows.
class TestAllowances : public QObject
{
    Q_OBJECT

private:
    // Makes the journal entry an asset is bought with. The net price is stored negated in
    // expenseWithout, and calculateVoid hands it back positive as netto. The amount key holds only
    // the text 0, so the figures tested come from expenseWithout.
    static ItemPtr expense(LedgerFixture &f, float net, const QDateTime &date)
    {
        const ItemPtr e = f.entry(1, Value::text("0"), QStringLiteral("Laptop"));
        e->setValue(ItemKey::expenseWithout, Value::fromFloat(-net));
        e->setValue(ItemKey::taxFee, Value::fromFloat(0));
        e->setValue(ItemKey::date, Value::date(date));
        return e;
    }

private Q_SLOTS:
    void compensationByFirstYearRule_data();
    void compensationByFirstYearRule();
    void germanTextsOfTheAmounts_data();
    void germanTextsOfTheAmounts();
    void endYear_data();
    void endYear();
    void handScheduleFromJuly();
    void compensationAccountOncePerClient();
    void yearlyEntryIsCalculatedCompensationIsNot();
    void bookedInWholeCents_data();
    void bookedInWholeCents();
};

// The compensation is the net price less the first year's share. For 1000 over 5 years the yearly
// rate is 200. Rule 4 counts April to December, 9 of 12 months, so 150 is deducted and 850 is
// left. Rules 1 and 13 deduct the full 200, rule 14 deducts half of it.
void TestAllowances::compensationByFirstYearRule_data()
{
    QTest::addColumn<float>("net");
    QTest::addColumn<qint64>("years");
    QTest::addColumn<qint64>("rule");
    QTest::addColumn<double>("compensation");

    QTest::newRow("rule 1") << 1000.0f << qint64(5) << qint64(1) << 800.0;
    // The expected figures are float results widened to double. QCOMPARE gives doubles hardly any
    // tolerance, so a plain 816.66667 would not match.
    QTest::newRow("rule 2") << 1000.0f << qint64(5) << qint64(2) << 816.6666870117188;
    QTest::newRow("rule 4") << 1000.0f << qint64(5) << qint64(4) << 850.0;
    QTest::newRow("rule 12") << 1000.0f << qint64(5) << qint64(12) << 983.3333129882812;
    QTest::newRow("rule 13") << 1000.0f << qint64(5) << qint64(13) << 800.0;
    QTest::newRow("rule 14") << 1000.0f << qint64(5) << qint64(14) << 900.0;
    // Rules 0 and 15 select no calculation: the amount handed in as the last one, 42 in this test,
    // comes back.
    QTest::newRow("rule 0 keeps the last value") << 1000.0f << qint64(5) << qint64(0) << 42.0;
    QTest::newRow("rule 15 keeps the last value") << 1000.0f << qint64(5) << qint64(15) << 42.0;
    // With 0 years the floating-point division gives an infinite rate, and 1000 less that is minus
    // infinity, not an error.
    QTest::newRow("no useful life yet") << 1000.0f << qint64(0) << qint64(13)
                                        << -std::numeric_limits<double>::infinity();
}

void TestAllowances::compensationByFirstYearRule()
{
    QFETCH(float, net);
    QFETCH(qint64, years);
    QFETCH(qint64, rule);
    QFETCH(double, compensation);
    LedgerFixture f;
    const ItemPtr e = expense(f, net, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    const A::Calculation c = A::calculateVoid(*e, years, rule, 42.0f);
    QCOMPARE(c.netto, net);
    QCOMPARE(double(c.compensationAmount), compensation);
    QCOMPARE(c.title, QStringLiteral("Laptop"));
}

void TestAllowances::germanTextsOfTheAmounts_data()
{
    QTest::addColumn<float>("net");
    QTest::addColumn<qint64>("years");
    QTest::addColumn<qint64>("rule");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("compensation");
    // 849,99 / 4 is 212,4975, shown as 212,50. From October 3 of 12 months count, about 53,12,
    // which leaves 796,87.
    QTest::newRow("849,99 over 4 years from October")
        << 849.99f << qint64(4) << qint64(10) << QStringLiteral("212,50")
        << QStringLiteral("796,87");
    QTest::newRow("grouped") << 123456.78f << qint64(2) << qint64(13) << QStringLiteral("61.728,39")
                             << QStringLiteral("61.728,39");
}

void TestAllowances::germanTextsOfTheAmounts()
{
    QFETCH(float, net);
    QFETCH(qint64, years);
    QFETCH(qint64, rule);
    QFETCH(QString, rate);
    QFETCH(QString, compensation);
    LedgerFixture f;
    // The purchase date may be today because the months of the first year follow from the rule and
    // not from the date.
    const A::Calculation c =
        A::calculateVoid(*expense(f, net, QDateTime::currentDateTime()), years, rule, 0);
    QCOMPARE(LedgerText::amount(c.rate, true), rate);
    QCOMPARE(LedgerText::amount(c.compensationAmount, true), compensation);
}

// The year of purchase counts as the first year, so the due year is the creation year + years - 1:
// 2015 with 5 years ends in 2019.
void TestAllowances::endYear_data()
{
    QTest::addColumn<QDateTime>("bought");
    QTest::addColumn<qint64>("years");
    QTest::addColumn<QString>("creationYear");
    QTest::addColumn<QString>("dueYear");
    QTest::newRow("15.03.2015, 5 years") << QDateTime(QDate(2015, 3, 15), QTime(12, 0)) << qint64(5)
                                         << QStringLiteral("2015") << QStringLiteral("2019");
    // Whole calendar years: 365-day steps would end in 2016 here.
    QTest::newRow("01.01.2016, 2 years") << QDateTime(QDate(2016, 1, 1), QTime(8, 0)) << qint64(2)
                                         << QStringLiteral("2016") << QStringLiteral("2017");
    // Half an hour before midnight on New Year's Eve still belongs to 2020, and that one day uses
    // up the first of the 3 years.
    QTest::newRow("31.12.2020, 3 years") << QDateTime(QDate(2020, 12, 31), QTime(23, 30))
                                         << qint64(3) << QStringLiteral("2020")
                                         << QStringLiteral("2022");
}

void TestAllowances::endYear()
{
    QFETCH(QDateTime, bought);
    QFETCH(qint64, years);
    QFETCH(QString, creationYear);
    QFETCH(QString, dueYear);
    LedgerFixture f;
    f.tree.lists()->setSelectionIndex(0);
    const ItemPtr e = expense(f, 1000, bought);
    const A::Calculation c = A::calculateVoid(*e, years, 13, 0);
    // The text "5 Jahre" is the same for each row, also where years is 2 or 3, so the due year has
    // to come from the calculation.
    const AllowancePtr asset = A::addAsset(*f.tree.allowances(), *e, c, "Kommentar", "5 Jahre");
    QVERIFY(asset);
    QCOMPARE(asset->text(AllowanceKey::creationYear), creationYear);
    QCOMPARE(asset->text(AllowanceKey::dueYear), dueYear);
    QCOMPARE(asset->value(AllowanceKey::dateCreated), e->value(ItemKey::date));
    // Adding the asset also marks the journal entry it came from, and the asset reaches the
    // client's own list through the controller.
    QCOMPARE(e->text(ItemKey::misc8), A::marker);
    QCOMPARE(f.client->allowances()->size(), 1);
}

void TestAllowances::handScheduleFromJuly()
{
    // 1.234,56 over 3 years from July: 411,52 a year, 6 months of it in the first year.
    LedgerFixture f;
    const ItemPtr e = expense(f, 1234.56f, QDateTime(QDate(2024, 7, 10), QTime(10, 0)));
    e->setValue(ItemKey::finalAmountWithout, Value::fromFloat(-1234.56f));
    const A::Calculation c = A::calculateVoid(*e, 3, 7, 0);
    QCOMPARE(LedgerText::amount(c.rate, true), QStringLiteral("411,52"));
    QCOMPARE(LedgerText::amount(c.netto - c.compensationAmount, true), QStringLiteral("205,76"));
    QCOMPARE(LedgerText::amount(c.compensationAmount, true), QStringLiteral("1.028,80"));

    // The compensation goes straight into the period, next to the purchase made by expense(),
    // which gives the two entries counted below.
    const ItemPtr compensation =
        A::createCompensationItem({f.period, c.title, e->value(ItemKey::date), c.compensationAmount});
    QCOMPARE(f.period->items()->size(), 2);
    double net = 0;
    for (const ItemPtr &item : *f.period->items())
        net += float(item->floatValue(ItemKey::expenseWithout));
    // -1.234,56 + 1.028,80 = -205,76: the two entries together leave just the first year's share
    // as the expense.
    QCOMPARE(LedgerText::amount(net, true), QStringLiteral("-205,76"));
    QCOMPARE(compensation->text(ItemKey::title), QStringLiteral("Ausgl. Abschr. Laptop"));
    QCOMPARE(compensation->value(ItemKey::date), e->value(ItemKey::date));
}

void TestAllowances::compensationAccountOncePerClient()
{
    LedgerFixture f;
    // An empty list of accounts gets no compensation account; at least one account must exist
    // before it is added.
    QCOMPARE(A::ensureCompensationAccount(*f.tree.accounts()), A::SetUp::NoAccounts);
    f.addAccount("4930", "Bürobedarf");
    QCOMPARE(A::ensureCompensationAccount(*f.tree.accounts()), A::SetUp::Added);
    QCOMPARE(A::ensureCompensationAccount(*f.tree.accounts()), A::SetUp::Present);

    // A second client gets its own account, once.
    auto second = std::make_shared<Client>();
    f.clients->append(second);
    // The client was appended to the list behind the controller's back, so the controller has to
    // arrange its objects again before the client can be selected.
    f.tree.clients()->rearrangeObjects();
    f.tree.clients()->setSelectedObjects({second});
    f.addAccount("1000", "Kasse");
    // The first client's account does not count here: the search covers the accounts of the
    // selected client only.
    QCOMPARE(A::ensureCompensationAccount(*f.tree.accounts()), A::SetUp::Added);
    QCOMPARE(A::ensureCompensationAccount(*f.tree.accounts()), A::SetUp::Present);
    int found = 0;
    for (const AccountPtr &account : *second->accounts())
        found += account->text(AccountKey::number) == A::compensationNumber;
    QCOMPARE(found, 1);
}

void TestAllowances::yearlyEntryIsCalculatedCompensationIsNot()
{
    LedgerFixture f;
    auto asset = std::make_shared<Allowance>();
    asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(200));
    asset->setValue(AllowanceKey::titel, Value::text("Laptop"));
    // The asset is filled by hand with a yearly sum and a title alone, without years or a rule,
    // and the call leaves the last arguments at their defaults. The sum of 200 is booked as -200.
    const ItemPtr yearly = A::createNewItemFromAllowance(*f.period, *asset, VatRates());
    QCOMPARE(yearly->text(ItemKey::title), QStringLiteral("Abschreibung Laptop"));
    QCOMPARE(yearly->value(ItemKey::expenseWithout), Value::fromFloat(-200));
    QCOMPARE(yearly->value(ItemKey::taxBool), Value::fromBool(false));

    const ItemPtr compensation = A::createCompensationItem(
        {f.period, QStringLiteral("Laptop"), Value::date(QDateTime::currentDateTime()), 800});
    // The entry calculation leaves the compensation's keys as written.
    QVERIFY(!VatCalculation::calculate(*compensation, 123, VatRates()));
    // The 123 passed to the calculation must show up nowhere: the compensation keeps its 800,
    // positive although its kind is 1, so it reduces the period's expenses.
    QCOMPARE(compensation->value(ItemKey::expenseWith), Value::fromFloat(800));
    QCOMPARE(compensation->value(ItemKey::expenseWithout), Value::fromFloat(800));
    QCOMPARE(compensation->value(ItemKey::finalAmount), Value::fromFloat(800));
    QCOMPARE(compensation->value(ItemKey::finalAmountWithout), Value::fromFloat(800));
    QCOMPARE(compensation->value(ItemKey::finalAmountWith), Value::fromFloat(0));
    QCOMPARE(compensation->text(ItemKey::accountNumber), QStringLiteral("ZZ 9999"));
    QCOMPARE(compensation->value(ItemKey::kind), Value::fromInteger(1));
}

// Supplies main() with a QCoreApplication, so no display is needed. The slots defined further down
// still run, because the class declares them.
QTEST_GUILESS_MAIN(TestAllowances)
#include "tst_allowances.moc"

void TestAllowances::bookedInWholeCents_data()
{
    QTest::addColumn<float>("net");
    QTest::addColumn<qint64>("years");
    QTest::addColumn<qint64>("rule");
    QTest::addColumn<QString>("compensation");
    QTest::addColumn<QString>("yearly");
    QTest::addColumn<QString>("lastYear");
    // 100 / 3 is booked as 33,33 a year. The first year leaves 100 - 66,67 = 33,33, so the last
    // year has to take 33,34 for the sum to reach 100.
    QTest::newRow("100, 3 years") << 100.0f << qint64(3) << qint64(13) << "66,67" << "33,33"
                                  << "33,34";
    QTest::newRow("1000, 3 years") << 1000.0f << qint64(3) << qint64(13) << "666,67" << "333,33"
                                   << "333,34";
    QTest::newRow("1000, 5 years") << 1000.0f << qint64(5) << qint64(13) << "800,00" << "200,00"
                                   << "200,00";
    QTest::newRow("rule 1 as 13") << 100.0f << qint64(3) << qint64(1) << "66,67" << "33,33"
                                  << "33,34";
    // A first year counted in months keeps the rounded yearly amount to the end.
    QTest::newRow("1000, 5 years from February") << 1000.0f << qint64(5) << qint64(2) << "816,67"
                                                 << "200,00" << "200,00";
    // 6 of 12 months of 33,33 are 16,67, which leaves 83,33. The last year gets no extra cent
    // under this rule.
    QTest::newRow("100, 3 years from July") << 100.0f << qint64(3) << qint64(7) << "83,33"
                                            << "33,33" << "33,33";
}

void TestAllowances::bookedInWholeCents()
{
    QFETCH(float, net);
    QFETCH(qint64, years);
    QFETCH(qint64, rule);
    QFETCH(QString, compensation);
    QFETCH(QString, yearly);
    QFETCH(QString, lastYear);
    LedgerFixture f;
    f.tree.lists()->setSelectionIndex(0);
    const ItemPtr e = expense(f, net, QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    const A::Calculation c = A::calculateVoid(*e, years, rule, 0);
    const AllowancePtr asset = A::addAsset(*f.tree.allowances(), *e, c, QString(), "Jahre");
    QVERIFY(asset);
    const int first = asset->text(AllowanceKey::creationYear).toInt();
    const int due = asset->text(AllowanceKey::dueYear).toInt();
    // The number of calendar years equals the useful life, also for a first year counted in
    // months.
    QCOMPARE(due - first + 1, int(years));

    // Every amount an entry stores is the float nearest to a whole number of cents.
    const auto cents = [](const Value &stored) {
        // Rounds to cents and back to float: 33.33f returns unchanged, while an unrounded
        // 33.333332f comes back as 33.33f and fails.
        const float value = float(stored.floatValue());
        return float(std::round(double(value) * 100) / 100) == value;
    };
    const ItemPtr booked =
        A::createCompensationItem({f.period, c.title, e->value(ItemKey::date), c.compensationAmount});
    QCOMPARE(LedgerText::amount(booked->floatValue(ItemKey::finalAmount), true), compensation);
    QVERIFY(cents(booked->value(ItemKey::expenseWithout)));

    // The asset keeps the rule it was added with: the years follow it whatever rule is chosen
    // now.
    QCOMPARE(A::firstYearRule(*asset, 0), rule);
    // Picks a rule other than the stored one; if it were followed, the yearly amounts could differ
    // from the row's.
    const qint64 chosenNow = rule == 14 ? 13 : 14;
    // Starts with the first year's share: the net price less the compensation, for instance 100 -
    // 66,67 = 33,33.
    double depreciated = net - float(booked->floatValue(ItemKey::expenseWithout));
    // The first year is already covered by the purchase and its compensation, so yearly entries
    // begin one year later.
    for (int year = first + 1; year <= due; ++year) {
        const ItemPtr entry = A::createNewItemFromAllowance(*f.period, *asset, VatRates(),
                                                            QString::number(year), chosenNow);
        QVERIFY2(cents(entry->value(ItemKey::amount)), qPrintable(QString::number(year)));
        QCOMPARE(LedgerText::amount(entry->floatValue(ItemKey::amount), true),
                 year == due ? lastYear : yearly);
        // expenseWithout is negative on a yearly entry, so subtracting it adds to the total.
        depreciated -= float(entry->floatValue(ItemKey::expenseWithout));
    }
    // The stored asset and its list keep the sheet's unrounded yearly amount.
    QCOMPARE(float(asset->floatValue(AllowanceKey::sumPerYear)), c.rate);
    // Only rules 1 and 13 deduct the whole price within these years: 33,33 + 33,33 + 33,34 = 100.
    // With a first year counted in months a rest remains.
    if (rule == 13 || rule == 1)
        QCOMPARE(LedgerText::amount(depreciated, true), LedgerText::amount(net, true));
}
