/*
 * Saturates and blurs an image, approximating the Gaussian by three box blurs that each run along
 * the rows and then the columns. Both steps work on a premultiplied 32-bit copy, so the caller's
 * image stays unchanged. A null image comes back null.
 */
#include "controls/backdropfilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// With premultiplied colours, averaging weights each pixel by its opacity, so transparent pixels
// do not bleed colour into their neighbours.
QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The widths of three box blurs whose sequence approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    // A box of width w has the variance (w² − 1) / 12 and variances add up over the passes;
    // solving for w gives this width. For sigma 2 it is √17 ≈ 4.12, so lower is 3 and upper 5;
    // mIdeal is 1.5, m rounds to 2, and the widths are 3, 3 and 5.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Widths must be odd so that each box has a centre pixel and the image does not shift.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal = (12 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower -
                           3.0 * passes) /
                          (-4.0 * lower - 4);
    const long m = std::lround(mIdeal);
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < m ? lower : upper;
    return widths;
}

// One box blur of `radius` along a line of `count` pixels `stride` apart; the ends repeat.
void boxLine(QRgb *first, int count, qsizetype stride, int radius, std::vector<QRgb> &buffer)
{
    // The results overwrite the line in place while the window still needs the old values, hence
    // the copy.
    buffer.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        buffer[size_t(i)] = first[i * stride];
    const auto at = [&](int i) { return buffer[size_t(std::clamp(i, 0, count - 1))]; };
    std::array<qint64, 4> sum{};
    const auto add = [&sum](QRgb pixel, int sign) {
        sum[0] += sign * qint64(qAlpha(pixel));
        sum[1] += sign * qint64(qRed(pixel));
        sum[2] += sign * qint64(qGreen(pixel));
        sum[3] += sign * qint64(qBlue(pixel));
    };
    // Fills the window around pixel 0; with radius 1 and a line a, b, c it holds a, a, b.
    for (int j = -radius; j <= radius; ++j)
        add(at(j), 1);
    const qint64 window = 2 * radius + 1;
    // Adding half the window rounds to nearest: a total of 8 over 3 pixels gives 3, not 2.
    const auto mean = [window](qint64 total) { return int((total + window / 2) / window); };
    for (int i = 0; i < count; ++i) {
        first[i * stride] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        // Slides the window by one pixel, so the cost per pixel does not grow with the radius.
        add(at(i + radius + 1), 1);
        add(at(i - radius), -1);
    }
}

} // namespace

QImage BackdropFilter::saturated(const QImage &image, float factor)
{
    QImage result = premultiplied(image);
    if (factor == 1.0f || result.isNull())
        return result;
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            // Premultiplied components stay linear, so the same formula holds; they clamp to alpha.
            const double luma =
                0.2125 * qRed(pixel) + 0.7154 * qGreen(pixel) + 0.0721 * qBlue(pixel);
            // Moves each channel away from the luma for factors above 1 and towards it below. An
            // opaque 200, 100, 100 has luma 121.25, and factor 1.5 turns it into 239, 89, 89.
            const auto channel = [&](int c) {
                return std::clamp(int(std::lround(luma + factor * (c - luma))), 0, alpha);
            };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)),
                            alpha);
        }
    }
    return result;
}

QImage BackdropFilter::blurred(const QImage &image, double sigma)
{
    QImage result = premultiplied(image);
    // Written as a negation so that NaN is turned away as well.
    if (!(sigma > 0) || result.isNull())
        return result;
    const int width = result.width();
    const int height = result.height();
    auto *pixels = reinterpret_cast<QRgb *>(result.bits());
    // Counted in pixels from the real line length, as the column pass steps from line to line.
    const qsizetype stride = result.bytesPerLine() / qsizetype(sizeof(QRgb));
    std::vector<QRgb> buffer;
    for (const int boxWidth : boxWidths(sigma)) {
        // A small sigma can leave nothing to do: 0.3 gives the width 1 three times, so every
        // radius is 0.
        const int radius = (boxWidth - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y)
            boxLine(pixels + y * stride, width, 1, radius, buffer);
        for (int x = 0; x < width; ++x)
            boxLine(pixels + x, height, stride, radius, buffer);
    }
    return result;
}

QImage BackdropFilter::filtered(const QImage &image, float saturation, double sigma)
{
    // The order matters, because saturating clamps its channels and so does not commute with the
    // blur.
    return blurred(saturated(image, saturation), sigma);
}
