/*
 * Renders SVG resources to bitmaps on first request and answers later requests for the same name
 * from a cache shared by all callers.
 */
#include "controls/controlimages.h"

#include <QHash>
#include <QImageReader>
#include "controls/controlslog.h"
#include <QMutex>


namespace {

constexpr int kPoints = 16;
constexpr int kScale = 4;

} // namespace

QImage ControlImages::named(const QString &name)
{
    if (name.isEmpty())
        return QImage();
    static QMutex mutex;
    static QHash<QString, QImage> images; // a missing image is kept as a null one
    // Held through lookup, rendering and insertion, so that two threads asking for one name render
    // it once.
    QMutexLocker locker(&mutex);
    const auto found = images.constFind(name);
    if (found != images.constEnd())
        return *found;

    QImageReader reader(QStringLiteral(":/controls/") + name + QStringLiteral(".svg"));
    // Must be set before reading: the drawing is then rendered at 64 × 64 pixels instead of being
    // enlarged afterwards.
    reader.setScaledSize(QSize(kPoints * kScale, kPoints * kScale));
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcControls) << "no image" << name << reader.errorString();
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kScale);
    }
    images.insert(name, image);
    return image;
}
