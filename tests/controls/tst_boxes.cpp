/*
 * Paints box, line, image and text-field widgets into images and checks single pixels or averaged
 * blocks against expected colours. All but the shadow text field, which is grabbed together with
 * its parent, go through rendered(), which lays the widget over a chosen ground colour so that
 * whatever it leaves unpainted keeps that colour. A slot with a matching _data slot runs once for
 * each row of it; the scale rows repeat a drawing at one and two device pixels per point. Each
 * test makes its own widgets, so the tests share no state and can run alone.
 */
#include "controls/qxblackbox.h"
#include "controls/qxbluebox.h"
#include "controls/qxbluegradientbox.h"
#include "controls/qxgraybox.h"
#include "controls/qxlightbackgroundbox.h"
#include "controls/qxshadowtextfield.h"
#include "controls/qxsidebarbox.h"
#include "controls/qxsmallline.h"
#include "controls/tableviewimageview.h"
#include "controls/pixeltesthelpers.h"

#include <QTest>
#include <memory>

using PixelTest::near;

namespace {

// What the widget draws over `ground`, in device pixels of `scale`, within `region` (all of it
// when empty).
QImage rendered(QWidget &widget, qreal scale, const QColor &ground, const QRegion &region = {})
{
    // The image is sized in device pixels, but its pixel ratio lets the widget paint in points:
    // 100 x 20 points at scale 2 become 200 x 40 pixels. The ratio must be set before rendering,
    // or the widget would fill only a quarter of the image.
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(ground);
    // QWidget::render() moves the region's top left corner to the target offset, so passing that
    // same corner keeps a partial repaint in its own place. An empty region gives offset (0, 0)
    // and paints everything. With no render flags, neither the window background nor child widgets
    // are drawn, so the ground stays visible.
    widget.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    return image;
}

// The mean colour of a block of pixels.
QColor mean(const QImage &image, const QRect &block)
{
    // QRect's bottom() and right() are inclusive, so a 5 x 5 block gives n = 25. The block must
    // not be empty, as n would stay 0 and be divided by, and it must lie within the image.
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    return QColor(r / n, g / n, b / n);
}

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blackBoxEdges_data();
    void blackBoxEdges();
    void blackBoxFill();
    void smallLine_data();
    void smallLine();
    void gradientDirection_data();
    void gradientDirection();
    void grayBoxOpacity();
    void imageViewFramesItsBounds();
    void shadowTextField();
};

void TestBoxes::blackBoxEdges_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 2") << 2.0;
}

void TestBoxes::blackBoxEdges()
{
    QFETCH(qreal, scale);
    QXBlackBox box;
    box.resize(100, 20);
    box.setHasTopBorder(true);
    box.setHasBottomBorder(true);
    box.setTopInsetAlpha(0.5f);
    box.setBottomInsetAlpha(0.5f);
    // Red has a qGray of 87, which is none of the values expected below, so a row left unpainted
    // cannot pass for border, highlight or fill.
    const QImage image = rendered(box, scale, Qt::red);
    // Rows are counted in device pixels: the last is 19 at scale 1 and 39 at scale 2. The same
    // offsets from either end therefore demand lines one device pixel thick at both scales.
    const int last = image.height() - 1;
    const auto grey = [&](int row) { return qGray(image.pixel(image.width() / 2, row)); };
    // One device pixel each: border, highlight, then the black fill.
    QCOMPARE(grey(0), 58);
    QCOMPARE(grey(last), 58);
    QCOMPARE(grey(1), 128);
    QCOMPARE(grey(last - 1), 128);
    QCOMPARE(grey(2), 0);
    QCOMPARE(grey(last - 2), 0);
    QCOMPARE(image.pixel(0, 0), image.pixel(image.width() - 1, 0)); // the full width
}

void TestBoxes::blackBoxFill()
{
    QXBlackBox box;
    box.resize(40, 100);
    // A new box: plain black, its highlight lines invisible.
    QImage image = rendered(box, 1, Qt::red);
    QCOMPARE(image.pixelColor(20, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(20, 50), QColor(Qt::black));

    // The gradient wins over the plain colour, from the top down.
    box.setHasGradient(true);
    image = rendered(box, 1, Qt::red);
    // The fill colour is still switched on here, so these two checks also settle which of the two
    // fills is drawn. The top row is the lighter one, with red about 172 against 131 at the
    // bottom.
    QVERIFY(near(image.pixelColor(20, 0), QColor::fromRgbF(0.676f, 0.722f, 0.765f), 3));
    QVERIFY(near(image.pixelColor(20, 99), QColor::fromRgbF(0.514f, 0.568f, 0.617f), 3));

    // Neither: only the edges are drawn.
    box.setHasGradient(false);
    // Both switches have to be off for the ground to show; with the gradient alone off, the plain
    // black would return.
    box.setHasFillColor(false);
    QCOMPARE(rendered(box, 1, Qt::red).pixelColor(20, 50), QColor(Qt::red));
}

void TestBoxes::smallLine_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QRect>("redrawn");
    // The list needs one entry for each device row: 4 for the line's 4 points at scale 1, 8 at
    // scale 2.
    QTest::addColumn<QList<int>>("rows"); // grey of each device row; -1 for untouched

    QTest::newRow("scale 1") << 1.0 << QRect(0, 0, 100, 4) << QList<int>{175, 175, 175, 247};
    // Row 2 is 149 here but 175 in a full repaint, so the look depends on the rectangle being
    // redrawn and not only on the widget's size.
    QTest::newRow("scale 1, one point redrawn") << 1.0 << QRect(0, 2, 100, 1)
                                                << QList<int>{-1, -1, 149, -1};
    QTest::newRow("scale 2") << 2.0 << QRect(0, 0, 100, 4)
                             << QList<int>{-1, -1, -1, -1, -1, 175, -1, 255};
}

void TestBoxes::smallLine()
{
    QFETCH(qreal, scale);
    QFETCH(QRect, redrawn);
    QFETCH(QList<int>, rows);
    QXSmallLine line;
    line.resize(100, 4);
    // On a transparent ground, alpha 0 marks a pixel that was never painted, which no opaque
    // ground colour could show as surely.
    const QImage image = rendered(line, scale, Qt::transparent, redrawn);
    // Checked first because rows.at() below must not run past the end of the list.
    QCOMPARE(image.height(), rows.size());
    for (int row = 0; row < image.height(); ++row) {
        const QColor c = image.pixelColor(50, row);
        if (rows.at(row) < 0) {
            QVERIFY2(c.alpha() == 0, qPrintable(QString::number(row)));
        } else {
            // The highlight is white at 0.9 over the grey or over nothing.
            QVERIFY2(c.alpha() > 200, qPrintable(QString::number(row)));
            // pixelColor() undoes the premultiplied alpha. White at 0.9 over grey 175 gives 0.9 *
            // 255 + 0.1 * 175 = 247, the last row at scale 1; over nothing it stays 255 with an
            // alpha near 230, the last row at scale 2.
            QVERIFY2(qAbs(c.red() - rows.at(row)) <= 3,
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(c.red())));
        }
    }
}

void TestBoxes::gradientDirection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");

    // Over black. Flipped boxes start at the top, the others at the bottom.
    QTest::newRow("blue gradient box") << 0 << QColor(193, 195, 198) << QColor(242, 243, 245);
    // The closest pair of ends that differ: 14 apart. The tolerance of 8 used in
    // gradientDirection() still tells them from each other, so a gradient running the wrong way
    // fails.
    QTest::newRow("blue box") << 1 << QColor(229, 229, 229) << QColor(243, 243, 243);
    QTest::newRow("sidebar box") << 2 << QColor(209, 209, 209) << QColor(235, 235, 235);
    QTest::newRow("light background, see-through") << 3 << QColor(176, 176, 176)
                                                    << QColor(176, 176, 176);
}

void TestBoxes::gradientDirection()
{
    QFETCH(int, kind);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    std::unique_ptr<QWidget> box;
    switch (kind) {
    case 0:
        box = std::make_unique<QXBlueGradientBox>();
        break;
    case 1:
        box = std::make_unique<QXBlueBox>();
        break;
    case 2:
        box = std::make_unique<QXSidebarBox>();
        break;
    default:
        box = std::make_unique<QXLightBackgroundBox>();
        break;
    }
    box->resize(100, 100);
    const QImage image = rendered(*box, 1, Qt::black);
    // The grain moves single pixels; the means stay close.
    const QColor topMean = mean(image, QRect(40, 0, 5, 5));
    // Rows 95 to 99, the last five of the 100.
    const QColor bottomMean = mean(image, QRect(40, 95, 5, 5));
    QVERIFY2(near(topMean, top, 8), qPrintable(topMean.name()));
    QVERIFY2(near(bottomMean, bottom, 8), qPrintable(bottomMean.name()));
}

void TestBoxes::grayBoxOpacity()
{
    QXGrayBox unset, low, kept;
    low.setOpacity(0.05);
    kept.setOpacity(0.3);
    QImage looks[3];
    int i = 0;
    for (QXGrayBox *box : {&unset, &low, &kept}) {
        box->resize(20, 20);
        looks[i++] = rendered(*box, 1, Qt::black);
    }
    // 0.7f widened to double is about 0.69999999, too far from 0.7 for QCOMPARE, hence the cast.
    // An opacity of 0.05 reads back as the same default an untouched box has, while 0.3 is kept.
    QCOMPARE(unset.opacity(), double(0.7f));
    QCOMPARE(low.opacity(), double(0.7f));
    QCOMPARE(kept.opacity(), 0.3);
    // The opacity is only stored: boxes reporting 0.7 and 0.3 must paint identical images.
    QCOMPARE(looks[0], looks[1]);
    QCOMPARE(looks[1], looks[2]);
}

void TestBoxes::imageViewFramesItsBounds()
{
    TableViewImageView view;
    view.resize(60, 60);
    QImage red(56, 56, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    view.setImage(red);

    // A partial repaint: inside it there is only picture, no frame around the repainted part.
    const QRect part(10, 10, 30, 30);
    const QImage image = rendered(view, 1, Qt::blue, part);
    // The repaint covers 10 to 39 both ways, so apart from the corner and the centre these points
    // lie 2 inside its left, top, right and bottom edges, just where a frame would fall if it were
    // laid out from the repainted part.
    for (const QPoint &p : {QPoint(10, 10), QPoint(12, 20), QPoint(20, 12), QPoint(37, 25),
                            QPoint(25, 37), QPoint(25, 25)})
        QCOMPARE(image.pixelColor(p), QColor(Qt::red));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::blue)); // outside the repaint: untouched

    // A small picture, centred; the light frame 2 points inside the bounds.
    view.setImage(red.copy(0, 0, 20, 20));
    const QImage whole = rendered(view, 1, Qt::blue);
    QCOMPARE(whole.pixelColor(30, 30), QColor(Qt::red));
    // Blue has no red in it and the centred picture only spans 20 to 39, so red at these points
    // can only come from the frame.
    QVERIFY(whole.pixelColor(30, 2).red() > 100 && whole.pixelColor(2, 30).red() > 100);
    QCOMPARE(whole.pixelColor(30, 0), QColor(Qt::blue));
    // Between frame and picture the ground shows, so the small picture is not scaled up to fill
    // the frame.
    QCOMPARE(whole.pixelColor(30, 10), QColor(Qt::blue));
}

void TestBoxes::shadowTextField()
{
    QWidget ground;
    QPalette palette = ground.palette();
    // Mid grey is neither below 40 nor above 200, so the ground counts neither as stroke nor as
    // shadow in the loop below.
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, Qt::black);
    ground.setPalette(palette);
    ground.setAutoFillBackground(true);
    ground.resize(120, 30);
    // Declared after its parent so that it is destroyed first; in the other order the parent would
    // delete a field that lives on the stack.
    QXShadowTextField field(QStringLiteral("IIIIIIII"), &ground);
    field.resize(120, 30);
    const QImage image = ground.grab().toImage();
    // Under each dark stroke, one point lower, lies white.
    int shadowed = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 40 && qGray(image.pixel(x, y + 1)) > 200)
                ++shadowed;
    QVERIFY(shadowed > 0);
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
