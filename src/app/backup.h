#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcBackup)

// The rotation state of the zip backups: the number of the database archive written last.
inline const QString BackupCountKey = QStringLiteral("backupCount");

// Which database archive a backup run writes, and the count to keep afterwards.
struct BackupRotation
{
    int archiveNumber = 0; // 1 to 12; 0: this run writes no database archive
    qint64 newCount = 0;   // the next value of backupCount

    bool operator==(const BackupRotation &) const = default;
};

// Everything a backup run needs, read by the caller beforehand: the run itself reads no settings.
struct BackupRequest
{
    QString backupFolder;    // where the archives go
    QString dataFolder;      // the folder holding the database archive
    QString documentsFolder; // the folder of attached documents; may be empty
    qint64 backupCount = 0;  // the rotation state as stored
    QString zipProgram;      // empty: Backup::defaultZipProgram()
    std::chrono::milliseconds timeout = std::chrono::hours(1); // for each of the two zip runs
};

struct BackupResult
{
    BackupRotation rotation;
    QString databaseArchivePath;  // the database archive written by this run, or empty
    QString documentsArchivePath; // the documents archive written by this run, or empty
    // The value to store as backupCount; unset when the stored value must stay as it is.
    std::optional<qint64> newBackupCount;
    // What went wrong, in German, one paragraph each, ready for an alert.
    QStringList errors;

    bool succeeded() const { return errors.isEmpty(); }
    QString errorText() const { return errors.join(QStringLiteral("\n\n")); }
};

// Zip backups of the data folder and of the documents folder. Each archive is made afresh in a
// temporary folder inside the backup folder and moves over the previous one only when zip
// succeeded, so a failed run (no zip, disk full, folder gone) leaves the previous archive intact.
//
// Counting: the rotation advances when the database part of the run succeeded (or when the
// stored count was out of range, which resets it). A failed documents archive is reported as an
// error but does not hold the rotation back, since the database archive of that run is good.
//
// A backup folder that lies inside the data or documents folder is left out of that archive; a
// backup folder that is the very same folder is refused for that archive.
class Backup
{
public:
    static constexpr int archiveCount = 12;

    // The archive to write and the count to store, from the count read before the run.
    static BackupRotation rotation(qint64 countRead);
    // "Kolvar_Backup_<number>.zip"
    static QString databaseArchiveName(int number);
    // "Kolvar_Backup_Dateien.zip"
    static QString documentsArchiveName();
    // /usr/bin/zip when present, else zip on the search path; empty when there is none.
    static QString defaultZipProgram();

    // Runs the backup and waits for it; meant for a worker thread. Touches no settings, records
    // or windows, so it is safe off the main thread.
    static BackupResult run(const BackupRequest &request);
};

// Runs a backup on a worker thread and hands the result back on the thread the runner lives on.
class BackupRunner : public QObject
{
    Q_OBJECT

public:
    explicit BackupRunner(QObject *parent = nullptr);
    ~BackupRunner() override;

    // Starts a run; false when one is still going on (nothing new is started then).
    bool start(const BackupRequest &request);
    bool isRunning() const;
    // The current or last run.
    QFuture<BackupResult> future() const;

Q_SIGNALS:
    void finished(const BackupResult &result);

private:
    QFutureWatcher<BackupResult> m_watcher;
    bool m_running = false; // until the result is handed over, not just until the worker ends
};
