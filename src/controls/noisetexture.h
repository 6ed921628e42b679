#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// The faint grain of the textured boxes: a fine monochrome noise tile, the same on every run.
class NoiseTexture
{
public:
    static const QImage &tile();
    // Lays the tile over `rect`, anchored at the painter's origin, at `strength` opacity.
    static void draw(QPainter &painter, const QRectF &rect, qreal strength);
};
