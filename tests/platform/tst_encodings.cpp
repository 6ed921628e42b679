/*
 * Converts text to bytes and back in four encodings and checks what happens to input that does not
 * fit. The round trip compares both directions against fixed bytes, so two errors that cancel each
 * other out still show. encode and decode return an empty optional on refusal, while encodeLossy
 * puts a question mark for each character it cannot write. Each table test takes its rows from the
 * function of the same name ending in _data, which Qt Test runs first.
 */
#include "platform/encodings.h"

#include <QTest>

using Encodings::Encoding;
Q_DECLARE_METATYPE(Encoding)

class TestEncodings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void losslessRefusesWhatTheEncodingLacks_data();
    void losslessRefusesWhatTheEncodingLacks();
    void undefinedWindowsBytesDecode();
    void invalidUtf8IsRefused();
};

void TestEncodings::roundTrip_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literals are cut after some hex escapes because an escape takes in every hex digit that
    // follows: without the cut, \x84 and the 1 and 0 of "10" would be read as one number.
    QTest::newRow("cp1252 euro and quotes") << Encoding::Windows1252 << QStringLiteral("„10 €“ – Müße")
                                            << QByteArray("\x84" "10 \x80\x93 \x96 M\xfc\xdf" "e");
    QTest::newRow("latin1 umlauts") << Encoding::Latin1 << QStringLiteral("Äpfel, Öl, Übel, ß")
                                    << QByteArray("\xc4pfel, \xd6l, \xdc" "bel, \xdf");
    QTest::newRow("mac roman umlauts") << Encoding::MacRoman << QStringLiteral("Müller €")
                                       << QByteArray("M\x9fller \xdb");
    QTest::newRow("utf8") << Encoding::Utf8 << QStringLiteral("Grüße ✓")
                          << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93");
}

void TestEncodings::roundTrip()
{
    QFETCH(Encoding, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The fallback text makes a refused conversion show up as a readable mismatch instead of
    // reading an empty optional.
    QCOMPARE(Encodings::encode(text, encoding).value_or("<none>"), bytes);
    QCOMPARE(Encodings::decode(bytes, encoding).value_or(QStringLiteral("<none>")), text);
}

void TestEncodings::losslessRefusesWhatTheEncodingLacks_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("lossy");
    QTest::newRow("euro in latin1") << Encoding::Latin1 << QStringLiteral("5 €") << QByteArray("5 ?");
    QTest::newRow("emoji is one character") << Encoding::Windows1252 << QStringLiteral("a😀b")
                                            << QByteArray("a?b");
    QTest::newRow("cyrillic in mac roman") << Encoding::MacRoman << QStringLiteral("Жук")
                                           << QByteArray("???");
}

void TestEncodings::losslessRefusesWhatTheEncodingLacks()
{
    QFETCH(Encoding, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, lossy);
    QVERIFY(!Encodings::encode(text, encoding));
    QCOMPARE(Encodings::encodeLossy(text, encoding), lossy);
}

void TestEncodings::undefinedWindowsBytesDecode()
{
    // The five bytes Windows-1252 leaves open decode to the control character of their value,
    // so no byte of an import is ever lost.
    const QByteArray bytes("\x81\x8d\x8f\x90\x9d", 5);
    const QString text = *Encodings::decode(bytes, Encoding::Windows1252);
    QCOMPARE(text, QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d"));
    QCOMPARE(*Encodings::encode(text, Encoding::Windows1252), bytes);
}

void TestEncodings::invalidUtf8IsRefused()
{
    // The byte 0xFF occurs nowhere in UTF-8, and 0xC3 alone is the start of a two-byte character
    // cut short. Both refuse the whole input instead of yielding replacement characters.
    QVERIFY(!Encodings::decode(QByteArray("ab\xff" "c"), Encoding::Utf8));
    QVERIFY(!Encodings::decode(QByteArray("\xc3"), Encoding::Utf8));
}

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
