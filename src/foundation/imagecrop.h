#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Drawing an image into a rectangle, or making an image of a given size from it, either by
// cropping (the image fills the target and the overflow is cut off) or by scaling it to fit
// inside the target with its proportions kept. Used for attachment previews.
namespace ImageCrop {

enum Method : int {
    CropCentre = 0, // cut the overflow equally on both sides
    CropStart = 1,  // keep the top of a taller image, the left of a wider one
    CropEnd = 2,    // keep the bottom of a taller image, the right of a wider one
    ScaleToFit = 3, // the whole image, centred; no cut
};

// Where drawInRect() takes the image from (in the image's pixels) and where it puts it.
struct Placement
{
    QRectF source;
    QRectF destination;
};

// Empty rectangles when the image or the target has no area. A method other than the four
// above crops around the centre. The scaled width or height is rounded to whole points.
Placement placementFor(const QImage &image, const QRectF &rect, int method);

void drawInRect(const QImage &image, QPainter &painter, const QRectF &rect,
                QPainter::CompositionMode operation, float fraction, int method);

// A new image of exactly `size` (transparent where the image does not reach), drawn with smooth
// scaling; a null image when `size` is empty.
QImage imageToFitSize(const QImage &image, const QSize &size, int method);
QImage imageCroppedToFitSize(const QImage &image, const QSize &size);
QImage imageScaledToFitSize(const QImage &image, const QSize &size);

} // namespace ImageCrop
