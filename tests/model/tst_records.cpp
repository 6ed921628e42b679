/*
 * Exercises the model's record classes through the dictionary of named values that they share: how
 * many keys a new record starts with, what selected keys hold by default, and who owns the lists
 * hanging off a record. The two table-driven tests receive a factory per row, not a record, so
 * construction happens inside the test body, where it can be timed. The other tests build their
 * records directly and look at sharing, copying, duplication and display texts. The display texts
 * are expected in German notation, which rests on the locale set before the first test function
 * runs.
 */
#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/client.h"
#include "model/file.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/model.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QLocale>
#include <QTest>
#include <functional>

using Factory = std::function<RecordPtr()>;
// Test tables pass their cells through Qt's meta-type system, so both column types are declared to
// it.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Value::Kind)

namespace {

// Defers construction to the test body. The shared_ptr<T> converts to RecordPtr on return, so rows
// for different classes fit into one column type.
template<class T>
Factory factory()
{
    return [] { return std::make_shared<T>(); };
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the test functions. Without it, displayTexts would depend on
    // the language settings of the machine it runs on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void keyCounts_data();
    void keyCounts();
    void defaults_data();
    void defaults();
    void eachRecordHasItsOwnDateAndLists();
    void setPropertiesCopiesTheDictionary();
    void keepingAndCopyingSetters();
    void duplicateHasTheSourceKeysOnly();
    void displayTexts();
};

// The counts pin the keys a constructor sets, so giving a class one more default key means
// changing its row here. Item's 63 is also the base of the 62 expected in
// duplicateHasTheSourceKeysOnly.
void TestRecords::keyCounts_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<int>("count");
    QTest::newRow("Client") << factory<Client>() << 16;
    QTest::newRow("Year") << factory<Year>() << 24;
    QTest::newRow("Thelist") << factory<Thelist>() << 24;
    QTest::newRow("File") << factory<File>() << 9;
    QTest::newRow("Item") << factory<Item>() << 63;
    QTest::newRow("Account") << factory<Account>() << 15;
    QTest::newRow("Group") << factory<Group>() << 8;
    QTest::newRow("Cashbook") << factory<Cashbook>() << 24;
    QTest::newRow("CashBookItem") << factory<CashBookItem>() << 23;
    QTest::newRow("Allowance") << factory<Allowance>() << 35;
    QTest::newRow("InventoryItem") << factory<InventoryItem>() << 17;
}

void TestRecords::keyCounts()
{
    QFETCH(Factory, make);
    QFETCH(int, count);
    const RecordPtr record = make();
    QCOMPARE(record->properties().size(), count);
    QCOMPARE(record->properties().keys().size(), count); // no key twice
}

// "text" is compared for Text and Image rows only, "number" for the remaining kinds except Date.
// The cell that a row does not use is just a filler.
void TestRecords::defaults_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Value::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    using K = Value::Kind;
    // Filler for rows whose kind has no text to compare.
    const QString none;
    QTest::newRow("client image") << factory<Client>() << "image" << K::Image << "client" << 0.0;
    QTest::newRow("client company") << factory<Client>() << "company" << K::Text << "Neue Firma" << 0.0;
    QTest::newRow("client taxationKind") << factory<Client>() << "taxationKind" << K::Int << none << 1.0;
    QTest::newRow("client misc9") << factory<Client>() << "misc9" << K::Text << "" << 0.0;
    QTest::newRow("year check") << factory<Year>() << "check" << K::Text << "2015" << 0.0;
    QTest::newRow("year image") << factory<Year>() << "image" << K::Image << "miniYearTemplate" << 0.0;
    QTest::newRow("year date") << factory<Year>() << "date" << K::Date << none << 0.0;
    QTest::newRow("year atSum") << factory<Year>() << "atSum" << K::Float << none << 0.0;
    QTest::newRow("period image") << factory<Thelist>() << "image" << K::Image << "miniList" << 0.0;
    QTest::newRow("period taxBool") << factory<Thelist>() << "taxBool" << K::Bool << none << 0.0;
    QTest::newRow("period voranmeldungComment")
        << factory<Thelist>() << "voranmeldungComment" << K::Text << "" << 0.0;
    QTest::newRow("file fileBool") << factory<File>() << "fileBool" << K::Bool << none << 0.0;
    QTest::newRow("item image") << factory<Item>() << "image" << K::Image << "miniItemGrey" << 0.0;
    QTest::newRow("item kind") << factory<Item>() << "kind" << K::Int << none << 1.0;
    QTest::newRow("item amount is text") << factory<Item>() << "amount" << K::Text << "" << 0.0;
    QTest::newRow("item taxTag") << factory<Item>() << "taxTag" << K::Int << none << 0.0;
    QTest::newRow("item taxPerecent") << factory<Item>() << "taxPerecent" << K::Float << none << 0.0;
    QTest::newRow("item unpaidBool") << factory<Item>() << "unpaidBool" << K::Bool << none << 0.0;
    QTest::newRow("item additionalDate3") << factory<Item>() << "additionalDate3" << K::Date << none << 0.0;
    QTest::newRow("account number") << factory<Account>() << "number" << K::Text << "Nummer" << 0.0;
    QTest::newRow("account title") << factory<Account>() << "title" << K::Text << "Bezeichnung" << 0.0;
    // The kind belongs to class and key together: "image" is an Image in Client or Year, but plain
    // Text in Account and Group.
    QTest::newRow("account image is text") << factory<Account>() << "image" << K::Text << "" << 0.0;
    QTest::newRow("account taxTag") << factory<Account>() << "taxTag" << K::Integer << none << 0.0;
    QTest::newRow("account itemKind") << factory<Account>() << "itemKind" << K::Integer << none << 1.0;
    QTest::newRow("group title") << factory<Group>() << "title" << K::Text << "Neue Kategorie" << 0.0;
    QTest::newRow("group image is text") << factory<Group>() << "image" << K::Text << "" << 0.0;
    QTest::newRow("cashbook image") << factory<Cashbook>() << "image" << K::Image << "miniTabTemplate" << 0.0;
    QTest::newRow("cashbook balance") << factory<Cashbook>() << "kassenbestand" << K::Float << none << 0.0;
    QTest::newRow("cash entry image") << factory<CashBookItem>() << "image" << K::Image << "miniItemGrey" << 0.0;
    QTest::newRow("cash entry nummer") << factory<CashBookItem>() << "nummer" << K::Float << none << 0.0;
    QTest::newRow("asset endDate") << factory<Allowance>() << "endDate" << K::Date << none << 0.0;
    QTest::newRow("asset float5") << factory<Allowance>() << "float5" << K::Float << none << 0.0;
    QTest::newRow("asset dauerTag") << factory<Allowance>() << "dauerTag" << K::Integer << none << 0.0;
    QTest::newRow("inventory date") << factory<InventoryItem>() << "date" << K::Date << none << 0.0;
    QTest::newRow("inventory brutto") << factory<InventoryItem>() << "brutto" << K::Float << none << 0.0;
}

void TestRecords::defaults()
{
    QFETCH(Factory, make);
    QFETCH(QString, key);
    QFETCH(Value::Kind, kind);
    QFETCH(QString, text);
    QFETCH(double, number);

    // Taken before the record is built, so a default date must lie between this moment and the
    // check below. The second of slack at both ends keeps the test from hanging on the clock's
    // exact reading.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const RecordPtr record = make();
    const Value value = record->value(key);
    QCOMPARE(value.kind(), kind);
    if (kind == Value::Kind::Date) {
        QVERIFY(value.toDateTime() >= before);
        QVERIFY(value.toDateTime() <= QDateTime::currentDateTimeUtc().addSecs(1));
    } else if (kind == Value::Kind::Text || kind == Value::Kind::Image) {
        QCOMPARE(value.toString(), text);
    } else {
        // Bool rows end up here too, so a default of false has to read as 0.0 through
        // floatValue().
        QCOMPARE(value.floatValue(), number);
    }
}

void TestRecords::eachRecordHasItsOwnDateAndLists()
{
    auto first = std::make_shared<Year>();
    auto second = std::make_shared<Year>();
    // A default date created once and shared by the records would make these two equal.
    QVERIFY(first->value("date") != second->value("date"));
    // Compares the list pointers, not their contents: both lists are empty, but they must be
    // separate objects, or adding a period to one year would show up in the other.
    QVERIFY(first->thelists() != second->thelists());
    QVERIFY(first->thelists()->isEmpty());
    auto client = std::make_shared<Client>();
    QVERIFY(client->theYears() && client->theYears()->isEmpty());
    QVERIFY(client->arrayOne() != client->arrayTwo());
}

void TestRecords::setPropertiesCopiesTheDictionary()
{
    auto item = std::make_shared<Item>();
    Properties given;
    given.set(QStringLiteral("title"), Value::text(QStringLiteral("Miete")));
    item->setProperties(given);
    given.set(QStringLiteral("title"), Value::text(QStringLiteral("geändert")));
    QCOMPARE(item->text("title"), QStringLiteral("Miete"));
    // setProperties() replaces the whole dictionary and does not merge: the 63 default keys are
    // gone and only "title" is left.
    QCOMPARE(item->properties().size(), 1);

    // properties() gives access to the record's live dictionary, so a write through it is visible
    // in the record. 12.5 has an exact float form, which lets the comparison with a double hold.
    item->properties().set(QStringLiteral("amount"), Value::fromFloat(12.5f));
    QCOMPARE(item->floatValue("amount"), 12.5);
}

// The two setters treat their argument differently: Client keeps the caller's list, Year fills a
// list of its own. Code that goes on changing a list after handing it over depends on which one it
// called.
void TestRecords::keepingAndCopyingSetters()
{
    auto client = std::make_shared<Client>();
    auto years = makeList<Year>();
    client->setTheYears(years);
    years->append(std::make_shared<Year>());
    QCOMPARE(client->theYears()->size(), 1); // kept: one list shared with the caller

    auto year = std::make_shared<Year>();
    auto periods = makeList<Thelist>();
    year->setThelists(periods);
    periods->append(std::make_shared<Thelist>());
    QCOMPARE(year->thelists()->size(), 0); // copied

    // Null behaves differently as well: a year falls back to an empty list, while a client really
    // holds null afterwards, so theYears() needs a null check.
    year->setThelists(nullptr);
    QVERIFY(year->thelists() && year->thelists()->isEmpty());
    client->setTheYears(nullptr);
    QVERIFY(!client->theYears());
}

void TestRecords::duplicateHasTheSourceKeysOnly()
{
    auto item = std::make_shared<Item>();
    // One key fewer than a new Item has, 63 - 1 = 62. A copy that started from the constructor's
    // defaults and then took over the source's values would bring "misc2" back and have 63.
    item->properties().remove(QStringLiteral("misc2"));
    item->setValue(QStringLiteral("amount"), Value::fromFloat(19.99f));
    const ItemPtr copy = Model::duplicate(item);
    QVERIFY(copy && copy != item);
    QCOMPARE(copy->properties().size(), 62);
    QVERIFY(!copy->properties().contains(QStringLiteral("misc2")));
    QVERIFY(copy->properties() == item->properties());

    auto period = std::make_shared<Thelist>();
    // The copy goes deep: the period's list is duplicated together with the entry in it, so
    // editing the copied entry leaves the original alone.
    period->items()->append(item);
    const ThelistPtr periodCopy = Model::duplicate(period);
    QCOMPARE(periodCopy->items()->size(), 1);
    QVERIFY(periodCopy->items()->first() != item);
}

void TestRecords::displayTexts()
{
    auto item = std::make_shared<Item>();
    // -1234.5 is exact as a float and shows the point for thousands, the comma for decimals and no
    // padding to two places.
    item->setValue(QStringLiteral("finalAmountWith"), Value::fromFloat(-1234.5f));
    QCOMPARE(item->sumString(), QStringLiteral("-1.234,5"));
    item->properties().remove(QStringLiteral("finalAmountWith"));
    // A missing amount gives a null string, which callers can tell apart from the text of a zero
    // amount.
    QVERIFY(item->sumString().isNull());

    // Half an hour before midnight, a shift to a time zone further east would already give
    // 10.03.24. The text must keep the date as entered, with a two-digit year.
    item->setValue(QStringLiteral("date"), Value::date(QDateTime(QDate(2024, 3, 9), QTime(23, 30))));
    QCOMPARE(item->dateString(), QStringLiteral("09.03.24"));
}

// Records need no window system, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
