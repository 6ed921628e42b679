#include "reports/reportsfeature.h"

#include "app/controllertree.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "reports/customreport.h"
#include "reports/reportswindowcontroller.h"
#include "shell/featureactions.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "controls/windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

namespace {

QStringList titles(const ListController *controller, const QString &key)
{
    QStringList out;
    for (const RecordPtr &record : controller->arrangedObjects()) {
        if (record)
            out << record->text(key);
    }
    return out;
}

} // namespace

void installReportsFeature(MainWindow &window, ControllerTree &controllers, Settings &settings)
{
    auto *action = new QAction(QStringLiteral("Eigene Berichte …"), &window);
    action->setObjectName(QStringLiteral("customReportsButton"));
    // Only the newest window is kept: every opening starts with fresh filters and title.
    auto current = std::make_shared<QPointer<ReportsWindowController>>();
    QObject::connect(action, &QAction::triggered, &window, [&window, &controllers, &settings,
                                                            current] {
        QProgressDialog progress(QStringLiteral("Alle Posten werden gesammelt …"), QString(), 0, 0,
                                 &window);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        delete current->data();
        const QList<ItemPtr> entries = CustomReport::gather(controllers.currentYears());
        progress.close();

        auto *reports = new ReportsWindowController(
            settings, [&window] { window.guiController()->showIBookWindow(); }, &window);
        *current = reports;
        reports->setBeginDate(CustomReport::earliestDate(entries), QDate::currentDate());
        reports->setArray(entries, titles(controllers.accounts(), AccountKey::title),
                          titles(controllers.groups(), GroupKey::title));
        WindowGeometry::centreAndShow(reports);
    });
    window.featureActions()->adopt(action);
}
