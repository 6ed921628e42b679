/*
 * Edits a bookkeeping template in its table and checks what reaches the record, then applies that
 * template to a new entry and checks the stored result. The Fixture builds a client with accounts,
 * categories, rates and one template, shows the pane and keeps the template record at hand. Tests
 * open a cell's editor with edit(), change it and close it with commit(), after which the record
 * can be read. Another test measures the columns at a wide and a narrow pane size.
 */
#include "app/controllertree.h"
#include "entries/addcontroller.h"
#include "app/entrysettings.h"
#include "entries/entrywindow.h"
#include "entries/listpanes.h"
#include "entrytesthelpers.h"
#include "model/account.h"
#include "model/group.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One client with two accounts, two categories and one template, its pane shown.
struct Fixture
{
    // The pane and the add controller are members and exist before this body runs, so they have to
    // pick up the rates and the client that are set here.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        period = std::make_shared<Thelist>();
        // Starts empty, so the last item after storing is the entry the test created.
        period->setItems(makeList<Item>());
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        QList<AccountPtr> accounts;
        for (const auto &[number, title] : {std::pair{"4930", "Bürobedarf"}, {"8400", "Erlöse"}}) {
            auto account = std::make_shared<Account>();
            account->setValue(AccountKey::number, Value::text(QString::fromUtf8(number)));
            account->setValue(AccountKey::title, Value::text(QString::fromUtf8(title)));
            // The account's kind preset wins over a template's; the revenues' is income.
            account->setValue(AccountKey::itemKind, Value::fromInt(accounts.isEmpty() ? 1 : 2));
            // Appended after the kind is set: the list being empty is what gives the first account
            // kind 1 and the second kind 2.
            accounts.append(account);
        }
        client->setAccounts(makeList<Account>(accounts));
        QList<GroupPtr> groups;
        for (const char *title : {"Büro", "Reisen"}) {
            auto group = std::make_shared<Group>();
            group->setValue(GroupKey::title, Value::text(QString::fromUtf8(title)));
            groups.append(group);
        }
        client->setGroups(makeList<Group>(groups));
        // Kept as a member so the tests can read the record itself and not just what the table
        // displays.
        templ = std::make_shared<Item>();
        templ->setValue(ItemKey::title, Value::text(QStringLiteral("Papier")));
        client->setItems(makeList<Item>({templ}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // The pane has to be laid out and visible, because edit() clicks at real cell positions.
        pane.resize(1000, 300);
        pane.show();
    }

    // Looks the position up by key, so the tests do not depend on the column order; -1 means there
    // is no such column.
    int column(const QString &key) const
    {
        const QList<ListController::Column> columns = tree.templates()->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).key == key)
                return i;
        return -1;
    }
    // Opens the editor of the template's cell under `key`, as a double click does.
    QWidget *edit(const QString &key)
    {
        // The cell must lie in view, since the clicks go to its centre.
        QTableView *table = pane.table();
        const QModelIndex cell = tree.templates()->index(0, column(key));
        // visualRect() is in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the table.
        const QPoint centre = table->visualRect(cell).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        // An editor not registered as the cell's index widget is found through the focus. The
        // result may be null or of another type, so callers check their cast before using it.
        return table->indexWidget(cell) ? table->indexWidget(cell) : table->viewport()->focusWidget();
    }
    // Leaves the open editor with Return: the view commits the edit once back in its loop.
    void commit(QWidget *editor)
    {
        // The view may delete the editor once the edit is committed; the guarded pointer then
        // becomes null instead of dangling.
        const QPointer<QWidget> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Either a deleted or a hidden editor ends the wait. A timeout records the failure but
        // returns from this helper alone, not from the calling test.
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // The order of declaration is the order of construction: the tree takes the settings, the pane
    // and the controller take both, and the controller also needs the main window's address.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ItemPtr templ;
    ScriptedAlerts alerts;
    TemplatesPane pane{tree.templates(), tree.accounts(), tree.groups(), settings};
    QWidget mainWindow;
    AddController controller{tree, settings, &mainWindow};
};

} // namespace

class TestTemplatesPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amount_data();
    void amount();
    void editedThenApplied();
    void namesShownWhole_data();
    void namesShownWhole();

private:
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

// "start" is the sum before the edit, "shown" the text the editor opens with, "stored" the sum
// expected afterwards.
void TestTemplatesPane::amount_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("beep");

    // In German notation the point groups thousands and the comma starts the decimals, so
    // "1.234,56" is 1234.56.
    QTest::newRow("German number") << 7.0 << "7,00" << "1.234,56" << 1234.56 << false;
    QTest::newRow("decimal comma") << 7.0 << "7,00" << "19,9" << 19.9 << false;
    // Text that is not a number leaves the old sum of 7 in place.
    QTest::newRow("no number") << 7.0 << "7,00" << "zwölf" << 7.0 << true;
    // Left as shown in cents: the stored sum keeps its finer digits.
    QTest::newRow("unchanged") << 59.500003814697266 << "59,50" << "59,50" << 59.500003814697266
                               << false;
}

void TestTemplatesPane::amount()
{
    QFETCH(double, start);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(double, stored);

    Fixture f(conf());
    f.templ->setValue(ItemKey::amount, Value::fromFloat(float(start)));
    auto *editor = qobject_cast<QLineEdit *>(f.edit(ItemKey::amount));
    QVERIFY(editor);
    QCOMPARE(editor->text(), shown);
    // insert() replaces the selected text; without a selection the new digits would be added to
    // the old ones.
    editor->selectAll();
    // Typed over, as the user does (the text as a whole: the keyboard has no "ö" key here).
    editor->insert(typed);
    f.commit(editor);
    // QCOMPARE accepts floats that are nearly equal: 59.5 would pass for 59.5000038, and the
    // "unchanged" case would prove nothing. Comparing bits() shows the finer digits are kept.
    QCOMPARE(bits(f.templ->floatValue(ItemKey::amount)), bits(float(stored)));
    // The edit must leave a float in the record, not the typed text or another number type.
    QCOMPARE(f.templ->value(ItemKey::amount).kind(), Value::Kind::Float);
}

void TestTemplatesPane::editedThenApplied()
{
    Fixture f(conf());
    // Kind, account and category from their lists; VAT ticked; tag from the rates.
    auto *kind = qobject_cast<QComboBox *>(f.edit(ItemKey::kind));
    QVERIFY(kind);
    // findText() gives -1 for a missing label, which would clear the choice, so the labels have to
    // match exactly.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Einnahme")));
    f.commit(kind);
    auto *account = qobject_cast<QComboBox *>(f.edit(ItemKey::account));
    QVERIFY(account);
    // The list shows number and title as one label, while the record keeps them in two fields;
    // both are checked further down.
    account->setCurrentIndex(account->findText(QStringLiteral("8400 – Erlöse")));
    f.commit(account);
    auto *group = qobject_cast<QComboBox *>(f.edit(ItemKey::group));
    QVERIFY(group);
    group->setCurrentIndex(group->findText(QStringLiteral("Reisen")));
    f.commit(group);
    QTableView *table = f.pane.table();
    const QModelIndex vat = f.tree.templates()->index(0, f.column(ItemKey::taxBool));
    // The tick is set through the model, as a check box cell has no editor to open.
    QVERIFY(f.tree.templates()->setData(vat, Qt::Checked, Qt::CheckStateRole));
    auto *tag = qobject_cast<QComboBox *>(f.edit(ItemKey::taxTag));
    QVERIFY(tag);
    // The second choice carries the second rate from the settings, set to 7 in the fixture.
    QCOMPARE(tag->itemText(1), QStringLiteral("7 %"));
    tag->setCurrentIndex(1);
    f.commit(tag);
    auto *amount = qobject_cast<QLineEdit *>(f.edit(ItemKey::amount));
    QVERIFY(amount);
    QTest::keyClicks(amount, QStringLiteral("107,00"));
    f.commit(amount);
    QCOMPARE(f.templ->integerValue(ItemKey::kind), 2);
    QCOMPARE(f.templ->text(ItemKey::account), QStringLiteral("Erlöse"));
    QCOMPARE(f.templ->text(ItemKey::accountNumber), QStringLiteral("8400"));
    QCOMPARE(f.templ->text(ItemKey::group), QStringLiteral("Reisen"));
    QVERIFY(f.templ->boolValue(ItemKey::taxBool));
    // Position 1 in the list is stored as tag 2, so the stored value is not the list index.
    QCOMPARE(f.templ->integerValue(ItemKey::taxTag), 2);
    // The table shows what was chosen.
    QCOMPARE(f.tree.templates()->index(0, f.column(ItemKey::kind)).data().toString(),
             QStringLiteral("Einnahme"));
    QCOMPARE(f.tree.templates()->index(0, f.column(ItemKey::amount)).data().toString(),
             QStringLiteral("107,00"));
    Q_UNUSED(table);

    // Applied to a new entry: its kind, account, category, VAT and sum, stored as income.
    f.controller.action(QStringLiteral("addItem"))->trigger();
    // selectTemplateSearchSheet() takes no argument and works from the list's selection, so the
    // row is selected first, while the new entry is open.
    f.tree.templates()->setSelectionIndex(0);
    f.controller.selectTemplateSearchSheet();
    QTest::mouseClick(f.controller.entryWindow()->storeButton(), Qt::LeftButton);
    // No alert means the entry was stored without an objection.
    QCOMPARE(f.alerts.count(), 0);
    const ItemPtr entry = f.period->items()->last();
    QCOMPARE(entry->text(ItemKey::title), QStringLiteral("Papier"));
    QCOMPARE(entry->integerValue(ItemKey::kind), 2);
    QCOMPARE(entry->text(ItemKey::group), QStringLiteral("Reisen"));
    QCOMPARE(entry->text(ItemKey::accountNumber), QStringLiteral("8400"));
    // The sum includes the tax: at 7 % the 107 splits into 100 net and 7 tax, which the next check
    // expects.
    QCOMPARE(bits(entry->floatValue(ItemKey::finalAmountWith)), bits(107));
    QCOMPARE(bits(entry->floatValue(ItemKey::taxFeePay)), bits(7));
}

void TestTemplatesPane::namesShownWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide pane") << 1000;
    QTest::newRow("narrow pane") << 420;
}

// The template's name stands whole in its column however narrow the pane: the table scrolls
// instead. The pane asks for the width of all its columns.
void TestTemplatesPane::namesShownWhole()
{
    QFETCH(int, width);
    Fixture f(conf());
    const QString name = QStringLiteral("Fachbuch Buchhaltung und Steuern");
    f.tree.templates()->setValue(f.templ, ItemKey::title, Value::text(name));
    f.pane.resize(width, 300);
    // Widths are measured once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    QTableView *table = f.pane.table();
    QHeaderView *header = table->horizontalHeader();
    const int title = f.column(ItemKey::title);
    QCOMPARE(table->model()->headerData(title, Qt::Horizontal).toString(), QStringLiteral("Vorlage"));
    // Retried, because the column may get its final width in a later pass of the event loop; a
    // failure prints the width reached.
    QTRY_VERIFY2(header->sectionSize(title) >= table->fontMetrics().horizontalAdvance(name) + 6,
                 qPrintable(QString::number(header->sectionSize(title))));
    // At the size it asks for, every column is in view.
    f.pane.resize(f.pane.sizeHint());
    // A scroll range of 0 means nothing lies outside the view.
    QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
}

// The pane and its editors are widgets, so the full application object is needed.
QTEST_MAIN(TestTemplatesPane)
#include "tst_templatespane.moc"
