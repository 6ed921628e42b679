/*
 * Creates the export controller with the main window's widget as its parent, so that widget
 * deletes it and not the caller, and hands its one action to both the feature menu and the host.
 */
#include "export/exportfeature.h"

#include "app/featurehost.h"
#include "app/kolvarappdelegate.h"
#include "export/exportcontroller.h"
#include "platform/settings.h"

ExportController *installExportFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                                       StatementController *statement)
{
    auto *controller =
        new ExportController(delegate.controllers(), Settings::shared(), host.mainWidget());
    controller->setStatementController(statement);
    host.addFeatureMenu(QObject::tr("Export"), {controller->exportAction()});
    // The toolbar's "Exportieren" starts the same action.
    host.adoptAction(controller->exportAction());
    return controller;
}
