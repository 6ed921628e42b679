/*
 * Drives the entry window through real controller actions, mouse clicks and key presses, and
 * checks the date and help drawers, the inspector on the right and the template pane on the left.
 * Each test builds a Fixture over in-memory records, puts settings or the selection in place, and
 * opens the window with the addItem or editItem action. It then compares what the panes show with
 * the records held by the fixture's period and with the settings. Several panes move by animation,
 * so those checks let the event loop run until the final width is reached.
 */
#include "app/controllertree.h"
#include "controls/matrackingviewsidebar.h"
#include "entries/addcontroller.h"
#include "entries/entrydrawers.h"
#include "entries/entrypanes.h"
#include "app/entrysettings.h"
#include "entries/entrywindow.h"
#include "entries/searchlist.h"
#include "entrytesthelpers.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The real controller and entry window over one client with a period holding one stored
// expense and a template "Bahnfahrt"; the first entry already stored.
struct Fixture
{
    // The body runs after all members exist, so the records are set on a tree that the controller
    // was already built on.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
        settings.setBool(EntrySettings::firstStepsDone, true);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        // Kept as a member so that tests can read the entries straight from the record, without
        // going through the window or the selection.
        period = std::make_shared<Thelist>();
        auto stored = std::make_shared<Item>();
        stored->setValue(ItemKey::title, Value::text(QStringLiteral("Miete")));
        stored->setValue(ItemKey::amount, Value::fromFloat(500));
        stored->setValue(ItemKey::kind, Value::fromInt(1));
        // With one stored entry, selection index 0 and items()->first() both mean "Miete". An
        // entry made by addItem is found with items()->last().
        period->setItems(makeList<Item>({stored}));
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        auto train = std::make_shared<Item>();
        train->setValue(ItemKey::title, Value::text(QStringLiteral("Bahnfahrt")));
        train->setValue(ItemKey::amount, Value::fromFloat(42.5f));
        train->setValue(ItemKey::kind, Value::fromInt(1));
        // The template hangs on the client, not on the period, so it never counts among the
        // period's entries.
        client->setItems(makeList<Item>({train}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        mainWindow.show();
    }

    EntryPanes *panes() { return controller.entryPanes(); }
    EntryWindow *window() { return controller.entryWindow(); }

    // The order of the members matters: the controller takes the settings, the tree and the main
    // window, so it is declared last, built last and destroyed first.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ScriptedAlerts alerts;
    QWidget mainWindow;
    AddController controller{tree, settings, &mainWindow};
};

// The ways into the window: New triggers addItem, Edit triggers editItem on the stored entry, and
// WarnedEdit does the same after marking the period so that a warning has to be answered first.
enum class Road { New, Edit, WarnedEdit };

} // namespace

// Lets Road travel through the test table's QVariant-based columns. The macro specialises a Qt
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Road)

class TestEntryPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row, with init-time state built anew by its own Fixture.
    void settingsOpenDrawers_data();
    void settingsOpenDrawers();
    void inspectorAcrossARestart();
    void inspectorWritesItsKeys();
    void inspectorTakesDigitsOnly_data();
    void inspectorTakesDigitsOnly();
    void leftPaneWithTheTemplates();
    void dateDrawer();

private:
    // The settings path derives from one temporary directory, which is deleted together with the
    // test object.
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

// The first four columns are input, the last two the expected state. The date drawer opens for
// Road::New with its setting on; the help drawer opens with its setting on unless the road is
// WarnedEdit. The pro view has no influence on either.
void TestEntryPanes::settingsOpenDrawers_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<bool>("dateSetting");
    QTest::addColumn<bool>("helpSetting");
    QTest::addColumn<bool>("proView");
    QTest::addColumn<bool>("dateOpen");
    QTest::addColumn<bool>("helpOpen");

    QTest::newRow("new, nothing set") << Road::New << false << false << false << false << false;
    QTest::newRow("new, date drawer") << Road::New << true << false << false << true << false;
    QTest::newRow("new, help drawer") << Road::New << false << true << true << false << true;
    QTest::newRow("new, both") << Road::New << true << true << false << true << true;
    // The date drawer comes with new entries only; the help not after the VAT-return warning.
    QTest::newRow("edit, both") << Road::Edit << true << true << true << false << true;
    QTest::newRow("edit, nothing set") << Road::Edit << false << false << false << false << false;
    QTest::newRow("warned edit, both") << Road::WarnedEdit << true << true << false << false << false;
}

void TestEntryPanes::settingsOpenDrawers()
{
    QFETCH(Road, road);
    QFETCH(bool, dateSetting);
    QFETCH(bool, helpSetting);
    QFETCH(bool, proView);
    QFETCH(bool, dateOpen);
    QFETCH(bool, helpOpen);

    Fixture f(conf());
    // The settings are written before the action is triggered, so they are in place when the
    // window opens.
    f.settings.setBool(EntryPanes::alwaysShowDateDrawerKey, dateSetting);
    f.settings.setBool(EntryPanes::alwaysShowHelpDrawerKey, helpSetting);
    f.settings.setBool(EntryPanes::alwaysShowProViewKey, proView);
    if (road == Road::New) {
        f.controller.action(QStringLiteral("addItem"))->trigger();
    } else {
        if (road == Road::WarnedEdit) {
            f.period->setValue(ThelistKey::taxBool, Value::fromBool(true));
            // The answer is scripted before the trigger, because the warning comes up while the
            // action runs.
            f.alerts.answer(QStringLiteral("Bearbeiten"));
        }
        f.tree.items()->setSelectionIndex(0);
        f.controller.action(QStringLiteral("editItem"))->trigger();
    }
    EntryWindow *window = f.window();
    EntryPanes *panes = f.panes();
    QVERIFY(window->isVisible());
    QCOMPARE(panes->dateDrawer()->isOpen(), dateOpen);
    QCOMPARE(panes->itemHelpDrawer()->isOpen(), helpOpen);
    // The buttons have to mirror the drawers even when a setting, not a click, opened them.
    QCOMPARE(panes->dateDrawerButton()->isChecked(), dateOpen);
    QCOMPARE(panes->itemHelpButton()->isChecked(), helpOpen);
    // The side view is shown at full strength only with the setting; otherwise dim.
    if (proView)
        QCOMPARE(panes->trackingView()->alphaValue(), 1.0);
    else
        QVERIFY(panes->trackingView()->alphaValue() <= 0.35 + 1e-6);
    // Both drawers go with the window, stored or cancelled.
    QTest::mouseClick(panes->itemHelpButton(), Qt::LeftButton);
    // The click toggles, so rows that began with the help drawer closed now have it open, and the
    // closing below is tried from both states.
    QVERIFY(panes->itemHelpDrawer()->isOpen() != helpOpen);
    if (road == Road::New) {
        // A new entry is cancelled and an edited one stored, which covers both ways out of the
        // window.
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    } else {
        QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    }
    QVERIFY(!window->isVisible());
    QVERIFY(!panes->dateDrawer()->isOpen());
    QVERIFY(!panes->itemHelpDrawer()->isOpen());
}

void TestEntryPanes::inspectorAcrossARestart()
{
    // Taken once and handed to all three fixtures, so that each later one reads what the earlier
    // one saved.
    const QString path = conf();
    {
        // The block destroys this fixture before the next one opens the same path, as a program
        // exit would.
        Fixture f(path);
        EntryPanes *panes = f.panes();
        QCOMPARE(f.window()->width(), 684);
        QVERIFY(panes->inspector()->isHidden());
        // On the open window the right edge moves out: not at once, and the fields keep
        // their width all the way.
        f.controller.action(QStringLiteral("addItem"))->trigger();
        // The animated path is wanted here, so the window has to be on screen before the button is
        // clicked.
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        QWidget *fields = f.window()->findChild<QWidget *>(QStringLiteral("itemSplitView"));
        QVERIFY(fields);
        const int fieldsWidth = fields->width();
        QList<int> widths;
        QTimer watch;
        // A failed QCOMPARE in here leaves only the lambda, but the test is still marked as
        // failed.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            widths.append(f.window()->width());
            QCOMPARE(fields->width(), fieldsWidth);
        });
        // The timer fires only while the event loop runs, so the samples are gathered during the
        // waiting checks below.
        watch.start(10);
        QTest::mouseClick(panes->inspectorButton(), Qt::LeftButton);
        // Still the old width right after the click, which shows that the window does not jump.
        // The setting is written by then, without waiting for the movement to end.
        QCOMPARE(f.window()->width(), 684);
        QVERIFY(f.settings.boolForKey(EntryPanes::itemInspectorVisibleKey));
        QTRY_COMPARE(f.window()->width(), 900);
        QTRY_VERIFY(panes->inspectorButton()->isChecked());
        QCOMPARE(panes->inspector()->width(), 900 - 684);
        QVERIFY(panes->inspector()->isVisible());
        watch.stop();
        // The window may pause but not shrink on its way: 684, 750, 750, 900 passes, while 684,
        // 750, 740 fails.
        QVERIFY(std::is_sorted(widths.begin(), widths.end()));
        f.window()->close();
    }
    {
        // The next run opens with it, and hides it again on the next toggle.
        Fixture f(path);
        EntryPanes *panes = f.panes();
        QCOMPARE(f.window()->width(), 900);
        QVERIFY(panes->inspectorButton()->isChecked());
        // This window was not opened, and here the width changes at once: 684 is expected without
        // any wait.
        panes->toggleInspector();
        QCOMPARE(f.window()->width(), 684);
        QVERIFY(!f.settings.boolForKey(EntryPanes::itemInspectorVisibleKey));
    }
    // A third run proves that the hidden state is remembered too, not just the visible one.
    Fixture f(path);
    QCOMPARE(f.window()->width(), 684);
    QVERIFY(!f.panes()->inspectorButton()->isChecked());
}

void TestEntryPanes::inspectorWritesItsKeys()
{
    Fixture f(conf());
    // Set before the window opens, so the inspector is there without a click and without an
    // animation.
    f.settings.setBool(EntryPanes::itemInspectorVisibleKey, true);
    f.tree.items()->setSelectionIndex(0);
    f.controller.action(QStringLiteral("editItem"))->trigger();
    QWidget *inspector = f.panes()->inspector();
    QVERIFY(inspector->isVisible());
    auto *comment = inspector->findChild<QPlainTextEdit *>(QStringLiteral("inspectorComment"));
    auto *own = inspector->findChild<QCheckBox *>(QStringLiteral("inspectorCustomDatevData"));
    auto *contra = inspector->findChild<QLineEdit *>(QStringLiteral("inspectorCustomDatevAccount"));
    auto *key = inspector->findChild<QLineEdit *>(QStringLiteral("inspectorCustomDatevKey"));
    // findChild returns null for an unknown object name, so all four are checked before use.
    QVERIFY(comment && own && contra && key);
    QTest::keyClicks(comment, QStringLiteral("Vertrag liegt bei"));
    // The click goes near the left edge, onto the box itself. The default is the widget's centre,
    // which may lie beyond the label, where a check box does not react.
    QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(6, own->height() / 2));
    QTest::keyClicks(contra, QStringLiteral("1200"));
    QTest::keyClicks(key, QStringLiteral("9"));
    QTest::mouseClick(f.window()->storeButton(), Qt::LeftButton);
    // Read from the period only after storing, so this checks the record and not the input fields.
    const ItemPtr entry = f.period->items()->first();
    QCOMPARE(entry->text(ItemKey::comment), QStringLiteral("Vertrag liegt bei"));
    // A truth value, as the DATEV export reads it, not a text.
    QCOMPARE(entry->value(ItemKey::customDatevData).kind(), Value::Kind::Bool);
    QVERIFY(entry->boolValue(ItemKey::customDatevData));
    QCOMPARE(entry->text(ItemKey::customDatevAccount), QStringLiteral("1200"));
    QCOMPARE(entry->text(ItemKey::customDatevKey), QStringLiteral("9"));
    // "DATEV …" asks for the DATEV page of the multi popover.
    QSignalSpy pages(&f.controller, &AddController::multiPopoverRequested);
    // Storing left the selection on the same entry, so the action can open it again without a new
    // selection.
    f.controller.action(QStringLiteral("editItem"))->trigger();
    QTest::mouseClick(f.panes()->datevButton(), Qt::LeftButton);
    // Exactly one request is expected, with the page number as its first argument.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().first().toInt(), EntryPanes::datevPage);
}

// The stored column holds the digits of the typed text, cut at nine for the contra account and at
// four for the key.
void TestEntryPanes::inspectorTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("contra account with a letter") << "inspectorCustomDatevAccount"
                                                  << "10A0"
                                                  << "100";
    QTest::newRow("contra account of letters and signs") << "inspectorCustomDatevAccount"
                                                         << "=1+1"
                                                         << "11";
    // The tenth digit is dropped at the end; the first nine stay as typed.
    QTest::newRow("contra account of ten digits") << "inspectorCustomDatevAccount"
                                                  << "1234567890"
                                                  << "123456789";
    QTest::newRow("key with a letter") << "inspectorCustomDatevKey"
                                       << "9a"
                                       << "9";
    // Nothing is left of this input, so the field and the stored text are both expected to be
    // empty.
    QTest::newRow("key of letters only") << "inspectorCustomDatevKey"
                                         << "ab"
                                         << "";
    QTest::newRow("key with a blank") << "inspectorCustomDatevKey"
                                      << "4 0"
                                      << "40";
    QTest::newRow("key of five digits") << "inspectorCustomDatevKey"
                                        << "12345"
                                        << "1234";
}

// "Gegenkonto:" and "BU-Schlüssel:" of the entry window take digits only, as DATEV does: what
// else is typed or pasted is not taken, and the stored entry holds the digits.
void TestEntryPanes::inspectorTakesDigitsOnly()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f(conf());
    f.settings.setBool(EntryPanes::itemInspectorVisibleKey, true);
    f.tree.items()->setSelectionIndex(0);
    f.controller.action(QStringLiteral("editItem"))->trigger();
    auto *edit = f.panes()->inspector()->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // Compared before storing, because the field itself has to refuse the characters as they are
    // typed.
    QCOMPARE(edit->text(), stored);
    // A paste is refused as a whole rather than filtered: after "10A0" the field holds "100" and
    // stays so, and the empty field of the "ab" row does not become "7".
    QGuiApplication::clipboard()->setText(QStringLiteral("7b"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), stored);
    QTest::mouseClick(f.window()->storeButton(), Qt::LeftButton);
    QVERIFY(!f.window()->isVisible());
    const ItemPtr entry = f.period->items()->first();
    // Translates the object name of the row's field into the record key that the field writes.
    const QString key = field == QLatin1String("inspectorCustomDatevKey")
                            ? ItemKey::customDatevKey
                            : ItemKey::customDatevAccount;
    QCOMPARE(entry->text(key), stored);
}

void TestEntryPanes::leftPaneWithTheTemplates()
{
    Fixture f(conf());
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.window();
    EntryPanes *panes = f.panes();
    QVERIFY(!panes->trackingView()->isVisible());
    QVERIFY(!panes->itemSplitViewAnimationButton()->isChecked());
    QTest::mouseClick(panes->itemSplitViewAnimationButton(), Qt::LeftButton);
    // The pane slides open; once it stands the search of the templates has the focus.
    QVERIFY(panes->paneWidth() < 215);
    // Waits for the animation to end. The button state and the focus are checked only after that.
    QTRY_COMPARE(panes->trackingView()->width(), 215);
    QCOMPARE(panes->paneWidth(), 215);
    QVERIFY(panes->trackingView()->isVisible());
    QVERIFY(panes->itemSplitViewAnimationButton()->isChecked());
    auto *search = panes->trackingView()->findChild<SearchList *>();
    QVERIFY(search);
    // Waited for as well, since the focus moves to the search field only once the pane stands.
    QTRY_COMPARE(window->focusWidget(), search->searchField());
    // The window keeps its width.
    QCOMPARE(window->width(), 684);
    // A double click fills the new entry from the template.
    QTableView *table = search->table();
    // visualRect gives viewport coordinates, which is why the clicks go to the viewport and not to
    // the table.
    const QPoint row = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row);
    // The new entry is already in the period's list while the window is open, so the template's
    // values can be read without storing.
    const ItemPtr entry = f.period->items()->last();
    QCOMPARE(entry->text(ItemKey::title), QStringLiteral("Bahnfahrt"));
    // The template's amount 42.5 appears with a decimal comma and two places.
    QCOMPARE(window->sumField()->text(), QStringLiteral("42,50"));
    QTest::mouseClick(panes->itemSplitViewAnimationButton(), Qt::LeftButton);
    // A closed pane keeps a width of 1, not 0, so visibility is checked separately.
    QTRY_COMPARE(panes->paneWidth(), 1);
    QVERIFY(!panes->trackingView()->isVisible());
    QVERIFY(!panes->itemSplitViewAnimationButton()->isChecked());
    QTRY_COMPARE(window->focusWidget(), window->accountField());
    // A second click while the pane moves turns it back from where it stands.
    QTest::mouseClick(panes->itemSplitViewAnimationButton(), Qt::LeftButton);
    // Waits until the opening has really begun; otherwise the next click would not meet a moving
    // pane.
    QTRY_VERIFY(panes->paneWidth() > 1);
    QTest::mouseClick(panes->itemSplitViewAnimationButton(), Qt::LeftButton);
    QTRY_COMPARE(panes->paneWidth(), 1);
    QVERIFY(!panes->trackingView()->isVisible());
    QVERIFY(!panes->itemSplitViewAnimationButton()->isChecked());
}

void TestEntryPanes::dateDrawer()
{
    Fixture f(conf());
    f.tree.items()->setSelectionIndex(0);
    f.controller.action(QStringLiteral("editItem"))->trigger();
    EntryPanes *panes = f.panes();
    // The button sits beside the date.
    QVERIFY(panes->dateDrawerButton()->isVisible());
    // An edited entry does not get this drawer from the setting, but the button still opens it.
    QTest::mouseClick(panes->dateDrawerButton(), Qt::LeftButton);
    QVERIFY(panes->dateDrawer()->isOpen());
    auto *calendar = panes->dateDrawer()->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    const ItemPtr entry = f.period->items()->first();
    // The calendar has to start on the entry's own date before any day is chosen.
    QCOMPARE(calendar->selectedDate(), entry->value(ItemKey::date).toDateTime().date());
    const QDate day(2026, 1, 15);
    calendar->setCurrentPage(2026, 1);
    QSignalSpy clicked(calendar, &QCalendarWidget::clicked);
    // The signal is emitted directly because the day cells are internal to QCalendarWidget. What
    // is tested is the reaction to a chosen day, not the mouse handling.
    Q_EMIT calendar->clicked(day);
    // The entry changes at once, before anything is stored. Converting to local time matters
    // because midnight local time can fall on the previous or next day in UTC.
    QCOMPARE(entry->value(ItemKey::date).toDateTime().toLocalTime().date(), day);
    QTest::mouseClick(panes->dateDrawerButton(), Qt::LeftButton);
    QVERIFY(!panes->dateDrawer()->isOpen());
}

// Supplies main() with an application object and runs the slots in order. The moc include after it
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEntryPanes)
#include "tst_entrypanes.moc"
