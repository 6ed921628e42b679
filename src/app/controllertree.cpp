/*
 * Builds the chain of list controllers behind the windows and keeps their selections in the
 * settings. The constructor gives each controller its record class and, below the clients, a
 * parent controller plus the member function that fetches its list from the parent's selected
 * record. A selection therefore decides what the controllers under it hold, which is why
 * selections have to be restored from the top down. Columns carry the formatting: small functions
 * turn a value or a whole record into text, an image or a background colour. Storing and restoring
 * both go through the same mapping from a selection to its settings key and its controller.
 */
#include "app/controllertree.h"

#include "controls/controlimages.h"
#include "controls/qxtabimagetransformer.h"
#include "controls/qxtemplatekindtoclolortransformer.h"
#include "controls/qxtemplatetaxamounttransformer.h"
#include "controls/qxyearimagetransformer.h"

#include "model/account.h"
#include "model/allowance.h"
#include "model/inventoryitem.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/group.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/settings.h"

#include <QLocale>

namespace {

// Dates with the whole year: "15.01.2026".
QString formatDate(const Value &value)
{
    // The day shown is the local one: 14.01.2026 23:00 UTC reads "15.01.2026" on a computer set to
    // Central European Time. An invalid date gives an empty cell.
    const QDateTime date = value.toDateTime();
    return date.isValid() ? date.toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"))
                          : QString();
}

// Null and zero stay distinct: null gives an empty cell, 0 gives a zero with two decimals.
// Separators come from the default locale, so 1234.5 reads "1.234,50" under a German one.
QString formatAmount(const Value &value)
{
    return value.isNull() ? QString() : QLocale().toString(value.floatValue(), 'f', 2);
}

// A template's sum as typed: it may be empty, a number or a numeric text.
QString formatTemplateAmount(const Value &value)
{
    // The kind is tested before the text, so only a value that really is text can count as empty
    // here; a numeric zero goes on and is formatted.
    if (value.isNull() || (value.kind() == Value::Kind::Text && value.toString().isEmpty()))
        return QString();
    return QLocale().toString(value.floatValue(), 'f', 2);
}

} // namespace

// The array is indexed by the enum value, so its order must match Selection exactly:
// CashBookSelection is 3 and finds the fourth key. The strings name entries already stored in
// users' settings; changing one loses that stored selection. The array is static, so the returned
// reference stays valid.
const QString &ControllerTree::selectionKey(Selection selection)
{
    static const QString keys[] = {QStringLiteral("clientControllerSelectionIndex"),
                                   QStringLiteral("yearControllerSelectionIndex"),
                                   QStringLiteral("listControllerSelectionIndex"),
                                   QStringLiteral("cashBookControllerSelectionIndex"),
                                   QStringLiteral("cashBookItemsControllerSelectionIndex")};
    return keys[selection];
}

// Each controller is created as a QObject child of the tree and is deleted with it. All of them
// exist before the body runs, so any can be named there as the parent of another.
ControllerTree::ControllerTree(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clients(new ListController(this))
    , m_years(new ListController(this))
    , m_lists(new ListController(this))
    , m_items(new ListController(this))
    , m_accounts(new ListController(this))
    , m_groups(new ListController(this))
    , m_templates(new ListController(this))
    , m_cashBooks(new ListController(this))
    , m_cashBookItems(new ListController(this))
    , m_allowances(new ListController(this))
    , m_inventorys(new ListController(this))
{
    m_clients->setObjectClass<Client>();
    // A client read from an archive written without one of its lists gets the list made by the
    // first record added to it.
    m_clients->setColumns({{ClientKey::company, tr("Firma")}});

    m_years->setObjectClass<Year>();
    m_years->setContentFromParent(m_clients, &Client::theYears, &Client::setTheYears);
    ListController::Column year(YearKey::dateValue, tr("Jahr"));
    // The image is worked out from the record's current date value at each call, so nothing has to
    // be updated when the year is edited.
    year.image = [](const Record &record) {
        return ControlImages::named(
            QXYearImageTransformer::transformedValue(record.value(YearKey::dateValue)));
    };
    m_years->setColumns({year});

    m_lists->setObjectClass<Thelist>();
    m_lists->setContentFromParent(m_years, &Year::thelists);
    ListController::Column period(ThelistKey::title, tr("Abrechnung"));
    period.image = [](const Record &record) {
        return ControlImages::named(
            QXTabImageTransformer::transformedValue(record.value(ThelistKey::title)));
    };
    m_lists->setColumns({period});

    m_items->setObjectClass<Item>();
    m_items->setContentFromParent(m_lists, &Thelist::items);
    // Entries are listed by date from the start; the sort menu chooses another order.
    m_items->setSortDescriptors({{ItemKey::date}});
    // Built apart from the list below because its alignment is set after construction; right
    // alignment puts the decimal places of the sums under each other.
    ListController::Column gross(ItemKey::finalAmountWith, tr("Brutto"), Value::Kind::Float,
                                 formatAmount);
    gross.alignment = Qt::AlignRight | Qt::AlignVCenter;
    m_items->setColumns({
        {ItemKey::date, tr("Datum"), Value::Kind::Date, formatDate},
        {ItemKey::misc1, tr("Beleg")},
        {ItemKey::title, tr("Bezeichnung")},
        {ItemKey::group, tr("Kategorie")},
        {ItemKey::account, tr("Konto")},
        gross,
    });

    m_accounts->setObjectClass<Account>();
    m_accounts->setContentFromParent(m_clients, &Client::accounts, &Client::setAccounts);
    m_accounts->setSortDescriptors({{AccountKey::number}});
    // Accounts, categories and templates are edited in place in their lists.
    m_accounts->setColumns({{AccountKey::number, tr("Nummer"), Value::Kind::Text, {}, true},
                            {AccountKey::title, tr("Bezeichnung"), Value::Kind::Text, {}, true}});

    m_groups->setObjectClass<Group>();
    m_groups->setContentFromParent(m_clients, &Client::groups, &Client::setGroups);
    m_groups->setColumns({{GroupKey::title, tr("Kategorie"), Value::Kind::Text, {}, true}});

    m_templates->setObjectClass<Item>();
    m_templates->setContentFromParent(m_clients, &Client::items, &Client::setItems);
    // The eight keys a template gives an entry, each edited in place; kind, account, category
    // and tag are chosen from their lists by the pane's editors.
    ListController::Column kind(ItemKey::kind, tr("Art"), Value::Kind::Int, {}, true);
    // The stored number decides the word: 1 gives "Ausgabe", 2 gives "Einnahme", and any other
    // value leaves the cell empty.
    kind.text = [](const Record &record) {
        const qint64 value = record.integerValue(ItemKey::kind);
        return value == 1 ? tr("Ausgabe") : value == 2 ? tr("Einnahme") : QString();
    };
    // The kind's colour lies behind its cell; a kind that is neither leaves it clear.
    kind.background = [](const Record &record) {
        return QXTemplateKindToClolorTransformer::transformedValue(record.value(ItemKey::kind));
    };
    // The account as it is booked: "4670 Reisekosten".
    ListController::Column booking(ItemKey::accountNumber, tr("Buchungskonto"));
    // The text is made from the record's whole property set, not just from the column's own key,
    // because it joins number and name. The column is not marked editable; the account is changed
    // in the column before it.
    booking.text = [](const Record &record) {
        return QXTemplateTaxAmountTransformer::transformedValue(&record.properties());
    };
    m_templates->setColumns({
        {ItemKey::title, tr("Vorlage"), Value::Kind::Text, {}, true},
        kind,
        {ItemKey::account, tr("Konto"), Value::Kind::Text, {}, true},
        booking,
        {ItemKey::group, tr("Kategorie"), Value::Kind::Text, {}, true},
        {ItemKey::amount, tr("Summe"), Value::Kind::Float, formatTemplateAmount, true},
        {ItemKey::taxBool, tr("USt."), Value::Kind::Bool, {}, true},
        {ItemKey::taxTag, tr("Steuersatz"), Value::Kind::Int, {}, true},
    });

    m_cashBooks->setObjectClass<Cashbook>();
    m_cashBooks->setContentFromParent(m_clients, &Client::cashbooks, &Client::setCashbooks);
    m_cashBookItems->setObjectClass<CashBookItem>();
    m_cashBookItems->setContentFromParent(m_cashBooks, &Cashbook::items);

    m_allowances->setObjectClass<Allowance>();
    m_allowances->setContentFromParent(m_clients, &Client::allowances, &Client::setAllowances);
    m_inventorys->setObjectClass<InventoryItem>();
    m_inventorys->setContentFromParent(m_clients, &Client::inventorys, &Client::setInventorys);
}

ClientPtr ControllerTree::currentClient() const
{
    // The cast is unchecked and relies on the controller holding Client records, as set in the
    // constructor. A null selection stays a null pointer, so callers must test the result.
    return std::static_pointer_cast<Client>(m_clients->selectedObject());
}

QList<YearPtr> ControllerTree::currentYears() const
{
    QList<YearPtr> years;
    for (const RecordPtr &year : m_years->arrangedObjects())
        years.append(std::static_pointer_cast<Year>(year));
    return years;
}

ListController *ControllerTree::controller(Selection selection) const
{
    // Every enum value has its case and there is no default, so a compiler with switch warnings on
    // points out a newly added selection. The null at the end is reached only by a value outside
    // the enum; callers here use the result without testing it.
    switch (selection) {
    case ClientSelection:
        return m_clients;
    case YearSelection:
        return m_years;
    case ListSelection:
        return m_lists;
    case CashBookSelection:
        return m_cashBooks;
    case CashBookItemsSelection:
        return m_cashBookItems;
    }
    return nullptr;
}

void ControllerTree::storeSelection(bool withClient) const
{
    // Without withClient the client's key is skipped, not cleared, so the index stored earlier
    // remains.
    for (Selection selection : {ClientSelection, YearSelection, ListSelection, CashBookSelection,
                                CashBookItemsSelection}) {
        if (selection != ClientSelection || withClient)
            m_settings.setInteger(selectionKey(selection), controller(selection)->selectionIndex());
    }
}

// The caller's order matters: selecting a client changes which years there are, so a parent must
// come before its children for their indexes to be checked against the right rows.
void ControllerTree::restoreSelection(const QList<Selection> &selections)
{
    for (Selection selection : selections) {
        const QString &key = selectionKey(selection);
        // A key never stored leaves the controller as it is, instead of being read as an index.
        if (!m_settings.contains(key))
            continue;
        ListController *c = controller(selection);
        const qint64 index = m_settings.integerForKey(key);
        // NotFound is applied as well, so a stored empty selection comes back empty. Otherwise the
        // index must fit the rows present now: with three rows 0 to 2 are taken, while a stored 3
        // is ignored.
        if (index == ListController::NotFound || (index >= 0 && index < c->count()))
            c->setSelectionIndex(index);
    }
}
