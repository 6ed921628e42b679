/*
 * Drives the real entry window through its controller with simulated clicks and keys, and checks
 * what ends up in the records, the settings, the alerts and the window itself. A test builds its
 * own fixture, so the controller tree, the settings and the queued alert answers are shared within
 * one test and not between tests. Input goes from a field or button to the controller's session
 * and from there to the selected entry of the open period. Calculated amounts are compared through
 * bits(), so expected values are written as the exact float widened to double. Answers to
 * questions have to be queued before the step that raises the question.
 */
#include "app/controllertree.h"
#include "app/titlesuggestions.h"
#include "attachments/attachmentname.h"
#include "controls/itswitch.h"
#include "entries/addcontroller.h"
#include "entries/amountcases.h"
#include "entries/calculatorpopup.h"
#include "entries/entriestable.h"
#include "entries/entrydate.h"
#include "app/entrysettings.h"
#include "entries/entrywindow.h"
#include "entries/vatcalculation.h"
#include "export/datevbatch.h"
#include "entrytesthelpers.h"
#include "model/account.h"
#include "model/recordkeys.h"
#include "platform/notificationcenter.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The real controller and window over one client with a year and an empty period "Januar" (and
// a second period "Februar" with one entry); rates 19 and 7, new entries with VAT at the first
// rate; the entries table as the main window has it, and the title suggestions of this run.
struct Fixture
{
    // The members further down have default initialisers, so the controller and the table already
    // exist when this body runs. The settings and the client data are put in afterwards, and the
    // tests go on changing settings on the finished fixture in the same way.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        // Two rates are set and the third is left alone: ratesWindow() expects an empty field for
        // it and then fills it in itself.
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
        // Both automatic switches start on. Tests that want to see where VAT comes from, such as
        // accountNumber() and vatTickedSetsTheFirstRate(), turn one or both off again before they
        // make an entry.
        settings.setBool(EntrySettings::setVatAutomatically, true);
        settings.setBool(EntrySettings::setTaxAutomatically, true);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        period = std::make_shared<Thelist>();
        period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
        period->setItems(makeList<Item>());
        february = std::make_shared<Thelist>();
        february->setValue(ThelistKey::title, Value::text(QStringLiteral("Februar")));
        auto rent = std::make_shared<Item>();
        rent->setValue(ItemKey::title, Value::text(QStringLiteral("Miete Februar")));
        february->setItems(makeList<Item>({rent}));
        // Both periods hang in the same year, so switching from one to the other in
        // selectionLeavesTheOpenEntry() changes the list of entries without changing client or
        // year.
        year->setThelists(makeList<Thelist>({period, february}));
        client->setTheYears(makeList<Year>({year}));
        auto revenue = std::make_shared<Account>();
        revenue->setValue(AccountKey::number, Value::text(QStringLiteral("8400")));
        revenue->setValue(AccountKey::title, Value::text(QStringLiteral("Erlöse 19 %")));
        revenue->setValue(AccountKey::taxBOOL, Value::fromBool(true));
        // Tag 1 means the first rate, here 19 %. Together with taxBOOL above it is what an entry
        // takes over when the number 8400 is looked up.
        revenue->setValue(AccountKey::taxTag, Value::fromInt(1));
        // Kinds are numbers throughout: 2 is income and 1 is expense. Looking this account up
        // therefore turns the kind switch on.
        revenue->setValue(AccountKey::itemKind, Value::fromInt(2));
        client->setAccounts(makeList<Account>({revenue}));
        auto office = std::make_shared<Item>();
        office->setValue(ItemKey::title, Value::text(QStringLiteral("Büro")));
        office->setValue(ItemKey::kind, Value::fromInt(1));
        office->setValue(ItemKey::amount, Value::fromFloat(10.0f));
        // The client's own items are what the tree offers as templates. kindShownIsStored() picks
        // index 0 and gets the expense kind of this one; its amount of 10 is the reason that test
        // clears the sum field before typing.
        client->setItems(makeList<Item>({office}));
        clients = makeList<Client>({client});
        // From here on the tree chooses a year and a period by its own selection, so the whole
        // record structure has to be complete before this call.
        tree.clients()->setContent(clients);
        // Read back from the tree, so that entry(), addEntry() and the size checks work on the
        // period that is selected and into which the controller puts new entries.
        period = std::static_pointer_cast<Thelist>(tree.lists()->selectedObject());
        // The table needs a size even where it is not shown: clicks are aimed at rectangles from
        // visualRect(), and several tests double-click a row without calling show() first.
        table.resize(900, 400);
        // A double click in the table takes the same way into the window as the "editItem" action,
        // which lets tests open an entry by either.
        QObject::connect(&table, &QAbstractItemView::doubleClicked, &controller,
                         &AddController::editItem);
        // Titles the controller announces reach the suggestions through the notification centre.
        // The lambda holds the fixture's address, so the registration must not outlive the
        // fixture; the destructor ends it.
        NotificationCenter::defaultCenter().addObserver(
            &suggestions, ADDNEWTITLENF, nullptr,
            [this](const Notification &n) { suggestions.addNewTitle(n.userInfo); });
        // Handed over here rather than in the controller's initialiser, because suggestions is
        // declared after controller and so is built later. It is also destroyed earlier, since
        // members go in reverse order.
        controller.setTitleSuggestions(&suggestions);
    }
    // The default centre lives on after a test, and data-driven tests build a fixture for each
    // row. The destructor body runs before the members are destroyed, so the observer is gone
    // while suggestions still exists.
    ~Fixture() { NotificationCenter::defaultCenter().removeObserver(&suggestions); }

    // "Neuer Posten" with a title, "Einnahme" or "Ausgabe", and a sum.
    EntryWindow *enter(const QString &title, const QString &sum, bool income)
    {
        // The action creates the entry and puts it into the period at once, before anything is
        // typed. Tests can therefore read f.entry(0) while the window is still open, and the entry
        // has to be removed again when it is cancelled.
        controller.action(QStringLiteral("addItem"))->trigger();
        EntryWindow *window = controller.entryWindow();
        QTest::keyClicks(window->titleField(), title);
        // The kind comes before the sum because the sum field is disabled until a kind is chosen;
        // typed the other way round, the digits would be lost.
        QTest::mouseClick(income ? window->incomeButton() : window->expenseButton(),
                          Qt::LeftButton);
        // Nothing is stored here. The caller decides how the entry ends: with the store button,
        // "Abbrechen", a key, the close button or a change of selection.
        QTest::keyClicks(window->sumField(), sum);
        return window;
    }
    // An entry of the period as it stands in the table; the title column is clicked.
    QPoint rowPoint(int row) const
    {
        // The column is searched by its key so that a changed column order does not send clicks
        // elsewhere. A title column has to exist, as the loop has no other end.
        int title = 0;
        while (tree.items()->columns().at(title).key != ItemKey::title)
            ++title;
        // The row counts in the arranged order of the table, which is sorted by date, while
        // entry() counts in the order the entries were appended. The two agree only as long as
        // entries are added in date order.
        return table.visualRect(tree.items()->index(row, title)).center();
    }
    void clickRow(int row) { QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(row)); }
    void doubleClickRow(int row)
    {
        // The single click is needed first: an item view emits doubleClicked for the index it last
        // saw pressed, and takes a double click on another index as a mere press.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(row));
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, rowPoint(row));
    }
    // Puts an entry into the period behind the controller's back, without window, calculation or
    // store. Such an entry has no amount until a test sets one, and its calculated values stay
    // unset until the window stores it.
    ItemPtr addEntry(const QString &title, qint32 kind, double day = 0)
    {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(title));
        item->setValue(ItemKey::kind, Value::fromInt(kind));
        // The day is an offset from 1 January 2026 and may be negative: 0 is the first, 2 gives
        // 03.01.2026 and -3 gives 29.12.2025. The time is noon, which dates() expects to survive
        // when a new date is typed.
        item->setValue(ItemKey::date,
                       Value::date(QDateTime(QDate(2026, 1, 1).addDays(qint64(day)), QTime(12, 0))));
        period->items()->append(item);
        // The append changes the plain list and the tree has to be told of it, since the table
        // rows and the arranged order that the tests click and step through come from the tree.
        RecordEvents::listChanged(period->items());
        return item;
    }
    // A click flips the switch from whatever position it has, so a caller has to know where it
    // stands: from off it ends at income, and on an income entry it turns to expense.
    static void clickSwitch(EntryWindow *window)
    {
        const QPoint centre = window->kindSwitch()->rect().center();
        QTest::mouseClick(window->kindSwitch(), Qt::LeftButton, {}, centre);
    }
    // Counts in the order of the period's own list. New entries go to its end, so the entry made
    // second is at 1 whatever its date, even if the table lists it higher up.
    ItemPtr entry(int row) const { return period->items()->at(row); }
    // The selected year labelled, the open period titled.
    void placePeriod(const QString &title, const QString &year)
    {
        // The year's label and the period's title together decide which dates lie inside. "Januar"
        // and "2026" give January 2026, and the question about an outside date names them as
        // "Januar 2026".
        tree.years()->selectedObject()->setValue(YearKey::dateValue, Value::text(year));
        period->setValue(ThelistKey::title, Value::text(title));
    }
    // Leaves the cursor in the field without Tab or Enter. A caller that goes on to store thereby
    // checks that storing picks up a date still being typed; one that wants the date taken
    // beforehand presses Tab itself.
    static void typeDate(EntryWindow *window, const QString &date)
    {
        window->dateField()->setFocus();
        window->dateField()->selectAll();
        QTest::keyClicks(window->dateField(), date);
    }

    // The order of these members counts: the tree is built from the settings, and the controller
    // and the table from the tree, the settings and the main window. Whatever they are built from
    // has to stand above them, so that it is constructed first and destroyed last.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ThelistPtr february;
    // Takes the place of message boxes a person would have to click. Answers are queued by button
    // index or label, and count() runs on for the life of the fixture, so a later check compares
    // with the total so far and not with the last step.
    ScriptedAlerts alerts;
    QWidget mainWindow;
    // The controller keeps one entry window and uses it again for later entries, so the tests hold
    // on to the pointer from the first call while the window is hidden and shown again.
    AddController controller{tree, settings, &mainWindow};
    EntriesTable table{tree, settings};
    TitleSuggestions suggestions;
};

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot named with the
// suffix _data first to get the rows for the slot of the same name. A new test with rows therefore
// needs both declarations, spelled alike, and its checks run once per row.
class TestEntryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void incomeThenExpense();
    void refusedStoreKeepsTheWindow();
    void cancelAndDuplicate();
    void ratesWindow();
    void accountNumber();
    void calculator();
    void shownSumKeepsTheStoredDigits_data();
    void shownSumKeepsTheStoredDigits();
    void windowFitsWhatItShows();
    void editAndStep();
    void editRefused_data();
    void editRefused();
    void kindShownIsStored_data();
    void kindShownIsStored();
    void selectionLeavesTheOpenEntry_data();
    void selectionLeavesTheOpenEntry();
    void newEntryLeftBySelection_data();
    void newEntryLeftBySelection();
    void closingPutsTheEntryBack_data();
    void closingPutsTheEntryBack();
    void keys();
    void titleSuggestionsInOrder();
    void tabVisitsEveryControl();
    void receiptAndInvoiceNumbers();
    void dates_data();
    void dates();
    void listedByDate();
    void vatTickedSetsTheFirstRate_data();
    void vatTickedSetsTheFirstRate();
    void sumsAtTheBound_data();
    void sumsAtTheBound();
    void sumStoredOffByACentIsNamed_data();
    void sumStoredOffByACentIsNamed();
    void periodDecidesTheDateQuestion_data();
    void periodDecidesTheDateQuestion();
    void dateOutsideThePeriodAsks_data();
    void dateOutsideThePeriodAsks();
    void editedEntryAsksForANewDateOnly();

private:
    // Tests need settings untouched by earlier ones: refusedStoreKeepsTheWindow() expects
    // firstStepsDone to be off although incomeThenExpense(), which runs before it, has it switched
    // on. Use this path for a new fixture rather than sharing one between tests.
    QString conf() const { return settingsPath(m_dir); }
    // Lives as long as the test object, and its content is deleted with it, so no settings stay
    // behind on the machine.
    QTemporaryDir m_dir;
};

void TestEntryWindow::incomeThenExpense()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("1.234,56"), true);
    QVERIFY(window->isVisible());
    // The switch stands on for income and off for expense; clicking "Einnahme" in enter() has to
    // move it as well.
    QVERIFY(window->kindSwitch()->isOn());
    QCOMPARE(window->taxTagChooser()->currentText(), QStringLiteral("19 %"));
    // The fixture sets no third rate, and index 2 gives an empty text. QComboBox returns the same
    // for an index it does not have, so this says that no third rate is readable, not how many
    // lines there are.
    QCOMPARE(window->taxTagChooser()->itemText(2), QString());
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);

    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    // The first successful store sets this flag. refusedStoreKeepsTheWindow() checks the other
    // side, that a refused one leaves it off.
    QVERIFY(f.settings.boolForKey(EntrySettings::firstStepsDone));
    const ItemPtr income = f.entry(0);
    QCOMPARE(income->text(ItemKey::title), QStringLiteral("Beratung"));
    // 1.234,56 has no exact float; the nearest is 1234.56005859375. The 19 % contained in it are
    // 1234.56 * 19 / 119, about 197.1146, which leaves 1037.4454 net, and the two stored parts add
    // up to the stored gross exactly.
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWith)), bits(1234.56005859375));
    QCOMPARE(bits(income->floatValue(ItemKey::finalAmount)), bits(1234.56005859375));
    QCOMPARE(bits(income->floatValue(ItemKey::taxFeePay)), bits(197.1146240234375));
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWithout)), bits(1037.4454345703125));
    // VAT on an income is to be paid, so it stands in taxFeePay, and the field for VAT to be got
    // back stays at zero.
    QCOMPARE(bits(income->floatValue(ItemKey::taxFeeGet)), bits(0.0));
    // The picture tells the state in the list: this green one follows from a calculated income
    // with VAT, while entries not calculated yet show the grey one that editAndStep() looks for.
    QCOMPARE(income->value(ItemKey::image), Value::image(QStringLiteral("miniItemGreenTax")));

    // The second entry is made an expense by "Ausgabe".
    f.enter(QStringLiteral("Material"), QStringLiteral("1.234,56"), false);
    QVERIFY(!window->kindSwitch()->isOn());
    QCOMPARE(window->algebraicField()->text(), QStringLiteral("-"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.period->items()->size(), 2);
    const ItemPtr expense = f.entry(1);
    // An expense is typed without a sign and gets its minus in the calculated values. The same
    // digits as above give the same amounts below zero.
    QCOMPARE(bits(expense->floatValue(ItemKey::expenseWith)), bits(-1234.56005859375));
    QCOMPARE(bits(expense->floatValue(ItemKey::expenseWithout)), bits(-1037.4454345703125));
    // The first entry was not touched by the second.
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWith)), bits(1234.56005859375));
}

void TestEntryWindow::refusedStoreKeepsTheWindow()
{
    Fixture f(conf());
    QStringList titles;
    // A second listener beside the fixture's own. This form of registration returns a token, and
    // the token is what takes it off again.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ADDNEWTITLENF, nullptr,
        [&titles](const Notification &n) { titles.append(n.userInfo.value("title").toString()); });
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("zwanzig"), true);
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    // Taken off before the first check: a failing QCOMPARE leaves the function at once, and the
    // lambda would then stay registered with a reference to a list that no longer exists.
    NotificationCenter::defaultCenter().removeObserver(token);
    // The title is offered for suggestions before the entry is refused.
    QCOMPARE(titles, QStringList{QStringLiteral("Beratung")});
    QCOMPARE(f.alerts.count(), 1);
    // "zwanzig" is typed into the field without complaint and is refused at the store button, as a
    // missing sum. One alert is shown, and the window stays for correction.
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("Bitte Summe angeben")));
    QVERIFY(window->isVisible());
    QVERIFY(!f.settings.boolForKey(EntrySettings::firstStepsDone));
}

void TestEntryWindow::cancelAndDuplicate()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Miete"), QStringLiteral("500"), true);
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    const ItemPtr stored = f.entry(0);

    // Once the first entry is stored, a new one offers "Abbrechen", which removes just it.
    f.enter(QStringLiteral("Versehen"), QStringLiteral("1"), true);
    // isVisibleTo() asks whether the button would be seen when its window is, so the result does
    // not depend on the window being on screen.
    QVERIFY(window->cancelButton()->isVisibleTo(window));
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // The lists hold shared pointers, so this compares identity: the entry that is left is the
    // stored object itself, not an equal one.
    QCOMPARE(*f.period->items(), QList<ItemPtr>{stored});

    f.tree.items()->setSelectedObjects({stored});
    f.controller.action(QStringLiteral("duplicateItem"))->trigger();
    QCOMPARE(f.period->items()->size(), 2);
    QCOMPARE(f.entry(1)->properties(), stored->properties());
    // With no window open the selection moves to the copy. While an entry is being edited it stays
    // on that entry instead, which selectionLeavesTheOpenEntry() checks.
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(f.entry(1)));
}

void TestEntryWindow::ratesWindow()
{
    Fixture f(conf());
    f.controller.action(QStringLiteral("editRates"))->trigger();
    QWidget *window = f.controller.ratesWindow();
    QVERIFY(window->isVisible());
    // The fields carry the settings key as their object name, which is how findChild() gets at
    // them. Renaming a field without its key would give a null pointer here.
    auto *first = window->findChild<QLineEdit *>(EntrySettings::rate1);
    auto *third = window->findChild<QLineEdit *>(EntrySettings::rate3);
    QCOMPARE(first->text(), QStringLiteral("19"));
    // A rate that is not set shows as an empty field and not as 0.
    QCOMPARE(third->text(), QString());

    third->setText(QStringLiteral("5,5"));
    // setText() does not emit editingFinished, which a line edit sends on Enter or when it loses
    // focus, so the signal that makes the window take the rate is sent by hand.
    Q_EMIT third->editingFinished();
    QCOMPARE(f.settings.floatForKey(EntrySettings::rate3), 5.5f);
    // A text that is no rate is taken back; the stored rate stays.
    first->setText(QStringLiteral("x"));
    Q_EMIT first->editingFinished();
    // Both sides are checked after a bad text: the field goes back to the rate in use, and the
    // setting behind it keeps 19.
    QCOMPARE(first->text(), QStringLiteral("19"));
    QCOMPARE(f.settings.floatForKey(EntrySettings::rate1), 19.0f);
}

void TestEntryWindow::accountNumber()
{
    Fixture f(conf());
    // With both automatic switches off, a new entry gets no VAT by itself. The tax flag and the
    // rate found further down can then come from nowhere but the account.
    f.settings.setBool(EntrySettings::setVatAutomatically, false);
    f.settings.setBool(EntrySettings::setTaxAutomatically, false);
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    const ItemPtr item = f.entry(0);

    QTest::keyClicks(window->accountField(), QStringLiteral("9999"));
    // Typing alone looks nothing up; Enter in the field does. An unknown number gives one message,
    // and the entry keeps an empty account number.
    QTest::keyClick(window->accountField(), Qt::Key_Return);
    QCOMPARE(f.alerts.count(), 1);
    QVERIFY(f.alerts.last().text.startsWith(QStringLiteral("Konto existiert nicht.")));
    QCOMPARE(item->text(ItemKey::accountNumber), QString());

    // The refused number may still stand in the field, and without clearing it the new digits
    // would be added to it.
    window->accountField()->clear();
    QTest::keyClicks(window->accountField(), QStringLiteral("8400"));
    QTest::keyClick(window->accountField(), Qt::Key_Return);
    // Still the one alert from the unknown number, as the second lookup raised none.
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(item->text(ItemKey::account), QStringLiteral("Erlöse 19 %"));
    QCOMPARE(item->text(ItemKey::accountNumber), QStringLiteral("8400"));
    // The account hands on its title, number, tax flag, rate tag and kind: taxTag 1 and itemKind 2
    // in the fixture turn up as taxTag 1 and kind 2 here, and the switch and the account chooser
    // follow.
    QVERIFY(item->boolValue(ItemKey::taxBool));
    QCOMPARE(item->integerValue(ItemKey::taxTag), 1);
    QCOMPARE(item->integerValue(ItemKey::kind), 2);
    QVERIFY(window->kindSwitch()->isOn());
    QCOMPARE(window->accountPopUp()->currentText(), QStringLiteral("Erlöse 19 %"));
}

void TestEntryWindow::calculator()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("100"), true);
    const ItemPtr item = f.entry(0);
    QTest::mouseClick(window->calculatorButton(), Qt::LeftButton);
    // Asked for after the click, as the pointer is checked for null first. The same popup is used
    // for the later calculations in this test.
    CalculatorPopup *popup = f.controller.calculator();
    QVERIFY(popup && popup->isVisible());
    // The popup shows the sign of the entry's kind, a plus for the income chosen in enter().
    QCOMPARE(popup->signLabel()->text(), QStringLiteral("+"));

    // Net to gross at 19 %: the sum and the amounts follow at once.
    popup->modeChooser()->setCurrentIndex(1);
    QTest::keyClicks(popup->netField(), QStringLiteral("100"));
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    // 100 net at 19 % is 119 gross. The result is written to the field and to the entry without
    // the store button, with 19 of VAT.
    QCOMPARE(window->sumField()->text(), QStringLiteral("119,00"));
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(119.0));
    QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(19.0));

    // Half of it, rounded as the stored sums are.
    QTest::mouseClick(window->calculatorButton(), Qt::LeftButton);
    // Mode 0 takes a share of the present sum and mode 1 goes from net to gross; share index 1 is
    // one half.
    popup->modeChooser()->setCurrentIndex(0);
    popup->shareChooser()->setCurrentIndex(1);
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    // Half of 119 is 59.5, which a float holds exactly, but the calculation yields the next float
    // above it, 1/262144 higher. The tests use this as a value whose last digits do not show in
    // the field and would be lost if the shown text were read again.
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    QCOMPARE(bits(item->floatValue(ItemKey::incomeWith)), bits(59.500003814697266));
    // The field shows euros and cents, as the list does; the stored sum keeps its digits.
    QCOMPARE(window->sumField()->text(), QStringLiteral("59,50"));
    // Calculated again from what the field shows (VAT taken off): from the stored sum.
    const QPoint box(6, window->taxCheck()->height() / 2);
    QTest::mouseClick(window->taxCheck(), Qt::LeftButton, {}, box);
    QVERIFY(!item->boolValue(ItemKey::taxBool));
    // Without VAT the net is the whole sum. Had the field's text been read, 59,50 would have given
    // exactly 59.5 and this comparison would fail.
    QCOMPARE(bits(item->floatValue(ItemKey::incomeWithout)), bits(59.500003814697266));
    QTest::mouseClick(window->taxCheck(), Qt::LeftButton, {}, box);
    QVERIFY(item->boolValue(ItemKey::taxBool));

    // A tax-free entry has no net to gross: the message, and the sum stays.
    item->setValue(ItemKey::taxTag, Value::fromInt(4));
    // Tag 4 was set on the entry directly, without the window; the popup has to go by the entry's
    // rate at the time it is applied.
    QTest::mouseClick(window->calculatorButton(), Qt::LeftButton);
    popup->modeChooser()->setCurrentIndex(1);
    QTest::keyClicks(popup->netField(), QStringLiteral("10"));
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.last().text, EntryMessages::pointlessRate);
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    // A refused calculation leaves the popup open, so it is closed here before the test goes back
    // to the window.
    popup->hide();

    // Stored and opened again: the field still shows the cents, the sum is what was stored.
    item->setValue(ItemKey::taxTag, Value::fromInt(1));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    QCOMPARE(bits(item->floatValue(ItemKey::incomeWith)), bits(59.500003814697266));
    f.doubleClickRow(0);
    QVERIFY(window->isVisible());
    QCOMPARE(window->sumField()->text(), QStringLiteral("59,50"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    // Opened and stored without a change, the sum is not read back from its rounded text: the
    // digits are the same after the second store as after the first.
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    // A sum typed over is taken as typed.
    f.doubleClickRow(0);
    window->sumField()->selectAll();
    QTest::keyClicks(window->sumField(), QStringLiteral("59,51"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    // The float literal is widened to double because floatValue() is compared as one. 59.51 has no
    // exact float, and a plain 59.51 would differ in its last bits.
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(double(59.51f)));
}

void TestEntryWindow::editAndStep()
{
    Fixture f(conf());
    // Two entries with a kind but neither sum nor date, put in through the tree. The first letter
    // decides the kind: "Miete" becomes an expense and "Honorar" an income.
    for (const char *title : {"Miete", "Honorar"}) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(QString::fromUtf8(title)));
        item->setValue(ItemKey::kind, Value::fromInt(title[0] == 'M' ? 1 : 2));
        f.tree.items()->addObject(item);
    }
    const ItemPtr rent = f.entry(0);
    const ItemPtr fee = f.entry(1);
    f.tree.items()->setSelectedObjects({rent});
    f.controller.action(QStringLiteral("editItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    QVERIFY(window->isVisible());
    QVERIFY(!window->kindSwitch()->isOn());
    // "Abbrechen" belongs to a new entry, where it removes it. For an entry that already existed
    // the button is not offered.
    QVERIFY(!window->cancelButton()->isVisibleTo(window));
    // Opening calculates nothing.
    QCOMPARE(rent->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));

    QTest::keyClicks(window->sumField(), QStringLiteral("50"));
    // Stepping on leaves the first entry, which calculates it just as storing would; the window
    // stays open and changes over to the next one.
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    // The entry left is calculated with the sum typed; the one reached is shown as it is.
    QCOMPARE(bits(rent->floatValue(ItemKey::expenseWith)), bits(-50.0));
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(fee));
    QCOMPARE(window->titleField()->text(), QStringLiteral("Honorar"));
    // The entry reached has no amount, so the field is empty. The 50 typed for the first entry
    // must not be carried over.
    QCOMPARE(window->sumField()->text(), QString());
    QVERIFY(window->kindSwitch()->isOn());
    QCOMPARE(fee->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));

    QTest::mouseClick(window->previousButton(), Qt::LeftButton);
    // The field was left with "50" typed and comes back as "50,00", since it is now filled from
    // the stored amount. The entry passed on the way still shows the grey picture, so going
    // through it calculated nothing.
    QCOMPARE(window->sumField()->text(), QStringLiteral("50,00"));
    QCOMPARE(fee->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));
}

void TestEntryWindow::editRefused_data()
{
    // Three ways to be kept from editing: by the account number, by the title, and by a mark on
    // the period. The first two give a message; the third is a warning that can be answered, and
    // the row answers it with its first button.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("accountNumber");
    QTest::addColumn<bool>("usedForVatReturn");
    QTest::addColumn<QString>("alertTitle");

    QTest::newRow("compensation number") << "Abschreibung"
                                         << "ZZ 9999" << false << "Sorry!";
    QTest::newRow("compensation title") << "Ausgl. Abschr. PC"
                                        << "" << false << "Sorry!";
    QTest::newRow("VAT return, kept") << "Miete"
                                      << "" << true << "Achtung!";
}

void TestEntryWindow::editRefused()
{
    QFETCH(QString, title);
    QFETCH(QString, accountNumber);
    QFETCH(bool, usedForVatReturn);
    QFETCH(QString, alertTitle);

    Fixture f(conf());
    // The mark for the VAT return sits on the period and not on the entry, though its key has the
    // same name as the entry's own tax flag.
    f.period->setValue(ThelistKey::taxBool, Value::fromBool(usedForVatReturn));
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(title));
    item->setValue(ItemKey::accountNumber, Value::text(accountNumber));
    f.tree.items()->addObject(item);
    f.alerts.answer(0); // "OK", or "Abbrechen" of the warning
    // The answer is queued beforehand because the alert comes up, and is answered, while this call
    // runs.
    f.controller.action(QStringLiteral("editItem"))->trigger();
    QCOMPARE(f.alerts.last().title, alertTitle);
    QVERIFY(!f.controller.entryWindow()->isVisible());
    // A hidden window alone would not be enough: an open session would keep the entry in editing,
    // and a later change of selection would try to store it.
    QVERIFY(!f.controller.session().isOpen());
}

void TestEntryWindow::kindShownIsStored_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("kind");

    // The number is the kind expected in the end: 2 for income, 1 for expense. The account 8400
    // brings income, the template "Büro" brings expense, and "remembered" keeps the income of the
    // entry before without a choice being made.
    const std::pair<const char *, int> choices[] = {
        {"Einnahme", 2}, {"Ausgabe", 1},     {"switch", 2},          {"Space", 2},
        {"8400", 2},     {"template", 1}, {"remembered", 2}};
    // Three ways to a new entry times seven choices of kind give 21 rows.
    for (const char *opening : {"Neuer Posten", "Neu", "Ctrl+N"}) {
        for (const auto &[choice, kind] : choices) {
            QTest::addRow("%s, %s", opening, choice)
                << QString::fromUtf8(opening) << QString::fromUtf8(choice) << kind;
        }
    }
}

// After an income the next entry shows its own kind; the sum can be typed once a kind is
// chosen, and the kind the window shows at "Sichern" is the kind stored.
void TestEntryWindow::kindShownIsStored()
{
    QFETCH(QString, opening);
    QFETCH(QString, choice);
    QFETCH(int, kind);

    Fixture f(conf());
    // "Neu" is one of the three ways, and that button is offered once a first entry has been
    // stored.
    f.settings.setBool(EntrySettings::firstStepsDone, true);
    f.settings.setBool(EntrySettings::alwaysRememberLastSettings, choice == "remembered");
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("1.190"), true);
    // The three ways differ in who stores the first entry. For "Neuer Posten" the store button
    // does it before the action; "Neu" and Ctrl+N have to store it themselves and then go on with
    // another.
    if (opening == "Neuer Posten") {
        QTest::mouseClick(window->storeButton(), Qt::LeftButton);
        f.controller.action(QStringLiteral("addItem"))->trigger();
    } else if (opening == "Neu") {
        QTest::mouseClick(window->newButton(), Qt::LeftButton);
    } else {
        QTest::keyClick(window->titleField(), Qt::Key_N, Qt::ControlModifier);
    }
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.period->items()->size(), 2);
    QVERIFY(window->isVisible());
    const ItemPtr item = f.entry(1);
    QCOMPARE(f.controller.session().entry(), item);
    // 1.190 is read as one thousand one hundred and ninety, the dot being a thousands separator.
    // Whichever way was taken, the first entry is stored and calculated before the second is
    // shown.
    QCOMPARE(bits(f.entry(0)->floatValue(ItemKey::finalAmount)), bits(1190.0));

    if (choice != "remembered") {
        // Nothing chosen yet: no sign, and the sum takes no typing.
        QCOMPARE(window->kindSwitch()->isOn(), false);
        QCOMPARE(window->algebraicField()->text(), QString());
        // Disabled rather than just empty, so that no sum can exist without a sign; the keys sent
        // next must leave no text.
        QVERIFY(!window->sumField()->isEnabled());
        QTest::keyClicks(window->sumField(), QStringLiteral("5"));
        QCOMPARE(window->sumField()->text(), QString());
    }
    QTest::keyClicks(window->titleField(), QStringLiteral("Posten"));
    if (choice == "Einnahme") {
        QTest::mouseClick(window->incomeButton(), Qt::LeftButton);
    } else if (choice == "Ausgabe") {
        QTest::mouseClick(window->expenseButton(), Qt::LeftButton);
    } else if (choice == "switch") {
        Fixture::clickSwitch(window);
    } else if (choice == "Space") {
        window->kindSwitch()->setFocus();
        QTest::keyClick(window->kindSwitch(), Qt::Key_Space);
    } else if (choice == "8400") {
        window->accountField()->setFocus();
        QTest::keyClicks(window->accountField(), QStringLiteral("8400"));
        QTest::keyClick(window->accountField(), Qt::Key_Return);
    } else if (choice == "template") {
        // Choosing a template brings its kind and its sum. The field is emptied afterwards, as the
        // 290 typed below would otherwise be added to the template's amount.
        f.tree.templates()->setSelectionIndex(0);
        f.controller.selectTemplateSearchSheet();
        window->sumField()->clear();
    }
    QVERIFY(window->sumField()->isEnabled());
    // The sign, the switch and the stored kind are three views of one value. They are compared
    // with the same expected number before and after storing, so that they cannot drift apart
    // unnoticed.
    QCOMPARE(window->algebraicField()->text(), kind == 2 ? QStringLiteral("+") : QStringLiteral("-"));
    QCOMPARE(window->kindSwitch()->isOn(), kind == 2);
    QTest::keyClicks(window->sumField(), QStringLiteral("290"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);

    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(item->integerValue(ItemKey::kind), kind);
    // 290 typed gives 290 as income and -290 as expense, while the first entry keeps its 1190.
    QCOMPARE(bits(item->floatValue(ItemKey::finalAmount)), bits(kind == 2 ? 290.0 : -290.0));
    QCOMPARE(bits(f.entry(0)->floatValue(ItemKey::finalAmount)), bits(1190.0));
}

void TestEntryWindow::selectionLeavesTheOpenEntry_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("click B") << "click B";
    QTest::newRow("double-click B") << "double-click B";
    QTest::newRow("Ctrl+N") << "Ctrl+N";
    QTest::newRow("delete A") << "delete A";
    QTest::newRow("another period") << "another period";
    QTest::newRow("date of A edited") << "date of A";
    QTest::newRow("re-sorted") << "re-sorted";
    QTest::newRow("duplicate") << "duplicate";
}

// A is open with a sum typed; whatever changes the selection, A keeps its sum and amounts, B
// gets nothing of A's, and the window shows what is selected.
void TestEntryWindow::selectionLeavesTheOpenEntry()
{
    QFETCH(QString, road);

    Fixture f(conf());
    // Dated one day apart, so that A is row 0 and B is row 1 in the table as well as in the
    // period's list. A is an expense and B an income, which would show if a kind were carried
    // over.
    const ItemPtr a = f.addEntry(QStringLiteral("Alpha"), 1, 0);
    const ItemPtr b = f.addEntry(QStringLiteral("Beta"), 2, 1);
    f.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.table));
    // A copy of all values of B, taken before A is opened. It is compared whole at the end, so a
    // change to a field nobody thought of is noticed too.
    const Properties bBefore = b->properties();
    f.doubleClickRow(0);
    EntryWindow *window = f.controller.entryWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(f.controller.session().entry(), a);
    // Neither change has been stored when the selection moves. The title is typed after the text
    // already there, so A is to become "Alpha neu".
    QTest::keyClicks(window->sumField(), QStringLiteral("250"));
    QTest::keyClicks(window->titleField(), QStringLiteral(" neu"));

    // Stays null for the ways that end with the window closed. The checks after the switch then
    // stop once A itself has been looked at.
    ItemPtr shown;
    if (road == "click B") {
        f.clickRow(1);
        shown = b;
    } else if (road == "double-click B") {
        f.doubleClickRow(1);
        shown = b;
    } else if (road == "Ctrl+N") {
        QTest::keyClick(window->titleField(), Qt::Key_N, Qt::ControlModifier);
        // The new entry is at index 2 of the period's list, behind A and B, whatever place its
        // date gives it in the table.
        shown = f.entry(2);
    } else if (road == "delete A") {
        // Deleting asks first. It is the one way here that raises an alert, and the one after
        // which A is not expected to hold its sum.
        f.alerts.answer(QStringLiteral("Löschen"));
        f.controller.action(QStringLiteral("deleteItem"))->trigger();
    } else if (road == "duplicate") {
        // A is stored first and the window stays on it; the copy holds what was stored.
        f.controller.action(QStringLiteral("duplicateItem"))->trigger();
        shown = a;
        QCOMPARE(f.period->items()->size(), 3);
        QCOMPARE(f.entry(2)->properties(), a->properties());
    } else if (road == "re-sorted") {
        // Another order puts A last; the window stays on it.
        f.tree.items()->setSortDescriptors({{ItemKey::title, false}});
        // Sorted by title in descending order, Beta comes before Alpha, so A moves from row 0 to
        // 1. Session and selection must go by the entry and not by its row number.
        QCOMPARE(f.tree.items()->indexOfArrangedObject(a), 1);
        QCOMPARE(f.controller.session().entry(), a);
        QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(a));
        QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    } else if (road == "another period") {
        // The other period has entries of its own, and its first one, "Miete Februar", becomes the
        // selected one that the window has to show.
        f.tree.lists()->setSelectedObjects({f.february});
        shown = f.february->items()->first();
    } else {
        QLineEdit *date = window->dateField();
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("15.01.2026"));
        // Enter takes the date and stores the entry.
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(a->value(ItemKey::date).toDateTime().toLocalTime().date(), QDate(2026, 1, 15));
        QVERIFY(!window->isVisible());
    }

    QCOMPARE(f.alerts.count(), road == "delete A" ? 1 : 0);
    QCOMPARE(b->properties(), bBefore);
    if (road == "delete A") {
        QVERIFY(!f.period->items()->contains(a));
        QVERIFY(!window->isVisible());
        QVERIFY(!f.controller.session().isOpen());
        return;
    }
    QCOMPARE(a->text(ItemKey::title), QStringLiteral("Alpha neu"));
    // The amount is kept as typed, without a sign; finalAmount and expenseWith carry the minus of
    // the expense.
    QCOMPARE(bits(a->floatValue(ItemKey::amount)), bits(250.0));
    QCOMPARE(bits(a->floatValue(ItemKey::finalAmount)), bits(-250.0));
    QCOMPARE(bits(a->floatValue(ItemKey::expenseWith)), bits(-250.0));
    if (!shown)
        return;
    QVERIFY(window->isVisible());
    QCOMPARE(f.controller.session().entry(), shown);
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(shown));
    QCOMPARE(window->titleField()->text(), shown->text(ItemKey::title));
    // The expected text is made from the amount of the entry shown, so the same line fits B, the
    // new entry without a sum, and A itself after "duplicate".
    QCOMPARE(window->sumField()->text(), VatCalculation::sumText(shown->value(ItemKey::amount)));
}

void TestEntryWindow::newEntryLeftBySelection_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("refused");
    // Leaving a new entry by a click elsewhere has three ends: a complete one is stored, an
    // incomplete one is refused and keeps the selection, and one with nothing typed disappears
    // without a word.
    QTest::newRow("valid: stored") << "Porto"
                                   << "4,5" << 2 << false;
    QTest::newRow("title only: refused") << "Porto"
                                         << "" << 2 << true;
    QTest::newRow("untouched: removed") << ""
                                        << "" << 1 << false;
}

void TestEntryWindow::newEntryLeftBySelection()
{
    QFETCH(QString, title);
    QFETCH(QString, sum);
    QFETCH(int, entries);
    QFETCH(bool, refused);

    Fixture f(conf());
    // Turned off so that these entries come without a rate and the untouched one has nothing set
    // by the user's settings for VAT.
    f.settings.setBool(EntrySettings::setVatAutomatically, false);
    const ItemPtr b = f.addEntry(QStringLiteral("Beta"), 2, 1);
    f.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.table));
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    // Held by its own shared pointer, so it can still be looked at after the period has dropped
    // it.
    const ItemPtr made = f.controller.session().entry();
    QTest::keyClicks(window->titleField(), title);
    if (!sum.isEmpty()) {
        QTest::mouseClick(window->expenseButton(), Qt::LeftButton);
        QTest::keyClicks(window->sumField(), sum);
    }
    // B's row is looked up at this moment, because the new entry has joined the list and may stand
    // above or below it, depending on its date.
    f.clickRow(int(f.tree.items()->indexOfArrangedObject(b)));

    QCOMPARE(f.period->items()->size(), entries);
    QCOMPARE(f.alerts.count(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(f.alerts.last().text.contains(QStringLiteral("Bitte Summe angeben")));
        // The table had already moved to B by the click; after the refusal the selection has to
        // come back to the entry that is still open, or window and table would disagree.
        QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(made));
        QCOMPARE(f.controller.session().entry(), made);
        QCOMPARE(window->titleField()->text(), title);
        return;
    }
    QCOMPARE(f.controller.session().entry(), b);
    QCOMPARE(window->titleField()->text(), QStringLiteral("Beta"));
    if (entries == 2)
        QCOMPARE(bits(made->floatValue(ItemKey::finalAmount)), bits(-4.5));
}

void TestEntryWindow::closingPutsTheEntryBack_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("road");
    // A new and an existing entry, each closed in three ways, give six rows.
    for (bool isNew : {true, false}) {
        for (const char *road : {"close button", "Esc", "switch, then close button"})
            QTest::addRow("%s, %s", isNew ? "new" : "edited", road) << isNew << QString::fromUtf8(road);
    }
}

// The close button and Esc end the entry as "Abbrechen" does: a new one is gone, an edited one
// holds every value it had when the window opened on it.
void TestEntryWindow::closingPutsTheEntryBack()
{
    QFETCH(bool, isNew);
    QFETCH(QString, road);

    Fixture f(conf());
    const ItemPtr old = f.addEntry(QStringLiteral("Alt"), 1, 0);
    f.tree.items()->setSelectedObjects({old});
    EntryWindow *window = f.controller.entryWindow();
    QTest::keyClicks(window->sumField(), QStringLiteral("100"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton); // nothing open: nothing happens
    // The old entry is stored once through the window, so that it has calculated values. Putting
    // it back is then more than restoring a title and a sum.
    f.controller.action(QStringLiteral("editItem"))->trigger();
    QTest::keyClicks(window->sumField(), QStringLiteral("100"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(bits(old->floatValue(ItemKey::finalAmount)), bits(-100.0));
    const Properties stored = old->properties();

    if (isNew) {
        f.controller.action(QStringLiteral("addItem"))->trigger();
        QTest::keyClicks(window->titleField(), QStringLiteral("Halb"));
        QTest::mouseClick(window->incomeButton(), Qt::LeftButton);
        QTest::keyClicks(window->sumField(), QStringLiteral("250"));
    } else {
        f.controller.action(QStringLiteral("editItem"))->trigger();
        QTest::keyClicks(window->titleField(), QStringLiteral(" neu"));
        // The field holds "100,00" by now, so it is selected to be typed over. The title is left
        // unselected and grows to "Alt neu".
        window->sumField()->selectAll();
        QTest::keyClicks(window->sumField(), QStringLiteral("250"));
    }
    // Flipping the switch changes the kind, and with it the sign of the amounts, after the sum was
    // typed. This change has to be undone as well.
    if (road.startsWith(QStringLiteral("switch")))
        Fixture::clickSwitch(window);
    if (road == "Esc")
        QTest::keyClick(window->titleField(), Qt::Key_Escape);
    else
        QVERIFY(window->close());

    QVERIFY(!window->isVisible());
    QVERIFY(!f.controller.session().isOpen());
    // For the edited row this shows that the entry was not removed as a new one would be; for the
    // new row, that "Halb" is gone and the old entry is untouched.
    QCOMPARE(*f.period->items(), QList<ItemPtr>{old});
    QCOMPARE(old->properties(), stored);
    // Closing asks nothing, even though something was typed.
    QCOMPARE(f.alerts.count(), 0);
}

void TestEntryWindow::keys()
{
    Fixture f(conf());
    // One title known beforehand, so that the completer has exactly one line to offer for "bü".
    f.suggestions.addNewTitle({{QStringLiteral("title"), QStringLiteral("Büromaterial")}});
    f.settings.setBool(EntrySettings::setVatAutomatically, false);
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    window->activateWindow();
    // Focus and the completer's popup depend on an active window, so the test waits for it before
    // sending keys.
    QVERIFY(QTest::qWaitForWindowActive(window));
    const ItemPtr item = f.controller.session().entry();

    // "8400" and Enter look the account up and go on with the receipt number.
    window->accountField()->setFocus();
    QTest::keyClicks(window->accountField(), QStringLiteral("8400"));
    QTest::keyClick(window->accountField(), Qt::Key_Return);
    QCOMPARE(item->text(ItemKey::account), QStringLiteral("Erlöse 19 %"));
    QVERIFY(window->isVisible());
    // Enter in the account field is used up by the lookup: the focus moves on and the entry is not
    // stored, unlike Enter in the sum field further down.
    QCOMPARE(QApplication::focusWidget(), window->receiptField());

    // Enter in the open suggestions takes the title and stores nothing.
    window->titleField()->setFocus();
    typeText(window->titleField(), QStringLiteral("bü"));
    QCompleter *completer = window->titleCompleter();
    QVERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionCount(), 1);
    // The line is made current by hand and Enter is sent to the popup, since that is the widget
    // that gets the keys while suggestions are open.
    completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QCOMPARE(window->titleField()->text(), QStringLiteral("Büromaterial"));
    QCOMPARE(item->text(ItemKey::title), QStringLiteral("Büromaterial"));
    QVERIFY(window->isVisible());
    QCOMPARE(f.alerts.count(), 0);

    // Enter stores.
    QTest::keyClicks(window->sumField(), QStringLiteral("119"));
    QTest::keyClick(window->sumField(), Qt::Key_Return);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(bits(item->floatValue(ItemKey::finalAmount)), bits(119.0));
    // VAT is calculated although the automatic setting is off: the account 8400 brought the first
    // rate, and 19 of 119 is the VAT at 19 %.
    QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(19.0));
}

// 100,000 gathered titles, then new ones while the entry window offers them: each goes to its
// place in the plain case-sensitive order, as rows inserted, never by sorting all again; the
// field offers it for a prefix in any case.
void TestEntryWindow::titleSuggestionsInOrder()
{
    Fixture f(conf());
    static const char *words[] = {"Miete", "miete", "Büro", "büro", "Über", "Zins", "ärger", "Öl"};
    QStringList expected;
    auto year = std::make_shared<Year>();
    auto period = std::make_shared<Thelist>();
    RecordList<Item> items = makeList<Item>();
    for (int n = 0; n < 100000; ++n) {
        // 7919 shares no factor with 100000, so the products run through all numbers from 0 to
        // 99999 once, in mixed order. The titles are therefore distinct and arrive unsorted, with
        // 12,500 for each of the eight words.
        const QString title = QString::fromUtf8(words[n % 8]) + QLatin1Char(' ') +
                              QString::number(qint64(n) * 7919 % 100000);
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(title));
        items->append(item);
        expected.append(title);
    }
    period->setItems(items);
    year->setThelists(makeList<Thelist>({period}));
    // The spy is set up before the gathering starts, so that the signal cannot be missed; the
    // titles are ready when it arrives and not when getTitles() returns.
    QSignalSpy gathered(&f.suggestions, &TitleSuggestions::gathered);
    f.suggestions.getTitles({year});
    QVERIFY(gathered.wait(10000));

    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCompleter *completer = window->titleCompleter();
    completer->setCompletionPrefix(QStringLiteral("mi"));
    // "Miete" and "miete" both match the prefix regardless of case, 12,500 titles each.
    QCOMPARE(completer->completionCount(), 25000);

    QSignalSpy inserted(&f.suggestions, &QAbstractItemModel::rowsInserted);
    // A full sort would show itself as a reset or a changed layout. Both are watched here, for the
    // suggestions and for the model the completer works on.
    QSignalSpy reset(&f.suggestions, &QAbstractItemModel::modelReset);
    QSignalSpy resorted(completer->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy viewReset(completer->model(), &QAbstractItemModel::modelReset);
    for (const char *title : {"Ärger", "aaa", "Miete 0", "", "aaa"})
        f.suggestions.addNewTitle({{QStringLiteral("title"), QString::fromUtf8(title)}});
    // Five titles give two rows. "Miete 0" is there already from n = 0, the empty title is not
    // taken, and the second "aaa" is a repetition of the first.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(reset.count() + resorted.count() + viewReset.count(), 0);

    expected << QStringLiteral("Ärger") << QStringLiteral("aaa");
    // The order is by character code and not by language: capitals come before small letters, and
    // "Ärger" comes after "aaa" instead of beside it. The expected list has to use the same
    // comparison as the rows.
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const QStringList rows = f.suggestions.titles();
    QCOMPARE(rows.size(), expected.size());
    const auto differs = std::mismatch(rows.cbegin(), rows.cend(), expected.cbegin());
    QVERIFY2(differs.first == rows.cend(), qPrintable(*differs.first + " / " + *differs.second));

    // Typed in any case, the new titles are offered.
    typeText(window->titleField(), QStringLiteral("Är"));
    QCOMPARE(completer->currentCompletion(), QStringLiteral("Ärger"));
    QCOMPARE(completer->completionCount(), 1 + 12500); // and the "ärger …" titles
    window->titleField()->clear();
    typeText(window->titleField(), QStringLiteral("AA"));
    QCOMPARE(completer->currentCompletion(), QStringLiteral("aaa"));
    // Typed as "AA" and found as "aaa": matching ignores case although the order does not.
    QCOMPARE(completer->completionCount(), 1);
    QVERIFY(window->close());
}

// Tab from the title reaches every control, the kind buttons and the switch among them, in the
// order they stand in the window.
void TestEntryWindow::tabVisitsEveryControl()
{
    Fixture f(conf());
    // "Abbrechen" and "Neu" are in the expected order, and they are offered once a first entry has
    // been stored.
    f.settings.setBool(EntrySettings::firstStepsDone, true);
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    // Without a kind the sum field is disabled, and Tab passes over disabled controls.
    QTest::mouseClick(window->expenseButton(), Qt::LeftButton);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The order written here is the specification. A control added to the window has to be put in
    // at its place, since other stops on the way are passed over without a failure.
    const QList<QWidget *> expected = {
        window->titleField(),         window->receiptField(),   window->numberField(),
        window->dateField(),          window->accountField(),   window->accountPopUp(),
        window->accountSearchButton(), window->groupSearchButton(), window->expenseButton(),
        window->kindSwitch(),         window->incomeButton(),   window->sumField(),
        window->calculatorButton(),   window->taxCheck(),       window->taxTagChooser(),
        window->unpaidCheck(),        window->templateButton(), window->cancelButton(),
        window->newButton(),          window->storeButton()};
    window->titleField()->setFocus();
    QList<QWidget *> visited{window->titleField()};
    // The walk ends when the expected controls are found or when the focus is back at the title.
    // The 60 steps are a limit for a focus chain that never comes round.
    for (int step = 0; step < 60 && visited.size() < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (focus == window->titleField())
            break;
        // Stops that are not in the list are ignored, and a control is noted at its first visit,
        // so the list records the order in which they are reached.
        if (expected.contains(focus) && !visited.contains(focus))
            visited.append(focus);
    }
    QCOMPARE(visited, expected);
}

void TestEntryWindow::receiptAndInvoiceNumbers()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Hosting"), QStringLiteral("59,50"), false);
    QTest::keyClicks(window->receiptField(), QStringLiteral("RE/2015/07"));
    QTest::keyClicks(window->numberField(), QStringLiteral("R-17"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    const ItemPtr item = f.entry(0);
    // The receipt number is kept under misc1 and the invoice number under number. The further
    // checks follow these two keys into the list, the file name and the export.
    QCOMPARE(item->text(ItemKey::misc1), QStringLiteral("RE/2015/07"));
    QCOMPARE(item->text(ItemKey::number), QStringLiteral("R-17"));

    // The list's "Beleg", the name of a file dropped on the entry, DATEV's Belegfeld 1 and 2.
    int receiptColumn = 0;
    while (f.tree.items()->columns().at(receiptColumn).key != ItemKey::misc1)
        ++receiptColumn;
    QCOMPARE(f.tree.items()->headerData(receiptColumn, Qt::Horizontal).toString(),
             QStringLiteral("Beleg"));
    QCOMPARE(f.tree.items()->index(0, receiptColumn).data().toString(),
             QStringLiteral("RE/2015/07"));
    const AttachmentName name = AttachmentName::forEntry(
        item->text(ItemKey::misc1), QStringLiteral("/tmp/Rechnung Mai.pdf"), 1700000000);
    // The slashes fall out of the receipt number because they cannot stand in a file name:
    // RE/2015/07 becomes RE201507. What follows the last underscore is left open here.
    QVERIFY2(name.fileName().startsWith(QStringLiteral("RE201507_Rechnung Mai_")),
             qPrintable(name.fileName()));
    const QStringList fields = DatevBatch::row(*item, DatevSettings()).split(QLatin1Char(';'));
    // Counted from zero, so 10 and 11 are the eleventh and twelfth columns. The quotation marks
    // are part of the field, and splitting at the semicolon works because no text of this entry
    // contains one.
    QCOMPARE(fields.value(10), QStringLiteral("\"RE/2015/07\""));
    QCOMPARE(fields.value(11), QStringLiteral("\"R-17\""));
}

void TestEntryWindow::dates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("overSelection");
    QTest::addColumn<QDate>("date");
    // The date the entry already has. It is expected for the three texts that are no date: a day
    // that February lacks, a month 13, and digits without dots.
    const QDate stays(2026, 1, 3);
    for (bool over : {true, false}) {
        const char *how = over ? "over the selection" : "into the day";
        QTest::addRow("15.01.2026 %s", how) << "15.01.2026" << over << QDate(2026, 1, 15);
        QTest::addRow("15.1.2026 %s", how) << "15.1.2026" << over << QDate(2026, 1, 15);
        QTest::addRow("15.01.26 %s", how) << "15.01.26" << over << QDate(2026, 1, 15);
        QTest::addRow("31.02.2026 %s", how) << "31.02.2026" << over << stays;
        QTest::addRow("15.13.26 %s", how) << "15.13.26" << over << stays;
        QTest::addRow("1501 %s", how) << "1501" << over << stays;
    }
}

// Typed over the whole date, or over the day only (the rest of the date stays as shown).
void TestEntryWindow::dates()
{
    QFETCH(QString, typed);
    QFETCH(bool, overSelection);
    QFETCH(QDate, date);

    Fixture f(conf());
    // Offset 2 from 1 January gives 3 January, the date that unreadable input must leave in place.
    const ItemPtr item = f.addEntry(QStringLiteral("Porto"), 1, 2);
    f.tree.items()->setSelectedObjects({item});
    f.controller.action(QStringLiteral("editItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QLineEdit *field = window->dateField();
    QCOMPARE(field->text(), QStringLiteral("03.01.2026"));
    field->setFocus();
    if (overSelection) {
        field->selectAll();
        QTest::keyClicks(field, typed);
    } else {
        // The day selected, the rest of the field kept: only the leading day-part is retyped.
        const QString rest = typed.section(QLatin1Char('.'), 1);
        // For "15.1.2026" the field is set to "03.1.2026" and the 15 typed over the first two
        // characters. "1501" has no dot, so nothing follows the day, and the field ends up holding
        // "1501." with the dot that was put there.
        field->setText(QStringLiteral("03.") + rest);
        field->setSelection(0, 2);
        QTest::keyClicks(field, typed.section(QLatin1Char('.'), 0, 0));
    }
    // Read back before the field is left, because the text may differ from the row's input, as
    // "1501." does from "1501". It is what must still stand there when the date could not be read.
    const QString typedText = field->text();
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(item->value(ItemKey::date).toDateTime().toLocalTime().date(), date);
    // A date read is shown as the entry holds it; one that cannot be read stays for mending.
    const bool read = date != QDate(2026, 1, 3);
    // Whether a date was read is told by its being other than 3 January, so a readable row must
    // not use that day. Read dates come back in full form: "15.1.2026" and "15.01.26" both turn
    // into "15.01.2026".
    QCOMPARE(field->text(), read ? date.toString(QStringLiteral("dd.MM.yyyy")) : typedText);
    // Just the day is replaced; the entry's noon stays with it.
    QCOMPARE(item->value(ItemKey::date).toDateTime().toLocalTime().time(), QTime(12, 0));
}

// The entries are listed and stepped by date; a new entry is listed even while a filter is on.
void TestEntryWindow::listedByDate()
{
    Fixture f(conf());
    // Added out of order on purpose. addEntry() counts from 0, hence the day less one: 15 becomes
    // offset 14 and so 15 January.
    for (int day : {15, 3, 9})
        f.addEntry(QStringLiteral("Tag %1").arg(day), 1, day - 1);
    QStringList listed;
    int dateColumn = 0;
    while (f.tree.items()->columns().at(dateColumn).key != ItemKey::date)
        ++dateColumn;
    for (int row = 0; row < 3; ++row)
        listed.append(f.tree.items()->index(row, dateColumn).data().toString());
    QCOMPARE(listed, (QStringList{"03.01.2026", "09.01.2026", "15.01.2026"}));

    f.tree.items()->setSelectionIndex(0);
    f.controller.action(QStringLiteral("editItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    QStringList stepped{window->dateField()->text()};
    for (int n = 0; n < 2; ++n) {
        // "Next" follows the arranged order of the table. By the order of adding, the steps would
        // have been 15, 3, 9.
        QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        stepped.append(window->dateField()->text());
    }
    QCOMPARE(stepped, listed);
    QVERIFY(window->close());

    // Filtered, then "Neuer Posten": the filter goes, the new entry is selected and stored.
    f.tree.items()->setFilterPredicate(
        ListController::searchPredicate({ItemKey::title}, QStringLiteral("Tag 9")));
    QCOMPARE(f.tree.items()->count(), 1);
    f.enter(QStringLiteral("Neu gefiltert"), QStringLiteral("12"), false);
    QVERIFY(!f.tree.items()->filterPredicate());
    // The three dated entries and the new one: clearing the filter brings the other two back.
    QCOMPARE(f.tree.items()->count(), 4);
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(f.controller.session().entry()));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    // In the period's own list the new entry is last because it was appended, whatever its place
    // by date.
    QCOMPARE(f.period->items()->last()->text(ItemKey::title), QStringLiteral("Neu gefiltert"));
}

void TestEntryWindow::vatTickedSetsTheFirstRate_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("tag");
    // Both rows tick VAT by hand. What differs is the setting that decides whether the first rate
    // comes along with the tick.
    QTest::newRow("automatically") << true << 1;
    QTest::newRow("by hand") << false << 0;
}

void TestEntryWindow::vatTickedSetsTheFirstRate()
{
    QFETCH(bool, automatic);
    QFETCH(int, tag);

    Fixture f(conf());
    // Off in both rows, so that the entry starts without VAT and the click below turns it on;
    // otherwise it would take VAT off.
    f.settings.setBool(EntrySettings::setVatAutomatically, false);
    f.settings.setBool(EntrySettings::setTaxAutomatically, automatic);
    EntryWindow *window = f.enter(QStringLiteral("Honorar"), QStringLiteral("119"), true);
    const ItemPtr item = f.controller.session().entry();
    // Tag 0 stands for no rate chosen, as opposed to 1 for the first.
    QCOMPARE(item->integerValue(ItemKey::taxTag), 0);
    // On the box itself: the wide window leaves room beside the label that takes no click.
    QTest::mouseClick(window->taxCheck(), Qt::LeftButton, {},
                      QPoint(6, window->taxCheck()->height() / 2));
    QVERIFY(item->boolValue(ItemKey::taxBool));
    QCOMPARE(item->integerValue(ItemKey::taxTag), tag);
    // Calculated at once: with the first rate 19 of 119, without a rate nothing.
    QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(tag == 1 ? 19.0 : 0.0));
}

void TestEntryWindow::shownSumKeepsTheStoredDigits_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Values a float can hold exactly. The first lies one float step above 59.5, and 0.125 is half
    // a cent that is rounded up for display.
    QTest::newRow("half of 119") << 59.500003814697266 << "59,50";
    QTest::newRow("half a cent, imported") << 0.125 << "0,13";
    // In this range neighbouring floats are 1/64 apart, so there is none for 150000.01 or
    // 150000.02; this one is listed with the cents nearest to it.
    QTest::newRow("past the cents of a float") << 150000.015625 << "150000,02";
    QTest::newRow("whole cents") << 1234.56005859375 << "1234,56";
}

// An entry opened, looked at and stored: the field shows euros and cents, and the stored sum and
// the amounts calculated from it keep every digit they had.
void TestEntryWindow::shownSumKeepsTheStoredDigits()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Fixture f(conf());
    const ItemPtr item = f.addEntry(QStringLiteral("Honorar"), 2);
    // Set on the entry directly, as an import would leave it. The sum has not gone through the
    // field, so the field's text cannot be where the digits come from.
    item->setValue(ItemKey::amount, Value::fromFloat(float(stored)));
    f.doubleClickRow(0);
    EntryWindow *window = f.controller.entryWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->sumField()->text(), shown);
    // Taken as the stored sum when VAT is changed, and when stored.
    QTest::mouseClick(window->taxCheck(), Qt::LeftButton, {},
                      QPoint(6, window->taxCheck()->height() / 2));
    // VAT was ticked or unticked just before, which calculates the entry again, and storing
    // calculates once more. Reading the shown text in either step would turn 0.125 into 0.13.
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(stored));
    QCOMPARE(bits(item->floatValue(ItemKey::incomeWith)), bits(stored));
    QCOMPARE(bits(item->floatValue(ItemKey::finalAmountWith)), bits(stored));
}

// The line under the sum takes its room while it shows and gives it back: a later entry window
// opens as tall as the one before the line, without an empty band.
void TestEntryWindow::windowFitsWhatItShows()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Honorar"), QStringLiteral("100"), true);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The layout settles through events after the window appears, so the height is waited for
    // before it is taken as the measure for the rest of the test.
    QTRY_VERIFY(window->height() >= window->minimumSizeHint().height());
    const int plain = window->height();
    QVERIFY(!window->sumNote()->isVisible());

    window->sumField()->selectAll();
    // 150.000,01 is stored as 150000.015625 and listed as 150.000,02, which makes the note appear.
    QTest::keyClicks(window->sumField(), QStringLiteral("150.000,01"));
    QVERIFY(window->sumNote()->isVisible());
    // Room for the note under the sum.
    QTRY_VERIFY(window->height() >= window->minimumSizeHint().height());
    QTRY_VERIFY(window->height() > plain);
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QVERIFY(!window->isVisible());

    // A new entry, and the one stored opened again: as tall as before the note showed.
    f.controller.action(QStringLiteral("addItem"))->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->sumNote()->isVisible());
    // Compared at once and without waiting: the window has to open at the right height, not shrink
    // to it afterwards.
    QCOMPARE(window->height(), plain);
    QVERIFY(window->close());
    f.doubleClickRow(0);
    QVERIFY(window->isVisible());
    QVERIFY(!window->sumNote()->isVisible());
    QCOMPARE(window->height(), plain);

    // The note shown and taken back while the window is open: its band goes with it.
    QTest::keyClick(window->sumField(), Qt::Key_End);
    window->sumField()->selectAll();
    QTest::keyClicks(window->sumField(), QStringLiteral("150.000,01"));
    QVERIFY(window->sumNote()->isVisible());
    QTRY_VERIFY(window->height() > plain);
    window->sumField()->selectAll();
    // "15" is stored exactly as typed, so the note has nothing to say and goes while the window
    // stays open. Here the height may take a moment to follow.
    QTest::keyClicks(window->sumField(), QStringLiteral("15"));
    QVERIFY(!window->sumNote()->isVisible());
    QTRY_COMPARE(window->height(), plain);
}

void TestEntryWindow::sumsAtTheBound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("value");
    // The cases come from a table in a header, each with its text, the outcome and the value; a
    // new case is added there and becomes a row here.
    for (const AmountCase &c : amountCases)
        QTest::newRow(c.name) << c.text() << int(c.outcome) << c.value;
}

// "Sichern" takes a sum of at most 9.999.999,99 € as its float, finite; a larger number is refused
// naming the sum, as a word is, and the window stays open with nothing stored.
void TestEntryWindow::sumsAtTheBound()
{
    QFETCH(QString, typed);
    QFETCH(int, outcome);
    QFETCH(double, value);
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Honorar"), typed, true);
    // The field takes the text as it is, even one that will be refused. The decision is made when
    // the entry is stored.
    QCOMPARE(window->sumField()->text(), typed);
    // Without VAT, so that a sum of 0 is stored as well.
    if (window->taxCheck()->isChecked())
        QTest::mouseClick(window->taxCheck(), Qt::LeftButton, {},
                          QPoint(5, window->taxCheck()->height() / 2));
    QVERIFY(!window->taxCheck()->isChecked());
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    // Anything not taken falls into two groups: too large, with its own message naming the limit,
    // and the rest, which is treated as a missing sum.
    if (outcome != AmountCase::Taken) {
        QCOMPARE(f.alerts.count(), 1);
        QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
        if (outcome == AmountCase::TooLarge)
            QCOMPARE(f.alerts.last().text,
                     QStringLiteral("Die Summe ist zu groß: Kolvar nimmt Beträge bis "
                                    "9.999.999,99 € an."));
        else
            QVERIFY(f.alerts.last().text.contains(QStringLiteral("Bitte Summe angeben")));
        QVERIFY(window->isVisible());
        // No "Gespeichert wird inf €" under a sum that is not stored at all.
        QVERIFY(!window->sumNote()->isVisible());
        // The entry is already in the period while its window is open, so the check is that it has
        // no amount, not that it is absent.
        QVERIFY(!f.entry(0)->value(ItemKey::amount).isNumber());
        return;
    }
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    // Adding 0.0f turns a negative zero into a plain zero and changes no other finite value. The
    // comparison is by bits, where the two zeros differ.
    const float stored = float(value) + 0.0f;
    QCOMPARE(bits(f.entry(0)->floatValue(ItemKey::amount)), bits(stored));
    QCOMPARE(bits(f.entry(0)->floatValue(ItemKey::finalAmount)), bits(stored));
}

void TestEntryWindow::sumStoredOffByACentIsNamed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("note");
    const QString limit =
        QStringLiteral(" €: Beträge ab 131.072 € speichert Kolvar nicht auf den Cent genau.");
    // From 131072, which is 2 to the power of 17, floats are 1/64 = 0.015625 apart. 150000.01 lies
    // between 150000 and 150000.015625 and is nearer to the second, which is listed as 150.000,02:
    // one cent off, so it is named.
    QTest::newRow("150.000,01") << "150.000,01" << 150000.015625
                                << QStringLiteral("Gespeichert wird 150.000,02") + limit;
    QTest::newRow("131.072,01") << "131.072,01" << 131072.015625
                                << QStringLiteral("Gespeichert wird 131.072,02") + limit;
    // Below the limit the step is 1/128, less than a cent. 99999.99 becomes 99999.9921875, which
    // is still listed as 99.999,99, and no note appears.
    QTest::newRow("99.999,99") << "99.999,99" << 99999.9921875 << QString();
    // Past the limit, yet the float lists the cents typed.
    QTest::newRow("131.072,02") << "131.072,02" << 131072.015625 << QString();
}

// The line under the sum follows the text typed and appears only where the stored float lists
// other cents; the entry is stored all the same, and shows the stored sum when opened again.
void TestEntryWindow::sumStoredOffByACentIsNamed()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, note);
    Fixture f(conf());
    // Entered without a sum, but with a kind, so that the field takes the characters typed one by
    // one below.
    EntryWindow *window = f.enter(QStringLiteral("Honorar"), QString(), true);
    QVERIFY(!window->sumNote()->isVisible());
    for (const QChar c : typed) {
        QTest::keyClick(window->sumField(), c.toLatin1());
        // Only the whole amount is past the limit: every shorter text is stored as typed.
        if (window->sumField()->text() != typed)
            QVERIFY2(!window->sumNote()->isVisible(), qPrintable(window->sumField()->text()));
    }
    // The rows expect a note exactly where their text is not empty. 131.072,02 lies past the limit
    // and still has none, because the stored 131072.015625 is listed with the cents typed.
    QCOMPARE(window->sumNote()->isVisible(), !note.isEmpty());
    if (!note.isEmpty())
        QCOMPARE(window->sumNote()->text(), note);

    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    const ItemPtr item = f.entry(0);
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(stored));
    QCOMPARE(bits(item->floatValue(ItemKey::finalAmountWith)), bits(stored));

    // Opened again, the field holds what was stored: nothing to name.
    f.doubleClickRow(0);
    QVERIFY(window->isVisible());
    // The shown text leads back to the same float: 150000,02 is nearest to 150000.015625 again.
    // The field and the stored sum now agree, which is why the note stays away.
    QCOMPARE(VatCalculation::parseSum(window->sumField()->text()), float(stored));
    QVERIFY(!window->sumNote()->isVisible());
    QVERIFY(window->close());
}

namespace {

// The question in full, with the date as typed and the period with its year. Tests compare the
// whole text, so a changed wording has to be changed here too.
QString outsideQuestion(const QString &date, const QString &period)
{
    return QStringLiteral("Das Datum %1 liegt nicht im Zeitraum „%2“. Trotzdem sichern?")
        .arg(date, period);
}

} // namespace

void TestEntryWindow::periodDecidesTheDateQuestion_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("asked");
    // The rows stand on both sides of a border: 31 March is the last day inside the first quarter
    // and 1 April the first outside, and the same goes for the year with 1 January 2027.
    QTest::newRow("in the month") << "Januar" << "15.01.2026" << false;
    QTest::newRow("other month") << "Februar" << "13.12.2026" << true;
    QTest::newRow("other year") << "Februar" << "15.01.2025" << true;
    QTest::newRow("quarter, inside") << "1. Kalendervierteljahr" << "31.03.2026" << false;
    QTest::newRow("quarter, outside") << "1. Kalendervierteljahr" << "01.04.2026" << true;
    QTest::newRow("year, inside") << "Jahr" << "13.12.2026" << false;
    QTest::newRow("year, outside") << "Jahr" << "01.01.2027" << true;
}

// A new entry typed and stored with "Sichern": a date outside the months of its period (of the
// year 2026) asks first, one inside does not; "Sichern" in the question stores it with that date.
void TestEntryWindow::periodDecidesTheDateQuestion()
{
    QFETCH(QString, period);
    QFETCH(QString, date);
    QFETCH(bool, asked);
    Fixture f(conf());
    // Set before the entry is made, and with a year in its label, since a month's title alone does
    // not say which January is meant.
    f.placePeriod(period, QStringLiteral("2026"));
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("100"), true);
    Fixture::typeDate(window, date);
    if (asked)
        f.alerts.answer(QStringLiteral("Sichern"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);

    QCOMPARE(f.alerts.count(), asked ? 1 : 0);
    // No answer may be left over. One left in the queue would mean that the question expected
    // never came.
    QCOMPARE(f.alerts.pendingAnswers(), 0);
    if (asked) {
        const ShownAlert question = f.alerts.last();
        QCOMPARE(question.title, QStringLiteral("Achtung!"));
        QCOMPARE(question.text, outsideQuestion(date, period + QStringLiteral(" 2026")));
        // The order of the buttons is part of the check: "Datum ändern" stands first, and storing
        // anyway is the second choice.
        QCOMPARE(question.buttons,
                 (QStringList{QStringLiteral("Datum ändern"), QStringLiteral("Sichern")}));
    }
    QVERIFY(!window->isVisible());
    QCOMPARE(f.period->items()->size(), 1);
    const ItemPtr stored = f.entry(0);
    // The stored date is compared with what the date reader makes of the same text, so the row
    // needs no second column for the day.
    QCOMPARE(stored->value(ItemKey::date).toDateTime().toLocalTime().date(),
             EntryDate::parse(date).value());
    QCOMPARE(bits(stored->floatValue(ItemKey::finalAmount)), bits(100.0));
    QVERIFY(f.settings.boolForKey(EntrySettings::firstStepsDone));
}

void TestEntryWindow::dateOutsideThePeriodAsks_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("answer");
    // Five ways to store times three answers give 15 rows. "closed" stands for a question put away
    // without choosing a button.
    for (const char *road : {"Sichern", "Enter", "Neu", "Strg+N", "other row"}) {
        for (const char *answer : {"Datum ändern", "Sichern", "closed"}) {
            QTest::addRow("%s, %s", road, answer)
                << QString::fromLatin1(road) << QString::fromUtf8(answer);
        }
    }
}

// Every road of the window that stores a new entry dated outside its period asks, with "Datum
// ändern" as the default: it (and a question closed otherwise) stores nothing and goes back to
// the date field, so the entry leaves with the window; "Sichern" stores it.
void TestEntryWindow::dateOutsideThePeriodAsks()
{
    QFETCH(QString, road);
    QFETCH(QString, answer);
    Fixture f(conf());
    f.placePeriod(QStringLiteral("Januar"), QStringLiteral("2026"));
    // "Neu" is offered once a first entry was stored.
    f.settings.setBool(EntrySettings::firstStepsDone, true);
    // Dated 5 January and so inside the period. It is the other row to go to, and being inside it
    // raises no question of its own.
    const ItemPtr rent = f.addEntry(QStringLiteral("Miete"), 1, 4);
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("100"), true);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const ItemPtr typed = f.controller.session().entry();
    // The date is typed but not left with Tab, so every one of the ways below starts with the
    // cursor still in the date field.
    Fixture::typeDate(window, QStringLiteral("13.12.2026"));
    if (answer == "closed")
        f.alerts.answer(Alerts::NoButton);
    else
        f.alerts.answer(answer);

    if (road == "Sichern") {
        QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    } else if (road == "Enter") {
        QTest::keyClick(window->titleField(), Qt::Key_Return);
    } else if (road == "Neu") {
        QTest::mouseClick(window->newButton(), Qt::LeftButton);
    } else if (road == "Strg+N") {
        QTest::keyClick(window->titleField(), Qt::Key_N, Qt::ControlModifier);
    } else {
        // Another entry chosen in the table stores the new one first.
        f.tree.items()->setSelectedObjects({rent});
    }

    // One question and no more, also where two steps are involved, such as storing the old entry
    // and then making or showing another.
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.pendingAnswers(), 0);
    QVERIFY(f.alerts.failures().isEmpty());
    QCOMPARE(f.alerts.last().text, outsideQuestion(QStringLiteral("13.12.2026"),
                                                   QStringLiteral("Januar 2026")));
    if (answer != "Sichern") {
        // Nothing stored: the entry open and selected, the date field in focus.
        QVERIFY(window->isVisible());
        QCOMPARE(f.controller.session().entry(), typed);
        QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(typed));
        QCOMPARE(window->focusWidget(), window->dateField());
        QCOMPARE(window->dateField()->text(), QStringLiteral("13.12.2026"));
        // The unstored entry still counts in the period while its window is open; closing the
        // window is what removes it.
        QCOMPARE(f.period->items()->size(), 2);
        // The window closed now takes the unstored entry along.
        QVERIFY(window->close());
        QCOMPARE(*f.period->items(), QList<ItemPtr>{rent});
        return;
    }
    QVERIFY(f.period->items()->contains(typed));
    QCOMPARE(typed->value(ItemKey::date).toDateTime().toLocalTime().date(), QDate(2026, 12, 13));
    QCOMPARE(bits(typed->floatValue(ItemKey::finalAmount)), bits(100.0));
    const bool another = road == "Neu" || road == "Strg+N";
    // "Neu" and the shortcut go on with another new entry, so the period then holds the old one,
    // the stored one and that one. The other ways add nothing.
    QCOMPARE(f.period->items()->size(), another ? 3 : 2);
    // The window stays for the next new entry or for the row chosen; the store button and Enter
    // close it.
    QCOMPARE(window->isVisible(), another || road == "other row");
}

// An entry opened in the window is asked about its date on "Sichern", and when it is left for
// another with a date changed to one outside; stepping on with the date it had asks nothing.
void TestEntryWindow::editedEntryAsksForANewDateOnly()
{
    Fixture f(conf());
    f.placePeriod(QStringLiteral("Januar"), QStringLiteral("2026"));
    const ItemPtr imported = f.addEntry(QStringLiteral("Import"), 1, -3); // 29.12.2025
    // Given a sum so that the entry is complete and stepping on can store it; without one, the
    // missing sum would be refused before the date matters.
    imported->setValue(ItemKey::amount, Value::fromFloat(10.0f));
    const ItemPtr second = f.addEntry(QStringLiteral("Porto"), 1, 4);
    f.tree.items()->setSelectedObjects({imported});
    f.controller.action(QStringLiteral("editItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    QCOMPARE(window->dateField()->text(), QStringLiteral("29.12.2025"));
    // The date lies outside the period but was not changed here, so going on to the next entry
    // must not ask.
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.controller.session().entry(), second);

    // A new date outside: "Datum ändern" stays on the entry.
    Fixture::typeDate(window, QStringLiteral("02.02.2026"));
    // Tab makes the entry take the new date before the step back, so there is a changed date to
    // ask about.
    QTest::keyClick(window->dateField(), Qt::Key_Tab);
    f.alerts.answer(QStringLiteral("Datum ändern"));
    QTest::mouseClick(window->previousButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().text, outsideQuestion(QStringLiteral("02.02.2026"),
                                                   QStringLiteral("Januar 2026")));
    // The step back was called off: the session stays on the second entry, and the cursor is where
    // the date can be changed.
    QCOMPARE(f.controller.session().entry(), second);
    QCOMPARE(window->focusWidget(), window->dateField());
    // Closed, it gets back its date.
    QVERIFY(window->close());
    // Offset 4 is 5 January. Closing undoes a date that the entry had already taken over, not just
    // text in the field.
    QCOMPARE(second->value(ItemKey::date).toDateTime().toLocalTime().date(), QDate(2026, 1, 5));

    // "Sichern" asks about the date it had all the same.
    f.tree.items()->setSelectedObjects({imported});
    f.controller.action(QStringLiteral("editItem"))->trigger();
    f.alerts.answer(QStringLiteral("Sichern"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    // The second alert of this test. The store button asks even about a date that was not touched,
    // unlike stepping on in the first part.
    QCOMPARE(f.alerts.count(), 2);
    QCOMPARE(f.alerts.last().text, outsideQuestion(QStringLiteral("29.12.2025"),
                                                   QStringLiteral("Januar 2026")));
    QVERIFY(!window->isVisible());
    QCOMPARE(imported->value(ItemKey::date).toDateTime().toLocalTime().date(),
             QDate(2025, 12, 29));
}

// Provides main() with an application object for widgets. The .moc include after it is needed
// because the Q_OBJECT class is declared in a source file and not in a header, so its generated
// code has to be compiled here.
QTEST_MAIN(TestEntryWindow)
#include "tst_entrywindow.moc"
