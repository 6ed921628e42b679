/*
 * Drives the entries table, the side lists, the search lists and the entry window as a user would,
 * with drops, clicks and keys, and checks the records behind them. Each test function builds a
 * Fixture, in which one client's data feeds a tree of list controllers that the table and the
 * AddController share. A change made through a widget is therefore read back from those
 * controllers or from the records. Announcements travel by signal or through the default
 * notification center, and settings go to a file of their own per function and row.
 */
#include "app/controllertree.h"
#include "app/storagepaths.h"
#include "controls/notificationtablecellview.h"
#include "entries/addcontroller.h"
#include "entries/arraycontrolleritem.h"
#include "entries/entriestable.h"
#include "app/entrysettings.h"
#include "entries/entrywindow.h"
#include "entries/listpanes.h"
#include "entries/rowdrag.h"
#include "entries/rowdragview.h"
#include "entries/searchlist.h"
#include "entrytesthelpers.h"
#include "model/account.h"
#include "model/group.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/notificationcenter.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <numeric>

namespace {

// Counts the events of one type a widget receives.
class EventCounter : public QObject
{
public:
    // The count belongs to the caller and must outlive the filter.
    EventCounter(QWidget *widget, QEvent::Type type, int *count)
        : m_type(type)
        , m_count(count)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // Returning false lets the event go on to the widget; the filter only watches.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

ItemPtr entry(const QString &title)
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(title));
    return item;
}

// The controller, the entries table and a main window over one client with a period of three
// entries and three accounts.
struct Fixture
{
    // All members, the controller included, exist before this body runs, so the controller is
    // built over a tree that is still empty and rates that are not yet written.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        period = std::make_shared<Thelist>();
        // The entries hang four levels deep: client, year, period, item. The tests keep the period
        // to read the entries without going through the tree.
        period->setItems(makeList<Item>({entry("A"), entry("B"), entry("C")}));
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        QList<AccountPtr> accounts;
        for (const char *number : {"1000", "2000", "3000"}) {
            auto account = std::make_shared<Account>();
            account->setValue(AccountKey::number, Value::text(QString::fromLatin1(number)));
            accounts.append(account);
        }
        client->setAccounts(makeList<Account>(accounts));
        // The client's own items are not the period's entries: they are what the templates list
        // shows, empty at first.
        client->setItems(makeList<Item>());
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // The main window is the table's parent and deletes it.
        table = new EntriesTable(tree, settings, &mainWindow);
        table->resize(600, 300);
        mainWindow.resize(700, 400);
    }

    // Reads the records in the order the list shows them, so moves and filters are reflected.
    QStringList column(ListController *controller, const QString &key) const
    {
        QStringList result;
        for (const RecordPtr &record : controller->arrangedObjects())
            result.append(record->text(key));
        return result;
    }

    // A drop at the middle of the row, with the modifiers held at the drop.
    static bool dropOnRow(QAbstractItemView *view, int row, const QMimeData *data,
                          Qt::KeyboardModifiers modifiers)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The drag enters first: it makes the view the target of the drop.
        QDragEnterEvent enter(rect.center(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              modifiers);
        // Only the drop's acceptance is returned; that of the enter event is not looked at.
        enter.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent drop(QPointF(rect.center()), Qt::CopyAction | Qt::MoveAction, data,
                        Qt::LeftButton, modifiers);
        // As the window system hands it over: not taken until a view takes it.
        drop.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    }

    // The order of the members matters. The controller refers to the tree, the settings and the
    // main window, so it comes last and is destroyed first; the table goes with the main window
    // while the tree still exists.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ScriptedAlerts alerts;
    QWidget mainWindow;
    EntriesTable *table = nullptr;
    AddController controller{tree, settings, &mainWindow};
};

} // namespace

class TestEntriesWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropModifiers_data();
    void dropModifiers();
    void fileDropBlinks();
    void addAccountStartsEditing();
    void templateFromEntry();
    void chooseFromSearchLists_data();
    void chooseFromSearchLists();
    void rateLabelsOnActivation();
    void welcome_data();
    void welcome();
    void overlay();
    void columnsKeepTheirText_data();
    void columnsKeepTheirText();

private:
    // The path is made from the running function and row, so settings written by one row do not
    // reach the next.
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

void TestEntriesWidgets::dropModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("order");

    // C dropped on the first row: moved above it, or a copy inserted there.
    QTest::newRow("none moves") << int(Qt::NoModifier) << QStringList{"C", "A", "B"};
    // The original C keeps its place at the end and the copy stands above A, which makes four
    // entries.
    QTest::newRow("Ctrl copies") << int(Qt::ControlModifier) << QStringList{"C", "A", "B", "C"};
    QTest::newRow("Alt copies") << int(Qt::AltModifier) << QStringList{"C", "A", "B", "C"};
}

void TestEntriesWidgets::dropModifiers()
{
    QFETCH(int, modifiers);
    QFETCH(QStringList, order);

    Fixture f(conf());
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
    ListController *items = f.tree.items();
    // Row 2 is C. The column does not matter, since whole rows are dragged.
    std::unique_ptr<QMimeData> data(items->mimeData({items->index(2, 1)}));
    QVERIFY(Fixture::dropOnRow(f.table, 0, data.get(), Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(f.column(items, ItemKey::title), order);
    // The moved or copied record is left selected.
    QCOMPARE(items->selectedObject()->text(ItemKey::title), QStringLiteral("C"));
    // Rows of another list are refused on release.
    auto *accounts = new QListView(&f.mainWindow);
    accounts->setGeometry(0, 310, 300, 200);
    accounts->show();
    // The list view needs both steps: the binder gives it the accounts, RowDragView the handling
    // of drops.
    Binder::attachView(accounts, f.tree.accounts());
    RowDragView::install(accounts);
    std::unique_ptr<QMimeData> foreign(
        f.tree.accounts()->mimeData({f.tree.accounts()->index(0, 0)}));
    // Account rows dropped on the entries: what counts is that the entries stay as they were, so
    // the returned value is not looked at.
    Fixture::dropOnRow(f.table, 1, foreign.get(), Qt::NoModifier);
    QCOMPARE(f.column(items, ItemKey::title), order);
    // A list view of its own rows moves or copies them the same way.
    QVERIFY(Fixture::dropOnRow(accounts, 2, foreign.get(), Qt::KeyboardModifiers(modifiers)));
    // Account 1000 is dropped on row 2, which holds 3000, and lands above it. Moved, it leaves the
    // top; copied, it stands in both places.
    QCOMPARE(f.column(f.tree.accounts(), AccountKey::number),
             modifiers ? QStringList({"1000", "2000", "1000", "3000"})
                       : QStringList({"2000", "1000", "3000"}));
}

void TestEntriesWidgets::fileDropBlinks()
{
    Fixture f(conf());
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
    QTemporaryDir source, documents;
    const QString file = source.filePath(QStringLiteral("Beleg.pdf"));
    QFile out(file);
    // Opening the file for writing creates it; an empty one is enough for the drop.
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();
    // Set before the drop, which reads it to decide where the document belongs.
    f.settings.setString(StoragePaths::docPathKey, documents.path());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QVERIFY(Fixture::dropOnRow(f.table, 1, &data, Qt::NoModifier));
    // The entry at the row dropped on, B, must point into the documents folder and not to the
    // place the file came from.
    QVERIFY(f.period->items()->at(1)->text(ItemKey::filePath).startsWith(documents.path()));
    const QModelIndex cell = f.tree.items()->index(1, 0);
    QVERIFY(f.table->isBlinking());
    // The first cell is blank right after the drop, so this has to be checked before any events
    // are processed.
    QVERIFY(f.table->rowView()->isFirstCellBlanked(cell));
    QTRY_VERIFY_WITH_TIMEOUT(!f.table->isBlinking(), 2000);
    // The blinking must end with the cell visible, not in a blank phase.
    QVERIFY(!f.table->rowView()->isFirstCellBlanked(cell));
}

void TestEntriesWidgets::addAccountStartsEditing()
{
    Fixture f(conf());
    AccountsPane pane(f.tree.accounts());
    pane.show();
    // The controller only announces the new record; whoever shows the list has to start the
    // editing, a part the test takes here.
    QObject::connect(&f.controller, &AddController::listRecordAdded, &pane,
                     [&pane](AddController::List list, const RecordPtr &record) {
                         // A failure here leaves only the lambda. The editing is then not started,
                         // and the search for the editor below fails as well.
                         QCOMPARE(list, AddController::List::Accounts);
                         pane.startEditing(record);
                     });
    f.controller.action(QStringLiteral("addAccount"))->trigger();
    QTableView *table = pane.table();
    QCOMPARE(f.tree.accounts()->selectedObject()->text(AccountKey::number),
             QStringLiteral("Nummer"));
    // An open cell editor is a child of the table's viewport.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The placeholder is selected as a whole, so that the first key typed replaces it.
    QCOMPARE(editor->selectedText(), QStringLiteral("Nummer"));
    // "−" asks first.
    f.alerts.answer(QStringLiteral("Löschen"));
    QTest::mouseClick(pane.removeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Konto löschen"));
    // Three accounts from the fixture, one added and one removed.
    QCOMPARE(f.tree.accounts()->count(), 3);
}

void TestEntriesWidgets::templateFromEntry()
{
    Fixture f(conf());
    // Entry B is the one the template is made from.
    f.tree.items()->setSelectionIndex(1);
    TemplatesPane pane(f.tree.templates(), f.tree.accounts(), f.tree.groups(), f.settings);
    pane.show();
    QObject::connect(
        &f.controller, &AddController::listRecordAdded, &pane,
        [&pane](AddController::List, const RecordPtr &record) { pane.startEditing(record); });
    f.controller.action(QStringLiteral("makeTemplateFromItem"))->trigger();
    auto *editor = pane.table()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), QStringLiteral("B"));
    // The client had no templates, so the new one stands alone.
    QCOMPARE(f.column(f.tree.templates(), ItemKey::title), QStringList{"B"});

    // Chosen in the search list for a new entry: the entry takes the template's keys.
    f.controller.action(QStringLiteral("addItem"))->trigger();
    bool closed = false;
    NotificationCenter::defaultCenter().addObserver(
        &f.mainWindow, CLOSEMULTIPOPOVERNF, nullptr,
        [&closed](const Notification &) { closed = true; });
    // This filter lets every record pass, so the list looks the same. It is set only so that its
    // removal after the choice can be seen.
    f.tree.templates()->setFilterPredicate([](const RecordPtr &) { return true; });
    f.tree.templates()->setSelectionIndex(0);
    f.controller.selectTemplateSearchSheet();
    QVERIFY(closed);
    // The last entry is the one just added. The original B is still at index 1, so the title can
    // only come from the template.
    QCOMPARE(f.period->items()->last()->text(ItemKey::title), QStringLiteral("B"));
    QVERIFY(!f.tree.templates()->filterPredicate());
    // The notification center outlives this function, while the observer refers to the local
    // `closed`.
    NotificationCenter::defaultCenter().removeObserver(&f.mainWindow);
}

void TestEntriesWidgets::chooseFromSearchLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("search");
    // The key is the entry's field that the choice must fill, and the value what it must then
    // hold.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("accountNumber");

    // Only the category is written; an account or a template brings the account's number.
    QTest::newRow("category") << int(AddController::List::Groups) << "reise" << ItemKey::group
                              << "Reisekosten" << "";
    // Part of a title in small letters is enough to find it.
    QTest::newRow("account") << int(AddController::List::Accounts) << "port" << ItemKey::account
                             << "Porto" << "3000";
    // The template names only the account "Porto"; its number 3000 has to be looked up among the
    // accounts.
    QTest::newRow("template") << int(AddController::List::Templates) << "bahn" << ItemKey::title
                              << "Bahnfahrt" << "3000";
}

void TestEntriesWidgets::chooseFromSearchLists()
{
    QFETCH(int, list);
    QFETCH(QString, search);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, accountNumber);

    Fixture f(conf());
    const ClientPtr client = f.clients->first();
    // The fixture gave the accounts numbers only. With these titles "Porto" becomes account 3000.
    for (const auto &[index, title] : {std::pair{0, "Miete"}, {1, "Bürobedarf"}, {2, "Porto"}})
        client->accounts()->at(index)->setValue(AccountKey::title,
                                                Value::text(QString::fromUtf8(title)));
    QList<GroupPtr> groups;
    for (const char *title : {"Raumkosten", "Reisekosten"}) {
        auto group = std::make_shared<Group>();
        group->setValue(GroupKey::title, Value::text(QString::fromUtf8(title)));
        groups.append(group);
    }
    // The client is already in the tree at this point, so the lists have to follow the exchange of
    // its groups and items.
    client->setGroups(makeList<Group>(groups));
    const ItemPtr train = entry(QStringLiteral("Bahnfahrt"));
    train->setValue(ItemKey::account, Value::text(QStringLiteral("Porto")));
    client->setItems(makeList<Item>({entry(QStringLiteral("Miete Büro")), train}));

    f.controller.action(QStringLiteral("addItem"))->trigger();
    // Kept to check after the choice that this entry was filled and is still selected.
    const RecordPtr opened = f.tree.items()->selectedObject();
    QVERIFY(opened);
    const auto which = AddController::List(list);
    ListController *controller = which == AddController::List::Accounts ? f.tree.accounts()
                                 : which == AddController::List::Groups ? f.tree.groups()
                                                                        : f.tree.templates();
    // The full count, taken before the search narrows the list.
    const qsizetype all = controller->count();
    auto *searchList = qobject_cast<SearchList *>(f.controller.makeSearchList(which));
    QVERIFY(searchList);
    // Deletes the search list at the end of the function, also when a check returns early.
    std::unique_ptr<QWidget> owner(searchList);
    searchList->show();
    QVERIFY(QTest::qWaitForWindowExposed(searchList));
    QTest::keyClicks(searchList->searchField(), search);
    QTableView *table = searchList->table();
    QCOMPARE(table->model()->rowCount(), 1);

    int closes = 0;
    NotificationCenter::defaultCenter().addObserver(
        searchList, CLOSEMULTIPOPOVERNF, nullptr, [&closes](const Notification &) { ++closes; });
    // Taken before the click, as the choice lifts the filter and the rows change.
    const QPoint row = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row);
    // A user's double click arrives as a click followed by a double click. The first already makes
    // the choice, so the second must not close the list again.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(closes, 1);
    QCOMPARE(opened->text(key), value);
    QCOMPARE(opened->text(ItemKey::accountNumber), accountNumber);
    // The entry stays the open one, and the list shows all its records again.
    QCOMPARE(f.tree.items()->selectedObject(), opened);
    QCOMPARE(controller->count(), all);
    // The observer refers to the local `closes` and must go before it does.
    NotificationCenter::defaultCenter().removeObserver(searchList);

    // A list narrowed and then closed without a choice is not left narrowed.
    QTest::keyClicks(searchList->searchField(), search);
    // The same search finds its one record again, so nothing of the first search text may have
    // remained in front of it.
    QCOMPARE(controller->count(), 1);
    // Hiding is all that happens when the list is closed without a choice; it has to lift the
    // filter by itself.
    searchList->hide();
    QCOMPARE(controller->count(), all);
}

void TestEntriesWidgets::rateLabelsOnActivation()
{
    Fixture f(conf());
    EntryWindow *window = f.controller.entryWindow();
    QCOMPARE(window->taxTagChooser()->itemText(0), QStringLiteral("19 %"));
    f.settings.setFloat(EntrySettings::rate2, 7.5f);
    f.settings.setFloat(EntrySettings::rate1, 20.0f);
    QEvent activate(QEvent::WindowActivate);
    // The new rates are only in the settings so far. Sending the event directly brings in the
    // refresh without relying on the window system to activate the window.
    QApplication::sendEvent(window, &activate);
    QCOMPARE(window->taxTagChooser()->itemText(0), QStringLiteral("20 %"));
    // Decimals appear only where the rate has any, and with a point: 7.5 beside a plain 20.
    QCOMPARE(window->taxTagChooser()->itemText(1), QStringLiteral("7.5 %"));
    // The third rate is not set in the fixture and has an empty label.
    QCOMPARE(window->taxTagChooser()->itemText(2), QString());
}

void TestEntriesWidgets::welcome_data()
{
    // The first three columns are settings, the last two say which signal must come. At most one
    // of them comes in each row.
    QTest::addColumn<bool>("alwaysShow");
    QTest::addColumn<bool>("importStart");
    QTest::addColumn<bool>("noStepsMenu");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("steps");

    QTest::newRow("ordinary start") << false << false << false << true << false;
    QTest::newRow("import start") << false << true << false << false << true;
    // Going by the results, a true value switches the sheet off, and the first steps menu takes
    // its place.
    QTest::newRow("sheet switched off") << true << false << false << false << true;
    // The same holds for the menu: with both settings true nothing is shown.
    QTest::newRow("steps switched off too") << true << false << true << false << false;
}

void TestEntriesWidgets::welcome()
{
    QFETCH(bool, alwaysShow);
    QFETCH(bool, importStart);
    QFETCH(bool, noStepsMenu);
    QFETCH(bool, sheet);
    QFETCH(bool, steps);

    Fixture f(conf());
    f.settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), alwaysShow);
    f.settings.setBool(QStringLiteral("isKolProAction"), importStart);
    f.settings.setBool(QStringLiteral("prefsAlwaysShowFirstStpesMenu"), noStepsMenu);
    // Starts as false, so that the true value after showWelcome() must come from that call.
    f.settings.setBool(QStringLiteral("allowWindow"), false);
    QSignalSpy sheets(&f.controller, &AddController::welcomeSheetRequested);
    QSignalSpy menus(&f.controller, &AddController::firstStepsMenuRequested);
    // Nothing is due before the start has finished and asks for it.
    QTest::qWait(600);
    QCOMPARE(sheets.size() + menus.size(), 0);
    f.controller.showWelcome();
    // Set at once by the call, whereas the signals may follow with a delay.
    QVERIFY(f.settings.boolForKey(QStringLiteral("allowWindow")));
    QTest::qWait(500);
    // A request must come exactly once, not merely at all.
    QCOMPARE(sheets.size(), sheet ? 1 : 0);
    QCOMPARE(menus.size(), steps ? 1 : 0);
}

void TestEntriesWidgets::overlay()
{
    Fixture f(conf());
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
    f.controller.setOverlay(nullptr, nullptr, f.table);
    const Qt::WindowFlags flags = f.mainWindow.windowFlags();
    // Kept to compare the pointer later: a window made anew would have another handle.
    QWindow *native = f.mainWindow.windowHandle();
    // The window under the overlay stays the one on screen: never hidden, never made anew (a
    // window manager would put a remapped window elsewhere).
    int hidden = 0;
    // Counts hide events because a window hidden and shown again in between would look unchanged
    // at the end.
    EventCounter counter(&f.mainWindow, QEvent::Hide, &hidden);
    f.controller.fadeNewViewIn();
    // Resizing is barred while the overlay is in place and allowed again once it has faded out.
    QVERIFY(!f.settings.boolForKey(QStringLiteral("isResizeAllowed")));
    QCOMPARE(f.mainWindow.windowFlags(), flags);
    f.controller.fadeNewViewOut();
    QVERIFY(f.settings.boolForKey(QStringLiteral("isResizeAllowed")));
    QCOMPARE(f.mainWindow.windowFlags(), flags);
    QCOMPARE(f.mainWindow.windowHandle(), native);
    QVERIFY(f.mainWindow.isVisible());
    QCOMPARE(hidden, 0);
}

void TestEntriesWidgets::columnsKeepTheirText_data()
{
    QTest::addColumn<int>("width");
    // As wide as the table is with the attachment panel open at 1600 and at 1024 pixels, and
    // without it; and narrower than any window makes it.
    QTest::newRow("beside the panel, wide screen") << 735;
    QTest::newRow("beside the panel, small screen") << 440;
    QTest::newRow("whole window") << 1100;
    QTest::newRow("narrowest") << 330;
}

// However wide the table, the date, the amount and the tax mark are whole and in view. The
// title takes the width to spare and, while there is room, is wide enough to read a title;
// where there is not, the title gives way first, then the category, the account and the receipt
// number, rather than push the amount out of view.
void TestEntriesWidgets::columnsKeepTheirText()
{
    QFETCH(int, width);
    Fixture f(conf());
    f.mainWindow.resize(1500, 400);
    // At 1400 pixels there is room for every column, so the sizes read below are the ones the
    // columns want. The test then narrows the table and compares with them.
    f.table->resize(1400, 300);
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
    QHeaderView *header = f.table->horizontalHeader();
    QHash<QString, int> column;
    QList<int> wanted;
    for (int section = 0; section < header->count(); ++section) {
        column.insert(f.table->model()->headerData(section, Qt::Horizontal).toString(), section);
        wanted.append(header->sectionSize(section));
    }
    const int title = column.value(QStringLiteral("Bezeichnung"), -1);
    // A heading that is not found gives -1, which fails here.
    QVERIFY(title > 0);
    // The title has taken all the spare width at 1400, so its size there says nothing; what it
    // wants is its minimum.
    wanted[title] = EntriesTable::titleMinimum;

    f.table->resize(width, 300);
    // Lets pending events run, in case the columns are fitted only after the resize.
    QTest::qWait(10);
    // The columns have to fit the viewport, which can be narrower than the table.
    const int viewport = f.table->viewport()->width();
    const QFontMetrics metrics(header->font());
    int total = 0;
    for (int section = 0; section < header->count(); ++section)
        total += header->sectionSize(section);
    for (const char *name : {"Datum", "Brutto", "USt."}) {
        const int section = column.value(QString::fromUtf8(name), -1);
        QVERIFY2(section > 0, name);
        // These three never give way: their width must be the same as at 1400 pixels.
        QCOMPARE(header->sectionSize(section), wanted.at(section));
        // The 8 pixels leave some space around the heading's text.
        QVERIFY2(header->sectionSize(section) >=
                     metrics.horizontalAdvance(QString::fromUtf8(name)) + 8,
                 name);
        // Both edges of the column lie inside the viewport, so nothing has to be scrolled to read
        // it.
        QVERIFY2(header->sectionViewportPosition(section) >= 0 &&
                     header->sectionViewportPosition(section) + header->sectionSize(section) <=
                         viewport,
                 name);
    }
    QCOMPARE(f.table->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(total, viewport); // no gap, nothing beyond
    if (viewport >= std::accumulate(wanted.cbegin(), wanted.cend(), 0)) {
        // Room for all: every heading whole, the title at least as wide as it should be.
        for (int section = 1; section < header->count(); ++section) {
            const QString heading =
                f.table->model()->headerData(section, Qt::Horizontal).toString();
            // Section 0 is left out of this check; the loop starts at 1.
            QVERIFY2(header->sectionSize(section) >= metrics.horizontalAdvance(heading) + 8,
                     qPrintable(heading));
        }
        QVERIFY(header->sectionSize(title) >= EntriesTable::titleMinimum);
        // Guards the rows themselves: at 440 and 330 the columns must be too wide for the table,
        // or the order of giving way below would never be tested.
        QVERIFY(width > 440);
        return;
    }
    // A column gives way only once each before it is down to its least width.
    const QStringList order = {"Bezeichnung", "Kategorie", "Konto", "Beleg"};
    for (int i = 0; i < order.size(); ++i) {
        const int section = column.value(order.at(i));
        // A column that kept its wanted width says nothing about the order.
        if (header->sectionSize(section) >= wanted.at(section))
            continue;
        // Once a column has shrunk, each one before it in the order must be down to the floor. If
        // "Konto" is narrower than wanted, both "Bezeichnung" and "Kategorie" are checked.
        for (int before = 0; before < i; ++before) {
            QVERIFY2(header->sectionSize(column.value(order.at(before))) <=
                         f.table->givingWayFloor(),
                     qPrintable(order.at(before) + QStringLiteral(" before ") + order.at(i)));
        }
    }
    // There was not room for all, so the title, first in the order, must have lost some of its
    // width.
    QVERIFY(header->sectionSize(title) < EntriesTable::titleMinimum);
}

QTEST_MAIN(TestEntriesWidgets)
#include "tst_entrieswidgets.moc"
