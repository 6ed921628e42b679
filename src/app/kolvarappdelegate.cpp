#include "app/kolvarappdelegate.h"

#include "app/backup.h"
#include "app/chartsofaccounts.h"
#include "app/mainwindow.h"
#include "app/exchangearchives.h"
#include "app/migration.h"
#include "app/startupdefaults.h"
#include "app/storagepaths.h"
#include "model/cashbook.h"
#include "model/account.h"
#include "model/cashbookitem.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/localization.h"
#include "platform/notificationcenter.h"
#include "platform/paths.h"
#include "platform/panels.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QSessionManager>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDelegate, "kolvar.app")

namespace {

const QString kVeryFirstAlertDone = QStringLiteral("veryFirstAlertDone");
const QString kWelcomeShown = QStringLiteral("isWelcomeerShown");
const QString kAllowWindow = QStringLiteral("allowWindow");

QString formatDate(const Value &value)
{
    const QDateTime date = value.toDateTime();
    return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
}

QString formatAmount(const Value &value)
{
    return value.isNull() ? QString() : QLocale().toString(value.floatValue(), 'f', 2);
}

} // namespace

KolvarAppDelegate::KolvarAppDelegate(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_database(settings)
    , m_fileOpener(settings)
    , m_clientController(new ListController(this))
    , m_yearController(new ListController(this))
    , m_listController(new ListController(this))
    , m_itemsController(new ListController(this))
    , m_accountController(new ListController(this))
    , m_cashBookController(new ListController(this))
    , m_cashBookItemsController(new ListController(this))
{
    StartupDefaults::applyInitDefaults(m_settings);

    m_clientController->setObjectClass<Client>();
    m_clientController->setContent(m_database.clients());
    m_clientController->setColumns({{QStringLiteral("company"), tr("Firma")}});

    m_yearController->setObjectClass<Year>();
    m_yearController->setContentFromParent(m_clientController, &Client::theYears);
    m_yearController->setColumns({{QStringLiteral("dateValue"), tr("Jahr")}});

    m_listController->setObjectClass<Thelist>();
    m_listController->setContentFromParent(m_yearController, &Year::thelists);
    m_listController->setColumns({{QStringLiteral("title"), tr("Abrechnung")}});

    m_itemsController->setObjectClass<Item>();
    m_itemsController->setContentFromParent(m_listController, &Thelist::items);
    m_itemsController->setColumns({
        {QStringLiteral("date"), tr("Datum"), Value::Kind::Date, formatDate},
        {QStringLiteral("misc1"), tr("Beleg")},
        {QStringLiteral("title"), tr("Bezeichnung")},
        {QStringLiteral("group"), tr("Kategorie")},
        {QStringLiteral("account"), tr("Konto")},
        {QStringLiteral("finalAmountWith"), tr("Brutto"), Value::Kind::Float, formatAmount},
    });

    m_accountController->setObjectClass<Account>();
    m_accountController->setContentFromParent(m_clientController, &Client::accounts);
    m_accountController->setSortDescriptors({{QStringLiteral("number")}});
    m_accountController->setColumns({{QStringLiteral("number"), tr("Nummer")},
                                     {QStringLiteral("title"), tr("Bezeichnung")}});

    m_cashBookController->setObjectClass<Cashbook>();
    m_cashBookController->setContentFromParent(m_clientController, &Client::cashbooks);
    m_cashBookItemsController->setObjectClass<CashBookItem>();
    m_cashBookItemsController->setContentFromParent(m_cashBookController, &Cashbook::items);

    m_database.storeSelection = [this] { storeSelection(true); };
    connect(&m_sessionEnd, &SessionEnd::requested, this, &KolvarAppDelegate::endSession);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { saveAtSessionEnd(); });
    connect(&m_database, &Database::folderMissing, this,
            &KolvarAppDelegate::showMissingFolderAlert);
    connect(&m_database, &Database::saveFailed, this, &KolvarAppDelegate::reportSaveFailure);

    // The master data of the selected client goes into the settings shortly after the selection
    // changes; the client is taken now, so a later change of selection cannot swap it.
    connect(m_clientController, &ListController::selectionChanged, this, [this] {
        const ClientPtr client = currentClient();
        if (!client)
            return;
        QTimer::singleShot(100, this, [this, client] {
            StartupDefaults::mirrorClient(*client, m_settings);
        });
    });

    connect(&m_fileOpener, &FileOpenDispatcher::grandTotalImportRequested, this,
            &KolvarAppDelegate::showGrandTotalImport);
    connect(&m_fileOpener, &FileOpenDispatcher::moneyMoneyImportRequested, this,
            &KolvarAppDelegate::showTheMoneyMoneyImport);
    connect(&m_fileOpener, &FileOpenDispatcher::lumoImportRequested, this,
            &KolvarAppDelegate::showLumoImport);

    m_autosaveTimer.setInterval(autosaveInterval);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { m_database.autoSave(); });
}

KolvarAppDelegate::~KolvarAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_database.waitForPendingSave();
}

bool KolvarAppDelegate::awakeFromNib(MainWindow *window)
{
    m_window = window;
    // There is no updater on this platform: packages bring new versions, so the one background
    // check of the start-up has nothing to do.
    qCInfo(lcDelegate) << "updates come from the system's packages; no update check";

    m_settings.setBool(kAllowWindow, false);
    if (m_window)
        m_window->hide();

    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, SAVEDATANF, nullptr, [this](const Notification &) { saveDataToDisk(); });
    center.addObserver(this, ADDNEWTITLENF, nullptr,
                       [this](const Notification &n) { addNewTitle(n.userInfo); });
    m_settings.setBool(kAllowWindow, false);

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
        // The newsletter panel belongs to the application shell; until it is there the start-up
        // goes on without it.
        qCInfo(lcDelegate) << "newsletter panel not available";
    }

    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    m_autosaveTimer.start();
    loadDataFromDisk();
    m_database.setSaveAllowed(true);
    restoreSelection({{m_yearController, yearSelectionKey},
                      {m_listController, listSelectionKey},
                      {m_cashBookController, cashBookSelectionKey},
                      {m_cashBookItemsController, cashBookItemsSelectionKey}});
    if (m_settings.boolForKey(FileOpenDispatcher::kolProActionKey))
        QTimer::singleShot(1300, &m_fileOpener, &FileOpenDispatcher::sendKolProNotification);

    if (m_settings.boolForKey(StoragePaths::makeBackupKey)) {
        if (QFileInfo(m_settings.stringForKey(StoragePaths::backupPathKey)).isDir())
            performBackup();
        else
            Alerts::current().run("Fehler!",
                                  "Der in den Einstellungen angegebene Pfad für das Backup ist "
                                  "nicht vorhanden oder beschreibbar.",
                                  {UiText::verbatim(QStringLiteral("OK"))});
    }
    if (StartupDefaults::isFirstStartDue(m_settings))
        firstStart();
    m_fileOpener.setReady();
    return true;
}

Database::SaveResult KolvarAppDelegate::saveForQuit()
{
    m_settings.setBool(kAllowWindow, false);
    storeSelection(false);
    return m_database.saveDataToDisk();
}

void KolvarAppDelegate::saveAtSessionEnd()
{
    const Database::SaveResult result = saveForQuit();
    if (result.status == Database::SaveStatus::Failed)
        qCWarning(lcDelegate) << "the database could not be saved at the session end:"
                              << result.error;
    m_settings.synchronize();
}

void KolvarAppDelegate::endSession()
{
    saveAtSessionEnd();
    QCoreApplication::quit();
}

bool KolvarAppDelegate::applicationShouldTerminate()
{
    const Database::SaveResult result = saveForQuit();
    if (result.status != Database::SaveStatus::Failed)
        return true;
    // A save that failed at quit would lose everything since the last good save: ask first.
    const int answer = Alerts::current().run(
        "Fehler!",
        UiText::verbatim(tr("Die Datenbank konnte nicht gespeichert werden (%1).\n\n"
                            "Wenn du Kolvar jetzt beendest, gehen die Änderungen seit dem letzten "
                            "Sichern verloren.")
                             .arg(result.error)),
        {"Nicht beenden", "Trotzdem beenden"}, AlertStyle::Critical);
    return answer == Alerts::SecondButton;
}

void KolvarAppDelegate::setClients(const RecordList<Client> &clients)
{
    m_database.setClients(clients);
    m_clientController->setContent(m_database.clients());
}

ClientPtr KolvarAppDelegate::currentClient() const
{
    return std::static_pointer_cast<Client>(m_clientController->selectedObject());
}

void KolvarAppDelegate::saveDataToDisk()
{
    m_database.saveDataToDisk();
}

void KolvarAppDelegate::loadDataFromDisk()
{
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
    m_clientController->setContent(m_database.clients());
    if (result.status == Database::LoadStatus::Unreadable) {
        Alerts::current().run(
            "Fehler!",
            UiText::verbatim(tr("Die Kolvar Datenbank „%1“ konnte nicht gelesen werden (%2).\n\n"
                                "Damit sie unverändert bleibt, speichert Kolvar in dieser "
                                "Sitzung nichts. Bitte prüfe die Datei oder spiele ein Backup "
                                "ein.")
                                 .arg(QDir::toNativeSeparators(result.path), result.error)),
            {UiText::verbatim(QStringLiteral("OK"))}, AlertStyle::Critical);
    }
    const qint64 counter = m_settings.integerForKey(Database::saveCounterKey);
    if (counter == 5 || counter == 12)
        QTimer::singleShot(900, this, &KolvarAppDelegate::backupAlert);
    QTimer::singleShot(100, this, &KolvarAppDelegate::setSelection);
}

void KolvarAppDelegate::doTheMigration()
{
    const Migration::Result result = Migration::doTheMigration(m_settings);
    for (const ClientPtr &client : result.clients)
        m_clientController->addObject(client);
    m_clientController->rearrangeObjects();
    if (!result.problems.isEmpty()) {
        Alerts::current().run("Fehler!",
                              UiText::verbatim(tr("Diese alten Datenbanken konnten nicht gelesen "
                                                  "werden:\n\n%1")
                                                   .arg(result.problems.join(QLatin1Char('\n')))),
                              {UiText::verbatim(QStringLiteral("OK"))});
    }
    QTimer::singleShot(300, this, [this] {
        const qsizetype years = m_yearController->count();
        if (years > 0)
            m_yearController->setSelectionIndex(years - 1);
        m_settings.setBool(Migration::doneKey, true);
        m_database.setSaveAllowed(true);
        saveDataToDisk();
    });
}

void KolvarAppDelegate::storeSelection(bool allFive)
{
    if (allFive)
        m_settings.setInteger(clientSelectionKey, m_clientController->selectionIndex());
    m_settings.setInteger(yearSelectionKey, m_yearController->selectionIndex());
    m_settings.setInteger(listSelectionKey, m_listController->selectionIndex());
    m_settings.setInteger(cashBookSelectionKey, m_cashBookController->selectionIndex());
    m_settings.setInteger(cashBookItemsSelectionKey, m_cashBookItemsController->selectionIndex());
}

void KolvarAppDelegate::restoreSelection(
    const QList<std::pair<ListController *, QString>> &controllers)
{
    for (const auto &[controller, key] : controllers) {
        if (!m_settings.contains(key))
            continue;
        const qint64 index = m_settings.integerForKey(key);
        // An index that names no row leaves the controller's own choice in place.
        if (index == ListController::NotFound || (index >= 0 && index < controller->count()))
            controller->setSelectionIndex(index);
    }
}

void KolvarAppDelegate::setSelection()
{
    restoreSelection({{m_clientController, clientSelectionKey},
                      {m_yearController, yearSelectionKey},
                      {m_listController, listSelectionKey},
                      {m_cashBookController, cashBookSelectionKey},
                      {m_cashBookItemsController, cashBookItemsSelectionKey}});
    NotificationCenter::defaultCenter().post(LOADCATEGORIESNF);
    // The titles of the client in view once the selection stands.
    gatherTitles();
}

void KolvarAppDelegate::gatherTitles()
{
    QList<YearPtr> years;
    for (const RecordPtr &year : m_yearController->arrangedObjects())
        years.append(std::static_pointer_cast<Year>(year));
    m_titleSuggestions.getTitles(years);
}

void KolvarAppDelegate::addNewTitle(const QVariantMap &userInfo)
{
    m_titleSuggestions.addNewTitle(userInfo);
}

void KolvarAppDelegate::firstStart()
{
    StartupDefaults::firstStart(m_settings);
}

void KolvarAppDelegate::reportSaveFailure(const QString &message)
{
    Alerts::current().run(
        "Fehler!",
        UiText::verbatim(tr("Die Kolvar Datenbank konnte nicht gespeichert werden (%1).\n\n"
                            "Kolvar versucht es beim nächsten automatischen Sichern erneut.")
                             .arg(message)),
        {UiText::verbatim(QStringLiteral("OK"))}, AlertStyle::Critical);
}

void KolvarAppDelegate::showMissingFolderAlert()
{
    Alerts::current().run(StoragePaths::missingFolderTitle, StoragePaths::missingFolderText,
                          {UiText::verbatim(QStringLiteral("OK"))}, AlertStyle::Critical);
}

void KolvarAppDelegate::performBackup()
{
    if (!m_backupRunner) {
        m_backupRunner = new BackupRunner(this);
        connect(m_backupRunner, &BackupRunner::finished, this, &KolvarAppDelegate::backupDone);
    }
    // Paths and settings are read here; the worker gets plain values only.
    BackupRequest request;
    request.backupFolder = m_settings.stringForKey(StoragePaths::backupPathKey);
    request.documentsFolder = m_settings.stringForKey(StoragePaths::docPathKey);
    request.dataFolder = StoragePaths::pathForDataFile(m_settings).folder;
    request.backupCount = m_settings.integerForKey(QString::fromLatin1(BackupCountKey));
    m_backupRunner->start(request);
}

void KolvarAppDelegate::backupDone(const BackupResult &result)
{
    if (result.newBackupCount)
        m_settings.setInteger(QString::fromLatin1(BackupCountKey), *result.newBackupCount);
    if (!result.succeeded())
        Alerts::current().run("Fehler!", UiText::verbatim(result.errorText()),
                              {UiText::verbatim(QStringLiteral("OK"))});
    Q_EMIT backupFinished(result.succeeded());
}

void KolvarAppDelegate::backupAlert()
{
    Alerts::current().run(
        "Nette kleine Erinnerung an Backups!",
        "Dies ist eine nette kleine Erinnerung daran, bitte immer und vor allem regelmäßig "
        "Sicherungen deiner wichtigen Kolvar Daten zu machen. Kolvar kann auf Wunsch "
        "automatisierte Backups deiner Kolvar Datenbank anlegen, so dass du in dem hoffentlich "
        "nie eintretenden schlimmsten Fall - einfach eine Sicherung wieder einspielen kannst.\n\n"
        "Ich kann dir nur anraten, dies auch zu nutzen!\n\n"
        "Außerdem solltest du - sofern nicht schon längst geschehen - auch Time Machine "
        "aktivieren.",
        {UiText::verbatim(QStringLiteral("OK"))}, AlertStyle::Critical);
}

void KolvarAppDelegate::chooseFolder(int chooser)
{
    const QString path = Panels::current().chooseFolder("Ordner wählen");
    if (path.isEmpty())
        return;
    const QString error =
        StoragePaths::chooseFolder(StoragePaths::Chooser(chooser), path, m_settings);
    if (!error.isEmpty())
        Alerts::current().run("Fehler!", error, {UiText::verbatim(QStringLiteral("OK"))});
}

void KolvarAppDelegate::setLibraryPath()
{
    Alerts::current().run(
        "Warnung!",
        "Die Benutzung eines eigenen Speicherortes (zum Beispiel die Dropbox, das iCloud Drive "
        "oder ein NAS, wie die Time Capsule) geschieht auf eigene Gefahr. Du bist für deine Daten "
        "verantwortlich. Sorge bitte dafür, dass dieser Speicherort immer erreichbar (gemounted) "
        "ist und du die nötigen Zugriffsrechte besitzt.\n\nAußerdem ist es keine gute Idee, mit "
        "mehreren Benutzern gleichzeitig auf ein und die selbe Datenbank zuzugreifen. Das kann auf "
        "Dauer nur schief gehen. Bitte aktiviere zu deiner eigenen Sicherheit auch die "
        "automatisierten Backups und verwende die Time Machine.\n\nErwarte kein Mitleid von mir, "
        "wenn du dir deine Daten zerschießt und nicht einmal Sicherungen angelegt hast. Sorry - "
        "aber ich muss das so formulieren. Es gibt leider genügend Unverbesserliche …",
        {UiText::verbatim(QStringLiteral("OK"))}, AlertStyle::Critical);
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

void KolvarAppDelegate::createClient()
{
    m_clientController->add();
    m_clientController->rearrangeObjects();
    Q_EMIT editClientRequested();
}

void KolvarAppDelegate::editClient()
{
    Q_EMIT editClientRequested();
}

void KolvarAppDelegate::deleteClient()
{
    const qsizetype index = m_clientController->selectionIndex();
    if (index == ListController::NotFound)
        return;
    const int answer = Alerts::current().run(
        "Benutzer Löschen",
        "Das Löschen von Benutzern ist permanent und kann nicht rückgängig gemacht werden. Mit "
        "dieser Aktion löscht du auch alle zugehörigen Jahre, Abrechnungen, Posten, Vorlagen, "
        "Konten und Kategorien unwiederbringlich. Möchtest du den ausgewählten Benutzer wirklich "
        "löschen?",
        {"Löschen", "Abbrechen"}, AlertStyle::Warning);
    if (answer == Alerts::FirstButton)
        m_clientController->removeObjectsAtArrangedObjectIndexes({index});
}

void KolvarAppDelegate::changeCurrentClient()
{
    QTimer::singleShot(100, this, &KolvarAppDelegate::setCurrentClientToPrefs);
}

void KolvarAppDelegate::setCurrentClientToPrefs()
{
    if (const ClientPtr client = currentClient())
        StartupDefaults::mirrorClient(*client, m_settings);
}

// ---------------------------------------------------------------------------------------------
// Exchange archives

void KolvarAppDelegate::showError(const QString &text)
{
    Alerts::current().run("Fehler!", UiText::verbatim(text),
                          {UiText::verbatim(QStringLiteral("OK"))});
}

QString KolvarAppDelegate::savePath(const char *title, const QString &extension,
                                    const QString &proposedName)
{
    SavePanel panel;
    panel.title = title;
    panel.allowedExtension = extension;
    panel.proposedName = proposedName;
    panel.canCreateDirectories = true;
    return Panels::current().save(panel);
}

QString KolvarAppDelegate::openPath(const char *title, const QString &extension)
{
    OpenPanel panel;
    panel.title = title;
    panel.allowedExtensions = {extension};
    const QStringList paths = Panels::current().open(panel);
    return paths.isEmpty() ? QString() : paths.first();
}

void KolvarAppDelegate::writeExport(const QString &path, const QByteArray &data)
{
    const QString error = ExchangeArchives::writeFile(path, data);
    if (!error.isEmpty())
        showError(error);
}

bool KolvarAppDelegate::refuseWithoutSelection(const RecordPtr &record, const char *text)
{
    if (record)
        return false;
    Alerts::current().run("Hinweis!", text, {UiText::verbatim(QStringLiteral("OK"))});
    return true;
}

void KolvarAppDelegate::exportClient()
{
    const ClientPtr client = currentClient();
    if (refuseWithoutSelection(client, "Bitte wähle zuerst einen Benutzer aus."))
        return;
    const QString path =
        savePath("Kolvar Benutzer Exportieren", QStringLiteral("kvdbc"), tr("Kolvar Benutzer"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodeClient(client));
}

void KolvarAppDelegate::importClient()
{
    const QString path = openPath("Kolvar Benutzer Importieren", QStringLiteral("kvdbc"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readClient(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_clientController->addObject(read.value);
    m_clientController->rearrangeObjects();
}

void KolvarAppDelegate::exportDatabase()
{
    const QString path = savePath("Kolvar Datenbank exportieren", QStringLiteral("kvdb2015"),
                                  tr("Kolvar 2015 Datenbank"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodeDatabase(*clients()));
}

bool KolvarAppDelegate::confirmReplaceDatabase()
{
    return Alerts::current().run(
               "Achtung!",
               "Du bist dabei deine bestehende komplette Datenbank mit der zu importierenden zu "
               "ersetzen. Alle bestehenden Daten gehen dabei unwiederbringlich verloren. Möchtest "
               "du die Datenbank wirklich importieren?",
               {"Importieren …", "Abbrechen"}, AlertStyle::Warning)
           == Alerts::FirstButton;
}

QString KolvarAppDelegate::writeSafetyCopy()
{
    // The database in memory is kept beside the archive first, so a replacing import that was a
    // mistake can be undone by hand.
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    QString error;
    if (path.folderExists) {
        const QString copy = QDir(path.folder).filePath(
            QStringLiteral("Kolvar_vor_Import_%1.kvdb4")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
        error = ExchangeArchives::writeFile(copy, ExchangeArchives::encodeDatabase(*clients()));
    } else {
        error = tr("Der Speicherort der Datenbank ist nicht erreichbar.");
    }
    if (error.isEmpty())
        return error;
    return tr("Vor dem Import konnte keine Sicherungskopie der bestehenden Datenbank angelegt "
              "werden. Der Import wurde abgebrochen.\n\n%1")
        .arg(error);
}

void KolvarAppDelegate::replaceDatabase(const QList<ClientPtr> &clients)
{
    const QString error = writeSafetyCopy();
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    m_database.beginReplacing();
    setClients(makeList<Client>(clients));
    m_clientController->rearrangeObjects();
    m_titleSuggestions.clear();
    gatherTitles();
    m_database.endReplacing();
}

void KolvarAppDelegate::importDatabase()
{
    if (!confirmReplaceDatabase())
        return;
    const QString path = openPath("Kolvar 2015 Datenbank importieren", QStringLiteral("kvdb2015"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readDatabase(path);
    if (!read.ok())
        showError(read.error);
    else
        replaceDatabase(read.value);
}

void KolvarAppDelegate::migrateFrom2014()
{
    if (!confirmReplaceDatabase())
        return;
    const QString path = openPath("Kolvar Datenbank importieren", QStringLiteral("kvdb4"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readOlderDatabase(path);
    if (!read.ok())
        showError(read.error);
    else
        replaceDatabase(read.value);
}

void KolvarAppDelegate::printWithDoc()
{
    if (!confirmReplaceDatabase())
        return;
    // The sibling edition keeps its database in a sandbox folder that has no counterpart
    // here; the user points to the file instead.
    const QString path = openPath("Kolvar Pikko Datenbank auswählen", QStringLiteral("kpikkodb"));
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        showError(Localization::text(QStringLiteral("Es sind keine Kolvar Pikko Daten vorhanden.")));
        return;
    }
    const auto read = ExchangeArchives::readPikkoDatabase(path);
    if (!read.ok())
        showError(read.error);
    else
        replaceDatabase(read.value);
}

void KolvarAppDelegate::exportYear()
{
    const RecordPtr year = m_yearController->selectedObject();
    if (refuseWithoutSelection(year, "Bitte wähle zuerst ein Jahr aus."))
        return;
    const QString path =
        savePath("Kolvar Jahr exportieren", QStringLiteral("kvdby"), tr("Kolvar 2015 Jahr"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodeYear(std::static_pointer_cast<Year>(year)));
}

void KolvarAppDelegate::importYear()
{
    if (refuseWithoutSelection(currentClient(), "Bitte wähle zuerst einen Benutzer aus."))
        return;
    const QString path = openPath("Kolvar Jahr importieren", QStringLiteral("kvdby"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readYear(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_yearController->addObject(read.value);
    m_yearController->rearrangeObjects();
}

void KolvarAppDelegate::exportTab()
{
    const RecordPtr period = m_listController->selectedObject();
    if (refuseWithoutSelection(period, "Bitte wähle zuerst eine Abrechnung aus."))
        return;
    const QString path = savePath("Kolvar Abrechnung exportieren", QStringLiteral("kvdbt"),
                                  tr("Kolvar 2015 Abrechnung"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodePeriod(std::static_pointer_cast<Thelist>(period)));
}

void KolvarAppDelegate::importTab()
{
    if (refuseWithoutSelection(m_yearController->selectedObject(),
                               "Bitte wähle zuerst ein Jahr aus."))
        return;
    const QString path = openPath("Kolvar Abrechnung importieren", QStringLiteral("kvdbt"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readPeriod(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_listController->addObject(read.value);
    m_listController->rearrangeObjects();
}

void KolvarAppDelegate::exportAccounts()
{
    const ClientPtr client = currentClient();
    if (refuseWithoutSelection(client, "Bitte wähle zuerst einen Benutzer aus."))
        return;
    const QString path =
        savePath("Kolvar Konten exportieren", QStringLiteral("kmdb"), tr("Kolvar 2015 Konten"));
    if (path.isEmpty())
        return;
    const QList<AccountPtr> accounts = client->accounts() ? *client->accounts() : QList<AccountPtr>();
    writeExport(path, ExchangeArchives::encodeAccounts(accounts));
}

void KolvarAppDelegate::importAccounts()
{
    const ClientPtr client = currentClient();
    if (refuseWithoutSelection(client, "Bitte wähle zuerst einen Benutzer aus."))
        return;
    const int answer = Alerts::current().run(
        "Achtung!",
        "Du bist dabei deine bestehenden Konten mit den zu importierenden zu ersetzen. Alle "
        "bestehenden Konten gehen dabei unwiederbringlich verloren.\n\nEtwaige bestehende "
        "Zuordnungen in vorhandenen Abrechnungen bleiben davon unberührt. Bitte denke daran, dass "
        "diese Aktion auswirkung auf die Berichte (Gewinnermittlung) hat und deswegen nur "
        "erfolgen sollte, wenn alle benötigten Berichte mit dem alten Kontenrahmen bereits "
        "erstellt wurden.\n\nMöchtest du die Konten wirklich importieren?",
        {"Importieren …", "Abbrechen"}, AlertStyle::Warning);
    if (answer != Alerts::FirstButton)
        return;
    const QString path = openPath("Kolvar Konten Importieren", QStringLiteral("kmdb"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readAccounts(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    const QString error = writeSafetyCopy();
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    client->setAccounts(makeList<Account>(read.value));
}

// ---------------------------------------------------------------------------------------------
// Imports of other programs' files

namespace {

// The import sheets of these formats are not part of this version; the user is told so rather
// than left wondering why nothing happened.
void importNotAvailable(const QString &program, const QString &path)
{
    qCInfo(lcDelegate) << program << "import requested for" << path;
    Alerts::current().run(
        "Hinweis!",
        UiText::verbatim(QObject::tr("Der %1 Import steht in dieser Version von Kolvar noch nicht "
                                     "zur Verfügung. Die Datei „%2“ wurde nicht importiert.")
                             .arg(program, QFileInfo(path).fileName())),
        {UiText::verbatim(QStringLiteral("OK"))});
}

} // namespace

void KolvarAppDelegate::showGrandTotalImport(const QString &path)
{
    importNotAvailable(QStringLiteral("GrandTotal"), path);
}

void KolvarAppDelegate::showTheMoneyMoneyImport(const QString &path)
{
    importNotAvailable(QStringLiteral("MoneyMoney"), path);
}

void KolvarAppDelegate::showLumoImport(const QString &path)
{
    importNotAvailable(QStringLiteral("Lumo"), path);
}

// ---------------------------------------------------------------------------------------------
// Charts of accounts

void KolvarAppDelegate::loadAccountsPreferences(int tag)
{
    if (refuseWithoutSelection(currentClient(), "Bitte wähle zuerst einen Benutzer aus."))
        return;
    const int answer = Alerts::current().run(
        "Kontenrahmen laden",
        "Du bist dabei etwaige vorhandene Konten mit einem neuen Kontenrahmen zu ersetzen. Diese "
        "Aktion kann nicht rückgängig gemacht werden.\n\nBestehende Zuordnung in vorhandenen "
        "Abrechnungen bleiben davon unberührt. Bitte denke daran, dass diese Aktion auswirkung auf "
        "die Berichte (Gewinnermittlung) hat und deswegen NUR erfolgen sollte, wenn alle "
        "benötigten Berichte mit dem alten Kontenrahmen bereits erstellt wurden.\n\nMöchtest du "
        "wirklich den neuen Kontenrahmen laden?",
        {"Kontenrahmen laden", "Abbrechen"}, AlertStyle::Warning);
    if (answer == Alerts::FirstButton)
        loadAccountsSetup(tag);
}

void KolvarAppDelegate::loadAccountsSetup(int tag)
{
    const ClientPtr client = currentClient();
    if (!client)
        return;
    const ChartsOfAccounts::Loaded chart = ChartsOfAccounts::loadChart(tag);
    if (!ChartsOfAccounts::applyChart(*client, chart)) {
        showError(chart.error);
        return;
    }
    m_accountController->rearrangeObjects();
}

void KolvarAppDelegate::exportAccountsCSV()
{
    if (refuseWithoutSelection(currentClient(), "Bitte wähle zuerst einen Benutzer aus."))
        return;
    QList<AccountPtr> accounts;
    for (const RecordPtr &account : m_accountController->arrangedObjects())
        accounts.append(std::static_pointer_cast<Account>(account));
    SavePanel panel;
    panel.title = UiText::verbatim(QStringLiteral("CSV Datei Exportieren"));
    panel.allowedExtension = QStringLiteral("csv");
    panel.proposedName =
        QStringLiteral("Kontenrahmen %1").arg(m_settings.stringForKey(QStringLiteral("prefsCompany")));
    const QString path = Panels::current().save(panel);
    if (path.isEmpty())
        return;
    const ChartsOfAccounts::WriteResult result = ChartsOfAccounts::writeAccountsCSV(accounts, path);
    if (!result.ok())
        showError(result.error);
}

// ---------------------------------------------------------------------------------------------
// Migration by hand

void KolvarAppDelegate::migrateWithTag(int tag)
{
    QString path;
    const char *hint = "";
    if (tag >= 1 && tag <= 4)
        path = Paths::applicationSupportFolder() + Migration::singleFileName;
    else if (tag == 5)
        path = QDir(Paths::applicationSupportFolder()).filePath(QStringLiteral("../NivrasKolvar/"))
               + Migration::singleFileName;
    if (!path.isEmpty()) {
        path = QDir::cleanPath(path);
        hint = "Bitte unbedingt erst einmal die Hilfe/Anleitung zur Datenbank Migration lesen!";
    }
    Alerts::current().run("Datenbank Migration", hint, {UiText::verbatim(QStringLiteral("OK"))});
    const char *afterwards =
        "Bitte denke daran, dass du manche Benutzer Einstellung anschließend erneut eingeben "
        "musst, da diese schlicht nicht in der Datenbank gespeichert werden.";
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const int answer = Alerts::current().run(
            "Datenbank gefunden!",
            UiText(QStringLiteral("Es wurde eine alte Datenbank gefunden. Kolvar kann jetzt "
                                  "versuchen, diese automatisch zu migrieren. Du kannst "
                                  "natürlich auch von Hand eine Datenbank (zum Beispiel aus "
                                  "einem Time Machine Backup) auswählen. ")
                   + QString::fromUtf8(afterwards)),
            {"Automatisch migrieren", "Von Hand auswählen …"});
        if (answer == Alerts::FirstButton) {
            const Migration::FileResult result =
                Migration::migrateWithPath(path, Migration::manualMasterData());
            if (!result.error.isEmpty())
                showError(tr("Die alte Datenbank konnte nicht gelesen werden (%1).").arg(result.error));
            else
                m_clientController->addObject(result.client);
            m_clientController->rearrangeObjects();
        } else if (answer == Alerts::SecondButton) {
            doTheManualMigration();
        }
        return;
    }
    const int answer = Alerts::current().run(
        "Fehler!",
        UiText(QStringLiteral("Es wurde keine alte Datenbank gefunden. Du kannst natürlich auch "
                              "von Hand eine Datenbank (zum Beispiel aus einem Time Machine "
                              "Backup) auswählen. ")
               + QString::fromUtf8(afterwards)),
        {"Alte Datenbank auswählen …", "Abbrechen"});
    if (answer == Alerts::FirstButton)
        doTheManualMigration();
}

void KolvarAppDelegate::doTheManualMigration()
{
    OpenPanel panel;
    panel.title = "Kolvar Datenbank migrieren";
    panel.allowedExtensions = {QStringLiteral("kvdb"), QStringLiteral("mdb")};
    const QStringList paths = Panels::current().open(panel);
    if (paths.isEmpty())
        return;
    const Migration::FileResult result =
        Migration::migrateWithPath(paths.first(), Migration::manualMasterData());
    if (!result.error.isEmpty() || !QFileInfo::exists(paths.first())) {
        // A file that holds nothing to migrate adds no empty client.
        showError(tr("Die Datei „%1“ ist keine alte Kolvar Datenbank.")
                      .arg(QFileInfo(paths.first()).fileName()));
        return;
    }
    m_clientController->addObject(result.client);
    m_clientController->rearrangeObjects();
}
