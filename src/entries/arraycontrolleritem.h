#pragma once

#include "entries/rowdrag.h"

class Settings;

// The entries table's controller: rows are dragged and dropped on an entry (never between
// entries), a file dropped on an entry becomes its attachment, deleting asks first, and the
// table is coloured by kind and sorted by the order chosen in its sort menu.
class ArrayControllerItem : public RowDrag
{
    Q_OBJECT

public:
    ArrayControllerItem(ListController &items, ListController &periods, Settings &settings,
                        QObject *parent = nullptr);

    static inline const QString typeName = QStringLiteral("item");
    static inline const QString hideUglinessKey = QStringLiteral("hideUgliness");
    static inline const QString uglyMenuTitleKey = QStringLiteral("uglyMenuTitle");

    // Asks, more insistently in a period used for a VAT return; false when nothing is selected.
    bool remove() override;

    // Switches the colouring by kind, then names the menu item after the next switch.
    void changePastell();
    // Redraws with the colouring as set and names the menu item.
    void didChangePastell();
    void setUglyMenuTitle();

    // The seven orders of the sort menu: title, account number, date, date newest first,
    // receipt number, number, gross amount largest first. Nothing for another tag.
    static std::optional<ListController::SortDescriptor> sortDescriptor(int tag);
    // Sorts by the tag's order; another tag changes nothing (false).
    bool setSortDescriptor(int tag);
    int sortTag() const { return m_sortTag; }

    // Copies the file into the documents folder under the entry's attachment name (through the
    // attachments' store, like every file put there) and points the entry's `filePath` at the
    // copy. A missing or unwritable folder or a failed copy gets its alert and leaves the entry
    // unchanged.
    bool attachFile(const QString &path, qsizetype row, qint64 unixSeconds);

Q_SIGNALS:
    // A file was attached to the entry of the row: the table blinks it.
    void fileAttached(int row);
    // The colouring was switched.
    void colouringChanged();

protected:
    Target targetFor(bool ownRows) const override;
    bool canDropOther(const QMimeData *data) const override;
    bool dropOther(const QMimeData *data, qsizetype row) override;

private:
    ListController &m_periods;
    Settings &m_settings;
    int m_sortTag = 0;
};
