#include "shell/headerlayout.h"

#include "controls/shellgeometry.h"

#include <QWidget>

#include <algorithm>

HeaderLayout::HeaderLayout(QWidget *parent)
    : QLayout(parent)
{
    // A style may leave the spacing of a custom layout unset (-1).
    setSpacing(6);
}

HeaderLayout::~HeaderLayout()
{
    qDeleteAll(m_items);
}

void HeaderLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *HeaderLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *HeaderLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize HeaderLayout::wanted(int index) const
{
    const QLayoutItem *item = itemAt(index);
    // A group never gets less than it asks for: a cut title reads as nonsense.
    return item && !item->isEmpty() ? item->sizeHint().expandedTo(item->minimumSize()) : QSize();
}

QSize HeaderLayout::sizeHint() const
{
    // As narrow as the widest group: the header takes more rows rather than asking the panes
    // beside it for room (a split view would take that room from a pane of fixed width).
    return minimumSize();
}

QSize HeaderLayout::minimumSize() const
{
    const int widest = std::max({wanted(0).width(), wanted(1).width(), wanted(2).width()});
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

int HeaderLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return ShellGeometry::headerPlaces(wanted(0), wanted(1), wanted(2), inner, spacing()).height +
           margins.top() + margins.bottom();
}

void HeaderLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const ShellGeometry::HeaderPlaces places =
        ShellGeometry::headerPlaces(wanted(0), wanted(1), wanted(2), inner.width(), spacing());
    m_rows = places.rows;
    const QRect frames[] = {places.left, places.centre, places.right};
    for (int i = 0; i < m_items.size() && i < 3; ++i)
        m_items.at(i)->setGeometry(frames[i].translated(inner.topLeft()));
}
