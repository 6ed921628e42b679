#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Drawing of template images: the image's alpha gives a shape, drawn as an etched glyph with a
// light edge below, a vertical gradient inside and a dark inner shadow along its top.
namespace TemplateImage {

// Draws `image` as a template into `rect` (in the painter's coordinates). Highlighted glyphs are
// blue, others grey; a glyph that is not enabled is drawn at half opacity. The painter's state
// is left as it was.
void drawAsTemplateInRect(const QImage &image, QPainter &painter, const QRectF &rect,
                          bool highlighted, bool enabled);

} // namespace TemplateImage
