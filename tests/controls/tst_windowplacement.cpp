/*
 * Checks where popovers and restored windows are placed, and how a stored frame is read from text.
 * Plain rectangles take the place of real screens, so no display is needed and each result is
 * exact to the pixel. The three tests cover fitOnScreen(), restoredFrame() and the pair
 * frameText() and frameFromText(). They connect at one point: unreadable text gives a null
 * rectangle, and restoredFrame() answers that with a centred fallback.
 */
#include "controls/windowplacement.h"

#include <QTest>

using namespace WindowPlacement;

// Popovers beside their anchor and windows back on a screen there is, whatever the anchor's or
// the stored frame's place.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popupOnScreen_data();
    void popupOnScreen();
    void storedFrame_data();
    void storedFrame();
    void frameText_data();
    void frameText();
};

namespace {
const QRect screen(0, 0, 1600, 1000);
}

void TestWindowPlacement::popupOnScreen_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("expected");
    // A 300×400 popover by a 100×20 anchor.
    const QSize popup(300, 400);
    // The popover starts at the anchor's left edge and directly under it: y = 300 + 20 = 320.
    QTest::newRow("room below") << QRect(500, 300, 100, 20) << popup << QRect(500, 320, 300, 400);
    QTest::newRow("top edge") << QRect(500, 0, 100, 20) << popup << QRect(500, 20, 300, 400);
    QTest::newRow("top left corner") << QRect(0, 0, 100, 20) << popup << QRect(0, 20, 300, 400);
    // From x = 1500 it would reach 1800, so it moves left to 1600 - 300 = 1300.
    QTest::newRow("top right corner")
        << QRect(1500, 0, 100, 20) << popup << QRect(1300, 20, 300, 400);
    QTest::newRow("left edge") << QRect(-50, 400, 100, 20) << popup << QRect(0, 420, 300, 400);
    QTest::newRow("right edge") << QRect(1550, 400, 100, 20) << popup << QRect(1300, 420, 300, 400);
    // The info popover's fault: an anchor low on the screen opened it below the screen's edge.
    QTest::newRow("bottom edge: above")
        << QRect(500, 980, 100, 20) << popup << QRect(500, 580, 300, 400);
    // Below the anchor it would start at 980 + 20 = 1000, where the screen ends, so it goes above:
    // 980 - 400 = 580.
    QTest::newRow("bottom left corner")
        << QRect(0, 980, 100, 20) << popup << QRect(0, 580, 300, 400);
    QTest::newRow("bottom right corner")
        << QRect(1550, 980, 100, 20) << popup << QRect(1300, 580, 300, 400);
    // There are 450 pixels both above and below, too few for 600. The popover ends at the screen's
    // bottom, y = 1000 - 600 = 400, and covers the anchor.
    QTest::newRow("neither below nor above: as low as fits")
        << QRect(500, 450, 100, 100) << QSize(300, 600) << QRect(500, 400, 300, 600);
    QTest::newRow("larger than the screen: cut to it")
        << QRect(500, 300, 100, 20) << QSize(2000, 1200) << QRect(0, 0, 1600, 1000);
    // Above this anchor would still be off the screen (2000 - 400 = 1600), so both directions are
    // limited to the screen: 1600 - 300 and 1000 - 400.
    QTest::newRow("anchor off the screen")
        << QRect(3000, 2000, 100, 20) << popup << QRect(1300, 600, 300, 400);
}

void TestWindowPlacement::popupOnScreen()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, wanted);
    QFETCH(QRect, expected);
    const QRect frame = fitOnScreen(wanted, anchor, screen);
    QCOMPARE(frame, expected);
    // As the frame equals the expected one by now, this also catches a row whose expectation lies
    // off the screen.
    QVERIFY(screen.contains(frame));
}

void TestWindowPlacement::storedFrame_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    const QList<QRect> one = {screen};
    const QList<QRect> two = {screen, QRect(1600, 0, 1280, 800)};
    // The small screen's free area: a panel takes its top 24 pixels.
    const QList<QRect> small = {QRect(0, 24, 1024, 676)};
    // A default QSize is invalid (-1 by -1) and here means that there is no minimum.
    const QSize none;
    QTest::newRow("on screen: kept")
        << QRect(100, 80, 900, 600) << one << none << QRect(100, 80, 900, 600);
    QTest::newRow("on the second screen: kept")
        << QRect(1700, 50, 900, 600) << two << none << QRect(1700, 50, 900, 600);
    // The size is kept and only the place is new: (1600 - 900) / 2 = 350 and (1000 - 600) / 2 =
    // 200.
    QTest::newRow("second screen gone: centred")
        << QRect(1700, 50, 900, 600) << one << none << QRect(350, 200, 900, 600);
    QTest::newRow("x = 5000: centred")
        << QRect(5000, 80, 900, 600) << one << none << QRect(350, 200, 900, 600);
    QTest::newRow("title bar above the screen: centred")
        << QRect(100, -500, 900, 600) << one << none << QRect(350, 200, 900, 600);
    // The top left corner is still on the screen, so the window is shifted, not centred: x = 1600
    // - 900 = 700, and y stays.
    QTest::newRow("mostly off the right edge: pulled in")
        << QRect(1400, 100, 900, 600) << one << none << QRect(700, 100, 900, 600);
    QTest::newRow("bottom below the screen: pulled up")
        << QRect(100, 700, 900, 600) << one << none << QRect(100, 400, 900, 600);
    // A window that has to be cut keeps 20 pixels free on each side: 1600 - 40 = 1560 and 1000 -
    // 40 = 960.
    QTest::newRow("larger than the screen: centred, cut")
        << QRect(0, 0, 3000, 2000) << one << none << QRect(20, 20, 1560, 960);
    QTest::newRow("garbage size: centred, cut")
        << QRect(-90000, -90000, 99999, 99999) << one << none << QRect(20, 20, 1560, 960);
    // The size is the 1100×700 fallback that storedFrame() passes in.
    QTest::newRow("nothing stored: fallback centred")
        << QRect() << one << none << QRect(250, 150, 1100, 700);
    // Left at 1600×1000, started at 1024×700: in the free area below the panel, title bar and all.
    QTest::newRow("main window from the larger screen")
        << QRect(250, 127, 1100, 746) << small << none << QRect(20, 44, 984, 636);
    // The free area ends at x = 1024 and y = 24 + 676 = 700, which gives 1024 - 600 = 424 and 700
    // - 500 = 200.
    QTest::newRow("window that fits the smaller screen: kept, pulled in")
        << QRect(600, 300, 600, 500) << small << none << QRect(424, 200, 600, 500);
    // Centring counts from the free area's top, not from 0: y = 24 + (676 - 400) / 2 = 162.
    QTest::newRow("title bar under the panel: centred below it")
        << QRect(100, 0, 600, 400) << small << none << QRect(212, 162, 600, 400);
    // The minimum outranks the screen, so the window hangs over at the right and bottom while its
    // title bar stays reachable.
    QTest::newRow("screen below the minimum: title bar in its corner")
        << QRect(100, 80, 900, 600) << small << QSize(1100, 760) << QRect(0, 24, 1100, 760);
    // The usual cut to 1560 would break the minimum width, so 1580 is used and the side margins
    // shrink to 10. The height is cut to 960 as before.
    QTest::newRow("larger than the screen, minimum between")
        << QRect(0, 0, 3000, 2000) << one << QSize(1580, 500) << QRect(10, 20, 1580, 960);
}

void TestWindowPlacement::storedFrame()
{
    QFETCH(QRect, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    const QRect frame = restoredFrame(stored, screens, screens.first(), QSize(1100, 700), minimum);
    QCOMPARE(frame, expected);
    bool titleOnScreen = false;
    bool onScreen = false;
    for (const QRect &area : screens) {
        // One area must hold the whole frame; a window spread over two screens does not count.
        onScreen = onScreen || area.contains(frame);
        titleOnScreen = titleOnScreen || area.contains(frame.topLeft());
    }
    // Wholly in a free area unless the window cannot be made that small.
    QVERIFY(titleOnScreen);
    // boundedTo() takes the smaller width and height, so equality means the minimum fits the first
    // screen. 1580×500 on 1600×1000 is therefore checked, 1100×760 on 1024×676 is not.
    if (!minimum.isValid() || minimum.boundedTo(screens.first().size()) == minimum)
        QVERIFY(onScreen);
}

void TestWindowPlacement::frameText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    // Writes and reads back a frame; a negative position is valid, a negative size is not. The
    // qualifier is needed because the test function of the same name hides the free one.
    QTest::newRow("stored") << WindowPlacement::frameText(QRect(-20, 40, 800, 600)) << QRect(-20, 40, 800, 600);
    QTest::newRow("empty") << QString() << QRect();
    QTest::newRow("words") << QStringLiteral("links oben groß") << QRect();
    QTest::newRow("three numbers") << QStringLiteral("1 2 3") << QRect();
    QTest::newRow("zero size") << QStringLiteral("10 10 0 500") << QRect();
    QTest::newRow("negative size") << QStringLiteral("10 10 -800 500") << QRect();
    QTest::newRow("absurd size") << QStringLiteral("0 0 99999999 500") << QRect();
    // One bad number rejects the whole text instead of being cut to 800.
    QTest::newRow("decimal comma") << QStringLiteral("10 10 800,5 500") << QRect();
}

void TestWindowPlacement::frameText()
{
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QCOMPARE(frameFromText(text), expected);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
