#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Encoded forms of an image. Only the formats Qt's image writers offer can be produced: PNG,
// JPEG and BMP always; TIFF when Qt's extra image-format plugins are installed. Qt has no writer
// for GIF or JPEG 2000, and no service that turns an image into PDF data: those give nothing.
namespace ImageRepresentation {

// The file types by their usual numbers.
enum class BitmapFileType { TIFF = 0, BMP = 1, GIF = 2, JPEG = 3, PNG = 4, JPEG2000 = 5 };

// The image written in `type` with the writer's default settings, or nothing when Qt cannot
// write that type (or the image is null).
std::optional<QByteArray> representationForFileType(const QImage &image, BitmapFileType type);
std::optional<QByteArray> JPEGRepresentation(const QImage &image);
// The compression argument does not change the result: the default quality is used.
std::optional<QByteArray> JPEGRepresentationWithCompression(const QImage &image, int compression);
std::optional<QByteArray> PNGRepresentation(const QImage &image);
std::optional<QByteArray> JPEG2000Representation(const QImage &image);
std::optional<QByteArray> GIFRepresentation(const QImage &image);
std::optional<QByteArray> BMPRepresentation(const QImage &image);

// The image as data of the given MIME type ("image/tiff", "image/png", …), where an image
// writer for that type exists; nothing otherwise.
std::optional<QByteArray> dataForPboardType(const QImage &image, const QString &mimeType);
// Always nothing: there is no conversion from an image to PDF data.
std::optional<QByteArray> PDFRepresentation(const QImage &image);

} // namespace ImageRepresentation
