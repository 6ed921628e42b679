#pragma once

#include <QRect>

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
// parts (`chrome`), the top left corner kept.
inline QRect frameForPane(const QRect &window, const QSize &pane, int chrome)
{
    return QRect(window.topLeft(), QSize(pane.width(), pane.height() + chrome));
}

} // namespace ShellGeometry
