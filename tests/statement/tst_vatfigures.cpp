// The VAT figures of a period: the eleven figures from a hand-written journal, an empty period,
// and the figures kept in the settings for the hand-off.

#include "statement/vatfigures.h"
#include "statementfixture.h"

#include "platform/settings.h"

#include <QTemporaryDir>
#include <QTest>

using Figure = VatFigures::Figure;

class TestVatFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figuresOfTheJournal_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<double>("expected");
        QTest::newRow("tax-free turnover") << int(VatFigures::SteuerfreieUmsaetze) << 300.0;
        QTest::newRow("turnover rate 1") << int(VatFigures::Tax1Sum) << 300.0;
        QTest::newRow("turnover rate 2") << int(VatFigures::Tax2Sum) << 100.0;
        QTest::newRow("turnover rate 3") << int(VatFigures::Tax3Sum) << 200.0;
        QTest::newRow("VAT rate 1") << int(VatFigures::Tax1Amount) << 57.0;
        QTest::newRow("VAT rate 2") << int(VatFigures::Tax2Amount) << 7.0;
        QTest::newRow("VAT rate 3") << int(VatFigures::Tax3Amount) << 10.0;
        QTest::newRow("non-taxable") << int(VatFigures::NichtSteuerbar) << 400.0;
        QTest::newRow("deductible gross") << int(VatFigures::AbziehbareBetraege) << 242.5;
        QTest::newRow("deductible input VAT")
            << int(VatFigures::AbziehbareBetraegeSteuerAmount) << 24.0;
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
        QCOMPARE(figures.expenseWith(), -(119.0 + 53.5 + 50 + 20 + 500));
        QCOMPARE(figures.taxFeePay(), 19.0 + 7 + 10 + 38);
        QCOMPARE(figures.taxFeeGet(), 24.0);
        QCOMPARE(figures.openWith(), 119.0 - 53.5);
        QCOMPARE(figures.openWithout(), 100.0 - 50);
    }

    void emptyPeriodGivesZeros()
    {
        const VatFigures figures = VatFigures::compute({});
        for (int figure = 0; figure < VatFigures::FigureCount; ++figure)
            QCOMPARE(figures.figure(Figure(figure)), 0.0);
    }

    void publishedFiguresReadBack()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("s.conf")));
        // Many entries of a large amount: the sum keeps its cents above 131,072.
        QList<ItemPtr> items;
        for (int i = 0; i < 2000; ++i) {
            items << StatementFixture::makeEntry(
                {2, true, 1, 119.01, 19, false, 2, "Honorar", "1"});
        }
        const VatFigures figures = VatFigures::compute(items);
        figures.publish(settings);
        QCOMPARE(settings.doubleForKey(QStringLiteral("tab-tax1SumField")),
                 figures.figure(VatFigures::Tax1Sum));
        QCOMPARE(qRound64(figures.figure(VatFigures::Tax1Sum) * 100), qint64(20002000));
        const VatFigures read = VatFigures::fromSettings(settings);
        for (int figure = 0; figure < VatFigures::FigureCount; ++figure)
            QCOMPARE(read.figure(Figure(figure)), figures.figure(Figure(figure)));
        // A second period replaces the figures of the first.
        VatFigures::compute({}).publish(settings);
        QCOMPARE(settings.doubleForKey(QStringLiteral("tab-saldoField")), 0.0);
    }
};

QTEST_MAIN(TestVatFigures)
#include "tst_vatfigures.moc"
