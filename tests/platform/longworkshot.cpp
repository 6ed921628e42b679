// Developer program for screenshots: the year reports' window with the progress dialog of a
// long report over it, as the user sees it half a second after "Vorschau". Quits by itself.
//
// Usage: longworkshot [seconds]   (5 by default)

#include "journal/journalwindow.h"
#include "platform/localization.h"
#include "platform/progressdialoglongwork.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Localization::installTranslator();
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;

    JournalWindow window;
    window.kindButton(2)->setChecked(true);
    window.show();
    if (QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }

    ProgressDialogLongWork longWork;
    LongWork::setCurrent(&longWork);
    LongJob job;
    job.name = UiText::verbatim(QStringLiteral("Übersicht Abrechnungen 2026"));
    job.window = &window;
    job.work = [](JobControl &control) {
        for (int step = 0; step < 100000 && control.progress(std::min(0.37, step / 100.0)); ++step)
            QThread::msleep(20);
    };
    job.done = [](bool) {};
    longWork.start(std::move(job));
    QTimer::singleShot(seconds * 1000, &app, [&longWork] {
        longWork.finishAll();
        QCoreApplication::quit();
    });
    return app.exec();
}
