#include "controls/matrackingarea.h"
#include "controls/matrackingviewsidebar.h"
#include "controls/trackingareasource.h"
#include "platform/settings.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The pointer, buttons, application state, active window and focus, as the test sets them.
class FakeSource : public TrackingAreaSource
{
public:
    QPoint cursorPos() const override { return pos; }
    Qt::MouseButtons mouseButtons() const override { return buttons; }
    Qt::ApplicationState applicationState() const override { return state; }
    QWidget *activeWindow() const override { return active; }
    QWidget *focusWidget() const override { return focus; }

    QPoint pos{0, 0};
    Qt::MouseButtons buttons = Qt::NoButton;
    Qt::ApplicationState state = Qt::ApplicationActive;
    QWidget *active = nullptr;
    QWidget *focus = nullptr;
};

// An owner that writes down what it is told.
class Recorder : public QObject
{
public:
    QStringList heard;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == MATrackingArea::Event::entered())
            heard.append(QStringLiteral("entered"));
        else if (event->type() == MATrackingArea::Event::exited())
            heard.append(QStringLiteral("exited"));
        else if (event->type() == MATrackingArea::Event::moved())
            heard.append(QStringLiteral("moved"));
        else
            return QObject::event(event);
        return true;
    }
};

// A window at (100, 100) with a view at (50, 50) of 100 x 50: on the screen from (150, 150) to
// (249, 199).
struct Scene
{
    Scene()
    {
        window.setGeometry(100, 100, 300, 200);
        view = new QWidget(&window);
        view->setGeometry(50, 50, 100, 50);
        window.show();
        source.active = &window;
        TrackingAreaSource::setCurrent(&source);
    }
    ~Scene() { TrackingAreaSource::setCurrent(nullptr); }

    MATrackingArea *area(quint32 options, QWidget *on = nullptr)
    {
        areas.push_back(std::make_unique<MATrackingArea>(QRect(0, 0, 100, 50), options, &owner));
        MATrackingArea::addTrackingArea(areas.back().get(), on ? on : view);
        return areas.back().get();
    }

    // Puts the pointer somewhere and polls once.
    void pointAt(const QPoint &global)
    {
        source.pos = global;
        MATrackingArea::checkMouseLocation();
    }

    QWidget window;
    QWidget *view;
    FakeSource source;
    Recorder owner;
    std::vector<std::unique_ptr<MATrackingArea>> areas;
};

// The scene with a hover sidebar along the window's left edge, on the screen from (100, 100).
struct SidebarScene : Scene
{
    SidebarScene()
        : sidebar(&window)
    {
        sidebar.setGeometry(0, 0, 40, 200);
        sidebar.show();
    }

    MATrackingViewSidebar sidebar;
};

const QPoint overSidebar(110, 150);
const QPoint inside(200, 175);
const QPoint outside(20, 20);

} // namespace

class TestTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void enterAndExit();
    void buttonHeld();
    void activity_data();
    void activity();
    void refusedOptions_data();
    void refusedOptions();
    void timerStopsAndRestarts();
    void setRectPollsAtOnce();
    void edges_data();
    void edges();
    void viewsKeepTheirOwnGeometry();
    void destroyedViewAndOwner();
    void pointerLeftTheWindow();
    void movedMessages();
    void copy();
    void sidebarAlwaysOpaque();
    void sidebarFades();
    void sidebarFadeNotRestarted();
    void sidebarFollowsResize();
    void sidebarDimsWhatItShows();

private:
    QTemporaryDir m_home;
};

void TestTracking::initTestCase()
{
    QVERIFY(m_home.isValid());
    Settings::resetShared(m_home.filePath(QStringLiteral("Kolvar.conf")));
}

void TestTracking::init()
{
    Settings::shared().remove(MATrackingViewSidebar::alwaysShowProViewKey);
}

void TestTracking::enterAndExit()
{
    Scene scene;
    scene.area(0x481);
    scene.source.pos = inside;
    // The poll timer finds it (every tenth of a second).
    QTRY_COMPARE_WITH_TIMEOUT(scene.owner.heard, QStringList{"entered"}, 1000);
    MATrackingArea::checkMouseLocation();
    MATrackingArea::checkMouseLocation();
    QCOMPARE(scene.owner.heard, QStringList{"entered"});
    scene.pointAt(outside);
    QCOMPARE(scene.owner.heard, (QStringList{"entered", "exited"}));
}

void TestTracking::buttonHeld()
{
    Scene scene;
    scene.area(0x81);
    scene.source.buttons = Qt::LeftButton;
    scene.pointAt(inside);
    scene.pointAt(QPoint(230, 160));
    QVERIFY(scene.owner.heard.isEmpty());
    scene.source.buttons = Qt::NoButton;
    scene.pointAt(QPoint(230, 160));
    QCOMPARE(scene.owner.heard, QStringList{"entered"});
}

void TestTracking::activity_data()
{
    QTest::addColumn<quint32>("options");
    QTest::addColumn<bool>("appActive");
    QTest::addColumn<bool>("keyWindow");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("heard");

    QTest::newRow("0x40 in the background") << 0x41u << false << false << false << false;
    QTest::newRow("0x80 in the background") << 0x81u << false << false << false << true;
    QTest::newRow("0x40 active") << 0x41u << true << false << false << true;
    QTest::newRow("0x20 not key") << 0x21u << true << false << false << false;
    QTest::newRow("0x20 key") << 0x21u << true << true << false << true;
    QTest::newRow("0x10 without focus") << 0x11u << true << true << false << false;
    QTest::newRow("0x10 with focus") << 0x11u << true << true << true << true;
}

void TestTracking::activity()
{
    QFETCH(quint32, options);
    QFETCH(bool, appActive);
    QFETCH(bool, keyWindow);
    QFETCH(bool, focused);
    QFETCH(bool, heard);
    Scene scene;
    scene.source.state = appActive ? Qt::ApplicationActive : Qt::ApplicationInactive;
    scene.source.active = keyWindow ? &scene.window : nullptr;
    scene.source.focus = focused ? scene.view : nullptr;
    scene.area(options);
    scene.pointAt(inside);
    QCOMPARE(scene.owner.heard, heard ? QStringList{"entered"} : QStringList());
}

void TestTracking::refusedOptions_data()
{
    QTest::addColumn<quint32>("options");
    QTest::newRow("no activity kind") << 0x01u;
    QTest::newRow("no event kind") << 0x80u;
    QTest::newRow("neither") << 0x100u;
}

void TestTracking::refusedOptions()
{
    QFETCH(quint32, options);
    Scene scene;
    MATrackingArea *area = scene.area(options);
    QVERIFY(MATrackingArea::trackingAreas(scene.view).isEmpty());
    QVERIFY(!MATrackingArea::isPolling());
    QVERIFY(!area->isInside());
    scene.pointAt(inside);
    QVERIFY(scene.owner.heard.isEmpty());
}

void TestTracking::timerStopsAndRestarts()
{
    Scene scene;
    QVERIFY(!MATrackingArea::isPolling());
    MATrackingArea *first = scene.area(0x81);
    MATrackingArea *second = scene.area(0x81);
    MATrackingArea::addTrackingArea(first, scene.view); // held once
    QCOMPARE(MATrackingArea::trackingAreas(scene.view), (QList<MATrackingArea *>{first, second}));
    QVERIFY(MATrackingArea::isPolling());

    // Removing what the registry does not hold changes nothing.
    QWidget stranger;
    MATrackingArea::removeTrackingArea(first, &stranger);
    QVERIFY(MATrackingArea::isPolling());

    MATrackingArea::removeTrackingArea(first, scene.view);
    QVERIFY(MATrackingArea::isPolling());
    MATrackingArea::removeTrackingArea(second, scene.view);
    QVERIFY(!MATrackingArea::isPolling());
    MATrackingArea::addTrackingArea(first, scene.view);
    QVERIFY(MATrackingArea::isPolling());
    MATrackingArea::removeTrackingArea(first, scene.view);
    QVERIFY(!MATrackingArea::isPolling());

    // Assume-inside areas count as inside from their registration on.
    MATrackingArea *assumed = scene.area(0x181);
    QVERIFY(assumed->isInside());
    scene.pointAt(outside);
    QCOMPARE(scene.owner.heard, QStringList{"exited"});
}

void TestTracking::setRectPollsAtOnce()
{
    Scene scene;
    MATrackingArea *area = scene.area(0x81);
    area->setRect(QRect(0, 0, 10, 10));
    scene.pointAt(inside);
    QVERIFY(scene.owner.heard.isEmpty());
    // Grown under the resting pointer: told without waiting for the timer.
    area->setRect(QRect(0, 0, 100, 50));
    QCOMPARE(scene.owner.heard, QStringList{"entered"});
}

void TestTracking::edges_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("in");

    QTest::newRow("left edge") << QPoint(150, 170) << true;
    QTest::newRow("top edge") << QPoint(200, 150) << true;
    QTest::newRow("last column") << QPoint(249, 170) << true;
    QTest::newRow("last row") << QPoint(200, 199) << true;
    QTest::newRow("right of it") << QPoint(250, 170) << false;
    QTest::newRow("below it") << QPoint(200, 200) << false;
}

void TestTracking::edges()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, in);
    Scene scene;
    MATrackingArea *area = scene.area(0x81);
    scene.pointAt(pointer);
    QCOMPARE(area->isInside(), in);
}

void TestTracking::viewsKeepTheirOwnGeometry()
{
    Scene scene;
    auto *other = new QWidget(&scene.window);
    other->setGeometry(200, 0, 100, 50); // on the screen from (300, 100)
    other->show();
    auto *hidden = new QWidget(&scene.window);
    hidden->setGeometry(50, 50, 100, 50);
    Recorder otherOwner;
    MATrackingArea *first = scene.area(0x81);
    MATrackingArea *second = scene.area(0x81, other);
    MATrackingArea otherArea(QRect(0, 0, 100, 50), 0x181, &otherOwner);
    MATrackingArea::addTrackingArea(&otherArea, hidden);
    hidden->hide();

    scene.pointAt(QPoint(320, 120));
    QVERIFY(!first->isInside());
    QVERIFY(second->isInside());
    QCOMPARE(scene.owner.heard, QStringList{"entered"});
    // A view in no window: its areas count as outside, told nothing.
    QVERIFY(!otherArea.isInside());
    QVERIFY(otherOwner.heard.isEmpty());
}

void TestTracking::destroyedViewAndOwner()
{
    Scene scene;
    auto *doomed = new QWidget(&scene.window);
    doomed->setGeometry(50, 50, 100, 50);
    scene.area(0x81, doomed);
    delete doomed;
    QVERIFY(!MATrackingArea::isPolling());
    scene.pointAt(inside); // nothing left to reach
    QVERIFY(scene.owner.heard.isEmpty());

    auto owner = std::make_unique<Recorder>();
    MATrackingArea area(QRect(0, 0, 100, 50), 0x81, owner.get());
    MATrackingArea::addTrackingArea(&area, scene.view);
    QVERIFY(MATrackingArea::isPolling());
    owner.reset();
    QVERIFY(MATrackingArea::trackingAreas(scene.view).isEmpty());
    QVERIFY(!MATrackingArea::isPolling());
    scene.pointAt(QPoint(160, 160));

    // A deleted area leaves as well.
    auto temporary = std::make_unique<MATrackingArea>(QRect(0, 0, 100, 50), 0x81, &scene.owner);
    MATrackingArea::addTrackingArea(temporary.get(), scene.view);
    temporary.reset();
    QVERIFY(!MATrackingArea::isPolling());
}

void TestTracking::pointerLeftTheWindow()
{
    Scene scene;
    scene.area(0x81);
    scene.pointAt(inside);
    QCOMPARE(scene.owner.heard, QStringList{"entered"});
    // The desktop stops telling where the pointer is once it leaves the window; its last place
    // must not keep the area entered.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&scene.window, &leave);
    MATrackingArea::checkMouseLocation();
    QCOMPARE(scene.owner.heard, (QStringList{"entered", "exited"}));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&scene.window, &enter);
    MATrackingArea::checkMouseLocation();
    QCOMPARE(scene.owner.heard, (QStringList{"entered", "exited", "entered"}));
}

void TestTracking::movedMessages()
{
    Scene scene;
    MATrackingArea *area = scene.area(0x82);
    scene.pointAt(inside); // counted inside, nothing told
    QVERIFY(area->isInside());
    QVERIFY(scene.owner.heard.isEmpty());
    scene.pointAt(inside); // away from the last moved point, (0, 0) at creation
    scene.pointAt(inside);
    QCOMPARE(scene.owner.heard, QStringList{"moved"});
    scene.pointAt(QPoint(201, 175));
    QCOMPARE(scene.owner.heard, (QStringList{"moved", "moved"}));
    QCOMPARE(area->lastMovedPoint(), QPoint(51, 25));
    // Without 0x01 it never counts as left while its view is shown.
    scene.pointAt(outside);
    QVERIFY(area->isInside());
    QCOMPARE(scene.owner.heard.size(), 2);
}

void TestTracking::copy()
{
    Scene scene;
    MATrackingArea *area = scene.area(0x181);
    const std::unique_ptr<MATrackingArea> clone = area->clone();
    QCOMPARE(clone->rect(), area->rect());
    QCOMPARE(clone->options(), area->options());
    QCOMPARE(clone->owner(), &scene.owner);
    QVERIFY(!clone->isInside());
    QCOMPARE(MATrackingArea::trackingAreas(scene.view).size(), 1);
}

void TestTracking::sidebarAlwaysOpaque()
{
    Settings::shared().setBool(MATrackingViewSidebar::alwaysShowProViewKey, true);
    SidebarScene scene;
    MATrackingViewSidebar &sidebar = scene.sidebar;
    sidebar.setAlphaValue(0.3);
    sidebar.setNeedsDisplay();
    QCOMPARE(sidebar.alphaValue(), 1.0);
    scene.pointAt(overSidebar);
    QVERIFY(sidebar.isInside());
    QCOMPARE(sidebar.alphaValue(), 1.0);
    scene.pointAt(outside);
    QCOMPARE(sidebar.alphaValue(), 1.0);
}

void TestTracking::sidebarFades()
{
    SidebarScene scene;
    MATrackingViewSidebar &sidebar = scene.sidebar;
    QTRY_COMPARE(sidebar.alphaValue(), 0.35); // shown with the pointer elsewhere

    // Always active and enabled during drags: it also fades with a button held.
    scene.source.buttons = Qt::LeftButton;
    scene.pointAt(overSidebar);
    QVERIFY(sidebar.isInside());
    QVERIFY(sidebar.alphaValue() < 1.0);
    QTRY_COMPARE(sidebar.alphaValue(), 1.0);
    scene.pointAt(outside);
    QTRY_COMPARE(sidebar.alphaValue(), 0.35);

    // The entry window dims it directly; the next redisplay fades it to the rule's value.
    sidebar.setAlphaValue(0.3);
    sidebar.setNeedsDisplay();
    QTRY_COMPARE(sidebar.alphaValue(), 0.35);
}

void TestTracking::sidebarFadeNotRestarted()
{
    SidebarScene scene;
    MATrackingViewSidebar &sidebar = scene.sidebar;
    QTRY_COMPARE(sidebar.alphaValue(), 0.35);
    sidebar.setAlphaValue(1.0);
    sidebar.setNeedsDisplay(); // fades toward 0.35 over 0.175 s
    QTest::qWait(100);
    sidebar.setNeedsDisplay(); // the same target: the fade goes on as it was
    sidebar.update();
    QTest::qWait(120);
    QCOMPARE(sidebar.alphaValue(), 0.35);
}

void TestTracking::sidebarFollowsResize()
{
    SidebarScene scene;
    MATrackingViewSidebar &sidebar = scene.sidebar;
    scene.pointAt(QPoint(160, 150)); // to the right of the sidebar
    QVERIFY(!sidebar.isInside());
    sidebar.resize(80, 200); // its edge moves past the resting pointer
    QVERIFY(sidebar.isInside());
    sidebar.resize(40, 200);
    QVERIFY(!sidebar.isInside());
}

// The darkness of a dark part shown in the side view, as the window shows it on the screen:
// 0 black, 255 white; -1 when the window shows nothing there.
static int shownGrey(QWidget &window, QPoint at)
{
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    return screen.valid(at) ? qGray(screen.pixel(at)) : -1;
}

void TestTracking::sidebarDimsWhatItShows()
{
    SidebarScene scene;
    // A black child, as a text is drawn, made after the side view.
    auto *dark = new QWidget(&scene.sidebar);
    QPalette black = dark->palette();
    black.setColor(QPalette::Window, Qt::black);
    dark->setPalette(black);
    dark->setAutoFillBackground(true);
    dark->setGeometry(0, 0, 20, 20);
    dark->show();
    MATrackingViewSidebar &sidebar = scene.sidebar;
    const QPoint onDark(10, 10);

    sidebar.setAlphaValue(1.0);
    QTRY_COMPARE(shownGrey(scene.window, onDark), 0);
    // Dimmed, it is seen fainter and still dark enough to read against the light ground.
    sidebar.setAlphaValue(0.35);
    QTRY_VERIFY(shownGrey(scene.window, onDark) > 40);
    const int dimmed = shownGrey(scene.window, onDark);
    QVERIFY2(dimmed < 120, qPrintable(QString::number(dimmed)));
    // A child that repaints on its own is dimmed as well.
    dark->repaint();
    QTest::qWait(50);
    QCOMPARE(shownGrey(scene.window, onDark), dimmed);
    sidebar.setAlphaValue(1.0);
    QTRY_COMPARE(shownGrey(scene.window, onDark), 0);
}

QTEST_MAIN(TestTracking)
#include "tst_tracking.moc"
