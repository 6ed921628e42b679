#include "app/controllertree.h"
#include "controls/itswitch.h"
#include "entries/addcontroller.h"
#include "entries/calculatorpopup.h"
#include "entries/entrysettings.h"
#include "entries/entrywindow.h"
#include "entrytesthelpers.h"
#include "model/account.h"
#include "model/recordkeys.h"
#include "platform/notificationcenter.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The real controller and window over one client with a year and an empty period; rates 19 and
// 7, new entries with VAT at the first rate.
struct Fixture
{
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        settings.setFloat(EntrySettings::rate1, 19.0f);
        settings.setFloat(EntrySettings::rate2, 7.0f);
        settings.setBool(EntrySettings::setVatAutomatically, true);
        settings.setBool(EntrySettings::setTaxAutomatically, true);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        period = std::make_shared<Thelist>();
        period->setItems(makeList<Item>());
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        auto revenue = std::make_shared<Account>();
        revenue->setValue(AccountKey::number, Value::text(QStringLiteral("8400")));
        revenue->setValue(AccountKey::title, Value::text(QStringLiteral("Erlöse 19 %")));
        revenue->setValue(AccountKey::taxBOOL, Value::fromBool(true));
        revenue->setValue(AccountKey::taxTag, Value::fromInt(1));
        revenue->setValue(AccountKey::itemKind, Value::fromInt(2));
        client->setAccounts(makeList<Account>({revenue}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        period = std::static_pointer_cast<Thelist>(tree.lists()->selectedObject());
    }

    // "Neuer Posten" with a title and a sum; the switch is clicked before or after typing.
    EntryWindow *enter(const QString &title, const QString &sum, bool switchFirst)
    {
        controller.action(QStringLiteral("addItem"))->trigger();
        EntryWindow *window = controller.entryWindow();
        QTest::keyClicks(window->titleField(), title);
        if (switchFirst)
            clickSwitch(window);
        QTest::keyClicks(window->sumField(), sum);
        if (!switchFirst)
            clickSwitch(window);
        return window;
    }
    static void clickSwitch(EntryWindow *window)
    {
        const QPoint centre = window->kindSwitch()->rect().center();
        QTest::mouseClick(window->kindSwitch(), Qt::LeftButton, {}, centre);
    }
    ItemPtr entry(int row) const { return period->items()->at(row); }

    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ScriptedAlerts alerts;
    QWidget mainWindow;
    AddController controller{tree, settings, &mainWindow};
};

} // namespace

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
    void editAndStep();
    void editRefused_data();
    void editRefused();

private:
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

void TestEntryWindow::incomeThenExpense()
{
    Fixture f(conf());
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("1.234,56"), true);
    QVERIFY(window->isVisible());
    QVERIFY(window->kindSwitch()->isOn());
    QCOMPARE(window->taxTagChooser()->currentText(), QStringLiteral("19 %"));
    QCOMPARE(window->taxTagChooser()->itemText(2), QString());
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);

    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(f.settings.boolForKey(EntrySettings::firstStepsDone));
    const ItemPtr income = f.entry(0);
    QCOMPARE(income->text(ItemKey::title), QStringLiteral("Beratung"));
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWith)), bits(1234.56005859375));
    QCOMPARE(bits(income->floatValue(ItemKey::finalAmount)), bits(1234.56005859375));
    QCOMPARE(bits(income->floatValue(ItemKey::taxFeePay)), bits(197.1146240234375));
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWithout)), bits(1037.4454345703125));
    QCOMPARE(bits(income->floatValue(ItemKey::taxFeeGet)), bits(0.0));
    QCOMPARE(income->value(ItemKey::image), Value::image(QStringLiteral("miniItemGreenTax")));

    // The second entry: typed first, then turned into an expense.
    f.enter(QStringLiteral("Material"), QStringLiteral("1.234,56"), false);
    QVERIFY(!window->kindSwitch()->isOn());
    QCOMPARE(window->algebraicField()->text(), QStringLiteral("-"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.period->items()->size(), 2);
    const ItemPtr expense = f.entry(1);
    QCOMPARE(bits(expense->floatValue(ItemKey::expenseWith)), bits(-1234.56005859375));
    QCOMPARE(bits(expense->floatValue(ItemKey::expenseWithout)), bits(-1037.4454345703125));
    // The first entry was not touched by the second.
    QCOMPARE(bits(income->floatValue(ItemKey::incomeWith)), bits(1234.56005859375));
}

void TestEntryWindow::refusedStoreKeepsTheWindow()
{
    Fixture f(conf());
    QStringList titles;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ADDNEWTITLENF, nullptr,
        [&titles](const Notification &n) { titles.append(n.userInfo.value("title").toString()); });
    EntryWindow *window = f.enter(QStringLiteral("Beratung"), QStringLiteral("zwanzig"), true);
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);
    NotificationCenter::defaultCenter().removeObserver(token);
    // The title is offered for suggestions before the entry is refused.
    QCOMPARE(titles, QStringList{QStringLiteral("Beratung")});
    QCOMPARE(f.alerts.count(), 1);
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
    QVERIFY(window->cancelButton()->isVisibleTo(window));
    f.tree.items()->setSelectedObjects({stored});
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    QCOMPARE(*f.period->items(), QList<ItemPtr>{stored});

    f.tree.items()->setSelectedObjects({stored});
    f.controller.action(QStringLiteral("duplicateItem"))->trigger();
    QCOMPARE(f.period->items()->size(), 2);
    QCOMPARE(f.entry(1)->properties(), stored->properties());
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(f.entry(1)));
}

void TestEntryWindow::ratesWindow()
{
    Fixture f(conf());
    f.controller.action(QStringLiteral("editRates"))->trigger();
    QWidget *window = f.controller.ratesWindow();
    QVERIFY(window->isVisible());
    auto *first = window->findChild<QLineEdit *>(EntrySettings::rate1);
    auto *third = window->findChild<QLineEdit *>(EntrySettings::rate3);
    QCOMPARE(first->text(), QStringLiteral("19"));
    QCOMPARE(third->text(), QString());

    third->setText(QStringLiteral("5,5"));
    Q_EMIT third->editingFinished();
    QCOMPARE(f.settings.floatForKey(EntrySettings::rate3), 5.5f);
    // A text that is no rate is taken back; the stored rate stays.
    first->setText(QStringLiteral("x"));
    Q_EMIT first->editingFinished();
    QCOMPARE(first->text(), QStringLiteral("19"));
    QCOMPARE(f.settings.floatForKey(EntrySettings::rate1), 19.0f);
}

void TestEntryWindow::accountNumber()
{
    Fixture f(conf());
    f.settings.setBool(EntrySettings::setVatAutomatically, false);
    f.settings.setBool(EntrySettings::setTaxAutomatically, false);
    f.controller.action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = f.controller.entryWindow();
    const ItemPtr item = f.entry(0);

    QTest::keyClicks(window->accountField(), QStringLiteral("9999"));
    QTest::keyClick(window->accountField(), Qt::Key_Return);
    QCOMPARE(f.alerts.count(), 1);
    QVERIFY(f.alerts.last().text.startsWith(QStringLiteral("Konto existiert nicht.")));
    QCOMPARE(item->text(ItemKey::accountNumber), QString());

    window->accountField()->clear();
    QTest::keyClicks(window->accountField(), QStringLiteral("8400"));
    QTest::keyClick(window->accountField(), Qt::Key_Return);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(item->text(ItemKey::account), QStringLiteral("Erlöse 19 %"));
    QCOMPARE(item->text(ItemKey::accountNumber), QStringLiteral("8400"));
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
    CalculatorPopup *popup = f.controller.calculator();
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(popup->signLabel()->text(), QStringLiteral("+"));

    // Net to gross at 19 %: the sum and the amounts follow at once.
    popup->modeChooser()->setCurrentIndex(1);
    QTest::keyClicks(popup->netField(), QStringLiteral("100"));
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QCOMPARE(window->sumField()->text(), QStringLiteral("119"));
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(119.0));
    QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(19.0));

    // Half of it, rounded as the stored sums are.
    QTest::mouseClick(window->calculatorButton(), Qt::LeftButton);
    popup->modeChooser()->setCurrentIndex(0);
    popup->shareChooser()->setCurrentIndex(1);
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    QCOMPARE(bits(item->floatValue(ItemKey::incomeWith)), bits(59.500003814697266));

    // A tax-free entry has no net to gross: the message, and the sum stays.
    item->setValue(ItemKey::taxTag, Value::fromInt(4));
    QTest::mouseClick(window->calculatorButton(), Qt::LeftButton);
    popup->modeChooser()->setCurrentIndex(1);
    QTest::keyClicks(popup->netField(), QStringLiteral("10"));
    QTest::mouseClick(popup->applyButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.last().text, EntryMessages::pointlessRate);
    QCOMPARE(bits(item->floatValue(ItemKey::amount)), bits(59.500003814697266));
    popup->hide();
}

void TestEntryWindow::editAndStep()
{
    Fixture f(conf());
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
    QVERIFY(!window->cancelButton()->isVisibleTo(window));
    // Opening calculates nothing.
    QCOMPARE(rent->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));

    QTest::keyClicks(window->sumField(), QStringLiteral("50"));
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    // The entry left is calculated with the sum typed; the one reached is shown as it is.
    QCOMPARE(bits(rent->floatValue(ItemKey::expenseWith)), bits(-50.0));
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(fee));
    QCOMPARE(window->titleField()->text(), QStringLiteral("Honorar"));
    QCOMPARE(window->sumField()->text(), QString());
    QVERIFY(window->kindSwitch()->isOn());
    QCOMPARE(fee->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));

    QTest::mouseClick(window->previousButton(), Qt::LeftButton);
    QCOMPARE(window->sumField()->text(), QStringLiteral("50"));
    QCOMPARE(fee->value(ItemKey::image), Value::image(QStringLiteral("miniItemGrey")));
}

void TestEntryWindow::editRefused_data()
{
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
    f.period->setValue(ThelistKey::taxBool, Value::fromBool(usedForVatReturn));
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(title));
    item->setValue(ItemKey::accountNumber, Value::text(accountNumber));
    f.tree.items()->addObject(item);
    f.alerts.answer(0); // "OK", or "Abbrechen" of the warning
    f.controller.action(QStringLiteral("editItem"))->trigger();
    QCOMPARE(f.alerts.last().title, alertTitle);
    QVERIFY(!f.controller.entryWindow()->isVisible());
    QVERIFY(!f.controller.session().isOpen());
}

QTEST_MAIN(TestEntryWindow)
#include "tst_entrywindow.moc"
