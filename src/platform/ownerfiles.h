#pragma once

#include <QString>
#include <QStringList>

class QFileDevice;

// Files with the user's data or settings (the database, backups, safety copies, the settings) are
// for the user's eyes only: mode 0600, whatever the umask gives a new file. A failure is logged
// and left to the caller: a file system without modes (a FAT stick) must not stop a backup.
namespace OwnerFiles {

// Restricts an open file (a QSaveFile's temporary before its commit, so the finished file never
// shows to others). False when the file is not open or the mode could not be set.
bool restrict(QFileDevice &file);

// Restricts the file at `path` when group or others may read or write it (a file written by an
// earlier version). True when it is restricted now, or does not exist; a link or a folder is left
// alone (false).
bool restrictPath(const QString &path);

// Restricts every file in `folder` whose name matches one of `nameFilters` ("Kolvar_Backup_*.zip").
void restrictAll(const QString &folder, const QStringList &nameFilters);

} // namespace OwnerFiles
