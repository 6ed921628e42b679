#include "app/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QApplication::setApplicationVersion(QStringLiteral(KOLVAR_VERSION));

    MainWindow window;
    window.show();
    return app.exec();
}
