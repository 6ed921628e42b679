/*
 * Drives the application delegate and its main window through start, save and quit inside one
 * process, and judges the result by alerts, settings, window title and the bytes of the archive on
 * disk. init() clears the data and settings, so a test begins as a fresh install; start() then
 * builds delegate and window and waits for the delayed steps. A restart is played by destroying
 * one delegate and starting another on the same settings and folders. Answers to alerts are queued
 * before the action that shows them.
 */
#include "app/databasearchive.h"
#include "app/exchangearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "apptesthelpers.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "shell/clientpane.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLockFile>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <unistd.h>

// The start-up, quit and client commands, driven as the program runs them.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startupRunsItsStepsInOrder();
    void freshInstallCreatesTheDatabase();
    void refusedDisclaimerEndsTheStart();
    void selectionSurvivesARestart();
    void existingArchiveIsNeverMigratedOver();
    void deletingAClient_data();
    void deletingAClient();
    void newClientIsNamedInItsDialog();
    void datevNumbersTakeDigitsOnly_data();
    void datevNumbersTakeDigitsOnly();
    void startupBackup();
    void missingBackupFolderIsReported();
    void stopSignalSavesTheLatestChange_data();
    void stopSignalSavesTheLatestChange();
    void databaseInUseOffersReadOnlyOrQuit_data();
    void databaseInUseOffersReadOnlyOrQuit();
    void folderHiccupKeepsTheChange_data();
    void folderHiccupKeepsTheChange();
    void fullDiskIsSaidAtEverySave();
    void lostDatabaseAsksAtQuitOnlyAboutChanges_data();
    void lostDatabaseAsksAtQuitOnlyAboutChanges();
    void unreadableDatabaseIsReplacedByAnImport_data();
    void unreadableDatabaseIsReplacedByAnImport();

private:
    std::unique_ptr<KolvarAppDelegate> start(bool acceptDisclaimer = true);
    // The archive in the default folder. A test that sets a custom location has to build its own
    // path.
    QString archivePath() const
    {
        return QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName);
    }

    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    // Outlives the delegate, which is a local of the test, until cleanup() or the next start()
    // replaces it.
    std::unique_ptr<MainWindow> m_window;
};

void TestStartup::init()
{
    // Has to precede the first writableLocation() call, as it switches the data and config
    // locations to those for tests.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    // Removed before Settings opens it, otherwise flags such as the one for the accepted
    // disclaimer would carry over from the previous test.
    QFile::remove(config + QStringLiteral("/startup-test.conf"));
    m_settings = std::make_unique<Settings>(config + QStringLiteral("/startup-test.conf"));
    m_alerts = std::make_unique<ScriptedAlerts>();
}

void TestStartup::cleanup()
{
    // The window goes first, while the alerts and settings still exist.
    m_window.reset();
    m_alerts.reset();
    m_settings.reset();
}

// Returns null when the start was refused; m_window exists even then, so a test can check that it
// stayed hidden. Tests that must act before awakeFromNib(), or need its plain result, build
// delegate and window themselves.
std::unique_ptr<KolvarAppDelegate> TestStartup::start(bool acceptDisclaimer)
{
    auto delegate = std::make_unique<KolvarAppDelegate>(*m_settings);
    m_window = std::make_unique<MainWindow>(delegate.get());
    // The disclaimer is shown only while this flag is unset. On a restart no answer is queued,
    // since nothing would use it up and it could reach a later alert.
    if (!m_settings->boolForKey(QStringLiteral("veryFirstAlertDone")))
        m_alerts->answer(acceptDisclaimer ? 0 : 1);
    if (!delegate->awakeFromNib(m_window.get()))
        return nullptr;
    // The end of a migration (0.3 s) sets its flag; the selection restore follows a load (0.1 s).
    if (!QTest::qWaitFor([this] { return m_settings->boolForKey(Migration::doneKey); }, 10000))
        qWarning("the start-up did not finish its migration");
    // On a restart the migration flag is already set and the wait above ends at once, so these 200
    // ms alone have to cover the restore at +100 ms.
    QTest::qWait(200);
    return delegate;
}

// The start-up's order is read from its one list of steps, not from timing.
void TestStartup::startupRunsItsStepsInOrder()
{
    // Needs no window and no awakeFromNib(): the steps are only listed here, not run.
    KolvarAppDelegate delegate(*m_settings);
    QCOMPARE(delegate.startupSequence().names(),
             (QStringList{"no update check", "hide the window", "observe notifications",
                          "disclaimer or newsletter", "show the window", "start the autosave",
                          "load or migrate", "allow saving",
                          "restore year, period and cash-book selections", "backup",
                          "first start", "take up opened files",
                          "restore all selections, gather titles (+100 ms)",
                          "end of the migration (+300 ms)", "backup reminder (+900 ms)",
                          "GrandTotal hand-off (+1300 ms)"}));
}

void TestStartup::freshInstallCreatesTheDatabase()
{
    auto delegate = start();
    QVERIFY(delegate);
    // The disclaimer has to be the first alert, ahead of whatever else the start may say.
    QCOMPARE(m_alerts->shown().first().title, QStringLiteral("Leider notwendiger Hinweis"));
    QVERIFY(m_window->isVisible());
    QVERIFY(QFile::exists(archivePath()));
    // With nothing to load or migrate, the start supplies one client with a default name, and the
    // archive is written without an explicit save.
    QCOMPARE(delegate->clients()->size(), 1);
    QCOMPARE(delegate->currentClient()->text(QStringLiteral("company")), QStringLiteral("Neue Firma"));
    QVERIFY(m_settings->boolForKey(Migration::doneKey));
    QVERIFY(m_settings->boolForKey(QStringLiteral("5StartEver")));
    QVERIFY(m_settings->boolForKey(QStringLiteral("prefsAlwaysShowItemHelpDawer")));
    QVERIFY(QFileInfo(m_settings->stringForKey(StoragePaths::backupPathKey)).isDir());
    QCOMPARE(m_window->clientChooser()->currentText(), QStringLiteral("Neue Firma"));
    // Gives the event loop time to carry the client's name into the settings before it is read
    // there.
    QTest::qWait(150);
    QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsCompany")), QStringLiteral("Neue Firma"));
    // Catches surplus alerts: an alert that no answer was queued for would be counted here.
    QCOMPARE(m_alerts->unscriptedCount(), 0);
}

void TestStartup::refusedDisclaimerEndsTheStart()
{
    // Refusing leaves no trace: the flag stays unset, so the next start asks again, and no archive
    // is created.
    QVERIFY(!start(false));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_settings->boolForKey(QStringLiteral("veryFirstAlertDone")));
    QVERIFY(!QFile::exists(archivePath()));
}

void TestStartup::selectionSurvivesARestart()
{
    {
        auto delegate = start();
        const ClientPtr client = delegate->currentClient();
        // Three years, 2022 to 2024, with four periods each, so that an index in the middle can be
        // told from a default of first or last.
        for (int y = 0; y < 3; ++y) {
            auto year = std::make_shared<Year>();
            year->setValue(QStringLiteral("dateValue"), Value::text(QString::number(2022 + y)));
            for (int p = 0; p < 4; ++p) {
                auto period = std::make_shared<Thelist>();
                period->setValue(QStringLiteral("title"),
                                 Value::text(QStringLiteral("%1. Kalendervierteljahr").arg(p + 1)));
                year->thelists()->append(period);
            }
            delegate->yearController()->addObject(year);
        }
        // createClient() selects the new client. Going back to the first one afterwards makes the
        // stored client selection differ from the most recent one.
        delegate->createClient();
        delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Zweite"));
        delegate->clientController()->setSelectedObjects({client});
        delegate->yearController()->setSelectionIndex(1);
        delegate->listController()->setSelectionIndex(2);
        // The quit writes both the tree and the selections; the end of the block then destroys the
        // delegate, as the end of the program would.
        QVERIFY(delegate->applicationShouldTerminate());
    }
    auto delegate = start();
    QCOMPARE(delegate->clients()->size(), 2);
    QCOMPARE(delegate->clientController()->selectionIndex(), 0);
    QCOMPARE(delegate->yearController()->selectionIndex(), 1);
    QCOMPARE(delegate->listController()->selectionIndex(), 2);
    // The index alone could point to another year after a reload. Index 1 has to be 2022 + 1, so
    // 2023.
    QCOMPARE(std::static_pointer_cast<Year>(delegate->yearController()->selectedObject())
                 ->text(QStringLiteral("dateValue")),
             QStringLiteral("2023"));
}

void TestStartup::existingArchiveIsNeverMigratedOver()
{
    {
        auto delegate = start();
        // A name other than the default, so a database created anew in the second start could not
        // pass for the old one.
        delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Behalten"));
        QVERIFY(delegate->applicationShouldTerminate());
    }
    m_settings->remove(Migration::doneKey); // as after an upgrade that lost the flag
    auto delegate = start();
    QCOMPARE(delegate->clients()->size(), 1);
    QCOMPARE(delegate->currentClient()->text(QStringLiteral("company")), QStringLiteral("Behalten"));
    // Finding an archive counts as migrated: the flag is set again without touching the data.
    QVERIFY(m_settings->boolForKey(Migration::doneKey));
}

void TestStartup::deletingAClient_data()
{
    // The answer is the label of the button to press; two clients exist when the question comes.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("remaining");
    QTest::newRow("confirmed") << "Löschen" << 1;
    QTest::newRow("cancelled") << "Abbrechen" << 2;
}

void TestStartup::deletingAClient()
{
    QFETCH(QString, answer);
    QFETCH(int, remaining);
    auto delegate = start();
    delegate->createClient();
    QCOMPARE(delegate->clients()->size(), 2);
    QCOMPARE(delegate->clientController()->selectionIndex(), 1); // the new client is selected
    m_alerts->answer(answer);
    delegate->deleteClient();
    QCOMPARE(m_alerts->last().title, QStringLiteral("Benutzer Löschen"));
    QCOMPARE(delegate->clients()->size(), remaining);

    // With nothing selected the command does nothing at all.
    const int shown = m_alerts->count();
    // Clearing the selection must stop the command before its question, so not even an alert is
    // added.
    delegate->clientController()->setSelectionIndexes({});
    delegate->deleteClient();
    QCOMPARE(m_alerts->count(), shown);
    QCOMPARE(delegate->clients()->size(), remaining);
}

void TestStartup::newClientIsNamedInItsDialog()
{
    auto delegate = start();
    delegate->createClient();
    QXPreferencePanel *prefs = m_window->preferences();
    QVERIFY(prefs->isVisible());
    QCOMPARE(prefs->currentPaneTitle(), QStringLiteral("Benutzer"));
    QLineEdit *company = m_window->clientPane()->companyField();
    QCOMPARE(company->text(), QStringLiteral("Neue Firma"));
    // The default name is fully selected, so the first key typed replaces it instead of adding to
    // it.
    QCOMPARE(company->selectedText(), QStringLiteral("Neue Firma"));
    QTest::keyClicks(company, QStringLiteral("Praxis Dr. Weiß"));
    // The client and the chooser follow the typing while the dialog is still open; the setting is
    // checked only after the dialog closes.
    QCOMPARE(delegate->currentClient()->text(QStringLiteral("company")),
             QStringLiteral("Praxis Dr. Weiß"));
    QCOMPARE(m_window->clientChooser()->currentText(), QStringLiteral("Praxis Dr. Weiß"));
    prefs->close();
    QTRY_COMPARE(m_settings->stringForKey(QStringLiteral("prefsCompany")),
                 QStringLiteral("Praxis Dr. Weiß"));
}

void TestStartup::datevNumbersTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A blank is dropped and does not use up a place. With the client number's limit of five, "29
    // 098" still gives all five digits, 29098; if the blank counted, the last digit would be lost.
    QTest::newRow("consultant with a blank") << "datevConsultantNumber" << "29 098" << "29098";
    QTest::newRow("consultant with letters") << "datevConsultantNumber" << "A1b2" << "12";
    // Digits beyond the limit are cut off at the end: seven are kept for the consultant, five for
    // the client.
    QTest::newRow("consultant of eight digits")
        << "datevConsultantNumber" << "12345678" << "1234567";
    QTest::newRow("client with a blank") << "datevClientNumber" << "29 098" << "29098";
    QTest::newRow("client of seven digits") << "datevClientNumber" << "1234567" << "12345";
}

// Preferences → Benutzer: the DATEV numbers take digits only, as many as DATEV does, and what
// is left reaches the client and the settings the export reads.
void TestStartup::datevNumbersTakeDigitsOnly()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    auto delegate = start();
    delegate->createClient();
    QXPreferencePanel *prefs = m_window->preferences();
    QVERIFY(prefs->isVisible());
    // One name serves three times: as the object name of the field, as the key in the client and
    // as the key in the settings.
    auto *edit = m_window->clientPane()->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    // Selected first, so the typed text replaces what is there and the length limit applies to it
    // alone.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), stored);
    // The field is filtered during typing, before this; the client's value is checked only once
    // Return has finished the entry.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(delegate->currentClient()->text(field), stored);
    QTRY_COMPARE(m_settings->stringForKey(field), stored);
}

void TestStartup::startupBackup()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        QSKIP("zip is not installed");
    { auto first = start(); } // creates the database and the backup folder
    // Set after the first start, so that the second one makes backup number 1.
    m_settings->setBool(StoragePaths::makeBackupKey, true);
    auto delegate = std::make_unique<KolvarAppDelegate>(*m_settings);
    // The reason start() is not used here: the spy has to be connected before awakeFromNib(),
    // which sets off the backup.
    QSignalSpy finished(delegate.get(), &KolvarAppDelegate::backupFinished);
    m_window = std::make_unique<MainWindow>(delegate.get());
    QVERIFY(delegate->awakeFromNib(m_window.get()));
    // wait() counts only signals emitted from now on, so this also shows that the backup ends
    // after awakeFromNib() has returned.
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    const QDir backups(m_settings->stringForKey(StoragePaths::backupPathKey));
    QVERIFY(backups.exists(QStringLiteral("Kolvar_Backup_1.zip")));
    QVERIFY(backups.exists(QStringLiteral("Kolvar_Backup_Dateien.zip")));
    // The counter matches the number in the archive's file name, Kolvar_Backup_1.zip.
    QCOMPARE(m_settings->integerForKey(QStringLiteral("backupCount")), 1);
}

void TestStartup::missingBackupFolderIsReported()
{
    { auto first = start(); }
    m_settings->setBool(StoragePaths::makeBackupKey, true);
    // Overwrites the folder that the first start had set up and stored.
    m_settings->setString(StoragePaths::backupPathKey, QStringLiteral("/nicht/vorhanden"));
    auto delegate = start();
    // A backup that cannot be made is reported but does not end the start.
    QVERIFY(delegate);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY(m_alerts->last().text.startsWith(QStringLiteral("Der in den Einstellungen angegebene Pfad")));
}

void TestStartup::stopSignalSavesTheLatestChange_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestStartup::stopSignalSavesTheLatestChange()
{
    QFETCH(int, signalNumber);
    auto delegate = start();
    QVERIFY(delegate);
    delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Nach dem Signal"));
    // The change has to be in memory only at this point, otherwise the check after the signal
    // would prove nothing.
    QVERIFY(!AppTest::fileBytes(archivePath()).contains("Nach dem Signal"));
    // The handler only wakes the event loop; the save runs there, and this process lives on.
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_VERIFY(AppTest::fileBytes(archivePath()).contains("Nach dem Signal"));
    // The signal stores the selections along with the data; the only client has index 0.
    QCOMPARE(m_settings->integerForKey(ControllerTree::selectionKey(ControllerTree::ClientSelection)), 0);
}

void TestStartup::databaseInUseOffersReadOnlyOrQuit_data()
{
    // The value is the button's label, so it both answers the alert and picks the branch to check.
    QTest::addColumn<QString>("choice");
    QTest::newRow("Beenden") << "Beenden";
    QTest::newRow("Nur lesen") << "Nur lesen";
}

// Another program holds the database: the start asks, and reading only never writes.
void TestStartup::databaseInUseOffersReadOnlyOrQuit()
{
    QFETCH(QString, choice);
    {
        auto first = start();
        first->currentClient()->setValue(QStringLiteral("company"), Value::text("Erster"));
        QVERIFY(first->applicationShouldTerminate());
    }
    // Taken after a clean quit; both choices have to leave exactly these bytes.
    const QByteArray before = AppTest::fileBytes(archivePath());
    // The other program: alive, on this computer.
    QLockFile other(QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::lockFileName));
    // Zero means that a lock does not become stale through its age.
    other.setStaleLockTime(0);
    // With no waiting time this succeeds only if the first start has already let go of its lock.
    QVERIFY(other.tryLock(0));

    m_alerts->answer(choice);
    auto delegate = std::make_unique<KolvarAppDelegate>(*m_settings);
    m_window = std::make_unique<MainWindow>(delegate.get());
    const bool started = delegate->awakeFromNib(m_window.get());
    // A copy, because later alerts change what last() returns.
    const ShownAlert asked = m_alerts->last();
    QCOMPARE(asked.title, QStringLiteral("Achtung!"));
    QCOMPARE(asked.buttons, (QStringList{"Beenden", "Nur lesen"}));
    QVERIFY2(asked.text.contains(QSysInfo::machineHostName()) && asked.text.contains(" Uhr"),
             qPrintable(asked.text));
    // Removing the lock is advised only with every program on it ended, sleeping ones too.
    QVERIFY2(asked.text.contains(QStringLiteral("Lösche „%1“ nur, wenn auf keinem Rechner mehr ein "
                                                "Kolvar damit läuft, auch auf keinem schlafenden.")
                                     .arg(other.fileName())),
             qPrintable(asked.text));
    // Quitting makes awakeFromNib() return false, with the archive left untouched.
    if (choice == QStringLiteral("Beenden")) {
        QVERIFY(!started);
        QCOMPARE(AppTest::fileBytes(archivePath()), before);
        return;
    }
    QVERIFY(started);
    QTest::qWait(200);
    QCOMPARE(delegate->currentClient()->text(QStringLiteral("company")), QStringLiteral("Erster"));
    // The data is loaded and can be changed in memory; only writing is barred.
    QVERIFY(!delegate->database().isSaveAllowed());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar – nur lesen"));

    // "Sichern" says why nothing is saved; so does the quit once something changed.
    delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Zweiter"));
    m_window->findChild<QAction *>(QStringLiteral("save"))->trigger();
    QCOMPARE(m_alerts->last().title, QStringLiteral("Hinweis!"));
    QVERIFY(m_alerts->last().text.contains(QStringLiteral("nur zum Lesen")));
    // Two rounds: the first refuses the quit and the window has to stay, the second confirms it
    // and the change is given up.
    m_alerts->answer(QStringLiteral("Nicht beenden"));
    m_window->close();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_alerts->last().buttons, (QStringList{"Nicht beenden", "Trotzdem beenden"}));
    m_alerts->answer(QStringLiteral("Trotzdem beenden"));
    QVERIFY(delegate->applicationShouldTerminate());
    // Neither the save command nor the confirmed quit wrote anything.
    QCOMPARE(AppTest::fileBytes(archivePath()), before);
}

void TestStartup::folderHiccupKeepsTheChange_data()
{
    // The four ways to a save: two that only write, and two that would also end the program.
    QTest::addColumn<QString>("road");
    QTest::newRow("autosave") << "autosave";
    QTest::newRow("Sichern") << "Sichern";
    QTest::newRow("quit") << "quit";
    QTest::newRow("SIGTERM") << "SIGTERM";
}

// The data folder goes away and comes back between saves: nothing is lost, the user is told,
// and the title marks the unsaved state while it lasts.
void TestStartup::folderHiccupKeepsTheChange()
{
    QFETCH(QString, road);
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("nas/Kolvar"));
    const QString away = folder + QStringLiteral("-weg");
    QDir(away).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    // Set before start(), so the database is created in this folder and not in the default one.
    m_settings->setBool(StoragePaths::useCustomLocationKey, true);
    m_settings->setString(StoragePaths::customLocationPathKey, folder);
    const QString archive = QDir(folder).filePath(StoragePaths::databaseFileName);
    auto delegate = start();
    QVERIFY(QFile::exists(archive));
    Database &database = delegate->database();
    QAction *save = m_window->findChild<QAction *>(QStringLiteral("save"));

    // Moves the whole folder, with everything in it, out of reach. Renaming it back later restores
    // the same state.
    QVERIFY(QDir().rename(folder, away));
    delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Nach der Pause"));
    // The start has shown alerts of its own, so what follows is counted from here.
    const int alertsBefore = m_alerts->count();
    if (road == QStringLiteral("autosave")) {
        for (int i = 0; i < 2; ++i)
            QCOMPARE(database.autoSave().status, Database::SaveStatus::FolderMissing);
        QCOMPARE(m_alerts->count(), alertsBefore + 1); // once per run of failures
        QCOMPARE(m_alerts->last().title, QStringLiteral("Warnung!"));
    } else if (road == QStringLiteral("Sichern")) {
        save->trigger();
        save->trigger();
        QCOMPARE(m_alerts->count(), alertsBefore + 2); // every explicit failure
        QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    } else {
        // Queued first, because closing the window shows the question at once. The signal gets
        // there only through the event loop, which is why the count is polled.
        m_alerts->answer(QStringLiteral("Nicht beenden"));
        if (road == QStringLiteral("quit"))
            m_window->close();
        else
            QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_COMPARE(m_alerts->count(), alertsBefore + 1);
        QCOMPARE(m_alerts->last().buttons, (QStringList{"Nicht beenden", "Trotzdem beenden"}));
        QVERIFY(m_window->isVisible());
        // A refused quit must not leave the delegate believing that the session ends.
        QVERIFY(!delegate->sessionEnding());
    }
    QVERIFY2(m_alerts->last().text.contains(QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.")
                                                .arg(folder)),
             qPrintable(m_alerts->last().text));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar – nicht gesichert"));

    QVERIFY(QDir().rename(away, folder));
    if (road == QStringLiteral("autosave")) {
        // An autosave only starts the write and goes on in the background, so the file may be read
        // only once isSaving() is false.
        QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!database.isSaving(), 10000);
    } else if (road == QStringLiteral("Sichern")) {
        save->trigger();
    } else if (road == QStringLiteral("quit")) {
        QVERIFY(delegate->applicationShouldTerminate());
    } else {
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        // A signal returns nothing to the caller; the end of the session is the sign that its save
        // went through.
        QTRY_VERIFY(delegate->sessionEnding());
    }
    // One successful save on whichever road clears the mark, and the change made during the gap is
    // in the file.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar"));
    QVERIFY(AppTest::fileBytes(archive).contains("Nach der Pause"));
}

// A full disk: every "Sichern" says so in German, and so does the quit.
void TestStartup::fullDiskIsSaidAtEverySave()
{
    auto delegate = start();
    // Stands in for a full disk: the writer fails and leaves its reason in errno, from which the
    // German text has to be made.
    delegate->database().setArchiveWriter([](const QList<ClientPtr> &, QIODevice *) {
        errno = ENOSPC;
        return false;
    });
    QAction *save = m_window->findChild<QAction *>(QStringLiteral("save"));
    const int alertsBefore = m_alerts->count();
    for (int i = 0; i < 3; ++i) {
        save->trigger();
        // Unlike repeated autosave failures, explicit ones are not merged: after the third, i is 2
        // and the count has grown by 3.
        QCOMPARE(m_alerts->count(), alertsBefore + i + 1);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
        QVERIFY2(m_alerts->last().text.contains(QStringLiteral("Der Datenträger ist voll.")),
                 qPrintable(m_alerts->last().text));
    }
    m_alerts->answer(QStringLiteral("Nicht beenden"));
    QVERIFY(!delegate->applicationShouldTerminate());
    QVERIFY(m_alerts->last().text.contains(QStringLiteral("Der Datenträger ist voll.")));
    // An empty function brings back the normal writer. The quit that was just refused then
    // succeeds, so the failure leaves no lasting block.
    delegate->database().setArchiveWriter({});
    QVERIFY(delegate->applicationShouldTerminate());
}

void TestStartup::lostDatabaseAsksAtQuitOnlyAboutChanges_data()
{
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("changed");
    // Three kinds of loss, each with and without a change, give six rows. The test picks its
    // branch by the start or end of this text, so new wording has to keep those parts.
    for (const char *loss :
         {"lock removed, archive written", "archive replaced", "archive replaced during Strg+S"}) {
        QTest::addRow("%s, nothing changed", loss) << QString::fromLatin1(loss) << false;
        QTest::addRow("%s, changed", loss) << QString::fromLatin1(loss) << true;
    }
}

// Someone else wrote the database during the run, between saves or while one wrote: the next
// save (or that one) says so in a "Fehler!" and writes nothing. The quit by the close button
// asks only when the tree differs from what was last written, and leaves the other archive as
// it is.
void TestStartup::lostDatabaseAsksAtQuitOnlyAboutChanges()
{
    QFETCH(QString, loss);
    QFETCH(bool, changed);
    auto delegate = start();
    QVERIFY(delegate);
    m_window->show();
    // A known written state to compare with: without it the rows with nothing changed could still
    // hold unsaved data.
    QCOMPARE(delegate->database().saveDataToDisk().status, Database::SaveStatus::Saved);
    // A valid archive with one client of another name, so the loss cannot be noticed by unreadable
    // content.
    const QByteArray other =
        DatabaseArchive::encode({AppTest::clientNamed(QStringLiteral("Fremd"))});
    const int alertsBefore = m_alerts->count();
    // Meant for the "Fehler!" alert that reports the loss; the questions at quit get their own
    // answers further down.
    m_alerts->answer(QStringLiteral("OK"));
    if (loss.endsWith(QLatin1String("Strg+S"))) {
        // Put in place once the save has encoded and written ours, before its rename.
        const QString beside = archivePath() + QStringLiteral(".von-Hand");
        QVERIFY(AppTest::writeBytes(beside, other));
        // Writes ours in full and then moves the other archive into place. The writer reports
        // success, so it is up to the save to notice the swap before it finishes. It refers to a
        // local of this block and is therefore reset before the block ends.
        delegate->database().setArchiveWriter(
            [&](const QList<ClientPtr> &clients, QIODevice *device) {
                return DatabaseArchive::write(clients, device) &&
                       ::rename(QFile::encodeName(beside).constData(),
                                QFile::encodeName(archivePath()).constData()) == 0;
            });
        QAction *save = m_window->findChild<QAction *>(QStringLiteral("save"));
        // Ties the row's name to the action: this is the command behind the standard save
        // shortcut.
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
        save->trigger();
        delegate->database().setArchiveWriter({});
        // The prepared file is gone, so the swap did happen during the save.
        QVERIFY(!QFile::exists(beside));
    } else {
        if (loss.startsWith(QLatin1String("lock removed")))
            QVERIFY(QFile::remove(
                QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::lockFileName)));
        QTest::qWait(20); // a time stamp of its own
        QVERIFY(AppTest::writeBytes(archivePath(), other));
        // Both ways give the same status: a replaced archive is enough, even while the lock file
        // still exists.
        QCOMPARE(delegate->database().autoSave().status, Database::SaveStatus::LockLost);
    }
    const QByteArray before = AppTest::fileBytes(archivePath());
    // The failed save left the other archive byte for byte as it was.
    QCOMPARE(before, other);
    QCOMPARE(m_alerts->count(), alertsBefore + 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY2(m_alerts->last().text.contains(QStringLiteral("sichert nichts mehr")),
             qPrintable(m_alerts->last().text));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar – nicht gesichert"));
    if (changed) {
        delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Verloren"));
        m_alerts->answer(QStringLiteral("Nicht beenden"));
        m_window->close();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_alerts->count(), alertsBefore + 2);
        QCOMPARE(m_alerts->last().buttons, (QStringList{"Nicht beenden", "Trotzdem beenden"}));
        m_alerts->answer(QStringLiteral("Trotzdem beenden"));
    }
    m_window->close();
    QVERIFY(!m_window->isVisible());
    // One alert for the loss. With a change, the refused and the confirmed quit add one each, so
    // 3; without one, the window closes unasked and it stays at 1.
    QCOMPARE(m_alerts->count(), alertsBefore + (changed ? 3 : 1));
    QCOMPARE(m_alerts->unscriptedCount(), 0);
    // Destroying the delegate must not write either, so the bytes are compared only after it.
    delegate.reset();
    QCOMPARE(AppTest::fileBytes(archivePath()), before);
}

void TestStartup::unreadableDatabaseIsReplacedByAnImport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("import confirmed") << "Importieren …";
    QTest::newRow("import cancelled") << "Abbrechen";
}

// A database that cannot be read is left as it is and nothing is saved, until the road the
// start's alert names, a confirmed replacing import, keeps a copy of it and saves again.
void TestStartup::unreadableDatabaseIsReplacedByAnImport()
{
    QFETCH(QString, answer);
    const QByteArray unreadable("kein Archiv, sondern Text");
    QVERIFY(QDir().mkpath(StoragePaths::defaultDataFolder()));
    // Written before the start, so that loading meets a file which exists but is no archive.
    QVERIFY(AppTest::writeBytes(archivePath(), unreadable));
    // With both flags set there is no disclaimer and no wait for a migration; the queued "OK"
    // therefore goes to the alert about the unreadable file.
    m_settings->setBool(QStringLiteral("veryFirstAlertDone"), true);
    m_settings->setBool(Migration::doneKey, true);
    m_alerts->answer(QStringLiteral("OK"));
    auto delegate = start();
    // The start goes on despite the failed load, because the way out leads through the running
    // program's menu.
    QVERIFY(delegate);
    const ShownAlert told = m_alerts->last();
    QCOMPARE(told.title, QStringLiteral("Fehler!"));
    QVERIFY2(told.text.contains(QStringLiteral("„Datei → Kolvar Daten → Datenbank importieren …“")),
             qPrintable(told.text));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar – nicht gesichert"));

    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QStringLiteral("Gerettet.kvdb2015"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    auto imported = std::make_shared<Client>();
    imported->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Gerettet")));
    // Written in the exchange format, which is also what the checks below read the archive with.
    QVERIFY(AppTest::writeBytes(file, ExchangeArchives::encodeDatabase({imported})));
    ScriptedPanels panels;
    // Both answers have to be ready before the command runs: the file for the panel, then the
    // button for the question whether to replace.
    panels.answer(file);
    m_alerts->answer(answer);
    m_window->findChild<QAction *>(QStringLiteral("importDatabase"))->trigger();
    QCOMPARE(m_alerts->last().title, QStringLiteral("Achtung!"));
    const QDir data(StoragePaths::defaultDataFolder());
    const QStringList copies = data.entryList({QStringLiteral("Kolvar_unlesbar_*.kvdb4")});
    // Cancelling leaves everything as the start left it: no copy, the same bytes, and saving still
    // barred.
    if (answer == QLatin1String("Abbrechen")) {
        QVERIFY(copies.isEmpty());
        QCOMPARE(AppTest::fileBytes(archivePath()), unreadable);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar – nicht gesichert"));
        QVERIFY(!delegate->database().isSaveAllowed());
        return;
    }
    // The unreadable bytes are kept under a new name before the import takes their place.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(AppTest::fileBytes(data.filePath(copies.first())), unreadable);
    // The copy otherwise named for the time before an import is not made as well; the unreadable
    // file is kept once.
    QVERIFY(data.entryList({QStringLiteral("Kolvar_vor_Import_*")}).isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar"));
    // Read back from disk rather than from the delegate, so this shows that the import was already
    // saved.
    QCOMPARE(
        AppTest::companies(makeList<Client>(ExchangeArchives::readDatabase(archivePath()).value)),
        QStringList{"Gerettet"});
    // Saving goes on as usual.
    delegate->currentClient()->setValue(QStringLiteral("company"), Value::text("Gerettet & mehr"));
    // Writing is allowed again: a later change reaches the archive through an ordinary quit.
    QVERIFY(delegate->applicationShouldTerminate());
    QCOMPARE(
        AppTest::companies(makeList<Client>(ExchangeArchives::readDatabase(archivePath()).value)),
        QStringList{"Gerettet & mehr"});
    QCOMPARE(m_alerts->unscriptedCount(), 0);
}

// Needs the full application object, since windows, dialogs and key presses are involved.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
