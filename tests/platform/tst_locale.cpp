#include "platform/value.h"

#include <QCoreApplication>
#include <QTest>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <stdlib.h>

// The users run a German desktop, where the C library reads and writes "," as the decimal mark.
// The tests run there too; this one fails when the machine lacks the locale, so a run that
// silently fell back to C can never pass.
class TestLocale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void processRunsInTheGermanLocale();
    void numberTextsReadAsUnderC_data();
    void numberTextsReadAsUnderC();
};

void TestLocale::processRunsInTheGermanLocale()
{
    const QByteArray numeric = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray hint = QByteArray("LC_NUMERIC is \"") + numeric
                            + "\": generate de_DE.UTF-8 (scripts/setup does) and run the tests "
                              "through CTest";
    QVERIFY2(numeric.startsWith("de_DE"), hint.constData());
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
}

void TestLocale::numberTextsReadAsUnderC_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exponent");
    QTest::addColumn<double>("expected");
    QTest::newRow("19.5") << "19.5" << false << 19.5;
    QTest::newRow("0.19") << "0.19" << false << 0.19;
    QTest::newRow("-3.25e2") << "-3.25e2" << true << -325.0;
    QTest::newRow("-3.25e2 without exponent") << "-3.25e2" << false << -3.25;
    QTest::newRow("1e-7") << "1e-7" << true << 1e-7;
    QTest::newRow(" 12.5abc") << " 12.5abc" << false << 12.5;
    QTest::newRow("+.5") << "+.5" << false << 0.5;
    QTest::newRow("007") << "007" << false << 7.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("1e400") << "1e400" << true << HUGE_VAL;
    QTest::newRow("-1e400") << "-1e400" << true << -HUGE_VAL;
    QTest::newRow("1e-400") << "1e-400" << true << 0.0;
    QTest::newRow("0.0001e-400") << "0.0001e-400" << true << 0.0;
}

void TestLocale::numberTextsReadAsUnderC()
{
    QFETCH(QString, text);
    QFETCH(bool, exponent);
    QFETCH(double, expected);
    const double read = ValueViews::floatFromText(text, exponent);
    QCOMPARE(read, expected);

    // The C library in the C locale, asked explicitly, as the independent reference.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    QByteArray plain = text.toLatin1();
    if (!exponent && plain.contains('e'))
        plain.truncate(plain.indexOf('e'));
    const double reference = text == QLatin1String("nan") ? 0.0 : strtod_l(plain.constData(), nullptr, c);
    freelocale(c);
    QCOMPARE(read, reference);
}

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
