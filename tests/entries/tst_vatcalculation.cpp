/*
 * Table-driven checks of how an entry's typed sum becomes its stored amounts. Text goes through
 * parseSum to a float, calculate splits that float by the rate belonging to the entry's tag and
 * writes the results into the Item, and calculateEntry does this from the text while also
 * remembering choices in Settings and returning the state for the window. Stored floats are
 * compared bit by bit, so a change of rounding, of precision or of the sign of zero fails a row.
 * Each _data slot fills the table for the slot of the same name, and the tests that need settings
 * keep them in files in one temporary directory.
 */
#include "app/entrysettings.h"
#include "entries/amountcases.h"
#include "foundation/amountreader.h"
#include "entries/vatcalculation.h"
#include "entrytesthelpers.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives NaN when the property is absent or of another kind. Expected amounts are finite, so their
// bits cannot match a NaN and a missing amount fails instead of passing for 0.
float stored(const Item &item, const QString &key)
{
    const Value value = item.value(key);
    if (value.kind() != Value::Kind::Float)
        return std::numeric_limits<float>::quiet_NaN();
    return float(value.floatValue());
}

} // namespace

class TestVatCalculation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amounts_data();
    void amounts();
    void nothingWritten_data();
    void nothingWritten();
    void parseSum_data();
    void parseSum();
    void amountsAtTheBound_data();
    void amountsAtTheBound();
    void sumText_data();
    void sumText();
    void storeRate_data();
    void storeRate();
    void rememberedSettings();
    void windowState_data();
    void windowState();

private:
    // Lives as long as the test object, so a settings file written here is still there for the
    // next data row that opens the same path.
    QTemporaryDir m_dir;
};

// The sum is gross and the VAT is taken out of it: 100 at 19 % gives a net of 100 / 1.19 =
// 84.033615 and a share of 100 - 84.033615 = 15.966385, both as floats. Net and share therefore
// add up to the gross exactly. An expense stores gross and net with the sign turned, while its VAT
// share keeps the sign of the typed sum.
void TestVatCalculation::amounts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<float>("rate");  // taxPerecent
    QTest::addColumn<float>("vat");   // t
    QTest::addColumn<float>("gross"); // signed
    QTest::addColumn<float>("net");   // signed
    QTest::addColumn<int>("storedTag");
    QTest::addColumn<QString>("image");

    // Rates 19 / 7 configured, the third not.
    QTest::newRow("expense 119 at 19") << 1 << true << 1 << false << "119" << 19.0f << 19.0f
                                       << -119.0f << -100.0f << 1 << "miniItemRedTax";
    // In double the share would be 15.966386795043945.
    QTest::newRow("income 100 at 19")
        << 2 << true << 1 << false << "100" << 19.0f << 15.966384887695312f << 100.0f
        << 84.03361511230469f << 1 << "miniItemGreenTax";
    // The net is written as gross minus share, so the expected value is rounded by the same float
    // subtraction: 10 - 0.6542053 = 9.3457947.
    QTest::newRow("income 10 at 7")
        << 2 << true << 2 << false << "10" << 7.0f << 0.654205322265625f << 10.0f
        << (10.0f - 0.654205322265625f) << 2 << "miniItemGreenTax";
    QTest::newRow("income 99,99 at 7")
        << 2 << true << 2 << false << "99,99" << 7.0f << 6.5413970947265625f << 99.98999786376953f
        << (99.98999786376953f - 6.5413970947265625f) << 2 << "miniItemGreenTax";
    QTest::newRow("grouped income at 19")
        << 2 << true << 1 << false << "1.234,56" << 19.0f << 197.1146240234375f << 1234.56005859375f
        << 1037.4454345703125f << 1 << "miniItemGreenTax";
    // An expense negates the sum, and negating 0 gives -0.0f. That compares equal to 0.0f but
    // differs in the sign bit, so this row only holds if the stored zero is positive.
    QTest::newRow("sum 0 without VAT is +0")
        << 1 << false << 0 << true << "0" << 0.0f << 0.0f << 0.0f << 0.0f << 0 << "miniItemRed";
    QTest::newRow("empty sum is +0") << 2 << true << 1 << false << "" << 19.0f << 0.0f << 0.0f
                                     << 0.0f << 1 << "miniItemGreenTax";
    // Turning the sign of -119 makes the expense positive: gross 119, net 100, and the share
    // becomes -19, as for a refund.
    QTest::newRow("negative expense") << 1 << true << 1 << false << "-119" << 19.0f << -19.0f
                                      << 119.0f << 100.0f << 1 << "miniItemRedTax";
    // Tags 4 and 5 have no configurable rate. The rate counts as 0, the net equals the gross, and
    // the tag survives because the entry still has its VAT switch on.
    QTest::newRow("tax-free keeps tag 4") << 1 << true << 4 << false << "50" << 0.0f << 0.0f
                                          << -50.0f << -50.0f << 4 << "miniItemRedTax";
    QTest::newRow("not taxable keeps tag 5") << 2 << true << 5 << false << "12,34" << 0.0f << 0.0f
                                             << 12.34f << 12.34f << 5 << "miniItemGreenTax";
    // A tag whose rate is not configured is calculated like 0 %, and the calculation still
    // succeeds.
    QTest::newRow("third rate unset") << 2 << true << 3 << false << "100" << 0.0f << 0.0f << 100.0f
                                      << 100.0f << 3 << "miniItemGreenTax";
    // Without VAT the tag falls from 2 to 0, the 7 % of that tag are not applied, and the image
    // name loses its Tax ending.
    QTest::newRow("no VAT resets the tag") << 2 << false << 2 << false << "100" << 0.0f << 0.0f
                                           << 100.0f << 100.0f << 0 << "miniItemGreen";
    QTest::newRow("unpaid expense") << 1 << true << 1 << true << "119" << 19.0f << 19.0f << -119.0f
                                    << -100.0f << 1 << "miniItemRedTax";
    // With no VAT both open amounts are the full 7.5, since open amounts copy gross and net of an
    // unpaid entry.
    QTest::newRow("unpaid income without VAT")
        << 2 << false << 0 << true << "7,5" << 0.0f << 0.0f << 7.5f << 7.5f << 0 << "miniItemGreen";
}

void TestVatCalculation::amounts()
{
    QFETCH(int, kind);
    QFETCH(bool, withVat);
    QFETCH(int, tag);
    QFETCH(bool, unpaid);
    QFETCH(QString, sum);
    QFETCH(float, rate);
    QFETCH(float, vat);
    QFETCH(float, gross);
    QFETCH(float, net);
    QFETCH(int, storedTag);
    QFETCH(QString, image);

    Item item;
    item.setValue(ItemKey::kind, Value::fromInt(kind));
    item.setValue(ItemKey::taxBool, Value::fromBool(withVat));
    item.setValue(ItemKey::taxTag, Value::fromInt(tag));
    item.setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
    // Stale amounts of an earlier calculation must all be replaced.
    for (const QString &key : {ItemKey::openWith, ItemKey::openWithout, ItemKey::incomeWith,
                               ItemKey::expenseWith, ItemKey::taxFeePay, ItemKey::taxFeeGet})
        item.setValue(key, Value::fromFloat(-3.0f));

    const VatRates rates{19.0f, 7.0f, std::nullopt};
    // QVERIFY leaves the function when the text was refused, so the dereference in the next check
    // is reached only with a value.
    const std::optional<float> s = VatCalculation::parseSum(sum);
    QVERIFY(s);
    QVERIFY(VatCalculation::calculate(item, *s, rates));

    const bool expense = kind == 1;
    // Both sides are written on each calculation, the unused one as 0 and not left out. For an
    // expense of 119 at 19 %, taxFeeGet is 19 and taxFeePay 0, expenseWith is -119, expenseWithout
    // is -100 and the income amounts are 0. Income swaps the two sides.
    const struct
    {
        QString key;
        float expected;
    } rows[] = {
        {ItemKey::taxPerecent, rate},
        {ItemKey::taxFee, vat},
        {ItemKey::taxFeeGet, expense ? vat : 0.0f},
        {ItemKey::taxFeePay, expense ? 0.0f : vat},
        {ItemKey::incomeWith, expense ? 0.0f : gross},
        {ItemKey::incomeWithout, expense ? 0.0f : net},
        {ItemKey::expenseWith, expense ? gross : 0.0f},
        {ItemKey::expenseWithout, expense ? net : 0.0f},
        {ItemKey::finalAmount, gross},
        {ItemKey::finalAmountWith, gross},
        {ItemKey::finalAmountWithout, net},
        {ItemKey::openWith, unpaid ? gross : 0.0f},
        {ItemKey::openWithout, unpaid ? net : 0.0f},
    };
    for (const auto &row : rows) {
        // The comparison uses bit patterns because == would accept -0 for 0. The failure text
        // prints 17 digits and the hex pattern, which tell neighbouring floats apart.
        const float actual = stored(item, row.key);
        if (bits(actual) != bits(row.expected))
            QFAIL(qPrintable(QStringLiteral("%1: %2 (0x%3), expected %4 (0x%5)")
                                 .arg(row.key)
                                 .arg(double(actual), 0, 'g', 17)
                                 .arg(bits(actual), 8, 16, QLatin1Char('0'))
                                 .arg(double(row.expected), 0, 'g', 17)
                                 .arg(bits(row.expected), 8, 16, QLatin1Char('0'))));
    }
    QCOMPARE(item.integerValue(ItemKey::taxTag), storedTag);
    QCOMPARE(item.value(ItemKey::image), Value::image(image));
    // Only the amounts are written: the entry's own input stays.
    QCOMPARE(item.integerValue(ItemKey::kind), kind);
    QCOMPARE(item.boolValue(ItemKey::taxBool), withVat);
}

// The first two rows fail on the kind. The last has a valid kind and is refused for its account
// number alone.
void TestVatCalculation::nothingWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("accountNumber");

    QTest::newRow("kind not chosen") << 0 << "";
    QTest::newRow("unknown kind") << 3 << "";
    QTest::newRow("compensation entry") << 1 << "ZZ 9999";
}

void TestVatCalculation::nothingWritten()
{
    QFETCH(int, kind);
    QFETCH(QString, accountNumber);

    Item item;
    item.setValue(ItemKey::kind, Value::fromInt(kind));
    item.setValue(ItemKey::accountNumber, Value::text(accountNumber));
    // VAT off with tag 2 is a combination that a successful calculation would reset to tag 0, and
    // the amount 5 would become -100 or 100. Either trace of a partly done calculation shows up in
    // the comparison below.
    item.setValue(ItemKey::taxBool, Value::fromBool(false));
    item.setValue(ItemKey::taxTag, Value::fromInt(2));
    item.setValue(ItemKey::finalAmount, Value::fromFloat(5.0f));
    // Declared by value, so the state before the call is kept apart from the item that calculate
    // is given.
    const Properties before = item.properties();

    QVERIFY(!VatCalculation::calculate(item, 100.0f, VatRates{19.0f, 7.0f, 16.0f}));
    QCOMPARE(item.properties(), before);
}

// A point groups thousands and a comma starts the decimals. Empty text is a valid 0, while text
// that only begins with a number is refused as a whole: "12abc" does not become 12. The sum column
// is not looked at in rows that are no number.
void TestVatCalculation::parseSum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<float>("sum");

    QTest::newRow("grouped") << "1.234,56" << true << 1234.56005859375f;
    QTest::newRow("comma") << "99,99" << true << 99.98999786376953f;
    QTest::newRow("empty") << "" << true << 0.0f;
    QTest::newRow("negative") << "-119" << true << -119.0f;
    QTest::newRow("letters") << "zwölf" << false << 0.0f;
    QTest::newRow("number then letters") << "12abc" << false << 0.0f;
}

void TestVatCalculation::parseSum()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(float, sum);

    const std::optional<float> parsed = VatCalculation::parseSum(text);
    QCOMPARE(bool(parsed), isNumber);
    if (parsed)
        QCOMPARE(bits(*parsed), bits(sum));
}

// The cases come from a table in amountcases.h. The outcome travels as an int and is compared with
// the enumerators in the test.
void TestVatCalculation::amountsAtTheBound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("value");
    for (const AmountCase &c : amountCases)
        QTest::newRow(c.name) << c.text() << int(c.outcome) << c.value;
}

// Every typed amount goes through one reader: finite and at most 9.999.999,99 € either way, or
// nothing; a number beyond the bound is told apart from a text that is no number.
void TestVatCalculation::amountsAtTheBound()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(double, value);
    const std::optional<float> parsed = VatCalculation::parseSum(text);
    const AmountReader::Reading reading = AmountReader::read(text);
    // A taken amount has a value from both functions. One beyond the bound has none from either
    // but sets tooLarge, and a text that is no number has neither a value nor the flag. parseSum
    // alone cannot tell the last two apart.
    QCOMPARE(parsed.has_value(), outcome == AmountCase::Taken);
    QCOMPARE(reading.amount.has_value(), outcome == AmountCase::Taken);
    QCOMPARE(reading.tooLarge, outcome == AmountCase::TooLarge);
    if (parsed) {
        QVERIFY(std::isfinite(*parsed));
        // "-0" is 0, never an expense of −0.
        QCOMPARE(bits(*parsed), bits(float(value) + 0.0f));
    }
    // Blanks around a number change nothing.
    QCOMPARE(VatCalculation::parseSum(QStringLiteral(" %1 ").arg(text)).has_value(),
             parsed.has_value());
}

// The text column is rounded to two decimals, the exact column has as many digits as are needed to
// find the same float again. An amount that was not entered stays empty in both and is not shown
// as 0,00.
void TestVatCalculation::sumText_data()
{
    QTest::addColumn<Value>("amount");
    QTest::addColumn<QString>("text");

    QTest::addColumn<QString>("exact");

    QTest::newRow("not entered") << Value::text(QString()) << "" << "";
    QTest::newRow("absent") << Value() << "" << "";
    QTest::newRow("grouped input") << Value::fromFloat(1234.56f) << "1234,56" << "1234,56";
    // This is the float right after 59.5, so "59,5" would read back as its neighbour. Eight digits
    // are needed to hit it.
    QTest::newRow("split result") << Value::fromFloat(59.500003814697266f) << "59,50"
                                  << "59,500004";
    QTest::newRow("whole") << Value::fromFloat(-119.0f) << "-119,00" << "-119";
    QTest::newRow("old text") << Value::text(QStringLiteral("12.5")) << "12,50" << "12,5";
    // Floats of this size are 0.015625 apart. The one nearest to 150000,02 is 150000.015625, so
    // two decimals are already exact enough.
    QTest::newRow("past the cents of a float")
        << Value::fromFloat(150000.015625f) << "150000,02" << "150000,02";
    // 0.125 lies exactly between two cents and is rounded away from zero; rounding to the even
    // digit would give 0,12.
    QTest::newRow("half a cent") << Value::fromFloat(0.125f) << "0,13" << "0,125";
}

// The field shows euros and cents; the exact text reads back as the stored float, so stepping
// over an entry never changes its sum.
void TestVatCalculation::sumText()
{
    QFETCH(Value, amount);
    QFETCH(QString, text);
    QFETCH(QString, exact);

    QCOMPARE(VatCalculation::sumText(amount), text);
    QCOMPARE(VatCalculation::exactSumText(amount), exact);
    // Rows without an amount are skipped, because parseSum reads empty text as 0 and there is no
    // stored float to get back.
    if (!exact.isEmpty())
        QCOMPARE(bits(*VatCalculation::parseSum(exact)), bits(float(amount.floatValue())));
}

// Empty text counts as stored and unsets the rate. Text that is no number, a negative rate or a
// tag without a rate is refused, and the earlier rates stay.
void TestVatCalculation::storeRate_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("rates"); // what the three rates read afterwards

    QTest::newRow("comma") << 3 << "5,5" << true << "19 7 5.5";
    QTest::newRow("emptied") << 2 << "" << true << "19 - -";
    QTest::newRow("no number") << 1 << "neunzehn" << false << "19 7 -";
    QTest::newRow("negative") << 1 << "-19" << false << "19 7 -";
    QTest::newRow("no such tag") << 4 << "10" << false << "19 7 -";
}

void TestVatCalculation::storeRate()
{
    QFETCH(int, tag);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, rates);

    // Each row expects the third rate to be unset at first, so the 5,5 stored by one row must not
    // be visible to the next.
    Settings settings(settingsPath(m_dir));
    settings.setFloat(EntrySettings::rate1, 19.0f);
    settings.setFloat(EntrySettings::rate2, 7.0f);
    QCOMPARE(VatRates::store(settings, tag, text), stored);
    const VatRates now = VatRates::fromSettings(settings);
    QStringList shown;
    // An unset rate shows as "-" and not as 0, so an emptied rate cannot be mistaken for a rate of
    // 0 %. QString::number writes a point whatever the locale, hence "5.5" for the typed "5,5".
    for (const std::optional<float> &rate : {now.rate1, now.rate2, now.rate3})
        shown.append(rate ? QString::number(*rate) : QStringLiteral("-"));
    QCOMPARE(shown.join(QLatin1Char(' ')), rates);
}

void TestVatCalculation::rememberedSettings()
{
    Settings settings(m_dir.filePath(QStringLiteral("remembered.conf")));
    // The group is remembered from an earlier entry, and the item below has none. The call must
    // remove the old key, otherwise "alt" would still be remembered.
    settings.setString(EntrySettings::rememberGroup, QStringLiteral("alt"));

    Item item;
    item.setValue(ItemKey::kind, Value::fromInt(2));
    item.setValue(ItemKey::taxBool, Value::fromBool(false));
    item.setValue(ItemKey::taxTag, Value::fromInt(2));
    item.setValue(ItemKey::accountNumber, Value::text(QStringLiteral("8400")));
    item.properties().remove(ItemKey::group);
    const QDateTime date = item.value(ItemKey::date).toDateTime();

    // Tag 2 with VAT off makes the order inside the call visible: remembering has to come before
    // calculating, since calculating sets the tag to 0.
    VatCalculation::calculateEntry(item, QStringLiteral("10"), VatRates{19.0f, 7.0f, {}}, settings);

    // The tag is remembered before an entry without VAT loses it.
    QCOMPARE(item.integerValue(ItemKey::taxTag), 0);
    QCOMPARE(settings.integerForKey(EntrySettings::rememberTaxTag), 2);
    QCOMPARE(settings.valueForKey(EntrySettings::rememberTaxBool), QVariant(false));
    QCOMPARE(settings.integerForKey(EntrySettings::rememberKind), 2);
    QCOMPARE(settings.stringForKey(EntrySettings::rememberAccountNumber), QStringLiteral("8400"));
    QCOMPARE(settings.valueForKey(EntrySettings::rememberDate).toDateTime(), date);
    QVERIFY(!settings.contains(EntrySettings::rememberGroup));
    QVERIFY(settings.boolForKey(EntrySettings::allowCashBook));

    // A compensation entry leaves every setting alone.
    Item compensation;
    compensation.setValue(ItemKey::accountNumber, Value::text(QStringLiteral("ZZ 9999")));
    // Kind 1 differs from the remembered 2, so any writing of this entry's choices would show.
    compensation.setValue(ItemKey::kind, Value::fromInt(1));
    VatCalculation::calculateEntry(compensation, QString(), VatRates{}, settings);
    QCOMPARE(settings.stringForKey(EntrySettings::rememberAccountNumber), QStringLiteral("8400"));
    QCOMPARE(settings.integerForKey(EntrySettings::rememberKind), 2);
}

// Kind 0 and a compensation entry lock the sum field. Kind 7 has no sign either but leaves the
// field enabled, so the lock does not follow from the missing sign. The account number wins over
// the kind: with "ZZ 9999" even kind 2 gets no "+".
void TestVatCalculation::windowState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("accountNumber");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("sumEnabled");
    QTest::addColumn<int>("switchOn"); // -1 unchanged

    QTest::newRow("expense") << 1 << ""
                             << "-" << true << 0;
    QTest::newRow("income") << 2 << ""
                            << "+" << true << 1;
    QTest::newRow("not chosen") << 0 << ""
                                << "" << false << -1;
    QTest::newRow("unknown kind") << 7 << ""
                                  << "" << true << -1;
    QTest::newRow("compensation") << 2 << "ZZ 9999"
                                  << "" << false << -1;
}

void TestVatCalculation::windowState()
{
    QFETCH(int, kind);
    QFETCH(QString, accountNumber);
    QFETCH(QString, sign);
    QFETCH(bool, sumEnabled);
    QFETCH(int, switchOn);

    Settings settings(m_dir.filePath(QStringLiteral("state.conf")));
    Item item;
    item.setValue(ItemKey::kind, Value::fromInt(kind));
    item.setValue(ItemKey::accountNumber, Value::text(accountNumber));
    const VatCalculation::WindowState state =
        VatCalculation::calculateEntry(item, QStringLiteral("1"), VatRates{}, settings);
    QCOMPARE(state.sign, sign);
    QCOMPARE(state.sumEnabled, sumEnabled);
    // -1 stands for an empty optional, which keeps "leave the switch alone" apart from "switch
    // off", 0.
    QCOMPARE(state.switchOn ? int(*state.switchOn) : -1, switchOn);
}

QTEST_GUILESS_MAIN(TestVatCalculation)
#include "tst_vatcalculation.moc"
