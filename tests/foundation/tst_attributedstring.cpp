/*
 * Checks that AttributedString::attributedStringByReplacingFont() changes the font family
 * throughout a rich text document and leaves everything else alone. Both tests load the same HTML,
 * convert it and look at the result through runsOf() and runWithText(), which flatten a document
 * into pieces of evenly formatted text. The first test follows one run per data row down to the
 * font the system picks; the second covers the source document, colours, links, empty paragraphs
 * and tables. The installed fonts are checked beforehand in initTestCase().
 */
#include "foundation/attributedstring.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextTable>
#include <QtTest>

namespace {

// A copy of one text fragment, so it stays usable after the iterators that produced it are gone.
struct Run
{
    QString text;
    QTextCharFormat format;
};

// Visits the blocks in document order, those inside table cells included. An empty block has no
// fragments and so adds no run.
QList<Run> runsOf(const QTextDocument &document)
{
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            runs.append({it.fragment().text(), it.fragment().charFormat()});
    }
    return runs;
}

// Returns the first run whose whole text matches. A missing run ends the test program through
// qFatal(), so callers need no check of their own.
Run runWithText(const QTextDocument &document, const QString &text)
{
    for (const Run &run : runsOf(document)) {
        if (run.text == text)
            return run;
    }
    qFatal("no run %s", qPrintable(text));
}

// Neighbouring spans differ in format, because Qt merges adjacent text of equal format into one
// fragment and runWithText() would then not find it. Two of the runs name no family, so the new
// one must also be set where none was given.
const char *const Html =
    "<p><span style=\"font-family:'DejaVu Serif'; font-size:14pt; font-weight:700\">Fett</span>"
    "<span style=\"font-family:'DejaVu Serif'; font-size:10pt; color:#ff0000\">normal</span>"
    "<span style=\"font-size:9pt; font-style:italic; font-weight:700\">beides</span>"
    "<a href=\"https://example.org/\" style=\"font-size:11pt\">Verweis</a></p>"
    "<table><tr><td><span style=\"font-family:'DejaVu Sans Mono'; font-size:8pt\">Zelle</span>"
    "</td></tr></table><p></p>";

} // namespace

class TestAttributedString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void familyReplacedSizeAndTraitsKept_data();
    void familyReplacedSizeAndTraitsKept();
    void otherAttributesAndReceiverUnchanged();
};

// Without these families the font system would substitute others, and the check of the picked face
// would fail for a reason outside the tested code.
void TestAttributedString::initTestCase()
{
    // fonts-liberation2 and fonts-dejavu-core are part of the set-up.
    for (const char *family : {"Liberation Sans", "DejaVu Serif"})
        QVERIFY2(QFontDatabase::families().contains(QLatin1String(family)), family);
}

void TestAttributedString::familyReplacedSizeAndTraitsKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("bold 14") << "Fett" << 14.0 << true << false;
    QTest::newRow("regular 10") << "normal" << 10.0 << false << false;
    QTest::newRow("bold italic 9") << "beides" << 9.0 << true << true;
    QTest::newRow("link 11") << "Verweis" << 11.0 << false << false;
    QTest::newRow("table cell 8") << "Zelle" << 8.0 << false << false;
}

void TestAttributedString::familyReplacedSizeAndTraitsKept()
{
    QFETCH(QString, text);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    QTextDocument document;
    document.setHtml(QString::fromUtf8(Html));
    // The given font's size and traits play no part, only its family.
    const QFont font(QStringLiteral("Liberation Sans"), 30, QFont::Bold, true);
    const std::unique_ptr<QTextDocument> result =
        AttributedString::attributedStringByReplacingFont(document, font);

    const QFont runFont = runWithText(*result, text).format.font();
    // The whole list is compared, so the old family may not stay behind as a fallback.
    QCOMPARE(runFont.families(), QStringList{QStringLiteral("Liberation Sans")});
    QCOMPARE(runFont.pointSizeF(), pointSize);
    QCOMPARE(runFont.bold(), bold);
    QCOMPARE(runFont.italic(), italic);
    // The face the font system actually picks.
    const QFontInfo picked(runFont);
    QCOMPARE(picked.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(picked.bold(), bold);
    QCOMPARE(picked.italic(), italic);
}

void TestAttributedString::otherAttributesAndReceiverUnchanged()
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(Html));
    // Taken before the call, since the source is compared with it afterwards.
    const QString htmlBefore = document.toHtml();
    const std::unique_ptr<QTextDocument> result = AttributedString::attributedStringByReplacingFont(
        document, QFont(QStringLiteral("Liberation Sans"), 12));

    QCOMPARE(document.toHtml(), htmlBefore);
    QCOMPARE(runWithText(document, QStringLiteral("Fett")).format.fontFamilies().toStringList(),
             QStringList{QStringLiteral("DejaVu Serif")});
    // The unique_ptr must be the sole owner; a QObject parent would delete the document as well.
    QVERIFY(result->parent() == nullptr);

    // toRawText() keeps Qt's internal separator characters, so paragraph and table cell boundaries
    // are compared along with the words.
    QCOMPARE(result->toRawText(), document.toRawText());
    QCOMPARE(result->blockCount(), document.blockCount());
    const QTextCharFormat red = runWithText(*result, QStringLiteral("normal")).format;
    QCOMPARE(red.foreground().color(), QColor(Qt::red));
    const QTextCharFormat link = runWithText(*result, QStringLiteral("Verweis")).format;
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), QStringLiteral("https://example.org/"));

    // Every run and every block (an empty paragraph too) has the new family.
    for (const Run &run : runsOf(*result))
        QCOMPARE(run.format.font().family(), QStringLiteral("Liberation Sans"));
    // A block has a character format of its own, which runsOf() does not reach and which is all an
    // empty paragraph has.
    for (QTextBlock block = result->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.charFormat().font().family(), QStringLiteral("Liberation Sans"));

    // The table is still a table.
    int tables = 0;
    // Tables are child frames of the root frame; the cast tells them from other frames and each
    // hit adds one.
    for (QTextFrame *frame : result->rootFrame()->childFrames())
        tables += qobject_cast<QTextTable *>(frame) != nullptr;
    QCOMPARE(tables, 1);
}

// Fonts need a QGuiApplication, so the GUI-less main is not enough here.
QTEST_MAIN(TestAttributedString)
#include "tst_attributedstring.moc"
