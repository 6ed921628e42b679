#pragma once

#include "model/client.h"
#include "model/year.h"
#include "platform/listcontroller.h"

#include <QObject>

class Settings;

// The list controllers through which the windows reach the clients' data, each following the
// selection of the one above it (client → years → periods → entries; client → accounts; client →
// cash books → cash-book entries), and the selection kept in the settings between runs.
class ControllerTree : public QObject
{
    Q_OBJECT

public:
    // The five stored selections, in the order they are restored.
    enum Selection {
        ClientSelection,
        YearSelection,
        ListSelection,
        CashBookSelection,
        CashBookItemsSelection
    };
    static const QString &selectionKey(Selection selection);

    explicit ControllerTree(Settings &settings, QObject *parent = nullptr);

    ListController *clients() const { return m_clients; }
    ListController *years() const { return m_years; }
    ListController *lists() const { return m_lists; }
    ListController *items() const { return m_items; }
    ListController *accounts() const { return m_accounts; }
    ListController *cashBooks() const { return m_cashBooks; }
    ListController *cashBookItems() const { return m_cashBookItems; }
    // The client's depreciation assets and inventory items.
    ListController *allowances() const { return m_allowances; }
    ListController *inventorys() const { return m_inventorys; }

    ClientPtr currentClient() const;
    // The years of the client in view, in their arranged order.
    QList<YearPtr> currentYears() const;

    // Stores the selection indexes; the client's only with `withClient` (the autosave stores all
    // five, the quit leaves the client's as it was last saved).
    void storeSelection(bool withClient) const;
    // Restores the stored selections of the given controllers, in that order. An index that names
    // no row leaves the controller's own choice in place.
    void restoreSelection(const QList<Selection> &selections);

private:
    ListController *controller(Selection selection) const;

    Settings &m_settings;
    ListController *m_clients;
    ListController *m_years;
    ListController *m_lists;
    ListController *m_items;
    ListController *m_accounts;
    ListController *m_cashBooks;
    ListController *m_cashBookItems;
    ListController *m_allowances;
    ListController *m_inventorys;
};
