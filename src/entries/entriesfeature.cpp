/*
 * Connects the entries to the main window once its views exist: menu commands, drag and drop,
 * selection keeping, and hooks for saving and quitting. Parts the host does not offer, such as the
 * menu or the clients view, are passed over. Later, a record added to one of the lists travels
 * from the controller's signal to the matching preferences pane, where its editing starts.
 */
#include "entries/entriesfeature.h"

#include "entries/addcontroller.h"
#include "entries/entriestable.h"
#include "entries/listpanes.h"
#include "entries/rowdragview.h"
#include "entries/selectionkeeper.h"
#include "app/featurehost.h"
#include "app/kolvarappdelegate.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

// The connection at the end keeps a reference to `host`, so the host must live as long as both
// `entries` and the main widget; the connection ends with either of them.
void installEntriesFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                           AddController &entries)
{
    if (QMenu *menu = host.menu(QObject::tr("Buchungen"))) {
        menu->addSeparator();
        // These names are the keys by which the controller looks up its actions.
        for (const char *name : {"makeTemplateFromItem", "addAccount", "addGroup", "addTemplate"})
            menu->addAction(entries.action(QString::fromLatin1(name)));
        if (auto *table = qobject_cast<EntriesTable *>(host.entriesView())) {
            menu->addSeparator();
            // The sort menu and the colouring action still belong to the table, which shows the
            // same objects in its context menu.
            menu->addMenu(table->sortMenu());
            menu->addAction(table->colouringAction());
        }
    }
    // The entries table is not listed here because it installs its row dragging in its own
    // constructor.
    RowDragView::install(host.yearsView());
    RowDragView::install(host.periodsView());
    SelectionKeeper::install(host.yearsView());
    SelectionKeeper::install(host.periodsView());
    if (QAbstractItemView *clients = host.clientsView())
        RowDragView::install(clients);
    // Saves write the open entry as it was last stored, and a new one never stored not at all.
    delegate.database().setAsideUnstored = [entries = QPointer<AddController>(&entries)] {
        // The QPointer turns null when the controller is destroyed, so a later save gets an empty
        // function instead of reaching a dead object.
        return entries ? entries->setAsideUnstored() : std::function<void()>();
    };
    // A year or period window left open at a quit leaves no nameless record behind.
    host.whenTerminating(&entries, [&entries] { entries.leaveLabelWindows(); });

    // A record just added is named at once in its pane of the preferences.
    QObject::connect(&entries, &AddController::listRecordAdded, host.mainWidget(),
                     [&host](AddController::List list, const RecordPtr &record) {
                         auto pane = FeatureHost::PreferencePane::Templates;
                         switch (list) {
                         case AddController::List::Groups:
                             pane = FeatureHost::PreferencePane::Categories;
                             break;
                         case AddController::List::Accounts:
                             pane = FeatureHost::PreferencePane::Accounts;
                             break;
                         case AddController::List::Templates:
                             break;
                         }
                         if (QWidget *shown = host.showPreferencePane(pane)) {
                             // The pane shown may be the list pane itself or a page that contains
                             // one, so both are tried.
                             auto *listPane = qobject_cast<ListPane *>(shown);
                             if (!listPane)
                                 listPane = shown->findChild<ListPane *>();
                             if (listPane)
                                 listPane->startEditing(record);
                         }
                     });
}
