/*
 * Sends a divider drag through limits before the splitter acts on it. On a press the handle stores
 * the pointer's distance from the drawn line; each move subtracts that distance, and the split
 * view fits the result into the allowed range. The handle then moves itself to the position it
 * gets back.
 */
#include "controls/qxsplitview.h"

#include "controls/qxsplitviewcontroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// A divider drawn as a flat grey bar; a drag goes through the split view's limits.
class QXSplitView::Handle : public QSplitterHandle
{
public:
    Handle(Qt::Orientation orientation, QXSplitView *parent)
        : QSplitterHandle(orientation, parent)
        , m_view(parent)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Measured from the drawn line, which lies within the wider grip.
        if (event->button() == Qt::LeftButton)
            m_offset = along(event->position().toPoint()) - along(contentsRect().topLeft());
        QSplitterHandle::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Taken in the split view's coordinates, because the handle's own shift with every step of
        // the drag.
        const QPoint inView = m_view->mapFromGlobal(event->globalPosition().toPoint());
        const int index = m_view->indexOf(this);
        // With the press 2 pixels beyond the line and the pointer now at 152, position 150 is
        // asked for, so the divider does not jump to the pointer.
        moveSplitter(m_view->constrainedPosition(along(inView) - m_offset, index));
    }

private:
    int along(const QPoint &point) const
    {
        return orientation() == Qt::Horizontal ? point.x() : point.y();
    }

    QXSplitView *m_view;
    int m_offset = 0;
};

QXSplitView::QXSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(1);
    setOpaqueResize(true);
}

int QXSplitView::constrainedPosition(int position, int index) const
{
    int minimum = 0;
    int maximum = 0;
    getRange(index, &minimum, &maximum);
    ControlGeometry::DividerRange range{double(minimum), double(maximum)};
    // The pointer becomes null when the controller is deleted, and the splitter's own range then
    // applies unchanged.
    if (m_controller)
        range = m_controller->limits(this, range);
    // Splitter positions are whole pixels; the result is rounded, not cut off, so 134.5 becomes
    // 135.
    return int(std::lround(ControlGeometry::constrainedDividerPosition(position, range)));
}

QSplitterHandle *QXSplitView::createHandle()
{
    return new Handle(orientation(), this);
}
