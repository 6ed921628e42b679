/*
 * Builds the controllers of the side ledgers and ties them to the rest of the program: to entry
 * storing, quitting, saving and the host's menu. The hooks installed here outlast this call, so
 * they hold the controllers through QPointer and skip one that has been destroyed. The save hook
 * extends a chain: it wraps the one already in the database and replaces it.
 */
#include "ledgers/ledgersfeature.h"

#include "app/featurehost.h"
#include "app/database.h"
#include "app/kolvarappdelegate.h"
#include "entries/addcontroller.h"
#include "ledgers/allowancecontroller.h"
#include "ledgers/inventorycontroller.h"
#include "ledgers/kassenbuchcontroller.h"
#include "ledgers/uebersichtcontroller.h"
#include "platform/settings.h"

#include <QAction>
#include <QPointer>

void installLedgersFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                           AddController &entries)
{
    ControllerTree &controllers = delegate.controllers();
    QWidget *window = host.mainWidget();
    Settings &settings = Settings::shared();
    auto *cashBook = new KassenbuchController(controllers, settings, window);
    auto *inventory = new InventoryController(controllers, settings, window);
    auto *allowances = new AllowanceController(controllers, settings, entries, window);
    auto *overview = new UebersichtController(controllers, window);
    // Once the entry controller is destroyed this answers true, since no open entry is left to
    // store; until then the answer is that of storeOpenNewEntry().
    const auto storeOpenEntry = [open = QPointer<AddController>(&entries)] {
        return !open || open->storeOpenNewEntry();
    };
    cashBook->setBeforeTakeOver(storeOpenEntry);
    inventory->setBeforeTakeOver(storeOpenEntry);
    // An open inventory sheet ends as "Abbrechen" ends it before the program's last save.
    delegate.addQuitStep([open = QPointer<InventoryController>(inventory)] {
        if (open)
            open->endSheets();
    });
    // Saves write what was confirmed: an open sheet's item stays out of the archive, beside
    // whatever the windows installed before set aside.
    Database &database = delegate.database();
    // The earlier hook is moved into the capture before the assignment replaces it. Reading it
    // from the database inside the lambda instead would make the hook call itself.
    database.setAsideUnstored = [before = std::move(database.setAsideUnstored),
                                 open = QPointer<InventoryController>(inventory)] {
        std::function<void()> putBackBefore = before ? before() : std::function<void()>();
        std::function<void()> putBackSheets = open ? open->setAsideUnstored()
                                                   : std::function<void()>();
        // With nothing set aside on either side the result is an empty function, the same sign
        // tested for in the earlier hook's result.
        if (!putBackBefore && !putBackSheets)
            return std::function<void()>();
        return std::function<void()>([putBackBefore = std::move(putBackBefore),
                                      putBackSheets = std::move(putBackSheets)] {
            // Put back in reverse order: the sheets were set aside last and return first.
            if (putBackSheets)
                putBackSheets();
            if (putBackBefore)
                putBackBefore();
        });
    };
    host.addFeatureMenu(QObject::tr("Nebenbücher"),
                        {cashBook->openAction(), inventory->openAction(),
                         allowances->openAction(), overview->openAction(), nullptr,
                         cashBook->takeOverAction()});
    // The toolbar and the segments start the ledgers through the same actions.
    for (QAction *action : {cashBook->openAction(), inventory->openAction(),
                            allowances->openAction(), overview->openAction()})
        host.adoptAction(action);
}
