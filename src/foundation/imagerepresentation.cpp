/*
 * Encodes images into byte arrays through Qt's image writers. The functions for single formats go
 * through representationForFileType(), which turns the type into a format name, while
 * dataForPboardType() gets the name from a MIME type. Both paths end in write(), which returns
 * either the complete data or nothing.
 */
#include "foundation/imagerepresentation.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImages, "kolvar.foundation.images")

namespace ImageRepresentation {
namespace {

// The names must match Qt's lower-case format names exactly, because write() looks them up in the
// list of supported formats.
QByteArray formatName(BitmapFileType type)
{
    switch (type) {
    case BitmapFileType::TIFF:
        return "tiff";
    case BitmapFileType::BMP:
        return "bmp";
    case BitmapFileType::GIF:
        return "gif";
    case BitmapFileType::JPEG:
        return "jpeg";
    case BitmapFileType::PNG:
        return "png";
    case BitmapFileType::JPEG2000:
        return "jp2";
    }
    return {};
}

std::optional<QByteArray> write(const QImage &image, const QByteArray &format)
{
    // A null image is refused without a log entry, unlike a missing writer or a failed write.
    if (image.isNull())
        return std::nullopt;
    // The list depends on the image plugins present at run time, so the same call can succeed on
    // one system and give nothing on another.
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        qCWarning(lcImages) << "no image writer for" << format;
        return std::nullopt;
    }
    QByteArray data;
    // The buffer writes straight into `data`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        qCWarning(lcImages) << "writing" << format << "failed:" << writer.errorString();
        // Bytes written before the failure are dropped with `data`, so a caller does not receive a
        // truncated image.
        return std::nullopt;
    }
    return data;
}

} // namespace

std::optional<QByteArray> representationForFileType(const QImage &image, BitmapFileType type)
{
    return write(image, formatName(type));
}

std::optional<QByteArray> JPEGRepresentation(const QImage &image)
{
    return representationForFileType(image, BitmapFileType::JPEG);
}

std::optional<QByteArray> JPEGRepresentationWithCompression(const QImage &image, int)
{
    return JPEGRepresentation(image);
}

std::optional<QByteArray> PNGRepresentation(const QImage &image)
{
    return representationForFileType(image, BitmapFileType::PNG);
}

std::optional<QByteArray> JPEG2000Representation(const QImage &image)
{
    return representationForFileType(image, BitmapFileType::JPEG2000);
}

std::optional<QByteArray> GIFRepresentation(const QImage &image)
{
    return representationForFileType(image, BitmapFileType::GIF);
}

std::optional<QByteArray> BMPRepresentation(const QImage &image)
{
    return representationForFileType(image, BitmapFileType::BMP);
}

std::optional<QByteArray> dataForPboardType(const QImage &image, const QString &mimeType)
{
    // One MIME type can map to several format names; the first one is used. This lookup comes
    // before the null check in write(), so an unknown type is logged even for a null image.
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeType.toLatin1());
    if (formats.isEmpty()) {
        qCWarning(lcImages) << "no image writer for" << mimeType;
        return std::nullopt;
    }
    return write(image, formats.first());
}

std::optional<QByteArray> PDFRepresentation(const QImage &image)
{
    // There is no special case for PDF: the ordinary lookup decides, and it logs a warning when it
    // finds no writer.
    return dataForPboardType(image, QStringLiteral("application/pdf"));
}

} // namespace ImageRepresentation
