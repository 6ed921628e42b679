/*
 * Builds the list views and list panes of the shell and ties each to the controllers the delegate
 * hands out. The three panes share one layout helper, which puts a hint above the list.
 */
#include "shell/shellviews.h"

#include "app/kolvarappdelegate.h"
#include "entries/entriestable.h"
#include "entries/listpanes.h"
#include "platform/binder.h"

#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QVBoxLayout>

namespace ShellViews {

namespace {

// The pane comes back without a parent, so the caller has to place it in a window or delete it;
// the layout makes the label, the list and the widgets below its children.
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
    // Without a list the stretch takes the spare height and keeps the hint at the top; with one it
    // gets 0, so the list, added with stretch 1, grows instead.
    layout->addStretch(list ? 0 : 1);
    pane->resize(560, 420);
    return pane;
}

} // namespace

QTableView *createEntriesView(KolvarAppDelegate &delegate)
{
    auto *view = new EntriesTable(delegate.controllers(), delegate.settings());
    view->setObjectName(QStringLiteral("itemsTableView"));
    return view;
}

QListView *createYearsView(KolvarAppDelegate &delegate)
{
    auto *view = new QListView;
    Binder::attachView(view, delegate.yearController());
    // Qt's default triggers could open an editor in the row on a double click, the gesture
    // installShell ties to editYear and editList.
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

QWidget *createCategoriesPane(KolvarAppDelegate &delegate)
{
    return listPane(QObject::tr("Kategorien ordnen deine Posten."),
                    new GroupsPane(delegate.controllers().groups()));
}

QWidget *createAccountsPane(KolvarAppDelegate &delegate)
{
    auto *pane = new AccountsPane(delegate.accountController());
    // The name goes to the table inside, not to the pane around it, so a search by name finds the
    // table itself.
    pane->table()->setObjectName(QStringLiteral("accountsTableView"));
    return listPane(QObject::tr("Die Konten des ausgewählten Benutzers."), pane);
}

QWidget *createTemplatesPane(KolvarAppDelegate &delegate)
{
    return listPane(QObject::tr("Vorlagen machen wiederkehrende Posten schnell."),
                    new TemplatesPane(delegate.controllers().templates(),
                                      delegate.controllers().accounts(),
                                      delegate.controllers().groups(), delegate.settings()));
}

} // namespace ShellViews
