#pragma once

#include "app/database.h"
#include "app/fileopendispatcher.h"
#include "app/sessionend.h"
#include "app/titlesuggestions.h"
#include "platform/listcontroller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class BackupRunner;
class MainWindow;
class Settings;
struct BackupResult;

// The application's delegate: owns the clients for the whole run and the list controllers
// through which the windows reach them; runs the start-up, the autosave, the backups and the
// quit, and manages the clients.
class KolvarAppDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString clientSelectionKey = QStringLiteral("clientControllerSelectionIndex");
    static inline const QString yearSelectionKey = QStringLiteral("yearControllerSelectionIndex");
    static inline const QString listSelectionKey = QStringLiteral("listControllerSelectionIndex");
    static inline const QString cashBookSelectionKey =
        QStringLiteral("cashBookControllerSelectionIndex");
    static inline const QString cashBookItemsSelectionKey =
        QStringLiteral("cashBookItemsControllerSelectionIndex");
    static constexpr int autosaveInterval = 30000;

    // The initialiser: the one-time defaults groups, an empty client list, saving off.
    explicit KolvarAppDelegate(Settings &settings, QObject *parent = nullptr);
    ~KolvarAppDelegate() override;

    // The start-up, in its order. False when the user refused the disclaimer: the program ends.
    bool awakeFromNib(MainWindow *window);
    // The quit: stores the selection and saves. False when the save failed and the user chose
    // to stay.
    bool applicationShouldTerminate();
    // The same save when the desktop session ends or the program is told to stop by a signal:
    // nobody is there to ask, so a failure is only logged.
    void saveAtSessionEnd();

    Database &database() { return m_database; }
    // Files handed to the program from the desktop; they are taken up once the load is done.
    FileOpenDispatcher &fileOpener() { return m_fileOpener; }
    TitleSuggestions &titleSuggestions() { return m_titleSuggestions; }
    const RecordList<Client> &clients() const { return m_database.clients(); }
    void setClients(const RecordList<Client> &clients);
    ClientPtr currentClient() const;

    ListController *clientController() const { return m_clientController; }
    ListController *yearController() const { return m_yearController; }
    ListController *listController() const { return m_listController; }
    ListController *itemsController() const { return m_itemsController; }
    ListController *accountController() const { return m_accountController; }
    ListController *cashBookController() const { return m_cashBookController; }
    ListController *cashBookItemsController() const { return m_cashBookItemsController; }

    // Storage.
    void saveDataToDisk();
    void loadDataFromDisk();
    void setLibraryPath();
    void setBackupPath();
    void setDocumentsPath();

    // Clients.
    void createClient();
    void editClient();
    void deleteClient();
    void changeCurrentClient();
    void setCurrentClientToPrefs();

    // Exchange archives.
    void exportClient();
    void importClient();
    void exportDatabase();
    void importDatabase();
    void migrateFrom2014();
    void printWithDoc();
    void exportYear();
    void importYear();
    void exportTab();
    void importTab();
    void exportAccounts();
    void importAccounts();

    // Charts of accounts: 1 SK03, 2 SK04, 3 SK07, anything else the minimal chart. The
    // preferences ask first; the set-up assistant does not.
    void loadAccountsPreferences(int tag);
    void loadAccountsSetup(int tag);
    void exportAccountsCSV();

    // Migration of an older database by hand: tags 1 to 4 the program's own folder, 5 the
    // folder of the older edition.
    void migrateWithTag(int tag);
    void doTheManualMigration();

    // The imports of other programs' export files (GrandTotal, MoneyMoney, Lumo), reached from
    // files opened on the desktop; they read the file named by the setting "importFilePath".
    void showGrandTotalImport(const QString &path);
    void showTheMoneyMoneyImport(const QString &path);
    void showLumoImport(const QString &path);

    // Start-up steps that run later.
    void setSelection();
    void firstStart();
    void performBackup();
    void backupAlert();
    void doTheMigration();

Q_SIGNALS:
    // The client's name field should take the focus (the client pane of the preferences).
    void editClientRequested();
    // A backup run ended (for tests and the status bar).
    void backupFinished(bool succeeded);

private:
    Database::SaveResult saveForQuit();
    // A stop signal: save as at quit, then end the event loop.
    void endSession();
    void storeSelection(bool allFive);
    void restoreSelection(const QList<std::pair<ListController *, QString>> &controllers);
    void addNewTitle(const QVariantMap &userInfo);
    // Title suggestions from the years of the client in view.
    void gatherTitles();
    void reportSaveFailure(const QString &message);
    void showMissingFolderAlert();
    void backupDone(const BackupResult &result);
    void chooseFolder(int chooser);
    QString savePath(const char *title, const QString &extension, const QString &proposedName);
    QString openPath(const char *title, const QString &extension);
    void writeExport(const QString &path, const QByteArray &data);
    bool confirmReplaceDatabase();
    // Writes the database in memory beside the archive; the German error text on failure.
    QString writeSafetyCopy();
    // Replaces the whole client list after a safety copy of the current one.
    void replaceDatabase(const QList<ClientPtr> &clients);
    bool refuseWithoutSelection(const RecordPtr &record, const char *text);
    void showError(const QString &text);

    Settings &m_settings;
    Database m_database;
    TitleSuggestions m_titleSuggestions;
    FileOpenDispatcher m_fileOpener;
    ListController *m_clientController;
    ListController *m_yearController;
    ListController *m_listController;
    ListController *m_itemsController;
    ListController *m_accountController;
    ListController *m_cashBookController;
    ListController *m_cashBookItemsController;
    QPointer<MainWindow> m_window;
    QTimer m_autosaveTimer;
    SessionEnd m_sessionEnd;
    BackupRunner *m_backupRunner = nullptr;
    bool m_missingFolderShown = false;
};
