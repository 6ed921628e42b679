#include "controls/noisetexture.h"

#include <QBrush>
#include <QRandomGenerator>

const QImage &NoiseTexture::tile()
{
    static const QImage image = [] {
        constexpr int size = 128;
        QImage noise(size, size, QImage::Format_ARGB32_Premultiplied);
        // A fixed seed: the texture looks the same in every window and every run.
        QRandomGenerator random(0x4b6f6c76);
        for (int y = 0; y < size; ++y) {
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < size; ++x) {
                // Random brightness in the sepia tone of a monochrome filter's default colour.
                const double level = random.generateDouble();
                line[x] = qRgb(int(255 * 0.6 * level), int(255 * 0.45 * level),
                               int(255 * 0.3 * level));
            }
        }
        return noise;
    }();
    return image;
}

void NoiseTexture::draw(QPainter &painter, const QRectF &rect, qreal strength)
{
    if (rect.isEmpty() || strength <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * strength);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(rect, QBrush(tile()));
    painter.restore();
}
