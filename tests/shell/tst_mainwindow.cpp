/*
 * Drives the shell's main window offscreen and checks what its toolbar, menus, sheets, panels and
 * popovers do. Qt Test runs init() and cleanup() around each test and each data row, while the
 * program itself comes up only when a test calls start(), so settings written before that call are
 * in force at the start. Alerts and requests to open something outside the program end up in
 * scripted or recording objects, and the tests read their counts and last entries back. Many
 * checks compare exact counts, so the order of steps within a test matters.
 */
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "controls/rpborderlesssegmentedcontrol.h"
#include "entries/addcontroller.h"
#include "entries/entrywindow.h"
#include "entries/listpanes.h"
#include "model/recordkeys.h"
#include "platform/notificationcenter.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "controls/tableviewimageview.h"
#include "shell/featureactions.h"
#include "shell/guicontroller.h"
#include "shell/ibookcontroller.h"
#include "shell/mainwindow.h"
#include "shell/programfixture.h"
#include "shell/preferencepanel.h"
#include "shell/shellinstall.h"
#include "shell/shellsettings.h"
#include "shell/toolbarcontroller.h"
#include "shell/toolbaritems.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// The real main window, offscreen, driven through its toolbar, menus and sheets.
class TestMainWindow : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    // Prepares settings and workspace only; the program is not running yet when a test body
    // begins, which leaves the test free to store settings first.
    void init();
    void cleanup();

    void toolbarItemsReachTheirFeatures();
    void unlandedFeaturesTriggerTheirAction_data();
    void unlandedFeaturesTriggerTheirAction();
    void calculatorAndPreferences();
    void preferencePaneSwitchKeepsTheTop();
    void templatesPaneGrowsWithItsColumns();
    void welcomeSheetAndAssistant_data();
    void welcomeSheetAndAssistant();
    void toolbarArrangementSurvivesARestart();
    void windowsOpenOnce();
    void missingManualFallsBack();
    void manualZoomStepsByOnePercent();
    void closingSavesAndQuits();
    void popoversOfTheSelectedEntry();
    void searchListsOfTheEntryWindow();
    void windowRules();
    void subscribePanelAtALaterStart_data();
    void subscribePanelAtALaterStart();
    void customizingTheToolbar();

private:
    // Called by the test itself, after any setting that must already hold at the start. The
    // restart test calls it twice, with a cleanup() in between.
    void start();
    // Finds an item by its visible German label among the actions the toolbar holds at that
    // moment, so the answer changes with the arrangement. Returns null when the label is not
    // there, which some tests use as their check.
    QAction *toolbarItem(const QString &label) const;
    // Worked out afresh at each call from the default data folder. closingSavesAndQuits() reads
    // the saved archive here and later blocks the same path.
    QString archivePath() const
    {
        return QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName);
    }

    // Collects the targets the program asks to have opened, such as a web page or the calculator.
    // A new one for each test keeps requests() and last() free of earlier entries.
    std::unique_ptr<RecordingWorkspace> m_workspace;
};

void TestMainWindow::init()
{
    // toolbarArrangementSurvivesARestart() names the same settings file when it reopens the
    // settings, so the two names have to stay equal.
    resetHome(QStringLiteral("main.conf"));
    m_workspace = std::make_unique<RecordingWorkspace>();
}

void TestMainWindow::cleanup()
{
    // The program stops first, while the workspace it reports to still exists; the recorder goes
    // after it.
    stopProgram();
    m_workspace.reset();
}

// The start as main() runs it, the disclaimer accepted; the shell without the features.
void TestMainWindow::start()
{
    startProgram(installShellAlone);
    // Alerts answered during the start must not count: the tests compare count() with fixed
    // numbers, such as 1 after the first refused action.
    m_alerts->clear();
}

QAction *TestMainWindow::toolbarItem(const QString &label) const
{
    // The text must match exactly and the first match wins. Separators and spaces in the toolbar
    // are walked over like any other action.
    for (QAction *action : m_window->toolbarController()->toolbar()->actions())
        if (action->text() == label)
            return action;
    return nullptr;
}

// Follows two items to their effect: the year item shows the year window, the entry item is
// refused. No period has been made here, so the second click ends in exactly one alert, counted
// from the zero that start() left.
void TestMainWindow::toolbarItemsReachTheirFeatures()
{
    start();
    QAction *year = toolbarItem(QStringLiteral("Neues Jahr"));
    QVERIFY(year);
    year->trigger();
    QVERIFY(m_entries->yearWindow()->isVisible());
    m_entries->yearWindow()->hide();

    toolbarItem(QStringLiteral("Neuer Posten"))->trigger();
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().text, QStringLiteral("Du musst erst eine Abrechnung anlegen."));
}

void TestMainWindow::unlandedFeaturesTriggerTheirAction_data()
{
    // The label is what the user sees on the toolbar; the button is the object name under which
    // the shared action is looked up and which the feature's own action takes over.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("button");
    QTest::newRow("Voranmeldung") << "Voranmeldung"
                                  << "voranmeldungButton";
    QTest::newRow("Übersicht") << "Übersicht"
                               << "uebersichtBuchButton";
    QTest::newRow("Kassenbuch") << "Kassenbuch"
                                << "kassenBuchButton";
    QTest::newRow("Berichte") << "Berichte"
                              << "journalButton";
    QTest::newRow("Suche") << "Suche"
                           << "searchButton";
}

// Clicks the same toolbar item before and after a feature is added. The first click reaches the
// shared action and leaves the feature's action alone; once addFeatureMenu() has taken the feature
// in, the click reaches the feature's own action.
void TestMainWindow::unlandedFeaturesTriggerTheirAction()
{
    QFETCH(QString, label);
    QFETCH(QString, button);
    start();
    // The feature a subsystem brings: its own action of the button's name, adopted by the menu.
    QAction feature;
    // The object name is the link between the two actions. With another name the feature would not
    // be matched to the toolbar item, and the second click would not reach it.
    feature.setObjectName(button);
    QSignalSpy own(&feature, &QAction::triggered);
    // Taken before the feature is added, so this spy watches the action that stands in until then.
    // Its count is checked after the first click only.
    QSignalSpy shared(m_window->featureActions()->action(button), &QAction::triggered);
    toolbarItem(label)->trigger();
    QCOMPARE(shared.count(), 1);
    QCOMPARE(own.count(), 0);
    // The action is a local of this test and is destroyed before cleanup() stops the program; a
    // QAction removes itself from its menus when it goes.
    m_window->addFeatureMenu(QStringLiteral("Neu"), {&feature});
    toolbarItem(label)->trigger();
    QCOMPARE(own.count(), 1);
    QCOMPARE(m_alerts->count(), 0);
}

void TestMainWindow::calculatorAndPreferences()
{
    start();
    QTemporaryDir bin;
    QFile fake(bin.filePath(QStringLiteral("mate-calc")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n");
    fake.close();
    // Without the execute permission a search for programs would pass over the file.
    fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    toolbarItem(QStringLiteral("Rechner"))->trigger();
    // Put back before the comparisons below: a failing QCOMPARE leaves the function at once, and
    // later tests would then run with the narrowed PATH.
    qputenv("PATH", path);
    QCOMPARE(m_workspace->last().target, QStringLiteral("mate-calc"));
    QCOMPARE(m_alerts->count(), 0);

    QAction *prefsAction = m_window->findChild<QAction *>(QStringLiteral("showPrefs"));
    QVERIFY(prefsAction);
    prefsAction->trigger();
    QXPreferencePanel *prefs = m_window->preferences();
    QVERIFY(prefs->isVisible());
    QCOMPARE(prefs->currentPaneTitle(), QStringLiteral("Allgemein"));
    // The help drawer opens with the preferences while its setting asks for it (first start).
    QVERIFY(prefs->helpDrawer()->isVisible());
    // Pane 0 is the general pane. Its check boxes carry the settings key as their object name, so
    // the key both finds the box and reads the value back.
    auto *drawer = prefs->pane(0)->findChild<QCheckBox *>(
        QStringLiteral("prefsAlwaysShowReportsHelp"));
    QVERIFY(drawer->isChecked());
    drawer->click();
    QVERIFY(!Settings::shared().boolForKey(QStringLiteral("prefsAlwaysShowReportsHelp")));
    // No window reads the journal's drawer switch, so the pane offers none.
    QVERIFY(!prefs->pane(0)->findChild<QCheckBox *>(
        QStringLiteral("prefsAlwaysShowJournalHelpDawer")));
    // A key that means "skip" is shown by its effect.
    auto *welcome = prefs->pane(0)->findChild<QCheckBox *>(ShellSettings::alwaysShowWelcomeSheet);
    // Here box and key are opposites: the key starts false, so the box is ticked; the click clears
    // the box and stores true, which means the sheet is skipped.
    QVERIFY(welcome->isChecked());
    welcome->click();
    QVERIFY(Settings::shared().boolForKey(ShellSettings::alwaysShowWelcomeSheet));

    // Hidden first, so that the visibility checked next can only come from selectTab4().
    // selectBenutzer() further down changes the pane but leaves a hidden panel hidden.
    prefs->hide();
    prefs->selectTab4();
    QVERIFY(prefs->isVisible());
    QCOMPARE(prefs->currentPaneTitle(), QStringLiteral("Vorlagen"));
    QVERIFY(prefs->findChild<QAction *>(QStringLiteral("TemplatesItemIdentifier"))->isChecked());
    prefs->hide();
    prefs->selectBenutzer();
    QVERIFY(!prefs->isVisible());
    QCOMPARE(prefs->currentPaneTitle(), QStringLiteral("Benutzer"));
}

void TestMainWindow::preferencePaneSwitchKeepsTheTop()
{
    start();
    QXPreferencePanel *prefs = m_window->preferences();
    prefs->showPrefs();
    // Read after the panel is shown, because a window may get its final position only then. The
    // value is that of the content area, without the title bar.
    const int top = prefs->geometry().top();
    const QRect area = prefs->screen()->availableGeometry();
    // Jumps between panes out of order, so that neighbouring sizes do not hide a shift. Pane 3
    // comes last, and its height is the one compared with pane 7 below.
    for (int tag : {7, 0, 5, 3}) {
        // Read anew in each round: a wide pane may have moved the window to the left, and the next
        // pane starts from there.
        const int left = prefs->geometry().left();
        prefs->changePanes(tag);
        QCOMPARE(prefs->currentPane(), tag);
        QCOMPARE(prefs->geometry().top(), top);
        // The left edge stays too, unless the pane is too wide for the screen from there.
        QVERIFY(area.contains(prefs->frameGeometry()));
        // With room left on the right nothing had to move, so the left edge must be unchanged. If
        // the frame reaches the edge of the screen area, the window may have been pushed, but only
        // to the left.
        if (prefs->frameGeometry().right() < area.right())
            QCOMPARE(prefs->geometry().left(), left);
        else
            QVERIFY(prefs->geometry().left() <= left);
    }
    const int heightAccounts = prefs->height();
    prefs->changePanes(7);
    QVERIFY(prefs->height() != heightAccounts);
    // An unknown tag leaves the shown pane as it is, here still 7 from the call before.
    prefs->changePanes(42); // no pane
    QCOMPARE(prefs->currentPane(), 7);
}

// A template named while its pane is shown widens the pane's columns: the window grows with
// them rather than the pane or its table scrolling sideways.
void TestMainWindow::templatesPaneGrowsWithItsColumns()
{
    start();
    QXPreferencePanel *prefs = m_window->preferences();
    prefs->selectTab4();
    // The click and the keys below need a window that is really on screen, and the widths are
    // meaningful only after its first layout.
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    auto *pane = prefs->findChild<TemplatesPane *>();
    auto *scroller = prefs->findChild<QScrollArea *>(QStringLiteral("paneScroller"));
    QVERIFY(pane && scroller);
    const int before = prefs->width();
    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    // Adding a template opens the editor for its name and gives it the focus, so the editor is
    // reached through the focus without knowing its row.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    QTest::keyClicks(editor, QStringLiteral("Bueromaterial der Zweigstelle Nord"));
    // Return commits the name; the new text is what widens the column and, through the pane's size
    // hint, the window.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(prefs->width() > before);
    // Named for a pane that still fits this screen.
    QVERIFY(pane->sizeHint().width() < prefs->screen()->availableGeometry().width() - 40);
    // A scroll bar whose maximum is 0 has nothing to scroll. The table is given time to settle;
    // the pane's scroller is then expected to be settled as well.
    QTRY_COMPARE(pane->table()->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
    QVERIFY(prefs->screen()->availableGeometry().contains(prefs->frameGeometry()));
}

void TestMainWindow::welcomeSheetAndAssistant_data()
{
    // The address decides whether explanation videos can be offered at the end of the assistant;
    // the second row leaves the setting untouched.
    QTest::addColumn<QString>("base");
    QTest::newRow("web address") << "https://kolvar.example";
    QTest::newRow("none") << QString();
}

void TestMainWindow::welcomeSheetAndAssistant()
{
    QFETCH(QString, base);
    if (!base.isEmpty())
        Settings::shared().setString(ShellSettings::webBaseURL, base);
    start();
    QVERIFY(!Settings::shared().boolForKey(ShellSettings::alwaysShowWelcomeSheet));
    WelcomeSheet *sheet = m_window->guiController()->welcomeSheet();
    // Nothing before the start has finished (a disclaimer may still be open then).
    QSignalSpy sheets(m_entries, &AddController::welcomeSheetRequested);
    // Something that must not appear can only be checked by giving it time to appear. Half a
    // second lets a request that comes too early reach the sheet.
    QTest::qWait(500);
    QVERIFY(!sheet->isVisible());
    // Completes the start. Only from here on may the welcome sheet be requested.
    startShell(*m_window);
    QTRY_VERIFY(sheet->isVisible());
    // A second wait, this time for a repeated request: the spy must still hold exactly one.
    QTest::qWait(500);
    QCOMPARE(sheets.size(), 1);
    QVERIFY(!m_window->guiController()->firstStepsMenu()->isVisible());
    // Window-modal blocks the parent alone, so the parent checked next decides which window is
    // held: the main window.
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->parentWidget(), m_window.get());
    QVERIFY(!sheet->isOnAssistant());

    sheet->findChild<QPushButton *>(QStringLiteral("selectAssi"))->click();
    QVERIFY(sheet->isOnAssistant());
    ListController *accounts = m_delegate->accountController();
    const qsizetype before = accounts->count();
    QComboBox *charts = sheet->chartChooser();
    charts->setCurrentIndex(charts->findText(QStringLiteral("SKR 03")));
    // Setting the index from code does not emit activated(), which Qt sends only for a choice by
    // the user. The signal is therefore sent by hand to load the chart.
    Q_EMIT charts->activated(charts->currentIndex());
    QVERIFY(accounts->count() > before);
    QCOMPARE(m_alerts->count(), 0); // the assistant replaces without asking
    // The chart's accounts are in by now, so this is the new base: the button below has to add
    // exactly one to it.
    const qsizetype loaded = accounts->count();
    sheet->findChild<QPushButton *>(QStringLiteral("addAccountSetup"))->click();
    QCOMPARE(accounts->count(), loaded + 1);
    const int rows = sheet->categoriesView()->model()->rowCount();
    sheet->findChild<QPushButton *>(QStringLiteral("addGroupSetup"))->click();
    QCOMPARE(sheet->categoriesView()->model()->rowCount(), rows + 1);

    // The choice is recorded before the question, whatever the answer.
    bool recordedFirst = false;
    // The answer must be waiting before the click, since the question is put while the click is
    // still being handled. In the row without an address no question comes and the answer stays
    // unused.
    m_alerts->answer(QStringLiteral("Ja, bitte!"));
    // Ties the connection to this scope. It is declared after recordedFirst, so it is destroyed
    // first and the lambda cannot run with a reference to a variable that is gone.
    QObject probe;
    // The change signal arrives while the key is being stored. An alert count of 0 at that moment
    // proves that the question had not been shown yet.
    connect(&Settings::shared(), &Settings::changed, &probe, [&](const QString &key) {
        if (key == ShellSettings::firstStepImage)
            recordedFirst = m_alerts->count() == 0;
    });
    sheet->findChild<QPushButton *>(QStringLiteral("finishAssi"))->click();
    QVERIFY(recordedFirst);
    QVERIFY(Settings::shared().boolForKey(ShellSettings::isSetupDone));
    QCOMPARE(Settings::shared().integerForKey(ShellSettings::firstStepImage), 2);
    QVERIFY(!sheet->isOnAssistant());
    if (base.isEmpty()) {
        // Without a web address there are no videos to offer.
        QCOMPARE(m_alerts->count(), 0);
        QCOMPARE(m_workspace->requests().size(), 0);
    } else {
        QCOMPARE(m_alerts->shown().first().title, QStringLiteral("Erklärungsvideos"));
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_workspace->last().target, QStringLiteral("https://kolvar.example/videos/"));
    }
    sheet->findChild<QPushButton *>(QStringLiteral("closeWelcomeSheet"))->click();
    QVERIFY(!sheet->isVisible());

    // Skipped by the setting: the first-steps menu a moment later instead, its entries the
    // help sheets.
    Settings::shared().setBool(ShellSettings::alwaysShowWelcomeSheet, true);
    QMenu *steps = m_window->guiController()->firstStepsMenu();
    // Takes the decision of the start again with the changed settings, so no second program start
    // is needed.
    m_window->guiController()->showWelcomeAtStart();
    QVERIFY(!sheet->isVisible());
    QTRY_VERIFY(steps->isVisible());
    QCOMPARE(steps->actions().first()->text(), QStringLiteral("Erste Schritte"));
    steps->actions().first()->trigger();
    QTRY_VERIFY(m_window->findChild<QDialog *>(QStringLiteral("firstPanel")));
    // The menu is put away before the next round; otherwise the check that it does not appear
    // would see the one opened here.
    steps->hide();
    m_window->findChild<QDialog *>(QStringLiteral("firstPanel"))->close();
    // Both switched off: neither.
    Settings::shared().setBool(ShellSettings::alwaysShowFirstStepsMenu, true);
    m_window->guiController()->showWelcomeAtStart();
    // The menu comes with a delay, as the waiting check above shows, so an immediate look would
    // prove nothing.
    QTest::qWait(500);
    QVERIFY(!steps->isVisible());
    QVERIFY(!sheet->isVisible());
}

// Stores an arrangement, takes the program down, reopens the settings from the file and starts
// again. The second program can know the arrangement only from that file.
void TestMainWindow::toolbarArrangementSurvivesARestart()
{
    start();
    QCOMPARE(m_window->toolbarController()->identifiers(), ToolbarItems::defaultIdentifiers());
    // Differs from the default in its items and has a space between them, so that order and
    // spacers are tested as well.
    const QStringList chosen = {QStringLiteral("PrintItemIdentifier"), ToolbarItems::space,
                                QStringLiteral("SearchItemIdentifier")};
    m_window->toolbarController()->setIdentifiers(chosen);
    // Has to reach the disk before the shared settings are replaced; what was only in memory would
    // be lost with them.
    QVERIFY(Settings::shared().synchronize());
    cleanup();
    Settings::resetShared(m_dir.filePath(QStringLiteral("main.conf")));
    // start() clears the alerts and the program reports to the workspace, so both are made anew
    // before it is called.
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_workspace = std::make_unique<RecordingWorkspace>();
    start();
    QCOMPARE(m_window->toolbarController()->identifiers(), chosen);
    QVERIFY(toolbarItem(QStringLiteral("Drucken")));
    QVERIFY(!toolbarItem(QStringLiteral("Rechner")));
}

// Opens each window twice and compares the pointers: the second call must bring back the existing
// window instead of making another.
void TestMainWindow::windowsOpenOnce()
{
    start();
    GUIController *gui = m_window->guiController();
    gui->openNewsletter();
    QWidget *first = gui->newsletterWindow();
    gui->openNewsletter();
    QCOMPARE(gui->newsletterWindow(), first);
    QVERIFY(first->isVisible());
    gui->showFeedback();
    // The feedback window belongs to the main window, so it closes and is destroyed with it.
    QCOMPARE(gui->feedbackController()->parentWidget(), m_window.get());
    gui->showAbout();
    QWidget *about = gui->aboutWindow();
    gui->showAbout();
    QCOMPARE(gui->aboutWindow(), about);
    // Without a web address neither the start-up panel nor the title-bar view offers more.
    gui->showSubscribePanel();
    QVERIFY(!gui->subscribePanel());
    QVERIFY(!m_window->newsletterView()->isVisibleTo(m_window.get()));
    // Popovers without a selected entry show nothing.
    gui->showInfoPopover();
    gui->showAttachmentPopover();
    gui->showMultiPopOver(1, nullptr);
    QVERIFY(!gui->openPopover());
}

// Runs without start(), since the manual needs only settings, a path and a parent. Each file that
// cannot be opened yields a null window and a request for the web page, while the hint is given
// the first time only.
void TestMainWindow::missingManualFallsBack()
{
    Settings::shared().setString(ShellSettings::webBaseURL,
                                 QStringLiteral("http://kolvar.example"));
    QWidget parent;
    QVERIFY(
        !ManualWindow::showIBookWindow(Settings::shared(), m_dir.filePath("none.pdf"), &parent));
    QCOMPARE(m_alerts->count(), 1); // the hint
    QCOMPARE(m_workspace->last().target, QStringLiteral("http://kolvar.example/ibook/"));
    // The file exists and begins like a PDF but has no usable content, so a mere check for
    // existence or for the header would let it pass.
    QFile broken(m_dir.filePath(QStringLiteral("broken.pdf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4 not really");
    broken.close();
    QVERIFY(!ManualWindow::showIBookWindow(Settings::shared(), broken.fileName(), &parent));
    QCOMPARE(m_alerts->count(), 1); // the hint only once
    // Both failed attempts went to the web page, so there are two requests against a single hint.
    QCOMPARE(m_workspace->requests().size(), 2);
    // The manual made from the help pages opens.
    const QString built = QStringLiteral(KOLVAR_BUILD_DIR "/share/kolvar/Kolvar-Handbuch.pdf");
    // The path is fixed at compile time through KOLVAR_BUILD_DIR, so the manual has to be built
    // before this test runs.
    IBookController *window = ManualWindow::showIBookWindow(Settings::shared(), built, &parent);
    QVERIFY(window);
    QVERIFY(window->document()->pageCount() >= 5);
    QCOMPARE(window->thumbnails()->count(), window->document()->pageCount());
    // The smaller ratio of the two directions decides: 500/1000 is 0.5 and 800/500 is 1.6, so 0.5.
    // In the next line both ratios exceed 1 (5 and 8), and the result stays at 1.0 because a page
    // is not enlarged.
    QCOMPARE(IBookController::printScale(QSizeF(1000, 500), QSizeF(500, 800)), 0.5);
    QCOMPARE(IBookController::printScale(QSizeF(100, 100), QSizeF(500, 800)), 1.0);
}

// The zoom's percentages are of the page at the window's width: one step of the slider from
// 100 % widens the page by one percent of the view, not to a size of its own.
void TestMainWindow::manualZoomStepsByOnePercent()
{
    const QString built = QStringLiteral(KOLVAR_BUILD_DIR "/share/kolvar/Kolvar-Handbuch.pdf");
    QWidget parent;
    IBookController *window = ManualWindow::showIBookWindow(Settings::shared(), built, &parent);
    QVERIFY(window);
    // The fitted width is taken from the viewport, which has its real size only once the window is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *slider = window->findChild<QSlider *>(QStringLiteral("zoomSlider"));
    auto *view = window->findChild<QPdfView *>();
    QVERIFY(slider && view);
    QScrollBar *across = view->horizontalScrollBar();
    // The whole width of the document is the scroll range plus the visible part. With a viewport
    // of 800 and a maximum of 8 it is 808; with a maximum of 0 nothing extends past the view.
    const auto documentWidth = [view, across] {
        return across->maximum() + view->viewport()->width();
    };
    const QMargins margins = view->documentMargins();
    // The margins do not grow with the zoom, so they are taken off here and from each later width
    // before the two are compared.
    const double fitted = view->viewport()->width() - margins.left() - margins.right();
    QCOMPARE(slider->value(), 100);
    QCOMPARE(across->maximum(), 0);

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 101);
    const double page = documentWidth() - margins.left() - margins.right();
    // With a fitted width of 800 the page must measure about 808 at 101 %. Two pixels are allowed
    // for rounding to whole pixels.
    QVERIFY2(qAbs(page - 1.01 * fitted) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(page).arg(1.01 * fitted)));

    slider->setValue(200);
    QVERIFY(qAbs(documentWidth() - margins.left() - margins.right() - 2 * fitted) <= 2);

    // Back at 100 % the page fills the width again, whatever the view's width is now.
    QTest::keyClick(slider, Qt::Key_Home);
    // Home has moved the slider to the end of its range, so 100 is set as a real change coming
    // from there and not from 200.
    slider->setValue(100);
    QCOMPARE(across->maximum(), 0);
}

// Closes the window twice: once with a save that works, without any question, and once with a save
// that cannot work, where the answer keeps the window open.
void TestMainWindow::closingSavesAndQuits()
{
    start();
    m_delegate->createClient();
    m_window->preferences()->hide();
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    // Reads the whole archive. If it cannot be opened the result is empty, and the search for the
    // new client's name fails the test.
    const QByteArray saved = [this] {
        QFile file(archivePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(saved.contains("Neue Firma"));
    QCOMPARE(m_alerts->count(), 0);

    // A save that fails asks; "Nicht beenden" keeps the window.
    m_window->show();
    // A directory in place of the file makes the save fail for every user, even one who may write
    // anywhere, which changed permissions would not ensure.
    QFile::remove(archivePath());
    QVERIFY(QDir().mkpath(archivePath()));
    // Queued beforehand, because close() returns only after the question has been answered.
    m_alerts->answer(QStringLiteral("Nicht beenden"));
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QDir(archivePath()).removeRecursively();
}

void TestMainWindow::popoversOfTheSelectedEntry()
{
    start();
    // Built from the outside in: the entry needs a period to go into, and the period a year.
    QVERIFY(m_delegate->yearController()->add());
    QVERIFY(m_delegate->listController()->add());
    RecordPtr entry = m_delegate->itemsController()->add();
    QVERIFY(entry);
    entry->setValue(ItemKey::title, Value::text(QStringLiteral("Druckerpapier")));
    // Half of 119 as the calculator stores it, in single precision.
    entry->setValue(ItemKey::amount, Value::fromFloat(59.500003814697266f));
    m_window->show();
    GUIController *gui = m_window->guiController();

    gui->showInfoPopover();
    QWidget *info = gui->openPopover();
    QVERIFY(info);
    QCOMPARE(info->objectName(), QStringLiteral("infoPopover"));
    QCOMPARE(info->findChild<QLineEdit *>(ItemKey::title)->text(), QStringLiteral("Druckerpapier"));
    // An amount typed there would skip the VAT calculation: only the entry window changes it.
    QVERIFY(info->findChild<QLineEdit *>(ItemKey::amount)->isReadOnly());
    // In euros and cents, as the list shows it; a change made meanwhile is followed.
    QCOMPARE(info->findChild<QLineEdit *>(ItemKey::amount)->text(), QStringLiteral("59,50"));
    // Set through the controller while the popover is open, and the field has to follow. The text
    // 1234,50 carries no thousands separator.
    m_delegate->itemsController()->setValue(entry, ItemKey::amount, Value::fromFloat(1234.5f));
    QCOMPARE(info->findChild<QLineEdit *>(ItemKey::amount)->text(), QStringLiteral("1234,50"));
    // Closed so that openPopover() is null again; the next check relies on that to show that
    // nothing new was opened.
    info->close();

    // An attachment that is gone: a beep and nothing else; one that is there: its preview.
    entry->setValue(ItemKey::filePath, Value::text(m_dir.filePath(QStringLiteral("gone.png"))));
    gui->showAttachmentPopover();
    QVERIFY(!gui->openPopover());
    // A real picture, since the preview is later checked for an image that could be loaded.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("beleg.png"))));
    // Outside the documents folder it is not read.
    entry->setValue(ItemKey::filePath, Value::text(m_dir.filePath(QStringLiteral("beleg.png"))));
    // Points the documents folder at Dok, a subfolder of the directory the picture lies in. The
    // file exists but is outside, so no popover may open; once the folder is widened to the whole
    // directory it does.
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.filePath(QStringLiteral("Dok")));
    gui->showAttachmentPopover();
    QVERIFY(!gui->openPopover());
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.path());
    entry->setValue(ItemKey::filePath, Value::text(m_dir.filePath(QStringLiteral("beleg.png"))));
    gui->showAttachmentPopover();
    QVERIFY(gui->openPopover());
    auto *preview =
        gui->openPopover()->findChild<TableViewImageView *>(QStringLiteral("attachmentImageView"));
    QVERIFY(preview);
    QVERIFY(!preview->image().isNull());
    gui->openPopover()->close();

    // The calculator page asks for the split before it shows; unknown tags show nothing.
    int splits = 0;
    bool shownBeforeSplit = false;
    // Serves as the identity under which the lambda is registered. It is removed at the end of the
    // test, before the locals the lambda refers to go away.
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, SPLITACTIONNF, nullptr,
                                                    [&](const Notification &) {
                                                        ++splits;
                                                        shownBeforeSplit = gui->openPopover();
                                                    });
    gui->showMultiPopOver(2, m_window->entriesView());
    QCOMPARE(splits, 1);
    // The lambda noted whether a popover was open when the notification came. It must not have
    // been, so the split is done by the time the page is shown.
    QVERIFY(!shownBeforeSplit);
    QVERIFY(gui->openPopover()->findChild<QWidget *>(QStringLiteral("multiPopoverCalculateView")));
    NotificationCenter::defaultCenter().post(CLOSEMULTIPOPOVERNF);
    QTRY_VERIFY(!gui->openPopover());
    gui->showMultiPopOver(99, m_window->entriesView());
    QVERIFY(!gui->openPopover());
    gui->showMultiPopOver(1, m_window->entriesView());
    QVERIFY(gui->openPopover()->findChild<QWidget *>(QStringLiteral("multiPopoverDateView")));
    // Still 1: the date page, opened with tag 1, does not ask for a split.
    QCOMPARE(splits, 1);
    NotificationCenter::defaultCenter().removeObserver(&observer);
}

void TestMainWindow::searchListsOfTheEntryWindow()
{
    start();
    QVERIFY(m_delegate->yearController()->add());
    QVERIFY(m_delegate->listController()->add());
    // Two categories, so that the filter has one to keep and one to drop.
    ListController *groups = m_delegate->controllers().groups();
    const RecordPtr travel = groups->add();
    travel->setValue(GroupKey::title, Value::text(QStringLiteral("Reisekosten")));
    groups->add()->setValue(GroupKey::title, Value::text(QStringLiteral("Raumkosten")));
    m_window->show();
    // Goes through the action instead of the controller, because the entry window must open along
    // with the new entry.
    m_entries->action(QStringLiteral("addItem"))->trigger();
    const RecordPtr opened = m_delegate->itemsController()->selectedObject();
    QVERIFY(opened);

    // The entry window's category button opens the categories page of the multi popover.
    EntryWindow *window = m_entries->entryWindow();
    window->groupSearchButton()->click();
    QWidget *popover = m_window->guiController()->openPopover();
    QVERIFY(popover);
    QVERIFY(popover->findChild<QWidget *>(QStringLiteral("multiPopoverCategoriesView")));
    auto *field = popover->findChild<QLineEdit *>(QStringLiteral("groupSearchField"));
    auto *table = popover->findChild<QTableView *>(QStringLiteral("groupSearchTableView"));
    QVERIFY(field && table);
    // Typed in lower case to show that case does not matter: "reise" matches Reisekosten and
    // leaves Raumkosten out, so one row remains.
    QTest::keyClicks(field, QStringLiteral("reise"));
    QCOMPARE(table->model()->rowCount(), 1);
    // Return takes the remaining row, writes it to the entry and closes the popover.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!m_window->guiController()->openPopover());
    QCOMPARE(opened->text(ItemKey::group), QStringLiteral("Reisekosten"));
    // Choosing an existing category must not create another, so there are still the two made
    // above.
    QCOMPARE(groups->count(), 2);
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("groupField"))->text(),
             QStringLiteral("Reisekosten"));

    // Without templates the template button is not offered.
    QVERIFY(!window->templateButton()->isEnabled());
}

void TestMainWindow::windowRules()
{
    // Stored before start(), since the newsletter view in the title bar is offered only with a web
    // address; windowsOpenOnce() checks the case without one.
    Settings::shared().setString(ShellSettings::webBaseURL,
                                 QStringLiteral("https://kolvar.example"));
    start();
    m_window->show();
    QWidget *newsletter = m_window->newsletterView();
    QVERIFY(newsletter->isVisibleTo(m_window.get()));

    Settings::shared().setBool(ShellSettings::isResizeAllowed, false);
    // A fixed size is expressed as equal minimum and maximum. The rule takes effect as soon as the
    // setting changes, without a restart.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->minimumSize(), m_window->size());
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    QVERIFY(m_window->minimumSize() != m_window->maximumSize());

    m_window->toggleFullScreen();
    // The window system may change the state later, so both directions are waited for. The
    // newsletter view is hidden for as long as full screen lasts.
    QTRY_VERIFY(m_window->isFullScreen());
    QVERIFY(!newsletter->isVisibleTo(m_window.get()));
    m_window->toggleFullScreen();
    QTRY_VERIFY(!m_window->isFullScreen());
    QVERIFY(newsletter->isVisibleTo(m_window.get()));

    // The templates pane through the hidden button the entries click.
    m_window->findChild<QAction *>(QStringLiteral("selectTemplatesPrefsButton"))->trigger();
    QCOMPARE(m_window->preferences()->currentPaneTitle(), QStringLiteral("Vorlagen"));
    QVERIFY(m_window->preferences()->isVisible());

    // The left pane collapses and comes back.
    QCOMPARE(m_window->paneWidth(), 215);
    m_window->animateSplitView();
    // Compared right after the call, so the width must already have its final value on return.
    // Collapsed means 1 wide, not 0, and the second call restores 215.
    QCOMPARE(m_window->paneWidth(), 1);
    m_window->animateSplitView();
    QCOMPARE(m_window->paneWidth(), 215);
    // A click on the pane button does the same; its one segment shows the state.
    RPBorderlessSegmentedControl *paneButton = m_window->splitViewAnimationButton();
    QCOMPARE(paneButton->selectedSegment(), 0);
    QTest::mouseClick(paneButton, Qt::LeftButton, {}, paneButton->rect().center());
    QCOMPARE(m_window->paneWidth(), 1);
    // With the pane collapsed no segment is selected, which the control reports as -1; 0 is its
    // only segment.
    QCOMPARE(paneButton->selectedSegment(), -1);
    QTest::mouseClick(paneButton, Qt::LeftButton, {}, paneButton->rect().center());
    QCOMPARE(m_window->paneWidth(), 215);
    QCOMPARE(paneButton->selectedSegment(), 0);
}

void TestMainWindow::subscribePanelAtALaterStart_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("turnedOff");
    QTest::addColumn<bool>("shown");
    // The panel appears only if an address is set and the user has not turned it off. The second
    // and third row each take away one of the two conditions.
    QTest::newRow("offered") << "https://kolvar.example" << false << true;
    QTest::newRow("turned off") << "https://kolvar.example" << true << false;
    QTest::newRow("no web address") << QString() << false << false;
}

void TestMainWindow::subscribePanelAtALaterStart()
{
    QFETCH(QString, base);
    QFETCH(bool, turnedOff);
    QFETCH(bool, shown);
    // Marks the start as a later one. Like the other settings here it must be stored before
    // start().
    Settings::shared().setBool(QStringLiteral("veryFirstAlertDone"), true);
    Settings::shared().setBool(ShellSettings::isWelcomeerShown, turnedOff);
    if (!base.isEmpty())
        Settings::shared().setString(ShellSettings::webBaseURL, base);
    start();
    GUIController *gui = m_window->guiController();
    // The panel comes once the main window is on screen, so that it lies in front of it.
    if (shown)
        QTRY_VERIFY(gui->subscribePanel() && gui->subscribePanel()->isVisible());
    // In the rows that expect no panel, this lets events already waiting run before the absence is
    // checked.
    QCoreApplication::processEvents();
    QWidget *panel = gui->subscribePanel();
    // A panel that was never made and one that is hidden both count as not shown.
    QCOMPARE(panel && panel->isVisible(), shown);
    if (panel) {
        QVERIFY(m_window->isVisible());
        QCOMPARE(panel->parentWidget(), m_window.get());
        // Its check box turns the panel off for the next starts.
        auto *never = panel->findChild<QCheckBox *>(ShellSettings::isWelcomeerShown);
        never->click();
        QVERIFY(Settings::shared().boolForKey(ShellSettings::isWelcomeerShown));
    }
}

void TestMainWindow::customizingTheToolbar()
{
    start();
    ToolbarController *toolbar = m_window->toolbarController();
    // The user empties the toolbar, adds "Suche" from the palette and confirms.
    QTimer::singleShot(0, this, [] {
        // Runs inside the event loop of the dialog that customize() opens, which is why the active
        // modal widget is the dialog. The timer has to be set before that call, as it blocks until
        // the dialog is done.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *current = dialog->findChild<QListWidget *>(QStringLiteral("currentItems"));
        auto *palette = dialog->findChild<QListWidget *>(QStringLiteral("paletteItems"));
        // Printing is missing from the palette, although an arrangement set directly can contain
        // it, as the restart test does.
        QCOMPARE(palette->count(), 13);
        for (int row = 0; row < palette->count(); ++row)
            QVERIFY(palette->item(row)->text() != QStringLiteral("Drucken"));
        current->clear();
        // Chosen by position, so a change in the order of the palette has to be followed here.
        palette->setCurrentRow(9); // "Suche"
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text().contains(QStringLiteral("Hinzufügen")))
                button->click();
        // Ends the dialog's event loop; customize() then takes over the list and returns.
        dialog->accept();
    });
    toolbar->customize();
    QCOMPARE(toolbar->identifiers(), QStringList{QStringLiteral("SearchItemIdentifier")});
    // Checks the stored value as well as the live toolbar, since the next start reads the stored
    // one.
    QCOMPARE(Settings::shared().valueForKey(ToolbarItems::storageKey).toStringList(),
             QStringList{QStringLiteral("SearchItemIdentifier")});
    QVERIFY(toolbarItem(QStringLiteral("Suche")));
    QVERIFY(!toolbarItem(QStringLiteral("Rechner")));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
