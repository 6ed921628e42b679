#pragma once

#include "controls/rpborderlesssegmentedcell.h"

#include <QWidget>

// A segmented control without bezel, background or labels: equally wide segments, each showing
// only its picture as a template, highlighted when selected. A click selects one segment.
class RPBorderlessSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit RPBorderlessSegmentedControl(QWidget *parent = nullptr);

    int segmentCount() const { return m_cell.segmentCount(); }
    void setSegmentCount(int count);
    void setImage(const QImage &image, int segment);
    // The selected segment, or -1.
    int selectedSegment() const;
    void setSelectedSegment(int segment);

    const RPBorderlessSegmentedCell &cell() const { return m_cell; }

Q_SIGNALS:
    // The user clicked a segment (which is then the selected one).
    void activated(int segment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    RPBorderlessSegmentedCell m_cell;
};
