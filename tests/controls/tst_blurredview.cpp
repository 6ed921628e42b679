#include "controls/backdropfilter.h"
#include "controls/rmblurredview.h"
#include "controls/pixeltesthelpers.h"

#include <QPainter>
#include <QTest>

using PixelTest::near;

namespace {

// A ground painted in two colours side by side (or one).
class Ground : public QWidget
{
public:
    Ground(const QColor &left, const QColor &right)
        : m_left(left)
        , m_right(right)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), m_left);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), m_right);
    }

private:
    QColor m_left;
    QColor m_right;
};

// A blurred view over the whole of a ground of 400 x 100, shown.
struct Overlay
{
    Overlay(const QColor &left, const QColor &right, const QSize &size = QSize(400, 100))
        : ground(left, right)
        , view(&ground)
    {
        ground.resize(size);
        view.setGeometry(QRect(QPoint(), size));
        ground.show();
    }

    QColor pixel(int x, int y) { return view.grab().toImage().pixelColor(x, y); }

    Ground ground;
    RMBlurredView view;
};

} // namespace

class TestBlurredView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overRedAndBlue();
    void overFlatColour();
    void settingsAndTint();
    void filterEdges();
};

void TestBlurredView::overRedAndBlue()
{
    Overlay overlay(Qt::red, Qt::blue);
    QVERIFY(QTest::qWaitForWindowExposed(&overlay.ground));
    // Saturated red stays red; the white tint at 0.1 lifts green and blue to 26.
    const QColor left = overlay.pixel(20, 50);
    QVERIFY2(near(left, QColor(255, 26, 26)), qPrintable(left.name()));
    const QColor middle = overlay.pixel(200, 50);
    QVERIFY2(middle.red() >= 90 && middle.red() <= 190 && middle.blue() >= 90 && middle.blue() <= 190,
             qPrintable(middle.name()));

    overlay.view.setBlurRadiusNumber(0);
    QVERIFY(near(overlay.pixel(197, 50), QColor(255, 26, 26)));
    QVERIFY(near(overlay.pixel(203, 50), QColor(26, 26, 255)));
}

void TestBlurredView::overFlatColour()
{
    Overlay overlay(QColor(150, 100, 100), QColor(150, 100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&overlay.ground));
    // Edges extended: the blur does not darken the borders.
    for (const QPoint &p : {QPoint(200, 50), QPoint(0, 0), QPoint(399, 99)}) {
        const QColor c = overlay.pixel(p.x(), p.y());
        QVERIFY2(near(c, QColor(196, 106, 106)), qPrintable(c.name()));
    }
}

void TestBlurredView::settingsAndTint()
{
    RMBlurredView view;
    QCOMPARE(view.blurRadius(), 30.0f);
    QCOMPARE(view.saturationFactor(), 2.0f);
    QCOMPARE(view.tintColor(), QColor::fromRgbF(1, 1, 1, 0.1f));
    view.setBlurRadiusNumber(12);
    QCOMPARE(view.blurRadius(), 12.0f);

    // An empty tint leaves the one shown before.
    Overlay overlay(Qt::black, Qt::black, QSize(100, 40));
    QVERIFY(QTest::qWaitForWindowExposed(&overlay.ground));
    overlay.view.setTintColor(QColor(255, 0, 0, 128));
    overlay.view.setTintColor(QColor());
    QVERIFY(!overlay.view.tintColor().isValid());
    QVERIFY(near(overlay.pixel(50, 20), QColor(128, 0, 0)));
}

void TestBlurredView::filterEdges()
{
    // Nothing to filter, nothing to divide: empty images and a radius of 0 pass through.
    QVERIFY(BackdropFilter::filtered(QImage(), 2.0f, 30).isNull());
    QImage dot(9, 9, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    dot.setPixelColor(4, 4, Qt::white);
    QCOMPARE(BackdropFilter::blurred(dot, 0), dot);
    // A blur keeps the total light and spreads it evenly around.
    const QImage blurred = BackdropFilter::blurred(dot, 1.5);
    QCOMPARE(blurred.pixelColor(3, 4), blurred.pixelColor(5, 4));
    QCOMPARE(blurred.pixelColor(4, 3), blurred.pixelColor(4, 5));
    QVERIFY(blurred.pixelColor(4, 4).red() < 255);
    // Saturation 1 keeps colours; 0 turns them to their grey.
    QImage colour(1, 1, QImage::Format_ARGB32_Premultiplied);
    colour.setPixelColor(0, 0, QColor(200, 40, 40));
    QCOMPARE(BackdropFilter::saturated(colour, 1.0f).pixelColor(0, 0), QColor(200, 40, 40));
    const QColor grey = BackdropFilter::saturated(colour, 0.0f).pixelColor(0, 0);
    QCOMPARE(grey.red(), grey.blue());
    QCOMPARE(grey.red(), 74); // 0.2125 · 200 + 0.7154 · 40 + 0.0721 · 40
}

QTEST_MAIN(TestBlurredView)
#include "tst_blurredview.moc"
