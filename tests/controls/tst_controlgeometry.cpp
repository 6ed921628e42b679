/*
 * Checks the pure geometry functions behind switches, sliders, segments and split views with
 * tables of inputs and worked results. Each _data slot fills columns that its test fetches by name
 * and type, calls the function with and compares. Rectangles with fractions are compared with a
 * small tolerance, whole-number results directly. Most tables end with degenerate input such as
 * zero sizes or ranges, which must give an empty rectangle or an unchanged value.
 */
#include "controls/controlgeometry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace ControlGeometry;

namespace {

bool near(const QRectF &a, const QRectF &b, double tolerance = 0.001)
{
    // The expected values are rounded to three decimals, so an exact comparison would fail. A NaN
    // in any component makes its comparison false and the rectangles count as different.
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance &&
           std::abs(a.width() - b.width()) < tolerance &&
           std::abs(a.height() - b.height()) < tolerance;
}

QByteArray text(const QRectF &r)
{
    return QByteArray::number(r.x()) + ", " + QByteArray::number(r.y()) + ", " +
           QByteArray::number(r.width()) + ", " + QByteArray::number(r.height());
}

} // namespace

class TestControlGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knob_data();
    void knob();
    void wheel_data();
    void wheel();
    void indicatorFrame_data();
    void indicatorFrame();
    void segments();
    void centeredImage_data();
    void centeredImage();
    void splitLimits_data();
    void splitLimits();
};

void TestControlGeometry::knob_data()
{
    QTest::addColumn<QSizeF>("bounds");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QRectF>("expected");

    // The knob stays 1 inside the bounds, which leaves 22 - 2 = 20 for its height. Off it starts
    // at x = 1; on it ends at 39, so it starts at 39 - 23.485 = 15.515.
    QTest::newRow("40x22 off") << QSizeF(40, 22) << false << false << QRectF(1, 1, 23.485, 20);
    QTest::newRow("40x22 on") << QSizeF(40, 22) << true << false << QRectF(15.515, 1, 23.485, 20);
    QTest::newRow("40x22 off, pressed") << QSizeF(40, 22) << false << true << QRectF(1, 1, 27.536, 20);
    // Pressed in the on look the knob grows to the left; its right end stays 1 inside.
    QTest::newRow("40x22 on, pressed") << QSizeF(40, 22) << true << true << QRectF(11.464, 1, 27.536, 20);
    QTest::newRow("zero size") << QSizeF(0, 0) << true << false << QRectF();
    // A margin of 1 on both sides uses up the whole width of 2, and a null rectangle is expected
    // instead of one without width.
    QTest::newRow("too narrow for a knob") << QSizeF(2, 22) << false << false << QRectF();
}

void TestControlGeometry::knob()
{
    QFETCH(QSizeF, bounds);
    QFETCH(bool, on);
    QFETCH(bool, pressed);
    QFETCH(QRectF, expected);
    const QRectF knob = switchKnobRect(bounds, on, pressed);
    QVERIFY2(near(knob, expected), text(knob).constData());
}

void TestControlGeometry::wheel_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<double>("horizontal");
    QTest::addColumn<double>("expected");

    // Width 200 over a range of 100: a delta of d moves the value by d / 2.
    QTest::newRow("one step up") << 0.0 << 100.0 << 50.0 << 200.0 << 1.0 << 0.0 << 50.5;
    // The result is value + (vertical - horizontal) * range / length, here 50 - 2 * 100 / 200 =
    // 49.
    QTest::newRow("two steps down") << 0.0 << 100.0 << 50.0 << 200.0 << -2.0 << 0.0 << 49.0;
    QTest::newRow("horizontal delta counts against") << 0.0 << 100.0 << 50.0 << 200.0 << 0.0 << 4.0 << 48.0;
    // The range is maximum minus minimum, not the maximum: 15 + 10 * 10 / 100 = 16.
    QTest::newRow("offset minimum") << 10.0 << 20.0 << 15.0 << 100.0 << 10.0 << 0.0 << 16.0;
    QTest::newRow("range 0 keeps the value") << 5.0 << 5.0 << 5.0 << 200.0 << 3.0 << 0.0 << 5.0;
    // The length is a divisor, so 0 needs its own answer: the value as it was.
    QTest::newRow("length 0 keeps the value") << 0.0 << 100.0 << 40.0 << 0.0 << 3.0 << 0.0 << 40.0;
    QTest::newRow("NaN value kept") << 0.0 << 100.0 << std::numeric_limits<double>::quiet_NaN()
                                    << 200.0 << 3.0 << 0.0 << std::numeric_limits<double>::quiet_NaN();
}

void TestControlGeometry::wheel()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(double, length);
    QFETCH(double, vertical);
    QFETCH(double, horizontal);
    QFETCH(double, expected);
    const double result = sliderWheelValue(minimum, maximum, value, length, vertical, horizontal);
    // NaN does not equal itself, so the row expecting it is checked with isnan().
    if (std::isnan(expected))
        QVERIFY(std::isnan(result));
    else
        QCOMPARE(result, expected);
}

void TestControlGeometry::indicatorFrame_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("track");

    // Styles 2 and 3 keep their track 25 inside each end of the frame; style 0 uses the full
    // frame. Going from 0 to 2 therefore widens the frame by 25 on each side, to x = 75 and width
    // 250, which leaves the track at 100 with width 200.
    const QRect start(100, 0, 200, 20);
    // The track keeps its place on screen: from x = 100 to x = 300.
    QTest::newRow("0 to 2") << 0 << 2 << QRect(75, 0, 250, 20) << QRect(100, 0, 200, 20);
    QTest::newRow("0 to 3") << 0 << 3 << QRect(75, 0, 250, 20) << QRect(100, 0, 200, 20);
    // Both styles have the same inset, so the frame does not move. A frame that grew again at each
    // call would fail here.
    QTest::newRow("2 to 2") << 2 << 2 << start << QRect(125, 0, 150, 20);
    QTest::newRow("2 to 3") << 2 << 3 << start << QRect(125, 0, 150, 20);
    // The reverse of the first row: the frame shrinks to the old track, 100 + 25 = 125 and 200 -
    // 50 = 150.
    QTest::newRow("3 to 0") << 3 << 0 << QRect(125, 0, 150, 20) << QRect(125, 0, 150, 20);
    QTest::newRow("0 to 5, no style") << 0 << 5 << start << start;
}

void TestControlGeometry::indicatorFrame()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QRect, frame);
    QFETCH(QRect, track);
    // Must match the start in indicatorFrame_data(), whose rows were worked out from it.
    const QRect start(100, 0, 200, 20);
    // The track is asked for in the slider's own coordinates, from a rectangle at the origin, and
    // then moved by the frame's corner: 25 + 75 = 100 for the change from 0 to 2.
    const QRect result = texturedSliderFrame(start, from, to);
    QCOMPARE(result, frame);
    // The track within the new frame, on screen.
    QCOMPARE(texturedSliderTrackRect(QRect(QPoint(), result.size()), to).translated(result.topLeft()), track);
}

void TestControlGeometry::segments()
{
    // The width is shared out evenly, 90 / 3 = 30, and each segment is one point lower than the
    // bounds, 23 instead of 24.
    const QList<QRectF> frames = segmentFrames(QRectF(0, 0, 90, 24), 3);
    QCOMPARE(frames, (QList<QRectF>{QRectF(0, 0, 30, 23), QRectF(30, 0, 30, 23), QRectF(60, 0, 30, 23)}));
    // A count of 0 has to be caught before the width is divided by it.
    QVERIFY(segmentFrames(QRectF(0, 0, 90, 24), 0).isEmpty());
    QVERIFY(segmentFrames(QRectF(), 3).isEmpty());
}

void TestControlGeometry::centeredImage_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("expected");

    // Drawn 23 x 23 at x = 3.5, then widened outward to whole points.
    QTest::newRow("square") << QSizeF(16, 16) << QRectF(0, 0, 30, 23) << QRectF(3, 1, 24, 23);
    // Drawn 30 x 7.5 at y = 8.75.
    QTest::newRow("wide 40x10") << QSizeF(40, 10) << QRectF(0, 0, 30, 23) << QRectF(0, 8, 30, 9);
    // The frame's origin is added before rounding: 30 + 3.5 = 33.5 to 56.5 widens to 33 to 57, a
    // width of 24.
    QTest::newRow("in the second segment") << QSizeF(16, 16) << QRectF(30, 0, 30, 23) << QRectF(33, 1, 24, 23);
    // Height is the limit here: 23 / 40 scales the width to 5.75, centred from 12.125 to 17.875
    // and widened to 12 to 18. As in the other rows with a result, the picture sits one point
    // below the exact centre.
    QTest::newRow("tall") << QSizeF(10, 40) << QRectF(0, 0, 30, 23) << QRectF(12, 1, 6, 23);
    QTest::newRow("image without size") << QSizeF(0, 10) << QRectF(0, 0, 30, 23) << QRectF();
    QTest::newRow("frame without size") << QSizeF(16, 16) << QRectF(0, 0, 30, 0) << QRectF();
}

void TestControlGeometry::centeredImage()
{
    QFETCH(QSizeF, image);
    QFETCH(QRectF, frame);
    QFETCH(QRectF, expected);
    const QRectF rect = centeredImageRect(image, frame);
    QVERIFY2(near(rect, expected), text(rect).constData());
}

void TestControlGeometry::splitLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("proposedMinimum");
    QTest::addColumn<double>("proposedMaximum");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("wanted");
    QTest::addColumn<double>("position");

    // The enum travels through the table as an int, and splitLimits() casts it back.
    const int horizontal = int(SplitLimits::SimpleHorizontal);
    const int vertical = int(SplitLimits::SimpleVertical);
    const int platform = int(SplitLimits::Platform);
    // The maximum comes out 716 below the proposed one: 900 - 716 = 184, equal to the minimum, so
    // the divider cannot move. In the crossed row further down, 700 - 716 = -16.
    QTest::newRow("vertical fills 900: held at 184") << vertical << 0.0 << 900.0 << QSizeF(900, 600) << 184.0 << 184.0 << 500.0 << 184.0;
    QTest::newRow("horizontal in 600 high, above") << horizontal << 0.0 << 540.0 << QSizeF(900, 600) << 135.0 << 357.0 << 40.0 << 135.0;
    QTest::newRow("horizontal, below") << horizontal << 0.0 << 540.0 << QSizeF(900, 600) << 135.0 << 357.0 << 500.0 << 357.0;
    QTest::newRow("horizontal, within") << horizontal << 0.0 << 540.0 << QSizeF(900, 600) << 135.0 << 357.0 << 200.0 << 200.0;
    // A window narrower than the pane's room: the limits cross and the minimum wins.
    QTest::newRow("vertical, crossed") << vertical << 0.0 << 700.0 << QSizeF(900, 600) << 184.0 << -16.0 << 300.0 << 184.0;
    // This kind hands the proposed limits through unchanged, whatever the window's size.
    QTest::newRow("platform limits") << platform << 10.0 << 800.0 << QSizeF(900, 600) << 10.0 << 800.0 << 900.0 << 800.0;
    QTest::newRow("platform range 0") << platform << 0.0 << 0.0 << QSizeF(0, 0) << 0.0 << 0.0 << 50.0 << 0.0;
}

void TestControlGeometry::splitLimits()
{
    QFETCH(int, kind);
    QFETCH(double, proposedMinimum);
    QFETCH(double, proposedMaximum);
    QFETCH(QSizeF, window);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, wanted);
    QFETCH(double, position);
    const DividerRange range = splitViewLimits(SplitLimits(kind), {proposedMinimum, proposedMaximum}, window);
    QCOMPARE(range.minimum, minimum);
    QCOMPARE(range.maximum, maximum);
    // Uses the range just computed, so the limits are checked first and a wrong one is reported as
    // such. When they cross, the cap has to come before the floor: 300 is cut to -16 and then
    // raised to 184; the other way round it would end at -16.
    QCOMPARE(constrainedDividerPosition(wanted, range), position);
}

// No widget or image is used here, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestControlGeometry)
#include "tst_controlgeometry.moc"
