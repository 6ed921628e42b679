#include "app/kolvarappdelegate.h"
#include "app/singleinstance.h"
#include "app/startupdefaults.h"
#include "platform/dialogpanels.h"
#include "platform/progressdialoglongwork.h"
#include "print/printthread.h"
#include "platform/localization.h"
#include "platform/messageboxalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellinstall.h"

#include <QApplication>
#include <QListView>
#include <QLoggingCategory>
#include <QTableView>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Diagnostic detail stays quiet unless asked for with QT_LOGGING_RULES.
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QApplication::setApplicationVersion(QStringLiteral(KOLVAR_VERSION));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Localization::installTranslator();

    // One instance per user: a second start hands its files to the running one and ends, before
    // it touches any setting or the database.
    SingleInstance instance;
    const QStringList files =
        SingleInstance::filesFromArguments(QCoreApplication::arguments().mid(1));
    switch (instance.start(files)) {
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Unanswered:
        std::fprintf(stderr, "Kolvar läuft bereits, antwortet aber nicht.\n");
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }

    MessageBoxAlerts alerts;
    Alerts::setCurrent(&alerts);
    DialogPanels panels;
    Panels::setCurrent(&panels);
    // Long jobs run on the print thread, behind a progress dialog; quitting stops them first,
    // and lets the documents handed to it to close be closed before the program ends.
    LongWork::setRunner(&PrintThread::submit);
    ProgressDialogLongWork longWork;
    LongWork::setCurrent(&longWork);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &longWork, [&longWork] {
        longWork.finishAll();
        PrintThread::run([] {});
    });

    Settings &settings = Settings::shared();
    StartupDefaults::resetUpdaterSettings(settings);

    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    installProgram(window, delegate, settings);
    FileOpenDispatcher &fileOpener = delegate.fileOpener();
    fileOpener.requestOpen(files);
    QObject::connect(&instance, &SingleInstance::filesReceived, &fileOpener,
                     qOverload<const QStringList &>(&FileOpenDispatcher::requestOpen));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    // The settings are written here for the last time, on every way out: what changes after
    // (windows torn down) is not written, so a quit and a stop signal leave the same file.
    if (!delegate.awakeFromNib(&window) || delegate.sessionEnding()) {
        settings.synchronize();
        return 0;
    }
    startShell(window);
    const int status = app.exec();
    settings.synchronize();
    return status;
}
