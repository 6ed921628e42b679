#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the drawers of a window go: beside it on their own edge, else on the opposite one, else
// below it (stacked), the first place where the window and every drawer fit on the screen
// together. The window is then moved as little as needed to bring all of it onto the screen.
namespace DrawerGeometry {

enum class Edge { Left, Right, Bottom };

struct Drawer
{
    QSize size;
    Edge preferred = Edge::Right;
    // Its size hung under the window, where a drawer whose text reflows takes the window's
    // width (less the insets); empty: `size` there too.
    QSize below;
};

struct Placement
{
    // How far the window moves (nothing when it fits where it is).
    QPoint windowShift;
    // The drawers' frames, in the order given, the shift included.
    QList<QRect> drawers;
    QList<Edge> edges;
};

// A side drawer hangs this far below the window's top edge; a bottom drawer is inset as far.
constexpr int inset = 12;

// `window`: the window's frame; `screen`: the screen's available area; `drawers` in the order
// they were opened. With `mayShift` false the window stays put whatever it covers.
Placement arrange(const QRect &window, const QRect &screen, const QList<Drawer> &drawers,
                  bool mayShift = true);

} // namespace DrawerGeometry
