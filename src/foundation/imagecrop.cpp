/*
 * Works out which part of an image lands where in a target rectangle, then paints it.
 * placementFor() does the geometry without drawing, drawInRect() applies it to a caller's painter,
 * and imageToFitSize() runs drawInRect() on a fresh transparent image. The two shorter functions
 * only choose the method.
 */
#include "foundation/imagecrop.h"

#include <cmath>

namespace ImageCrop {

Placement placementFor(const QImage &image, const QRectF &rect, int method)
{
    // Sizes and offsets are in device-independent units up to the last step, where the source is
    // multiplied by the pixel ratio.
    const QSizeF imageSize = image.deviceIndependentSize();
    const float sourceWidth = float(imageSize.width());
    const float sourceHeight = float(imageSize.height());
    const float targetWidth = float(rect.width());
    const float targetHeight = float(rect.height());
    // Written as a negated conjunction so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(sourceWidth > 0 && sourceHeight > 0 && targetWidth > 0 && targetHeight > 0))
        return {};

    const bool cropping = method != ScaleToFit;
    const float sourceRatio = sourceWidth / sourceHeight;
    const float targetRatio = targetWidth / targetHeight;
    // Cropping picks the side that makes the image cover the target, fitting the side that keeps
    // it inside. For a 200x100 image and a 100x100 target, cropping fits by height (200x100
    // scaled) and ScaleToFit by width (100x50, placed 25 down).
    const bool fitByWidth = cropping == (sourceRatio <= targetRatio);
    const float scaledWidth = fitByWidth ? targetWidth : std::round(targetHeight * sourceRatio);
    const float scaledHeight = fitByWidth ? std::round(targetWidth / sourceRatio) : targetHeight;
    const float scale = scaledHeight / sourceHeight;
    const qreal pixelRatio = image.devicePixelRatio();

    // image.size() is already in pixels, so the pixel ratio is not applied here.
    if (!cropping) {
        return {QRectF(QPointF(0, 0), QSizeF(image.size())),
                QRectF(rect.x() + (targetWidth - scaledWidth) / 2,
                       rect.y() + (targetHeight - scaledHeight) / 2, scaledWidth, scaledHeight)};
    }

    // Offsets into the scaled image, counted from its left and its bottom edge.
    const float centreX = std::round((scaledWidth - targetWidth) / 2);
    const float centreY = std::round((scaledHeight - targetHeight) / 2);
    float x = centreX;
    float y = centreY;
    // `y` counts from the bottom, so keeping the top needs the largest offset. A 100x300 image
    // cropped to 100x100 gets y = 200 here, and its source starts at row 300 - 200 - 100 = 0.
    if (method == CropStart) {
        x = fitByWidth ? centreX : 0;
        y = fitByWidth ? std::round(scaledHeight - targetHeight) : centreY;
    } else if (method == CropEnd) {
        x = fitByWidth ? 0 : std::round(scaledWidth - targetWidth);
        y = fitByWidth ? 0 : centreY;
    }
    const float width = targetWidth / scale;
    const float height = targetHeight / scale;
    // Images count rows from the top.
    const QRectF source(x / scale, sourceHeight - y / scale - height, width, height);
    return {QRectF(source.topLeft() * pixelRatio, source.size() * pixelRatio), rect};
}

void drawInRect(const QImage &image, QPainter &painter, const QRectF &rect,
                QPainter::CompositionMode operation, float fraction, int method)
{
    const Placement placement = placementFor(image, rect, method);
    // Reached for an image or target without area; the painter is left untouched.
    if (placement.destination.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(operation);
    // Multiplied into the painter's own opacity, so a caller's 0.5 with a fraction of 0.5 draws at
    // 0.25.
    painter.setOpacity(painter.opacity() * fraction);
    painter.drawImage(placement.destination, image, placement.source);
    painter.restore();
}

QImage imageToFitSize(const QImage &image, const QSize &size, int method)
{
    if (size.isEmpty())
        return {};
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show wherever the image does not reach. A
    // null image therefore yields a fully transparent result, not a null one.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawInRect(image, painter, QRectF(QPointF(0, 0), QSizeF(size)),
               QPainter::CompositionMode_SourceOver, 1.0f, method);
    // Ends painting before the image is handed back, so no painter is still active on it.
    painter.end();
    return result;
}

QImage imageCroppedToFitSize(const QImage &image, const QSize &size)
{
    return imageToFitSize(image, size, CropCentre);
}

QImage imageScaledToFitSize(const QImage &image, const QSize &size)
{
    return imageToFitSize(image, size, ScaleToFit);
}

} // namespace ImageCrop
