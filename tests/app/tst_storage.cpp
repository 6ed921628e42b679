#include "app/database.h"
#include "app/databasearchive.h"
#include "app/startupdefaults.h"
#include "app/storagepaths.h"
#include "app/titlesuggestions.h"
#include "apptesthelpers.h"
#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/file.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/model.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace AppTest;

class TestStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pathComputation_data();
    void pathComputation();
    void preCopyIsMadeOnce();
    void saveRaisesTheCounterEvenWhenNotAllowed();
    void saveAndLoadRoundTrip();
    void loadPrefersNewRootAndFallsBack_data();
    void loadPrefersNewRootAndFallsBack();
    void unreadableDatabaseIsNeverOverwritten_data();
    void unreadableDatabaseIsNeverOverwritten();
    void missingFolderKeepsSavingOffForTheRun();
    void failedSaveIsReportedOnce();
    void autoSaveWritesASnapshotOnAWorker();
    void autoSaveDoesNotReenter();
    void autoSaveOfAFullTreeEqualsASave();
    void folderChooser_data();
    void folderChooser();
    void defaultGroups_data();
    void defaultGroups();
    void firstStartWritesFoldersAndFlag();
    void mirrorClientIntoSettings();
    void titleGathering();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    QString m_data;
};

void TestStorage::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("Kolvar.conf")));
    m_data = m_dir->filePath(QStringLiteral("data"));
    QDir().mkpath(m_data);
    m_settings->setBool(StoragePaths::useCustomLocationKey, true);
    m_settings->setString(StoragePaths::customLocationPathKey, m_data);
    m_settings->setBool(StoragePaths::backupFor2015Key, true);
}

void TestStorage::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

void TestStorage::pathComputation_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("customPath"); // "<data>" stands for the test's data folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("default folder is created") << false << QString() << true;
    QTest::newRow("custom folder") << true << "<data>" << true;
    QTest::newRow("custom folder missing") << true << "<data>/not-mounted" << false;
    QTest::newRow("custom path empty") << true << "" << false;
}

void TestStorage::pathComputation()
{
    QFETCH(bool, custom);
    QFETCH(QString, customPath);
    QFETCH(bool, exists);
    customPath.replace(QLatin1String("<data>"), m_data);
    m_settings->setBool(StoragePaths::useCustomLocationKey, custom);
    m_settings->setString(StoragePaths::customLocationPathKey, customPath);

    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(*m_settings);
    const QString folder = custom ? customPath : StoragePaths::defaultDataFolder();
    QCOMPARE(path.folder, folder);
    QCOMPARE(path.folderExists, exists);
    QCOMPARE(m_settings->stringForKey(StoragePaths::defaultDataFolderKey), folder);
    if (!folder.isEmpty())
        QCOMPARE(path.archivePath, QDir(folder).filePath(QStringLiteral("Kolvar.kvdb4")));
    QCOMPARE(m_settings->stringForKey(StoragePaths::defaultDataPathKey), path.archivePath);
    if (!custom)
        QVERIFY(QFileInfo(StoragePaths::defaultDataFolder()).isDir());
}

void TestStorage::preCopyIsMadeOnce()
{
    m_settings->setBool(StoragePaths::backupFor2015Key, false);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    const QString copy = QDir(m_data).filePath(StoragePaths::pre2015CopyName);
    StoragePaths::pathForDataFile(*m_settings);
    QVERIFY(!QFile::exists(copy)); // no database yet, no copy
    QVERIFY(writeBytes(archive, "first"));
    StoragePaths::pathForDataFile(*m_settings);
    QVERIFY(writeBytes(archive, "second"));
    StoragePaths::pathForDataFile(*m_settings);
    QCOMPARE(fileBytes(copy), QByteArray("first"));
}

void TestStorage::saveRaisesTheCounterEvenWhenNotAllowed()
{
    Database database(*m_settings);
    int selectionStored = 0;
    database.storeSelection = [&] { ++selectionStored; };
    m_settings->setInteger(Database::saveCounterKey, 4);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(m_settings->integerForKey(Database::saveCounterKey), 5);
    QCOMPARE(selectionStored, 0);
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::databaseFileName)));

    database.setSaveAllowed(true);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(m_settings->integerForKey(Database::saveCounterKey), 6);
    QCOMPARE(selectionStored, 1);
}

void TestStorage::saveAndLoadRoundTrip()
{
    {
        Database database(*m_settings);
        QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::NoFile);
        database.clients()->append(clientNamed(QStringLiteral("Alpha")));
        database.clients()->append(clientNamed(QStringLiteral("Beta")));
        database.setSaveAllowed(true);
        QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    }
    Database database(*m_settings);
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    QCOMPARE(companies(database.clients()), (QStringList{"Alpha", "Beta"}));
}

void TestStorage::loadPrefersNewRootAndFallsBack_data()
{
    QTest::addColumn<QStringList>("rootKeys");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("clients2015 only") << QStringList{"clients2015"} << QStringList{"clients2015"};
    QTest::newRow("older clients only") << QStringList{"clients"} << QStringList{"clients"};
    QTest::newRow("both: clients2015 wins") << QStringList{"clients", "clients2015"}
                                            << QStringList{"clients2015"};
}

void TestStorage::loadPrefersNewRootAndFallsBack()
{
    QFETCH(QStringList, rootKeys);
    QFETCH(QStringList, expected);
    ArchiveNode::Dictionary root;
    for (const QString &key : rootKeys)
        root.append({key, ArchiveNode::fromObjects(QList<ClientPtr>{clientNamed(key)})});
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(writeBytes(archive, KeyedArchive::archive(ArchiveNode::fromDictionary(root))));

    Database database(*m_settings);
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    QCOMPARE(companies(database.clients()), expected);

    // The next save writes the same clients under the new root key.
    database.setSaveAllowed(true);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    const auto decoded = Model::unarchive(fileBytes(archive));
    QVERIFY(decoded.value.hasMember(QStringLiteral("clients2015")));
    QVERIFY(!decoded.value.hasMember(QStringLiteral("clients")));
}

void TestStorage::unreadableDatabaseIsNeverOverwritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("this is no database");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated archive")
        << DatabaseArchive::encode({clientNamed(QStringLiteral("A"))}).left(100);
    QTest::newRow("foreign root: array")
        << KeyedArchive::archive(ArchiveNode::fromObjects(QList<ClientPtr>{clientNamed("A")}));
    QTest::newRow("root without clients") << KeyedArchive::archive(ArchiveNode::fromDictionary(
        {{QStringLiteral("other"), ArchiveNode::fromValue(Value::text(QStringLiteral("x")))}}));
    QTest::newRow("clients of the wrong class") << KeyedArchive::archive(ArchiveNode::fromDictionary(
        {{QStringLiteral("clients2015"),
          ArchiveNode::fromObjects(QList<ItemPtr>{std::make_shared<Item>()})}}));
}

void TestStorage::unreadableDatabaseIsNeverOverwritten()
{
    QFETCH(QByteArray, content);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(writeBytes(archive, content));

    Database database(*m_settings);
    const Database::LoadResult loaded = database.loadDataFromDisk();
    QCOMPARE(loaded.status, Database::LoadStatus::Unreadable);
    QVERIFY(!loaded.error.isEmpty());
    database.setSaveAllowed(true); // what the start-up does after the load
    QVERIFY(!database.isSaveAllowed());
    database.clients()->append(clientNamed(QStringLiteral("new")));
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(database.autoSave().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(fileBytes(archive), content);
}

void TestStorage::missingFolderKeepsSavingOffForTheRun()
{
    const QString late = m_dir->filePath(QStringLiteral("late"));
    m_settings->setString(StoragePaths::customLocationPathKey, late);
    Database database(*m_settings);
    QSignalSpy missing(&database, &Database::folderMissing);
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::FolderMissing);
    QCOMPARE(missing.count(), 1);

    // The folder is mounted late, holding a database: the empty list must not replace it.
    QDir().mkpath(late);
    const QString archive = QDir(late).filePath(StoragePaths::databaseFileName);
    const QByteArray existing = DatabaseArchive::encode({clientNamed(QStringLiteral("Kept"))});
    QVERIFY(writeBytes(archive, existing));
    database.setSaveAllowed(true);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(fileBytes(archive), existing);
}

void TestStorage::failedSaveIsReportedOnce()
{
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    // A folder where the archive should be makes every write fail.
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(QDir().mkpath(archive));
    QSignalSpy failed(&database, &Database::saveFailed);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Failed);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Failed);
    QCOMPARE(failed.count(), 1);
    QVERIFY(database.isSaveAllowed()); // tried again at the next save

    QVERIFY(QDir(archive).removeRecursively());
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
}

void TestStorage::autoSaveWritesASnapshotOnAWorker()
{
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    database.clients()->append(clientNamed(QStringLiteral("Before")));
    QSignalSpy finished(&database, &Database::saveFinished);
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
    // Changes after the snapshot belong to the next save.
    database.clients()->first()->setValue(QStringLiteral("company"), Value::text("After"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().value<Database::SaveResult>().status,
             Database::SaveStatus::Saved);
    const auto decoded = DatabaseArchive::decode(
        fileBytes(QDir(m_data).filePath(StoragePaths::databaseFileName)));
    QCOMPARE(decoded.value.first()->text(QStringLiteral("company")), QStringLiteral("Before"));
}

// A client with one record in every child list of every class, down to cash-book entries and
// files.
static ClientPtr fullTree()
{
    const auto titled = [](auto record, const char *title) {
        record->setValue(QStringLiteral("title"), Value::text(QString::fromUtf8(title)));
        return record;
    };
    const ClientPtr client = clientNamed(QStringLiteral("Voll"));
    auto year = std::make_shared<Year>();
    auto period = std::make_shared<Thelist>();
    period->items()->append(titled(std::make_shared<Item>(), "Posten"));
    period->files()->append(titled(std::make_shared<File>(), "Periodenbeleg"));
    year->thelists()->append(period);
    year->files()->append(titled(std::make_shared<File>(), "Jahresbeleg"));
    year->items()->append(titled(std::make_shared<Item>(), "Jahresposten"));
    year->array()->append(titled(std::make_shared<Group>(), "Jahresliste"));
    auto cashbook = std::make_shared<Cashbook>();
    cashbook->items()->append(titled(std::make_shared<CashBookItem>(), "Kasse"));
    cashbook->files()->append(titled(std::make_shared<File>(), "Kassenbeleg"));
    client->theYears()->append(year);
    client->groups()->append(titled(std::make_shared<Group>(), "Kategorie"));
    client->accounts()->append(titled(std::make_shared<Account>(), "Konto"));
    client->items()->append(titled(std::make_shared<Item>(), "Vorlage"));
    client->cashbooks()->append(cashbook);
    client->allowances()->append(titled(std::make_shared<Allowance>(), "Abschreibung"));
    client->inventorys()->append(titled(std::make_shared<InventoryItem>(), "Inventar"));
    client->arrayOne()->append(titled(std::make_shared<Item>(), "Eins"));
    client->arrayTwo()->append(titled(std::make_shared<Account>(), "Zwei"));
    client->arrayThree()->append(titled(std::make_shared<Group>(), "Drei"));
    return client;
}

// The autosave writes a snapshot on a worker; every list of every class must be in it, exactly
// as the save on the main thread writes it.
void TestStorage::autoSaveOfAFullTreeEqualsASave()
{
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    database.clients()->append(fullTree());
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    const QByteArray saved = fileBytes(archive);
    QVERIFY(QFile::remove(archive));
    QSignalSpy finished(&database, &Database::saveFinished);
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
    QVERIFY(finished.wait(10000));
    QCOMPARE(fileBytes(archive), saved);
    for (const char *title : {"Periodenbeleg", "Jahresliste", "Kassenbeleg", "Drei"})
        QVERIFY2(saved.contains(title), title);
}

void TestStorage::autoSaveDoesNotReenter()
{
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    for (int i = 0; i < 200; ++i)
        database.clients()->append(clientNamed(QString::number(i)));
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Busy);
    // A synchronous save (the quit) waits for the one in progress, then writes.
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QVERIFY(!database.isSaving());

    database.beginReplacing();
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Busy);
    database.endReplacing();
}

void TestStorage::folderChooser_data()
{
    QTest::addColumn<int>("chooser");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("switchedOff");
    // Settings before each row: data <tmp>/data (custom), backups <tmp>/backup, documents
    // <tmp>/docs; "~" in a row stands for the test's temporary folder.
    using C = StoragePaths::Chooser;
    QTest::newRow("library = backup")
        << int(C::Library) << "~/backup"
        << "Der Speicherort für die Datenbank darf nicht identisch mit dem für die Backups sein."
        << "useCustomLocation";
    QTest::newRow("library = documents")
        << int(C::Library) << "~/docs"
        << "Der Speicherort für die Datenbank darf nicht identisch mit dem für die Dokumente sein."
        << "useCustomLocation";
    QTest::newRow("backup = data")
        << int(C::Backup) << "~/data"
        << "Der Speicherort für das Backup darf nicht identisch mit dem für die Datenbank sein."
        << "prefsMakeBackup";
    QTest::newRow("backup = documents")
        << int(C::Backup) << "~/docs"
        << "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups sein."
        << "prefsMakeBackup";
    QTest::newRow("documents = backup")
        << int(C::Documents) << "~/backup"
        << "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups sein."
        << "";
    QTest::newRow("documents = data")
        << int(C::Documents) << "~/data"
        << "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Datenbank sein."
        << "";
    QTest::newRow("trailing slash does not defeat the check")
        << int(C::Library) << "~/backup/"
        << "Der Speicherort für die Datenbank darf nicht identisch mit dem für die Backups sein."
        << "useCustomLocation";
    QTest::newRow("dot segments do not defeat the check")
        << int(C::Backup) << "~/docs/../docs"
        << "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups sein."
        << "prefsMakeBackup";
    QTest::newRow("backup inside data")
        << int(C::Backup) << "~/data/Backups"
        << "Der Speicherort für das Backup darf nicht innerhalb des Speicherortes für die "
           "Datenbank liegen."
        << "prefsMakeBackup";
    QTest::newRow("backup inside documents")
        << int(C::Backup) << "~/docs/sicher"
        << "Der Speicherort für das Backup darf nicht innerhalb des Speicherortes für die "
           "Dokumente liegen."
        << "prefsMakeBackup";
    QTest::newRow("data around the backups")
        << int(C::Library) << "~"
        << "Der Speicherort für das Backup darf nicht innerhalb des Speicherortes für die "
           "Datenbank liegen."
        << "useCustomLocation";
    QTest::newRow("backup elsewhere") << int(C::Backup) << "~/elsewhere" << "" << "";
    QTest::newRow("similar prefix is not inside") << int(C::Backup) << "~/data2" << "" << "";
    QTest::newRow("documents elsewhere") << int(C::Documents) << "~/belege" << "" << "";
}

void TestStorage::folderChooser()
{
    QFETCH(int, chooser);
    QFETCH(QString, chosen);
    QFETCH(QString, error);
    QFETCH(QString, switchedOff);
    const QString root = m_dir->path();
    for (const char *name : {"backup", "docs", "data/Backups", "docs/sicher", "elsewhere", "data2",
                             "belege"})
        QDir(root).mkpath(QString::fromLatin1(name));
    m_settings->setString(StoragePaths::backupPathKey, root + QStringLiteral("/backup"));
    m_settings->setString(StoragePaths::docPathKey, root + QStringLiteral("/docs"));
    m_settings->setBool(StoragePaths::makeBackupKey, true);
    chosen.replace(QLatin1Char('~'), root);

    const auto kind = StoragePaths::Chooser(chooser);
    const QString ownKey = kind == StoragePaths::Chooser::Library ? StoragePaths::customLocationPathKey
                           : kind == StoragePaths::Chooser::Backup ? StoragePaths::backupPathKey
                                                                   : StoragePaths::docPathKey;
    QCOMPARE(StoragePaths::chooseFolder(kind, chosen, *m_settings), error);
    QCOMPARE(m_settings->stringForKey(ownKey), error.isEmpty() ? chosen : QString(""));
    QVERIFY(m_settings->contains(ownKey));
    if (!switchedOff.isEmpty())
        QCOMPARE(m_settings->boolForKey(switchedOff), false);
    else if (error.isEmpty())
        QCOMPARE(m_settings->boolForKey(StoragePaths::makeBackupKey), true);
}

void TestStorage::defaultGroups_data()
{
    QTest::addColumn<QStringList>("flagsSet");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("untouched");
    QTest::newRow("fresh install")
        << QStringList()
        << QStringList{"prefsAlwaysShowReportsHelp", "allowanceYearSplit", "prefsDefaultDATEVKey5",
                       "prefsDefaultDATEVKey3EXPENSE"}
        << QStringList();
    QTest::newRow("upgrade from 4.2.1")
        << QStringList{"updateTo4.0", "updateTo4.2", "updateTo4.2.1"}
        << QStringList{"prefsDefaultDATEVKey1EXPENSE", "prefsDefaultDATEVKey2EXPENSE",
                       "prefsDefaultDATEVKey3EXPENSE"}
        << QStringList{"prefsAlwaysShowReportsHelp", "allowanceYearSplit", "prefsDefaultDATEVKey5"};
    QTest::newRow("up to date") << QStringList{"updateTo4.0", "updateTo4.2", "updateTo4.2.1",
                                               "updateTo5.0.7"}
                                << QStringList()
                                << QStringList{"prefsAlwaysShowReportsHelp",
                                               "prefsDefaultDATEVKey1EXPENSE"};
}

void TestStorage::defaultGroups()
{
    QFETCH(QStringList, flagsSet);
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);
    for (const QString &flag : flagsSet)
        m_settings->setBool(flag, true);
    // An account length the user stored stays, whatever it is.
    const bool lengthStored = flagsSet.contains(QStringLiteral("updateTo4.2.1"));
    if (lengthStored)
        m_settings->setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("8"));
    m_settings->setBool(QStringLiteral("isSaveAllowed"), true);
    StartupDefaults::applyInitDefaults(*m_settings);
    // Every chart the program brings has accounts of four digits: a fresh start says so.
    QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsDefaultDATEVLenght")),
             lengthStored ? QStringLiteral("8") : QStringLiteral("4"));
    for (const QString &key : written)
        QVERIFY2(m_settings->contains(key), qPrintable(key));
    for (const QString &key : untouched)
        QVERIFY2(!m_settings->contains(key), qPrintable(key));
    for (const char *flag : {"updateTo4.0", "updateTo4.2", "updateTo4.2.1", "updateTo5.0.7"})
        QVERIFY(m_settings->boolForKey(QString::fromLatin1(flag)));
    QCOMPARE(m_settings->boolForKey(QStringLiteral("isSaveAllowed")), false);
    QVERIFY(m_settings->contains(QStringLiteral("importFilePath")));
    if (flagsSet.isEmpty()) {
        QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsDefaultDATEVKey5")), QStringLiteral("47"));
        QCOMPARE(m_settings->valueForKey(QStringLiteral("allowanceYearSplit")).typeId(),
                 int(QMetaType::LongLong));
    }
}

void TestStorage::firstStartWritesFoldersAndFlag()
{
    StartupDefaults::applyInitDefaults(*m_settings);
    QVERIFY(StartupDefaults::isFirstStartDue(*m_settings));
    StartupDefaults::firstStart(*m_settings);
    QVERIFY(!StartupDefaults::isFirstStartDue(*m_settings));
    // The first start wins over the initialiser's values.
    QCOMPARE(m_settings->boolForKey(QStringLiteral("prefsAlwaysShowItemHelpDawer")), true);
    QCOMPARE(m_settings->integerForKey(QStringLiteral("prefsSelectedExportTab")), 2);
    QVERIFY(QFileInfo(m_settings->stringForKey(StoragePaths::backupPathKey)).isDir());
    QVERIFY(QFileInfo(m_settings->stringForKey(StoragePaths::docPathKey)).isDir());
}

void TestStorage::mirrorClientIntoSettings()
{
    auto client = clientNamed(QStringLiteral("Kanzlei Weber"));
    client->setValue(QStringLiteral("taxationKind"), Value::fromInt(2));
    client->properties().remove(QStringLiteral("elsterNumber"));
    m_settings->setString(QStringLiteral("prefsELSTERID"), QStringLiteral("old"));
    StartupDefaults::mirrorClient(*client, *m_settings);
    QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsCompany")), QStringLiteral("Kanzlei Weber"));
    QCOMPARE(m_settings->valueForKey(QStringLiteral("prefsUseTaxesGlobal")).typeId(), int(QMetaType::Int));
    QCOMPARE(m_settings->integerForKey(QStringLiteral("prefsUseTaxesGlobal")), 2);
    QVERIFY(!m_settings->contains(QStringLiteral("prefsELSTERID")));
    QVERIFY(m_settings->contains(QStringLiteral("prefsTaxID")));
}

void TestStorage::titleGathering()
{
    auto year = std::make_shared<Year>();
    auto emptyYear = std::make_shared<Year>();
    auto period = std::make_shared<Thelist>();
    year->thelists()->append(std::make_shared<Thelist>()); // a period without entries
    year->thelists()->append(period);
    for (const char *title : {"Miete", "miete", "Miete", "", "Porto"}) {
        auto item = std::make_shared<Item>();
        item->setValue(QStringLiteral("title"), Value::text(QString::fromUtf8(title)));
        period->items()->append(item);
    }
    auto untitled = std::make_shared<Item>();
    untitled->properties().remove(QStringLiteral("title"));
    period->items()->append(untitled);

    TitleSuggestions suggestions;
    QSignalSpy gathered(&suggestions, &TitleSuggestions::gathered);
    suggestions.getTitles({emptyYear, year});
    QVERIFY(gathered.wait(5000));
    QCOMPARE(suggestions.titles(), (QStringList{"", "Miete", "Porto", "miete"}));

    suggestions.addNewTitle({{QStringLiteral("title"), QStringLiteral("Benzin")}});
    suggestions.addNewTitle({{QStringLiteral("title"), QStringLiteral("Porto")}});
    suggestions.addNewTitle({});
    QCOMPARE(suggestions.rowCount(), 5);
    QCOMPARE(suggestions.titles().at(1), QStringLiteral("Benzin"));
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
