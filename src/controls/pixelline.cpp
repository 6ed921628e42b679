/*
 * Maps a rectangle to device space, picks one whole pixel row or column there, and maps that strip
 * back to logical coordinates to fill it.
 */
#include "controls/pixelline.h"

#include <QTransform>
#include <cmath>

namespace PixelLine {

qreal deviceScale(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    // The length of the transformed vertical unit vector, so rotation does not matter: m21 = -2
    // with m22 = 0 still gives 2.
    return std::hypot(transform.m21(), transform.m22());
}

void bwDrawPixelThickLineAtPosition(QPainter &painter, const QColor &color, int position,
                                    int inset, const QRectF &rect, bool horizontal, bool flip)
{
    if (rect.isEmpty())
        return;
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF device = toDevice.mapRect(rect);
    const double left = std::floor(device.left());
    const double top = std::floor(device.top());
    const double width = std::ceil(device.right()) - left;
    const double height = std::ceil(device.bottom()) - top;
    const double extent = horizontal ? height : width;
    // With an extent of 10, flipped position 0 becomes row 9.
    if (flip)
        position = int(extent - position - 1);

    const QRectF line = horizontal
                            ? QRectF(left + inset, top + position, width - 2.0 * inset, 1)
                            : QRectF(left + position, top + inset, 1, height - 2.0 * inset);
    // Insets that use up the whole length leave nothing to draw.
    if (line.isEmpty())
        return;
    painter.save();
    // Antialiasing could spread rounding errors from the mapping back over neighbouring pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(toLogical.mapRect(line), color);
    painter.restore();
}

} // namespace PixelLine
