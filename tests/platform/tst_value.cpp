/*
 * Exercises a loosely typed value and the keyed dictionary that holds such values. The first test
 * is table-driven: a row pairs one value with its expected float, integer and boolean readings,
 * and the three are compared separately because they can disagree. The others cover dates, the
 * sharing of one text between copies, and dictionaries that start as copies and then diverge.
 * Those last tests depend on statement order, since a copy must be taken before one side is
 * changed.
 */
#include "platform/properties.h"
#include "platform/value.h"

#include <QTest>

class TestValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numericViews_data();
    void numericViews();
    void datesKeepTheirSeconds();
    void copiesShareOneText();
    void copiedDictionariesKeepTheirOwnKeys_data();
    void copiedDictionariesKeepTheirOwnKeys();
};

void TestValue::numericViews_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<double>("asFloat");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<bool>("asBool");

    QTest::newRow("float") << Value::fromFloat(12.5f) << 12.5 << qint64(12) << true;
    // Conversion cuts toward zero, so -3.75 gives -3 where rounding down would give -4.
    QTest::newRow("negative float truncates") << Value::fromFloat(-3.75f) << -3.75 << qint64(-3) << true;
    QTest::newRow("float zero") << Value::fromFloat(0.0f) << 0.0 << qint64(0) << false;
    QTest::newRow("bool true") << Value::fromBool(true) << 1.0 << qint64(1) << true;
    QTest::newRow("bool false") << Value::fromBool(false) << 0.0 << qint64(0) << false;
    QTest::newRow("int") << Value::fromInt(-7) << -7.0 << qint64(-7) << true;
    // 2^40 does not fit in 32 bits, so a detour through int would lose it; a double holds it
    // exactly.
    QTest::newRow("integer") << Value::fromInteger(qint64(1) << 40) << double(qint64(1) << 40)
                             << (qint64(1) << 40) << true;
    // The leading space is skipped and reading stops at the first character that cannot continue
    // the number, here "a".
    QTest::newRow("text with trailing garbage") << Value::text(QStringLiteral(" 12.5abc")) << 12.5
                                                << qint64(12) << true;
    QTest::newRow("empty text") << Value::text(QString()) << 0.0 << qint64(0) << false;
    QTest::newRow("negative text") << Value::text(QStringLiteral("-3")) << -3.0 << qint64(-3) << true;
    // Text has its own boolean rule: "yes" is true although both numeric readings are 0.
    QTest::newRow("yes") << Value::text(QStringLiteral("yes")) << 0.0 << qint64(0) << true;
    QTest::newRow("True") << Value::text(QStringLiteral("True")) << 0.0 << qint64(0) << true;
    QTest::newRow("no") << Value::text(QStringLiteral("no")) << 0.0 << qint64(0) << false;
    QTest::newRow("leading zeros") << Value::text(QStringLiteral("007")) << 7.0 << qint64(7) << true;
    QTest::newRow("zeros only") << Value::text(QStringLiteral("000")) << 0.0 << qint64(0) << false;
    QTest::newRow("German comma stops the number")
        << Value::text(QStringLiteral("1,5")) << 1.0 << qint64(1) << true;
    // The float reading is 0.5, yet the boolean is false, so for text it cannot be derived from a
    // nonzero float.
    QTest::newRow("fraction only") << Value::text(QStringLiteral(".5")) << 0.5 << qint64(0) << false;
    QTest::newRow("no exponent") << Value::text(QStringLiteral("2e3")) << 2.0 << qint64(2) << true;
    // Twenty nines exceed the qint64 maximum of 9223372036854775807, so the integer is clamped,
    // while the double rounds to 1e20.
    QTest::newRow("integer overflow saturates")
        << Value::text(QStringLiteral("99999999999999999999")) << 1e20
        << std::numeric_limits<qint64>::max() << true;
    QTest::newRow("absent") << Value() << 0.0 << qint64(0) << false;
    // The 100 seconds must not leak into the numeric views.
    QTest::newRow("date") << Value::date(100.0) << 0.0 << qint64(0) << false;
    QTest::newRow("image") << Value::image(QStringLiteral("client")) << 0.0 << qint64(0) << false;
}

void TestValue::numericViews()
{
    QFETCH(Value, value);
    QFETCH(double, asFloat);
    QFETCH(qint64, asInteger);
    QFETCH(bool, asBool);
    QCOMPARE(value.floatValue(), asFloat);
    QCOMPARE(value.integerValue(), asInteger);
    QCOMPARE(value.boolValue(), asBool);
}

void TestValue::datesKeepTheirSeconds()
{
    // Sub-millisecond seconds survive, since the double itself is kept.
    const Value date = Value::date(599529600.123456789);
    QCOMPARE(date.secondsSinceReferenceDate(), 599529600.123456789);
    // 599529600 seconds are 6939 days of 86400, which lead from 2001-01-01 to 2020-01-01;
    // QDateTime keeps the fraction as 123 whole milliseconds.
    QCOMPARE(date.toDateTime().toUTC(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 123), Qt::UTC));
    QCOMPARE(Value::date(date.toDateTime()).kind(), Value::Kind::Date);
}

void TestValue::copiesShareOneText()
{
    const Value a = Value::text(QStringLiteral("Büromaterial"));
    Value b = a;
    QVERIFY(a.sharesPayloadWith(b));
    // Reassigning one sharer must leave the text intact for the other.
    b = Value::fromInt(3);
    QCOMPARE(a.toString(), QStringLiteral("Büromaterial"));
    QCOMPARE(b.intValue(), 3);
}

// Copies of a large dictionary share its key index until one of them adds or removes a key;
// each must then still find exactly its own keys.
void TestValue::copiedDictionariesKeepTheirOwnKeys_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("byte index") << 100;
    // Past 254 keys the index takes wider slots; a crafted file may hold any number.
    QTest::newRow("across the byte limit") << 300;
    QTest::newRow("very large") << 5000;
}

void TestValue::copiedDictionariesKeepTheirOwnKeys()
{
    QFETCH(int, size);
    const auto key = [](int i) { return QStringLiteral("k%1").arg(i); };
    Properties original;
    // Both dictionaries start from k0 to k39, so a row's size has to exceed 40 for the copy to
    // grow.
    for (int i = 0; i < 40; ++i)
        original.set(key(i), Value::fromInt(i));
    Properties copy = original;
    copy.set(key(3), Value::fromInt(-3)); // an existing key: the index stays shared
    for (int i = 40; i < size; ++i)
        copy.set(key(i), Value::fromInt(i));
    // The two sides lose different keys: the copy its first, the original its last. That leaves k1
    // to k(size-1) in one and k0 to k38 in the other.
    QVERIFY(copy.remove(key(0)));
    QVERIFY(original.remove(key(39)));
    // Taken after the removal, so it holds the same 39 keys; the overwrite of k5 that follows must
    // stay invisible here.
    const Properties third = original;
    original.set(key(5), Value::fromInt(-5));

    // Runs over the keys of both sides, so a lost key and one leaked from the other dictionary
    // both fail.
    for (int i = 0; i < size; ++i) {
        QCOMPARE(original.contains(key(i)), i < 39);
        QCOMPARE(third.contains(key(i)), i < 39);
        QCOMPARE(copy.contains(key(i)), i > 0);
    }
    QCOMPARE(original.value(key(5)).intValue(), -5);
    QCOMPARE(third.value(key(5)).intValue(), 5);
    QCOMPARE(original.value(key(3)).intValue(), 3);
    QCOMPARE(copy.value(key(3)).intValue(), -3);
    QCOMPARE(copy.value(key(size - 1)).intValue(), size - 1);
    QCOMPARE(copy.size(), size - 1);
    // Keys come back in insertion order, so k1 leads once k0 is gone.
    QCOMPARE(copy.keys().first(), key(1));
}

QTEST_GUILESS_MAIN(TestValue)
#include "tst_value.moc"
