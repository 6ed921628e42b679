/*
 * Works out rectangles and column widths by integer arithmetic alone, with no state kept between
 * calls. centredOver chooses a size and centre, then leaves the pushing to keptInside, which
 * handles each axis through pushedIn. innerArea and columnWidths stand on their own.
 */
#include "controls/screenfit.h"

#include <algorithm>
#include <numeric>

namespace ScreenFit {

namespace {

// Room left around a centred window, so its frame and shadow stay on the screen too.
constexpr int margin = 20;

int pushedIn(int start, int length, int areaStart, int areaLength)
{
    // Also guards the clamp below, whose upper bound would otherwise fall under its lower one.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect keptInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(available.size());
    return QRect(QPoint(pushedIn(frame.left(), size.width(), available.left(), available.width()),
                        pushedIn(frame.top(), size.height(), available.top(), available.height())),
                 size);
}

QRect innerArea(const QRect &available, const QRect &inner, const QRect &outer)
{
    if (available.isEmpty())
        return available;
    return available.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                              inner.right() - outer.right(), inner.bottom() - outer.bottom());
}

QRect centredOver(const QSize &wanted, const QRect &over, const QRect &available)
{
    if (available.isEmpty()) {
        QRect frame(QPoint(0, 0), wanted);
        frame.moveCenter(over.center());
        return frame;
    }
    // The margin is dropped on both axes once either side is 40 or less, so the room never becomes
    // empty.
    const QRect room = available.width() > 2 * margin && available.height() > 2 * margin
                           ? available.adjusted(margin, margin, -margin, -margin)
                           : available;
    QRect frame(QPoint(0, 0), wanted.boundedTo(room.size()));
    frame.moveCenter(over.isValid() ? over.center() : available.center());
    return keptInside(frame, room);
}

QList<int> columnWidths(const QList<int> &wanted, int stretch, const QList<int> &givingWay,
                        int available, int floor)
{
    QList<int> widths = wanted;
    int excess = std::accumulate(widths.cbegin(), widths.cend(), 0) - available;
    // Down to the floor first; where even that is too wide, they go altogether in the same order
    // rather than push the others out of view.
    for (int least : {floor, 0}) {
        for (int column : givingWay) {
            if (excess <= 0)
                break;
            if (column < 0 || column >= widths.size())
                continue;
            // A column already narrower than the limit gives nothing. Wanted 100, 80, 60 in 150
            // with floor 40, column 2 giving way before 1: the first pass cuts 20 and 40, the
            // second takes the last 30 from column 2, leaving 100, 40, 10.
            const int cut = std::clamp(widths.at(column) - least, 0, excess);
            widths[column] -= cut;
            excess -= cut;
        }
    }
    // Negative excess is spare room, so subtracting it widens the column.
    if (excess < 0 && stretch >= 0 && stretch < widths.size())
        widths[stretch] -= excess;
    return widths;
}

} // namespace ScreenFit
