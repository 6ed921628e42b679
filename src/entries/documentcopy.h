#pragma once

#include "platform/result.h"

#include <QString>

// Copying a user's file into the documents folder, where the entries keep their attachments.
namespace DocumentCopy {

inline const QString folderTitle = QStringLiteral("Achtung!");
inline const QString folderMessage =
    QStringLiteral("Der in den Einstellungen angegebene Ordner für Dateien ist nicht vorhanden "
                   "oder beschreibbar.");
inline const QString failedTitle = QStringLiteral("Fehler!");
// With the file's name in place of %1.
inline const QString failedMessage =
    QStringLiteral("Die Datei „%1“ konnte nicht in den Ordner für Dateien kopiert werden.");

// Whether `folder` exists, is a folder and can be written to.
bool isUsableFolder(const QString &folder);

// The name an entry's attachment gets: the receipt number without its slashes, the file's name
// without extension and the seconds, joined by "_", then the extension ("RE201507_Rechnung
// Mai_1431000000.pdf"); without a receipt number only name and seconds.
QString attachmentName(const QString &receiptNumber, const QString &sourcePath, qint64 seconds);

// Copies the file at `sourcePath` into `folder` as `fileName`; a name already taken gets "_2",
// "_3" … before its extension. Answers the path of the copy, or the message of the failure (the
// folder's, or the copy's with nothing left behind). Never replaces an existing file.
Result<QString> copyIntoFolder(const QString &sourcePath, const QString &folder,
                               const QString &fileName);

} // namespace DocumentCopy
