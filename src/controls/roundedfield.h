#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

class QWidget;

// The look of the rounded text and date fields: a filled rounded rectangle with an optional
// outline along the same shape.
namespace RoundedField {

// Fills `rect` rounded by `radius` with `fill`; strokes the outline when `outlineWidth` > 0,
// half of it inside the shape (the outer half would lie outside the field).
void paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
           const QColor &outline = QColor(), qreal outlineWidth = 0);

// Takes over the field colour (`Base`) of the widget's palette, which the widget is then to
// draw itself, rounded: the palette's own becomes clear so the widget draws only its text.
// Returns the colour taken, or `previous` when the palette holds nothing new.
QColor takeFieldColor(QWidget *widget, const QColor &previous);

} // namespace RoundedField
