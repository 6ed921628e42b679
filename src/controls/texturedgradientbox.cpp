/*
 * Repaints the whole widget in two layers on each paint event, from colours and a strength fixed
 * at construction.
 */
#include "controls/texturedgradientbox.h"

#include "controls/noisetexture.h"

#include <QLinearGradient>
#include <QPainter>

TexturedGradientBox::TexturedGradientBox(const QColor &startingColor, const QColor &endingColor,
                                         bool flipped, qreal textureStrength, QWidget *parent)
    : QWidget(parent)
    , m_startingColor(startingColor)
    , m_endingColor(endingColor)
    , m_flipped(flipped)
    , m_textureStrength(textureStrength)
{}

void TexturedGradientBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // Swapping the end points turns the gradient round while the colour stops stay as they are.
    QLinearGradient gradient(m_flipped ? bounds.topLeft() : bounds.bottomLeft(),
                             m_flipped ? bounds.bottomLeft() : bounds.topLeft());
    gradient.setColorAt(0, m_startingColor);
    gradient.setColorAt(1, m_endingColor);
    painter.fillRect(bounds, gradient);
    // Has to follow the fill, which would paint over the grain.
    NoiseTexture::draw(painter, bounds, m_textureStrength);
}
