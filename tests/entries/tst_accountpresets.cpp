/*
 * Checks how an account is found by title or number and what a chosen account writes into an
 * entry. The lookup rows search one shared list of five accounts and name the expected one by its
 * index. The preset rows each build an account, apply it to an entry that always starts the same
 * way, and compare the entry's fields and the returned switch state.
 */
#include "entries/accountpresets.h"
#include "model/account.h"
#include "model/item.h"
#include "model/recordkeys.h"

#include <QTest>

namespace {

// The defaults stand for an account without presets: no VAT, tag 0 and kind 0 leave the entry's
// own values alone.
RecordPtr account(const QString &number, const QString &title, bool withVat = false, int tag = 0,
                  int kind = 0)
{
    auto record = std::make_shared<Account>();
    record->setValue(AccountKey::number, Value::text(number));
    record->setValue(AccountKey::title, Value::text(title));
    record->setValue(AccountKey::taxBOOL, Value::fromBool(withVat));
    record->setValue(AccountKey::taxTag, Value::fromInt(tag));
    record->setValue(AccountKey::itemKind, Value::fromInt(kind));
    return record;
}

// Two accounts share a title and two a number: the first in order wins.
const QList<RecordPtr> &accounts()
{
    // Built once, so that each call returns the same records. lookup() compares pointers, and a
    // list built anew would never match.
    static const QList<RecordPtr> list{
        account(QStringLiteral("4400"), QStringLiteral("Bürobedarf"), true, 1, 1),
        account(QStringLiteral("4401"), QStringLiteral("Bürobedarf"), true, 2, 1),
        account(QStringLiteral("8400"), QStringLiteral("Erlöse"), true, 1, 2),
        account(QStringLiteral("8400"), QStringLiteral("Erlöse alt")),
        account(QString(), QStringLiteral("Ohne Nummer")),
    };
    return list;
}

} // namespace

class TestAccountPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void presets_data();
    void presets();
};

void TestAccountPresets::lookup_data()
{
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found"); // index in accounts(), -1 none

    QTest::newRow("title") << false << "Erlöse" << 2;
    QTest::newRow("duplicate title") << false << "Bürobedarf" << 0;
    QTest::newRow("unknown title") << false << "Reisekosten" << -1;
    QTest::newRow("number") << true << "4401" << 1;
    QTest::newRow("duplicate number") << true << "8400" << 2;
    QTest::newRow("unknown number") << true << "9999" << -1;
    // The text is compared as it stands, without trimming.
    QTest::newRow("leading blank") << true << " 4400" << -1;
    // The account at index 4 has an empty number, yet an empty search must not find it.
    QTest::newRow("empty number") << true << "" << -1;
}

void TestAccountPresets::lookup()
{
    QFETCH(bool, byNumber);
    QFETCH(QString, text);
    QFETCH(int, found);

    const RecordPtr result = byNumber ? AccountPresets::findByNumber(accounts(), text)
                                      : AccountPresets::findByTitle(accounts(), text);
    // Equal pointers mean the very same record, so "8400" must give index 2 and not its namesake
    // at 3. No match is a null pointer.
    QCOMPARE(result, found < 0 ? RecordPtr() : accounts().at(found));
}

void TestAccountPresets::presets_data()
{
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("itemKind");
    QTest::addColumn<bool>("entryVat");
    QTest::addColumn<int>("entryTag");
    QTest::addColumn<int>("entryKind");
    QTest::addColumn<int>("switchOn"); // -1 untouched

    // The entry starts as an expense with VAT at tag 2.
    QTest::newRow("no presets keep the entry") << false << 0 << 0 << true << 2 << 1 << -1;
    // An account with VAT replaces the entry's tag 2 by its own 1. In the rows without VAT the
    // entry keeps both its VAT and its tag.
    QTest::newRow("VAT at tag 1") << true << 1 << 0 << true << 1 << 1 << -1;
    QTest::newRow("expense") << false << 0 << 1 << true << 2 << 1 << 0;
    QTest::newRow("income") << false << 0 << 2 << true << 2 << 2 << 1;
    // A kind other than 1 or 2 is still written to the entry, but gives no state for the switch.
    QTest::newRow("other kind") << false << 0 << 3 << true << 2 << 3 << -1;
}

void TestAccountPresets::presets()
{
    QFETCH(bool, withVat);
    QFETCH(int, tag);
    QFETCH(int, itemKind);
    QFETCH(bool, entryVat);
    QFETCH(int, entryTag);
    QFETCH(int, entryKind);
    QFETCH(int, switchOn);

    const RecordPtr source =
        account(QStringLiteral("4930"), QStringLiteral("Porto"), withVat, tag, itemKind);
    // Set in every row, as the contra account must reach the entry whatever the other presets are.
    source->setValue(AccountKey::datevBOOL, Value::fromBool(true));
    source->setValue(AccountKey::datevContaAccount, Value::text(QStringLiteral("1200")));
    Item item;
    item.setValue(ItemKey::kind, Value::fromInt(1));
    item.setValue(ItemKey::taxBool, Value::fromBool(true));
    item.setValue(ItemKey::taxTag, Value::fromInt(2));

    const std::optional<bool> state = AccountPresets::apply(*source, item);
    // The optional result is flattened to the column's code: -1 for none, 0 for false, 1 for true.
    QCOMPARE(state ? int(*state) : -1, switchOn);
    QCOMPARE(item.text(ItemKey::account), QStringLiteral("Porto"));
    QCOMPARE(item.text(ItemKey::accountNumber), QStringLiteral("4930"));
    QCOMPARE(item.boolValue(ItemKey::taxBool), entryVat);
    QCOMPARE(item.integerValue(ItemKey::taxTag), entryTag);
    QCOMPARE(item.integerValue(ItemKey::kind), entryKind);
    QVERIFY(item.boolValue(ItemKey::customDatevData));
    QCOMPARE(item.text(ItemKey::customDatevAccount), QStringLiteral("1200"));
}

QTEST_GUILESS_MAIN(TestAccountPresets)
#include "tst_accountpresets.moc"
