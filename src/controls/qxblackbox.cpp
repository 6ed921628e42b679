/*
 * Paints the box in layers: the fill first, then the border and highlight lines over its top and
 * bottom edges. The setters store a value and schedule a repaint, and paintEvent() reads the
 * fields afresh each time. With both the gradient and the plain fill off, only the lines are
 * drawn.
 */
#include "controls/qxblackbox.h"

#include "controls/pixelline.h"

#include <QLinearGradient>
#include <QPainter>

QXBlackBox::QXBlackBox(QWidget *parent)
    : QWidget(parent)
    , m_fillStartingColor(QColor::fromRgbF(0.676f, 0.722f, 0.765f))
    , m_fillEndingColor(QColor::fromRgbF(0.514f, 0.568f, 0.617f))
    , m_fillColor(Qt::black)
    , m_topBorderColor(QColor::fromRgbF(0.226f, 0.226f, 0.226f))
    , m_bottomBorderColor(QColor::fromRgbF(0.226f, 0.226f, 0.226f))
{}

void QXBlackBox::setColor(QColor &field, const QColor &color)
{
    if (field == color)
        return;
    field = color;
    update();
}

void QXBlackBox::paintEvent(QPaintEvent *)
{
    // Always the whole box: the edge lines belong to the bounds, not to the part redrawn.
    QPainter painter(this);
    const QRectF bounds = rect();
    if (m_hasGradient) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, m_fillStartingColor);
        gradient.setColorAt(1, m_fillEndingColor);
        painter.fillRect(bounds, gradient);
    } else if (m_hasFillColor) {
        painter.fillRect(bounds, m_fillColor);
    }

    // Rows count inward from the edge: with a border, the border takes row 0 and the highlight row
    // 1; without one, the highlight takes row 0.
    const auto edge = [&](bool border, const QColor &borderColor, float insetAlpha, bool flip) {
        // Clamped because fromRgbF() gives an invalid colour for an alpha outside 0 to 1.
        const QColor highlight = QColor::fromRgbF(1, 1, 1, qBound(0.0f, insetAlpha, 1.0f));
        int position = 0;
        if (border)
            PixelLine::bwDrawPixelThickLineAtPosition(painter, borderColor, position++, 0, bounds,
                                                      true, flip);
        PixelLine::bwDrawPixelThickLineAtPosition(painter, highlight, position, 0, bounds, true,
                                                  flip);
    };
    edge(m_hasTopBorder, m_topBorderColor, m_topInsetAlpha, false);
    edge(m_hasBottomBorder, m_bottomBorderColor, m_bottomInsetAlpha, true);
}
