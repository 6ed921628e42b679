/*
 * Drives the ways the program writes files against a small mounted disk that is full, then against
 * the same disk with room again. init points the program's storage at a temporary directory and
 * puts scripted alerts and panels in place of dialogs; run carries out one kind of write and
 * returns its failure text, and readBack checks the result. The first test takes each kind through
 * both states, the second does the same for the safety copy of a database import, and the third
 * checks file permissions. Tests that need the mounted disk are skipped where it cannot be
 * mounted.
 */
#include "app/chartsofaccounts.h"
#include "app/exchangearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/storagepaths.h"
#include "app/textcleaning.h"
#include "apptesthelpers.h"
#include "export/exportlines.h"
#include "export/workbookwriter.h"
#include "ledgers/ledgertext.h"
#include "model/account.h"
#include "model/item.h"
#include "model/model.h"
#include "platform/fulldisk.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "statement/printjob.h"
#include "statement/statementfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace AppTest;

namespace {

// Every road that writes a file the user names or the program keeps for itself.
enum class Road {
    // The kinds from here to LedgerCsv ask for the target in a save panel, so run scripts the
    // panel's answer first.
    ClientArchive,
    DatabaseArchive,
    YearArchive,
    PeriodArchive,
    AccountsArchive,
    AccountsCsv,
    LedgerCsv,
    // From here on the target path is passed directly, and a failure comes back as text instead of
    // through a panel and an alert.
    ExportLines,
    Workbook,
    StatementPdf,
};

// Must appear in the failure text of each kind of write, next to the name of the file.
const QString kFull = QStringLiteral("Der Datenträger ist voll.");

// Builds a client with one year, 2024, holding one period, Januar, with the given number of
// entries, and beside it the accounts. One size thus scales the client, year, period and account
// exports together.
ClientPtr makeClient(const QString &company, int entries, int accounts)
{
    const ClientPtr client = AppTest::clientNamed(company);
    auto year = std::make_shared<Year>();
    year->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2024")));
    auto period = std::make_shared<Thelist>();
    period->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Januar")));
    for (int i = 0; i < entries; ++i) {
        auto item = std::make_shared<Item>();
        item->setValue(QStringLiteral("title"),
                       Value::text(company + QStringLiteral(" Honorar %1").arg(i)));
        item->setValue(QStringLiteral("parentTab"), Value::text(QStringLiteral("Januar")));
        period->items()->append(item);
    }
    year->thelists()->append(period);
    client->theYears()->append(year);
    for (int i = 0; i < accounts; ++i) {
        auto account = std::make_shared<Account>();
        // Numbers run from 4000: with 3000 accounts the last is 6999, so no two are equal.
        account->setValue(QStringLiteral("number"), Value::text(QString::number(4000 + i)));
        account->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Konto %1").arg(i)));
        client->accounts()->append(account);
    }
    return client;
}

// Returns the nine permission bits, or -1 if the file cannot be examined, which equals none of the
// expected modes.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Lets Road be a column of test data. It has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Road)

class TestFullWrites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void safetyCopyOnAFullDisk();
    void ownFilesAreTheUsersAlone();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Runs the road to `target`; the German failure text it gave, as an alert or a result.
    QString run(Road road, const QString &target);
    // Reads the file back with the program's own reader; a failure in words.
    QString readBack(Road road, const QString &target);
    // Called once for writing and again for the comparison in readBack, so the result may depend
    // on m_size alone. The same holds for ledgerText.
    ExportLines exportLines() const;
    QString ledgerText() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<ScriptedPanels> m_panels;
    // Built from *m_settings, so it is created after the settings and freed before them.
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    int m_size = 1; // how many entries and accounts
};

void TestFullWrites::init()
{
    // Must come before the next statement: test mode moves the standard locations to a separate
    // place, and without it the recursive removal would hit the user's real data folder.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<Settings>(path(QStringLiteral("Kolvar.conf")));
    m_settings->setBool(StoragePaths::useCustomLocationKey, true);
    // Storage starts in the temporary directory; safetyCopyOnAFullDisk later moves it to the full
    // disk.
    m_settings->setString(StoragePaths::customLocationPathKey, m_dir->path());
    m_settings->setBool(StoragePaths::backupFor2015Key, true);
    m_settings->setString(QStringLiteral("prefsCompany"), QStringLiteral("Alpha"));
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_panels = std::make_unique<ScriptedPanels>();
    m_delegate = std::make_unique<KolvarAppDelegate>(*m_settings);
}

void TestFullWrites::cleanup()
{
    // The reverse of the order in init, so the delegate is gone before the panels, alerts and
    // settings, and the directory holding the settings file goes last.
    m_delegate.reset();
    m_panels.reset();
    m_alerts.reset();
    m_settings.reset();
    m_dir.reset();
}

ExportLines TestFullWrites::exportLines() const
{
    // The heading comes on top of the m_size lines, so a size of 3000 gives 3001 lines.
    ExportLines lines{{QStringLiteral("\"Datum\";\"Bezeichnung\"\r\n"), nullptr}};
    for (int i = 0; i < m_size; ++i)
        lines.append({QStringLiteral("\"01.01.2024\";\"Honorar %1\"\r\n").arg(i), nullptr});
    return lines;
}

QString TestFullWrites::ledgerText() const
{
    QString text;
    for (int i = 0; i < m_size; ++i)
        text += QStringLiteral("\"%1\";\"Kasse\"\n").arg(i);
    return text;
}

QString TestFullWrites::run(Road road, const QString &target)
{
    // Remembered so that an alert from an earlier run in the same test is not taken for the
    // outcome of this one.
    const int alerts = m_alerts->count();
    QString error;
    switch (road) {
    case Road::ClientArchive:
        // The answer must be scripted before the export, which asks for the target while it runs.
        m_panels->answer(target);
        m_delegate->exchange().exportClient();
        break;
    case Road::DatabaseArchive:
        m_panels->answer(target);
        m_delegate->exchange().exportDatabase();
        break;
    case Road::YearArchive:
        m_panels->answer(target);
        m_delegate->exchange().exportYear();
        break;
    case Road::PeriodArchive:
        m_panels->answer(target);
        m_delegate->exchange().exportTab();
        break;
    case Road::AccountsArchive:
        m_panels->answer(target);
        m_delegate->exchange().exportAccounts();
        break;
    case Road::AccountsCsv:
        m_panels->answer(target);
        m_delegate->charts().exportAccountsCSV();
        break;
    case Road::LedgerCsv:
        m_panels->answer(target);
        LedgerText::exportCsv(ledgerText(), QStringLiteral("Kassenbuch"));
        break;
    case Road::ExportLines:
        // The reason for a failure arrives in error, which is passed by reference, so the return
        // value is not needed.
        ExportText::writeLines(target, exportLines(), Encodings::Encoding::Utf8, error);
        break;
    case Road::Workbook: {
        // The workbook is built from the first period of the first client, which is the one
        // makeClient filled.
        const ThelistPtr period =
            m_delegate->clients()->at(0)->theYears()->first()->thelists()->first();
        error = WorkbookWriter(QStringLiteral("Januar"), QStringLiteral("Abrechnung Januar"),
                               *period->items(), false)
                    .write(target);
        break;
    }
    case Road::StatementPdf:
        // 40 bytes for the small case and 120000 for the large one.
        error = StatementFiles::write(target, QByteArray(m_size * 40, 'p')).error;
        break;
    }
    // A new alert outranks error. On a successful run it also makes the result non-empty, so an
    // unexpected message fails the caller's check.
    if (m_alerts->count() > alerts) {
        // An alert with another title is reported by that title, without kFull, so the full-disk
        // check fails and prints what came instead.
        if (m_alerts->last().title != QLatin1String("Fehler!"))
            return QStringLiteral("alert titled ") + m_alerts->last().title;
        return m_alerts->last().text;
    }
    return error;
}

QString TestFullWrites::readBack(Road road, const QString &target)
{
    const ClientPtr alpha = m_delegate->clients()->at(0);
    // Counts the entries of a period; the client, year and period archives are compared with
    // m_size through it.
    const auto entries = [](const ThelistPtr &period) { return period->items()->size(); };
    switch (road) {
    case Road::ClientArchive: {
        const auto read = ExchangeArchives::readClient(target);
        if (!read.ok())
            return read.error;
        return entries(read.value->theYears()->first()->thelists()->first()) == m_size
                   ? QString()
                   : QStringLiteral("entries lost");
    }
    case Road::DatabaseArchive: {
        const auto read = ExchangeArchives::readDatabase(target);
        if (!read.ok())
            return read.error;
        // Checks the number of clients only: the test adds exactly one.
        return read.value.size() == 1 ? QString() : QStringLiteral("clients lost");
    }
    case Road::YearArchive: {
        const auto read = ExchangeArchives::readYear(target);
        if (!read.ok())
            return read.error;
        return entries(read.value->thelists()->first()) == m_size ? QString()
                                                                   : QStringLiteral("entries lost");
    }
    case Road::PeriodArchive: {
        const auto read = ExchangeArchives::readPeriod(target);
        if (!read.ok())
            return read.error;
        return entries(read.value) == m_size ? QString() : QStringLiteral("entries lost");
    }
    case Road::AccountsArchive: {
        const auto read = ExchangeArchives::readAccounts(target);
        if (!read.ok())
            return read.error;
        return read.value.size() == m_size ? QString() : QStringLiteral("accounts lost");
    }
    case Road::AccountsCsv: {
        QList<AccountPtr> arranged;
        // The expected bytes are built from the accounts in the controller's arranged order, so
        // both content and order have to match the file.
        for (const RecordPtr &record : m_delegate->accountController()->arrangedObjects())
            arranged.append(std::static_pointer_cast<Account>(record));
        return fileBytes(target) == ChartsOfAccounts::accountsCSV(arranged)
                   ? QString()
                   : QStringLiteral("other bytes");
    }
    case Road::LedgerCsv:
        // The export cleans the text before writing, so the expected text has to go through the
        // same cleaning.
        return fileBytes(target) == TextCleaning::zapGremlinsInString(ledgerText()).toUtf8()
                   ? QString()
                   : QStringLiteral("other bytes");
    case Road::ExportLines:
        return fileBytes(target)
                       == ExportText::encodeLines(exportLines(), Encodings::Encoding::Utf8).data
                   ? QString()
                   : QStringLiteral("other bytes");
    case Road::Workbook:
        // A zip archive, whole: its end record closes it.
        return fileBytes(target).startsWith("PK\x03\x04") && fileBytes(target).contains("PK\x05\x06")
                   ? QString()
                   : QStringLiteral("no whole workbook");
    // Any byte string will do here, since the writer gets finished data and the file only has to
    // hold the same bytes.
    case Road::StatementPdf:
        return fileBytes(target) == QByteArray(m_size * 40, 'p') ? QString()
                                                                 : QStringLiteral("other bytes");
    }
    Q_UNUSED(alpha)
    return QStringLiteral("?");
}

void TestFullWrites::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode"); // of the file written, with the umask 022
    // The statement alone expects 0600, as a file the program keeps for itself; the exports follow
    // the umask.
    const QList<std::tuple<const char *, Road, const char *, int>> roads = {
        {"client archive", Road::ClientArchive, "Alpha.kvdbc", 0644},
        {"database archive", Road::DatabaseArchive, "Kolvar.kvdb2015", 0644},
        {"year archive", Road::YearArchive, "Jahr.kvdby", 0644},
        {"period archive", Road::PeriodArchive, "Januar.kvdbt", 0644},
        {"accounts archive", Road::AccountsArchive, "Konten.kmdb", 0644},
        {"accounts CSV", Road::AccountsCsv, "Kontenrahmen Alpha.csv", 0644},
        {"ledger CSV", Road::LedgerCsv, "Kassenbuch.csv", 0644},
        {"export lines", Road::ExportLines, "Januar.csv", 0644},
        {"workbook", Road::Workbook, "Januar.xlsx", 0644},
        {"statement PDF", Road::StatementPdf, "Abrechnung.pdf", 0600},
    };
    for (const auto &[label, road, name, mode] : roads) {
        // A few entries stay in the device's buffer until the flush; many fail while written.
        QTest::addRow("%s, small", label) << road << QString::fromUtf8(name) << mode;
        // The sign carries the size: 0644 is 420 in decimal, so the large row holds -420, which
        // the test turns back into 3000 entries and mode 0644.
        QTest::addRow("%s, large", label) << road << QString::fromUtf8(name) << -mode;
    }
}

// On a full disk every road says "Fehler!" with the reason and leaves the file there as it was
// (never an empty one); with room again it writes a file its own reader takes.
void TestFullWrites::fullDiskKeepsTheOldFile()
{
    QFETCH(Road, road);
    QFETCH(QString, name);
    QFETCH(int, mode);
    // Must be set before makeClient, exportLines and ledgerText are used, since all three take
    // their size from it.
    m_size = mode < 0 ? 3000 : 1;
    mode = qAbs(mode);
    m_delegate->clientController()->addObject(makeClient(QStringLiteral("Alpha"), m_size, m_size));
    // Selected from the top down, client, year, then period, because the exports take what is
    // selected and each level lies inside the one above.
    m_delegate->clientController()->setSelectionIndex(0);
    m_delegate->yearController()->setSelectionIndex(0);
    m_delegate->listController()->setSelectionIndex(0);
    // Fixes the umask so that a file created with 0666 ends up as 0644, whatever the caller's own
    // umask is.
    const mode_t umask = ::umask(022);
    // A guard, because a failed check or a skip returns early and the umask applies to the whole
    // process.
    const auto restore = qScopeGuard([umask] { ::umask(umask); });

    const QString folder = path(QStringLiteral("voll"));
    FullDisk disk(folder, QStringLiteral("4m"));
    if (!disk.mounted())
        QSKIP(FullDisk::skipReason());
    const QString target = folder + QLatin1Char('/') + name;
    // Written while there is still room; only afterwards is the disk filled.
    QVERIFY(writeBytes(target, "the file written before"));
    QVERIFY(disk.fill());

    const QString failure = run(road, target);

    QVERIFY2(failure.contains(kFull), qPrintable(failure));
    QVERIFY2(failure.contains(name), qPrintable(failure));
    QCOMPARE(fileBytes(target), QByteArray("the file written before"));
    // Hidden files are listed too, so a temporary file left beside the target would show. The
    // filler itself starts with a dot and sorts first.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral(".filler"), name}));

    // Removing the filler makes room, and the same write then has to replace the old file.
    QVERIFY(QFile::remove(disk.fillerPath()));
    const QString again = run(road, target);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    const QString read = readBack(road, target);
    QVERIFY2(read.isEmpty(), qPrintable(read));
    // The mode of the finished file counts, even if its data first went to a temporary file with
    // tighter permissions.
    QCOMPARE(modeOf(target), mode);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// The copy a replacing import keeps of the database: on a full data disk the import is refused
// in German and no copy, empty or cut, is left.
void TestFullWrites::safetyCopyOnAFullDisk()
{
    m_delegate->clientController()->addObject(makeClient(QStringLiteral("Alpha"), 1, 1));
    m_delegate->clientController()->setSelectionIndex(0);
    // Lies outside the folder that gets filled, so reading the import succeeds and only writing
    // the copy can fail.
    const QString import = path(QStringLiteral("Neu.kvdb2015"));
    QVERIFY(writeBytes(import, ExchangeArchives::encodeDatabase(
                                   {makeClient(QStringLiteral("Beta"), 1, 1)})));
    const QString folder = path(QStringLiteral("voll"));
    FullDisk disk(folder, QStringLiteral("4m"));
    if (!disk.mounted())
        QSKIP(FullDisk::skipReason());
    // Changed after the delegate was built, so the import has to look up the storage location when
    // it runs.
    m_settings->setString(StoragePaths::customLocationPathKey, folder);
    QVERIFY(disk.fill());

    // Two answers are needed, the button that confirms the replacement and the file to import;
    // both are scripted before the call.
    m_alerts->answer(QStringLiteral("Importieren …"));
    m_panels->answer(import);
    m_delegate->exchange().importDatabase();

    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY2(m_alerts->last().text.contains(kFull), qPrintable(m_alerts->last().text));
    // Alpha is still loaded: without its copy the database must not be replaced.
    QCOMPARE(companies(m_delegate->clients()), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});

    QVERIFY(QFile::remove(disk.fillerPath()));
    m_alerts->answer(QStringLiteral("Importieren …"));
    m_panels->answer(import);
    // The same import with room: the copy is written and Beta takes Alpha's place.
    m_delegate->exchange().importDatabase();
    QCOMPARE(companies(m_delegate->clients()), QStringList{QStringLiteral("Beta")});
    // Searched by pattern because part of the copy's name varies.
    const QStringList copies = QDir(folder).entryList({QStringLiteral("Kolvar_vor_Import_*.kvdb4")});
    QCOMPARE(copies.size(), 1);
    const QString copy = QDir(folder).filePath(copies.first());
    const auto read = ExchangeArchives::readDatabase(copy);
    QVERIFY2(read.ok(), qPrintable(read.error));
    // The copy must hold Alpha, the state before the replacement; a copy taken after it would hold
    // Beta.
    QCOMPARE(companies(std::make_shared<QList<ClientPtr>>(read.value)), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(modeOf(copy), 0600);
}

// The files the program keeps for itself with the user's figures: the statement, the overview
// as PDF and HTML, the export preview and the hand-off to the ELSTER client are the user's alone,
// an older one readable to others too; a file the user names keeps the umask.
void TestFullWrites::ownFilesAreTheUsersAlone()
{
    const mode_t umask = ::umask(022);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    const QStringList own = {StatementFiles::statementPath(), StatementFiles::overviewHtmlPath(),
                             StatementFiles::overviewPdfPath()};
    for (const QString &file : own) {
        QVERIFY(StatementFiles::write(file, "%PDF-1.4 first").ok());
        QCOMPARE(modeOf(file), 0600);
        // Opens the file to other users on purpose, so the second write meets a file that is
        // readable to them and has to end at 0600 again.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        QVERIFY(StatementFiles::write(file, "%PDF-1.4 second").ok());
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(fileBytes(file), QByteArray("%PDF-1.4 second"));
    }
    // The ELSTER outbox file goes through the same writer.
    const QString outbox = path(QStringLiteral("Ausgang/Kolvar_01_2024.xml"));
    // The folder is made first, so the check concerns the writer alone.
    QVERIFY(QDir().mkpath(path(QStringLiteral("Ausgang"))));
    QVERIFY(PrintJob::writeFile(outbox, "<?xml version=\"1.0\"?>").ok());
    QCOMPARE(modeOf(outbox), 0600);
    // The safety copy of an import and the exports the user names.
    QCOMPARE(ExchangeArchives::writeOwnerFile(path(QStringLiteral("Kopie.kvdb4")), "x"), QString());
    QCOMPARE(modeOf(path(QStringLiteral("Kopie.kvdb4"))), 0600);
    QCOMPARE(ExchangeArchives::writeFile(path(QStringLiteral("Export.pdf")), "x"), QString());
    // Shows the contrast under the same umask: 0666 without 022 is 0644.
    QCOMPARE(modeOf(path(QStringLiteral("Export.pdf"))), 0644);
}

// Creates the application object that fits the linked Qt modules, which may need a display
// platform, unlike the guiless variant.
QTEST_MAIN(TestFullWrites)
#include "tst_fullwrites.moc"
