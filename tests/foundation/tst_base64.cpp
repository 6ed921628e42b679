/*
 * Tests the Base64 functions in both directions: encoding with and without line wrapping, decoding
 * of untidy input, and text as opposed to raw bytes. The functions return an optional that is
 * empty when there is nothing to encode or the input cannot be decoded. The tables write that case
 * as "-", which the tests substitute with value_or(), so a returned empty string or array does not
 * pass for it. roundTrip() joins both directions over many lengths, and texts() adds the
 * conversion to and from UTF-8.
 */
#include "foundation/base64.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Base64;

class TestBase64 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void roundTrip();
    void texts();
};

void TestBase64::encode_data()
{
    QTest::addColumn<QByteArray>("data");
    // Zero is a marker here: encode() then calls the function without a width.
    QTest::addColumn<quint64>("width");
    QTest::addColumn<QString>("expected"); // "-" for nothing

    QTest::newRow("no bytes") << QByteArray() << quint64(0) << "-";
    QTest::newRow("no bytes, wrapped") << QByteArray() << quint64(8) << "-";
    QTest::newRow("f") << QByteArray("f") << quint64(0) << "Zg==";
    QTest::newRow("fo") << QByteArray("fo") << quint64(0) << "Zm8=";
    QTest::newRow("foo") << QByteArray("foo") << quint64(0) << "Zm9v";
    QTest::newRow("foobar") << QByteArray("foobar") << quint64(0) << "Zm9vYmFy";
    // The length is given because the data holds a zero byte, which would end a C string. The
    // result uses both + and /.
    QTest::newRow("binary") << QByteArray("\xfb\xff\x00", 3) << quint64(0) << "+/8A";
    // 12 bytes are 16 characters; a width of 10 is cut down to 8.
    QTest::newRow("width 10") << QByteArray("abcdefghijkl") << quint64(10)
                              << "YWJjZGVm\r\nZ2hpamts";
    // Four characters, one group of three bytes, is the smallest width that wraps.
    QTest::newRow("width 4") << QByteArray("abcdefghi") << quint64(4) << "YWJj\r\nZGVm\r\nZ2hp";
    // 13 bytes give 20 characters, split into 8, 8 and 4, with no line break after the last line.
    QTest::newRow("short last line")
        << QByteArray("abcdefghijklm") << quint64(8) << "YWJjZGVm\r\nZ2hpamts\r\nbQ==";
    QTest::newRow("width of the whole line")
        << QByteArray("abcdefghijkl") << quint64(16) << "YWJjZGVmZ2hpamts";
    QTest::newRow("width 100") << QByteArray("abcdefghijkl") << quint64(100) << "YWJjZGVmZ2hpamts";
    // Widths are cut down to a multiple of four. 3 and 1 become 0, which means no wrapping.
    QTest::newRow("width 3") << QByteArray("abcdefghijkl") << quint64(3) << "YWJjZGVmZ2hpamts";
    QTest::newRow("width 1") << QByteArray("abcdefghijkl") << quint64(1) << "YWJjZGVmZ2hpamts";
}

void TestBase64::encode()
{
    QFETCH(QByteArray, data);
    QFETCH(quint64, width);
    QFETCH(QString, expected);
    const std::optional<QString> result =
        width == 0 ? base64EncodedString(data) : base64EncodedStringWithWrapWidth(data, width);
    QCOMPARE(result.value_or(QStringLiteral("-")), expected);
}

void TestBase64::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected"); // "-" for nothing

    QTest::newRow("plain") << "Zm9vYmFy" << QByteArray("foobar");
    QTest::newRow("padded") << "Zm8=" << QByteArray("fo");
    QTest::newRow("wrapped lines") << "YWJjZGVm\r\nZ2hpamts\r\nbQ==" << QByteArray("abcdefghijklm");
    // The hyphen is skipped like the blanks and not read as a character of the URL-safe alphabet;
    // what remains is Zm9vYmFy.
    QTest::newRow("blanks and other characters") << "  Zm9v\tYm-Fy \n*" << QByteArray("foobar");
    QTest::newRow("non-ASCII characters are ignored") << "Zm9v€Ym\u00e4Fy" << QByteArray("foobar");
    QTest::newRow("empty") << "" << QByteArray("-");
    QTest::newRow("no Base64 character") << "!!! ???" << QByteArray("-");
    QTest::newRow("only padding") << "====" << QByteArray("-");
    // Three characters are no full group, and the missing padding is not supplied.
    QTest::newRow("unpadded") << "Zm8" << QByteArray("-");
    QTest::newRow("a single character") << "Z" << QByteArray("-");
    // Eight characters make two full groups, so it is the position of the padding that rejects
    // this row, as in the next one.
    QTest::newRow("padding in the middle") << "Zg==Zg==" << QByteArray("-");
    QTest::newRow("padding first") << "=Zm9" << QByteArray("-");
}

void TestBase64::decode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(dataWithBase64EncodedString(text).value_or(QByteArray("-")), expected);
    // Both names must give the same answer for each row.
    QCOMPARE(base64DecodedData(text).value_or(QByteArray("-")), expected);
}

void TestBase64::roundTrip()
{
    // The fixed seed makes every run use the same bytes, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int size = 1; size <= 200; ++size) {
        QByteArray data(size, Qt::Uninitialized);
        for (char &byte : data)
            byte = char(random.bounded(256));
        // Here 0 goes to the wrapping function itself and must give a single line. 64 and 76 are
        // multiples of four, so they are not cut down and full lines have exactly that width.
        for (const quint64 width : {0, 64, 76}) {
            const std::optional<QString> text = base64EncodedStringWithWrapWidth(data, width);
            QVERIFY(text);
            const QStringList lines = text->split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Catches a line break at the very end, for instance with 48 bytes, which fill one
                // line of 64 exactly.
                QVERIFY(!lines.at(i).isEmpty());
                if (width > 0 && i + 1 < lines.size())
                    QCOMPARE(quint64(lines.at(i).size()), width);
                if (width > 0)
                    QVERIFY(quint64(lines.at(i).size()) <= width);
            }
            QCOMPARE(dataWithBase64EncodedString(*text), std::optional<QByteArray>(data));
        }
    }
}

void TestBase64::texts()
{
    // Holds characters of two, three and four bytes in UTF-8; the last one is a surrogate pair in
    // the QString.
    const QString text = QStringLiteral("Grüße, 100 € – \U0001F600");
    const std::optional<QString> encoded = base64EncodedString(text);
    QVERIFY(encoded);
    // Qt's own encoder serves as the independent reference.
    QCOMPARE(*encoded, QString::fromLatin1(text.toUtf8().toBase64()));
    QCOMPARE(stringWithBase64EncodedString(*encoded), std::optional<QString>(text));
    QCOMPARE(base64DecodedString(*encoded), std::optional<QString>(text));
    const std::optional<QString> wrapped = base64EncodedStringWithWrapWidth(text, 8);
    QVERIFY(wrapped && wrapped->contains(QLatin1String("\r\n")));
    QCOMPARE(base64DecodedString(*wrapped), std::optional<QString>(text));

    QVERIFY(!base64EncodedString(QString()));
    // A null string and an empty one both count as nothing to encode.
    QVERIFY(!base64EncodedString(QStringLiteral("")));
    // A lone surrogate cannot be UTF-8; it is replaced, not a reason to fail.
    QVERIFY(base64EncodedString(QString(QChar(0xD800))));

    // Bytes that are no UTF-8 decode as data but not as text.
    const QString latin1 = QStringLiteral("/w=="); // 0xff
    QCOMPARE(base64DecodedData(latin1), std::optional<QByteArray>(QByteArray("\xff")));
    QVERIFY(!base64DecodedString(latin1));
    // Nothing is left once the foreign characters are skipped, so there is no text, not an empty
    // one.
    QVERIFY(!stringWithBase64EncodedString(QStringLiteral("@@@")));
}

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
