/*
 * Writes files by three ways (a block of bytes, a streaming callback and a copy of another file)
 * and checks that a target ends up either complete or exactly as it was. The data rows choose the
 * way, and writeBy() turns it into the matching call, so each promise is tested on several ways.
 * After a write the tests look at the content, the access rights and the folder's file list, where
 * a leftover temporary file would show. The full disk is a real mounted file system, filled just
 * before the write.
 */
#include "platform/checkedwrite.h"
#include "platform/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

enum class Way { Bytes, Writer, Copy };

// A file that cannot be opened yields a marker and not an empty array; otherwise a missing file
// would pass for the correctly written empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Sets up files with plain QFile calls, independent of the code under test. It truncates in place,
// so an existing file keeps its rights. A failed check here marks the test as failed but returns
// only from this helper.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives the nine permission bits, or -1 if the file cannot be examined, which equals no expected
// value. stat() follows links, so a link reports the rights of its target.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Byte i is 'a' + i % 26, so byte 27 is 'b'. A lost or shifted piece then usually shows in a
// comparison, which a constant fill would reveal only by its length.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// The one write by each way; `source` is where the copy reads from.
Result<void> writeBy(Way way, const QString &path, const QByteArray &bytes, const QString &source,
                     CheckedWrite::Mode mode = CheckedWrite::Mode::Umask)
{
    switch (way) {
    case Way::Bytes:
        return CheckedWrite::write(path, bytes, mode);
    case Way::Writer:
        // In pieces, as the archive and export writers stream.
        return CheckedWrite::write(
            path,
            [&bytes](QIODevice &device) {
                // 300 bytes go out in three pieces, and mid() shortens the last one where fewer
                // than 100 are left. With no bytes the loop never runs and the write still counts
                // as a success.
                for (qsizetype at = 0; at < bytes.size(); at += 100) {
                    const QByteArray piece = bytes.mid(at, 100);
                    // A short write ends the stream; returning false tells the caller that the
                    // content is incomplete.
                    if (device.write(piece) != piece.size())
                        return false;
                }
                return true;
            },
            mode);
    case Way::Copy:
        return CheckedWrite::copy(source, path, mode);
    }
    return Result<void>::failure(QStringLiteral("?"));
}

// Hidden and system files are included so that a leftover temporary file shows up even under a
// dotted name. Folders are left out, and so is the filler of FullDisk, which the test itself put
// there. The names come sorted, so they can be compared with a fixed list.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestCheckedWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesWhole_data();
    void writesWhole();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void failuresSayWhy();
    void stoppedWriterLeavesTheOldFile();
    void rights_data();
    void rights();
    void keptCopyIsNeverReplaced();
    void linkIsWrittenThrough();
};

void TestCheckedWrite::writesWhole_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("bytes, new") << Way::Bytes << 300 << false;
    QTest::newRow("bytes, replacing") << Way::Bytes << 300 << true;
    QTest::newRow("writer, large, replacing") << Way::Writer << 3 << true;
    QTest::newRow("copy, large, new") << Way::Copy << 3 << false;
    // Here the old content is longer than the new: nothing of it may remain behind the end of an
    // empty file.
    QTest::newRow("empty, replacing") << Way::Bytes << 0 << true;
}

void TestCheckedWrite::writesWhole()
{
    QFETCH(Way, way);
    QFETCH(int, size);
    QFETCH(bool, replaces);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Konten.csv"));
    const QString source = dir.filePath(QStringLiteral("Quelle"));
    // 3 stands for three million bytes: more than one chunk of a copy.
    const QByteArray bytes = pattern(size == 3 ? 3'000'000 : size);
    writeRaw(source, bytes);
    if (replaces)
        writeRaw(target, "the older file, longer than the new one might be");

    const Result<void> written = writeBy(way, target, bytes, source);

    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(readAll(target), bytes);
    // Besides the target only the source may be left, so any temporary file must be gone after a
    // success as well.
    QCOMPARE(namesIn(dir.path()), QStringList({QStringLiteral("Konten.csv"), QStringLiteral("Quelle")}));
}

void TestCheckedWrite::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("oldFile");
    // A few hundred bytes stay in the device's buffer until the flush; more fail while written.
    for (const auto &[name, way] : {std::pair("bytes", Way::Bytes), std::pair("writer", Way::Writer),
                                    std::pair("copy", Way::Copy)}) {
        QTest::addRow("%s, small, over an old file", name) << way << 300 << true;
        QTest::addRow("%s, large, over an old file", name) << way << 200'000 << true;
        QTest::addRow("%s, small, new", name) << way << 300 << false;
    }
}

void TestCheckedWrite::fullDiskKeepsTheOldFile()
{
    QFETCH(Way, way);
    QFETCH(int, size);
    QFETCH(bool, oldFile);
    QTemporaryDir dir;
    // The source lies outside the small file system, so reading it works and only writing the
    // target can fail.
    const QString source = dir.filePath(QStringLiteral("Quelle"));
    const QByteArray bytes = pattern(size);
    writeRaw(source, bytes);
    const QString folder = dir.filePath(QStringLiteral("voll"));
    // Declared after the temporary folder and so destroyed before it: the file system is unmounted
    // before the folder around it is deleted.
    FullDisk disk(folder);
    if (!disk.mounted())
        QSKIP(FullDisk::skipReason());
    const QString target = folder + QStringLiteral("/Konten.csv");
    const QByteArray old("the older file");
    // The old file has to be written before the disk is filled, as there would be no room for it
    // afterwards.
    if (oldFile)
        writeRaw(target, old);
    QVERIFY(disk.fill());

    const Result<void> written = writeBy(way, target, bytes, source);

    QVERIFY(!written.ok());
    QCOMPARE(written.error, QStringLiteral("Der Datenträger ist voll."));
    if (oldFile) {
        QCOMPARE(readAll(target), old);
        // The old content alone is not enough: a half-written temporary file would go on taking up
        // room on a full disk.
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("Konten.csv")});
    } else {
        QCOMPARE(namesIn(folder), QStringList());
    }
}

void TestCheckedWrite::failuresSayWhy()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("weg/Konten.csv"));
    QCOMPARE(CheckedWrite::write(missing, "x").error,
             QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.").arg(dir.filePath(QStringLiteral("weg"))));
    // A file where the folder should be.
    writeRaw(dir.filePath(QStringLiteral("datei")), "x");
    QCOMPARE(CheckedWrite::write(dir.filePath(QStringLiteral("datei/Konten.csv")), "x").error,
             QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.").arg(dir.filePath(QStringLiteral("datei"))));
    const QString folder = dir.filePath(QStringLiteral("Ordner.csv"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(CheckedWrite::write(folder, "x").error,
             QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(folder));
    // The refused write must not have replaced or removed the folder that has the target's name.
    QVERIFY(QFileInfo(folder).isDir());
    const Result<void> unreadable =
        CheckedWrite::copy(dir.filePath(QStringLiteral("fehlt")), dir.filePath(QStringLiteral("Kopie")));
    QCOMPARE(unreadable.error,
             QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(dir.filePath(QStringLiteral("fehlt"))));
    // The failed copy left no "Kopie" behind. The folder "Ordner.csv" still exists, but namesIn()
    // lists files only.
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("datei")});
}

void TestCheckedWrite::stoppedWriterLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Bericht.pdf"));
    writeRaw(target, "old");
    const Result<void> written = CheckedWrite::write(target, [](QIODevice &device) {
        // Some bytes are written before the callback gives up, so there is partial content that
        // must not reach the target.
        device.write("half of it");
        return false;
    });
    QVERIFY(!written.ok());
    QVERIFY(!written.error.isEmpty());
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("Bericht.pdf")});
}

void TestCheckedWrite::rights_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // -1: no file yet
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<int>("expected");
    QTest::newRow("own, new") << 022 << -1 << true << 0600;
    QTest::newRow("own, older one readable to all") << 022 << 0644 << true << 0600;
    QTest::newRow("own, older one writable by the group") << 002 << 0664 << true << 0600;
    QTest::newRow("panel, new") << 022 << -1 << false << 0644;
    // A new file gets 0666 less the umask: 0666 without 027 leaves 0640, as 022 leaves 0644 in the
    // row above.
    QTest::newRow("panel, new, strict umask") << 027 << -1 << false << 0640;
    // 0604 is not what a new file would get under this umask (0644), so the row can tell kept
    // rights from fresh ones.
    QTest::newRow("panel, existing keeps its rights") << 022 << 0604 << false << 0604;
}

void TestCheckedWrite::rights()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(bool, ownerOnly);
    QFETCH(int, expected);
    const mode_t before = ::umask(mode_t(umask));
    // The umask belongs to the whole process. The guard puts it back even when a failed check
    // leaves the test early, so later tests are not affected.
    const auto restore = qScopeGuard([before] { ::umask(before); });
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Abrechnung.pdf"));
    if (existing >= 0) {
        writeRaw(target, "old");
        // Set explicitly because writeRaw() is itself subject to the umask: under 022 it could
        // never create a file with group write permission.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existing)) == 0);
    }
    const auto mode = ownerOnly ? CheckedWrite::Mode::OwnerOnly : CheckedWrite::Mode::Umask;
    // The target is also passed as the source, so the second round copies the file onto itself. In
    // the rows without an old file that round therefore meets an existing one, and the rights must
    // still come out the same.
    for (Way way : {Way::Bytes, Way::Copy}) {
        const Result<void> written = writeBy(way, target, "%PDF", target, mode);
        QVERIFY2(written.ok(), qPrintable(written.error));
        QCOMPARE(modeOf(target), expected);
    }
}

// The first copy stays for good; an older one readable to others is restricted.
void TestCheckedWrite::keptCopyIsNeverReplaced()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Kolvar.kvdb4"));
    const QString copy = dir.filePath(QStringLiteral("Kolvar_pre_2015_Backup.kvdb4"));
    writeRaw(source, "first database");
    // The source is readable to all, so the 0600 checked on the copy must come from the mode and
    // not from the source's rights.
    QVERIFY(::chmod(QFile::encodeName(source).constData(), 0644) == 0);
    QVERIFY(CheckedWrite::copy(source, copy, CheckedWrite::Mode::OwnerOnly,
                               CheckedWrite::Existing::Keep)
                .ok());
    QCOMPARE(readAll(copy), QByteArray("first database"));
    QCOMPARE(modeOf(copy), 0600);

    writeRaw(source, "later database");
    // The copy is opened up again to show that keeping it still tightens its rights: the content
    // stays "first database" while the mode returns to 0600.
    QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0644) == 0);
    QVERIFY(CheckedWrite::copy(source, copy, CheckedWrite::Mode::OwnerOnly,
                               CheckedWrite::Existing::Keep)
                .ok());
    QCOMPARE(readAll(copy), QByteArray("first database"));
    QCOMPARE(modeOf(copy), 0600);
    // Kept also when the source has gone meanwhile.
    QVERIFY(QFile::remove(source));
    // An existing copy is enough for success here, although the same call without one would have
    // nothing to read.
    QVERIFY(CheckedWrite::copy(source, copy, CheckedWrite::Mode::OwnerOnly,
                               CheckedWrite::Existing::Keep)
                .ok());
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("Kolvar_pre_2015_Backup.kvdb4")});
}

// A settings file kept as a link elsewhere (a dotfiles folder) stays a link.
void TestCheckedWrite::linkIsWrittenThrough()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("dotfiles/Kolvar.conf"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dotfiles"))));
    writeRaw(real, "{}");
    const QString link = dir.filePath(QStringLiteral("Kolvar.conf"));
    QVERIFY(QFile::link(real, link));
    QVERIFY(CheckedWrite::write(link, "{\"a\":1}", CheckedWrite::Mode::OwnerOnly).ok());
    // Replacing the link by a regular file would leave the real file at "{}". The new content and
    // the owner-only rights must both arrive at the link's target.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("{\"a\":1}"));
    QCOMPARE(modeOf(real), 0600);
}

QTEST_GUILESS_MAIN(TestCheckedWrite)
#include "tst_checkedwrite.moc"
