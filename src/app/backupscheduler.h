#pragma once

#include <QObject>

class BackupRunner;
class Settings;
struct BackupResult;

// The zip backups the program makes by itself: the one at start-up when the preferences ask for
// it (on a worker; the paths are read here), and the reminder to make backups.
class BackupScheduler : public QObject
{
    Q_OBJECT

public:
    explicit BackupScheduler(Settings &settings, QObject *parent = nullptr);

    // With prefsMakeBackup: a backup into the backup folder, or "Fehler!" when it is missing.
    void startupBackup();
    void performBackup();
    // The reminder shown when the save counter reaches 5 or 12.
    void backupAlert();

Q_SIGNALS:
    // A backup run ended.
    void finished(bool succeeded);

private:
    void backupDone(const BackupResult &result);

    Settings &m_settings;
    BackupRunner *m_runner = nullptr;
};
