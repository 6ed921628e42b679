/*
 * Runs the storage code against real files in a temporary folder: saving, loading and locking the
 * database, choosing folders, writing default settings, removing leftovers and gathering titles.
 * Most database cases follow one path: a Database built on the row's Settings may take the lock,
 * loads, is allowed to save, is changed and then saves. An explicit save returns its outcome,
 * while an autosave returns Started and delivers the outcome later through saveFinished, so those
 * cases wait on a signal spy. The results are then judged by what lies on disk, by the returned
 * status and by the title mark.
 */
#include "app/controllertree.h"
#include "app/database.h"
#include "app/databasearchive.h"
#include "app/leftovers.h"
#include "app/processend.h"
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
#include "platform/paths.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace AppTest;

// QtTest runs the private slots as test functions and uses a slot ending in _data to fill the
// table of the function it is named after. init() and cleanup() run around every row, not just
// every function, so no row sees files, settings or a lock left by the one before.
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
    void databaseIsTheUsersAlone();
    void loadPrefersNewRootAndFallsBack_data();
    void loadPrefersNewRootAndFallsBack();
    void unreadableDatabaseIsNeverOverwritten_data();
    void unreadableDatabaseIsNeverOverwritten();
    void databaseWithoutReadPermissionSaysReading();
    void missingFolderKeepsSavingOffForTheRun();
    void failedSaveIsReportedOnce();
    void lockBesideTheDatabase_data();
    void lockBesideTheDatabase();
    void lockMustStayOurs_data();
    void lockMustStayOurs();
    void archiveReplacedUnderTheLock_data();
    void archiveReplacedUnderTheLock();
    void archiveReplacedDuringASave_data();
    void archiveReplacedDuringASave();
    void otherEncodingReplacedBeforeTheFirstSave_data();
    void otherEncodingReplacedBeforeTheFirstSave();
    void unwritableFolderIsNamed_data();
    void unwritableFolderIsNamed();
    void secondDatabaseOnOneFolderOnlyReads();
    void anotherDatabaseIsNeverWrittenOver_data();
    void anotherDatabaseIsNeverWrittenOver();
    void folderAwayAndBackBetweenSaves_data();
    void folderAwayAndBackBetweenSaves();
    void fullDiskFailsEverySaveInGerman();
    void leftoversOfKilledWorkAreRemoved();
    void addsMakeMissingLists_data();
    void addsMakeMissingLists();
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
    // Owns the folder in which the settings file and the data folder live, and deletes it with its
    // contents when destroyed. Being declared first it would also be destroyed last, the same
    // order cleanup() follows by hand.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    // Path of the data folder inside m_dir. The settings point to it as the custom location, so a
    // Database built on m_settings works here until a test changes that key.
    QString m_data;
};

void TestStorage::init()
{
    // From here on QStandardPaths answers with test folders for locations such as application data
    // and configuration instead of the user's own. It has to come before any code that asks for
    // those locations.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("Kolvar.conf")));
    m_data = m_dir->filePath(QStringLiteral("data"));
    QDir().mkpath(m_data);
    // With the custom location switched on and pointing to m_data, the database path no longer
    // depends on the default folder. Cases that need another folder overwrite
    // customLocationPathKey before or while a Database runs.
    m_settings->setBool(StoragePaths::useCustomLocationKey, true);
    m_settings->setString(StoragePaths::customLocationPathKey, m_data);
    // With this flag set, no pre-2015 copy turns up beside the archive. Cases that compare the
    // whole folder listing with just the archive and its lock depend on that; preCopyIsMadeOnce()
    // clears the flag to get the copy.
    m_settings->setBool(StoragePaths::backupFor2015Key, true);
}

void TestStorage::cleanup()
{
    // The settings file lies inside the temporary folder, so the object that uses it goes before
    // the folder is deleted.
    m_settings.reset();
    m_dir.reset();
}

// The rows separate a missing folder from an empty path. Only the default folder is created on
// demand; a custom folder that is not there is reported as missing, because it may be a disk that
// is not mounted yet.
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
    // QtTest fills the table before init() has made this row's folder, so the table can only hold
    // a placeholder. For "<data>/not-mounted" this gives a path below the current data folder that
    // nobody has created.
    customPath.replace(QLatin1String("<data>"), m_data);
    m_settings->setBool(StoragePaths::useCustomLocationKey, custom);
    m_settings->setString(StoragePaths::customLocationPathKey, customPath);

    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(*m_settings);
    const QString folder = custom ? customPath : StoragePaths::defaultDataFolder();
    QCOMPARE(path.folder, folder);
    QCOMPARE(path.folderExists, exists);
    // The folder is written back to the settings even when it does not exist. With
    // "<data>/not-mounted" folderExists is false and the key still holds that path, and an empty
    // custom path stays empty rather than turning into the default folder.
    QCOMPARE(m_settings->stringForKey(StoragePaths::defaultDataFolderKey), folder);
    if (!folder.isEmpty())
        QCOMPARE(path.archivePath, QDir(folder).filePath(QStringLiteral("Kolvar.kvdb4")));
    QCOMPARE(m_settings->stringForKey(StoragePaths::defaultDataPathKey), path.archivePath);
    if (!custom)
        QVERIFY(QFileInfo(StoragePaths::defaultDataFolder()).isDir());
}

// Calls pathForDataFile() three times, each with another state on disk: no archive, an archive
// without a copy, and an archive with a copy. The copy is made by the second call and keeps its
// content in the third.
void TestStorage::preCopyIsMadeOnce()
{
    // Clears the flag that init() sets, so that computing the path also makes the copy.
    m_settings->setBool(StoragePaths::backupFor2015Key, false);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    const QString copy = QDir(m_data).filePath(StoragePaths::pre2015CopyName);
    StoragePaths::pathForDataFile(*m_settings);
    QVERIFY(!QFile::exists(copy)); // no database yet, no copy
    QVERIFY(writeBytes(archive, "first"));
    // The copy of a database readable to others is the user's alone all the same.
    QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                               | QFile::ReadOther));
    StoragePaths::pathForDataFile(*m_settings);
    // Qt reports owner, user, group and other bits separately, and the mask drops the owner ones.
    // A file of mode 0600 reads as 0x6600, which masks to 0x0600, that is ReadUser (0x0400) plus
    // WriteUser (0x0200). Any group or other bit would remain and fail the comparison.
    QCOMPARE(QFileInfo(copy).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    // The archive now differs from the copy, so a copy made anew would show up below as "second"
    // instead of "first".
    QVERIFY(writeBytes(archive, "second"));
    // A copy an earlier version left readable to others is restricted, never replaced.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                            | QFile::ReadOther));
    StoragePaths::pathForDataFile(*m_settings);
    QCOMPARE(fileBytes(copy), QByteArray("first"));
    QCOMPARE(QFileInfo(copy).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    // The listing includes hidden files, since the temporaries that carry the "kolvar-save" marker
    // begin with a dot. None may remain once the copy is in place.
    QCOMPARE(QDir(m_data).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("kolvar-save")),
             QStringList());
}

// The counter counts attempts, not successes: starting at 4 it is 5 after the refused save and 6
// after the one that worked. The selection is stored only by the save that was allowed, so the
// callback has run once at the end.
void TestStorage::saveRaisesTheCounterEvenWhenNotAllowed()
{
    Database database(*m_settings);
    int selectionStored = 0;
    database.storeSelection = [&] { ++selectionStored; };
    m_settings->setInteger(Database::saveCounterKey, 4);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(m_settings->integerForKey(Database::saveCounterKey), 5);
    QCOMPARE(selectionStored, 0);
    // A refused save must not even create the file. An empty archive left here would be taken for
    // a database at the next start.
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::databaseFileName)));

    database.setSaveAllowed(true);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(m_settings->integerForKey(Database::saveCounterKey), 6);
    QCOMPARE(selectionStored, 1);
}

void TestStorage::saveAndLoadRoundTrip()
{
    {
        // The inner scope destroys the first database before the second one is built. What the
        // second one holds can then only come from the file, and the first one's lock is gone.
        Database database(*m_settings);
        // No file in an existing folder is the normal state of a new installation. Unlike
        // Unreadable or FolderMissing, this status lets setSaveAllowed(true) take effect
        // afterwards.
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

// The database is the user's alone, also one an earlier version left readable to others, and
// after the save it reads back.
void TestStorage::databaseIsTheUsersAlone()
{
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    // Gives the permission bits of the archive including the set-id and sticky ones, or -1 when it
    // cannot be examined. As -1 never equals 0600, a missing archive fails the comparison too.
    const auto modeOf = [&archive] {
        struct stat info;
        return ::stat(QFile::encodeName(archive).constData(), &info) == 0
            ? int(info.st_mode & 07777)
            : -1;
    };
    QVERIFY(writeBytes(archive, DatabaseArchive::encode({clientNamed(QStringLiteral("Alt"))})));
    QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                               | QFile::ReadOther));
    {
        // The scope ends the writing database first, so the one below reads the restricted file on
        // its own. This shows that mode 0600 still lets the user's own program load it.
        Database database(*m_settings);
        QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
        database.clients()->append(clientNamed(QStringLiteral("Neu")));
        database.setSaveAllowed(true);
        QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    }
    QCOMPARE(modeOf(), 0600);
    Database database(*m_settings);
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    QCOMPARE(companies(database.clients()), (QStringList{"Alt", "Neu"}));
}

// Two root keys can hold the client list. The rows cover each alone and both together, where the
// older one must be ignored and not merged in.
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
    // Each root key holds one client named after the key itself, so the company name that is
    // loaded tells which key was read. With both keys present, a list holding only "clients2015"
    // proves that "clients" was passed over.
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

// The rows fail at different depths: bytes that are no archive, an archive cut after 100 bytes, a
// valid archive whose root is an array, a root without a client key, and a client key holding
// records of another class. A loader that took one of the last three for an empty database would
// let the next save destroy it.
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

// Follows an unreadable file through a whole run. Loading fails, allowing saves has no effect,
// both kinds of save are refused, and only keepUnreadableAndAllowSaving() opens the way again
// after putting a copy aside.
void TestStorage::unreadableDatabaseIsNeverOverwritten()
{
    QFETCH(QByteArray, content);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(writeBytes(archive, content));

    Database database(*m_settings);
    const Database::LoadResult loaded = database.loadDataFromDisk();
    QCOMPARE(loaded.status, Database::LoadStatus::Unreadable);
    QVERIFY(!loaded.error.isEmpty());
    // The call is accepted but changes nothing, as the next line shows: the failed load outweighs
    // it. The start-up can therefore make this call whatever the load returned.
    database.setSaveAllowed(true); // what the start-up does after the load
    QVERIFY(!database.isSaveAllowed());
    QCOMPARE(database.titleMark(), QStringLiteral(" – nicht gesichert"));
    database.clients()->append(clientNamed(QStringLiteral("new")));
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::NotAllowed);
    // The refusal comes back from the call itself. There is no Started and so no saveFinished to
    // wait for.
    QCOMPARE(database.autoSave().status, Database::SaveStatus::NotAllowed);
    QCOMPARE(fileBytes(archive), content);

    // A replacing import keeps the unreadable file as it is, then saves over it.
    QVERIFY(database.isUnreadable());
    // The return value is an error text, so an empty string means that the copy was made and
    // saving is open.
    QCOMPARE(database.keepUnreadableAndAllowSaving(), QString());
    const QStringList copies =
        QDir(m_data).entryList({QStringLiteral("Kolvar_unlesbar_*.kvdb4")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    // The name carries the time of the copy down to the second, for example
    // Kolvar_unlesbar_2024-05-02_10-11-12.kvdb4. The dashes in the time part keep the name free of
    // colons, which some file systems refuse.
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("^Kolvar_unlesbar_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.kvdb4$"))
            .match(copies.first())
            .hasMatch(),
        qPrintable(copies.first()));
    QCOMPARE(fileBytes(QDir(m_data).filePath(copies.first())), content);
    QVERIFY(database.isSaveAllowed());
    QCOMPARE(database.titleMark(), QString());
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
             QStringList{"new"});
    // Compared once more after the save: the save must replace the archive only, and the copy
    // remains the sole place where the unreadable bytes still exist.
    QCOMPARE(fileBytes(QDir(m_data).filePath(copies.first())), content);
}

// A database the user may write but not read is said as such, not as a missing write permission.
void TestStorage::databaseWithoutReadPermissionSaysReading()
{
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    const QByteArray content = DatabaseArchive::encode({clientNamed(QStringLiteral("A"))});
    QVERIFY(writeBytes(archive, content));
    QVERIFY(QFile::setPermissions(archive, QFile::WriteOwner));
    // Tries to read the file directly, because a process with superuser rights can open it despite
    // the missing permission and the case would prove nothing. The permissions are put back before
    // the skip, as QSKIP leaves the function at once.
    if (QFile probe(archive); probe.open(QIODevice::ReadOnly)) {
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
        QSKIP("this user reads files without read permission (root)");
    }
    Database database(*m_settings);
    const Database::LoadResult loaded = database.loadDataFromDisk();
    // The permission returns before the first comparison. A failing QCOMPARE leaves the function,
    // and fileBytes() below could not read the archive without it.
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(loaded.status, Database::LoadStatus::Unreadable);
    QCOMPARE(loaded.error, QStringLiteral("Keine Leseberechtigung für „%1“.")
                               .arg(QDir::toNativeSeparators(archive)));
    QVERIFY(!database.isSaveAllowed());
    QCOMPARE(fileBytes(archive), content);
}

// Being absent at load time is remembered for the whole run. Once the folder appears the path is
// valid and writable, yet this database never read what lies there, so its empty list may not be
// written.
void TestStorage::missingFolderKeepsSavingOffForTheRun()
{
    const QString late = m_dir->filePath(QStringLiteral("late"));
    // The folder is named in the settings but not created, so loading finds no folder, which is a
    // different result from finding a folder without a file.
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

// Autosaves report the first failure of a run of them; explicit saves return every failure
// to their caller, which says it.
void TestStorage::failedSaveIsReportedOnce()
{
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    // A folder where the archive should be makes every write fail.
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    // Creates a directory under the archive's own name. A file cannot be renamed over a directory,
    // so saves fail although the data folder itself is there and writable.
    QVERIFY(QDir().mkpath(archive));
    QSignalSpy failed(&database, &Database::saveFailed);
    QSignalSpy finished(&database, &Database::saveFinished);
    // Both rounds start and finish as usual, and only the outcome is a failure. Waiting for
    // saveFinished each time keeps the second call from being answered with Busy.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
        QVERIFY(finished.wait(10000));
    }
    // Two failed autosaves, one signal: the second belongs to the same run of failures. The
    // explicit save that follows is no exception to the count, because it hands its failure to the
    // caller instead.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().value<Database::SaveResult>().error.isEmpty());
    const Database::SaveResult explicitSave = database.saveDataToDisk();
    QCOMPARE(explicitSave.status, Database::SaveStatus::Failed);
    QVERIFY(!explicitSave.error.isEmpty());
    QVERIFY(database.isSaveAllowed()); // tried again at the next save
    QVERIFY(database.isUnsaved());

    // Takes the obstacle away. The next save works without reloading or allowing anything again,
    // and its success clears the unsaved state.
    QVERIFY(QDir(archive).removeRecursively());
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QVERIFY(!database.isUnsaved());
}

namespace {

// A process id that is not running: a child that has ended.
qint64 deadPid()
{
    // Its id is read while it runs: an ended process has none.
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    // Waits until the child really runs before asking for its id, and uses 0 when it did not
    // start.
    const qint64 pid = child.waitForStarted(20000) ? child.processId() : 0;
    const ProcessEnd end = waitForEnd(child, 20000);
    // The id is used only when the child was seen to start and to end. Otherwise a fixed fallback
    // id takes its place, so the caller gets a usable number in any case.
    return pid > 0 && end.ended ? pid : 999999;
}

} // namespace

// "held" says whether the lock must be respected, "known" whether its holder could be read. A lock
// that cannot be understood counts as held by an unknown program, since taking it over might put
// two writers on one archive.
void TestStorage::lockBesideTheDatabase_data()
{
    // A lock file holds, line by line, the process id, the program name and the host name, and in
    // some rows a machine id and a boot id as well.
    QTest::addColumn<QByteArray>("content"); // the lock file found; "<dir>": a folder there
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("host");
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    // A live process counts as the holder only under its own name (not a reused process id).
    const QByteArray live = QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    QTest::newRow("no lock") << QByteArray() << false << false << QString();
    QTest::newRow("stale: program gone on this computer")
        << QByteArray::number(deadPid()) + "\nkolvar\n" + here + "\n" << false << false
        << QString();
    // Names this very test process, which is certainly alive, under its own file name and host. It
    // is thus treated as another holder even though the id equals that of the asking program.
    QTest::newRow("live program on this computer")
        << live + "\n" + here + "\n" << true << true << QString::fromUtf8(here);
    // Whether process 4242 runs on another host cannot be found out from here, so the lock is
    // respected instead of being tested for staleness.
    QTest::newRow("another computer")
        << QByteArray("4242\nkolvar\nnas-buero\nanother-machine-id\nanother-boot-id\n") << true
        << true << "nas-buero";
    QTest::newRow("garbage") << QByteArray("kaputt\n\x01\x02") << true << false << QString();
    // A folder under the lock's name can neither be read nor replaced like a file. It has to end
    // as held by an unknown program, not as a free place.
    QTest::newRow("unreadable") << QByteArray("<dir>") << true << false << QString();
}

void TestStorage::lockBesideTheDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, held);
    QFETCH(bool, known);
    QFETCH(QString, host);
    const QString lockPath = QDir(m_data).filePath(StoragePaths::lockFileName);
    if (content == "<dir>")
        QVERIFY(QDir().mkpath(lockPath));
    else if (!content.isEmpty())
        QVERIFY(writeBytes(lockPath, content));

    Database database(*m_settings);
    const Database::LockResult lock = database.lockDatabase();
    // Rows without a living holder end here. The new lock is read through a separate QLockFile, so
    // the process id comes from the file on disk and not from the database's own memory.
    if (!held) {
        QCOMPARE(lock.status, Database::LockStatus::Locked);
        // Taken over silently: the lock names this program now.
        qint64 pid = 0;
        QString lockHost, application;
        QLockFile reader(lockPath);
        QVERIFY(reader.getLockInfo(&pid, &lockHost, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        return;
    }
    QCOMPARE(lock.status, Database::LockStatus::HeldByOther);
    QCOMPARE(lock.holder.known, known);
    QCOMPARE(lock.holder.lockPath, lockPath);
    // The text is built from the holder alone. It names host, user and time when these are known
    // and otherwise says that the program is unknown; the same text is then passed to
    // setReadOnly().
    const QString said = Database::describeHolder(lock.holder);
    if (known) {
        QCOMPARE(lock.holder.host, host);
        QVERIFY(!lock.holder.user.isEmpty());
        QVERIFY(lock.holder.since.isValid());
        QVERIFY2(said.contains(host) && said.contains(lock.holder.user) && said.contains(" Uhr"),
                 qPrintable(said));
    } else {
        QVERIFY2(said.contains(QStringLiteral("unbekannten")), qPrintable(said));
    }
    // Nothing of the other writer's is touched, and nothing is saved once read-only.
    database.setReadOnly(said);
    // Allowing saves after setReadOnly() has no effect. Read-only is a state of its own, which is
    // why the save answers ReadOnly and not NotAllowed.
    database.setSaveAllowed(true);
    QVERIFY(!database.isSaveAllowed());
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::ReadOnly);
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::databaseFileName)));
    // The foreign lock must keep its bytes. The folder row is left out, as a folder has no content
    // to compare.
    if (content != "<dir>")
        QCOMPARE(fileBytes(lockPath), content);
}

void TestStorage::lockMustStayOurs_data()
{
    QTest::addColumn<QString>("change"); // what happens to the lock (and the archive) meanwhile
    QTest::addColumn<bool>("saves");
    QTest::newRow("removed, archive as we left it") << "removed" << true;
    QTest::newRow("removed, archive written by another") << "removed+written" << false;
    QTest::newRow("another process on this computer") << "other pid" << false;
    QTest::newRow("another computer") << "other host" << false;
}

// The lock is read before every save: a lock that only went away (a folder sync, a hasty user)
// is taken again; one that is another program's now, or went away while someone wrote the
// archive, ends saving for the run, once said, and stays where it is.
void TestStorage::lockMustStayOurs()
{
    QFETCH(QString, change);
    QFETCH(bool, saves);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    const QString lockPath = QDir(m_data).filePath(StoragePaths::lockFileName);
    // Held by pointer so that the test can end the database in the middle and look at what its
    // destruction does to the lock and the archive.
    auto database = std::make_unique<Database>(*m_settings);
    QCOMPARE(database->lockDatabase().status, Database::LockStatus::Locked);
    database->loadDataFromDisk();
    database->setSaveAllowed(true);
    database->clients()->append(clientNamed(QStringLiteral("Unsere")));
    // This first save puts an archive on disk whose state the database knows. Without it "as we
    // left it" would have nothing to be compared with.
    QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::Saved);

    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    QByteArray foreignLock;
    // Each row removes the lock, and some then put another one in its place. "removed" stops here,
    // so the archive is still as this database wrote it and the lock may be taken again.
    QVERIFY(QFile::remove(lockPath));
    if (change == QLatin1String("removed+written")) {
        QTest::qWait(20); // a time stamp of its own
        QVERIFY(
            writeBytes(archive, DatabaseArchive::encode({clientNamed(QStringLiteral("Fremd"))})));
    } else if (change == QLatin1String("other pid")) {
        // The process has ended, so at start-up such a lock would be stale and taken over, as in
        // lockBesideTheDatabase(). During a run it counts as lost all the same: another program
        // has held the folder meanwhile and may have written.
        foreignLock = QByteArray::number(deadPid()) + "\nkolvar\n" + here + "\n";
    } else if (change == QLatin1String("other host")) {
        foreignLock = "4242\nkolvar\nnas-buero\nanother-machine-id\nanother-boot-id\n";
    }
    if (!foreignLock.isEmpty())
        QVERIFY(writeBytes(lockPath, foreignLock));
    // Taken after the row's change, so it holds the foreign archive where one was written. The
    // comparison at the end then shows that this very state survived.
    const QByteArray before = fileBytes(archive);

    QSignalSpy failed(database.get(), &Database::saveFailed);
    QSignalSpy finished(database.get(), &Database::saveFinished);
    database->clients()->first()->setValue(QStringLiteral("company"), Value::text("Geändert"));
    // The lock is checked before any work is handed over, so the refusal is the return value. Only
    // the rows that may save get Started and a later saveFinished.
    QCOMPARE(database->autoSave().status,
             saves ? Database::SaveStatus::Started : Database::SaveStatus::LockLost);
    if (saves) {
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().first().value<Database::SaveResult>().status,
                 Database::SaveStatus::Saved);
        QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
                 QStringList{"Geändert"});
        // Ours again, and released at the end.
        qint64 pid = 0;
        QString host, application;
        QVERIFY(QLockFile(lockPath).getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(database->titleMark(), QString());
        // Ends the database while the test goes on. The lock it had taken again has to vanish with
        // it, or the next start would find one without an owner.
        database.reset();
        QVERIFY(!QFile::exists(lockPath));
        return;
    }

    // Said once, with the lock's name; every later save, of any kind, writes nothing.
    QCOMPARE(failed.count(), 1);
    const Database::SaveResult said = failed.first().first().value<Database::SaveResult>();
    QCOMPARE(said.error,
             QStringLiteral("Die Sperrdatei „%1“ gehört nicht mehr zu diesem Kolvar; es sichert "
                            "nichts mehr. Bitte beende und starte Kolvar neu.")
                 .arg(lockPath));
    QCOMPARE(database->titleMark(), QStringLiteral(" – nicht gesichert"));
    // The client renamed to "Geändert" never reached the disk, so it has to count as unsaved even
    // though saving has ended for the run.
    QVERIFY(database->hasUnsavedChanges());
    // The loss is permanent for this database: both kinds of save give the same status again, and
    // the signal count stays at one because the user has already been told.
    QCOMPARE(database->autoSave().status, Database::SaveStatus::LockLost);
    QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::LockLost);
    QCOMPARE(failed.count(), 1);
    // The lock that went away is not taken again, even when the place is free.
    if (foreignLock.isEmpty()) {
        QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::LockLost);
        QVERIFY(!QFile::exists(lockPath));
    }
    database.reset();
    // Checked after the destruction, so a last write or a removal of the lock at the end of the
    // database would be noticed as well.
    QCOMPARE(fileBytes(archive), before);
    if (!foreignLock.isEmpty())
        QCOMPARE(fileBytes(lockPath), foreignLock);
}

// The first five rows leave nothing foreign to lose, namely the same bytes or no archive at all,
// and may save. The last two hold other clients and must be left alone, whether the file was
// exchanged or rewritten in place.
void TestStorage::archiveReplacedUnderTheLock_data()
{
    QTest::addColumn<QString>("change"); // what happens to the archive while the lock stays ours
    QTest::addColumn<bool>("saves");
    QTest::newRow("unchanged") << "unchanged" << true;
    QTest::newRow("touched") << "touched" << true;
    QTest::newRow("copied back as it was") << "copied back" << true;
    QTest::newRow("folder away and back") << "hiccup" << true;
    QTest::newRow("removed") << "removed" << true;
    QTest::newRow("replaced by rename") << "replaced by rename" << false;
    QTest::newRow("written over in place, same size") << "written in place" << false;
}

// A sync tool or the user (a backup copied back by hand) replaces the archive while the lock
// stays ours: it is compared before every save, and another archive is never written over. The
// same bytes under a new stamp, a folder that was away, or no archive at all still save.
void TestStorage::archiveReplacedUnderTheLock()
{
    QFETCH(QString, change);
    QFETCH(bool, saves);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    auto database = std::make_unique<Database>(*m_settings);
    QCOMPARE(database->lockDatabase().status, Database::LockStatus::Locked);
    database->loadDataFromDisk();
    database->setSaveAllowed(true);
    database->clients()->append(clientNamed(QStringLiteral("Unsere")));
    QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::Saved);
    const QByteArray ours = fileBytes(archive);

    // Lies outside the data folder but inside the same temporary folder, so rename() below stays
    // on one file system, which it needs. The helper file also does not show up in the data
    // folder.
    const QString beside = m_dir->filePath(QStringLiteral("beside.kvdb4"));
    if (change == QLatin1String("touched")) {
        // Moves the time stamp back by an hour and leaves the bytes alone. A comparison by time
        // only would take this for another archive.
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 3600;
        const utimbuf times{time_t(past), time_t(past)};
        QCOMPARE(::utime(QFile::encodeName(archive).constData(), &times), 0);
    } else if (change == QLatin1String("copied back")) {
        // Produces a new file with identical bytes, so the identity of the file and its time stamp
        // may differ while its content does not.
        QVERIFY(writeBytes(beside, ours));
        QVERIFY(QFile::remove(archive));
        QVERIFY(QFile::copy(beside, archive));
    } else if (change == QLatin1String("hiccup")) {
        // A save is tried while the folder is away, so the row also shows that FolderMissing does
        // not turn into a lasting refusal: after the folder returns, saving goes on below.
        QVERIFY(QDir().rename(m_data, m_data + QStringLiteral("-weg")));
        QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::FolderMissing);
        QVERIFY(QDir().rename(m_data + QStringLiteral("-weg"), m_data));
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(archive));
    } else if (change == QLatin1String("replaced by rename")) {
        QVERIFY(
            writeBytes(beside, DatabaseArchive::encode({clientNamed(QStringLiteral("Fremd"))})));
        QCOMPARE(
            ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(archive).constData()),
            0);
    } else if (change == QLatin1String("written in place")) {
        // Another client of the same length, written into the same file a moment later.
        QTest::qWait(20);
        // "Andere" has as many letters as "Unsere", so both archives have the same size, which the
        // next check confirms. The size cannot give the change away; the wait makes sure that the
        // time stamp can.
        QVERIFY(
            writeBytes(archive, DatabaseArchive::encode({clientNamed(QStringLiteral("Andere"))})));
        QCOMPARE(fileBytes(archive).size(), ours.size());
    }
    const QByteArray before = fileBytes(archive);

    QSignalSpy failed(database.get(), &Database::saveFailed);
    QSignalSpy finished(database.get(), &Database::saveFinished);
    if (saves) {
        // The change is made only in the rows that save. The refusing rows need clients equal to
        // the last save, to show that a refusal alone does not count as unsaved changes.
        database->clients()->first()->setValue(QStringLiteral("company"), Value::text("Geändert"));
        QCOMPARE(database->autoSave().status, Database::SaveStatus::Started);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().first().value<Database::SaveResult>().status,
                 Database::SaveStatus::Saved);
        QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
                 QStringList{"Geändert"});
        QCOMPARE(database->titleMark(), QString());
        QVERIFY(!database->hasUnsavedChanges());
        QCOMPARE(failed.count(), 0);
        return;
    }

    // Nothing changed since our last save: the refusal is said, yet nothing of ours is lost.
    QCOMPARE(database->autoSave().status, Database::SaveStatus::LockLost);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().value<Database::SaveResult>().error,
             QStringLiteral("Die Kolvar Datenbank „%1“ wurde außerhalb von Kolvar ersetzt oder "
                            "geändert. Kolvar schreibt nicht darüber und sichert nichts mehr. "
                            "Bitte beende und starte Kolvar neu.")
                 .arg(archive));
    QCOMPARE(database->titleMark(), QStringLiteral(" – nicht gesichert"));
    QVERIFY(!database->hasUnsavedChanges());
    // A change after it would be lost; every later save, of any kind, writes nothing.
    database->clients()->first()->setValue(QStringLiteral("company"), Value::text("Geändert"));
    QVERIFY(database->hasUnsavedChanges());
    QCOMPARE(database->autoSave().status, Database::SaveStatus::LockLost);
    QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::LockLost);
    QCOMPARE(failed.count(), 1);
    database.reset();
    QCOMPARE(fileBytes(archive), before);
    // Here the lock stayed this program's own throughout, so it is released at the end even after
    // the refusal. In lockMustStayOurs() a lock that belongs to another program is left in place.
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::lockFileName)));
}

void TestStorage::archiveReplacedDuringASave_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<QString>("change"); // what happens to the archive while the save writes
    QTest::addColumn<bool>("saves");
    // Crosses both kinds of save with five changes, ten rows in all. The two kinds write on
    // different threads, yet both must notice an archive that is exchanged late.
    for (const bool autosave : {true, false}) {
        const auto row = [autosave](const char *change, bool saves) {
            QTest::addRow("%s, %s", autosave ? "autosave" : "explicit save", change)
                << autosave << QString::fromLatin1(change) << saves;
        };
        row("nothing", true);
        row("touched", true);
        row("removed", true);
        row("replaced by rename", false);
        row("written in place, same size", false);
    }
}

// Another database put over ours while a save encodes and writes (a backup restored by hand, a
// sync tool) stays: the archive is compared again right before the rename, on the thread that
// renames, and the save ends as one that found the replacement before it began. The same bytes
// under a new stamp, or no file at all, are still written over.
void TestStorage::archiveReplacedDuringASave()
{
    QFETCH(bool, autosave);
    QFETCH(QString, change);
    QFETCH(bool, saves);
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    auto database = std::make_unique<Database>(*m_settings);
    QCOMPARE(database->lockDatabase().status, Database::LockStatus::Locked);
    database->loadDataFromDisk();
    database->setSaveAllowed(true);
    database->clients()->append(clientNamed(QStringLiteral("Unsere")));
    QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::Saved);

    // The other database, ready beside ours; the archive writer puts it in place once the new
    // archive is encoded and written into the temporary, before the rename.
    const QString beside = m_dir->filePath(QStringLiteral("beside.kvdb4"));
    const QByteArray other = DatabaseArchive::encode({clientNamed(QStringLiteral("Andere"))});
    // Precondition of the row that writes in place: with equal sizes only the content or the time
    // stamp can tell the two archives apart.
    QCOMPARE(other.size(), fileBytes(archive).size());
    QVERIFY(writeBytes(beside, other));
    bool changed = false;
    // The real writer runs first, then the archive on disk is changed. This places the change
    // after the check at the start of the save and before the rename, a window the test could not
    // hit reliably from outside.
    database->setArchiveWriter([&](const QList<ClientPtr> &clients, QIODevice *device) {
        if (!DatabaseArchive::write(clients, device))
            return false;
        // The stamp set here lies an hour back. In the row that writes in place it goes onto the
        // foreign bytes, so a check that only looked for a newer file would miss the change.
        const QByteArray path = QFile::encodeName(archive);
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 3600;
        const utimbuf times{time_t(past), time_t(past)};
        if (change == QLatin1String("touched"))
            changed = ::utime(path.constData(), &times) == 0;
        else if (change == QLatin1String("removed"))
            changed = QFile::remove(archive);
        else if (change == QLatin1String("replaced by rename"))
            changed = ::rename(QFile::encodeName(beside).constData(), path.constData()) == 0;
        else if (change == QLatin1String("written in place, same size"))
            changed = writeBytes(archive, other) && ::utime(path.constData(), &times) == 0;
        else
            changed = true;
        // Reports success whatever the row's change did, because the archive itself was written
        // properly. Whether the change worked travels in "changed" and is checked after the save,
        // as QVERIFY cannot leave a function that returns a value.
        return true;
    });

    QSignalSpy failed(database.get(), &Database::saveFailed);
    QSignalSpy finished(database.get(), &Database::saveFinished);
    database->clients()->first()->setValue(QStringLiteral("company"), Value::text("Geändert"));
    // Brings both kinds of save to one SaveResult. An autosave that does not start or does not
    // finish in time gives a default-made result, which then has to fail the comparisons below.
    const auto save = [&] {
        if (!autosave)
            return database->saveDataToDisk();
        if (database->autoSave().status != Database::SaveStatus::Started || !finished.wait(10000))
            return Database::SaveResult();
        return finished.last().first().value<Database::SaveResult>();
    };
    const Database::SaveResult result = save();
    QVERIFY(changed);
    // Nothing is left under a temporary name either way.
    const QStringList files = QDir(m_data).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed too, since the temporaries begin with a dot. The archive and the
    // lock are the only names allowed, in the saving and in the refusing rows alike.
    QCOMPARE(files, (QStringList{StoragePaths::databaseFileName, StoragePaths::lockFileName}));
    if (saves) {
        QCOMPARE(result.status, Database::SaveStatus::Saved);
        QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
                 QStringList{"Geändert"});
        QCOMPARE(database->titleMark(), QString());
        QVERIFY(!database->hasUnsavedChanges());
        QCOMPARE(failed.count(), 0);
        // Still ours: the next save writes as well.
        database->setArchiveWriter({});
        // A first success could hide that the database no longer recognises the archive it has
        // just written. With the usual writer back in place, a second save has to pass the same
        // comparison.
        QCOMPARE(database->saveDataToDisk().status, Database::SaveStatus::Saved);
        return;
    }

    // The other database stays as it was put there; the refusal is said as between saves (an
    // autosave through saveFailed, an explicit save to its caller), and saving ends for the run.
    const QString reason =
        QStringLiteral("Die Kolvar Datenbank „%1“ wurde außerhalb von Kolvar ersetzt oder "
                       "geändert. Kolvar schreibt nicht darüber und sichert nichts mehr. Bitte "
                       "beende und starte Kolvar neu.")
            .arg(archive);
    QCOMPARE(result.status, Database::SaveStatus::LockLost);
    QCOMPARE(result.error, reason);
    QCOMPARE(fileBytes(archive), other);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
             QStringList{"Andere"});
    // An autosave has no caller waiting for its outcome, so the signal carries the reason once.
    // The explicit save has already returned it, and a signal as well would say it twice.
    QCOMPARE(failed.count(), autosave ? 1 : 0);
    if (autosave)
        QCOMPARE(failed.first().first().value<Database::SaveResult>().error, reason);
    QCOMPARE(database->titleMark(), QStringLiteral(" – nicht gesichert"));
    // "Geändert" was never written: quitting now would lose it.
    QVERIFY(database->hasUnsavedChanges());
    database->setArchiveWriter({});
    // The usual writer is back and would work, so the refusal comes from the remembered state. The
    // explicit save repeats the same reason, because its caller needs a text every time.
    QCOMPARE(database->autoSave().status, Database::SaveStatus::LockLost);
    const Database::SaveResult later = database->saveDataToDisk();
    QCOMPARE(later.status, Database::SaveStatus::LockLost);
    QCOMPARE(later.error, reason);
    QCOMPARE(failed.count(), autosave ? 1 : 0);
    database.reset();
    QCOMPARE(fileBytes(archive), other);
}

void TestStorage::otherEncodingReplacedBeforeTheFirstSave_data()
{
    QTest::addColumn<QString>("fixture"); // a database this program did not write
    QTest::addColumn<QString>("how");     // "replaced": before the first autosave; "read-only"
    const QString data = QStringLiteral(KOLVAR_TEST_DATA "/platform/");
    QTest::newRow("another program's, replaced")
        << data + "apple_layout_client.kvdb4" << "replaced";
    QTest::newRow("another program's in XML, replaced")
        << data + "apple_layout_client_xml.kvdb4" << "replaced";
    // "<older>" is no file. The test builds this archive itself, with the clients under the root
    // key "clients" instead of "clients2015".
    QTest::newRow("older layout, replaced") << "<older>" << "replaced";
    QTest::newRow("another program's, read-only")
        << data + "apple_layout_client.kvdb4" << "read-only";
}

// A database written by another program or version encodes the same clients otherwise than this
// one does. When nothing can be saved before the first save (the archive was replaced, another
// program holds the lock), quitting asks only about what changed since the load: the clients as
// read are compared with the clients now, both in this program's encoding.
void TestStorage::otherEncodingReplacedBeforeTheFirstSave()
{
    QFETCH(QString, fixture);
    QFETCH(QString, how);
    QByteArray bytes;
    if (fixture == QLatin1String("<older>")) {
        // Same archive format, other root key: this program reads it but would write
        // "clients2015", so the bytes differ while the client is the same.
        bytes = KeyedArchive::archive(ArchiveNode::fromDictionary(
            {{QStringLiteral("clients"),
              ArchiveNode::fromObjects(QList<ClientPtr>{clientNamed(QStringLiteral("Alt"))})}}));
    } else {
        bytes = fileBytes(fixture);
        QVERIFY(!bytes.isEmpty());
    }
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(writeBytes(archive, bytes));

    if (how == QLatin1String("read-only")) {
        // Another program's lock, held by a live process on another computer.
        QVERIFY(writeBytes(QDir(m_data).filePath(StoragePaths::lockFileName),
                           "4242\nkolvar\nnas-buero\nanother-machine-id\nanother-boot-id\n"));
    }
    Database database(*m_settings);
    const Database::LockResult lock = database.lockDatabase();
    if (how == QLatin1String("read-only")) {
        QCOMPARE(lock.status, Database::LockStatus::HeldByOther);
        // Read-only is set before loading, as the start-up order needs it: the lock is tried
        // first, and its outcome decides how the loaded database may be used.
        database.setReadOnly(Database::describeHolder(lock.holder));
    } else {
        QCOMPARE(lock.status, Database::LockStatus::Locked);
    }
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    database.setSaveAllowed(true);
    QVERIFY(!database.clients()->isEmpty());
    // The point of the rows: this program writes the same clients otherwise.
    QVERIFY(DatabaseArchive::encode(*database.clients()) != bytes);

    if (how == QLatin1String("replaced")) {
        const QString beside = m_dir->filePath(QStringLiteral("beside.kvdb4"));
        QVERIFY(
            writeBytes(beside, DatabaseArchive::encode({clientNamed(QStringLiteral("Fremd"))})));
        QCOMPARE(::rename(QFile::encodeName(beside).constData(),
                          QFile::encodeName(archive).constData()),
                 0);
        // The refusal comes before this program has written anything, so there is no last save to
        // compare with. The state read by loadDataFromDisk() has to serve instead.
        QCOMPARE(database.autoSave().status, Database::SaveStatus::LockLost);
    } else {
        QCOMPARE(database.autoSave().status, Database::SaveStatus::ReadOnly);
    }
    // The bytes of the loaded file would differ from a fresh encoding here, as checked above.
    // Comparing with them would report a change the user never made.
    QVERIFY(!database.hasUnsavedChanges());
    // A change after the load is at stake, and taking it back again is not.
    const ClientPtr client = database.clients()->first();
    // Keeps the original value, so that it can be set back exactly. Unsaved changes follow from
    // comparing the content, so setting the value and then restoring it ends at "nothing changed".
    const Value company = client->value(QStringLiteral("company"));
    client->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Geändert")));
    QVERIFY(database.hasUnsavedChanges());
    client->setValue(QStringLiteral("company"), company);
    QVERIFY(!database.hasUnsavedChanges());
}

void TestStorage::unwritableFolderIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // %1: the data folder
    QTest::newRow("no write permission") << "permission" << "Keine Schreibberechtigung für „%1“.";
    QTest::newRow("read-only disk") << "read-only" << "Der Datenträger von „%1“ ist schreibgeschützt.";
}

// A data folder the save cannot create its temporary in is named in the reason.
void TestStorage::unwritableFolderIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Another user reaches the folder only where every folder above lets him through: the test's
    // own temporary folder may not.
    QTemporaryDir outside(QStringLiteral("/tmp/kolvar-fest-XXXXXX"));
    QVERIFY(outside.isValid());
    const QString folder = outside.filePath(QStringLiteral("fest"));
    QVERIFY(QDir().mkpath(folder));
    m_settings->setString(StoragePaths::customLocationPathKey, folder);
    // Holds what returns the folder to a usable state, and stays empty until a branch has
    // something to undo. The guard below runs whatever is stored here on the way out, also after a
    // failed check or a skip.
    std::function<void()> undo;
    // Declared after the temporary folder and therefore run before that folder is deleted. An
    // active mount or missing write permission would otherwise get in the way of the deletion.
    const auto restore = qScopeGuard([&] {
        if (undo)
            undo();
    });
    const bool root = ::geteuid() == 0;
    if (kind == QLatin1String("read-only")) {
        QProcess mount;
        // Mounts a small tmpfs with the "ro" option over the folder. The write then fails because
        // of the file system and not because of permissions, and this is what the second reason
        // text tells apart.
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                              QStringLiteral("-o"), QStringLiteral("ro,size=1m"),
                                              QStringLiteral("tmpfs"), folder});
        // Not starting, taking too long, crashing and a refusal by the mount program all end in a
        // skip, as none of them says anything about saving.
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0)
            QSKIP("no read-only file system can be mounted here (needs root)");
        undo = [folder] {
            // A lazy unmount detaches the file system at once even if something still uses it, so
            // the folder can be deleted right afterwards.
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder});
        };
    } else {
        // The superuser writes past permissions; as another user on this thread it does not.
        QVERIFY(QFile::setPermissions(outside.path(), QFile::ReadOwner | QFile::WriteOwner
                                                          | QFile::ExeOwner | QFile::ExeOther));
        // Reading and entering stay allowed and only writing is missing. The folder is therefore
        // found and loading works; the save is the first step to fail.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner
                                                  | QFile::ReadOther | QFile::ExeOther));
        if (root) {
            ::setfsgid(65534);
            ::setfsuid(65534);
            // setfsuid() does not report failure. A call with the invalid id -1 changes nothing
            // and returns the id in force, which shows whether the switch above has worked.
            QCOMPARE(::setfsuid(uid_t(-1)), 65534);
        }
        // The file system ids go back first, since changing the folder's permissions takes its
        // owner or the superuser. Both calls affect this thread only.
        undo = [folder, root] {
            if (root) {
                ::setfsuid(0);
                ::setfsgid(0);
            }
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    }
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    database.clients()->append(clientNamed(QStringLiteral("Neu")));
    // Uses the explicit save, which works on the calling thread. The changed file system ids hold
    // for this thread alone, and an autosave's worker need not share them.
    const Database::SaveResult result = database.saveDataToDisk();
    QCOMPARE(result.status, Database::SaveStatus::Failed);
    QCOMPARE(result.error, reason.arg(folder));
    QVERIFY(database.isUnsaved());
    // Nothing may remain in the folder, neither a temporary nor a lock. The listing includes
    // hidden entries for that reason.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
}

// Two programs with homes of their own on one data folder (a NAS, a synced folder): the second
// only reads, and the first one's changes survive the second's run.
void TestStorage::secondDatabaseOnOneFolderOnlyReads()
{
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    // A second settings file with the same data folder stands for a second home. The two databases
    // share nothing but the folder, so the lock file is the only way they can learn of each other.
    Settings otherHome(m_dir->filePath(QStringLiteral("other.conf")));
    otherHome.setBool(StoragePaths::useCustomLocationKey, true);
    otherHome.setString(StoragePaths::customLocationPathKey, m_data);
    otherHome.setBool(StoragePaths::backupFor2015Key, true);

    auto first = std::make_unique<Database>(*m_settings);
    QCOMPARE(first->lockDatabase().status, Database::LockStatus::Locked);
    first->loadDataFromDisk();
    first->setSaveAllowed(true);
    first->clients()->append(clientNamed(QStringLiteral("Erster")));
    QCOMPARE(first->saveDataToDisk().status, Database::SaveStatus::Saved);

    Database second(otherHome);
    QSignalSpy state(&second, &Database::saveStateChanged);
    const Database::LockResult lock = second.lockDatabase();
    QCOMPARE(lock.status, Database::LockStatus::HeldByOther);
    second.setReadOnly(Database::describeHolder(lock.holder));
    QCOMPARE(second.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    second.setSaveAllowed(true); // what the start-up does after the load
    QVERIFY(!second.isSaveAllowed());
    QCOMPARE(second.titleMark(), QStringLiteral(" – nur lesen"));
    // The one signal comes from turning read-only. Loading and the ineffective
    // setSaveAllowed(true) leave the state as it was and must not announce it again.
    QCOMPARE(state.count(), 1);
    QCOMPARE(companies(second.clients()), QStringList{"Erster"});
    // Right after loading, a read-only database has nothing to lose, so ending it needs no
    // question.
    QVERIFY(!second.hasUnsavedChanges());

    // The first deletes its client; the second edits on and saves every way it can.
    first->clients()->clear();
    first->clients()->append(clientNamed(QStringLiteral("Erster, geändert")));
    QCOMPARE(first->saveDataToDisk().status, Database::SaveStatus::Saved);
    // Recorded after the first database's second save, which the reading one has not seen. If the
    // second wrote after all, its stale "Erster" and the new "Zweiter" would replace this state.
    const QByteArray firstState = fileBytes(archive);
    second.clients()->append(clientNamed(QStringLiteral("Zweiter")));
    QCOMPARE(second.saveDataToDisk().status, Database::SaveStatus::ReadOnly);
    QCOMPARE(second.autoSave().status, Database::SaveStatus::ReadOnly);
    QVERIFY(!second.saveDataToDisk().error.isEmpty());
    QVERIFY(second.hasUnsavedChanges());
    QCOMPARE(fileBytes(archive), firstState);

    // The lock ends with the first program; a later start writes again.
    first.reset();
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::lockFileName)));
    Database later(otherHome);
    QCOMPARE(later.lockDatabase().status, Database::LockStatus::Locked);
    QCOMPARE(later.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    QCOMPARE(companies(later.clients()), QStringList{"Erster, geändert"});
}

void TestStorage::anotherDatabaseIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("target"); // what the data folder chosen later holds
    QTest::addColumn<bool>("written");   // the next save writes there unconfirmed
    QTest::newRow("empty folder") << "empty" << true;
    QTest::newRow("another database") << "other" << false;
    QTest::newRow("the loaded database, another spelling") << "loaded" << true;
}

// The data folder in the settings changes under a running database: it writes where it loaded,
// where it wrote last or where nothing is, and another database only once confirmed.
void TestStorage::anotherDatabaseIsNeverWrittenOver()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    const QString ours = QDir(m_data).filePath(StoragePaths::databaseFileName);
    QVERIFY(writeBytes(ours, DatabaseArchive::encode({clientNamed(QStringLiteral("Unsere"))})));
    Database database(*m_settings);
    QCOMPARE(database.lockDatabase().status, Database::LockStatus::Locked);
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    database.setSaveAllowed(true);

    QString folder = m_dir->filePath(QStringLiteral("Ziel"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray other = DatabaseArchive::encode({clientNamed(QStringLiteral("Andere"))});
    if (target == QLatin1String("other"))
        QVERIFY(writeBytes(QDir(folder).filePath(StoragePaths::databaseFileName), other));
    if (target == QLatin1String("loaded")) {
        // A symbolic link to the loaded folder, written with a trailing slash: the path text
        // differs while the archive behind it is the same. Comparing texts would wrongly ask for a
        // confirmation.
        QVERIFY(QFile::link(m_data, folder + QStringLiteral("-Verweis")));
        folder += QStringLiteral("-Verweis/");
    }
    const QString chosen = QDir(folder).filePath(StoragePaths::databaseFileName);
    // Asked before the settings change, so the answer depends only on the path given. An empty
    // folder counts as no other archive, because nothing there could be lost.
    QCOMPARE(database.isOtherArchive(chosen), !written);
    m_settings->setString(StoragePaths::customLocationPathKey, folder);
    database.clients()->first()->setValue(QStringLiteral("company"), Value::text("Geändert"));

    QSignalSpy failed(&database, &Database::saveFailed);
    QSignalSpy finished(&database, &Database::saveFinished);
    if (written) {
        QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
        QVERIFY(finished.wait(10000));
        QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(chosen)).value)),
                 QStringList{"Geändert"});
        return;
    }
    QCOMPARE(database.autoSave().status, Database::SaveStatus::OtherDatabase);
    const Database::SaveResult refused = database.saveDataToDisk();
    QCOMPARE(refused.status, Database::SaveStatus::OtherDatabase);
    QVERIFY2(refused.error.contains(QDir::cleanPath(folder)), qPrintable(refused.error));
    // Only the autosave is counted; the explicit save has returned its refusal. Neither has
    // touched the archive in the chosen folder or fallen back to the old one, as the next
    // comparisons show.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(database.titleMark(), QStringLiteral(" – nicht gesichert"));
    QCOMPARE(fileBytes(chosen), other);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(ours)).value)),
             QStringList{"Unsere"});

    // Confirmed, it is replaced; from then on it is the one we write, the old one is another.
    database.confirmArchive(chosen);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(chosen)).value)),
             QStringList{"Geändert"});
    QCOMPARE(database.titleMark(), QString());
    // The lock moves along with the archive: the old folder is free for other programs, and the
    // new one is held.
    QVERIFY(!QFile::exists(QDir(m_data).filePath(StoragePaths::lockFileName)));
    QVERIFY(QFile::exists(QDir(folder).filePath(StoragePaths::lockFileName)));
    // Pointing the settings back does not bring the old right back. The archive in the first
    // folder still holds "Unsere", while this database now writes elsewhere, so that archive needs
    // a confirmation of its own.
    m_settings->setString(StoragePaths::customLocationPathKey, m_data);
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::OtherDatabase);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(ours)).value)),
             QStringList{"Unsere"});
}

void TestStorage::folderAwayAndBackBetweenSaves_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("autosave") << true;
    QTest::newRow("explicit save") << false;
}

// A data folder on a disk that goes away for a while (unmounted, moved): every save tries again,
// the first failure of an autosave run is reported once, and the change is written once the
// folder is back.
void TestStorage::folderAwayAndBackBetweenSaves()
{
    QFETCH(bool, autosave);
    const QString away = m_dir->filePath(QStringLiteral("away"));
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    Database database(*m_settings);
    QCOMPARE(database.lockDatabase().status, Database::LockStatus::Locked);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    database.clients()->append(clientNamed(QStringLiteral("Vorher")));
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);

    QSignalSpy failed(&database, &Database::saveFailed);
    QSignalSpy finished(&database, &Database::saveFinished);
    // Returns one result for both kinds of save. An autosave may refuse directly or fail on its
    // way, so the returned status is passed on unless it is Started, and otherwise the outcome
    // comes from the last saveFinished.
    const auto save = [&] {
        if (!autosave)
            return database.saveDataToDisk();
        const Database::SaveResult started = database.autoSave();
        if (started.status != Database::SaveStatus::Started)
            return started;
        finished.wait(10000);
        return finished.last().first().value<Database::SaveResult>();
    };

    // Renaming the folder makes its path unreachable and keeps the archive and the lock file in it
    // unchanged, as unmounting a disk would.
    QVERIFY(QDir().rename(m_data, away));
    database.clients()->first()->setValue(QStringLiteral("company"), Value::text("Nachher"));
    for (int i = 0; i < 3; ++i) {
        const Database::SaveResult result = save();
        QCOMPARE(result.status, Database::SaveStatus::FolderMissing);
        QCOMPARE(result.error, QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.").arg(m_data));
    }
    // Three failed autosaves count as one run and give one signal; three explicit saves give none.
    // Saving stays allowed, unlike after a folder missing at load time, because this database has
    // read the archive and knows what it would replace.
    QCOMPARE(failed.count(), autosave ? 1 : 0);
    QVERIFY(database.isSaveAllowed());
    QCOMPARE(database.titleMark(), QStringLiteral(" – nicht gesichert"));
    QVERIFY(database.hasUnsavedChanges());

    QVERIFY(QDir().rename(away, m_data));
    QCOMPARE(save().status, Database::SaveStatus::Saved);
    QCOMPARE(database.titleMark(), QString());
    QVERIFY(!database.hasUnsavedChanges());
    QCOMPARE(DatabaseArchive::decode(fileBytes(archive)).value.first()->text(QStringLiteral("company")),
             QStringLiteral("Nachher"));
    // The lock came back with the folder and is still this program's.
    QCOMPARE(database.lockDatabase().status, Database::LockStatus::Locked);

    // A new run of failures is reported again.
    QVERIFY(QDir().rename(m_data, away));
    // The successful save in between ended the first run of failures, so this failure opens a new
    // one and the signal count goes from 1 to 2.
    QCOMPARE(save().status, Database::SaveStatus::FolderMissing);
    QCOMPARE(failed.count(), autosave ? 2 : 0);
    QVERIFY(QDir().rename(away, m_data));
}

// A disk that fills up: the writer fails as a full disk does, and every failure carries the
// German reason; the file on disk stays whole.
void TestStorage::fullDiskFailsEverySaveInGerman()
{
    const QString archive = QDir(m_data).filePath(StoragePaths::databaseFileName);
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    database.clients()->append(clientNamed(QStringLiteral("Gesichert")));
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    const QByteArray good = fileBytes(archive);

    // Writes the first 64 bytes and then fails, so the temporary is left incomplete. errno is set
    // after the write, which could change it, and just before returning, since the German reason
    // is drawn from it.
    database.setArchiveWriter([](const QList<ClientPtr> &clients, QIODevice *device) {
        device->write(DatabaseArchive::encode(clients).left(64));
        errno = ENOSPC;
        return false;
    });
    database.clients()->append(clientNamed(QStringLiteral("Neu")));
    QSignalSpy failed(&database, &Database::saveFailed);
    QSignalSpy finished(&database, &Database::saveFinished);
    // Two explicit saves in a row both carry the full reason and the folder. Failures are not
    // thinned out for callers that show the result themselves.
    for (int i = 0; i < 2; ++i) {
        const Database::SaveResult result = database.saveDataToDisk();
        QCOMPARE(result.status, Database::SaveStatus::Failed);
        QCOMPARE(result.error, QStringLiteral("Der Datenträger ist voll."));
        QCOMPARE(result.folder, QFileInfo(archive).absolutePath());
    }
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().value<Database::SaveResult>().error,
             QStringLiteral("Der Datenträger ist voll."));
    // The partial bytes went into a temporary and not into the archive, so the last good state is
    // still there byte for byte.
    QCOMPARE(fileBytes(archive), good);
    // The temporary has been removed after the failure. The lock file is listed although this case
    // never calls lockDatabase(), so the database has taken the lock on its own way to saving.
    QCOMPARE(QDir(m_data).entryList(QDir::Files | QDir::Hidden),
             (QStringList{StoragePaths::databaseFileName, StoragePaths::lockFileName}));

    database.setArchiveWriter({});
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(companies(makeList<Client>(DatabaseArchive::decode(fileBytes(archive)).value)),
             (QStringList{"Gesichert", "Neu"}));
}

// Puts entries of many names and ages into the folders the program works in, runs the removal once
// and checks each entry. An entry goes only when its name has the full marker for its folder and
// it is older than the start of the run.
void TestStorage::leftoversOfKilledWorkAreRemoved()
{
    const QString backups = m_dir->filePath(QStringLiteral("backup"));
    const QString documents = m_dir->filePath(QStringLiteral("docs"));
    const QString support = StoragePaths::defaultDataFolder();
    const QString desktop = Paths::desktopFolder();
    m_settings->setString(StoragePaths::backupPathKey, backups);
    m_settings->setString(StoragePaths::docPathKey, documents);
    const QDateTime runStart = QDateTime::currentDateTime();
    const QDateTime earlier = runStart.addSecs(-600);
    // One entry to create: "folder" makes a directory with a file in it, "old" dates it ten
    // minutes before the run, and "removed" is the expected outcome.
    struct Entry
    {
        QString path;
        bool folder;
        bool old;
        bool removed;
    };
    // The marker must be followed by six letters or digits, so ".kolvar-backup-abc" stays. Names
    // that merely resemble a marker, such as one without the leading dot, stay as well, as they
    // could belong to the user.
    const QList<Entry> entries = {
        {backups + "/.kolvar-backup-a1B2c3", true, true, true},
        {backups + "/.kolvar-backup-rprpeo", true, true, true}, // letters of one case alone
        {backups + "/.kolvar-backup-JSPXEP", true, true, true},
        {backups + "/.kolvar-backup-Zz9Yy8", true, false, false}, // made by this run
        {backups + "/Kolvar_Backup_1.zip", false, true, false},
        {backups + "/.kolvar-backup-abc", true, true, false}, // not a name of ours
        {documents + "/.kolvar-copy-Q1w2E3", false, true, true},
        {documents + "/.kolvar-copy-r4t5y6", true, true, true},
        // Unmarked names of earlier versions could be a user's: they stay.
        {documents + "/.kolvar-Q1w2E3", false, true, false},
        {documents + "/.kolvar-notes.txt", false, true, false},
        {documents + "/.kolvar-backup", false, true, false},
        {documents + "/Beleg_1.pdf", false, true, false},
        {m_data + "/.Kolvar.kvdb4.kolvar-save-aB3dE6", false, true, true},
        {m_data + "/.Kolvar_vor_Ersetzen_2024-05-02_10-11-12.kvdb4.kolvar-save-QWERTY", false, true,
         true},
        {m_data + "/Kolvar.kvdb4", false, true, false},
        {m_data + "/Kolvar.kvdb4.lock", false, true, false},
        {m_data + "/Kolvar.kvdb4.Backup", false, true, false},
        {m_data + "/Kolvar.kvdb4.Kopie1", false, true, false},
        {m_data + "/Kolvar.kvdb4.aB3dE6", false, true, false},
        {m_data + "/Kolvar.kvdb4.kolvar-save-aB3dE6", false, true, false}, // not hidden
        {support + "/.kolvar-export-xY12zW", false, true, true},
        {support + "/Abrechnung.pdf", false, true, false},
        // A tax-adviser package not put in place yet; the one in place stays.
        {desktop + "/.kolvar-package-Ab12Cd", true, true, true},
        {desktop + "/.kolvar-package-Ef34Gh", true, false, false},
        {desktop + "/Kolvar Jahresberichte", true, true, false},
    };
    for (const Entry &entry : entries) {
        QVERIFY(QDir().mkpath(entry.folder ? entry.path : QFileInfo(entry.path).absolutePath()));
        if (entry.folder)
            QVERIFY(writeBytes(entry.path + "/inside.zip", "partial"));
        else
            QVERIFY(writeBytes(entry.path, "partial"));
        QFile file(entry.path);
        if (entry.old && !entry.folder) {
            // setFileTime() works on an open file only. A directory cannot be opened this way, so
            // the other branch sets its time through utime().
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
        } else if (entry.old) {
            const auto seconds = earlier.toSecsSinceEpoch();
            struct utimbuf times = {time_t(seconds), time_t(seconds)};
            QVERIFY(::utime(QFile::encodeName(entry.path).constData(), &times) == 0);
        }
    }
    const auto removed = std::count_if(entries.begin(), entries.end(),
                                       [](const Entry &entry) { return entry.removed; });
    // The limit lies one second before runStart. Old entries are 600 seconds back and fall under
    // it, while entries made just now do not, even where file times are cut to whole seconds. The
    // return value counts the removed entries, 9 for the table above.
    QCOMPARE(Leftovers::removeAtStart(*m_settings, runStart.addSecs(-1)), int(removed));
    for (const Entry &entry : entries)
        QVERIFY2(QFileInfo::exists(entry.path) != entry.removed, qPrintable(entry.path));

    // What a save and a copy beside the database write into carries the marker removed here.
    QStringList temporaries;
    const QString fresh = m_dir->filePath(QStringLiteral("frisch"));
    QVERIFY(QDir().mkpath(fresh));
    // Moves to an empty folder, so that this part is independent of the entries above, among them
    // a Kolvar.kvdb4 that is no real archive.
    m_settings->setString(StoragePaths::customLocationPathKey, fresh);
    Database database(*m_settings);
    database.loadDataFromDisk();
    database.setSaveAllowed(true);
    // Notes the name of the file the save really writes into and then writes as usual. This ties
    // the removal pattern to the saving code: if one of them changed its naming alone, killed
    // saves would be left behind for good.
    database.setArchiveWriter([&](const QList<ClientPtr> &clients, QIODevice *device) {
        temporaries << QFileInfo(qobject_cast<QFile *>(device)->fileName()).fileName();
        return DatabaseArchive::write(clients, device);
    });
    QCOMPARE(database.saveDataToDisk().status, Database::SaveStatus::Saved);
    QCOMPARE(temporaries.size(), 1);
    QVERIFY2(Leftovers::databaseSavePattern().match(temporaries.first()).hasMatch(),
             qPrintable(temporaries.first()));
    QVERIFY(temporaries.first().startsWith(QStringLiteral(".Kolvar.kvdb4.kolvar-save-")));
}

void TestStorage::addsMakeMissingLists_data()
{
    QTest::addColumn<QString>("list");
    // The fixture's client was written without templates, cash books, assets and inventory;
    // years and categories are taken away here.
    for (const char *list : {"theYears", "groups", "items", "cashbooks", "allowances", "inventorys"})
        QTest::newRow(list) << QString::fromLatin1(list);
}

// A client read from an archive written without one of its lists gets the list made by the
// first add; before that it holds exactly what was read.
void TestStorage::addsMakeMissingLists()
{
    // Names one child list, both as a key of the client and as the choice of the controller under
    // test.
    QFETCH(QString, list);
    QFile fixture(QStringLiteral(KOLVAR_TEST_DATA "/platform/apple_layout_client.kvdb4"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const auto decoded = Model::unarchive(fixture.readAll());
    QVERIFY(decoded.ok());
    const RecordList<Client> clients =
        makeList<Client>(*decoded.value.member(QStringLiteral("clients2015")).listOf<Client>());
    const ClientPtr client = clients->first();
    // Takes away two lists the fixture does have, so that all six rows start with a list that does
    // not exist, which is different from an empty one.
    client->setTheYears(nullptr);
    client->setGroups(nullptr);
    const QByteArray before = DatabaseArchive::encode(*clients);

    ControllerTree tree(*m_settings);
    tree.clients()->setContent(clients);
    // The child controllers work on the selected client, so without a selection there would be
    // nothing for them to add to.
    tree.clients()->setSelectionIndex(0);
    ListController *controller = list == "theYears"     ? tree.years()
                                 : list == "groups"     ? tree.groups()
                                 : list == "items"      ? tree.templates()
                                 : list == "cashbooks"  ? tree.cashBooks()
                                 : list == "allowances" ? tree.allowances()
                                                        : tree.inventorys();
    QVERIFY(controller->content().isNull());
    // Showing the client through the controllers must not create the lists. Encoding it again
    // gives the same bytes, so merely looking at an old database is no change.
    QCOMPARE(DatabaseArchive::encode(*clients), before);
    QVERIFY(controller->canAdd());
    const RecordPtr added = controller->add();
    QVERIFY(added);
    QCOMPARE(controller->count(), 1);
    QCOMPARE(controller->selectedObject(), added);
    std::vector<RecordPtr> members;
    // Looks for the new record in the client itself and not through the controller. A list that
    // the controller made but did not attach to the client would pass the earlier checks and be
    // missing from the next save.
    for (const ChildListEntry &entry : client->childLists()) {
        if (entry.key == list) {
            QVERIFY(entry.elements(*client, members));
            QCOMPARE(members.size(), size_t(1));
            QCOMPARE(members.front(), added);
        }
    }
    // The next add goes into the same list.
    QVERIFY(controller->add());
    // A second list made by the second add would hold one record only; a count of 2 shows that the
    // first one is used again.
    QCOMPARE(controller->count(), 2);
}

// autoSave() takes its copy of the clients before it returns. The company is changed to "After"
// while the worker may still be writing, and the file must hold "Before" nevertheless.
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
    // Sets the title and hands the same record back, so that creating, naming and appending fit
    // into one expression. The titles differ from each other, so each can be looked for in the
    // saved bytes.
    const auto titled = [](auto record, const char *title) {
        record->setValue(QStringLiteral("title"), Value::text(QString::fromUtf8(title)));
        return record;
    };
    const ClientPtr client = clientNamed(QStringLiteral("Voll"));
    // The nesting matters: a period sits in a year and has items and files of its own. A snapshot
    // that copied only the client's direct lists would share these records with the main thread.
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
    // With the archive gone, the file compared below can only come from the autosave. A missing
    // archive does not stop a save, since nothing could be lost.
    QVERIFY(QFile::remove(archive));
    QSignalSpy finished(&database, &Database::saveFinished);
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
    QVERIFY(finished.wait(10000));
    QCOMPARE(fileBytes(archive), saved);
    // Equal bytes would also result if both saves left out the same list. These four titles lie in
    // different and partly nested lists and show that the content is really there.
    for (const char *title : {"Periodenbeleg", "Jahresliste", "Kassenbeleg", "Drei"})
        QVERIFY2(saved.contains(title), title);
}

// Many clients keep the first autosave at work while the second is asked for. The second call is
// turned away with Busy instead of being queued.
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

    // While the content is being replaced, an autosave could catch a half-exchanged list, so it is
    // answered with Busy until endReplacing(). The two calls have to come in pairs.
    database.beginReplacing();
    QCOMPARE(database.autoSave().status, Database::SaveStatus::Busy);
    database.endReplacing();
}

void TestStorage::folderChooser_data()
{
    // Holds a StoragePaths::Chooser as a number; folderChooser() casts it back.
    QTest::addColumn<int>("chooser");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("error");
    // Key of the switch that must be off after the refusal. It is empty where the choice was
    // accepted, and also for refused documents folders, which have no such switch.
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
    // "data2" begins with the text "data" but is its neighbour. The check for "inside" has to
    // compare whole path parts, not leading characters.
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
    // Creates the folders the rows may choose, so that a refusal can only come from how the
    // folders lie to each other. "data" itself exists since init().
    for (const char *name : {"backup", "docs", "data/Backups", "docs/sicher", "elsewhere", "data2",
                             "belege"})
        QDir(root).mkpath(QString::fromLatin1(name));
    m_settings->setString(StoragePaths::backupPathKey, root + QStringLiteral("/backup"));
    m_settings->setString(StoragePaths::docPathKey, root + QStringLiteral("/docs"));
    // Switched on beforehand, so that a refusal that turns it off can be seen. The custom location
    // is already on from init().
    m_settings->setBool(StoragePaths::makeBackupKey, true);
    chosen.replace(QLatin1Char('~'), root);

    const auto kind = StoragePaths::Chooser(chooser);
    const QString ownKey = kind == StoragePaths::Chooser::Library ? StoragePaths::customLocationPathKey
                           : kind == StoragePaths::Chooser::Backup ? StoragePaths::backupPathKey
                                                                   : StoragePaths::docPathKey;
    // Kept as a QVariant to tell a missing key from an empty string. After a refusal both the
    // value and the presence of the key are compared with it.
    const QVariant before = m_settings->valueForKey(ownKey);
    QCOMPARE(StoragePaths::chooseFolder(kind, chosen, *m_settings), error);
    // A refused folder leaves the setting as it was, never empty.
    QCOMPARE(m_settings->valueForKey(ownKey), error.isEmpty() ? QVariant(chosen) : before);
    QCOMPARE(m_settings->contains(ownKey), error.isEmpty() || before.isValid());
    // Every documents folder taken is remembered, the one left too; a refused one never.
    const QStringList documents = StoragePaths::documentsFolders(*m_settings);
    QVERIFY(documents.contains(root + QStringLiteral("/docs")));
    // When the chosen path is the current documents folder itself, it is in the list in any case
    // and the check would say nothing. "~/docs/../docs" is another text and is still checked.
    if (chosen != root + QStringLiteral("/docs"))
        QCOMPARE(documents.contains(chosen),
                 kind == StoragePaths::Chooser::Documents && error.isEmpty());
    if (!switchedOff.isEmpty())
        QCOMPARE(m_settings->boolForKey(switchedOff), false);
    else if (error.isEmpty())
        QCOMPARE(m_settings->boolForKey(StoragePaths::makeBackupKey), true);
}

// Each flag in the settings marks one group of defaults as written. The rows start with no flag,
// with three of the four and with all, and list which keys must appear and which must not be
// written again.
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
    // Three groups are already done, so only the keys of the remaining one appear. Keys of the
    // finished groups stay absent, because a value missing there may have been removed on purpose.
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
    // Stands for a choice the user made earlier. It differs from the default "4", so being
    // overwritten would be noticed.
    if (lengthStored)
        m_settings->setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("8"));
    // Set to true so that the reset is visible. Permission to save must not carry over from an
    // earlier run; it is given anew after loading.
    m_settings->setBool(QStringLiteral("isSaveAllowed"), true);
    StartupDefaults::applyInitDefaults(*m_settings);
    // Every chart the program brings has accounts of four digits: a fresh start says so.
    QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsDefaultDATEVLenght")),
             lengthStored ? QStringLiteral("8") : QStringLiteral("4"));
    for (const QString &key : written)
        QVERIFY2(m_settings->contains(key), qPrintable(key));
    for (const QString &key : untouched)
        QVERIFY2(!m_settings->contains(key), qPrintable(key));
    // After one pass all four flags are set whatever the starting point was, so the next start
    // writes none of the groups again.
    for (const char *flag : {"updateTo4.0", "updateTo4.2", "updateTo4.2.1", "updateTo5.0.7"})
        QVERIFY(m_settings->boolForKey(QString::fromLatin1(flag)));
    QCOMPARE(m_settings->boolForKey(QStringLiteral("isSaveAllowed")), false);
    QVERIFY(m_settings->contains(QStringLiteral("importFilePath")));
    if (flagsSet.isEmpty()) {
        QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsDefaultDATEVKey5")), QStringLiteral("47"));
        // The type counts as well as the value: a number stored as text or as a shorter integer
        // would read the same through integerForKey().
        QCOMPARE(m_settings->valueForKey(QStringLiteral("allowanceYearSplit")).typeId(),
                 int(QMetaType::LongLong));
    }
}

// The order is that of a real start: first the general defaults, then the first start, which
// overwrites some of them. It is due just once, since firstStart() itself clears the condition.
void TestStorage::firstStartWritesFoldersAndFlag()
{
    StartupDefaults::applyInitDefaults(*m_settings);
    QVERIFY(StartupDefaults::isFirstStartDue(*m_settings));
    StartupDefaults::firstStart(*m_settings);
    QVERIFY(!StartupDefaults::isFirstStartDue(*m_settings));
    // The first start wins over the initialiser's values.
    QCOMPARE(m_settings->boolForKey(QStringLiteral("prefsAlwaysShowItemHelpDawer")), true);
    QCOMPARE(m_settings->integerForKey(QStringLiteral("prefsSelectedExportTab")), 2);
    // The folders are created and not just named in the settings, so a first backup or document
    // finds its place.
    QVERIFY(QFileInfo(m_settings->stringForKey(StoragePaths::backupPathKey)).isDir());
    QVERIFY(QFileInfo(m_settings->stringForKey(StoragePaths::docPathKey)).isDir());
}

void TestStorage::mirrorClientIntoSettings()
{
    auto client = clientNamed(QStringLiteral("Kanzlei Weber"));
    client->setValue(QStringLiteral("taxationKind"), Value::fromInt(2));
    // A property the client does not have must remove its setting. "old", stored on the next line,
    // would otherwise pass for this client's number.
    client->properties().remove(QStringLiteral("elsterNumber"));
    m_settings->setString(QStringLiteral("prefsELSTERID"), QStringLiteral("old"));
    StartupDefaults::mirrorClient(*client, *m_settings);
    QCOMPARE(m_settings->stringForKey(QStringLiteral("prefsCompany")), QStringLiteral("Kanzlei Weber"));
    // Stored as a plain Int, unlike allowanceYearSplit in defaultGroups(), which is a LongLong.
    // Reading the number back alone would not show the difference.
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
    // An empty year and an empty period are part of the input, so gathering has to pass over empty
    // lists without stopping.
    year->thelists()->append(std::make_shared<Thelist>()); // a period without entries
    year->thelists()->append(period);
    // Gives a repeated title, one that differs only in case, and an empty one. The repeat is
    // dropped, the other case counts as its own title, and the empty title is kept.
    for (const char *title : {"Miete", "miete", "Miete", "", "Porto"}) {
        auto item = std::make_shared<Item>();
        item->setValue(QStringLiteral("title"), Value::text(QString::fromUtf8(title)));
        period->items()->append(item);
    }
    auto untitled = std::make_shared<Item>();
    // Without the property there is no title at all, which is not the same as an empty one. Such
    // an entry adds nothing to the result.
    untitled->properties().remove(QStringLiteral("title"));
    period->items()->append(untitled);

    TitleSuggestions suggestions;
    QSignalSpy gathered(&suggestions, &TitleSuggestions::gathered);
    suggestions.getTitles({emptyYear, year});
    // The titles are delivered through a signal, so they are read only after it has arrived.
    QVERIFY(gathered.wait(5000));
    // Sorted by character code, so capital letters come before small ones and "miete" stands
    // behind "Porto". The empty title comes first.
    QCOMPARE(suggestions.titles(), (QStringList{"", "Miete", "Porto", "miete"}));

    suggestions.addNewTitle({{QStringLiteral("title"), QStringLiteral("Benzin")}});
    suggestions.addNewTitle({{QStringLiteral("title"), QStringLiteral("Porto")}});
    suggestions.addNewTitle({});
    // Three calls add one title: "Benzin" is new, "Porto" is already there and the empty map has
    // no title. Four titles become five, and "Benzin" goes to its sorted place at index 1, behind
    // the empty one.
    QCOMPARE(suggestions.rowCount(), 5);
    QCOMPARE(suggestions.titles().at(1), QStringLiteral("Benzin"));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
