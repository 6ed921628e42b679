/*
 * Connects the user's commands to the record lists, the label windows and the entry window, which
 * are built on first use. One session holds the open entry, and the period and year it was opened
 * in are kept beside it, because the selection in the lists can move on while the window is open.
 * Moving the selection triggers followSelection, so code that does it on purpose raises
 * m_following first. Checks and calculations take the amount from the window's sum field, so that
 * field must be filled before them.
 */
#include "entries/addcontroller.h"
#include "export/exportcontroller.h"

#include "app/controllertree.h"
#include "controls/floattoperecentstringtransformer.h"
#include "controls/itswitch.h"
#include "controls/rmblurredview.h"
#include "controls/windowgeometry.h"
#include "entries/accountpresets.h"
#include "entries/amountsplit.h"
#include "entries/arraycontrollertab.h"
#include "entries/calculatorpopup.h"
#include "entries/entrydate.h"
#include "app/entrysettings.h"
#include "entries/entrydrawers.h"
#include "entries/entrypanes.h"
#include "entries/entrywindow.h"
#include "entries/labelwindow.h"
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
#include <QLayout>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Shows the window in front, centred on the screen of the main window it belongs to when it was
// closed, at the size its layout asks for; it lies wholly within the screen's free area, its
// title bar included.
void present(QWidget *window)
{
    // Only a hidden window is measured and centred; one already on screen keeps its size and place
    // and merely comes to the front.
    if (!window->isVisible()) {
        window->ensurePolished();
        // A hidden window's layouts keep the sizes they had when it was last shown (a row shown
        // or hidden meanwhile never reaches them): measured anew.
        for (QWidget *child : window->findChildren<QWidget *>())
            child->updateGeometry();
        if (QLayout *layout = window->layout())
            layout->activate();
        // As tall as its content: a line shown under a field the last time leaves no band.
        const QSize least = window->minimumSizeHint();
        // The width keeps its last value unless that is too small, while the height starts again
        // from the size hint. A window last 500 by 400, with a hint height of 320 and a least size
        // of 450 by 300, opens at 500 by 320.
        window->resize(std::max(window->width(), least.width()),
                       std::max(window->sizeHint().height(), least.height()));
        WindowGeometry::centre(window);
    }
    window->show();
    WindowGeometry::takeKeyboard(window);
}

} // namespace

// The list controllers are dereferenced while the members are initialised, so the tree must
// already hold them when this object is built.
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
    // This also fires for selection changes made by this class itself; m_following tells the two
    // apart.
    connect(controllers.items(), &ListController::selectionChanged, this,
            &AddController::followSelection);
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
        // addYear and editYear trigger the first of these, addList and editList the second. They
        // find it by object name and use the result unchecked, so a name changed here must change
        // there too.
        auto *refresh = new QAction(this);
        refresh->setObjectName(name);
        m_actions.append(refresh);
    }
}

AddController::~AddController() = default;

// Creates an action owned by this object and enters it in m_actions, which is what makes it
// reachable through action(). It is returned so that the caller can add to it, as addItem's
// shortcut shows.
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
    // Names are compared exactly and the first match wins, so a second action with the same name
    // would stay out of reach. An unknown name gives null.
    for (QAction *candidate : m_actions)
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

ThelistPtr AddController::selectedPeriod() const
{
    // The cast yields null both when nothing is selected and when the selected record is of
    // another type; callers have to cope with a null period.
    return std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
}

YearPtr AddController::selectedYear() const
{
    return std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
}

VatRates AddController::rates() const
{
    // Built from the settings at each call and not cached here, so a changed rate counts from the
    // next check or calculation on.
    return VatRates::fromSettings(m_settings);
}

QString AddController::sumText() const
{
    // The amount exactly as it stands in the field, not the value stored in the entry; empty while
    // no entry window has been built.
    return m_entryWindow ? m_entryWindow->sumField()->text() : QString();
}

void AddController::refuse(const QString &message)
{
    Alerts::current().run(EntryMessages::errorTitle, message);
}

// --- Years and periods ----------------------------------------------------------------------

namespace {

const char *const yearHelp = QT_TRANSLATE_NOOP(
    "AddController",
    "<p>Wähle das Jahr aus der Liste und bestätige es mit „OK“ oder der Eingabetaste.</p>"
    "<p>Esc oder das Schließen des Fensters verwirft ein gerade angelegtes Jahr; ein "
    "bearbeitetes behält seine bisherige Bezeichnung.</p>"
    "<p>In einem Jahr legst du danach die Abrechnungen an („Neue Abrechnung“). Unter "
    "„Notiz …“ hältst du eine Notiz zum Jahr fest.</p>");
const char *const listHelp = QT_TRANSLATE_NOOP(
    "AddController",
    "<p>Wähle den Zeitraum der Abrechnung aus der Liste und bestätige ihn mit „OK“ oder der "
    "Eingabetaste. Die Monate, die Kalendervierteljahre und „Jahr“ erkennt die "
    "Voranmeldung.</p>"
    "<p>Esc oder das Schließen des Fensters verwirft eine gerade angelegte Abrechnung; eine "
    "bearbeitete behält ihren bisherigen Zeitraum.</p>"
    "<p>Unter „Notiz …“ hältst du eine Notiz zur Abrechnung fest.</p>");

// An edit still open when its window opens again: kept when it has a label, undone otherwise.
void settle(YearsAndPeriods::LabelEdit &edit, ListController &controller, const QString &key)
{
    if (!edit.isOpen())
        return;
    // A label needs two characters to count: "Q" is undone, "Q1" is kept.
    if (edit.record()->text(key).size() >= 2)
        edit.finish();
    else
        edit.leave(controller);
}

} // namespace

// Returns the one window for years or for periods, building and wiring it on the first call. The
// local name is a reference to the member pointer, so assigning to it stores the new window;
// should the window be destroyed, the QPointer turns null and the next call builds another.
LabelWindow *AddController::labelWindow(bool year)
{
    QPointer<LabelWindow> &window = year ? m_yearWindow : m_listWindow;
    if (window)
        return window;
    ListController *controller = year ? m_controllers.years() : m_controllers.lists();
    YearsAndPeriods::LabelEdit &edit = year ? m_yearEdit : m_listEdit;
    window = year ? new LabelWindow(QStringLiteral("yearWindow"), tr("Jahr"), tr("Jahr:"),
                                    tr(yearHelp), m_window)
                  : new LabelWindow(QStringLiteral("listWindow"), tr("Abrechnung"),
                                    tr("Zeitraum:"), tr(listHelp), m_window);
    LabelWindow *created = window;
    // The lambdas hold the edit by reference to the member, not a copy. openLabelWindow assigns
    // each new edit into that same member, so these connections, made once, act on the current
    // one.
    connect(created, &LabelWindow::okRequested, this,
            [created, controller, year, &edit](const QString &label) {
                const YearsAndPeriods::Outcome outcome = year
                                                             ? YearsAndPeriods::closeYear(label)
                                                             : YearsAndPeriods::closeList(label);
                // A label that is not accepted leaves the window open and the edit as it was.
                if (outcome != YearsAndPeriods::Outcome::Done)
                    return;
                edit.choose(*controller, label);
                // The edit is finished before the window closes, so whatever the closing window
                // reports meets an edit that is already complete.
                edit.finish();
                created->accept();
            });
    connect(created, &LabelWindow::labelChosen, this,
            [controller, &edit](const QString &label) { edit.choose(*controller, label); });
    connect(created, &LabelWindow::left, this, [controller, &edit] { edit.leave(*controller); });
    connect(created, &LabelWindow::noteRequested, this, [this, year](QWidget *anchor) {
        Q_EMIT multiPopoverRequested(year ? 12 : 14, anchor);
    });
    return window;
}

QWidget *AddController::yearWindow()
{
    return labelWindow(true);
}

QWidget *AddController::listWindow()
{
    return labelWindow(false);
}

// Starts a fresh edit on the controller's record and shows it in the label window. isNew tells the
// edit whether the record was just added, which decides what leaving without confirming does to
// it.
void AddController::openLabelWindow(bool year, bool isNew)
{
    LabelWindow *window = labelWindow(year);
    ListController &controller = year ? *m_controllers.years() : *m_controllers.lists();
    YearsAndPeriods::LabelEdit &edit = year ? m_yearEdit : m_listEdit;
    const QString &key = year ? YearKey::dateValue : ThelistKey::title;
    // Must come before the assignment below, which would otherwise overwrite an edit still open
    // without keeping or undoing it.
    settle(edit, controller, key);
    edit = YearsAndPeriods::LabelEdit(controller, key, isNew);
    // The edit may have no record, in which case the window opens without a current label.
    const QString current = edit.record() ? edit.record()->text(key) : QString();
    if (year) {
        QStringList existing;
        for (const RecordPtr &other : controller.arrangedObjects())
            existing.append(other->text(key));
        window->setLabels(YearsAndPeriods::yearLabels(QDate::currentDate().year(), existing),
                          current);
    } else {
        window->setLabels(YearsAndPeriods::periodTitles(current), current);
    }
    present(window);
    // Set after present, which activates the window without naming a field; the list of labels
    // then has the keyboard and can be used at once.
    window->popUp()->setFocus();
    if (m_settings.boolForKey(year ? YearsAndPeriods::yearHelpDrawerKey
                                   : YearsAndPeriods::tabHelpDrawerKey))
        window->helpDrawer()->open();
}

void AddController::leaveLabelWindows()
{
    // The member pointers are used directly because labelWindow would build a window only to close
    // it. Rejecting, unlike accepting, takes the path that abandons the edit.
    for (LabelWindow *window : {m_yearWindow.data(), m_listWindow.data()})
        if (window && window->isVisible())
            window->reject();
}

void AddController::addYear()
{
    action(QStringLiteral("changeYearFilesButton"))->trigger();
    // An earlier edit is kept or undone before the new year is added, so two edits do not overlap
    // on the same list.
    settle(m_yearEdit, *m_controllers.years(), YearKey::dateValue);
    if (m_yearsAndPeriods.addYear() == YearsAndPeriods::Outcome::Done)
        openLabelWindow(true, true);
    else
        QApplication::beep();
}

void AddController::editYear()
{
    action(QStringLiteral("changeYearFilesButton"))->trigger();
    if (m_yearsAndPeriods.editYear() == YearsAndPeriods::Outcome::Done)
        openLabelWindow(true, false);
    else
        QApplication::beep();
}

void AddController::deleteYear()
{
    deleteHolder(true);
}

void AddController::addList()
{
    settle(m_listEdit, *m_controllers.lists(), ThelistKey::title);
    // Differs from addYear in two ways: an outcome other than Done ends without a beep, and the
    // attachment lists are told only once the period has been added.
    if (m_yearsAndPeriods.addList() != YearsAndPeriods::Outcome::Done)
        return;
    action(QStringLiteral("changeFilesButton"))->trigger();
    openLabelWindow(false, true);
}

void AddController::editList()
{
    action(QStringLiteral("changeFilesButton"))->trigger();
    if (m_yearsAndPeriods.editList() == YearsAndPeriods::Outcome::Done)
        openLabelWindow(false, false);
    else
        QApplication::beep();
}

void AddController::deleteList()
{
    deleteHolder(false);
}

// Builds the window once but reloads its pane at each call, so values changed in the settings
// meanwhile are shown. The pane is looked up as a child of the window and must therefore remain
// one.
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
    // Everything in this block happens once per window; a connection made outside it would be
    // added again at each call, and its slot would then run several times for one click.
    if (!m_entryWindow) {
        m_entryWindow = new EntryWindow(m_controllers.items(), m_window);
        // It lies over the main window's glass: a drag there takes it (and its drawers) along.
        WindowGeometry::followMoves(m_entryWindow, m_window);
        m_entryWindow->setTitleSuggestions(m_titleSuggestions);
        connect(m_entryWindow->storeButton(), &QPushButton::clicked, this,
                &AddController::closeItemSheet);
        connect(m_entryWindow, &EntryWindow::storeRequested, this, &AddController::closeItemSheet);
        connect(m_entryWindow, &EntryWindow::newRequested, this, &AddController::addItem);
        connect(m_entryWindow->expenseButton(), &QPushButton::clicked, this,
                &AddController::selectExpense);
        connect(m_entryWindow->incomeButton(), &QPushButton::clicked, this,
                &AddController::selectIncome);
        // clicked reports only the user's own click, so a box set by the program does not
        // recalculate the entry. toggled, connected further down, reports both and only updates
        // the tag shown.
        connect(m_entryWindow->taxCheck(), &QCheckBox::clicked, this,
                &AddController::setTaxAutomatically);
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
        // editingFinished comes with Return and also when the field loses focus, so the slot
        // itself has to tell a typed number from one merely passed through.
        connect(m_entryWindow->accountField(), &QLineEdit::editingFinished, this,
                &AddController::validateAccountNumber);
        // activated is emitted for a choice by the user and not for an index set in code, so
        // filling the list in showEntry does not apply an account's presets.
        connect(m_entryWindow->accountPopUp(), &QComboBox::activated, this,
                &AddController::validateAccountTitle);
        connect(m_entryWindow->taxCheck(), &QCheckBox::toggled, this, [this] {
            if (m_session.isOpen())
                m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
        });
        // Closing the window by its own means ends the session through endOpenEntry, which
        // discards and does not store.
        connect(m_entryWindow, &EntryWindow::closed, this, &AddController::endOpenEntry);
        m_entryWindow->installEventFilter(this);
        showRateLabels();
        m_panes = new EntryPanes(m_entryWindow, m_controllers.items(), m_settings,
                                 makeSearchList(List::Templates));
        connect(m_panes, &EntryPanes::multiPopoverRequested, this,
                &AddController::multiPopoverRequested);
    }
    return m_entryWindow;
}

// The panes are created together with the entry window, so asking for the window first guarantees
// that they exist.
EntryPanes *AddController::entryPanes()
{
    entryWindow();
    return m_panes;
}

QString AddController::percentStringFromNumber(const Value &number)
{
    return FloatToPerecentStringTransformer::percentStringFromNumber(number);
}

// The list has three labels whatever the settings hold: a missing rate gives an empty text instead
// of being left out, which keeps the labels behind it in their places.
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

// Observes without consuming: the base class's answer is returned, so the window still handles its
// own events. Until setOverlay has supplied an overlay, showing and hiding the window leaves the
// overlay state and the resize setting alone.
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

// Fills the window from the entry. The session must already be open on it, since the buttons and
// the sign depend on the session's state, and callers hold m_following because selecting the entry
// here would otherwise start followSelection.
void AddController::showEntry(const ItemPtr &item)
{
    m_controllers.items()->setSelectedObjects({item});
    EntryWindow *window = entryWindow();
    window->showTaxTag(item->integerValue(ItemKey::taxTag));
    window->sumField()->setText(VatCalculation::sumText(item->value(ItemKey::amount)));
    // setText clears the field's modified flag, so validateAccountNumber ignores this number until
    // the user edits it.
    window->accountField()->setText(item->text(ItemKey::accountNumber));
    // The accounts are looked up unfiltered, in their arranged order.
    ListController *accounts = m_controllers.accounts();
    accounts->setFilterPredicate(nullptr);
    QStringList titles;
    for (const RecordPtr &account : accounts->arrangedObjects())
        titles.append(account->text(AccountKey::title));
    // Clearing and refilling passes through several indexes that mean nothing; listeners are
    // spared them.
    const QSignalBlocker blocker(window->accountPopUp());
    window->accountPopUp()->clear();
    window->accountPopUp()->addItems(titles);
    // An account title that is not in the list gives index -1, which leaves the pop-up without a
    // choice instead of showing the first account.
    window->accountPopUp()->setCurrentIndex(int(titles.indexOf(item->text(ItemKey::account))));
    showKind();
    const bool isNew = m_session.isNew();
    // A new entry offers cancel and new only after the first steps are done; an existing entry
    // offers previous and next instead.
    const bool offerNew = isNew && m_settings.boolForKey(EntrySettings::firstStepsDone);
    window->cancelButton()->setVisible(offerNew);
    window->newButton()->setVisible(offerNew);
    window->previousButton()->setVisible(!isNew);
    window->nextButton()->setVisible(!isNew);
    // A template fills a new entry; an existing one keeps what it holds.
    window->templateButton()->setEnabled(isNew && m_controllers.templates()->count() > 0);
}

void AddController::showKind()
{
    if (!m_session.isOpen() || !m_entryWindow)
        return;
    const ItemPtr item = m_session.entry();
    const qint64 kind = item->integerValue(ItemKey::kind);
    // A kind held by the entry is not enough, it must also count as chosen. With kind 1 chosen the
    // sign is "-" and the sum can be typed; with kind 1 not yet chosen the sign is empty and the
    // sum field is locked.
    const bool chosen = m_session.isKindChosen();
    EntryWindow *window = m_entryWindow;
    window->algebraicField()->setText(!chosen     ? QString()
                                      : kind == 1 ? QStringLiteral("-")
                                      : kind == 2 ? QStringLiteral("+")
                                                  : QString());
    window->sumField()->setEnabled(chosen && kind != 0 && !VatCalculation::isCompensation(*item));
    // The switch shows the entry's own kind, never the one of the entry shown before.
    if (kind == 1 || kind == 2)
        window->kindSwitch()->setOn(kind == 2);
}

void AddController::clearEntriesFilter()
{
    // A filter left on could hide the entry that is about to be added.
    if (m_controllers.items()->filterPredicate())
        m_controllers.items()->setFilterPredicate({});
}

void AddController::setTitleSuggestions(QAbstractItemModel *titles)
{
    // Kept as well as passed on, because the entry window may not exist yet; entryWindow hands the
    // model over when it builds the window.
    m_titleSuggestions = titles;
    if (m_entryWindow)
        m_entryWindow->setTitleSuggestions(titles);
}

// Adds an entry in one of two ways. With an entry open on screen, that one is checked and stored
// first and the window moves on to the new one; otherwise a new entry is added and the window is
// brought up. A failed check ends the method with the old entry still open.
void AddController::addItem()
{
    // Held for the whole method, early returns included, since storing, rearranging and selecting
    // can each move the selection.
    const QScopedValueRollback guard(m_following, true);
    clearEntriesFilter();
    m_settings.setInteger(EntrySettings::firstStepImage, 5);
    m_settings.setBool(EntrySettings::allowCashBook, false);
    m_settings.setString(EntrySettings::sign, QString());
    const bool saveAndNew = m_entryWindow && m_entryWindow->isVisible() && m_session.isOpen();
    // The typed date is taken over first so that the checks below judge the entry with it; a date
    // that cannot be taken stops here.
    if (saveAndNew && !m_entryWindow->takeTypedDate())
        return;
    Result<ItemPtr> added;
    if (saveAndNew) {
        postTitle();
        // The rules come before the date question, so the user is not asked to confirm the date of
        // an entry that would be refused anyway.
        if (const QString broken = m_session.refusal(sumText(), rates()); !broken.isEmpty()) {
            refuse(broken);
            return;
        }
        if (!confirmDate(false)) {
            showDateField();
            return;
        }
        added = m_session.storeAndAdd(sumText(), rates(), selectedPeriod(), selectedYear());
    } else {
        added = m_session.add(selectedPeriod(), selectedYear());
    }
    if (!added.ok()) {
        refuse(added.error);
        return;
    }
    // Remembered because the user may select another period while the entry is open; the date
    // question and the test for a deleted entry refer to these, not to the selection.
    m_openPeriod = selectedPeriod();
    m_openYear = selectedYear();
    m_settings.setInteger(EntrySettings::selectedItemTabTag, 0);
    // Comes before showEntry, so the new entry has its place in the arranged list when it is
    // selected there.
    m_controllers.items()->rearrangeObjects();
    showEntry(added.value);
    // Runs after showEntry, which has just written the entry's account number into the field; a
    // new entry starts with the field empty and focused.
    m_entryWindow->accountField()->clear();
    // When saving and adding in one go the window is already up, so it is neither presented again
    // nor are the panes told of an opening.
    if (!saveAndNew) {
        present(m_entryWindow);
        m_panes->entryOpened(true);
    }
    m_entryWindow->accountField()->setFocus();
}

// With the window already open, the work goes to followSelection, which settles the entry shown
// before opening the other one. Only without an open window is the selected entry opened directly.
void AddController::editItem()
{
    const ItemPtr item = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!item) {
        QApplication::beep();
        return;
    }
    if (m_session.isOpen() && m_entryWindow && m_entryWindow->isVisible()) {
        // The window already shows it (a double-click: its first click opened it), or leaves
        // the entry it shows for it.
        if (m_session.entry() == item)
            present(m_entryWindow);
        else
            followSelection();
        return;
    }
    openSelected(item);
}

// Opens the entry unless it may not be edited or the user declines the warning about the VAT
// return. On false, the session has not been switched to it; followSelection then closes the
// window, as the entry shown before has already been left.
bool AddController::openSelected(const ItemPtr &item)
{
    if (!EntryRules::isEditable(*item)) {
        QApplication::beep();
        Alerts::current().run(EntryMessages::compensationTitle,
                              EntryMessages::compensationNotEditable, {UiText("OK")});
        return false;
    }
    const ThelistPtr period = selectedPeriod();
    const bool warned = period && period->boolValue(ThelistKey::taxBool);
    // Whatever is not the second button counts as declining, so dismissing the box does not open
    // the entry.
    if (warned &&
        Alerts::current().run("Achtung!",
                              "Die übergeordnete Abrechnung wurde als zur Voranmeldung "
                              "genutzt markiert. Bist du sicher, dass du dennoch diesen "
                              "Posten bearbeiten möchtest?",
                              {"Abbrechen", "Bearbeiten"}) != Alerts::SecondButton)
        return false;
    m_settings.setInteger(EntrySettings::selectedItemTabTag, 0);
    // Precedes showEntry, which asks the session whether the entry is new and whether its kind is
    // chosen.
    m_session.open(item);
    m_openPeriod = period;
    m_openYear = selectedYear();
    {
        const QScopedValueRollback guard(m_following, true);
        showEntry(item);
    }
    // Reads the sum field that showEntry has just filled; evaluated earlier, it would still see
    // the amount of the entry shown before.
    m_settings.setBool(EntrySettings::allowCashBook, !sumText().isEmpty());
    present(m_entryWindow);
    // After the VAT-return warning the help is not offered again.
    m_panes->entryOpened(false, !warned);
    return true;
}

// Brings the window in line with a selection the user changed: the entry shown is settled by
// leaveFor, then the selected one opens. When leaveFor declines, it has either put the old
// selection back or closed the window.
void AddController::followSelection()
{
    if (m_following || !m_session.isOpen() || !m_entryWindow || !m_entryWindow->isVisible())
        return;
    ListController *items = m_controllers.items();
    const ItemPtr left = m_session.entry();
    const auto selected = std::dynamic_pointer_cast<Item>(items->selectedObject());
    if (selected == left)
        return;
    {
        // Guards only the leaving, where refreshing and rearranging can move the selection. The
        // selected record was read before that and stays valid for the steps below.
        const QScopedValueRollback guard(m_following, true);
        if (!leaveFor(left))
            return;
    }
    if (!selected) {
        // The session closes before the window hides, so endOpenEntry, should hiding lead to it,
        // finds nothing to discard.
        m_session.close();
        m_entryWindow->hide();
        return;
    }
    if (!openSelected(selected)) {
        m_session.close();
        m_entryWindow->hide();
    }
}

// Settles the entry shown and returns true when the window may move on. An untouched new entry is
// cancelled, a changed one is stored, and an existing one is left after the date check. False
// means that nothing further is to be opened: the entry stays, or it was deleted and the window is
// gone.
bool AddController::leaveFor(const ItemPtr &left)
{
    ListController *items = m_controllers.items();
    // A date typed but not yet taken belongs to the entry left (the field shows it still).
    if (m_entryWindow->dateField()->isModified()) {
        const std::optional<QDate> typed = EntryDate::parse(m_entryWindow->dateField()->text());
        if (typed) {
            // Only the day is replaced and the time is kept: an entry of 3 March 14:30 with 5
            // March typed becomes 5 March 14:30. An entry without a valid date takes the current
            // time.
            QDateTime date = left->value(ItemKey::date).toDateTime().toLocalTime();
            if (!date.isValid())
                date = QDateTime::currentDateTime();
            date.setDate(*typed);
            left->setValue(ItemKey::date, Value::date(date));
        }
        // Cleared even when the text could not be read as a date; such text is dropped and does
        // not count as a change later.
        m_entryWindow->dateField()->setModified(false);
    }
    // Looks in the period the entry was opened in, not the selected one, since the selection may
    // already have moved to a different period.
    const bool stillThere =
        m_openPeriod && m_openPeriod->items() && m_openPeriod->items()->contains(left);
    if (!stillThere) {
        // The open entry was deleted: nothing is left to show.
        m_session.close();
        m_entryWindow->hide();
        return false;
    }
    // The entry stays open and selected, in its year and period.
    const auto stay = [this] { selectOpenEntry(); };
    if (m_session.isNew()) {
        if (m_session.isUntouched(sumText())) {
            m_session.cancel();
        } else {
            postTitle();
            const QString broken = m_session.refusal(sumText(), rates());
            // An entry that breaks a rule skips the date question and goes straight to store,
            // whose result decides what is reported.
            if (broken.isEmpty() && !confirmDate(false)) {
                stay();
                showDateField();
                return false;
            }
            const Result<void> stored = m_session.store(sumText(), rates());
            if (!stored.ok()) {
                // The selection is put back before the message appears, so the lists behind it
                // show the entry the message is about.
                stay();
                refuse(stored.error);
                return false;
            }
        }
    } else {
        // An entry that already lay outside its period is left without a question.
        if (!confirmDate(true)) {
            stay();
            showDateField();
            return false;
        }
        m_session.leave(sumText(), rates());
    }
    items->refresh(left);
    items->rearrangeObjects();
    return true;
}

// Ends the session without storing and closes the windows that belong to it. Used when the entry
// window is closed and before the open entry's year or period is deleted.
void AddController::endOpenEntry()
{
    if (!m_session.isOpen())
        return;
    const QScopedValueRollback guard(m_following, true);
    // Fetched before discard, after which the session can no longer be relied on to name the
    // entry; the list still needs it for the refresh.
    const ItemPtr item = m_session.entry();
    m_session.discard();
    m_controllers.items()->refresh(item);
    m_controllers.items()->rearrangeObjects();
    if (m_calculator)
        m_calculator->hide();
    // Tested because the call may come from the window closing itself, when there is nothing left
    // to hide.
    if (m_entryWindow && m_entryWindow->isVisible())
        m_entryWindow->hide();
}

// Needs an open session, as the entry is used unchecked. With an empty title the notification
// still goes out, but without a title in it.
void AddController::postTitle()
{
    // The title reaches the suggestions even when the entry is then refused.
    const QString title = m_session.entry()->text(ItemKey::title);
    QVariantMap userInfo;
    if (!title.isEmpty())
        userInfo.insert(ItemKey::title, title);
    NotificationCenter::defaultCenter().post(ADDNEWTITLENF, this, userInfo);
}

// True means that the entry may keep its date: either there is nothing to ask or the user chose
// the second button. Dismissing the box counts as wanting to change the date. With onlyChangedDate
// set, the question is limited to dates altered since the entry was opened.
bool AddController::confirmDate(bool onlyChangedDate)
{
    const QString question = m_session.dateQuestion(
        PeriodSpan::of(m_openPeriod.get(), m_openYear.get()), onlyChangedDate);
    if (question.isEmpty())
        return true;
    if (m_entryWindow) {
        // The entry the question is about in front.
        m_entryWindow->raise();
        m_entryWindow->activateWindow();
    }
    // "Datum ändern" is the default: Return does not store a date the user did not mean.
    return Alerts::current().run("Achtung!", UiText::verbatim(question),
                                 {"Datum ändern", "Sichern"}) == Alerts::SecondButton;
}

void AddController::showDateField()
{
    if (!m_entryWindow)
        return;
    m_entryWindow->raise();
    m_entryWindow->activateWindow();
    m_entryWindow->dateField()->setFocus(Qt::OtherFocusReason);
    // With the whole date selected, the next keystroke replaces it.
    m_entryWindow->dateField()->selectAll();
}

void AddController::closeItemSheet()
{
    // The result can be ignored: when storing fails, storeOpenEntry has already told the user or
    // put the focus on the date, and the window stays open.
    storeOpenEntry();
}

// Stores the open entry after the date, the rules and the date question have passed, in that
// order. It returns true as well when nothing is open, so a caller can read the result as leave to
// go on.
bool AddController::storeOpenEntry(bool keepOpen)
{
    if (!m_session.isOpen() || !m_entryWindow)
        return true;
    const ItemPtr item = m_session.entry();
    if (!m_entryWindow->takeTypedDate())
        return false;
    if (!VatCalculation::isCompensation(*item))
        postTitle();
    // An entry the rules refuse is not asked about its date first.
    if (const QString broken = m_session.refusal(sumText(), rates()); !broken.isEmpty()) {
        refuse(broken);
        return false;
    }
    if (!confirmDate(false)) {
        showDateField();
        return false;
    }
    const Result<void> stored = m_session.store(sumText(), rates());
    if (!stored.ok()) {
        refuse(stored.error);
        return false;
    }
    // Refresh announces the changed row, and rearranging then moves it to the place its new values
    // give it.
    m_controllers.items()->refresh(item);
    m_controllers.items()->rearrangeObjects();
    if (keepOpen) {
        // The window stays on the entry just stored, which it edits from now on.
        const QScopedValueRollback guard(m_following, true);
        // Opened again after being stored, which turns a former new entry into an existing one;
        // showEntry then swaps cancel and new for previous and next.
        m_session.open(item);
        showEntry(item);
        return true;
    }
    m_entryWindow->hide();
    return true;
}

bool AddController::storeOpenNewEntry()
{
    // Answers true for existing entries and for a hidden window: only a new entry on screen has to
    // be stored here.
    if (!m_session.isOpen() || !m_session.isNew() || !m_entryWindow || !m_entryWindow->isVisible())
        return true;
    return storeOpenEntry();
}

// The text is the label of the button that keeps the entry open, so the same question can serve a
// quit and a delete.
bool AddController::mayQuit(const UiText &stay)
{
    return settleChanges(stay);
}

bool AddController::settleChanges(const UiText &keepOpen)
{
    if (!m_session.isOpen() || !m_entryWindow || !m_entryWindow->isVisible())
        return true;
    // The text in the date field is tested separately, because a date typed but not yet taken over
    // is not part of the entry.
    if (!m_entryWindow->dateField()->isModified() && !m_session.hasChanges(sumText()))
        return true;
    // The entry the question is about in front of the others.
    m_entryWindow->raise();
    m_entryWindow->activateWindow();
    bool leave = false;
    switch (Alerts::current().run("Achtung!",
                                  "Der geöffnete Posten hat Änderungen, die noch nicht "
                                  "gesichert sind.",
                                  {"Sichern", "Verwerfen", keepOpen})) {
    case Alerts::FirstButton:
        // Storing can still fail on a rule or the date question; the caller is then told to stay,
        // just as if the user had chosen to.
        leave = storeOpenEntry();
        break;
    case Alerts::SecondButton:
        // The caller's own step drops them (the quit, as the close button does; a delete).
        leave = true;
        break;
    // Covers the third button and a dismissed box; leave remains false and the caller stops.
    default:
        break;
    }
    if (!leave && m_entryWindow->isVisible()) {
        // The box went back to the window it was opened over (the main window, when its close
        // button started the quit): the next keystroke belongs to the entry.
        m_entryWindow->raise();
        m_entryWindow->activateWindow();
    }
    return leave;
}

// Tells whether deleting this period or year would take the open entry with it. A record counts
// when it is the one the entry was opened in or when its lists contain the entry; a record of
// another type does not.
bool AddController::holdsOpenEntry(const RecordPtr &record) const
{
    const ItemPtr entry = m_session.entry();
    if (!entry || !record)
        return false;
    const auto holds = [&entry](const Thelist &period) {
        return period.items() && period.items()->contains(entry);
    };
    if (const auto period = std::dynamic_pointer_cast<Thelist>(record))
        return record == m_openPeriod || holds(*period);
    if (const auto year = std::dynamic_pointer_cast<Year>(record)) {
        if (record == m_openYear)
            return true;
        const RecordList<Thelist> &periods = year->thelists();
        // A year without a list of periods holds nothing, and null periods within the list are
        // skipped.
        return periods &&
               std::any_of(periods->begin(), periods->end(), [&](const ThelistPtr &period) {
                   return period && (period == m_openPeriod || holds(*period));
               });
    }
    return false;
}

// Shared by deleting a year and deleting a period. It first settles an open entry that lies in the
// doomed record, then deletes, and finally puts the selection back on an open entry that is not
// affected.
void AddController::deleteHolder(bool year)
{
    ListController &controller = year ? *m_controllers.years() : *m_controllers.lists();
    const RecordPtr doomed = controller.selectedObject();
    const bool windowOpen = m_session.isOpen() && m_entryWindow && m_entryWindow->isVisible();
    if (windowOpen && doomed && holdsOpenEntry(doomed)) {
        // The open entry goes with it: the window ends first, its changes asked about as a
        // quit asks; "Abbrechen" keeps it open and deletes nothing.
        if (!settleChanges(UiText("Abbrechen")))
            return;
        endOpenEntry();
    }
    // Evaluated anew, because endOpenEntry above may just have closed the window that was open at
    // the start.
    const bool keepWindow = m_session.isOpen() && m_entryWindow && m_entryWindow->isVisible();
    YearsAndPeriods::Outcome outcome;
    {
        // Anything else deleted leaves the window on its entry, in its year and period.
        const QScopedValueRollback guard(m_following, m_following || keepWindow);
        outcome = year ? m_yearsAndPeriods.deleteYear() : m_yearsAndPeriods.deleteList();
        if (keepWindow)
            selectOpenEntry();
    }
    // Only an empty selection beeps; other outcomes, including a deletion that did not take place,
    // end quietly.
    if (outcome == YearsAndPeriods::Outcome::NothingSelected)
        QApplication::beep();
}

void AddController::selectOpenEntry()
{
    const ItemPtr entry = m_session.entry();
    if (!entry)
        return;
    // Outermost first: selecting a year or period can replace the lists below it, which would undo
    // a selection made there earlier.
    if (m_openYear)
        m_controllers.years()->setSelectedObjects({m_openYear});
    if (m_openPeriod)
        m_controllers.lists()->setSelectedObjects({m_openPeriod});
    m_controllers.items()->setSelectedObjects({entry});
}

void AddController::noteAttachmentCopy(const RecordPtr &entry, const QString &storedPath)
{
    m_session.noteAttachmentCopy(entry, storedPath);
}

// Drops the entry without a question. The guard keeps selection changes caused by the cancelling
// from being taken for the user's choice.
void AddController::cancelItemSheet()
{
    const QScopedValueRollback guard(m_following, true);
    m_session.cancel();
    if (m_entryWindow)
        m_entryWindow->hide();
}

// Copies the open entry when the window is up, and otherwise the selected one. In the first case
// the window, its session and the selection stay with the original.
void AddController::duplicateItem()
{
    if (m_session.isOpen() && m_entryWindow && m_entryWindow->isVisible()) {
        // The window owns its entry: it is stored first exactly as "Sichern" stores it (a
        // refusal or "Datum ändern" copies nothing), the copy is made of what was stored, and
        // the window stays on the original.
        const ItemPtr item = m_session.entry();
        const ThelistPtr period = m_openPeriod;
        if (!storeOpenEntry(true))
            return;
        const ItemPtr copy = EntryRules::duplicateEntry(item);
        if (!copy)
            return;
        const QScopedValueRollback guard(m_following, true);
        clearEntriesFilter();
        // addObject adds to the period that is selected. When the entry was opened in a different
        // one, the copy is appended to that period's own list instead, and the change is announced
        // by hand because no controller was involved.
        if (period && period != selectedPeriod() && period->items()) {
            period->items()->append(copy);
            RecordEvents::listChanged(period->items());
        } else {
            m_controllers.items()->addObject(copy);
        }
        selectOpenEntry();
        // Chosen from the main window's menu: the keyboard goes back to the entry still open.
        WindowGeometry::takeKeyboard(m_entryWindow, m_entryWindow->focusWidget());
        return;
    }
    const ItemPtr item = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    const ItemPtr copy = EntryRules::duplicateEntry(item);
    // A missing copy is treated as a missing selection, which is what the message tells the user.
    if (!copy) {
        Alerts::current().run(EntryMessages::errorTitle, EntryMessages::noEntrySelected,
                              {UiText("OK")});
        return;
    }
    clearEntriesFilter();
    m_controllers.items()->addObject(copy);
}

void AddController::deleteItem()
{
    // No guard is held here: when the deleted entry is the one in the window, the selection change
    // reaches followSelection, and leaveFor finds the entry gone from its period and closes the
    // window.
    if (!EntryRules::removeSelected(*m_controllers.items(), selectedPeriod().get()))
        QApplication::beep();
}

// Leaves the open entry and shows its neighbour in the arranged list without closing the window.
// The list is refreshed but not rearranged, so the neighbour is looked for in the order the user
// sees.
void AddController::step(bool forward)
{
    if (!m_session.isOpen())
        return;
    const QScopedValueRollback guard(m_following, true);
    const ItemPtr left = m_session.entry();
    // A date still being typed belongs to the entry left, and is asked about with it.
    if (m_entryWindow && !m_entryWindow->takeTypedDate())
        return;
    // A new entry is asked about its date in any case, an existing one only when the date was
    // changed.
    if (!confirmDate(!m_session.isNew())) {
        showDateField();
        return;
    }
    // The amount has to be read here, while the sum field still belongs to the entry being left;
    // showEntry overwrites it below.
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

// Kind 1 is the expense and kind 2 the income, shown as "-" and "+". The choice is recorded first
// because the calculation depends on it.
void AddController::selectExpense()
{
    if (!m_session.isOpen())
        return;
    m_session.chooseKind(1);
    calculateItem();
}

void AddController::selectIncome()
{
    if (!m_session.isOpen())
        return;
    m_session.chooseKind(2);
    calculateItem();
}

void AddController::switchChanged()
{
    if (!m_session.isOpen())
        return;
    // The switch has already changed when this runs, so its new position gives the kind: on is 2,
    // off is 1.
    m_session.chooseKind(m_entryWindow->kindSwitch()->isOn() ? 2 : 1);
    calculateItem();
}

void AddController::setTaxAutomatically()
{
    if (!m_session.isOpen())
        return;
    // The tag is set before the calculation so that the amounts follow from it. The position of
    // the check box is not consulted here.
    if (m_settings.boolForKey(EntrySettings::setTaxAutomatically))
        m_session.entry()->setValue(ItemKey::taxTag, Value::fromInt(1));
    calculateItem();
    m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
}

void AddController::changeTaxTag(int tag)
{
    // When the session declines the tag, the window is already showing the user's choice, so it is
    // set back to the tag the entry still holds.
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

// Opens the calculator under its button, building it on first use. The net field starts empty each
// time, while the sign label keeps its last text unless the kind is 1 or 2.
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
    // The popup's top left corner goes to the button's bottom left one, in screen coordinates.
    m_calculator->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    m_calculator->show();
}

void AddController::splitAction()
{
    if (!m_session.isOpen() || !m_calculator)
        return;
    float gross = 0;
    // Mode 0 takes a share of the amount already in the sum field; the other mode works out the
    // gross amount from the typed net amount and the entry's tax data.
    if (m_settings.integerForKey(AmountSplit::modeKey) == 0) {
        const std::optional<float> amount = VatCalculation::parseSum(sumText());
        const std::optional<float> percent =
            AmountSplit::sharePercent(m_settings.integerForKey(AmountSplit::shareChoiceKey),
                                      m_settings.valueForKey(AmountSplit::customShareKey));
        // Both the amount and the percentage must be readable; otherwise the popup stays open and
        // nothing is changed.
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
        // Both rate problems beep and also explain themselves, whereas a text that is no number
        // only beeps.
        case AmountSplit::Refusal::PointlessRate:
            QApplication::beep();
            refuse(result.refusal == AmountSplit::Refusal::MissingRate
                       ? EntryMessages::missingRate
                       : EntryMessages::pointlessRate);
            return;
        }
        gross = result.value;
    }
    // The field has to be written as well as the entry, since calculateItem reads the amount from
    // the field and would otherwise work with the old one.
    m_entryWindow->sumField()->setText(VatCalculation::sumText(Value::fromFloat(gross)));
    m_controllers.items()->setValue(m_session.entry(), ItemKey::amount, Value::fromFloat(gross));
    calculateItem();
    m_calculator->hide();
}

void AddController::setToday()
{
    if (!m_session.isOpen())
        return;
    // Sets the current date and time, not just the day.
    m_controllers.items()->setValue(m_session.entry(), ItemKey::date, Value::now());
    if (m_calculator)
        m_calculator->hide();
}

// Needs a non-null account and an open session. It writes the account's presets into the entry and
// then brings switch, sign, sum field and tax tag in line with them.
void AddController::applyAccount(const RecordPtr &account)
{
    const std::optional<bool> switchOn = AccountPresets::apply(*account, *m_session.entry());
    // No value means that the account prescribes neither expense nor income; the switch is then
    // left to showKind.
    if (switchOn)
        m_entryWindow->kindSwitch()->setOn(*switchOn);
    // Goes before showKind, which asks the session whether a kind is chosen when it decides on the
    // sign and the sum field.
    m_session.kindTaken();
    showKind();
    m_entryWindow->showTaxTag(m_session.entry()->integerValue(ItemKey::taxTag));
    m_controllers.items()->refresh(m_session.entry());
}

// Takes the title from the pop-up, so callers that choose an account in code must set the pop-up
// first. A title without an account changes nothing.
void AddController::validateAccountTitle()
{
    if (!m_session.isOpen())
        return;
    const QString title = m_entryWindow->accountPopUp()->currentText();
    if (const RecordPtr account =
            AccountPresets::findByTitle(m_controllers.accounts()->arrangedObjects(), title)) {
        applyAccount(account);
        // Set in code, the number does not count as typed, so leaving the field later does not
        // look it up a second time.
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
        // The modified flag stays set after a failed lookup, so the same wrong number is looked up
        // again when the field is next left.
        field->selectAll();
        return;
    }
    // Cleared before the focus moves on below, since losing focus can emit editingFinished again
    // and would repeat the lookup.
    field->setModified(false);
    applyAccount(account);
    const QSignalBlocker blocker(m_entryWindow->accountPopUp());
    m_entryWindow->accountPopUp()->setCurrentText(account->text(AccountKey::title));
    // Typing goes on with the receipt number.
    m_entryWindow->receiptField()->setFocus();
    m_entryWindow->receiptField()->selectAll();
}

// Requires an open session. The calculation comes first, then the window takes over the resulting
// state, and last the list shows the new amounts and sorts by them.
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
    else
        showKind();
}

// --- Accounts, categories and templates -----------------------------------------------------

void AddController::addTo(List list)
{
    // Whatever is neither groups nor accounts is taken to be the templates.
    ListController *controller = list == List::Groups     ? m_controllers.groups()
                                 : list == List::Accounts ? m_controllers.accounts()
                                                          : m_controllers.templates();
    const RecordPtr record = ListCommands::addRecord(*controller, list == List::Templates,
                                                     QDateTime::currentSecsSinceEpoch());
    if (!record) {
        QApplication::beep();
        return;
    }
    // Sent only after the record exists; a refused addition beeps and emits nothing.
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
    // Uses the entry selected in the list, not the one held by the session.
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
    // Fetched before the filter is removed, since rearranging the list can change what is
    // selected.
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
    // Removed ahead of the check below, so the list is unfiltered again even when no account is
    // taken over.
    accounts->setFilterPredicate(nullptr);
    if (!m_session.isOpen() || !account)
        return;
    m_controllers.items()->setValue(m_session.entry(), ItemKey::account,
                                    account->value(AccountKey::title));
    // The pop-up shows the entry's account before the lookup reads it.
    const QSignalBlocker blocker(m_entryWindow->accountPopUp());
    m_entryWindow->accountPopUp()->setCurrentText(account->text(AccountKey::title));
    // Reads the title back from the pop-up, applies the account's presets and fills in its number,
    // just as a choice made in the pop-up does.
    validateAccountTitle();
}

void AddController::selectTemplateSearchSheet()
{
    NotificationCenter::defaultCenter().post(CLOSEMULTIPOPOVERNF, nullptr);
    ListController *templates = m_controllers.templates();
    const auto templateItem = std::dynamic_pointer_cast<Item>(templates->selectedObject());
    if (!m_session.isOpen() || !templateItem) {
        // The filter is reset on this path too; otherwise the next search would start with a
        // shortened list.
        templates->setFilterPredicate(nullptr);
        return;
    }
    const ItemPtr entry = m_session.entry();
    const ThelistPtr period = selectedPeriod();
    const YearPtr year = selectedYear();
    ListCommands::applyTemplate(*entry, *templateItem, period.get(), year.get(),
                                QDateTime::currentSecsSinceEpoch());
    m_session.kindTaken();
    m_controllers.items()->refresh(entry);
    m_entryWindow->accountField()->setText(templateItem->text(ItemKey::accountNumber));
    // Must precede calculateItem, which takes the amount from this field and would otherwise
    // calculate with the sum shown before the template was applied.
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
    // Emptied at the very end, when the template is no longer needed; the group and account
    // choices leave their selection standing.
    templates->setSelectionIndexes({});
}

// Builds a search list on the matching controller and connects its choice to the method that takes
// it over. A list without a case here yields null.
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
    // The welcome sheet is asked for only when both settings are off; if either is on, the first
    // steps follow instead.
    if (!m_settings.boolForKey(QStringLiteral("prefsAlwaysShowWelcomeSheet")) &&
        !m_settings.boolForKey(QStringLiteral("isKolProAction"))) {
        if (m_window) {
            m_window->raise();
            m_window->activateWindow();
        }
        Q_EMIT welcomeSheetRequested();
    } else {
        // The timer is bound to this object, so the call is dropped if the controller is destroyed
        // within the 350 milliseconds.
        QTimer::singleShot(350, this, &AddController::clickStepsButton);
    }
    m_settings.setBool(QStringLiteral("allowWindow"), true);
}

void AddController::clickStepsButton()
{
    if (!m_settings.boolForKey(QStringLiteral("prefsAlwaysShowFirstStpesMenu")))
        Q_EMIT firstStepsMenuRequested();
}

// Only remembers the widgets. The overlay is what eventFilter tests, so the other two take effect
// only once an overlay is set.
void AddController::setOverlay(RMBlurredView *overlay, QWidget *firstResponder, QWidget *itemsTable)
{
    m_overlay = overlay;
    m_overlayResponder = firstResponder;
    m_itemsTable = itemsTable;
}

void AddController::fadeNewViewIn()
{
    if (m_overlay) {
        // The filters are reset before the overlay appears, and raising it last puts it above its
        // sibling widgets.
        m_overlay->resetFilters();
        m_overlay->show();
        m_overlay->raise();
    }
    if (m_overlayResponder)
        m_overlayResponder->setFocus();
    // The main window keeps its size while the overlay is shown; it holds itself to that rule.
    // Its flags stay untouched: changing them remaps the window, and the window manager puts it
    // back somewhere else.
    m_settings.setBool(QStringLiteral("isResizeAllowed"), false);
}

// Reverses fadeNewViewIn when the entry window hides: the overlay goes, resizing is allowed again
// and the keyboard returns to the table of entries.
void AddController::fadeNewViewOut()
{
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->resetFilters();
    }
    m_settings.setBool(QStringLiteral("isResizeAllowed"), true);
    if (m_itemsTable)
        m_itemsTable->setFocus();
}

void AddController::setExportController(ExportController *controller)
{
    // May be left unset: the three journal export methods below do nothing without it.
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
