#include "package/packagefeature.h"

#include "package/packagecontroller.h"
#include "shell/featureactions.h"
#include "shell/mainwindow.h"

PackageController *installPackageFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings, JournalController *journal)
{
    auto *package = new PackageController(controllers, settings, journal, &window);
    window.featureActions()->adopt(package->action());
    return package;
}
