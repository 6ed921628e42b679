/*
 * Runs the commands that add, close and delete years, periods and entries against a real
 * controller tree, with scripted answers in place of dialogs. Each test builds a Fixture, selects
 * something where it matters, sets the answer and then calls the command. It checks three things:
 * the outcome returned, the records left in the client, and the alerts shown. Records are changed
 * through the controllers' selection, so the tests also check what is selected afterwards.
 */
#include "app/controllertree.h"
#include "entries/entrysession.h"
#include "app/entrysettings.h"
#include "entries/yearsandperiods.h"
#include "entrytesthelpers.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One client in the controller tree; `years` years with one period of one entry each.
struct Fixture
{
    // Years are labelled from 2024 upwards, so two years give 2024 and 2025. Zero years leaves a
    // client with an empty list, not one without a list.
    Fixture(const QString &path, int years)
        : settings(path)
        , tree(settings)
        , commands(*tree.years(), *tree.lists(), settings)
    {
        client = std::make_shared<Client>();
        client->setTheYears(makeList<Year>());
        for (int i = 0; i < years; ++i) {
            auto year = std::make_shared<Year>();
            year->setValue(YearKey::dateValue, Value::text(QString::number(2024 + i)));
            auto period = std::make_shared<Thelist>();
            period->setItems(makeList<Item>({std::make_shared<Item>()}));
            year->setThelists(makeList<Thelist>({period}));
            client->theYears()->append(year);
        }
        clients = makeList<Client>({client});
        // Done last, once the client is complete. deleteListCancelled and deleteEntry select
        // nothing themselves, so they rely on the first year, period and entry being selected
        // after this.
        tree.clients()->setContent(clients);
    }

    // Members are constructed in the order they are declared: tree takes settings, and commands
    // takes controllers of the tree. Moving one up would hand out something not yet constructed.
    Settings settings;
    ControllerTree tree;
    YearsAndPeriods commands;
    ClientPtr client;
    RecordList<Client> clients;
    ScriptedAlerts alerts;
};

} // namespace

class TestYearsAndPeriods : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addYear();
    void addListWithoutYear();
    void addList();
    void closeNeedsALabel_data();
    void closeNeedsALabel();
    void deleteYear_data();
    void deleteYear();
    void deleteListCancelled();
    void nothingSelected();
    void deleteEntry_data();
    void deleteEntry();

private:
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

// A year without a label is no obstacle to adding the next: one year from the fixture and two
// calls make three.
void TestYearsAndPeriods::addYear()
{
    Fixture f(conf(), 1);
    QCOMPARE(f.commands.addYear(), YearsAndPeriods::Outcome::Done);
    QCOMPARE(f.commands.addYear(), YearsAndPeriods::Outcome::Done);
    // Both unlabelled years stay; the last one is selected for its window.
    QCOMPARE(f.client->theYears()->size(), 3);
    QCOMPARE(f.tree.years()->selectedObject(), f.client->theYears()->last());
    QVERIFY(f.settings.boolForKey(YearsAndPeriods::firstYearSetKey));
    QCOMPARE(f.settings.integerForKey(EntrySettings::firstStepImage), 3);
}

// The refusal concerns only the record. The step image still moves to 4, where adding a year sets
// 3.
void TestYearsAndPeriods::addListWithoutYear()
{
    Fixture f(conf(), 0);
    QCOMPARE(f.commands.addList(), YearsAndPeriods::Outcome::Refused);
    QCOMPARE(f.alerts.last().text, QStringLiteral("Du musst erst ein Jahr anlegen."));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // The first-steps marks are written even so.
    QVERIFY(f.settings.boolForKey(YearsAndPeriods::firstListSetKey));
    QCOMPARE(f.settings.integerForKey(EntrySettings::firstStepImage), 4);
    QCOMPARE(f.client->theYears()->size(), 0);
}

void TestYearsAndPeriods::addList()
{
    Fixture f(conf(), 2);
    // The second year is selected on purpose: a period added to the first year regardless of the
    // selection would fail the size checks below.
    f.tree.years()->setSelectionIndex(1);
    const YearPtr year = f.client->theYears()->at(1);
    QCOMPARE(f.commands.addList(), YearsAndPeriods::Outcome::Done);
    QCOMPARE(year->thelists()->size(), 2);
    QCOMPARE(f.client->theYears()->at(0)->thelists()->size(), 1);
    QCOMPARE(f.tree.lists()->selectedObject(), year->thelists()->last());
    QCOMPARE(f.alerts.count(), 0);
}

// The limit lies between one and two characters: "J" is refused and "Q1" closes.
void TestYearsAndPeriods::closeNeedsALabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("closes");

    QTest::newRow("none") << "" << false;
    QTest::newRow("one character") << "J" << false;
    QTest::newRow("two characters") << "Q1" << true;
    QTest::newRow("month") << "Januar" << true;
}

void TestYearsAndPeriods::closeNeedsALabel()
{
    QFETCH(QString, label);
    QFETCH(bool, closes);

    // closeYear and closeList are static and receive only the label, so this object has to exist
    // before the calls for their alerts to be recorded.
    ScriptedAlerts alerts;
    const auto expected =
        closes ? YearsAndPeriods::Outcome::Done : YearsAndPeriods::Outcome::Refused;
    QCOMPARE(YearsAndPeriods::closeYear(label), expected);
    QCOMPARE(YearsAndPeriods::closeList(label), expected);
    if (!closes) {
        // One alert for each call, in call order: first the year's, then the period's.
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(alerts.shown().at(0).text, QStringLiteral("Es ist kein Jahr ausgewählt."));
        QCOMPARE(alerts.shown().at(1).text, QStringLiteral("Es ist kein Zeitraum ausgewählt."));
    } else {
        QCOMPARE(alerts.count(), 0);
    }
}

void TestYearsAndPeriods::deleteYear_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("yearsLeft");

    QTest::newRow("confirmed") << "Löschen" << 1;
    QTest::newRow("cancelled") << "Abbrechen" << 2;
}

void TestYearsAndPeriods::deleteYear()
{
    QFETCH(QString, answer);
    QFETCH(int, yearsLeft);

    Fixture f(conf(), 2);
    f.tree.years()->setSelectionIndex(0);
    const YearPtr first = f.client->theYears()->at(0);
    const YearPtr second = f.client->theYears()->at(1);
    // The command asks while it runs, so the answer has to be set beforehand. It is the caption of
    // the button to press.
    f.alerts.answer(answer);
    f.commands.deleteYear();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Jahr löschen"));
    QCOMPARE(f.client->theYears()->size(), yearsLeft);
    QVERIFY(f.client->theYears()->contains(second));
    // Checking which year is gone matters as much as the count: after confirming, the first,
    // selected year is missing and the second remains.
    QCOMPARE(f.client->theYears()->contains(first), yearsLeft == 2);
    // The period and entry lists follow the year now selected; nothing of the removed year is
    // shown any more.
    const YearPtr selected = std::static_pointer_cast<Year>(f.tree.years()->selectedObject());
    QCOMPARE(f.tree.lists()->selectedObject(), RecordPtr(selected->thelists()->first()));
    QCOMPARE(f.tree.items()->count(), 1);
}

// Cancels and then confirms on the same fixture, which shows that a cancelled deletion leaves the
// period selected and can be repeated.
void TestYearsAndPeriods::deleteListCancelled()
{
    Fixture f(conf(), 1);
    const ThelistPtr period = f.client->theYears()->at(0)->thelists()->first();
    f.alerts.answer(QStringLiteral("Abbrechen"));
    QCOMPARE(f.commands.deleteList(), YearsAndPeriods::Outcome::Refused);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Abrechnung löschen"));
    QCOMPARE(f.client->theYears()->at(0)->thelists()->size(), 1);
    QCOMPARE(period->items()->size(), 1);

    f.alerts.answer(QStringLiteral("Löschen"));
    QCOMPARE(f.commands.deleteList(), YearsAndPeriods::Outcome::Done);
    QCOMPARE(f.client->theYears()->at(0)->thelists()->size(), 0);
    // The only period is gone, so the entry controller must be empty and not keep showing that
    // period's entry.
    QCOMPARE(f.tree.items()->count(), 0);
}

// With nothing selected the commands return at once, without asking: no alert may be counted.
void TestYearsAndPeriods::nothingSelected()
{
    Fixture f(conf(), 0);
    QCOMPARE(f.commands.editYear(), YearsAndPeriods::Outcome::NothingSelected);
    QCOMPARE(f.commands.editList(), YearsAndPeriods::Outcome::NothingSelected);
    QCOMPARE(f.commands.deleteYear(), YearsAndPeriods::Outcome::NothingSelected);
    QCOMPARE(f.commands.deleteList(), YearsAndPeriods::Outcome::NothingSelected);
    QCOMPARE(f.alerts.count(), 0);
}

// The period's VAT return mark changes the title of the question, not the effect of the answers:
// "Löschen" removes the entry in both cases.
void TestYearsAndPeriods::deleteEntry_data()
{
    QTest::addColumn<bool>("usedForVatReturn");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("entriesLeft");

    QTest::newRow("confirmed") << false << "Löschen"
                               << "Posten löschen" << 0;
    QTest::newRow("cancelled") << false << "Abbrechen"
                               << "Posten löschen" << 1;
    // The warning's default is to keep the entry.
    QTest::newRow("VAT return, confirmed") << true << "Löschen"
                                           << "Achtung!" << 0;
    QTest::newRow("VAT return, default") << true << "Abbrechen"
                                         << "Achtung!" << 1;
}

void TestYearsAndPeriods::deleteEntry()
{
    QFETCH(bool, usedForVatReturn);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(int, entriesLeft);

    Fixture f(conf(), 1);
    const ThelistPtr period = f.client->theYears()->at(0)->thelists()->first();
    period->setValue(ThelistKey::taxBool, Value::fromBool(usedForVatReturn));
    f.alerts.answer(answer);
    // True also in the cancelled rows: the result tells that there was a selected entry to ask
    // about, not that it was removed.
    QVERIFY(EntryRules::removeSelected(*f.tree.items(), period.get()));
    QCOMPARE(f.alerts.last().title, title);
    QCOMPARE(period->items()->size(), entriesLeft);

    // Without a selection the call gives false and does not ask, so the alert count below stays at
    // 1 although an entry is still there.
    f.tree.items()->setSelectionIndexes({});
    if (entriesLeft) {
        QVERIFY(!EntryRules::removeSelected(*f.tree.items(), period.get()));
        QCOMPARE(period->items()->size(), entriesLeft);
    }
    QCOMPARE(f.alerts.count(), 1);
}

QTEST_GUILESS_MAIN(TestYearsAndPeriods)
#include "tst_yearsandperiods.moc"
