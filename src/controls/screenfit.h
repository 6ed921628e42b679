#pragma once

#include <QList>
#include <QRect>

// Windows and table columns within the room there is: a window's frame kept on its screen's free
// area, a sheet centred over its parent, and columns that give way in a set order so the ones
// that matter stay in view. Apart from any widget so the rules can be checked alone.
namespace ScreenFit {

// `frame` cut to `available` and pushed into it where it runs off; its top left corner kept
// where it fits. An empty `available` (no screen known) leaves the frame as it is.
QRect keptInside(const QRect &frame, const QRect &available);

// The part of the free area `available` a window's inner rectangle `inner` may take: the window
// manager's frame around it (`outer` less `inner`) taken off.
QRect innerArea(const QRect &available, const QRect &inner, const QRect &outer);

// A frame of `wanted` size centred over `over` (the parent window's frame), cut to `available`
// less a small margin and pushed into it.
QRect centredOver(const QSize &wanted, const QRect &over, const QRect &available);

// The widths of a table's columns in `available` points. Each column has its `wanted` width;
// where they do not fill the room, the column `stretch` takes what is to spare; where they do
// not fit, the columns of `givingWay` shrink in that order, each down to `floor` before the next
// one starts, and, should that not do, down to nothing in the same order. The others keep their
// width, so a table narrower than they are scrolls.
QList<int> columnWidths(const QList<int> &wanted, int stretch, const QList<int> &givingWay,
                        int available, int floor);

} // namespace ScreenFit
