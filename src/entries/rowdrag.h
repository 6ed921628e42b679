#pragma once

#include "platform/listcontroller.h"

#include <QObject>
#include <optional>

// Row drag and drop of one list controller: a plain drag within the list moves rows, a drag with
// Ctrl (or Alt) held, or from another list, inserts copies. The drag data holds, under types of
// the list's own, the dragged row numbers and a keyed archive of the dragged records; both are
// read back only when they come from this process, the row numbers only by the controller that
// wrote them, and the records only when every one is of the list's class. A controller may ask
// before its delete action removes the selected record.
class RowDrag : public QObject, public ListController::DragHandler
{
    Q_OBJECT

public:
    // Where a drop lands: above the row under the pointer (between rows), or on that row.
    enum class Target { AboveRow, OnRow };

    // `typeName` names the list's drag types (for example "account").
    RowDrag(ListController &controller, const QString &typeName, QObject *parent = nullptr);
    ~RowDrag() override;

    static QString movedRowsType(const QString &typeName);
    static QString copiedRowsType(const QString &typeName);
    // Who wrote the drag data: the process and the controller.
    static const QString originType;

    ListController &controller() const { return m_controller; }
    QString typeName() const { return m_typeName; }

    // The confirmation of the delete action; without one the action removes at once.
    void setRemovalConfirmation(const QString &title, const QString &message);
    // Removes the selected record after the confirmation; false (the caller beeps) when nothing
    // is selected.
    virtual bool remove();

    // The row under the pointer at the drop (-1: none), told by the view before the drop.
    void setPointedRow(int row) { m_pointedRow = row; }
    // Whether the next drop of this list's own rows moves them, told by the view before the
    // drop (which it then hands on as a copy, so that no view moves or removes rows itself).
    void setDropMoves(bool moves) { m_dropMoves = moves; }

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const ListController::IndexSet &rows) const override;
    bool canDrop(const QMimeData *data, Qt::DropAction action, int row,
                 const QModelIndex &parent) const override;
    bool drop(const QMimeData *data, Qt::DropAction action, int row,
              const QModelIndex &parent) override;

    // The records of a copied-rows archive of `typeName` when it came from this process and
    // every record is of class `className`; nothing otherwise.
    static std::optional<QList<RecordPtr>>
    copiedRecords(const QMimeData *data, const QString &typeName, const QString &className);
    static bool fromThisProcess(const QMimeData *data);

protected:
    virtual Target targetFor(bool ownRows) const;
    // Drops of anything but rows of this list; refused here.
    virtual bool canDropOther(const QMimeData *data) const;
    virtual bool dropOther(const QMimeData *data, qsizetype row);
    // The arranged index a drop lands at, or -1 when it names no place. A drop on a row that the
    // view did not name through `parent` takes the pointer's row.
    qsizetype targetRow(Target target, int row, const QModelIndex &parent, int pointedRow) const;
    // Whether the data holds rows dragged from this very controller.
    bool isOwnDrag(const QMimeData *data) const;

private:
    std::optional<ListController::IndexSet> movedRows(const QMimeData *data) const;

    ListController &m_controller;
    QString m_typeName;
    QString m_removalTitle;
    QString m_removalMessage;
    int m_pointedRow = -1;
    bool m_dropMoves = false;
};

// The drag of the list tables that need nothing more than the shared behaviour: years, clients,
// accounts, categories and templates, each with its types and its delete confirmation.
namespace ListDrags {
RowDrag *clients(ListController &controller, QObject *parent);
RowDrag *years(ListController &controller, QObject *parent);
RowDrag *accounts(ListController &controller, QObject *parent);
RowDrag *groups(ListController &controller, QObject *parent);
RowDrag *templates(ListController &controller, QObject *parent);
} // namespace ListDrags
