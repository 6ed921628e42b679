/*
 * Puts the window and split view controls on screen and measures them: where a dragged divider
 * stops, the colour of single pixels, and where accessory views, bottom bars and centred windows
 * lie. Each test function builds its own widgets on the stack, so no state passes from one to the
 * next. The data functions supply rows of input and expected figures, which their partners fetch
 * by column name. Geometry that depends on a finished layout is read after the window is exposed.
 */
#include "controls/qxbigbottombarwindow.h"
#include "controls/qxcustombuttonwindow.h"
#include "controls/qxregularbottombarwindow.h"
#include "controls/qxsmallbottombarwindow.h"
#include "controls/qxsplitview.h"
#include "controls/qxsplitviewcontroller.h"
#include "controls/windowaccessoryview.h"
#include "controls/windowgeometry.h"
#include "controls/windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window filled by a split view of two empty panes.
struct SplitWindow
{
    // The split view is made without a parent; adding it to the layout hands it to `window`, which
    // deletes it together with the panes.
    SplitWindow(Qt::Orientation orientation, const QSize &size)
        : split(new QXSplitView(orientation))
    {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the split view starts at the window's origin, so divider positions and
        // window pixels share one scale.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(split);
        split->addWidget(new QWidget);
        split->addWidget(new QWidget);
        window.resize(size);
        window.show();
    }

    // The first pane starts at 0, so its width, or its height when stacked, is where the divider
    // stands.
    int position() const { return split->sizes().first(); }

    // Drags the divider so that it would stand at `target` if nothing held it.
    void drag(int target)
    {
        // QSplitter keeps a hidden handle 0 before the first pane; the one between the two panes
        // is 1.
        QSplitterHandle *handle = split->handle(1);
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->contentsRect().topLeft());
        // Only the coordinate along the split moves the divider; the 10 across it is arbitrary.
        const QPoint inSplit =
            split->orientation() == Qt::Horizontal ? QPoint(target, 10) : QPoint(10, target);
        const QPoint global = split->mapToGlobal(inSplit);
        const QPoint local = handle->mapFromGlobal(global);
        // A splitter handle follows a move only while the left button is among those held, hence
        // LeftButton as the state. The button that caused the event is NoButton, as for any move.
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, local);
    }

    QWidget window;
    QXSplitView *split;
};

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dividerLimits_data();
    void dividerLimits();
    void dividerIsGrey();
    void accessoryViewInMenuBarCorner();
    void accessoryViewInStrip();
    void customButtonWindowIsWhite();
    void bottomBars_data();
    void bottomBars();
    void centredWhenFirstShown();
};

void TestWindows::dividerLimits_data()
{
    // The role decides which setup the controller gets, the target goes to drag(), and the
    // expected value is the size of the first pane afterwards.
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("expected");

    // Side by side in a window 900 wide: both limits are 184 (crossed by a point: the minimum).
    QTest::newRow("vertical, dragged right") << "vertical" << 500 << 184;
    // 500 lies above the limit and 20 below it, yet both end at 184, so the divider cannot be
    // moved at all at this width.
    QTest::newRow("vertical, dragged left") << "vertical" << 20 << 184;
    // Stacked in a window 600 high: the splitter's range 0 to 595 (less its 5-point grip) gives
    // 135 to 412.
    QTest::newRow("horizontal, too high") << "horizontal" << 40 << 135;
    QTest::newRow("horizontal, too low") << "horizontal" << 550 << 412;
    QTest::newRow("horizontal, within") << "horizontal" << 300 << 300;
    // Same stacked window as the rows above, but the controller is told of no split view: 40 stays
    // 40 instead of becoming 135.
    QTest::newRow("another split view") << "other" << 40 << 40;
}

void TestWindows::dividerLimits()
{
    QFETCH(QString, role);
    QFETCH(int, target);
    QFETCH(int, expected);
    // The role names the direction of the divider line, Qt the direction in which the panes follow
    // each other: a vertical divider needs Qt::Horizontal.
    const bool vertical = role == QLatin1String("vertical");
    SplitWindow w(vertical ? Qt::Horizontal : Qt::Vertical, QSize(900, 600));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QXSplitViewController controller;
    if (vertical)
        controller.setSimpleVerticalSplitView(w.split);
    else if (role == QLatin1String("horizontal"))
        controller.setSimpleHorizontalSplitView(w.split);
    w.split->setController(&controller);
    w.drag(target);
    QCOMPARE(w.position(), expected);
}

void TestWindows::dividerIsGrey()
{
    SplitWindow w(Qt::Horizontal, QSize(400, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // 150 and 249 leave one of the 400 pixels for the divider. The first pane fills columns 0 to
    // 149, so the line is column 150.
    w.split->setSizes({150, 249});
    const QImage image = w.window.grab().toImage();
    QCOMPARE(image.pixelColor(150, 100), QColor(179, 179, 179));
    QVERIFY(image.pixelColor(148, 100) != QColor(179, 179, 179)); // one line, not a bar
}

void TestWindows::accessoryViewInMenuBarCorner()
{
    QMainWindow window;
    // With a menu in the bar the views go to its corners; accessoryViewInStrip() covers a window
    // without menus.
    window.menuBar()->addMenu(QStringLiteral("Datei"));
    window.resize(800, 500);
    auto *right = new QLabel(QStringLiteral("Neuigkeiten"));
    auto *left = new QLabel(QStringLiteral("Links"));
    // The last argument is a horizontal position that picks the side: 600 is beyond the middle of
    // 800 and so means right.
    WindowAccessoryView::addViewToTitleBar(&window, right, 600);
    WindowAccessoryView::addViewToTitleBar(&window, left, 400); // not beyond half of 800
    QCOMPARE(window.menuBar()->cornerWidget(Qt::TopRightCorner), right);
    QCOMPARE(window.menuBar()->cornerWidget(Qt::TopLeftCorner), left);
}

void TestWindows::accessoryViewInStrip()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(800, 500);
    auto *right = new QLabel(QStringLiteral("Neuigkeiten"));
    auto *left = new QLabel(QStringLiteral("Links"));
    WindowAccessoryView::addViewToTitleBar(&window, right, 600);
    WindowAccessoryView::addViewToTitleBar(&window, left, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Measured against the label's own parent here; further down it is mapped to the window, so
    // that it can be compared with the central widget.
    QVERIFY(left->geometry().left() < 20);
    // The right-hand view keeps to the right edge as the window grows.
    window.resize(1000, 500);
    // The new size may reach the layout only after some events, so the check is repeated until it
    // holds. 980 allows 20 pixels of margin at the edge of 1000.
    QTRY_VERIFY(right->mapTo(&window, QPoint(right->width(), 0)).x() > 980);
    QVERIFY(left->mapTo(&window, QPoint()).x() < 20);
    QVERIFY(left->mapTo(&window, QPoint()).y() < window.centralWidget()->y());
}

void TestWindows::customButtonWindowIsWhite()
{
    QXCustomButtonWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The middle of the 300 by 200 window, over the empty central widget.
    QCOMPARE(window.grab().toImage().pixelColor(150, 100), QColor(Qt::white));
}

void TestWindows::bottomBars_data()
{
    // The kind picks the window class in bottomBars(); the height is that of its bar.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("height");
    QTest::newRow("big") << 0 << 40;
    QTest::newRow("regular") << 1 << 34;
    QTest::newRow("small") << 2 << 24;
}

void TestWindows::bottomBars()
{
    QFETCH(int, kind);
    QFETCH(int, height);
    std::unique_ptr<QXBottomBarWindow> window;
    if (kind == 0)
        window = std::make_unique<QXBigBottomBarWindow>();
    else if (kind == 1)
        window = std::make_unique<QXRegularBottomBarWindow>();
    else
        window = std::make_unique<QXSmallBottomBarWindow>();
    window->resize(300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Bar and content share the window without gap or overlap. For the big bar the content takes
    // rows 0 to 159 and the bar the 40 rows from 160.
    QCOMPARE(window->bottomBar()->geometry(), QRect(0, 200 - height, 300, height));
    QCOMPARE(window->contentView()->geometry(), QRect(0, 0, 300, 200 - height));
}

// A window whose size its content decides is centred at that size on its first showing as on
// every later one, not at the size it has before it was ever shown.
void TestWindows::centredWhenFirstShown()
{
    // A window framed before tells how large the frame around a window is (as the main window
    // does in the program).
    QWidget framed;
    framed.resize(200, 100);
    WindowGeometry::centreAndShow(&framed);
    QVERIFY(QTest::qWaitForWindowExposed(&framed));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget;
    // The fixed content settles the window's size hint: 300 by 120 plus the layout's margins.
    content->setFixedSize(300, 120);
    layout->addWidget(content);
    QRect first;
    for (int showing = 0; showing < 2; ++showing) {
        WindowGeometry::centreAndShow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        // The difference between frame and window is what the window system adds around it, so the
        // window itself must have exactly its size hint.
        QCOMPARE(frame.size(), window.sizeHint() + (frame.size() - window.size()));
        QCOMPARE(frame,
                 WindowPlacement::centredFrame(frame.size(), window.screen()->availableGeometry()));
        if (showing == 0)
            first = frame;
        // Trivially true in the first round; in the second it shows that the window came back to
        // the same place.
        QCOMPARE(frame, first);
        // Hidden so that the next round is a showing of its own.
        window.hide();
    }
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
