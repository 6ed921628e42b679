#include "journal/journalfeature.h"

#include "app/mainwindow.h"
#include "journal/journalcontroller.h"

#include <QAction>

JournalController *installJournalFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings)
{
    auto *journal = new JournalController(controllers, settings, &window);
    window.addFeatureMenu(QObject::tr("Berichte"), journal->actions(),
                          {QStringLiteral("journalButton"), QStringLiteral("searchButton")});
    return journal;
}
