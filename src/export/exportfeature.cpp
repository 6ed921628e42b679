#include "export/exportfeature.h"

#include "app/kolvarappdelegate.h"
#include "app/mainwindow.h"
#include "entries/addcontroller.h"
#include "export/exportcontroller.h"
#include "platform/settings.h"

ExportController *installExportFeature(MainWindow &window, KolvarAppDelegate &delegate,
                                       AddController &entries)
{
    auto *controller = new ExportController(delegate.controllers(), Settings::shared(), &window);
    entries.setExportController(controller);
    window.addFeatureMenu(QObject::tr("Export"), {controller->exportAction()},
                          {QStringLiteral("exportButton")});
    return controller;
}
