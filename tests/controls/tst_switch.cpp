/*
 * Drives an ITSwitch with mouse events and checks its state, its two signals and its painted
 * pixels. Each test builds its own Fixture, which shows a switch, counts both signals and notes
 * the state seen while the action is delivered. Clicks and drags should send a change and an
 * action, setOn() a change alone. Pixel checks first wait for the animation to end, except after a
 * resize, where the knob must be in place at once.
 */
#include "controls/itswitch.h"
#include "controls/pixeltesthelpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using PixelTest::describe;
using PixelTest::near;

namespace {

// Averages channel by channel, since halving the packed values would carry bits from one channel
// into the next. (75, 250, 110) over white gives (165, 252, 182).
QRgb halfway(QRgb a, QRgb b)
{
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

void moveWithButton(QWidget *widget, const QPoint &pos)
{
    // A move changes no button, hence NoButton first; the held left button goes into the second
    // argument, which marks the move as a drag.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A 40 x 22 switch with spies on its signals; the action records what `isOn` read in it.
struct Fixture
{
    Fixture()
        : changes(&sw, &ITSwitch::isOnChanged)
        , actions(&sw, &ITSwitch::triggered)
    {
        sw.resize(40, 22);
        QObject::connect(&sw, &ITSwitch::triggered, &sw, [this] { onInAction.append(sw.isOn()); });
        sw.show();
    }

    QImage settled()
    {
        QTest::qWait(450); // the 0.35 s animation
        return sw.grab().toImage();
    }

    // Must stay ahead of the spies: members are initialised in the order of declaration, and the
    // spies connect to this switch.
    ITSwitch sw;
    QSignalSpy changes;
    QSignalSpy actions;
    QList<bool> onInAction;
};

} // namespace

class TestSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickToggles();
    void drag_data();
    void drag();
    void disabledIgnoresTheMouse();
    void setOnSendsNoAction();
    void rendered();
};

void TestSwitch::clickToggles()
{
    Fixture f;
    // Both clicks land on the side the switch is already on, off at the left and on at the right,
    // so a click toggles wherever it hits.
    QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(8, 11));
    QVERIFY(f.sw.isOn());
    QCOMPARE(f.changes.count(), 1);
    QCOMPARE(f.onInAction, QList<bool>{true});
    QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(30, 11));
    QVERIFY(!f.sw.isOn());
    QCOMPARE(f.changes.count(), 2);
    QCOMPARE(f.onInAction, (QList<bool>{true, false}));
}

void TestSwitch::drag_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QList<int>>("path"); // press, moves, release: x positions
    QTest::addColumn<bool>("endOn");

    // The place of release decides, not the way there: 30 is past the middle, but 15 is left of
    // it. At a width of 40 the middle is 20, which already counts as on, while 19 is off.
    QTest::newRow("off, ends in the left half") << false << QList<int>{5, 30, 15, 15} << false;
    QTest::newRow("on, ends in the right half") << true << QList<int>{35, 5, 25, 25} << true;
    QTest::newRow("off, released at the middle") << false << QList<int>{5, 20, 20} << true;
    QTest::newRow("off, released just left of the middle") << false << QList<int>{5, 19, 19} << false;
    QTest::newRow("on, dragged off") << true << QList<int>{35, 2, 2} << false;
}

void TestSwitch::drag()
{
    QFETCH(bool, startOn);
    QFETCH(QList<int>, path);
    QFETCH(bool, endOn);
    Fixture f;
    f.sw.setOn(startOn);
    // Setting the start state may itself have sent a change. The actions need no clearing, as
    // setOn() sends none.
    f.changes.clear();
    QTest::mousePress(&f.sw, Qt::LeftButton, {}, QPoint(path.first(), 11));
    for (qsizetype i = 1; i < path.size(); ++i)
        moveWithButton(&f.sw, QPoint(path.at(i), 11));
    QTest::mouseRelease(&f.sw, Qt::LeftButton, {}, QPoint(path.last(), 11));
    QCOMPARE(f.sw.isOn(), endOn);
    const int expectedChanges = startOn != endOn ? 1 : 0;
    QCOMPARE(f.changes.count(), expectedChanges);
    QCOMPARE(f.actions.count(), expectedChanges);
    if (expectedChanges)
        QCOMPARE(f.onInAction, QList<bool>{endOn});

    // The drag is over: a plain click toggles again.
    QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(20, 11));
    QCOMPARE(f.sw.isOn(), !endOn);
}

void TestSwitch::disabledIgnoresTheMouse()
{
    Fixture f;
    f.sw.setEnabled(false);
    QTest::mouseClick(&f.sw, Qt::LeftButton, {}, QPoint(8, 11));
    QVERIFY(!f.sw.isOn());
    QCOMPARE(f.actions.count(), 0);
    // It can still be set.
    f.sw.setOn(true);
    QVERIFY(f.sw.isOn());
}

void TestSwitch::setOnSendsNoAction()
{
    Fixture f;
    f.sw.setOn(true);
    f.sw.setOn(true);
    f.sw.setOn(false);
    // Two changes from three calls: the repeated setOn(true) sends nothing.
    QCOMPARE(f.changes.count(), 2);
    QCOMPARE(f.actions.count(), 0);

    f.sw.setTintColor(Qt::blue);
    QCOMPARE(f.sw.tintColor(), QColor(Qt::blue));
    // An invalid colour brings back the default tint.
    f.sw.setTintColor(QColor());
    QCOMPARE(f.sw.tintColor(), QColor::fromRgbF(0.27f, 0.86f, 0.36f));
}

void TestSwitch::rendered()
{
    Fixture f;
    QImage image = f.settled();
    // Off, the knob lies at the left, so the track is read at the right; once on, the two places
    // swap.
    QVERIFY2(near(image.pixel(33, 11), qRgb(255, 77, 77)), describe(image.pixel(33, 11)).constData());
    QVERIFY(near(image.pixel(12, 11), qRgb(255, 255, 255))); // the knob

    f.sw.setOn(true);
    image = f.settled();
    QVERIFY2(near(image.pixel(7, 11), qRgb(75, 250, 110)), describe(image.pixel(7, 11)).constData());
    QVERIFY(near(image.pixel(27, 11), qRgb(255, 255, 255)));

    // Disabled: drawn at half opacity over what lies behind (the corner shows it).
    f.sw.setEnabled(false);
    image = f.settled();
    const QRgb expected = halfway(qRgb(75, 250, 110), image.pixel(0, 0));
    QVERIFY2(near(image.pixel(7, 11), expected), describe(image.pixel(7, 11)).constData());

    // A resize puts the knob in its new place at once.
    f.sw.setEnabled(true);
    // Enabled again, the switch gets time to settle, so that the grab after the resize shows the
    // full colours and the resize alone is tested.
    QTest::qWait(450);
    f.sw.resize(80, 30);
    image = f.sw.grab().toImage();
    QVERIFY(near(image.pixel(60, 15), qRgb(255, 255, 255)));
    QVERIFY(near(image.pixel(8, 15), qRgb(75, 250, 110)));
}

QTEST_MAIN(TestSwitch)
#include "tst_switch.moc"
