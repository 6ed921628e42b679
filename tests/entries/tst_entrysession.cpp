/*
 * Drives the editing of one accounting entry at a time without a window: the tests write values
 * into the entry as a form would, pass the sum as typed text and check what is left in the
 * records. An entry comes in through add() or open() and goes out through store(), storeAndAdd(),
 * leave(), cancel() or discard(); the tests pin down what these ways out keep, recalculate or
 * undo. Session and period share the same entry objects, so an edit shows in the period before it
 * is stored. Rules that need no session are called directly.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentstore.h"
#include "entries/entrysession.h"
#include "app/entrysettings.h"
#include "entries/periodspan.h"
#include "entrytesthelpers.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A year with one period of two entries, and the settings of a fresh home.
struct Fixture
{
    // The settings are opened on the given path before the body runs. The body then writes two
    // rates, so rates() offers 19 % for tag 1 and 7 % for tag 2.
    explicit Fixture(const QString &path)
        : settings(path)
    {
        year = std::make_shared<Year>();
        year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
        period = std::make_shared<Thelist>();
        period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
        for (const char *title : {"Miete", "Honorar"}) {
            auto item = std::make_shared<Item>();
            item->setValue(ItemKey::title, Value::text(QString::fromUtf8(title)));
            // The list is rebuilt from the old one plus the new entry, so a fresh Thelist must
            // already hand out a list, even if it is empty, or the dereference would fail. After
            // the loop "Miete" is at index 0 and "Honorar" at index 1.
            period->setItems(makeList<Item>(*period->items() + QList<ItemPtr>{item}));
        }
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
    }
    // Reads the period's current list, so the index also counts what a session has added: after
    // one add() the new entry is at(2). The index must be in range, as QList::at() does no more
    // than assert it.
    ItemPtr at(int index) const { return period->items()->at(index); }
    VatRates rates() const { return VatRates::fromSettings(settings); }

    Settings settings;
    // The period is not put into the year's own list. The tests hand both to add(), which takes
    // the year's label and the period's title from them for the new entry.
    YearPtr year;
    ThelistPtr period;
};

} // namespace

// Qt Test pairs a test with the _data slot of the same name and runs it once per row. Tests that
// need records build a Fixture of their own, so none depends on the records of another; what they
// share is the temporary directory.
class TestEntrySession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validation_data();
    void validation();
    void newEntryDefaults_data();
    void newEntryDefaults();
    void addWithoutPeriod();
    void storeNewEntry();
    void unchangedEntryKeepsItsAmounts_data();
    void unchangedEntryKeepsItsAmounts();
    void storeAndAddAfterTagChange();
    void discardPutsTheEntryBack();
    void discardKeepsWhatOtherWindowsWrote_data();
    void discardKeepsWhatOtherWindowsWrote();
    void changesWorthAsking_data();
    void changesWorthAsking();
    void cancelledNewEntryTakesItsCopy_data();
    void cancelledNewEntryTakesItsCopy();
    void cancelRemovesTheCreatedEntry();
    void leavingCalculatesTheEntryLeft();
    void duplicate();
    void dateOutsideThePeriod_data();
    void dateOutsideThePeriod();
    void dateKeptFromOpeningIsNotAsked();

private:
    QString conf() const { return settingsPath(m_dir); }
    // Lives as long as the test object, so files written for one row are still there for the next.
    // A test that creates files has to choose paths that cannot collide between rows.
    QTemporaryDir m_dir;
};

void TestEntrySession::validation_data()
{
    // The sum is the typed text and not a number, because validation must tell text that is no
    // number from a real 0. An empty message means that the entry may be stored.
    QTest::addColumn<QString>("sum");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    QTest::newRow("complete") << "12,50" << true << 1 << "Miete" << QString();
    // A sum of 0 is allowed as long as no VAT is to be worked out from it. With VAT and a usable
    // rate the same sum is refused, see "VAT on 0".
    QTest::newRow("sum 0 without VAT") << "0" << false << 0 << "Miete" << QString();
    QTest::newRow("empty sum") << "" << false << 0 << "Miete" << EntryMessages::missingSum;
    QTest::newRow("sum no number") << "12x" << false << 0 << "Miete" << EntryMessages::missingSum;
    QTest::newRow("VAT without tag") << "10" << true << 0 << "Miete" << EntryMessages::missingRate;
    // Tag 3 selects the third rate, which the test passes as nullopt, so the entry is treated as
    // if it had no rate. Tag 4 in the next row passes although no rate belongs to it.
    QTest::newRow("VAT tag without rate")
        << "10" << true << 3 << "Miete" << EntryMessages::missingRate;
    QTest::newRow("tax-free needs no rate") << "10" << true << 4 << "Miete" << QString();
    QTest::newRow("VAT on 0") << "0,00" << true << 2 << "Miete" << EntryMessages::vatOnZero;
    QTest::newRow("no title") << "10" << false << 0 << "" << EntryMessages::missingTitle;
    // The first broken rule speaks.
    QTest::newRow("sum before title") << "" << true << 0 << "" << EntryMessages::missingSum;
    // Three rules are broken here: tag 0 has no rate, VAT is asked on 0 and the title is missing.
    // The rate is reported, so it has to be checked before the other two.
    QTest::newRow("rate before zero") << "0" << true << 0 << "" << EntryMessages::missingRate;
}

void TestEntrySession::validation()
{
    QFETCH(QString, sum);
    QFETCH(bool, withVat);
    QFETCH(int, tag);
    QFETCH(QString, title);
    QFETCH(QString, message);

    // The rule reads VAT flag, tag and title from the entry but takes the sum and the rates as
    // arguments. A bare Item without period, session or settings is therefore enough.
    Item item;
    item.setValue(ItemKey::taxBool, Value::fromBool(withVat));
    item.setValue(ItemKey::taxTag, Value::fromInt(tag));
    item.setValue(ItemKey::title, Value::text(title));
    QCOMPARE(EntryRules::validate(item, sum, VatRates{19.0f, 7.0f, std::nullopt}), message);
}

void TestEntrySession::newEntryDefaults_data()
{
    // The first six columns are settings written before add(), the last four are what the new
    // entry must hold afterwards.
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoVat");
    QTest::addColumn<bool>("autoTag");
    QTest::addColumn<bool>("rememberedVat");
    QTest::addColumn<int>("rememberedTag");
    QTest::addColumn<int>("rememberedKind");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("accountNumber");

    // Remembered values exist although remembering is off. They must not reach the entry, which
    // keeps VAT off, tag 0 and kind 1.
    QTest::newRow("plain") << false << false << false << true << 2 << 2 << false << 0 << 1 << "";
    // The automatic settings turn VAT on and choose tag 1, not the remembered tag 2, and they
    // leave the kind alone. In the next row remembering is on as well, and there tag 2 wins over
    // tag 1.
    QTest::newRow("automatic") << false << true << true << false << 2 << 2 << true << 1 << 1 << "";
    QTest::newRow("remembered") << true << true << true << true << 2 << 2 << true << 2 << 2
                                << "4400";
    // Remembered NO and 0 leave the initial values; the automatic settings are not consulted.
    QTest::newRow("remembered nothing")
        << true << true << true << false << 0 << 0 << false << 0 << 1 << "4400";
}

void TestEntrySession::newEntryDefaults()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoVat);
    QFETCH(bool, autoTag);
    QFETCH(bool, rememberedVat);
    QFETCH(int, rememberedTag);
    QFETCH(int, rememberedKind);
    QFETCH(bool, withVat);
    QFETCH(int, tag);
    QFETCH(int, kind);
    QFETCH(QString, accountNumber);

    Fixture f(conf());
    f.settings.setBool(EntrySettings::alwaysRememberLastSettings, remember);
    f.settings.setBool(EntrySettings::setVatAutomatically, autoVat);
    f.settings.setBool(EntrySettings::setTaxAutomatically, autoTag);
    f.settings.setBool(EntrySettings::rememberTaxBool, rememberedVat);
    f.settings.setInteger(EntrySettings::rememberTaxTag, rememberedTag);
    f.settings.setInteger(EntrySettings::rememberKind, rememberedKind);
    // Written for all rows, so an entry without an account number shows that the value was held
    // back and not that the settings lacked it.
    f.settings.setString(EntrySettings::rememberAccountNumber, QStringLiteral("4400"));

    EntrySession session(f.settings);
    const Result<ItemPtr> added = session.add(f.period, f.year);
    QVERIFY(added.ok());
    const Item &item = *added.value;
    // The fixture has two entries. The new one goes to the end of the list, and the pointer
    // comparison below shows that add() returns the very object in the list and not a copy.
    QCOMPARE(f.period->items()->size(), 3);
    QCOMPARE(f.period->items()->last(), added.value);
    QCOMPARE(item.text(ItemKey::parentTab), QStringLiteral("Januar"));
    QCOMPARE(item.text(ItemKey::parentYear), QStringLiteral("2026"));
    QVERIFY(!item.text(ItemKey::UUID).isEmpty());
    QCOMPARE(item.boolValue(ItemKey::taxBool), withVat);
    QCOMPARE(item.integerValue(ItemKey::taxTag), tag);
    QCOMPARE(item.integerValue(ItemKey::kind), kind);
    QCOMPARE(item.text(ItemKey::accountNumber), accountNumber);
    // No calculation runs for a new entry.
    QCOMPARE(item.value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));
}

void TestEntrySession::addWithoutPeriod()
{
    Fixture f(conf());
    EntrySession session(f.settings);
    const Result<ItemPtr> added = session.add(nullptr, f.year);
    // The refusal comes back as an error text. The session must stay closed as well, since an
    // entry without a period would have no list to be removed from on cancel.
    QCOMPARE(added.error, EntryMessages::noPeriod);
    QVERIFY(!session.isOpen());
}

void TestEntrySession::storeNewEntry()
{
    Fixture f(conf());
    EntrySession session(f.settings);
    // The edits below go to the entry itself, which is already in the period. Two things reach the
    // session separately: the sum, which comes as text with store(), and the kind, which has to
    // come through chooseKind().
    const ItemPtr item = session.add(f.period, f.year).value;
    item->setValue(ItemKey::title, Value::text(QStringLiteral("Beratung")));
    item->setValue(ItemKey::taxBool, Value::fromBool(true));
    item->setValue(ItemKey::taxTag, Value::fromInt(1));
    // Until a kind is chosen the kind the new entry holds is not taken for one.
    QCOMPARE(session.store(QStringLiteral("10"), f.rates()).error, EntryMessages::missingSum);
    session.chooseKind(2);

    // A refused store changes nothing and keeps the entry open.
    QCOMPARE(session.store(QStringLiteral("abc"), f.rates()).error, EntryMessages::missingSum);
    QVERIFY(session.isOpen());
    QCOMPARE(item->text(ItemKey::amount), QString());
    // The flag may be set by a successful store but not by a refused one. The check needs settings
    // that start without it, so a settings file left over from another test would break it.
    QVERIFY(!f.settings.boolForKey(EntrySettings::firstStepsDone));

    QVERIFY(session.store(QStringLiteral("1.234,56"), f.rates()).ok());
    QVERIFY(!session.isOpen());
    // "1.234,56" is read in German notation as 1234.56, whose nearest float is 1234.56005859375.
    // The VAT is contained in the sum: 1234.56 - 1234.56 / 1.19 is about 197.11. Kind 2 puts it
    // into taxFeePay, while kind 1 in storeAndAddAfterTagChange() fills taxFeeGet.
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(1234.56005859375));
    QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(197.1146240234375));
    QVERIFY(f.settings.boolForKey(EntrySettings::firstStepsDone));
    QVERIFY(f.settings.boolForKey(EntrySettings::firstItemSet));
}

void TestEntrySession::unchangedEntryKeepsItsAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<double>("vat");

    // Calculated at 16 %, the rate is now 19 %.
    QTest::newRow("unchanged") << "116" << false << 16.0;
    // Once the sum or the unpaid mark differs, the current rate applies: 119 - 119 / 1.19 = 19,
    // and 116 - 116 / 1.19 is about 18.52. The unchanged entry above keeps its 116 - 116 / 1.16 =
    // 16.
    QTest::newRow("sum changed") << "119" << false << 19.0;
    QTest::newRow("unpaid changed") << "116" << true << 18.521011352539062;
}

void TestEntrySession::unchangedEntryKeepsItsAmounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, unpaid);
    QFETCH(double, vat);

    Fixture f(conf());
    const ItemPtr item = f.at(0);
    item->setValue(ItemKey::kind, Value::fromInt(1));
    item->setValue(ItemKey::taxBool, Value::fromBool(true));
    item->setValue(ItemKey::taxTag, Value::fromInt(1));
    item->setValue(ItemKey::amount, Value::fromFloat(116.0f));
    // Puts the amounts of the 16 % rate into the entry before it is opened, so that they belong to
    // the state store() starts from. f.rates() later offers 19 % for the same tag.
    VatCalculation::calculate(*item, 116.0f, VatRates{16.0f, 7.0f, {}});

    EntrySession session(f.settings);
    session.open(item);
    // Set after open(), so that the session can notice a difference. In the rows with false this
    // write must not count as a change, or the first row would lose its 16.
    item->setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
    QVERIFY(session.store(typed, f.rates()).ok());
    QCOMPARE(bits(item->floatValue(ItemKey::taxFee)), bits(vat));
}

void TestEntrySession::storeAndAddAfterTagChange()
{
    Fixture f(conf());
    EntrySession session(f.settings);
    const ItemPtr first = session.add(f.period, f.year).value;
    first->setValue(ItemKey::title, Value::text(QStringLiteral("Papier")));
    first->setValue(ItemKey::taxBool, Value::fromBool(true));
    QVERIFY(session.changeTaxTag(1));
    // The sign stays empty until a kind is chosen, although add() has already put kind 1 into the
    // entry. After chooseKind(1) the same sum gives a minus.
    QCOMPARE(session.calculate(QStringLiteral("107"), f.rates()).sign, QString());
    session.chooseKind(1);
    QCOMPARE(session.calculate(QStringLiteral("107"), f.rates()).sign, QStringLiteral("-"));
    // The tag changes after the last calculate() call, so amounts worked out at 19 % must not
    // survive the store. At 7 % the VAT is 107 - 107 / 1.07 = 7; the earlier tag would have left
    // about 17.08.
    QVERIFY(session.changeTaxTag(2));

    const Result<ItemPtr> next =
        session.storeAndAdd(QStringLiteral("107"), f.rates(), f.period, f.year);
    QVERIFY(next.ok());
    // The stored entry carries the tag chosen last, the new one is open and uncalculated.
    QCOMPARE(bits(first->floatValue(ItemKey::taxFeeGet)), bits(7.0));
    QCOMPARE(bits(first->floatValue(ItemKey::taxPerecent)), bits(7.0));
    QCOMPARE(session.entry(), next.value);
    // Two entries from the fixture, the stored one and the new one. Storing adds nothing to the
    // list, because the first entry has been in it since add().
    QCOMPARE(f.period->items()->size(), 4);
    QCOMPARE(next.value->floatValue(ItemKey::finalAmount), 0.0);

    // Without VAT a tag cannot be chosen.
    QVERIFY(!session.changeTaxTag(2));
    QCOMPARE(next.value->integerValue(ItemKey::taxTag), 0);
}

// Closing without storing: an entry opened gets back every value it had, calculated amounts
// included; a new one is removed.
void TestEntrySession::discardPutsTheEntryBack()
{
    Fixture f(conf());
    EntrySession session(f.settings);
    const ItemPtr old = f.at(0);
    // Copied before open(), because the edits below write into the same entry object and there
    // would be nothing left to compare with.
    const Properties before = old->properties();
    session.open(old);
    old->setValue(ItemKey::title, Value::text(QStringLiteral("anders")));
    session.chooseKind(2);
    (void)session.calculate(QStringLiteral("250"), f.rates());
    QCOMPARE(bits(old->floatValue(ItemKey::finalAmount)), bits(250.0));
    session.discard();
    QVERIFY(!session.isOpen());
    QCOMPARE(old->properties(), before);

    const ItemPtr created = session.add(f.period, f.year).value;
    created->setValue(ItemKey::title, Value::text(QStringLiteral("Halbsatz")));
    // A save meanwhile captures the period without the entry never stored; the window keeps it.
    const QList<ItemPtr> held = *f.period->items();
    const std::function<void()> putBack = session.setAsideUnstored();
    QVERIFY(putBack);
    // The created entry stood at index 2. While it is set aside the period holds the two old
    // entries, and putBack() returns it to its place. A caller has to run the returned function,
    // or the open entry stays out of its period.
    QCOMPARE(*f.period->items(), held.mid(0, 2));
    putBack();
    QCOMPARE(*f.period->items(), held);
    session.discard();
    QVERIFY(!f.period->items()->contains(created));
    QVERIFY(!session.isOpen());
    // With no entry open there is nothing to set aside, and the returned function is empty.
    // Callers must test it first, since calling an empty std::function throws.
    QVERIFY(!session.setAsideUnstored());
}

void TestEntrySession::discardKeepsWhatOtherWindowsWrote_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    // The session does not take these keys for edits of its own, whoever writes them while the
    // entry is open. changesWorthAsking() relies on the same division for misc9 and filePath.
    QTest::newRow("inventory mark") << ItemKey::misc7 << QStringLiteral("isInventar");
    QTest::newRow("depreciation mark") << ItemKey::misc8 << QStringLiteral("isAbschreibung");
    QTest::newRow("cash book mark") << ItemKey::misc9 << QStringLiteral("isKassenbuch");
    QTest::newRow("attachment") << ItemKey::filePath << QStringLiteral("/docs/Beleg.pdf");
}

// An edited entry closed without storing: the window's own edits go back (a key the window
// added is removed again), what another window wrote meanwhile stays.
void TestEntrySession::discardKeepsWhatOtherWindowsWrote()
{
    QFETCH(QString, key);
    QFETCH(QString, written);
    Fixture f(conf());
    EntrySession session(f.settings);
    const ItemPtr old = f.at(0);
    old->setValue(ItemKey::kind, Value::fromInt(1));
    old->setValue(ItemKey::amount, Value::fromFloat(100.0f));
    (void)VatCalculation::calculateEntry(*old, QStringLiteral("100"), f.rates(), f.settings);
    // An entry of an older version without a comment.
    old->properties().remove(ItemKey::comment);
    // Taken after the comment was removed, so the expected state lacks the key altogether. A
    // discard that set an empty comment instead of removing the key would fail the comparison.
    const Properties before = old->properties();
    session.open(old);

    old->setValue(ItemKey::title, Value::text(QStringLiteral("anders")));
    old->setValue(ItemKey::comment, Value::text(QStringLiteral("neu")));
    // The entry was opened with kind 1 and amounts calculated for 100. Choosing kind 2 and
    // calculating 250 overwrites both, so discard() has to bring back the old numbers; clearing
    // them would not do.
    session.chooseKind(2);
    (void)session.calculate(QStringLiteral("250"), f.rates());
    // Written straight to the open entry, as another window would do it. From here on the entry
    // mixes edits to be undone with one value that has to survive.
    old->setValue(key, Value::text(written));

    // A save meanwhile captures the entry as discarding leaves it; the window keeps its work.
    const Properties typed = old->properties();
    const std::function<void()> putBack = session.setAsideUnstored();
    QVERIFY(putBack);
    // The snapshot must be taken and built before putBack(), while the entry is in its discarded
    // form. Taken later, it would hold the typed title and the amounts for 250.
    const auto captured = std::static_pointer_cast<Thelist>(RecordTreeSnapshot(f.period).build());
    putBack();
    QCOMPARE(old->properties(), typed);

    session.discard();
    // Expected is the opening state plus the one key of the other window: title, comment, kind and
    // amounts go back, the mark or path stays.
    Properties expected = before;
    expected.set(key, Value::text(written));
    QCOMPARE(old->properties(), expected);
    QVERIFY(!old->properties().contains(ItemKey::comment));
    QCOMPARE(captured->items()->first()->properties(), expected);
}

void TestEntrySession::changesWorthAsking_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("key"); // written while open (empty: nothing)
    QTest::addColumn<QString>("sumText");
    QTest::addColumn<bool>("changed");
    // The sum is compared as an amount and not as text: the entry holds 100, so both "100" and, in
    // the next row, "100,00" count as unchanged.
    QTest::newRow("edited, nothing") << false << QString() << QStringLiteral("100") << false;
    QTest::newRow("edited, same sum otherwise written")
        << false << QString() << QStringLiteral("100,00") << false;
    QTest::newRow("edited, other sum typed") << false << QString() << QStringLiteral("120") << true;
    QTest::newRow("edited, sum emptied") << false << QString() << QString() << true;
    QTest::newRow("edited, title") << false << ItemKey::title << QStringLiteral("100") << true;
    QTest::newRow("edited, cash book mark only")
        << false << ItemKey::misc9 << QStringLiteral("100") << false;
    QTest::newRow("edited, attachment only")
        << false << ItemKey::filePath << QStringLiteral("100") << false;
    // add() has already written an identifier, the parents' names and the defaults into the new
    // entry. None of this counts as work to ask about; the typed sum or title in the next rows
    // does.
    QTest::newRow("new, nothing") << true << QString() << QString() << false;
    QTest::newRow("new, sum typed") << true << QString() << QStringLiteral("5") << true;
    QTest::newRow("new, title") << true << ItemKey::title << QString() << true;
}

// Whether a quit has work in the window to ask about: what the window edits, not what other
// windows wrote.
void TestEntrySession::changesWorthAsking()
{
    QFETCH(bool, isNew);
    QFETCH(QString, key);
    QFETCH(QString, sumText);
    QFETCH(bool, changed);
    Fixture f(conf());
    EntrySession session(f.settings);
    ItemPtr entry = f.at(0);
    if (isNew) {
        entry = session.add(f.period, f.year).value;
    } else {
        // Set before open(), so that 100 is the sum the typed text is measured against.
        entry->setValue(ItemKey::amount, Value::fromFloat(100.0f));
        session.open(entry);
    }
    if (!key.isEmpty())
        entry->setValue(key, Value::text(QStringLiteral("geschrieben")));
    QCOMPARE(session.hasChanges(sumText), changed);
}

void TestEntrySession::cancelledNewEntryTakesItsCopy_data()
{
    // The road is the way the entry is closed; kept says whether the copied file must still exist
    // after that.
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("kept");
    QTest::newRow("new, cancelled") << "cancel" << false;
    QTest::newRow("new, discarded") << "discard" << false;
    QTest::newRow("new, stored") << "store" << true;
    // A second entry points to the same file. Deleting it along with the cancelled entry would
    // leave that one with a path to nothing.
    QTest::newRow("new, cancelled, a duplicate links it") << "duplicate" << true;
    QTest::newRow("edited, discarded") << "edited" << true;
}

// The file "Datei anhängen …" copied for an open new entry goes with the entry when it is
// cancelled; stored, or attached to an entry that existed, it stays.
void TestEntrySession::cancelledNewEntryTakesItsCopy()
{
    QFETCH(QString, road);
    QFETCH(bool, kept);
    Fixture f(conf());
    // The folder is named after the row, because m_dir outlives a row and the copies kept by
    // earlier rows would otherwise lie in the same place.
    const QString documents =
        m_dir.filePath(QStringLiteral("docs-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(documents));
    f.settings.setString(StoragePaths::docPathKey, documents);
    const QString source = m_dir.filePath(QStringLiteral("Beleg.txt"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Beleg");
    }
    const Result<QString> copy =
        AttachmentStore(f.settings).copy(source, AttachmentName::forList(source));
    QVERIFY(copy.ok());

    EntrySession session(f.settings);
    ItemPtr entry = f.at(0);
    if (road == "edited")
        session.open(entry);
    else
        entry = session.add(f.period, f.year).value;
    entry->setValue(ItemKey::filePath, Value::text(copy.value));
    // Tells the session which file was copied for which entry, so that it can go when a new entry
    // is given up. For the existing entry of the "edited" road the same note must not lead to a
    // deletion.
    session.noteAttachmentCopy(entry, copy.value);
    if (road == "cancel" || road == "duplicate") {
        if (road == "duplicate")
            f.at(1)->setValue(ItemKey::filePath, Value::text(copy.value));
        session.cancel();
    } else if (road == "store") {
        session.chooseKind(1);
        entry->setValue(ItemKey::title, Value::text(QStringLiteral("Papier")));
        QVERIFY(session.store(QStringLiteral("5"), f.rates()).ok());
        // Opening and discarding once more shows that store() ended the session's claim on the
        // file. A note left over would delete the attachment of an entry already stored.
        session.open(entry);
        session.discard();
    } else {
        session.discard();
    }
    QCOMPARE(QFile::exists(copy.value), kept);
    QVERIFY(QFile::exists(source));
}

void TestEntrySession::cancelRemovesTheCreatedEntry()
{
    Fixture f(conf());
    EntrySession session(f.settings);
    const ItemPtr created = session.add(f.period, f.year).value;
    // The table's selection moved to another entry meanwhile: only the created one goes.
    const QList<ItemPtr> before{f.at(0), f.at(1)};
    session.cancel();
    QCOMPARE(*f.period->items(), before);
    QVERIFY(!session.isOpen());

    // Cancelling an existing entry removes nothing.
    session.open(f.at(0));
    session.cancel();
    QCOMPARE(*f.period->items(), before);
}

void TestEntrySession::leavingCalculatesTheEntryLeft()
{
    Fixture f(conf());
    // Both entries get a kind, so that a missing kind cannot be the reason why the second one
    // stays uncalculated.
    for (int i = 0; i < 2; ++i)
        f.at(i)->setValue(ItemKey::kind, Value::fromInt(2));
    EntrySession session(f.settings);
    session.open(f.at(0));
    session.leave(QStringLiteral("50"), f.rates());
    session.open(f.at(1));

    QCOMPARE(bits(f.at(0)->floatValue(ItemKey::amount)), bits(50.0));
    QCOMPARE(bits(f.at(0)->floatValue(ItemKey::finalAmount)), bits(50.0));
    // The grey image marks an entry for which no calculation has run. Opening the second entry
    // must not start one, nor may the sum of the first be carried over.
    QCOMPARE(f.at(1)->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));

    // Stepping on without typing leaves the entry reached as it was.
    session.leave(QString(), f.rates());
    QCOMPARE(f.at(1)->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));
}

void TestEntrySession::duplicate()
{
    Fixture f(conf());
    const ItemPtr item = f.at(0);
    item->setValue(ItemKey::UUID, Value::text(QStringLiteral("1700000000")));
    item->setValue(ItemKey::number, Value::text(QStringLiteral("RE-7")));
    item->setValue(ItemKey::filePath, Value::text(QStringLiteral("/tmp/a.pdf")));
    item->setValue(ItemKey::misc7, Value::text(QStringLiteral("inventar")));
    item->setValue(ItemKey::misc9, Value::text(QStringLiteral("isKassenbuch")));

    const ItemPtr copy = EntryRules::duplicateEntry(item);
    QVERIFY(copy && copy != item);
    // The duplicate takes over even identifier, number and attachment, whereas the marks in misc7
    // to misc9 are emptied. The source is checked afterwards, because emptying a shared property
    // would hit both entries.
    for (const QString &key : {ItemKey::UUID, ItemKey::number, ItemKey::filePath, ItemKey::title})
        QCOMPARE(copy->value(key), item->value(key));
    for (const QString &key : {ItemKey::misc7, ItemKey::misc8, ItemKey::misc9})
        QCOMPARE(copy->text(key), QString());
    QCOMPARE(item->text(ItemKey::misc9), QStringLiteral("isKassenbuch"));
    QVERIFY(!EntryRules::duplicateEntry(nullptr));
}

void TestEntrySession::dateOutsideThePeriod_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("question"); // empty: stored without one

    // Noon by default, well away from midnight. The rows that test the edge of a period pass their
    // own time.
    const auto at = [](int y, int m, int d, int h = 12, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    // The two-argument arg() in the rows fills %1 and %2 in one pass: first the day as dd.MM.yyyy,
    // then the period's title followed by the year.
    const QString other = QStringLiteral("Das Datum %1 liegt nicht im Zeitraum „%2“. "
                                         "Trotzdem sichern?");
    QTest::newRow("in the month") << "Februar" << "2026" << at(2026, 2, 15) << QString();
    QTest::newRow("first and last day")
        << "Februar" << "2026" << at(2026, 2, 28, 23, 59) << QString();
    QTest::newRow("other month") << "Februar" << "2026" << at(2026, 12, 13)
                                 << other.arg("13.12.2026", "Februar 2026");
    QTest::newRow("other year") << "Februar" << "2026" << at(2025, 1, 15)
                                << other.arg("15.01.2025", "Februar 2026");
    // Half an hour past midnight is already outside, while 28 February 23:59 above is still
    // inside: the period covers its last day to the end and nothing of the next one.
    QTest::newRow("day after the month")
        << "Februar" << "2026" << at(2026, 3, 1, 0, 30) << other.arg("01.03.2026", "Februar 2026");
    // 2028 is a leap year. A February that ended on the 28th regardless of the year would raise a
    // question here.
    QTest::newRow("leap day") << "Februar" << "2028" << at(2028, 2, 29) << QString();
    QTest::newRow("quarter, inside")
        << "1. Kalendervierteljahr" << "2026" << at(2026, 3, 31) << QString();
    // 31 March is the last day before the second quarter, which runs from April to June. The row
    // above takes the same date as inside the first quarter.
    QTest::newRow("quarter, outside")
        << "2. Kalendervierteljahr" << "2026" << at(2026, 3, 31)
        << other.arg("31.03.2026", "2. Kalendervierteljahr 2026");
    QTest::newRow("last quarter, inside")
        << "4. Kalendervierteljahr" << "2026" << at(2026, 12, 13) << QString();
    QTest::newRow("year, inside") << "Jahr" << "2026" << at(2026, 12, 31) << QString();
    QTest::newRow("year, outside")
        << "Jahr" << "2026" << at(2027, 1, 1) << other.arg("01.01.2027", "Jahr 2026");
    // Periods and years the program cannot place have no months to be outside of.
    QTest::newRow("period of its own title")
        << "Sonderabrechnung" << "2026" << at(2025, 1, 15) << QString();
    QTest::newRow("year without label") << "Februar" << "" << at(2025, 1, 15) << QString();
    QTest::newRow("year label no year") << "Februar" << "Jahr 1" << at(2025, 1, 15) << QString();
}

// A new entry asks before it is stored with a date outside the months of its period, named by
// the day it shows and the period with its year.
void TestEntrySession::dateOutsideThePeriod()
{
    QFETCH(QString, period);
    QFETCH(QString, year);
    QFETCH(QDateTime, date);
    QFETCH(QString, question);
    Fixture f(conf());
    // The span is derived from the period's title and the year's label, so both have to be set
    // before PeriodSpan::of() is called below.
    f.period->setValue(ThelistKey::title, Value::text(period));
    f.year->setValue(YearKey::dateValue, Value::text(year));
    EntrySession session(f.settings);
    QVERIFY(session.add(f.period, f.year).ok());
    session.entry()->setValue(ItemKey::date, Value::date(date));
    const std::optional<PeriodSpan> span = PeriodSpan::of(f.period.get(), f.year.get());
    QCOMPARE(session.dateQuestion(span, false), question);
    // The second argument is true when the entry is left and false when it is stored on request. A
    // new entry is asked about in both cases, as it has no earlier date that would excuse it.
    QCOMPARE(session.dateQuestion(span, true), question);
    // No entry without a date is asked about.
    session.entry()->setValue(ItemKey::date, Value());
    QCOMPARE(session.dateQuestion(span, false), QString());
}

// An entry that already lay outside its period (an import) is left without a question while its
// date stays; "Sichern" asks all the same, and so does a new date outside.
void TestEntrySession::dateKeptFromOpeningIsNotAsked()
{
    Fixture f(conf());
    const ItemPtr imported = f.at(0);
    // Set before open(), so that 30.12.2025 is the date the session finds and later takes as
    // unchanged.
    imported->setValue(ItemKey::date, Value::date(QDateTime(QDate(2025, 12, 30), QTime(9, 0))));
    const std::optional<PeriodSpan> span = PeriodSpan::of(f.period.get(), f.year.get());
    QVERIFY(span);
    QCOMPARE(span->name(), QStringLiteral("Januar 2026"));
    EntrySession session(f.settings);
    session.open(imported);
    QCOMPARE(session.dateQuestion(span, true), QString());
    QVERIFY(session.dateQuestion(span, false).startsWith(QStringLiteral("Das Datum 30.12.2025 ")));
    // 2 February lies outside January and is no longer the date found at opening, so leaving asks
    // as well. 2 January, set after it, lies inside and needs no question.
    imported->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 2, 2), QTime(9, 0))));
    QVERIFY(session.dateQuestion(span, true).startsWith(QStringLiteral("Das Datum 02.02.2026 ")));
    imported->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, 2), QTime(9, 0))));
    QCOMPARE(session.dateQuestion(span, true), QString());
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEntrySession)
#include "tst_entrysession.moc"
