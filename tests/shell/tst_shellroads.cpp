/*
 * Starts the program with its main window and walks through it as a user would, with key presses,
 * clicks and triggered actions, then checks what is visible, enabled, where it lies and which page
 * was requested. ProgramFixture supplies the window, the delegate and the scripted alerts, and a
 * recording workspace notes the pages. init() prepares an empty home but does not start anything,
 * so a test can write settings first and then call start(). Tests about restoring windows close
 * and destroy the program and start it again on the same settings. main() fixes the size of the
 * virtual screen on which the positions are judged.
 */
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "attachments/attachmentpanels.h"
#include "controls/qxlinkbutton.h"
#include "controls/windowgeometry.h"
#include "controls/windowplacement.h"
#include "entries/addcontroller.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "shell/featureactions.h"
#include "shell/feedbackcontroller.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/offscreenscreens.h"
#include "shell/programfixture.h"
#include "shell/preferencepanel.h"
#include "shell/shellinstall.h"
#include "shell/programinstall.h"
#include "shell/shellsettings.h"
#include "shell/toolbarcontroller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// The shell's roads: web items that wait for an address, windows that come back on screen,
// popovers that stay on it, the keys, the first-steps image and the attachment windows' titles.
class TestShellRoads : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void webItemsWaitForAnAddress_data();
    void webItemsWaitForAnAddress();
    void windowsComeBackOnScreen_data();
    void windowsComeBackOnScreen();
    void attachmentPanelComesBackAsLeft_data();
    void attachmentPanelComesBackAsLeft();
    void popoversStayOnScreen();
    void keys();
    void windowsMenuRaisesTheMainWindow();
    void helpPagesListedBesideThePage();
    void firstStepImageNamesTheNextStep();
    void headerKeepsItsSegmentsWhole_data();
    void headerKeepsItsSegmentsWhole();
    void attachmentWindowsNameTheirPeriod();
    void toolbarItemsHaveIcons();
    void toolbarKeepsItsLabelsWhenCustomized_data();
    void toolbarKeepsItsLabelsWhenCustomized();

private:
    void start();
    // The area without space reserved for panels. Asked for anew on each call, in the same global
    // coordinates as a window's geometry().
    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Finds an action by object name below the main window and gives null if there is none. It
    // looks at the current m_window, so after a restart it returns the new window's action.
    QAction *action(const QString &name) const
    {
        return m_window->findChild<QAction *>(name);
    }

    std::unique_ptr<RecordingWorkspace> m_workspace;
};

// The program is not started here. Tests that need a setting in place while the windows are built
// write it before they call start().
void TestShellRoads::init()
{
    resetHome(QStringLiteral("roads.conf"));
    m_workspace = std::make_unique<RecordingWorkspace>();
}

void TestShellRoads::cleanup()
{
    // The program goes first, while the workspace it may still call on exists.
    stopProgram();
    m_workspace.reset();
}

// Starts the program and forgets the alerts raised on the way, so that a later count covers just
// what the test itself caused.
void TestShellRoads::start()
{
    startProgram();
    m_alerts->clear();
}

void TestShellRoads::webItemsWaitForAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usable");
    QTest::newRow("https") << "https://example.org" << true;
    QTest::newRow("http with path") << "http://example.org/kolvar/" << true;
    // Blanks are typed into the field like the other rows, so an address that is not empty but
    // says nothing has to be refused too.
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("ftp") << "ftp://x" << false;
    QTest::newRow("no scheme") << "kolvar" << false;
}

void TestShellRoads::webItemsWaitForAnAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, usable);
    start();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The key press further down acts through a shortcut, and Qt gives shortcuts to the active
    // window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->guiController()->showAbout();
    auto *acknowledgements = m_window->guiController()->aboutWindow()->findChild<QPushButton *>(
        QStringLiteral("openACK"));
    // Object names of the actions that lead to a web page. The same list is checked three times:
    // without an address, with the typed one and after clearing it.
    const QStringList webItems = {"openKurzanleitung", "openVideos",     "openManual",
                                  "openKolvar",        "openSupport",    "openFeedback",
                                  "showFeedback",      "openNewsletter", "openMigrationHelp"};
    // No address yet: everything that needs one is off and says why.
    for (const QString &name : webItems) {
        // The name goes into the message, since a failure in a loop would otherwise not tell which
        // item it was.
        QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
        QVERIFY(action(name)->toolTip().contains(QStringLiteral("Web-Adresse")));
    }
    QVERIFY(!acknowledgements->isEnabled());
    m_window->guiController()->aboutWindow()->close();
    // The links of the about, help and feedback windows and the pages they open.
    GUIController *gui = m_window->guiController();
    gui->showFeedback();
    gui->feedbackController()->hide();
    // The links in the help window carry the page's path in their object name, "helpLink /videos/"
    // for instance. A missing one comes back as null, which the loop below checks before it uses
    // the link.
    auto helpLink = [gui](const char *path) {
        return gui->helpWindow()->findChild<QAbstractButton *>(QStringLiteral("helpLink ") +
                                                               QLatin1String(path));
    };
    // Each link with the end of the address it has to open. Two pages occur twice, once from the
    // help window and once from the feedback window.
    const QList<std::pair<QAbstractButton *, QString>> links = {
        {acknowledgements, QStringLiteral("/acknowledgment.html")},
        {helpLink("/kurzanleitung/"), QStringLiteral("/kurzanleitung/")},
        {helpLink("/videos/"), QStringLiteral("/videos/")},
        {helpLink("/hilfe/"), QStringLiteral("/hilfe/")},
        {helpLink("/support/"), QStringLiteral("/support/")},
        {gui->feedbackController()->quickStartLink(), QStringLiteral("/kurzanleitung/")},
        {gui->feedbackController()->helpLink(), QStringLiteral("/hilfe/")}};
    for (const auto &[link, path] : links) {
        QVERIFY2(link, qPrintable(path));
        QVERIFY2(!link->isEnabled(), qPrintable(path));
        QVERIFY(link->toolTip().contains(QStringLiteral("Web-Adresse")));
    }

    // Strg+, opens the preferences; the address typed there switches the items.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
    QXPreferencePanel *prefs = m_window->preferences();
    QTRY_VERIFY(prefs->isVisible());
    // The field has its settings key as object name, so the key's constant finds it.
    auto *field = prefs->findChild<QLineEdit *>(ShellSettings::webBaseURL);
    QVERIFY(field);
    field->setFocus();
    // The items are checked right after the typing, with the preferences still open. The address
    // has to take effect while it is edited, not when the window closes.
    QTest::keyClicks(field, address);
    for (const QString &name : webItems)
        QCOMPARE(action(name)->isEnabled(), usable);
    QCOMPARE(acknowledgements->isEnabled(), usable);
    for (const auto &[link, path] : links) {
        QCOMPARE(link->isEnabled(), usable);
        // For a refused address it is enough that the link stays disabled; there is no page to
        // compare.
        if (!usable)
            continue;
        // One click, one page: the one under the address typed.
        m_workspace->clear();
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(m_workspace->requests().size(), 1);
        // Only the beginning and the end are compared, because the rows differ in between: one
        // base has no path, the other has "/kolvar/".
        QVERIFY2(m_workspace->last().target.startsWith(QStringLiteral("http")) &&
                     m_workspace->last().target.endsWith(path),
                 qPrintable(m_workspace->last().target));
        QVERIFY(m_workspace->last().target.contains(QStringLiteral("example.org")));
    }
    if (usable) {
        // This page has a menu item but no link in the list above, so its action is triggered
        // directly.
        action(QStringLiteral("openMigrationHelp"))->trigger();
        QVERIFY(m_workspace->last().target.endsWith(QStringLiteral("/migration/")));
        QCOMPARE(m_alerts->count(), 0);
    }
    // Cleared, the items are off again.
    field->selectAll();
    // Delete removes the selected text. The switch therefore has to work in both directions within
    // one session.
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QString &name : webItems)
        QVERIFY(!action(name)->isEnabled());
    // Esc closes the preferences.
    QApplication::setActiveWindow(prefs);
    QTRY_COMPARE(QApplication::activeWindow(), prefs);
    QTest::keyClick(prefs, Qt::Key_Escape);
    QTRY_VERIFY(!prefs->isVisible());
}

void TestShellRoads::windowsComeBackOnScreen_data()
{
    // An empty text leaves the frames as the program saved them. Any other text replaces the saved
    // frame of the main window and of the help window.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("left where it was") << QString() << true;
    // x = 5000 lies far beyond the right edge of the 1700 pixel wide screen that main() sets up.
    QTest::newRow("far right") << "5000 80 700 400" << false;
    QTest::newRow("garbage") << "links oben" << false;
}

void TestShellRoads::windowsComeBackOnScreen()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    // Written before start(), so the program finds it when it builds its window.
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    start();
    // The first size fits the screen.
    QVERIFY(screenArea().contains(m_window->geometry()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect left(30, 40, 640, 420);
    m_window->setGeometry(left);
    // A second window with a frame of its own, to show that each is stored under its own key.
    QWidget *help = m_window->guiController()->helpWindow();
    m_window->guiController()->toggleHelp();
    help->setGeometry(QRect(60, 70, 500, 400));
    m_window->animateSplitView(); // the left pane collapsed
    help->close();
    // The answer is laid down before close(), so that a question asked on closing finds it ready.
    m_alerts->answer(0);
    m_window->close();
    // Written after both windows are closed, so that no frame saved while moving or closing them
    // can replace the text.
    if (!stored.isEmpty()) {
        Settings::shared().setString(WindowGeometry::frameKey(QStringLiteral("main")), stored);
        Settings::shared().setString(WindowGeometry::frameKey(QStringLiteral("help")), stored);
    }
    // Window and delegate are both destroyed, so that start() builds new ones and what comes back
    // can only stem from what was stored. Pointers into the old window, help among them, are
    // invalid from here on.
    m_window.reset();
    m_delegate.reset();
    start();
    QWidget *helpAgain = m_window->guiController()->helpWindow();
    // Where the user sees it: the frame goes where it was, the content inside it.
    helpAgain->show();
    QVERIFY(QTest::qWaitForWindowExposed(helpAgain));
    // The list needs one common type, hence the cast of the main window to QWidget.
    for (QWidget *window : {static_cast<QWidget *>(m_window.get()), helpAgain}) {
        QVERIFY(screenArea().contains(window->geometry()));
        // One pixel of play is allowed, because QRect::center() rounds and a window with an odd
        // size cannot sit exactly in the middle of an even one.
        if (!stored.isEmpty()) {
            // Off the screen or unreadable: centred.
            QVERIFY2(qAbs(window->geometry().center().x() - screenArea().center().x()) <= 1,
                     qPrintable(window->objectName() + QStringLiteral(" %1 %2").arg(
                         window->geometry().center().x()).arg(screenArea().center().x())));
        }
    }
    // Position and size have to match to the pixel, so no title bar height may creep in from one
    // start to the next.
    if (kept) {
        QCOMPARE(m_window->geometry(), left);
        QCOMPARE(helpAgain->geometry(), QRect(60, 70, 500, 400));
    }
    // 1 is the width of a collapsed pane. It comes back in each row, even where the stored frame
    // was unusable, so the two are restored independently.
    QCOMPARE(m_window->paneWidth(), 1);
}

void TestShellRoads::attachmentPanelComesBackAsLeft_data()
{
    // Whether the panel is open when the program is closed, and so whether it has to be open after
    // the next start.
    QTest::addColumn<bool>("open");
    QTest::newRow("left open") << true;
    QTest::newRow("left closed") << false;
}

void TestShellRoads::attachmentPanelComesBackAsLeft()
{
    QFETCH(bool, open);
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    start();
    // A function and not a pointer, because the window is destroyed and built again in the middle
    // of the test and the dock with it.
    auto dock = [this] { return m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock")); };
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Opened through "Anhänge → Anhangsbereich", and closed again in one row.
    action(QStringLiteral("attachmentPanel"))->trigger();
    QTRY_VERIFY(dock()->isVisible());
    // The same action opens and closes the panel, so the second trigger undoes the first.
    if (!open) {
        action(QStringLiteral("attachmentPanel"))->trigger();
        QTRY_VERIFY(!dock()->isVisible());
    }
    // Brings the minimum size up to date with the panel just shown or hidden. Without it the next
    // line could work with an old value.
    m_window->layout()->activate();
    // At least 640 by 420, but never below the window's minimum, since setGeometry() would enlarge
    // a smaller frame and the comparison after the restart would fail for the wrong reason.
    const QRect frame(screenArea().topLeft() + QPoint(20, 30),
                      m_window->minimumSize().expandedTo(QSize(640, 420)));
    m_window->setGeometry(frame);
    m_alerts->answer(0);
    m_window->close();
    m_window.reset();
    m_delegate.reset();

    start();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Dock and menu item are checked separately, because a restored dock with an unchecked item
    // would need two clicks to close.
    QCOMPARE(dock()->isVisible(), open);
    QCOMPARE(action(QStringLiteral("attachmentPanel"))->isChecked(), open);
    // Where it was left; a window the panel made wider than this small screen at its size,
    // moved onto the screen.
    if (screenArea().contains(frame)) {
        QCOMPARE(m_window->geometry(), frame);
    } else {
        // Here the frame did not fit, so the size is kept and just the top left corner has to be
        // on the screen; the rest may reach beyond it.
        QCOMPARE(m_window->size(), frame.size());
        QVERIFY(screenArea().contains(m_window->geometry().topLeft()));
    }
}

void TestShellRoads::popoversStayOnScreen()
{
    start();
    QVERIFY(m_delegate->yearController()->add());
    QVERIFY(m_delegate->listController()->add());
    // Enough entries for a list longer than the low window below, with the last one selected, so
    // that scrolling down brings the selected row to the bottom edge.
    for (int i = 0; i < 30; ++i)
        QVERIFY(m_delegate->itemsController()->add());
    m_delegate->itemsController()->setSelectionIndex(29);
    const QRect screen = screenArea();
    // The window ends about 20 pixels above the screen's lower edge. On a screen 1100 high
    // bottom() is 1099, so it reaches from 679 to 1078, and a popover opened downwards from the
    // last row has no room there.
    m_window->setGeometry(QRect(screen.left(), screen.bottom() - 420, screen.width(), 400));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->entriesView()->scrollToBottom();
    GUIController *gui = m_window->guiController();
    gui->showInfoPopover();
    QVERIFY(gui->openPopover());
    // The whole popover has to be on the screen, not just its corner. The message gives its
    // position and height to show by how much it missed.
    QVERIFY2(screen.contains(gui->openPopover()->geometry()),
             qPrintable(QStringLiteral("%1 %2").arg(gui->openPopover()->geometry().y()).arg(
                 gui->openPopover()->geometry().height())));
    gui->openPopover()->close();

    // The attachment panel's information popover, its button low on the screen.
    auto *panel = m_window->findChild<EntryAttachmentPanel *>();
    QVERIFY(panel);
    // The panel sits in this dock, which is shown first so that the button the popover belongs to
    // has a real place on the screen.
    m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"))->show();
    panel->showPopover();
    QVERIFY(panel->infoPopover()->isVisible());
    QVERIFY2(screen.contains(panel->infoPopover()->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel->infoPopover()->x()).arg(
                 panel->infoPopover()->y()).arg(panel->infoPopover()->width()).arg(
                 panel->infoPopover()->height())));
    panel->infoPopover()->close();
}

void TestShellRoads::keys()
{
    start();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Shortcuts go to the active window. Without this wait the first key could be lost and the spy
    // would stay empty.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    FeatureActions *features = m_window->featureActions();
    // The spies sit on the actions, so a count of 1 shows that the key reached the right one and
    // did so once, whatever the feature then does.
    QSignalSpy search(features->action(QStringLiteral("searchButton")), &QAction::triggered);
    QSignalSpy print(features->action(QStringLiteral("printButton")), &QAction::triggered);
    QSignalSpy remove(features->action(QStringLiteral("deleteItemButton")), &QAction::triggered);
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(search.size(), 1);
    m_alerts->clear();
    // This closes the main window as well, so it has to be shown and made active again before the
    // next key.
    QApplication::closeAllWindows(); // what the key opened
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(print.size(), 1);
    QApplication::closeAllWindows(); // what the keys opened
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // "Entf" deletes an entry only from the entries.
    m_window->clientChooser()->setFocus();
    // The key goes to a widget outside the entries and the count stays 0; the same key on the
    // entries below raises it to 1. Together they show that the key depends on the focus.
    QTest::keyClick(m_window->clientChooser(), Qt::Key_Delete);
    QCOMPARE(remove.size(), 0);
    m_window->entriesView()->setFocus();
    QTest::keyClick(m_window->entriesView(), Qt::Key_Delete);
    QCOMPARE(remove.size(), 1);

    // Strg+W and Esc close the help window; the main window stays.
    QWidget *help = m_window->guiController()->helpWindow();
    for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_W),
                                      QKeyCombination(Qt::NoModifier, Qt::Key_Escape)}) {
        // Opens the window again in each pass, since the key of the pass before has closed it.
        m_window->guiController()->toggleHelp();
        QApplication::setActiveWindow(help);
        QTRY_COMPARE(QApplication::activeWindow(), help);
        QTest::keyClick(help, key.key(), key.keyboardModifiers());
        QTRY_VERIFY2(!help->isVisible(), qPrintable(QKeySequence(key).toString()));
    }
    // The main window has to be active, or the key would have no effect for the wrong reason and
    // the check would prove nothing.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(m_window->isVisible());
}

void TestShellRoads::windowsMenuRaisesTheMainWindow()
{
    start();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The item is looked up by the text the user sees, and stays null if the menu has none.
    QAction *item = nullptr;
    for (QAction *candidate : m_window->menu(QStringLiteral("Fenster"))->actions())
        if (candidate->text() == QLatin1String("Kolvar 2015"))
            item = candidate;
    QVERIFY(item);
    // From behind the help window, and from the task bar.
    QWidget *help = m_window->guiController()->helpWindow();
    m_window->guiController()->toggleHelp();
    // The help window is made active first, so that the change back to the main window can only
    // come from the menu item.
    QApplication::setActiveWindow(help);
    QTRY_COMPARE(QApplication::activeWindow(), help);
    item->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    // The second case: raising alone is not enough for a minimized window, it has to be restored
    // too.
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());
    item->trigger();
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isVisible());
}

void TestShellRoads::helpPagesListedBesideThePage()
{
    start();
    m_window->guiController()->toggleHelp();
    QWidget *help = m_window->guiController()->helpWindow();
    // The list needs its final layout before a row's rectangle can be used as the target of a
    // click.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto *pages = help->findChild<QListWidget *>(QStringLiteral("helpPageList"));
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    QVERIFY(pages && browser);
    QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
    // A click on a title shows its page ...
    const QList<QListWidgetItem *> entries =
        pages->findItems(QStringLiteral("Posten erfassen"), Qt::MatchExactly);
    // Exactly one match, which also makes first() below valid.
    QCOMPARE(entries.size(), 1);
    // Item views take mouse events on their viewport, and visualItemRect() is given in the
    // viewport's coordinates.
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                      pages->visualItemRect(entries.first()).center());
    QCOMPARE(browser->source().fileName(), QStringLiteral("posten.html"));
    // ... and a link followed in a page selects its title.
    browser->setSource(QUrl(QStringLiteral("qrc:/help/einstellungen.html")));
    // Page list and browser follow each other in both directions, and selecting the title must not
    // load another page, which the next check confirms.
    QCOMPARE(pages->currentItem()->text(), QStringLiteral("Einstellungen"));
    QCOMPARE(browser->source().fileName(), QStringLiteral("einstellungen.html"));
}

void TestShellRoads::firstStepImageNamesTheNextStep()
{
    start();
    QAbstractButton *image = m_window->jaImageView();
    // Reads the property anew on each call, so the same function serves before and after each
    // change.
    const auto shown = [image] { return image->property("firstStepImage").toString(); };
    QCOMPARE(shown(), QStringLiteral("ja1"));
    QVERIFY(!image->icon().isNull());
    // Steps 2 to 4 have their own image and 5 has none. Values outside that range, here 7 and 0,
    // give the first image. The last pair is one of these, so the button shows an image again when
    // it is clicked below.
    const std::pair<int, const char *> steps[] = {{2, "ja2"}, {3, "ja3"}, {4, "ja4"},
                                                  {5, ""},    {7, "ja1"}, {0, "ja1"}};
    for (const auto &[step, name] : steps) {
        // Written straight to the store and compared at once, so the image has to follow the
        // setting without a restart.
        Settings::shared().setInteger(ShellSettings::firstStepImage, step);
        QCOMPARE(shown(), QString::fromLatin1(name));
    }
    // A click explains the first steps, centred and in front.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::mouseClick(image, Qt::LeftButton);
    QDialog *panel = nullptr;
    // The assignment inside the check is intended: it is repeated until the panel can be found,
    // since the click need not create it at once.
    QTRY_VERIFY((panel = m_window->findChild<QDialog *>(QStringLiteral("firstPanel"))));
    QTRY_VERIFY(panel->isVisible());
    // Judged against the middle of the screen, not of the main window, with 4 pixels of play.
    QVERIFY2(qAbs(panel->geometry().center().x() - screenArea().center().x()) <= 4,
             qPrintable(QStringLiteral("%1 %2").arg(panel->geometry().center().x()).arg(
                 screenArea().center().x())));
    panel->close();
    // Once the first entry is stored the image goes.
    Settings::shared().setBool(ShellSettings::firstStepsDone, true);
    // An empty name is the same state as step 5, but here the button itself has to disappear as
    // well.
    QCOMPARE(shown(), QString());
    QVERIFY(!image->isVisible());
}

void TestShellRoads::headerKeepsItsSegmentsWhole_data()
{
    // The size is set from outside, and an open dock takes part of it away from the header, so the
    // first row is the tightest.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dock");
    QTest::newRow("1024x700, dock open") << QSize(1024, 700) << true;
    QTest::newRow("1024x700") << QSize(1024, 700) << false;
    QTest::newRow("1600x1000, dock open") << QSize(1600, 1000) << true;
}

void TestShellRoads::headerKeepsItsSegmentsWhole()
{
    QFETCH(QSize, size);
    QFETCH(bool, dock);
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    // With an address the newsletter button stands in the header too.
    Settings::shared().setString(ShellSettings::webBaseURL, QStringLiteral("https://example.org"));
    start();
    m_window->resize(size);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (dock) {
        action(QStringLiteral("attachmentPanel"))->trigger();
        QVERIFY(m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"))->isVisible());
    }
    // Lets layout work that is still pending run. A window that grows a moment later would
    // otherwise pass the size check.
    QTest::qWait(50);
    // The window is not pushed past the screen it was sized for.
    QCOMPARE(m_window->size(), size);

    // The widgets have different types and parents. The segments are added one by one, because a
    // list of buttons is not a list of widgets.
    QList<QWidget *> header;
    for (QAbstractButton *segment : m_window->segments()->buttons())
        header.append(segment);
    header << m_window->guiController()->stepsButton() << m_window->guiController()->searchButton()
           << m_window->newsletterView() << m_window->clientChooser();
    for (QWidget *item : header) {
        QVERIFY(item->isVisible());
        // Used in failure messages only. The client chooser need not be a button, hence the cast
        // before asking for a text.
        const QString name = item->objectName() + QLatin1Char(' ') +
                             (qobject_cast<QAbstractButton *>(item)
                                  ? qobject_cast<QAbstractButton *>(item)->text()
                                  : QString());
        // A widget narrower than its size hint cuts off its label.
        QVERIFY2(item->width() >= item->sizeHint().width(), qPrintable(name));
        // Inside the entries' side and clear of each other.
        const QRect frame(item->mapTo(m_window.get(), QPoint()), item->size());
        QVERIFY2(m_window->rect().contains(frame), qPrintable(name));
        // Each widget is compared with each other one. Both frames are mapped to the main window
        // first, because positions inside different parents cannot be compared.
        for (QWidget *other : header) {
            const QRect otherFrame(other->mapTo(m_window.get(), QPoint()), other->size());
            QVERIFY2(other == item || !frame.intersects(otherFrame), qPrintable(name));
        }
    }
    // The left pane keeps its width; the entries take what the window gives beyond it.
    QCOMPARE(m_window->splitView()->widget(0)->width(), m_window->paneWidth());
    // The 10 pixels leave room for the splitter's handle between the two sides.
    QVERIFY(m_window->splitView()->widget(1)->x() <= m_window->paneWidth() + 10);

    // Every toolbar item is on the bar, none behind the overflow button; titles beside the
    // icons where there is room for them.
    QToolBar *toolbar = m_window->toolbarController()->toolbar();
    for (QAction *item : toolbar->actions()) {
        // Separators and spacers have no text and no button to measure.
        if (item->text().isEmpty())
            continue;
        QWidget *button = toolbar->widgetForAction(item);
        QVERIFY2(button && button->isVisible(), qPrintable(item->text()));
        // A button's geometry is given in the toolbar's coordinates, like rect(), so the two can
        // be compared directly.
        QVERIFY2(toolbar->rect().contains(button->geometry()), qPrintable(item->text()));
    }
    // Titles beside the icons are demanded at 1600 pixels. A narrower window may choose another
    // style, as long as titles remain.
    if (size.width() >= 1600)
        QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(toolbar->toolButtonStyle() != Qt::ToolButtonIconOnly);
}

void TestShellRoads::attachmentWindowsNameTheirPeriod()
{
    start();
    ListController *years = m_delegate->yearController();
    QVERIFY(years->add());
    // Goes through the model like an edit in the list and gives the year its number.
    years->setData(years->index(0, 0), 2024, Qt::EditRole);
    ListController *periods = m_delegate->listController();
    RecordPtr january = periods->add();
    january->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    RecordPtr february = periods->add();
    february->setValue(ThelistKey::title, Value::text(QStringLiteral("Februar")));
    // Selected before the window is opened, so that its first title has to name row 0.
    periods->setSelectionIndex(0);
    action(QStringLiteral("periodFilesButton"))->trigger();
    auto *window = m_window->findChild<QWidget *>(QStringLiteral("periodFilesWindow"));
    QVERIFY(window->isVisible());
    // The expected name is read from the list instead of assuming "Januar", so the check holds in
    // whatever order the list shows its periods.
    const QString first = periods->data(periods->index(0, 0), Qt::DisplayRole).toString();
    QCOMPARE(window->windowTitle(), QStringLiteral("Anhänge des Zeitraums „%1“").arg(first));
    // The action is not triggered again: the window that is already open has to follow the
    // selection.
    periods->setSelectionIndex(1);
    const QString second = periods->data(periods->index(1, 0), Qt::DisplayRole).toString();
    // If both rows had the same text, the title check below would pass even for a window that
    // never changed.
    QVERIFY(first != second);
    QCOMPARE(window->windowTitle(), QStringLiteral("Anhänge des Zeitraums „%1“").arg(second));
    action(QStringLiteral("yearFilesButton"))->trigger();
    auto *yearWindow = m_window->findChild<QWidget *>(QStringLiteral("yearFilesWindow"));
    const QString year = years->data(years->index(0, 0), Qt::DisplayRole).toString();
    // A year without a display text gives the title without quotation marks, not with an empty
    // pair.
    QCOMPARE(yearWindow->windowTitle(), year.isEmpty()
                                            ? QStringLiteral("Anhänge des Jahres")
                                            : QStringLiteral("Anhänge des Jahres „%1“").arg(year));
}

// Draws each icon at 24 by 24 instead of asking whether it is null, because an icon can carry a
// theme name and still have nothing to draw.
void TestShellRoads::toolbarItemsHaveIcons()
{
    start();
    // Wide enough for the titles beside the icons.
    m_window->resize(1600, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QToolBar *toolbar = m_window->findChild<QToolBar *>();
    QVERIFY(toolbar);
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Counted so that an empty toolbar, for which the loop checks nothing, cannot pass.
    int items = 0;
    for (QAction *item : toolbar->actions()) {
        if (item->text().isEmpty())
            continue;
        ++items;
        // The theme's icon or the bundled one: never nothing.
        QVERIFY2(!item->icon().pixmap(24, 24).isNull(), qPrintable(item->text()));
    }
    QVERIFY(items >= 8);
}

void TestShellRoads::toolbarKeepsItsLabelsWhenCustomized_data()
{
    // Confirming without a change is a case of its own: the toolbar must not lose its titles even
    // when nothing was edited.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("removeOne");
    QTest::newRow("1600x1000, OK unchanged") << QSize(1600, 1000) << false;
    QTest::newRow("1600x1000, one item removed") << QSize(1600, 1000) << true;
    QTest::newRow("1024x700, OK unchanged") << QSize(1024, 700) << false;
}

// "Symbolleiste anpassen …" confirmed with OK: the toolbar shows its titles as it did before,
// each button whole, not just its icons.
void TestShellRoads::toolbarKeepsItsLabelsWhenCustomized()
{
    QFETCH(QSize, size);
    QFETCH(bool, removeOne);
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    start();
    m_window->resize(size);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QToolBar *toolbar = m_window->toolbarController()->toolbar();
    // The style can still change after the window appears, so the test waits for titles before it
    // remembers the style.
    QTRY_VERIFY(toolbar->toolButtonStyle() != Qt::ToolButtonIconOnly);
    const Qt::ToolButtonStyle before = toolbar->toolButtonStyle();
    if (size.width() >= 1600)
        QCOMPARE(before, Qt::ToolButtonTextBesideIcon);

    // Set by the code that operates the dialog. If it is still false afterwards, the dialog was
    // never confirmed.
    bool answered = false;
    // Has to be scheduled before the action is triggered: the dialog is modal and trigger() does
    // not return until it is closed. The timer fires inside the dialog's own event loop and
    // operates it from there.
    QTimer::singleShot(0, this, [&answered, removeOne] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (removeOne) {
            auto *current = dialog->findChild<QListWidget *>(QStringLiteral("currentItems"));
            // A row has to be selected before "Entfernen" has something to remove.
            current->setCurrentRow(0);
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Entfernen"))
                    QTest::mouseClick(button, Qt::LeftButton);
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        answered = true;
    });
    action(QStringLiteral("customizeToolbar"))->trigger();
    QVERIFY(answered);

    // True if each item with a text has a visible button at least as wide as its size hint. An
    // item moved behind the overflow button fails, and so does one whose title is cut off.
    const auto labelsWhole = [toolbar] {
        for (QAction *item : toolbar->actions()) {
            if (item->text().isEmpty())
                continue;
            QWidget *button = toolbar->widgetForAction(item);
            if (!button || !button->isVisible() || button->width() < button->sizeHint().width())
                return false;
        }
        return true;
    };
    // Waits, because the toolbar may be laid out anew after the dialog closes. Style and widths
    // are both checked, since the right style with buttons too narrow would still cut the titles.
    QTRY_COMPARE(toolbar->toolButtonStyle(), before);
    QTRY_VERIFY(labelsWhole());
    // A resize afterwards still measures the toolbar as it is now.
    m_window->resize(size - QSize(0, 1));
    // Just the height changed, by one pixel: enough for a resize event, while the width and so the
    // expected style stay the same.
    QTRY_COMPARE(toolbar->toolButtonStyle(), before);
    QTRY_VERIFY(labelsWhole());
}

// Takes the place of QTEST_MAIN so that the screen can be described before the program's windows
// exist. With 1700 by 1100 the largest window, 1600 by 1000, has 100 pixels to spare in each
// direction.
int main(int argc, char *argv[])
{
    // One screen that holds the largest window these roads size, frame included. On the
    // platform's smaller default screen the program rightly fits such a window into the screen
    // once it has settled, and what a road checked depended on how fast the machine was.
    return execOnScreens<TestShellRoads>(
        argc, argv, R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1700, "height": 1100}]})");
}

#include "tst_shellroads.moc"
