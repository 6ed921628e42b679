/*
 * Paints a rounded shape and moves a widget's field colour out of its palette, for the caller to
 * keep and pass back as the fill.
 */
#include "controls/roundedfield.h"

#include <QPainterPath>
#include <QWidget>

namespace RoundedField {

void paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
           const QColor &outline, qreal outlineWidth)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.setClipPath(shape);
    painter.fillPath(shape, fill);
    if (outlineWidth > 0 && outline.isValid())
        painter.strokePath(shape, QPen(outline, outlineWidth));
    painter.restore();
}

QColor takeFieldColor(QWidget *widget, const QColor &previous)
{
    QPalette palette = widget->palette();
    const QColor base = palette.color(QPalette::Base);
    // Setting the palette below can lead a palette change handler back here; the base is clear by
    // then, so that nested call returns early.
    if (base.alpha() == 0)
        return previous;
    palette.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
    return base;
}

} // namespace RoundedField
