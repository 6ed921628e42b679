/*
 * Runs the window that lists depreciable assets and the sheet that turns the selected journal
 * entry into such an asset; the arithmetic and the records come from the AllowanceLedger
 * functions. Opening the sheet fixes the entry and period it works on, each choice in its popups
 * recalculates the shared calculation, and confirming writes the asset and, if wanted, a delayed
 * compensation entry. The entry and period are held only while the sheet is in use, and the
 * calculation and add steps do nothing without the entry. From the list, an asset can be booked as
 * a new journal entry, deleted, printed or exported.
 */
#include "ledgers/allowancecontroller.h"

#include "app/controllertree.h"
#include "controls/windowgeometry.h"
#include "entries/addcontroller.h"
#include "entries/vatcalculation.h"
#include "ledgers/ledgerpdfwindow.h"
#include "ledgers/ledgertext.h"
#include "ledgers/ledgerwidgets.h"
#include "model/recordkeys.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

namespace A = AllowanceLedger;
namespace K = AllowanceKey;

using LedgerWidgets::addButton;
using LedgerWidgets::amountColumn;
using LedgerWidgets::mediumDateColumn;

} // namespace

AllowanceController::AllowanceController(ControllerTree &controllers, Settings &settings,
                                         AddController &entries, QWidget *mainWindow)
    : QObject(mainWindow)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_entries(entries)
    , m_mainWindow(mainWindow)
    , m_openAction(new QAction(tr("Abschreibungen"), this))
{
    m_openAction->setObjectName(QStringLiteral("allowanceButton"));
    // The action and the columns are set up here, while the window itself waits for the first call
    // of window().
    connect(m_openAction, &QAction::triggered, this, &AllowanceController::openAllowanceWindow);
    m_controllers.allowances()->setColumns({
        {K::dateCreated, tr("Datum"), Value::Kind::Date, mediumDateColumn},
        {K::titel, tr("Posten")},
        {K::duePeriod, tr("Dauer")},
        LedgerWidgets::rightAligned(
            {K::sumComplete, tr("Summe"), Value::Kind::Float, amountColumn}),
        LedgerWidgets::rightAligned(
            {K::sumPerYear, tr("pro Jahr"), Value::Kind::Float, amountColumn}),
        {K::creationYear, tr("Beginn")},
        {K::dueYear, tr("Ende")},
        {K::comment, tr("Kommentar")},
    });
}

AllowanceController::~AllowanceController() = default;

QWidget *AllowanceController::window()
{
    // Built once and then reused. The pointer is a QPointer, so if Qt destroys the window with its
    // parent it reads as null here and the next call builds a new one.
    if (m_window)
        return m_window;
    QTableView *table =
        LedgerWidgets::recordTable(QStringLiteral("allowances"), m_controllers.allowances());
    LedgerWidgets::alignColumns(table, {K::sumComplete, K::sumPerYear}, K::titel,
                                m_controllers.allowances());
    auto *buttons = new QHBoxLayout;
    QPushButton *add = addButton(buttons, tr("Ausgewählten Posten hinzufügen …"),
                                 "openAllowanceAddSheet", this,
                                 &AllowanceController::openAllowanceAddSheet);
    QPushButton *book = addButton(buttons, tr("Jahresabschreibung buchen"),
                                  "createNewItemFromAllowance", this,
                                  &AllowanceController::createNewItemFromAllowance);
    // A button that would do nothing is off: an entry of the journal, an asset of the list.
    LedgerWidgets::enableWhileSelected(add, m_controllers.items());
    LedgerWidgets::enableWhileSelected(book, m_controllers.allowances());
    addButton(buttons, tr("Löschen"), "deleteAllowanceItem", this,
              &AllowanceController::deleteAllowanceItem);
    buttons->addStretch();
    addButton(buttons, tr("Drucken …"), "printAllowances", this,
              &AllowanceController::printAllowances);
    addButton(buttons, tr("CSV Export …"), "exportAllowances", this,
              &AllowanceController::exportAllowances);
    m_window = LedgerWidgets::tableWindow(m_mainWindow, QStringLiteral("allowanceWindow"),
                                          tr("Abschreibungen und GWGs"), table, buttons);
    return m_window;
}

void AllowanceController::openAllowanceWindow()
{
    LedgerWidgets::present(window());
}

// Runs the checks that come before the sheet, in order: store an open new entry, make sure the
// compensation account exists, show the one-time note, and ask again for an entry that seems to be
// taken over already. Any refusal returns before openAddSheet, but what earlier steps stored or
// added stays.
void AllowanceController::openAllowanceAddSheet()
{
    // An open new entry is stored first, so the asset is made of its calculated amounts.
    if (!m_entries.storeOpenNewEntry())
        return;
    // Read only after the open entry was stored, because storing can change what the list has
    // selected. The cast gives null for an empty selection or another record type, and both end
    // here.
    const ItemPtr entry = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!entry)
        return;
    // The compensation account is looked for in every client's chart; the note is shown once.
    switch (A::ensureCompensationAccount(*m_controllers.accounts())) {
    case A::SetUp::NoAccounts:
        QApplication::beep();
        Alerts::current().run(A::Messages::error, A::Messages::noChart, {UiText("OK")});
        return;
    case A::SetUp::Added:
    case A::SetUp::Present:
        break;
    }
    if (!m_settings.boolForKey(A::Keys::setupDone)) {
        Alerts::current().run(A::Messages::important, A::Messages::note, {UiText("OK")},
                              AlertStyle::Informational);
        m_settings.setBool(A::Keys::setupDone, true);
    }
    // Four or more characters in this field bring up the question: an empty text or "abc" goes
    // straight to the sheet, "2015" asks first. Any answer but the second button leaves without
    // opening the sheet.
    if (entry->text(ItemKey::misc8).size() >= 4 &&
        Alerts::current().run(A::Messages::warning, A::Messages::takenOverBefore,
                              {UiText("Abbrechen"), UiText("Hinzufügen …")}) !=
            Alerts::SecondButton)
        return;
    openAddSheet();
}

// Reads the selection itself, so it depends on nothing passed from the checks before it. Entry,
// period and calculation are set before the widgets, since calculateVoid returns at once without
// an entry.
void AllowanceController::openAddSheet()
{
    const ItemPtr entry = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!entry)
        return;
    if (!A::acceptsEntry(*entry)) {
        QApplication::beep();
        Alerts::current().run(A::Messages::easy, A::Messages::income, {UiText("OK")});
        return;
    }
    m_sheetEntry = entry;
    // May be null when no period is selected; the sheet opens all the same.
    m_sheetPeriod = std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
    // Starts from an empty calculation because calculateVoid feeds the previous compensation
    // amount back in; without this the amount of the last sheet would reach the first calculation
    // of this one.
    m_calculation = A::Calculation();
    // The comment field and the checkbox are bound to these two settings, and addAllowanceItem
    // reads the settings, not the widgets. Resetting them keeps the last asset's comment from
    // being stored with this one.
    m_settings.setString(A::Keys::comment, QString());
    m_settings.setBool(A::Keys::compensation, true);
    buildAddSheet();
    m_lifePopup->setCurrentIndex(0);
    // findData gives -1 for a stored rule the popup doesn't offer. The popup then shows no choice
    // and chosenRule falls back to the stored value.
    const int rule = m_rulePopup->findData(int(m_settings.integerForKey(A::Keys::yearSplit)));
    m_rulePopup->setCurrentIndex(rule);
    // Needed explicitly: setting an index in code doesn't emit activated, so the popups'
    // connections don't run here.
    calculateVoid();
    m_addSheet->open();
    // Opened from the ledger window, not from its parent: it asks for the keyboard.
    WindowGeometry::takeKeyboard(m_addSheet, m_lifePopup);
}

void AllowanceController::buildAddSheet()
{
    // The sheet is kept between uses. Building it twice would add a second set of widgets and
    // connections, so openAddSheet resets the popups on every opening instead.
    if (m_addSheet)
        return;
    m_addSheet = new QDialog(m_mainWindow);
    m_addSheet->setObjectName(QStringLiteral("allowanceAddSheet"));
    m_addSheet->setWindowTitle(tr("Abschreibung hinzufügen"));
    m_addSheet->setWindowModality(Qt::WindowModal);
    LedgerWidgets::fitTitle(m_addSheet);
    m_values = new QLabel;
    m_values->setObjectName(QStringLiteral("calculation"));
    // The text contains the title of the calculation, which must appear as typed and not be read
    // as rich text.
    m_values->setTextFormat(Qt::PlainText);
    m_lifePopup = new QComboBox;
    m_lifePopup->setObjectName(QStringLiteral("timeFramePopover"));
    for (const auto &[years, title] : A::usefulLives())
        m_lifePopup->addItem(title, years);
    m_rulePopup = new QComboBox;
    m_rulePopup->setObjectName(QStringLiteral("yearSplitPopup"));
    for (const auto &[rule, title] : A::firstYearRules())
        m_rulePopup->addItem(title, rule);
    // Uses activated, which is emitted for the user's choices only, so preparing the popups in
    // openAddSheet doesn't calculate with half-set values.
    connect(m_lifePopup, &QComboBox::activated, this,
            &AllowanceController::doTheAllowanceCalculation);
    connect(m_rulePopup, &QComboBox::activated, this,
            &AllowanceController::doTheAllowanceCalculation);
    auto *comment = new QLineEdit;
    comment->setObjectName(QStringLiteral("allowanceCommentField"));
    Binder::bindSetting(comment, A::Keys::comment, Value::Kind::Text, &m_settings);
    auto *compensation = new QCheckBox(tr("Ausgleichsposten buchen"));
    compensation->setObjectName(QStringLiteral("allowanceCompensation"));
    Binder::bindSetting(compensation, A::Keys::compensation, Value::Kind::Bool, &m_settings);
    auto *form = new QFormLayout(m_addSheet);
    form->addRow(m_values);
    form->addRow(tr("Nutzungsdauer:"), m_lifePopup);
    form->addRow(tr("Erstes Jahr:"), m_rulePopup);
    form->addRow(tr("Kommentar:"), comment);
    form->addRow(QString(), compensation);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Hinzufügen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    // Goes to addAllowanceItem and not to the dialog's accept, so the sheet stays open when no
    // useful life has been chosen.
    connect(buttons, &QDialogButtonBox::accepted, this, &AllowanceController::addAllowanceItem);
    connect(buttons, &QDialogButtonBox::rejected, this,
            &AllowanceController::cancelAllowanceAddSheet);
    // Esc and the title bar's close cancel as "Abbrechen" does.
    connect(m_addSheet, &QDialog::rejected, this, [this] {
        m_sheetEntry.reset();
        m_sheetPeriod.reset();
    });
    form->addRow(buttons);
}

void AllowanceController::doTheAllowanceCalculation()
{
    calculateVoid();
}

void AllowanceController::calculateVoid()
{
    if (!m_sheetEntry)
        return;
    // The last argument is the amount from the previous run, read before the result replaces the
    // whole calculation.
    m_calculation = A::calculateVoid(*m_sheetEntry, chosenYears(), chosenRule(),
                                     m_calculation.compensationAmount);
    showCalculation();
}

// Gives 0 before the sheet is built or when the current item has no number; callers treat
// everything below 2 as not chosen.
qint64 AllowanceController::chosenYears() const
{
    return m_lifePopup ? m_lifePopup->currentData().toInt() : 0;
}

qint64 AllowanceController::chosenRule() const
{
    return m_rulePopup && m_rulePopup->currentIndex() >= 0
               ? m_rulePopup->currentData().toInt()
               : m_settings.integerForKey(A::Keys::yearSplit);
}

void AllowanceController::showCalculation()
{
    if (!m_values)
        return;
    const auto money = [](float value) { return LedgerText::amount(value, true); };
    // Until a useful life is chosen there is nothing to divide by: a dash, not "∞".
    const bool chosen = chosenYears() >= 2;
    const QString none = QStringLiteral("–");
    // The multi-argument arg fills all places in one pass, so a title that itself contains "%2" is
    // printed unchanged and doesn't take in the net amount.
    m_values->setText(tr("%1\nNetto: %2\nSteuern: %3\nPro Jahr: %4\nAusgleichsbetrag: %5\nEnde: %6")
                          .arg(m_calculation.title, money(m_calculation.netto),
                               money(m_calculation.tax),
                               chosen ? money(m_calculation.rate) : none,
                               chosen ? money(m_calculation.compensationAmount) : none,
                               chosen && m_calculation.endDate.isValid()
                                   ? LedgerText::mediumDate(Value::date(m_calculation.endDate))
                                   : none));
}

void AllowanceController::cancelAllowanceAddSheet()
{
    if (m_addSheet)
        m_addSheet->reject();
    m_sheetEntry.reset();
    m_sheetPeriod.reset();
}

void AllowanceController::addAllowanceItem()
{
    // The entry is released at the end, so a second confirmation of the same sheet adds nothing.
    if (!m_sheetEntry)
        return;
    if (chosenYears() < 2) {
        QApplication::beep();
        Alerts::current().run(A::Messages::error, A::Messages::noYears, {UiText("OK")});
        return;
    }
    // The choices become the defaults of the next sheet once they made an asset.
    m_settings.setInteger(A::Keys::years, chosenYears());
    m_settings.setInteger(A::Keys::yearSplit, chosenRule());
    // accept doesn't emit rejected, so the handler that drops the entry and period doesn't run and
    // both are still there for the steps below.
    if (m_addSheet)
        m_addSheet->accept();
    const QString duePeriod = m_lifePopup ? m_lifePopup->currentText() : QString();
    A::addAsset(*m_controllers.allowances(), *m_sheetEntry, m_calculation,
                m_settings.stringForKey(A::Keys::comment), duePeriod);
    m_controllers.items()->refresh(m_sheetEntry);
    if (m_settings.boolForKey(A::Keys::compensation)) {
        // Captured now: the delayed booking must not depend on what is selected then.
        const A::Compensation compensation{m_sheetPeriod, m_calculation.title,
                                           m_sheetEntry->value(ItemKey::date),
                                           m_calculation.compensationAmount};
        // With this controller as context, the booking is dropped if the controller is destroyed
        // before the delay ends. If the user selects another period within those 100 milliseconds,
        // the entry still goes by the period the sheet was opened for.
        QTimer::singleShot(compensationDelay, this,
                           [this, compensation] { createCompensationItem(compensation); });
    }
    m_sheetEntry.reset();
    m_sheetPeriod.reset();
}

void AllowanceController::createCompensationItem(const A::Compensation &compensation)
{
    ListController *items = m_controllers.items();
    // Remembered before the new entry arrives and put back after rearranging, so a booking that
    // comes in late doesn't move the user's selection.
    const QList<RecordPtr> selected = items->selectedObjects();
    A::createCompensationItem(compensation);
    items->rearrangeObjects();
    items->setSelectedObjects(selected);
}

// Books the selected asset into the selected period, and does nothing unless both are there. A
// missing year is accepted and passed on as an empty text.
void AllowanceController::createNewItemFromAllowance()
{
    const auto asset =
        std::dynamic_pointer_cast<Allowance>(m_controllers.allowances()->selectedObject());
    const auto period = std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
    if (!asset || !period)
        return;
    const auto year = std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
    const ItemPtr entry = A::createNewItemFromAllowance(
        *period, *asset, VatRates::fromSettings(m_settings),
        year ? year->text(YearKey::dateValue) : QString(),
        m_settings.integerForKey(A::Keys::yearSplit));
    m_controllers.items()->rearrangeObjects();
    // The new entry must be arranged and selected before editItem, which is given no entry of its
    // own.
    m_controllers.items()->setSelectedObjects({entry});
    m_entries.editItem();
}

void AllowanceController::deleteAllowanceItem()
{
    if (!m_controllers.allowances()->selectedObject())
        return;
    // Deletes only on the second button, so closing the question any other way keeps the asset.
    if (Alerts::current().run(A::Messages::warning, A::Messages::deleteAsset,
                              {UiText("Abbrechen"), UiText("Löschen")}) == Alerts::SecondButton)
        m_controllers.allowances()->remove();
}

void AllowanceController::printAllowances()
{
    const LedgerPrint::Report report =
        A::report(m_controllers.allowances()->arrangedObjects(), m_settings, QDate::currentDate());
    // One print window serves all reports: it is created on first use, with window() building the
    // ledger window if needed, and later calls only hand it a fresh report.
    if (!m_printWindow) {
        m_printWindow = new LedgerPdfWindow(tr("Abschreibungen und GWGs"), window());
        m_printWindow->setObjectName(QStringLiteral("allowancePrint"));
    }
    m_printWindow->showReport(report, QStringLiteral("Abschreibungen.pdf"));
}

void AllowanceController::exportAllowances()
{
    // Exports the same arranged list that printAllowances reports on, with the company setting as
    // part of the suggested name.
    LedgerText::exportCsv(A::csvText(m_controllers.allowances()->arrangedObjects()),
                          QStringLiteral("Abschreibungen und GWGs %1")
                              .arg(m_settings.stringForKey(QStringLiteral("prefsCompany"))));
}
