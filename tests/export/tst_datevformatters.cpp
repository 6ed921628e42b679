#include "export/datevformatters.h"
#include "export/exportnumbers.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

class TestDatevFormatters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dates();
    void receiptField_data();
    void receiptField();
    void accountField_data();
    void accountField();
    void amount_data();
    void amount();
    void textField_data();
    void textField();
    void localeNumbers_data();
    void localeNumbers();
};

void TestDatevFormatters::dates()
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime late(QDate(2015, 12, 31), QTime(23, 59, 58), berlin);
    QCOMPARE(DatevFormatters::creationDateFromDate(late), QStringLiteral("20151231235958000"));
    const QDateTime march(QDate(2015, 3, 5), QTime(0, 30), berlin);
    QCOMPARE(DatevFormatters::beginAndEndDateFromDate(march), QStringLiteral("20150305"));
    QCOMPARE(DatevFormatters::financeYearDateFromDate(march), QStringLiteral("20150305"));
    QCOMPARE(DatevFormatters::itemDateFromDate(march), QStringLiteral("0503"));
    // Local time: half past midnight in Berlin is still the 4th in UTC, and the file says the 5th.
    QCOMPARE(DatevFormatters::itemDateFromDate(march.toUTC()), QStringLiteral("0503"));
}

void TestDatevFormatters::receiptField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks removed") << "RE 2015 0001" << "RE20150001";
    QTest::newRow("12 stay") << "RE2015000012" << "RE2015000012";
    QTest::newRow("13 leave 11") << "RE-2015-00012" << "RE-2015-000";
    QTest::newRow("nothing") << QString() << "";
    QTest::newRow("only blanks count after removal") << "RE 2015 00001 2" << "RE2015000012";
}

void TestDatevFormatters::receiptField()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DatevFormatters::belegFeldStringFromString(text), expected);
}

void TestDatevFormatters::accountField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters before") << "ZZ 9999" << "9999";
    QTest::newRow("letters both ends") << "SKR 1200 a" << "1200";
    QTest::newRow("inner letters stay") << "4A00" << "4A00";
    QTest::newRow("umlaut at the end stays") << "1200ä" << "1200ä";
    QTest::newRow("nothing") << QString() << "";
}

void TestDatevFormatters::accountField()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DatevFormatters::kontoStringFromString(text), expected);
}

void TestDatevFormatters::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234.5") << 1234.5 << "1234,50";
    QTest::newRow("negative has no sign") << -89.9 << "89,90";
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("no grouping") << 1234567.25 << "1234567,25";
    QTest::newRow("tie to even down") << 0.125 << "0,12";
    QTest::newRow("tie to even up") << 0.375 << "0,38";
    QTest::newRow("12.125 from a float") << double(12.125f) << "12,12";
    QTest::newRow("below a tie") << double(999.99f) << "999,99";
    QTest::newRow("negative tie") << -0.125 << "0,12";
}

void TestDatevFormatters::amount()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The field is the same whatever the user's locale.
    for (const char *name : {"de_DE", "en_US", "de_CH"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        QCOMPARE(DatevFormatters::datevCommaStringFromNumber(value), expected);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestDatevFormatters::textField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quote doubled") << "Zins \"Bank\"" << "Zins \"\"Bank\"\"";
    QTest::newRow("line feed") << "Miete\nLager" << "Miete Lager";
    QTest::newRow("CR LF one blank") << "Miete\r\nLager" << "Miete Lager";
    QTest::newRow("form feed and tab") << "a\fb\tc" << "a b c";
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b") << "a b";
    QTest::newRow("semicolon stays inside quotes") << "a;b" << "a;b";
}

void TestDatevFormatters::textField()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DatevFormatters::quotedTextField(text), expected);
}

void TestDatevFormatters::localeNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("magnitude");
    QTest::addColumn<QString>("currency");
    QTest::newRow("999.99") << double(999.99f) << "999,99" << QString::fromUtf8("999,99\u00a0€");
    QTest::newRow("1000") << 1000.0 << "1.000,00" << QString::fromUtf8("1.000,00\u00a0€");
    QTest::newRow("-1000") << -1000.0 << "-1.000,00" << QString::fromUtf8("-1.000,00\u00a0€");
    QTest::newRow("-999.99") << -999.99 << "-999,99" << QString::fromUtf8("-999,99\u00a0€");
    QTest::newRow("tie") << 0.125 << "0,12" << QString::fromUtf8("0,12\u00a0€");
    QTest::newRow("tiny negative") << -0.001 << "0,00" << QString::fromUtf8("0,00\u00a0€");
}

void TestDatevFormatters::localeNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, magnitude);
    QFETCH(QString, currency);
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(ExportNumbers::amountTextByMagnitude(value, german), magnitude);
    QCOMPARE(ExportNumbers::currencyText(value, german), currency);
    QCOMPARE(ExportNumbers::percentText(19, german), QStringLiteral("19 %"));
    QCOMPARE(ExportNumbers::percentTwoDecimalsText(19, german), QStringLiteral("19,00 %"));
    QCOMPARE(ExportNumbers::percentTwoDecimalsText(7.5, german), QStringLiteral("7,50 %"));
}

QTEST_GUILESS_MAIN(TestDatevFormatters)
#include "tst_datevformatters.moc"
