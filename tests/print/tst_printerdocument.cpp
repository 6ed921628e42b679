// The document as a whole, read back from its PDF: pages, footers, text, page size, fonts.

#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printmetrics.h"
#include "print/sharedlayout.h"
#include "printtestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <functional>

using namespace PrintTest;

namespace {

// Placeholders stand unescaped here, while blocks, whose text goes through HTML, spell them as
// &lt;pageNumber/&gt;. Both blanks on each side of the bar come back as one when the PDF is read,
// which is why footerText() has single ones.
const QString kFooter = QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Muster GmbH");

// The footer as read back from the PDF, where runs of blanks are one.
QString footerText(int page, int count)
{
    // Page is counted from one, so callers looping over zero-based pages pass page + 1.
    return QStringLiteral("Seite %1 von %2 | Muster GmbH").arg(page).arg(count);
}

// Builds the standard block of these tests: the HTML inside a div in a Mac font, 40 of margin on
// every side, and no page break unless asked for.
PrinterItemPtr block(const QString &html, bool pageBreak = false)
{
    auto item =
        htmlItem(QStringLiteral("<div style=\"font-family: 'Helvetica Neue'\">%1</div>").arg(html));
    item->setLeftMargin(40);
    item->setRightMargin(40);
    item->setTopMargin(40);
    item->setBottomMargin(40);
    item->setPageBreakBefore(pageBreak);
    return item;
}

// Numbers n of the "word n" lines in a text, in order.
QList<int> numbersOf(const QString &text, const QString &word)
{
    // The pattern wants the colon right after the number, so "Zeile 12: ..." gives 12 but a
    // footer's "Seite 1 von 3" gives nothing, whatever the word. Repeated and misplaced numbers
    // stay in the list, so comparing it with oneTo() shows lost, doubled and reordered lines
    // alike.
    QList<int> numbers;
    const QRegularExpression pattern(word + QStringLiteral(" (\\d+):"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// Rows of a report as the engine gets them: one table row per block, read from HTML, shaded
// every other row and overlapping the next; `cell` gives the third cell's text.
PrinterItems reportRows(int count, const std::function<QString(int)> &cell)
{
    PrinterItems items;
    for (int row = 1; row <= count; ++row) {
        auto item = std::make_shared<PrinterItem>();
        // The arguments go in one after the other, each replacing the lowest marker left, so the
        // text from cell() must not contain markers such as %1 itself. Row 2 ends in "14,50 €", as
        // its price is 2 * 7.
        item->setHtml(QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 9pt\">"
                                     "<table width=\"500\" cellpadding=\"1\" cellspacing=\"0\"><tr>"
                                     "<td width=\"40\" align=\"right\"><b>%1</b></td>"
                                     "<td width=\"340\">%2</td>"
                                     "<td width=\"80\" align=\"right\">%3,50 &euro;</td>"
                                     "</tr></table></div>")
                          .arg(row)
                          .arg(cell(row))
                          .arg(row * 7));
        item->setLeftMargin(40);
        item->setRightMargin(40);
        // With an inset of 3 and a bottom margin of -6 a row reaches into the next one. The
        // shading of even rows makes this overlap visible when pages are compared as images.
        item->setBottomMargin(-6);
        item->setVerticalInset(3);
        if (row % 2 == 0)
            item->setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f));
        items << item;
    }
    return items;
}

QList<QImage> pageImages(Pdf &pdf)
{
    // One pixel per point: 595 by 842 is the page size the tests expect from the PDF, so nothing
    // is scaled and images from two PDFs can be compared directly.
    QList<QImage> images;
    for (int page = 0; page < pdf.pageCount(); ++page)
        images << pdf.document().render(page, QSize(595, 842));
    return images;
}

// The expected result for numbersOf(): oneTo(3) is 1, 2, 3, and a count of zero gives an empty
// list.
QList<int> oneTo(int count)
{
    QList<int> numbers;
    for (int i = 1; i <= count; ++i)
        numbers << i;
    return numbers;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Most tests build a document, set its
// margins and footer, and only then ask for the PDF, since the first layout fixes the pages. A
// failed check leaves the test function at once, so the page count is checked before pages are
// accessed by index.
class TestPrinterDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesCarryTheirNumbersAndTheCount();
    void emptyListGivesNoPdf();
    void laidOutOnlyOnce();
    void tallBlockIsPrintedOnceAcrossPages_data();
    void tallBlockIsPrintedOnceAcrossPages();
    void longWordIsPrintedOnceAcrossPages_data();
    void longWordIsPrintedOnceAcrossPages();
    void blockOverSeveralPagesShowsEachPagesNumber_data();
    void blockOverSeveralPagesShowsEachPagesNumber();
    void macFontsPrintInLiberationSans();
    void printerDrawsWhatThePdfShows_data();
    void printerDrawsWhatThePdfShows();
    void itemKeepsItsHtml_data();
    void itemKeepsItsHtml();
};

void TestPrinterDocument::pagesCarryTheirNumbersAndTheCount()
{
    PrinterItems items;
    // Blocks two to five each start a new page, which gives five pages. The block added after the
    // loop asks for no break and must fit on the fifth.
    for (int i = 1; i <= 5; ++i)
        items << block(QStringLiteral("Abschnitt %1").arg(i), i > 1);
    // Placeholders in a block's own text are filled in as well.
    items << block(QStringLiteral("Dieser Bericht hat &lt;pageCount/&gt; Seiten."));
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));

    Pdf pdf(document.PDFDocument());
    QCOMPARE(pdf.document().status(), QPdfDocument::Status::Ready);
    QCOMPARE(pdf.pageCount(), 5);
    for (int page = 0; page < 5; ++page) {
        QCOMPARE(pdf.document().pagePointSize(page), QSizeF(595, 842));
        const QString text = pdf.text(page);
        QVERIFY2(text.contains(QStringLiteral("Abschnitt %1").arg(page + 1)), qPrintable(text));
        QVERIFY2(text.contains(footerText(page + 1, 5)), qPrintable(text));
    }
    QVERIFY(pdf.text(4).contains(QStringLiteral("Dieser Bericht hat 5 Seiten.")));
    // None of the texts has a "<" of its own, so one found in the PDF would be a placeholder left
    // unfilled.
    QVERIFY(!pdf.allText().contains(QLatin1Char('<')));
}

// Without items the result is an empty byte array, not a PDF with a blank page. The document still
// counts as laid out, so having no pages does not mean that the layout is yet to come.
void TestPrinterDocument::emptyListGivesNoPdf()
{
    PrinterDocument document({});
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    QVERIFY(document.PDFDocument().isEmpty());
    QVERIFY(document.layouted());
    QVERIFY(document.pages().isEmpty());
}

// The first PDFDocument() lays the pages out and later calls draw those same pages. The two blocks
// give two pages; the single block set afterwards would give one, so the page count alone already
// tells whether the change got through.
void TestPrinterDocument::laidOutOnlyOnce()
{
    const PrinterItems items{block(QStringLiteral("eins")), block(QStringLiteral("zwei"), true)};
    PrinterDocument document(items);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    Pdf first(document.PDFDocument());
    QCOMPARE(first.pageCount(), 2);

    // Changes after the first layout do not reach the pages.
    document.setPrinterItems({block(QStringLiteral("drei"))});
    document.setTopMargin(300);
    document.setFooterView(footerView(QStringLiteral("anders"), QRectF(0, 0, 100, 20)));
    Pdf second(document.PDFDocument());
    QCOMPARE(second.pageCount(), 2);
    for (int page = 0; page < 2; ++page)
        QCOMPARE(second.text(page), first.text(page));
}

// Each row gives the HTML of one tall block and how many numbered lines it holds. The numbers must
// run from 1 to count without a gap, and any filler text must not look like "Zeile n:".
void TestPrinterDocument::tallBlockIsPrintedOnceAcrossPages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("count");

    QTest::newRow("paragraph") << lines(150) << 150;
    QString paragraphs;
    for (int i = 1; i <= 100; ++i)
        paragraphs += QStringLiteral("<p>%1</p>").arg(lineText(i));
    QTest::newRow("paragraphs") << paragraphs << 100;
    // All 150 texts run on in one paragraph, so a number can fall anywhere in a printed line and a
    // page cut can come in the middle of a text. This list serves the table cell row below too.
    QStringList words;
    for (int i = 1; i <= 150; ++i)
        words << lineText(i);
    QTest::newRow("justified paragraph")
        << QStringLiteral("<p align=\"justify\">%1</p>").arg(words.join(QLatin1Char(' ')))
        << 150;
    // Only the start of each paragraph is numbered. The long tail has no number, so the count
    // stays at 100 however many lines the paragraphs wrap to.
    QString wrapped;
    for (int i = 1; i <= 100; ++i) {
        wrapped += QStringLiteral("<p align=\"justify\">%1, Reisekosten, Bewirtung und "
                                  "Fortbildung, umgelegt auf die Monate des laufenden Jahres "
                                  "nach ihrer Nutzung</p>")
                       .arg(lineText(i));
    }
    QTest::newRow("wrapped paragraphs") << wrapped << 100;
    // The second column wraps, so a table row is taller than its numbered cell.
    QString table = QStringLiteral("<table border=1 width=\"100%\">");
    for (int i = 1; i <= 90; ++i)
        table += QStringLiteral("<tr><td>%1</td><td>Text über zwei Zeilen, der in der "
                                "zweiten Spalte umbricht</td></tr>")
                     .arg(lineText(i));
    table += QStringLiteral("</table>");
    QTest::newRow("table") << table << 90;
    // One cell over several pages beside a short one, justified, with a row and a paragraph
    // after it.
    QTest::newRow("justified table cell")
        << QStringLiteral("<table border=1 width=\"100%\"><tr><td>Vorne</td>"
                          "<td align=\"justify\">%1</td></tr><tr><td>Zweite</td><td>Reihe</td>"
                          "</tr></table><p>Danach</p>")
               .arg(words.join(QLatin1Char(' ')))
        << 150;
}

// The tall block stands between two short ones without page breaks, so it starts below "Kopf" and
// "Ende" has to follow it on the last page.
void TestPrinterDocument::tallBlockIsPrintedOnceAcrossPages()
{
    QFETCH(QString, html);
    QFETCH(int, count);

    PrinterDocument document(
        {block(QStringLiteral("Kopf")), block(html), block(QStringLiteral("Ende"))});
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    Pdf pdf(document.PDFDocument());
    // Three pages mean at least two cuts. With fewer, the checks below could pass without a page
    // that has text running on from the one before and into the one after.
    QVERIFY(pdf.pageCount() >= 3);

    // Every line once, in order: none lost at a cut, none repeated in the text layer.
    QCOMPARE(numbersOf(pdf.allText(), QStringLiteral("Zeile")), oneTo(count));
    const int pages = pdf.pageCount();
    for (int page = 0; page < pages; ++page) {
        QVERIFY2(pdf.text(page).contains(footerText(page + 1, pages)), qPrintable(pdf.text(page)));
    }
    QVERIFY(pdf.text(pages - 1).contains(QStringLiteral("Ende")));
}

void TestPrinterDocument::longWordIsPrintedOnceAcrossPages_data()
{
    QTest::addColumn<QString>("before"); // the text printed ahead of the word in its block
    QTest::addColumn<QString>("layout"); // the word's block, %1 for the word

    // The word stands directly in the block's div, with nothing ahead of it.
    QTest::newRow("paragraph") << QString() << QStringLiteral("%1");
    QTest::newRow("table cell") << QStringLiteral("Kommentar")
                                << QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">"
                                                  "Kommentar</td><td>%1</td></tr></table>");
    QTest::newRow("table cell with a background")
        << QStringLiteral("Vorher")
        << QStringLiteral("<p>Vorher</p><table bgcolor=\"#eeeeee\" border=1 cellpadding=3><tr>"
                          "<td>%1</td></tr></table>");
}

void TestPrinterDocument::longWordIsPrintedOnceAcrossPages()
{
    QFETCH(QString, before);
    QFETCH(QString, layout);

    // A word far longer than a page, broken between characters: every character once, in order.
    QString word;
    // The digits of 1, 2, 3 and so on are strung together as "123456789101112...", so a lost or
    // repeated piece shifts all that follows. The loop ends after 5277, at 20001 characters,
    // without a blank where the line could break.
    for (int i = 1; word.size() < 20000; ++i)
        word += QString::number(i);
    PrinterDocument document({block(QStringLiteral("Kopf")), block(layout.arg(word)),
                              block(QStringLiteral("Ende"))});
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    Pdf pdf(document.PDFDocument());
    QVERIFY(pdf.pageCount() >= 4);

    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        // The footer has to be taken off page by page, since its numbers would otherwise end up
        // among the digits of the word. It is checked first because remove() does nothing,
        // silently, when the text is not found.
        const QString footer = footerText(page + 1, pdf.pageCount());
        QString body = pdf.text(page);
        QVERIFY2(body.contains(footer), qPrintable(body));
        text += body.remove(footer);
    }
    // Line ends and page changes can put white space inside the word. Removing all of it leaves
    // the bare characters, and neither the word nor the other expected texts contain any.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    QCOMPARE(text, QStringLiteral("Kopf") + before + word + QStringLiteral("Ende"));
}

void TestPrinterDocument::blockOverSeveralPagesShowsEachPagesNumber_data()
{
    // False asks for the PDF straight away, true calls layout() first. Both ways must give each
    // line the number of the page it lands on.
    QTest::addColumn<bool>("layOutFirst");
    QTest::newRow("streamed") << false;
    QTest::newRow("pages laid out first") << true;
}

void TestPrinterDocument::blockOverSeveralPagesShowsEachPagesNumber()
{
    QFETCH(bool, layOutFirst);

    // One block over several pages, each line naming the page it is printed on.
    QString html;
    // The escaped brackets keep the HTML parser from taking the placeholder for a tag. Since all
    // 150 lines share one block, the number has to change within the block from page to page.
    for (int i = 1; i <= 150; ++i)
        html += QStringLiteral("%1 auf Seite &lt;pageNumber/&gt;<br>").arg(lineText(i));
    PrinterDocument document({block(html), block(QStringLiteral("Ende"))});
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    if (layOutFirst)
        document.layout();
    Pdf pdf(document.PDFDocument());
    QVERIFY(pdf.pageCount() >= 3);

    QList<int> lines;
    // The part between the two numbers may not contain a colon. A match therefore cannot run on
    // past the next "Zeile n:" and pair one line with the page number of another.
    const QRegularExpression line(QStringLiteral("Zeile (\\d+): [^:]* auf Seite (\\d+)"));
    for (int page = 0; page < pdf.pageCount(); ++page) {
        for (auto it = line.globalMatch(pdf.text(page)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QCOMPARE(match.captured(2).toInt(), page + 1);
            lines << match.captured(1).toInt();
        }
    }
    // A line whose placeholder stayed unfilled would not match the pattern, and so would be
    // missing from this list too.
    QCOMPARE(lines, oneTo(150));
}

void TestPrinterDocument::macFontsPrintInLiberationSans()
{
    // Three ways of naming a font: a Mac family with its weight in the name, the old face
    // attribute, and Arial in bold.
    auto item = block(QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Light'\">leicht"
                                     "</span> <font face=\"Lucida Grande\">Lucida</font> "
                                     "<span style=\"font-family: Arial\"><b>Arial</b></span>"));
    PrinterDocument document({item});
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    const QByteArray bytes = document.PDFDocument();
    // The names are looked up in the raw bytes of the PDF, so they cover every font written there,
    // including the footer's.
    QVERIFY(bytes.contains("/BaseFont /LiberationSans"));
    QVERIFY(bytes.contains("/BaseFont /LiberationSans-Bold"));
    QVERIFY(!bytes.contains("DejaVu"));
}

void TestPrinterDocument::itemKeepsItsHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("short, kept as it is") << QStringLiteral("<p>Miete März</p>");
    // The tags and 249 letters make 3 + 249 + 4 = 256 characters. The test also stores the text
    // with "<p>Ende</p>" added, which makes 267, so lengths on and just above 256 are both
    // covered.
    QTest::newRow("at the threshold")
        << QStringLiteral("<p>") + QString(249, QLatin1Char('x')) + QStringLiteral("</p>");
    // The umlauts fit into Latin-1, but the dash and the euro sign do not, so keeping one byte per
    // character would lose them.
    QTest::newRow("long, umlauts")
        << QStringLiteral("<tr><td>Büromaterial für Müller &amp; Söhne – 1.234,56 €</td></tr>")
               .repeated(200);
    QTest::newRow("long, incompressible") << [] {
        QString text;
        // A shift-register generator with a fixed start value gives the same text on every run.
        // The start must not be zero, or every later value would be zero as well.
        quint32 x = 2463534242u;
        for (int i = 0; i < 5000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The remainder runs from 0 to 93, giving the characters 0x21 to 0x7e: printable ASCII
            // without the blank. Some of them are "<" and "&", so the text must come back without
            // having been parsed.
            text += QChar(0x21 + x % 0x5e);
        }
        return text;
    }();
}

// An item's HTML reads back as it was set, however it is kept, and items made one after the
// other or on another thread do not share what they hold.
void TestPrinterDocument::itemKeepsItsHtml()
{
    QFETCH(QString, html);
    PrinterItem item;
    item.setHtml(html);
    // The second item is filled before the first is read back, so a buffer used by both would show
    // up as wrong text in the first.
    PrinterItem other;
    other.setHtml(html + QStringLiteral("<p>Ende</p>"));
    QCOMPARE(item.html(), html);
    QCOMPARE(other.html(), html + QStringLiteral("<p>Ende</p>"));
    QCOMPARE(PrinterItem(item).html(), html);

    // The caller's text kept shared gives way to whatever replaces it later.
    PrinterItem shared;
    shared.setSharedHtml(html);
    QCOMPARE(shared.html(), html);
    QCOMPARE(PrinterItem(shared).html(), html);
    shared.setHtml(html + QStringLiteral("<p>Ende</p>"));
    QCOMPARE(shared.html(), html + QStringLiteral("<p>Ende</p>"));
    // The shared text is set once more so that the attributed string replaces shared HTML, not the
    // item's own HTML from the step before. Afterwards the item holds no HTML and html() is empty.
    shared.setSharedHtml(html);
    shared.setAttributedString(QTextDocumentFragment::fromPlainText(QStringLiteral("Text")));
    QVERIFY(!shared.holdsHtml());
    QCOMPARE(shared.html(), QString());

    QString onThread;
    // The lambda refers to local variables of this function, so the thread has to be finished
    // before onThread is read. The item itself is made, filled and read entirely on the new
    // thread.
    QThread *thread = QThread::create([&] {
        PrinterItem there;
        there.setHtml(html);
        onThread = there.html();
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    QCOMPARE(onThread, html);
}

void TestPrinterDocument::printerDrawsWhatThePdfShows_data()
{
    // A function that makes the items, not the items themselves: the test calls it twice, so the
    // two documents share no item and nothing laid out for one can reach the other.
    QTest::addColumn<std::function<PrinterItems()>>("items");
    // Whether blocks are drawn from the glyph runs kept from laying the pages out.
    QTest::addColumn<bool>("fromRuns");

    // The cell texts are cut to between 20 and 49 characters at most, so neighbouring rows differ
    // in length: row 45 keeps 35.
    QTest::newRow("report rows") << std::function<PrinterItems()>([] {
        return reportRows(150, [](int row) { return lineText(row).left(20 + row % 30); });
    }) << true;
    // Every third row holds its text twice to make it wrap, and the others start with a red word,
    // so row 3 is long and row 4 begins with "Offen".
    QTest::newRow("coloured and wrapped cells") << std::function<PrinterItems()>([] {
        return reportRows(120, [](int row) {
            return row % 3 ? QStringLiteral("<font color=\"#cc0000\">Offen</font> %1").arg(row)
                           : lineText(row) + QStringLiteral(" ") + lineText(row);
        });
    }) << true;
    // The text of a row depends on the page it is printed on, so here no glyph runs are to be
    // recorded.
    QTest::newRow("page number in the rows") << std::function<PrinterItems()>([] {
        return reportRows(160, [](int row) {
            return QStringLiteral("Zeile %1 auf Seite &lt;pageNumber/&gt;").arg(row);
        });
    }) << false;
    // The tall block goes in between rows 30 and 31. It takes several pages itself, yet runs still
    // have to be recorded in this document.
    QTest::newRow("rows around a block over pages") << std::function<PrinterItems()>([] {
        PrinterItems items = reportRows(60, [](int row) { return lineText(row); });
        items.insert(30, block(lines(120)));
        return items;
    }) << true;
}

// The printer path lays the pages out before it draws them, as it needs their count first;
// what it draws then is what the PDF shows, page by page, to the pixel.
void TestPrinterDocument::printerDrawsWhatThePdfShows()
{
    QFETCH(std::function<PrinterItems()>, items);
    QFETCH(bool, fromRuns);

    // Both documents must get the same margins and footer, or their pages could not match to the
    // pixel.
    const auto setUp = [](PrinterDocument &document) {
        document.setTopMargin(40);
        document.setBottomMargin(60);
        document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    };
    PrinterDocument streamed(items());
    setUp(streamed);
    Pdf pdf(streamed.PDFDocument());
    QVERIFY(pdf.pageCount() > 2);

    // The count is read after the PDF has been streamed, so only recordings made while printing
    // are counted.
    const qsizetype recordedBefore = SharedLayout::recordings();
    PrinterDocument printed(items());
    setUp(printed);
    QByteArray bytes;
    {
        // Writer and buffer go out of scope at the end of this block, before the bytes are read as
        // a PDF.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, PrintMetrics::a4PageSize());
        QVERIFY(printed.print(writer));
    }
    // Where fromRuns is false this also demands that not a single recording was added.
    QCOMPARE(SharedLayout::recordings() > recordedBefore, fromRuns);

    Pdf onPrinter(bytes);
    QCOMPARE(onPrinter.pageCount(), pdf.pageCount());
    for (int page = 0; page < pdf.pageCount(); ++page)
        QCOMPARE(onPrinter.text(page), pdf.text(page));
    // Images are compared as well as text, because shading, colours and exact positions do not
    // show in the text layer.
    const QList<QImage> expected = pageImages(pdf);
    const QList<QImage> actual = pageImages(onPrinter);
    for (qsizetype page = 0; page < expected.size(); ++page)
        QVERIFY2(actual.at(page) == expected.at(page), qPrintable(QString::number(page + 1)));

    // Drawn again from the kept pages, laid out anew where the runs were used.
    Pdf again(printed.PDFDocument());
    QCOMPARE(pageImages(again), expected);
}

// The generated main sets up the application object that fonts and text layout need. The moc file
// is included below because the class with Q_OBJECT is defined in this source file, not in a
// header.
QTEST_MAIN(TestPrinterDocument)
#include "tst_printerdocument.moc"
