#include "foundation/templateimage.h"

#include <QLinearGradient>
#include <cmath>
#include <vector>

namespace TemplateImage {
namespace {

// `color` where the image is opaque, clear where it is transparent.
QImage tinted(const QImage &shape, const QColor &color)
{
    QImage result(shape.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(color);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, shape);
    return result;
}

// White where the image is transparent, clear where it is opaque.
QImage inverted(const QImage &shape)
{
    QImage result(shape.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, shape);
    return result;
}

// A small blur: the kernel 1-2-1 across and down, `passes` times; clear outside the image.
QImage blurred(const QImage &source, int passes)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> line(size_t(qMax(width, height)));
    const auto blurLine = [&line](auto pixelAt, int count) {
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = pixelAt(i);
        for (int i = 0; i < count; ++i) {
            const QRgb before = i > 0 ? line[size_t(i - 1)] : 0;
            const QRgb here = line[size_t(i)];
            const QRgb after = i + 1 < count ? line[size_t(i + 1)] : 0;
            const auto mix = [&](int shift) {
                return ((before >> shift & 0xff) + 2 * (here >> shift & 0xff) +
                        (after >> shift & 0xff) + 2) /
                       4;
            };
            pixelAt(i) = mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
        }
    };
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            blurLine([row](int x) -> QRgb & { return row[x]; }, width);
        }
        for (int x = 0; x < width; ++x) {
            blurLine(
                [&image, x](int y) -> QRgb & {
                    return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
                },
                height);
        }
    }
    return image;
}

} // namespace

void drawAsTemplateInRect(const QImage &image, QPainter &painter, const QRectF &rect,
                          bool highlighted, bool enabled)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QRectF deviceRect = painter.deviceTransform().mapRect(rect);
    const qreal scale = deviceRect.height() / rect.height();
    const QSize pixels(int(deviceRect.width()), int(deviceRect.height()));
    if (pixels.isEmpty())
        return;
    QImage shape = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The shape is worked on pixel for pixel; a source drawn for a high-resolution screen would
    // otherwise be placed at a fraction of its size.
    shape.setDevicePixelRatio(1);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A light edge below the shape: its white shadow one point lower, then the image itself,
    // both at half opacity.
    painter.setOpacity(0.5);
    painter.drawImage(rect.translated(0, 1), tinted(shape, Qt::white));
    painter.drawImage(rect, shape);
    painter.setOpacity(1.0);

    QColor bottom =
        highlighted ? QColor::fromRgbF(0, 0.55f, 0.98f) : QColor::fromRgbF(0.33f, 0.33f, 0.33f);
    QColor top =
        highlighted ? QColor::fromRgbF(0, 0.15f, 0.75f) : QColor::fromRgbF(0.46f, 0.46f, 0.46f);
    if (!enabled) {
        bottom.setAlphaF(0.5f);
        top.setAlphaF(0.5f);
    }

    // The glyph is built at device resolution and clipped to the shape at the end.
    QImage glyph(pixels, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter glyphPainter(&glyph);
    QLinearGradient gradient(0, pixels.height(), 0, 0);
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    glyphPainter.fillRect(glyph.rect(), gradient);

    // The dark inner edge: the shadow, one point lower, of everything around the shape.
    const QImage around = inverted(shape);
    const int blurPasses = qMax(1, int(std::lround(scale)));
    const QImage shadow =
        blurred(tinted(around, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f)), blurPasses);
    glyphPainter.drawImage(QPointF(0, scale), shadow);
    glyphPainter.drawImage(0, 0, around);

    glyphPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    glyphPainter.drawImage(0, 0, shape);
    glyphPainter.end();

    painter.drawImage(rect, glyph);
    painter.restore();
}

} // namespace TemplateImage
