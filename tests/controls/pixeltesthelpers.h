#pragma once

#include <QByteArray>
#include <QColor>
#include <QRgb>

// Pixel comparisons of the rendered checks.
namespace PixelTest {

// Each of red, green and blue within `tolerance`.
inline bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

inline bool near(QRgb actual, QRgb expected, int tolerance = 3)
{
    return near(QColor::fromRgb(actual), QColor::fromRgb(expected), tolerance);
}

// "r, g, b" for failure messages.
inline QByteArray describe(const QColor &c)
{
    return QByteArray::number(c.red()) + ", " + QByteArray::number(c.green()) + ", " +
           QByteArray::number(c.blue());
}

inline QByteArray describe(QRgb c)
{
    return describe(QColor::fromRgb(c));
}

} // namespace PixelTest
