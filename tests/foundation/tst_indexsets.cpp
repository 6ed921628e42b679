/*
 * Checks how many members of a set fall in a range that starts at a location and ends just before
 * location + length. Each row holds a set, a range and the expected count, with most of the
 * interest at the edges of the range.
 */
#include "foundation/indexsets.h"

#include <QtTest>
#include <limits>

using Indexes = std::set<qsizetype>;
// Test columns are stored as QVariant, which needs the set type to be known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(Indexes)

class TestIndexSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countOfIndexesInRange_data();
    void countOfIndexesInRange();
};

void TestIndexSets::countOfIndexesInRange_data()
{
    QTest::addColumn<Indexes>("indexes");
    QTest::addColumn<qsizetype>("location");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("count");

    constexpr qsizetype max = std::numeric_limits<qsizetype>::max();
    const Indexes set{2, 5, 9};
    QTest::newRow("all") << set << qsizetype(0) << qsizetype(10) << qsizetype(3);
    // The range ends at 3 + 6 = 9, which is excluded, so only 5 counts.
    QTest::newRow("middle") << set << qsizetype(3) << qsizetype(6) << qsizetype(1);
    QTest::newRow("starts on an index") << set << qsizetype(5) << qsizetype(4) << qsizetype(1);
    QTest::newRow("ends before an index") << set << qsizetype(6) << qsizetype(3) << qsizetype(0);
    QTest::newRow("empty range on an index") << set << qsizetype(9) << qsizetype(0) << qsizetype(0);
    QTest::newRow("one on an index") << set << qsizetype(9) << qsizetype(1) << qsizetype(1);
    QTest::newRow("before all") << set << qsizetype(0) << qsizetype(2) << qsizetype(0);
    QTest::newRow("after all") << set << qsizetype(10) << qsizetype(5) << qsizetype(0);
    QTest::newRow("to the largest index") << set << qsizetype(0) << max << qsizetype(3);
    // 3 + max does not fit in qsizetype, yet both members must count; a wrapped sum would put the
    // end before the start.
    QTest::newRow("range past the largest index")
        << Indexes{3, max - 1} << qsizetype(3) << max << qsizetype(2);
    // A negative length counts as empty, although the location itself is in the set.
    QTest::newRow("negative length") << set << qsizetype(5) << qsizetype(-3) << qsizetype(0);
    QTest::newRow("empty set") << Indexes{} << qsizetype(0) << qsizetype(10) << qsizetype(0);
}

void TestIndexSets::countOfIndexesInRange()
{
    QFETCH(Indexes, indexes);
    QFETCH(qsizetype, location);
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, count);
    QCOMPARE(IndexSets::countOfIndexesInRange(indexes, location, length), count);
}

QTEST_GUILESS_MAIN(TestIndexSets)
#include "tst_indexsets.moc"
