#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

class Settings;

// What killed work leaves behind: the temporaries the program names itself (a backup's staging
// folder, an attachment copy, a database save, a workbook export) stay where they were when the
// process was killed. They are removed at the next start, and only when they are older than
// that start, so nothing of the running program is touched.
//
// Every such name is hidden and carries a "kolvar-" marker no user gives a file, since the
// folders are the user's: "Kolvar.kvdb4.Backup" or "Kolvar.kvdb4.Kopie1" beside the database
// are the user's own copies and stay.
namespace Leftovers {

// The program's own temporary names, one pattern per place.
const QRegularExpression &backupStagingPattern(); // ".kolvar-backup-XXXXXX" (backup folder)
const QRegularExpression &documentsCopyPattern(); // ".kolvar-copy-XXXXXX" (documents folder)
// ".<name>.kolvar-save-XXXXXX" (data folder): the database, and the copies made beside it.
const QRegularExpression &databaseSavePattern();
const QRegularExpression &exportTemporaryPattern(); // ".kolvar-export-XXXXXX" (support folder)
// ".kolvar-package-XXXXXX" (desktop): a tax-adviser package not yet put in place.
const QRegularExpression &packageStagingPattern();

// The template of a temporary that is renamed to `path` once written whole.
QString saveTemporaryTemplate(const QString &path);
// The template of an attachment copy's temporary in `folder`.
QString documentsCopyTemplate(const QString &folder);
// The template of a package's hidden folder in `folder`.
QString packageStagingTemplate(const QString &folder);

// Removes the files and folders in `folder` whose names match `pattern` and that were last
// changed before `before`; returns how many were removed. Symbolic links are removed, never
// followed.
int removeOlderThan(const QString &folder, const QRegularExpression &pattern,
                    const QDateTime &before);

// The start-up's sweep over the backup folder, the documents folder, the data folder, the
// program's support folder, as the settings name them, and the desktop.
int removeAtStart(Settings &settings, const QDateTime &runStart);

} // namespace Leftovers
