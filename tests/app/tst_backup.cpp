/*
 * Runs backups on real folders in a temporary directory and checks what lands on disk. A test lays
 * out its folders, fills in a BackupRequest, hands it to Backup::run() and then compares both the
 * BackupResult and the backup folder with what it expects. Finished archives are read back with
 * the unzip program, while failing runs use shell scripts in place of zip, so exit codes, messages
 * and crashes can be produced at will. The temporary directory is replaced before each test
 * function and each data row, so no files carry over. The last test drives BackupRunner, which
 * needs a running event loop to deliver its result.
 */
#include "app/backup.h"
#include "app/processend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Lets a BackupRotation be a column of a test data table, whose cells pass through Qt's meta type
// system.
Q_DECLARE_METATYPE(BackupRotation)

namespace {
// The count to store, -1 when the stored one must stay.
qint64 stored(const BackupResult &result)
{
    // Turns the optional into one number that QCOMPARE can print. The stored counts expected in
    // these tests lie between 0 and 12, so -1 cannot be mistaken for one of them.
    return result.newBackupCount.value_or(-1);
}
} // namespace

// Qt Test runs the private slots as tests, so the helpers must stay outside the slots section. A
// slot ending in _data fills the table for the slot of the same name.
class TestBackup : public QObject
{
    Q_OBJECT

private:
    // Replaced by init(); dropping the old object deletes its directory with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Full path of unzip, set once in initTestCase() and needed by entries() and extract().
    QString m_unzip;

    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Creates missing parent folders and overwrites an existing file. The file is closed on
    // return, so a program started afterwards sees the full content. A failed check here leaves
    // just this helper: the test is marked as failed, but the caller runs on.
    void writeFile(const QString &relative, const QByteArray &content)
    {
        const QString file = path(relative);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }

    // Gives an empty array when the file cannot be opened, so comparing with a non-empty text also
    // proves that the file is still there.
    QByteArray readFile(const QString &relative) const
    {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Keeps the permission bits and drops the file type: a regular file with st_mode 0100644 gives
    // 0644. A failed stat gives -1, which equals no mode.
    static int modeOf(const QString &file)
    {
        struct stat info;
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            return -1;
        return int(info.st_mode & 07777);
    }

    // A stand-in for zip: a shell script with the given body.
    QString fakeZip(const QByteArray &body)
    {
        // The "#!" must be the first two bytes of the file, or the system does not start it
        // through /bin/sh.
        writeFile(QStringLiteral("bin/zip"), "#!/bin/sh\n" + body + '\n');
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(path(QStringLiteral("bin/zip")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path(QStringLiteral("bin/zip"));
    }

    // The default layout: documents inside the data folder, backups elsewhere.
    BackupRequest defaultRequest(qint64 count = 0)
    {
        // The count goes into the request as it is, so a test can also ask for one outside the
        // valid range. Documents lies below the data folder, so its files are expected in both
        // archives, under Kolvar/Documents/ in one and under Documents/ in the other.
        writeFile(QStringLiteral("data/Kolvar/Kolvar.kvdb4"), "database");
        writeFile(QStringLiteral("data/Kolvar/Documents/Beleg 1.pdf"), "%PDF-1.4 receipt");
        writeFile(QStringLiteral("data/Kolvar/Akten/2024/notiz.txt"), "nested");
        QDir().mkpath(path(QStringLiteral("Backup")));
        BackupRequest request;
        request.backupFolder = path(QStringLiteral("Backup"));
        request.dataFolder = path(QStringLiteral("data/Kolvar"));
        request.documentsFolder = path(QStringLiteral("data/Kolvar/Documents"));
        request.backupCount = count;
        return request;
    }

    // Lists the names in an archive, one per line through -Z1, and sorts them, so that the order
    // in which zip stored them does not matter. Folders appear with a slash at the end. If unzip
    // fails, the single marker entry equals no expected list and shows up in the failure message.
    QStringList entries(const QString &archive) const
    {
        QProcess unzip;
        unzip.start(m_unzip, {QStringLiteral("-Z1"), archive});
        if (!waitForEnd(unzip, 30000).succeeded())
            return {QStringLiteral("<unreadable>")};
        // The output ends with a line feed; without SkipEmptyParts the list would get an empty
        // last name.
        QStringList names = QString::fromUtf8(unzip.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }

    // With -p unzip writes the bare content to standard output, without headings. For a stored
    // link that content is the path the link points to. unzip reads the entry name as a pattern,
    // so pass names without wildcard characters.
    QByteArray extract(const QString &archive, const QString &entry) const
    {
        QProcess unzip;
        unzip.start(m_unzip, {QStringLiteral("-p"), archive, entry});
        if (!waitForEnd(unzip, 30000).succeeded())
            return QByteArrayLiteral("<unreadable>");
        return unzip.readAllStandardOutput();
    }

    // What the backup folder holds besides the archives: a staging folder left behind shows here.
    QStringList leftovers() const
    {
        // Hidden entries are included so that a folder with a leading dot is found too. Archives
        // are dropped by their ending alone, so damage to a file named .zip has to be checked by
        // reading it.
        QStringList names = QDir(path(QStringLiteral("Backup")))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".zip")); });
        return names;
    }

private Q_SLOTS:
    // Runs once before the first test, whereas init() runs before each test function and again
    // before each data row.
    void initTestCase();
    void init();

    void rotation_data();
    void rotation();
    void firstRunWritesBothArchives();
    void olderArchivesBecomeTheUsersAlone();
    void realFullDiskIsSaid();
    void linksAreStoredNotFollowed();
    void oldArchiveIsReplacedNotAddedTo();
    void folderLayouts_data();
    void folderLayouts();
    void failedZipKeepsPreviousArchives_data();
    void failedZipKeepsPreviousArchives();
    void reportedProblems_data();
    void reportedProblems();
    void runnerDeliversOnCallingThread();
};

// A skip at this point skips all tests of the class, so a machine without zip or unzip reports
// them as skipped and not as failed.
void TestBackup::initTestCase()
{
    if (Backup::defaultZipProgram().isEmpty())
        QSKIP("zip is not installed");
    m_unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (m_unzip.isEmpty())
        QSKIP("unzip is not installed");
}

void TestBackup::init()
{
    // The new directory exists before the assignment deletes the previous one, so two rows never
    // share a path.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Maps the count that was read to the archive to write and the count to store. From 0 to 11 both
// are the count plus one. At 12 the run writes archive 1 and stores 0, so the next run reads 0,
// writes archive 1 again and stores 1. Outside 0 to 12 the archive number is 0, which stands for
// no archive, and the count starts over at 0.
void TestBackup::rotation_data()
{
    QTest::addColumn<qint64>("countRead");
    QTest::addColumn<BackupRotation>("expected");

    QTest::newRow("first use") << qint64(0) << BackupRotation{1, 1};
    QTest::newRow("1") << qint64(1) << BackupRotation{2, 2};
    QTest::newRow("2") << qint64(2) << BackupRotation{3, 3};
    QTest::newRow("11 writes the twelfth") << qint64(11) << BackupRotation{12, 12};
    QTest::newRow("12 wraps to 1, storing 0") << qint64(12) << BackupRotation{1, 0};
    QTest::newRow("negative") << qint64(-1) << BackupRotation{0, 0};
    QTest::newRow("13") << qint64(13) << BackupRotation{0, 0};
    // The value is 4294967297, whose lower 32 bits are 1. Narrowed to an int before the range
    // check it would look like count 1 and give {2, 2}. The plus binds tighter than the outer <<,
    // so the sum fills one cell.
    QTest::newRow("beyond 32 bits, not cut to 1") << (qint64(1) << 32) + 1 << BackupRotation{0, 0};
}

void TestBackup::rotation()
{
    QFETCH(qint64, countRead);
    QFETCH(BackupRotation, expected);
    const BackupRotation actual = Backup::rotation(countRead);
    // Comparing the two fields one by one makes a failure show which number is off.
    QCOMPARE(actual.archiveNumber, expected.archiveNumber);
    QCOMPARE(actual.newCount, expected.newCount);
}

void TestBackup::firstRunWritesBothArchives()
{
    // Count 0 leads to archive 1 and a stored count of 1.
    const BackupRequest request = defaultRequest(0);
    const BackupResult result = Backup::run(request);

    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    QCOMPARE(stored(result), 1);
    const QString database = path(QStringLiteral("Backup/Kolvar_Backup_1.zip"));
    const QString documents = path(QStringLiteral("Backup/Kolvar_Backup_Dateien.zip"));
    QCOMPARE(result.databaseArchivePath, database);
    QCOMPARE(result.documentsArchivePath, documents);

    // Checks for the folder entry itself, a file at the top, a file two levels down and a document
    // whose name holds a blank, which must reach zip as one argument.
    const QStringList inDatabase = entries(database);
    QVERIFY2(inDatabase.contains(QLatin1String("Kolvar/")), qPrintable(inDatabase.join(u' ')));
    QVERIFY(inDatabase.contains(QLatin1String("Kolvar/Kolvar.kvdb4")));
    QVERIFY(inDatabase.contains(QLatin1String("Kolvar/Akten/2024/notiz.txt")));
    QVERIFY(inDatabase.contains(QLatin1String("Kolvar/Documents/Beleg 1.pdf")));
    QCOMPARE(extract(database, QStringLiteral("Kolvar/Kolvar.kvdb4")), QByteArray("database"));
    // The whole list is compared here, so an extra entry fails as well. The expected names are in
    // the sorted order entries() returns.
    QCOMPARE(entries(documents),
             QStringList({QStringLiteral("Documents/"), QStringLiteral("Documents/Beleg 1.pdf")}));

    QCOMPARE(leftovers(), QStringList());
    // A single run fills one numbered archive and leaves the next number alone.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Backup/Kolvar_Backup_2.zip"))));
    // The user's data, for the user's eyes only.
    for (const QString &archive : {database, documents})
        QCOMPARE(modeOf(archive), 0600);
}

// Archives an earlier version wrote readable to others are the user's alone after the next
// backup, the ones it does not replace too.
void TestBackup::olderArchivesBecomeTheUsersAlone()
{
    // Count 1 makes the run write archive 2, so archive 5 is one it has no reason to replace.
    const BackupRequest request = defaultRequest(1);
    writeFile(QStringLiteral("Backup/Kolvar_Backup_5.zip"), "older archive 5");
    const QString older = path(QStringLiteral("Backup/Kolvar_Backup_5.zip"));
    QVERIFY(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                             | QFile::ReadOther));
    // Proves that the archive really starts out readable to others; otherwise the 0600 found after
    // the run would say nothing.
    QCOMPARE(modeOf(older), 0644);
    const BackupResult result = Backup::run(request);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    QCOMPARE(modeOf(path(QStringLiteral("Backup/Kolvar_Backup_2.zip"))), 0600);
    QCOMPARE(modeOf(older), 0600);
    // Only the permissions may change; the content of an archive that is not due must stay as it
    // was.
    QCOMPARE(readFile(QStringLiteral("Backup/Kolvar_Backup_5.zip")), QByteArray("older archive 5"));
}

// A backup folder on a disk that fills up while zip writes: said as such, nothing half-written
// stays, the earlier archive neither.
void TestBackup::realFullDiskIsSaid()
{
    // The file system has to be mounted before anything is put into this folder, because a mount
    // hides what the folder held before.
    const QString mountPoint = path(QStringLiteral("Backup"));
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess mount;
    // A tmpfs of 64 KiB gives a disk that really runs full, so the message comes from the real zip
    // and not from a script.
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                          QStringLiteral("-o"), QStringLiteral("size=64k"),
                                          QStringLiteral("tmpfs"), mountPoint});
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit
        || mount.exitCode() != 0)
        QSKIP("no small file system can be mounted here (needs root)");
    // Runs on each way out of the function, failed checks included, because a mounted folder would
    // keep the temporary directory from being deleted. It is set up after the skip, so it runs
    // only if the mount worked. With -l the folder is detached even while something still uses it.
    const auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
    });
    BackupRequest request = defaultRequest(0);
    // Incompressible, larger than the disk.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    // bounded(256) gives 0 to 255. At 256 KiB the file is four times the size of the disk, and
    // random bytes do not shrink when packed.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char(QRandomGenerator::global()->bounded(256));
    writeFile(QStringLiteral("data/Kolvar/Documents/Scan.pdf"), noise);
    // Count 0 selects archive 1, so the earlier archive has the very name the failing run wants to
    // write.
    writeFile(QStringLiteral("Backup/Kolvar_Backup_1.zip"), "previous archive 1");

    const BackupResult result = Backup::run(request);

    QVERIFY(!result.succeeded());
    // The user must read that the disk is full, and the general text that quotes zip's error
    // number must not appear.
    QVERIFY2(result.errorText().contains(QStringLiteral("ist voll")), qPrintable(result.errorText()));
    QVERIFY2(!result.errorText().contains(QStringLiteral("zip meldet")), qPrintable(result.errorText()));
    QCOMPARE(readFile(QStringLiteral("Backup/Kolvar_Backup_1.zip")), QByteArray("previous archive 1"));
    QCOMPARE(leftovers(), QStringList());
}

// A link in the documents folder (left by an older copy, or made by hand) goes into the archive
// as a link: the content of the file it names, outside the folder, never does.
void TestBackup::linksAreStoredNotFollowed()
{
    const BackupRequest request = defaultRequest(0);
    // The link is created at the second path and points to the first. One link names a file and
    // the next a folder, since following a folder would pull in the whole tree below it.
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"),
                        path(QStringLiteral("data/Kolvar/Documents/passwd.pdf"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("data/Kolvar/Documents/Belege_1"))));
    QVERIFY(QFile::link(QStringLiteral("/etc"), path(QStringLiteral("data/Kolvar/Documents/Belege_1/etc"))));
    const BackupResult result = Backup::run(request);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));

    // Documents lies inside the data folder here, so the links have to be checked in both
    // archives, each with its own prefix.
    for (const QString &archive : {result.documentsArchivePath, result.databaseArchivePath}) {
        const QStringList names = entries(archive);
        const QString prefix = archive == result.documentsArchivePath ? QStringLiteral("Documents/")
                                                                     : QStringLiteral("Kolvar/Documents/");
        QVERIFY2(names.contains(prefix + QStringLiteral("passwd.pdf")), qPrintable(names.join(u' ')));
        QVERIFY(names.contains(prefix + QStringLiteral("Belege_1/etc")));
        // Had zip followed the folder link, names such as Belege_1/etc/hosts would be listed.
        for (const QString &name : names)
            QVERIFY2(!name.startsWith(prefix + QStringLiteral("Belege_1/etc/")), qPrintable(name));
        // A stored link holds its target as content, so the extracted text is the path itself and
        // not what the password file contains.
        QCOMPARE(extract(archive, prefix + QStringLiteral("passwd.pdf")), QByteArray("/etc/passwd"));
    }
}

void TestBackup::oldArchiveIsReplacedNotAddedTo()
{
    // The old archive 5 is made by a real run: count 3 writes archive 4, which is then renamed to
    // 5. The later run with count 4 has to replace it.
    BackupRequest request = defaultRequest(4);
    // A previous archive 5 and documents archive holding files deleted since: zip would keep
    // them if it added to the old archives.
    writeFile(QStringLiteral("data/Kolvar/alt.txt"), "old");
    writeFile(QStringLiteral("data/Kolvar/Documents/alt.pdf"), "old");
    request.backupCount = 3;
    QVERIFY(Backup::run(request).succeeded());
    QVERIFY(QFile::rename(path(QStringLiteral("Backup/Kolvar_Backup_4.zip")),
                          path(QStringLiteral("Backup/Kolvar_Backup_5.zip"))));
    // Makes sure the old archive really holds the file that is about to be deleted; without it the
    // check after the second run would pass for no reason.
    QVERIFY(entries(path(QStringLiteral("Backup/Kolvar_Backup_5.zip")))
                .contains(QLatin1String("Kolvar/alt.txt")));
    QVERIFY(QFile::remove(path(QStringLiteral("data/Kolvar/alt.txt"))));
    QVERIFY(QFile::remove(path(QStringLiteral("data/Kolvar/Documents/alt.pdf"))));
    writeFile(QStringLiteral("data/Kolvar/Kolvar.kvdb4"), "database, saved again");

    request.backupCount = 4;
    const BackupResult result = Backup::run(request);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    QCOMPARE(stored(result), 5);
    const QString archive = path(QStringLiteral("Backup/Kolvar_Backup_5.zip"));
    QCOMPARE(result.databaseArchivePath, archive);
    const QStringList inArchive = entries(archive);
    QVERIFY2(!inArchive.contains(QLatin1String("Kolvar/alt.txt")),
             qPrintable(inArchive.join(u' ')));
    QCOMPARE(extract(archive, QStringLiteral("Kolvar/Kolvar.kvdb4")),
             QByteArray("database, saved again"));
    // The documents archive has one fixed name, so the second run meets the one from the first
    // without any renaming.
    QVERIFY(!entries(path(QStringLiteral("Backup/Kolvar_Backup_Dateien.zip")))
                 .contains(QLatin1String("Documents/alt.pdf")));
    QCOMPARE(leftovers(), QStringList());
}

void TestBackup::folderLayouts_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("documentsFolder");
    QTest::addColumn<QString>("backupFolder");
    QTest::addColumn<QStringList>("databaseEntries");
    QTest::addColumn<QStringList>("documentsEntries");

    // Sorts the names as entries() does, so the rows can list them in a readable order and still
    // be compared as whole lists.
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList result;
        for (const char *name : names)
            result << QString::fromUtf8(name);
        result.sort();
        return result;
    };

    QTest::newRow("separate folders")
        << "Kolvar"
        << "Belege"
        << "Backup"
        << list({"Kolvar/", "Kolvar/Kolvar.kvdb4", "Kolvar/Akten/", "Kolvar/Akten/notiz.txt"})
        << list({"Belege/", "Belege/Beleg.pdf"});
    // A name with a leading dash would be taken for an option if it reached zip unprotected, yet
    // the entries must keep the name unchanged.
    QTest::newRow("data folder named like an option")
        << "-Kolvar"
        << "Belege"
        << "Backup"
        << list({"-Kolvar/", "-Kolvar/Kolvar.kvdb4", "-Kolvar/Akten/", "-Kolvar/Akten/notiz.txt"})
        << list({"Belege/", "Belege/Beleg.pdf"});
    // Kolvar/Akten/ is expected with its note but without a Backup/ entry: the backup folder is
    // left out while its parent and siblings stay.
    QTest::newRow("backup folder inside the data folder")
        << "Kolvar"
        << "Belege"
        << "Kolvar/Akten/Backup"
        << list({"Kolvar/", "Kolvar/Kolvar.kvdb4", "Kolvar/Akten/", "Kolvar/Akten/notiz.txt"})
        << list({"Belege/", "Belege/Beleg.pdf"});
    // zip treats *, ? and [ ] as wildcards when it matches names, so the backup folder has to be
    // excluded by its literal name. Read as a pattern, [2024] would match one single digit.
    QTest::newRow("backup folder inside, with wildcard characters")
        << "Kolvar [2024]*"
        << "Belege"
        << "Kolvar [2024]*/Akten/Sicherung?"
        << list({"Kolvar [2024]*/", "Kolvar [2024]*/Kolvar.kvdb4", "Kolvar [2024]*/Akten/",
                 "Kolvar [2024]*/Akten/notiz.txt"})
        << list({"Belege/", "Belege/Beleg.pdf"});
    // Here the backup folder lies below both source folders and must be missing from both
    // archives.
    QTest::newRow("backup folder inside the documents inside the data folder")
        << "Kolvar"
        << "Kolvar/Documents"
        << "Kolvar/Documents/Backup"
        << list({"Kolvar/", "Kolvar/Kolvar.kvdb4", "Kolvar/Akten/", "Kolvar/Akten/notiz.txt",
                 "Kolvar/Documents/", "Kolvar/Documents/Beleg.pdf"})
        << list({"Documents/", "Documents/Beleg.pdf"});
}

// Each archive holds its folder under the folder's own name and never the backups themselves.
void TestBackup::folderLayouts()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, documentsFolder);
    QFETCH(QString, backupFolder);
    QFETCH(QStringList, databaseEntries);
    QFETCH(QStringList, documentsEntries);

    writeFile(dataFolder + QStringLiteral("/Kolvar.kvdb4"), "database");
    writeFile(dataFolder + QStringLiteral("/Akten/notiz.txt"), "nested");
    writeFile(documentsFolder + QStringLiteral("/Beleg.pdf"), "receipt");
    QVERIFY(QDir().mkpath(path(backupFolder)));
    // An archive of an earlier run already lies in the backup folder.
    writeFile(backupFolder + QStringLiteral("/Kolvar_Backup_1.zip"), "earlier archive");

    BackupRequest request;
    request.backupFolder = path(backupFolder);
    request.dataFolder = path(dataFolder);
    request.documentsFolder = path(documentsFolder);
    // Count 1 writes archive 2, so the planted archive 1 stays in the backup folder and would show
    // up in the lists if that folder were archived.
    request.backupCount = 1;
    const BackupResult result = Backup::run(request);

    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    QCOMPARE(entries(path(backupFolder + QStringLiteral("/Kolvar_Backup_2.zip"))), databaseEntries);
    QCOMPARE(entries(path(backupFolder + QStringLiteral("/Kolvar_Backup_Dateien.zip"))),
             documentsEntries);
}

// Each script plays one way for zip to fail, with the part of the message expected for it. Scripts
// that leave a partial archive write to "$3", so they depend on the position of the archive path
// among zip's arguments. The row about zip's own words prints its reason only if LC_ALL is empty
// and LC_MESSAGES is C; otherwise it would end with a bare exit 14 and miss the expected text.
void TestBackup::failedZipKeepsPreviousArchives_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no zip program at all
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("no zip program") << QByteArray() << "„zip“ wurde nicht gefunden";
    QTest::newRow("disk full after a partial write")
        << QByteArray(
               "printf 'PK partial' > \"$3\"\necho 'zip I/O error: No space left on device'\n"
               "exit 14")
        << "ist voll";
    // The reason stands in the first line and the second speaks of the temporary file only, so
    // reading just the last line would lose it.
    QTest::newRow("disk full in the temporary file")
        << QByteArray("echo 'zip I/O error: No space left on device'\n"
                      "echo 'zip error: Temporary file failure (zi0abc)'\nexit 5")
        << "ist voll";
    // $$ is the script's own process number, so it ends by a signal and without an exit code. The
    // reason printed before must still win over the report of a crash.
    QTest::newRow("disk full, then zip aborts")
        << QByteArray("echo 'zip I/O error: No space left on device'\nkill -ABRT $$")
        << "ist voll";
    QTest::newRow("quota exceeded")
        << QByteArray("echo 'zip I/O error: Disk quota exceeded'\nexit 14") << "ist voll";
    // With no output there is just the exit code to go by, so the message gives the number and
    // asks about free space instead of claiming a full disk.
    QTest::newRow("temporary file failure without a reason")
        << QByteArray("exit 5") << "Zwischendatei des Archivs konnte nicht geschrieben werden "
                                   "(zip meldet Fehler 5). Ist auf dem Datenträger für die "
                                   "Backups genug Platz frei?";
    QTest::newRow("write failure without a reason") << QByteArray("exit 14") << "genug Platz";
    // zip speaks the C library's words whatever the user's language, so they can be read.
    QTest::newRow("disk full said in zip's own words")
        << QByteArray("[ -z \"$LC_ALL\" ] && [ \"$LC_MESSAGES\" = C ] && "
                      "echo 'zip I/O error: No space left on device'\nexit 14")
        << "ist voll";
    // Exit code 18 has to count as a failure even though something was written as the archive.
    QTest::newRow("unreadable file")
        << QByteArray("printf 'PK partial' > \"$3\"\nexit 18") << "Fehler 18";
    QTest::newRow("zip killed") << QByteArray("printf 'PK partial' > \"$3\"\nkill -9 $$")
                                << "abgestürzt";
    // exec puts sleep in the place of the shell, so ending the process ends sleep itself. As a
    // child it could live on and hold the output open.
    QTest::newRow("zip hangs") << QByteArray("exec sleep 30") << "abgebrochen";
}

void TestBackup::failedZipKeepsPreviousArchives()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, errorPart);

    BackupRequest request = defaultRequest(4);
    // Count 4 makes archive 5 due, so both planted files have exactly the names a successful run
    // would replace.
    writeFile(QStringLiteral("Backup/Kolvar_Backup_5.zip"), "previous archive 5");
    writeFile(QStringLiteral("Backup/Kolvar_Backup_Dateien.zip"), "previous documents");
    // bin/none is never created, so the row with the empty script tests a path at which no program
    // exists.
    request.zipProgram = script.isEmpty() ? path(QStringLiteral("bin/none")) : fakeZip(script);
    if (errorPart == QLatin1String("abgebrochen"))
        request.timeout = 300ms; // the other fakes must not run into it on a busy machine

    const BackupResult result = Backup::run(request);

    QVERIFY(!result.succeeded());
    QVERIFY2(result.errorText().contains(errorPart), qPrintable(result.errorText()));
    // The count must not move on after a failure, so that the next run aims at archive 5 again.
    QCOMPARE(stored(result), -1);
    QCOMPARE(result.databaseArchivePath, QString());
    QCOMPARE(result.documentsArchivePath, QString());
    QCOMPARE(readFile(QStringLiteral("Backup/Kolvar_Backup_5.zip")),
             QByteArray("previous archive 5"));
    QCOMPARE(readFile(QStringLiteral("Backup/Kolvar_Backup_Dateien.zip")),
             QByteArray("previous documents"));
    QCOMPARE(leftovers(), QStringList());
}

// The first column is a label that reportedProblems() turns into a change of the request; a text
// it does not know, such as "none", changes nothing, so a new label needs a branch there. A failed
// database archive keeps the stored count, since its number has not been used.
void TestBackup::reportedProblems_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("countRead");
    QTest::addColumn<qint64>("countStored"); // -1: keep the stored count
    QTest::addColumn<bool>("databaseArchive");
    QTest::addColumn<bool>("documentsArchive");
    QTest::addColumn<QString>("errorPart"); // empty: no error

    // A failed documents archive does not hold back the rotation: the database archive is good.
    QTest::newRow("no documents folder set") << "documents setting empty" << qint64(0) << qint64(1)
                                             << true << false << "kein Ordner für die Dokumente";
    // Count 12 also shows that the wrap to 0 is stored although the documents archive fails.
    QTest::newRow("documents folder gone") << "documents folder missing" << qint64(12) << qint64(0)
                                           << true << false << "nicht vorhanden";
    QTest::newRow("data folder gone")
        << "data folder missing" << qint64(2) << qint64(-1) << false << true << "Kolvar Datenbank";
    // Neither archive can be written, yet just one error is expected, not one for each archive.
    QTest::newRow("backup folder gone") << "backup folder missing" << qint64(2) << qint64(-1)
                                        << false << false << "Pfad für das Backup";
    QTest::newRow("backup folder is the data folder")
        << "backup is data" << qint64(2) << qint64(-1) << false << true
        << "nicht identisch mit dem für die Datenbank";
    QTest::newRow("backup folder is the documents folder")
        << "backup is documents" << qint64(0) << qint64(1) << true << false
        << "nicht identisch mit dem für die Backups";
    // Count 40 gives no database archive and stores 0, without an error, so the next run starts
    // again with archive 1. The documents archive does not depend on the count and is still
    // written.
    QTest::newRow("count out of range resets without a database archive")
        << "none" << qint64(40) << qint64(0) << false << true << "";
}

void TestBackup::reportedProblems()
{
    QFETCH(QString, change);
    QFETCH(qint64, countRead);
    QFETCH(qint64, countStored);
    QFETCH(bool, databaseArchive);
    QFETCH(bool, documentsArchive);
    QFETCH(QString, errorPart);

    BackupRequest request = defaultRequest(countRead);
    // The documents live outside the data folder here, so they can outlive it.
    writeFile(QStringLiteral("Belege/Beleg.pdf"), "receipt");
    request.documentsFolder = path(QStringLiteral("Belege"));
    // Turns the row's label into one change of the request. The path data/Kolvar/../Kolvar/ names
    // the data folder in a roundabout way, so comparing the two paths as plain text would not
    // notice that they are the same.
    if (change == QLatin1String("documents setting empty"))
        request.documentsFolder.clear();
    else if (change == QLatin1String("documents folder missing"))
        request.documentsFolder = path(QStringLiteral("Weg"));
    else if (change == QLatin1String("data folder missing"))
        request.dataFolder = path(QStringLiteral("Weg"));
    else if (change == QLatin1String("backup folder missing"))
        request.backupFolder = path(QStringLiteral("Weg/"));
    else if (change == QLatin1String("backup is data"))
        request.backupFolder = path(QStringLiteral("data/Kolvar/../Kolvar/"));
    else if (change == QLatin1String("backup is documents"))
        request.backupFolder = request.documentsFolder;

    const BackupResult result = Backup::run(request);

    if (errorPart.isEmpty()) {
        QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    } else {
        // One cause must give one message, whichever archives it affects.
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errorText().contains(errorPart), qPrintable(result.errorText()));
    }
    QCOMPARE(stored(result), countStored);
    QCOMPARE(!result.databaseArchivePath.isEmpty(), databaseArchive);
    QCOMPARE(!result.documentsArchivePath.isEmpty(), documentsArchive);
    // Looks at the disk as well as at the result, so a file that was written but not reported is
    // found. The pattern also matches the documents archive, which is taken out to leave the
    // numbered ones. A missing folder gives an empty list.
    QStringList archives =
        QDir(request.backupFolder).entryList({QStringLiteral("Kolvar_Backup_*.zip")}, QDir::Files);
    archives.removeOne(QStringLiteral("Kolvar_Backup_Dateien.zip"));
    QCOMPARE(archives.size(), databaseArchive ? 1 : 0);
    QCOMPARE(QFileInfo::exists(request.backupFolder + QStringLiteral("/Kolvar_Backup_Dateien.zip")),
             documentsArchive);
}

void TestBackup::runnerDeliversOnCallingThread()
{
    BackupRequest request = defaultRequest(0);
    // zip waits for the gate, so the run is still going on when start() has returned.
    const QString gate = path(QStringLiteral("gate"));
    // The script looks for the gate file every 0.05 seconds and gives up after 200 tries, about 10
    // seconds, so a test that failed early does not leave it waiting forever. It then becomes the
    // real zip with all its arguments unchanged. The paths stand in single quotes and must not
    // contain one.
    request.zipProgram = fakeZip("i=0\nwhile [ ! -e '" + QFile::encodeName(gate) +
                                 "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                 "exec '" +
                                 QFile::encodeName(Backup::defaultZipProgram()) + "' \"$@\"");

    BackupRunner runner;
    QThread *deliveredOn = nullptr;
    connect(&runner, &BackupRunner::finished, this,
            [&deliveredOn] { deliveredOn = QThread::currentThread(); });
    // The spy has to exist before start(), or it could miss the signal.
    QSignalSpy spy(&runner, &BackupRunner::finished);

    QVERIFY(runner.start(request));
    QVERIFY(runner.isRunning());
    // This holds because the gate is still closed; with the plain zip the run might already be
    // over.
    QVERIFY(!runner.future().isFinished());
    QVERIFY(!runner.start(request)); // one run at a time
    // Opens the gate. It must come after the checks above, which need a run in progress.
    writeFile(QStringLiteral("gate"), "");

    // wait() runs the event loop, which the runner needs to hand its result over to this thread.
    QVERIFY(spy.wait(30000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(deliveredOn, QThread::currentThread());
    QVERIFY(!runner.isRunning());
    // The spy keeps the signal's arguments as QVariants: the first index picks the emission, the
    // second the argument.
    const auto result = spy.at(0).at(0).value<BackupResult>();
    QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
    QCOMPARE(stored(result), 1);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Backup/Kolvar_Backup_1.zip"))));
}

// Creates a QCoreApplication, which gives the event loop the runner test needs without asking for
// a display.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
