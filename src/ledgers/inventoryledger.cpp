/*
 * Holds the rules of the inventory apart from its windows: which entries can become items, how an
 * item is filled and dated, how its age is worded, and how the list turns into print HTML and CSV.
 * A take-over has two steps, takeOver creating the item and markTakenOver marking the entry, with
 * the user's confirmation in between. CategorySuggestions keeps the known categories in the order
 * learnt and gives the category boxes a sorted copy; gather fills it from a worker thread, learn
 * from single confirmed sheets.
 */
#include "ledgers/inventoryledger.h"

#include "entries/vatcalculation.h"
#include "foundation/localtime.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/ledgertext.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace InventoryLedger {

namespace K = InventoryItemKey;

bool acceptsEntry(const Item &entry)
{
    // Kind 2 is the one turned away; the controller answers it with the message about income.
    return entry.integerValue(ItemKey::kind) != 2;
}

// Fills the new item before adding it, so the list does not receive a half-filled one. Returns
// null when no inventory item could be made or the list refused it, and the caller then opens no
// sheet.
InventoryItemPtr takeOver(ListController &inventory, const Item &entry)
{
    auto item = std::dynamic_pointer_cast<InventoryItem>(inventory.newObject());
    if (!item)
        return {};
    // Expenses are turned round in sign: an entry with -119.00 and -100.00 becomes an item with
    // brutto 119.00 and netto 100.00.
    const double gross = double(float(entry.floatValue(ItemKey::expenseWith))) * -1.0;
    const double net = double(float(entry.floatValue(ItemKey::expenseWithout))) * -1.0;
    item->setValue(K::brutto, Value::fromFloat(float(gross)));
    item->setValue(K::netto, Value::fromFloat(float(net)));
    item->setValue(K::date, entry.value(ItemKey::date));
    item->setValue(K::title, entry.value(ItemKey::title));
    if (!inventory.addObject(item))
        return {};
    return item;
}

void markTakenOver(Item &entry)
{
    // Replaces whatever misc7 held. The controller looks at the same field to warn before a second
    // take-over.
    entry.setValue(ItemKey::misc7, Value::text(marker));
}

bool readsAsAmount(const QString &text)
{
    const std::optional<float> amount = VatCalculation::parseSum(text);
    // Text that parses but yields infinity or NaN is refused as well.
    return amount && std::isfinite(*amount);
}

void setDay(ListController &inventory, const InventoryItemPtr &item, const QDate &day)
{
    if (!item || !day.isValid())
        return;
    const QDateTime stored = item->value(K::date).toDateTime();
    // Typing the day the item already has writes nothing, so the record is not touched.
    if (stored.isValid() && stored.toLocalTime().date() == day)
        return;
    // Only the day changes: 03.05.2021 14:30 moved to the 4th becomes 04.05.2021 14:30. An item
    // without a valid date gets noon.
    const QTime time = stored.isValid() ? stored.toLocalTime().time() : QTime(12, 0);
    inventory.setValue(item, K::date, Value::date(LocalTime::dateTime(day, time)));
}

QString ageText(const QDateTime &bought, const QDateTime &now)
{
    qint64 years = 0;
    if (bought.isValid() && now.isValid()) {
        const QDateTime from = bought.toLocalTime();
        const QDateTime to = now.toLocalTime();
        years = to.date().year() - from.date().year();
        // Compares month, then day, then time of day, which tells whether this year's anniversary
        // has been reached.
        const auto rest = [](const QDateTime &d) {
            return std::make_tuple(d.date().month(), d.date().day(), d.time().msecsSinceStartOfDay());
        };
        // Bought on 15.06.2020 at 10:00 and seen on 15.06.2023 at 09:00, the difference of 3 falls
        // to 2, giving "2 Jahre"; an hour later it is 3. Invalid dates leave 0 and so read "1
        // Jahr".
        if (years > 0 && rest(to) < rest(from))
            --years;
    }
    return years > 1 ? QStringLiteral("%1 Jahre").arg(years) : QStringLiteral("1 Jahr");
}

QString headHtml(const QString &company, const QString &taxID, const QDate &today)
{
    return LedgerPrint::headHtml(company, taxID, today, QStringLiteral("Inventar"));
}

QString columnHeaderHtml()
{
    // The cells, empty ones included, stand in the same positions as in itemHtml. Both lists have
    // to change together or the headings no longer sit above their values.
    return LedgerPrint::listRowTable({QStringLiteral("Nr."), QStringLiteral("Alter"),
                                      QStringLiteral("Gegenstand"), QStringLiteral("Kommentar"),
                                      QStringLiteral("Brutto"), QString(), QStringLiteral("Netto"),
                                      QString(), QString(), QStringLiteral("Kategorie"), QString(),
                                      QString(), QString()},
                                     false);
}

QString itemHtml(const InventoryItem &item, qint64 number, const QDateTime &now, bool unshortened)
{
    return LedgerPrint::listRowTable(
        {QString::number(number), ageText(item.value(K::date).toDateTime(), now),
         LedgerText::printText(item.text(K::title), 79, unshortened),
         LedgerText::printText(item.text(K::comment), 89, unshortened),
         LedgerText::storedAmount(item.value(K::brutto)), QString(),
         LedgerText::storedAmount(item.value(K::netto)), QString(), QString(),
         LedgerText::printText(item.text(K::category), 79, unshortened), QString(), QString(),
         QString()},
        true);
}

// One now serves the head and every row, so the printed date and the ages agree even if the report
// is built around midnight.
LedgerPrint::Report report(const QList<RecordPtr> &items, const Settings &settings,
                           const QDateTime &now)
{
    const QString company = settings.stringForKey(CashBookLedger::Keys::company);
    const bool unshortened = settings.boolForKey(CashBookLedger::Keys::unshortened);
    LedgerPrint::Report report;
    report.items = LedgerPrint::printItemArrayWithTitle(headHtml(
        company, settings.stringForKey(CashBookLedger::Keys::taxID), now.toLocalTime().date()));
    LedgerPrint::appendRows<InventoryItem>(
        report.items, columnHeaderHtml(), items,
        [&now, unshortened](const InventoryItem &item, qint64 number) {
            return itemHtml(item, number, now, unshortened);
        });
    report.footer =
        QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  %1  |  Inventar").arg(company);
    return report;
}

// Writes one line per item without a heading line: date, title, brutto, netto, category, comment.
// An empty list gives an empty string.
QString csvText(const QList<RecordPtr> &items)
{
    QString text;
    text.reserve(128 * 16);
    for (const RecordPtr &record : items) {
        const Record &item = *record;
        LedgerText::appendCsvField(text, LedgerText::mediumDate(item.value(K::date)));
        LedgerText::appendCsvTextField(text, item.text(K::title));
        LedgerText::appendCsvField(text, LedgerText::storedAmount(item.value(K::brutto)));
        LedgerText::appendCsvField(text, LedgerText::storedAmount(item.value(K::netto)));
        LedgerText::appendCsvTextField(text, item.text(K::category));
        LedgerText::appendCsvTextField(text, item.text(K::comment));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace InventoryLedger

CategorySuggestions::CategorySuggestions(QObject *parent)
    : QObject(parent)
{}

// After "Möbel" and then "Computer", m_categories keeps that order while the model shows
// "Computer" first. The sort compares character codes, so capitals come before small letters.
bool CategorySuggestions::learn(const QString &category)
{
    if (m_categories.contains(category))
        return false;
    m_categories.append(category);
    QStringList sorted = m_categories;
    std::sort(sorted.begin(), sorted.end());
    m_model.setStringList(sorted);
    return true;
}

// Updates the model once at the end, and only if something was new, instead of once per category
// as repeated calls of learn would.
void CategorySuggestions::learnAll(const QStringList &categories)
{
    bool changed = false;
    for (const QString &category : categories) {
        if (!m_categories.contains(category)) {
            m_categories.append(category);
            changed = true;
        }
    }
    if (changed) {
        QStringList sorted = m_categories;
        std::sort(sorted.begin(), sorted.end());
        m_model.setStringList(sorted);
    }
}

void CategorySuggestions::gather(const QList<RecordPtr> &items)
{
    // The texts are copied here; the worker only reads the copy.
    QStringList snapshot;
    snapshot.reserve(items.size());
    for (const RecordPtr &item : items) {
        const Value category = item ? item->value(InventoryItemKey::category) : Value();
        if (category.isText())
            snapshot.append(category.toString());
    }
    auto *watcher = new QFutureWatcher<QStringList>(this);
    // Connected before setFuture, so that a worker finishing at once is not missed. The categories
    // are learnt before gathered() is emitted, so its receivers already see them.
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        learnAll(watcher->result());
        watcher->deleteLater();
        Q_EMIT gathered();
    });
    // Drops duplicates but keeps the order of first appearance: A, B, A becomes A, B. What was
    // learnt from a sheet in the meantime is sorted out by learnAll.
    watcher->setFuture(QtConcurrent::run([snapshot] {
        QStringList categories;
        QSet<QString> seen;
        for (const QString &category : snapshot) {
            if (!seen.contains(category)) {
                seen.insert(category);
                categories.append(category);
            }
        }
        return categories;
    }));
}
