/*
 * Checks the shell's rules as plain input and output, with no window involved: a row of stored
 * values, widths or texts goes in and the result is compared. Before each test function, and
 * before each data row of one, init() opens an empty settings store and puts a recording workspace
 * and scripted alerts in place. Code that would start a program, open a page or warn the user can
 * therefore run for real, and the test reads afterwards what was requested and which alert came
 * up. Tests that change state of the whole process, such as the message handler or PATH, put it
 * back themselves.
 */
#include "app/startupdefaults.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "shell/calculatorlauncher.h"
#include "shell/featureactions.h"
#include "shell/manualbook.h"
#include "controls/shellgeometry.h"
#include "shell/shellsettings.h"
#include "shell/systemprofile.h"
#include "shell/toolbaritems.h"
#include "app/weblinks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The shell's rules that need no window: toolbar arrangement, segments, sizes, the system
// profile, the calculator, the web links, the manual hint and the first-start settings.
class TestShellCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void toolbarArrangement_data();
    void toolbarArrangement();
    void toolbarPaletteLeavesOutPrintAndExport();
    void segmentsChooseTheirFeature_data();
    void segmentsChooseTheirFeature();
    void adoptedActionRunsOnce();
    void paneAndInspectorWidths_data();
    void paneAndInspectorWidths();
    void headerRows_data();
    void headerRows();
    void systemProfile_data();
    void systemProfile();
    void calculatorStartsTheFirstFound();
    void webLinks_data();
    void webLinks();
    void manualHintOnlyOnce();
    void settingsGroups();

private:
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<RecordingWorkspace> m_workspace;
    // One directory for the whole run, deleted with the test object. Files in it outlive a single
    // test, which is why init() removes the settings file.
    QTemporaryDir m_dir;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// settings, alerts or requests left by the one before.
void TestShellCore::init()
{
    // Sends the QStandardPaths locations to test directories, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    const QString file = m_dir.filePath(QStringLiteral("shell.conf"));
    // Has to come before resetShared(): the path is the same each time, and the "unset" web link
    // row, for example, relies on a store without an address. On the first run there is no file,
    // and the failed removal does no harm.
    QFile::remove(file);
    Settings::resetShared(file);
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_workspace = std::make_unique<RecordingWorkspace>();
}

void TestShellCore::cleanup()
{
    // Taken down in the reverse order of init().
    m_workspace.reset();
    m_alerts.reset();
}

void TestShellCore::toolbarArrangement_data()
{
    // A QVariant column, because the stored value can be missing or have the wrong type, and both
    // cases have to reach the function as they are.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("expected");
    // An invalid QVariant stands for a key that was never written.
    QTest::newRow("fresh") << QVariant() << ToolbarItems::defaultIdentifiers();
    QTest::newRow("unknown ids skipped")
        << QVariant(QVariantList{QStringLiteral("PrintItemIdentifier"), QStringLiteral("x"),
                                 QStringLiteral("SearchItemIdentifier")})
        << QStringList{QStringLiteral("PrintItemIdentifier"),
                       QStringLiteral("SearchItemIdentifier")};
    // QVariant can turn a text into a list of one string, so a plain conversion would accept this
    // valid identifier. The expected defaults show that the type itself has to be checked.
    QTest::newRow("text is no list")
        << QVariant(QStringLiteral("SearchItemIdentifier")) << ToolbarItems::defaultIdentifiers();
    QTest::newRow("number is no list") << QVariant(7) << ToolbarItems::defaultIdentifiers();
    // An empty list is a choice the user made and must not be taken for a missing value, which
    // would bring the defaults back.
    QTest::newRow("emptied stays empty") << QVariant(QVariantList{}) << QStringList{};
}

void TestShellCore::toolbarArrangement()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, expected);
    QCOMPARE(ToolbarItems::identifiersFromStored(stored), expected);
}

void TestShellCore::toolbarPaletteLeavesOutPrintAndExport()
{
    const QStringList defaults = ToolbarItems::defaultIdentifiers();
    QCOMPARE(defaults.size(), 15);
    QCOMPARE(defaults.first(), QStringLiteral("RechnerItemIdentifier"));
    QCOMPARE(defaults.last(), QStringLiteral("JournalItemIdentifier"));
    const QStringList allowed = ToolbarItems::allowedIdentifiers();
    // There are 15 defaults but 13 allowed identifiers, so the default row repeats an identifier
    // or holds one the palette does not list. Neither list can stand in for the other.
    QCOMPARE(allowed.size(), 13);
    for (const QString &left :
         {QStringLiteral("PrintItemIdentifier"), QStringLiteral("ExportItemIdentifier")}) {
        QVERIFY(!allowed.contains(left));
        QVERIFY(!defaults.contains(left));
        QVERIFY(ToolbarItems::item(left)); // still built from a stored arrangement
    }
    // An unknown identifier yields nothing, which lets a caller skip it as in the "unknown ids
    // skipped" row.
    QVERIFY(!ToolbarItems::item(QStringLiteral("x")));
    // Every item triggers an action the feature actions have.
    FeatureActions features;
    for (const ToolbarItems::Item &item : ToolbarItems::items())
        QVERIFY2(features.action(item.action), qPrintable(item.action));
}

void TestShellCore::segmentsChooseTheirFeature_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("button");
    QTest::newRow("0") << 0 << "kassenBuchButton";
    QTest::newRow("1") << 1 << "inventoryButton";
    QTest::newRow("2") << 2 << "allowanceButton";
    QTest::newRow("3") << 3 << "customReportsButton";
    QTest::newRow("4") << 4 << "uebersichtBuchButton";
    // Numbers outside 0 to 4, on either side, fall back to the feature of segment 0.
    QTest::newRow("none") << -1 << "kassenBuchButton";
    QTest::newRow("5") << 5 << "kassenBuchButton";
}

void TestShellCore::segmentsChooseTheirFeature()
{
    QFETCH(int, segment);
    QFETCH(QString, button);
    FeatureActions features;
    QStringList events;
    features.connectFeature(button, [&events] { events.append(QStringLiteral("feature")); });
    // A message handler is a plain function pointer, so the lambda below cannot capture anything.
    // It can use a static variable, which is how it reaches the local list.
    static QStringList *log = nullptr;
    // Assigned separately from the declaration, because a static is initialised once while each
    // data row has a new events list. Otherwise the second row would write to the list of the
    // first, which is gone.
    log = &events;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &message) {
            // Messages of other categories are dropped here, so unrelated output cannot disturb
            // the comparison.
            if (QByteArray(context.category) == "kolvar.shell")
                log->append(message);
        });
    features.segmentedAction(segment);
    // Restored before comparing: a failing QCOMPARE returns at once and would leave a handler
    // installed that writes to a dead list.
    qInstallMessageHandler(previous);
    // The order counts: the feature runs first, then the message is logged. The message carries
    // the number as passed, so -1 logs -1 although the feature of segment 0 ran.
    QCOMPARE(events, (QStringList{QStringLiteral("feature"),
                                  QStringLiteral("Selected segment: %1").arg(segment)}));
}

void TestShellCore::adoptedActionRunsOnce()
{
    FeatureActions features;
    QAction feature;
    feature.setObjectName(QStringLiteral("kassenBuchButton"));
    // Watches the adopted action, not the one in features. A count of 1 below shows that
    // triggering the latter is passed on exactly once.
    QSignalSpy spy(&feature, &QAction::triggered);
    QVERIFY(!features.isWired(QStringLiteral("kassenBuchButton")));
    QVERIFY(features.adopt(&feature));
    QVERIFY(features.isWired(QStringLiteral("kassenBuchButton")));
    features.action(QStringLiteral("kassenBuchButton"))->trigger();
    QCOMPARE(spy.count(), 1);

    // Adoption goes by object name, and a name the feature actions do not have is refused.
    QAction stranger;
    stranger.setObjectName(QStringLiteral("somethingElse"));
    QVERIFY(!features.adopt(&stranger));

    // A subsystem's controller hands over all its feature actions at once.
    QObject controller;
    // Both actions are children of the controller, which is where adoptAll() finds them and what
    // deletes them. Its result counts the adopted ones: 1 of 2, since "takeOver" is no feature.
    auto *inventory = new QAction(&controller);
    inventory->setObjectName(QStringLiteral("inventoryButton"));
    auto *other = new QAction(&controller);
    other->setObjectName(QStringLiteral("takeOver"));
    QCOMPARE(features.adoptAll(&controller), 1);
    QSignalSpy inventorySpy(inventory, &QAction::triggered);
    // Segment 1 stands for inventoryButton, so this goes through the segment mapping and the
    // adoption together.
    features.segmentedAction(1);
    QCOMPARE(inventorySpy.count(), 1);
    // An action nothing is connected to does nothing, and says so only in the debug log.
    features.action(QStringLiteral("printButton"))->trigger();
}

void TestShellCore::paneAndInspectorWidths_data()
{
    QTest::addColumn<double>("pane");
    QTest::addColumn<int>("paneAfter");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("windowAfter");
    QTest::addColumn<bool>("inspectorAfter");
    // Two independent rules share a row. A pane below 2 opens to 215, and one of 2 or more
    // collapses to 1. A window below 800 grows to 900 and shows the inspector, and one of 800 or
    // more goes to 684 and hides it.
    QTest::newRow("collapsed, narrow") << 1.9 << 215 << 799 << 900 << true;
    QTest::newRow("threshold, threshold") << 2.0 << 1 << 800 << 684 << false;
    QTest::newRow("expanded, wide") << 215.0 << 1 << 900 << 684 << false;
}

void TestShellCore::paneAndInspectorWidths()
{
    QFETCH(double, pane);
    QFETCH(int, paneAfter);
    QFETCH(int, window);
    QFETCH(int, windowAfter);
    QFETCH(bool, inspectorAfter);
    QCOMPARE(ShellGeometry::toggledPaneWidth(pane), paneAfter);
    const ShellGeometry::InspectorState state = ShellGeometry::toggledInspector(window);
    QCOMPARE(state.width, windowAfter);
    QCOMPARE(state.visible, inspectorAfter);
    // The frame of a pane keeps the window's top edge.
    const QRect frame =
        ShellGeometry::frameForPane(QRect(100, 50, 700, 600), QSize(window, 300), 40);
    // Width and height come from the requested size, with the 40 added to the height: 300 + 40 =
    // 340. The old size of 700 by 600 plays no part.
    QCOMPARE(frame, QRect(100, 50, window, 340));
}

void TestShellCore::systemProfile_data()
{
    QTest::addColumn<QString>("osRelease");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("version");
    const QString debian = QStringLiteral("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                          "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                          "ID=debian\n");
    // The name comes from PRETTY_NAME without its quotes, the number from the kernel release up to
    // the first hyphen: "6.1.0-18-amd64" gives "6.1.0".
    QTest::newRow("debian") << debian << "6.1.0-18-amd64"
                            << "Debian GNU/Linux 12 (bookworm) 6.1.0";
    // Without a name the number stands alone, with no space in front.
    QTest::newRow("no os-release") << QString() << "6.1.0-18-amd64"
                                   << "6.1.0";
    // An unquoted name is read as well, and a release of two parts is filled up to three:
    // "6.7-arch1" becomes "6.7.0".
    QTest::newRow("short release") << QStringLiteral("PRETTY_NAME=Arch Linux\n") << "6.7-arch1"
                                   << "Arch Linux 6.7.0";
}

void TestShellCore::systemProfile()
{
    QFETCH(QString, osRelease);
    QFETCH(QString, kernel);
    QFETCH(QString, version);
    QCOMPARE(SystemProfile::osVersion(osRelease, kernel), version);
    // The text is HTML, where a run of ordinary spaces would shrink to one, so the gaps are made
    // of non-breaking spaces.
    const QString space = QStringLiteral("&nbsp;");
    QCOMPARE(SystemProfile::profileText(QStringLiteral("de-DE"), version),
             QStringLiteral("Language:") + space.repeated(24) +
                 QStringLiteral("de-DE<br>OS Version:") + space.repeated(17) + version +
                 QStringLiteral("<br>\n"));
}

void TestShellCore::calculatorStartsTheFirstFound()
{
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir bin;
    QFile fake(bin.filePath(QStringLiteral("kcalc")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // The script does nothing. It has to exist under a calculator's name and be executable to be
    // found on PATH.
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // PATH now holds just this directory, so a calculator installed on the machine cannot change
    // the result.
    qputenv("PATH", bin.path().toLocal8Bit());
    QVERIFY(CalculatorLauncher::launch(Settings::shared()));
    QCOMPARE(m_workspace->last().kind, RecordingWorkspace::Request::Program);
    QCOMPARE(m_workspace->last().target, QStringLiteral("kcalc"));
    QCOMPARE(m_alerts->count(), 0);

    // A configured command wins and takes its arguments along.
    Settings::shared().setString(ShellSettings::calculatorCommand,
                                 bin.filePath(QStringLiteral("kcalc")) + QStringLiteral(" --x"));
    QVERIFY(CalculatorLauncher::launch(Settings::shared()));
    // The command is split into program and arguments, so "--x" arrives by itself, without the
    // path.
    QCOMPARE(m_workspace->last().arguments, QStringList{QStringLiteral("--x")});

    // A configured program that is not there, and no calculator at all: the user is told.
    Settings::shared().setString(ShellSettings::calculatorCommand, QStringLiteral("nonesuch"));
    // The fake kcalc is still on PATH here, so a wrong configured command is reported and not
    // quietly replaced by a calculator that could be found.
    QVERIFY(!CalculatorLauncher::launch(Settings::shared()));
    Settings::shared().remove(ShellSettings::calculatorCommand);
    qputenv("PATH", "");
    QVERIFY(!CalculatorLauncher::launch(Settings::shared()));
    // Put back before the alerts are compared, because a failing comparison leaves the function at
    // once.
    qputenv("PATH", oldPath);
    // One alert for each of the two failed launches; the two that worked added none.
    QCOMPARE(m_alerts->count(), 2);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QCOMPARE(m_alerts->last().text, QStringLiteral("Es wurde kein Taschenrechner gefunden."));
}

void TestShellCore::webLinks_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("page");
    // A null base means that the key is not written at all, and an empty page means that the
    // address is refused.
    QTest::newRow("unset") << QString() << QString();
    QTest::newRow("ftp") << "ftp://x" << QString();
    QTest::newRow("no host") << "http://" << QString();
    QTest::newRow("words") << "kolvar im netz" << QString();
    QTest::newRow("host") << "https://kolvar.example"
                          << "https://kolvar.example/videos/";
    // The base keeps its own path, and its trailing slash and the leading one of "/videos/" become
    // one. Resolving "/videos/" as a URL against this base would lose "/kolvar/".
    QTest::newRow("with path") << "http://127.0.0.1:8080/kolvar/"
                               << "http://127.0.0.1:8080/kolvar/videos/";
}

void TestShellCore::webLinks()
{
    QFETCH(QString, base);
    QFETCH(QString, page);
    if (!base.isNull())
        Settings::shared().setString(ShellSettings::webBaseURL, base);
    const bool opened = WebLinks::openPage(Settings::shared(), QStringLiteral("/videos/"));
    QCOMPARE(opened, !page.isEmpty());
    if (page.isEmpty()) {
        // A refused address must not reach the workspace at all; the user gets a hint instead.
        QCOMPARE(m_workspace->requests().size(), 0);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Hinweis!"));
        QCOMPARE(m_alerts->last().text,
                 QStringLiteral("Für diese Funktion ist keine Web-Adresse eingerichtet."));
    } else {
        QCOMPARE(m_alerts->count(), 0);
        QCOMPARE(m_workspace->last().target, page);
    }
}

void TestShellCore::manualHintOnlyOnce()
{
    ManualBook::showHintOnce(Settings::shared());
    ManualBook::showHintOnce(Settings::shared());
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Handbuch Hinweis"));
    // The flag kept in the settings is what silences the second call, so the hint also stays away
    // after a restart.
    QVERIFY(Settings::shared().boolForKey(ShellSettings::isIbookAlertShown));
}

void TestShellCore::settingsGroups()
{
    // A fresh store, in the program's order: the delegate's groups, the main window's, the
    // first start.
    Settings &s = Settings::shared();
    StartupDefaults::applyInitDefaults(s);
    ShellSettings::SetupSteps steps = ShellSettings::applyMainWindowDefaults(s);
    StartupDefaults::firstStart(s);
    // applyMainWindowDefaults() reports whether this is the first start ever and the first of this
    // version, and notes both in the store. Its second call below therefore returns false for
    // each.
    QVERIFY(steps.firstEver && steps.firstOfVersion);
    QCOMPARE(s.integerForKey(QStringLiteral("prefs1Rate")), 19);
    QCOMPARE(s.integerForKey(QStringLiteral("prefs2Rate")), 7);
    QCOMPARE(s.stringForKey(QStringLiteral("prefs2RateTitle")),
             QStringLiteral("Ermäßigter Steuersatz"));
    QVERIFY(s.boolForKey(QStringLiteral("prefsAlwaysShowItemHelpDawer")));
    QVERIFY(s.boolForKey(ShellSettings::alwaysShowPrefsHelpDrawer));
    QCOMPARE(s.integerForKey(QStringLiteral("prefsSelectedExportTab")), 2);
    QCOMPARE(s.integerForKey(QStringLiteral("prefsSelectedExportJournal")), 2);
    // Asking for the key as well tells a stored false from a value that was never written.
    QVERIFY(s.contains(ShellSettings::itemInspectorVisible));
    QVERIFY(!s.boolForKey(ShellSettings::itemInspectorVisible));
    QVERIFY(s.boolForKey(ShellSettings::update5FirstStart));

    // A later start keeps what the user changed.
    s.setInteger(QStringLiteral("prefs1Rate"), 16);
    s.setBool(ShellSettings::itemInspectorVisible, true);
    steps = ShellSettings::applyMainWindowDefaults(s);
    QVERIFY(!steps.firstEver && !steps.firstOfVersion);
    QCOMPARE(s.integerForKey(QStringLiteral("prefs1Rate")), 16);
    QVERIFY(s.boolForKey(ShellSettings::itemInspectorVisible));
}

void TestShellCore::headerRows_data()
{
    // Groups 300, 400 and 250 wide, 24, 26 and 22 high, 6 apart.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("centreX");
    QTest::addColumn<int>("rightX");
    QTest::addColumn<int>("height");
    // Centred in the whole row: (1200 - 400) / 2.
    QTest::newRow("roomy") << 1200 << 1 << 400 << 950 << 26;
    // Exactly enough: the segments right after the client group.
    QTest::newRow("just one row") << 962 << 1 << 306 << 712 << 26;
    // The client group is wider than the right one: centred, the segments would overlap it.
    QTest::newRow("centre pushed right") << 1000 << 1 << 306 << 750 << 26;
    // One pixel short of 300 + 6 + 400 + 6 + 250 = 962. Left and right share the first row and the
    // segments go below, centred at (961 - 400) / 2 = 280, rounded down.
    QTest::newRow("segments below") << 961 << 2 << 280 << 711 << 24 + 6 + 26;
    // 300 + 6 + 250 = 556 is the least width at which the left and right groups still fit side by
    // side.
    QTest::newRow("just two rows") << 556 << 2 << 78 << 306 << 24 + 6 + 26;
    // Every group a row of its own; wider than the space, a group still keeps its width.
    QTest::newRow("three rows") << 555 << 3 << 77 << 305 << 24 + 6 + 26 + 6 + 22;
    // Centring would give (200 - 400) / 2 = -100, and right alignment 200 - 250 = -50. Both are
    // held at 0, so no group starts outside the left edge.
    QTest::newRow("narrower than a group") << 200 << 3 << 0 << 0 << 24 + 6 + 26 + 6 + 22;
}

void TestShellCore::headerRows()
{
    QFETCH(int, width);
    QFETCH(int, rows);
    QFETCH(int, centreX);
    QFETCH(int, rightX);
    QFETCH(int, height);
    const QSize left(300, 24), centre(400, 26), right(250, 22);
    const ShellGeometry::HeaderPlaces places =
        ShellGeometry::headerPlaces(left, centre, right, width, 6);
    QCOMPARE(places.rows, rows);
    QCOMPARE(places.height, height);
    QCOMPARE(places.left.topLeft().x(), 0);
    QCOMPARE(places.centre.x(), centreX);
    QCOMPARE(places.right.x(), rightX);
    // Never shrunk, never overlapping.
    QCOMPARE(places.left.size(), left);
    QCOMPARE(places.centre.size(), centre);
    QCOMPARE(places.right.size(), right);
    QVERIFY(!places.left.intersects(places.centre));
    QVERIFY(!places.centre.intersects(places.right));
    QVERIFY(!places.left.intersects(places.right));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so it has to be
    // smaller than the total height, not equal to it.
    QVERIFY(places.left.bottom() < height && places.centre.bottom() < height &&
            places.right.bottom() < height);
}

// The class with Q_OBJECT is defined in this source file, so its meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestShellCore)
#include "tst_shellcore.moc"
