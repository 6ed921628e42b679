/*
 * Shows the segmented cell as a widget with at most one segment selected. Changes go to the cell
 * and schedule a repaint; painting and hit testing both use the widget's own rectangle, so a press
 * finds the segment drawn there. Only a left press emits the signal, while selecting from code
 * stays silent.
 */
#include "controls/rpborderlesssegmentedcontrol.h"

#include <QMouseEvent>
#include <QPainter>

RPBorderlessSegmentedControl::RPBorderlessSegmentedControl(QWidget *parent)
    : QWidget(parent)
{}

void RPBorderlessSegmentedControl::setSegmentCount(int count)
{
    m_cell.setSegmentCount(count);
    update();
}

void RPBorderlessSegmentedControl::setImage(const QImage &image, int segment)
{
    m_cell.setImage(image, segment);
    update();
}

int RPBorderlessSegmentedControl::selectedSegment() const
{
    for (int i = 0; i < m_cell.segmentCount(); ++i) {
        if (m_cell.isSelectedForSegment(i))
            return i;
    }
    return -1;
}

void RPBorderlessSegmentedControl::setSelectedSegment(int segment)
{
    // An index that matches no segment, such as -1, clears the selection.
    for (int i = 0; i < m_cell.segmentCount(); ++i)
        m_cell.setSelected(i == segment, i);
    update();
}

void RPBorderlessSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.drawSegments(painter, rect(), isEnabled());
}

void RPBorderlessSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    const int segment = m_cell.segmentAt(event->position(), rect());
    if (event->button() != Qt::LeftButton || segment < 0) {
        event->ignore();
        return;
    }
    setSelectedSegment(segment);
    Q_EMIT activated(segment);
}
