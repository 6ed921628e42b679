// Page variables: "<name/>" placeholders in text views replaced by page number, page count or
// any caller's values.

#include "print/printertextview.h"
#include "printtestsupport.h"

#include <QTest>
#include <QTextBlock>

// Puts placeholders into text views, replaces them and compares the text and character formats
// that result. Qt Test calls the private slots in order and feeds substitute() one row at a time
// from the slot of the same name ending in _data. That table compares text alone; the three tests
// after it look at the formats of single characters or at the error text for a formatted value.
// Every test builds its own view, so none depends on what another left behind.
class TestPageVariables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void substitute_data();
    void substitute();
    void numberTakesThePlaceholdersFormat();
    void formattedValueKeepsItsTraits();
    void formattedValueContainingItsPlaceholder();
};

namespace {

QVariantMap pageVariables(int number, int count)
{
    // Both numbers go in as text because substitution passes over values of other types; a plain
    // int here would leave its placeholder standing.
    return {{QStringLiteral("pageNumber"), QString::number(number)},
            {QStringLiteral("pageCount"), QString::number(count)}};
}

// The format of the character at a position of the view's text.
QTextCharFormat formatAt(const PrinterTextView &view, int position)
{
    QTextCursor cursor(view.textStorage());
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // wanted one: for position 6 it stands at 7.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

void TestPageVariables::substitute_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("variables");
    QTest::addColumn<QString>("expected");

    const QVariantMap page2of5 = pageVariables(2, 5);
    QTest::newRow("footer") << QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Firma")
                            << page2of5 << QStringLiteral("Seite 2 von 5  |  Firma");
    // Names match whatever their capitals, though the keys in the map stay pageNumber and
    // pageCount.
    QTest::newRow("capitals") << QStringLiteral("<PAGENUMBER/>/<PageCount/>") << page2of5
                              << QStringLiteral("2/5");
    QTest::newRow("small letters")
        << QStringLiteral("<pagenumber/> <pagecount/>") << page2of5 << QStringLiteral("2 5");
    QTest::newRow("several occurrences")
        << QStringLiteral("<pageNumber/>-<pageNumber/>-<PAGENUMBER/>") << page2of5
        << QStringLiteral("2-2-2");
    // Two reasons to be left alone: datum has no entry in the map, and the last tag lacks the
    // slash before its closing bracket.
    QTest::newRow("unknown names stay") << QStringLiteral("<pageNumber/> <datum/> <pageNumber>")
                                        << page2of5 << QStringLiteral("2 <datum/> <pageNumber>");
    QTest::newRow("no placeholder at all")
        << QStringLiteral("Seite 7 von 9") << page2of5 << QStringLiteral("Seite 7 von 9");
    // The value holds its own name in other capitals, so replacing until nothing is found would
    // never end. The first occurrence becomes the error text, the second stays as it is, and
    // pageCount is still filled in with 5.
    QTest::newRow("value that holds its own placeholder")
        << QStringLiteral("a <pageNumber/> b <pageNumber/> <pageCount/>")
        << QVariantMap{{QStringLiteral("pageNumber"), QStringLiteral("x<PageNumber/>")},
                       {QStringLiteral("pageCount"), QStringLiteral("5")}}
        << QStringLiteral("a Error: Recursion b <pageNumber/> 5");
    // The int 4 would convert to text easily, yet its entry is passed over and the placeholder
    // stays; the 9 is a string and goes in.
    QTest::newRow("values other than text are ignored")
        << QStringLiteral("<pageNumber/> <pageCount/>")
        << QVariantMap{{QStringLiteral("pageNumber"), 4},
                       {QStringLiteral("pageCount"), QStringLiteral("9")}}
        << QStringLiteral("<pageNumber/> 9");
    // A null string still counts as a value: the placeholder disappears, where an unknown name
    // would stay.
    QTest::newRow("empty value") << QStringLiteral("[<pageNumber/>]")
                                 << QVariantMap{{QStringLiteral("pageNumber"), QString()}}
                                 << QStringLiteral("[]");
    QTest::newRow("empty formatted value")
        << QStringLiteral("[<pageNumber/>]")
        << QVariantMap{{QStringLiteral("pageNumber"), QVariant::fromValue(QTextDocumentFragment())}}
        << QStringLiteral("[]");
    // Only the text is compared here, so a lost bold would go unnoticed;
    // formattedValueKeepsItsTraits() looks at the formats.
    QTest::newRow("formatted value")
        << QStringLiteral("Summe: <betrag/>")
        << QVariantMap{{QStringLiteral("betrag"),
                        QVariant::fromValue(
                            QTextDocumentFragment::fromHtml(QStringLiteral("<b>12,50</b> €")))}}
        << QStringLiteral("Summe: 12,50 €");
}

void TestPageVariables::substitute()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, variables);
    QFETCH(QString, expected);

    PrinterTextView view(QRectF(0, 0, 300, 40));
    QTextCursor(view.textStorage()).insertText(text);
    view.substituteVariables(variables);
    QCOMPARE(view.string(), expected);
}

// A plain value brings no format of its own, so the digits must look like the placeholder they
// replace, and the text after it must not pick that look up.
void TestPageVariables::numberTakesThePlaceholdersFormat()
{
    PrinterTextView view(QRectF(0, 0, 300, 40));
    QTextCursor cursor(view.textStorage());
    cursor.insertText(QStringLiteral("Seite "));
    QTextCharFormat placeholder;
    placeholder.setFontFamilies({QStringLiteral("Helvetica Neue")});
    placeholder.setFontPointSize(9);
    placeholder.setFontWeight(QFont::Bold);
    placeholder.setForeground(QColor(Qt::red));
    cursor.insertText(QStringLiteral("<pageNumber/>"), placeholder);
    // The explicit empty format ends the red bold run. Without it the cursor would go on in the
    // placeholder's format and the last check would fail.
    cursor.insertText(QStringLiteral(" von 12"), QTextCharFormat());

    view.substituteVariables(pageVariables(11, 12));
    QCOMPARE(view.string(), QStringLiteral("Seite 11 von 12"));
    // "Seite" and its blank take positions 0 to 5, so the two digits of 11 stand at 6 and 7.
    for (int position : {6, 7}) {
        const QTextCharFormat digit = formatAt(view, position);
        QCOMPARE(digit.fontPointSize(), 9.0);
        QCOMPARE(digit.fontWeight(), int(QFont::Bold));
        QCOMPARE(digit.foreground().color(), QColor(Qt::red));
    }
    // Position 9 is the v of "von", after the blank at 8.
    QVERIFY(formatAt(view, 9).fontWeight() != QFont::Bold);
}

// The traits have two sources: weight and slant come from the value; family, size and colour come
// from the placeholder.
void TestPageVariables::formattedValueKeepsItsTraits()
{
    PrinterTextView view(QRectF(0, 0, 300, 40));
    QTextCharFormat placeholder;
    placeholder.setFontFamilies({QStringLiteral("Liberation Serif")});
    placeholder.setFontPointSize(10);
    placeholder.setForeground(QColor(Qt::darkGreen));
    QTextCursor(view.textStorage()).insertText(QStringLiteral("<wert/>"), placeholder);

    // A bold run and a plain one, each in a family and size of its own.
    const auto value = QTextDocumentFragment::fromHtml(
        QStringLiteral("<span style=\"font-family: Courier; font-size: 20pt\"><b>fett</b> "
                       "<i>schräg</i></span>"));
    view.replaceText(QStringLiteral("<wert/>"), value);
    QCOMPARE(view.string(), QStringLiteral("fett schräg"));

    const QTextCharFormat bold = formatAt(view, 0);
    QCOMPARE(bold.fontWeight(), int(QFont::Bold));
    QVERIFY(!bold.fontItalic());
    // "fett" fills positions 0 to 3 and the blank is 4, so 5 is the first letter of the italic
    // run.
    const QTextCharFormat italic = formatAt(view, 5);
    QVERIFY(italic.fontWeight() < QFont::Bold);
    QVERIFY(italic.fontItalic());
    // Courier and 20pt from the HTML must be gone from both runs, not just from the first.
    for (const QTextCharFormat &format : {bold, italic}) {
        QCOMPARE(format.fontPointSize(), 10.0);
        QCOMPARE(format.fontFamilies().toStringList().first(), QStringLiteral("Liberation Serif"));
        QCOMPARE(format.foreground().color(), QColor(Qt::darkGreen));
    }
}

// The value's placeholder has a capital X and still counts as the same name. The error text takes
// the place of the whole value, so "noch" never shows, and the second occurrence is left
// untouched.
void TestPageVariables::formattedValueContainingItsPlaceholder()
{
    PrinterTextView view(QRectF(0, 0, 300, 40));
    QTextCursor(view.textStorage()).insertText(QStringLiteral("<x/> und <x/>"));
    view.replaceText(QStringLiteral("<x/>"),
                     QTextDocumentFragment::fromPlainText(QStringLiteral("noch <X/>")));
    QCOMPARE(view.string(), QStringLiteral("Error: Recursion und <x/>"));
}

// Supplies main() with the application object that fonts and text layout need. The moc include
// below belongs here because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPageVariables)
#include "tst_pagevariables.moc"
