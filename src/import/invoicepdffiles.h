#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

class Settings;

// Where the downloaded invoice PDFs go: the documents folder, under the attachment name without
// receipt number ("<invoice number>_<seconds>.pdf"). These are the few pieces of the attachment
// naming the invoice import needs.
namespace InvoicePdfFiles {

// The documents folder when it is a writable folder; empty otherwise.
QString documentsFolder(const Settings &settings);
// The alert text when the documents folder is missing or not writable.
QString missingFolderText();

// "<name>_<seconds>.pdf", the name made safe: no "/" or NUL, no leading "." (it becomes "_"),
// at most 255 bytes; `suffix` ("_2") goes before the extension.
QString fileName(const QString &name, qint64 seconds, const QString &suffix = QString());

// Writes `bytes` under a name of `fileName()` directly in `folder`, never replacing a file (a
// taken name gets "_2", "_3", …); `taken` holds names other writers have reserved. The path
// written, or empty when the write failed.
QString writeNewFile(const QString &folder, const QString &name, qint64 seconds,
                     const QByteArray &bytes);

} // namespace InvoicePdfFiles
