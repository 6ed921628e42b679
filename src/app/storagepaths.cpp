/*
 * Resolves from the settings where the database, the backups and the documents live, and decides
 * whether a newly chosen folder may be stored. pathForDataFile computes the database paths and
 * also writes: it creates the default folder, records the result and may copy the archive, while
 * dataPathOf only reads. chooseFolder tests a candidate against the other folders before storing
 * it. The documents folders form a list in the settings that rememberDocumentsFolder extends and
 * documentsFolders reads back, both comparing canonical forms.
 */
#include "app/storagepaths.h"

#include "platform/checkedwrite.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStoragePaths, "kolvar.storage.paths")

namespace StoragePaths {

QString defaultDataFolder()
{
    return Paths::applicationSupportFolder();
}

QString defaultBackupFolder()
{
    return Paths::documentsFolder() + QStringLiteral("/Kolvar/Backup/");
}

QString defaultDocumentsFolder()
{
    // Appending without a slash relies on applicationSupportFolder ending in one. The result lies
    // inside the default data folder, which chooseFolder allows: only backup folders are barred
    // from nesting.
    return Paths::applicationSupportFolder() + QStringLiteral("Documents/");
}

DataPath dataPathOf(const Settings &settings)
{
    DataPath result;
    result.folder = settings.boolForKey(useCustomLocationKey)
                        ? settings.stringForKey(customLocationPathKey)
                        : defaultDataFolder();
    // An empty custom location leaves the archive path empty; QDir would otherwise resolve the
    // file name against the working directory.
    result.archivePath =
        result.folder.isEmpty() ? QString() : QDir(result.folder).filePath(databaseFileName);
    result.folderExists = !result.folder.isEmpty() && QFileInfo(result.folder).isDir();
    return result;
}

DataPath pathForDataFile(Settings &settings)
{
    DataPath result;
    if (settings.boolForKey(useCustomLocationKey)) {
        result.folder = settings.stringForKey(customLocationPathKey);
    } else {
        result.folder = defaultDataFolder();
        // Only the default folder is created. Creating a missing custom one, perhaps an unmounted
        // volume, would make folderExists true and hide the problem from the caller.
        QDir().mkpath(result.folder);
    }
    // Despite the key's name this records the folder in use, a custom one included.
    settings.setString(defaultDataFolderKey, result.folder);
    result.archivePath = result.folder.isEmpty()
                             ? QString()
                             : QDir(result.folder).filePath(databaseFileName);
    if (!settings.boolForKey(backupFor2015Key) && !result.archivePath.isEmpty()) {
        // The first copy is kept for good (a copy an earlier version made readable to others is
        // restricted); one that cannot be made whole is not made.
        const QString copy = QDir(result.folder).filePath(pre2015CopyName);
        // With neither file present there is nothing to copy and no failure worth logging. A copy
        // without its archive still goes through the call, so that its permissions are restricted.
        if (QFileInfo::exists(result.archivePath) || QFileInfo::exists(copy)) {
            const Result<void> copied = CheckedWrite::copy(
                result.archivePath, copy, CheckedWrite::Mode::OwnerOnly,
                CheckedWrite::Existing::Keep);
            // A failure is only logged and the path is still returned; the next call tries again
            // while backupFor2015 is unset.
            if (!copied.ok())
                qCWarning(lcStoragePaths) << "no copy" << copy << "made:" << copied.error;
        }
    }
    // Tested after mkpath, so a default folder created just now counts as existing.
    result.folderExists = !result.folder.isEmpty() && QFileInfo(result.folder).isDir();
    settings.setString(defaultDataPathKey, result.archivePath);
    return result;
}

QStringList documentsFolders(const Settings &settings)
{
    QStringList folders;
    QStringList seen;
    // seen holds canonical forms for the comparison, while folders keeps the stored spelling. Two
    // spellings of one folder therefore give one entry, the first met.
    auto add = [&](const QString &folder) {
        const QString key = Paths::canonicalFolder(folder);
        if (folder.isEmpty() || key.isEmpty() || seen.contains(key))
            return;
        seen.append(key);
        folders.append(folder);
    };
    // Added first, so the folder set now leads the list and its spelling wins over a recorded
    // duplicate.
    add(settings.stringForKey(docPathKey));
    for (const QVariant &folder : settings.arrayForKey(chosenDocFoldersKey)) {
        // Entries that are not text are skipped, not converted: a number would otherwise turn into
        // a relative path.
        if (folder.typeId() == QMetaType::QString)
            add(folder.toString());
    }
    return folders;
}

void rememberDocumentsFolder(Settings &settings, const QString &folder)
{
    const QString key = Paths::canonicalFolder(folder);
    if (folder.isEmpty() || key.isEmpty())
        return;
    QVariantList chosen = settings.arrayForKey(chosenDocFoldersKey);
    for (const QVariant &known : std::as_const(chosen)) {
        if (known.typeId() == QMetaType::QString &&
            Paths::canonicalFolder(known.toString()) == key)
            return;
    }
    chosen.append(folder);
    settings.setValue(chosenDocFoldersKey, chosen);
}

void startDocumentsFolderRecord(Settings &settings)
{
    // The presence of the key decides, not its content, so a record once started is never seeded
    // again.
    if (settings.contains(chosenDocFoldersKey))
        return;
    rememberDocumentsFolder(settings, defaultDocumentsFolder());
    // Adds nothing when the setting is empty or names the default folder just recorded.
    rememberDocumentsFolder(settings, settings.stringForKey(docPathKey));
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    const QString a = Paths::canonicalFolder(inner);
    const QString b = Paths::canonicalFolder(outer);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The slash makes the prefix end at a folder boundary: "/a/bc" does not start with "/a/b/",
    // while "/a/b/c" does. An outer path already ending in a slash, such as the root, gets no
    // second one.
    return a == b || a.startsWith(b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/'));
}

namespace {

// One equality check: the setting that holds another storage folder, and the alert text for when
// the chosen folder is the same.
struct Rule
{
    QString otherKey;
    const char *text;
};

} // namespace

QString chooseFolder(Chooser chooser, const QString &chosenPath, Settings &settings)
{
    QString ownKey;
    QString furtherKey; // switched off on a clash
    QList<Rule> rules;
    switch (chooser) {
    case Chooser::Library:
        ownKey = customLocationPathKey;
        furtherKey = useCustomLocationKey;
        rules = {{backupPathKey,
                  "Der Speicherort für die Datenbank darf nicht identisch mit dem für die Backups "
                  "sein."},
                 {docPathKey,
                  "Der Speicherort für die Datenbank darf nicht identisch mit dem für die "
                  "Dokumente sein."}};
        break;
    case Chooser::Backup:
        ownKey = backupPathKey;
        furtherKey = makeBackupKey;
        rules = {{customLocationPathKey,
                  "Der Speicherort für das Backup darf nicht identisch mit dem für die Datenbank "
                  "sein."},
                 {docPathKey,
                  "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups "
                  "sein."}};
        break;
    case Chooser::Documents:
        ownKey = docPathKey;
        rules = {{backupPathKey,
                  "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups "
                  "sein."},
                 {customLocationPathKey,
                  "Der Speicherort für die Dokumente darf nicht identisch mit dem für die "
                  "Datenbank sein."}};
        break;
    }

    // A refused database folder switches the custom location off, and a refused backup folder
    // switches backups off. Documents leaves furtherKey empty, so its refusal changes no setting.
    auto refuse = [&](const QString &text) {
        if (!furtherKey.isEmpty())
            settings.setBool(furtherKey, false);
        return text;
    };

    if (!chosenPath.isEmpty()) {
        const QString chosen = Paths::canonicalFolder(chosenPath);
        // The rules read customLocationPath as stored, even while useCustomLocation is off; the
        // nesting checks below use the data folder in effect.
        for (const Rule &rule : rules) {
            const QString other = settings.stringForKey(rule.otherKey);
            if (!other.isEmpty() && chosen == Paths::canonicalFolder(other))
                return refuse(QString::fromUtf8(rule.text));
        }
        // A backup folder inside the data or the documents folder would zip every earlier backup
        // into each new one.
        const QString dataFolder = settings.boolForKey(useCustomLocationKey)
                                       ? settings.stringForKey(customLocationPathKey)
                                       : defaultDataFolder();
        // The candidate replaces its own stored value, so the three paths describe the state after
        // acceptance. With backups in "/u/data/zip", choosing "/u/data" as the database folder is
        // refused too.
        const QString backup = chooser == Chooser::Backup ? chosenPath
                                                          : settings.stringForKey(backupPathKey);
        const QString data = chooser == Chooser::Library ? chosenPath : dataFolder;
        const QString documents = chooser == Chooser::Documents ? chosenPath
                                                                : settings.stringForKey(docPathKey);
        if (!backup.isEmpty()) {
            // Also catches a backup folder equal to the default data folder, which no rule above
            // names. The reverse nesting, data inside the backup folder, passes.
            if (isSameOrInside(backup, data))
                return refuse(QStringLiteral("Der Speicherort für das Backup darf nicht innerhalb "
                                             "des Speicherortes für die Datenbank liegen."));
            if (isSameOrInside(backup, documents))
                return refuse(QStringLiteral("Der Speicherort für das Backup darf nicht innerhalb "
                                             "des Speicherortes für die Dokumente liegen."));
        }
    }
    if (chooser == Chooser::Documents) {
        // The folder left keeps its receipts: they stay the user's own.
        rememberDocumentsFolder(settings, settings.stringForKey(docPathKey));
        rememberDocumentsFolder(settings, chosenPath);
    }
    // Must come after the remembering above, which still reads the old prefsDocPath that this line
    // overwrites.
    settings.setString(ownKey, chosenPath);
    return QString();
}

} // namespace StoragePaths
