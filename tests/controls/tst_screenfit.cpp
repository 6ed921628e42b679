/*
 * Checks the geometry helpers of ScreenFit with plain rectangles and numbers, so no window is
 * opened. Most tests are tables of cases: a data function lists input and expected result, and the
 * function of the same name calls the helper and also checks a rule that holds for its whole
 * table, such as the result lying within the free area. The frame test chains two helpers, since
 * the area innerArea() returns is what keptInside() is then given.
 */
#include "controls/screenfit.h"

#include <QTest>

#include <numeric>

using namespace ScreenFit;

// Windows within their screen's free area, sheets over their parent, and the columns of a table
// that give way in their order.
class TestScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptOnScreen_data();
    void keptOnScreen();
    void sheetOverItsParent_data();
    void sheetOverItsParent();
    void frameTakenOff();
    void columnsGiveWay_data();
    void columnsGiveWay();
};

namespace {
// Far edges are reckoned as x + width, one more than QRect::right(): 1024 for this screen and 1024
// + 1600 = 2624 for the large one.
const QRect small(0, 0, 1024, 700);
// A second screen right of the small one, its top bar taking 30 points.
const QRect large(1024, 30, 1600, 970);
} // namespace

void TestScreenFit::keptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits: kept") << QRect(100, 50, 600, 400) << small << QRect(100, 50, 600, 400);
    // The right edge would be at 700 + 600 = 1300, which is 276 too far, so x becomes 424 and the
    // size stays.
    QTest::newRow("off the right: moved left")
        << QRect(700, 50, 600, 400) << small << QRect(424, 50, 600, 400);
    QTest::newRow("off the bottom: moved up")
        << QRect(100, 500, 600, 400) << small << QRect(100, 300, 600, 400);
    QTest::newRow("off right and bottom, wider and taller: cut")
        << QRect(300, 200, 1449, 760) << small << QRect(0, 0, 1024, 700);
    // The axes are handled apart: the height is cut to 700 and y goes to 0, while 200 + 640 = 840
    // fits and x stays.
    QTest::newRow("taller only: cut, left kept")
        << QRect(200, 100, 640, 760) << small << QRect(200, 0, 640, 700);
    QTest::newRow("above and left of the screen: moved in")
        << QRect(-80, -40, 600, 400) << small << QRect(0, 0, 600, 400);
    // The limit is the screen's far edge, not its width: 2624 - 600 = 2024.
    QTest::newRow("second screen: off its right")
        << QRect(2400, 300, 600, 400) << large << QRect(2024, 300, 600, 400);
    QTest::newRow("second screen: under its top bar")
        << QRect(1200, 0, 600, 400) << large << QRect(1200, 30, 600, 400);
    QTest::newRow("no screen: as it was")
        << QRect(700, 500, 600, 400) << QRect() << QRect(700, 500, 600, 400);
}

void TestScreenFit::keptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect kept = keptInside(frame, available);
    QCOMPARE(kept, expected);
    // An empty rectangle contains nothing, so the case without a screen is left out.
    if (!available.isEmpty())
        QVERIFY(available.contains(kept));
}

// The expected frames keep 20 points free at the screen's edges. In the first case 760 is cut to
// 700 - 40 = 660 and y is 20, while x is (1024 - 640) / 2 = 192.
void TestScreenFit::sheetOverItsParent_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("parent");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // The export sheet's 640×760 over the main window's first frame.
    QTest::newRow("taller than the small screen: cut, centred over the parent")
        << QSize(640, 760) << QRect(0, 0, 1024, 700) << small << QRect(192, 20, 640, 660);
    QTest::newRow("large screen: whole, centred over the parent")
        << QSize(640, 760) << QRect(1274, 150, 1100, 700) << large << QRect(1504, 120, 640, 760);
    // Centred, x would be 2450 - 320 = 2130; the margin allows at most 2624 - 20 - 640 = 1964.
    QTest::newRow("parent near the right edge: pushed in")
        << QSize(640, 500) << QRect(2300, 200, 300, 300) << large << QRect(1964, 100, 640, 500);
    QTest::newRow("parent partly off the top: pushed down")
        << QSize(400, 300) << QRect(100, -300, 400, 400) << small << QRect(100, 20, 400, 300);
    QTest::newRow("no parent: centred on the screen")
        << QSize(640, 500) << QRect() << small << QRect(192, 100, 640, 500);
}

void TestScreenFit::sheetOverItsParent()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, parent);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect frame = centredOver(wanted, parent, available);
    QCOMPARE(frame, expected);
    QVERIFY(available.contains(frame));
}

void TestScreenFit::frameTakenOff()
{
    // A title bar of 25 points and a border of 1 around the inner rectangle.
    const QRect inner(101, 125, 600, 400);
    const QRect outer(100, 100, 602, 426);
    const QRect area = innerArea(small, inner, outer);
    // The frame takes 1 on the left, right and bottom and 25 on top: 1024 - 2 = 1022 wide and 700
    // - 26 = 674 high.
    QCOMPARE(area, QRect(1, 25, 1022, 674));
    // An inner rectangle kept in that area leaves the whole frame on the screen.
    const QRect kept = keptInside(QRect(900, 600, 600, 400), area);
    // kept starts at (423, 299); with the frame added back it ends exactly at 1024 and 700.
    QVERIFY(small.contains(kept.adjusted(-1, -25, 1, 1)));
    QCOMPARE(innerArea(QRect(), inner, outer), QRect());
}

void TestScreenFit::columnsGiveWay_data()
{
    // Buttons, date, receipt, title, category, account, amount, tax mark: the title stretches,
    // and gives way first, then category, account and receipt, each down to 30, then to 0.
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> wanted = {52, 90, 100, 160, 100, 60, 110, 60};
    const int sum = std::accumulate(wanted.cbegin(), wanted.cend(), 0); // 732
    QTest::newRow("room to spare: the title takes it")
        << 1000 << QList<int>{52, 90, 100, 428, 100, 60, 110, 60};
    QTest::newRow("exactly the room") << sum << wanted;
    QTest::newRow("the title gives way")
        << sum - 100 << QList<int>{52, 90, 100, 60, 100, 60, 110, 60};
    // Of the 150 missing, the title gives 160 - 30 = 130 and the category the other 20.
    QTest::newRow("the title down to its floor, then the category")
        << sum - 150 << QList<int>{52, 90, 100, 30, 80, 60, 110, 60};
    // Title and category give 130 + 70, the account 30, and the receipt the last 20.
    QTest::newRow("then the account, then the receipt")
        << sum - 250 << QList<int>{52, 90, 80, 30, 30, 30, 110, 60};
    QTest::newRow("all at their floor") << 432 << QList<int>{52, 90, 30, 30, 30, 30, 110, 60};
    // The floors need 432, so 32 are missing: the title gives its remaining 30 and the category 2.
    QTest::newRow("below the floors: the title goes, then the category")
        << 400 << QList<int>{52, 90, 30, 0, 28, 30, 110, 60};
    QTest::newRow("all gone: date, amount and tax mark whole, the table scrolls")
        << 300 << QList<int>{52, 90, 0, 0, 0, 0, 110, 60};
}

void TestScreenFit::columnsGiveWay()
{
    QFETCH(int, available);
    QFETCH(QList<int>, expected);
    // Must stay the same list as in columnsGiveWay_data(), whose expected widths are worked out
    // from it.
    const QList<int> wanted = {52, 90, 100, 160, 100, 60, 110, 60};
    const QList<int> widths = columnWidths(wanted, 3, {3, 4, 5, 2}, available, 30);
    QCOMPARE(widths, expected);
    const int sum = std::accumulate(widths.cbegin(), widths.cend(), 0);
    // The widths fill the room exactly until the four yielding columns are at 0; the other four
    // then still need 312.
    QCOMPARE(sum, std::max(available, 52 + 90 + 110 + 60));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
