#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// What the information panel of an attachment shows about the stored file: its state and the
// five texts. Every field is filled anew each time, so nothing of an earlier file stays behind;
// a value the file system does not give (often the creation date) is an empty text.
struct AttachmentInfo
{
    enum class State {
        Empty,   // nothing selected or nothing attached
        Missing, // the stored path names no file any more
        Outside, // the stored path leads out of the documents folders: nothing of it is read
        Present,
    };

    State state = State::Empty;
    QString title;
    QString kind;
    QString size;
    QString creation;
    QString modification;

    static AttachmentInfo forPath(const QString &path);
    // The panel of a path that leads out of the documents folders: its state text alone, no
    // details of the file it names.
    static AttachmentInfo outside();

    // "512 bytes", "1 KB", "1,5 KB", "1024,0 KB", "3 GB": the size in the largest unit up to PB,
    // one decimal when the fraction is a tenth or more.
    static QString sizeText(qint64 bytes);
    // "7. Juli 2015 14:05:09"; empty for an invalid time.
    static QString dateText(const QDateTime &time);

    static QString missingText() { return QStringLiteral("Datei nicht mehr vorhanden"); }
    static QString outsideText() { return QStringLiteral("Datei nicht im Ordner für Dateien"); }
};

// The state images of the panels (":/attachments/<name>.svg"): "dropIt", "No", "coverImage".
QImage attachmentStateImage(const QString &name);
