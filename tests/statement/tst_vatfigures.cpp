// The VAT figures of a period: the eleven figures from a hand-written journal, an empty period,
// and the figures kept in the settings for the hand-off.

#include "statement/vatfigures.h"
#include "statementfixture.h"

#include "foundation/centsum.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "statement/amounttext.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using Figure = VatFigures::Figure;

namespace {

// The cents a figure's field shows ("-1.234,56" → -123456).
qint64 shownCents(double figure)
{
    // The text has two decimals behind the comma, so dropping both separators leaves the cents as
    // one integer. 1234.56 is shown as "1.234,56" and comes out as 123456.
    QString text = AmountText::commaStringFromNumber(figure);
    text.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool ok = false;
    const qint64 cents = text.toLongLong(&ok);
    // Text that is no number gives the smallest qint64. A 0 here would pass for the cents of an
    // empty figure and let a comparison succeed by accident.
    return ok ? cents : std::numeric_limits<qint64>::min();
}

} // namespace

// Slots ending in _data fill the rows for the slot of the same name, which QTest then runs once
// per row. The expected values are worked out from the journal or from the entries' own fields,
// not read from another VatFigures.
class TestVatFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The figure travels as an int and is cast back to Figure in the test. The rows belong
    // together: net plus VAT is the gross of a rate, so at rate 2 the 100 and 7 make the 107 that
    // sumsOfTheJournal counts.
    void figuresOfTheJournal_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<double>("expected");
        QTest::newRow("tax-free turnover") << int(VatFigures::SteuerfreieUmsaetze) << 300.0;
        // 100 + 200, the net of the two incomes of 119 and 238; their VAT of 19 + 38 is the 57
        // expected for rate 1 below.
        QTest::newRow("turnover rate 1") << int(VatFigures::Tax1Sum) << 300.0;
        QTest::newRow("turnover rate 2") << int(VatFigures::Tax2Sum) << 100.0;
        QTest::newRow("turnover rate 3") << int(VatFigures::Tax3Sum) << 200.0;
        QTest::newRow("VAT rate 1") << int(VatFigures::Tax1Amount) << 57.0;
        QTest::newRow("VAT rate 2") << int(VatFigures::Tax2Amount) << 7.0;
        QTest::newRow("VAT rate 3") << int(VatFigures::Tax3Amount) << 10.0;
        QTest::newRow("non-taxable") << int(VatFigures::NichtSteuerbar) << 400.0;
        // 119 + 53.5 + 50 + 20. The expense of 500 that sumsOfTheJournal counts stays out of this
        // figure.
        QTest::newRow("deductible gross") << int(VatFigures::AbziehbareBetraege) << 242.5;
        QTest::newRow("deductible input VAT")
            << int(VatFigures::AbziehbareBetraegeSteuerAmount) << 24.0;
        // 57 + 7 + 10 of output VAT less 24 of input VAT.
        QTest::newRow("balance") << int(VatFigures::Saldo) << 50.0;
    }
    void figuresOfTheJournal()
    {
        QFETCH(int, figure);
        QFETCH(double, expected);
        const VatFigures figures = VatFigures::compute(StatementFixture::journal());
        QCOMPARE(figures.figure(Figure(figure)), expected);
    }

    void sumsOfTheJournal()
    {
        const VatFigures figures = VatFigures::compute(StatementFixture::journal());
        // Every entry counts here, those without VAT too.
        QCOMPARE(figures.incomeWith(), 119.0 + 107 + 210 + 300 + 400 + 238 + 1000);
        // Expenses are summed as negative amounts, while the deductible figure of the same period
        // is positive.
        QCOMPARE(figures.expenseWith(), -(119.0 + 53.5 + 50 + 20 + 500));
        QCOMPARE(figures.taxFeePay(), 19.0 + 7 + 10 + 38);
        QCOMPARE(figures.taxFeeGet(), 24.0);
        // Unpaid income less unpaid expense: 65.5 gross here, and 50 net in the line below.
        QCOMPARE(figures.openWith(), 119.0 - 53.5);
        QCOMPARE(figures.openWithout(), 100.0 - 50);
    }

    void kennzahlenAreExactSums_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("240 entries") << 240;
        QTest::newRow("3,000 entries") << 3000;
    }
    // Each Kennzahl is the sum of the entries' amounts in cents as their lines show them, a base
    // plus its tax is the gross of the same entries, and the balance is the tax figures above it
    // as the window shows them.
    void kennzahlenAreExactSums()
    {
        QFETCH(int, count);
        const QList<ItemPtr> items = StatementFixture::generated(count, quint32(count));
        // Indexed by the tax tag, so an entry that counts must carry a tag from 0 to 3 or the
        // index leaves the array. Slot 0 may collect amounts but is not compared below.
        std::array<qint64, 4> net{}, gross{}, inputVat{};
        qint64 expenses = 0;
        for (const ItemPtr &item : items) {
            // Entries without this flag enter none of the figures, so they must not enter the
            // expected sums either.
            if (!item->boolValue(ItemKey::taxBool))
                continue;
            const auto cents = [&item](const QString &key) {
                // The amount is narrowed to float before it is turned into cents, and each entry
                // is rounded by itself. Adding first and rounding once could give other cents.
                return CentSum::cents(float(item->floatValue(key)));
            };
            const qint64 tag = item->integerValue(ItemKey::taxTag);
            // Kind 1 goes to the expenses; every other kind is summed as income.
            if (item->integerValue(ItemKey::kind) == 1) {
                expenses += cents(ItemKey::expenseWith);
                // Both amounts are negative, so net less gross gives the VAT as a positive number:
                // -10000 - (-11900) = 1900.
                inputVat[size_t(tag)] += cents(ItemKey::expenseWithout) - cents(ItemKey::expenseWith);
            } else {
                net[size_t(tag)] += cents(ItemKey::incomeWithout);
                gross[size_t(tag)] += cents(ItemKey::incomeWith);
            }
        }
        const VatFigures figures = VatFigures::compute(items);
        const Figure sums[] = {VatFigures::Tax1Sum, VatFigures::Tax2Sum, VatFigures::Tax3Sum};
        const Figure taxes[] = {VatFigures::Tax1Amount, VatFigures::Tax2Amount,
                                VatFigures::Tax3Amount};
        // Tags count from 1 and the two lists of figures from 0, hence the index tag - 1.
        for (size_t tag = 1; tag <= 3; ++tag) {
            QCOMPARE(figures.figureCents(sums[tag - 1]), net[tag]);
            QCOMPARE(figures.figureCents(sums[tag - 1]) + figures.figureCents(taxes[tag - 1]),
                     gross[tag]);
            // Checks the way through the double and its text as well: what a reader sees must be
            // the same cents as the integer sum.
            QCOMPARE(shownCents(figures.figure(sums[tag - 1])), net[tag]);
        }
        // The expected sum is negative and is turned round, because the figure is kept positive.
        QCOMPARE(figures.figureCents(VatFigures::AbziehbareBetraege), -expenses);
        QCOMPARE(figures.figureCents(VatFigures::AbziehbareBetraegeSteuerAmount),
                 inputVat[1] + inputVat[2] + inputVat[3]);
        // 83 = the tax at the three rates less 66, as the fields show them.
        QCOMPARE(shownCents(figures.figure(VatFigures::Saldo)),
                 shownCents(figures.figure(VatFigures::Tax1Amount)) +
                     shownCents(figures.figure(VatFigures::Tax2Amount)) +
                     shownCents(figures.figure(VatFigures::Tax3Amount)) -
                     shownCents(figures.figure(VatFigures::AbziehbareBetraegeSteuerAmount)));
        // The statement's VAT totals are the same sums.
        QCOMPARE(CentSum::cents(figures.taxFeePay()),
                 figures.figureCents(VatFigures::Tax1Amount) +
                     figures.figureCents(VatFigures::Tax2Amount) +
                     figures.figureCents(VatFigures::Tax3Amount));
        QCOMPARE(CentSum::cents(figures.taxFeeGet()),
                 figures.figureCents(VatFigures::AbziehbareBetraegeSteuerAmount));
    }

    void emptyPeriodGivesZeros()
    {
        const VatFigures figures = VatFigures::compute({});
        for (int figure = 0; figure < VatFigures::FigureCount; ++figure)
            QCOMPARE(figures.figure(Figure(figure)), 0.0);
    }

    void publishedFiguresReadBack()
    {
        // Declared before the settings, so it is destroyed after them and their file still has its
        // folder for as long as they live.
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("s.conf")));
        // Many entries of a large amount: the sum keeps its cents above 131,072.
        QList<ItemPtr> items;
        // Each entry is 119.01 gross with 19 of VAT, so 100.01 net, and 2,000 of them make
        // 200,020.00. A float of that size moves in steps of 1/64, which is coarser than a cent.
        for (int i = 0; i < 2000; ++i) {
            items << StatementFixture::makeEntry(
                {2, true, 1, 119.01, 19, false, 2, "Honorar", "1"});
        }
        const VatFigures figures = VatFigures::compute(items);
        figures.publish(settings);
        QCOMPARE(settings.doubleForKey(QStringLiteral("tab-tax1SumField")),
                 figures.figure(VatFigures::Tax1Sum));
        // Compared as whole cents, 200,020.00 being 20002000, so that a lost cent shows as a plain
        // difference of integers.
        QCOMPARE(qRound64(figures.figure(VatFigures::Tax1Sum) * 100), qint64(20002000));
        const VatFigures read = VatFigures::fromSettings(settings);
        for (int figure = 0; figure < VatFigures::FigureCount; ++figure)
            QCOMPARE(read.figure(Figure(figure)), figures.figure(Figure(figure)));
        // A second period replaces the figures of the first.
        VatFigures::compute({}).publish(settings);
        // The first period left 2,000 × 19 = 38,000 under this key, so a zero shows that
        // publishing writes zero figures too instead of leaving the old value.
        QCOMPARE(settings.doubleForKey(QStringLiteral("tab-saldoField")), 0.0);
    }
};

QTEST_MAIN(TestVatFigures)
#include "tst_vatfigures.moc"
