#include "package/packagefeature.h"

#include "journal/journalcontroller.h"
#include "package/packagecontroller.h"
#include "shell/featureactions.h"
#include "shell/mainwindow.h"

void attachPackageToJournal(PackageController &package, JournalController &journal)
{
    // The same action as the main window's: one run at a time, whichever button started it.
    journal.setPackageAction(package.action());
    QObject::connect(&package, &PackageController::runningChanged, &journal,
                     &JournalController::setPackageRunning);
}

PackageController *installPackageFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings, JournalController *journal)
{
    auto *package = new PackageController(controllers, settings, journal, &window);
    window.featureActions()->adopt(package->action());
    if (journal)
        attachPackageToJournal(*package, *journal);
    return package;
}
