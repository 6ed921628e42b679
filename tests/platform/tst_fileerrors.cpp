/*
 * Checks that system error codes become German sentences naming the file or folder concerned. The
 * table test passes codes in directly, with a real temporary folder behind the path; the last two
 * tests cause a real failure on a QFile and let FileErrors::reason find the cause from the file
 * object.
 */
#include "platform/fileerrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class TestFileErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasonsAreGerman_data();
    void reasonsAreGerman();
    void fullDiskOnRealWrite();
    void missingFolderOnRealOpen();
};

void TestFileErrors::reasonsAreGerman_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reading");

    // In the expected texts %1 stands for the folder and %2 for the full path; reasonsAreGerman
    // fills them in, since the temporary folder's name is known only there.
    QTest::newRow("folder gone") << ENOENT << false << QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.") << false;
    QTest::newRow("file gone") << ENOENT << true << QStringLiteral("Die Datei „%2“ gibt es nicht.") << false;
    QTest::newRow("no permission") << EACCES << true << QStringLiteral("Keine Schreibberechtigung für „%2“.") << false;
    QTest::newRow("disk full") << ENOSPC << true << QStringLiteral("Der Datenträger ist voll.") << false;
    QTest::newRow("read-only") << EROFS << true << QStringLiteral("Der Datenträger von „%2“ ist schreibgeschützt.") << false;
    // EXDEV stands for codes without a sentence of their own: the text then carries the bare
    // number.
    QTest::newRow("other") << EXDEV << true << QStringLiteral("Systemfehler %1").arg(EXDEV) << false;
    QTest::newRow("no permission to read") << EACCES << true << QStringLiteral("Keine Leseberechtigung für „%2“.") << true;
    QTest::newRow("full disk while reading") << ENOSPC << true << QStringLiteral("Der Datenträger ist voll.") << true;
}

void TestFileErrors::reasonsAreGerman()
{
    QFETCH(int, error);
    QFETCH(bool, folderExists);
    QFETCH(QString, expected);
    QFETCH(bool, reading);

    QTemporaryDir dir;
    // The folder "weg" is not created. ENOENT alone does not tell a missing folder from a missing
    // file, so the answer has to depend on what is on the disk.
    const QString folder = folderExists ? dir.path() : dir.path() + QStringLiteral("/weg");
    const QString path = folder + QStringLiteral("/Kolvar.kvdb");
    QString want = expected;
    // arg() fills the lowest marker present, so on a text with only %2 it would put the folder
    // where the path belongs.
    if (want.contains(QStringLiteral("%1")) && error != EXDEV)
        want = want.arg(folder);
    want.replace(QStringLiteral("%2"), path);
    QCOMPARE(FileErrors::reason(error, path,
                                reading ? FileErrors::Access::Read : FileErrors::Access::Write),
             want);
}

void TestFileErrors::fullDiskOnRealWrite()
{
    // Each write to this Linux device fails with "disk full". Unbuffered matters: otherwise QFile
    // would take the 4096 bytes into its own buffer and write() would report success.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    errno = 0;
    const QByteArray block(4096, 'x');
    QVERIFY(full.write(block) < 0);
    QCOMPARE(FileErrors::reason(full), QStringLiteral("Der Datenträger ist voll."));
}

void TestFileErrors::missingFolderOnRealOpen()
{
    QTemporaryDir dir;
    // Opening for writing creates a missing file but not a missing folder, so this open fails.
    QFile file(dir.path() + QStringLiteral("/fehlt/Abrechnung.csv"));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    const QString reason = FileErrors::reason(file);
    QVERIFY2(reason.startsWith(QStringLiteral("Der Ordner „")), qPrintable(reason));
    QVERIFY(!reason.contains(QStringLiteral("No such")));
}

QTEST_GUILESS_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
