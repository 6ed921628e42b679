/*
 * Places drawers around a window one after another, then works out one common shift that brings
 * the group onto the screen. Each drawer is tried against the rectangle covering the window and
 * the drawers already placed, so the order of the list matters and earlier choices are not
 * revisited.
 */
#include "entries/drawergeometry.h"

#include <algorithm>

namespace DrawerGeometry {

namespace {

// QRect's right() and bottom() name the last pixel inside, hence the + 1 for a drawer that touches
// the window without overlapping it.
QRect besides(const QRect &window, const QSize &size, Edge edge, int bottomUsed)
{
    switch (edge) {
    case Edge::Left:
        return QRect(QPoint(window.left() - size.width(), window.top() + inset), size);
    case Edge::Right:
        return QRect(QPoint(window.right() + 1, window.top() + inset), size);
    case Edge::Bottom:
        break;
    }
    return QRect(QPoint(window.left() + inset, window.bottom() + 1 + bottomUsed), size);
}

// The distance that brings [low, high] inside [min, max]; the low end wins where it cannot.
int shiftInto(int low, int high, int min, int max)
{
    // With a screen of 0 to 999, a span of 900 to 1099 gives max(-900, -100) = -100. A span of 10
    // to 1209 is too long and gives max(-10, -210) = -10, so its low end lands on 0.
    if (high > max)
        return std::max(min - low, max - high);
    return low < min ? min - low : 0;
}

} // namespace

Placement arrange(const QRect &window, const QRect &screen, const QList<Drawer> &drawers,
                  bool mayShift)
{
    Placement placement;
    QRect all = window;
    bool leftTaken = false;
    bool rightTaken = false;
    int bottomUsed = 0;
    for (const Drawer &drawer : drawers) {
        QList<Edge> candidates{drawer.preferred};
        if (drawer.preferred == Edge::Left)
            candidates.append(Edge::Right);
        else if (drawer.preferred == Edge::Right)
            candidates.append(Edge::Left);
        if (drawer.preferred != Edge::Bottom)
            candidates.append(Edge::Bottom);
        // Bottom is the last candidate and is never skipped as taken, so a frame is always set,
        // even when nothing fits.
        Edge chosen = Edge::Bottom;
        QRect frame;
        for (Edge edge : candidates) {
            if ((edge == Edge::Left && leftTaken) || (edge == Edge::Right && rightTaken))
                continue;
            // An unset `below` is QSize's default of (-1, -1), which isValid() rejects.
            const QSize size =
                edge == Edge::Bottom && drawer.below.isValid() ? drawer.below : drawer.size;
            const QRect candidate = besides(window, size, edge, bottomUsed);
            const QRect united = all.united(candidate);
            // Only sizes are compared when the window may move: a window 800 wide with a drawer of
            // 250 needs 1050, too much for a screen of 1000 on either side, so the drawer goes
            // below.
            chosen = edge;
            frame = candidate;
            // A window that may not move keeps its drawers on the screen by their edge alone.
            if (united.width() <= screen.width() && united.height() <= screen.height()
                && (mayShift || screen.contains(candidate)))
                break;
        }
        leftTaken |= chosen == Edge::Left;
        rightTaken |= chosen == Edge::Right;
        if (chosen == Edge::Bottom)
            bottomUsed += frame.height();
        all = all.united(frame);
        placement.drawers.append(frame);
        placement.edges.append(chosen);
    }
    if (mayShift) {
        placement.windowShift = QPoint(
            shiftInto(all.left(), all.right(), screen.left(), screen.right()),
            shiftInto(all.top(), all.bottom(), screen.top(), screen.bottom()));
        // The frames are moved here, but the window is not: the caller has to move it by
        // windowShift to keep them together.
        for (QRect &frame : placement.drawers)
            frame.translate(placement.windowShift);
    }
    return placement;
}

} // namespace DrawerGeometry
