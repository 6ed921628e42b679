/*
 * Builds record trees in memory, archives them with KeyedArchive, reads the bytes back through
 * Model::unarchive and checks that values, kinds and object identity survive. makeClient supplies
 * the trees, roundTrip takes them there and back, and compareTrees walks original and copy in
 * step. Other input comes from fixtures, from XML put together here and from BinaryPlistWriter, to
 * show that a foreign layout decodes and that broken or too deeply nested data gives an error and
 * a null value. libplist and Python's plistlib also read the output, so the format is not judged
 * by the project's own reader alone.
 */
#include "app/processend.h"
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
#include "platform/binaryplistwriter.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <plist/plist.h>

namespace {

// Ends the whole run through qFatal if the fixture cannot be opened: QVERIFY returns without a
// value, so it cannot be used in a function that returns bytes.
QByteArray readFixture(const QString &name)
{
    // The folder is joined to the macro at compile time, so KOLVAR_TEST_DATA has to be a string
    // literal.
    QFile file(QStringLiteral(KOLVAR_TEST_DATA "/platform/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Gives equal records for equal n, with several number kinds side by side: "kind" is an Int and
// "taxTag" an Integer, so a reader that merged the two would fail the kind check in compareTrees.
// n may be negative: for -1 the amount is -1.19, and "kind" is 1 because -1 % 2 is -1, which
// counts as true.
ItemPtr makeItem(int n)
{
    auto item = std::make_shared<Item>();
    // The dash and the ü are outside ASCII, so a binary plist has to hold this text in its UTF-16
    // string form.
    item->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Eintrag %1 – Büro").arg(n)));
    // Products of 1.19f are rarely exact in binary, so the later equality check passes only if the
    // float comes back unrounded. The thirds in "finalAmountWith" do the same for negative
    // numbers.
    item->setValue(QStringLiteral("amount"), Value::fromFloat(float(n) * 1.19f));
    item->setValue(QStringLiteral("kind"), Value::fromInt(n % 2 ? 1 : 2));
    item->setValue(QStringLiteral("taxTag"), Value::fromInteger(1));
    item->setValue(QStringLiteral("taxBool"), Value::fromBool(true));
    item->setValue(QStringLiteral("finalAmountWith"), Value::fromFloat(-float(n) / 3.0f));
    // Dates count seconds from the start of 2001, and 599529600 is the start of 2020 in UTC. The
    // step is a day and a quarter second; the extra microsecond is about eight times the spacing
    // of doubles at this size, so it is lost if the date passes through anything coarser than a
    // double.
    item->setValue(QStringLiteral("date"), Value::date(599529600.0 + n * 86400.25 + 1e-6));
    item->setValue(QStringLiteral("image"), Value::image(QStringLiteral("miniItemRedTax")));
    return item;
}

// A client with every kind of child record.
ClientPtr makeClient(int entries)
{
    // One year with twelve periods holds the entries; the other lists get one record apiece, so a
    // list left out of the archive shows up in the comparison. arrayThree gets none here, nor do
    // the year's own items and array.
    auto client = std::make_shared<Client>();
    client->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Müller & Söhne GbR")));
    auto year = std::make_shared<Year>();
    year->setValue(QStringLiteral("dateValue"), Value::text(QStringLiteral("2024")));
    client->theYears()->append(year);
    for (int p = 0; p < 12; ++p) {
        auto period = std::make_shared<Thelist>();
        period->setValue(QStringLiteral("title"), Value::text(QLocale(QLocale::German).monthName(p + 1)));
        // Deals the entries out in turn, so period p gets p, p + 12, p + 24 and so on. With 40
        // entries the first four periods get four each and the other eight get three, 40 in all;
        // with fewer than twelve the last periods stay empty.
        for (int n = p; n < entries; n += 12)
            period->items()->append(makeItem(n));
        auto file = std::make_shared<File>();
        file->setValue(QStringLiteral("filePath"), Value::text(QStringLiteral("/tmp/beleg%1.pdf").arg(p)));
        period->files()->append(file);
        year->thelists()->append(period);
    }
    year->files()->append(std::make_shared<File>());
    client->accounts()->append(std::make_shared<Account>());
    client->groups()->append(std::make_shared<Group>());
    // The number -1 is never dealt to a period, so this entry differs from those in the year.
    client->items()->append(makeItem(-1));
    auto cashbook = std::make_shared<Cashbook>();
    auto cashEntry = std::make_shared<CashBookItem>();
    cashEntry->setValue(QStringLiteral("nummer"), Value::fromInt(1));
    cashbook->items()->append(cashEntry);
    cashbook->files()->append(std::make_shared<File>());
    client->cashbooks()->append(cashbook);
    client->allowances()->append(std::make_shared<Allowance>());
    client->inventorys()->append(std::make_shared<InventoryItem>());
    client->arrayOne()->append(std::make_shared<Group>());
    // Raw bytes, a double and a nested map are kinds that makeItem does not use.
    Properties extra;
    // The length is needed because the first byte is zero: without it QByteArray would measure a C
    // string and end up empty.
    extra.set(QStringLiteral("bytes"), Value::data(QByteArray("\x00\x01\xff", 3)));
    extra.set(QStringLiteral("double"), Value::fromDouble(0.1));
    extra.set(QStringLiteral("nested"),
              Value::other(QVariantMap{{QStringLiteral("list"), QVariantList{1, QStringLiteral("a")}}}));
    client->arrayTwo()->append(std::make_shared<Group>());
    client->arrayTwo()->first()->setProperties(extra);
    return client;
}

// Walks two trees side by side: equal values and kinds, no object shared.
void compareTrees(const RecordPtr &a, const RecordPtr &b, int &records);

// Compares two lists in order and adds the records below them to the count. An absent list must
// match an absent one; absent and empty are different results.
template<class T>
void compareLists(const RecordList<T> &a, const RecordList<T> &b, int &records)
{
    QCOMPARE(bool(a), bool(b));
    if (!a)
        return;
    // The lists themselves must be different objects too, or a change to the copy would reach the
    // original.
    QVERIFY(a != b);
    // Checked before the loop, which uses the size of the first list to index both.
    QCOMPARE(a->size(), b->size());
    for (qsizetype i = 0; i < a->size(); ++i) {
        compareTrees(a->at(i), b->at(i), records);
        // A failed QCOMPARE or QVERIFY returns only from the function it stands in, so the loop
        // has to ask, or one difference would be followed by a failure for many later records.
        if (QTest::currentTestFailed())
            return;
    }
}

// Checks this pair's own values, then goes down into the lists its class has. Records of a class
// without a branch below, such as Item or File, are compared by their properties alone, so a class
// that gains a child list needs a branch here, or differences in that list go unseen.
void compareTrees(const RecordPtr &a, const RecordPtr &b, int &records)
{
    // Counted before the checks and never reset, so the caller has to start at zero. The total
    // shows how much was really walked, which guards against a comparison of two trees that are
    // both too small.
    ++records;
    QVERIFY(a && b);
    QVERIFY(a != b);
    // The static casts of b further down depend on this: only a is cast dynamically, and b is
    // taken to be the same class because the names agree.
    QCOMPARE(a->className(), b->className());
    // The keys are compared as a list, so their order counts. It also lets the loop read both
    // sides by the same index.
    QCOMPARE(a->properties().keys(), b->properties().keys());
    for (qsizetype i = 0; i < a->properties().size(); ++i) {
        const Value &va = a->properties().valueAt(i);
        const Value &vb = b->properties().valueAt(i);
        // Kind is checked apart from value, so that a change from one number kind to another is
        // caught even if the two compare equal. The message names the key.
        QVERIFY2(va.kind() == vb.kind(), qPrintable(a->properties().keyAt(i)));
        QVERIFY2(va == vb, qPrintable(a->properties().keyAt(i)));
    }
    if (auto c = std::dynamic_pointer_cast<Client>(a)) {
        auto d = std::static_pointer_cast<Client>(b);
        compareLists(c->theYears(), d->theYears(), records);
        compareLists(c->groups(), d->groups(), records);
        compareLists(c->accounts(), d->accounts(), records);
        compareLists(c->items(), d->items(), records);
        compareLists(c->cashbooks(), d->cashbooks(), records);
        compareLists(c->allowances(), d->allowances(), records);
        compareLists(c->inventorys(), d->inventorys(), records);
        compareLists(c->arrayOne(), d->arrayOne(), records);
        compareLists(c->arrayTwo(), d->arrayTwo(), records);
        compareLists(c->arrayThree(), d->arrayThree(), records);
    } else if (auto y = std::dynamic_pointer_cast<Year>(a)) {
        auto z = std::static_pointer_cast<Year>(b);
        compareLists(y->thelists(), z->thelists(), records);
        compareLists(y->files(), z->files(), records);
        compareLists(y->items(), z->items(), records);
        compareLists(y->array(), z->array(), records);
    } else if (auto t = std::dynamic_pointer_cast<Thelist>(a)) {
        auto u = std::static_pointer_cast<Thelist>(b);
        compareLists(t->items(), u->items(), records);
        compareLists(t->files(), u->files(), records);
    } else if (auto k = std::dynamic_pointer_cast<Cashbook>(a)) {
        auto l = std::static_pointer_cast<Cashbook>(b);
        compareLists(k->items(), l->items(), records);
        compareLists(k->files(), l->files(), records);
    }
}

// Sends the client through an archive with one top-level key and gives back the copy. A failed
// read only warns here; the null result then fails the caller's QVERIFY, with the reason already
// in the log. Null is also returned if the list does not hold exactly one client.
ClientPtr roundTrip(const ClientPtr &client)
{
    const QByteArray data = KeyedArchive::archive(ArchiveNode::fromDictionary(
        {{QStringLiteral("clients2015"), ArchiveNode::fromObjects(QList<ClientPtr>{client})}}));
    const KeyedArchive::Result result = Model::unarchive(data);
    if (!result.ok())
        qWarning() << result.error;
    const auto clients = result.value.member(QStringLiteral("clients2015")).listOf<Client>();
    return clients && clients->size() == 1 ? clients->first() : nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the ending, so the two must be renamed together.
class TestArchive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsValuesAndKinds();
    void largeClientRoundTrips();
    void sameObjectTwiceStaysOneObject();
    void equalTextsAreStoredOnce();
    void deviceAndByteArrayGetTheSameBytes();
    void keyNamedTwiceKeepsItsPlace_data();
    void keyNamedTwiceKeepsItsPlace();
    void foreignLayoutDecodes_data();
    void foreignLayoutDecodes();
    void independentReadersAcceptOurArchives();
    void malformedArchivesAreRefused_data();
    void malformedArchivesAreRefused();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
};

void TestArchive::roundTripKeepsValuesAndKinds()
{
    const ClientPtr client = makeClient(40);
    const ClientPtr copy = roundTrip(client);
    QVERIFY(copy);
    int records = 0;
    compareTrees(client, copy, records);
    // The sum follows makeClient(40): the client, its year, twelve periods, forty entries and
    // twelve period files, then eleven single records (year file, account, group, client entry,
    // cashbook with its entry and file, allowance, inventory item, and one group in each of the
    // first two arrays). That makes 77, and a record added to makeClient has to be added here.
    QCOMPARE(records, 1 + 1 + 12 + 40 + 12 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1);
    // The first entry of period 3 was made with n = 3, so its date is three steps after the base.
    // These checks use fixed values and kinds, where compareTrees can only tell that both trees
    // agree.
    const ItemPtr item = copy->theYears()->first()->thelists()->at(3)->items()->first();
    QCOMPARE(item->value("date").secondsSinceReferenceDate(), 599529600.0 + 3 * 86400.25 + 1e-6);
    QCOMPARE(item->value("image").kind(), Value::Kind::Image);
    QCOMPARE(item->value("taxTag").kind(), Value::Kind::Integer);
    QCOMPARE(item->value("kind").kind(), Value::Kind::Int);
    const auto nested = copy->arrayTwo()->first()->value("nested").toVariant().toMap();
    QCOMPARE(nested.value(QStringLiteral("list")).toList().value(1).toString(), QStringLiteral("a"));
}

void TestArchive::largeClientRoundTrips()
{
    // Enough records to show trouble that grows with size, such as references that need more than
    // one byte.
    const ClientPtr client = makeClient(10000);
    const ClientPtr copy = roundTrip(client);
    QVERIFY(copy);
    int records = 0;
    compareTrees(client, copy, records);
    QVERIFY(records > 10000);
}

void TestArchive::sameObjectTwiceStaysOneObject()
{
    // One entry listed twice must come back as one new object listed twice, not as two equal
    // copies: the archive names the same UID in both places and the reader has to hand out the
    // object it already built.
    auto item = makeItem(1);
    const QByteArray data = KeyedArchive::archive(ArchiveNode::fromObjects(QList<ItemPtr>{item, item}));
    const auto items = Model::unarchive(data).value.listOf<Item>();
    QVERIFY(items && items->size() == 2);
    QVERIFY(items->at(0) == items->at(1));
    QVERIFY(items->at(0) != item);
}

void TestArchive::equalTextsAreStoredOnce()
{
    // Each title is made apart (its own box and characters); one of them equals a key name.
    QList<ItemPtr> items;
    for (const QString &title : {QStringLiteral("Mi"), QStringLiteral("Mi"), QStringLiteral("title"),
                                 QStringLiteral("Mietvertrag"), QStringLiteral("Mi")}) {
        auto item = std::make_shared<Item>();
        // Copies the characters into a string of its own, so that equal titles can be found only
        // by comparing text and not by a shared buffer.
        item->setValue(QStringLiteral("title"), Value::text(QString(title.constData(), title.size())));
        items << item;
    }
    const QByteArray data = KeyedArchive::archive(ArchiveNode::fromObjects(items));
    // In a binary plist a short ASCII string starts with a byte of 0x50 plus its length, so 0x52
    // followed by "Mi" matches the whole two-letter text. "Mietvertrag" has eleven letters and
    // starts with 0x5B, so its first two letters are not counted.
    QCOMPARE(data.count(QByteArray("\x52Mi")), 1);
    // A single "title" serves as the property key of all five entries and as the value of the
    // third.
    QCOMPARE(data.count(QByteArray("\x55title")), 1);
    QCOMPARE(data.count(QByteArray("Mietvertrag")), 1);
    const auto back = Model::unarchive(data).value.listOf<Item>();
    QVERIFY(back && back->size() == 5);
    QCOMPARE(back->at(0)->text("title"), QStringLiteral("Mi"));
    QCOMPARE(back->at(2)->text("title"), QStringLiteral("title"));
    QCOMPARE(back->at(3)->text("title"), QStringLiteral("Mietvertrag"));
}

// Written straight into a byte array or through a device's buffer in pieces: the same archive,
// however often either fills up.
void TestArchive::deviceAndByteArrayGetTheSameBytes()
{
    const ArchiveNode root = ArchiveNode::fromObjects(QList<ClientPtr>{makeClient(6000)});
    const QByteArray direct = KeyedArchive::archive(root);
    // Guards the test itself: a small archive might fit in one piece and would prove nothing about
    // refilled buffers.
    QVERIFY(direct.size() > 2 * 1024 * 1024);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(KeyedArchive::archive(root, &buffer));
    QVERIFY(buffer.data() == direct);
    QVERIFY(Model::unarchive(direct).ok());
}

namespace {

// A UID has no type of its own in XML, so it is written as a dictionary with the one key CF$UID.
// The number is a position in the $objects array.
QString uid(int n)
{
    return QStringLiteral("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(n);
}

// Two entries in the layout Foundation writes, as XML. The first entry's dictionary has the
// keys `keys` (uids of the texts below) over the values "A", 1.5 and "B"; the second entry has
// only "title" → "C". Both entries name one date object.
QByteArray twoEntries(const QList<int> &keys)
{
    // 0 $null, 1 root list, 2/3 entries, 4/5 their dictionaries, 6 the date, 7 "title",
    // 8 "amount", 9 another "title", 10 "A", 11 "B", 12 "C", 13-16 classes, 17 "date", 18 1.5.
    const auto cls = [](const char *name) {
        // Both places marked %1 receive the name, so the class is its own first ancestor, followed
        // by NSObject.
        return QStringLiteral("<dict><key>$classname</key><string>%1</string><key>$classes</key>"
                              "<array><string>%1</string><string>NSObject</string></array></dict>")
            .arg(QLatin1String(name));
    };
    // The list must hold three keys: the shared "date" key is added after them, and the four keys
    // have to match the four values that follow.
    QString firstKeys;
    for (int key : keys)
        firstKeys += uid(key);
    // Position is meaning here: the UIDs are indexes into this sequence, so an object put in or
    // moved shifts the numbers of those after it. The arguments go into arg together, which
    // replaces them in one pass and leaves inserted text alone.
    const QString objects =
        QStringLiteral("<string>$null</string>")
        + QStringLiteral("<dict><key>NS.objects</key><array>%1%2</array><key>$class</key>%3</dict>")
              .arg(uid(2), uid(3), uid(15))
        + QStringLiteral("<dict><key>properties</key>%1<key>$class</key>%2</dict>").arg(uid(4), uid(13))
        + QStringLiteral("<dict><key>properties</key>%1<key>$class</key>%2</dict>").arg(uid(5), uid(13))
        + QStringLiteral("<dict><key>NS.keys</key><array>%1%2</array><key>NS.objects</key>"
                         "<array>%3%4%5%6</array><key>$class</key>%7</dict>")
              .arg(firstKeys, uid(17), uid(10), uid(18), uid(11), uid(6), uid(14))
        + QStringLiteral("<dict><key>NS.keys</key><array>%1%2</array><key>NS.objects</key>"
                         "<array>%3%4</array><key>$class</key>%5</dict>")
              .arg(uid(7), uid(17), uid(12), uid(6), uid(14))
        + QStringLiteral("<dict><key>NS.time</key><real>599529600.5</real><key>$class</key>%1</dict>")
              .arg(uid(16))
        + QStringLiteral("<string>title</string><string>amount</string><string>title</string>"
                         "<string>A</string><string>B</string><string>C</string>")
        + cls("Item") + cls("NSMutableDictionary") + cls("NSMutableArray") + cls("NSDate")
        + QStringLiteral("<string>date</string><real>1.5</real>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>$archiver</key><string>NSKeyedArchiver</string>"
               "<key>$version</key><integer>100000</integer>"
               "<key>$top</key><dict><key>root</key>%1</dict>"
               "<key>$objects</key><array>%2</array></dict></plist>\n")
        .arg(uid(1), objects)
        .toUtf8();
}

} // namespace

void TestArchive::keyNamedTwiceKeepsItsPlace_data()
{
    // QFETCH has to name the same type as the column, here QList<int>, or the run stops.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("title");
    // Keys 7, 8, 7 stand over "A", 1.5 and "B": title is first "A", amount is 1.5, then title
    // becomes "B" without moving behind amount. The other two rows use the second "title" object,
    // so a repeat must be found by its text and not by its UID.
    QTest::newRow("one key object twice") << QList<int>{7, 8, 7} << "B";
    QTest::newRow("equal texts in two objects") << QList<int>{7, 8, 9} << "B";
    QTest::newRow("the other object first") << QList<int>{9, 8, 7} << "B";
}

// A dictionary that names a key twice is read as Foundation reads it: one key, in its first
// place, with the later value; the records after it are read as usual.
void TestArchive::keyNamedTwiceKeepsItsPlace()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, title);
    const KeyedArchive::Result result = Model::unarchive(twoEntries(keys));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const auto items = result.value.listOf<Item>();
    QVERIFY(items && items->size() == 2);
    const ItemPtr first = items->at(0);
    QCOMPARE(first->properties().keys(), (QStringList{"title", "amount", "date"}));
    QCOMPARE(first->text("title"), title);
    QCOMPARE(first->floatValue("amount"), 1.5);
    const ItemPtr second = items->at(1);
    // The second entry comes after the repeated key in the file, so a reader that lost its place
    // there would give it wrong keys or values.
    QCOMPARE(second->properties().keys(), (QStringList{"title", "date"}));
    QCOMPARE(second->text("title"), QStringLiteral("C"));
    for (const ItemPtr &item : *items)
        QCOMPARE(item->value("date").secondsSinceReferenceDate(), 599529600.5);
    // What is read is written back as one key each.
    const auto again = Model::unarchive(KeyedArchive::archive(ArchiveNode::fromObjects(*items)))
                           .value.listOf<Item>();
    QVERIFY(again && again->size() == 2);
    QCOMPARE(again->at(0)->properties(), first->properties());
}

void TestArchive::foreignLayoutDecodes_data()
{
    // One client in both plist encodings, held to the same expectations.
    QTest::addColumn<QString>("fixture");
    QTest::newRow("binary") << "apple_layout_client.kvdb4";
    QTest::newRow("xml") << "apple_layout_client_xml.kvdb4";
}

void TestArchive::foreignLayoutDecodes()
{
    QFETCH(QString, fixture);
    const KeyedArchive::Result result = Model::unarchive(readFixture(fixture));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const auto clients = result.value.member(QStringLiteral("clients2015")).listOf<Client>();
    QVERIFY(clients && clients->size() == 1);
    const ClientPtr client = clients->first();
    QCOMPARE(client->text("company"), QStringLiteral("Müller & Söhne"));
    QCOMPARE(client->properties().size(), 2); // no default keys are added
    QVERIFY(client->theYears() && client->accounts());
    QVERIFY(!client->cashbooks()); // a kept list missing from the archive stays absent
    const YearPtr year = client->theYears()->first();
    QVERIFY(!year->array());
    const ThelistPtr period = year->thelists()->first();
    QCOMPARE(period->text("title"), QStringLiteral("Januar"));
    QCOMPARE(period->items()->size(), 2);

    const ItemPtr full = period->items()->at(0);
    QCOMPARE(full->value("image").kind(), Value::Kind::Image);
    QCOMPARE(full->value("image").toString(), QStringLiteral("miniItemGreenTax"));
    QCOMPARE(full->value("kind").kind(), Value::Kind::Int);
    // Two to the power of 40 does not fit in 32 bits, so a reader that narrowed integers would
    // fail here.
    QCOMPARE(full->value("bigNumber").integerValue(), qint64(1) << 40);
    QCOMPARE(full->value("taxBool").kind(), Value::Kind::Bool);
    QCOMPARE(full->floatValue("finalAmountWith"), 119.0);
    QCOMPARE(full->value("date").secondsSinceReferenceDate(), 599529600.5);

    const ItemPtr sparse = period->items()->at(1);
    QCOMPARE(sparse->text("title"), QStringLiteral("Büromaterial"));
    // The exact count catches a key that the reader adds by itself.
    QCOMPARE(sparse->properties().size(), 5);
    QVERIFY(!sparse->properties().contains(QStringLiteral("taxTag")));
    QCOMPARE(sparse->floatValue("taxPerecent"), 0.0);
    QCOMPARE(sparse->boolValue("unpaidBool"), false);
}

void TestArchive::independentReadersAcceptOurArchives()
{
    const QByteArray data = KeyedArchive::archive(ArchiveNode::fromDictionary(
        {{QStringLiteral("clients2015"), ArchiveNode::fromObjects(QList<ClientPtr>{makeClient(30)})}}));

    // libplist parses it completely.
    plist_t plist = nullptr;
    // The parser reports failure by leaving the pointer null, which is why it starts as null and
    // is checked before use.
    plist_from_bin(data.constData(), uint32_t(data.size()), &plist);
    QVERIFY(plist);
    QCOMPARE(plist_get_node_type(plist), PLIST_DICT);
    // This node still belongs to the tree and goes with plist_free. The string fetched from it is
    // a copy that the caller has to free.
    plist_t archiver = plist_dict_get_item(plist, "$archiver");
    char *name = nullptr;
    plist_get_string_val(archiver, &name);
    QCOMPARE(QByteArray(name), QByteArray("NSKeyedArchiver"));
    free(name);
    plist_free(plist);

    // Python's plistlib resolves the object graph the way a Foundation unarchiver would.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.kvdb4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing flushes the buffered bytes, so the Python process finds the complete archive on
    // disk.
    file.close();
    // Follows the UIDs by hand from $top to the client and on to its first year. It relies on the
    // order of the written properties: the fifth value of the year has to be a date. It also
    // expects 16 client properties and a taxationKind of 1, which makeClient does not set, so a
    // change to the defaults of Client or Year has to be matched here.
    const char *script = R"(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
o = d['$objects']
def cls(x): return o[x['$class'].data]['$classname']
root = o[d['$top']['root'].data]
keys = [o[k.data] for k in root['NS.keys']]
client = o[o[root['NS.objects'][0].data]['NS.objects'][0].data]
props = o[client['properties'].data]
pk = [o[k.data] for k in props['NS.keys']]
pv = [o[v.data] for v in props['NS.objects']]
year = o[o[client['theYears'].data]['NS.objects'][0].data]
date = o[o[year['properties'].data]['NS.objects'][4].data]
print(d['$version'], keys[0], cls(client), len(pk), pv[pk.index('company')], pv[pk.index('taxationKind')], cls(date))
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Without Python only this second half is skipped; libplist has already had its say.
    if (!python.waitForStarted())
        QSKIP("python3 is not installed");
    // The process has to be over before its output is read, or the text could be incomplete.
    const ProcessEnd end = waitForEnd(python, 30000);
    QVERIFY2(end.succeeded(), qPrintable(end.describe()));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QStringLiteral("100000 clients2015 Client 16 Müller & Söhne GbR 1 NSDate"));
}

void TestArchive::malformedArchivesAreRefused_data()
{
    // The names become both the row tag and the fixture's file name, so a new kind of damage needs
    // one name here and one file.
    QTest::addColumn<QString>("fixture");
    for (const char *name : {"bad_magic", "uid_out_of_range", "properties_not_dictionary",
                             "list_not_array", "unknown_class", "cycle", "keys_objects_mismatch",
                             "deep_nesting", "wrong_element_class", "truncated", "empty"})
        QTest::newRow(name) << QStringLiteral("malformed_%1.plist").arg(QLatin1String(name));
    // The ending #garbage is a switch and not part of a file name: the test then uses a short XML
    // text whose elements are never closed and opens no fixture.
    QTest::newRow("foreign plist") << "apple_layout_client_xml.kvdb4#garbage";
}

void TestArchive::malformedArchivesAreRefused()
{
    QFETCH(QString, fixture);
    QByteArray data;
    if (fixture.endsWith(QLatin1String("#garbage")))
        data = QByteArrayLiteral("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    else
        data = readFixture(fixture);
    const KeyedArchive::Result result = Model::unarchive(data);
    QVERIFY(!result.ok());
    // A refused archive must hand over nothing, not even the part read before the error.
    QVERIFY(result.value.isNull());
}

void TestArchive::deepNestingIsRefused_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("accepted");
    // Fifteen rows. The limit is taken from KeyedArchive::maxDepth, so the expectation for the
    // object chain moves with it, while the two plain forms are refused at all depths.
    for (const char *form : {"xml arrays", "binary arrays", "binary object chain"}) {
        for (int levels : {100, 200, 10'000, 200'000, 1'000'000}) {
            // Plain nested lists are no archive at any depth; archived arrays holding each other
            // are, up to the depth limit.
            const bool accepted = QByteArray(form) == "binary object chain"
                                  && levels <= KeyedArchive::maxDepth;
            QTest::addRow("%s %d", form, levels) << QString::fromLatin1(form) << levels << accepted;
        }
    }
}

// Nesting far beyond any real archive, in $objects where a hostile file would put it: refused
// with an error and no crash.
void TestArchive::deepNestingIsRefused()
{
    QFETCH(QString, form);
    QFETCH(int, levels);
    QFETCH(bool, accepted);
    QByteArray data;
    if (form.startsWith(QLatin1String("xml"))) {
        data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>$archiver</key><string>NSKeyedArchiver</string>"
               "<key>$version</key><integer>100000</integer>"
               "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer>"
               "</dict></dict><key>$objects</key><array><string>$null</string>";
        // An opening and a closing tag take 7 and 8 characters, so a million levels need 15 MB;
        // reserving it once avoids repeated copying while the text grows.
        data.reserve(data.size() + levels * 15 + 100);
        for (int i = 0; i < levels; ++i)
            data += "<array>";
        for (int i = 0; i < levels; ++i)
            data += "</array>";
        data += "</array></dict></plist>";
    } else {
        BinaryPlistWriter writer(&data);
        // Index 0 is taken by $null, so what is pushed next gets UID 1, the one the root names.
        std::vector<BinaryPlistWriter::Ref> objects{writer.addString(QStringLiteral("$null"))};
        if (form.endsWith(QLatin1String("arrays"))) {
            // Built from the inside out, because an array can only name elements already written.
            // The empty core counts as the first level, so the loop starts at 1 and 100 levels
            // mean 99 wrappings.
            BinaryPlistWriter::Ref inner = writer.addArray({});
            for (int i = 1; i < levels; ++i) {
                const BinaryPlistWriter::Ref element[] = {inner};
                inner = writer.addArray(element);
            }
            objects.push_back(inner);
        } else {
            // Arrays archived as objects, each holding the next by its UID.
            const BinaryPlistWriter::Ref className = writer.addString(QStringLiteral("NSArray"));
            const BinaryPlistWriter::Ref classKeys[] = {writer.addString(QStringLiteral("$classname")),
                                                        writer.addString(QStringLiteral("$classes"))};
            const BinaryPlistWriter::Ref chain[] = {className};
            const BinaryPlistWriter::Ref classValues[] = {className, writer.addArray(chain)};
            // The class description is pushed after the chain. With 100 levels the arrays have
            // UIDs 1 to 100 and the class has 101.
            const BinaryPlistWriter::Ref classUid = writer.addUid(quint64(levels) + 1);
            const BinaryPlistWriter::Ref keys[] = {writer.addString(QStringLiteral("NS.objects")),
                                                   writer.addString(QStringLiteral("$class"))};
            // Unlike the plain arrays, these are written from the outside in: a UID is just a
            // number and may point to an object not yet written. Array i holds i + 1, and the last
            // one is empty, which ends the chain before the class object.
            for (int i = 1; i <= levels; ++i) {
                const BinaryPlistWriter::Ref next[] = {writer.addUid(quint64(i + 1))};
                const BinaryPlistWriter::Ref values[] = {
                    i < levels ? writer.addArray(next) : writer.addArray({}), classUid};
                objects.push_back(writer.addDictionary(keys, values));
            }
            objects.push_back(writer.addDictionary(classKeys, classValues));
        }
        // Shared by both binary forms: whatever was pushed first after $null becomes the root.
        const BinaryPlistWriter::Ref topKeys[] = {writer.addString(QStringLiteral("root"))};
        const BinaryPlistWriter::Ref topValues[] = {writer.addUid(1)};
        const BinaryPlistWriter::Ref keys[] = {writer.addString(QStringLiteral("$archiver")),
                                               writer.addString(QStringLiteral("$version")),
                                               writer.addString(QStringLiteral("$top")),
                                               writer.addString(QStringLiteral("$objects"))};
        const BinaryPlistWriter::Ref values[] = {
            writer.addString(QStringLiteral("NSKeyedArchiver")), writer.addInteger(100000),
            writer.addDictionary(topKeys, topValues), writer.addArray(objects)};
        // The bytes form a readable plist only after finish, which is told which object is the top
        // one.
        QVERIFY(writer.finish(writer.addDictionary(keys, values)));
    }
    const KeyedArchive::Result result = Model::unarchive(data);
    QCOMPARE(result.ok(), accepted);
    QCOMPARE(result.value.isNull(), !accepted);
}

// Needs no display, since it starts a core application only. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
