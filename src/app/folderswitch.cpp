/*
 * Reacts when the settings name another data folder. If another database lies there, the previous
 * folder is set again while the user chooses to cancel, open or replace, and only then is the new
 * one applied. The remembered pair of settings is the way back after a refusal, and
 * m_checkingFolder keeps the class from answering its own changes. A lock held by another program,
 * a failed save or a failed copy leaves the old folder in use.
 */
#include "app/folderswitch.h"

#include "app/kolvarappdelegate.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>

namespace {

void showOk(const char *title, const UiText &text, AlertStyle style = AlertStyle::Warning)
{
    Alerts::current().run(title, text, {"OK"}, style);
}

} // namespace

FolderSwitch::FolderSwitch(KolvarAppDelegate &delegate)
    : m_delegate(delegate)
{
    // Connected from the start, but the handler does nothing until watch() is called.
    connect(&m_delegate.settings(), &Settings::changed, this, [this](const QString &key) {
        if (key == StoragePaths::useCustomLocationKey || key == StoragePaths::customLocationPathKey)
            dataFolderChanged();
    });
}

void FolderSwitch::watch()
{
    // Remembered before watching begins, so the first change already has a folder to go back to.
    rememberFolderSettings();
    m_watchFolder = true;
}

void FolderSwitch::rememberFolderSettings()
{
    // Only a folder that is there is worth going back to.
    const StoragePaths::DataPath path = StoragePaths::dataPathOf(m_delegate.settings());
    if (!path.folderExists)
        return;
    m_folderUseCustom = m_delegate.settings().boolForKey(StoragePaths::useCustomLocationKey);
    m_folderCustomPath = m_delegate.settings().stringForKey(StoragePaths::customLocationPathKey);
}

void FolderSwitch::restoreFolderSettings()
{
    applyFolderSettings(m_folderUseCustom, m_folderCustomPath);
}

void FolderSwitch::applyFolderSettings(bool useCustom, const QString &customPath)
{
    // Writing the settings would otherwise call dataFolderChanged() again. The rollback restores
    // the earlier value: inside dataFolderChanged() the guard stays true, after a call from
    // elsewhere it would be false again.
    const QScopedValueRollback<bool> checking(m_checkingFolder, true);
    // The path goes first, so the custom location is never switched on while the old path still
    // stands.
    m_delegate.settings().setString(StoragePaths::customLocationPathKey, customPath);
    m_delegate.settings().setBool(StoragePaths::useCustomLocationKey, useCustom);
}

void FolderSwitch::dataFolderChanged()
{
    if (!m_watchFolder || m_checkingFolder)
        return;
    const QScopedValueRollback<bool> checking(m_checkingFolder, true);
    // Only a look: nothing is written into a folder the user has not confirmed.
    const StoragePaths::DataPath path = StoragePaths::dataPathOf(m_delegate.settings());
    // A missing folder takes this branch too, but rememberFolderSettings() ignores it, so the last
    // folder that was there stays the way back.
    if (!path.folderExists || !m_delegate.database().isOtherArchive(path.archivePath)) {
        // Empty or ours: the next save writes there.
        rememberFolderSettings();
        return;
    }
    // The folder in use stays set until the answer: autosaves meanwhile write there, and an end
    // of the program meanwhile (a signal, a kill) leaves it the folder of the next start.
    const bool useCustom = m_delegate.settings().boolForKey(StoragePaths::useCustomLocationKey);
    // The new choice is held in locals, because the restore that follows overwrites both settings.
    const QString customPath =
        m_delegate.settings().stringForKey(StoragePaths::customLocationPathKey);
    // `path` was worked out before this and still names the found archive, for the alert and for
    // replaceFoundDatabase().
    restoreFolderSettings();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString changed = german.toString(QFileInfo(path.archivePath).lastModified(),
                                            QStringLiteral("dd.MM.yyyy, HH:mm"));
    // Cancelling has nothing to undo, since the old folder is already set. endOpenWork() is asked
    // last, so the user's open entry is disturbed only when a switch was really chosen.
    const int answer = Alerts::current().run(
        "Achtung!",
        UiText(tr("Im Ordner „%1“ liegt bereits eine Kolvar Datenbank (geändert am %2).")
                   .arg(QDir::toNativeSeparators(QDir::cleanPath(path.folder)), changed)),
        {"Abbrechen", "Öffnen", "Ersetzen …"}, AlertStyle::Warning);
    // A switch that ended as the program ends is a cancel; so is staying with an open entry.
    if (m_delegate.sessionEnding() ||
        (answer != Alerts::SecondButton && answer != Alerts::ThirdButton) ||
        !m_delegate.endOpenWork())
        return;
    if (answer == Alerts::SecondButton)
        openFoundDatabase(useCustom, customPath);
    else
        replaceFoundDatabase(useCustom, customPath, path);
}

void FolderSwitch::openFoundDatabase(bool useCustom, const QString &customPath)
{
    // Ours first goes where it was.
    const Database::SaveResult saved = m_delegate.database().saveDataToDisk();
    // A save that did not happen matters only while changes are unsaved. The settings still name
    // the old folder here, so returning is enough.
    if (saved.status != Database::SaveStatus::Saved && m_delegate.database().hasUnsavedChanges()) {
        showOk("Fehler!",
               UiText(tr("Die Kolvar Datenbank konnte nicht gesichert werden.\n\n%1\n\n"
                         "Daher bleibt der Speicherort der Datenbank, wie er war.")
                          .arg(m_delegate.unsavedReason(saved))),
               AlertStyle::Critical);
        return;
    }
    // lockDatabase() and loadDataFromDisk() are given no path, so the settings have to name the
    // new folder before they run.
    applyFolderSettings(useCustom, customPath);
    const Database::LockResult lock = m_delegate.database().lockDatabase();
    // Only a lock held by someone else stops the switch; other outcomes let it go on.
    if (lock.status == Database::LockStatus::HeldByOther) {
        showOk("Fehler!",
               UiText(tr("Die Kolvar Datenbank im Ordner „%1“ ist bereits geöffnet. %2\n\n"
                         "Daher bleibt der Speicherort der Datenbank, wie er war.")
                          .arg(QDir::toNativeSeparators(
                                   QFileInfo(lock.holder.lockPath).absolutePath()),
                               Database::describeHolder(lock.holder))),
               AlertStyle::Critical);
        restoreFolderSettings();
        return;
    }
    // As at start: the load, saving allowed, the stored selection, the titles.
    const Database::LoadResult loaded = m_delegate.database().loadDataFromDisk();
    if (loaded.status == Database::LoadStatus::Unreadable)
        m_delegate.showUnreadableAlert(loaded);
    m_delegate.database().setSaveAllowed(true);
    // From here on the new folder is the one a later refusal goes back to.
    rememberFolderSettings();
    m_delegate.titleSuggestions().clear();
    m_delegate.setSelection();
}

// The found database is never loaded. Ours stays in memory and is saved over it, after the found
// archive was copied within its own folder.
void FolderSwitch::replaceFoundDatabase(bool useCustom, const QString &customPath,
                                        const StoragePaths::DataPath &path)
{
    applyFolderSettings(useCustom, customPath);
    // The lock is taken before the copy, so a database open elsewhere is neither copied nor
    // replaced.
    const Database::LockResult lock = m_delegate.database().lockDatabase();
    if (lock.status == Database::LockStatus::HeldByOther) {
        showOk("Fehler!",
               UiText(tr("Die Kolvar Datenbank im Ordner „%1“ ist bereits geöffnet. %2\n\n"
                         "Daher bleibt der Speicherort der Datenbank, wie er war.")
                          .arg(QDir::toNativeSeparators(QDir::cleanPath(path.folder)),
                               Database::describeHolder(lock.holder))),
               AlertStyle::Critical);
        restoreFolderSettings();
        return;
    }
    QString error;
    // An empty result means that no copy was made, with the reason in `error`. The old folder is
    // then restored and the found archive is not written over.
    if (Database::copyArchive(path.archivePath, path.folder, QStringLiteral("Kolvar_vor_Ersetzen"),
                              &error)
            .isEmpty()) {
        showOk("Fehler!",
               UiText(tr("Von der Datenbank „%1“ konnte keine Kopie angelegt werden, daher wurde "
                         "sie nicht ersetzt: %2")
                          .arg(QDir::toNativeSeparators(path.archivePath), error)),
               AlertStyle::Critical);
        restoreFolderSettings();
        return;
    }
    // Confirming comes after the copy and before the save, so the archive is released for
    // overwriting only once its copy exists.
    m_delegate.database().confirmArchive(path.archivePath);
    rememberFolderSettings();
    m_delegate.saveDataToDisk();
}
