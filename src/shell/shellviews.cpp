#include "shell/shellviews.h"

#include "app/kolvarappdelegate.h"
#include "controls/entryrowcolumns.h"
#include "controls/notificationtablecellview.h"
#include "platform/binder.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ShellViews {

namespace {

QWidget *listPane(const QString &hint, QWidget *list, const QList<QWidget *> &below = {})
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    auto *label = new QLabel(hint);
    label->setWordWrap(true);
    layout->addWidget(label);
    if (list)
        layout->addWidget(list, 1);
    for (QWidget *widget : below)
        layout->addWidget(widget);
    layout->addStretch(list ? 0 : 1);
    pane->resize(560, 420);
    return pane;
}

} // namespace

QTableView *createEntriesView(KolvarAppDelegate &delegate)
{
    auto *view = new QTableView;
    // The entries show the row's buttons with the attachment mark first and the tax mark last.
    ListController *items = delegate.itemsController();
    QList<ListController::Column> columns = items->columns();
    columns.prepend(EntryRowColumns::attachmentColumn());
    columns.append(EntryRowColumns::taxMarkColumn());
    items->setColumns(columns);
    Binder::attachView(view, items);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    // Rows are tinted by their kind instead of alternating.
    auto *rowDelegate = new NotificationTableCellView(view);
    rowDelegate->setButtons({QXTableViewActionButton(1, &EntryRowColumns::infoImage),
                             QXTableViewActionButton(2, &EntryRowColumns::attachmentImage, true)});
    view->setItemDelegate(rowDelegate);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->horizontalHeader()->resizeSection(0, 52);
    view->setObjectName(QStringLiteral("itemsTableView"));
    return view;
}

QListView *createYearsView(KolvarAppDelegate &delegate)
{
    auto *view = new QListView;
    Binder::attachView(view, delegate.yearController());
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QListView *createPeriodsView(KolvarAppDelegate &delegate)
{
    auto *view = new QListView;
    Binder::attachView(view, delegate.listController());
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QWidget *createCategoriesPane(KolvarAppDelegate &)
{
    return listPane(QObject::tr("Kategorien ordnen deine Posten. Die Liste der Kategorien "
                                "kommt mit der Kategorienverwaltung."),
                    nullptr);
}

QWidget *createAccountsPane(KolvarAppDelegate &delegate)
{
    auto *table = new QTableView;
    Binder::attachView(table, delegate.accountController());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setObjectName(QStringLiteral("accountsTableView"));
    return listPane(QObject::tr("Die Konten des ausgewählten Benutzers."), table);
}

QWidget *createTemplatesPane(KolvarAppDelegate &)
{
    return listPane(QObject::tr("Vorlagen machen wiederkehrende Posten schnell. Die Liste der "
                                "Vorlagen kommt mit der Vorlagenverwaltung."),
                    nullptr);
}

} // namespace ShellViews
