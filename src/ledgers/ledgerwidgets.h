#pragma once

#include "entries/entrydate.h"
#include "ledgers/ledgertext.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/value.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

// Widgets and column texts the side-ledger windows build the same way.
namespace LedgerWidgets {

// A date column with the month spelt out.
inline QString mediumDateColumn(const Value &value)
{
    return LedgerText::mediumDate(value);
}

// A grouped amount column; zero shows as "0,00".
inline QString amountColumn(const Value &value)
{
    return LedgerText::amount(value.floatValue(), true);
}

// The column given, right-aligned: amounts line up by their decimals.
inline ListController::Column rightAligned(ListController::Column column)
{
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

// A button at the end of the row that calls the slot on click; tests find it by its name.
template<typename Target>
QPushButton *addButton(QBoxLayout *layout, const QString &text, const char *name, Target *target,
                       void (Target::*slot)())
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, target, slot);
    return button;
}

// Keeps `button` enabled only while `controller` has a selected record.
inline void enableWhileSelected(QPushButton *button, ListController *controller)
{
    const auto update = [button, controller] {
        button->setEnabled(!controller->selectedObjects().isEmpty());
    };
    QObject::connect(controller, &ListController::selectionChanged, button, update);
    QObject::connect(controller, &ListController::contentChanged, button, update);
    update();
}

// A field for a day, typed as the entry window reads it: "05.01.2026", "5.1.2026", "05.01.26".
inline QLineEdit *dateField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(QCoreApplication::translate("LedgerWidgets", "TT.MM.JJJJ"));
    return field;
}

// The day the field holds; nothing while its text is no date.
inline std::optional<QDate> typedDate(const QLineEdit *field)
{
    return EntryDate::parse(field->text());
}

// Shows the day in the field, whole, and leaves it ready to be typed over.
inline void showDate(QLineEdit *field, const QDate &day)
{
    field->setText(EntryDate::text(day));
    field->setModified(false);
}

// A sheet as wide as its title needs beside the frame's buttons, so that the window manager shows
// the title whole rather than cut in its middle. The frame's font is the window manager's: the
// width leaves room for a larger, bold one.
inline void fitTitle(QWidget *sheet)
{
    const QFontMetrics metrics(sheet->font());
    sheet->setMinimumWidth(std::max(sheet->minimumWidth(),
                                    metrics.horizontalAdvance(sheet->windowTitle()) * 3 / 2 + 160));
}

// Draws its column's texts right-aligned, as amounts stand in a ledger.
class RightAlignedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// Amount columns right-aligned; the text column `stretched` takes the width the others leave.
inline void alignColumns(QTableView *table, const QStringList &amountKeys, const QString &stretched,
                         ListController *controller)
{
    const QList<ListController::Column> columns = controller->columns();
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (amountKeys.contains(columns.at(i).key))
            table->setItemDelegateForColumn(int(i), new RightAlignedDelegate(table));
        if (columns.at(i).key == stretched)
            header->setSectionResizeMode(int(i), QHeaderView::Stretch);
    }
    // The header sizes its columns to their contents only when it is shown: rows added or
    // changed while the window is open (a new book, a new asset) would stay cut until it is
    // opened again. Once per turn of the event loop, however many rows changed.
    auto *refit = new QTimer(header);
    refit->setSingleShot(true);
    refit->setInterval(0);
    QObject::connect(refit, &QTimer::timeout, header, [header] {
        if (header->isVisible())
            QMetaObject::invokeMethod(header, "resizeSections");
    });
    const auto later = [refit] { refit->start(); };
    QObject::connect(controller, &QAbstractItemModel::rowsInserted, refit, later);
    QObject::connect(controller, &QAbstractItemModel::dataChanged, refit, later);
    QObject::connect(controller, &QAbstractItemModel::modelReset, refit, later);
    QObject::connect(controller, &QAbstractItemModel::layoutChanged, refit, later);
}

// A table of whole-row selection bound to the controller's records.
inline QTableView *recordTable(const QString &name, ListController *controller)
{
    auto *table = new QTableView;
    table->setObjectName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    Binder::attachView(table, controller);
    return table;
}

// A ledger's window: the table above its row of buttons.
inline QDialog *tableWindow(QWidget *parent, const QString &name, const QString &title,
                            QTableView *table, QBoxLayout *buttons)
{
    auto *window = new QDialog(parent);
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->resize(900, 480);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    return window;
}

// Moves the window to the middle of the screen it is on.
inline void centre(QWidget *window)
{
    if (const QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// Shows the window centred and in front.
inline void present(QWidget *window)
{
    window->show();
    centre(window);
    window->raise();
    window->activateWindow();
}

} // namespace LedgerWidgets
