#include "entries/addcontroller.h"
#include "export/exportcontroller.h"

#include "app/controllertree.h"
#include "controls/floattoperecentstringtransformer.h"
#include "controls/itswitch.h"
#include "controls/rmblurredview.h"
#include "entries/accountpresets.h"
#include "entries/amountsplit.h"
#include "entries/arraycontrollertab.h"
#include "entries/calculatorpopup.h"
#include "entries/entrysettings.h"
#include "entries/entrywindow.h"
#include "entries/listcommands.h"
#include "entries/listpanes.h"
#include "entries/rowdrag.h"
#include "entries/searchlist.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

// The year and period windows: a label chosen from a pop-up, bound to the selected record.
class LabelWindow : public QWidget
{
public:
    LabelWindow(const QString &title, const QString &prompt, const QStringList &labels,
                ListController *controller, const QString &key, QWidget *parent)
        : QWidget(parent, Qt::Window)
        , m_popUp(new QComboBox)
    {
        setWindowTitle(title);
        m_popUp->addItem(QString());
        m_popUp->addItems(labels);
        Binder::bind(m_popUp, controller, key, Value::Kind::Text);
        auto *ok = new QPushButton(tr("OK"));
        ok->setDefault(true);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(prompt));
        row->addWidget(m_popUp, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(row);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (onClose)
                onClose(m_popUp->currentText());
        });
    }
    QComboBox *popUp() const { return m_popUp; }
    std::function<void(const QString &)> onClose;

private:
    QComboBox *m_popUp;
};

namespace {

void present(QWidget *window)
{
    if (const QScreen *screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

AddController::AddController(ControllerTree &controllers, Settings &settings, QWidget *window)
    : QObject(window)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_window(window)
    , m_yearsAndPeriods(*controllers.years(), *controllers.lists(), settings)
    , m_session(settings)
    , m_clientDrag(ListDrags::clients(*controllers.clients(), this))
    , m_yearDrag(ListDrags::years(*controllers.years(), this))
    , m_periodDrag(
          new ArrayControllerTab(*controllers.lists(), *controllers.items(), settings, this))
    , m_accountDrag(ListDrags::accounts(*controllers.accounts(), this))
    , m_groupDrag(ListDrags::groups(*controllers.groups(), this))
    , m_templateDrag(ListDrags::templates(*controllers.templates(), this))
{
    makeAction(QStringLiteral("addYear"), tr("Neues Jahr"), &AddController::addYear);
    makeAction(QStringLiteral("editYear"), tr("Jahr bearbeiten …"), &AddController::editYear);
    makeAction(QStringLiteral("deleteYear"), tr("Jahr löschen …"), &AddController::deleteYear);
    makeAction(QStringLiteral("addList"), tr("Neue Abrechnung"), &AddController::addList);
    makeAction(QStringLiteral("editList"), tr("Abrechnung bearbeiten …"), &AddController::editList);
    makeAction(QStringLiteral("deleteList"), tr("Abrechnung löschen …"),
               &AddController::deleteList);
    makeAction(QStringLiteral("addItem"), tr("Neuer Posten"), &AddController::addItem)
        ->setShortcut(QKeySequence::New);
    makeAction(QStringLiteral("editItem"), tr("Posten bearbeiten …"), &AddController::editItem);
    makeAction(QStringLiteral("duplicateItem"), tr("Posten duplizieren"),
               &AddController::duplicateItem);
    makeAction(QStringLiteral("deleteItem"), tr("Posten löschen"), &AddController::deleteItem);
    makeAction(QStringLiteral("editRates"), tr("Steuersätze …"), &AddController::editRates);
    makeAction(QStringLiteral("addAccount"), tr("Neues Konto"), &AddController::addAccount);
    makeAction(QStringLiteral("addGroup"), tr("Neue Kategorie"), &AddController::addGroup);
    makeAction(QStringLiteral("addTemplate"), tr("Neue Vorlage"), &AddController::addTemplate);
    makeAction(QStringLiteral("makeTemplateFromItem"), tr("Vorlage aus Posten erstellen"),
               &AddController::makeTemplateFromItem);
    // Heard by the attachment lists; nothing of their own here.
    for (const QString &name :
         {QStringLiteral("changeYearFilesButton"), QStringLiteral("changeFilesButton")}) {
        auto *refresh = new QAction(this);
        refresh->setObjectName(name);
        m_actions.append(refresh);
    }
}

AddController::~AddController() = default;

QAction *AddController::makeAction(const QString &name, const QString &text,
                                   void (AddController::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    m_actions.append(action);
    return action;
}

QAction *AddController::action(const QString &name) const
{
    for (QAction *candidate : m_actions)
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

ThelistPtr AddController::selectedPeriod() const
{
    return std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
}

YearPtr AddController::selectedYear() const
{
    return std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
}

VatRates AddController::rates() const
{
    return VatRates::fromSettings(m_settings);
}

QString AddController::sumText() const
{
    return m_entryWindow ? m_entryWindow->sumField()->text() : QString();
}

void AddController::refuse(const QString &message)
{
    Alerts::current().run(EntryMessages::errorTitle, message);
}

// --- Years and periods ----------------------------------------------------------------------

QWidget *AddController::yearWindow()
{
    if (!m_yearWindow) {
        m_yearWindow = new LabelWindow(tr("Jahr"), tr("Jahr:"),
                                       YearsAndPeriods::yearLabels(QDate::currentDate().year()),
                                       m_controllers.years(), YearKey::dateValue, m_window);
        m_yearWindow->onClose = [this](const QString &label) {
            if (YearsAndPeriods::closeYear(label) == YearsAndPeriods::Outcome::Done)
                m_yearWindow->hide();
        };
    }
    return m_yearWindow;
}

QWidget *AddController::listWindow()
{
    if (!m_listWindow) {
        m_listWindow =
            new LabelWindow(tr("Abrechnung"), tr("Zeitraum:"), YearsAndPeriods::periodTitles(),
                            m_controllers.lists(), ThelistKey::title, m_window);
        m_listWindow->onClose = [this](const QString &title) {
            if (YearsAndPeriods::closeList(title) == YearsAndPeriods::Outcome::Done)
                m_listWindow->hide();
        };
    }
    return m_listWindow;
}

void AddController::addYear()
{
    action(QStringLiteral("changeYearFilesButton"))->trigger();
    if (m_yearsAndPeriods.addYear() == YearsAndPeriods::Outcome::Done)
        present(yearWindow());
    else
        QApplication::beep();
}

void AddController::editYear()
{
    action(QStringLiteral("changeYearFilesButton"))->trigger();
    if (m_yearsAndPeriods.editYear() == YearsAndPeriods::Outcome::Done)
        present(yearWindow());
    else
        QApplication::beep();
}

void AddController::deleteYear()
{
    if (m_yearsAndPeriods.deleteYear() == YearsAndPeriods::Outcome::NothingSelected)
        QApplication::beep();
}

void AddController::addList()
{
    if (m_yearsAndPeriods.addList() != YearsAndPeriods::Outcome::Done)
        return;
    action(QStringLiteral("changeFilesButton"))->trigger();
    present(listWindow());
}

void AddController::editList()
{
    action(QStringLiteral("changeFilesButton"))->trigger();
    if (m_yearsAndPeriods.editList() == YearsAndPeriods::Outcome::Done)
        present(listWindow());
    else
        QApplication::beep();
}

void AddController::deleteList()
{
    if (m_yearsAndPeriods.deleteList() == YearsAndPeriods::Outcome::NothingSelected)
        QApplication::beep();
}

QWidget *AddController::ratesWindow()
{
    if (!m_ratesWindow) {
        m_ratesWindow = new QWidget(m_window, Qt::Window);
        m_ratesWindow->setObjectName(QStringLiteral("ratesWindow"));
        m_ratesWindow->setWindowTitle(tr("Steuersätze"));
        auto *layout = new QVBoxLayout(m_ratesWindow);
        layout->addWidget(new RatesPane(m_settings));
    }
    m_ratesWindow->findChild<RatesPane *>()->reload();
    return m_ratesWindow;
}

void AddController::editRates()
{
    present(ratesWindow());
}

// --- Entries --------------------------------------------------------------------------------

EntryWindow *AddController::entryWindow()
{
    if (!m_entryWindow) {
        m_entryWindow = new EntryWindow(m_controllers.items(), m_window);
        connect(m_entryWindow->storeButton(), &QPushButton::clicked, this,
                &AddController::closeItemSheet);
        connect(m_entryWindow->cancelButton(), &QPushButton::clicked, this,
                &AddController::cancelItemSheet);
        connect(m_entryWindow->newButton(), &QPushButton::clicked, this, &AddController::addItem);
        connect(m_entryWindow->nextButton(), &QPushButton::clicked, this,
                &AddController::selectNext);
        connect(m_entryWindow->previousButton(), &QPushButton::clicked, this,
                &AddController::selectPrevious);
        connect(m_entryWindow->kindSwitch(), &ITSwitch::triggered, this,
                &AddController::switchChanged);
        connect(m_entryWindow, &EntryWindow::taxTagChosen, this, &AddController::changeTaxTag);
        connect(m_entryWindow, &EntryWindow::multiPopoverRequested, this,
                &AddController::multiPopoverRequested);
        connect(m_entryWindow->calculatorButton(), &QPushButton::clicked, this,
                &AddController::openSplitWindow);
        connect(m_entryWindow->accountField(), &QLineEdit::editingFinished, this,
                &AddController::validateAccountNumber);
        connect(m_entryWindow->accountPopUp(), &QComboBox::activated, this,
                &AddController::validateAccountTitle);
        connect(m_entryWindow->taxCheck(), &QCheckBox::toggled, this, [this] {
            if (m_session.isOpen())
                m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
        });
        connect(m_entryWindow, &EntryWindow::closed, this, [this] { m_session.close(); });
        m_entryWindow->installEventFilter(this);
        showRateLabels();
    }
    return m_entryWindow;
}

QString AddController::percentStringFromNumber(const Value &number)
{
    return FloatToPerecentStringTransformer::percentStringFromNumber(number);
}

void AddController::showRateLabels()
{
    if (!m_entryWindow)
        return;
    const VatRates current = rates();
    QStringList labels;
    for (const std::optional<float> &rate : {current.rate1, current.rate2, current.rate3})
        labels.append(rate ? percentStringFromNumber(Value::fromFloat(*rate)) : QString());
    m_entryWindow->setRateLabels(labels);
}

bool AddController::eventFilter(QObject *watched, QEvent *event)
{
    // The labels follow the rates every time the entry window comes to the front.
    if (watched == m_entryWindow && event->type() == QEvent::WindowActivate)
        showRateLabels();
    // The main window lies under the overlay while the entry window is open, however it closes.
    if (watched == m_entryWindow && m_overlay && event->type() == QEvent::Show)
        fadeNewViewIn();
    else if (watched == m_entryWindow && m_overlay && event->type() == QEvent::Hide)
        fadeNewViewOut();
    return QObject::eventFilter(watched, event);
}

void AddController::showEntry(const ItemPtr &item)
{
    m_controllers.items()->setSelectedObjects({item});
    EntryWindow *window = entryWindow();
    window->showTaxTag(item->integerValue(ItemKey::taxTag));
    window->sumField()->setText(VatCalculation::sumText(item->value(ItemKey::amount)));
    window->accountField()->setText(item->text(ItemKey::accountNumber));
    // The accounts are looked up unfiltered, in their arranged order.
    ListController *accounts = m_controllers.accounts();
    accounts->setFilterPredicate(nullptr);
    QStringList titles;
    for (const RecordPtr &account : accounts->arrangedObjects())
        titles.append(account->text(AccountKey::title));
    const QSignalBlocker blocker(window->accountPopUp());
    window->accountPopUp()->clear();
    window->accountPopUp()->addItems(titles);
    window->accountPopUp()->setCurrentIndex(int(titles.indexOf(item->text(ItemKey::account))));
    const qint64 kind = item->integerValue(ItemKey::kind);
    window->algebraicField()->setText(kind == 1   ? QStringLiteral("-")
                                      : kind == 2 ? QStringLiteral("+")
                                                  : QString());
    window->sumField()->setEnabled(kind != 0 && !VatCalculation::isCompensation(*item));
    const bool isNew = m_session.isNew();
    // An existing entry shows its kind; a new one leaves the switch as the last entry left it.
    if (!isNew && (kind == 1 || kind == 2))
        window->kindSwitch()->setOn(kind == 2);
    const bool offerNew = isNew && m_settings.boolForKey(EntrySettings::firstStepsDone);
    window->cancelButton()->setVisible(offerNew);
    window->newButton()->setVisible(offerNew);
    window->previousButton()->setVisible(!isNew);
    window->nextButton()->setVisible(!isNew);
    // A template fills a new entry; an existing one keeps what it holds.
    window->templateButton()->setEnabled(isNew && m_controllers.templates()->count() > 0);
}

void AddController::addItem()
{
    m_settings.setInteger(EntrySettings::firstStepImage, 5);
    m_settings.setBool(EntrySettings::allowCashBook, false);
    m_settings.setString(EntrySettings::sign, QString());
    const bool saveAndNew = m_entryWindow && m_entryWindow->isVisible() && m_session.isOpen();
    Result<ItemPtr> added;
    if (saveAndNew) {
        postTitle();
        added = m_session.storeAndAdd(sumText(), rates(), selectedPeriod(), selectedYear());
    } else {
        added = m_session.add(selectedPeriod(), selectedYear());
    }
    if (!added.ok()) {
        refuse(added.error);
        return;
    }
    m_settings.setInteger(EntrySettings::selectedItemTabTag, 0);
    m_controllers.items()->rearrangeObjects();
    showEntry(added.value);
    m_entryWindow->accountField()->clear();
    if (!saveAndNew)
        present(m_entryWindow);
    m_entryWindow->accountField()->setFocus();
}

void AddController::editItem()
{
    const ItemPtr item = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!item) {
        QApplication::beep();
        return;
    }
    if (!EntryRules::isEditable(*item)) {
        QApplication::beep();
        Alerts::current().run(EntryMessages::compensationTitle,
                              EntryMessages::compensationNotEditable, {UiText("OK")});
        return;
    }
    const ThelistPtr period = selectedPeriod();
    if (period && period->boolValue(ThelistKey::taxBool) &&
        Alerts::current().run("Achtung!",
                              "Die übergeordnete Abrechnung wurde als zur Voranmeldung "
                              "genutzt markiert. Bist du sicher, dass du dennoch diesen "
                              "Posten bearbeiten möchtest?",
                              {"Abbrechen", "Bearbeiten"}) != Alerts::SecondButton)
        return;
    m_settings.setInteger(EntrySettings::selectedItemTabTag, 0);
    m_session.open(item);
    showEntry(item);
    m_settings.setBool(EntrySettings::allowCashBook, !sumText().isEmpty());
    present(m_entryWindow);
}

void AddController::postTitle()
{
    // The title reaches the suggestions even when the entry is then refused.
    const QString title = m_session.entry()->text(ItemKey::title);
    QVariantMap userInfo;
    if (!title.isEmpty())
        userInfo.insert(ItemKey::title, title);
    NotificationCenter::defaultCenter().post(ADDNEWTITLENF, this, userInfo);
}

void AddController::closeItemSheet()
{
    if (!m_session.isOpen())
        return;
    const ItemPtr item = m_session.entry();
    if (!VatCalculation::isCompensation(*item))
        postTitle();
    const Result<void> stored = m_session.store(sumText(), rates());
    if (!stored.ok()) {
        refuse(stored.error);
        return;
    }
    m_controllers.items()->refresh(item);
    m_controllers.items()->rearrangeObjects();
    m_entryWindow->hide();
}

void AddController::cancelItemSheet()
{
    m_session.cancel();
    if (m_entryWindow)
        m_entryWindow->hide();
}

void AddController::duplicateItem()
{
    const ItemPtr item = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    const ItemPtr copy = EntryRules::duplicateEntry(item);
    if (!copy) {
        Alerts::current().run(EntryMessages::errorTitle, EntryMessages::noEntrySelected,
                              {UiText("OK")});
        return;
    }
    m_controllers.items()->addObject(copy);
}

void AddController::deleteItem()
{
    if (!EntryRules::removeSelected(*m_controllers.items(), selectedPeriod().get()))
        QApplication::beep();
}

void AddController::step(bool forward)
{
    if (!m_session.isOpen())
        return;
    const ItemPtr left = m_session.entry();
    m_session.leave(sumText(), rates());
    m_controllers.items()->refresh(left);
    ListController *items = m_controllers.items();
    forward ? items->selectNext() : items->selectPrevious();
    const ItemPtr reached = std::dynamic_pointer_cast<Item>(items->selectedObject());
    if (!reached)
        return;
    m_session.open(reached);
    showEntry(reached);
}

void AddController::selectNext()
{
    step(true);
}

void AddController::selectPrevious()
{
    step(false);
}

void AddController::switchChanged()
{
    if (!m_session.isOpen())
        return;
    const bool income = m_entryWindow->kindSwitch()->isOn();
    m_controllers.items()->setValue(m_session.entry(), ItemKey::kind,
                                    Value::fromInt(income ? 2 : 1));
    calculateItem();
}

void AddController::changeTaxTag(int tag)
{
    if (!m_session.changeTaxTag(tag)) {
        QApplication::beep();
        if (m_session.isOpen())
            m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
        return;
    }
    m_controllers.items()->refresh(m_session.entry());
}

CalculatorPopup *AddController::calculator() const
{
    return m_calculator;
}

void AddController::openSplitWindow()
{
    if (!m_session.isOpen())
        return;
    if (!m_calculator) {
        m_calculator = new CalculatorPopup(m_settings, m_entryWindow);
        connect(m_calculator->applyButton(), &QPushButton::clicked, this,
                &AddController::splitAction);
        connect(m_calculator->todayButton(), &QPushButton::clicked, this, &AddController::setToday);
    }
    m_calculator->netField()->clear();
    const qint64 kind = m_session.entry()->integerValue(ItemKey::kind);
    if (kind == 1 || kind == 2)
        m_calculator->signLabel()->setText(kind == 1 ? QStringLiteral("-") : QStringLiteral("+"));
    QPushButton *anchor = m_entryWindow->calculatorButton();
    m_calculator->adjustSize();
    m_calculator->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    m_calculator->show();
}

void AddController::splitAction()
{
    if (!m_session.isOpen() || !m_calculator)
        return;
    float gross = 0;
    if (m_settings.integerForKey(AmountSplit::modeKey) == 0) {
        const std::optional<float> amount = VatCalculation::parseSum(sumText());
        const std::optional<float> percent =
            AmountSplit::sharePercent(m_settings.integerForKey(AmountSplit::shareChoiceKey),
                                      m_settings.valueForKey(AmountSplit::customShareKey));
        if (!amount || !percent) {
            QApplication::beep();
            return;
        }
        gross = AmountSplit::share(*amount, *percent);
    } else {
        const AmountSplit::Gross result =
            AmountSplit::netToGross(m_calculator->netField()->text(), *m_session.entry(), rates());
        switch (result.refusal) {
        case AmountSplit::Refusal::None:
            break;
        case AmountSplit::Refusal::NotANumber:
            QApplication::beep();
            return;
        case AmountSplit::Refusal::MissingRate:
        case AmountSplit::Refusal::PointlessRate:
            QApplication::beep();
            refuse(result.refusal == AmountSplit::Refusal::MissingRate
                       ? EntryMessages::missingRate
                       : EntryMessages::pointlessRate);
            return;
        }
        gross = result.value;
    }
    m_entryWindow->sumField()->setText(VatCalculation::sumText(Value::fromFloat(gross)));
    m_controllers.items()->setValue(m_session.entry(), ItemKey::amount, Value::fromFloat(gross));
    calculateItem();
    m_calculator->hide();
}

void AddController::setToday()
{
    if (!m_session.isOpen())
        return;
    m_controllers.items()->setValue(m_session.entry(), ItemKey::date, Value::now());
    if (m_calculator)
        m_calculator->hide();
}

void AddController::applyAccount(const RecordPtr &account)
{
    const std::optional<bool> switchOn = AccountPresets::apply(*account, *m_session.entry());
    if (switchOn)
        m_entryWindow->kindSwitch()->setOn(*switchOn);
    m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
    m_controllers.items()->refresh(m_session.entry());
}

void AddController::validateAccountTitle()
{
    if (!m_session.isOpen())
        return;
    const QString title = m_entryWindow->accountPopUp()->currentText();
    if (const RecordPtr account =
            AccountPresets::findByTitle(m_controllers.accounts()->arrangedObjects(), title)) {
        applyAccount(account);
        m_entryWindow->accountField()->setText(account->text(AccountKey::number));
    }
}

void AddController::validateAccountNumber()
{
    QLineEdit *field = m_entryWindow->accountField();
    // Only a number the user typed is looked up: leaving the field unchanged keeps the entry.
    if (!m_session.isOpen() || field->text().isEmpty() || !field->isModified())
        return;
    const RecordPtr account =
        AccountPresets::findByNumber(m_controllers.accounts()->arrangedObjects(), field->text());
    if (!account) {
        Alerts::current().run(EntryMessages::errorTitle, AccountPresets::unknownNumber,
                              {UiText("OK")});
        field->selectAll();
        return;
    }
    field->setModified(false);
    applyAccount(account);
    const QSignalBlocker blocker(m_entryWindow->accountPopUp());
    m_entryWindow->accountPopUp()->setCurrentText(account->text(AccountKey::title));
    m_entryWindow->numberField()->setFocus();
    m_entryWindow->numberField()->selectAll();
}

void AddController::calculateItem()
{
    applyState(m_session.calculate(sumText(), rates()));
    m_controllers.items()->refresh(m_session.entry());
    m_controllers.items()->rearrangeObjects();
}

void AddController::applyState(const VatCalculation::WindowState &state)
{
    EntryWindow *window = entryWindow();
    window->algebraicField()->setText(state.sign);
    window->sumField()->setEnabled(state.sumEnabled);
    if (state.switchOn)
        window->kindSwitch()->setOn(*state.switchOn);
}

// --- Accounts, categories and templates -----------------------------------------------------

void AddController::addTo(List list)
{
    ListController *controller = list == List::Groups     ? m_controllers.groups()
                                 : list == List::Accounts ? m_controllers.accounts()
                                                          : m_controllers.templates();
    const RecordPtr record = ListCommands::addRecord(*controller, list == List::Templates,
                                                     QDateTime::currentSecsSinceEpoch());
    if (!record) {
        QApplication::beep();
        return;
    }
    Q_EMIT listRecordAdded(list, record);
}

void AddController::addAccount()
{
    addTo(List::Accounts);
}

void AddController::addGroup()
{
    addTo(List::Groups);
}

void AddController::addTemplate()
{
    addTo(List::Templates);
}

void AddController::makeTemplateFromItem()
{
    const ItemPtr item = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!item) {
        QApplication::beep();
        return;
    }
    const ItemPtr templateItem = ListCommands::makeTemplate(*m_controllers.templates(), *item,
                                                            QDateTime::currentSecsSinceEpoch());
    if (!templateItem) {
        QApplication::beep();
        return;
    }
    // The user names the template at once.
    Q_EMIT listRecordAdded(List::Templates, templateItem);
}

void AddController::selectGroupSearchSheet()
{
    NotificationCenter::defaultCenter().post(CLOSEMULTIPOPOVERNF, nullptr);
    ListController *groups = m_controllers.groups();
    const RecordPtr group = groups->selectedObject();
    if (m_session.isOpen() && group)
        m_controllers.items()->setValue(m_session.entry(), ItemKey::group,
                                        group->value(GroupKey::title));
    groups->setFilterPredicate(nullptr);
}

void AddController::selectAccountSearchSheet()
{
    NotificationCenter::defaultCenter().post(CLOSEMULTIPOPOVERNF, nullptr);
    ListController *accounts = m_controllers.accounts();
    const RecordPtr account = accounts->selectedObject();
    accounts->setFilterPredicate(nullptr);
    if (!m_session.isOpen() || !account)
        return;
    m_controllers.items()->setValue(m_session.entry(), ItemKey::account,
                                    account->value(AccountKey::title));
    // The pop-up shows the entry's account before the lookup reads it.
    const QSignalBlocker blocker(m_entryWindow->accountPopUp());
    m_entryWindow->accountPopUp()->setCurrentText(account->text(AccountKey::title));
    validateAccountTitle();
}

void AddController::selectTemplateSearchSheet()
{
    NotificationCenter::defaultCenter().post(CLOSEMULTIPOPOVERNF, nullptr);
    ListController *templates = m_controllers.templates();
    const auto templateItem = std::dynamic_pointer_cast<Item>(templates->selectedObject());
    if (!m_session.isOpen() || !templateItem) {
        templates->setFilterPredicate(nullptr);
        return;
    }
    const ItemPtr entry = m_session.entry();
    const ThelistPtr period = selectedPeriod();
    const YearPtr year = selectedYear();
    ListCommands::applyTemplate(*entry, *templateItem, period.get(), year.get(),
                                QDateTime::currentSecsSinceEpoch());
    m_controllers.items()->refresh(entry);
    m_entryWindow->accountField()->setText(templateItem->text(ItemKey::accountNumber));
    m_entryWindow->sumField()->setText(VatCalculation::sumText(entry->value(ItemKey::amount)));
    {
        const QSignalBlocker blocker(m_entryWindow->accountPopUp());
        m_entryWindow->accountPopUp()->setCurrentText(entry->text(ItemKey::account));
    }
    // The template's kind and VAT give the amounts; the account's presets then win over the
    // template's, as when the account is chosen by hand.
    calculateItem();
    templates->setFilterPredicate(nullptr);
    validateAccountTitle();
    templates->setSelectionIndexes({});
}

QWidget *AddController::makeSearchList(List list, QWidget *parent)
{
    SearchList *search = nullptr;
    switch (list) {
    case List::Accounts:
        search = new SearchList(m_controllers.accounts(), QStringLiteral("account"), parent);
        connect(search, &SearchList::chosen, this, &AddController::selectAccountSearchSheet);
        break;
    case List::Groups:
        search = new SearchList(m_controllers.groups(), QStringLiteral("group"), parent);
        connect(search, &SearchList::chosen, this, &AddController::selectGroupSearchSheet);
        break;
    case List::Templates:
        search = new SearchList(m_controllers.templates(), QStringLiteral("template"), parent);
        connect(search, &SearchList::chosen, this, &AddController::selectTemplateSearchSheet);
        break;
    }
    return search;
}

// --- Welcome and overlay --------------------------------------------------------------------

void AddController::showWelcome()
{
    if (!m_settings.boolForKey(QStringLiteral("prefsAlwaysShowWelcomeSheet")) &&
        !m_settings.boolForKey(QStringLiteral("isKolProAction"))) {
        if (m_window) {
            m_window->raise();
            m_window->activateWindow();
        }
        Q_EMIT welcomeSheetRequested();
    } else {
        QTimer::singleShot(350, this, &AddController::clickStepsButton);
    }
    m_settings.setBool(QStringLiteral("allowWindow"), true);
}

void AddController::clickStepsButton()
{
    if (!m_settings.boolForKey(QStringLiteral("prefsAlwaysShowFirstStpesMenu")))
        Q_EMIT firstStepsMenuRequested();
}

void AddController::setOverlay(RMBlurredView *overlay, QWidget *firstResponder, QWidget *itemsTable)
{
    m_overlay = overlay;
    m_overlayResponder = firstResponder;
    m_itemsTable = itemsTable;
}

void AddController::fadeNewViewIn()
{
    if (m_overlay) {
        m_overlay->resetFilters();
        m_overlay->show();
        m_overlay->raise();
    }
    if (m_overlayResponder)
        m_overlayResponder->setFocus();
    if (m_window) {
        // Neither resized nor maximised while the overlay is shown.
        m_window->setFixedSize(m_window->size());
        m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        m_window->show();
    }
    m_settings.setBool(QStringLiteral("isResizeAllowed"), false);
}

void AddController::fadeNewViewOut()
{
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->resetFilters();
    }
    if (m_window) {
        m_window->setMinimumSize(0, 0);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        m_window->show();
    }
    m_settings.setBool(QStringLiteral("isResizeAllowed"), true);
    if (m_itemsTable)
        m_itemsTable->setFocus();
}

void AddController::setExportController(ExportController *controller)
{
    m_export = controller;
}

void AddController::openTabJournalExport()
{
    if (m_export)
        m_export->openTabJournalExport();
}

void AddController::cancelTabJournalExport()
{
    if (m_export)
        m_export->cancelTabJournalExport();
}

void AddController::closeTabJournalExport()
{
    if (m_export)
        m_export->closeTabJournalExport();
}
