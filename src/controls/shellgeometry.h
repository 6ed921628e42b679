#pragma once

#include "controls/screenfit.h"

#include <QRect>

#include <algorithm>

// The sizes the main window and the entry window switch between.
namespace ShellGeometry {

constexpr int paneCollapsed = 1;
constexpr int paneExpanded = 215;
// A pane narrower than this counts as collapsed.
constexpr double paneThreshold = 2;
constexpr int inspectorHidden = 684;
constexpr int inspectorShown = 900;
// An entry window narrower than this shows no inspector.
constexpr int inspectorThreshold = 800;

inline bool isPaneExpanded(double width)
{
    return width >= paneThreshold;
}
// The width a pane of `width` moves to when toggled.
inline int toggledPaneWidth(double width)
{
    return isPaneExpanded(width) ? paneCollapsed : paneExpanded;
}

inline bool isInspectorShown(int windowWidth)
{
    return windowWidth >= inspectorThreshold;
}
struct InspectorState
{
    int width;
    bool visible;
};
// The entry window's width and inspector state after a toggle.
inline InspectorState toggledInspector(int windowWidth)
{
    return isInspectorShown(windowWidth) ? InspectorState{inspectorHidden, false}
                                         : InspectorState{inspectorShown, true};
}

// The preferences window around a pane: the pane's width, its height plus the window's own
// parts (`chrome`), the top left corner kept. Within the screen's free area `available` when one
// is given: cut to it and pushed into it, the pane then scrolls.
inline QRect frameForPane(const QRect &window, const QSize &pane, int chrome,
                          const QRect &available = QRect())
{
    return ScreenFit::keptInside(
        QRect(window.topLeft(), QSize(pane.width(), pane.height() + chrome)), available);
}

// The places of the main window's header groups in `width`: the client on the left, the
// segments in the middle, the help and search on the right. Each keeps its wanted size; where one
// row is too narrow for all three, the segments take a row of their own below, and where even
// the outer two do not fit beside each other, each group has its own row.
struct HeaderPlaces
{
    QRect left;
    QRect centre;
    QRect right;
    int rows;
    int height;
};

inline HeaderPlaces headerPlaces(const QSize &left, const QSize &centre, const QSize &right,
                                 int width, int spacing)
{
    HeaderPlaces places{};
    auto centred = [width](int itemWidth) {
        return std::max(0, (width - itemWidth) / 2);
    };
    auto atRight = [width](int itemWidth) {
        return std::max(0, width - itemWidth);
    };
    auto place = [](const QSize &size, int x, int rowTop, int rowHeight) {
        return QRect(QPoint(x, rowTop + (rowHeight - size.height()) / 2), size);
    };
    if (left.width() + centre.width() + right.width() + 2 * spacing <= width) {
        const int row = std::max({left.height(), centre.height(), right.height()});
        // Centred in the whole row where the outer groups leave room, else in what is between.
        const int from = left.width() + spacing;
        const int to = width - right.width() - spacing - centre.width();
        places.left = place(left, 0, 0, row);
        places.centre = place(centre, std::clamp(centred(centre.width()), from, to), 0, row);
        places.right = place(right, atRight(right.width()), 0, row);
        places.rows = 1;
        places.height = row;
    } else if (left.width() + right.width() + spacing <= width) {
        const int first = std::max(left.height(), right.height());
        places.left = place(left, 0, 0, first);
        places.right = place(right, atRight(right.width()), 0, first);
        places.centre = place(centre, centred(centre.width()), first + spacing, centre.height());
        places.rows = 2;
        places.height = first + spacing + centre.height();
    } else {
        places.left = place(left, 0, 0, left.height());
        int top = left.height() + spacing;
        places.centre = place(centre, centred(centre.width()), top, centre.height());
        top += centre.height() + spacing;
        places.right = place(right, atRight(right.width()), top, right.height());
        places.rows = 3;
        places.height = top + right.height();
    }
    return places;
}

} // namespace ShellGeometry
