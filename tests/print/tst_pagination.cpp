// Pagination: how blocks are stacked on pages, when a block moves to the next page, page
// breaks, the footer copy, and blocks taller than a page.

#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printerpage.h"
#include "print/printertextview.h"
#include "printtestsupport.h"

#include <QTest>

using namespace PrintTest;

namespace {

// Lays out small lists of items and checks the views that end up on each page. Expected positions
// come from blockHeight(), which measures an item in a view of its own, so the tests hold whatever
// fonts are installed. Most tests set the page margins, call layout() and then read pages(), which
// must come in that order; one fills single pages by hand and one reads the finished PDF back.
// Items are shared pointers, so a test can also see what layout did to the caller's own records.
constexpr qreal kPageHeight = 842;
constexpr qreal kPageWidth = 595;

// Tests fill this by position, so the order of the fields matters: {30, 50, 12, 7, 4, 3} means
// left 30, right 50, top 12, bottom 7, horizontal inset 4 and vertical inset 3. Fields left out
// are zero.
struct Margins
{
    double left = 0, right = 0, top = 0, bottom = 0, hInset = 0, vInset = 0;
};

PrinterItemPtr item(const QString &html, const Margins &m = {})
{
    auto result = htmlItem(html);
    result->setLeftMargin(m.left);
    result->setRightMargin(m.right);
    result->setTopMargin(m.top);
    result->setBottomMargin(m.bottom);
    result->setHorizontalInset(m.hInset);
    result->setVerticalInset(m.vInset);
    return result;
}

// The height a block of this item takes on a page.
qreal blockHeight(const PrinterItem &item)
{
    // The width must be the one the block gets on the page, since it decides where lines wrap:
    // margins of 40 and 40 leave 595 - 80 = 515.
    PrinterTextView view(QRectF(0, 0, kPageWidth - item.leftMargin() - item.rightMargin(), 200));
    view.setTextContainerInset(QSizeF(item.horizontalInset(), item.verticalInset()));
    view.setAttributedString(item.attributedString());
    // The bottom margin is part of the block's height, while the top margin is not and has to be
    // added by the caller. A bottom margin of -6 with a vertical inset of 3 cancels out, leaving
    // just the height of the text.
    return view.usedHeight() + item.bottomMargin() + 2 * item.verticalInset();
}

// Takes every subview of the page, so a footer copy would be counted as a block; the test that
// uses this sets no footer.
QList<QRectF> blockFrames(const PrinterPage &page)
{
    QList<QRectF> frames;
    for (const auto &view : page.view()->subviews())
        frames << view->frame();
    return frames;
}

// Reads the pages as they stand and starts no layout itself, so layout() must have run before.
QList<QStringList> pageTexts(const PrinterDocument &document, int skip = 0)
{
    QList<QStringList> pages;
    for (const auto &page : document.pages())
        pages << blockTexts(*page, skip);
    return pages;
}

} // namespace

// A slot ending in _data supplies the rows for the slot named without it; renaming one means
// renaming the other.
class TestPagination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stacking_data();
    void stacking();
    void blockAtTheBottomMargin_data();
    void blockAtTheBottomMargin();
    void pageBreakFlag_data();
    void pageBreakFlag();
    void emptyListGivesNoPage();
    void footerSitsOnTheBottomEdgeOfEveryPage();
    void remainingItemsStartWithTheOneThatDidNotFit();
    void sameRecordTwiceStillEnds();
    void blockTallerThanAPage_data();
    void blockTallerThanAPage();
    void tableHeadingKeepsItsFigures_data();
    void tableHeadingKeepsItsFigures();
};

void TestPagination::stacking_data()
{
    QTest::addColumn<Margins>("margins");
    QTest::addColumn<double>("pageTop");
    QTest::newRow("no margins") << Margins{} << 0.0;
    QTest::newRow("margins and insets") << Margins{30, 50, 12, 7, 4, 3} << 40.0;
    // Each block ends 6 points higher than its text and insets need, so the next one starts inside
    // it.
    QTest::newRow("negative bottom margin") << Margins{40, 40, 0, -6, 0, 3} << 40.0;
    // The first block starts at 60 - 20 = 40, above the page's top margin. Each later one moves up
    // by 20 as well, into the 20 points that the bottom margin added to the block before it.
    QTest::newRow("negative top margin") << Margins{40, 40, -20, 20, 0, 3} << 60.0;
}

void TestPagination::stacking()
{
    QFETCH(Margins, margins);
    QFETCH(double, pageTop);

    const PrinterItems items{item(lines(1), margins), item(lines(3), margins),
                             item(QStringLiteral("<table border=1><tr><td>a</td><td>b<br>c</td>"
                                                 "</tr></table>"),
                                  margins)};
    PrinterDocument document(items);
    document.setTopMargin(pageTop);
    document.layout();
    // Must hold before first() is called below, which needs a page to be there.
    QCOMPARE(document.pages().size(), 1);

    const QList<QRectF> frames = blockFrames(*document.pages().first());
    QCOMPARE(frames.size(), items.size());
    qreal y = pageTop;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // The top margin moves the frame down without making it taller; the bottom margin is
        // already inside blockHeight(). With a page top of 40 and a top margin of 12 the first
        // frame starts at 52.
        const QRectF expected(margins.left, y + margins.top,
                              kPageWidth - margins.left - margins.right, blockHeight(*items[i]));
        QCOMPARE(frames[i], expected);
        // An empty text would give the same height in the view and in blockHeight(), and the
        // comparison above would pass without proving anything.
        QVERIFY(frames[i].height() > 2 * margins.vInset + margins.bottom); // real text in it
        // The next block is measured from the lower edge of this frame, with no further gap
        // between them.
        y = expected.bottom();
    }
    // Three lines must be taller than one, which shows that the heights follow the text.
    QVERIFY(frames[1].height() > frames[0].height());
}

void TestPagination::blockAtTheBottomMargin_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<QList<QStringList>>("expected");
    // Two blocks fill the page to the bottom margin exactly; a third, small one follows.
    QTest::newRow("ends exactly at the limit")
        << 0.0
        << QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("c")}};
    // Half a point lower, B moves, and c goes with it although it would fit in B's place.
    QTest::newRow("half a point below")
        << 0.5
        << QList<QStringList>{{QStringLiteral("A")}, {QStringLiteral("B"), QStringLiteral("c")}};
}

void TestPagination::blockAtTheBottomMargin()
{
    QFETCH(double, lower);
    QFETCH(QList<QStringList>, expected);

    const Margins margins{40, 40, 10, 5, 0, 2};
    auto a = item(QStringLiteral("<h1>A</h1>"), margins);
    auto b = item(QStringLiteral("<h1>B</h1>"), margins);
    auto c = item(QStringLiteral("<small>c</small>"));
    const qreal height = blockHeight(*a);
    // The bottom margin below counts one height twice, so A and B must be equally tall; c must be
    // smaller, or it would not show that a later block stays behind B.
    QCOMPARE(blockHeight(*b), height);
    QVERIFY(blockHeight(*c) < height);

    PrinterDocument document({a, b, c});
    const qreal top = 40;
    document.setTopMargin(top);
    // Places the limit from the measured height. With a height of 50, A and B end at 40 + 2 * 60 =
    // 160, so the bottom margin is 842 - 160 = 682 and B just fits. With 0.5 added the limit rises
    // to 159.5 and B has to move.
    document.setBottomMargin(kPageHeight - (top + 2 * (margins.top + height)) + lower);
    document.layout();

    QList<QStringList> texts = pageTexts(document);
    // Blanks and line ends around a block's text do not matter here, only which page it is on.
    for (QStringList &page : texts) {
        for (QString &text : page)
            text = text.trimmed();
    }
    QCOMPARE(texts, expected);
}

void TestPagination::pageBreakFlag_data()
{
    QTest::addColumn<int>("flagged");
    QTest::addColumn<QList<int>>("blocksPerPage");
    // The break is obeyed even with nothing placed yet, so page one holds no block and all three
    // follow on page two.
    QTest::newRow("first item: empty first page") << 0 << QList<int>{0, 3};
    QTest::newRow("middle item ends the page early") << 1 << QList<int>{1, 2};
    QTest::newRow("last item") << 2 << QList<int>{2, 1};
}

void TestPagination::pageBreakFlag()
{
    QFETCH(int, flagged);
    QFETCH(QList<int>, blocksPerPage);

    const PrinterItems items{item(QStringLiteral("eins")), item(QStringLiteral("zwei")),
                             item(QStringLiteral("drei"))};
    items[flagged]->setPageBreakBefore(true);
    PrinterDocument document(items);
    document.setFooterView(footerView(QStringLiteral("Fuß"), QRectF(0, 0, 100, 20)));
    document.layout();

    QList<int> counts;
    for (const auto &page : document.pages()) {
        const auto &subviews = page->view()->subviews();
        QVERIFY(!subviews.empty()); // the footer copy, on an otherwise empty page too
        // One subview is the footer copy; the rest are blocks.
        counts << int(subviews.size()) - 1;
    }
    QCOMPARE(counts, blocksPerPage);
    // Layout uses the flag up on the caller's own records. The next page starts with the flagged
    // item, so a flag still set would end that page at once too. Whoever lays out the same items
    // again has to set it anew.
    for (const auto &record : items)
        QVERIFY(!record->pageBreakBefore());
}

// Without items there is no page for the footer to sit on, and the PDF comes out as an empty byte
// array rather than as a blank page.
void TestPagination::emptyListGivesNoPage()
{
    PrinterDocument document({});
    document.setFooterView(
        footerView(QStringLiteral("Seite <pageNumber/>"), QRectF(0, 0, 100, 20)));
    document.layout();
    QVERIFY(document.pages().isEmpty());
    QVERIFY(document.PDFDocument().isEmpty());
}

void TestPagination::footerSitsOnTheBottomEdgeOfEveryPage()
{
    const PrinterItems items{item(QStringLiteral("eins")), item(QStringLiteral("zwei"))};
    items[1]->setPageBreakBefore(true);
    PrinterDocument document(items);
    auto footer =
        footerView(QStringLiteral("Seite <pageNumber/> von <pageCount/>"), QRectF(40, 7, 584, 40));
    document.setFooterView(footer);
    document.layout();
    QCOMPARE(document.pages().size(), 2);

    for (int i = 0; i < 2; ++i) {
        const auto &subviews = document.pages()[i]->view()->subviews();
        // The footer copy is the first subview, ahead of the blocks. Subviews are held as a base
        // type, so the cast is needed to get at the text, and it gives null for other kinds of
        // view.
        auto *copy = dynamic_cast<const PrinterTextView *>(subviews.front().get());
        QVERIFY(copy);
        // Left edge, width and height are taken from the caller's view, but its y of 7 is ignored:
        // the copy starts at 842 - 40 = 802.
        QCOMPARE(copy->frame(), QRectF(40, kPageHeight - 40, 584, 40));
        QCOMPARE(copy->string(), QStringLiteral("Seite %1 von 2").arg(i + 1));
    }
    // Each page substitutes in a copy of its own; the caller's view keeps its placeholders.
    QCOMPARE(footer->string(), QStringLiteral("Seite <pageNumber/> von <pageCount/>"));
    QCOMPARE(footer->frame(), QRectF(40, 7, 584, 40));
}

// Fills pages directly, without layout(), to check what one page hands on to the next.
void TestPagination::remainingItemsStartWithTheOneThatDidNotFit()
{
    const Margins margins{0, 0, 0, 0, 0, 0};
    PrinterItems items;
    for (int i = 0; i < 4; ++i)
        items << item(QStringLiteral("<h1>%1</h1>").arg(i), margins);
    const qreal height = blockHeight(*items[0]);

    PrinterDocument document(items);
    PrinterPage page(document.pageSize());
    // Leaves room for two and a half blocks, so two fit and the third does not, with half a block
    // to spare for rounding.
    page.setBottomMargin(kPageHeight - 2.5 * height);
    const PrinterItems remaining = page.fillWithItems(items, document);
    // The pointers are compared, so the rest must be the same records in the same order, not
    // copies with equal text.
    QCOMPARE(remaining, items.mid(2));
    QCOMPARE(blockTexts(page, 0).size(), 2);

    PrinterPage last(document.pageSize());
    // An empty list means that everything was placed.
    QCOMPARE(last.fillWithItems(remaining, document), PrinterItems{});
}

void TestPagination::sameRecordTwiceStillEnds()
{
    // A record listed twice: the second copy that does not fit must not send the page back to
    // the first one.
    const Margins margins{};
    auto a = item(QStringLiteral("<h1>A</h1>"), margins);
    auto b = item(QStringLiteral("<h1>B</h1>"), margins);
    PrinterDocument document({a, b, a});
    // Room for two and a half blocks again: A and B fill page one and the second A moves on. If
    // the rest were found by looking up the record, the search would hit the first A and the
    // layout would start over without end.
    document.setBottomMargin(kPageHeight - 2.5 * blockHeight(*a));
    document.layout();
    QCOMPARE(pageTexts(document).size(), 2);
    // Page two holds the second A alone; B must not be printed again.
    QCOMPARE(pageTexts(document)[1].size(), 1);
}

void TestPagination::blockTallerThanAPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("pageTop");
    QTest::addColumn<double>("pageBottom");
    QTest::addColumn<bool>("clean"); // cut between lines, not through one

    QTest::newRow("long paragraph") << lines(200) << 40.0 << 60.0 << true;
    QString table = QStringLiteral("<table border=1>");
    for (int i = 1; i <= 120; ++i)
        table += QStringLiteral("<tr><td>Zeile %1</td><td>Betrag<br>%1,00</td></tr>").arg(i);
    table += QStringLiteral("</table>");
    QTest::newRow("long table") << table << 40.0 << 60.0 << true;
    // A single line at 1100pt is higher than the 842 points of the page, so there is no gap
    // between lines to cut at and the cut has to go through it.
    QTest::newRow("one line taller than a page")
        << QStringLiteral("<span style=\"font-size: 1100pt\">W</span>") << 40.0 << 60.0 << false;
    // The margins add up to 900 on a page of 842: the limit lies at 442, above the page's top at
    // 500. The layout must still move forward and end.
    QTest::newRow("margins leave no room") << lines(70) << 500.0 << 400.0 << false;
}

void TestPagination::blockTallerThanAPage()
{
    QFETCH(QString, html);
    QFETCH(double, pageTop);
    QFETCH(double, pageBottom);
    QFETCH(bool, clean);

    const Margins margins{40, 40, 20, 10, 2, 3};
    auto before = item(QStringLiteral("davor"), margins);
    auto tall = item(html, margins);
    auto after = item(QStringLiteral("danach"), margins);
    const qreal height = blockHeight(*tall);
    // Makes sure the block cannot fit on a page of its own. With margins of 40 and 60 and a top
    // margin of 20 the room is 842 - 120 = 722; a shorter block would simply move and never be
    // split.
    QVERIFY(height > kPageHeight - pageTop - pageBottom - margins.top);

    PrinterDocument document({before, tall, after});
    document.setTopMargin(pageTop);
    document.setBottomMargin(pageBottom);
    document.layout();

    const auto pages = document.pages();
    QVERIFY(pages.size() >= 2);
    // Allows one page for each 100 points of the block and two more: a block of 3000 may take up
    // to 32 pages.
    QVERIFY(pages.size() <= 2 + int(height / 100)); // bounded, no runaway
    // The tall block does not start in the space left under the first one, but on a page of its
    // own.
    QCOMPARE(blockTexts(*pages.first(), 0), QStringList{QStringLiteral("davor")});
    QCOMPARE(blockTexts(*pages.last(), 0).last(), QStringLiteral("danach"));

    // The slices of the tall block follow each other without gap or overlap.
    qreal shown = 0;
    // Starts at the second page, because the check above showed that the first holds no slice.
    for (qsizetype p = 1; p < pages.size(); ++p) {
        for (const auto &view : pages[p]->view()->subviews()) {
            auto *slice = dynamic_cast<const PrinterTextView *>(view.get());
            if (!slice || slice->string() == QStringLiteral("danach"))
                continue;
            // Each slice begins at the sum of the heights before it: after slices of 700 and 650
            // the third must start at 1350.
            QCOMPARE(slice->contentOffset(), shown);
            shown += slice->frame().height();
            const qreal limit = kPageHeight - pageBottom;
            // The limit can only be kept where there is room. With margins of 500 and 400 it is
            // 442 - 520 = -78, so the check is left out.
            if (limit - (pageTop + margins.top) >= 1)
                QVERIFY(slice->frame().bottom() <= limit);
            if (clean && slice->frame().bottom() < limit - 1e-9) {
                // Ended early: the cut lies between lines.
                QCOMPARE(slice->breakBefore(shown, shown - slice->frame().height()), shown);
            }
        }
    }
    // The slices together show the whole block, including its insets and bottom margin; the small
    // tolerance covers the rounding of many additions.
    QVERIFY(qAbs(shown - height) < 1e-6);
    // The caller's record is not changed by splitting.
    QCOMPARE(tall->splitOffset(), 0.0);
    // A continued slice has to start at another offset, but that must not be left behind in the
    // caller's record, or its next layout would start in the middle of the text.
    QCOMPARE(tall->topMargin(), margins.top);
}

void TestPagination::tableHeadingKeepsItsFigures_data()
{
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<int>("rows");
    // Lines enough before the table that some cut meets it at each of its rows.
    for (int before = 44; before <= 60; ++before) {
        // Seventeen line counts with two table sizes make 34 rows. The number of table rows
        // includes the heading, so 2 means one row of figures and 6 means five.
        QTest::addRow("%d Zeilen, Tabelle mit 2 Zeilen", before) << before << 2;
        QTest::addRow("%d Zeilen, Tabelle mit 6 Zeilen", before) << before << 6;
    }
}

// A block taller than a page is never cut under a table's heading row: a table of a heading
// and one row of figures stays whole, a longer one keeps its heading with the first row.
void TestPagination::tableHeadingKeepsItsFigures()
{
    QFETCH(int, linesBefore);
    QFETCH(int, rows);
    QString html = lines(linesBefore) + QStringLiteral("<table width=\"400\"><tr><td>Kopfzeile "
                                                       "Saldo<br>mit Steuern</td><td>Saldo<br>"
                                                       "ohne Steuern</td></tr>");
    // Starts at 1 because the heading is already the first row: with 2 rows the loop runs once and
    // adds only Betrag1.
    for (int row = 1; row < rows; ++row) {
        html += QStringLiteral("<tr><td>Betrag%1 1.710.846,83</td><td>1.641.938,62</td></tr>")
                    .arg(row);
    }
    // The lines after the table keep it from being the end of the block, so a cut may also fall
    // just below it.
    html += QStringLiteral("</table>") + lines(30, QStringLiteral("Danach"));
    auto tall = item(html, Margins{40, 40, 0, 0, 0, 0});
    PrinterDocument document({tall});
    document.setTopMargin(40);
    document.setBottomMargin(60);
    // This reads one text per page from the PDF, unlike the function of the same name above. The
    // PDF is made without calling layout() first.
    const QStringList pages = pageTexts(document.PDFDocument());
    // With a single page there would be no cut, and the checks below would pass without testing
    // one.
    QVERIFY(pages.size() >= 2);
    int headings = 0;
    for (const QString &page : pages) {
        if (!page.contains(QStringLiteral("Kopfzeile")))
            continue;
        ++headings;
        // On failure the end of the page is shown, where a heading cut off from its figures would
        // stand.
        QVERIFY2(page.contains(QStringLiteral("Betrag1 ")), qPrintable(page.right(200)));
        if (rows == 2)
            QVERIFY(page.contains(QStringLiteral("1.641.938,62")));
    }
    // The heading is printed once: it is neither lost at a cut nor repeated on the next page.
    QCOMPARE(headings, 1);
}

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
