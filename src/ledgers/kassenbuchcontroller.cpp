/*
 * Connects the cash book window, its sheets and its print window to the shared list controllers
 * and the settings, while the CashBookLedger functions decide what is allowed and change the
 * records. Each sheet has a method that opens it, one that confirms and one that cancels. The
 * opening method builds the sheet on first use and refills fields each time; the confirming method
 * checks the input again and closes the sheet only when nothing stands against it. Most typed text
 * travels through settings keys that the fields are bound to. Take-overs work on a book and entry
 * remembered at opening, whereas the other commands use the selection at the moment they run.
 */
#include "ledgers/kassenbuchcontroller.h"

#include "controls/qxfloatcashtocolortransformer.h"

#include "app/controllertree.h"
#include "foundation/amountreader.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/ledgerpdfwindow.h"
#include "ledgers/ledgertext.h"
#include "ledgers/ledgerwidgets.h"
#include "model/cashbookitem.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "statement/amounttext.h"
#include "statement/reportsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

namespace K = CashBookItemKey;
namespace L = CashBookLedger;

// The table shows whole years; print and file keep their short dates.
QString dateColumn(const Value &value)
{
    return LedgerText::mediumDate(value);
}

// An exact zero becomes empty text, so a row with an income of 12.50 and an expense of 0 shows a
// figure in the income column only. The balance column uses another formatter.
QString sumColumn(const Value &value)
{
    const double sum = value.floatValue();
    return sum == 0 ? QString() : LedgerText::amount(sum, true);
}

using LedgerWidgets::addButton;

} // namespace

// The main window owns this controller as its QObject parent, and the controller owns both
// actions. The controller tree and the settings are kept as references, so they must outlive it.
KassenbuchController::KassenbuchController(ControllerTree &controllers, Settings &settings,
                                           QWidget *mainWindow)
    : QObject(mainWindow)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
    , m_openAction(new QAction(tr("Kassenbuch"), this))
    , m_takeOverAction(new QAction(tr("Posten ins Kassenbuch übernehmen …"), this))
{
    m_openAction->setObjectName(QStringLiteral("kassenBuchButton"));
    m_takeOverAction->setObjectName(QStringLiteral("addCashBookItem"));
    connect(m_openAction, &QAction::triggered, this, &KassenbuchController::openKassenbuch);
    connect(m_takeOverAction, &QAction::triggered, this,
            &KassenbuchController::openAddCashBookItem);
    // Done here and not in window(), because the take-over action can add entries to this list
    // before the cash book window has ever been built.
    L::prepare(*m_controllers.cashBookItems());
    m_controllers.cashBooks()->setColumns({{CashbookKey::title, tr("Kassenbuch")}});
    QList<ListController::Column> columns{
        {K::nummer, tr("Nr.")},
        {K::date, tr("Datum"), Value::Kind::Date, dateColumn},
        {K::vorfall, tr("Geschäftsvorfall")},
        {K::beleg, tr("Beleg")},
        {K::konto, tr("Konto")},
        {K::sumEinnahme, tr("Einnahme"), Value::Kind::Float, sumColumn},
        {K::sumAusgabe, tr("Ausgabe"), Value::Kind::Float, sumColumn},
        {K::kassenbestand, tr("Kasse"), Value::Kind::Float, LedgerWidgets::amountColumn},
    };
    // A whole row takes the colour of its money: green in, red out.
    for (ListController::Column &column : columns)
        column.color = [](const Record &record) {
            // The colour is worked out from the whole record and not from the column's own value,
            // which is why every column gets the same function and a row comes out in one colour.
            return QXFloatCashToColorTransformer::transformedValue(&record.properties());
        };
    m_controllers.cashBookItems()->setColumns(columns);
}

KassenbuchController::~KassenbuchController() = default;

// Builds the window on the first call and returns the same one afterwards. m_window is a QPointer,
// so it turns null if the main window destroys the dialog, and the next call builds a new one. The
// deposit, new book and print windows use this as their parent, so opening one of them may create
// the cash book window too.
QWidget *KassenbuchController::window()
{
    if (m_window)
        return m_window;
    auto *window = new QDialog(m_mainWindow);
    window->setObjectName(QStringLiteral("kassenbuchWindow"));
    window->setWindowTitle(tr("Kassenbuch"));
    window->resize(900, 520);
    auto *books = new QListView;
    books->setObjectName(QStringLiteral("cashBooks"));
    books->setMaximumWidth(200);
    Binder::attachView(books, m_controllers.cashBooks());
    QTableView *entries =
        LedgerWidgets::recordTable(QStringLiteral("cashBookItems"), m_controllers.cashBookItems());
    LedgerWidgets::alignColumns(entries, {K::sumEinnahme, K::sumAusgabe, K::kassenbestand},
                                K::vorfall, m_controllers.cashBookItems());
    auto *lists = new QHBoxLayout;
    lists->addWidget(books);
    // The stretch of 1 gives the entry table the extra width when the window grows; the book list
    // stops at its maximum of 200.
    lists->addWidget(entries, 1);
    auto *buttons = new QHBoxLayout;
    addButton(buttons, tr("Neues Kassenbuch …"), "addCashBook", this,
              &KassenbuchController::addCashBook);
    addButton(buttons, tr("Kassenbuch löschen"), "deleteCashBook", this,
              &KassenbuchController::deleteCashBook);
    buttons->addSpacing(12);
    // Takes over the entry selected in the journal: off while there is none.
    LedgerWidgets::enableWhileSelected(addButton(buttons, tr("Posten übernehmen …"),
                                                 "openAddCashBookItem", this,
                                                 &KassenbuchController::openAddCashBookItem),
                                       m_controllers.items());
    addButton(buttons, tr("Bareinzahlung …"), "openBareinzahlung", this,
              &KassenbuchController::openBareinzahlung);
    addButton(buttons, tr("Eintrag löschen"), "deleteCashBookItem", this,
              &KassenbuchController::deleteCashBookItem);
    buttons->addStretch();
    addButton(buttons, tr("Drucken …"), "printKassenbuch", this,
              &KassenbuchController::printKassenbuch);
    addButton(buttons, tr("CSV Export …"), "exportKassenbuch", this,
              &KassenbuchController::exportKassenbuch);
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    m_window = window;
    return window;
}

// The sheet belongs to the given parent and blocks input to that parent while it is open. The
// callers keep it in a QPointer and reuse it, so it is not deleted on closing.
QDialog *KassenbuchController::makeSheet(QWidget *parent, const QString &title)
{
    auto *sheet = new QDialog(parent);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    LedgerWidgets::fitTitle(sheet);
    return sheet;
}

// Null when nothing is selected or the selected object is no Cashbook, so callers have to test the
// result before using it.
CashbookPtr KassenbuchController::selectedBook() const
{
    return std::dynamic_pointer_cast<Cashbook>(m_controllers.cashBooks()->selectedObject());
}

void KassenbuchController::openKassenbuch()
{
    LedgerWidgets::present(window());
}

// First half of the take-over: it makes sure that a book exists, runs the hook and asks about
// entries already marked. checkPossibillity then does the ledger's own check and opens the sheet.
void KassenbuchController::openAddCashBookItem()
{
    // This only tests that there is a book at all. Whether one is selected is found out in
    // checkPossibillity, which returns without a message if none is.
    if (m_controllers.cashBooks()->count() == 0) {
        Alerts::current().run(L::Messages::noBook, L::Messages::noBookForTakeOver, {UiText("OK")});
        return;
    }
    // The hook is optional, and calling an empty std::function would throw, so it is tested first.
    // It must run before the selection is read below, because it may store an open new entry.
    if (m_beforeTakeOver && !m_beforeTakeOver())
        return;
    const ItemPtr entry = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!entry)
        return;
    // An entry whose misc9 field is marked can still be taken over again, but only if the second
    // button is chosen; every other answer ends here.
    if (LedgerText::isMarked(entry->text(ItemKey::misc9)) &&
        Alerts::current().run(L::Messages::warning, L::Messages::takenOverBefore,
                              {UiText("Abbrechen"), UiText("Übernehmen …")}) !=
            Alerts::SecondButton)
        return;
    checkPossibillity();
}

// Reads the selection afresh, refuses what the ledger does not allow and then opens the sheet for
// this pair. The widgets are built once; their contents are replaced on each opening.
void KassenbuchController::checkPossibillity()
{
    const CashbookPtr book = selectedBook();
    const ItemPtr entry = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!book || !entry)
        return;
    // The ledger answers with the reason as text, and an empty text means that the take-over is
    // allowed.
    if (const QString refusal = L::takeOverRefusal(*book, *entry); !refusal.isEmpty()) {
        Alerts::current().run(L::Messages::error, UiText::verbatim(refusal), {UiText("OK")});
        return;
    }
    // Confirming uses this remembered pair, so a selection that changes while the sheet is open
    // cannot redirect the entry to another book. The shared pointers also keep both records alive
    // until then.
    m_sheetBook = book;
    m_sheetEntry = entry;
    if (!m_takeOverSheet) {
        m_takeOverSheet = makeSheet(m_mainWindow, tr("Posten ins Kassenbuch übernehmen"));
        m_takeOverSheet->setObjectName(QStringLiteral("cashBookItemPanel"));
        auto *title = new QLineEdit;
        title->setObjectName(QStringLiteral("titleField"));
        Binder::bindSetting(title, L::Keys::itemTitle, Value::Kind::Text, &m_settings);
        auto *beleg = new QLineEdit;
        beleg->setObjectName(QStringLiteral("belegField"));
        Binder::bindSetting(beleg, L::Keys::itemBeleg, Value::Kind::Text, &m_settings);
        // Unlike the two fields above, this one is bound to no setting. It is kept as a member so
        // that addCashBookItem can read the text straight from it.
        m_kontoField = new QLineEdit;
        m_kontoField->setObjectName(QStringLiteral("kontoField"));
        auto *form = new QFormLayout(m_takeOverSheet);
        form->addRow(tr("Geschäftsvorfall:"), title);
        form->addRow(tr("Beleg:"), beleg);
        form->addRow(tr("Konto:"), m_kontoField);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(tr("Übernehmen"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
        // Connected to our own slot and not to the dialog's accept(), so that OK does not close
        // the sheet by itself. It stays open until addCashBookItem has succeeded.
        connect(buttons, &QDialogButtonBox::accepted, this, &KassenbuchController::addCashBookItem);
        connect(buttons, &QDialogButtonBox::rejected, this, &KassenbuchController::cancelItemSheet);
        form->addRow(buttons);
    }
    // Runs on every opening, outside the block that builds the sheet, so that the texts of the
    // entry before are replaced. Title and receipt go through their settings, the account directly
    // into its field.
    m_settings.setString(L::Keys::itemTitle, entry->text(ItemKey::title));
    m_settings.setString(L::Keys::itemBeleg, entry->text(ItemKey::misc1));
    m_kontoField->setText(entry->text(ItemKey::account));
    // open() returns at once without waiting for an answer; the rest happens in addCashBookItem or
    // cancelItemSheet.
    m_takeOverSheet->open();
}

void KassenbuchController::addCashBookItem()
{
    // The pair is cleared after a take-over and after cancelling, so a further call without a
    // newly opened sheet does nothing.
    if (!m_sheetBook || !m_sheetEntry)
        return;
    // The book may have paid out meanwhile: the sheet checks again what it was opened for, and
    // stays open as typed when the book can no longer take it.
    if (const QString refusal = L::takeOverRefusal(*m_sheetBook, *m_sheetEntry);
        !refusal.isEmpty()) {
        Alerts::current().run(L::Messages::error, UiText::verbatim(refusal), {UiText("OK")});
        return;
    }
    // When the ledger reports failure, the sheet stays open and the pair is kept, so that the same
    // take-over can be confirmed again.
    if (!L::takeOver(*m_controllers.cashBookItems(), *m_sheetBook, *m_sheetEntry,
                     m_settings.stringForKey(L::Keys::itemTitle),
                     m_settings.stringForKey(L::Keys::itemBeleg),
                     m_kontoField ? m_kontoField->text() : QString()))
        return;
    if (m_takeOverSheet)
        m_takeOverSheet->accept();
    // Both lists are told about their changed record while the pointers still hold it; the reset
    // has to come after this.
    m_controllers.items()->refresh(m_sheetEntry);
    m_controllers.cashBooks()->refresh(m_sheetBook);
    m_sheetBook.reset();
    m_sheetEntry.reset();
}

void KassenbuchController::cancelItemSheet()
{
    if (m_takeOverSheet)
        m_takeOverSheet->reject();
    m_sheetBook.reset();
    m_sheetEntry.reset();
}

// Prepares and opens the deposit sheet. No book is remembered here: the selected one only decides
// the suggested date, and addBareinzahlung reads the selection again.
void KassenbuchController::openBareinzahlung()
{
    if (m_controllers.cashBooks()->count() == 0) {
        Alerts::current().run(L::Messages::noBook, L::Messages::noBookForDeposit, {UiText("OK")});
        return;
    }
    // Empties the sum of the previous deposit before the field is bound or shown again. The title
    // setting is left alone, so an earlier title can be offered once more.
    m_settings.setString(L::Keys::depositSum, QString());
    if (!m_depositSheet) {
        // The parent is the cash book window, so the sheet blocks that window and the book
        // selection in it.
        m_depositSheet = makeSheet(window(), tr("Bareinzahlung"));
        m_depositSheet->setObjectName(QStringLiteral("cashItemWindow"));
        auto *title = new QLineEdit;
        title->setObjectName(QStringLiteral("depositTitle"));
        Binder::bindSetting(title, L::Keys::depositTitle, Value::Kind::Text, &m_settings);
        auto *sum = new QLineEdit;
        sum->setObjectName(QStringLiteral("depositSum"));
        Binder::bindSetting(sum, L::Keys::depositSum, Value::Kind::Text, &m_settings);
        m_depositDate = LedgerWidgets::dateField(QStringLiteral("depositDate"));
        auto *form = new QFormLayout(m_depositSheet);
        form->addRow(tr("Datum:"), m_depositDate);
        form->addRow(tr("Bezeichnung:"), title);
        form->addRow(tr("Summe:"), sum);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        m_depositOk = buttons->button(QDialogButtonBox::Ok);
        m_depositOk->setText(tr("Hinzufügen"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
        connect(buttons, &QDialogButtonBox::accepted, this, &KassenbuchController::addBareinzahlung);
        connect(buttons, &QDialogButtonBox::rejected, this,
                &KassenbuchController::cancelBareinzahlung);
        // A sum that is no German number or a day that is no date cannot be confirmed.
        const auto update = [this, sum] {
            // A number beyond the bound is refused on confirming, with the field named.
            const QString text = sum->text();
            // Both parts must hold: a sum that can be read or is merely too large, and a valid
            // date. With a good sum and a half-typed date the button is off.
            m_depositOk->setEnabled((LedgerText::typedSum(text).has_value() ||
                                     LedgerText::typedSumTooLarge(text)) &&
                                    LedgerWidgets::typedDate(m_depositDate).has_value());
        };
        // The button serves as context object, so Qt drops these connections when it is destroyed
        // and the handler never runs with a dead button.
        connect(sum, &QLineEdit::textChanged, m_depositOk, update);
        connect(m_depositDate, &QLineEdit::textChanged, m_depositOk, update);
        form->addRow(buttons);
    }
    // Today, in the year of the book the deposit goes into.
    const CashbookPtr book = selectedBook();
    LedgerWidgets::showDate(
        m_depositDate,
        L::dayInBookYear(book ? book->text(CashbookKey::title) : QString(), QDate::currentDate()));
    // Comes after the refilling above, whose text changes may have switched the button off. A
    // sheet with an empty sum therefore opens with the button on, and addBareinzahlung checks sum
    // and date again.
    m_depositOk->setEnabled(true);
    m_depositSheet->open();
    // With the whole date selected, typing replaces the suggestion at once.
    m_depositDate->setFocus();
    m_depositDate->selectAll();
}

// Checks from the outside in: size of the number, readable input, the ledger's rules, then the
// booking itself. Each failure returns before accept(), so the sheet stays open.
void KassenbuchController::addBareinzahlung()
{
    const CashbookPtr book = selectedBook();
    // Tested before the sum is parsed, so that a number beyond the bound ends in an alert naming
    // the field and not in the silent return further down.
    if (LedgerText::typedSumTooLarge(m_settings, L::Keys::depositSum)) {
        Alerts::current().run(L::Messages::error,
                              UiText::verbatim(AmountReader::tooLargeText(L::Messages::depositField)),
                              {UiText("OK")});
        return;
    }
    const std::optional<float> sum = LedgerText::typedSum(m_settings, L::Keys::depositSum);
    const std::optional<QDate> day =
        m_depositDate ? LedgerWidgets::typedDate(m_depositDate) : std::nullopt;
    // No alert here: the date and sum handler already switches the button off for unreadable
    // input, and without a selected book there is nothing to add to.
    if (!book || !sum || !day)
        return;
    // A refused deposit leaves the sheet as typed, to be corrected.
    if (const QString refusal = L::depositRefusal(*book, *sum, *day); !refusal.isEmpty()) {
        Alerts::current().run(L::Messages::error, UiText::verbatim(refusal), {UiText("OK")});
        return;
    }
    if (!L::addDeposit(*m_controllers.cashBookItems(), *book,
                       m_settings.stringForKey(L::Keys::depositTitle), *sum, *day))
        return;
    m_controllers.cashBooks()->refresh(book);
    if (m_depositSheet)
        m_depositSheet->accept();
}

void KassenbuchController::cancelBareinzahlung()
{
    if (m_depositSheet)
        m_depositSheet->reject();
}

// Only opens the sheet for a new book; the book itself is created in closeAddCashBook.
void KassenbuchController::addCashBook()
{
    // Clears the three carry-over settings on each opening, so that nothing from the book created
    // before slips into the next one.
    m_settings.setBool(L::Keys::carryOver, false);
    m_settings.setString(L::Keys::carryOverSum, QString());
    m_settings.setString(L::Keys::carryOverTitle, QString());
    if (!m_newBookSheet) {
        m_newBookSheet = makeSheet(window(), tr("Neues Kassenbuch"));
        m_newBookSheet->setObjectName(QStringLiteral("newCashBookPanel"));
        m_yearPopup = new QComboBox;
        m_yearPopup->setObjectName(QStringLiteral("cashBookYearPopup"));
        const int year = QDate::currentDate().year();
        // Offers seven years: in 2024 the list runs from 2019 to 2025. It is filled when the sheet
        // is built, so reopening the sheet keeps the year chosen last.
        for (int y = year - 5; y <= year + 1; ++y)
            m_yearPopup->addItem(QString::number(y));
        m_yearPopup->setCurrentText(QString::number(year));
        auto *carry = new QCheckBox(tr("Mit Übertrag beginnen"));
        carry->setObjectName(QStringLiteral("carryOver"));
        Binder::bindSetting(carry, L::Keys::carryOver, Value::Kind::Bool, &m_settings);
        auto *sum = new QLineEdit;
        sum->setObjectName(QStringLiteral("carryOverSum"));
        Binder::bindSetting(sum, L::Keys::carryOverSum, Value::Kind::Text, &m_settings);
        auto *title = new QLineEdit;
        title->setObjectName(QStringLiteral("carryOverTitle"));
        Binder::bindSetting(title, L::Keys::carryOverTitle, Value::Kind::Text, &m_settings);
        auto *form = new QFormLayout(m_newBookSheet);
        form->addRow(tr("Jahr:"), m_yearPopup);
        form->addRow(QString(), carry);
        form->addRow(tr("Übertrag:"), sum);
        form->addRow(tr("Bezeichnung:"), title);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        m_newBookOk = buttons->button(QDialogButtonBox::Ok);
        m_newBookOk->setText(tr("Anlegen"));
        buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
        connect(buttons, &QDialogButtonBox::accepted, this, &KassenbuchController::closeAddCashBook);
        connect(buttons, &QDialogButtonBox::rejected, this,
                &KassenbuchController::cancelAddCashBook);
        // A book cannot start below 0: a negative carry-over cannot be confirmed.
        connect(sum, &QLineEdit::textChanged, m_newBookOk, [this](const QString &text) {
            const std::optional<float> typed = LedgerText::typedSum(text);
            // A typed 0 is accepted and -5 is not. A number that is too large keeps the button on,
            // because closeAddCashBook explains that case in an alert.
            m_newBookOk->setEnabled((typed && *typed >= 0.0f) ||
                                    LedgerText::typedSumTooLarge(text));
        });
        form->addRow(buttons);
    }
    // On even though the sum is empty, since the sum matters only when the carry-over box is
    // ticked.
    m_newBookOk->setEnabled(true);
    m_newBookSheet->open();
}

void KassenbuchController::closeAddCashBook()
{
    // Empty means that the book starts without a carry-over, which is not the same as a carry-over
    // of 0. An unticked box leaves it empty whatever the sum field contains.
    std::optional<float> carryOver;
    if (m_settings.boolForKey(L::Keys::carryOver)) {
        if (LedgerText::typedSumTooLarge(m_settings, L::Keys::carryOverSum)) {
            Alerts::current().run(
                L::Messages::error,
                UiText::verbatim(AmountReader::tooLargeText(L::Messages::carryOverField)),
                {UiText("OK")});
            return;
        }
        carryOver = LedgerText::typedSum(m_settings, L::Keys::carryOverSum);
        // An unreadable or negative sum leaves the sheet open and creates no book.
        if (!carryOver || *carryOver < 0.0f)
            return;
    }
    // Every check that can stop the creation lies above this point, so the sheet may close before
    // the book is added.
    if (m_newBookSheet)
        m_newBookSheet->accept();
    L::addCashBook(*m_controllers.cashBooks(), *m_controllers.cashBookItems(),
                   m_yearPopup ? m_yearPopup->currentText() : QString(), carryOver,
                   m_settings.stringForKey(L::Keys::carryOverTitle));
}

void KassenbuchController::cancelAddCashBook()
{
    if (m_newBookSheet)
        m_newBookSheet->reject();
}

void KassenbuchController::deleteCashBook()
{
    if (!selectedBook())
        return;
    // remove() is called without naming the book and relies on the list's own selection, which is
    // why an empty selection is ruled out first.
    if (Alerts::current().run(L::Messages::warning, L::Messages::deleteBook,
                              {UiText("Abbrechen"), UiText("Löschen")}) == Alerts::SecondButton)
        m_controllers.cashBooks()->remove();
}

// Deletes the selected entry after a question. The ledger's check follows the question, so a
// confirmed deletion can still be refused, with the reason shown.
void KassenbuchController::deleteCashBookItem()
{
    const CashbookPtr book = selectedBook();
    const auto entry =
        std::dynamic_pointer_cast<CashBookItem>(m_controllers.cashBookItems()->selectedObject());
    if (!book || !entry)
        return;
    if (Alerts::current().run(L::Messages::warning, L::Messages::deleteEntry,
                              {UiText("Abbrechen"), UiText("Löschen")}) != Alerts::SecondButton)
        return;
    // Income that a later expense was paid from stays.
    if (const std::optional<L::Shortfall> shortfall = L::shortfallWithout(*book, *entry)) {
        Alerts::current().run(L::Messages::error, UiText::verbatim(L::deletionRefusal(*shortfall)),
                              {UiText("OK")});
        return;
    }
    // The book is refreshed only if the ledger reports that the entry was deleted.
    if (L::deleteEntry(*m_controllers.cashBookItems(), *book, entry))
        m_controllers.cashBooks()->refresh(book);
}

// Collects the footer, the currency and the entries, lets the ledger build the report and hands it
// to the print window.
void KassenbuchController::printKassenbuch()
{
    const CashbookPtr book = selectedBook();
    if (!book)
        return;
    const QString company = m_settings.stringForKey(L::Keys::company);
    // Must be stored before L::report runs below, since the report is built with these settings.
    m_settings.setString(L::Keys::printFooter,
                         L::printFooter(company, book->text(CashbookKey::title)));
    // Stays empty when printing the currency is switched off.
    const QString currency = m_settings.boolForKey(L::Keys::printCurrency)
                                 ? L::currencyText(AmountText::currencySign(
                                       m_settings.integerForKey(ReportSettings::currency)))
                                 : QString();
    // The book's own entries in the order of adding, whatever the table is sorted by.
    QList<RecordPtr> entries;
    // A book may have no item list at all; the report is then built from an empty list.
    if (book->items()) {
        entries.reserve(book->items()->size());
        for (const CashBookItemPtr &entry : *book->items())
            entries.append(entry);
    }
    const LedgerPrint::Report report =
        L::report(*book, entries, m_settings, QDate::currentDate(), currency);
    if (!m_printWindow) {
        m_printWindow = new LedgerPdfWindow(tr("Kassenbuch"), window());
        m_printWindow->setObjectName(QStringLiteral("kassenbuchPrint"));
    }
    // Starts a long job and returns; the print window appears when the job is done. The file name
    // is the same for every book.
    m_printWindow->showReport(report, QStringLiteral("Kassenbuch.pdf"));
}

// Exports the rows as the list controller has them arranged, unlike the print, which keeps the
// book's own order.
void KassenbuchController::exportKassenbuch()
{
    const CashbookPtr book = selectedBook();
    if (!book)
        return;
    const QString text = L::csvText(m_controllers.cashBookItems()->arrangedObjects());
    // A book titled 2024 gives the name Kassenbuch 2024.
    LedgerText::exportCsv(text, QStringLiteral("Kassenbuch %1").arg(book->text(CashbookKey::title)));
}
