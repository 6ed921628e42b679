#pragma once

#include "app/backupscheduler.h"
#include "app/chartcommands.h"
#include "app/controllertree.h"
#include "app/database.h"
#include "app/exchangecommands.h"
#include "app/fileopendispatcher.h"
#include "app/importerregistry.h"
#include "app/migrationcommands.h"
#include "app/sessionend.h"
#include "app/startupsequence.h"
#include "app/storagepaths.h"
#include "app/titlesuggestions.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;
class Settings;

// The application's delegate: owns the clients for the whole run and runs the start-up, the
// storage (load, autosave, backups, the folders), the client commands and the quit. The list
// controllers, the archive, chart and migration commands are classes of their own that it
// holds for the run.
class KolvarAppDelegate : public QObject
{
    Q_OBJECT

public:
    static constexpr int autosaveInterval = 30000;

    // The initialiser: the one-time defaults groups, an empty client list, saving off.
    explicit KolvarAppDelegate(Settings &settings, QObject *parent = nullptr);
    ~KolvarAppDelegate() override;

    // The start-up, in its order (see startupSequence()). False when the user refused the
    // disclaimer: the program ends.
    bool awakeFromNib(QWidget *window);
    // Whether a signal or the session manager has ended the program (the data is saved).
    bool sessionEnding() const { return m_sessionEnding; }
    // The steps of the start-up with their timing; awakeFromNib() runs them.
    StartupSequence startupSequence();
    // The quit: asks the quit questions, stores the selection and saves. False when a question
    // or changes left unsaved made the user stay.
    bool applicationShouldTerminate();
    // The same save when the desktop session ends without a chance to ask: a failure is only
    // logged.
    void saveAtSessionEnd();

    // Run first by every quit and session end, before the save: a window ends what it has open,
    // so no half-made record is saved.
    void addQuitStep(std::function<void()> step) { m_quitSteps.push_back(std::move(step)); }
    // Asked first by a quit the user started (not by a signal or the session's end): a window
    // with unsaved work may ask the user; false keeps the program running.
    void addQuitQuestion(std::function<bool()> question)
    {
        m_quitQuestions.push_back(std::move(question));
    }

    // The shell's offer to subscribe to the newsletter, shown at a later start while the user
    // has not turned it off.
    void setNewsletterPanel(std::function<void()> show) { m_showNewsletterPanel = std::move(show); }

    Database &database() { return m_database; }
    // Files handed to the program from the desktop; they are taken up once the load is done.
    FileOpenDispatcher &fileOpener() { return m_fileOpener; }
    // The imports of other programs' export files those files go to.
    ImporterRegistry &importers() { return m_importers; }
    TitleSuggestions &titleSuggestions() { return m_titleSuggestions; }
    ControllerTree &controllers() { return m_controllers; }
    Settings &settings() const { return m_settings; }
    ExchangeCommands &exchange() { return m_exchange; }
    ChartCommands &charts() { return m_charts; }
    MigrationCommands &migration() { return m_migration; }

    const RecordList<Client> &clients() const { return m_database.clients(); }
    ClientPtr currentClient() const { return m_controllers.currentClient(); }
    ListController *clientController() const { return m_controllers.clients(); }
    ListController *yearController() const { return m_controllers.years(); }
    ListController *listController() const { return m_controllers.lists(); }
    ListController *itemsController() const { return m_controllers.items(); }
    ListController *accountController() const { return m_controllers.accounts(); }
    ListController *cashBookController() const { return m_controllers.cashBooks(); }
    ListController *cashBookItemsController() const { return m_controllers.cashBookItems(); }
    ListController *allowancesController() const { return m_controllers.allowances(); }
    ListController *inventorysController() const { return m_controllers.inventorys(); }

    // Storage.
    void saveDataToDisk();
    void setLibraryPath();
    void setBackupPath();
    void setDocumentsPath();

    // Clients.
    void createClient();
    void editClient();
    void deleteClient();
    void changeCurrentClient();
    void setCurrentClientToPrefs();

Q_SIGNALS:
    // The client's name field should take the focus (the client pane of the preferences).
    void editClientRequested();
    // A backup run ended (for tests and the status bar).
    void backupFinished(bool succeeded);
    // A quit or the end of the session is about to save: windows still open end their edits.
    void willTerminate();

private:
    bool showDisclaimer();
    // Loads the archive, or runs the migration of older databases the first time.
    void loadDataFromDisk();
    void doTheMigration();
    void endMigration();
    void setSelection();
    Database::SaveResult saveForQuit();
    // Whether the program may end after the quit's save: asks when changes would be lost.
    bool mayEndAfter(const Database::SaveResult &result);
    // Why nothing (or not everything) was saved, in German, naming the folder.
    QString unsavedReason(const Database::SaveResult &result) const;
    // A stop signal: save as at quit, then end the event loop.
    void endSession();
    // The lock beside the database; false when another program holds it and the user ends.
    bool lockDatabase();
    void reportSaveFailure(const Database::SaveResult &result);
    // The start's alert for a database that could not be read.
    void showUnreadableAlert(const Database::LoadResult &result);
    // The data folder in the settings changed (the switch, the chooser, a refused folder): a
    // folder holding another database is neither written over nor opened unasked.
    void dataFolderChanged();
    // Opens the database found in the data folder now set, after saving ours where it was.
    void openFoundDatabase();
    // Replaces the database found in the data folder now set by ours, after a copy of it.
    void replaceFoundDatabase(const StoragePaths::DataPath &path);
    // The data folder settings last in use, and putting them back.
    void rememberFolderSettings();
    void restoreFolderSettings();
    void showMissingFolderAlert();
    void chooseFolder(int chooser);

    Settings &m_settings;
    Database m_database;
    TitleSuggestions m_titleSuggestions;
    ImporterRegistry m_importers;
    FileOpenDispatcher m_fileOpener;
    ControllerTree m_controllers;
    ExchangeCommands m_exchange;
    ChartCommands m_charts;
    MigrationCommands m_migration;
    QPointer<QWidget> m_window;
    QTimer m_autosaveTimer;
    SessionEnd m_sessionEnd;
    bool m_sessionEnding = false;
    BackupScheduler m_backups;
    std::function<void()> m_showNewsletterPanel;
    std::vector<std::function<void()>> m_quitSteps;
    std::vector<std::function<bool()>> m_quitQuestions;
    bool m_migrated = false; // this start ran the migration instead of a load
    QDateTime m_runStart;    // temporaries older than this are leftovers of earlier runs
    bool m_watchFolder = false;    // the load is done: changes of the data folder are checked
    bool m_checkingFolder = false; // a change of the data folder is being handled
    bool m_folderUseCustom = false;
    QString m_folderCustomPath;
};
