/*
 * Checks how images are placed, cropped and scaled into a target, how template glyphs are drawn
 * and how images are encoded. The helpers in the unnamed namespace paint input with known colours,
 * and the slots compare exact rectangles or probe single pixels of the result. placementFor is
 * checked by its geometry alone, while imageToFitSize uses red and blue halves to show which part
 * of a picture survived. The drawing slots also check that the caller's painter gets its state
 * back.
 */
#include "foundation/imagecrop.h"
#include "foundation/imagerepresentation.h"
#include "foundation/templateimage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>

using namespace ImageCrop;
using namespace ImageRepresentation;

namespace {

// An image whose first half (left, or top when `vertical`) is red and second half blue.
QImage halves(int width, int height, bool vertical)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The whole image turns blue first, and the red half is then painted over it.
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(vertical ? QRect(0, 0, width, height / 2) : QRect(0, 0, width / 2, height),
                     Qt::red);
    return image;
}

// Gives a fully clear image to draw on. A new QImage has uninitialised pixels, so without the fill
// the checks for alpha 0 would mean nothing.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A template glyph: an opaque black square on a clear ground.
QImage squareTemplate()
{
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    // The square covers pixels 4 to 15 both ways, so row 4 is its top edge and row 16 the first
    // row below it. The probes in templateGlyph depend on these numbers.
    painter.fillRect(QRect(4, 4, 12, 12), Qt::black);
    return image;
}

// Draws the glyph at one pixel per point, so that probes can use the template's own coordinates.
QImage drawnTemplate(bool highlighted, bool enabled)
{
    QImage target = canvas(20, 20);
    QPainter painter(&target);
    TemplateImage::drawAsTemplateInRect(squareTemplate(), painter, QRectF(0, 0, 20, 20),
                                        highlighted, enabled);
    return target;
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void placementUsesPointsOfHighResolutionImages();
    void imageToFitSize_data();
    void imageToFitSize();
    void drawInRectWithOpacity();
    void templateGlyph();
    void templateGlyphAtDoubleResolution();
    void representations();
};

void TestImages::placement_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSizeF>("target");
    // In these rows 0 crops around the centre, 1 keeps the left or top, 2 keeps the right or
    // bottom, and 3 scales the whole image into the target.
    QTest::addColumn<int>("method");
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QRectF>("destination");

    const QSize wide(200, 100);
    const QSize tall(100, 200);
    const QSizeF square(100, 100);
    const QRectF all(0, 0, 100, 100);
    // The height fits at scale 1 and the width has 100 pixels too many, so 50 go on each side and
    // the source starts at x = 50.
    QTest::newRow("wide, centre") << wide << square << 0 << QRectF(50, 0, 100, 100) << all;
    QTest::newRow("wide, start keeps the left")
        << wide << square << 1 << QRectF(0, 0, 100, 100) << all;
    QTest::newRow("wide, end keeps the right")
        << wide << square << 2 << QRectF(100, 0, 100, 100) << all;
    // The factor is 100 / 200 = 0.5, which makes the image 50 high; the 50 left over are split
    // into 25 above and 25 below.
    QTest::newRow("wide, scaled into a centred band")
        << wide << square << 3 << QRectF(0, 0, 200, 100) << QRectF(0, 25, 100, 50);
    QTest::newRow("tall, centre") << tall << square << 0 << QRectF(0, 50, 100, 100) << all;
    QTest::newRow("tall, start keeps the top")
        << tall << square << 1 << QRectF(0, 0, 100, 100) << all;
    QTest::newRow("tall, end keeps the bottom")
        << tall << square << 2 << QRectF(0, 100, 100, 100) << all;
    QTest::newRow("tall, scaled") << tall << square << 3 << QRectF(0, 0, 100, 200)
                                  << QRectF(25, 0, 50, 100);
    // With equal proportions there is nothing to crop and no band to leave, so the methods must
    // agree.
    for (int method = 0; method <= 3; ++method) {
        QTest::addRow("same proportions, method %d", method)
            << QSize(50, 25) << QSizeF(100, 50) << method << QRectF(0, 0, 50, 25)
            << QRectF(0, 0, 100, 50);
    }
    // Filling the target needs the larger factor, 50 / 100 = 0.5. The width of 100 then shows 200
    // source pixels, and (300 - 200) / 2 = 50 are cut on each side.
    QTest::newRow("scaled down while cropping") << QSize(300, 100) << QSizeF(100, 50) << 0
                                                << QRectF(50, 0, 200, 100) << QRectF(0, 0, 100, 50);
    // 100 / 1.5 = 66.67 is rounded to 67 points.
    QTest::newRow("scaled size rounded")
        << QSize(3, 2) << square << 3 << QRectF(0, 0, 3, 2) << QRectF(0, 16.5, 100, 67);
    // A number outside 0 to 3 gives the same result as 0 instead of failing.
    QTest::newRow("unknown method crops around the centre")
        << wide << square << 7 << QRectF(50, 0, 100, 100) << all;
    // A side of zero allows no sensible scale factor, so both rectangles come back empty.
    QTest::newRow("image without area") << QSize(0, 100) << square << 0 << QRectF() << QRectF();
    QTest::newRow("target without area") << wide << QSizeF(100, 0) << 3 << QRectF() << QRectF();
}

void TestImages::placement()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSizeF, target);
    QFETCH(int, method);
    QFETCH(QRectF, source);
    QFETCH(QRectF, destination);
    QImage image;
    // The row without area keeps the null image. The other images leave their pixels unset, as
    // only rectangles are compared.
    if (!imageSize.isEmpty())
        image = QImage(imageSize, QImage::Format_ARGB32);
    const Placement placement = placementFor(image, QRectF(QPointF(0, 0), target), method);
    QCOMPARE(placement.source, source);
    QCOMPARE(placement.destination, destination);
}

void TestImages::placementUsesPointsOfHighResolutionImages()
{
    QImage image(400, 200, QImage::Format_ARGB32); // 200 × 100 points
    image.setDevicePixelRatio(2);
    const Placement placement = placementFor(image, QRectF(10, 20, 100, 100), CropCentre);
    // The source is measured in pixels, not points: the crop starts at 50 points, which is pixel
    // 100, and 100 points span 200 pixels. The destination keeps the target's own origin of (10,
    // 20).
    QCOMPARE(placement.source, QRectF(100, 0, 200, 200));
    QCOMPARE(placement.destination, QRectF(10, 20, 100, 100));
}

void TestImages::imageToFitSize_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("expected"); // colours at the left, right, top, bottom, centre

    const QImage wide = halves(200, 100, false); // red left, blue right
    const QImage tall = halves(100, 200, true);  // red top, blue bottom
    // r red, b blue, - clear
    QTest::newRow("wide, centre") << wide << 0 << "rbrrr";
    QTest::newRow("wide, start") << wide << 1 << "rrrrr";
    QTest::newRow("wide, end") << wide << 2 << "bbbbb";
    // The scaled image fills rows 25 to 74, so the top and bottom probes at y = 5 and y = 94 hit
    // the clear bands.
    QTest::newRow("wide, scaled") << wide << 3 << "rb--r";
    QTest::newRow("tall, centre") << tall << 0 << "rrrbr";
    QTest::newRow("tall, start") << tall << 1 << "rrrrr";
    QTest::newRow("tall, end") << tall << 2 << "bbbbb";
    // Here columns 25 to 74 are filled, so the left and right probes are the clear ones.
    QTest::newRow("tall, scaled") << tall << 3 << "--rbr";
}

void TestImages::imageToFitSize()
{
    QFETCH(QImage, image);
    QFETCH(int, method);
    QFETCH(QString, expected);

    const QImage fitted = ImageCrop::imageToFitSize(image, QSize(100, 100), method);
    QCOMPARE(fitted.size(), QSize(100, 100));
    // Where both colours survive they meet at 50, so the inner probes stay just short of it, at
    // 40, 45 and 49, and land on the red side.
    const QPoint probes[] = {{5, 40}, {94, 40}, {49, 5}, {49, 94}, {45, 45}};
    QString seen;
    // The limits allow for slight smoothing by the scaler. A blended or half-clear pixel becomes
    // '?', which no row expects, so it fails the comparison.
    for (const QPoint &probe : probes) {
        const QColor color = fitted.pixelColor(probe);
        if (color.alpha() == 0)
            seen += QLatin1Char('-');
        else if (color.red() > 200 && color.blue() < 50 && color.alpha() == 255)
            seen += QLatin1Char('r');
        else if (color.blue() > 200 && color.red() < 50 && color.alpha() == 255)
            seen += QLatin1Char('b');
        else
            seen += QLatin1Char('?');
    }
    QCOMPARE(seen, expected);

    // The two shorter functions must give the same picture as the method each stands for.
    if (method == CropCentre)
        QCOMPARE(imageCroppedToFitSize(image, QSize(100, 100)), fitted);
    if (method == ScaleToFit)
        QCOMPARE(imageScaledToFitSize(image, QSize(100, 100)), fitted);
    // A size without area gives a null image.
    QVERIFY(ImageCrop::imageToFitSize(image, QSize(0, 10), method).isNull());
}

void TestImages::drawInRectWithOpacity()
{
    QImage target = canvas(10, 10);
    QPainter painter(&target);
    // The copied 5 × 5 corner lies wholly in the red half, and being square it fills the square
    // target without a band.
    const QImage red = halves(10, 10, false).copy(0, 0, 5, 5);
    drawInRect(red, painter, QRectF(0, 0, 10, 10), QPainter::CompositionMode_SourceOver, 0.5f,
               ScaleToFit);
    // The opacity of 0.5 applied to that one drawing only.
    QCOMPARE(painter.opacity(), 1.0);
    painter.end();
    // Half of 255 is 127.5, and the tolerance covers rounding.
    QVERIFY(qAbs(target.pixelColor(5, 5).alpha() - 128) <= 2);
    // pixelColor() divides the alpha out again, so the red is full although the canvas stores
    // premultiplied values.
    QCOMPARE(target.pixelColor(5, 5).red(), 255);
}

void TestImages::templateGlyph()
{
    const QImage normal = drawnTemplate(false, true);
    const QImage highlighted = drawnTemplate(true, true);
    const QImage disabled = drawnTemplate(false, false);
    const QImage disabledHighlighted = drawnTemplate(true, false);

    // Inside the shape: the grey or blue gradient.
    const QColor grey = normal.pixelColor(10, 12);
    QCOMPARE(grey.alpha(), 255);
    // Equal channels prove that the black template was recoloured to a neutral grey; the range
    // below rules out its original black.
    QVERIFY(grey.red() == grey.green() && grey.green() == grey.blue());
    QVERIFY2(grey.red() >= 80 && grey.red() <= 120, qPrintable(grey.name()));
    // The gradient runs from darker at the bottom to lighter at the top.
    QVERIFY(normal.pixelColor(10, 14).red() < normal.pixelColor(10, 8).red());
    const QColor blue = highlighted.pixelColor(10, 12);
    QCOMPARE(blue.alpha(), 255);
    QVERIFY2(blue.blue() > 170 && blue.red() < 20 && blue.green() < blue.blue(),
             qPrintable(blue.name()));

    // Not enabled: the same colours at half opacity, over the image drawn at half opacity.
    const QColor faded = disabled.pixelColor(10, 12);
    // Half opacity over half opacity covers 1 - 0.5 × 0.5 = 0.75 of the ground, an alpha of about
    // 191. A single layer would stay near 128 and fail.
    QVERIFY2(faded.alpha() > 150 && faded.alpha() < 230,
             qPrintable(QString::number(faded.alpha())));
    const QColor fadedBlue = disabledHighlighted.pixelColor(10, 12);
    QVERIFY(fadedBlue.alpha() < 230 && fadedBlue.blue() > fadedBlue.red() + 60);

    // A dark inner edge along the top of the shape.
    QVERIFY(normal.pixelColor(10, 4).red() < normal.pixelColor(10, 7).red());
    // A light edge one point below the shape.
    const QColor edge = normal.pixelColor(10, 16);
    // Row 16 lies outside the square, so what shows there is only the light edge: nearly white and
    // about half opaque.
    QVERIFY2(edge.alpha() > 100 && edge.alpha() < 160 && edge.red() > 230,
             qPrintable(edge.name(QColor::HexArgb)));
    // Nothing away from the shape.
    QCOMPARE(normal.pixelColor(1, 1).alpha(), 0);
    // The light edge must not spread this far down.
    QCOMPARE(normal.pixelColor(10, 18).alpha(), 0);

    // The painter's state is left as it was.
    QImage target = canvas(20, 20);
    QPainter painter(&target);
    // Both values differ from the painter's defaults, so code that merely reset the painter would
    // be caught.
    painter.setOpacity(0.8);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    TemplateImage::drawAsTemplateInRect(squareTemplate(), painter, QRectF(0, 0, 20, 20), true,
                                        true);
    QCOMPARE(painter.opacity(), 0.8);
    QCOMPARE(painter.compositionMode(), QPainter::CompositionMode_Multiply);
}

void TestImages::templateGlyphAtDoubleResolution()
{
    QImage target = canvas(40, 40);
    QPainter painter(&target);
    // The 20 × 20 points now cover the whole 40 × 40 canvas, and the probe at (20, 24) is the
    // earlier (10, 12) doubled.
    painter.scale(2, 2);
    TemplateImage::drawAsTemplateInRect(squareTemplate(), painter, QRectF(0, 0, 20, 20), false,
                                        true);
    painter.end();
    const QColor inside = target.pixelColor(20, 24);
    QCOMPARE(inside.alpha(), 255);
    QVERIFY(inside.red() >= 80 && inside.red() <= 120);
    QCOMPARE(target.pixelColor(2, 2).alpha(), 0);

    // A source made for a high-resolution screen gives the same glyph as a plain one.
    QImage source = squareTemplate().scaled(40, 40);
    // The ratio makes the 40 × 40 pixels measure 20 × 20 points. scaled() does no smoothing by
    // default, so the doubled square keeps sharp edges and the whole images can be compared for
    // equality.
    source.setDevicePixelRatio(2);
    QImage fromHighResolution = canvas(20, 20);
    QPainter other(&fromHighResolution);
    TemplateImage::drawAsTemplateInRect(source, other, QRectF(0, 0, 20, 20), false, true);
    other.end();
    QCOMPARE(fromHighResolution, drawnTemplate(false, true));
}

void TestImages::representations()
{
    const QImage image = halves(40, 20, false);

    const std::optional<QByteArray> png = PNGRepresentation(image);
    QVERIFY(png && png->startsWith("\x89PNG"));
    // PNG is lossless, so the pixels must come back exactly. The conversion is needed because
    // QImage also compares formats and the reader may pick another one.
    QCOMPARE(QImage::fromData(*png).convertToFormat(QImage::Format_ARGB32), image);
    QCOMPARE(dataForPboardType(image, QStringLiteral("image/png")), png);

    const std::optional<QByteArray> jpeg = JPEGRepresentation(image);
    QVERIFY(jpeg && jpeg->startsWith("\xff\xd8"));
    // JPEG is lossy, so only the size can be compared.
    QCOMPARE(QImage::fromData(*jpeg).size(), image.size());
    // The compression argument does not change the output: each value gives the same bytes as the
    // call without it.
    for (const int compression : {0, 1, 50, 100})
        QCOMPARE(JPEGRepresentationWithCompression(image, compression), jpeg);

    const std::optional<QByteArray> bmp = BMPRepresentation(image);
    QVERIFY(bmp && bmp->startsWith("BM"));
    QCOMPARE(representationForFileType(image, BitmapFileType::BMP), bmp);

    // What Qt cannot write gives nothing, never empty or wrong data.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no image writer for \"gif\""));
    // The expected message must be announced before the call that logs it. Qt Test fails if it
    // never arrives, so the warning itself is tested too.
    QVERIFY(!GIFRepresentation(image));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no image writer for \"jp2\""));
    QVERIFY(!JPEG2000Representation(image));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("no image writer for \"application/pdf\""));
    QVERIFY(!PDFRepresentation(image));
    // A null image gives no data either, even in a format Qt can write.
    QVERIFY(!PNGRepresentation(QImage()));

    // TIFF depends on Qt's optional image-format plugins.
    const bool tiffWriter = QImageWriter::supportedImageFormats().contains("tiff");
    // The warning may be announced only when it will come, or the test would fail on systems that
    // can write TIFF.
    if (!tiffWriter)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no image writer"));
    const std::optional<QByteArray> tiff = dataForPboardType(image, QStringLiteral("image/tiff"));
    QCOMPARE(tiff.has_value(), tiffWriter);
    if (tiff)
        QCOMPARE(QImage::fromData(*tiff).size(), image.size());
}

// Unlike QTEST_GUILESS_MAIN, this sets up an application object with GUI support.
QTEST_MAIN(TestImages)
#include "tst_images.moc"
