/*
 * Turns a stored path into the German texts of the information panel. forPath settles the state
 * first and reads details only for a file that exists, passing size and times through sizeText and
 * dateText, which share one locale.
 */
#include "attachments/attachmentinfo.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <cmath>

namespace {

QLocale germanLocale()
{
    QLocale locale(QLocale::German, QLocale::Germany);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

AttachmentInfo AttachmentInfo::forPath(const QString &path)
{
    AttachmentInfo info;
    if (path.isEmpty())
        return info;
    const QFileInfo file(path);
    // exists() follows symbolic links, so a link whose target is gone counts as missing too.
    if (!file.exists()) {
        info.state = State::Missing;
        info.title = missingText();
        return info;
    }
    info.state = State::Present;
    info.title = file.completeBaseName();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    // The type's name, such as "application/pdf", stands in when it has no description.
    if (type.isValid())
        info.kind = type.comment().isEmpty() ? type.name() : type.comment();
    info.size = sizeText(file.size());
    info.creation = dateText(file.birthTime());
    info.modification = dateText(file.lastModified());
    return info;
}

AttachmentInfo AttachmentInfo::outside()
{
    AttachmentInfo info;
    info.state = State::Outside;
    info.title = outsideText();
    return info;
}

QString AttachmentInfo::sizeText(qint64 bytes)
{
    static const char *const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    // Single precision, as the sizes have always been computed; it decides the rounding shown.
    float value = float(bytes);
    int level = 0;
    // The bound of 5 keeps the index within the six units; anything larger stays in PB.
    while (value >= 1024.0f && level < 5) {
        value /= 1024.0f;
        ++level;
    }
    const double shown = double(value);
    // 1100 bytes are 1.07 KB and show as "1 KB". 1048575 bytes stay just below 1024 KB, so the
    // loop stops and one decimal rounds them to "1024,0 KB".
    const int decimals = shown - std::trunc(shown) >= 0.1 ? 1 : 0;
    return germanLocale().toString(shown, 'f', decimals) + QLatin1Char(' ') +
           QLatin1String(units[level]);
}

QString AttachmentInfo::dateText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    return germanLocale().toString(time.toLocalTime(), QStringLiteral("d. MMMM yyyy HH:mm:ss"));
}

QImage attachmentStateImage(const QString &name)
{
    return QImage(QStringLiteral(":/attachments/%1.svg").arg(name));
}
