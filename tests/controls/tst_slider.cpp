#include "controls/controlimages.h"
#include "controls/qxtexturedslider.h"
#include "controls/rpborderlesssegmentedcontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

namespace {

// Opens the option the slider draws and hits with.
class Probe : public QXTexturedSlider
{
public:
    using QXTexturedSlider::QXTexturedSlider;
    QRect trackOption() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return option.rect;
    }
    // The knob in the slider's own coordinates.
    QRect knob() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

void wheel(QWidget *widget, const QPoint &pixels, const QPoint &angle)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

int bluishPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > c.red() + 60 ? 1 : 0;
        }
    return count;
}

} // namespace

class TestSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wheelMovesByPoints_data();
    void wheelMovesByPoints();
    void indicatorStyles();
    void jumpButtons();
    void fillEndsAtTheKnob_data();
    void fillEndsAtTheKnob();
    void segmentClickSelects();
};

void TestSlider::wheelMovesByPoints_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("expected");

    // Width 200, range 0 to 100: d points move the value by d / 2.
    QTest::newRow("touchpad up 8") << 0 << 100 << QPoint(0, 8) << QPoint(0, 120) << 54;
    QTest::newRow("wheel two steps down") << 0 << 100 << QPoint() << QPoint(0, -240) << 49;
    QTest::newRow("sideways counts against") << 0 << 100 << QPoint(6, 0) << QPoint() << 47;
    QTest::newRow("range 0 keeps the value") << 50 << 50 << QPoint(0, 8) << QPoint() << 50;
}

void TestSlider::wheelMovesByPoints()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QPoint, pixels);
    QFETCH(QPoint, angle);
    QFETCH(int, expected);
    QXTexturedSlider slider;
    slider.setRange(minimum, maximum);
    slider.setValue(50);
    slider.resize(200, 20);
    QSignalSpy actions(&slider, &QAbstractSlider::actionTriggered);
    wheel(&slider, pixels, angle);
    QCOMPARE(slider.value(), expected);
    QCOMPARE(actions.count(), 1); // also when nothing moved

    // A slider without length keeps its value as well.
    slider.resize(0, 20);
    const int before = slider.value();
    wheel(&slider, QPoint(0, 8), QPoint(0, 120));
    QCOMPARE(slider.value(), before);
}

void TestSlider::indicatorStyles()
{
    QWidget parent;
    Probe slider(Qt::Horizontal, &parent);
    slider.setGeometry(100, 0, 200, 20);
    QCOMPARE(slider.trackOption(), QRect(0, 0, 200, 20));

    slider.setIndicatorIndex(2);
    QCOMPARE(slider.geometry(), QRect(75, 0, 250, 20));
    // The track stays where it was on screen.
    QCOMPARE(slider.trackOption().translated(slider.pos()), QRect(100, 0, 200, 20));
    QCOMPARE(slider.findChildren<QAbstractButton *>().size(), 2);
    QVERIFY(slider.minButton()->size().isEmpty()); // no pictures: no room, no hits

    slider.setIndicatorIndex(2);
    QCOMPARE(slider.geometry(), QRect(75, 0, 250, 20));
    QCOMPARE(slider.findChildren<QAbstractButton *>().size(), 4);

    slider.setIndicatorIndex(0);
    QCOMPARE(slider.geometry(), QRect(100, 0, 200, 20));
    QCOMPARE(slider.trackOption(), QRect(0, 0, 200, 20));
    QCOMPARE(slider.findChildren<QAbstractButton *>().size(), 4);

    slider.setEnabled(false);
    QVERIFY(!slider.maxButton()->isEnabled());
}

void TestSlider::jumpButtons()
{
    QXTexturedSlider slider;
    slider.setRange(10, 90);
    slider.setValue(40);
    slider.setIndicatorIndex(3);
    QSignalSpy actions(&slider, &QAbstractSlider::actionTriggered);
    slider.maxButton()->click();
    QCOMPARE(slider.value(), 90);
    slider.minButton()->click();
    QCOMPARE(slider.value(), 10);
    QCOMPARE(actions.count(), 2);
}

void TestSlider::fillEndsAtTheKnob_data()
{
    QTest::addColumn<int>("indicator");
    QTest::addColumn<int>("value");

    for (int indicator : {0, 2}) {
        for (int value : {25, 212, 400}) {
            QTest::addRow("indicator %d, value %d", indicator, value) << indicator << value;
        }
    }
}

void TestSlider::fillEndsAtTheKnob()
{
    QFETCH(int, indicator);
    QFETCH(int, value);
    // As the manual's zoom has it.
    QWidget window;
    Probe slider(Qt::Horizontal, &window);
    slider.setGeometry(30, 10, 200, 24);
    slider.setIndicatorIndex(indicator);
    slider.setRange(25, 400);
    slider.setValue(value);
    window.resize(300, 44);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Drawn so: no fill (the blue of the highlight) to the right of the knob, and, once the
    // knob has left the start, fill just before it.
    const QRect knob = slider.knob();
    const QImage image = slider.grab().toImage();
    const int y = knob.center().y();
    const auto filled = [&](int x) {
        const QColor c = image.pixelColor(x, y);
        return c.blue() > c.red() + 60;
    };
    for (int x = knob.right() + 1; x < image.width(); ++x)
        QVERIFY2(!filled(x), qPrintable(QStringLiteral("fill at x = %1, knob ends at %2")
                                            .arg(x)
                                            .arg(knob.right())));
    if (value > 25)
        QVERIFY(filled(knob.left() - 3));

    // The knob itself is drawn: down its middle it covers its whole height, where the track
    // alone covers a few rows. The background is read above the track, away from the knob.
    const int away = knob.center().x() < image.width() / 2 ? image.width() - 2 : 1;
    const QColor background = image.pixelColor(away, knob.top() + 1);
    int covered = 0;
    for (int row = knob.top(); row <= knob.bottom(); ++row)
        covered += image.pixelColor(knob.center().x(), row) != background ? 1 : 0;
    QVERIFY2(covered >= knob.height() * 3 / 4,
             qPrintable(QStringLiteral("%1 of the knob's %2 rows drawn")
                            .arg(covered)
                            .arg(knob.height())));

    // The fill ends at the knob's centre and starts at the track's.
    const QRect fill = slider.fillRect();
    QVERIFY2(qAbs(fill.right() - knob.center().x()) <= 2,
             qPrintable(QStringLiteral("fill to %1, knob centre %2")
                            .arg(fill.right())
                            .arg(knob.center().x())));
    QVERIFY(fill.left() >= slider.trackOption().left());
    QVERIFY(fill.left() <= slider.trackOption().left() + 2);
}

void TestSlider::segmentClickSelects()
{
    RPBorderlessSegmentedControl control;
    control.resize(90, 24);
    control.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control.setImage(ControlImages::named(QStringLiteral("miniTabTemplate")), i);
    control.setSelectedSegment(0);
    QSignalSpy activated(&control, &RPBorderlessSegmentedControl::activated);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(45, 12));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), 1);
    QCOMPARE(control.selectedSegment(), 1);

    // The selected segment's picture is the highlighted (blue) one; the others are grey.
    const QImage image = control.grab().toImage();
    QCOMPARE(bluishPixels(image, QRect(0, 0, 30, 24)), 0);
    QVERIFY(bluishPixels(image, QRect(30, 0, 30, 24)) > 10);

    control.setImage(QImage(), 2); // a segment without picture stays empty
    const QImage empty = control.grab().toImage().copy(60, 0, 30, 24);
    QCOMPARE(empty.pixel(15, 12), empty.pixel(0, 0));
}

QTEST_MAIN(TestSlider)
#include "tst_slider.moc"
