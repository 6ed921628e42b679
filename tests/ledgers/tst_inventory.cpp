// The inventory: the take-over of an entry, the age of an item and the category suggestions.
#include "ledgertesthelpers.h"

#include "ledgers/inventoryledger.h"
#include "model/inventoryitem.h"

#include <QSignalSpy>

namespace I = InventoryLedger;

// Checks how an expense entry becomes an inventory item, how an item's age is worded, and how
// category suggestions are collected. The take-over test needs a full ledger fixture, while the
// others work on bare values and objects. Slots ending in _data fill a table, and the slot of the
// same name runs once for each row, fetching columns by name. Suggestions are tested both by
// learning directly and by gathering from a list, which reports its end by a signal.
class TestInventory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takeOverGivesPositivePrices();
    void incomeIsRefused_data();
    void incomeIsRefused();
    void age_data();
    void age();
    void suggestionsLearnEachCategoryOnce();
    void gatheringReadsASnapshotAndSorts();
};

void TestInventory::takeOverGivesPositivePrices()
{
    LedgerFixture f;
    const ItemPtr e = f.entry(1, Value::text("119"), QStringLiteral("Drucker"));
    // The entry holds its expense as negative amounts, -119 and -100, while the item is expected
    // to hold 119 and 100.
    e->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    e->setValue(ItemKey::expenseWithout, Value::fromFloat(-100));
    e->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 5, 2), QTime(9, 0))));
    const InventoryItemPtr item = I::takeOver(*f.tree.inventorys(), *e);
    QVERIFY(item);
    QCOMPARE(item->value(InventoryItemKey::brutto), Value::fromFloat(119));
    QCOMPARE(item->value(InventoryItemKey::netto), Value::fromFloat(100));
    QCOMPARE(item->value(InventoryItemKey::date), e->value(ItemKey::date));
    QCOMPARE(item->text(InventoryItemKey::title), QStringLiteral("Drucker"));
    QCOMPARE(item->text(InventoryItemKey::category), QString());
    // Taking over also adds the item to the list and selects it, so the new item is the current
    // one at once.
    QCOMPARE(f.tree.inventorys()->selectedObject(), RecordPtr(item));
    QCOMPARE(f.client->inventorys()->size(), 1);
    // The marker waits for the sheet's OK.
    QCOMPARE(e->text(ItemKey::misc7), QString());
    I::markTakenOver(*e);
    QCOMPARE(e->text(ItemKey::misc7), QStringLiteral("isInventory"));
}

void TestInventory::incomeIsRefused_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("expense") << qint64(1) << true;
    QTest::newRow("income") << qint64(2) << false;
    // An entry without a kind (0) is accepted like an expense; of these three values just 2 is
    // refused.
    QTest::newRow("no kind") << qint64(0) << true;
}

void TestInventory::incomeIsRefused()
{
    QFETCH(qint64, kind);
    QFETCH(bool, accepted);
    Item item;
    item.setValue(ItemKey::kind, Value::fromInteger(kind));
    QCOMPARE(I::acceptsEntry(item), accepted);
}

void TestInventory::age_data()
{
    // A fixed moment is passed in as now, so the expected ages don't depend on the clock.
    const QDateTime now(QDate(2024, 6, 15), QTime(10, 0));
    QTest::addColumn<QDateTime>("bought");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("age");
    QTest::newRow("today") << now << now << QStringLiteral("1 Jahr");
    // 23 months hold one full year; the started second year isn't counted.
    QTest::newRow("1 year 11 months") << QDateTime(QDate(2022, 7, 15), QTime(10, 0)) << now
                                      << QStringLiteral("1 Jahr");
    QTest::newRow("2 years and a day") << QDateTime(QDate(2022, 6, 14), QTime(10, 0)) << now
                                       << QStringLiteral("2 Jahre");
    // The time of day counts: 10:01 to 10:00 two years later is one minute short, so the age stays
    // at one year.
    QTest::newRow("2 years less a minute") << QDateTime(QDate(2022, 6, 15), QTime(10, 1)) << now
                                           << QStringLiteral("1 Jahr");
    // A purchase date after now gives the lowest age, one year, instead of a negative number.
    QTest::newRow("in the future") << QDateTime(QDate(2030, 1, 1), QTime(0, 0)) << now
                                   << QStringLiteral("1 Jahr");
    QTest::newRow("ten years") << QDateTime(QDate(2014, 1, 1), QTime(0, 0)) << now
                               << QStringLiteral("10 Jahre");
}

void TestInventory::age()
{
    QFETCH(QDateTime, bought);
    QFETCH(QDateTime, now);
    QFETCH(QString, age);
    QCOMPARE(I::ageText(bought, now), age);
}

void TestInventory::suggestionsLearnEachCategoryOnce()
{
    CategorySuggestions suggestions;
    QVERIFY(suggestions.learn(QStringLiteral("Möbel")));
    QVERIFY(!suggestions.learn(QStringLiteral("Möbel")));
    // Comparison is case-sensitive, so this spelling is a category of its own, and the empty text
    // below counts as one too.
    QVERIFY(suggestions.learn(QStringLiteral("möbel")));
    QVERIFY(suggestions.learn(QString()));
    QVERIFY(suggestions.learn(QStringLiteral("Computer")));
    QCOMPARE(suggestions.categoryArray(),
             (QStringList{"Möbel", "möbel", QString(), "Computer"}));
    // The array keeps the order of learning, while the model shows the same entries sorted, with
    // the empty one first.
    QCOMPARE(suggestions.model()->stringList(),
             (QStringList{QString(), "Computer", "Möbel", "möbel"}));
}

void TestInventory::gatheringReadsASnapshotAndSorts()
{
    QList<RecordPtr> items;
    for (const char *category : {"Technik", "Büro", "Technik", "Auto"}) {
        auto item = std::make_shared<InventoryItem>();
        item->setValue(InventoryItemKey::category, Value::text(QString::fromUtf8(category)));
        items << item;
    }
    items << std::make_shared<InventoryItem>(InventoryItem::Empty{}); // an old item without key
    CategorySuggestions suggestions;
    suggestions.learn(QStringLiteral("Büro"));
    // The spy must exist before gathering starts, and wait() succeeds just for a signal that
    // arrives during the wait.
    QSignalSpy gathered(&suggestions, &CategorySuggestions::gathered);
    suggestions.gather(items);
    QVERIFY(gathered.wait(5000));
    // Büro was learned beforehand, so it stays first and isn't repeated; the item without a key
    // adds no empty category.
    QCOMPARE(suggestions.categoryArray(), (QStringList{"Büro", "Technik", "Auto"}));
    QCOMPARE(suggestions.model()->stringList(), (QStringList{"Auto", "Büro", "Technik"}));
}

QTEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"
