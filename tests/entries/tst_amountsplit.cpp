/*
 * Checks the two calculations on amounts: taking a percentage share, and adding VAT to a net
 * amount that was typed as text. Results are compared bit by bit in single precision, so the order
 * of the roundings matters and not just the approximate value. Input that cannot be used must come
 * back as an empty percentage or as a stated refusal.
 */
#include "entries/amountsplit.h"
#include "entrytesthelpers.h"
#include "model/item.h"
#include "model/recordkeys.h"

#include <QTest>

class TestAmountSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void share_data();
    void share();
    void netToGross_data();
    void netToGross();
};

void TestAmountSplit::share_data()
{
    QTest::addColumn<float>("amount");
    // 0 is a quarter, 1 a half and 2 the share in the custom column; another choice counts as a
    // quarter.
    QTest::addColumn<qint64>("choice");
    QTest::addColumn<QVariant>("custom");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("result");

    // 119 ÷ 100 is rounded before the multiplication.
    QTest::newRow("half of 119") << 119.0f << qint64(1) << QVariant() << true
                                 << 59.500003814697266f;
    QTest::newRow("quarter") << 100.0f << qint64(0) << QVariant() << true << 25.0f;
    QTest::newRow("unknown choice is a quarter")
        << 100.0f << qint64(3) << QVariant() << true << 25.0f;
    // Text with a decimal comma and a plain number must lead to the same bits.
    QTest::newRow("own share as text")
        << 100.0f << qint64(2) << QVariant(QStringLiteral("33,3")) << true << 33.29999923706055f;
    QTest::newRow("own share as number")
        << 100.0f << qint64(2) << QVariant(33.3) << true << 33.29999923706055f;
    // Without a percentage the result column is not looked at.
    QTest::newRow("own share no number")
        << 100.0f << qint64(2) << QVariant(QStringLiteral("x")) << false << 0.0f;
}

void TestAmountSplit::share()
{
    QFETCH(float, amount);
    QFETCH(qint64, choice);
    QFETCH(QVariant, custom);
    QFETCH(bool, isNumber);
    QFETCH(float, result);

    const std::optional<float> percent = AmountSplit::sharePercent(choice, custom);
    QCOMPARE(bool(percent), isNumber);
    if (percent)
        QCOMPARE(bits(AmountSplit::share(amount, *percent)), bits(result));
}

void TestAmountSplit::netToGross_data()
{
    QTest::addColumn<QString>("net");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<float>("gross");

    const int none = int(AmountSplit::Refusal::None);
    QTest::newRow("100 at 19") << "100" << true << 1 << none << 119.0f;
    QTest::newRow("100 at 7") << "100" << true << 2 << none << 107.0f;
    // Fused, the result would be 146.90550231933594.
    QTest::newRow("123,45 at 19") << "123,45" << true << 1 << none << 146.90548706054688f;
    // The third rate is not set and adds nothing, so 100 stays 100; it is not refused.
    QTest::newRow("third rate unset") << "100" << true << 3 << none << 100.0f;
    // The middle character is the letter O, not a zero.
    QTest::newRow("no number") << "1O0" << true << 1 << int(AmountSplit::Refusal::NotANumber)
                               << 0.0f;
    QTest::newRow("tag 0") << "100" << true << 0 << int(AmountSplit::Refusal::MissingRate) << 0.0f;
    QTest::newRow("no VAT") << "100" << false << 1 << int(AmountSplit::Refusal::MissingRate)
                            << 0.0f;
    // Tags 4 and 5 are refused for another reason than missing VAT: their rate would leave the
    // amount as it is.
    QTest::newRow("tax-free") << "100" << true << 4 << int(AmountSplit::Refusal::PointlessRate)
                              << 0.0f;
    QTest::newRow("not taxable") << "100" << true << 5 << int(AmountSplit::Refusal::PointlessRate)
                                 << 0.0f;
}

void TestAmountSplit::netToGross()
{
    QFETCH(QString, net);
    QFETCH(bool, withVat);
    QFETCH(int, tag);
    QFETCH(int, refusal);
    QFETCH(float, gross);

    Item item;
    item.setValue(ItemKey::taxBool, Value::fromBool(withVat));
    item.setValue(ItemKey::taxTag, Value::fromInt(tag));
    // The rates belong to tags 1 to 3 in this order, the third being unset.
    const AmountSplit::Gross result =
        AmountSplit::netToGross(net, item, VatRates{19.0f, 7.0f, std::nullopt});
    QCOMPARE(int(result.refusal), refusal);
    // The value counts only when nothing was refused, so the 0 in the refused rows is a mere
    // filler.
    if (result.refusal == AmountSplit::Refusal::None)
        QCOMPARE(bits(result.value), bits(gross));
}

QTEST_GUILESS_MAIN(TestAmountSplit)
#include "tst_amountsplit.moc"
