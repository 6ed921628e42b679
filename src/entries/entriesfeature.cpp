#include "entries/entriesfeature.h"

#include "entries/addcontroller.h"
#include "entries/entriestable.h"
#include "entries/listpanes.h"
#include "entries/rowdragview.h"
#include "entries/selectionkeeper.h"
#include "app/kolvarappdelegate.h"
#include "shell/clientpane.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

void installEntriesFeature(MainWindow &window, AddController &entries)
{
    if (QMenu *menu = window.menu(QObject::tr("Buchungen"))) {
        menu->addSeparator();
        for (const char *name : {"makeTemplateFromItem", "addAccount", "addGroup", "addTemplate"})
            menu->addAction(entries.action(QString::fromLatin1(name)));
        if (auto *table = qobject_cast<EntriesTable *>(window.entriesView())) {
            menu->addSeparator();
            menu->addMenu(table->sortMenu());
            menu->addAction(table->colouringAction());
        }
    }
    RowDragView::install(window.yearsView());
    RowDragView::install(window.periodsView());
    SelectionKeeper::install(window.yearsView());
    SelectionKeeper::install(window.periodsView());
    if (ClientPane *clients = window.clientPane())
        RowDragView::install(clients->clientsView());
    // Saves write the open entry as it was last stored, and a new one never stored not at all.
    if (KolvarAppDelegate *delegate = window.delegate())
        delegate->database().setAsideUnstored = [entries = QPointer<AddController>(&entries)] {
            return entries ? entries->setAsideUnstored() : std::function<void()>();
        };
    // A year or period window left open at a quit leaves no nameless record behind.
    QObject::connect(window.delegate(), &KolvarAppDelegate::willTerminate, &entries,
                     &AddController::leaveLabelWindows);

    // A record just added is named at once in its pane of the preferences.
    QObject::connect(&entries, &AddController::listRecordAdded, &window,
                     [&window](AddController::List list, const RecordPtr &record) {
                         QXPreferencePanel *prefs = window.preferences();
                         if (!prefs)
                             return;
                         int pane = QXPreferencePanel::Templates;
                         switch (list) {
                         case AddController::List::Groups:
                             prefs->selectTab2();
                             pane = QXPreferencePanel::Categories;
                             break;
                         case AddController::List::Accounts:
                             prefs->selectTab3();
                             pane = QXPreferencePanel::Accounts;
                             break;
                         case AddController::List::Templates:
                             prefs->selectTab4();
                             break;
                         }
                         if (QWidget *host = prefs->pane(pane)) {
                             auto *listPane = qobject_cast<ListPane *>(host);
                             if (!listPane)
                                 listPane = host->findChild<ListPane *>();
                             if (listPane)
                                 listPane->startEditing(record);
                         }
                     });
}
