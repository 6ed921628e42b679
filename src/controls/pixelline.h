#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Lines exactly one device pixel thick along a pixel row or column of a rectangle, on the pixel
// grid of whatever the painter draws on (a screen of any scale, an image of any device pixel
// ratio).
namespace PixelLine {

// Fills the pixel row (`horizontal`) or column at `position` device pixels from the top or left
// edge of `rect` widened outward to whole device pixels, or from the bottom or right edge when
// `flip` is set (the last row is position 0). `inset` device pixels stay free at both ends.
// The painter's state is left as it was.
void bwDrawPixelThickLineAtPosition(QPainter &painter, const QColor &color, int position,
                                    int inset, const QRectF &rect, bool horizontal, bool flip);

// The painter's device pixels per point (2 on a high-resolution screen or image).
qreal deviceScale(const QPainter &painter);

} // namespace PixelLine
