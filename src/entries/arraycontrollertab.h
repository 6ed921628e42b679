#pragma once

#include "entries/rowdrag.h"
#include "model/item.h"

class Settings;

// The periods table's controller: its own rows move and copy between periods; an entry dragged
// from the entries table onto a period is added to that period as a copy, unless the period
// already holds an entry of the same title. The first such drop explains that the original
// stays where it was.
class ArrayControllerTab : public RowDrag
{
    Q_OBJECT

public:
    ArrayControllerTab(ListController &periods, ListController &items, Settings &settings,
                       QObject *parent = nullptr);

    static inline const QString typeName = QStringLiteral("tab");
    static inline const QString firstDropKey = QStringLiteral("firstDropBOOL");
    static inline const QString duplicateMessage =
        QStringLiteral("Posten ist bereits in dieser Abrechnung vorhanden.");

    // Selects the period at `row` and adds the entry to it; false when it was not added.
    bool addDroppedItem(const ItemPtr &entry, qsizetype row);

protected:
    Target targetFor(bool ownRows) const override;
    bool canDropOther(const QMimeData *data) const override;
    bool dropOther(const QMimeData *data, qsizetype row) override;

private:
    ListController &m_items;
    Settings &m_settings;
};
