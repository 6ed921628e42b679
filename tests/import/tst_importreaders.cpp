/*
 * Tests three readers that turn the text of a cell into an amount, a rate or a date, or into
 * nothing when it cannot be read. Each data function lists texts with the expected result, and its
 * test function checks first whether the text was readable and then the value; dates do both in
 * one comparison. The amount rows define which mark is decimal and which groups thousands, so a
 * change to that rule should begin with them. The locale is set before the other functions run.
 */
#include "import/importreaders.h"

#include <QTest>
#include <clocale>
#include <cmath>
#include <limits>

// The readers of imported cells, as people write amounts, rates and dates; run under the German
// locale, where the C library would read "19.5" as 19.
class TestImportReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void amounts_data();
    void amounts();
    void rates_data();
    void rates();
    void dates_data();
    void dates();
};

void TestImportReaders::initTestCase()
{
    // The empty name takes the locale from the environment, so the run needs a German one there.
    // If the decimal mark is not a comma, the check below fails and Qt Test runs none of the other
    // functions.
    std::setlocale(LC_ALL, "");
    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral(","));
}

void TestImportReaders::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    // When both marks occur, the last one is the decimal mark and the other groups thousands. This
    // row and the next give 1234.56 with the marks swapped.
    QTest::newRow("german") << "1.234,56" << true << 1234.56;
    QTest::newRow("english") << "1,234.56" << true << 1234.56;
    QTest::newRow("negative") << "-45,90" << true << -45.9;
    QTest::newRow("blank groups") << "1 234,56" << true << 1234.56;
    QTest::newRow("plain") << "1234" << true << 1234.0;
    // One "." before exactly three digits groups thousands, as the entry window reads it.
    QTest::newRow("1.190 groups") << "1.190" << true << 1190.0;
    QTest::newRow("12.500 groups") << "12.500" << true << 12500.0;
    QTest::newRow("1.234 groups") << "1.234" << true << 1234.0;
    QTest::newRow("-1.190") << "-1.190" << true << -1190.0;
    QTest::newRow("1.190-") << "1.190-" << true << -1190.0;
    QTest::newRow("1.234.567") << "1.234.567" << true << 1234567.0;
    QTest::newRow("0.190 is refused, not guessed") << "0.190" << false << 0.0;
    // A single comma is decimal even before three digits, unlike a single point: "1,190" is 1.19
    // but "1.190" is 1190.
    QTest::newRow("1,190 keeps the decimal comma") << "1,190" << true << 1.19;
    QTest::newRow("12.50 keeps the decimal point") << "12.50" << true << 12.5;
    // Four digits before the point cannot be the first group of a grouped number, so the point
    // must be decimal. In the next row, four digits after it rule out grouping.
    QTest::newRow("1234.567 keeps the decimal point") << "1234.567" << true << 1234.567;
    QTest::newRow("1.1905 keeps the decimal point") << "1.1905" << true << 1.1905;
    QTest::newRow("leading currency") << "€ 12,50" << true << 12.5;
    QTest::newRow("trailing currency is no mark") << "12,50 €" << true << 12.5;
    // A mark that occurs twice cannot be decimal, so even commas group here.
    QTest::newRow("repeated separator groups") << "1,234,567" << true << 1234567.0;
    QTest::newRow("german millions") << "1.234.567,89" << true << 1234567.89;
    QTest::newRow("trailing minus") << "1.234,56-" << true << -1234.56;
    QTest::newRow("minus apart") << "- 45,90" << true << -45.9;
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "Summe" << false << 0.0;
    // A mark that groups is followed by three digits, or the cell is no amount.
    QTest::newRow("1,2,3 is refused, not read as 123") << "1,2,3" << false << 0.0;
    QTest::newRow("1.234.56 is refused") << "1.234.56" << false << 0.0;
    QTest::newRow("1.2.3,4 is refused") << "1.2.3,4" << false << 0.0;
    // Blanks follow the same rule as marks: "34" has two digits, so the blank before it groups
    // nothing.
    QTest::newRow("12 34,5 is refused") << "12 34,5" << false << 0.0;
    QTest::newRow("1 234 567,88") << "1 234 567,88" << true << 1234567.88;
    // Only marks and blanks part digits.
    QTest::newRow("1e39 is no amount") << "1e39" << false << 0.0;
    QTest::newRow("12x50 is no amount") << "12x50" << false << 0.0;
    QTest::newRow("-0 is 0") << "-0" << true << 0.0;
    QTest::newRow("-0,00 is 0") << "-0,00" << true << 0.0;
    // Read as the number it is; the bound of amounts refuses it (AmountReader::checked).
    QTest::newRow("forty digits") << "1234567890123456789012345678901234567890" << true
                                  << 1234567890123456789012345678901234567890.0;
    // 400 nines exceed the largest double, about 1.8e308, so the result is infinity and the text
    // still counts as readable.
    QTest::newRow("beyond a double")
        << QString(400, QLatin1Char('9')) << true << std::numeric_limits<double>::infinity();
}

void TestImportReaders::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, value);
    const std::optional<double> read = ImportReaders::parsedDecimalNumberfromString(text);
    QCOMPARE(read.has_value(), readable);
    if (readable) {
        QCOMPARE(*read, value);
        // QCOMPARE takes -0 and 0 as equal, so the sign is compared separately; without this the
        // "-0" rows would prove nothing about it.
        QCOMPARE(std::signbit(*read), std::signbit(value));
    }
}

void TestImportReaders::rates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<float>("value");
    QTest::newRow("plain") << "19" << true << 19.0f;
    QTest::newRow("percent") << "19 %" << true << 19.0f;
    // A comma is accepted when only zeros follow it; "7,5" below is refused and not cut to 7.
    QTest::newRow("zero fraction") << "19,00 %" << true << 19.0f;
    QTest::newRow("point fraction") << "19.5" << true << 19.5f;
    // A blank rate reads as 0, whereas an empty amount is unreadable.
    QTest::newRow("blank") << "  " << true << 0.0f;
    QTest::newRow("comma fraction") << "7,5" << false << 0.0f;
    QTest::newRow("small comma fraction") << "0,07" << false << 0.0f;
    QTest::newRow("word") << "USt" << false << 0.0f;
}

void TestImportReaders::rates()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(float, value);
    const std::optional<float> read = ImportReaders::rateFromText(text);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, value);
}

void TestImportReaders::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("german") << "31.12.2015" << QDate(2015, 12, 31);
    QTest::newRow("iso") << "2015-12-31" << QDate(2015, 12, 31);
    // There is no month 31, so the first number is taken as the month.
    QTest::newRow("american") << "12/31/2015" << QDate(2015, 12, 31);
    // Both orders are possible here; the day comes first, giving 5 April and not May 4.
    QTest::newRow("day first wins") << "05/04/2015" << QDate(2015, 4, 5);
    // Short years count from 2000: 15 is 2015, and 5 in the next row is 2005.
    QTest::newRow("two-digit year") << "1.2.15" << QDate(2015, 2, 1);
    QTest::newRow("one-digit year") << "1.2.5" << QDate(2005, 2, 1);
    QTest::newRow("time ignored") << "31.12.2015 10:30" << QDate(2015, 12, 31);
    QTest::newRow("leading blank") << " 31.12.2015" << QDate(2015, 12, 31);
    // A day that the month does not have is refused, not carried over into March.
    QTest::newRow("no such day") << "31.02.2015" << QDate();
    QTest::newRow("month zero") << "31.0.2015" << QDate();
    QTest::newRow("two groups") << "31.12." << QDate();
    QTest::newRow("word") << "Datum" << QDate();
}

void TestImportReaders::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> read = ImportReaders::parsedDateFromString(text);
    // A refused text is compared as a null QDate, which is what the rows without a date expect.
    QCOMPARE(read.value_or(QDate()), date);
}

QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_importreaders.moc"
