/*
 * Drags rows of the account, category and template lists through RowDrag and checks what a drop or
 * a removal leaves behind. A Fixture fills a controller tree with one client and attaches the
 * drags; a test takes mime data from a drag, hands it back to drop() and compares the order of
 * titles, the selection or the client's own list. A move reorders the records in place, a copy
 * adds new ones, and damaged or unrelated data must change nothing. Test functions build their own
 * Fixture, so no list state passes from one data row to the next, while the temporary directory
 * for the settings is shared.
 */
#include "app/controllertree.h"
#include "entries/rowdrag.h"
#include "entrytesthelpers.h"
#include "model/account.h"
#include "model/group.h"
#include "model/item.h"
#include "model/model.h"
#include "model/recordkeys.h"
#include "platform/keyedarchive.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// One client with five accounts A to E and two categories.
struct Fixture
{
    // The order matters: the client is complete before it enters the tree, and the drags come last
    // because they work on the tree's list controllers. Handing over the client list is enough to
    // fill the account and category lists that the tests read.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        client = std::make_shared<Client>();
        QList<AccountPtr> accounts;
        for (const char *title : {"A", "B", "C", "D", "E"}) {
            auto account = std::make_shared<Account>();
            account->setValue(AccountKey::title, Value::text(QString::fromLatin1(title)));
            account->setValue(AccountKey::number, Value::text(QString()));
            accounts.append(account);
        }
        client->setAccounts(makeList<Account>(accounts));
        auto group = std::make_shared<Group>();
        client->setGroups(makeList<Group>({group, std::make_shared<Group>()}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // In content order: the accounts sort by their (empty) numbers otherwise.
        tree.accounts()->setSortDescriptors({});
        // Held by unique_ptr, so a test can end a drag early by resetting the pointer.
        accountDrag.reset(ListDrags::accounts(*tree.accounts(), nullptr));
        groupDrag.reset(ListDrags::groups(*tree.groups(), nullptr));
    }

    // Joins the titles in the order the list shows them, so a whole arrangement compares with one
    // literal such as "BCADE".
    QString titles() const
    {
        QString result;
        for (const RecordPtr &account : tree.accounts()->arrangedObjects())
            result += account->text(AccountKey::title);
        return result;
    }
    // The caller owns the result; mimeData() hands out a raw pointer.
    std::unique_ptr<QMimeData> dragAccounts(const ListController::IndexSet &rows) const
    {
        return std::unique_ptr<QMimeData>(accountDrag->mimeData(rows));
    }

    // Members are built from top to bottom and destroyed in reverse: the tree needs the settings,
    // and the drags go before the tree whose controllers they refer to.
    Settings settings;
    ControllerTree tree;
    ClientPtr client;
    RecordList<Client> clients;
    std::unique_ptr<RowDrag> accountDrag;
    std::unique_ptr<RowDrag> groupDrag;
    ScriptedAlerts alerts;
};

} // namespace

class TestRowDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void move_data();
    void move();
    void copyMakesNewRecords();
    void modelHandsDropsToTheDrag();
    void refused_data();
    void refused();
    void otherListsRowsAreRefused();
    void remove_data();
    void remove();

private:
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

// "row" is the gap the view reports, counted before the dragged rows leave their places; "order"
// and "selected" describe the list after the drop.
void TestRowDrag::move_data()
{
    QTest::addColumn<ListController::IndexSet>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("order");
    QTest::addColumn<ListController::IndexSet>("selected");

    // Gap 3 lies between C and D. Once A leaves row 0 the gap moves up by one, so A lands at row
    // 2, and that is the selection expected.
    QTest::newRow("first above fourth")
        << ListController::IndexSet{0} << 3 << "BCADE" << ListController::IndexSet{2};
    // Rows that were apart end up side by side and keep their relative order: B, then D.
    QTest::newRow("two to the top")
        << ListController::IndexSet{1, 3} << 0 << "BDACE" << ListController::IndexSet{0, 1};
    // Below the last row: the view names no row.
    QTest::newRow("last below the last")
        << ListController::IndexSet{4} << -1 << "ABCDE" << ListController::IndexSet{4};
    // Gaps 2 and 3 both touch row 2, so the next two cases leave the order as it is.
    QTest::newRow("just above itself")
        << ListController::IndexSet{2} << 2 << "ABCDE" << ListController::IndexSet{2};
    QTest::newRow("just below itself")
        << ListController::IndexSet{2} << 3 << "ABCDE" << ListController::IndexSet{2};
    QTest::newRow("first below the last")
        << ListController::IndexSet{0} << -1 << "BCDEA" << ListController::IndexSet{4};
}

void TestRowDrag::move()
{
    QFETCH(ListController::IndexSet, rows);
    QFETCH(int, row);
    QFETCH(QString, order);
    QFETCH(ListController::IndexSet, selected);

    Fixture f(conf());
    const auto data = f.dragAccounts(rows);
    // True is expected even where the order stays the same: a drop that changes nothing still
    // counts as accepted.
    QVERIFY(f.accountDrag->drop(data.get(), Qt::MoveAction, row, QModelIndex()));
    QCOMPARE(f.titles(), order);
    QCOMPARE(f.tree.accounts()->selectionIndexes(), selected);
    // The client's own list follows the rows.
    QString content;
    for (const AccountPtr &account : *f.client->accounts())
        content += account->text(AccountKey::title);
    QCOMPARE(content, order);
}

void TestRowDrag::copyMakesNewRecords()
{
    Fixture f(conf());
    // Kept as a pointer because the row number goes stale: the copy is inserted above, which
    // pushes this record from row 4 to row 5.
    const RecordPtr dragged = f.tree.accounts()->arrangedObjects().at(4);
    const auto data = f.dragAccounts({4});
    // Dropped on the second row (as the view names a drop on a row): the copy lands above it.
    QVERIFY(f.accountDrag->drop(data.get(), Qt::CopyAction, -1, f.tree.accounts()->index(1, 0)));
    QCOMPARE(f.titles(), QStringLiteral("AEBCDE"));
    const RecordPtr copy = f.tree.accounts()->arrangedObjects().at(1);
    // Compares the pointers, not the contents: the copy has the same title but must be a separate
    // record.
    QVERIFY(copy != dragged);
    QCOMPARE(copy->text(AccountKey::title), QStringLiteral("E"));
    QCOMPARE(f.tree.accounts()->selectionIndexes(), ListController::IndexSet{1});
    // A change of the copy leaves the original alone.
    copy->setValue(AccountKey::title, Value::text(QStringLiteral("F")));
    QCOMPARE(dragged->text(AccountKey::title), QStringLiteral("E"));
}

// Repeats a move through the item model's own functions, the way a view calls them, instead of
// calling the drag directly.
void TestRowDrag::modelHandsDropsToTheDrag()
{
    Fixture f(conf());
    ListController *accounts = f.tree.accounts();
    QVERIFY(accounts->mimeTypes().contains(RowDrag::copiedRowsType(QStringLiteral("account"))));
    QVERIFY(accounts->flags(accounts->index(0, 0)) & Qt::ItemIsDragEnabled);
    // Both cells of a row: one row dragged.
    std::unique_ptr<QMimeData> data(
        accounts->mimeData({accounts->index(3, 0), accounts->index(3, 1)}));
    QVERIFY(data);
    // Row 0 with an invalid parent is the gap above the first row, so D moves to the front.
    QVERIFY(accounts->canDropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QVERIFY(accounts->dropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QCOMPARE(f.titles(), QStringLiteral("DABCE"));
    // Without a drag the list takes no drops.
    f.accountDrag.reset();
    // The same mime data was accepted a moment ago, so the refusal comes from the missing drag and
    // not from the data.
    QVERIFY(!accounts->dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    QVERIFY(!(accounts->flags(accounts->index(0, 0)) & Qt::ItemIsDragEnabled));
}

// The action decides which part of the data is read: a copy needs the archived records, a move the
// row numbers. That is why "garbage" appears once for each.
void TestRowDrag::refused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("action");

    QTest::newRow("no origin") << "origin" << int(Qt::CopyAction);
    QTest::newRow("foreign origin") << "foreign" << int(Qt::CopyAction);
    QTest::newRow("garbage records") << "garbage" << int(Qt::CopyAction);
    QTest::newRow("records of another class") << "class" << int(Qt::CopyAction);
    QTest::newRow("garbage rows") << "garbage" << int(Qt::MoveAction);
    QTest::newRow("rows out of range") << "range" << int(Qt::MoveAction);
    QTest::newRow("rows not ascending") << "order" << int(Qt::MoveAction);
    QTest::newRow("rows of another process") << "foreign" << int(Qt::MoveAction);
}

void TestRowDrag::refused()
{
    QFETCH(QString, damage);
    QFETCH(int, action);

    Fixture f(conf());
    // Starts from a good drag of row 1 and spoils one aspect, so the refusal can be traced to that
    // aspect.
    auto data = f.dragAccounts({1});
    const QString copied = RowDrag::copiedRowsType(QStringLiteral("account"));
    const QString moved = RowDrag::movedRowsType(QStringLiteral("account"));
    // Archives plain row numbers, which allows lists that a real selection could not produce.
    const auto rows = [](const QList<qint64> &numbers) {
        ArchiveNode::Array elements;
        for (qint64 n : numbers)
            elements.append(ArchiveNode::fromValue(Value::fromInteger(n)));
        return KeyedArchive::archive(ArchiveNode::fromArray(elements));
    };
    if (damage == QLatin1String("origin")) {
        data->removeFormat(RowDrag::originType);
    } else if (damage == QLatin1String("foreign")) {
        // Refused for copies as well as moves, unlike data from a second drag in this same
        // program, which is still copied.
        data->setData(RowDrag::originType, QByteArrayLiteral("0123456789abcdef:1"));
    } else if (damage == QLatin1String("garbage")) {
        // Begins like a binary property list, so looking at the header alone would let it through.
        data->setData(copied, QByteArrayLiteral("bplist00garbage"));
        // The literal macro keeps the full length, so the leading zero byte does not cut the data
        // short.
        data->setData(moved, QByteArrayLiteral("\x00\x01 not an archive"));
    } else if (damage == QLatin1String("class")) {
        // A well-formed archive under the account type that holds a category: decoding succeeds,
        // and the class of the record has to be checked.
        data->setData(copied, KeyedArchive::archive(ArchiveNode::fromObjects(
                                  QList<RecordPtr>{std::make_shared<Group>()})));
    } else if (damage == QLatin1String("range")) {
        // Five accounts have rows 0 to 4, so 7 points past the end.
        data->setData(moved, rows({7}));
    } else if (damage == QLatin1String("order")) {
        // Both rows exist; their descending order is the sole defect.
        data->setData(moved, rows({3, 1}));
    }
    // A successful move of row 1 to gap 0 would give "BACDE", and a copy would make six accounts,
    // so the checks below catch either one.
    QVERIFY(!f.accountDrag->drop(data.get(), Qt::DropAction(action), 0, QModelIndex()));
    QCOMPARE(f.titles(), QStringLiteral("ABCDE"));
    QCOMPARE(f.client->accounts()->size(), 5);
}

void TestRowDrag::otherListsRowsAreRefused()
{
    Fixture f(conf());
    std::unique_ptr<QMimeData> data(f.groupDrag->mimeData({0}));
    QVERIFY(!f.accountDrag->canDrop(data.get(), Qt::CopyAction, 0, QModelIndex()));
    // drop() has to refuse by itself and may not rely on canDrop() having been asked first.
    QVERIFY(!f.accountDrag->drop(data.get(), Qt::CopyAction, 0, QModelIndex()));
    QVERIFY(!f.accountDrag->drop(data.get(), Qt::MoveAction, 0, QModelIndex()));
    QCOMPARE(f.titles(), QStringLiteral("ABCDE"));
    // A second drag of the same list is not this one: its rows are copied, not moved.
    RowDrag other(*f.tree.accounts(), QStringLiteral("account"));
    std::unique_ptr<QMimeData> own(other.mimeData({0}));
    // Although a move is requested, A stays at row 0 and its copy lands in gap 3, giving six rows.
    QVERIFY(f.accountDrag->drop(own.get(), Qt::MoveAction, 3, QModelIndex()));
    QCOMPARE(f.titles(), QStringLiteral("ABCADE"));
}

// "answer" is the button chosen in the alert, "title" the heading the alert must carry, "removed"
// whether one row fewer is expected.
void TestRowDrag::remove_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("removed");

    QTest::newRow("account kept") << "accounts"
                                  << "Abbrechen"
                                  << "Konto löschen" << false;
    QTest::newRow("account removed") << "accounts"
                                     << "Löschen"
                                     << "Konto löschen" << true;
    QTest::newRow("category removed") << "groups"
                                      << "Löschen"
                                      << "Kategorie löschen" << true;
    QTest::newRow("template removed") << "templates"
                                      << "Löschen"
                                      << "Vorlage löschen" << true;
}

void TestRowDrag::remove()
{
    QFETCH(QString, list);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(bool, removed);

    Fixture f(conf());
    // The fixture has no templates, and this one is added after the client entered the tree, so
    // the controller is rearranged to take it in.
    f.client->setItems(makeList<Item>({std::make_shared<Item>()}));
    f.tree.templates()->rearrangeObjects();
    ListController *controller = list == QLatin1String("accounts") ? f.tree.accounts()
                                 : list == QLatin1String("groups") ? f.tree.groups()
                                                                   : f.tree.templates();
    // Owns the drag made for the templates case; it stays null for the other lists, which use the
    // fixture's drags.
    std::unique_ptr<RowDrag> drag(
        list == QLatin1String("templates") ? ListDrags::templates(*controller, nullptr) : nullptr);
    RowDrag *target = drag                                ? drag.get()
                      : list == QLatin1String("accounts") ? f.accountDrag.get()
                                                          : f.groupDrag.get();
    // Nothing selected: nothing asked, nothing removed; the caller beeps.
    controller->setSelectionIndexes({});
    const qsizetype before = controller->count();
    QVERIFY(!target->remove());
    QCOMPARE(f.alerts.count(), 0);

    controller->setSelectionIndex(0);
    // Queued beforehand, because remove() asks its question during the call.
    f.alerts.answer(answer);
    // True means the question was put, not that a row went: cancelling returns true as well, and
    // the count below tells the two apart.
    QVERIFY(target->remove());
    QCOMPARE(f.alerts.last().title, title);
    QCOMPARE(controller->count(), removed ? before - 1 : before);
    QVERIFY(f.alerts.failures().isEmpty());
}

// A core application is enough, since no widgets are created and the questions go to the scripted
// alerts.
QTEST_GUILESS_MAIN(TestRowDrag)
#include "tst_rowdrag.moc"
