#pragma once

#include "attachments/attachmentname.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

class Settings;

// Stores files in the documents folder (the settings' "prefsDocPath", used as stored). Every
// file the program puts there goes through here:
//   AttachmentStore store;
//   if (!store.checkFolder()) return;                       // alerted
//   const QString path = store.copyOrAlert(source, AttachmentName::forEntry(receipt, source));
//   if (!path.isEmpty()) entry.setFilePath(path);           // else alerted, keep the old path
// A copy is written under a hidden temporary name inside the folder and then renamed to its
// name without ever replacing a file: a taken name gets "_2", "_3" … before the extension.
// A failed copy leaves nothing in the folder. Folders are copied with their contents; symbolic
// links inside them are copied as links, never followed. Sources that are not regular files or
// folders (pipes, devices) are refused without being opened, so a copy never blocks on them.
class AttachmentStore
{
public:
    enum class FolderUse {
        Attachments, // a file attached by the user
        InvoicePdfs, // the invoice PDFs of an import (their alert says so)
    };

    // A store on the program's settings, or on `settings` (not owned).
    AttachmentStore();
    explicit AttachmentStore(const Settings &settings);

    // The documents folder path as stored (empty when unset).
    QString folder() const;
    // Whether `path` is an existing folder this user can write into.
    static bool isUsableFolder(const QString &path);
    // The check every store starts with: false after the "Achtung!" alert when the folder is
    // unset, missing, not a folder or not writable.
    bool checkFolder(FolderUse use = FolderUse::Attachments) const;

    // Copies the file or folder at `sourcePath` into the folder; gives the stored path (the
    // folder as stored, "/", the name) or the German text of the failure.
    Result<QString> copy(const QString &sourcePath, const AttachmentName &name) const;
    // Writes `data` as a new file (the downloaded invoice PDFs).
    Result<QString> write(const QByteArray &data, const AttachmentName &name) const;

    // copy() that shows the "Fehler!" alert on failure and then gives an empty text.
    QString copyOrAlert(const QString &sourcePath, const AttachmentName &name) const;
    // Removes a copy this store made (a file, or a folder with its contents) when it still lies
    // directly in the documents folder and is no symbolic link; anything else is left alone.
    // False when nothing was removed.
    bool removeCopy(const QString &storedPath) const;

    // The alert texts.
    static QString folderAlertText(FolderUse use);
    static QString copyFailedText(const QString &sourcePath);

private:
    const Settings *m_settings;
};
