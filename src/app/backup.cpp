/*
 * Packs the data folder and the documents folder into zip archives inside the backup folder.
 * Backup::run() checks the backup folder and the zip program, makes a staging folder and then has
 * zipFolder() pack each source; zipFolder() hands the work to ZipRunner and turns its outcome into
 * a German message. A fault in one archive is added to the result's errors and the other is still
 * attempted, but only the database archive decides whether the rotation count moves on.
 * BackupRunner puts one such run at a time on a pool thread and reports it through finished().
 */
#include "app/backup.h"

#include "app/storagepaths.h"
#include "app/ziprunner.h"
#include "platform/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcBackup, "kolvar.backup")

namespace {

const QString backupFolderMissingText =
    QStringLiteral("Der in den Einstellungen angegebene Pfad für das Backup ist nicht vorhanden "
                   "oder beschreibbar.");

// The folder with links resolved, so that two spellings of one folder compare equal.
QString canonicalFolder(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a path that does not exist; the absolute path then stands
    // in, with its links unresolved.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// Whether `folder` lies strictly inside `outer` (both canonical).
bool liesInside(const QString &folder, const QString &outer)
{
    // The closing slash keeps "/data2" from counting as inside "/data". The root already ends with
    // one and must not get a second.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return folder != outer && folder.startsWith(prefix);
}

QString durationText(std::chrono::milliseconds timeout)
{
    // Rounds down to whole minutes: 90 seconds read "einer Minute", 150 seconds "2 Minuten". Below
    // a minute it names seconds, at least one, so 300 ms never read as zero. The wording is in the
    // dative to follow "nach" in the timeout message.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(timeout).count();
    if (minutes >= 1)
        return minutes == 1 ? QStringLiteral("einer Minute")
                            : QStringLiteral("%1 Minuten").arg(minutes);
    const auto seconds =
        std::max<qint64>(1, std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    return seconds == 1 ? QStringLiteral("einer Sekunde")
                        : QStringLiteral("%1 Sekunden").arg(seconds);
}

QString keptText(const QString &archiveName)
{
    // Begins with a space because it is appended to a finished sentence.
    return QStringLiteral(" Das bisherige Backup „%1“ bleibt unverändert.").arg(archiveName);
}

// What zip's exit codes mean, in the user's words.
QString zipFailure(int exitCode)
{
    // The texts have no full stop, since zipFolder() sets them in the middle of a sentence.
    switch (exitCode) {
    case 4:
        return QStringLiteral("Der Arbeitsspeicher reichte nicht aus");
    case 5:
    case 10:
        return QStringLiteral("Die Zwischendatei des Archivs konnte nicht geschrieben werden");
    case 11:
    case 18:
        return QStringLiteral("Eine der Dateien konnte nicht gelesen werden");
    case 12:
        return QStringLiteral("Es gab nichts zu sichern");
    case 14:
        return QStringLiteral("Das Archiv konnte nicht geschrieben werden");
    case 15:
        return QStringLiteral("Das Archiv konnte nicht angelegt werden");
    default:
        return QStringLiteral("Das Programm „zip“ meldet einen Fehler");
    }
}

// Exit codes zip gives when writing its files failed, a full disk the most common cause (it
// ends with 5 when the disk fills while it writes its temporary file).
bool isWriteFailure(int exitCode)
{
    // The read failures 11 and 18 are left out: for those, asking about free space on the backup
    // disk would mislead.
    return exitCode == 5 || exitCode == 10 || exitCode == 14 || exitCode == 15;
}

// One job object serves both archives of a run. Program, staging folder, backup folder and timeout
// stay the same, while folder, archivePath and leftOut are set anew.
struct ZipJob
{
    QString zipProgram;
    QString folder;      // the folder to pack, stored under its own name as top folder
    QString archivePath; // the final archive
    QString stagingFolder;
    QString backupFolder; // left out of the archive when it lies inside `folder`
    std::chrono::milliseconds timeout;
    QStringList leftOut = {}; // names in `folder` the archive does not hold
};

// Packs one folder; returns the German error text, or nothing on success.
std::optional<QString> zipFolder(const ZipJob &job)
{
    // Without cleanPath() a trailing slash would make fileName() empty, and the exclude patterns
    // need that name. For the root folder it stays empty.
    const QFileInfo folderInfo(QDir::cleanPath(job.folder));
    const QString archiveName = QFileInfo(job.archivePath).fileName();
    const QString name = folderInfo.fileName();
    qCDebug(lcBackup) << "folder" << folderInfo.absoluteFilePath() << "archive" << job.archivePath;

    ZipRunner::Job zipJob;
    zipJob.zipProgram = job.zipProgram;
    zipJob.folder = job.folder;
    zipJob.archivePath = job.archivePath;
    zipJob.stagingFolder = job.stagingFolder;
    zipJob.timeout = job.timeout;
    // The archive stores paths below the folder's own name, so a pattern has to begin with it. zip
    // reads excludes as wildcard patterns, hence the escaping of both parts.
    for (const QString &leftOut : job.leftOut)
        zipJob.excludes << ZipRunner::escapePattern(name) + QLatin1Char('/') +
                               ZipRunner::escapePattern(leftOut);
    const QString folderCanonical = canonicalFolder(folderInfo.absoluteFilePath());
    const QString backupCanonical = canonicalFolder(job.backupFolder);
    if (!name.isEmpty() && liesInside(backupCanonical, folderCanonical)) {
        const QString inner = QDir(folderCanonical).relativeFilePath(backupCanonical);
        zipJob.excludes << ZipRunner::escapePattern(name) + QLatin1Char('/') +
                               ZipRunner::escapePattern(inner) + QStringLiteral("/*");
        qCInfo(lcBackup) << "leaving the backup folder" << inner << "out of" << archiveName;
    }

    const ZipRunner::Outcome outcome = ZipRunner::pack(zipJob);
    // Tested ahead of the switch so that a full disk gets its own advice whichever failure it
    // showed up as.
    if (outcome.failure != ZipRunner::Failure::None && outcome.diskFull) {
        return QStringLiteral("Das Backup „%1“ konnte nicht angelegt werden: Der Datenträger des "
                              "Ordners für die Backups „%2“ ist voll. Bitte schaffe dort Platz "
                              "oder wähle in den Einstellungen einen anderen Ordner.")
                   .arg(archiveName, QDir::toNativeSeparators(job.backupFolder)) +
               keptText(archiveName);
    }
    switch (outcome.failure) {
    case ZipRunner::Failure::None:
        return std::nullopt;
    case ZipRunner::Failure::RootFolder:
        return QStringLiteral("Der Ordner „%1“ kann nicht gesichert werden.").arg(job.folder) +
               keptText(archiveName);
    case ZipRunner::Failure::NotStarted:
        return QStringLiteral("Das Programm „zip“ (%1) konnte nicht gestartet werden.")
                   .arg(job.zipProgram) +
               keptText(archiveName);
    case ZipRunner::Failure::TimedOut:
        return QStringLiteral("Das Backup „%1“ wurde abgebrochen, weil zip nach %2 noch nicht "
                              "fertig war.")
                   .arg(archiveName, durationText(job.timeout)) +
               keptText(archiveName);
    case ZipRunner::Failure::Crashed:
        return QStringLiteral("Das Programm „zip“ ist beim Anlegen des Backups „%1“ abgestürzt.")
                   .arg(archiveName) +
               keptText(archiveName);
    case ZipRunner::Failure::ExitCode: {
        // Exit code 14 gives "Das Archiv konnte nicht geschrieben werden" with the number in
        // brackets, then the question about free space, then the note on the kept backup.
        QString text =
            QStringLiteral("Das Backup „%1“ konnte nicht angelegt werden: %2 (zip meldet Fehler "
                           "%3).")
                .arg(archiveName, zipFailure(outcome.exitCode))
                .arg(outcome.exitCode);
        if (isWriteFailure(outcome.exitCode))
            text += QStringLiteral(" Ist auf dem Datenträger für die Backups genug Platz frei?");
        return text + keptText(archiveName);
    }
    case ZipRunner::Failure::NoArchive:
        return QStringLiteral("Das Backup „%1“ konnte nicht angelegt werden.").arg(archiveName) +
               keptText(archiveName);
    case ZipRunner::Failure::NotMoved:
        return QStringLiteral("Das Backup „%1“ konnte im Ordner für die Backups nicht gespeichert "
                              "werden.")
                   .arg(archiveName) +
               keptText(archiveName);
    }
    return std::nullopt;
}

} // namespace

BackupRotation Backup::rotation(qint64 countRead)
{
    // With N for archiveCount: a count of 0 writes archive 1 and moves to 1, N - 1 writes archive
    // N and moves to N, and N writes archive 1 and moves to 0. A negative or larger count gives
    // archive number 0, which run() takes as no database archive, and a new count of 0, so that
    // the next run starts again at archive 1.
    if (countRead >= 0 && countRead < archiveCount)
        return {int(countRead) + 1, countRead + 1};
    if (countRead == archiveCount)
        return {1, 0}; // archive 1 is written twice in a row, once per turn
    return {0, 0};
}

QString Backup::databaseArchiveName(int number)
{
    return QStringLiteral("Kolvar_Backup_%1.zip").arg(number);
}

QString Backup::documentsArchiveName()
{
    return QStringLiteral("Kolvar_Backup_Dateien.zip");
}

QString Backup::defaultZipProgram()
{
    return ZipRunner::defaultProgram();
}

BackupResult Backup::run(const BackupRequest &request)
{
    // The early returns below leave newBackupCount as BackupResult initialises it, because it is
    // assigned only at the end.
    BackupResult result;
    result.rotation = rotation(request.backupCount);

    const QFileInfo backupInfo(request.backupFolder);
    if (request.backupFolder.isEmpty() || !backupInfo.isDir()) {
        qCWarning(lcBackup) << "could not perform backup!" << request.backupFolder;
        result.errors << backupFolderMissingText;
        return result;
    }

    QString zipProgram = request.zipProgram.isEmpty() ? defaultZipProgram() : request.zipProgram;
    // A bare name is looked up in PATH, a name with a slash is used as it stands. findExecutable()
    // returns an empty string when it finds nothing, which the next check catches.
    if (!zipProgram.isEmpty() && !zipProgram.contains(QLatin1Char('/')))
        zipProgram = QStandardPaths::findExecutable(zipProgram);
    const QFileInfo zipInfo(zipProgram);
    if (zipProgram.isEmpty() || !zipInfo.isFile() || !zipInfo.isExecutable()) {
        qCWarning(lcBackup) << "no zip program" << request.zipProgram;
        result.errors << QStringLiteral("Das Programm „zip“ wurde nicht gefunden, daher wurde "
                                        "kein Backup angelegt. Bitte installiere das Paket "
                                        "„zip“.");
        return result;
    }

    // zip writes next to the final archives, so that moving a finished one into place is a rename
    // on the same disk.
    QTemporaryDir staging(
        QDir(request.backupFolder).filePath(QStringLiteral(".kolvar-backup-XXXXXX")));
    // Also serves as the test that the backup folder is writable. QTemporaryDir deletes the folder
    // with its contents when run() returns, so an unfinished archive does not stay behind.
    if (!staging.isValid()) {
        qCWarning(lcBackup) << "could not create a staging folder in" << request.backupFolder
                            << staging.errorString();
        result.errors << QStringLiteral("Im Ordner für die Backups „%1“ kann nichts gespeichert "
                                        "werden. Es wurde kein Backup angelegt.")
                             .arg(request.backupFolder);
        return result;
    }

    // Archives an earlier version left readable to others are the user's alone from now on.
    OwnerFiles::restrictAll(request.backupFolder, {QStringLiteral("Kolvar_Backup_*.zip")});

    const QString backupCanonical = canonicalFolder(request.backupFolder);
    ZipJob job{zipProgram, {}, {}, staging.path(), request.backupFolder, request.timeout};

    // Stays true when no database archive is due, so that an out-of-range count is still replaced
    // by 0 at the end.
    bool databaseDone = true;
    if (result.rotation.archiveNumber == 0) {
        qCInfo(lcBackup) << "backupCount" << request.backupCount
                         << "is out of range: no database archive this time";
    } else {
        const QString archivePath =
            QDir(request.backupFolder).filePath(databaseArchiveName(result.rotation.archiveNumber));
        const QString archiveName = QFileInfo(archivePath).fileName();
        std::optional<QString> error;
        // Existence comes first, as canonicalFolder() can resolve links only for a folder that is
        // there.
        if (request.dataFolder.isEmpty() || !QFileInfo(request.dataFolder).isDir()) {
            qCWarning(lcBackup) << "data folder missing" << request.dataFolder;
            error = QStringLiteral("Der Speicherort für die Kolvar Datenbank „%1“ ist nicht "
                                   "vorhanden oder erreichbar.")
                        .arg(request.dataFolder) +
                    keptText(archiveName);
        } else if (canonicalFolder(request.dataFolder) == backupCanonical) {
            // zipFolder() leaves out only a backup folder strictly inside the source. With the two
            // identical there is no inner folder to exclude, so the case is refused here.
            qCWarning(lcBackup) << "backup folder is the data folder" << request.dataFolder;
            error = QStringLiteral("Der Speicherort für das Backup darf nicht identisch mit dem "
                                   "für die Datenbank sein.");
        } else {
            job.folder = request.dataFolder;
            job.archivePath = archivePath;
            // A restored lock would name this run as a writer that holds the database.
            job.leftOut = {StoragePaths::lockFileName};
            error = zipFolder(job);
            // The job is used again for the documents, where a file of that name must not be left
            // out.
            job.leftOut.clear();
        }
        if (error) {
            databaseDone = false;
            result.errors << *error;
        } else {
            result.databaseArchivePath = archivePath;
        }
    }

    // The documents have a single archive outside the rotation, so a successful run replaces the
    // previous one.
    const QString documentsArchive = QDir(request.backupFolder).filePath(documentsArchiveName());
    qCDebug(lcBackup) << "documents folder" << request.documentsFolder << "archive"
                      << documentsArchive;
    if (request.documentsFolder.isEmpty()) {
        qCWarning(lcBackup) << "no documents folder set";
        result.errors << QStringLiteral("In den Einstellungen ist kein Ordner für die Dokumente "
                                        "angegeben, daher wurden die Dokumente nicht gesichert.");
    } else if (!QFileInfo(request.documentsFolder).isDir()) {
        qCWarning(lcBackup) << "documents folder missing" << request.documentsFolder;
        result.errors << QStringLiteral("Der Ordner für die Dokumente „%1“ ist nicht vorhanden "
                                        "oder erreichbar, daher wurden die Dokumente nicht "
                                        "gesichert.")
                             .arg(request.documentsFolder);
    } else if (canonicalFolder(request.documentsFolder) == backupCanonical) {
        qCWarning(lcBackup) << "backup folder is the documents folder" << request.documentsFolder;
        result.errors << QStringLiteral("Der Speicherort für die Dokumente darf nicht identisch "
                                        "mit dem für die Backups sein.");
    } else {
        // An error from here on goes into the result but leaves databaseDone alone: the rotation
        // moves on even when the documents could not be packed.
        job.folder = request.documentsFolder;
        job.archivePath = documentsArchive;
        if (const auto error = zipFolder(job))
            result.errors << *error;
        else
            result.documentsArchivePath = documentsArchive;
    }

    // After a failed database archive the new count is not set, so an archive that was not written
    // does not count as a turn.
    if (databaseDone)
        result.newBackupCount = result.rotation.newCount;
    qCInfo(lcBackup) << "backup finished:" << (result.succeeded() ? "ok" : "with errors")
                     << result.databaseArchivePath << result.documentsArchivePath;
    return result;
}

BackupRunner::BackupRunner(QObject *parent)
    : QObject(parent)
{
    // The watcher delivers this through the event loop of the runner's thread, not on the pool
    // thread. The flag is cleared before the signal goes out, so a slot connected to finished()
    // can call start() again straight away.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        m_running = false;
        Q_EMIT finished(m_watcher.result());
    });
}

// A run still going on finishes on its own; it holds no reference to the runner.
BackupRunner::~BackupRunner() = default;

bool BackupRunner::start(const BackupRequest &request)
{
    // A request made during a run is dropped, not queued; the caller learns of it from the return
    // value.
    if (isRunning())
        return false;
    m_running = true;
    // QtConcurrent::run() stores its own copy of the request, so the caller's object may go away
    // during the run.
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &Backup::run, request));
    return true;
}

bool BackupRunner::isRunning() const
{
    // Kept as a flag of its own because the future can be done before the watcher's signal
    // arrives; until then the runner still counts as busy.
    return m_running;
}

QFuture<BackupResult> BackupRunner::future() const
{
    // Waiting on this future blocks until the result is there but does not itself emit finished(),
    // which needs the event loop.
    return m_watcher.future();
}
