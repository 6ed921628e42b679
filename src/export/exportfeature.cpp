#include "export/exportfeature.h"

#include "app/kolvarappdelegate.h"
#include "entries/addcontroller.h"
#include "export/exportcontroller.h"
#include "platform/settings.h"
#include "shell/featureactions.h"
#include "shell/mainwindow.h"

ExportController *installExportFeature(MainWindow &window, KolvarAppDelegate &delegate,
                                       AddController &entries)
{
    auto *controller = new ExportController(delegate.controllers(), Settings::shared(), &window);
    entries.setExportController(controller);
    window.addFeatureMenu(QObject::tr("Export"), {controller->exportAction()});
    // The toolbar's "Exportieren" starts the same action.
    window.featureActions()->adopt(controller->exportAction());
    return controller;
}
