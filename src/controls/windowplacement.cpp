/*
 * Pure rectangle arithmetic: it turns a wanted size or a stored frame plus a screen's free area
 * into a final rectangle, and converts frames to and from text. The placing functions share one
 * clamping helper that treats each axis separately. restoredFrame picks the screen and then
 * delegates to boundedFrame or centredFrame, so their rules about an empty area and the minimum
 * size hold for restored windows too. No state is kept between calls.
 */
#include "controls/windowplacement.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace WindowPlacement {

namespace {

// The part of a window that must lie on a screen for it to count as there: enough of its top to
// grab and move it.
constexpr int grabWidth = 120;
constexpr int grabHeight = 40;
constexpr int margin = 20;

// Shifts an interval into the area along one axis: start 1900 with length 300 in an area from 0 to
// 1920 becomes 1620.
int clampStart(int start, int length, int areaStart, int areaLength)
{
    // Taken before std::clamp, whose upper bound would fall below its lower one for an interval
    // longer than the area; that is undefined behaviour.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect fitOnScreen(const QSize &wanted, const QRect &anchor, const QRect &available)
{
    if (available.isEmpty())
        return QRect(anchor.bottomLeft() + QPoint(0, 1), wanted);
    const QSize size(std::min(wanted.width(), available.width()),
                     std::min(wanted.height(), available.height()));
    const int x = clampStart(anchor.left(), size.width(), available.left(), available.width());
    // QRect::bottom() is top plus height minus 1, so an anchor at top 100 with height 20 has
    // bottom 119 and the popup starts at 120.
    const int below = anchor.bottom() + 1;
    const int above = anchor.top() - size.height();
    int y;
    if (below + size.height() <= available.bottom() + 1)
        y = below;
    else if (above >= available.top() && anchor.top() <= available.bottom() + 1)
        y = above;
    else
        y = clampStart(below, size.height(), available.top(), available.height());
    return QRect(QPoint(x, y), size);
}

QRect centredFrame(const QSize &wanted, const QRect &available, const QSize &minimum)
{
    if (available.isEmpty())
        return QRect(QPoint(0, 0), wanted.expandedTo(minimum));
    // An area of 800 by 600 leaves 760 by 560. The minimum is applied after this cut and therefore
    // wins over the margin.
    const QSize room = available.size() - QSize(2 * margin, 2 * margin);
    QRect frame(QPoint(0, 0), wanted.boundedTo(room.expandedTo(QSize(1, 1))).expandedTo(minimum));
    frame.moveCenter(available.center());
    frame.moveLeft(clampStart(frame.left(), frame.width(), available.left(), available.width()));
    frame.moveTop(clampStart(frame.top(), frame.height(), available.top(), available.height()));
    return frame;
}

QRect boundedFrame(const QRect &frame, const QRect &available, const QSize &minimum)
{
    if (available.isEmpty())
        return QRect(frame.topLeft(), frame.size().expandedTo(minimum));
    QRect bounded(frame.topLeft(), frame.size().boundedTo(available.size()).expandedTo(minimum));
    bounded.moveLeft(
        clampStart(bounded.left(), bounded.width(), available.left(), available.width()));
    bounded.moveTop(
        clampStart(bounded.top(), bounded.height(), available.top(), available.height()));
    return bounded;
}

QRect restoredFrame(const QRect &stored, const QList<QRect> &screens, const QRect &primary,
                    const QSize &fallback, const QSize &minimum)
{
    const bool usable = stored.isValid() && !stored.isEmpty();
    if (usable) {
        // The window's top strip: where it is grabbed to move it.
        const QRect top(stored.topLeft(), QSize(stored.width(), grabHeight));
        for (const QRect &screen : screens) {
            // A window 800 wide at x 1850 shows 70 columns on a screen ending at 1920, fewer than
            // 120, so that screen is passed over. A window narrower than 120 must show its whole
            // width.
            const QRect seen = screen.intersected(top);
            if (seen.width() < std::min(grabWidth, stored.width()) || seen.height() < grabHeight)
                continue;
            // Left on a larger screen: it comes back whole, in the middle of this one.
            if (stored.width() > screen.width() || stored.height() > screen.height())
                return centredFrame(stored.size(), screen, minimum);
            return boundedFrame(stored, screen, minimum);
        }
    }
    return centredFrame(usable ? stored.size() : fallback, primary, minimum);
}

QString frameText(const QRect &frame)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

// "10 20 800 600" gives a frame at 10, 20 of that size. Negative positions are accepted, sizes
// must be positive.
QRect frameFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRect();
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return QRect();
    }
    // Sizes beyond any screen are garbage, not a window.
    if (numbers[2] <= 0 || numbers[3] <= 0 || numbers[2] > 100000 || numbers[3] > 100000 ||
        std::abs(numbers[0]) > 1000000 || std::abs(numbers[1]) > 1000000)
        return QRect();
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace WindowPlacement
