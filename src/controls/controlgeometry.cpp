/*
 * Turns bounds, indices and positions into the rectangles, values and limits by which controls
 * place their parts. No function keeps state, so calls may come in any order. The two textured
 * slider functions share one margin: a frame widened for an indicator and the track inset within
 * it leave the track where it was.
 */
#include "controls/controlgeometry.h"

#include <algorithm>
#include <cmath>

namespace ControlGeometry {

QRectF switchKnobRect(const QSizeF &bounds, bool onLook, bool pressed)
{
    const double width = bounds.width();
    const double height = bounds.height();
    if (width <= 2 || height <= 2)
        return QRectF();
    // The golden ratio as the single-precision number it always was.
    const double ratio = pressed ? 1.38 : double(1.618034f);
    // With a width of 40 the knob is 38 / 1.618 ≈ 23.5 wide at rest and 38 / 1.38 ≈ 27.5 pressed.
    // In the on look x then goes from 15.5 to 11.5, so the knob widens inward.
    const double knobWidth = (width - 2) / ratio;
    const double x = onLook ? width - knobWidth - 1 : 1;
    return QRectF(x, 1, knobWidth, height - 2);
}

bool isSliderIndicatorStyle(int indicatorIndex)
{
    return indicatorIndex == 2 || indicatorIndex == 3;
}

QRect texturedSliderFrame(const QRect &frame, int oldIndex, int newIndex)
{
    const int margin = sliderIndicatorMargin;
    // Only a change between index 0 and an indicator style resizes: x 100 and width 200 become 75
    // and 250, and the way back restores them.
    if (oldIndex == 0 && isSliderIndicatorStyle(newIndex))
        return frame.adjusted(-margin, 0, margin, 0);
    if (isSliderIndicatorStyle(oldIndex) && newIndex == 0)
        return frame.adjusted(margin, 0, -margin, 0);
    return frame;
}

QRect texturedSliderTrackRect(const QRect &bounds, int indicatorIndex)
{
    if (!isSliderIndicatorStyle(indicatorIndex))
        return bounds;
    const int margin = sliderIndicatorMargin;
    return bounds.adjusted(margin, 0, -margin, 0);
}

QRect sliderFillRect(const QRect &groove, const QRect &knob, Qt::Orientation orientation,
                     bool upsideDown)
{
    if (groove.isEmpty())
        return QRect();
    const QPoint centre = knob.center();
    QRect fill = groove;
    if (orientation == Qt::Horizontal) {
        // Clamping needs left ≤ right, which the empty check ensures. A groove from 0 to 99 with
        // the knob centre at 30 is filled from 0 to 30, or from 30 to 99 when upside down.
        const int x = std::clamp(centre.x(), groove.left(), groove.right());
        upsideDown ? fill.setLeft(x) : fill.setRight(x);
    } else {
        const int y = std::clamp(centre.y(), groove.top(), groove.bottom());
        upsideDown ? fill.setTop(y) : fill.setBottom(y);
    }
    return fill;
}

double sliderWheelValue(double minimum, double maximum, double value, double length,
                        double vertical, double horizontal)
{
    const double range = maximum - minimum;
    if (range == 0 || length == 0 || !std::isfinite(range) || !std::isfinite(length) ||
        !std::isfinite(value))
        return value;
    // Worked in track points: for 0 to 10, value 5 and length 100, a vertical step of 10 moves
    // position 50 to 60 and gives 6. The result is not limited to the range.
    const double position = (value - minimum) / range * length + vertical - horizontal;
    const double result = minimum + position / length * range;
    return std::isfinite(result) ? result : value;
}

QList<QRectF> segmentFrames(const QRectF &bounds, int count)
{
    QList<QRectF> frames;
    if (count <= 0 || bounds.isEmpty())
        return frames;
    const double width = bounds.width() / count;
    const double height = std::max(0.0, bounds.height() - 1);
    for (int i = 0; i < count; ++i)
        frames.append(QRectF(i * width, 0, width, height));
    return frames;
}

QRectF centeredImageRect(const QSizeF &imageSize, const QRectF &frame)
{
    if (imageSize.isEmpty() || frame.isEmpty())
        return QRectF();
    const double ratio = imageSize.width() / imageSize.height();
    const double frameRatio = frame.width() / frame.height();
    // A 32 × 16 image in a 21 × 20 frame at the origin is drawn 21 × 10.5 from y 5.75; rounding
    // outward gives top 5 and height 17 − 5 = 12.
    const QSizeF drawn = ratio > frameRatio ? QSizeF(frame.width(), frame.width() / ratio)
                                            : QSizeF(frame.height() * ratio, frame.height());
    const double x = frame.x() + (frame.width() - drawn.width()) / 2;
    const double y = frame.y() + (frame.height() - drawn.height()) / 2 + 1;
    const double left = std::floor(x);
    const double top = std::floor(y);
    return QRectF(left, top, std::ceil(x + drawn.width()) - left,
                  std::ceil(y + drawn.height()) - top);
}

DividerRange splitViewLimits(SplitLimits kind, const DividerRange &proposed,
                             const QSizeF &windowFrame)
{
    switch (kind) {
    case SplitLimits::SimpleHorizontal:
        // A proposed maximum equal to the window's height H becomes H − (H − 417) = 417, whatever
        // H is.
        return {proposed.minimum + 135, proposed.maximum - (windowFrame.height() - 417)};
    case SplitLimits::SimpleVertical:
        return {proposed.minimum + 184, proposed.maximum - (windowFrame.width() - 184)};
    case SplitLimits::Platform:
        break;
    }
    return proposed;
}

double constrainedDividerPosition(double position, const DividerRange &range)
{
    // std::clamp is undefined for crossed limits, so they are dealt with first.
    if (range.maximum < range.minimum)
        return range.minimum;
    return std::clamp(position, range.minimum, range.maximum);
}

QList<QRect> rowButtonRects(const QRect &cell, int count)
{
    QList<QRect> rects;
    // At least 2 points stay free above and below: a cell 17 high gives side 13. With side 18 the
    // buttons start 4, 26 and 48 from the cell's left.
    const int side = std::min(18, cell.height() - 4);
    if (side <= 0)
        return rects;
    const int spacing = 4;
    const int y = cell.y() + (cell.height() - side) / 2;
    for (int i = 0; i < count; ++i)
        rects.append(QRect(cell.x() + spacing + i * (side + spacing), y, side, side));
    return rects;
}

} // namespace ControlGeometry
