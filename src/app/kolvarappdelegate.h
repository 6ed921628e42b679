#pragma once

#include "app/backupscheduler.h"
#include "app/chartcommands.h"
#include "app/controllertree.h"
#include "app/database.h"
#include "app/exchangecommands.h"
#include "app/fileopendispatcher.h"
#include "app/folderswitch.h"
#include "app/importerregistry.h"
#include "app/migrationcommands.h"
#include "app/programending.h"
#include "app/startupsequence.h"
#include "app/storagepaths.h"
#include "app/titlesuggestions.h"
#include "platform/uitext.h"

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
// controllers, the archive, chart and migration commands, the endings of the program and the
// data folder's question are classes of their own that it holds for the run.
class KolvarAppDelegate : public QObject
{
    Q_OBJECT

public:
    static constexpr int autosaveInterval = 30000;
    // Whether the main window may show; off from the start until the disclaimer, and at the end.
    static inline const QString allowWindowKey = QStringLiteral("allowWindow");

    // The initialiser: the one-time defaults groups, an empty client list, saving off.
    explicit KolvarAppDelegate(Settings &settings, QObject *parent = nullptr);
    ~KolvarAppDelegate() override;

    // The start-up, in its order (see startupSequence()). False when the user refused the
    // disclaimer: the program ends.
    bool awakeFromNib(QWidget *window);
    // Whether a signal or the session manager has ended the program (the data is saved).
    bool sessionEnding() const { return m_ending.sessionEnding(); }
    // The steps of the start-up with their timing; awakeFromNib() runs them.
    StartupSequence startupSequence();
    // The quit: asks the quit questions, stores the selection and saves. False when a question
    // or changes left unsaved made the user stay.
    bool applicationShouldTerminate() { return m_ending.applicationShouldTerminate(); }
    // The same save when the desktop session ends without a chance to ask (an open question or
    // sheet is answered as its cancel): a failure is only logged.
    void saveAtSessionEnd() { m_ending.saveAtSessionEnd(); }

    // Run first by every quit and session end, before the save: a window ends what it has open,
    // so no half-made record is saved.
    void addQuitStep(std::function<void()> step) { m_ending.addQuitStep(std::move(step)); }
    // Asked first by a quit the user started (not by a signal or the session's end), and before
    // the database is replaced (a folder switch, a replacing import): a window with unsaved work
    // may ask the user, `stay` naming the button that keeps all as it is; false keeps it.
    void addQuitQuestion(std::function<bool(const UiText &stay)> question)
    {
        m_ending.addQuitQuestion(std::move(question));
    }
    void addQuitQuestion(std::function<bool()> question)
    {
        m_ending.addQuitQuestion(
            [question = std::move(question)](const UiText &) { return question(); });
    }
    // Work only the program's end stops (a replacement of the database leaves it alone): asked
    // by a quit the user started after the quit questions (false keeps the program running),
    // and `step` run by every ending before the save.
    void addEndingQuestion(std::function<bool()> question)
    {
        m_ending.addEndingQuestion(std::move(question));
    }
    void addEndingStep(std::function<void()> step) { m_ending.addEndingStep(std::move(step)); }
    // Before the database is replaced: the quit questions with "Abbrechen" to stay, then the
    // quit steps, so no window keeps a record of the tree that goes. False when the user stays.
    bool endOpenWork() { return m_ending.endOpenWork(); }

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
    // The endings and the folder question are the delegate's roads in files of their own.
    friend class ProgramEnding;
    friend class FolderSwitch;

    bool showDisclaimer();
    // Loads the archive, or runs the migration of older databases the first time.
    void loadDataFromDisk();
    void doTheMigration();
    void endMigration();
    void setSelection();
    // Why nothing (or not everything) was saved, in German, naming the folder.
    QString unsavedReason(const Database::SaveResult &result) const;
    // The lock beside the database; false when another program holds it and the user ends.
    bool lockDatabase();
    void reportSaveFailure(const Database::SaveResult &result);
    // The start's alert for a database that could not be read.
    void showUnreadableAlert(const Database::LoadResult &result);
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
    ProgramEnding m_ending;
    FolderSwitch m_folders;
    BackupScheduler m_backups;
    std::function<void()> m_showNewsletterPanel;
    bool m_migrated = false; // this start ran the migration instead of a load
    QDateTime m_runStart;    // temporaries older than this are leftovers of earlier runs
};
