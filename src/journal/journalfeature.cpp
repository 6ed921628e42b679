#include "journal/journalfeature.h"

#include "journal/journalcontroller.h"
#include "shell/featureactions.h"
#include "shell/mainwindow.h"

#include <QAction>

JournalController *installJournalFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings)
{
    auto *journal = new JournalController(controllers, settings, &window);
    // The window's toolbar items and menu entries "Berichte …" and "Suche …" trigger these.
    for (QAction *action : journal->actions())
        window.featureActions()->adopt(action);
    return journal;
}
