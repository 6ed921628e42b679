/*
 * Tests the file side of the package without its controller: planning the attachments, writing the
 * index and the year's reports, and copying. planAttachments() takes a year and the folders that
 * files may come from, and sorts the paths into copies, skipped and outside, next to one index
 * name per entry. The copies then go to copyAttachments(), which reports through a QPromise, while
 * indexLines() turns the same plan into "Belege.csv". The tests work on real files in temporary
 * folders, with years and entries built by the journal fixture helpers.
 */
#include "../journal/journaltesthelpers.h"
#include "app/processend.h"
#include "model/file.h"
#include "package/packagefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

namespace {

// Creates missing parent folders first, as opening a file for writing does not. The path comes
// back so that a call can stand inside an expression.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// For the file lists of a year or a period. An entry carries its path itself, see attached().
FilePtr attachment(const QString &path)
{
    auto file = std::make_shared<File>();
    file->setValue(FileKey::filePath, Value::text(path));
    return file;
}

// Changes the entry it is given and returns the same pointer, so it can wrap entry() inside a list
// of entries.
ItemPtr attached(ItemPtr item, const QString &path)
{
    item->setValue(ItemKey::filePath, Value::text(path));
    return item;
}

// A file that cannot be opened reads as empty, so callers compare contents and do not merely check
// for an empty result.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPackageFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyRule();
    void onlyFilesInsideTheDocumentsFolder_data();
    void onlyFilesInsideTheDocumentsFolder();
    void indexAndYearFiles();
    void copyStopsAfterTheCurrentFileOnCancel();
};

// Which attachments are copied under which name, and what the index names.
void TestPackageFiles::copyRule()
{
    QTemporaryDir dir;
    // Two different files with the same name: the second one planned must get a new name, or it
    // would collide with the first in the common target folder.
    const QString first = writeFile(dir.filePath("a/Rechnung.pdf"), "first");
    const QString second = writeFile(dir.filePath("b/Rechnung.pdf"), "second");
    const QString yearFile = writeFile(dir.filePath("Jahr.pdf"), "year");
    const QString periodFile = writeFile(dir.filePath("Zeitraum.pdf"), "period");
    const QString missing = dir.filePath("weg.pdf");
    // A folder named like a document. It exists but is no file, and the plan is expected to list
    // it under outside, not under skipped.
    QDir().mkpath(dir.filePath("Ordner.pdf"));

    // "Drei" uses the file of "Eins" again, and "Kurz" has the earliest date although it stands
    // fourth, so both reuse and sorting show in the result.
    auto january = period("Januar",
                          {attached(entry("Eins", day(2015, 1, 3), -10), first),
                           attached(entry("Zwei", day(2015, 1, 4), -10), second),
                           attached(entry("Drei", day(2015, 1, 5), -10), first),
                           attached(entry("Kurz", day(2015, 1, 1), -10), "/a"),
                           attached(entry("Fehlt", day(2015, 1, 6), -10), missing),
                           attached(entry("Ordner", day(2015, 1, 7), -10), dir.filePath("Ordner.pdf")),
                           entry("Ohne", day(2015, 1, 8), -10)});
    january->setFiles(makeList<File>({attachment(periodFile)}));
    auto y = year("2015", {january});
    y->setFiles(makeList<File>({attachment(yearFile)}));

    const PackageFiles::AttachmentPlan plan = PackageFiles::planAttachments(*y, {dir.path()});
    // The year's files come first, then the period's, then those of the entries by date. The file
    // shared by "Eins" and "Drei" is copied once, and both entries get its name in the index.
    const QList<PackageFiles::CopyPair> expected{{yearFile, "Jahr.pdf"},
                                                 {periodFile, "Zeitraum.pdf"},
                                                 {first, "Rechnung.pdf"},
                                                 {second, "Rechnung (2).pdf"}};
    // entryNames stays in step with the entries, seven names for seven entries: one without a path
    // adds an empty name, and a path that is not copied still gives its file name.
    QCOMPARE(plan.copies, expected);
    // By date: Kurz, Eins, Zwei, Drei, Fehlt, Ordner, Ohne. Year and period files have no line.
    QCOMPARE(plan.entryNames,
             QStringList({"a", "Rechnung.pdf", "Rechnung (2).pdf", "Rechnung.pdf", "weg.pdf",
                          "Ordner.pdf", ""}));
    QCOMPARE(plan.skipped, QStringList({"/a", missing}));
    QCOMPARE(plan.outside, QStringList({dir.filePath("Ordner.pdf")}));
}

void TestPackageFiles::onlyFilesInsideTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("stored"); // "%d" is the documents folder, "%o" the folder beside it
    QTest::addColumn<bool>("copied");
    QTest::newRow("inside") << "%d/Beleg.pdf" << true;
    QTest::newRow("inside a subfolder") << "%d/Belege_1/innen.pdf" << true;
    QTest::newRow("outside") << "%o/geheim.txt" << false;
    QTest::newRow("absolute system file") << "/etc/passwd" << false;
    QTest::newRow("dot dot") << "%d/../Aussen/geheim.txt" << false;
    // Refused even though it ends at the very file of the "inside" row: a path that climbs out
    // with ".." is not accepted for coming back.
    QTest::newRow("dot dot back inside") << "%d/../Dokumente/Beleg.pdf" << false;
    QTest::newRow("link into etc") << "%d/passwd.pdf" << false;
    // Link and target both lie in the documents folder, and the path is refused all the same.
    QTest::newRow("link inside the documents folder") << "%d/verweis.pdf" << false;
    QTest::newRow("folder link") << "%d/Belege_2/innen.pdf" << false;
    QTest::newRow("relative") << "Dokumente/Beleg.pdf" << false;
    // A device that never runs out of bytes, so a copy of it would not end.
    QTest::newRow("device") << "/dev/zero" << false;
    QTest::newRow("folder") << "%d/Belege_1" << false;
}

// A path from data (an imported archive's entry) is copied only when it resolves to a file inside
// the documents folder; every other one is named as lying outside, and its file is never read.
void TestPackageFiles::onlyFilesInsideTheDocumentsFolder()
{
    QFETCH(QString, stored);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString documents = dir.filePath("Dokumente");
    const QString other = dir.filePath("Aussen");
    writeFile(documents + "/Beleg.pdf", "inside");
    writeFile(documents + "/Belege_1/innen.pdf", "inner");
    writeFile(other + "/geheim.txt", "secret");
    // Makes "Belege_2/innen.pdf" a path to an existing file, so that row is refused because of the
    // folder link and not because nothing is there.
    writeFile(other + "/innen.pdf", "secret");
    QVERIFY(QFile::link("/etc/passwd", documents + "/passwd.pdf"));
    // QFile::link() takes the target first and the name of the new link second.
    QVERIFY(QFile::link(documents + "/Beleg.pdf", documents + "/verweis.pdf"));
    QVERIFY(QFile::link(other, documents + "/Belege_2"));
    // The table cannot know the temporary folder, which is created per row, so the placeholders
    // are filled in here.
    stored.replace("%d", documents).replace("%o", other);

    auto y = year("2015", {period("Januar", {attached(entry("Eins", day(2015, 1, 3), -10), stored)})});
    const QDir previous = QDir::current();
    QDir::setCurrent(dir.path()); // so that the relative path would name a file
    const PackageFiles::AttachmentPlan plan = PackageFiles::planAttachments(*y, {documents});
    // Restored right after planning, because the temporary folder disappears at the end of this
    // row and must not stay the working directory.
    QDir::setCurrent(previous.path());
    QCOMPARE(plan.copies.size(), copied ? 1 : 0);
    // The path is reported as it was stored, with ".." and links unresolved, so that it can be
    // recognised in the entry.
    QCOMPARE(plan.outside, copied ? QStringList() : QStringList{stored});
    QVERIFY(plan.skipped.isEmpty());
    if (!copied)
        return;
    QVERIFY(plan.copies.first().source.startsWith(documents + "/"));
    QTemporaryDir target;
    QPromise<PackageFiles::CopyOutcome> promise;
    promise.start();
    PackageFiles::copyAttachments(promise, plan.copies, target.path());
    // result() needs only a stored result, not a finished promise, and copyAttachments() has
    // already returned here.
    QCOMPARE(promise.future().result().copied, 1);
    // Matches "inside" and "inner", the contents of the two files that may be copied, but not
    // "secret".
    QVERIFY(readAll(target.filePath(plan.copies.first().copyName)).startsWith("in"));
}

// "Belege.csv" and the year's texts: Mac OS Roman with "ä" as 0x8A, ";" made harmless, lines
// ending ";\r\n"; the XML in UTF-8; the workbook's sheet named by the year.
void TestPackageFiles::indexAndYearFiles()
{
    QTemporaryDir dir;
    auto paid = entry(QString::fromUtf8("Bücher, Papier"), day(2015, 2, 1), -119, 19);
    paid->setValue(ItemKey::misc1, Value::text(QString::fromUtf8("Bä-1")));
    paid->setValue(ItemKey::number, Value::text("7;8"));
    paid->setValue(ItemKey::group, Value::text(QString::fromUtf8("Gebäude")));
    auto open = unpaid(entry("Honorar", day(2015, 1, 15), 500));
    // February stands before January on purpose: the index follows the order of the periods, and
    // dates sort only within a period.
    auto y = year("2015", {period("Februar", {paid}), period("Januar", {open})});

    const PackageFiles::AttachmentPlan plan = PackageFiles::planAttachments(*y, {dir.path()});
    const QString index = dir.filePath("Belege.csv");
    QVERIFY(PackageFiles::writeMacRoman(index, PackageFiles::indexLines(plan)).error.isEmpty());
    const QByteArray bytes = readAll(index);
    // Mac OS Roman: "ä" 0x8A, no-break space 0xCA, "€" 0xDB.
    QCOMPARE(bytes, QByteArray("01.02.15;B\x8a-1;7 | 8;B\x9f" "cher |  Papier;-119,00\xca\xdb;;\r\n"
                               "15.01.15;;;Honorar;500,00\xca\xdb;;\r\n"));

    QVERIFY(PackageFiles::writeYearCsv(dir.path(), *y).error.isEmpty());
    const QByteArray csv = readAll(dir.filePath("Jahresbericht.csv"));
    QVERIFY2(csv.contains("Geb\x8a" "ude"), csv.constData());
    QVERIFY(csv.endsWith("\r\n"));

    const QList<PackageFiles::Written> written =
        PackageFiles::writeYearXmlAndWorkbook(dir.path(), *y, true);
    QCOMPARE(written.size(), 2);
    // An empty error text means that the file was written; the XML and the workbook have a result
    // of their own.
    QVERIFY(written.at(0).error.isEmpty());
    QVERIFY(written.at(1).error.isEmpty());
    const QByteArray xml = readAll(dir.filePath("Jahresbericht.xml"));
    // The declaration must be the very first bytes, so a byte order mark in front of it would fail
    // here.
    QVERIFY(xml.startsWith("<?xml"));
    QVERIFY(xml.contains(QString::fromUtf8("Gebäude").toUtf8()));

    QProcess unzip;
    // An .xlsx file is a zip archive, and "-p" prints one member to standard output. The test
    // therefore needs the unzip tool installed.
    unzip.start("unzip", {"-p", dir.filePath("Jahresbericht.xlsx"), "xl/workbook.xml"});
    const ProcessEnd end = waitForEnd(unzip, 30000);
    QVERIFY2(end.succeeded(), qPrintable(end.describe()));
    QVERIFY(unzip.readAllStandardOutput().contains("name=\"2015\""));
}

void TestPackageFiles::copyStopsAfterTheCurrentFileOnCancel()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Dateien");
    QDir().mkpath(target);
    QList<PackageFiles::CopyPair> pairs;
    for (int i = 0; i < 3; ++i)
        pairs.append({writeFile(dir.filePath(QString("q/%1.pdf").arg(i)), "x"), QString("%1.pdf").arg(i)});
    // The source does not exist. Its failure is collected with the file's name and does not undo
    // the three copies before it.
    pairs.append({dir.filePath("gone.pdf"), "gone.pdf"});

    QPromise<PackageFiles::CopyOutcome> whole;
    whole.start();
    PackageFiles::copyAttachments(whole, pairs, target);
    whole.finish();
    const PackageFiles::CopyOutcome all = whole.future().result();
    QCOMPARE(all.copied, 3);
    QCOMPARE(all.failures.size(), 1);
    QVERIFY(all.failures.first().contains("gone.pdf"));
    QCOMPARE(readAll(dir.filePath("Dateien/2.pdf")), QByteArray("x"));

    QPromise<PackageFiles::CopyOutcome> canceled;
    canceled.start();
    // Clears the files of the first run, which would otherwise hide how far the cancelled one got.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    PackageFiles::copyAttachments(canceled, pairs, target,
                                  [&](const QString &source, const QString &to, QString *error) {
                                      // Cancels while the first file is in hand and then copies it
                                      // anyway. That file must be completed and the loop must stop
                                      // before the second one, which leaves exactly "0.pdf".
                                      canceled.future().cancel();
                                      return PackageFiles::copyFile(source, to, error);
                                  });
    canceled.finish();
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList({"0.pdf"}));
}

QTEST_GUILESS_MAIN(TestPackageFiles)
#include "tst_packagefiles.moc"
