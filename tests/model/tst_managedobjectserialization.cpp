/*
 * Turns records into nested QVariantMaps with ManagedObjectSerialization and back, and checks what
 * happens to cycles, shared records, the generic class and date keys. Writing passes a history
 * along, which keeps a record already reached from being written again; reading collects the
 * records it creates in a context. The tests look at the sizes of both to see how many records
 * were handled. GenericRecord stands in for the generic object class, with a child list that can
 * hold any record and so allows two records to contain each other.
 */
#include "model/client.h"
#include "model/item.h"
#include "model/managedobjectserialization.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QTest>

using S = ManagedObjectSerialization;

namespace {

// A record of the generic object class, with one list of anything.
class GenericRecord : public Record
{
public:
    // The list is made at once, so that children() can be used for appending without a null check.
    GenericRecord() { m_children = makeList<Record>(); }
    QString className() const override { return S::genericClass; }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<GenericRecord>()); };
    }
    const ChildListTable &childLists() const override
    {
        // The table is static and shared by all instances; it names the member by pointer, so it
        // holds no data of a single record.
        static const ChildListTable table{
            childList<&GenericRecord::m_children>(QStringLiteral("children"), ListMode::Keep)};
        return table;
    }
    // The pointer is const but the list behind it is not, so tests can append and clear through
    // it.
    const RecordList<Record> &children() const { return m_children; }

private:
    RecordList<Record> m_children;
};

// The written maps hold a Value inside the QVariant and not a plain string, so the text has to be
// taken out in two steps.
QString titleOf(const QVariantMap &dictionary)
{
    return dictionary.value(QStringLiteral("title")).value<Value>().toString();
}

} // namespace

// Records as nested dictionaries and back.
class TestManagedObjectSerialization : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mutualReferencesAreWrittenOnce();
    void recordReachedTwiceIsWrittenAtItsFirstPlace();
    void genericClassReadsBackAsEntry();
    void eachTopLevelCallStartsAfresh();
    void readingRebuildsTheTree();
    void datePrefixedKeysBecomeDates_data();
    void datePrefixedKeysBecomeDates();
};

// Writing first leads to second, whose list leads back to first. As first is already in the
// history it is left out there, and the recursion ends.
void TestManagedObjectSerialization::mutualReferencesAreWrittenOnce()
{
    auto first = std::make_shared<GenericRecord>();
    auto second = std::make_shared<GenericRecord>();
    first->setValue(QStringLiteral("title"), Value::text(QStringLiteral("erster")));
    second->setValue(QStringLiteral("title"), Value::text(QStringLiteral("zweiter")));
    first->children()->append(second);
    second->children()->append(first);

    const QVariantMap dictionary = S::toDictionary(*first);
    QCOMPARE(dictionary.value(S::classKey).toString(), S::genericClass);
    const QVariantList children = dictionary.value(QStringLiteral("children")).toList();
    QCOMPARE(children.size(), 1);
    const QVariantMap inner = children.first().toMap();
    QCOMPARE(titleOf(inner), QStringLiteral("zweiter"));
    // The second's list is there, without the first.
    QVERIFY(inner.contains(QStringLiteral("children")));
    QVERIFY(inner.value(QStringLiteral("children")).toList().isEmpty());
    first->children()->clear(); // no cycle of shared pointers left behind
}

// Periods are written in list order, so January takes the shared entry and February is left with
// an empty list. The map therefore no longer tells that February held it as well.
void TestManagedObjectSerialization::recordReachedTwiceIsWrittenAtItsFirstPlace()
{
    auto year = std::make_shared<Year>();
    auto january = std::make_shared<Thelist>();
    auto february = std::make_shared<Thelist>();
    auto shared = std::make_shared<Item>();
    shared->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Miete")));
    january->items()->append(shared);
    february->items()->append(shared);
    year->thelists()->append(january);
    year->thelists()->append(february);

    const QVariantList periods = S::toDictionary(*year).value(QStringLiteral("thelists")).toList();
    QCOMPARE(periods.size(), 2);
    const QVariantList inJanuary = periods.at(0).toMap().value(QStringLiteral("items")).toList();
    const QVariantList inFebruary = periods.at(1).toMap().value(QStringLiteral("items")).toList();
    QCOMPARE(inJanuary.size(), 1);
    QCOMPARE(titleOf(inJanuary.first().toMap()), QStringLiteral("Miete"));
    QVERIFY(inFebruary.isEmpty());
}

// A record written under the generic class name comes back as an Item, so the round trip changes
// its type but keeps its values.
void TestManagedObjectSerialization::genericClassReadsBackAsEntry()
{
    GenericRecord generic;
    generic.setValue(QStringLiteral("title"), Value::text(QStringLiteral("Porto")));
    const QVariantMap dictionary = S::toDictionary(generic);
    // The name is spelled out here, so a changed constant would be noticed: stored dictionaries
    // carry this text.
    QCOMPARE(dictionary.value(S::classKey).toString(), QStringLiteral("NSManagedObject"));

    S::Context context;
    const RecordPtr read = S::createManagedObjectFromDictionary(dictionary, context);
    QVERIFY(std::dynamic_pointer_cast<Item>(read));
    QCOMPARE(read->text(QStringLiteral("title")), QStringLiteral("Porto"));
    QCOMPARE(context.size(), 1);
    // The context holds the very object that was returned, not a copy of it.
    QCOMPARE(context.first(), read);
}

// If toDictionary kept its history between calls, the second map would lack the entry that the
// first one had.
void TestManagedObjectSerialization::eachTopLevelCallStartsAfresh()
{
    auto period = std::make_shared<Thelist>();
    period->items()->append(std::make_shared<Item>());
    const QVariantMap once = S::toDictionary(*period);
    const QVariantMap twice = S::toDictionary(*period);
    QCOMPARE(twice, once);
    QCOMPARE(twice.value(QStringLiteral("items")).toList().size(), 1);

    // Within one run the history does keep what was written.
    S::History history;
    S::toDictionaryWithTraversalHistory(*period, &history);
    // The period and its entry. On the next run with the same history the entry counts as written,
    // so the list comes out empty.
    QCOMPARE(history.size(), 2);
    const QVariantMap again = S::toDictionaryWithTraversalHistory(*period, &history);
    QVERIFY(again.value(QStringLiteral("items")).toList().isEmpty());
}

void TestManagedObjectSerialization::readingRebuildsTheTree()
{
    auto client = std::make_shared<Client>();
    auto year = std::make_shared<Year>();
    year->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2026")));
    client->theYears()->append(year);
    const QVariantMap dictionary = S::toDictionary(*client);

    S::Context context;
    const auto read =
        std::dynamic_pointer_cast<Client>(S::createManagedObjectFromDictionary(dictionary, context));
    QVERIFY(read);
    // The client and its year, the two records in the tree.
    QCOMPARE(context.size(), 2);
    QCOMPARE(read->properties(), client->properties());
    QCOMPARE(read->theYears()->size(), 1);
    // Equal properties alone would also hold if the old year had been reused; the differing
    // pointer shows that a new one was built.
    QVERIFY(read->theYears()->first() != year);
    QCOMPARE(read->theYears()->first()->properties(), year->properties());
}

void TestManagedObjectSerialization::datePrefixedKeysBecomeDates_data()
{
    // The column type is QVariant, so a row can carry a plain number or a Value, and both have to
    // give the same date.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("date");
    QTest::newRow("seconds as a number") << QVariant(599529600.5) << "dAtEaTtr:date" << true;
    QTest::newRow("seconds as a value")
        << QVariant::fromValue(Value::fromDouble(599529600.5)) << "dAtEaTtr:date" << true;
    // These two rows carry the same number and differ only in the key: without the prefix at its
    // very start, the value must come back untouched.
    QTest::newRow("no prefix") << QVariant(599529600.5) << "date" << false;
    QTest::newRow("prefix elsewhere") << QVariant(599529600.5) << "xdAtEaTtr:date" << false;
}

void TestManagedObjectSerialization::datePrefixedKeysBecomeDates()
{
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(bool, date);
    const QVariant decoded = S::decodedValueFrom(value, key);
    if (!date) {
        QCOMPARE(decoded, value);
        // Rows that are not dates end here and do not reach the populating part.
        return;
    }
    const Value read = decoded.value<Value>();
    QCOMPARE(read.kind(), Value::Kind::Date);
    // From the start of 2001 to the start of 2020 are 6939 days, and 6939 times 86400 is
    // 599529600; the remaining 0.5 becomes 500 milliseconds.
    QCOMPARE(read.toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));

    // Populating sets it under the key as given.
    Item item(Record::Empty{});
    S::Context context;
    S::populateFromDictionary(item, {{key, value}, {S::classKey, QStringLiteral("Item")}}, context);
    QCOMPARE(item.value(key).kind(), Value::Kind::Date);
    // The class name tells the reader what to create and must not turn up as a property, or it
    // would be stored along with the record's own values.
    QVERIFY(!item.properties().contains(S::classKey));
}

QTEST_GUILESS_MAIN(TestManagedObjectSerialization)
#include "tst_managedobjectserialization.moc"
