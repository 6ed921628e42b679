#include "journal/journalfeature.h"

#include "app/featurehost.h"
#include "journal/journalcontroller.h"

#include <QAction>

JournalController *installJournalFeature(FeatureHost &host, ControllerTree &controllers,
                                         Settings &settings)
{
    auto *journal = new JournalController(controllers, settings, host.mainWidget());
    // The window's toolbar items and menu entries "Berichte …" and "Suche …" trigger these.
    for (QAction *action : journal->actions())
        host.adoptAction(action);
    return journal;
}
