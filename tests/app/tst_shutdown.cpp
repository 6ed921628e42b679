#include "app/databasearchive.h"
#include "app/processend.h"
#include "app/seededhome.h"
#include "app/entrysettings.h"
#include "app/storagepaths.h"
#include "entries/yearsandperiods.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellsettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>

// Last: the X headers define words the others use.
#include "app/virtualscreen.h"

// The real program on a virtual screen, ended by a stop signal: its settings afterwards are
// those a quit by Strg+Q leaves, read back by the program's own reader.
class TestShutdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stopSignalLeavesWhatQuitLeaves_data();
    void stopSignalLeavesWhatQuitLeaves();
    void lostDisplayKeepsTheStoredEntry_data();
    void lostDisplayKeepsTheStoredEntry();

private:
    enum class Scene { WelcomeSheet, EntryWindow };
    using Stored = std::map<QString, QVariant>;

    QString confPath() const
    {
        return m_home.filePath(QStringLiteral(".config/Kolvar/Kolvar.conf"));
    }
    void seedHome(Scene scene);
    // Starts the program on the seeded home, opens the scene and ends the program with `signal`,
    // or with Strg+Q when it is 0; what the settings file holds afterwards.
    Stored run(Scene scene, int signal);
    Stored readBack();

    VirtualScreen m_screen;
    QTemporaryDir m_home;
    std::map<Scene, Stored> m_afterQuit;
};

void TestShutdown::initTestCase()
{
    if (!m_screen.start())
        QSKIP("Xvfb is needed to run the program on a screen");
    QVERIFY(QFile::exists(QStringLiteral(KOLVAR_PROGRAM)));
    // The seeding below runs the program's parts in this process over the same home the
    // program is started on.
    const QString home = m_home.path();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
}

// What a user has after some work: the first start done, a client with a period, an entry date
// remembered; the welcome sheet shown at start or not.
void TestShutdown::seedHome(Scene scene)
{
    QDir(m_home.path()).removeRecursively();
    seedFirstStart(m_home.path(), confPath(),
                   [scene](KolvarAppDelegate &, const ThelistPtr &, Settings &settings) {
                       settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"),
                                        scene != Scene::WelcomeSheet);
                       settings.setValue(EntrySettings::rememberDate,
                                         QDateTime(QDate(2026, 1, 15), QTime(10, 30)));
                       settings.setString(QStringLiteral("prefsDefaultDATEVKey1"),
                                          QStringLiteral("31"));
                   });
    if (QTest::currentTestFailed())
        return;
    // Left on a screen that is gone: the program puts the window back on this one and stores
    // where, so the frame stored at the end is the program's own of this run.
    Settings::shared().setString(QStringLiteral("windowFrame main"),
                                 QStringLiteral("5000 5000 900 600"));
    QVERIFY(Settings::shared().synchronize());
    Settings::resetShared(m_home.filePath(QStringLiteral("elsewhere.conf")));
}

TestShutdown::Stored TestShutdown::readBack()
{
    QFile file(confPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject keys = QJsonDocument::fromJson(file.readAll()).object();
    Settings reader(confPath());
    Stored stored;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // A key the reader drops shows as an invalid value.
        stored[it.key()] = reader.valueForKey(it.key());
    }
    return stored;
}

TestShutdown::Stored TestShutdown::run(Scene scene, int signal)
{
    seedHome(scene);
    if (QTest::currentTestFailed())
        return {};
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_screen.name());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral(".run")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KOLVAR_PROGRAM), QStringList());
    if (!waitForStart(program)) {
        qWarning() << "the program did not start";
        return {};
    }

    Window front = 0;
    const auto shown = [&](const QString &title) {
        return QTest::qWaitFor(
            [&] {
                front = m_screen.windowTitled(title);
                return front != 0;
            },
            20000);
    };
    if (scene == Scene::WelcomeSheet) {
        if (!shown(QStringLiteral("Willkommen bei Kolvar")))
            qWarning() << "no welcome sheet";
    } else {
        if (shown(QStringLiteral("Kolvar"))) {
            QTest::qWait(500); // the start-up's delayed steps
            m_screen.press(front, XK_n, true);
        }
        if (!shown(QStringLiteral("Posten")))
            qWarning() << "no entry window";
    }
    QTest::qWait(300);
    if (signal) {
        ::kill(program.processId(), signal);
    } else if (front) {
        // Strg+Q belongs to the main window; the welcome sheet, modal on it, is left with Esc
        // first, as a user would.
        if (scene == Scene::WelcomeSheet) {
            m_screen.press(front, XK_Escape, false);
            if (!QTest::qWaitFor(
                    [&] { return !m_screen.windowTitled(QStringLiteral("Willkommen bei Kolvar")); },
                    10000))
                qWarning() << "the welcome sheet stayed open";
        }
        if (shown(QStringLiteral("Kolvar")))
            m_screen.press(front, XK_q, true);
    }
    const ProcessEnd end = waitForEnd(program, 20000);
    if (!end.ended) {
        (void)stopProcess(program, 5000);
        QTest::qFail(qPrintable(end.describe()), __FILE__, __LINE__);
        return {};
    }
    return readBack();
}

void TestShutdown::stopSignalLeavesWhatQuitLeaves_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("scene");
    const std::pair<const char *, int> signals_[] = {
        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto &[name, number] : signals_) {
        QTest::addRow("%s, welcome sheet open", name) << number << int(Scene::WelcomeSheet);
        QTest::addRow("%s, entry window open", name) << number << int(Scene::EntryWindow);
    }
}

void TestShutdown::stopSignalLeavesWhatQuitLeaves()
{
    QFETCH(int, signal);
    QFETCH(int, scene);
    const auto where = Scene(scene);
    if (!m_afterQuit.count(where)) {
        const Stored quit = run(where, 0);
        QVERIFY(!QTest::currentTestFailed());
        // The reference itself: the user's settings are there.
        QVERIFY(quit.count(QStringLiteral("prefs1Rate")));
        QCOMPARE(quit.at(QStringLiteral("prefsDefaultDATEVKey1")).toString(), QStringLiteral("31"));
        QVERIFY(quit.count(QStringLiteral("windowFrame main")));
        QVERIFY(quit.at(QStringLiteral("windowFrame main")) != QStringLiteral("5000 5000 900 600"));
        m_afterQuit[where] = quit;
    }
    const Stored &expected = m_afterQuit.at(where);
    const Stored stopped = run(where, signal);
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(!QFile::exists(confPath() + QStringLiteral(".unreadable")));
    for (const auto &[key, value] : stopped)
        QVERIFY2(value.isValid(), qPrintable(key + QStringLiteral(" was not read back")));
    for (const QString &key : {QStringLiteral("prefs1Rate"), QStringLiteral("prefs2Rate"),
                               QStringLiteral("prefsDefaultDATEVKey1"),
                               QStringLiteral("prefsDocPath"), EntrySettings::rememberDate})
        QVERIFY2(stopped.count(key) && stopped.at(key) == expected.at(key), qPrintable(key));
    QStringList differing;
    for (const auto &[key, value] : expected)
        if (!stopped.count(key) || stopped.at(key) != value)
            differing << key;
    for (const auto &[key, value] : stopped)
        if (!expected.count(key))
            differing << key;
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
}

void TestShutdown::lostDisplayKeepsTheStoredEntry_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("X server ends") << "server ends";
    QTest::newRow("X server crashes") << "server crashes";
    QTest::newRow("X server crashes, SIGTERM together") << "crash and SIGTERM";
    QTest::newRow("SIGTERM, then the X server ends") << "SIGTERM and server ends";
}

// An entry stored with "Sichern", then, long before the next autosave, the display goes: the
// server ends or crashes, alone or together with a stop signal (a session ended by killing its
// processes). What was stored is on disk as after Strg+Q, read back by the program's reader.
void TestShutdown::lostDisplayKeepsTheStoredEntry()
{
    QFETCH(QString, ending);
    // A server of this test's own: it goes at the end of every row.
    VirtualScreen screen;
    if (!screen.start())
        QSKIP("Xvfb is needed to run the program on a screen");
    QDir(m_home.path()).removeRecursively();
    seedFirstStart(m_home.path(), confPath(),
                   [](KolvarAppDelegate &delegate, const ThelistPtr &period, Settings &settings) {
                       // The period of today: an entry typed with today's date lies in it.
                       const QDate today = QDate::currentDate();
                       period->setValue(ThelistKey::title,
                                        Value::text(YearsAndPeriods::periodTitles().at(
                                            today.month() - 1)));
                       delegate.currentClient()->theYears()->at(0)->setValue(
                           YearKey::dateValue, Value::text(QString::number(today.year())));
                       settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), true);
                       settings.setBool(EntrySettings::firstStepsDone, true);
                       settings.setBool(EntrySettings::alwaysRememberLastSettings, true);
                       settings.setInteger(EntrySettings::rememberKind, 1);
                   });
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(Settings::shared().synchronize());
    Settings::resetShared(m_home.filePath(QStringLiteral("elsewhere.conf")));
    const QString archive = m_home.filePath(QStringLiteral(".local/share/Kolvar/")) +
                            StoragePaths::databaseFileName;
    const auto storedTitles = [&archive] {
        QStringList titles;
        QFile file(archive);
        if (!file.open(QIODevice::ReadOnly))
            return titles;
        const auto decoded = DatabaseArchive::decode(file.readAll());
        if (!decoded.ok() || decoded.value.isEmpty())
            return titles;
        const ThelistPtr period =
            decoded.value.first()->theYears()->first()->thelists()->first();
        for (const ItemPtr &item : *period->items())
            titles << item->text(ItemKey::title);
        return titles;
    };
    QCOMPARE(storedTitles(), QStringList());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), screen.name());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral(".run")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KOLVAR_PROGRAM), QStringList());
    QVERIFY2(waitForStart(program), "the program did not start");
    const auto cleanup = qScopeGuard([&program] { (void)stopProcess(program, 5000); });

    Window main = 0;
    QVERIFY(QTest::qWaitFor(
        [&] { return (main = screen.windowTitled(QStringLiteral("Kolvar"))) != 0; }, 20000));
    Window entry = 0;
    // Strg+N once the main window takes keys (the start-up may still be under way).
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (!screen.focus(main, 2000))
                return false;
            screen.type(XK_n, true);
            return QTest::qWaitFor(
                [&] { return (entry = screen.windowTitled(QStringLiteral("Posten"))) != 0; },
                2000);
        },
        20000));
    QVERIFY(screen.focus(entry));
    // From the account field back to the title, the title typed; twelve stops on lies the sum.
    for (int i = 0; i < 4; ++i)
        screen.type(XK_Tab, false, true);
    screen.typeText(QStringLiteral("Drucker"));
    for (int i = 0; i < 12; ++i)
        screen.type(XK_Tab);
    screen.typeText(QStringLiteral("12"));
    screen.type(XK_Return);
    // Stored, the window goes; refused, an alert says why.
    Window refused = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            refused = screen.windowTitled(QStringLiteral("Fehler!"));
            return refused || !screen.windowTitled(QStringLiteral("Posten"));
        },
        10000));
    QVERIFY2(!refused, "the entry was refused as typed");
    // Not on disk yet: the next autosave is half a minute away.
    QCOMPARE(storedTitles(), QStringList());

    if (ending == QLatin1String("server ends")) {
        screen.end();
    } else if (ending == QLatin1String("server crashes")) {
        screen.crash();
    } else if (ending == QLatin1String("crash and SIGTERM")) {
        QCOMPARE(::kill(program.processId(), SIGTERM), 0);
        screen.crash();
    } else {
        QCOMPARE(::kill(program.processId(), SIGTERM), 0);
        screen.end();
    }
    const ProcessEnd end = waitForEnd(program, 20000);
    QVERIFY2(end.ended, qPrintable(end.describe()));
    QCOMPARE(storedTitles(), QStringList{QStringLiteral("Drucker")});
    // Saved once, by the program that held the lock: no temporary of the save is left beside it.
    const QStringList beside = QDir(QFileInfo(archive).absolutePath())
                                   .entryList({QStringLiteral(".*kolvar-save*")},
                                              QDir::Files | QDir::Hidden);
    QVERIFY2(beside.isEmpty(), qPrintable(beside.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
