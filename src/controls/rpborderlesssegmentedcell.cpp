/*
 * Keeps an image and a selected flag per segment, and turns segments into drawing and points into
 * segments. Drawing goes from drawSegments through drawSegment to drawCenteredImage, which leaves
 * the template look to TemplateImage. A segment index out of range is harmless: reading gives a
 * null image or false, and writing changes nothing. The flags are independent, so a caller that
 * wants a single selection has to clear the others.
 */
#include "controls/rpborderlesssegmentedcell.h"

#include "controls/controlgeometry.h"
#include "foundation/templateimage.h"

void RPBorderlessSegmentedCell::setSegmentCount(int count)
{
    // A negative count becomes 0. Shrinking drops the last segments with their images and flags;
    // growing adds unselected ones without an image.
    m_segments.resize(qMax(0, count));
}

QImage RPBorderlessSegmentedCell::imageForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments.at(segment).image : QImage();
}

void RPBorderlessSegmentedCell::setImage(const QImage &image, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[segment].image = image;
}

bool RPBorderlessSegmentedCell::isSelectedForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() && m_segments.at(segment).selected;
}

void RPBorderlessSegmentedCell::setSelected(bool selected, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[segment].selected = selected;
}

void RPBorderlessSegmentedCell::drawSegments(QPainter &painter, const QRectF &bounds,
                                             bool enabled) const
{
    const QList<QRectF> frames = ControlGeometry::segmentFrames(bounds, segmentCount());
    for (int i = 0; i < frames.size(); ++i)
        drawSegment(painter, i, frames.at(i), enabled);
}

void RPBorderlessSegmentedCell::drawSegment(QPainter &painter, int segment, const QRectF &frame,
                                            bool enabled) const
{
    const QImage image = imageForSegment(segment);
    if (image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCenteredImage(painter, image, frame, isSelectedForSegment(segment), enabled);
    painter.restore();
}

void RPBorderlessSegmentedCell::drawCenteredImage(QPainter &painter, const QImage &image,
                                                  const QRectF &frame, bool selected, bool enabled)
{
    // Measured in device-independent units: 40 pixels at a pixel ratio of 2 take up 20.
    const QSizeF size = image.deviceIndependentSize();
    const QRectF rect = ControlGeometry::centeredImageRect(size, frame);
    if (rect.isEmpty())
        return;
    TemplateImage::drawAsTemplateInRect(image, painter, rect, selected, enabled);
}

int RPBorderlessSegmentedCell::segmentAt(const QPointF &point, const QRectF &bounds) const
{
    if (segmentCount() == 0 || bounds.isEmpty() || point.x() < 0 || point.x() >= bounds.width())
        return -1;
    // With 3 segments across a width of 90, x = 65 gives 65 / 30, so segment 2. The minimum keeps
    // a quotient rounded up at the right edge within the last segment.
    return qMin(segmentCount() - 1, int(point.x() / (bounds.width() / segmentCount())));
}
