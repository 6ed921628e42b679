/*
 * Converts small XML property lists to the binary form and reads the result back, so the writer
 * and the binary reader are checked together. One helper wraps a fragment in a complete document,
 * and another turns the top object of the binary into a short text that a table row can state.
 * Accepted input is compared through that text; refused input must report failure and yield no
 * bytes. The conversion takes a switch for UID dictionaries and a nesting limit, 200 throughout.
 */
#include "platform/binaryplistreader.h"
#include "platform/xmlplistreader.h"

#include <QTest>
#include <cmath>

// The XML form of property lists, read as the binary reader then sees it.
class TestXmlPlistReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scalars_data();
    void scalars();
    void uidDictionaries();
    void refused_data();
    void refused();
};

namespace {

// The body is inserted unescaped, so callers pass finished markup, and it may be empty or hold
// several elements. The line breaks around it mean that the parser has to accept white space
// beside the top value.
QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
           "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           + body + "\n</plist>\n";
}

// The top object as text: "real 0.19/8", "integer -31", "string …", "uid 3", "dict 1" …
QString describeTop(const QByteArray &binary)
{
    BinaryPlistReader reader;
    QString error;
    BinaryPlistReader::Header h;
    // The header can be read only after a successful open, hence the order of the two conditions.
    if (!reader.open(binary, &error) || !reader.header(reader.top(), h))
        return QStringLiteral("unreadable: ") + error;
    using T = BinaryPlistReader::Type;
    qint64 integer;
    double real;
    QString text;
    QByteArray bytes;
    quint64 uid;
    switch (h.type) {
    case T::Integer:
        reader.integer(h, integer);
        return QStringLiteral("integer %1").arg(integer);
    case T::Real:
        reader.real(h, real);
        // For a real, the count is its width in bytes, which lets a row check the chosen
        // precision. Seventeen significant digits are enough to tell any two doubles apart.
        return QStringLiteral("real %1/%2").arg(QString::number(real, 'g', 17)).arg(h.count);
    case T::Bool:
        return h.truth ? QStringLiteral("true") : QStringLiteral("false");
    case T::Date:
        reader.date(h, real);
        return QStringLiteral("date %1").arg(QString::number(real, 'g', 17));
    case T::Data:
        reader.data(h, bytes);
        return QStringLiteral("data ") + QString::fromLatin1(bytes.toHex());
    // Both encodings give the same description, so a row does not depend on which one was written.
    case T::AsciiString:
    case T::Utf16String:
        reader.string(h, text);
        return QStringLiteral("string ") + text;
    case T::Uid:
        reader.uid(h, uid);
        return QStringLiteral("uid %1").arg(uid);
    case T::Dictionary:
        // Containers are described by their count alone; their contents are not looked at.
        return QStringLiteral("dict %1").arg(h.count);
    case T::Array:
        return QStringLiteral("array %1").arg(h.count);
    default:
        return QStringLiteral("other");
    }
}

} // namespace

void TestXmlPlistReader::scalars_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // 0.19 has no exact float form, so it takes 8 bytes; -12.5 in the next row does and shrinks to
    // 4.
    QTest::newRow("real with fraction") << QByteArray("<real>0.19</real>") << "real 0.19/8";
    QTest::newRow("real a float holds") << QByteArray("<real>-12.5</real>") << "real -12.5/4";
    QTest::newRow("real with exponent") << QByteArray("<real> -1.5e-3 </real>") << "real -0.0015/8";
    QTest::newRow("real plus sign") << QByteArray("<real>+2</real>") << "real 2/4";
    QTest::newRow("real infinity") << QByteArray("<real>-infinity</real>") << "real -inf/4";
    QTest::newRow("integer") << QByteArray("<integer>-31</integer>") << "integer -31";
    // The 0x prefix selects base 16: 1 * 16 + 15 = 31.
    QTest::newRow("integer hex") << QByteArray("<integer>0x1F</integer>") << "integer 31";
    QTest::newRow("integer leading zeros") << QByteArray("<integer>007</integer>") << "integer 7";
    QTest::newRow("true") << QByteArray("<true/>") << "true";
    QTest::newRow("false") << QByteArray("<false/>") << "false";
    // Dates count from 2001-01-01 UTC, so one day and one second is 86400 + 1.
    QTest::newRow("date") << QByteArray("<date>2001-01-02T00:00:01Z</date>") << "date 86401";
    // Line breaks and tabs inside base64 are skipped: S29s gives 4b6f6c and dmFy gives 766172.
    QTest::newRow("data with line breaks") << QByteArray("<data>\n\tS29s\n\tdmFy\n</data>") << "data 4b6f6c766172";
    QTest::newRow("string with entities") << QByteArray("<string>M&#252;ller &amp; S&lt;</string>") << "string Müller & S<";
    QTest::newRow("empty string") << QByteArray("<string/>") << "string ";
    QTest::newRow("dictionary") << QByteArray("<dict><key>a</key><array/></dict>") << "dict 1";
}

void TestXmlPlistReader::scalars()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const XmlPlistReader::Result result =
        XmlPlistReader::toBinary(plist(body), XmlPlistReader::Uids::Keep, 200);
    // Checked before the value is described, so a refusal shows the parser's own message.
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(describeTop(result.value), expected);
}

void TestXmlPlistReader::uidDictionaries()
{
    // The same document is converted under both settings: with Convert it becomes a UID, with Keep
    // it stays a dictionary of one entry.
    const QByteArray uid = plist("<dict><key>CF$UID</key><integer>3</integer></dict>");
    QCOMPARE(describeTop(XmlPlistReader::toBinary(uid, XmlPlistReader::Uids::Convert, 200).value),
             QStringLiteral("uid 3"));
    QCOMPARE(describeTop(XmlPlistReader::toBinary(uid, XmlPlistReader::Uids::Keep, 200).value),
             QStringLiteral("dict 1"));
    // Only a dictionary of that one key with an integer is a UID.
    const QByteArray notUid = plist("<dict><key>CF$UID</key><string>3</string></dict>");
    QCOMPARE(describeTop(XmlPlistReader::toBinary(notUid, XmlPlistReader::Uids::Convert, 200).value),
             QStringLiteral("dict 1"));
}

void TestXmlPlistReader::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("decimal comma") << plist("<real>1,5</real>");
    // The number must fill the whole element; a valid beginning such as 1.5 is not enough.
    QTest::newRow("real with trailing text") << plist("<real>1.5abc</real>");
    QTest::newRow("empty real") << plist("<real></real>");
    // This is 2^63, one more than a qint64 can hold; it is refused, not clamped.
    QTest::newRow("integer too large") << plist("<integer>9223372036854775808</integer>");
    QTest::newRow("bad date") << plist("<date>gestern</date>");
    QTest::newRow("bad base64") << plist("<data>*</data>");
    // Keys and values must alternate, so this row lacks the first half of a pair and the next row
    // the second.
    QTest::newRow("value without key") << plist("<dict><string>x</string></dict>");
    QTest::newRow("key without value") << plist("<dict><key>a</key></dict>");
    QTest::newRow("two values at the top") << plist("<true/><false/>");
    QTest::newRow("unknown element") << plist("<set/>");
    // White space between elements is harmless, but other text there is an error.
    QTest::newRow("text between values") << plist("<array>x<true/></array>");
    // Built without the helper, which would append the closing plist tag.
    QTest::newRow("unclosed") << QByteArray("<plist><array><true/>");
    QTest::newRow("no value") << plist("");
    // The arrays are properly closed, so the depth of 201 against a limit of 200 is what gets them
    // refused.
    QTest::newRow("deeper than the limit") << plist(QByteArray("<array>").repeated(201)
                                                     + QByteArray("</array>").repeated(201));
}

void TestXmlPlistReader::refused()
{
    QFETCH(QByteArray, xml);
    const XmlPlistReader::Result result =
        XmlPlistReader::toBinary(xml, XmlPlistReader::Uids::Convert, 200);
    QVERIFY(!result.ok());
    // A refusal must not hand out partly written binary data.
    QVERIFY(result.value.isEmpty());
}

QTEST_GUILESS_MAIN(TestXmlPlistReader)
#include "tst_xmlplistreader.moc"
