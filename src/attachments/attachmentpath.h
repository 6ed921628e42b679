#pragma once

#include <QString>

// Where a stored attachment path may lead. The path comes from data (an entry's or a file
// record's "filePath", perhaps from an imported archive), so it is trusted only when it resolves
// to something inside the documents folder: a path that names a file elsewhere, climbs with "..",
// is relative, is itself a symbolic link, or names a device, is never opened, copied, previewed,
// zipped or mailed.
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

// Checks `stored` against `documentsFolder` (as stored in the settings).
Checked check(const QString &stored, const QString &documentsFolder, Allow allow = Allow::Files);
// The same against the program's documents folder setting.
Checked check(const QString &stored, Allow allow = Allow::Files);

// The words an alert adds to a path that was left out for lying elsewhere.
inline const QString outsideText = QStringLiteral("nicht im Ordner für Dateien");

} // namespace AttachmentPath
