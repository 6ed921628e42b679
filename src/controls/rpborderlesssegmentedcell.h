#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>

// The segments of a borderless segmented control: equally wide, each showing only its image,
// drawn as a template that follows the segment's selection and the control's enabled state.
// No labels, bezels or backgrounds.
class RPBorderlessSegmentedCell
{
public:
    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);

    QImage imageForSegment(int segment) const;
    void setImage(const QImage &image, int segment);
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);

    // Draws every segment into `bounds`.
    void drawSegments(QPainter &painter, const QRectF &bounds, bool enabled) const;
    void drawSegment(QPainter &painter, int segment, const QRectF &frame, bool enabled) const;
    static void drawCenteredImage(QPainter &painter, const QImage &image, const QRectF &frame,
                                  bool selected, bool enabled);
    // The segment under `point`, or -1.
    int segmentAt(const QPointF &point, const QRectF &bounds) const;

private:
    struct Segment
    {
        QImage image;
        bool selected = false;
    };
    QList<Segment> m_segments;
};
