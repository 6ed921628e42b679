/*
 * Shows the inventory as a table and lets the user add, delete, print and export its items. Two
 * sheets create items, one from the entry selected in the journal and one from nothing; makeSheet
 * builds both, each with its own SheetFields. A new item is put in the list before its sheet opens
 * and is edited there. confirmSheet lets it stay by releasing the reference to it, while a
 * rejection takes it out again through dropSheetItem. Until then the item is provisional, so
 * endSheets has to run before the program ends and setAsideUnstored before a save.
 */
#include "ledgers/inventorycontroller.h"

#include "controls/qxdatetoyeartransformer.h"

#include "app/controllertree.h"
#include "controls/windowgeometry.h"
#include "ledgers/ledgerpdfwindow.h"
#include "ledgers/ledgertext.h"
#include "ledgers/ledgerwidgets.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

namespace I = InventoryLedger;
namespace K = InventoryItemKey;

using LedgerWidgets::addButton;
using LedgerWidgets::amountColumn;
using LedgerWidgets::mediumDateColumn;

} // namespace

InventoryController::InventoryController(ControllerTree &controllers, Settings &settings,
                                         QWidget *mainWindow)
    : QObject(mainWindow)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
    , m_openAction(new QAction(tr("Inventar"), this))
{
    m_openAction->setObjectName(QStringLiteral("inventoryButton"));
    connect(m_openAction, &QAction::triggered, this, &InventoryController::showInventoryWindow);
    // How long the item has been owned, at the moment the row is drawn.
    ListController::Column age(K::date, tr("Alter"));
    age.text = [](const Record &record) {
        return QXDateToYearTransformer::transformedValue(record.value(K::date),
                                                         QDateTime::currentDateTime());
    };
    // The order here fixes the section numbers: window() sizes sections 0 to 5 by position and
    // gives the comment, section 6, no width. Moving a column means moving its width there too.
    m_controllers.inventorys()->setColumns({
        {K::date, tr("Datum"), Value::Kind::Date, mediumDateColumn},
        age,
        {K::title, tr("Gegenstand"), Value::Kind::Text, {}, true},
        {K::category, tr("Kategorie"), Value::Kind::Text, {}, true},
        LedgerWidgets::rightAligned({K::brutto, tr("Brutto"), Value::Kind::Float, amountColumn}),
        LedgerWidgets::rightAligned({K::netto, tr("Netto"), Value::Kind::Float, amountColumn}),
        {K::comment, tr("Kommentar"), Value::Kind::Text, {}, true},
    });
    // With this as the context object, the pending call is dropped if the controller is destroyed
    // before the delay is over.
    QTimer::singleShot(suggestionsDelay, this, &InventoryController::loadSuggestionsNF);
}

InventoryController::~InventoryController() = default;

void InventoryController::loadSuggestionsNF()
{
    // Reads the items listed at this moment; a category typed later comes in through learnCategory
    // when its sheet is confirmed.
    m_suggestions.gather(m_controllers.inventorys()->arrangedObjects());
}

QWidget *InventoryController::window()
{
    // m_window is a QPointer and turns null when the window is destroyed, so the next call builds
    // a new one; until then the same window is returned.
    if (m_window)
        return m_window;
    QTableView *table =
        LedgerWidgets::recordTable(QStringLiteral("inventorys"), m_controllers.inventorys());
    // Name and category of a thing are read whole on one line; date, age and amounts need
    // little; the comment takes the rest.
    table->setWordWrap(false);
    const QFontMetrics metrics(table->font());
    // Measured in the table's own font plus 24 pixels of room, so the columns follow the font
    // instead of having fixed widths.
    const auto widthFor = [&](const QString &sample) {
        return metrics.horizontalAdvance(sample) + 24;
    };
    QHeaderView *header = table->horizontalHeader();
    header->resizeSection(0, widthFor(QStringLiteral("00.00.00000")));
    header->resizeSection(1, widthFor(QStringLiteral("00 Jahre")));
    header->resizeSection(2, widthFor(QStringLiteral("Laserdrucker Büro Farbe")));
    header->resizeSection(3, widthFor(QStringLiteral("Büroausstattung")));
    header->resizeSection(4, widthFor(QStringLiteral("000.000,00")));
    header->resizeSection(5, widthFor(QStringLiteral("000.000,00")));
    auto *buttons = new QHBoxLayout;
    // Takes over the entry selected in the journal: off while there is none.
    LedgerWidgets::enableWhileSelected(addButton(buttons, tr("Ausgewählten Posten übernehmen …"),
                                                 "openItemAddWindow", this,
                                                 &InventoryController::openItemAddWindow),
                                       m_controllers.items());
    addButton(buttons, tr("Neuer Gegenstand …"), "openDirectAddWindow", this,
              &InventoryController::openDirectAddWindow);
    addButton(buttons, tr("Löschen"), "deleteItem", this, &InventoryController::deleteItem);
    buttons->addStretch();
    addButton(buttons, tr("Drucken …"), "printInventory", this,
              &InventoryController::printInventory);
    addButton(buttons, tr("CSV Export …"), "exportInventory", this,
              &InventoryController::exportInventory);
    m_window = LedgerWidgets::tableWindow(m_mainWindow, QStringLiteral("inventoryWindow"),
                                          tr("Inventar"), table, buttons);
    return m_window;
}

void InventoryController::showInventoryWindow()
{
    LedgerWidgets::present(window());
}

// Builds a sheet and stores in fields the controls that are read later. The lambdas below capture
// fields by reference and can run as long as the sheet exists, so the caller must pass a member
// such as m_itemFields and not a local. The bindings name the list controller rather than an item,
// which lets one sheet serve item after item.
QDialog *InventoryController::makeSheet(QWidget *parent, const QString &name, SheetFields &fields,
                                        bool taken)
{
    auto *sheet = new QDialog(parent);
    sheet->setObjectName(name);
    sheet->setWindowTitle(taken ? tr("Posten ins Inventar übernehmen") : tr("Neuer Gegenstand"));
    sheet->setWindowModality(Qt::WindowModal);
    LedgerWidgets::fitTitle(sheet);
    ListController *inventory = m_controllers.inventorys();
    auto *title = new QLineEdit;
    title->setObjectName(QStringLiteral("title"));
    Binder::bind(title, inventory, K::title, Value::Kind::Text);
    auto *category = new QComboBox;
    category->setObjectName(taken ? QStringLiteral("itemComboBox")
                                  : QStringLiteral("directComboBox"));
    category->setEditable(true);
    // Typed text does not enter the shared model by itself; a new category gets there through
    // learn, once its sheet is confirmed.
    category->setInsertPolicy(QComboBox::NoInsert);
    // Both sheets use this one model for the list and the completer, so a category learnt from one
    // is offered in the other without further work.
    category->setModel(m_suggestions.model());
    auto *completer = new QCompleter(m_suggestions.model(), category);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    category->setCompleter(completer);
    Binder::bind(category, inventory, K::category, Value::Kind::Text);
    fields.combo = category;
    auto *comment = new QLineEdit;
    comment->setObjectName(QStringLiteral("comment"));
    Binder::bind(comment, inventory, K::comment, Value::Kind::Text);
    // The day is read as the entry window reads it and goes to the item the sheet was opened
    // for; a text that is no date keeps OK off and the item's day as it was.
    QLineEdit *date = LedgerWidgets::dateField(QStringLiteral("date"));
    fields.date = date;
    auto *gross = new QLineEdit;
    gross->setObjectName(QStringLiteral("brutto"));
    Binder::bind(gross, inventory, K::brutto, Value::Kind::Float);
    fields.gross = gross;
    auto *net = new QLineEdit;
    net->setObjectName(QStringLiteral("netto"));
    Binder::bind(net, inventory, K::netto, Value::Kind::Float);
    fields.net = net;
    auto *form = new QFormLayout(sheet);
    form->addRow(tr("Gegenstand:"), title);
    form->addRow(tr("Kategorie:"), category);
    form->addRow(tr("Kommentar:"), comment);
    form->addRow(tr("Kaufdatum:"), date);
    form->addRow(tr("Brutto:"), gross);
    form->addRow(tr("Netto:"), net);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    fields.ok = buttons->button(QDialogButtonBox::Ok);
    // textEdited reports typing only, not text set by the program. That is why showSheetDate calls
    // updateOk itself after filling the fields.
    connect(date, &QLineEdit::textEdited, this, [this, &fields] {
        const std::optional<QDate> day = LedgerWidgets::typedDate(fields.date);
        if (day && fields.item)
            I::setDay(*m_controllers.inventorys(), fields.item, *day);
        updateOk(fields);
    });
    // A price that does not read is not written (the item keeps the last one that did): OK
    // stays off until it reads, or the item would be stored with a price nobody typed.
    for (QLineEdit *price : {gross, net})
        connect(price, &QLineEdit::textEdited, this, [this, &fields] { updateOk(fields); });
    // OK goes to the controller's slot and not straight to accept(), so the sheet stays open if
    // confirmSheet turns the input down.
    connect(buttons, &QDialogButtonBox::accepted, this,
            taken ? &InventoryController::itemAddAction : &InventoryController::directAddAction);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // Esc and the title bar's close reject the sheet as "Abbrechen" does.
    connect(sheet, &QDialog::rejected, this, [this, &fields] { dropSheetItem(fields); });
    form->addRow(buttons);
    return sheet;
}

// Nothing is created until every check has passed: no sheet already open, the hook agrees, an
// entry is selected, its kind is accepted, and a repeated take-over is confirmed. Leaving at any
// of these points changes neither the inventory nor m_itemFields.
void InventoryController::openItemAddWindow()
{
    // One take-over at a time: the open sheet owns its item.
    if (m_itemFields.item && m_itemAddSheet && m_itemAddSheet->isVisible()) {
        m_itemAddSheet->raise();
        return;
    }
    // Has to run before the entry is fetched and read, because the hook may store amounts that
    // takeOver copies. Without a hook the take-over simply goes on.
    if (m_beforeTakeOver && !m_beforeTakeOver())
        return;
    const ItemPtr entry = std::dynamic_pointer_cast<Item>(m_controllers.items()->selectedObject());
    if (!entry)
        return;
    if (!I::acceptsEntry(*entry)) {
        QApplication::beep();
        Alerts::current().run(I::Messages::easy, I::Messages::income, {UiText("OK")});
        return;
    }
    // The mark was set by markTakenOver at an earlier confirmation. Any answer but the second
    // button, "Übernehmen …", ends the take-over.
    if (LedgerText::isMarked(entry->text(ItemKey::misc7)) &&
        Alerts::current().run(I::Messages::warning, I::Messages::takenOverBefore,
                              {UiText("Abbrechen"), UiText("Übernehmen …")}) !=
            Alerts::SecondButton)
        return;
    // Built on first use and then reused. It has to exist before showSheetDate, which writes to
    // the controls that makeSheet stored in m_itemFields.
    if (!m_itemAddSheet)
        m_itemAddSheet =
            makeSheet(m_mainWindow, QStringLiteral("inventodyItemAddWindow"), m_itemFields, true);
    const InventoryItemPtr item = I::takeOver(*m_controllers.inventorys(), *entry);
    if (!item)
        return;
    // Set before the sheet opens, since its handlers find the item through these fields. The entry
    // is kept for marking it on OK, the list for finding the item again in setAsideUnstored.
    m_itemFields.item = item;
    m_itemFields.entry = entry;
    m_itemFields.list = currentList();
    showSheetDate(m_itemFields);
    m_itemAddSheet->open();
    // Opened from the ledger window, not from its parent: it asks for the keyboard.
    WindowGeometry::takeKeyboard(m_itemAddSheet, m_itemFields.combo);
}

// Fills in the date, which has no binding of its own, and then judges all fields afresh, so OK
// does not keep the state left by the previous item. Without an item an invalid day is passed on.
void InventoryController::showSheetDate(SheetFields &fields)
{
    const QDate day = fields.item ? LedgerText::localDay(fields.item->value(K::date)) : QDate();
    LedgerWidgets::showDate(fields.date, day);
    updateOk(fields);
}

bool InventoryController::sheetRead(const SheetFields &fields) const
{
    return LedgerWidgets::typedDate(fields.date).has_value() &&
           I::readsAsAmount(fields.gross->text()) && I::readsAsAmount(fields.net->text());
}

void InventoryController::updateOk(SheetFields &fields)
{
    fields.ok->setEnabled(sheetRead(fields));
}

// Does nothing for a null item or a category that holds no text; a category already known is
// ignored by learn.
void InventoryController::learnCategory(const InventoryItemPtr &item)
{
    const Value category = item ? item->value(K::category) : Value();
    if (category.isText())
        m_suggestions.learn(category.toString());
}

// Checks the input again although OK is disabled for unreadable text, because itemAddAction and
// directAddAction are public slots and can be called without the button.
void InventoryController::confirmSheet(QDialog *sheet, SheetFields &fields)
{
    if (!fields.item || !sheetRead(fields))
        return;
    learnCategory(fields.item);
    // Only a taken-over item has an entry; for a direct one this is null and nothing is marked.
    // Marking here rather than at opening leaves the entry untouched when the sheet is cancelled.
    if (fields.entry) {
        I::markTakenOver(*fields.entry);
        m_controllers.items()->refresh(fields.entry);
    }
    // Letting go of the item is what keeps it in the list: a later dropSheetItem, for instance
    // from endSheets, finds null and removes nothing.
    fields.item.reset();
    fields.entry.reset();
    fields.list.reset();
    if (sheet)
        sheet->accept();
}

void InventoryController::dropSheetItem(SheetFields &fields)
{
    // The field is emptied before the removal, so a second call finds null. endSheets relies on
    // this, as reject() has already led here through the rejected signal when it calls again
    // directly.
    const InventoryItemPtr item = std::exchange(fields.item, InventoryItemPtr());
    fields.entry.reset();
    fields.list.reset();
    if (item)
        m_controllers.inventorys()->removeObject(item);
}

void InventoryController::endSheets()
{
    for (QDialog *sheet : {m_itemAddSheet.data(), m_directAddSheet.data()})
        if (sheet)
            sheet->reject();
    // A sheet gone before its item (torn down with its window) leaves nothing behind either.
    dropSheetItem(m_itemFields);
    dropSheetItem(m_directFields);
}

// Without a client this is an empty RecordList, which setAsideUnstored skips.
RecordList<InventoryItem> InventoryController::currentList() const
{
    const ClientPtr client = m_controllers.currentClient();
    return client ? client->inventorys() : RecordList<InventoryItem>();
}

// The caller must test the result before calling it, since an empty std::function throws when
// called. The item is looked up in the list kept from the sheet's opening, so a change of client
// in between does not matter here.
std::function<void()> InventoryController::setAsideUnstored()
{
    struct Aside
    {
        RecordList<InventoryItem> list;
        InventoryItemPtr item;
        qsizetype at;
    };
    std::vector<Aside> aside;
    for (const SheetFields *fields : {&m_itemFields, &m_directFields}) {
        if (!fields->item || !fields->list)
            continue;
        // The position is taken after any earlier removal. With the sheets' items at 4 and 5, the
        // first leaves from 4 and the second, having moved up, also from 4.
        const qsizetype at = fields->list->indexOf(fields->item);
        if (at < 0)
            continue;
        // Straight out of the list, without telling the views: it is back before any of them
        // runs again.
        fields->list->removeAt(at);
        aside.push_back({fields->list, fields->item, at});
    }
    if (aside.empty())
        return {};
    // Puts the items back in reverse order, each at the position it had when it was removed. In
    // the example the second returns to 4, then the first to 4, pushing the second back to 5;
    // going forwards would swap them. The min keeps the position valid if the list has become
    // shorter.
    return [aside = std::move(aside)] {
        for (auto it = aside.rbegin(); it != aside.rend(); ++it)
            it->list->insert(std::min(it->at, it->list->size()), it->item);
    };
}

void InventoryController::itemAddAction()
{
    confirmSheet(m_itemAddSheet, m_itemFields);
}

void InventoryController::cancelItemAddWindow()
{
    // Rejecting is enough, as the rejected signal drops the item. Only without a sheet does it
    // have to be dropped directly.
    if (m_itemAddSheet)
        m_itemAddSheet->reject();
    else
        dropSheetItem(m_itemFields);
}

// Works like openItemAddWindow but without an entry to check or copy: canAdd is asked first, and
// the sheet belongs to the inventory window instead of the main window.
void InventoryController::openDirectAddWindow()
{
    if (m_directFields.item && m_directAddSheet && m_directAddSheet->isVisible()) {
        m_directAddSheet->raise();
        return;
    }
    ListController *inventory = m_controllers.inventorys();
    if (!inventory->canAdd())
        return;
    if (!m_directAddSheet)
        m_directAddSheet =
            makeSheet(window(), QStringLiteral("inventoryDirectAddWindow"), m_directFields, false);
    m_directFields.item = std::dynamic_pointer_cast<InventoryItem>(inventory->add());
    // Makes sure that confirmSheet marks no journal entry for an item entered by hand.
    m_directFields.entry.reset();
    m_directFields.list = currentList();
    showSheetDate(m_directFields);
    m_directAddSheet->open();
    // Opened from the ledger window, not from its parent: it asks for the keyboard.
    WindowGeometry::takeKeyboard(m_directAddSheet, m_directFields.combo);
}

void InventoryController::directAddAction()
{
    confirmSheet(m_directAddSheet, m_directFields);
}

void InventoryController::cancelDirectAddWindow()
{
    if (m_directAddSheet)
        m_directAddSheet->reject();
    else
        dropSheetItem(m_directFields);
}

void InventoryController::deleteItem()
{
    if (!m_controllers.inventorys()->selectedObject())
        return;
    // Only the second button, "Löschen", deletes; any other answer leaves the item in place.
    // remove() is given no item, so it goes by the controller's own selection.
    if (Alerts::current().run(I::Messages::warning, I::Messages::deleteItem,
                              {UiText("Abbrechen"), UiText("Löschen")}) == Alerts::SecondButton)
        m_controllers.inventorys()->remove();
}

void InventoryController::printInventory()
{
    // Built anew on each call, so a print window that is still open gets the present list and
    // ages.
    const LedgerPrint::Report report = I::report(m_controllers.inventorys()->arrangedObjects(),
                                                 m_settings, QDateTime::currentDateTime());
    if (!m_printWindow) {
        m_printWindow = new LedgerPdfWindow(tr("Inventar"), window());
        m_printWindow->setObjectName(QStringLiteral("inventoryPrint"));
    }
    m_printWindow->showReport(report, QStringLiteral("Inventar.pdf"));
}

void InventoryController::exportInventory()
{
    // Exports the items as the controller arranges them, the same list that printInventory uses.
    LedgerText::exportCsv(I::csvText(m_controllers.inventorys()->arrangedObjects()),
                          QStringLiteral("Inventar %1")
                              .arg(m_settings.stringForKey(QStringLiteral("prefsCompany"))));
}
