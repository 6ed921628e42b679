#pragma once

#include "ledgers/ledgerprint.h"
#include "model/inventoryitem.h"
#include "model/item.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringListModel>

class ListController;
class Settings;

// The inventory: messages, the take-over of an entry, the age of an item, the category
// suggestions and the list's print and CSV.
namespace InventoryLedger {

namespace Messages {
inline const QString easy = QStringLiteral("Ruhig Brauner!");
inline const QString income = QStringLiteral(
    "Wie man aus einer Einnahme einen Gegenstand für die Inventarliste macht, musst du mir erst "
    "einmal erklären.");
inline const QString warning = QStringLiteral("Warnung!");
inline const QString takenOverBefore = QStringLiteral(
    "Der Posten wurde schon einmal in die Inventarliste übernommen. Bist du sicher, dass du dies "
    "erneut tun möchtest?");
inline const QString deleteItem = QStringLiteral(
    "Das Löschen von Inventargegenständen kann nicht rückgängig gemacht werden. Möchtest du den "
    "ausgewählten Gegenstand wirklich löschen?");
} // namespace Messages

inline const QString marker = QStringLiteral("isInventory");

bool acceptsEntry(const Item &entry);
// A new item filled from the entry (positive prices, its date and title), added to the list
// and selected. The entry is marked only when the sheet is confirmed (markTakenOver).
InventoryItemPtr takeOver(ListController &inventory, const Item &entry);
void markTakenOver(Item &entry);
// Gives the item another day of purchase through the controller showing it; the time of day it
// holds stays.
void setDay(ListController &inventory, const InventoryItemPtr &item, const QDate &day);
// Whether a price typed into a sheet reads as an amount ("1.234,56", "90", empty for 0) that a
// float holds; "neunzig" or "1,2,3" do not.
bool readsAsAmount(const QString &text);

// "1 Jahr" below two whole calendar years (and for a date in the future), else "N Jahre".
QString ageText(const QDateTime &bought, const QDateTime &now);

// --- Print and CSV -------------------------------------------------------------------------------
QString headHtml(const QString &company, const QString &taxID, const QDate &today);
QString columnHeaderHtml();
QString itemHtml(const InventoryItem &item, qint64 number, const QDateTime &now, bool unshortened);
LedgerPrint::Report report(const QList<RecordPtr> &items, const Settings &settings,
                           const QDateTime &now);
QString csvText(const QList<RecordPtr> &items);

} // namespace InventoryLedger

// The categories in use, each once (exact comparison), offered sorted as the completion list of
// the category boxes. Learnt from the inventory once after start and from every confirmed sheet;
// all changes on the main thread, only the reading of a snapshot runs in the background.
class CategorySuggestions : public QObject
{
    Q_OBJECT

public:
    explicit CategorySuggestions(QObject *parent = nullptr);

    // Adds the category when it is new; returns whether it was.
    bool learn(const QString &category);
    // Learns the categories of the items in the order given.
    void learnAll(const QStringList &categories);
    // Reads the categories of a snapshot of the items on a worker thread and learns them back
    // on this object's thread.
    void gather(const QList<RecordPtr> &items);

    const QStringList &categoryArray() const { return m_categories; }
    // The suggestions, sorted by title.
    QStringListModel *model() { return &m_model; }

Q_SIGNALS:
    void gathered();

private:
    QStringList m_categories;
    QStringListModel m_model;
};
