/*
 * Checks how files opened from outside are routed by extension, either to an importer or to an
 * alert that refuses them. Before each test or table row, init builds fresh settings in a
 * temporary directory, scripted alerts and three importers that only record what they receive. A
 * test then puts its own dispatcher over these, opens files at once with openFile or queues them
 * with requestOpen and setReady, and compares the fileOpened signal, the alerts, the settings and
 * m_handOffs. Delayed and queued work runs from the event loop, so tests wait inside it. Each
 * dispatcher is local to its test and ends before cleanup frees what it was given.
 */
#include "app/fileopendispatcher.h"
#include "app/importerregistry.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// dispatchTable compares this whole text with the alert, so one changed blank or quotation mark in
// the message fails the rows for files that no importer takes.
const QString kRefused = QStringLiteral(
    "Um die Sicherheit deiner Kolvar-Datenbank zu gewährleisten - benutze bitte das \"Datei "
    "Menü\" und dort den Menüpunkt \"Kolvar Daten\" um Abrechnungen, Konten, Jahre oder ganze "
    "Datenbanken zu importieren oder exportieren. Um Posten zu importieren bitte den Menüpunkt "
    "\"Posten importieren …\" verwenden.");
// Stored as the import path before each row of dispatchTable. A row that still expects it shows
// that the dispatcher left the key alone, which an empty start value could not tell apart from a
// refused file clearing it.
const QString kPreviousPath = QStringLiteral("/vorher/alt.kolpro");
// The hand-off delay where a test only waits for the hand-off, and how long after it a hand-off
// that is not due would show.
constexpr int kShortDelay = 50;
// Added to the hand-off delay: 50 + 50 gives a wait of 100 ms, in which a second or unwanted
// hand-off would show.
constexpr int kSettle = 50;

// The hand-offs of one dispatcher, in the order they were sent, with the import file the
// settings named at that moment (what the import will read).
struct HandOff
{
    // Holds the short name passed to add in init, such as "grandTotal"; no Qt signal is involved.
    QString signal;
    QString path;
    QString importFilePath;
    // Milliseconds since m_clock last started, which is in init or, for dispatchTable, just before
    // openFile.
    qint64 elapsed = 0;
};

// An import that notes each file handed to it, under the name the table uses.
class RecordingImporter : public Importer
{
public:
    RecordingImporter(const QString &program, const QString &extension,
                      std::function<void(const QString &)> note)
        : m_program(program)
        , m_extension(extension)
        , m_note(std::move(note))
    {}
    QString programName() const override { return m_program; }
    QStringList extensions() const override { return {m_extension}; }
    // Opens nothing, so the paths in these tests can name files that do not exist.
    void importFile(const QString &path) override { m_note(path); }

private:
    QString m_program;
    QString m_extension;
    std::function<void(const QString &)> m_note;
};

} // namespace

class TestFileOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and around each row of a
    // data-driven one, so no row sees the settings, alerts or hand-offs of another.
    void init();
    void cleanup();

    void registryTakesFilesByExtension_data();
    void registryTakesFilesByExtension();
    void dispatchTable_data();
    void dispatchTable();
    void handOffWaitsTheProgramsDelay();
    void eachHandOffImportsItsOwnFile();
    void filesWaitUntilTheLoadIsDone();
    void sameFileOpenedTwiceIsTwoRequests();
    void fileArrivingDuringAnAlertWaitsItsTurn();

private:
    std::unique_ptr<ImporterRegistry> m_importers;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    // Filled by the importer callbacks set up in init, so its order is the order in which the
    // imports ran.
    QList<HandOff> m_handOffs;
    QElapsedTimer m_clock;
};

void TestFileOpen::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so nothing runs without a
    // directory.
    QVERIFY(m_dir->isValid());
    // A new file in a new directory holds no keys yet; the "unset" rows of dispatchTable depend on
    // that.
    m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("Kolvar.conf")));
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_handOffs.clear();
    m_clock.start();
    m_importers = std::make_unique<ImporterRegistry>();
    // The callback keeps name as a bare pointer and turns it into a string on each import, so
    // callers must pass literals or other text that outlives the importer.
    const auto add = [this](const char *program, const char *extension, const char *name) {
        m_importers->add(std::make_unique<RecordingImporter>(
            QString::fromLatin1(program), QString::fromLatin1(extension),
            [this, name](const QString &path) {
                // The settings are read here, while the import runs, and not when the file was
                // opened. eachHandOffImportsItsOwnFile depends on this difference.
                m_handOffs.append({QString::fromLatin1(name), path,
                                   m_settings->stringForKey(FileOpenDispatcher::importFilePathKey),
                                   m_clock.elapsed()});
            }));
    };
    // The third argument is what the handOff column of dispatchTable must name; the first is what
    // programName returns.
    add("GrandTotal", "kolpro", "grandTotal");
    add("MoneyMoney", "kolmm", "moneyMoney");
    add("Lumo", "kollumo", "lumo");
}

void TestFileOpen::cleanup()
{
    // The importers go first because their callbacks use m_settings, and the directory goes last
    // because the settings file lies in it.
    m_importers.reset();
    m_alerts.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestFileOpen::registryTakesFilesByExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("program"); // empty: no importer
    QTest::newRow("GrandTotal") << "/a/Rechnung.kolpro" << "GrandTotal";
    QTest::newRow("MoneyMoney") << "/a/Konto.kolmm" << "MoneyMoney";
    // The dot in the folder name "b.c" must not be taken for the start of the extension.
    QTest::newRow("Lumo") << "/a/b.c/Export.kollumo" << "Lumo";
    QTest::newRow("extension as written only") << "/a/Rechnung.KOLPRO" << "";
    QTest::newRow("name, not extension") << "/a/kolpro" << "";
    QTest::newRow("other file") << "/a/Liste.csv" << "";
}

void TestFileOpen::registryTakesFilesByExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, program);
    // A missing importer becomes an empty string here, which equals the "" in the rows that expect
    // none.
    Importer *importer = m_importers->importerFor(path);
    QCOMPARE(importer ? importer->programName() : QString(), program);

    // An import registered later for the same program takes over its files.
    m_importers->replace(std::make_unique<UnavailableImporter>(QStringLiteral("Lumo"),
                                                               QStringLiteral("kollumo")));
    // Still the three from init: an importer added beside the old one, rather than in its place,
    // would make it four.
    QCOMPARE(m_importers->importers().size(), 3);
    // The answer has to be in place before importFile, because the alert is raised during that
    // call.
    m_alerts->answer(0);
    const QString lumoFile = QStringLiteral("/x/Export.kollumo");
    m_importers->importerFor(lumoFile)->importFile(lumoFile);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Hinweis!"));
    // The quotation marks enclose the bare file name, so a message quoting the whole
    // "/x/Export.kollumo" would fail.
    QVERIFY(m_alerts->last().text.contains(QStringLiteral("„Export.kollumo“")));
}

// Each row gives eleven values in the order of the columns: the path and three settings go in, the
// other seven are expected. The rows cover one client, several clients, the time before the
// set-up, and files without an importer.
void TestFileOpen::dispatchTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("setupDone");
    QTest::addColumn<bool>("multipleAccounts");
    QTest::addColumn<bool>("saveAllowed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("alertTitle"); // empty: no alert
    QTest::addColumn<QString>("alertText");
    // "unset" means the key is missing, which is a different outcome from a stored false.
    QTest::addColumn<QString>("kolProAction"); // "unset", "NO" or "YES"
    QTest::addColumn<QString>("importFilePath");
    QTest::addColumn<QString>("handOff"); // empty: none
    QTest::addColumn<bool>("delayed");

    const QString gt = QStringLiteral("/home/anna/Rechnung 2024.kolpro");
    const QString mm = QStringLiteral("/home/anna/Umsätze.kolmm");
    const QString lumo = QStringLiteral("/home/anna/Export.kollumo");
    const QString none;

    // Saving is off in the one-client rows and the file is still handed over, so that setting
    // counts only together with multiple accounts.
    QTest::newRow("GrandTotal, one client") << gt << true << false << false << true << none << none
                                            << "YES" << gt << "grandTotal" << true;
    QTest::newRow("MoneyMoney, one client") << mm << true << false << false << true << none << none
                                            << "YES" << mm << "moneyMoney" << true;
    QTest::newRow("Lumo, one client") << lumo << true << false << false << true << none << none
                                      << "YES" << lumo << "lumo" << true;
    // An older multi-client installation hands over at once, and only while saving is allowed.
    QTest::newRow("GrandTotal, clients, saving") << gt << true << true << true << true << none
                                                 << none << "YES" << gt << "grandTotal" << false;
    QTest::newRow("MoneyMoney, clients, saving") << mm << true << true << true << true << none
                                                 << none << "YES" << mm << "moneyMoney" << false;
    QTest::newRow("Lumo, clients, saving")
        << lumo << true << true << true << true << none << none << "YES" << lumo << "lumo" << false;
    // With saving off the file is still accepted and both keys are written, "YES" and the path;
    // only the hand-off is left out.
    QTest::newRow("MoneyMoney, clients, saving off")
        << mm << true << true << false << true << none << none << "YES" << mm << none << false;

    // Before the set-up nothing is written.
    QTest::newRow("GrandTotal before set-up")
        << gt << false << false << false << false << "Fehler!"
        << "Der GrandTotal Import steht erst zur Verfügung, nachdem du Kolvar eingerichtet hast."
        << "unset" << kPreviousPath << none << false;
    QTest::newRow("MoneyMoney before set-up")
        << mm << false << false << false << false << "Fehler!"
        << "Der MoneyMoney Import steht erst zur Verfügung, nachdem du Kolvar eingerichtet hast."
        << "unset" << kPreviousPath << none << false;
    // Multiple accounts and saving are both on here, so the row shows that the missing set-up
    // stops the file before the direct hand-over is considered.
    QTest::newRow("Lumo before set-up")
        << lumo << false << true << true << false << "Fehler!"
        << "Der Lumo Import steht erst zur Verfügung, nachdem du Kolvar eingerichtet hast."
        << "unset" << kPreviousPath << none << false;

    // Any other file, set up or not.
    QTest::newRow("capital KOLPRO") << QStringLiteral("/home/anna/Rechnung.KOLPRO") << true << false
                                    << false << false << "Hinweis!" << kRefused << "NO"
                                    << "" << none << false;
    QTest::newRow("client archive") << QStringLiteral("/home/anna/Kunde.kvdbc") << true << true
                                    << true << false << "Hinweis!" << kRefused << "NO"
                                    << "" << none << false;
    // The missing importer decides before the set-up does: this row expects the general refusal, a
    // stored "NO" and a cleared path, not the set-up message.
    QTest::newRow("no extension, before set-up")
        << QStringLiteral("/home/anna/kolpro") << false << false << false << false << "Hinweis!"
        << kRefused << "NO"
        << "" << none << false;
    // Only the last extension counts, here "pdf".
    QTest::newRow("kolpro inside the name")
        << QStringLiteral("/home/anna/Rechnung.kolpro.pdf") << true << false << false << false
        << "Hinweis!" << kRefused << "NO"
        << "" << none << false;
}

void TestFileOpen::dispatchTable()
{
    QFETCH(QString, path);
    QFETCH(bool, setupDone);
    QFETCH(bool, multipleAccounts);
    QFETCH(bool, saveAllowed);
    QFETCH(bool, accepted);
    QFETCH(QString, alertTitle);
    QFETCH(QString, alertText);
    QFETCH(QString, kolProAction);
    QFETCH(QString, importFilePath);
    QFETCH(QString, handOff);
    QFETCH(bool, delayed);

    // All four keys are set before the dispatcher exists, so it makes no difference to the row
    // when it reads them.
    m_settings->setBool(QStringLiteral("isSetupDone"), setupDone);
    m_settings->setBool(QStringLiteral("prefsUseMultipleAccounts"), multipleAccounts);
    m_settings->setBool(QStringLiteral("isSaveAllowed"), saveAllowed);
    m_settings->setString(FileOpenDispatcher::importFilePathKey, kPreviousPath);

    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    dispatcher.setHandOffDelay(kShortDelay);
    QSignalSpy opened(&dispatcher, &FileOpenDispatcher::fileOpened);

    // Restarted right before openFile so that elapsed measures the delay alone and not the
    // preparation above.
    m_clock.restart();
    // openFile acts at once, without setReady; the waiting list belongs to requestOpen.
    QCOMPARE(dispatcher.openFile(path), accepted);

    if (alertTitle.isEmpty()) {
        QCOMPARE(m_alerts->count(), 0);
    } else {
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, alertTitle);
        QCOMPARE(m_alerts->last().text, alertText);
        QCOMPARE(m_alerts->last().buttons, QStringList{QStringLiteral("OK")});
    }
    // No event loop has run since openFile, so the signal must have been sent during the call,
    // once, for accepted and refused files alike.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toString(), path);
    QCOMPARE(opened.first().at(1).toBool(), accepted);

    const QString key = FileOpenDispatcher::kolProActionKey;
    // contains is asked first because a bool alone cannot tell a missing key from a stored false.
    QCOMPARE(!m_settings->contains(key)    ? QStringLiteral("unset")
             : m_settings->boolForKey(key) ? QStringLiteral("YES")
                                           : QStringLiteral("NO"),
             kolProAction);
    QCOMPARE(m_settings->stringForKey(FileOpenDispatcher::importFilePathKey), importFilePath);

    // A direct hand-off has already happened inside openFile, while a delayed one must not be
    // there yet.
    if (!handOff.isEmpty() && !delayed) {
        QCOMPARE(m_handOffs.size(), 1);
    } else {
        QCOMPARE(m_handOffs.size(), 0);
    }
    // Long enough for a delayed hand-off; none may come where it is not due, and one only once.
    // The delayed one comes well before the program's own delay would have run out.
    if (delayed)
        QTRY_COMPARE_WITH_TIMEOUT(m_handOffs.size(), 1,
                                  FileOpenDispatcher::defaultHandOffDelay - 200);
    // Also runs after a delayed hand-off has arrived, so that a repeated one would raise the count
    // above 1 below.
    QTest::qWait(kShortDelay + kSettle);
    if (handOff.isEmpty()) {
        QCOMPARE(m_handOffs.size(), 0);
        return;
    }
    QCOMPARE(m_handOffs.size(), 1);
    QCOMPARE(m_handOffs.first().signal, handOff);
    QCOMPARE(m_handOffs.first().path, path);
    // The path the settings named during the import, which must be the opened file and no longer
    // kPreviousPath.
    QCOMPARE(m_handOffs.first().importFilePath, path);
    // The 5 ms of tolerance allow for a timer that fires slightly early: with a delay of 50,
    // anything from 45 ms on passes.
    if (delayed)
        QVERIFY2(m_handOffs.first().elapsed >= kShortDelay - 5,
                 qPrintable(QString::number(m_handOffs.first().elapsed)));
}

void TestFileOpen::handOffWaitsTheProgramsDelay()
{
    // The program never sets the delay: the import sheet waits 1.7 s for the main window to
    // settle. Checked without sitting out the delay: the hand-off is not there long after the
    // short test delay, and the dispatcher drops it when it goes.
    m_settings->setBool(QStringLiteral("isSetupDone"), true);
    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    // In milliseconds. No setHandOffDelay comes before this, so it is the built-in value that is
    // checked.
    QCOMPARE(dispatcher.handOffDelay(), 1700);
    QVERIFY(dispatcher.openFile(QStringLiteral("/daten/Konto.kolmm")));
    QTest::qWait(kShortDelay + kSettle);
    QCOMPARE(m_handOffs.size(), 0);
}

void TestFileOpen::eachHandOffImportsItsOwnFile()
{
    // Files opened within the delay: each import must still read the file that asked for it,
    // not the one opened last (nor nothing, after a refused file cleared the import path).
    m_settings->setBool(QStringLiteral("isSetupDone"), true);
    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    dispatcher.setHandOffDelay(kShortDelay);

    const QString mm = QStringLiteral("/daten/Konto.kolmm");
    const QString gt = QStringLiteral("/daten/Rechnungen.kolpro");
    QVERIFY(dispatcher.openFile(mm));
    // The refusal clears the import path between the two accepted files, so the first hand-off
    // would read an empty path if the dispatcher did not store its own path again.
    QVERIFY(!dispatcher.openFile(QStringLiteral("/daten/Brief.pdf")));
    QVERIFY(dispatcher.openFile(gt));
    // The settings name the second file while the first hand-off is still outstanding; line by
    // line below, the first import must nevertheless have seen mm.
    QCOMPARE(m_settings->stringForKey(FileOpenDispatcher::importFilePathKey), gt);

    QTRY_COMPARE_WITH_TIMEOUT(m_handOffs.size(), 2, 5000);
    QCOMPARE(m_handOffs.at(0).signal, QStringLiteral("moneyMoney"));
    QCOMPARE(m_handOffs.at(0).path, mm);
    QCOMPARE(m_handOffs.at(0).importFilePath, mm);
    QCOMPARE(m_handOffs.at(1).signal, QStringLiteral("grandTotal"));
    QCOMPARE(m_handOffs.at(1).path, gt);
    QCOMPARE(m_handOffs.at(1).importFilePath, gt);
    // The one alert belongs to Brief.pdf.
    QCOMPARE(m_alerts->count(), 1);
}

void TestFileOpen::filesWaitUntilTheLoadIsDone()
{
    m_settings->setBool(QStringLiteral("isSetupDone"), true);
    // Multiple accounts with saving allowed give the direct hand-off, so m_handOffs can be checked
    // as soon as fileOpened has come, without waiting for a delay.
    m_settings->setBool(QStringLiteral("prefsUseMultipleAccounts"), true);
    m_settings->setBool(QStringLiteral("isSaveAllowed"), true);
    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    QSignalSpy opened(&dispatcher, &FileOpenDispatcher::fileOpened);

    const QString gt = QStringLiteral("/daten/a.kolpro");
    const QString other = QStringLiteral("/daten/b.txt");
    dispatcher.requestOpen(QStringList{gt, other});
    // Runs the event loop, so a dispatcher that took up files before setReady would be caught by
    // the checks that follow.
    QTest::qWait(50);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(m_alerts->count(), 0);
    QVERIFY(!m_settings->contains(FileOpenDispatcher::kolProActionKey));
    QCOMPARE(dispatcher.pendingCount(), 2);

    // The start-up that declares the load done finishes before the files are taken up.
    dispatcher.setReady();
    // setReady has returned but no events have run, so nothing may be open yet; QTRY_COMPARE then
    // runs the loop until both files are through.
    QCOMPARE(opened.size(), 0);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).at(0).toString(), gt);
    QCOMPARE(opened.at(0).at(1).toBool(), true);
    QCOMPARE(opened.at(1).at(0).toString(), other);
    QCOMPARE(opened.at(1).at(1).toBool(), false);
    // a.kolpro gives the one hand-off and b.txt the one alert.
    QCOMPARE(m_handOffs.size(), 1);
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(dispatcher.pendingCount(), 0);

    // A second "ready" and a later file: the earlier files are not taken up again.
    dispatcher.setReady();
    const QString lumo = QStringLiteral("/daten/c.kollumo");
    dispatcher.requestOpen(lumo);
    QTRY_COMPARE(opened.size(), 3);
    QCOMPARE(opened.at(2).at(0).toString(), lumo);
    // QTRY_COMPARE stops as soon as the count is reached, so this further wait is needed to notice
    // a file taken up twice.
    QTest::qWait(100);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(m_handOffs.size(), 2);
    QCOMPARE(m_handOffs.at(1).signal, QStringLiteral("lumo"));
}

void TestFileOpen::sameFileOpenedTwiceIsTwoRequests()
{
    m_settings->setBool(QStringLiteral("isSetupDone"), true);
    m_settings->setBool(QStringLiteral("prefsUseMultipleAccounts"), true);
    m_settings->setBool(QStringLiteral("isSaveAllowed"), true);
    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    QSignalSpy opened(&dispatcher, &FileOpenDispatcher::fileOpened);

    const QString mm = QStringLiteral("/daten/Konto.kolmm");
    // The three requests meet the dispatcher in three states: not ready, ready with the first
    // still waiting, and idle. Dropping equal paths in the list would lose the second.
    dispatcher.requestOpen(mm); // before the load
    dispatcher.setReady();
    dispatcher.requestOpen(mm); // after it, before the first was taken up
    QTRY_COMPARE(opened.size(), 2);
    dispatcher.requestOpen(mm); // later again
    QTRY_COMPARE(opened.size(), 3);
    QTest::qWait(100);
    QCOMPARE(opened.size(), 3);
    // The settings above give direct hand-offs, so three openings mean three imports of the same
    // path.
    QCOMPARE(m_handOffs.size(), 3);
    for (const HandOff &handOff : std::as_const(m_handOffs))
        QCOMPARE(handOff.path, mm);
}

namespace {
// An alert that runs an event loop, as a real modal box does, and lets a file arrive meanwhile.
class ModalAlerts final : public Alerts
{
public:
    // Run during the first alert only; present clears it before the call.
    std::function<void()> whileShown;
    int depth = 0;
    // The largest number of alerts open at one time; 2 would mean that a file was taken up while
    // another's alert was still showing.
    int deepest = 0;
    // Filled with the titles of the alerts, one for each call of present.
    QStringList texts;

protected:
    int present(const ShownAlert &alert) override
    {
        texts.append(alert.title);
        deepest = qMax(deepest, ++depth);
        // exchange empties whileShown before the callback runs, so an alert raised from inside it
        // could not start it a second time.
        if (whileShown)
            std::exchange(whileShown, nullptr)();
        QCoreApplication::processEvents();
        // Together with processEvents this gives queued work the chance to run while the alert
        // counts as open. A dispatcher that took up the next file now would enter present again
        // and raise depth to 2.
        QTest::qWait(20);
        --depth;
        return FirstButton;
    }
};
} // namespace

void TestFileOpen::fileArrivingDuringAnAlertWaitsItsTurn()
{
    ModalAlerts alerts;
    Alerts *previous = Alerts::setCurrent(&alerts);
    m_settings->setBool(QStringLiteral("isSetupDone"), true);
    FileOpenDispatcher dispatcher(*m_settings, *m_importers);
    QSignalSpy opened(&dispatcher, &FileOpenDispatcher::fileOpened);

    const QString first = QStringLiteral("/daten/eins.txt");
    const QString second = QStringLiteral("/daten/zwei.kvdbc");
    const QString during = QStringLiteral("/daten/drei.doc");
    // Requests the third file while the alert for the first is showing and the second is still
    // waiting.
    alerts.whileShown = [&] {
        dispatcher.requestOpen(during);
    };
    // None of the three extensions has an importer, so each file raises one alert, and texts must
    // end with three entries.
    dispatcher.requestOpen(QStringList{first, second});
    dispatcher.setReady();
    QTRY_COMPARE(opened.size(), 3);
    Alerts::setCurrent(previous);

    QCOMPARE(opened.at(0).at(0).toString(), first);
    QCOMPARE(opened.at(1).at(0).toString(), second);
    // The late file comes last: it joins the end of the list and does not overtake the second one.
    QCOMPARE(opened.at(2).at(0).toString(), during);
    QCOMPARE(alerts.texts.size(), 3);
    QCOMPARE(alerts.deepest, 1); // no alert inside another
    QTest::qWait(50);
    QCOMPARE(opened.size(), 3);
}

// Creates a QCoreApplication, which provides the event loop the waits need without a display.
QTEST_GUILESS_MAIN(TestFileOpen)
#include "tst_fileopen.moc"
