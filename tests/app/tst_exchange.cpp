/*
 * Exercises file exchange, account charts and database migration through a real app delegate, with
 * scripted dialogs standing in for the user. Each test starts from a fresh temporary folder and
 * two clients, Alpha (selected) and Beta, built by one helper so that counts and texts are known
 * beforehand. A test queues the answers for alerts and file panels, runs a command, and then
 * checks the dialogs shown, the files written and the records the delegate holds. Answers have to
 * be queued before the command that uses them. The migration tests with a prepared old database
 * call the migration directly with the settings and look at the clients it returns.
 */
#include "app/exchangearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "apptesthelpers.h"
#include "model/account.h"
#include "model/group.h"
#include "model/item.h"
#include "model/model.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace AppTest;

namespace {

// Builds the smallest complete client: one year "2024" with one period "Januar" holding one item,
// plus one account "4930". Later size checks count on these single entries, e.g. a period list of
// 2 after an import means the original plus the imported one.
ClientPtr makeClient(const QString &company)
{
    const ClientPtr client = AppTest::clientNamed(company);
    auto year = std::make_shared<Year>();
    year->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2024")));
    auto period = std::make_shared<Thelist>();
    period->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Januar")));
    auto item = std::make_shared<Item>();
    // The item title carries the company, e.g. "Alpha Honorar", so a test can tell whose data
    // arrived after an export from one client and an import into another.
    item->setValue(QStringLiteral("title"), Value::text(company + QStringLiteral(" Honorar")));
    // Repeats the period's title on the item; the append test checks that this text survives an
    // export and import.
    item->setValue(QStringLiteral("parentTab"), Value::text(QStringLiteral("Januar")));
    period->items()->append(item);
    year->thelists()->append(period);
    client->theYears()->append(year);
    auto account = std::make_shared<Account>();
    account->setValue(QStringLiteral("number"), Value::text(QStringLiteral("4930")));
    client->accounts()->append(account);
    return client;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class TestExchange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and for table-driven
    // tests around each row, so no row sees the records or files of the one before.
    void init();
    void cleanup();

    void rootKeysPerKind_data();
    void rootKeysPerKind();
    void appendingTwiceGivesTwoRecords();
    void appendedYearAndPeriodKeepTheirTexts();
    void replacingImport_data();
    void replacingImport();
    void refusedFiles_data();
    void refusedFiles();
    void xmlArchivesKeepTheirFractions_data();
    void xmlArchivesKeepTheirFractions();
    void importsShowInTheControllers_data();
    void importsShowInTheControllers();
    void exportsNeedASelection();
    void failedExportIsReported_data();
    void failedExportIsReported();
    void accountsImportReplacesOnlyTheCurrentClient();
    void loadingAChart_data();
    void loadingAChart();
    void accountsCSVFollowsTheTableOrder();
    void accountsCSVOfAFirmWithASlash();
    void singleClientMigration();
    void multiClientMigration();
    void manualMigrationOfAMissingFile();

private:
    // Gives a path inside the temporary folder without creating anything there, which is why it
    // also serves for files and folders that must not exist.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The members are listed in the order they are built: the settings file lies in the folder,
    // and the delegate is constructed from the settings.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    // count() on the alerts and the panels tells how many were shown, not how many answers were
    // queued; a queued answer that no dialog asked for leaves the count at 0.
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<ScriptedPanels> m_panels;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
};

void TestExchange::init()
{
    // Has to come before the next line. Test mode makes QStandardPaths return separate test
    // locations; without it, the recursive removal below would hit the user's real data folder.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<Settings>(path(QStringLiteral("Kolvar.conf")));
    // Points the storage location at the temporary folder before the delegate exists. The safety
    // copies of a database import and the old files the migration tests prepare are looked for
    // there.
    m_settings->setBool(StoragePaths::useCustomLocationKey, true);
    m_settings->setString(StoragePaths::customLocationPathKey, m_dir->path());
    m_settings->setBool(StoragePaths::backupFor2015Key, true);
    // The delegate is not handed the scripted alerts and panels, so they are created before it
    // and, in cleanup(), released after it; they exist for its whole life.
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_panels = std::make_unique<ScriptedPanels>();
    m_delegate = std::make_unique<KolvarAppDelegate>(*m_settings);
    m_delegate->clientController()->addObject(makeClient(QStringLiteral("Alpha")));
    m_delegate->clientController()->addObject(makeClient(QStringLiteral("Beta")));
    // Makes Alpha the current client. Tests that use currentClient() without selecting anything,
    // such as the accounts import, depend on this.
    m_delegate->clientController()->setSelectionIndex(0);
}

void TestExchange::cleanup()
{
    // Tears down in the reverse order of init(): the delegate goes while its settings still exist,
    // and the folder goes last because the settings file lies in it.
    m_delegate.reset();
    m_panels.reset();
    m_alerts.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestExchange::rootKeysPerKind_data()
{
    // Qt Test stores a plain string literal in a row as a QString, so the columns are declared as
    // QString although the rows give literals.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("rootClass"); // a record class, or "dict:<key>"
    QTest::newRow("client") << "exportClient" << "kvdbc" << "Client";
    QTest::newRow("database") << "exportDatabase" << "kvdb2015" << "dict:clients2015";
    QTest::newRow("year") << "exportYear" << "kvdby" << "dict:year2015";
    QTest::newRow("period") << "exportTab" << "kvdbt" << "Thelist";
    QTest::newRow("accounts") << "exportAccounts" << "kmdb" << "dict:accounts";
}

// Exports one kind of data, then decodes the written file and checks its outermost value. Only the
// client is selected explicitly, so the year and period rows pass only if selecting a client
// leaves a year and a period to export.
void TestExchange::rootKeysPerKind()
{
    QFETCH(QString, command);
    QFETCH(QString, extension);
    QFETCH(QString, rootClass);
    const QString file = path(QStringLiteral("export.") + extension);
    m_panels->answer(file);
    // The receiver lives in the calling thread, so the lambda runs at once and invokeMethod
    // returns true afterwards. The locals captured by reference are therefore still alive, and the
    // file can be checked right below.
    QVERIFY(QMetaObject::invokeMethod(this, [&] {
        if (command == QLatin1String("exportClient")) m_delegate->exchange().exportClient();
        else if (command == QLatin1String("exportDatabase")) m_delegate->exchange().exportDatabase();
        else if (command == QLatin1String("exportYear")) m_delegate->exchange().exportYear();
        else if (command == QLatin1String("exportTab")) m_delegate->exchange().exportTab();
        else m_delegate->exchange().exportAccounts();
    }));
    // The panel must offer exactly the one extension of this kind, not a list that merely contains
    // it.
    QCOMPARE(m_panels->last().allowedExtensions, QStringList{extension});
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const KeyedArchive::Result result = Model::unarchive(written.readAll());
    QVERIFY(result.ok());
    // The prefix "dict:" is five characters long, so mid(5) turns "dict:year2015" into the
    // expected key "year2015". The size check also rules out further keys beside it.
    if (rootClass.startsWith(QLatin1String("dict:"))) {
        QCOMPARE(result.value.type(), ArchiveNode::Type::Dictionary);
        QCOMPARE(result.value.dictionary().size(), 1);
        QCOMPARE(result.value.dictionary().first().first, rootClass.mid(5));
    } else {
        QCOMPARE(result.value.object()->className(), rootClass);
    }
}

// Importing a client appends and never merges by name: the same file read twice yields two more
// Alphas behind Beta.
void TestExchange::appendingTwiceGivesTwoRecords()
{
    const QString file = path(QStringLiteral("alpha.kvdbc"));
    m_panels->answer(file);
    m_delegate->exchange().exportClient();
    // One queued answer serves one panel, so the same path is queued again for each import.
    m_panels->answer(file);
    m_delegate->exchange().importClient();
    m_panels->answer(file);
    m_delegate->exchange().importClient();
    QCOMPARE(companies(m_delegate->clients()), (QStringList{"Alpha", "Beta", "Alpha", "Alpha"}));
    // Compares the pointers: each import must decode records of its own, otherwise editing one
    // copy would change the other.
    QVERIFY(m_delegate->clients()->at(2) != m_delegate->clients()->at(3));
    // Appending replaces nothing, so unlike the database and accounts imports it asks for no
    // confirmation.
    QCOMPARE(m_alerts->count(), 0);
}

// Exports a year and a period from Alpha and imports both into Beta, so the texts checked at the
// end can only come from the files.
void TestExchange::appendedYearAndPeriodKeepTheirTexts()
{
    const QString yearFile = path(QStringLiteral("jahr.kvdby"));
    const QString periodFile = path(QStringLiteral("januar.kvdbt"));
    m_delegate->yearController()->setSelectionIndex(0);
    m_delegate->listController()->setSelectionIndex(0);
    m_panels->answer(yearFile);
    m_delegate->exchange().exportYear();
    m_panels->answer(periodFile);
    m_delegate->exchange().exportTab();

    m_delegate->clientController()->setSelectionIndex(1); // into Beta
    m_panels->answer(yearFile);
    m_delegate->exchange().importYear();
    const ClientPtr beta = m_delegate->clients()->at(1);
    // Beta already has a year "2024", and the imported one has the same text; both stay, as a year
    // import does not merge equal years.
    QCOMPARE(beta->theYears()->size(), 2);
    QCOMPARE(beta->theYears()->last()->text(QStringLiteral("dateValue")), QStringLiteral("2024"));

    // A period import goes into the selected year. After the year import Beta has two, so the
    // first is chosen explicitly to match the first() in the checks below.
    m_delegate->yearController()->setSelectionIndex(0);
    m_panels->answer(periodFile);
    m_delegate->exchange().importTab();
    const ThelistPtr period = beta->theYears()->first()->thelists()->last();
    QCOMPARE(beta->theYears()->first()->thelists()->size(), 2);
    // "Alpha Honorar" inside Beta shows that the last period is the imported one; Beta's own item
    // is called "Beta Honorar".
    QCOMPARE(period->items()->first()->text(QStringLiteral("title")), QStringLiteral("Alpha Honorar"));
    QCOMPARE(period->items()->first()->text(QStringLiteral("parentTab")), QStringLiteral("Januar"));
}

namespace {
// Returns the permission bits of a file, or -1 when stat() fails, which equals no real mode and so
// makes the comparison fail. The mask drops the file type but keeps the special bits: a regular
// file with st_mode 0100600 gives 0600.
int modeOf(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

void TestExchange::replacingImport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    // The answers are button titles of the confirmation alert, so these rows also pin the wording
    // of both buttons.
    QTest::newRow("confirmed") << "Importieren …" << QStringList{"Gamma"};
    QTest::newRow("cancelled") << "Abbrechen" << QStringList{"Alpha", "Beta"};
}

// Importing a database replaces all clients, so it asks first and keeps a copy of the old data.
// The cancelled row checks that nothing at all changes, not even the permissions of older copies.
void TestExchange::replacingImport()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    const QString file = path(QStringLiteral("other.kvdb2015"));
    QVERIFY(writeBytes(file, ExchangeArchives::encodeDatabase({makeClient(QStringLiteral("Gamma"))})));
    // A safety copy an earlier import left readable to others.
    const QString earlier = path(QStringLiteral("Kolvar_vor_Import_2020-01-01_10-00-00.kvdb4"));
    QVERIFY(writeBytes(earlier, "earlier copy"));
    // Sets mode 0644 explicitly so that the starting point does not depend on the umask of the
    // test run.
    QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                               | QFile::ReadOther));
    m_alerts->answer(answer);
    m_panels->answer(file);
    m_delegate->exchange().importDatabase();
    QCOMPARE(m_alerts->last().title, QStringLiteral("Achtung!"));
    QCOMPARE(companies(m_delegate->clients()), expected);
    const bool confirmed = answer == QStringLiteral("Importieren …");
    // A confirmed import also narrows copies from earlier imports to 0600; the next check shows
    // that their content stays as it was. A cancelled import leaves 0644 in place.
    QCOMPARE(modeOf(earlier), confirmed ? 0600 : 0644);
    QCOMPARE(fileBytes(earlier), QByteArray("earlier copy"));
    // The planted copy matches the name pattern searched below. It is removed first so that the
    // list holds only what this import created.
    QVERIFY(QFile::remove(earlier));
    const QStringList copies = QDir(m_dir->path()).entryList({QStringLiteral("Kolvar_vor_Import_*")});
    if (answer == QLatin1String("Abbrechen")) {
        // The confirmation comes before the file panel: after "Abbrechen" no panel is shown and
        // the queued path stays unused.
        QCOMPARE(m_panels->count(), 0);
        QVERIFY(copies.isEmpty());
        return;
    }
    // The replaced database is kept beside the archive, for the user's eyes only.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(modeOf(QDir(m_dir->path()).filePath(copies.first())), 0600);
    QFile copy(QDir(m_dir->path()).filePath(copies.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy must hold the clients from before the import, so it has to be written before the
    // list is replaced.
    QCOMPARE(companies(makeList<Client>(ExchangeArchives::readDatabase(copy.fileName()).value)),
             (QStringList{"Alpha", "Beta"}));
    // Title suggestions are gathered in the background, so the test polls while events keep
    // running. Comparing at once could still see the old titles or none.
    QTRY_VERIFY(!m_delegate->titleSuggestions().isGathering());
    // Exactly one title: those of the replaced clients, "Alpha Honorar" and "Beta Honorar", must
    // be gone as well.
    QCOMPARE(m_delegate->titleSuggestions().titles(), QStringList{"Gamma Honorar"});
}

void TestExchange::refusedFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    const QByteArray current = ExchangeArchives::encodeDatabase({makeClient(QStringLiteral("Neu"))});
    const QByteArray year = ExchangeArchives::encodeYear(makeClient("X")->theYears()->first());
    // The only accepted row: the import for older databases decides by content and also takes a
    // current archive.
    QTest::newRow("current database into the older-database import") << "migrateFrom2014" << current << true;
    QTest::newRow("year archive as client") << "importClient" << year << false;
    QTest::newRow("year archive as database") << "importDatabase" << year << false;
    // The column holds a QByteArray, so the literal is wrapped explicitly; a bare literal would be
    // stored as a QString and not match the column type.
    QTest::newRow("garbage as database") << "importDatabase" << QByteArray("kein Archiv") << false;
    QTest::newRow("empty file as older database") << "migrateFrom2014" << QByteArray() << false;
    QTest::newRow("client archive as accounts") << "importAccounts"
                                                << ExchangeArchives::encodeClient(makeClient("Y"))
                                                << false;
    QTest::newRow("database as period") << "importTab" << current << false;
}

// A file with the right extension but the wrong content must be refused with an error naming the
// file, and leave clients, accounts and periods untouched.
void TestExchange::refusedFiles()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    // The file carries the extension the command's panel accepts: only its content is wrong.
    const QHash<QString, QString> extensions{{"importClient", "kvdbc"},
                                             {"importDatabase", "kvdb2015"},
                                             {"migrateFrom2014", "kvdb4"},
                                             {"importAccounts", "kmdb"},
                                             {"importTab", "kvdbt"}};
    const QString file = path(QStringLiteral("import.") + extensions.value(command));
    QVERIFY(writeBytes(file, content));
    // Gives the period import a year to go into, so that its row is refused for the content and
    // not for a missing selection.
    m_delegate->yearController()->setSelectionIndex(0);
    // Dereferencing copies the list, so a later change to the client's own list does not alter
    // this snapshot. The comparison is by pointer: even equal but newly created accounts would
    // fail it.
    const QList<AccountPtr> accountsBefore = *m_delegate->currentClient()->accounts();
    // These three commands replace data and ask first. Answer 0 lets them go on, as the accepted
    // row shows; the client and period imports append and show no confirmation.
    if (command == QLatin1String("importDatabase") || command == QLatin1String("migrateFrom2014")
        || command == QLatin1String("importAccounts"))
        m_alerts->answer(0);
    m_panels->answer(file);
    if (command == QLatin1String("importClient")) m_delegate->exchange().importClient();
    else if (command == QLatin1String("importDatabase")) m_delegate->exchange().importDatabase();
    else if (command == QLatin1String("migrateFrom2014")) m_delegate->exchange().migrateFrom2014();
    else if (command == QLatin1String("importAccounts")) m_delegate->exchange().importAccounts();
    else m_delegate->exchange().importTab();

    if (accepted) {
        QCOMPARE(companies(m_delegate->clients()), QStringList{"Neu"});
        return;
    }
    // Looks at the last alert because the replacing commands have already shown their confirmation
    // before the error.
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY(m_alerts->last().text.contains(QFileInfo(file).fileName()));
    QCOMPARE(companies(m_delegate->clients()), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(*m_delegate->currentClient()->accounts(), accountsBefore);
    QCOMPARE(m_delegate->clients()->first()->theYears()->first()->thelists()->size(), 1);
}

void TestExchange::xmlArchivesKeepTheirFractions_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("period") << "xml_period.kvdbt";
    QTest::newRow("database") << "xml_database.kvdb2015";
}

// Archives in the XML form, written by another writer, read the same on a German desktop,
// where the C library takes "," for the decimal mark.
void TestExchange::xmlArchivesKeepTheirFractions()
{
    QFETCH(QString, fixture);
    const QString file = QStringLiteral(KOLVAR_TEST_DATA "/platform/") + fixture;
    // The period is appended to the selected year; the database row replaces everything and does
    // not need the selection.
    m_delegate->yearController()->setSelectionIndex(0);
    m_panels->answer(file);
    ThelistPtr period;
    if (fixture.endsWith(QLatin1String("kvdbt"))) {
        m_delegate->exchange().importTab();
        // The imported period sits behind the "Januar" that the helper created, hence last();
        // after a database import the first period is already the one from the file.
        period = m_delegate->currentClient()->theYears()->first()->thelists()->last();
    } else {
        m_alerts->answer(QStringLiteral("Importieren …"));
        m_delegate->exchange().importDatabase();
        QCOMPARE(companies(m_delegate->clients()), QStringList{"XML GmbH"});
        period = m_delegate->clients()->first()->theYears()->first()->thelists()->first();
    }
    // The database import shows one alert, its confirmation, and the period import none. After
    // subtracting that one, any remaining alert, such as an error, fails the test.
    QCOMPARE(m_alerts->count() - (fixture.endsWith(QLatin1String("kvdbt")) ? 0 : 1), 0);
    QCOMPARE(period->items()->size(), 3);
    // Each amount has a fractional part: a parser that stops at the point would give 0, 1234 and
    // -12 instead.
    const QList<double> amounts{0.19, 1234.56, -12.5};
    for (int i = 0; i < amounts.size(); ++i) {
        const ItemPtr item = period->items()->at(i);
        QCOMPARE(item->value(QStringLiteral("finalAmountWith")).floatValue(), amounts[i]);
        QCOMPARE(item->value(QStringLiteral("taxPerecent")).floatValue(), 19.0);
        // QCOMPARE compares doubles with a relative tolerance of about 1e-12. Losing the half
        // second is a relative change of about 8e-10, so it is still noticed.
        QCOMPARE(item->value(QStringLiteral("date")).secondsSinceReferenceDate(), 599529600.5);
    }
    QCOMPARE(period->value(QStringLiteral("payment")).floatValue(), 0.19);
}

void TestExchange::importsShowInTheControllers_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("accounts") << "importAccounts";
    QTest::newRow("chart") << "loadChart";
    QTest::newRow("database") << "importDatabase";
    QTest::newRow("year") << "importYear";
    QTest::newRow("period") << "importTab";
}

// Whatever replaces or extends a list shows at once in the controller that follows it: the
// controller holds the record's own list, so what it shows is what is saved.
void TestExchange::importsShowInTheControllers()
{
    QFETCH(QString, command);
    m_delegate->yearController()->setSelectionIndex(0);
    m_delegate->listController()->setSelectionIndex(0);
    const QHash<QString, QString> extensions{{"importAccounts", "kmdb"},
                                             {"importDatabase", "kvdb2015"},
                                             {"importYear", "kvdby"},
                                             {"importTab", "kvdbt"}};
    // "loadChart" has no entry in the table because it reads no file; its branch never uses this
    // path.
    const QString file = path(QStringLiteral("import.") + extensions.value(command));
    ListController *controller = nullptr;
    RecordListRef expected;
    if (command == QLatin1String("importAccounts")) {
        // The accounts are written as 8400, then 1200, so the order check at the end passes only
        // if the controller sorts them itself.
        auto a = std::make_shared<Account>();
        a->setValue(QStringLiteral("number"), Value::text(QStringLiteral("8400")));
        auto b = std::make_shared<Account>();
        b->setValue(QStringLiteral("number"), Value::text(QStringLiteral("1200")));
        QVERIFY(writeBytes(file, ExchangeArchives::encodeAccounts({a, b})));
        m_alerts->answer(QStringLiteral("Importieren …"));
        m_panels->answer(file);
        m_delegate->exchange().importAccounts();
        controller = m_delegate->accountController();
        // The list is fetched after the command, here and in the other branches, so the comparison
        // is with the list the record holds now, even if the import put a new one in place.
        expected = m_delegate->currentClient()->accounts();
    } else if (command == QLatin1String("loadChart")) {
        m_alerts->answer(QStringLiteral("Kontenrahmen laden"));
        m_delegate->charts().loadAccountsPreferences(2);
        controller = m_delegate->accountController();
        expected = m_delegate->currentClient()->accounts();
    } else if (command == QLatin1String("importDatabase")) {
        QVERIFY(writeBytes(file, ExchangeArchives::encodeDatabase(
                                     {makeClient(QStringLiteral("Gamma")), makeClient("Delta")})));
        m_alerts->answer(QStringLiteral("Importieren …"));
        m_panels->answer(file);
        m_delegate->exchange().importDatabase();
        controller = m_delegate->yearController();
        // Nothing is selected after the import, so this also requires that the year controller has
        // moved on to the first of the new clients.
        expected = m_delegate->clients()->first()->theYears();
        // The client controller must follow the delegate's own list too, and show Gamma and Delta
        // instead of the two clients from init().
        QCOMPARE(m_delegate->clientController()->content(), RecordListRef(m_delegate->clients()));
        QCOMPARE(m_delegate->clientController()->count(), 2);
    } else if (command == QLatin1String("importYear")) {
        QVERIFY(writeBytes(file, ExchangeArchives::encodeYear(
                                     makeClient(QStringLiteral("X"))->theYears()->first())));
        m_panels->answer(file);
        m_delegate->exchange().importYear();
        controller = m_delegate->yearController();
        expected = m_delegate->currentClient()->theYears();
    } else {
        QVERIFY(writeBytes(file, ExchangeArchives::encodePeriod(makeClient(QStringLiteral("Y"))
                                                                 ->theYears()->first()
                                                                 ->thelists()->first())));
        m_panels->answer(file);
        m_delegate->exchange().importTab();
        controller = m_delegate->listController();
        expected = m_delegate->currentClient()->theYears()->first()->thelists();
    }
    // Without this, an empty list on both sides would satisfy the comparisons below.
    QVERIFY(expected.size() >= 1);
    QCOMPARE(controller->content(), expected);
    QCOMPARE(controller->count(), expected.size());
    // Sorted controllers show the new records in their order at once.
    const QList<ListController::SortDescriptor> order = controller->sortDescriptors();
    // Compares neighbours by the first sort key only and expects ascending order: 1200 before
    // 8400. Equal keys are allowed, since after the year import two years read "2024". A
    // controller without sort descriptors skips the loop.
    for (qsizetype i = 1; !order.isEmpty() && i < controller->count(); ++i)
        QVERIFY(ListController::compareValues(
                    controller->arrangedObjects().at(i - 1)->value(order.first().key),
                    controller->arrangedObjects().at(i)->value(order.first().key),
                    order.first().textOrder)
                <= 0);
}

// Without a selected client, each of the three commands must stop with a hint before it opens a
// file panel. The year import is among them because it needs a client to append to.
void TestExchange::exportsNeedASelection()
{
    m_delegate->clientController()->setSelectionIndexes({});
    m_delegate->exchange().exportClient();
    m_delegate->exchange().exportAccounts();
    m_delegate->exchange().importYear();
    QCOMPARE(m_panels->count(), 0);
    QCOMPARE(m_alerts->count(), 3);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Hinweis!"));
}

void TestExchange::failedExportIsReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("client") << "exportClient" << "alpha.kvdbc";
    // The year and the period are streamed into the file.
    QTest::newRow("year") << "exportYear" << "jahr.kvdby";
    QTest::newRow("period") << "exportTab" << "januar.kvdbt";
}

void TestExchange::failedExportIsReported()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    m_delegate->yearController()->setSelectionIndex(0);
    m_delegate->listController()->setSelectionIndex(0);
    // Neither of the two folders exists, so opening the target for writing fails whichever way the
    // command writes.
    m_panels->answer(path(QStringLiteral("fehlt/ordner/") + name));
    if (command == QLatin1String("exportClient")) m_delegate->exchange().exportClient();
    else if (command == QLatin1String("exportYear")) m_delegate->exchange().exportYear();
    else m_delegate->exchange().exportTab();
    // Exactly one alert: the failure is reported once, and the text must name the file.
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY(m_alerts->last().text.contains(name));
    // A failed export must not create the missing folders on its way.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("fehlt"))));
}

void TestExchange::accountsImportReplacesOnlyTheCurrentClient()
{
    auto imported = std::make_shared<Account>();
    imported->setValue(QStringLiteral("number"), Value::text(QStringLiteral("8400")));
    const QString file = path(QStringLiteral("konten.kmdb"));
    // The second account has no values at all and must still arrive, so the check below expects 2.
    // Had the import appended to the existing "4930", the size would be 3.
    QVERIFY(writeBytes(file, ExchangeArchives::encodeAccounts({imported, std::make_shared<Account>()})));
    const QList<AccountPtr> betaAccounts = *m_delegate->clients()->at(1)->accounts();
    m_alerts->answer(QStringLiteral("Importieren …"));
    m_panels->answer(file);
    m_delegate->exchange().importAccounts();
    const ClientPtr alpha = m_delegate->clients()->at(0);
    QCOMPARE(alpha->accounts()->size(), 2);
    QCOMPARE(alpha->accounts()->first()->text(QStringLiteral("number")), QStringLiteral("8400"));
    // Beta's list must hold the very same account objects as before, not just equal ones.
    QCOMPARE(*m_delegate->clients()->at(1)->accounts(), betaAccounts);
    // Entries keep their account texts.
    QCOMPARE(alpha->theYears()->first()->thelists()->first()->items()->size(), 1);
}

void TestExchange::loadingAChart_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("confirmed") << "Kontenrahmen laden" << true;
    QTest::newRow("cancelled") << "Abbrechen" << false;
}

// Loading a chart replaces the accounts of the current client after a confirmation. Both rows must
// show that alert; only the confirmed one may change Alpha, and Beta's accounts stay the same
// objects.
void TestExchange::loadingAChart()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const QList<AccountPtr> before = *m_delegate->clients()->at(0)->accounts();
    const QList<AccountPtr> beta = *m_delegate->clients()->at(1)->accounts();
    m_alerts->answer(answer);
    m_delegate->charts().loadAccountsPreferences(1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Kontenrahmen laden"));
    const QList<AccountPtr> after = *m_delegate->clients()->at(0)->accounts();
    if (!replaced) {
        QCOMPARE(after, before);
        return;
    }
    // Only a lower bound, so the exact size of the chart is not pinned here; it is enough to tell
    // a loaded chart from the single account of the helper.
    QVERIFY(after.size() > 50);
    QCOMPARE(m_delegate->accountController()->count(), after.size());
    QCOMPARE(*m_delegate->clients()->at(1)->accounts(), beta);
}

// Adds the accounts out of order and expects the file in the order the table shows: 1200, 4930,
// 8400.
void TestExchange::accountsCSVFollowsTheTableOrder()
{
    const ClientPtr client = m_delegate->currentClient();
    client->accounts()->clear();
    for (const char *number : {"8400", "1200", "4930"}) {
        auto account = std::make_shared<Account>();
        account->setValue(QStringLiteral("number"), Value::text(QString::fromLatin1(number)));
        account->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Konto \"%1\"").arg(number)));
        client->accounts()->append(account);
    }
    // The accounts were appended straight to the record's list, past the controller, so it has to
    // be told to sort again before the export reads its order.
    m_delegate->accountController()->rearrangeObjects();
    // The proposed file name comes from this setting and not from the selected client; the next
    // test sets another firm here while Alpha stays selected.
    m_settings->setString(QStringLiteral("prefsCompany"), QStringLiteral("Alpha"));
    const QString file = path(QStringLiteral("konten.csv"));
    m_panels->answer(file);
    m_delegate->charts().exportAccountsCSV();
    QCOMPARE(m_panels->last().proposedName, QStringLiteral("Kontenrahmen Alpha"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Every field is quoted, fields are separated by semicolons, and a quote inside a field is
    // doubled: Konto "1200" becomes "Konto ""1200""" with its outer quotes. There is no heading
    // row, and the last line ends with a newline too.
    QCOMPARE(written.readAll(), QByteArray("\"1200\";\"Konto \"\"1200\"\"\"\n"
                                           "\"4930\";\"Konto \"\"4930\"\"\"\n"
                                           "\"8400\";\"Konto \"\"8400\"\"\"\n"));
}

// "Müller/Schmidt GbR" proposes a name, not a path; a file that cannot be written says why.
void TestExchange::accountsCSVOfAFirmWithASlash()
{
    m_settings->setString(QStringLiteral("prefsCompany"), QStringLiteral("Müller/Schmidt GbR"));
    const QString file = path(QStringLiteral("konten.csv"));
    m_panels->answer(file);
    m_delegate->charts().exportAccountsCSV();
    QCOMPARE(m_panels->last().proposedName, QStringLiteral("Kontenrahmen Müller-Schmidt GbR"));
    QCOMPARE(m_alerts->count(), 0);
    QVERIFY(QFileInfo(file).isFile());

    // Here the slash is in the chosen path, so it does separate folders: the target is "Schmidt
    // GbR.csv" in a folder "Kontenrahmen Müller" that does not exist.
    m_panels->answer(path(QStringLiteral("Kontenrahmen Müller/Schmidt GbR.csv")));
    m_delegate->charts().exportAccountsCSV();
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    // The message must name the unreachable folder; if it does not, QVERIFY2 prints the text that
    // was shown.
    QVERIFY2(m_alerts->last().text.contains(
                 QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.")
                     .arg(path(QStringLiteral("Kontenrahmen Müller")))),
             qPrintable(m_alerts->last().text));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Kontenrahmen Müller"))));
}

// Migrates an old single-client database: its years and groups come from the file, while the
// company name, which the file lacks, comes from the settings.
void TestExchange::singleClientMigration()
{
    auto first = std::make_shared<Year>();
    first->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2013")));
    auto second = std::make_shared<Year>();
    second->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2014")));
    // The archive has no "cashbooks" key on purpose; the last check of the test relies on that.
    const QByteArray v1 = KeyedArchive::archive(ArchiveNode::fromDictionary({
        {QStringLiteral("years"), ArchiveNode::fromObjects(QList<YearPtr>{first, second})},
        {QStringLiteral("groups"), ArchiveNode::fromObjects(QList<GroupPtr>{std::make_shared<Group>()})},
    }));
    QVERIFY(writeBytes(path(Migration::singleFileName), v1));
    m_settings->setBool(Migration::setupDoneKey, true);
    m_settings->setString(QStringLiteral("prefsCompany"), QStringLiteral("Altbestand GmbH"));

    const Migration::Result result = Migration::doTheMigration(*m_settings);
    QCOMPARE(result.clients.size(), 1);
    const ClientPtr client = result.clients.first();
    QCOMPARE(client->text(QStringLiteral("company")), QStringLiteral("Altbestand GmbH"));
    // Neither the file nor the settings prepared here give a taxation kind, so the migration has
    // to fill in an integer itself.
    QCOMPARE(client->value(QStringLiteral("taxationKind")).kind(), Value::Kind::Int);
    QCOMPARE(client->theYears()->size(), 2);
    QCOMPARE(client->groups()->size(), 1);
    QVERIFY(client->cashbooks() && client->cashbooks()->isEmpty()); // missing key: list stays empty
}

// Migrates several clients from a property list in which each entry describes one client and
// "pfad" gives the start of its database file name.
void TestExchange::multiClientMigration()
{
    // The entries differ on purpose: only the first has "art", which becomes taxationKind 2, and
    // the second has no "firma" and ends up as "Neue Firma" with its tax number kept.
    const QByteArray list = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>pfad</key><string>eins</string><key>firma</key><string>Eins KG</string><key>art</key><integer>2</integer></dict>
<dict><key>pfad</key><string>zwei</string><key>steuernummer</key><string>12/345</string></dict>
<dict><key>pfad</key><string>drei</string><key>firma</key><string>Drei AG</string></dict>
</array></plist>)";
    QVERIFY(writeBytes(path(Migration::accountsListName), list));
    // Only "zwei" gets a database file. The other two entries must still become clients, in the
    // order of the list.
    QVERIFY(writeBytes(path(QStringLiteral("zwei_Kolvar_Multiple.mdb")),
                       KeyedArchive::archive(ArchiveNode::fromDictionary(
                           {{QStringLiteral("years"),
                             ArchiveNode::fromObjects(QList<YearPtr>{std::make_shared<Year>()})}}))));
    m_settings->setBool(Migration::setupDoneKey, true);
    m_settings->setBool(Migration::multipleAccountsKey, true);

    const Migration::Result result = Migration::doTheMigration(*m_settings);
    QCOMPARE(companies(makeList<Client>(result.clients)),
             (QStringList{"Eins KG", "Neue Firma", "Drei AG"}));
    QCOMPARE(result.clients.at(0)->integerValue(QStringLiteral("taxationKind")), 2);
    QCOMPARE(result.clients.at(1)->text(QStringLiteral("taxNumber")), QStringLiteral("12/345"));
    QCOMPARE(result.clients.at(1)->theYears()->size(), 1);

    QFile::remove(path(Migration::accountsListName));
    // The list drives the migration: once it is gone the result is empty, although the database
    // file of "zwei" is still in the folder.
    QVERIFY(Migration::doTheMigration(*m_settings).clients.isEmpty());
}

// Follows the manual migration when no old database is present: a hint, then an error that offers
// to choose a file, then a file panel that the user cancels.
void TestExchange::manualMigrationOfAMissingFile()
{
    m_alerts->answer(0); // the hint
    m_alerts->answer(QStringLiteral("Alte Datenbank auswählen …"));
    m_panels->answerCancel();
    m_delegate->migration().migrateWithTag(5);
    // Cancelling the panel ends the command quietly: there is no third alert, and the two clients
    // from init() remain.
    QCOMPARE(m_alerts->count(), 2);
    QCOMPARE(m_alerts->shown().at(0).title, QStringLiteral("Datenbank Migration"));
    QCOMPARE(m_alerts->shown().at(1).title, QStringLiteral("Fehler!"));
    QCOMPARE(m_panels->count(), 1);
    QCOMPARE(m_panels->last().title, QStringLiteral("Kolvar Datenbank migrieren"));
    QCOMPARE(m_delegate->clients()->size(), 2);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class definition.
QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
