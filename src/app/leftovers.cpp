/*
 * Clears away temporaries that an earlier run left on disk. The template functions name new
 * temporaries and the pattern functions recognise those names later, so a template and its pattern
 * must change together. removeAtStart() picks the folders and hands each one with its pattern to
 * removeOlderThan(), which deletes and counts. Only the compiled patterns are kept between calls.
 */
#include "app/leftovers.h"

#include "app/storagepaths.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLeftovers, "kolvar.storage.leftovers")

namespace Leftovers {

// QTemporaryFile and QTemporaryDir replace the six X by letters and digits.
const QRegularExpression &backupStagingPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-backup-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &documentsCopyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-copy-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &databaseSavePattern()
{
    // The saved file's own name stands between the dot and the marker and must not be empty:
    // ".a.kvdb4.kolvar-save-a1B2c3" matches, ".kolvar-save-a1B2c3" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.kolvar-save-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &exportTemporaryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-export-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &packageStagingPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-package-[A-Za-z0-9]{6}$"));
    return pattern;
}

QString saveTemporaryTemplate(const QString &path)
{
    const QFileInfo info(path);
    // The temporary lies beside its target, so the later rename stays within one folder:
    // "/data/a.kvdb4" gives "/data/.a.kvdb4.kolvar-save-XXXXXX".
    return QDir(info.absolutePath())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".kolvar-save-XXXXXX"));
}

QString documentsCopyTemplate(const QString &folder)
{
    return folder + QStringLiteral("/.kolvar-copy-XXXXXX");
}

QString packageStagingTemplate(const QString &folder)
{
    return folder + QStringLiteral("/.kolvar-package-XXXXXX");
}

int removeOlderThan(const QString &folder, const QRegularExpression &pattern,
                    const QDateTime &before)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    // Hidden is needed because the names begin with a dot, and System because Qt lists dangling
    // links only with it. Subfolders are not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!pattern.match(info.fileName()).hasMatch())
            continue;
        // A link whose target is gone has no time of its own here: it is left over all the same.
        const QDateTime changed = info.lastModified();
        // A time equal to the limit counts as not older: with a limit of 10:00:00, an entry of
        // 09:59:59 goes and one of 10:00:00 stays.
        if (changed.isValid() && !(changed < before))
            continue;
        const QString path = info.absoluteFilePath();
        // isDir() follows links, so a link to a folder passes it; without the second test
        // removeRecursively() would empty the folder behind the link.
        const bool ok = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                          : QFile::remove(path);
        if (ok) {
            ++removed;
            qCInfo(lcLeftovers) << "removed a leftover of an earlier run:" << path;
        } else {
            qCWarning(lcLeftovers) << "could not remove a leftover of an earlier run:" << path;
        }
    }
    return removed;
}

// runStart must be taken before this run creates its first temporary, or that one would count as
// old.
int removeAtStart(Settings &settings, const QDateTime &runStart)
{
    int removed = 0;
    removed += removeOlderThan(settings.stringForKey(StoragePaths::backupPathKey),
                               backupStagingPattern(), runStart);
    removed += removeOlderThan(settings.stringForKey(StoragePaths::docPathKey),
                               documentsCopyPattern(), runStart);
    // Migration::doTheMigration() chooses the data folder by the same settings.
    const QString data = settings.boolForKey(StoragePaths::useCustomLocationKey)
                             ? settings.stringForKey(StoragePaths::customLocationPathKey)
                             : StoragePaths::defaultDataFolder();
    removed += removeOlderThan(data, databaseSavePattern(), runStart);
    removed += removeOlderThan(Paths::applicationSupportFolder(), exportTemporaryPattern(),
                               runStart);
    removed += removeOlderThan(Paths::desktopFolder(), packageStagingPattern(), runStart);
    return removed;
}

} // namespace Leftovers
