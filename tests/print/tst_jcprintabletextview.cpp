// The printable text view: a whole text cut into sheets by the print job, with the footer text
// and page number centred in the bottom margin of every sheet.

#include "print/jcprintabletextview.h"
#include "printtestsupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace PrintTest;

namespace {

// Where a text stands on the first page of a PDF.
QPdfSelection find(QPdfDocument &document, const QString &text)
{
    // Searches the raw page text, because the selection below counts characters in that; an index
    // into simplified text would be off wherever blanks were joined.
    const int index = int(document.getAllText(0).text().indexOf(text));
    // Not found gives a selection of no characters, so callers compare its text before they rely
    // on its position.
    if (index < 0)
        return document.getSelectionAtIndex(0, 0, 0);
    return document.getSelectionAtIndex(0, index, int(text.size()));
}

QString paragraphs(int count)
{
    QString html;
    // Every paragraph carries its own number, "Zeile 1:", "Zeile 2:" and so on, by which lost or
    // doubled lines can be told after printing.
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<p>%1</p>").arg(lineText(i));
    return html;
}

} // namespace

// Prints a view to PDF bytes and reads them back, so the checks concern what stands on the sheets
// and not the state of the view. Each test builds its own view; positions are in points, measured
// from the top left corner of the page.
class TestJCPrintableTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetsCarryFooterAndPageNumber_data();
    void sheetsCarryFooterAndPageNumber();
    void footerIsCentredInTheBottomMargin_data();
    void footerIsCentredInTheBottomMargin();
    void textStartsAtTheTopLeftMargin();
};

void TestJCPrintableTextView::sheetsCarryFooterAndPageNumber_data()
{
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("footer text") << QStringLiteral("Muster GmbH · Übersicht Januar 2024 · Seite ")
                                 << QStringLiteral(
                                        "Muster GmbH · Übersicht Januar 2024 · Seite %1");
    // With a null footer the second sheet has to end in just "2".
    QTest::newRow("unset footer: the number alone") << QString() << QStringLiteral("%1");
}

void TestJCPrintableTextView::sheetsCarryFooterAndPageNumber()
{
    QFETCH(QString, footer);
    QFETCH(QString, expected);

    // Only 10 high, far less than the text needs: the sheets must not depend on the height of the
    // frame.
    const QRectF frame(0, 0, 495, 10);
    JCPrintableTextView view(frame);
    view.setAttributedString(QTextDocumentFragment::fromHtml(paragraphs(120)));
    Pdf pdf(view.print(JCPrintableTextView::PrintInfo(), footer));
    // Printing has to leave the view with the frame it had before.
    QCOMPARE(view.frame(), frame);

    QVERIFY(pdf.pageCount() >= 3);
    QString all;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        // A4 in whole points.
        QCOMPARE(pdf.document().pagePointSize(page), QSizeF(595, 842));
        // The number follows the footer text directly and ends the page's text.
        const QString text = pdf.text(page);
        // Pages count from 0 in the PDF but from 1 in print. On failure the last 80 characters of
        // the page are shown.
        QVERIFY2(text.endsWith(expected.arg(page + 1)), qPrintable(text.right(80)));
        all += text + QLatin1Char('\n');
    }

    // Cut between lines: every line once, in order.
    QList<int> numbers;
    // The colon belongs to the pattern, so page numbers in the footer aren't taken for lines.
    const QRegularExpression pattern(QStringLiteral("Zeile (\\d+):"));
    for (auto it = pattern.globalMatch(all); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    QList<int> expectedNumbers;
    for (int i = 1; i <= 120; ++i)
        expectedNumbers << i;
    // Comparing the whole list finds a line lost at a cut, one printed on both sheets and a wrong
    // order alike.
    QCOMPARE(numbers, expectedNumbers);
}

void TestJCPrintableTextView::footerIsCentredInTheBottomMargin_data()
{
    QTest::addColumn<double>("bottomMargin");
    QTest::newRow("60 points: centred 30 above the edge") << 60.0;
    QTest::newRow("100 points") << 100.0;
}

void TestJCPrintableTextView::footerIsCentredInTheBottomMargin()
{
    QFETCH(double, bottomMargin);

    JCPrintableTextView view(QRectF(0, 0, 495, 10));
    // A single word keeps the print to one page, the only one that find() searches.
    view.setAttributedString(QTextDocumentFragment::fromPlainText(QStringLiteral("Inhalt")));
    JCPrintableTextView::PrintInfo info;
    // Only the bottom margin changes; the others keep their defaults.
    info.margins.setBottom(bottomMargin);
    Pdf pdf(view.print(info, QStringLiteral("Fußzeile Seite ")));
    QCOMPARE(pdf.pageCount(), 1);

    const QPdfSelection footer = find(pdf.document(), QStringLiteral("Fußzeile Seite 1"));
    // Makes sure the footer was found before its rectangle is used.
    QCOMPARE(footer.text(), QStringLiteral("Fußzeile Seite 1"));
    const QPointF centre = footer.boundingRectangle().center();
    QVERIFY2(qAbs(centre.x() - 595 / 2.0) < 1.5, qPrintable(QString::number(centre.x())));
    // Half the margin above the lower edge: 842 - 30 = 812 for a margin of 60, and 842 - 50 = 792
    // for 100.
    QVERIFY2(qAbs(centre.y() - (842 - bottomMargin / 2)) < 1.5,
             qPrintable(QString::number(centre.y())));
    QVERIFY(footer.boundingRectangle().height() < 9); // 8 points
}

void TestJCPrintableTextView::textStartsAtTheTopLeftMargin()
{
    JCPrintableTextView view(QRectF(0, 0, 495, 10));
    view.setAttributedString(QTextDocumentFragment::fromPlainText(QStringLiteral("Inhalt")));
    Pdf pdf(view.print(JCPrintableTextView::PrintInfo(), QString()));
    const QPdfSelection text = find(pdf.document(), QStringLiteral("Inhalt"));
    QCOMPARE(text.text(), QStringLiteral("Inhalt"));
    const QRectF bounds = text.boundingRectangle();
    // The lower bounds are the margins, 20 at the left and 40 at the top. The room above them
    // allows for the space that a font leaves beside and above its letters.
    QVERIFY2(bounds.left() >= 20 && bounds.left() < 22, qPrintable(QString::number(bounds.left())));
    QVERIFY2(bounds.top() >= 40 && bounds.top() < 45, qPrintable(QString::number(bounds.top())));
}

QTEST_MAIN(TestJCPrintableTextView)
#include "tst_jcprintabletextview.moc"
