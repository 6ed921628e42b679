#include "app/programending.h"

#include "app/kolvarappdelegate.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

Q_DECLARE_LOGGING_CATEGORY(lcDelegate)

namespace {

// The ending whose data an exit() saves, while it lives.
std::atomic<ProgramEnding *> exitSaver{nullptr};
QtMessageHandler previousMessageHandler = nullptr;

void saveOnExit()
{
    ProgramEnding *ending = exitSaver.load();
    const QCoreApplication *app = QCoreApplication::instance();
    // Only the main thread touches the records; an exit() from elsewhere saves nothing.
    if (!ending || !app || QThread::currentThread() != app->thread())
        return;
    if (exitSaver.compare_exchange_strong(ending, nullptr))
        ending->saveAtExit();
}

void forwardMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Qt's xcb plugin says this right before it calls exit(): everything still stands here, so the
// last save runs now rather than among the static destructors of exit().
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    forwardMessage(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        saveOnExit();
}

} // namespace

ProgramEnding::ProgramEnding(KolvarAppDelegate &delegate)
    : m_delegate(delegate)
{
    // Made now, so it is torn down only after the save at exit has waited for its work.
    QThreadPool::globalInstance();
    exitSaver.store(this);
    static const bool installed = [] {
        previousMessageHandler = qInstallMessageHandler(watchMessages);
        return std::atexit(saveOnExit) == 0;
    }();
    Q_UNUSED(installed);
    connect(&m_sessionEnd, &SessionEnd::requested, this, &ProgramEnding::endSession);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &ProgramEnding::commitData);
}

void ProgramEnding::commitData(QSessionManager &manager)
{
    if (!manager.allowsInteraction())
        return saveAtSessionEnd();
    // The session ends whatever is open: a question or sheet as its cancel, then the save.
    cancelOpenDialogs();
    if (!mayEndAfter(saveForQuit()))
        manager.cancel();
    manager.release();
    m_delegate.settings().synchronize();
}

ProgramEnding::~ProgramEnding()
{
    // Ended as main() ends it: the data was saved on the way.
    ProgramEnding *self = this;
    exitSaver.compare_exchange_strong(self, nullptr);
}

void ProgramEnding::saveAtExit()
{
    Database &database = m_delegate.database();
    // No window reacts to the outcome: their display may be gone.
    const QSignalBlocker quiet(&database);
    m_delegate.controllers().storeSelection(false);
    const Database::SaveResult result = database.saveDataToDisk();
    if (database.hasUnsavedChanges() || result.status == Database::SaveStatus::Busy)
        qCWarning(lcDelegate) << "the database could not be saved at the program's end:"
                              << result.error;
    else
        qCInfo(lcDelegate) << "saved at the program's end";
    m_delegate.settings().synchronize();
}

Database::SaveResult ProgramEnding::saveForQuit()
{
    for (const std::function<void()> &step : m_endingSteps)
        step();
    for (const std::function<void()> &step : m_quitSteps)
        step();
    Q_EMIT m_delegate.willTerminate();
    m_delegate.settings().setBool(KolvarAppDelegate::allowWindowKey, false);
    m_delegate.controllers().storeSelection(false);
    return m_delegate.database().saveDataToDisk();
}

void ProgramEnding::saveAtSessionEnd()
{
    // An open question or sheet is answered as its cancel; its road goes back after this save.
    cancelOpenDialogs();
    const Database::SaveResult result = saveForQuit();
    if (m_delegate.database().hasUnsavedChanges() || result.status == Database::SaveStatus::Busy)
        qCWarning(lcDelegate) << "the database could not be saved at the session end:"
                              << result.error;
    m_delegate.settings().synchronize();
}

bool ProgramEnding::endOpenWork()
{
    for (const auto &mayEnd : m_quitQuestions)
        if (!mayEnd(UiText("Abbrechen")))
            return false;
    for (const std::function<void()> &step : m_quitSteps)
        step();
    Q_EMIT m_delegate.willTerminate();
    return true;
}

bool ProgramEnding::cancelOpenDialogs()
{
    bool cancelled = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() &&
            (dialog->isModal() || dialog->windowModality() != Qt::NonModal)) {
            dialog->reject();
            cancelled = true;
        }
    }
    return cancelled;
}

void ProgramEnding::endSession()
{
    // A second stop signal while the quit's own question is open waits for its answer.
    if (m_askingToEnd)
        return;
    // Questions and sheets open now are answered as their cancel; the save follows once their
    // roads have gone back (a cancelled folder switch puts its settings back first). Dialogs that
    // keep coming back are given up on after a while: the save matters more.
    if (m_endRounds < 20 && cancelOpenDialogs()) {
        ++m_endRounds;
        QTimer::singleShot(0, this, &ProgramEnding::endSession);
        return;
    }
    const Database::SaveResult result = saveForQuit();
    if (result.status == Database::SaveStatus::Busy) {
        // A replacement under way: never taken as saved; the save runs once it is done.
        QTimer::singleShot(50, this, &ProgramEnding::endSession);
        return;
    }
    m_endRounds = 0;
    // A stop signal may come while the data folder is away: the changes are worth a question.
    if (!mayEndAfter(result))
        return;
    m_delegate.settings().synchronize();
    m_sessionEnding = true;
    // exit() ends every running event loop, also that of a dialog shown before the main loop
    // (the first-start disclaimer); quit() would leave the program waiting in it.
    QCoreApplication::exit(0);
}

bool ProgramEnding::applicationShouldTerminate()
{
    for (const auto &mayQuit : m_quitQuestions)
        if (!mayQuit(UiText("Nicht beenden")))
            return false;
    for (const auto &mayEnd : m_endingQuestions)
        if (!mayEnd())
            return false;
    return mayEndAfter(saveForQuit());
}

bool ProgramEnding::mayEndAfter(const Database::SaveResult &result)
{
    // A save that could not run (a replacement under way) is never taken as done.
    if (!m_delegate.database().hasUnsavedChanges() && result.status != Database::SaveStatus::Busy)
        return true;
    // A second stop signal while the question is open waits for the answer.
    if (m_askingToEnd)
        return false;
    const QScopedValueRollback<bool> askingNow(m_askingToEnd, true);
    // Ending now would lose everything since the last good save: ask first.
    const int answer = Alerts::current().run(
        "Fehler!",
        UiText(tr("Deine Änderungen seit dem letzten Sichern sind nicht gespeichert.\n\n%1\n\n"
                  "Wenn du Kolvar jetzt beendest, gehen sie verloren.")
                   .arg(m_delegate.unsavedReason(result))),
        {"Nicht beenden", "Trotzdem beenden"}, AlertStyle::Critical);
    return answer == Alerts::SecondButton;
}
