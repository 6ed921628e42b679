// The cash book: the balance check, the three ways of adding, deleting and numbering.
#include "ledgertesthelpers.h"

#include "entries/entrydate.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/ledgertext.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/model.h"
#include "platform/keyedarchive.h"

#include <limits>

namespace L = CashBookLedger;
namespace K = CashBookItemKey;

// Tests a cash book whose balance may not be pushed below zero on any day. Money comes in or goes
// out by a carry-over, a deposit or the take-over of a journal entry, and deleting an entry
// reverses it; each change is judged by its place among the days, and a refused one must leave
// everything as it was. The entries table follows the selected book, and L::prepare runs on it
// before entries are added. The balance is held twice, in the book for the end and in each entry
// for its own place, and both must move together.
class TestCashBook : public QObject
{
    Q_OBJECT

private:
    // A selected book of the fixture's client holding `balance`.
    static CashbookPtr book(LedgerFixture &f, float balance)
    {
        // The table is prepared before the book exists, the order the tests keep throughout. The
        // balance is then written straight into the book without an entry behind it, so the ledger
        // has to count it as money already there.
        L::prepare(*f.tree.cashBookItems());
        auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->add());
        book->setValue(CashbookKey::kassenbestand, Value::fromFloat(balance));
        return book;
    }
    static QList<int> numbers(LedgerFixture &f)
    {
        // Reads the table's arrangement, not the book's own list, so the result shows the order a
        // user sees and leaves out filtered entries.
        QList<int> numbers;
        for (const RecordPtr &entry : f.tree.cashBookItems()->arrangedObjects())
            numbers.append(entry->value(K::nummer).intValue());
        return numbers;
    }

private Q_SLOTS:
    void balanceCheck_data();
    void balanceCheck();
    void takeOverWritesTheEntryAndTheBalance();
    void takenOverMarker_data();
    void takenOverMarker();
    void newBookWithAndWithoutCarryOver();
    void depositsAndDeletionsMoveTheBalance_data();
    void depositsAndDeletionsMoveTheBalance();
    void depositBeyondTheBalance_data();
    void depositBeyondTheBalance();
    void datesOfCarryOverAndDeposit();
    void numbersRepeatAfterADeletionInTheOrderOfAdding();
    void deletionFindsTheEntryInAnyArrangement_data();
    void deletionFindsTheEntryInAnyArrangement();
    void typedSums_data();
    void typedSums();
    void changesThroughTheDays_data();
    void changesThroughTheDays();
    void runningBalanceFollowsTheDays();
    void aDayChangedElsewhereCounts_data();
    void aDayChangedElsewhereCounts();
    void depositDayInTheBooksYear_data();
    void depositDayInTheBooksYear();
};

// Kind 1 takes the amount out of the balance, kinds 2 and 0 put it in, and a negative amount turns
// the direction round. A change that lowers the balance is refused when it ends below zero by more
// than a small tolerance.
void TestCashBook::balanceCheck_data()
{
    QTest::addColumn<float>("balance");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<Value>("amount");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("after");

    QTest::newRow("100 - 100 → 0") << 100.0f << qint64(1) << Value::text("100") << true << 0.0f;
    // 100 - 100,0005 is -0,0005 and passes, while the next row ends at -0,01 and is refused, so
    // the tolerance lies below one cent. The expected value repeats the float subtraction to get
    // the same rounding.
    QTest::newRow("100 - 100,0005 within the tolerance")
        << 100.0f << qint64(1) << Value::text("100,0005") << true << (100.0f - 100.0005f);
    QTest::newRow("100 - 100,01 refused") << 100.0f << qint64(1) << Value::text("100,01") << false
                                          << 100.0f;
    QTest::newRow("German thousands") << 2000.0f << qint64(1) << Value::text("1.234,56") << true
                                      << (2000.0f - 1234.56f);
    // An amount may be stored as a number instead of German text; it is checked in the same way,
    // and 50 - 60 is refused.
    QTest::newRow("imported number") << 50.0f << qint64(1) << Value::fromFloat(60) << false << 50.0f;
    QTest::newRow("income at 0") << 0.0f << qint64(2) << Value::text("5000") << true << 5000.0f;
    QTest::newRow("kind 0 counts as income") << 0.0f << qint64(0) << Value::text("10") << true
                                             << 10.0f;
    // Every road that lowers the balance is checked: a credit note paid in cash takes money out.
    QTest::newRow("credit note -30 from 20 refused")
        << 20.0f << qint64(2) << Value::text("-30") << false << 20.0f;
    // 100 - 30 = 70 covers the credit note, whereas the row above would end at -10.
    QTest::newRow("credit note -30 from 100") << 100.0f << qint64(2) << Value::text("-30") << true
                                              << 70.0f;
    QTest::newRow("imported credit note beyond the balance")
        << 10.0f << qint64(2) << Value::fromFloat(-11.9f) << false << 10.0f;
    QTest::newRow("kind 0 below 0 beyond the balance")
        << 5.0f << qint64(0) << Value::text("-10") << false << 5.0f;
    // Subtracting -23,80 raises the balance from 0 to 23,80, so an expense is accepted even by an
    // empty book.
    QTest::newRow("refund: expense below 0 puts money in")
        << 0.0f << qint64(1) << Value::text("-23,80") << true << 23.8f;
    // No sum beyond the bound, which an older file may hold, comes into the book.
    QTest::newRow("stored beyond a float")
        << 10.0f << qint64(2) << Value::fromFloat(std::numeric_limits<float>::infinity())
        << false << 10.0f;
    // Income cannot overdraw the book, so this refusal comes from the limit on the sum itself.
    QTest::newRow("typed beyond the bound")
        << 10.0f << qint64(2) << Value::text("10.000.000,00") << false << 10.0f;
}

void TestCashBook::balanceCheck()
{
    QFETCH(float, balance);
    QFETCH(qint64, kind);
    QFETCH(Value, amount);
    QFETCH(bool, accepted);
    QFETCH(float, after);

    LedgerFixture f;
    const CashbookPtr b = book(f, balance);
    const ItemPtr journal = f.entry(kind, amount);
    // The check on its own and the take-over must agree; the take-over reports a refusal by
    // returning null.
    QCOMPARE(L::checkPossibillity(balance, *journal), accepted);
    const CashBookItemPtr taken =
        L::takeOver(*f.tree.cashBookItems(), *b, *journal, "Titel", "B1", "Kasse");
    QCOMPARE(bool(taken), accepted);
    // The balance is compared as a float, the precision it is stored from; after a refusal it is
    // still the starting one.
    QCOMPARE(float(b->floatValue(CashbookKey::kassenbestand)), after);
    QCOMPARE(f.tree.cashBookItems()->count(), accepted ? 1 : 0);
    // A refused take-over leaves the journal entry unmarked.
    QCOMPARE(journal->text(ItemKey::misc9), accepted ? L::marker : QString());
}

void TestCashBook::takeOverWritesTheEntryAndTheBalance()
{
    LedgerFixture f;
    const CashbookPtr b = book(f, 100);
    const ItemPtr journal = f.entry(1, Value::text("30"));
    journal->setValue(ItemKey::taxPerecent, Value::fromFloat(19));
    journal->setValue(ItemKey::taxFee, Value::fromFloat(4.79f));
    journal->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 3, 5), QTime(12, 0))));

    // The three texts come from the caller, while the sum, the tax values and the date are taken
    // from the journal entry.
    const CashBookItemPtr e =
        L::takeOver(*f.tree.cashBookItems(), *b, *journal, "Papier", "B-7", "Bürobedarf");
    QVERIFY(e);
    QCOMPARE(e->text(K::vorfall), QStringLiteral("Papier"));
    QCOMPARE(e->text(K::beleg), QStringLiteral("B-7"));
    QCOMPARE(e->text(K::konto), QStringLiteral("Bürobedarf"));
    QCOMPARE(e->value(K::nummer), Value::fromInt(1));
    // An expense fills sumAusgabe and sets sumEinnahme to an explicit 0, so both columns hold a
    // number.
    QCOMPARE(e->value(K::sumAusgabe), Value::fromFloat(30));
    QCOMPARE(e->value(K::sumEinnahme), Value::fromFloat(0));
    QCOMPARE(e->value(K::taxRate), Value::fromFloat(19));
    QCOMPARE(e->value(K::taxAmount), Value::fromFloat(4.79f));
    QCOMPARE(e->value(K::date), journal->value(ItemKey::date));
    QCOMPARE(e->value(K::image).toString(), QStringLiteral("miniItemRed"));
    // 100 - 30 = 70 is written both to the entry, as the balance after it, and to the book.
    QCOMPARE(e->value(K::kassenbestand), Value::fromFloat(70));
    QCOMPARE(b->value(CashbookKey::kassenbestand), Value::fromFloat(70));
    // The new entry becomes the table's selection. The conversion to RecordPtr is needed because
    // QCOMPARE compares values of one type.
    QCOMPARE(f.tree.cashBookItems()->selectedObject(), RecordPtr(e));
}

void TestCashBook::takenOverMarker_data()
{
    QTest::addColumn<Value>("misc9");
    QTest::addColumn<bool>("marked");
    QTest::newRow("absent") << Value() << false;
    QTest::newRow("three characters") << Value::text("abc") << false;
    QTest::newRow("marker") << Value::text("isKassenbuch") << true;
}

void TestCashBook::takenOverMarker()
{
    QFETCH(Value, misc9);
    QFETCH(bool, marked);
    Item item;
    // The absent row stores an empty Value, which must read as unmarked just as a short foreign
    // text does.
    item.setValue(ItemKey::misc9, misc9);
    QCOMPARE(LedgerText::isMarked(item.text(ItemKey::misc9)), marked);
}

void TestCashBook::newBookWithAndWithoutCarryOver()
{
    LedgerFixture f;
    L::prepare(*f.tree.cashBookItems());
    // A carry-over is booked as an ordinary income entry with number 1, so the book's balance is
    // backed by an entry from the start.
    const CashbookPtr with = L::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2024",
                                            250.0f, "Übertrag 2023");
    QVERIFY(with);
    QCOMPARE(f.tree.cashBooks()->selectedObject(), RecordPtr(with));
    QCOMPARE(with->text(CashbookKey::title), QStringLiteral("2024"));
    QCOMPARE(with->value(CashbookKey::kassenbestand), Value::fromFloat(250));
    QCOMPARE(with->items()->size(), 1);
    const CashBookItemPtr carry = with->items()->first();
    QCOMPARE(carry->value(K::nummer), Value::fromInt(1));
    QCOMPARE(carry->value(K::sumEinnahme), Value::fromFloat(250));
    QCOMPARE(carry->value(K::kassenbestand), Value::fromFloat(250));
    QCOMPARE(carry->text(K::vorfall), QStringLiteral("Übertrag 2023"));
    // The table already shows the new book's entry, because adding the book also selected it.
    QCOMPARE(f.tree.cashBookItems()->count(), 1);

    // Without a carry-over no entry is made at all, and the balance is an explicit 0.
    const CashbookPtr without = L::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(),
                                               "2025", std::nullopt, QString());
    QCOMPARE(without->items()->size(), 0);
    QCOMPARE(without->value(CashbookKey::kassenbestand), Value::fromFloat(0));
    QCOMPARE(f.client->cashbooks()->size(), 2);
}

void TestCashBook::depositsAndDeletionsMoveTheBalance_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("deposit");
    QTest::addColumn<float>("afterDeposit");
    QTest::addColumn<float>("afterDeletion");

    QTest::newRow("deposit 50 onto 20") << 20.0f << 50.0f << 70.0f << 20.0f;
    // 100 - 50 = 50, and deleting the entry takes the -50 away again, which brings back 100. The
    // reversal has to keep the sign.
    QTest::newRow("a negative deposit is reversed too") << 100.0f << -50.0f << 50.0f << 100.0f;
    QTest::newRow("zero") << 5.0f << 0.0f << 5.0f << 5.0f;
}

void TestCashBook::depositsAndDeletionsMoveTheBalance()
{
    QFETCH(float, start);
    QFETCH(float, deposit);
    QFETCH(float, afterDeposit);
    QFETCH(float, afterDeletion);

    LedgerFixture f;
    const CashbookPtr b = book(f, start);
    const CashBookItemPtr e = L::addDeposit(*f.tree.cashBookItems(), *b, "Einlage", deposit);
    // A negative deposit stays in sumEinnahme with its sign and is not moved to the expense
    // column.
    QCOMPARE(e->value(K::sumEinnahme), Value::fromFloat(deposit));
    QCOMPARE(e->value(K::kassenbestand), Value::fromFloat(afterDeposit));
    QCOMPARE(b->value(CashbookKey::kassenbestand), Value::fromFloat(afterDeposit));
    // Deletion needs no amount from the caller: the sums to reverse are read from the entry.
    L::deleteEntry(*f.tree.cashBookItems(), *b, e);
    QCOMPARE(b->value(CashbookKey::kassenbestand), Value::fromFloat(afterDeletion));
    QCOMPARE(f.tree.cashBookItems()->count(), 0);
}

// A withdrawal is entered as a negative deposit. It may empty the book, 20 - 20 = 0, but not
// overdraw it, 20 - 30 = -10. The last row raises a balance of -5 to 25 and is accepted, since it
// lowers nothing.
void TestCashBook::depositBeyondTheBalance_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("deposit");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("-30 into 20") << 20.0f << -30.0f << false;
    QTest::newRow("-30 into 100") << 100.0f << -30.0f << true;
    QTest::newRow("-20 into 20") << 20.0f << -20.0f << true;
    QTest::newRow("+30 into a book below 0") << -5.0f << 30.0f << true;
}

void TestCashBook::depositBeyondTheBalance()
{
    QFETCH(float, start);
    QFETCH(float, deposit);
    QFETCH(bool, accepted);
    LedgerFixture f;
    const CashbookPtr b = book(f, start);
    const CashBookItemPtr e =
        L::addDeposit(*f.tree.cashBookItems(), *b, "Einlage", deposit, QDate(2025, 3, 15));
    QCOMPARE(bool(e), accepted);
    // On refusal null comes back and the balance stays at the start value, so a caller has to test
    // the pointer before using the entry.
    QCOMPARE(float(b->floatValue(CashbookKey::kassenbestand)), accepted ? start + deposit : start);
    QCOMPARE(f.tree.cashBookItems()->count(), accepted ? 1 : 0);
}

// The file shows the carry-over on 1 January of the book's year and a deposit on its own day,
// whenever they were typed.
void TestCashBook::datesOfCarryOverAndDeposit()
{
    LedgerFixture f;
    L::prepare(*f.tree.cashBookItems());
    const CashbookPtr b = L::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2023",
                                         100.0f, "Übertrag");
    L::addDeposit(*f.tree.cashBookItems(), *b, "Einlage", 50, QDate(2023, 3, 15));
    // This title holds no year, so the carry-over is dated 1 January of the current year instead.
    const CashbookPtr other = L::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(),
                                             "Barkasse", 1.0f, "Übertrag");
    QCOMPARE(other->items()->first()->value(K::date).toDateTime().date(),
             QDate(QDate::currentDate().year(), 1, 1));
    // csvText takes generic records, so the typed entries are copied into a list of RecordPtr; the
    // records themselves are shared.
    const QList<RecordPtr> entries(b->items()->begin(), b->items()->end());
    const QStringList lines = L::csvText(entries).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two entries give two lines, so the text has no heading line. The fields are quoted and
    // separated by semicolons, and the date has a two-digit year.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("\"1\";\"01.01.23\";")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("\"2\";\"15.03.23\";")), qPrintable(lines[1]));
}

void TestCashBook::numbersRepeatAfterADeletionInTheOrderOfAdding()
{
    LedgerFixture f;
    const CashbookPtr b = book(f, 70);
    QList<CashBookItemPtr> added;
    // Deposits of 0 create numbered entries without touching the balance of 70.
    for (const char *title : {"eins", "zwei", "drei"})
        added << L::addDeposit(*f.tree.cashBookItems(), *b, title, 0);
    QCOMPARE(numbers(f), (QList<int>{1, 2, 3}));

    // Deleting an expense of 30 gives it back to the balance; the others keep their numbers.
    added[1]->setValue(K::sumAusgabe, Value::fromFloat(30));
    L::deleteEntry(*f.tree.cashBookItems(), *b, added[1]);
    QCOMPARE(b->value(CashbookKey::kassenbestand), Value::fromFloat(100));
    // Deletion leaves a gap in the numbers: the entry with 3 is not moved up to 2.
    QCOMPARE(numbers(f), (QList<int>{1, 3}));

    const CashBookItemPtr fourth = L::addDeposit(*f.tree.cashBookItems(), *b, "vier", 0);
    f.tree.cashBookItems()->rearrangeObjects();
    // The next number is the count of entries plus one. Two entries are left after the deletion,
    // so the fourth gets 3 again. A number therefore does not identify an entry.
    QCOMPARE(numbers(f), (QList<int>{1, 3, 3}));
    // Of two entries with the same number, the one added first stays in front, also after the
    // table is arranged again.
    QCOMPARE(f.tree.cashBookItems()->arrangedObjects().at(1), RecordPtr(added[2]));
    QCOMPARE(f.tree.cashBookItems()->arrangedObjects().at(2), RecordPtr(fourth));
}

// The repeated number 3 is the point of these rows: an entry looked up by its number or by its row
// in the table could be the neighbour. Sorting, filtering and showing another book each make the
// table's rows differ from the book's list.
void TestCashBook::deletionFindsTheEntryInAnyArrangement_data()
{
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<int>("target"); // of the entries eins 1, drei 3, vier 3, fünf 4

    QTest::newRow("by number, first of a repeated number") << "number" << 1;
    QTest::newRow("by number, second of a repeated number") << "number" << 2;
    QTest::newRow("by number, last") << "number" << 3;
    QTest::newRow("by title, descending") << "title" << 2;
    QTest::newRow("filtered out of the table") << "filtered" << 2;
    QTest::newRow("another book shown") << "other book" << 2;
}

void TestCashBook::deletionFindsTheEntryInAnyArrangement()
{
    QFETCH(QString, arrangement);
    QFETCH(int, target);

    LedgerFixture f;
    const CashbookPtr b = book(f, 0);
    ListController &table = *f.tree.cashBookItems();
    QList<CashBookItemPtr> entries;
    for (const char *title : {"eins", "zwei", "drei"})
        entries << L::addDeposit(table, *b, title, 10);
    // takeAt removes zwei from the expected list while the ledger deletes it from the book. The
    // next deposits then get the numbers 3 and 4.
    L::deleteEntry(table, *b, entries.takeAt(1));
    for (const char *title : {"vier", "fünf"})
        entries << L::addDeposit(table, *b, title, 10);
    QCOMPARE(numbers(f), (QList<int>{1, 3, 3, 4}));

    const CashBookItemPtr gone = entries.at(target);
    // The balance is 4 × 10 = 40 here. Giving the target a sum of 1 makes it recognisable:
    // deleting it leaves 39, while deleting any other entry would leave 30.
    gone->setValue(K::sumEinnahme, Value::fromFloat(1));
    if (arrangement == "title")
        table.setSortDescriptors({{K::vorfall, false}});
    if (arrangement == "filtered")
        table.setFilterPredicate([gone](const RecordPtr &r) { return r != gone; });
    if (arrangement == "other book")
        book(f, 0);
    // The book is passed along with the table, so the entry can be found even when the table shows
    // another book or hides the entry.
    L::deleteEntry(table, *b, gone);

    QCOMPARE(b->value(CashbookKey::kassenbestand), Value::fromFloat(39));
    entries.removeAt(target);
    // Compares the shared pointers in order, so it proves which entry went and that the others
    // kept their places.
    QCOMPARE(QList<CashBookItemPtr>(b->items()->cbegin(), b->items()->cend()), entries);
    QVERIFY(!table.arrangedObjects().contains(gone));
}

// An empty field counts as 0 and is valid, whereas text that is no number gives no value. Callers
// can thus tell an untouched field from a mistyped one.
void TestCashBook::typedSums_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("sum");
    QTest::newRow("empty") << QString() << true << 0.0f;
    QTest::newRow("German") << QStringLiteral("1.234,5") << true << 1234.5f;
    QTest::newRow("negative") << QStringLiteral("-50") << true << -50.0f;
    QTest::newRow("no number") << QStringLiteral("abc") << false << 0.0f;
}

void TestCashBook::typedSums()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(float, sum);
    LedgerFixture f;
    f.settings.setString(L::Keys::depositSum, text);
    const std::optional<float> read = LedgerText::typedSum(f.settings, L::Keys::depositSum);
    QCOMPARE(read.has_value(), valid);
    // In the row without a number the optional is empty and must not be dereferenced; the sum
    // given there is a filler.
    if (valid)
        QCOMPARE(*read, sum);
}

void TestCashBook::changesThroughTheDays_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<float>("carryOver");
    // "deposit 50 01.03.2024", "expense 119 15.03.2024" (a take-over, as "income"), "delete 2"
    // (the entry of that number); the last step is the one checked.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("refusal");

    // Refused additions share this general message. A refused deletion instead names the first day
    // that would fall short and its balance.
    const QString negative = L::Messages::negativeBalance;
    // 100 + 50 - 119 leaves 31. Without the deposit 15 March would end at 100 - 119 = -19, so the
    // deletion is refused and 31 stays.
    QTest::newRow("deleting the deposit an expense was paid from")
        << "2024" << 100.0f
        << QStringList{"deposit 50 01.03.2024", "expense 119 15.03.2024", "delete 2"} << false
        << "31,00"
        << "Dieser Eintrag kann nicht gelöscht werden: Das Kassenbuch hätte am 15.03.2024 einen "
           "negativen Kassenbestand (-19,00).";
    // The end balance would be 31, but on 15 January only the carry-over of 100 is there, and 100
    // - 119 = -19. The end alone does not decide.
    QTest::newRow("an expense dated before the deposit")
        << "2024" << 100.0f << QStringList{"deposit 50 01.03.2024", "expense 119 15.01.2024"}
        << false << "150,00" << negative;
    QTest::newRow("an expense after the deposit")
        << "2024" << 100.0f << QStringList{"deposit 50 01.03.2024", "expense 119 15.03.2024"}
        << true << "31,00" << QString();
    // The book holds 50 at the end, yet in February it is still empty, so taking out 30 gives -30
    // on that day.
    QTest::newRow("a withdrawal before the money came")
        << "2024" << 0.0f << QStringList{"deposit 50 01.03.2024", "deposit -30 01.02.2024"} << false
        << "50,00" << negative;
    QTest::newRow("a credit note paid out before the money came")
        << "2024" << 0.0f << QStringList{"deposit 50 01.03.2024", "income -30 01.02.2024"} << false
        << "50,00" << negative;
    // Entries of one day count in the order of adding: first +50, then -50, so the balance touches
    // 0 without falling below it.
    QTest::newRow("one day: the expense after the deposit")
        << "2024" << 0.0f << QStringList{"deposit 50 01.03.2024", "expense 50 01.03.2024"} << true
        << "0,00" << QString();
    // A carry-over of 0 still makes an entry with number 1. The deposit is therefore number 2, and
    // without it the expense leaves -50.
    QTest::newRow("one day: deleting the deposit the expense was paid from")
        << "2024" << 0.0f
        << QStringList{"deposit 50 01.03.2024", "expense 50 01.03.2024", "delete 2"} << false
        << "0,00"
        << "Dieser Eintrag kann nicht gelöscht werden: Das Kassenbuch hätte am 01.03.2024 einen "
           "negativen Kassenbestand (-50,00).";
    QTest::newRow("deleting an expense")
        << "2024" << 100.0f << QStringList{"expense 30 01.02.2024", "delete 2"} << true << "100,00"
        << QString();
    // The carry-over has no special protection: it can be deleted like another entry as long as no
    // later day needs its money.
    QTest::newRow("deleting the carry-over of a book without expenses")
        << "2024" << 100.0f << QStringList{"delete 1"} << true << "0,00" << QString();
    QTest::newRow("a deposit in another year")
        << "2024" << 100.0f << QStringList{"deposit 50 13.12.2026"} << false << "100,00"
        << "Das Datum 13.12.2026 liegt nicht im Jahr 2024 dieses Kassenbuchs.";
    // This day and the one in the next row lie directly outside the book's year on either side.
    // The first is income, so the day is checked even where the balance could not suffer.
    QTest::newRow("an entry of the year before")
        << "2024" << 100.0f << QStringList{"income 10 31.12.2023"} << false << "100,00"
        << "Das Datum 31.12.2023 liegt nicht im Jahr 2024 dieses Kassenbuchs.";
    QTest::newRow("an entry of 2025")
        << "2024" << 100.0f << QStringList{"expense 10 01.01.2025"} << false << "100,00"
        << "Das Datum 01.01.2025 liegt nicht im Jahr 2024 dieses Kassenbuchs.";
    // The true rest is about -0,0005; it is accepted and appears as 0,00 without a minus sign.
    QTest::newRow("an expense within the tolerance")
        << "2024" << 100.0f << QStringList{"expense 100,0005 15.01.2024"} << true << "0,00"
        << QString();
    QTest::newRow("an expense a cent beyond")
        << "2024" << 100.0f << QStringList{"expense 100,01 15.01.2024"} << false << "100,00"
        << negative;
    // The book is below zero from 1 January on, but the deposit lowers no day, so it is accepted:
    // -5 + 30 = 25.
    QTest::newRow("a book below 0 takes a deposit")
        << "2024" << -5.0f << QStringList{"deposit 30 01.02.2024"} << true << "25,00" << QString();
    QTest::newRow("a book below 0 pays nothing out")
        << "2024" << -5.0f << QStringList{"expense 1 01.02.2024"} << false << "-5,00" << negative;
    // Without a year in the title the check of the year falls away, and 100 + 50 - 10 = 140 spans
    // two years.
    QTest::newRow("a book without a year takes any day")
        << "Kasse alt" << 100.0f << QStringList{"deposit 50 13.12.2026", "expense 10 02.01.2027"}
        << true << "140,00" << QString();
}

// Runs the steps of a row on one book. For each step the reason for a refusal is asked first and
// the change is tried afterwards, and the two must agree. The order matters because a successful
// change alters the balances the question depends on.
void TestCashBook::changesThroughTheDays()
{
    QFETCH(QString, title);
    QFETCH(float, carryOver);
    QFETCH(QStringList, steps);
    QFETCH(bool, accepted);
    QFETCH(QString, balance);
    QFETCH(QString, refusal);

    LedgerFixture f;
    ListController &table = *f.tree.cashBookItems();
    L::prepare(table);
    const CashbookPtr book =
        L::addCashBook(*f.tree.cashBooks(), table, title, carryOver, QStringLiteral("Übertrag"));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList step = steps.at(i).split(QLatin1Char(' '));
        const bool last = i + 1 == steps.size();
        // An archive of the whole book, entries included, serves as the snapshot: comparing the
        // bytes later also catches a change in a field that no other check reads.
        const QByteArray before = KeyedArchive::archive(ArchiveNode::fromObject(book));
        bool done = false;
        QString why;
        ItemPtr journal;
        Value marker;
        if (step.at(0) == QLatin1String("delete")) {
            CashBookItemPtr entry;
            // Finds the entry by its number, which works because the rows never repeat one; with a
            // repeated number the last match would be taken.
            for (const CashBookItemPtr &e : *book->items())
                if (e->value(K::nummer).intValue() == step.at(1).toInt())
                    entry = e;
            QVERIFY(entry);
            // shortfallWithout works out the days as if the entry were gone and yields a value
            // only when one of them would fall short.
            if (const auto shortfall = L::shortfallWithout(*book, *entry))
                why = L::deletionRefusal(*shortfall);
            done = L::deleteEntry(table, *book, entry);
        } else {
            // The optional is dereferenced unchecked, so the dates and sums written in the rows
            // have to be readable.
            const QDate day = *EntryDate::parse(step.at(2));
            if (step.at(0) == QLatin1String("deposit")) {
                const float sum = *LedgerText::typedSum(step.at(1));
                why = L::depositRefusal(*book, sum, day);
                done = bool(L::addDeposit(table, *book, QStringLiteral("Einlage"), sum, day));
            } else {
                // A step that is neither delete, deposit nor expense is booked as income, so a
                // misspelt step in a row would not be noticed here.
                journal = f.entry(step.at(0) == QLatin1String("expense") ? 1 : 2,
                                  Value::text(step.at(1)));
                journal->setValue(ItemKey::date, Value::date(QDateTime(day, QTime(12, 0))));
                // The marker is remembered before the take-over, which sets it on success, so that
                // a refusal can be shown to have left it alone.
                marker = journal->value(ItemKey::misc9);
                why = L::takeOverRefusal(*book, *journal);
                done = bool(L::takeOver(table, *book, *journal, "Titel", "B", "Kasse"));
            }
        }
        // A reason must be given exactly when the change fails: a silent refusal and a message for
        // a successful change both fail here.
        QCOMPARE(why.isEmpty(), done);
        // Earlier steps only prepare the situation and must succeed; the row's expectations apply
        // to the last one.
        if (!last) {
            QVERIFY2(done, qPrintable(steps.at(i)));
            continue;
        }
        QCOMPARE(done, accepted);
        QCOMPARE(why, refusal);
        QCOMPARE(LedgerText::amount(book->floatValue(CashbookKey::kassenbestand), true), balance);
        if (!accepted) {
            // Refused: the book and its entries as they were, the journal entry unmarked.
            QCOMPARE(KeyedArchive::archive(ArchiveNode::fromObject(book)), before);
            if (journal)
                QCOMPARE(journal->value(ItemKey::misc9), marker);
        }
        // After an accepted and after a refused step alike, the table must show as many entries as
        // the book holds.
        QCOMPARE(table.count(), book->items()->size());
    }
}

// Each entry holds the balance of its place among the days, also when an earlier day's entry
// comes later or goes; the book holds the end.
void TestCashBook::runningBalanceFollowsTheDays()
{
    LedgerFixture f;
    ListController &table = *f.tree.cashBookItems();
    L::prepare(table);
    const CashbookPtr book =
        L::addCashBook(*f.tree.cashBooks(), table, "2024", 100.0f, QStringLiteral("Übertrag"));
    // Lists the balances in the order of adding, not by day, and puts the book's own balance last.
    // The final figure is thus the end of the year and need not equal the one before it.
    const auto balances = [&book] {
        QStringList texts;
        for (const CashBookItemPtr &e : *book->items())
            texts << LedgerText::amount(e->floatValue(K::kassenbestand), true);
        return texts << LedgerText::amount(book->floatValue(CashbookKey::kassenbestand), true);
    };
    const CashBookItemPtr deposit =
        L::addDeposit(table, *book, QStringLiteral("Einlage"), 50, QDate(2024, 3, 1));
    // The carry-over leaves 100 and the deposit 150; the second 150 is the book.
    QCOMPARE(balances(), (QStringList{"100,00", "150,00", "150,00"}));
    const ItemPtr journal = f.entry(1, Value::text("30"));
    journal->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 1, 15), QTime(9, 0))));
    QVERIFY(L::takeOver(table, *book, *journal, "Papier", "B-1", "Kasse"));
    // By day the course is 100, then 70 on 15 January, then 120 on 1 March. The expense was added
    // last, so its 70 stands third, and the deposit before it was corrected from 150 to 120.
    QCOMPARE(balances(), (QStringList{"100,00", "120,00", "70,00", "120,00"}));
    // New entries are appended to the book's list whatever their day, so the last one is the
    // expense dated in January.
    const CashBookItemPtr expense = book->items()->last();
    QVERIFY(L::deleteEntry(table, *book, expense));
    QCOMPARE(balances(), (QStringList{"100,00", "150,00", "150,00"}));
    // What the book keeps is what its reader reads.
    const CashbookPtr read = Model::duplicate(book);
    // The duplicate holds the recalculated balances too, which shows they are stored values and
    // not worked out for display.
    QCOMPARE(read->items()->at(1)->value(K::kassenbestand), Value::fromFloat(150));
    QCOMPARE(read->value(CashbookKey::kassenbestand), Value::fromFloat(150));
    QCOMPARE(LedgerText::localDay(read->items()->at(1)->value(K::date)), QDate(2024, 3, 1));
    // Recalculating the balances gives the entries no new numbers.
    QCOMPARE(deposit->value(K::nummer), Value::fromInt(2));
}

// The rows vary how many unrelated records change, and how often, between two uses of the ledger.
// The moved deposit has to be noticed in all of them.
void TestCashBook::aDayChangedElsewhereCounts_data()
{
    QTest::addColumn<int>("others");  // records changed meanwhile besides the entry
    QTest::addColumn<int>("changes"); // changes to each of them
    QTest::newRow("the entry alone") << 0 << 0;
    QTest::newRow("among a few others") << 3 << 2;
    QTest::newRow("among many others") << 20 << 1;
    QTest::newRow("after many changes") << 1 << 400;
}

// A deposit moved to a later day outside the ledger (an import, another window) no longer pays
// for an expense before that day.
void TestCashBook::aDayChangedElsewhereCounts()
{
    QFETCH(int, others);
    QFETCH(int, changes);
    LedgerFixture f;
    ListController &table = *f.tree.cashBookItems();
    L::prepare(table);
    const CashbookPtr book =
        L::addCashBook(*f.tree.cashBooks(), table, "2024", 100.0f, QStringLiteral("Übertrag"));
    const CashBookItemPtr deposit =
        L::addDeposit(table, *book, QStringLiteral("Einlage"), 50, QDate(2024, 6, 1));
    // Books an expense dated at noon and returns null when the ledger refuses it, so the result
    // can be used as a yes or no.
    const auto expense = [&](const char *sum, QDate day) {
        const ItemPtr journal = f.entry(1, Value::text(sum));
        journal->setValue(ItemKey::date, Value::date(QDateTime(day, QTime(12, 0))));
        return L::takeOver(table, *book, *journal, "Titel", "B", "Kasse");
    };
    // The deposit is needed here: 100 + 50 - 120 = 30.
    QVERIFY(expense("120", QDate(2024, 7, 1)));
    // Writes the day straight to the entry, so no ledger function is told. From now on 1 July
    // stands at 100 - 120 = -20.
    deposit->setValue(K::date, Value::date(QDate(2024, 8, 1).startOfDay()));
    // Keeps the changed records alive until the test ends, apart from the book and its entries.
    QList<ItemPtr> meanwhile;
    for (int i = 0; i < others; ++i) {
        meanwhile << std::make_shared<Item>();
        for (int c = 0; c < changes; ++c)
            meanwhile.last()->setValue(ItemKey::title, Value::text(QString::number(c)));
    }
    QVERIFY(!expense("10", QDate(2024, 7, 15)));
    // On 15 July the deposit has not arrived yet: 100 - 120 - 10 = -30. The lookup only asks and
    // books nothing.
    QCOMPARE(L::shortfall(*book, QDate(2024, 7, 15), -10)->balance, -30.0);
    // July is still below zero, but an expense on 2 August lowers only the days from then on,
    // where 30 is available. That leaves 20.
    QVERIFY(expense("10", QDate(2024, 8, 2)));
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(20));
}

// The day suggested for a deposit keeps today's day and month but takes the year from the book's
// title; a title without a year leaves today unchanged.
void TestCashBook::depositDayInTheBooksYear_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("day");
    QTest::newRow("another year") << "2024" << QDate(2026, 12, 13) << QDate(2024, 12, 13);
    QTest::newRow("the book's year") << "2026" << QDate(2026, 12, 13) << QDate(2026, 12, 13);
    // 2025 has no 29 February, so the day moves back to the 28th and not on to 1 March.
    QTest::newRow("29 February into a common year")
        << "2025" << QDate(2024, 2, 29) << QDate(2025, 2, 28);
    QTest::newRow("no year") << "Barkasse" << QDate(2026, 12, 13) << QDate(2026, 12, 13);
}

void TestCashBook::depositDayInTheBooksYear()
{
    QFETCH(QString, title);
    QFETCH(QDate, today);
    QFETCH(QDate, day);
    // The current day is a parameter, so the result does not depend on when the test runs, and no
    // fixture is needed.
    QCOMPARE(L::dayInBookYear(title, today), day);
}

QTEST_GUILESS_MAIN(TestCashBook)
#include "tst_cashbook.moc"
