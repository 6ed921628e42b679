/*
 * Creates the package controller and hands its action to the host and, when there is one, to the
 * journal, which then also follows the start and end of each run.
 */
#include "package/packagefeature.h"

#include "app/featurehost.h"
#include "journal/journalcontroller.h"
#include "package/packagecontroller.h"

void attachPackageToJournal(PackageController &package, JournalController &journal)
{
    // The same action as the main window's: one run at a time, whichever button started it.
    journal.setPackageAction(package.action());
    QObject::connect(&package, &PackageController::runningChanged, &journal,
                     &JournalController::setPackageRunning);
}

PackageController *installPackageFeature(FeatureHost &host, ControllerTree &controllers,
                                         Settings &settings, JournalController *journal)
{
    // The main widget becomes the QObject parent and deletes the controller, so callers must not
    // delete the pointer returned.
    auto *package = new PackageController(controllers, settings, journal, host.mainWidget());
    host.adoptAction(package->action());
    if (journal)
        attachPackageToJournal(*package, *journal);
    return package;
}
