/*
 * Drives ListController with records held in memory and checks four things against each other: the
 * stored list, the arranged rows, the selection and the Qt model seen by views. Sorting and
 * filtering change only the arrangement, while adding, removing and moving write through to the
 * list, so many tests compare both. Records are built from short labels and turned back into
 * labels, which lets whole arrangements be compared as string lists. Most tests set options first,
 * then the content, because setting content already picks a selection.
 */
#include "barerecord.h"
#include "model/client.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/listcontroller.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

// The label tells the records apart in the comparisons; the key below holds the value most tests
// sort by. Keeping them separate lets records with equal keys still be distinguished, which the
// stability checks need.
const QString kLabel = QStringLiteral("label");
const QString kKey = QStringLiteral("k");

// A null key is left out of the record altogether, so a row of Value() in a table tests a record
// that lacks the key, not one holding an empty text.
RecordPtr rec(const QString &label, const Value &key = Value())
{
    auto record = std::make_shared<Rec>();
    record->setValue(kLabel, Value::text(label));
    if (!key.isNull())
        record->setValue(kKey, key);
    return record;
}

// The records "A", "B", … in a list of their own.
RecordList<Record> letters(int count)
{
    auto list = makeList<Record>();
    for (int i = 0; i < count; ++i)
        list->append(rec(QString(QChar(u'A' + i))));
    return list;
}

// A null record becomes a visible "<null>" so that a hole in an arrangement fails the comparison
// with a readable list instead of crashing the test.
QStringList labels(const QList<RecordPtr> &records)
{
    QStringList result;
    for (const RecordPtr &record : records)
        result.append(record ? record->text(kLabel) : QStringLiteral("<null>"));
    return result;
}

QStringList labels(const RecordList<Record> &list)
{
    return labels(*list);
}

// Gives an empty string when nothing is selected; the tables use "" in their "selected" columns
// for exactly that.
QString selectedLabel(const ListController &c)
{
    return c.selectedObject() ? c.selectedObject()->text(kLabel) : QString();
}

// Built in local time, so localDate(2024, 4, 1) is midnight of that day where the test runs, in
// step with the dates typed in editingWritesDeclaredKind.
Value localDate(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return Value::date(QDateTime(QDate(y, m, d), QTime(h, min, s)));
}

// Checks the model contract (rows, indexes, signals) while a test drives the controller.
void watchModel(ListController &c)
{
    // The tester belongs to the controller and goes away with it. It must be attached before the
    // steps it is to check, since it compares what the signals announce with the rows it finds
    // afterwards; a breach fails the running test.
    new QAbstractItemModelTester(&c, QAbstractItemModelTester::FailureReportingMode::QtTest, &c);
}

// The selection model promises no order for its rows, so they are sorted to be comparable with the
// controller's own indexes. selectedRows() counts a row only when it is selected across its
// columns.
QList<qsizetype> selectedModelRows(const ListController &c)
{
    QList<qsizetype> rows;
    for (const QModelIndex &index : c.selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The class holds no members: each test builds its own lists and controllers, and the default
// locale is the one setting they have in common.
class TestListController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void sorting_data();
    void sorting();
    void sortingBySeveralKeysAndRearranging();
    void longNumericColumnsSortStably_data();
    void longNumericColumnsSortStably();
    void sortingAgainReadsWhatChanged_data();
    void sortingAgainReadsWhatChanged();
    void changesFromOutsideReachEveryController();
    void filteringKeepsSelectionSane_data();
    void filteringKeepsSelectionSane();
    void searchPredicateMatchesContains_data();
    void searchPredicateMatchesContains();
    void rearrangementFollowsTheRecords();
    void keysInAnyOrder();
    void newContentSelectsFirst();
    void addAndInsert_data();
    void addAndInsert();
    void insertRefusesWhatDoesNotFit();
    void removal_data();
    void removal();
    void stepping_data();
    void stepping();
    void childFollowsParentSelection();
    void moveRows_data();
    void moveRows();
    void selectionModelFollowsBothWays();
    void editingWritesDeclaredKind_data();
    void editingWritesDeclaredKind();
    void displayAndRoles();
};

void TestListController::initTestCase()
{
    // Runs once before the tests. The formatter in displayAndRoles reads the default locale, so
    // without this its "1.234,50 €" would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Expected orders name records by their place in the input: "r2" is the third value given. Read
// each row by looking up those values; an order that differs only among equal values then still
// shows.
void TestListController::sorting_data()
{
    QTest::addColumn<QList<Value>>("values"); // record i gets label "ri" and key value i
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("literal");
    QTest::addColumn<QStringList>("expected");

    auto t = [](const char *s) {
        return Value::text(QString::fromUtf8(s));
    };
    const QStringList umlauts{"Zander", "Äpfel", "apfel", "Birne", "zebra", "Ölfass", "Ofen"};
    QList<Value> umlautValues;
    for (const QString &s : umlauts)
        umlautValues.append(Value::text(s));

    // Floats and ints are compared as numbers with each other: -1.5, 3, 9, 10. As texts, 10 would
    // come before 9.
    QTest::newRow("numbers numerically") << QList<Value>{Value::fromFloat(10), Value::fromFloat(9),
                                                         Value::fromFloat(-1.5f), Value::fromInt(3)}
                                         << true << false << QStringList{"r2", "r3", "r1", "r0"};
    // A text that reads as a number takes its place by value, even with a space in front: "2", 9,
    // " 9.5", "10", 100.
    QTest::newRow("numeric texts among numbers")
        << QList<Value>{t("10"), Value::fromFloat(9), t(" 9.5"), Value::fromInteger(100), t("2")}
        << true << false << QStringList{"r4", "r1", "r2", "r0", "r3"};
    // Only a text that is a number as a whole counts as one. So 9 and 10 come first in numeric
    // order, and after them "RE-10" stands before "RE-9", because the character 1 sorts before 9.
    QTest::newRow("number-like texts stay texts")
        << QList<Value>{t("RE-9"), t("9"), t("RE-10"), t("10")} << true << false
        << QStringList{"r1", "r3", "r2", "r0"};
    // Literal order drops the numeric reading too: "10" now stands before "9".
    QTest::newRow("literal: character by character")
        << QList<Value>{t("RE-9"), t("9"), t("RE-10"), t("10")} << true << true
        << QStringList{"r3", "r1", "r2", "r0"};
    // Ä is placed with a and Ö with o: apfel, Äpfel, Birne, Ofen, Ölfass, Zander, zebra. Ofen
    // precedes Ölfass because f comes before l once the umlaut is set aside.
    QTest::newRow("umlauts beside their letters, case ignored")
        << umlautValues << true << false << QStringList{"r2", "r1", "r3", "r6", "r5", "r0", "r4"};
    // By code unit, capitals come first, then small letters, then the umlauts, whose codes lie
    // above both: Birne, Ofen, Zander, apfel, zebra, Äpfel, Ölfass.
    QTest::newRow("literal: capitals, small letters, umlauts")
        << umlautValues << true << true << QStringList{"r3", "r6", "r0", "r2", "r4", "r1", "r5"};
    QTest::newRow("dates by time")
        << QList<Value>{localDate(2024, 3, 1), localDate(2023, 12, 31, 23, 59),
                        localDate(2024, 3, 1, 0, 0, 1)}
        << true << false << QStringList{"r1", "r0", "r2"};
    QTest::newRow("dates descending")
        << QList<Value>{localDate(2024, 3, 1), localDate(2023, 12, 31, 23, 59),
                        localDate(2024, 3, 1, 0, 0, 1)}
        << false << false << QStringList{"r2", "r0", "r1"};
    // The kinds have a fixed rank among themselves, and values are compared only within a rank.
    // The text "7" ranks with the numbers, so it follows 5 and precedes "abc".
    QTest::newRow("mixed kinds: absent, numbers, texts, dates")
        << QList<Value>{localDate(2020, 1, 1), t("abc"), Value(), Value::fromFloat(5), t("7")}
        << true << false << QStringList{"r2", "r3", "r4", "r1", "r0"};
    QTest::newRow("mixed kinds descending: absent last")
        << QList<Value>{localDate(2020, 1, 1), t("abc"), Value(), Value::fromFloat(5), t("7")}
        << false << false << QStringList{"r0", "r1", "r4", "r3", "r2"};
    // False counts as 0 and true as 1, so -1 stands before both.
    QTest::newRow("bools are numbers")
        << QList<Value>{Value::fromBool(true), Value::fromBool(false), Value::fromInt(-1)} << true
        << false << QStringList{"r2", "r1", "r0"};
    QTest::newRow("equal keys keep the content order")
        << QList<Value>{t("b"), t("a"), t("B"), t("A")} << true << false
        << QStringList{"r1", "r3", "r0", "r2"};
    // Descending is not the ascending result read backwards. That would give r2, r0, r3, r1;
    // instead b and B keep their list order (r0, r2), as do a and A (r1, r3).
    QTest::newRow("equal keys keep the content order descending")
        << QList<Value>{t("b"), t("a"), t("B"), t("A")} << false << false
        << QStringList{"r0", "r2", "r1", "r3"};
    const Value early = localDate(2024, 3, 1);
    const Value late = localDate(2024, 3, 2);
    QTest::newRow("equal dates keep the content order")
        << QList<Value>{late, early, Value(), late, early} << true << false
        << QStringList{"r2", "r1", "r4", "r0", "r3"};
    QTest::newRow("equal dates keep the content order descending")
        << QList<Value>{late, early, Value(), late, early} << false << false
        << QStringList{"r0", "r3", "r1", "r4", "r2"};
    // A not-a-number is neither less than nor greater than a number, so plain comparison would
    // give the sort contradictory answers. It therefore has a place of its own below the numbers,
    // here below -1, and two of them count as equal.
    QTest::newRow("both zeros equal, not-a-numbers equal")
        << QList<Value>{Value::fromDouble(0.0), Value::fromDouble(std::nan("")),
                        Value::fromDouble(-0.0), Value::fromDouble(-1),
                        Value::fromDouble(std::nan(""))}
        << true << false << QStringList{"r1", "r4", "r3", "r0", "r2"};
    // The pairs keep their list order here as well: the zeros r0 and r2 come first, the
    // not-a-numbers r1 and r4 last.
    QTest::newRow("both zeros equal, not-a-numbers equal, descending")
        << QList<Value>{Value::fromDouble(0.0), Value::fromDouble(std::nan("")),
                        Value::fromDouble(-0.0), Value::fromDouble(-1),
                        Value::fromDouble(std::nan(""))}
        << false << false << QStringList{"r0", "r2", "r3", "r1", "r4"};
    QTest::newRow("not-a-number among numbers")
        << QList<Value>{Value::fromFloat(2), Value::fromDouble(std::nan("")), Value::fromFloat(1)}
        << true << false << QStringList{"r1", "r2", "r0"};
}

void TestListController::sorting()
{
    QFETCH(QList<Value>, values);
    QFETCH(bool, ascending);
    QFETCH(bool, literal);
    QFETCH(QStringList, expected);

    auto list = makeList<Record>();
    for (int i = 0; i < values.size(); ++i)
        list->append(rec(QStringLiteral("r%1").arg(i), values.at(i)));
    ListController c;
    // Attached before the content is set, so the model signals of both the new content and the
    // sort are checked.
    watchModel(c);
    c.setContent(list);
    c.setSortDescriptors(
        {{kKey, ascending,
          literal ? ListController::TextOrder::Literal : ListController::TextOrder::Localized}});

    QCOMPARE(labels(c.arrangedObjects()), expected);
    // Sorting arranges; the stored order stays.
    QCOMPARE(labels(list).first(), QStringLiteral("r0"));
}

void TestListController::sortingBySeveralKeysAndRearranging()
{
    auto list = makeList<Record>();
    list->append(rec("a", Value::fromInt(2)));
    list->append(rec("b", Value::fromInt(1)));
    list->append(rec("c", Value::fromInt(2)));
    list->at(0)->setValue("second", Value::text("y"));
    list->at(2)->setValue("second", Value::text("x"));

    ListController c;
    watchModel(c);
    c.setContent(list);
    // Records a and c tie on 2, so the second key decides. It runs downwards, which puts "y" (a)
    // before "x" (c); b, with 1, is already placed by the first key.
    c.setSortDescriptors({{kKey, true}, {"second", false}});
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"b", "a", "c"}));
    c.setSelectionIndex(0);

    // A changed value moves its record at the next rearrangement, not before; the selection
    // goes with the record.
    c.setValue(list->at(1), kKey, Value::fromInt(3));
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"b", "a", "c"}));
    // Created after the value was set, so it counts only what the rearrangement itself announces.
    QSignalSpy selectionSpy(&c, &ListController::selectionChanged);
    c.rearrangeObjects();
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"a", "c", "b"}));
    QCOMPARE(selectedLabel(c), QStringLiteral("b"));
    QCOMPARE(c.selectionIndex(), 2);
    // The selected record is still b, but its row went from 0 to 2; that is announced, and only
    // once.
    QCOMPARE(selectionSpy.count(), 1);
}

// The columns are long and full of repeats, so that a sort which loses the list order of equal
// values cannot pass by luck. Each kind of number runs in both directions, since stability has to
// hold for each.
void TestListController::longNumericColumnsSortStably_data()
{
    // Record i gets key value(i), drawn with repeats; the order must be std::stable_sort's.
    QTest::addColumn<std::function<double(std::mt19937 &)>>("draw");
    QTest::addColumn<bool>("isDate");
    QTest::addColumn<bool>("ascending");

    // Declared as std::function, not as a plain lambda: a table cell must have exactly its
    // column's type. With 400 possible days for 5000 records, a day comes up about twelve times on
    // average.
    const std::function<double(std::mt19937 &)> wholeDays = [](std::mt19937 &random) {
        return double(random() % 400) * 86400.0;
    };
    const std::function<double(std::mt19937 &)> anySecond = [](std::mt19937 &random) {
        return double(random() % 400'000'000) + double(random() % 1000) / 1000.0;
    };
    // Gives -50 to 50. Values on both sides of zero catch a sort that handles the sign wrongly,
    // for instance one that puts -1 after 1.
    const std::function<double(std::mt19937 &)> signedSmall = [](std::mt19937 &random) {
        return double(int(random() % 101) - 50);
    };
    const std::function<double(std::mt19937 &)> cents = [](std::mt19937 &random) {
        return double(int(random() % 2'000'001) - 1'000'000) / 100.0;
    };
    // With one value throughout there is nothing to order, so both directions must return the list
    // exactly as it was.
    const std::function<double(std::mt19937 &)> oneValue = [](std::mt19937 &) { return 7.0; };
    for (const bool ascending : {true, false}) {
        const char *direction = ascending ? "ascending" : "descending";
        QTest::addRow("whole days, %s", direction) << wholeDays << true << ascending;
        QTest::addRow("dates to the millisecond, %s", direction) << anySecond << true << ascending;
        QTest::addRow("small numbers either side of zero, %s", direction)
            << signedSmall << false << ascending;
        QTest::addRow("amounts in cents, %s", direction) << cents << false << ascending;
        QTest::addRow("one value for all, %s", direction) << oneValue << false << ascending;
    }
}

void TestListController::longNumericColumnsSortStably()
{
    QFETCH(std::function<double(std::mt19937 &)>, draw);
    QFETCH(bool, isDate);
    QFETCH(bool, ascending);

    constexpr int count = 5000;
    // The seed is fixed and the generator's output is laid down by the C++ standard, so each run
    // sorts the same numbers and a failure can be repeated.
    std::mt19937 random(20260115);
    QList<double> numbers;
    auto list = makeList<Record>();
    for (int i = 0; i < count; ++i) {
        numbers.append(draw(random));
        list->append(rec(QStringLiteral("r%1").arg(i), isDate ? Value::date(numbers.last())
                                                               : Value::fromDouble(numbers.last())));
    }
    QList<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // For the descending case the operands are swapped rather than the result reversed. Equal
    // numbers then compare as "not less" either way and keep their list order, which is what the
    // controller has to match.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? numbers[a] < numbers[b] : numbers[b] < numbers[a];
    });
    QStringList expected;
    for (int i : order)
        expected.append(QStringLiteral("r%1").arg(i));

    ListController c;
    c.setContent(list);
    c.setSortDescriptors({{kKey, ascending}});
    QCOMPARE(labels(c.arrangedObjects()), expected);
    // Sorted again from the sorted arrangement: nothing moves.
    c.rearrangeObjects();
    QCOMPARE(labels(c.arrangedObjects()), expected);
}

// Each change is a function run on the list after it has been sorted once. Some write through
// setValue, some reach into properties() directly and one replaces a record in the list, so the
// second sort must notice a change whichever way it was made.
void TestListController::sortingAgainReadsWhatChanged_data()
{
    // What happens to the records of a list sorted by a date between two rearrangements; the
    // list must then stand as a controller that never saw it before sorts it.
    QTest::addColumn<std::function<void(RecordList<Record> &)>>("change");
    QTest::addColumn<bool>("filtered");
    const auto date = [](int day) { return Value::date(double(day) * 86400.0); };
    QTest::addRow("nothing") << std::function<void(RecordList<Record> &)>([](auto &) {}) << false;
    // The list starts with days 0 to 996, so -5 is a new smallest value: a sort still using the
    // old date would leave record 17 visibly in the wrong place.
    QTest::addRow("one date") << std::function<void(RecordList<Record> &)>([date](auto &list) {
        list->at(17)->setValue(kKey, date(-5));
    }) << false;
    // Label r17 ends in an odd digit, so the changed record passes the filter and its new place is
    // visible.
    QTest::addRow("one date, filtered")
        << std::function<void(RecordList<Record> &)>(
               [date](auto &list) { list->at(17)->setValue(kKey, date(-5)); })
        << true;
    // Only the last date set, day 500, may count for the order.
    QTest::addRow("one date, set back and forth")
        << std::function<void(RecordList<Record> &)>([date](auto &list) {
               for (int day : {900, 3, 500})
                   list->at(40)->setValue(kKey, date(day));
           })
        << false;
    QTest::addRow("nine records") << std::function<void(RecordList<Record> &)>([date](auto &list) {
        for (int i = 0; i < 9; ++i)
            list->at(i * 100)->setValue(kKey, date(1000 - i));
    }) << false;
    // Record 5 is written 300 times before record 6 is written once. Both must end up in the right
    // place: record 5 by day 299, and record 6 at the front by day -1.
    QTest::addRow("more changes than are kept")
        << std::function<void(RecordList<Record> &)>([date](auto &list) {
               for (int i = 0; i < 300; ++i)
                   list->at(5)->setValue(kKey, date(i));
               list->at(6)->setValue(kKey, date(-1));
           })
        << false;
    // The key is taken out directly rather than set to something, which leaves a record without a
    // date. Absent values rank below dates, so it must move to the front when ascending.
    QTest::addRow("date removed") << std::function<void(RecordList<Record> &)>([](auto &list) {
        list->at(300)->properties().remove(kKey);
    }) << false;
    QTest::addRow("dictionary replaced") << std::function<void(RecordList<Record> &)>([](auto &list) {
        list->at(300)->properties() = list->at(2999)->properties();
    }) << false;
    QTest::addRow("dictionary moved in") << std::function<void(RecordList<Record> &)>([date](auto &list) {
        Properties other;
        other.set(kKey, date(-7));
        list->at(301)->properties() = std::move(other);
    }) << false;
    // The test appends record 10 a second time at the end of the list, so this one write has to
    // move two rows.
    QTest::addRow("record twice in the list")
        << std::function<void(RecordList<Record> &)>([date](auto &list) {
               list->at(10)->setValue(kKey, date(-3));
           })
        << false;
    QTest::addRow("record replaced") << std::function<void(RecordList<Record> &)>([date](auto &list) {
        list->replace(20, rec(QStringLiteral("new"), date(-9)));
    }) << false;
    // The column no longer holds dates alone. A text ranks before dates, so this record has to
    // leave its place among them, and a sort that assumes one kind for the whole column would go
    // wrong.
    QTest::addRow("a date becomes a text")
        << std::function<void(RecordList<Record> &)>(
               [](auto &list) { list->at(30)->setValue(kKey, Value::text(QStringLiteral("7"))); })
        << false;
}

void TestListController::sortingAgainReadsWhatChanged()
{
    QFETCH(std::function<void(RecordList<Record> &)>, change);
    QFETCH(bool, filtered);
    auto list = makeList<Record>();
    // 997 is prime and does not divide 7919, so the days run through 0 to 996 in scrambled order
    // and each comes up about three times. That yields ties without any random numbers.
    for (int i = 0; i < 3000; ++i)
        list->append(rec(QStringLiteral("r%1").arg(i), Value::date(double((i * 7919) % 997) * 86400.0)));
    list->append(list->at(10)); // a list may hold a record twice
    const ListController::Predicate odd = [](const RecordPtr &record) {
        return record->text(kLabel).back().digitValue() % 2 == 1;
    };

    // The list is not rebuilt between the two directions, so in the second pass the change meets a
    // list it has already altered. This does no harm, because the expected order comes from a new
    // controller on the same list each time.
    for (const bool ascending : {true, false}) {
        ListController c;
        c.setContent(list);
        c.setFilterPredicate(filtered ? odd : ListController::Predicate());
        c.setSortDescriptors({{kKey, ascending}});
        // The change happens while no sort is set. When the same sort is then set again, whatever
        // the controller still knows from the first time must not hide the change.
        c.setSortDescriptors({});
        change(list);
        c.setSortDescriptors({{kKey, ascending}});
        c.rearrangeObjects();

        // The yardstick: this controller has read only the records as they stand now, so it has
        // nothing outdated to go by.
        ListController fresh;
        fresh.setContent(list);
        fresh.setFilterPredicate(filtered ? odd : ListController::Predicate());
        fresh.setSortDescriptors({{kKey, ascending}});
        QCOMPARE(labels(c.arrangedObjects()), labels(fresh.arrangedObjects()));
    }
}

// Two controllers on one list (the accounts of a client shown in two windows), and code that
// edits the list itself: every controller shows the same records.
void TestListController::changesFromOutsideReachEveryController()
{
    const RecordList<Record> list = letters(3);
    ListController first;
    ListController second;
    first.setContent(list);
    second.setContent(list);
    second.setSortDescriptors({{kLabel, false}});

    // Added through one controller only. The other sorts downwards, so D must appear there in the
    // top row, not at the end.
    first.addObject(rec(QStringLiteral("D")));
    QCOMPARE(labels(first.arrangedObjects()), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(labels(second.arrangedObjects()), (QStringList{"D", "C", "B", "A"}));

    first.removeObjectsAtArrangedObjectIndexes({0});
    QCOMPARE(labels(second.arrangedObjects()), (QStringList{"D", "C", "B"}));

    // In this descending controller row 0 is D, and moving it below the last row sends it to the
    // end of the stored list, where it already was. The list stays B, C, D: it does not take on
    // the order of the rows that were not moved.
    second.moveObjectsInArrangedObjectsFromIndexes({0}, 3);
    QCOMPARE(labels(list), (QStringList{"B", "C", "D"}));
    QCOMPARE(labels(first.arrangedObjects()), (QStringList{"B", "C", "D"}));

    // The controller that made a change keeps its rows where they were put.
    second.addObject(rec(QStringLiteral("Z")));
    // By its sort Z belongs at the top, but a record just added stays in the last row until the
    // next rearrangement.
    QCOMPARE(labels(second.arrangedObjects()).last(), QStringLiteral("Z"));

    // An edit of the list itself, announced once.
    list->prepend(rec(QStringLiteral("A")));
    // The prepend alone goes past the controllers; this call tells them. The one that sorts
    // downwards then arranges anew, which also brings Z from the last row to the first.
    RecordEvents::listChanged(list);
    QCOMPARE(labels(first.arrangedObjects()), (QStringList{"A", "B", "C", "D", "Z"}));
    QCOMPARE(labels(second.arrangedObjects()), (QStringList{"Z", "D", "C", "B", "A"}));
}

void TestListController::searchPredicateMatchesContains_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<Qt::CaseSensitivity>("cs");

    QTest::newRow("part of a word") << "ech" << Qt::CaseInsensitive;
    QTest::newRow("other case") << "ÄPFEL" << Qt::CaseInsensitive;
    QTest::newRow("case counts") << "ÄPFEL" << Qt::CaseSensitive;
    // Each text contains the empty text, so this search keeps each record, even those without the
    // key.
    QTest::newRow("empty text") << "" << Qt::CaseInsensitive;
    // The number 19 has an empty text and is not found under the label key. With the second key
    // added, each record matches through "Zins 19 %".
    QTest::newRow("number") << "19" << Qt::CaseInsensitive;
    QTest::newRow("longer than any") << "Rechnung Äpfel und Birnen" << Qt::CaseInsensitive;
}

void TestListController::searchPredicateMatchesContains()
{
    QFETCH(QString, search);
    QFETCH(Qt::CaseSensitivity, cs);

    // Texts, a number (whose text is empty) and absent keys, under one or two searched keys.
    const QString other = QStringLiteral("other");
    QList<RecordPtr> records;
    for (const Value &value :
         {Value::text(QStringLiteral("Rechnung äpfel")), Value::text(QStringLiteral("Birne")),
          Value::fromInt(19), Value(), Value::text(QString())}) {
        auto record = std::make_shared<Rec>();
        // The null value stands for a record without the label key, so it is left out rather than
        // stored as null.
        if (!value.isNull())
            record->setValue(kLabel, value);
        record->setValue(other, Value::text(QStringLiteral("Zins 19 %")));
        records.append(record);
    }
    // With two keys a record matches if either one contains the text. The loop below works this
    // out the slow, obvious way, and the predicate must agree for each record.
    for (const QStringList &keys : {QStringList{kLabel}, QStringList{kLabel, other}}) {
        const ListController::Predicate predicate =
            ListController::searchPredicate(keys, search, cs);
        QList<RecordPtr> matching;
        for (const RecordPtr &record : records) {
            bool expected = false;
            for (const QString &key : keys)
                expected = expected || record->text(key).contains(search, cs);
            QCOMPARE(predicate(record), expected);
            if (expected)
                matching.append(record);
        }
        // A controller filtering by it, which reads the records itself, keeps the same ones.
        ListController c;
        c.setContent(makeList<Record>(records));
        c.setFilterPredicate(predicate);
        // No sort is set, so the filtered rows must be the very same record objects in list order.
        QCOMPARE(c.arrangedObjects(), matching);
    }
}

// Rearranging the same records moves the rows of the views with them; other records start
// the views over. Neither changes a copy of the arrangement someone holds.
void TestListController::rearrangementFollowsTheRecords()
{
    const RecordList<Record> list = letters(5);
    ListController c;
    watchModel(c);
    c.setContent(list);
    // Taken before the sort: the controller must arrange into a list of its own and leave this
    // copy at A to E, as checked below.
    const QList<RecordPtr> held = c.arrangedObjects();
    // Stands for a view's hold on a row. B is in row 1 of A to E and in row 3 of E to A, and the
    // index must follow it there by itself.
    const QPersistentModelIndex onB(c.index(1, 0));
    QSignalSpy resets(&c, &QAbstractItemModel::modelReset);

    c.setSortDescriptors({{kLabel, false}});
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"E", "D", "C", "B", "A"}));
    QCOMPARE(labels(held), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(onB.row(), 3);
    // A reset would throw away the selection, scroll position and persistent indexes of the views,
    // so reordering the same records must do without one.
    QCOMPARE(resets.count(), 0);

    // After a record was put in by hand, the next rearrangement still follows every record.
    QVERIFY(c.insertObject(rec(QStringLiteral("C2")), 0));
    c.rearrangeObjects();
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"E", "D", "C2", "C", "B", "A"}));
    // C2 now stands above it, so B is one row further down, in row 4.
    QCOMPARE(onB.row(), 4);
    QCOMPARE(resets.count(), 0);

    // As many records as before, but other ones.
    c.setFilterPredicate(ListController::searchPredicate({kLabel}, QStringLiteral("C")));
    // C2 was inserted in front of the row that held E, so in the list it stands just before E, at
    // index 4; the changes below rely on that.
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"C2", "C"}));
    const QPersistentModelIndex onC2(c.index(0, 0));
    const int resetsBefore = resets.count();
    // This record drops out of the filter while the next one, B renamed to BC, comes in. The
    // number of rows stays 2, so comparing counts alone would miss that they are not the same
    // records.
    list->at(4)->setValue(kLabel, Value::text(QStringLiteral("X"))); // was C2
    list->at(1)->setValue(kLabel, Value::text(QStringLiteral("BC")));
    c.rearrangeObjects();
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"C", "BC"}));
    // Rows cannot be followed when a record has gone, so exactly one reset is expected, and it
    // makes the index held on C2 invalid.
    QCOMPARE(resets.count(), resetsBefore + 1);
    QVERIFY(!onC2.isValid());

    // One record twice in the list: both rows stay.
    c.setFilterPredicate(nullptr);
    // Appended to the list without telling the controller; the rearrangement reads the list again
    // and finds it. A mapping from record to row would lose one of the two A rows here.
    list->append(list->at(0));
    c.rearrangeObjects();
    c.setSortDescriptors({{kLabel, true}});
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "A", "BC", "C", "D", "E", "X"}));
}

void TestListController::filteringKeepsSelectionSane_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("avoidsEmpty");
    QTest::addColumn<bool>("preserves");
    QTest::addColumn<QStringList>("arranged");
    QTest::addColumn<QString>("selected"); // C is selected before

    QTest::newRow("selected record stays visible")
        << QStringList{"A"} << true << true << QStringList{"B", "C", "D"} << "C";
    QTest::newRow("selected record hidden: first selected")
        << QStringList{"A", "C"} << true << true << QStringList{"B", "D"} << "B";
    // With empty selections allowed, nothing steps in for the hidden record C.
    QTest::newRow("selected record hidden, empty selection allowed")
        << QStringList{"A", "C"} << false << true << QStringList{"B", "D"} << "";
    // With no rows left, even a controller that avoids an empty selection must report none.
    QTest::newRow("everything hidden")
        << QStringList{"A", "B", "C", "D"} << true << true << QStringList{} << "";
    // C would still be visible, but without preserving, the selection starts over at the first
    // visible row.
    QTest::newRow("selection not preserved")
        << QStringList{"A"} << true << false << QStringList{"B", "C", "D"} << "B";
}

void TestListController::filteringKeepsSelectionSane()
{
    QFETCH(QStringList, hidden);
    QFETCH(bool, avoidsEmpty);
    QFETCH(bool, preserves);
    QFETCH(QStringList, arranged);
    QFETCH(QString, selected);

    ListController c;
    watchModel(c);
    // Both options come before the content, since they decide how the selection is chosen from
    // then on.
    c.setAvoidsEmptySelection(avoidsEmpty);
    c.setPreservesSelection(preserves);
    c.setContent(letters(4));
    c.setSelectionIndex(2);

    c.setFilterPredicate(
        [hidden](const RecordPtr &r) { return !hidden.contains(r->text(kLabel)); });
    QCOMPARE(labels(c.arrangedObjects()), arranged);
    QCOMPARE(selectedLabel(c), selected);
    QCOMPARE(c.selectionIndex(),
             selected.isEmpty() ? ListController::NotFound : arranged.indexOf(selected));
    QCOMPARE(c.selectedObjects().size(), selected.isEmpty() ? 0 : 1);

    // Removing the filter shows every record and keeps what is selected now.
    c.setFilterPredicate({});
    QCOMPARE(c.count(), 4);
    // An empty selection also counts as something to keep: after "everything hidden" the four rows
    // return with none selected, although the controller avoids empty selections. Without
    // preserving, it starts over at A.
    QCOMPARE(selectedLabel(c), preserves ? selected : QStringLiteral("A"));
}

// Records of one class usually hold their keys in one order, but not always: a record whose
// keys were set in another order, or that lacks the key, is sorted and searched by its own.
void TestListController::keysInAnyOrder()
{
    auto list = makeList<Record>();
    // The label is set last, so its position varies from record to record as well.
    const auto add = [&list](const QString &label, const QList<std::pair<QString, Value>> &keys) {
        auto record = std::make_shared<Rec>();
        for (const auto &[key, value] : keys)
            record->setValue(key, value);
        record->setValue(kLabel, Value::text(label));
        list->append(record);
    };
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    // The sort key comes first in a, second in b, third in d and is missing in c. A lookup that
    // reuses the position found in one record would read the wrong value in the next.
    add("a", {{kKey, Value::fromFloat(3)}, {x, Value::text("Miete")}});
    add("b", {{x, Value::text("Porto")}, {kKey, Value::fromFloat(1)}});
    add("c", {{y, Value::fromFloat(0)}, {x, Value::fromFloat(7)}});
    add("d", {{x, Value::text("Büromiete")}, {y, Value::text("x")}, {kKey, Value::fromFloat(2)}});

    ListController c;
    c.setContent(list);
    c.setSortDescriptors({{kKey, true}});
    // c lacks the key and therefore comes first, then 1, 2 and 3.
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"c", "b", "d", "a"}));
    // Finds "Miete" and "Büromiete" whatever their case. The x of c is the number 7, which has no
    // text to search, and the matches keep their sorted order, d before a.
    c.setFilterPredicate(ListController::searchPredicate({x}, QStringLiteral("miete")));
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"d", "a"}));
}

void TestListController::newContentSelectsFirst()
{
    ListController c;
    watchModel(c);
    // Before any content is set there is nothing to select, yet records can be inserted. That
    // differs from content explicitly set to no list, checked at the end.
    QCOMPARE(c.selectionIndex(), ListController::NotFound);
    QVERIFY(c.canInsert());

    QSignalSpy selectionSpy(&c, &ListController::selectionChanged);
    c.setContent(letters(3));
    QCOMPARE(c.selectionIndex(), 0);
    // Setting new content announces the selection once, not separately for clearing the old one
    // and choosing the new.
    QCOMPARE(selectionSpy.count(), 1);

    // A selection emptied on purpose stays empty through a rearrangement.
    c.setSelectionIndexes({});
    // This must not pick the first row again, as new content does.
    c.rearrangeObjects();
    QCOMPARE(c.selectionIndex(), ListController::NotFound);

    c.setContent(makeList<Record>());
    QCOMPARE(c.selectionIndex(), ListController::NotFound);
    QVERIFY(c.selectedObjects().isEmpty());

    // An empty list can take records; no list at all cannot, so adding is refused rather than the
    // record being lost.
    c.setContent(RecordListRef());
    QVERIFY(!c.canInsert());
    QVERIFY(!c.addObject(rec("X")));
    QCOMPARE(c.count(), 0);
}

void TestListController::addAndInsert_data()
{
    QTest::addColumn<bool>("selectsInserted");
    QTest::newRow("inserted records selected") << true;
    QTest::newRow("selection kept") << false;
}

void TestListController::addAndInsert()
{
    QFETCH(bool, selectsInserted);

    auto list = makeList<Record>();
    list->append(rec("C"));
    list->append(rec("A"));
    ListController c;
    watchModel(c);
    c.setSelectsInsertedObjects(selectsInserted);
    // add() gets its new record from this function; insertRefusesWhatDoesNotFit shows that without
    // one it declines.
    c.setObjectFactory([] { return rec("new"); }, QStringLiteral("Rec"));
    c.setContent(list);
    c.setSortDescriptors({{kLabel, true}});
    c.setSelectionIndex(0); // A
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "C"}));

    // add() appends to the list and to the arrangement, unsorted until rearranged.
    QSignalSpy contentSpy(&c, &ListController::contentChanged);
    // The spy above sees one contentChanged for the whole step, though the list, the arrangement
    // and possibly the selection change.
    const RecordPtr added = c.add();
    QVERIFY(added);
    QCOMPARE(contentSpy.count(), 1);
    QCOMPARE(labels(list), (QStringList{"C", "A", "new"}));
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "C", "new"}));
    QCOMPARE(selectedLabel(c), selectsInserted ? QStringLiteral("new") : QStringLiteral("A"));
    c.rearrangeObjects();
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "C", "new"}));

    // An inserted record goes into the list before the record that held its row.
    QVERIFY(c.insertObject(rec("B"), 1));
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "B", "C", "new"}));
    // B went into row 1, which C held, so in the list it stands before C, at the very front. Its
    // row and its list index differ because the list is not sorted.
    QCOMPARE(labels(list), (QStringList{"B", "C", "A", "new"}));
    QCOMPARE(selectedLabel(c), selectsInserted ? QStringLiteral("B") : QStringLiteral("A"));

    // Several at once: each index counts those inserted before it.
    QVERIFY(c.insertObjects({rec("x"), rec("y")}, {4, 5}));
    // There were four rows, so index 4 appends x, and index 5 is valid only because x is then
    // already in. The list grows at its end in the same order.
    QCOMPARE(labels(c.arrangedObjects()), (QStringList{"A", "B", "C", "new", "x", "y"}));
    QCOMPARE(labels(list), (QStringList{"B", "C", "A", "new", "x", "y"}));
    const ListController::IndexSet expected =
        selectsInserted ? ListController::IndexSet{4, 5} : ListController::IndexSet{0};
    QCOMPARE(c.selectionIndexes(), expected);
}

void TestListController::insertRefusesWhatDoesNotFit()
{
    auto list = letters(2);
    ListController c;
    watchModel(c);
    c.setContent(list);

    QVERIFY(!c.canAdd()); // no factory
    QVERIFY(!c.add());
    // With two rows, 2 would still be valid and append; 3 leaves a gap.
    QVERIFY(!c.insertObject(rec("X"), 3));
    QVERIFY(!c.insertObject(rec("X"), -1));
    // The same index twice is ambiguous, so the whole call is refused; neither record goes in, as
    // the unchanged list below shows.
    QVERIFY(!c.insertObjects({rec("X"), rec("Y")}, {1, 1}));
    QVERIFY(!c.addObject(RecordPtr()));
    QCOMPARE(labels(list), (QStringList{"A", "B"}));
    QCOMPARE(c.count(), 2);
}

void TestListController::removal_data()
{
    QTest::addColumn<ListController::IndexSet>("selection");
    QTest::addColumn<QStringList>("removeLabels"); // empty: remove the selection
    QTest::addColumn<bool>("avoidsEmpty");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("selected");

    using S = ListController::IndexSet;
    // The selection stays on row 1, now held by C, so repeated removal works its way down the
    // list.
    QTest::newRow("middle row: the next one moves up")
        << S{1} << QStringList{} << true << QStringList{"A", "C", "D"} << "C";
    // Row 3 is gone, so the selection falls back to the new last row.
    QTest::newRow("last row: the new last")
        << S{3} << QStringList{} << true << QStringList{"A", "B", "C"} << "C";
    QTest::newRow("first row") << S{0} << QStringList{} << true << QStringList{"B", "C", "D"}
                               << "B";
    QTest::newRow("two rows apart")
        << S{1, 3} << QStringList{} << true << QStringList{"A", "C"} << "C";
    QTest::newRow("every row") << S{0, 1, 2, 3} << QStringList{} << true << QStringList{} << "";
    // The same removal as in the first case, but no neighbour is selected in its place.
    QTest::newRow("empty selection allowed")
        << S{1} << QStringList{} << false << QStringList{"A", "C", "D"} << "";
    // Although empty selections are avoided, one that is already empty is left alone.
    QTest::newRow("nothing selected removes nothing")
        << S{} << QStringList{} << true << QStringList{"A", "B", "C", "D"} << "";
    // C moves from row 2 to row 1, and the selection has to follow the record, not the row number.
    QTest::newRow("another record: selection stays on its record")
        << S{2} << QStringList{"A"} << true << QStringList{"B", "C", "D"} << "C";
    QTest::newRow("the selected record by name")
        << S{2} << QStringList{"C"} << true << QStringList{"A", "B", "D"} << "D";
}

void TestListController::removal()
{
    QFETCH(ListController::IndexSet, selection);
    QFETCH(QStringList, removeLabels);
    QFETCH(bool, avoidsEmpty);
    QFETCH(QStringList, remaining);
    QFETCH(QString, selected);

    auto list = letters(4);
    ListController c;
    watchModel(c);
    c.setAvoidsEmptySelection(avoidsEmpty);
    c.setContent(list);
    c.setSelectionIndexes(selection);
    // Asked before anything is removed: only the selection matters here, even in cases that go on
    // to remove records by name.
    QCOMPARE(c.canRemove(), !selection.isEmpty());

    if (removeLabels.isEmpty()) {
        c.remove();
    } else {
        QList<RecordPtr> records;
        // The records are collected first and removed afterwards, so the list does not change
        // while it is being walked.
        for (const RecordPtr &r : *list) {
            if (removeLabels.contains(r->text(kLabel)))
                records.append(r);
        }
        c.removeObjects(records);
    }
    QCOMPARE(labels(list), remaining);
    QCOMPARE(labels(c.arrangedObjects()), remaining);
    QCOMPARE(selectedLabel(c), selected);
    QCOMPARE(c.selectionIndex(),
             selected.isEmpty() ? ListController::NotFound : remaining.indexOf(selected));
    // The shared selection model must agree too, or a view would highlight a row the controller
    // does not treat as selected.
    QCOMPARE(selectedModelRows(c), c.selectionIndexes());
}

void TestListController::stepping_data()
{
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<int>("step"); // +1 next, -1 previous
    QTest::addColumn<qsizetype>("expected");
    QTest::addColumn<bool>("canNext");
    QTest::addColumn<bool>("canPrevious");

    // A table cell must have exactly its column's type; that is why the other numbers are wrapped
    // in qsizetype as well.
    const qsizetype none = ListController::NotFound;
    QTest::newRow("next from the first") << qsizetype(0) << 1 << qsizetype(1) << true << true;
    QTest::newRow("next at the last stays") << qsizetype(2) << 1 << qsizetype(2) << false << true;
    QTest::newRow("previous at the first stays")
        << qsizetype(0) << -1 << qsizetype(0) << true << false;
    QTest::newRow("previous from the last") << qsizetype(2) << -1 << qsizetype(1) << true << true;
    // Stepping needs a starting point: with nothing selected, "next" does not jump to the first
    // row.
    QTest::newRow("next without selection") << none << 1 << none << false << false;
    // Step 0 only sets the index. With three rows, 3 is out of range and clears the selection
    // instead of settling on the last row.
    QTest::newRow("index beyond the rows empties") << qsizetype(3) << 0 << none << false << false;
    QTest::newRow("negative index empties") << qsizetype(-5) << 0 << none << false << false;
}

void TestListController::stepping()
{
    QFETCH(qsizetype, start);
    QFETCH(int, step);
    QFETCH(qsizetype, expected);
    QFETCH(bool, canNext);
    QFETCH(bool, canPrevious);

    ListController c;
    c.setContent(letters(3));
    c.setSelectionIndex(start);
    if (step > 0)
        c.selectNext();
    else if (step < 0)
        c.selectPrevious();
    QCOMPARE(c.selectionIndex(), expected);
    QCOMPARE(c.selectionIndexes().size(), expected == ListController::NotFound ? 0 : 1);
    QCOMPARE(c.canSelectNext(), canNext);
    QCOMPARE(c.canSelectPrevious(), canPrevious);
}

void TestListController::childFollowsParentSelection()
{
    auto clients = makeList<Client>();
    for (int i = 0; i < 2; ++i)
        clients->append(std::make_shared<Client>());
    auto oldYear = std::make_shared<Year>();
    // Only the first client has a year, so switching to the second shows whether the years are
    // really exchanged.
    clients->at(0)->theYears()->append(oldYear);

    ListController clientController;
    ListController yearController;
    ListController listController;
    watchModel(yearController);
    // The class serves two purposes below: it tells add() what to create, and it lets a list
    // refuse records of another kind.
    clientController.setObjectClass<Client>();
    yearController.setObjectClass<Year>();
    listController.setObjectClass<Thelist>();
    clientController.setContent(clients);
    // The child reads its list from the record selected in the parent. Chained twice, one
    // selection in the clients decides the years and, through the year selected there, the
    // periods.
    yearController.setContentFromParent(&clientController, &Client::theYears);
    listController.setContentFromParent(&yearController, &Year::thelists);

    // The first client is selected with its content; its only year follows.
    QCOMPARE(yearController.content().identity(), clients->at(0)->theYears().get());
    QCOMPARE(yearController.selectedObject(), RecordPtr(oldYear));
    // identity() compares the list objects themselves. Equal contents would not do: two empty
    // lists look the same, but a record added to the wrong one would end up with another client.
    QCOMPARE(listController.content().identity(), oldYear->thelists().get());

    // Another client: its (empty) years; adding lands in that client's own list.
    clientController.setSelectionIndex(1);
    QCOMPARE(yearController.content().identity(), clients->at(1)->theYears().get());
    QCOMPARE(yearController.selectionIndex(), ListController::NotFound);
    // No year is selected, so there is no record to take a list from. That is no list at all, not
    // an empty one.
    QVERIFY(listController.content().isNull());
    const RecordPtr year = yearController.add();
    QVERIFY(std::dynamic_pointer_cast<Year>(year));
    // The new year is in the client's own list, so the controller did not work on a copy.
    QCOMPARE(clients->at(1)->theYears()->size(), 1);
    QCOMPARE(RecordPtr(clients->at(1)->theYears()->first()), year);
    QCOMPARE(yearController.selectedObject(), year);
    // The new year is selected, so the periods follow it, and a new period joins it.
    const RecordPtr period = listController.add();
    QCOMPARE(std::static_pointer_cast<Year>(year)->thelists()->size(), 1);
    QCOMPARE(RecordPtr(std::static_pointer_cast<Year>(year)->thelists()->first()), period);

    // A record of another class is refused by the typed list.
    QVERIFY(!yearController.addObject(std::make_shared<Client>()));
    QCOMPARE(clients->at(1)->theYears()->size(), 1);

    // A list replaced on the record is picked up at once, and a rearrangement keeps it.
    auto yearRecord = std::static_pointer_cast<Year>(year);
    // No call is made to the controller here: it has to notice by itself that the record now holds
    // another list, or it would go on showing and filling the old one.
    yearRecord->setThelists(makeList<Thelist>({std::make_shared<Thelist>()}));
    QCOMPARE(listController.content().identity(), yearRecord->thelists().get());
    QCOMPARE(listController.count(), 1);
    listController.rearrangeObjects();
    QCOMPARE(listController.content().identity(), yearRecord->thelists().get());
    QCOMPARE(listController.count(), 1);

    // No client selected: no list, nothing can be added anywhere down the chain.
    clientController.setSelectionIndexes({});
    // Losing the selection at the top reaches both levels below.
    QVERIFY(yearController.content().isNull());
    QVERIFY(listController.content().isNull());
    QVERIFY(!yearController.canAdd());
    QVERIFY(!yearController.add());
    QCOMPARE(yearController.count(), 0);
    QCOMPARE(yearController.selectionIndex(), ListController::NotFound);

    // setContent ends the following.
    yearController.setContent(makeList<Year>());
    // The clients change their selection again, but the year controller has been given its own
    // content and must not be drawn back to a client's list.
    clientController.setSelectionIndex(0);
    QVERIFY(yearController.content().identity() != clients->at(0)->theYears().get());
    QCOMPARE(yearController.parentController(), nullptr);
}

// The target is the row in front of which the moved rows land, counted before the move; 5, one
// past the last row, means the end. The result column holds the rows they occupy afterwards.
void TestListController::moveRows_data()
{
    QTest::addColumn<ListController::IndexSet>("rows");
    QTest::addColumn<qsizetype>("target");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<ListController::IndexSet>("result");

    using S = ListController::IndexSet;
    // A goes in front of D, which was row 3. Taking A out shifts the rows up by one, so it ends in
    // row 2.
    QTest::newRow("down") << S{0} << qsizetype(3) << QStringList{"B", "C", "A", "D", "E"} << S{2};
    // Rows that were apart become neighbours and keep their order.
    QTest::newRow("two rows to the top")
        << S{1, 3} << qsizetype(0) << QStringList{"B", "D", "A", "C", "E"} << S{0, 1};
    QTest::newRow("below the last row")
        << S{4} << qsizetype(5) << QStringList{"A", "B", "C", "D", "E"} << S{4};
    QTest::newRow("onto itself") << S{2} << qsizetype(2) << QStringList{"A", "B", "C", "D", "E"}
                                 << S{2};
    // For row 2, targets 2 and 3 both mean the place it already has.
    QTest::newRow("just below itself")
        << S{2} << qsizetype(3) << QStringList{"A", "B", "C", "D", "E"} << S{2};
    QTest::newRow("to the end") << S{0, 2} << qsizetype(5) << QStringList{"B", "D", "E", "A", "C"}
                                << S{3, 4};
    // A and E go in front of C. One of them came from above the target, so the block starts at 2 -
    // 1 = 1 and fills rows 1 and 2.
    QTest::newRow("rows around the target")
        << S{0, 4} << qsizetype(2) << QStringList{"B", "A", "E", "C", "D"} << S{1, 2};
}

void TestListController::moveRows()
{
    QFETCH(ListController::IndexSet, rows);
    QFETCH(qsizetype, target);
    QFETCH(QStringList, order);
    QFETCH(ListController::IndexSet, result);

    auto list = letters(5);
    ListController c;
    watchModel(c);
    c.setContent(list);
    // Selects one of the rows about to move, so the checks below show whether the selection
    // travels with its record.
    c.setSelectionIndex(rows.first());
    const QString selected = selectedLabel(c);

    QCOMPARE(c.moveObjectsInArrangedObjectsFromIndexes(rows, target), result);
    QCOMPARE(labels(c.arrangedObjects()), order);
    QCOMPARE(labels(list), order); // the stored order follows
    QCOMPARE(selectedLabel(c), selected);
    QCOMPARE(selectedModelRows(c), c.selectionIndexes());
}

void TestListController::selectionModelFollowsBothWays()
{
    ListController c;
    watchModel(c);
    c.setColumns({{kLabel, QStringLiteral("Name")}, {kKey, QStringLiteral("Key")}});
    c.setContent(letters(4));
    QItemSelectionModel *model = c.selectionModel();
    QSignalSpy spy(&c, &ListController::selectionChanged);

    c.setSelectionIndex(2);
    QCOMPARE(selectedModelRows(c), (QList<qsizetype>{2}));
    // The current index must move too, since keyboard steps in a view start from it, not from the
    // selection.
    QCOMPARE(model->currentIndex().row(), 2);

    // A click in a view (through the shared selection model) selects in the controller.
    spy.clear();
    // The index lies in the second column; the Rows flag widens the click to the whole row, which
    // is what the controller counts as a selected record.
    model->select(c.index(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(c.selectionIndex(), 0);
    // One signal only: taking over the view's choice must not be sent back to the model and
    // announced again.
    QCOMPARE(spy.count(), 1);
    model->select(c.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(c.selectionIndexes(), (ListController::IndexSet{0, 3}));

    // Re-sorting moves the selected rows in the model with their records.
    c.setSortDescriptors({{kLabel, false}});
    // A and D have swapped rows 0 and 3, so the index set below reads the same as before. Only the
    // labels, listed in row order, show that the selection followed the records.
    QCOMPARE(labels(c.selectedObjects()), (QStringList{"D", "A"}));
    QCOMPARE(c.selectionIndexes(), (ListController::IndexSet{0, 3}));
    c.setSelectionIndex(1);
    QCOMPARE(selectedModelRows(c), (QList<qsizetype>{1}));

    // Removing a row from the controller: the model selects what the controller selects.
    c.remove();
    // The rows were D, C, B, A with C selected; after its removal B holds row 1.
    QCOMPARE(selectedLabel(c), QStringLiteral("B"));
    QCOMPARE(selectedModelRows(c), (QList<qsizetype>{1}));

    // A view that clears its selection leaves the controller with none.
    model->clearSelection();
    QCOMPARE(c.selectionIndex(), ListController::NotFound);
}

void TestListController::editingWritesDeclaredKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("before");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Value>("after");

    const int edit = Qt::EditRole;
    // The kinds travel through the table as plain ints, and the test turns them back into a kind
    // when it builds the column.
    auto k = [](Value::Kind kind) {
        return int(kind);
    };
    // The column's kind decides what is stored, not the kind found in the record: a text becomes a
    // float. The point groups thousands here and the comma is the decimal sign.
    QTest::newRow("float from German text")
        << k(Value::Kind::Float) << Value::text("3") << QVariant("1.234,5") << edit << true
        << Value::fromFloat(1234.5f);
    // A single point followed by one digit is read as the decimal sign, although the locale is
    // German.
    QTest::newRow("float from point text") << k(Value::Kind::Float) << Value() << QVariant("12.5")
                                           << edit << true << Value::fromFloat(12.5f);
    QTest::newRow("float from a spin box")
        << k(Value::Kind::Float) << Value::fromFloat(1) << QVariant(3.25) << edit << true
        << Value::fromFloat(3.25f);
    // An emptied field counts as 0 and is accepted, in contrast to the word in the next case,
    // which leaves the old value in place.
    QTest::newRow("float from nothing typed")
        << k(Value::Kind::Float) << Value::fromFloat(1) << QVariant("") << edit << true
        << Value::fromFloat(0);
    QTest::newRow("float refuses a word")
        << k(Value::Kind::Float) << Value::fromFloat(1) << QVariant("abc") << edit << false
        << Value::fromFloat(1);
    QTest::newRow("int from text") << k(Value::Kind::Int) << Value::text("x") << QVariant("7")
                                   << edit << true << Value::fromInt(7);
    // This is 2 to the power of 53, plus 1, the first whole number a double cannot hold. Passing
    // it through a double would store a value one lower.
    QTest::newRow("integer beyond 32 bits")
        << k(Value::Kind::Integer) << Value() << QVariant(qlonglong(9007199254740993LL)) << edit
        << true << Value::fromInteger(9007199254740993LL);
    QTest::newRow("text from text") << k(Value::Kind::Text) << Value::fromFloat(2)
                                    << QVariant("Büro") << edit << true << Value::text("Büro");
    // Views hand over the check state as a number under its own role; it is stored as a bool even
    // where an int stood before.
    QTest::newRow("bool from a check box")
        << k(Value::Kind::Bool) << Value::fromInt(0) << QVariant(int(Qt::Checked))
        << int(Qt::CheckStateRole) << true << Value::fromBool(true);
    // A date editor delivers only the day. Half past two is taken from the stored value; the next
    // case has no earlier value and gets midnight.
    QTest::newRow("date keeps its time of day")
        << k(Value::Kind::Date) << localDate(2024, 3, 5, 14, 30) << QVariant(QDate(2024, 4, 1))
        << edit << true << localDate(2024, 4, 1, 14, 30);
    QTest::newRow("date typed in German") << k(Value::Kind::Date) << Value() << QVariant("1.4.2024")
                                          << edit << true << localDate(2024, 4, 1);
}

void TestListController::editingWritesDeclaredKind()
{
    QFETCH(int, kind);
    QFETCH(Value, before);
    QFETCH(QVariant, input);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    QFETCH(Value, after);

    auto list = letters(2);
    list->at(1)->setValue(kKey, before);
    ListController c;
    watchModel(c);
    ListController::Column column{kKey, QStringLiteral("Wert"), Value::Kind(kind)};
    column.editable = true;
    c.setColumns({{kLabel, QStringLiteral("Name")}, column});
    c.setContent(list);
    // Both spies start after the setup, so they count only what the edit announces.
    QSignalSpy dataSpy(&c, &ListController::dataChanged);
    QSignalSpy objectSpy(&c, &ListController::objectChanged);

    QCOMPARE(c.setData(c.index(1, 1), input, role), accepted);
    const Value stored = list->at(1)->value(kKey);
    // The kind is checked on its own, so that the right number stored as the wrong kind is
    // reported as just that.
    QCOMPARE(int(stored.kind()), int(after.kind()));
    QCOMPARE(stored, after);
    // A refused edit must stay silent; otherwise views and listeners would react to a change that
    // did not happen.
    QCOMPARE(dataSpy.count(), accepted ? 1 : 0);
    QCOMPARE(objectSpy.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(dataSpy.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(objectSpy.first().at(0).value<RecordPtr>(), list->at(1));
    }
    // Read-only columns refuse.
    QVERIFY(!c.setData(c.index(1, 0), QStringLiteral("Z")));
    QCOMPARE(list->at(1)->text(kLabel), QStringLiteral("B"));
}

void TestListController::displayAndRoles()
{
    auto list = letters(2);
    list->at(0)->setValue("amount", Value::fromFloat(1234.5f));
    list->at(0)->setValue("paid", Value::fromBool(true));
    list->at(1)->setValue("amount", Value::text("7.25")); // numeric text, as amounts may be
    ListController c;
    ListController::Column amount{"amount", QStringLiteral("Betrag"), Value::Kind::Float};
    amount.formatter = [](const Value &v) -> QString {
        // Asks the value for its number, which is why the text "7.25" of the second record also
        // shows as "7,25 €".
        return QLocale().toString(v.floatValue(), 'f', 2) + QStringLiteral(" €");
    };
    ListController::Column paid{"paid", QStringLiteral("Bezahlt"), Value::Kind::Bool};
    paid.editable = true;
    c.setColumns({{kLabel, QStringLiteral("Name")}, amount, paid});
    c.setContent(list);

    QCOMPARE(c.columnCount(), 3);
    QCOMPARE(c.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Betrag"));
    QCOMPARE(c.data(c.index(0, 0)).toString(), QStringLiteral("A"));
    QCOMPARE(c.data(c.index(0, 1)).toString(), QStringLiteral("1.234,50 €"));
    QCOMPARE(c.data(c.index(1, 1)).toString(), QStringLiteral("7,25 €"));
    // An editor gets the bare number even though the record holds a text; the formatted string
    // with its euro sign would be no use for editing.
    QCOMPARE(c.data(c.index(1, 1), Qt::EditRole).toDouble(), 7.25);
    QCOMPARE(c.data(c.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The second record has no such key, and an absent value shows as unchecked.
    QCOMPARE(c.data(c.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(c.flags(c.index(0, 2)) & Qt::ItemIsUserCheckable);
    // The column was not marked editable, which is enough to keep its cells read-only.
    QVERIFY(!(c.flags(c.index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(c.data(c.index(1, 0), ListController::RecordRole).value<RecordPtr>(), list->at(1));
    // Code that needs the value as stored, with its kind, asks for this role and so passes by the
    // formatter.
    QCOMPARE(c.data(c.index(0, 1), ListController::ValueRole).value<Value>(),
             Value::fromFloat(1234.5f));
}

// No display is needed: item models and selection models belong to Qt's core, so a plain core
// application is enough to run these tests.
QTEST_GUILESS_MAIN(TestListController)
#include "tst_listcontroller.moc"
