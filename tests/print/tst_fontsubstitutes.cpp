// Mac font names of the layouts resolve to the installed Liberation (or DejaVu) families.

#include "print/fontsubstitutes.h"

#include <QFontInfo>
#include <QTest>
#include <QTextCharFormat>

// Checks which installed fonts the Mac font names end up with, both for whole fonts and for
// character formats. The table of names drives one test that asks the font system what it really
// matched; the other two apply the substitution to a text format and look at what changed. The
// results depend on the machine: the Liberation families and DejaVu Serif must be installed.
class TestFontSubstitutes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void font_data();
    void font();
    void formatKeepsItsOwnWeight();
    void formatsOutsideTheTableStay();
};

void TestFontSubstitutes::font_data()
{
    // The column names are the keys that QFETCH looks up, so they must be the same in both
    // methods.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    const QString sans = QStringLiteral("Liberation Sans");
    QTest::newRow("Helvetica Neue") << QStringLiteral("Helvetica Neue") << sans << false << false;
    // The light face counts as not bold; only the family is replaced by the sans one.
    QTest::newRow("PostScript name")
        << QStringLiteral("HelveticaNeue-UltraLight") << sans << false << false;
    // Here the weight stands only in the face name and has to come out as a property of the font.
    QTest::newRow("bold face") << QStringLiteral("HelveticaNeue-Bold") << sans << true << false;
    QTest::newRow("bold italic face")
        << QStringLiteral("Helvetica-BoldOblique") << sans << true << true;
    QTest::newRow("Helvetica") << QStringLiteral("Helvetica") << sans << false << false;
    QTest::newRow("Arial") << QStringLiteral("arial") << sans << false << false;
    QTest::newRow("Lucida Grande") << QStringLiteral("Lucida Grande") << sans << false << false;
    QTest::newRow("generic sans-serif") << QStringLiteral("sans-serif") << sans << false << false;
    QTest::newRow("Times") << QStringLiteral("Times") << QStringLiteral("Liberation Serif") << false
                           << false;
    QTest::newRow("Courier") << QStringLiteral("Courier") << QStringLiteral("Liberation Mono")
                             << false << false;
    // A family that is installed must resolve to itself.
    QTest::newRow("installed family")
        << QStringLiteral("DejaVu Serif") << QStringLiteral("DejaVu Serif") << false << false;
}

void TestFontSubstitutes::font()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    const QFont font = FontSubstitutes::font(name, 12);
    // QFont only holds what was asked for, while QFontInfo tells what was matched. A missing
    // family therefore fails here even if the name was replaced correctly.
    const QFontInfo resolved(font);
    QCOMPARE(resolved.family(), family);
    QCOMPARE(resolved.bold(), bold);
    QCOMPARE(resolved.italic(), italic);
    QCOMPARE(font.pointSizeF(), 12.0);
}

void TestFontSubstitutes::formatKeepsItsOwnWeight()
{
    // A medium face inside a bold heading stays bold; a light face without a weight of its
    // own becomes light.
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("HelveticaNeue-Medium")});
    // The explicit weight competes with the medium one in the name, and the explicit one has to
    // win.
    heading.setFontWeight(QFont::Bold);
    FontSubstitutes::apply(heading);
    QCOMPARE(heading.fontFamilies().toStringList().first(), QStringLiteral("Liberation Sans"));
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));

    QTextCharFormat light;
    light.setFontFamilies({QStringLiteral("HelveticaNeue-Light")});
    FontSubstitutes::apply(light);
    // No weight was set above, so this value can only come from the face name.
    QCOMPARE(light.fontWeight(), int(QFont::Light));
    QCOMPARE(QFontInfo(light.font()).family(), QStringLiteral("Liberation Sans"));
}

void TestFontSubstitutes::formatsOutsideTheTableStay()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Frutiger")});
    // The copy keeps the old properties, as a change to one format detaches it from the other.
    const QTextCharFormat before = format;
    FontSubstitutes::apply(format);
    // Compares all properties, so an added weight would fail as well as another family.
    QCOMPARE(format, before);
    // An empty list is the answer for a name without substitutes.
    QVERIFY(FontSubstitutes::families(QStringLiteral("Frutiger")).isEmpty());
}

QTEST_MAIN(TestFontSubstitutes)
#include "tst_fontsubstitutes.moc"
