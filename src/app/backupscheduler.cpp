/*
 * Collects paths and the rotation count from the settings on the calling thread, passes them to a
 * BackupRunner as a plain request and deals with the outcome when the runner's finished signal
 * arrives. performBackup() therefore returns before the run has ended, and backupDone() completes
 * the cycle by storing the count, showing errors and emitting finished. The settings are held by
 * reference and must outlive the scheduler.
 */
#include "app/backupscheduler.h"

#include "app/backup.h"
#include "app/storagepaths.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QFileInfo>

namespace {

void showOk(const char *title, const UiText &text, AlertStyle style = AlertStyle::Warning)
{
    Alerts::current().run(title, text, {"OK"}, style);
}

} // namespace

BackupScheduler::BackupScheduler(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

void BackupScheduler::startupBackup()
{
    if (!m_settings.boolForKey(StoragePaths::makeBackupKey))
        return;
    // An empty path, or one that names a plain file, fails isDir() too and ends in the alert.
    if (QFileInfo(m_settings.stringForKey(StoragePaths::backupPathKey)).isDir())
        performBackup();
    else
        showOk("Fehler!", "Der in den Einstellungen angegebene Pfad für das Backup ist nicht "
                          "vorhanden oder beschreibbar.");
}

void BackupScheduler::performBackup()
{
    // The runner is created on first use and then kept, so the connection exists once and each
    // result reaches backupDone() once.
    if (!m_runner) {
        m_runner = new BackupRunner(this);
        connect(m_runner, &BackupRunner::finished, this, &BackupScheduler::backupDone);
    }
    // Paths and settings are read here; the worker gets plain values only.
    BackupRequest request;
    request.backupFolder = m_settings.stringForKey(StoragePaths::backupPathKey);
    request.documentsFolder = m_settings.stringForKey(StoragePaths::docPathKey);
    request.dataFolder = StoragePaths::pathForDataFile(m_settings).folder;
    request.backupCount = m_settings.integerForKey(BackupCountKey);
    // start() refuses while a run is going on: this request is then dropped, and the earlier run
    // still reports through backupDone().
    m_runner->start(request);
}

void BackupScheduler::backupDone(const BackupResult &result)
{
    // Stored before the error check because the two are independent: a good database archive with
    // a failed documents archive advances the count and still shows an alert.
    if (result.newBackupCount)
        m_settings.setInteger(BackupCountKey, *result.newBackupCount);
    if (!result.succeeded())
        showOk("Fehler!", UiText(result.errorText()));
    Q_EMIT finished(result.succeeded());
}

void BackupScheduler::backupAlert()
{
    Alerts::current().run(
        "Nette kleine Erinnerung an Backups!",
        "Dies ist eine nette kleine Erinnerung daran, bitte immer und vor allem regelmäßig "
        "Sicherungen deiner wichtigen Kolvar Daten zu machen. Kolvar kann auf Wunsch "
        "automatisierte Backups deiner Kolvar Datenbank anlegen, so dass du in dem hoffentlich "
        "nie eintretenden schlimmsten Fall - einfach eine Sicherung wieder einspielen kannst.\n\n"
        "Ich kann dir nur anraten, dies auch zu nutzen!\n\n"
        "Außerdem solltest du - sofern nicht schon längst geschehen - auch die "
        "Datensicherung deines Systems aktivieren.",
        {"OK"}, AlertStyle::Critical);
}
