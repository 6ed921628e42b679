#include "app/database.h"
#include "app/entrysettings.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/seededhome.h"
#include "controls/windowplacement.h"
#include "entries/yearsandperiods.h"
#include "journal/journalsettings.h"
#include "journal/journaltesthelpers.h"
#include "model/account.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellsettings.h"
#include "shell/toolbaritems.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <tuple>

// Last: the X headers define words the others use.
#include "app/virtualscreen.h"

namespace {

constexpr int cycles = 20;
// Where the menu bar's "Aktionen" and "Buchungen" lie, from the main window's left edge.
constexpr int aktionen = 82;
constexpr int buchungen = 157;

QString text(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3×%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

// The real program under a window manager on screens of two sizes, driven by the keyboard and
// the mouse as a user drives it. Where its windows are is read from the X server: the frames the
// window manager draws, the free area it hands out, the order the windows lie in.
class TestWindowPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mainWindowStaysPut_data();
    void mainWindowStaysPut();
    void mainWindowStaysPutBehindReportPreview();
    void preferencesReopenWhereLeft();
    void windowsReopenWhereLeft_data();
    void windowsReopenWhereLeft();
    void windowsReopenWhereLeftAfterRestart();
    void smallScreenFreeArea();
    void newsletterPanelInFront();
    void backgroundTapLeavesWindowStill_data();
    void backgroundTapLeavesWindowStill();
    void windowsOpenOnScreen_data();
    void windowsOpenOnScreen();
    void openedWindowsTakeKeyboard_data();
    void openedWindowsTakeKeyboard();
    void cleanupTestCase();

private:
    QString confPath() const
    {
        return m_home.filePath(QStringLiteral(".config/Kolvar/Kolvar.conf"));
    }
    void seedHome();
    // Changes settings of the seeded home while the program is not running.
    void changeSettings(const std::function<void(Settings &)> &change);
    bool startScreen(const QSize &size);
    bool startProgram();
    void stopProgram();
    // Waits for the program to end after Strg+Q, and for it to end well.
    bool waitForQuit();
    // Waits for a window with this title to be on screen (or gone, with `gone`).
    Window waitFor(const QString &title, bool gone = false, int timeout = 8000);
    // Waits for a window with this title to be on screen with the keyboard, as a window just
    // opened comes up.
    Window waitForOpened(const QString &title, int timeout = 8000);
    // The window's frame once it has come to rest: the program may still fit a window just
    // framed into the free area.
    QRect restingFrame(Window window);
    // The window's frame once it is `expected`, or as it is when it does not get there.
    QRect frameOnceAt(Window window, const QRect &expected);
    // Waits, after a window has gone, until the window manager has given the keyboard to another
    // window: the program is then told which of its windows is in front, and reacts.
    void waitForKeyboardHandedOn();
    void focus(Window window);
    // Opens the menu of the main window's menu bar whose mnemonic is `mnemonic`, goes `left`
    // menus to the left (to the right when negative) and from its first item `up` items up
    // (round to the last), and chooses that item: counted from the foot, where no item waits for
    // a selection to be enabled.
    void chooseFromMenu(Window main, KeySym mnemonic, int left, int up);
    // Opens the menu whose title lies `x` pixels into the main window's menu bar with a click,
    // goes `up` items up from its foot (round from the top) and chooses that item.
    void clickMenu(Window main, int x, int up);
    // Runs the program on a screen of `size` with the settings `change` makes, anew when it runs
    // on another screen or not at all.
    // For the eye: the screen as it is now, saved as `name` in the folder the environment's
    // KOLVAR_PLACES_SHOTS names (nothing without it).
    void shoot(const QString &name);
    void runOnScreen(const QSize &size, const std::function<void(Settings &)> &change);
    bool quitProgram(Window main);
    // Opens a window by a road of windowsReopenWhereLeft() and waits for it.
    Window openByRoad(Window main, const QString &road, const QString &title);
    void checkInFreeArea(Window window, const QString &what);
    // The windows the window manager keeps with `owner` (its drawers), as they are on screen.
    QList<QRect> drawersOf(Window owner);

    VirtualScreen m_screen;
    QTemporaryDir m_home;
    QProcess m_program;
    QString m_programPath;
    bool m_seeded = false;
    // Where the entry window first opened.
    QRect m_entryFrame;
    // The size of the screen the roads run on now.
    QSize m_screenSize = QSize(1600, 1000);
    // The frame each window reopened at, by road and title.
    QList<std::tuple<QString, QString, QRect>> m_reopened;
};

void TestWindowPlaces::initTestCase()
{
    m_programPath = qEnvironmentVariable("KOLVAR_PLACES_PROGRAM", QStringLiteral(KOLVAR_PROGRAM));
    QVERIFY(QFile::exists(m_programPath));
    if (!m_screen.start(QSize(1600, 1000)))
        QSKIP("Xvfb is needed to run the program on a screen");
    if (!m_screen.startWindowManager())
        QSKIP("openbox is needed to place the program's windows");
    QVERIFY2(m_screen.hasXTest(), "the X server offers no XTest");
    const QString home = m_home.path();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    seedHome();
}

// A user after some work: a client with a period, the first steps done, nothing shown at start
// but the main window; a new entry takes the kind last chosen (an expense).
void TestWindowPlaces::seedHome()
{
    seedFirstStart(
        m_home.path(), confPath(),
        [](KolvarAppDelegate &delegate, const ThelistPtr &period, Settings &settings) {
            // The book of this month: an entry typed with today's date lies in its period.
            const QDate today = QDate::currentDate();
            // Entries enough to fill the middle of the list, where a double-click opens one. Their
            // titles share no first letter with the titles typed later.
            QList<ItemPtr> entries;
            for (int i = 1; i <= 16; ++i)
                entries.append(JournalFixture::entry(QStringLiteral("Eintrag %1").arg(i),
                                                     QDateTime(today, QTime(12, 0)), -10.0 * i));
            period->setItems(makeList<Item>(entries));
            period->setValue(ThelistKey::title,
                             Value::text(YearsAndPeriods::periodTitles().at(today.month() - 1)));
            delegate.currentClient()->theYears()->at(0)->setValue(
                YearKey::dateValue, Value::text(QString::number(today.year())));
            settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), true);
            settings.setBool(EntrySettings::firstStepsDone, true);
            settings.setBool(EntrySettings::alwaysRememberLastSettings, true);
            settings.setInteger(EntrySettings::rememberKind, 1);
            // The web items of the help menu in reach, without the newsletter panel at start.
            settings.setString(ShellSettings::webBaseURL, QStringLiteral("https://kolvar.example"));
            // No word of patience before the year reports.
            settings.setBool(JournalSettings::patience, true);
            // A chart of accounts, which the depreciations need.
            auto account = std::make_shared<Account>();
            account->setValue(AccountKey::number, Value::text(QStringLiteral("4930")));
            account->setValue(AccountKey::title, Value::text(QStringLiteral("Bürobedarf")));
            delegate.currentClient()->setAccounts(makeList<Account>({account}));
        });
    if (QTest::currentTestFailed())
        return;
    // Each run starts from frames the program itself stored.
    for (const char *name : {"main", "preferences"})
        Settings::shared().remove(QStringLiteral("windowFrame ") + QLatin1String(name));
    QVERIFY(Settings::shared().synchronize());
    Settings::resetShared(m_home.filePath(QStringLiteral("elsewhere.conf")));
    m_seeded = true;
}

void TestWindowPlaces::changeSettings(const std::function<void(Settings &)> &change)
{
    Settings::resetShared(confPath());
    // No backup reminder at start, however often the runs before saved.
    Settings::shared().setInteger(Database::saveCounterKey, 100);
    change(Settings::shared());
    QVERIFY(Settings::shared().synchronize());
    Settings::resetShared(m_home.filePath(QStringLiteral("elsewhere.conf")));
}

bool TestWindowPlaces::startScreen(const QSize &size)
{
    m_screenSize = size;
    return m_screen.start(size) && m_screen.startWindowManager();
}

bool TestWindowPlaces::startProgram()
{
    // A road that failed half-way may have left its program running.
    stopProgram();
    // The stores of the rounds before count as saves: no backup reminder comes over the windows.
    changeSettings([](Settings &) {});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_screen.name());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral(".run")));
    // A refusal met on the way shows its text in the test's output.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kolvar.alerts.debug=true"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(m_programPath, QStringList());
    if (!waitForStart(m_program))
        return false;
    if (!waitFor(QStringLiteral("Kolvar")))
        return false;
    QTest::qWait(800); // the start-up's delayed steps
    return true;
}

void TestWindowPlaces::stopProgram()
{
    (void)stopProcess(m_program, 20000);
}

bool TestWindowPlaces::waitForQuit()
{
    // Saving on the way out may take a while on a loaded machine.
    const ProcessEnd end = waitForEnd(m_program, 60000);
    if (!end.succeeded())
        qWarning().noquote() << "after Strg+Q:" << end.describe();
    return end.succeeded();
}

Window TestWindowPlaces::waitFor(const QString &title, bool gone, int timeout)
{
    // A window the window manager lists and shows has been placed and framed by it.
    Window found = 0;
    (void)QTest::qWaitFor(
        [&] {
            found = m_screen.windowTitled(title);
            return gone ? found == 0 : found != 0;
        },
        timeout);
    // Gone: 0 once it has gone; else the window, 0 while it has not come.
    return found;
}

Window TestWindowPlaces::waitForOpened(const QString &title, int timeout)
{
    const Window window = waitFor(title, false, timeout);
    if (window && !QTest::qWaitFor([&] { return m_screen.hasKeyboard(window); }, 5000))
        qWarning().noquote() << "„" + title + "“ came up without the keyboard";
    return window;
}

QRect TestWindowPlaces::restingFrame(Window window)
{
    QRect frame = m_screen.frame(window);
    QElapsedTimer still;
    still.start();
    (void)QTest::qWaitFor(
        [&] {
            const QRect now = m_screen.frame(window);
            if (now != frame) {
                frame = now;
                still.restart();
            }
            return still.elapsed() >= 500;
        },
        10000);
    return frame;
}

QRect TestWindowPlaces::frameOnceAt(Window window, const QRect &expected)
{
    QRect frame;
    (void)QTest::qWaitFor(
        [&] {
            frame = m_screen.frame(window);
            return frame == expected;
        },
        10000);
    return frame;
}

void TestWindowPlaces::waitForKeyboardHandedOn()
{
    if (!QTest::qWaitFor(
            [this] {
                const Window active = m_screen.activeWindow();
                return active && m_screen.hasKeyboard(active);
            },
            5000))
        qWarning() << "no window got the keyboard";
}

void TestWindowPlaces::focus(Window window)
{
    if (!m_screen.focus(window) && m_screen.isShown(window))
        qWarning().noquote() << "„" + m_screen.title(window) + "“ did not get the keyboard";
}

void TestWindowPlaces::chooseFromMenu(Window main, KeySym mnemonic, int left, int up)
{
    // A menu chosen from before has gone first: the one opened now is told by its coming.
    if (!QTest::qWaitFor([this] { return !m_screen.menuOpen(); }, 5000))
        qWarning() << "a menu stayed open";
    focus(main);
    m_screen.type(mnemonic, false, false, true);
    if (!QTest::qWaitFor([this] { return m_screen.menuOpen(); }, 5000))
        qWarning() << "no menu opened";
    for (int i = 0; i < std::abs(left); ++i)
        m_screen.type(left > 0 ? XK_Left : XK_Right);
    for (int i = 0; i < up; ++i)
        m_screen.type(XK_Up);
    m_screen.type(XK_Return);
}

Window TestWindowPlaces::openByRoad(Window main, const QString &road, const QString &title)
{
    if (road == QLatin1String("F1")) {
        focus(main);
        m_screen.type(XK_F1);
    } else if (road == QLatin1String("feedback")) {
        // "Hilfe", up round to "Über Kolvar", "Nivra News abonnieren …", "Feedback senden …".
        chooseFromMenu(main, XK_h, 0, 3);
    } else if (road == QLatin1String("newsletter")) {
        chooseFromMenu(main, XK_h, 0, 2);
    } else if (road == QLatin1String("search")) {
        focus(main);
        m_screen.type(XK_f, true);
    } else {
        // "Fenster", left to "Anhänge", up round to "Anhangsbereich", "Anhänge des Jahres …",
        // "Anhänge des Zeitraums …".
        chooseFromMenu(main, XK_f, 1, 3);
    }
    return waitForOpened(title);
}

bool TestWindowPlaces::quitProgram(Window main)
{
    focus(main);
    m_screen.type(XK_q, true);
    return waitForQuit();
}

void TestWindowPlaces::checkInFreeArea(Window window, const QString &what)
{
    const QRect area = m_screen.workArea();
    // The program fits a window just framed into the free area.
    const QRect frame = restingFrame(window);
    qInfo().noquote() << what << "frame" << text(frame) << "in the free area" << text(area);
    QVERIFY2(area.contains(frame),
             qPrintable(QStringLiteral("%1 at %2 outside %3").arg(what, text(frame), text(area))));
}

QList<QRect> TestWindowPlaces::drawersOf(Window owner)
{
    QList<QRect> frames;
    for (Window drawer : m_screen.transientsOf(owner))
        frames.append(m_screen.frame(drawer));
    return frames;
}

void TestWindowPlaces::mainWindowStaysPut_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("rounds");
    QTest::newRow("Strg+N, Esc") << "new"
                                 << "escape" << cycles;
    QTest::newRow("Strg+N, typed, Sichern") << "new"
                                            << "store" << cycles;
    QTest::newRow("Strg+N, main window clicked") << "new"
                                                 << "click" << 3;
    QTest::newRow("Strg+N, menu bar clicked") << "new"
                                              << "menu" << 3;
    QTest::newRow("entry double-clicked, Esc") << "double-click"
                                               << "escape" << 5;
    QTest::newRow("entry double-clicked, Buchungen clicked") << "double-click"
                                                             << "entries menu" << 3;
}

// Whatever the user does with the entry window, the main window stays where it is to the pixel,
// and the entry window stays in front of it while it is open.
void TestWindowPlaces::mainWindowStaysPut()
{
    QFETCH(QString, opening);
    QFETCH(QString, road);
    QFETCH(int, rounds);
    QVERIFY(m_seeded);
    if (m_program.state() == QProcess::NotRunning)
        QVERIFY(startProgram());
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    const QRect before = m_screen.frame(main);
    for (int round = 0; round < rounds; ++round) {
        focus(main);
        if (opening == QLatin1String("new")) {
            m_screen.type(XK_n, true);
        } else {
            // The middle of the list holds one of the seeded entries.
            m_screen.click(m_screen.content(main).center(), 2);
        }
        const Window entry = waitFor(QStringLiteral("Posten"));
        QVERIFY2(entry, qPrintable(QStringLiteral("%1 opened no entry window").arg(opening)));
        // It opens where it first opened, in every round of every road: it does not walk. The
        // first opening sets the place; an entry window shown again just after it was closed
        // can pass through the screen's corner while a busy window manager catches up.
        if (!m_entryFrame.isValid())
            m_entryFrame = restingFrame(entry);
        QCOMPARE(frameOnceAt(entry, m_entryFrame), m_entryFrame);
        QVERIFY2(
            QTest::qWaitFor([&] { return m_screen.activeWindow() == entry; }, 5000),
            qPrintable(QStringLiteral("round %2: the keyboard is with „%1“, not the entry window")
                           .arg(m_screen.title(m_screen.activeWindow()))
                           .arg(round)));
        if (road == QLatin1String("escape")) {
            m_screen.type(XK_Escape);
        } else if (road == QLatin1String("store")) {
            // From the account field back to the title, the title typed.
            for (int i = 0; i < 4; ++i)
                m_screen.type(XK_Tab, false, true);
            // Each title begins with a letter of its own: no suggestion list opens over the
            // field, whose keyboard grab would take keys typed this fast away from the window.
            static const char *const titles[] = {
                "Miete",     "Porto",         "Telefon",         "Internet",        "Fahrtkosten",
                "Strom",     "Zeitschriften", "Lizenzen",        "Werbung",         "Honorar",
                "Reinigung", "Domain",        "Kontogebuehr",    "Versicherung",    "Gas",
                "Obst",      "Buecher",       "Arbeitskleidung", "Nachschlagewerk", "Hosting"};
            static_assert(cycles <= int(std::size(titles)));
            m_screen.typeText(QString::fromLatin1(titles[round]));
            // Twelve stops on, past the account, the category and the kind, lies the sum.
            for (int i = 0; i < 12; ++i)
                m_screen.type(XK_Tab);
            m_screen.typeText(QStringLiteral("12"));
            m_screen.type(XK_Return);
            // Stored, the window goes; refused, an alert says why.
            Window refused = 0;
            (void)QTest::qWaitFor(
                [&] {
                    refused = m_screen.windowTitled(QStringLiteral("Fehler!"));
                    return refused || !m_screen.windowTitled(QStringLiteral("Posten"));
                },
                8000);
            if (refused) {
                focus(refused);
                m_screen.type(XK_Return);
                focus(entry);
                m_screen.type(XK_Escape);
                QFAIL(qPrintable(
                    QStringLiteral("round %1: the entry was refused as typed").arg(round + 1)));
            }
        } else {
            const QRect content = m_screen.content(main);
            // The entries under the glass, the first menu of the menu bar ("Datei") or its
            // third ("Buchungen", the entries' own).
            const QPoint point = road == QLatin1String("click") ? content.center()
                                 : road == QLatin1String("menu")
                                     ? content.topLeft() + QPoint(20, 10)
                                     : content.topLeft() + QPoint(157, 10);
            m_screen.click(point);
            QTest::qWait(400);
            QVERIFY2(m_screen.isAbove(entry, main),
                     "a click on the main window buried the entry window");
            QCOMPARE(m_screen.frame(main), before);
            // A menu opened is closed again, then the entry window with its own key.
            m_screen.type(XK_Escape);
            (void)QTest::qWaitFor([this] { return !m_screen.menuOpen(); }, 15000);
            focus(entry);
            m_screen.type(XK_Escape);
        }
        QVERIFY2(!waitFor(QStringLiteral("Posten"), true),
                 qPrintable(QStringLiteral("the entry window stayed open (%1)").arg(road)));
        waitForKeyboardHandedOn();
        const QRect after = m_screen.frame(main);
        if (after != before)
            qInfo().noquote() << road << "round" << round + 1 << "main window" << text(before)
                              << "→" << text(after);
        QCOMPARE(after, before);
    }
    qInfo().noquote() << opening << road << rounds << "rounds: main window frame" << text(before)
                      << "→" << text(m_screen.frame(main));
}

// A year report previewed from "Jahresberichte" and its preview closed with Strg+W: the main
// window stays where it is to the pixel, every time.
void TestWindowPlaces::mainWindowStaysPutBehindReportPreview()
{
    if (m_program.state() == QProcess::NotRunning)
        QVERIFY(startProgram());
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    const QRect before = restingFrame(main);
    constexpr int rounds = cycles;
    QRect journalFrame;
    for (int round = 0; round < rounds; ++round) {
        // "Aktionen" → "Berichte …", eight up from its first item.
        chooseFromMenu(main, XK_a, 0, 8);
        const Window journal = waitFor(QStringLiteral("Jahresberichte"));
        QVERIFY2(journal, "„Berichte …“ opened no „Jahresberichte“");
        // Open from the round before, it comes up again in front: the click lands on it once it
        // lies over the main window with the keyboard.
        (void)QTest::qWaitFor(
            [&] { return m_screen.hasKeyboard(journal) && m_screen.isAbove(journal, main); }, 5000);
        // Centred, it lies where it lay the first time.
        if (round == 0)
            journalFrame = restingFrame(journal);
        QCOMPARE(frameOnceAt(journal, journalFrame), journalFrame);
        // The first kind of report clicked, then six stops on to "Vorschau".
        m_screen.click(m_screen.content(journal).topLeft() + QPoint(100, 60));
        for (int i = 0; i < 6; ++i)
            m_screen.type(XK_Tab);
        m_screen.type(XK_space);
        const Window preview = waitFor(QStringLiteral("Vorschau"), false, 20000);
        QVERIFY2(preview, qPrintable(QStringLiteral("round %1: no „Vorschau“").arg(round + 1)));
        QVERIFY2(QTest::qWaitFor([&] { return m_screen.activeWindow() == preview; }, 5000),
                 qPrintable(QStringLiteral("round %1: the keyboard is with „%2“, not the preview")
                                .arg(round + 1)
                                .arg(m_screen.title(m_screen.activeWindow()))));
        const QRect previewFrame = m_screen.frame(preview);
        m_screen.type(XK_w, true);
        QVERIFY2(
            !waitFor(QStringLiteral("Vorschau"), true),
            qPrintable(QStringLiteral("round %1: Strg+W left the preview open").arg(round + 1)));
        waitForKeyboardHandedOn();
        const QRect after = m_screen.frame(main);
        if (round == 0 || after != before)
            qInfo().noquote() << "round" << round + 1 << "preview" << text(previewFrame)
                              << "main window" << text(before) << "→" << text(after);
        QCOMPARE(after, before);
    }
    // The reports window goes the same way.
    focus(waitFor(QStringLiteral("Jahresberichte")));
    m_screen.type(XK_w, true);
    QVERIFY(!waitFor(QStringLiteral("Jahresberichte"), true));
    waitForKeyboardHandedOn();
    QCOMPARE(m_screen.frame(main), before);
    qInfo().noquote() << rounds << "previews closed with Strg+W: main window frame" << text(before)
                      << "→" << text(m_screen.frame(main));
}

// The preferences come back where they were left, every time and after a restart, to the pixel.
namespace {
// The function bits of _MOTIF_WM_HINTS.
constexpr long motifMinimize = 1L << 3;
constexpr long motifClose = 1L << 5;
constexpr long motifMaximize = 1L << 4;
} // namespace

void TestWindowPlaces::preferencesReopenWhereLeft()
{
    if (m_program.state() == QProcess::NotRunning)
        QVERIFY(startProgram());
    Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    QRect first;
    for (int round = 0; round < cycles; ++round) {
        focus(main);
        m_screen.type(XK_comma, true);
        const Window prefs = waitForOpened(QStringLiteral("Einstellungen"));
        QVERIFY2(prefs, "Strg+, opened no preferences");
        const QRect frame = round == 0 ? restingFrame(prefs) : frameOnceAt(prefs, first);
        if (round == 0)
            first = frame;
        if (frame != first)
            qInfo().noquote() << "preferences round" << round + 1 << text(first) << "→"
                              << text(frame);
        QCOMPARE(frame, first);
        if (round == 0) {
            // The window asks for no minimise and maximise buttons; the window manager offers no
            // maximising of a window its panes size (minimising stays openbox's own choice).
            const long functions = m_screen.motifFunctions(prefs);
            QVERIFY(functions & motifClose);
            QCOMPARE(functions & (motifMinimize | motifMaximize), 0L);
            QVERIFY(!m_screen.allows(prefs, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
            QVERIFY(!m_screen.allows(prefs, "_NET_WM_ACTION_MAXIMIZE_VERT"));
            QVERIFY(m_screen.allows(prefs, "_NET_WM_ACTION_CLOSE"));
        }
        m_screen.type(XK_Escape);
        QVERIFY(!waitFor(QStringLiteral("Einstellungen"), true));
    }
    qInfo().noquote() << "preferences after" << cycles << "openings:" << text(first);
    // Quit with Strg+Q and start again.
    focus(main);
    m_screen.type(XK_q, true);
    QVERIFY(waitForQuit());
    QVERIFY(startProgram());
    main = waitFor(QStringLiteral("Kolvar"));
    focus(main);
    m_screen.type(XK_comma, true);
    const Window prefs = waitForOpened(QStringLiteral("Einstellungen"));
    QVERIFY(prefs);
    const QRect restarted = frameOnceAt(prefs, first);
    qInfo().noquote() << "preferences after a restart:" << text(restarted);
    QCOMPARE(restarted, first);
    m_screen.type(XK_Escape);
    QVERIFY(!waitFor(QStringLiteral("Einstellungen"), true));
    focus(main);
    m_screen.type(XK_q, true);
    QVERIFY(waitForQuit());
}

void TestWindowPlaces::windowsReopenWhereLeft_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("title");
    const QString period = YearsAndPeriods::periodTitles().at(QDate::currentDate().month() - 1);
    QTest::newRow("F1") << "F1"
                        << "Kolvar Hilfe";
    QTest::newRow("Hilfe → Feedback senden …") << "feedback"
                                               << "Hilfe und Feedback";
    QTest::newRow("Hilfe → Nivra News abonnieren …") << "newsletter"
                                                     << "Nivra News";
    QTest::newRow("Strg+F") << "search"
                            << "Suche";
    QTest::newRow("Anhänge → Anhänge des Zeitraums …")
        << "period files" << QStringLiteral("Anhänge des Zeitraums „%1“").arg(period);
}

// The help, feedback, newsletter, search and attachment windows come back where they were left,
// every time, to the pixel.
void TestWindowPlaces::windowsReopenWhereLeft()
{
    QFETCH(QString, road);
    QFETCH(QString, title);
    constexpr int rounds = cycles;
    if (m_program.state() == QProcess::NotRunning)
        QVERIFY(startProgram());
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    QRect first;
    for (int round = 0; round < rounds; ++round) {
        const Window window = openByRoad(main, road, title);
        QVERIFY2(window, qPrintable(QStringLiteral("round %1: no „%2“").arg(round + 1).arg(title)));
        const QRect frame = round == 0 ? restingFrame(window) : frameOnceAt(window, first);
        if (round == 0)
            first = frame;
        if (frame != first)
            qInfo().noquote() << title << "round" << round + 1 << text(first) << "→" << text(frame);
        QCOMPARE(frame, first);
        focus(window);
        m_screen.type(XK_Escape);
        QVERIFY2(!waitFor(title, true),
                 qPrintable(QStringLiteral("Esc left „%1“ open").arg(title)));
    }
    qInfo().noquote() << title << "after" << rounds << "openings:" << text(first);
    m_reopened.append({road, title, first});
}

// The same windows after a restart: where they were left before it.
void TestWindowPlaces::windowsReopenWhereLeftAfterRestart()
{
    QVERIFY(!m_reopened.isEmpty());
    Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    QVERIFY(quitProgram(main));
    QVERIFY(startProgram());
    main = waitFor(QStringLiteral("Kolvar"));
    for (const auto &[road, title, before] : std::as_const(m_reopened)) {
        const Window window = openByRoad(main, road, title);
        QVERIFY2(window, qPrintable(QStringLiteral("no „%1“ after a restart").arg(title)));
        const QRect frame = frameOnceAt(window, before);
        qInfo().noquote() << title << "after a restart:" << text(frame);
        QCOMPARE(frame, before);
        focus(window);
        m_screen.type(XK_Escape);
        QVERIFY(!waitFor(title, true));
    }
    QVERIFY(quitProgram(main));
}

// Frames stored on the large screen, the program started on a small one: every window the user
// reaches lies wholly in the free area, title bar and drawers included.
void TestWindowPlaces::smallScreenFreeArea()
{
    QVERIFY(QFile::exists(confPath()));
    changeSettings([](Settings &settings) {
        QVERIFY(!settings.stringForKey(QStringLiteral("windowFrame main")).isEmpty());
        settings.setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), true);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startScreen(QSize(1024, 700)));
    QVERIFY(startProgram());
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    checkInFreeArea(main, QStringLiteral("main window"));
    const QRect mainFrame = m_screen.frame(main);
    // The entry window opens again where it opened first.
    QRect firstEntry;
    for (int round = 0; round < 2; ++round) {
        focus(main);
        m_screen.type(XK_n, true);
        const Window entry = waitFor(QStringLiteral("Posten"));
        QVERIFY(entry);
        const QRect area = m_screen.workArea();
        // Its help drawer comes with it, and the window manager has the last word on the place.
        (void)QTest::qWaitFor(
            [&] {
                const QList<QRect> drawers = drawersOf(entry);
                return !drawers.isEmpty() &&
                       std::all_of(drawers.begin(), drawers.end(),
                                   [&](const QRect &drawer) { return area.contains(drawer); });
            },
            3000);
        checkInFreeArea(entry, QStringLiteral("entry window %1").arg(round + 1));
        if (round == 0)
            firstEntry = m_screen.frame(entry);
        else
            QCOMPARE(text(frameOnceAt(entry, firstEntry)), text(firstEntry));
        const QList<QRect> drawers = drawersOf(entry);
        QVERIFY2(!drawers.isEmpty(), "no help drawer beside the entry window");
        for (const QRect &drawer : drawers) {
            qInfo().noquote() << "drawer" << text(drawer);
            QVERIFY2(area.contains(drawer),
                     qPrintable(
                         QStringLiteral("drawer at %1 outside %2").arg(text(drawer), text(area))));
        }
        focus(entry);
        m_screen.type(XK_Escape);
        QVERIFY(!waitFor(QStringLiteral("Posten"), true));
        QCOMPARE(m_screen.frame(main), mainFrame);
    }
    focus(main);
    m_screen.type(XK_comma, true);
    const Window prefs = waitForOpened(QStringLiteral("Einstellungen"));
    QVERIFY(prefs);
    checkInFreeArea(prefs, QStringLiteral("preferences"));
    m_screen.type(XK_Escape);
    QVERIFY(!waitFor(QStringLiteral("Einstellungen"), true));
    focus(main);
    m_screen.type(XK_q, true);
    QVERIFY(waitForQuit());
    // What it stored reads back, and lies on this screen.
    changeSettings([](Settings &settings) {
        const QRect stored = WindowPlacement::frameFromText(
            settings.stringForKey(QStringLiteral("windowFrame main")));
        QVERIFY(!stored.isEmpty());
        QVERIFY(QRect(0, 0, 1024, 700).contains(stored.topLeft()));
    });
}

// With a web address set, the newsletter panel shown at start lies in front of the main window.
void TestWindowPlaces::newsletterPanelInFront()
{
    changeSettings([](Settings &settings) {
        settings.setBool(ShellSettings::isWelcomeerShown, false);
        settings.setString(ShellSettings::webBaseURL, QStringLiteral("https://kolvar.example"));
    });
    QVERIFY(startProgram());
    const Window main = waitFor(QStringLiteral("Kolvar"));
    const Window panel = waitForOpened(QStringLiteral("Nivra News"));
    QVERIFY2(panel, "no newsletter panel at start");
    QVERIFY2(m_screen.isAbove(panel, main), "the newsletter panel lies behind the main window");
    checkInFreeArea(panel, QStringLiteral("newsletter panel"));
    stopProgram();
}

void TestWindowPlaces::backgroundTapLeavesWindowStill_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("place");
    // How long the button is held: 0 a tap, as a touchpad sends it; -1 a drag; -2 a burst of
    // press, travel and release sent at once.
    QTest::addColumn<int>("hold");
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 700)}) {
        for (const char *place : {"toolbar gap", "glass"}) {
            for (const auto &[name, hold] : {std::pair{"tap", 0}, std::pair{"30 ms click", 30},
                                             std::pair{"burst", -2}, std::pair{"drag", -1}})
                QTest::addRow("%d×%d, %s, %s", screen.width(), screen.height(), place, name)
                    << screen << QString::fromLatin1(place) << hold;
        }
    }
}

// A tap on the main window's background (the toolbar's gap, the frosted glass over it while an
// entry is open) leaves the window where it is, also when the pointer then travels on; a burst
// (press, travel, release at once) leaves it there or moves it once; a drag there moves the
// window with the pointer until the button is released, the entry window and its drawers with
// it.
void TestWindowPlaces::backgroundTapLeavesWindowStill()
{
    QFETCH(QSize, screen);
    QFETCH(QString, place);
    QFETCH(int, hold);
    QVERIFY(m_seeded);
    if (screen != m_screenSize || m_program.state() == QProcess::NotRunning) {
        stopProgram();
        // A toolbar of two buttons with a gap between them across the window.
        changeSettings([](Settings &settings) {
            settings.setValue(ToolbarItems::storageKey,
                              QStringList{QStringLiteral("RechnerItemIdentifier"),
                                          ToolbarItems::flexibleSpace,
                                          QStringLiteral("JournalItemIdentifier")});
            // The entry window comes with its help drawer.
            settings.setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), true);
        });
        if (screen != m_screenSize)
            QVERIFY(startScreen(screen));
        QVERIFY(startProgram());
    }
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    focus(main);
    Window entry = 0;
    const bool glass = place == QLatin1String("glass");
    if (glass) {
        m_screen.type(XK_n, true);
        entry = waitForOpened(QStringLiteral("Posten"));
        QVERIFY(entry);
    }
    const QRect before = restingFrame(main);
    const QRect entryBefore = glass ? restingFrame(entry) : QRect();
    const QList<QRect> drawersBefore = glass ? drawersOf(entry) : QList<QRect>();
    const QRect content = m_screen.content(main);
    // The toolbar's gap lies below the menu bar, half-way across. The glass covers the window
    // below the menu bar, the entry window and its drawers lie over part of it: a corner they
    // leave free.
    QPoint start(content.center().x(), content.top() + 50);
    if (glass) {
        QList<QRect> over = drawersOf(entry);
        over.append(m_screen.frame(entry));
        start = QPoint();
        for (const QPoint corner :
             {content.bottomLeft() + QPoint(40, -40), content.bottomRight() + QPoint(-40, -40),
              content.topLeft() + QPoint(40, 80), content.topRight() + QPoint(-40, 80)}) {
            if (std::none_of(over.begin(), over.end(),
                             [&](const QRect &frame) { return frame.contains(corner); })) {
                start = corner;
                break;
            }
        }
        QVERIFY2(!start.isNull(), "the entry window covers all of the glass");
    }
    // Towards the middle of the screen, so the window has room to go.
    const QPoint towards(start.x() < screen.width() / 2 ? 1 : -1,
                         start.y() < screen.height() / 2 ? 1 : -1);
    const auto travel = [&](const QPoint &from, int steps) {
        for (int i = 1; i <= steps; ++i) {
            m_screen.movePointer(from + towards * (10 * i));
            QTest::qWait(15);
        }
        return from + towards * (10 * steps);
    };
    // A flick's travel, past the drag distance.
    const QPoint flick(30 * towards.x(), 20 * towards.y());
    QPoint released;
    if (hold == 0) {
        // Press and release in one instant.
        m_screen.click(start);
        released = start;
    } else if (hold == -2) {
        m_screen.burst(start, flick);
        released = start + flick;
    } else {
        m_screen.movePointer(start);
        m_screen.button(true);
        if (hold > 0) {
            QTest::qWait(hold);
            released = start;
        } else {
            released = travel(start, 15);
        }
        m_screen.button(false);
    }
    // The pointer travels on without the button, as it does after a tap on a touchpad.
    travel(released, 20);
    // A window taken along shows it within a moment; a still one stays so.
    const bool moved =
        QTest::qWaitFor([&] { return m_screen.frame(main) != before; }, hold == -1 ? 10000 : 1500);
    const QRect after = restingFrame(main);
    qInfo().noquote() << place << "hold" << hold << "main window" << text(before) << "→"
                      << text(after);
    const QPoint shift = after.topLeft() - before.topLeft();
    if (hold == -1) {
        // Moved with the pointer while the button was down: its way, by no more than its 150
        // pixels each way (less the drag distance, and what passed before the program saw it);
        // not on with the pointer after the release.
        QVERIFY2(moved, "a drag on the background did not move the window");
        QVERIFY2(shift.x() * towards.x() >= 30 && shift.x() * towards.x() <= 150 &&
                     shift.y() * towards.y() >= 30 && shift.y() * towards.y() <= 150,
                 qPrintable(QStringLiteral("moved by %1,%2").arg(shift.x()).arg(shift.y())));
    } else if (hold == -2 && after != before) {
        // Moved once, by no more than the flick; not on with the pointer after it.
        const bool once = after.size() == before.size() && shift.x() * towards.x() >= 0 &&
                          shift.x() * towards.x() <= flick.x() * towards.x() &&
                          shift.y() * towards.y() >= 0 &&
                          shift.y() * towards.y() <= flick.y() * towards.y();
        if (!once)
            m_screen.type(XK_Escape);
        QVERIFY2(once, qPrintable(QStringLiteral("a burst took the main window along: %1 → %2")
                                      .arg(text(before), text(after))));
    } else if (after != before) {
        // Taken along: Esc ends the window manager's move and puts the window back.
        m_screen.type(XK_Escape);
        QFAIL(qPrintable(QStringLiteral("the main window followed the pointer after a %1 ms "
                                        "click: %2 → %3")
                             .arg(hold)
                             .arg(text(before), text(after))));
    }
    QVERIFY2(!m_screen.menuOpen(), "a click on the background opened a menu");
    if (glass) {
        // The entry window and its drawers lie over the glass where they lay, however far the
        // main window went.
        const QRect entryAfter = frameOnceAt(entry, entryBefore.translated(shift));
        QVERIFY2(entryAfter == entryBefore.translated(shift),
                 qPrintable(QStringLiteral("the main window moved by %1,%2, the entry window "
                                           "%3 → %4")
                                .arg(shift.x())
                                .arg(shift.y())
                                .arg(text(entryBefore), text(entryAfter))));
        // Its drawers stay at its edges (another edge where the screen has no room).
        const QRect edges = entryAfter.adjusted(-3, -3, 3, 3);
        const auto attached = [&] {
            const QList<QRect> drawers = drawersOf(entry);
            return drawers.size() == drawersBefore.size() &&
                   std::all_of(drawers.begin(), drawers.end(),
                               [&](const QRect &drawer) { return drawer.intersects(edges); });
        };
        (void)QTest::qWaitFor(attached, 5000);
        for (const QRect &drawer : drawersOf(entry))
            QVERIFY2(drawer.intersects(edges),
                     qPrintable(QStringLiteral("a drawer at %1 left behind the entry window at %2")
                                    .arg(text(drawer), text(entryAfter))));
        QCOMPARE(drawersOf(entry).size(), drawersBefore.size());
        focus(entry);
        m_screen.type(XK_Escape);
        QVERIFY(!waitFor(QStringLiteral("Posten"), true));
    }
}

void TestWindowPlaces::clickMenu(Window main, int x, int up)
{
    if (!QTest::qWaitFor([this] { return !m_screen.menuOpen(); }, 5000))
        qWarning() << "a menu stayed open";
    focus(main);
    m_screen.click(m_screen.content(main).topLeft() + QPoint(x, 10));
    if (!QTest::qWaitFor([this] { return m_screen.menuOpen(); }, 5000))
        qWarning() << "no menu opened";
    // Opened by a click, no item is chosen: the first Up goes to the last.
    for (int i = 0; i < up; ++i)
        m_screen.type(XK_Up);
    m_screen.type(XK_Return);
}

void TestWindowPlaces::shoot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KOLVAR_PLACES_SHOTS");
    if (folder.isEmpty())
        return;
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_"));
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-display"), m_screen.name(), QStringLiteral("-window"),
                       QStringLiteral("root"), folder + QLatin1Char('/') + file + ".png"});
}

void TestWindowPlaces::runOnScreen(const QSize &size, const std::function<void(Settings &)> &change)
{
    if (size == m_screenSize && m_program.state() == QProcess::Running)
        return;
    stopProgram();
    changeSettings(change);
    if (QTest::currentTestFailed())
        return;
    if (size != m_screenSize)
        QVERIFY(startScreen(size));
    QVERIFY(startProgram());
}

void TestWindowPlaces::windowsOpenOnScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("title");
    const QString period = YearsAndPeriods::periodTitles().at(QDate::currentDate().month() - 1);
    const std::pair<const char *, QString> roads[] = {
        {"Aktionen → Eigene Berichte …", QStringLiteral("Eigene Berichte")},
        {"Aktionen → Berichte …", QStringLiteral("Jahresberichte")},
        {"Aktionen → Voranmeldung …",
         QStringLiteral("Voranmeldung %1 %2").arg(period).arg(QDate::currentDate().year())},
        {"Strg+P", QStringLiteral("Abrechnung drucken")},
        {"Buchungen → Steuersätze …", QStringLiteral("Steuersätze")},
        {"Strg+N", QStringLiteral("Posten")},
        {"Strg+,", QStringLiteral("Einstellungen")},
        {"Strg+F", QStringLiteral("Suche")},
        {"F1", QStringLiteral("Kolvar Hilfe")},
        {"Hilfe → Feedback senden …", QStringLiteral("Hilfe und Feedback")},
        {"Anhänge → Anhänge des Zeitraums …",
         QStringLiteral("Anhänge des Zeitraums „%1“").arg(period)},
    };
    for (const QSize screen : {QSize(1024, 700), QSize(1600, 1000)})
        for (const auto &[road, title] : roads)
            QTest::addRow("%d×%d, %s", screen.width(), screen.height(), road)
                << screen << QString::fromUtf8(road) << title;
}

// Every window that centres itself or comes back where it was left opens with its whole frame on
// the screen, at the size its contents need, every time it opens: on a small screen too.
void TestWindowPlaces::windowsOpenOnScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, road);
    QFETCH(QString, title);
    QVERIFY(m_seeded);
    runOnScreen(screen, [](Settings &settings) {
        // The program as it starts the first time on this screen: no place stored yet.
        for (const char *name : {"main", "preferences", "search", "help", "documents", "feedback",
                                 "newsletter", "periodFilesWindow", "yearFilesWindow"})
            settings.remove(QStringLiteral("windowFrame ") + QLatin1String(name));
        settings.setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), false);
    });
    if (QTest::currentTestFailed())
        return;
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    for (int opening = 1; opening <= 3; ++opening) {
        if (road == QStringLiteral("Aktionen → Eigene Berichte …")) {
            clickMenu(main, aktionen, 6);
        } else if (road == QStringLiteral("Aktionen → Berichte …")) {
            clickMenu(main, aktionen, 8);
        } else if (road == QStringLiteral("Aktionen → Voranmeldung …")) {
            clickMenu(main, aktionen, 10);
        } else if (road == QLatin1String("Strg+P")) {
            focus(main);
            m_screen.type(XK_p, true);
        } else if (road == QStringLiteral("Buchungen → Steuersätze …")) {
            clickMenu(main, buchungen, 7);
        } else if (road == QLatin1String("Strg+N")) {
            focus(main);
            m_screen.type(XK_n, true);
        } else if (road == QLatin1String("Strg+,")) {
            focus(main);
            m_screen.type(XK_comma, true);
        } else {
            const QString byRoad = road == QLatin1String("Strg+F") ? QStringLiteral("search")
                                   : road == QLatin1String("F1")   ? QStringLiteral("F1")
                                   : road.startsWith(QLatin1String("Hilfe"))
                                       ? QStringLiteral("feedback")
                                       : QStringLiteral("period files");
            openByRoad(main, byRoad, title);
        }
        const Window window = waitFor(title, false, 20000);
        if (!window)
            shoot(QStringLiteral("missing-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(
            window,
            qPrintable(
                QStringLiteral("opening %1: %2 opened no „%3“").arg(opening).arg(road, title)));
        // As it first comes on screen, and once it has settled.
        const QRect area = m_screen.workArea();
        const QRect first = m_screen.frame(window);
        const QRect frame = restingFrame(window);
        qInfo().noquote() << title << "opening" << opening << "at" << text(first) << "→"
                          << text(frame) << "in" << text(area);
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("opening %1: „%2“ at %3 outside %4")
                                .arg(opening)
                                .arg(title, text(frame), text(area))));
        if (title == QLatin1String("Eigene Berichte"))
            shoot(QStringLiteral("reports-%1x%2-%3")
                      .arg(screen.width())
                      .arg(screen.height())
                      .arg(opening));
        // Esc closes it (or the help it opened with first); the others Strg+W.
        focus(window);
        m_screen.type(XK_Escape);
        if (waitFor(title, true, 2000)) {
            focus(window);
            m_screen.type(XK_w, true);
        }
        QVERIFY2(!waitFor(title, true), qPrintable(QStringLiteral("„%1“ stayed open").arg(title)));
        waitForKeyboardHandedOn();
    }
}

void TestWindowPlaces::openedWindowsTakeKeyboard_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("title");
    QTest::newRow("Abschreibungen → Ausgewählten Posten hinzufügen …")
        << "allowance" << QStringLiteral("Abschreibung hinzufügen");
    QTest::newRow("Inventar → Ausgewählten Posten übernehmen …")
        << "inventory take-over" << QStringLiteral("Posten ins Inventar übernehmen");
    QTest::newRow("Inventar → Neuer Gegenstand …")
        << "inventory new" << QStringLiteral("Neuer Gegenstand");
    QTest::newRow("Strg+N") << "new"
                            << "Posten";
    QTest::newRow("entry open, Buchungen → Posten duplizieren") << "duplicate"
                                                                << "Posten";
}

// A window that opens for typing has the keyboard at once, every time: the keys typed next (Esc
// here) reach it without a click, wherever it was opened from.
void TestWindowPlaces::openedWindowsTakeKeyboard()
{
    QFETCH(QString, road);
    QFETCH(QString, title);
    QVERIFY(m_seeded);
    runOnScreen(QSize(1024, 700), [](Settings &settings) {
        settings.setBool(QStringLiteral("isFirstAllowanceSetupDone"), true);
        settings.setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), false);
    });
    if (QTest::currentTestFailed())
        return;
    const Window main = waitFor(QStringLiteral("Kolvar"));
    QVERIFY(main);
    const bool allowance = road == QLatin1String("allowance");
    const bool ledger = allowance || road.startsWith(QLatin1String("inventory"));
    Window ledgerWindow = 0;
    if (ledger) {
        // An entry of the list selected, then the ledger's window: "Aktionen" → "Inventar …" or
        // "Abschreibungen …".
        focus(main);
        m_screen.click(m_screen.content(main).center());
        clickMenu(main, aktionen, allowance ? 3 : 4);
        ledgerWindow = waitForOpened(allowance ? QStringLiteral("Abschreibungen und GWGs")
                                               : QStringLiteral("Inventar"));
        QVERIFY(ledgerWindow);
    }
    for (int opening = 1; opening <= 4; ++opening) {
        if (ledger) {
            // The ledger's buttons along its foot: the first takes the selected entry over, the
            // second adds a new thing.
            focus(ledgerWindow);
            if (opening == 1) {
                // From the list, which a click gives the keyboard.
                m_screen.click(m_screen.content(ledgerWindow).topLeft() + QPoint(60, 80));
                for (int i = 0; i < (road == QLatin1String("inventory new") ? 2 : 1); ++i)
                    m_screen.type(XK_Tab);
            }
            m_screen.type(XK_space);
        } else if (road == QLatin1String("new")) {
            focus(main);
            m_screen.type(XK_n, true);
        } else {
            // A new entry typed (its title, then twelve stops on its sum, as in
            // mainWindowStaysPut), then duplicated from the main window's menu bar.
            focus(main);
            m_screen.type(XK_n, true);
            const Window entry = waitForOpened(QStringLiteral("Posten"));
            QVERIFY(entry);
            for (int i = 0; i < 4; ++i)
                m_screen.type(XK_Tab, false, true);
            m_screen.typeText(QStringLiteral("Kopie"));
            for (int i = 0; i < 12; ++i)
                m_screen.type(XK_Tab);
            m_screen.typeText(QStringLiteral("12"));
            clickMenu(main, buchungen, 9);
            QVERIFY2(QTest::qWaitFor([&] { return !m_screen.menuOpen(); }, 5000),
                     "the menu stayed open");
        }
        const Window window = waitFor(title);
        if (!window)
            shoot(QStringLiteral("missing-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(window, qPrintable(QStringLiteral("opening %1: no „%2“").arg(opening).arg(title)));
        QVERIFY2(QTest::qWaitFor([&] { return m_screen.hasKeyboard(window); }, 5000),
                 qPrintable(QStringLiteral("opening %1: „%2“ came up without the keyboard, "
                                           "which is with „%3“")
                                .arg(opening)
                                .arg(title, m_screen.title(m_screen.activeWindow()))));
        // Typed at once, Esc reaches it: the window, or first the suggestions its field opened.
        m_screen.type(XK_Escape);
        if (waitFor(title, true, 2000) && m_screen.menuOpen())
            m_screen.type(XK_Escape);

        QVERIFY2(!waitFor(title, true),
                 qPrintable(
                     QStringLiteral("opening %1: Esc did not reach „%2“").arg(opening).arg(title)));
        waitForKeyboardHandedOn();
    }
    if (ledgerWindow) {
        focus(ledgerWindow);
        m_screen.type(XK_w, true);
        QVERIFY(!waitFor(m_screen.title(ledgerWindow), true));
    }
}

void TestWindowPlaces::cleanupTestCase()
{
    stopProgram();
}

QTEST_MAIN(TestWindowPlaces)
#include "tst_windowplaces.moc"
