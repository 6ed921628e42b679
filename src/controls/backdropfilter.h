#pragma once

#include <QImage>

// The frosted-glass look of a blurred overlay: stronger colours, then a Gaussian blur.
class BackdropFilter
{
public:
    // Moves every colour away from (factor > 1) or towards (factor < 1) its grey, the luma with
    // the weights 0.2125, 0.7154, 0.0721; 1 keeps the image.
    static QImage saturated(const QImage &image, float factor);
    // A Gaussian blur of standard deviation `sigma` pixels, the edge pixels extended outward so
    // that the borders do not darken; 0 keeps the image.
    static QImage blurred(const QImage &image, double sigma);
    // Both, saturation first.
    static QImage filtered(const QImage &image, float saturation, double sigma);
};
