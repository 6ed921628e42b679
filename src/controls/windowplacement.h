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

// A window's frame of `wanted` size centred in `available`, cut to it less a small margin but
// never below `minimum`; a frame that stays larger than `available` has its top left corner in
// the area's, so that its title bar is on screen.
QRect centredFrame(const QSize &wanted, const QRect &available, const QSize &minimum = QSize());

// `frame` moved into `available` as little as possible, cut to it but never below `minimum`; a
// frame larger than the area has its top left corner in the area's (the title bar on screen).
QRect boundedFrame(const QRect &frame, const QRect &available, const QSize &minimum = QSize());

// A stored frame on the screens there are now, wholly in the free area of one of them: kept
// (pulled in from the edges) while enough of its title bar lies on a screen to grab it there;
// centred on that screen when it is larger than the screen; centred on `primary` when it is off
// every screen, and at `fallback` size when nothing usable is stored. Never below `minimum`.
QRect restoredFrame(const QRect &stored, const QList<QRect> &screens, const QRect &primary,
                    const QSize &fallback, const QSize &minimum = QSize());

// A frame as stored in the settings ("x y width height") and read back; anything else reads as
// an empty rectangle.
QString frameText(const QRect &frame);
QRect frameFromText(const QString &text);

} // namespace WindowPlacement
