// Files made to hang or bloat the program: archives whose records all name one stored
// dictionary, an archive past the decode budget, and a CSV file whose first cell is huge. Each is
// read in time linear in its size or refused with a German alert that names the file and is short,
// and a refused file changes nothing.
#include "apptesthelpers.h"
#include "app/exchangearchives.h"
#include "app/exchangecommands.h"
#include "app/hostilearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/storagepaths.h"
#include "import/csvimport.h"
#include "import/importfeature.h"
#include "model/client.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/archivebudget.h"
#include "platform/listcontroller.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using HostileArchives::Sharing;

class TestHostileFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedDictionariesAreDecodedOnce_data();
    void sharedDictionariesAreDecodedOnce();
    void archivePastTheBudgetIsRefused();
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

// Every entry gets the one dictionary, decoded once and shared until an entry changes.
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
    const auto read = ExchangeArchives::readPeriod(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const auto &items = *read.value->items();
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
        file.write(HostileArchives::period(50, 50, Sharing::OneUid));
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
