#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>

// Where the custom controls put their parts, apart from any widget so it can be checked alone.
// Degenerate input (an empty bounds rectangle, an image without size, a range of 0) gives an
// empty result or leaves the value as it was; nothing divides by zero.
namespace ControlGeometry {

// --- On/off switch -----------------------------------------------------------------------------
// The knob within a switch of `bounds`: 1 point inside the track, as high as the track less 2,
// (W − 2) / φ wide at rest and (W − 2) / 1.38 while pressed; at the left in the off look, at the
// right in the on look.
QRectF switchKnobRect(const QSizeF &bounds, bool onLook, bool pressed);

// --- Textured slider ---------------------------------------------------------------------------
inline constexpr int sliderIndicatorMargin = 25;
bool isSliderIndicatorStyle(int indicatorIndex);
// The slider's frame after a change of indicator style: two margins wider (and one further left)
// when an indicator appears, back when it goes, else unchanged.
QRect texturedSliderFrame(const QRect &frame, int oldIndex, int newIndex);
// Where the track is drawn within `bounds`: inset by a margin at both ends under an indicator.
QRect texturedSliderTrackRect(const QRect &bounds, int indicatorIndex);
// The filled part of a slider's `groove`: from the end that stands for the minimum (left or top,
// the other end when `upsideDown`) to the centre of the `knob`, so it ends under the knob.
QRect sliderFillRect(const QRect &groove, const QRect &knob, Qt::Orientation orientation,
                     bool upsideDown);
// The value after a wheel step: the knob moves by `vertical` − `horizontal` points along a track
// of `length` points. A range or a length of 0 (or a value that is not finite) keeps `value`.
double sliderWheelValue(double minimum, double maximum, double value, double length,
                        double vertical, double horizontal);

// --- Borderless segmented control --------------------------------------------------------------
// `count` equal segments side by side from x = 0, one point less high than `bounds`.
QList<QRectF> segmentFrames(const QRectF &bounds, int count);
// An image of `imageSize` scaled into `frame` keeping its proportions, centred, one point lower,
// widened outward to whole points.
QRectF centeredImageRect(const QSizeF &imageSize, const QRectF &frame);

// --- Split views -------------------------------------------------------------------------------
enum class SplitLimits { Platform, SimpleHorizontal, SimpleVertical };
struct DividerRange
{
    double minimum = 0;
    double maximum = 0;
};
// The divider's limits from the proposed ones and the window's frame size.
DividerRange splitViewLimits(SplitLimits kind, const DividerRange &proposed,
                             const QSizeF &windowFrame);
// `position` kept within `range`; where the limits cross, the minimum.
double constrainedDividerPosition(double position, const DividerRange &range);

// --- Entry rows --------------------------------------------------------------------------------
// `count` square buttons from the left of a row's first cell, vertically centred.
QList<QRect> rowButtonRects(const QRect &cell, int count);

} // namespace ControlGeometry
