#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where windows and popovers go on the screens there are, apart from any widget so the rules can
// be checked alone. Rectangles are in the desktop's coordinates.
namespace WindowPlacement {

// A popup of `wanted` size for `anchor` within `available` (the screen's free area): below the
// anchor when it fits there, else above it, else as low as it fits; left-aligned with the anchor
// and pushed in from the sides. A popup larger than the screen is cut to it.
QRect fitOnScreen(const QSize &wanted, const QRect &anchor, const QRect &available);

// A window's frame of `wanted` size centred in `available`, cut to it less a small margin.
QRect centredFrame(const QSize &wanted, const QRect &available);

// A stored frame on the screens there are now: kept (cut to its screen) while enough of it lies
// on one screen to grab it there; otherwise, or when it is empty, a frame of `fallback` size
// centred on `primary`.
QRect restoredFrame(const QRect &stored, const QList<QRect> &screens, const QRect &primary,
                    const QSize &fallback);

// A frame as stored in the settings ("x y width height") and read back; anything else reads as
// an empty rectangle.
QString frameText(const QRect &frame);
QRect frameFromText(const QString &text);

} // namespace WindowPlacement
