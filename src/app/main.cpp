#include "app/kolvarappdelegate.h"
#include "app/mainwindow.h"
#include "app/startupdefaults.h"
#include "platform/dialogpanels.h"
#include "platform/messageboxalerts.h"
#include "platform/settings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QApplication::setApplicationVersion(QStringLiteral(KOLVAR_VERSION));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    MessageBoxAlerts alerts;
    Alerts::setCurrent(&alerts);
    DialogPanels panels;
    Panels::setCurrent(&panels);

    Settings &settings = Settings::shared();
    StartupDefaults::resetUpdaterSettings(settings);

    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    if (!delegate.awakeFromNib(&window))
        return 0;
    const int status = app.exec();
    settings.synchronize();
    return status;
}
