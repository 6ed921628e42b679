#include "app/leftovers.h"

#include "app/storagepaths.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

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
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &databaseSavePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(StoragePaths::databaseFileName)));
    return pattern;
}

const QRegularExpression &exportTemporaryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kolvar-export-[A-Za-z0-9]{6}$"));
    return pattern;
}

namespace {

// The six random characters mix at least two of lower case, upper case and digits; a word like
// "backup" (a user's "Kolvar.kvdb4.backup") is no name of ours. A leftover of ours that happens
// to be a plain word stays, which costs nothing.
bool looksRandom(QStringView name)
{
    const QStringView tail = name.right(6);
    const bool lower = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isLower(); });
    const bool upper = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isUpper(); });
    const bool digit = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); });
    return int(lower) + int(upper) + int(digit) >= 2;
}

} // namespace

int removeOlderThan(const QString &folder, const QRegularExpression &pattern,
                    const QDateTime &before)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!pattern.match(info.fileName()).hasMatch() || !looksRandom(info.fileName()))
            continue;
        // A link whose target is gone has no time of its own here: it is left over all the same.
        const QDateTime changed = info.lastModified();
        if (changed.isValid() && !(changed < before))
            continue;
        const QString path = info.absoluteFilePath();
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

int removeAtStart(Settings &settings, const QDateTime &runStart)
{
    int removed = 0;
    removed += removeOlderThan(settings.stringForKey(StoragePaths::backupPathKey),
                               backupStagingPattern(), runStart);
    removed += removeOlderThan(settings.stringForKey(StoragePaths::docPathKey),
                               documentsCopyPattern(), runStart);
    const QString data = settings.boolForKey(StoragePaths::useCustomLocationKey)
                             ? settings.stringForKey(StoragePaths::customLocationPathKey)
                             : StoragePaths::defaultDataFolder();
    removed += removeOlderThan(data, databaseSavePattern(), runStart);
    removed += removeOlderThan(Paths::applicationSupportFolder(), exportTemporaryPattern(),
                               runStart);
    return removed;
}

} // namespace Leftovers
