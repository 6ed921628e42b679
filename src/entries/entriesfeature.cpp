#include "entries/entriesfeature.h"

#include "app/kolvarappdelegate.h"
#include "app/mainwindow.h"
#include "entries/addcontroller.h"
#include "entries/arraycontrolleritem.h"
#include "entries/arraycontrollertab.h"
#include "entries/entriestable.h"
#include "entries/rowdragview.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

AddController *installEntriesFeature(MainWindow &window, KolvarAppDelegate &delegate)
{
    auto *entries = new AddController(delegate.controllers(), delegate.settings(), &window);
    auto *table = qobject_cast<EntriesTable *>(window.entriesView());

    // The delete action of the menu asks through the entries table's controller.
    QAction *deleteItem = entries->action(QStringLiteral("deleteItem"));
    QList<QAction *> actions;
    for (const char *name :
         {"addYear", "editYear", "deleteYear", "", "addList", "editList", "deleteList", "",
          "addItem", "editItem", "duplicateItem", "deleteItem", "makeTemplateFromItem", "",
          "addAccount", "addGroup", "addTemplate", "", "editRates"})
        actions.append(*name ? entries->action(QString::fromLatin1(name)) : nullptr);
    if (table) {
        actions.append(nullptr);
        actions.append(table->sortMenu()->menuAction());
        actions.append(table->colouringAction());
    }
    window.addFeatureMenu(QObject::tr("Buchungen"), actions,
                          {QStringLiteral("addYear"), QStringLiteral("addList"),
                           QStringLiteral("addItem"), deleteItem->objectName()});

    QObject::connect(window.entriesView(), &QAbstractItemView::doubleClicked, entries,
                     &AddController::editItem);
    QObject::connect(window.yearsView(), &QAbstractItemView::doubleClicked, entries,
                     &AddController::editYear);
    QObject::connect(window.periodsView(), &QAbstractItemView::doubleClicked, entries,
                     &AddController::editList);
    RowDragView::install(window.yearsView(), entries->yearDrag());
    RowDragView::install(window.periodsView(), entries->periodDrag());

    // Until the preferences window hosts the lists, they open from the settings menu.
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QObject::tr("Einstellungen")) {
            menu->menu()->addSeparator();
            menu->menu()->addAction(entries->action(QStringLiteral("editLists")));
        }
    }
    return entries;
}
