/*
 * Builds the objects that live for the whole run, wires them together and takes the program
 * through a start-up whose steps rely on their order. awakeFromNib() runs that sequence: the
 * disclaimer, the database lock, the load or migration, and only then saving and the files opened
 * from the desktop. Whether this start migrated, kept in m_migrated, decides which of the delayed
 * steps follow. Saves come back as a SaveResult, which saveDataToDisk() and reportSaveFailure()
 * turn into alerts, with unsavedReason() wording the cause where the result's own text is not
 * enough.
 */
#include "app/kolvarappdelegate.h"

#include "app/leftovers.h"
#include "app/migration.h"
#include "app/startupdefaults.h"
#include "app/storagepaths.h"
#include "platform/alerts.h"
#include "platform/notificationcenter.h"
#include "platform/panels.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QWidget>

Q_LOGGING_CATEGORY(lcDelegate, "kolvar.app")

namespace {

// The keys are the names under which the flags are stored, so their spelling must stay: under
// another one a user who has agreed would be asked again.
const QString kVeryFirstAlertDone = QStringLiteral("veryFirstAlertDone");
const QString kWelcomeShown = QStringLiteral("isWelcomeerShown");

void showOk(const char *title, const UiText &text, AlertStyle style = AlertStyle::Warning)
{
    Alerts::current().run(title, text, {"OK"}, style);
}

} // namespace

KolvarAppDelegate::KolvarAppDelegate(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_database(settings)
    , m_fileOpener(settings, m_importers)
    , m_controllers(settings)
    , m_exchange(settings, m_database, m_controllers, m_titleSuggestions)
    , m_charts(settings, m_controllers)
    , m_migration(m_controllers)
    , m_ending(*this)
    , m_folders(*this)
    , m_backups(settings)
    , m_runStart(QDateTime::currentDateTime())
{
    StartupDefaults::applyInitDefaults(m_settings);

    // The controller shows the database's own client list. When the database replaces that list,
    // the connection below hands it over again, or the controller would go on showing the old
    // clients.
    m_controllers.clients()->setContent(m_database.clients());
    connect(&m_database, &Database::clientsReplaced, this,
            [this] { m_controllers.clients()->setContent(m_database.clients()); });
    m_database.storeSelection = [this] {
        m_controllers.storeSelection(true);
    };
    connect(&m_database, &Database::folderMissing, this,
            &KolvarAppDelegate::showMissingFolderAlert);
    connect(&m_database, &Database::saveFailed, this, &KolvarAppDelegate::reportSaveFailure);
    // The master data of the selected client goes into the settings shortly after the selection
    // changes; the client is taken now, so a later change of selection cannot swap it.
    connect(m_controllers.clients(), &ListController::selectionChanged, this, [this] {
        // Without a selected client the settings keep the values of the last one.
        const ClientPtr client = currentClient();
        if (!client)
            return;
        QTimer::singleShot(100, this,
                           [this, client] { StartupDefaults::mirrorClient(*client, m_settings); });
    });

    // The imports of these programs' files come with the imports subsystem, which replaces
    // these by program name.
    m_importers.add(std::make_unique<UnavailableImporter>(QStringLiteral("GrandTotal"),
                                                          QStringLiteral("kolpro")));
    m_importers.add(std::make_unique<UnavailableImporter>(QStringLiteral("MoneyMoney"),
                                                          QStringLiteral("kolmm")));
    m_importers.add(
        std::make_unique<UnavailableImporter>(QStringLiteral("Lumo"), QStringLiteral("kollumo")));

    connect(&m_backups, &BackupScheduler::finished, this, &KolvarAppDelegate::backupFinished);

    // A replacing import ends the open windows' work first, as a quit does.
    m_exchange.endOpenWork = [this] {
        return endOpenWork();
    };

    // Only the interval is set here, 30000 ms or 30 seconds; the timer runs from the start-up step
    // that starts it.
    m_autosaveTimer.setInterval(autosaveInterval);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { m_database.autoSave(); });
}

// The observers registered at the start capture this object, so they go first. The wait for a save
// still under way comes before the members are destroyed.
KolvarAppDelegate::~KolvarAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_database.waitForPendingSave();
}

// Besides a refused disclaimer, choosing to quit at the question about a locked database gives
// false too.
bool KolvarAppDelegate::awakeFromNib(QWidget *window)
{
    m_window = window;
    return startupSequence().run(this);
}

// Steps added with add() return whether the start may go on; those added with addLater() have a
// delay in milliseconds, a condition and the work. The conditions are functions because m_migrated
// is settled only by the load step, after this list has been built.
StartupSequence KolvarAppDelegate::startupSequence()
{
    using Selection = ControllerTree::Selection;
    StartupSequence s;
    s.add(QStringLiteral("no update check"), [] {
        // Packages bring new versions, so the one background check has nothing to do.
        qCInfo(lcDelegate) << "updates come from the system's packages; no update check";
        return true;
    });
    s.add(QStringLiteral("hide the window"), [this] {
        m_settings.setBool(allowWindowKey, false);
        if (m_window)
            m_window->hide();
        return true;
    });
    // Observed before the load, so other parts can ask for a save or hand over a title by
    // notification. A save asked for this way goes through saveDataToDisk() and reports its
    // failures like one from the menu.
    s.add(QStringLiteral("observe notifications"), [this] {
        auto &center = NotificationCenter::defaultCenter();
        center.addObserver(this, SAVEDATANF, nullptr,
                           [this](const Notification &) { saveDataToDisk(); });
        center.addObserver(this, ADDNEWTITLENF, nullptr, [this](const Notification &n) {
            m_titleSuggestions.addNewTitle(n.userInfo);
        });
        return true;
    });
    // Refusing ends the start here, before the window shows and before the lock is taken or data
    // is read.
    s.add(QStringLiteral("disclaimer or newsletter"), [this] { return showDisclaimer(); });
    s.add(QStringLiteral("show the window"), [this] {
        if (m_window) {
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
        }
        return true;
    });
    // The timer already runs while the load step may be waiting for an answer; saving stays off
    // until the step after the load.
    s.add(QStringLiteral("start the autosave"), [this] {
        m_autosaveTimer.start();
        return true;
    });
    s.add(QStringLiteral("load or migrate"), [this] {
        // The lock comes first because its outcome decides what follows: quitting leaves
        // everything unread, and reading only must be known before leftovers are removed.
        if (!lockDatabase())
            return false;
        // What killed runs left; a program that only reads leaves it to the one that writes.
        if (!m_database.isReadOnly())
            Leftovers::removeAtStart(m_settings, m_runStart);
        loadDataFromDisk();
        return true;
    });
    // Saving is allowed only after the load; earlier, a save could write the still empty client
    // list over the database. A database that could not be read stays blocked by a state of its
    // own, isLoadBlocked(). The folder is watched from here on, so changes made during the load
    // raise no question.
    s.add(QStringLiteral("allow saving"), [this] {
        m_database.setSaveAllowed(true);
        m_folders.watch();
        return true;
    });
    // The client is not among these; setSelection() restores it with the others 100 ms later, if
    // this start did not migrate.
    s.add(QStringLiteral("restore year, period and cash-book selections"), [this] {
        m_controllers.restoreSelection({Selection::YearSelection, Selection::ListSelection,
                                        Selection::CashBookSelection,
                                        Selection::CashBookItemsSelection});
        return true;
    });
    s.add(QStringLiteral("backup"), [this] {
        m_backups.startupBackup();
        return true;
    });
    s.add(QStringLiteral("first start"), [this] {
        if (StartupDefaults::isFirstStartDue(m_settings))
            StartupDefaults::firstStart(m_settings);
        return true;
    });
    // Comes after the load, so an opened file meets the loaded clients and not an empty list.
    s.add(QStringLiteral("take up opened files"), [this] {
        m_fileOpener.setReady();
        return true;
    });
    // Runs only after a load. A migrated start selects the newest entry in endMigration() instead,
    // so the two steps exclude each other.
    s.addLater(
        QStringLiteral("restore all selections, gather titles"), 100,
        [this] { return !m_migrated; }, [this] { setSelection(); });
    s.addLater(
        QStringLiteral("end of the migration"), 300, [this] { return m_migrated; },
        [this] { endMigration(); });
    // Reminds at two values of the save counter only: a start that finds 5 or 12 shows the alert,
    // one that finds 4, 6 or 13 does not.
    s.addLater(
        QStringLiteral("backup reminder"), 900,
        [this] {
            const qint64 counter = m_settings.integerForKey(Database::saveCounterKey);
            return !m_migrated && (counter == 5 || counter == 12);
        },
        [this] { m_backups.backupAlert(); });
    s.addLater(
        QStringLiteral("GrandTotal hand-off"), 1300,
        [this] { return m_settings.boolForKey(FileOpenDispatcher::kolProActionKey); },
        [this] { m_fileOpener.sendKolProNotification(); });
    return s;
}

bool KolvarAppDelegate::showDisclaimer()
{
    // The consent is stored only after the first button, so a refusal is asked again at the next
    // start. The newsletter belongs to later starts: the one that got the consent never offers it.
    if (!m_settings.boolForKey(kVeryFirstAlertDone)) {
        const int answer = Alerts::current().run(
            "Leider notwendiger Hinweis",
            "Vorneweg erst einmal: Vielen Dank, dass du mit Kolvar arbeitest!\n\n"
            "Kolvar hilft dir, deine Bücher zu führen, doch für deine Angaben, Umsatzsteuer-"
            "Voranmeldungen, Gewinnermittlungen und Steuererklärungen bist du selbst "
            "verantwortlich; der Hersteller übernimmt dafür keine Haftung. Bitte sprich mit "
            "deinem Steuerberater ab, wie du deine Posten buchst und welches Datenformat er "
            "von dir haben möchte.\n\n"
            "Du kannst Kolvar nur benutzen, wenn du damit einverstanden bist.",
            {"Ja, ich mache meine Fehler selber", "Nein, bei mir sind immer die anderen Schuld"},
            AlertStyle::Warning);
        if (answer != Alerts::FirstButton)
            return false;
        m_settings.setBool(kVeryFirstAlertDone, true);
    } else if (!m_settings.boolForKey(kWelcomeShown)) {
        // The start-up does not wait for the panel.
        if (m_showNewsletterPanel)
            m_showNewsletterPanel();
    }
    return true;
}

// The states of the database are asked before the result, as they explain the failure better than
// its error text. Their order matters: a read-only database is named as such whatever status the
// save returned.
QString KolvarAppDelegate::unsavedReason(const Database::SaveResult &result) const
{
    if (m_database.isReadOnly())
        return tr("Die Datenbank ist nur zum Lesen geöffnet. %1").arg(m_database.readOnlyReason());
    // The error text is taken only from a save that itself reported the lost lock; with another
    // status the reason is empty.
    if (m_database.hasLostLock())
        return result.status == Database::SaveStatus::LockLost ? result.error : QString();
    if (m_database.isLoadBlocked())
        return tr("Die Datenbank konnte beim Start nicht gelesen werden, daher speichert Kolvar in "
                  "dieser Sitzung nichts.");
    if (result.status == Database::SaveStatus::Busy)
        return tr("Die Datenbank wird gerade ersetzt.");
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(result.folder));
    // The folder is named once: if the error already contains it in native form, the text stays as
    // it is. For the folder "/data/kolvar/" the cleaned "/data/kolvar" is looked for.
    if (folder.isEmpty() || result.error.contains(folder))
        return result.error;
    return tr("Die Datenbank konnte im Ordner „%1“ nicht gesichert werden: %2")
        .arg(folder, result.error);
}

void KolvarAppDelegate::saveDataToDisk()
{
    const Database::SaveResult result = m_database.saveDataToDisk();
    switch (result.status) {
    // Both have a text in reportSaveFailure() that, unlike the one below, promises no further try
    // at the next autosave.
    case Database::SaveStatus::LockLost:
    case Database::SaveStatus::OtherDatabase:
        reportSaveFailure(result);
        break;
    case Database::SaveStatus::Failed:
    case Database::SaveStatus::FolderMissing:
        // Asked for by the user (or a command that must save): every failure is said.
        showOk("Fehler!",
               UiText(tr("Die Kolvar Datenbank konnte nicht gesichert werden.\n\n%1\n\n"
                         "Deine Änderungen sind noch da; Kolvar versucht es beim nächsten "
                         "automatischen Sichern erneut.")
                          .arg(unsavedReason(result))),
               AlertStyle::Critical);
        break;
    case Database::SaveStatus::NotAllowed:
        if (!m_database.isLoadBlocked())
            break; // before the load: nothing to save yet
        // A blocked load is told like a read-only database: nothing was saved, and why.
        [[fallthrough]];
    case Database::SaveStatus::ReadOnly:
        showOk("Hinweis!",
               UiText(tr("Es wurde nichts gesichert.\n\n%1").arg(unsavedReason(result))));
        break;
    // The other statuses, Busy among them, pass without a message.
    default:
        break;
    }
}

// Only a lock held by another program leads to the question; with any other outcome the start goes
// on. The result is false when the program should end.
bool KolvarAppDelegate::lockDatabase()
{
    const Database::LockResult lock = m_database.lockDatabase();
    if (lock.status != Database::LockStatus::HeldByOther)
        return true;
    const QString holder = Database::describeHolder(lock.holder);
    const int answer = Alerts::current().run(
        "Achtung!",
        UiText(tr("Die Kolvar Datenbank im Ordner „%1“ ist bereits geöffnet. %2\n\n"
                  "Wenn zwei Programme gleichzeitig in eine Datenbank schreiben, macht eines die "
                  "Änderungen des anderen zunichte. Du kannst die Datenbank nur lesen (Kolvar "
                  "speichert dann nichts) oder Kolvar beenden.\n\n"
                  "Lösche „%3“ nur, wenn auf keinem Rechner mehr ein Kolvar damit läuft, auch auf "
                  "keinem schlafenden. Beende dann Kolvar, lösche die Datei und starte Kolvar "
                  "neu.")
                   .arg(QDir::toNativeSeparators(QFileInfo(lock.holder.lockPath).absolutePath()),
                        holder, QDir::toNativeSeparators(lock.holder.lockPath))),
        {"Beenden", "Nur lesen"}, AlertStyle::Critical);
    // Only the explicit choice to read goes on; any other answer ends the program.
    if (answer != Alerts::SecondButton)
        return false;
    // Set before the load step goes on, since that step asks isReadOnly() before it removes
    // leftovers. The holder's description is handed over for later messages.
    m_database.setReadOnly(holder);
    return true;
}

void KolvarAppDelegate::loadDataFromDisk()
{
    // Without the done mark, the file decides: if the archive exists, the mark is set and the
    // archive loaded; if not, the migration runs. Lost settings therefore do not bring old data
    // over a present database.
    if (!m_settings.boolForKey(Migration::doneKey)) {
        // A database that is already there is loaded, never replaced by a migration.
        const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
        if (!QFileInfo::exists(path.archivePath)) {
            doTheMigration();
            return;
        }
        m_settings.setBool(Migration::doneKey, true);
    }
    const Database::LoadResult result = m_database.loadDataFromDisk();
    // Only an unreadable file is reported here; a missing folder reaches the user through the
    // folderMissing signal.
    if (result.status == Database::LoadStatus::Unreadable)
        showUnreadableAlert(result);
}

void KolvarAppDelegate::showUnreadableAlert(const Database::LoadResult &result)
{
    // The reason stands in brackets inside a sentence: its own full stop would make two.
    QString reason = result.error;
    // All closing full stops go: "kaputt..." becomes "kaputt".
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    Alerts::current().run(
        "Fehler!",
        UiText(tr("Die Kolvar Datenbank „%1“ konnte nicht gelesen werden (%2).\n\n"
                  "Damit sie unverändert bleibt, speichert Kolvar nichts. Bitte prüfe die Datei "
                  "oder spiele ein Backup ein.\n\n"
                  "Mit „Datei → Kolvar Daten → Datenbank importieren …“ ersetzt du sie durch eine "
                  "exportierte Datenbank: Kolvar legt dann eine Kopie der unlesbaren Datei "
                  "daneben und sichert wieder.")
                   .arg(QDir::toNativeSeparators(result.path), reason)),
        {"OK"}, AlertStyle::Critical);
}

// Databases that could not be read do not stop the others: the clients found are added first, then
// the problems are listed in one alert. The done mark is left to endMigration(), so a run that
// ends before that is not counted as migrated.
void KolvarAppDelegate::doTheMigration()
{
    // Set before the work, whatever it finds: the delayed steps choose by it between restoring the
    // selections and ending the migration.
    m_migrated = true;
    const Migration::Result result = Migration::doTheMigration(m_settings);
    for (const ClientPtr &client : result.clients)
        m_controllers.clients()->addObject(client);
    if (!result.problems.isEmpty()) {
        showOk("Fehler!", UiText(tr("Diese alten Datenbanken konnten nicht gelesen "
                                              "werden:\n\n%1")
                                               .arg(result.problems.join(QLatin1Char('\n')))));
    }
}

// Runs 300 ms after a migrating start, in place of restoring selections, since a first run has
// none worth restoring.
void KolvarAppDelegate::endMigration()
{
    const qsizetype years = m_controllers.years()->count();
    // The last year is selected: with three years that is index 2. With none the selection is left
    // alone, as the index would be -1.
    if (years > 0)
        m_controllers.years()->setSelectionIndex(years - 1);
    m_settings.setBool(Migration::doneKey, true);
    m_database.setSaveAllowed(true);
    // Writes the migrated clients at once instead of waiting for the autosave, and tells the user
    // if that fails.
    saveDataToDisk();
}

// The order counts: currentYears() depends on the selected client, so titles gathered before the
// selections are restored could belong to another client or to none.
void KolvarAppDelegate::setSelection()
{
    using Selection = ControllerTree::Selection;
    m_controllers.restoreSelection({Selection::ClientSelection, Selection::YearSelection,
                                    Selection::ListSelection, Selection::CashBookSelection,
                                    Selection::CashBookItemsSelection});
    NotificationCenter::defaultCenter().post(LOADCATEGORIESNF);
    // The titles of the client in view once the selection stands.
    m_titleSuggestions.getTitles(m_controllers.currentYears());
}

// Also the receiver of the database's saveFailed signal. The special statuses return early with a
// text of their own; whatever is left gets the general one, with the reason from unsavedReason().
void KolvarAppDelegate::reportSaveFailure(const Database::SaveResult &result)
{
    if (result.status == Database::SaveStatus::LockLost) {
        showOk("Fehler!", UiText(result.error), AlertStyle::Critical);
        return;
    }
    if (result.status == Database::SaveStatus::OtherDatabase) {
        showOk("Fehler!",
               UiText(tr("Die Kolvar Datenbank wurde nicht gesichert.\n\n%1").arg(result.error)),
               AlertStyle::Critical);
        return;
    }
    // The general text about the missing folder is followed by the error of this save and the
    // promise of another try, which showMissingFolderAlert() leaves out.
    if (result.status == Database::SaveStatus::FolderMissing) {
        showOk(StoragePaths::missingFolderTitle,
               UiText(tr(StoragePaths::missingFolderText) +
                      tr("\n\n%1\n\nKolvar versucht es beim nächsten automatischen Sichern "
                         "erneut.")
                          .arg(result.error)),
               AlertStyle::Critical);
        return;
    }
    showOk("Fehler!",
           UiText(tr("Die Kolvar Datenbank konnte nicht gesichert werden.\n\n%1\n\n"
                     "Kolvar versucht es beim nächsten automatischen Sichern erneut.")
                      .arg(unsavedReason(result))),
           AlertStyle::Critical);
}

void KolvarAppDelegate::showMissingFolderAlert()
{
    showOk(StoragePaths::missingFolderTitle, StoragePaths::missingFolderText, AlertStyle::Critical);
}

// The number is a StoragePaths::Chooser value and says which of the folders is set. A cancelled
// panel gives an empty path and changes nothing; an empty error means the folder was taken.
void KolvarAppDelegate::chooseFolder(int chooser)
{
    const QString path = Panels::current().chooseFolder("Ordner wählen");
    if (path.isEmpty())
        return;
    const QString error =
        StoragePaths::chooseFolder(StoragePaths::Chooser(chooser), path, m_settings);
    if (!error.isEmpty())
        showOk("Fehler!", error);
}

void KolvarAppDelegate::setLibraryPath()
{
    // The warning has one button and its answer is not used, so the panel always follows;
    // cancelling there keeps the folder as it was.
    Alerts::current().run(
        "Warnung!",
        "Die Benutzung eines eigenen Speicherortes (zum Beispiel ein Cloud-Ordner oder ein NAS) "
        "geschieht auf eigene Gefahr. Du bist für deine Daten "
        "verantwortlich. Sorge bitte dafür, dass dieser Speicherort immer erreichbar (gemounted) "
        "ist und du die nötigen Zugriffsrechte besitzt.\n\nAußerdem ist es keine gute Idee, mit "
        "mehreren Benutzern gleichzeitig auf ein und die selbe Datenbank zuzugreifen. Das kann auf "
        "Dauer nur schief gehen. Bitte aktiviere zu deiner eigenen Sicherheit auch die "
        "automatisierten Backups und verwende die Datensicherung deines Systems.\n\nErwarte kein Mitleid von mir, "
        "wenn du dir deine Daten zerschießt und nicht einmal Sicherungen angelegt hast. Sorry - "
        "aber ich muss das so formulieren. Es gibt leider genügend Unverbesserliche …",
        {"OK"}, AlertStyle::Critical);
    chooseFolder(int(StoragePaths::Chooser::Library));
}

void KolvarAppDelegate::setBackupPath()
{
    chooseFolder(int(StoragePaths::Chooser::Backup));
}

void KolvarAppDelegate::setDocumentsPath()
{
    chooseFolder(int(StoragePaths::Chooser::Documents));
}

// The client is added before the signal, so whoever takes the focus finds it in the list.
void KolvarAppDelegate::createClient()
{
    m_controllers.clients()->add();
    Q_EMIT editClientRequested();
}

void KolvarAppDelegate::editClient()
{
    Q_EMIT editClientRequested();
}

void KolvarAppDelegate::deleteClient()
{
    // The index is a place in the list as the controller arranges it, which is why the removal
    // below takes arranged indexes too.
    const qsizetype index = m_controllers.clients()->selectionIndex();
    if (index == ListController::NotFound)
        return;
    const int answer = Alerts::current().run(
        "Benutzer Löschen",
        "Das Löschen von Benutzern ist permanent und kann nicht rückgängig gemacht werden. Mit "
        "dieser Aktion löscht du auch alle zugehörigen Jahre, Abrechnungen, Posten, Vorlagen, "
        "Konten und Kategorien unwiederbringlich. Möchtest du den ausgewählten Benutzer wirklich "
        "löschen?",
        {"Löschen", "Abbrechen"}, AlertStyle::Warning);
    // Anything but the delete button keeps the client. The removal changes the list in memory;
    // this method writes nothing to disk.
    if (answer == Alerts::FirstButton)
        m_controllers.clients()->removeObjectsAtArrangedObjectIndexes({index});
}

// Reads the current client when the 100 ms are over. The handler of selectionChanged in the
// constructor differs: it takes the client at once and only delays the copying.
void KolvarAppDelegate::changeCurrentClient()
{
    QTimer::singleShot(100, this, &KolvarAppDelegate::setCurrentClientToPrefs);
}

void KolvarAppDelegate::setCurrentClientToPrefs()
{
    // With no client selected the settings are left as they are.
    if (const ClientPtr client = currentClient())
        StartupDefaults::mirrorClient(*client, m_settings);
}
