// Files made to hang or bloat the program: archives whose records all name one stored
// dictionary, an archive past the decode budget, exchange files naming a record, a list of
// records or a value from many places, and a CSV file whose first cell is huge. Each is read in
// time linear in its size or refused with a German alert that names the file and is short, and a
// refused file changes nothing. The user's own database with such sharing still loads, and its
// saves keep the sharing instead of writing every place in full.
#include "apptesthelpers.h"
#include "app/exchangearchives.h"
#include "app/databasearchive.h"
#include "app/exchangecommands.h"
#include "app/hostilearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/storagepaths.h"
#include "import/csvimport.h"
#include "import/importfeature.h"
#include "model/client.h"
#include "model/item.h"
#include "model/model.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/archivebudget.h"
#include "platform/listcontroller.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using HostileArchives::Sharing;

namespace {

enum class Road { Year, Period, Client, Database };

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fixture(const QString &name)
{
    return QStringLiteral(KOLVAR_TEST_DATA "/platform/") + name;
}

// The program over a data folder of its own, with one client whose first year and period are
// selected, as a user about to import has it.
struct Desk
{
    Desk()
    {
        QStandardPaths::setTestModeEnabled(true);
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("Kolvar.conf")));
        settings->setBool(StoragePaths::useCustomLocationKey, true);
        settings->setString(StoragePaths::customLocationPathKey, dir.path());
        settings->setBool(StoragePaths::backupFor2015Key, true);
        delegate = std::make_unique<KolvarAppDelegate>(*settings);
        delegate->clientController()->addObject(HostileArchives::client(QStringLiteral("Alpha"), 1));
        delegate->clientController()->setSelectionIndex(0);
        delegate->yearController()->setSelectionIndex(0);
        delegate->database().setSaveAllowed(true);
    }

    // "Datei → Importieren" of the file by the command of its kind; the database import is
    // confirmed first.
    void import(Road road, const QString &path)
    {
        panels.answer(path);
        switch (road) {
        case Road::Year:
            delegate->exchange().importYear();
            break;
        case Road::Period:
            delegate->exchange().importTab();
            break;
        case Road::Client:
            delegate->exchange().importClient();
            break;
        case Road::Database:
            alerts.answer(QStringLiteral("Importieren …"));
            delegate->exchange().importDatabase();
            break;
        }
    }

    QString archivePath() const { return dir.filePath(StoragePaths::databaseFileName); }
    QByteArray quitSave()
    {
        const auto saved = delegate->database().saveDataToDisk();
        return saved.status == Database::SaveStatus::Saved ? bytesOf(archivePath()) : QByteArray();
    }
    QByteArray autoSave()
    {
        if (delegate->database().autoSave().status != Database::SaveStatus::Started)
            return QByteArray();
        delegate->database().waitForPendingSave();
        return bytesOf(archivePath());
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    std::unique_ptr<KolvarAppDelegate> delegate;
};

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedDictionariesAreDecodedOnce_data();
    void sharedDictionariesAreDecodedOnce();
    void archivePastTheBudgetIsRefused();
    void importRefusesSharing_data();
    void importRefusesSharing();
    void honestArchivesComeBackEqual_data();
    void honestArchivesComeBackEqual();
    void ownDatabaseKeepsItsSharing_data();
    void ownDatabaseKeepsItsSharing();
    void listNamedAgainGivesItsRecords();
    void alertQuotesAreShort_data();
    void alertQuotesAreShort();
    void hugeCsvCellGivesAShortAlert();
};

void TestHostileFiles::sharedDictionariesAreDecodedOnce_data()
{
    QTest::addColumn<QString>("fixture"); // in tests/data/platform, or made here when empty
    QTest::addColumn<int>("sharing");
    QTest::addColumn<int>("entries");
    QTest::newRow("one uid") << "hostile_shared_uid.kvdbt" << int(Sharing::OneUid) << 400;
    QTest::newRow("one stored object")
        << "hostile_shared_object.kvdbt" << int(Sharing::OneStoredObject) << 400;
    // Before, each of these made 400 million property entries: minutes and gigabytes.
    QTest::newRow("one uid, large") << "" << int(Sharing::OneUid) << 20000;
    QTest::newRow("one stored object, large") << "" << int(Sharing::OneStoredObject) << 20000;
}

// Read as the user's own database is read (an import refuses such files), every entry gets the
// one dictionary, decoded once and shared until an entry changes.
void TestHostileFiles::sharedDictionariesAreDecodedOnce()
{
    QFETCH(QString, fixture);
    QFETCH(int, sharing);
    QFETCH(int, entries);
    QTemporaryDir dir;
    QString path = QStringLiteral(KOLVAR_TEST_DATA "/platform/") + fixture;
    if (fixture.isEmpty()) {
        path = dir.filePath(QStringLiteral("large.kvdbt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(HostileArchives::period(entries, entries, Sharing(sharing), 40));
    }
    const KeyedArchive::Result read = Model::unarchive(bytesOf(path));
    QVERIFY2(read.ok(), qPrintable(read.error));
    const ThelistPtr period = read.value.objectAs<Thelist>();
    QVERIFY(period);
    const auto &items = *period->items();
    QCOMPARE(items.size(), entries);
    const Properties &first = items.first()->properties();
    QCOMPARE(first.size(), entries);
    QCOMPARE(first.text(QStringLiteral("k7")), QStringLiteral("v0.7"));
    for (const ItemPtr &item : items)
        QCOMPARE(item->properties().valueAt(7).payloadIdentity(), first.valueAt(7).payloadIdentity());
    // A change to one entry is its own.
    items.last()->setValue(QStringLiteral("k7"), Value::text(QStringLiteral("neu")));
    QCOMPARE(first.text(QStringLiteral("k7")), QStringLiteral("v0.7"));
    QCOMPARE(items.last()->properties().size(), entries);
}

// "Kolvar Abrechnung importieren" of an archive past the decode budget: "Fehler!" naming the file,
// nothing imported, the data as they were, byte for byte.
void TestHostileFiles::archivePastTheBudgetIsRefused()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fremd.kvdbt"));
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(HostileArchives::period(50, 50, Sharing::Plain));
    }
    Settings settings(dir.filePath(QStringLiteral("Kolvar.conf")));
    settings.setBool(StoragePaths::useCustomLocationKey, true);
    settings.setString(StoragePaths::customLocationPathKey, dir.path());
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    KolvarAppDelegate delegate(settings);
    auto client = AppTest::clientNamed(QStringLiteral("Alpha"));
    auto year = std::make_shared<Year>();
    year->thelists()->append(std::make_shared<Thelist>());
    client->theYears()->append(year);
    delegate.clientController()->addObject(client);
    delegate.clientController()->setSelectionIndex(0);
    delegate.yearController()->setSelectionIndex(0);
    const QByteArray before = ExchangeArchives::encodeDatabase(*delegate.clients());

    const KeyedArchive::DecodeBudget normal = KeyedArchive::decodeBudget();
    KeyedArchive::setDecodeBudget({0, 60}); // below the 50 entries and 50 keys the file names
    panels.answer(archive);
    delegate.exchange().importTab();
    KeyedArchive::setDecodeBudget(normal);

    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY2(alerts.last().text.contains(QStringLiteral("„fremd.kvdbt“")), qPrintable(alerts.last().text));
    QCOMPARE(year->thelists()->size(), 1);
    QCOMPARE(ExchangeArchives::encodeDatabase(*delegate.clients()), before);

    // Under the normal budget the same file is read.
    panels.answer(archive);
    delegate.exchange().importTab();
    QCOMPARE(year->thelists()->size(), 2);
}

void TestHostileFiles::importRefusesSharing_data()
{
    QTest::addColumn<QString>("file"); // in tests/data/platform, made by "bench_hostile fixtures"
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("reason");
    const QString record = QStringLiteral("ein Datensatz ist darin mehrfach eingetragen");
    QTest::newRow("year naming one period three times")
        << "exchange_shared_period.kvdby" << int(Road::Year) << record;
    QTest::newRow("period naming one entry twice")
        << "exchange_shared_entry.kvdbt" << int(Road::Period) << record;
    QTest::newRow("client naming one year twice")
        << "exchange_shared_year.kvdbc" << int(Road::Client) << record;
    QTest::newRow("database naming one client twice")
        << "exchange_shared_client.kvdb2015" << int(Road::Database) << record;
    QTest::newRow("database whose two clients hold one entry")
        << "exchange_shared_entry_across_clients.kvdb2015" << int(Road::Database) << record;
    QTest::newRow("entries as many uids on one stored object")
        << "hostile_shared_object.kvdbt" << int(Road::Period) << record;
    QTest::newRow("two periods naming one list of entries")
        << "exchange_shared_entry_list.kvdby" << int(Road::Year)
        << "eine Liste von Datensätzen ist darin mehrfach eingetragen";
    QTest::newRow("entries naming one dictionary")
        << "hostile_shared_uid.kvdbt" << int(Road::Period)
        << "die Eigenschaften eines Datensatzes sind darin mehrfach eingetragen";
    // Each entry a dictionary of its own, but all naming one value of 32 KB.
    QTest::newRow("one value of bytes in every entry")
        << "exchange_shared_data_value.kvdby" << int(Road::Year)
        << "gesichert würde sie ein Vielfaches ihrer Größe belegen";
}

// An import meeting a record, a list of records or a dictionary from two places, or a tree the
// writer would make many times the file's size: "Fehler!" with the reason, nothing imported, no
// file written, and the database saved afterwards byte for byte as before.
void TestHostileFiles::importRefusesSharing()
{
    QFETCH(QString, file);
    QFETCH(int, road);
    QFETCH(QString, reason);
    Desk desk;
    const QByteArray stored = desk.quitSave();
    QVERIFY(!stored.isEmpty());
    const QStringList files = QDir(desk.dir.path()).entryList(QDir::Files);
    desk.alerts.clear();

    desk.import(Road(road), fixture(file));

    QCOMPARE(desk.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(desk.alerts.last().text,
             QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden oder ist beschädigt."
                            "\n\nGrund: %2.")
                 .arg(file, reason));
    QCOMPARE(desk.alerts.pendingAnswers(), 0);
    QCOMPARE(DatabaseArchive::encode(*desk.delegate->clients()), stored);
    QCOMPARE(QDir(desk.dir.path()).entryList(QDir::Files), files);
    QCOMPARE(desk.quitSave(), stored);
}

void TestHostileFiles::honestArchivesComeBackEqual_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("road");
    QTest::newRow("year") << "exchange_honest.kvdby" << int(Road::Year);
    QTest::newRow("period") << "exchange_honest.kvdbt" << int(Road::Period);
    QTest::newRow("client") << "exchange_honest.kvdbc" << int(Road::Client);
    QTest::newRow("database") << "exchange_honest.kvdb2015" << int(Road::Database);
}

// Honest files are imported whole; what is imported is written back as the file has it, the
// autosave writes what the save on quitting writes, and the saved database loads equal.
void TestHostileFiles::honestArchivesComeBackEqual()
{
    QFETCH(QString, file);
    QFETCH(int, road);
    Desk desk;
    desk.alerts.clear();
    desk.import(Road(road), fixture(file));
    for (const ShownAlert &alert : desk.alerts.shown())
        QVERIFY2(alert.title != QStringLiteral("Fehler!"), qPrintable(alert.text));

    const ClientPtr client = desk.delegate->clients()->last();
    QByteArray imported;
    switch (Road(road)) {
    case Road::Year:
        imported = ExchangeArchives::encodeYear(client->theYears()->last());
        break;
    case Road::Period:
        imported = ExchangeArchives::encodePeriod(client->theYears()->first()->thelists()->last());
        break;
    case Road::Client:
        imported = ExchangeArchives::encodeClient(client);
        break;
    case Road::Database:
        imported = ExchangeArchives::encodeDatabase(*desk.delegate->clients());
        break;
    }
    QCOMPARE(imported, bytesOf(fixture(file)));

    const QByteArray quit = desk.quitSave();
    QVERIFY(!quit.isEmpty());
    QCOMPARE(desk.autoSave(), quit);
    Database loaded(*desk.settings);
    QCOMPARE(loaded.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    QCOMPARE(DatabaseArchive::encode(*loaded.clients()), quit);
}

void TestHostileFiles::ownDatabaseKeepsItsSharing_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("places"); // of the shared record
    QTest::newRow("a year naming one period three times") << 0 << 3;
    QTest::newRow("two clients holding one entry") << 1 << 2;
    QTest::newRow("a client named twice") << 2 << 2;
    // Written in full at each place this was 1,000 times the period.
    QTest::newRow("a year naming one period a thousand times") << 0 << 1000;
}

// Read as the own database is read, a list that several periods name gives each of them the same
// records, the first time, the second and every later time.
void TestHostileFiles::listNamedAgainGivesItsRecords()
{
    const KeyedArchive::Result read = Model::unarchive(HostileArchives::yearSharingOneEntryList(3, 4));
    QVERIFY2(read.ok(), qPrintable(read.error));
    const YearPtr year = read.value.member(ExchangeArchives::yearRootKey).objectAs<Year>();
    QVERIFY(year);
    QCOMPARE(year->thelists()->size(), 4);
    const auto &first = *year->thelists()->first()->items();
    QCOMPARE(first.size(), 3);
    QCOMPARE(first.at(2)->text(ItemKey::title), QStringLiteral("Beleg 2"));
    for (const ThelistPtr &period : *year->thelists()) {
        const auto &items = *period->items();
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(items.at(i), first.at(i));
    }
}

// A database written elsewhere with a record held in many places loads with the record shared;
// the autosave and the save on quitting write it once, as loaded, also after an edit, and the
// edit shows at every place.
void TestHostileFiles::ownDatabaseKeepsItsSharing()
{
    QFETCH(int, shape);
    QFETCH(int, places);
    QList<ClientPtr> clients{HostileArchives::client(QStringLiteral("Alpha"), 1)};
    const YearPtr firstYear = clients.first()->theYears()->first();
    std::function<RecordList<Record>(const QList<ClientPtr> &)> placesOf;
    RecordPtr shared;
    switch (shape) {
    case 0: {
        const ThelistPtr period = firstYear->thelists()->first();
        firstYear->thelists()->clear();
        for (int p = 0; p < places; ++p)
            firstYear->thelists()->append(period);
        shared = period;
        placesOf = [](const QList<ClientPtr> &loaded) {
            auto found = makeList<Record>();
            for (const ThelistPtr &period : *loaded.first()->theYears()->first()->thelists())
                found->append(period);
            return found;
        };
        break;
    }
    case 1: {
        clients.append(HostileArchives::client(QStringLiteral("Beta"), 1));
        const ItemPtr item = firstYear->thelists()->first()->items()->first();
        clients.last()->theYears()->first()->thelists()->first()->items()->append(item);
        shared = item;
        placesOf = [](const QList<ClientPtr> &loaded) {
            auto found = makeList<Record>();
            found->append(loaded.first()->theYears()->first()->thelists()->first()->items()->first());
            found->append(loaded.last()->theYears()->first()->thelists()->first()->items()->last());
            return found;
        };
        break;
    }
    default:
        clients.append(clients.first());
        shared = clients.first();
        placesOf = [](const QList<ClientPtr> &loaded) {
            auto found = makeList<Record>();
            for (const ClientPtr &client : loaded)
                found->append(client);
            return found;
        };
    }
    const QByteArray written = DatabaseArchive::encode(clients);
    Desk desk;
    {
        QFile file(desk.archivePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    Database &database = desk.delegate->database();
    QCOMPARE(database.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    database.setSaveAllowed(true);
    const QList<ClientPtr> loaded = *database.clients();
    const auto sharedPlaces = placesOf(loaded);
    QCOMPARE(sharedPlaces->size(), places);
    for (const RecordPtr &place : *sharedPlaces)
        QCOMPARE(place.get(), sharedPlaces->first().get());

    QCOMPARE(desk.autoSave(), written);
    QCOMPARE(desk.quitSave(), written);

    // An edit through one place: written once, seen at all.
    sharedPlaces->first()->setValue(QStringLiteral("comment"), Value::text(QStringLiteral("geändert")));
    const QByteArray edited = desk.autoSave();
    QVERIFY(edited.size() > written.size());
    QVERIFY2(edited.size() < written.size() + 100, qPrintable(QString::number(edited.size())));
    QCOMPARE(desk.quitSave(), edited);
    Database reloaded(*desk.settings);
    QCOMPARE(reloaded.loadDataFromDisk().status, Database::LoadStatus::Loaded);
    const auto reloadedPlaces = placesOf(*reloaded.clients());
    for (const RecordPtr &place : *reloadedPlaces)
        QCOMPARE(place->text(QStringLiteral("comment")), QStringLiteral("geändert"));
    QCOMPARE(reloadedPlaces->first().get(), reloadedPlaces->last().get());
}

void TestHostileFiles::alertQuotesAreShort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    const QString long200 = QString(200, QLatin1Char('a'));
    QTest::newRow("short") << "Rechnung" << "Rechnung";
    QTest::newRow("exactly the limit") << long200 << long200;
    QTest::newRow("one more") << long200 + "b" << long200 + QChar(0x2026);
    QTest::newRow("huge") << QString(5'000'000, QLatin1Char('x'))
                          << QString(200, QLatin1Char('x')) + QChar(0x2026);
    // A character outside the basic plane is never cut in half.
    QTest::newRow("surrogate pair at the cut")
        << QString(199, QLatin1Char('a')) + QStringLiteral("\U0001F600") + "b"
        << QString(199, QLatin1Char('a')) + QChar(0x2026);
}

void TestHostileFiles::alertQuotesAreShort()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(Alerts::quoted(text), quoted);
}

// A CSV file whose first cell is 8 MB: the refusal names the file and the fault and quotes at most
// 200 characters of the cell.
void TestHostileFiles::hugeCsvCellGivesAShortAlert()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("riesig.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8 * 1024 * 1024, 'x') + ";;;;;;;;\n");
    }
    const auto rows = CsvImport::readFile(path);
    QVERIFY2(rows.ok(), qPrintable(rows.error));
    const auto built = CsvImport::buildEntries(rows.value, ConfiguredRates::of(19, 7, {}));
    QVERIFY(!built.ok());
    QVERIFY(built.value.isEmpty());
    QVERIFY(built.error.size() < 400);
    const QString text = ImportFeature::refusalText(path, built.error);
    QVERIFY(text.size() < 1000);
    QVERIFY(text.contains(QStringLiteral("riesig.csv")));
    QVERIFY2(text.contains(QStringLiteral("Datum „xxx")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("xxx") + QChar(0x2026)));
    QVERIFY(!text.contains(QString(201, QLatin1Char('x'))));
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
