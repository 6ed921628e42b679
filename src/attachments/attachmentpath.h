#pragma once

#include <QString>
#include <QStringList>

// Where a stored attachment path may lead. The path comes from data (an entry's or a file
// record's "filePath", perhaps from an imported archive), so it is trusted only when it resolves
// to something inside a documents folder the user has chosen in this installation (the one set
// now or an earlier one, whose receipts stay the user's own): a path that names a file elsewhere,
// climbs with "..", is relative, is itself a symbolic link, or names a device, is never opened,
// copied, previewed, zipped or mailed.
namespace AttachmentPath {

enum class Verdict {
    Inside,  // `resolved` is the file (or folder, where allowed) inside the documents folder
    Missing, // nothing there
    Outside, // refused: not in the documents folder, or not a regular file or folder
};

enum class Allow {
    Files,          // copies and previews: regular files only
    FilesAndFolders // opening and revealing: a dropped folder is an attachment too
};

struct Checked
{
    Verdict verdict = Verdict::Missing;
    QString resolved; // the canonical path when Inside
};

// Checks `stored` against `documentsFolders` (as stored in the settings).
Checked check(const QString &stored, const QStringList &documentsFolders,
              Allow allow = Allow::Files);
// The same against the program's documents folders (StoragePaths::documentsFolders).
Checked check(const QString &stored, Allow allow = Allow::Files);

// The words an alert adds to a path that was left out for lying elsewhere.
inline const QString outsideText = QStringLiteral("nicht im Ordner für Dateien");

} // namespace AttachmentPath
