#pragma once

#include "app/database.h"
#include "app/sessionend.h"
#include "platform/uitext.h"

#include <QObject>
#include <functional>
#include <vector>

class KolvarAppDelegate;
class QSessionManager;

// Every way the program ends: the quit the user starts (Strg+Q, the close button), a stop signal
// and the end of the desktop session. Each runs the windows' quit steps and saves what was
// stored; an ending the user did not start answers an open question or sheet as its cancel
// first. The same questions and steps end the windows' work before the database is replaced.
class ProgramEnding : public QObject
{
    Q_OBJECT

public:
    explicit ProgramEnding(KolvarAppDelegate &delegate);
    ~ProgramEnding() override;

    // Whether a signal or the session manager has ended the program (the data is saved).
    bool sessionEnding() const { return m_sessionEnding; }
    // The quit: asks the quit questions, stores the selection and saves. False when a question
    // or changes left unsaved made the user stay.
    bool applicationShouldTerminate();
    // The same save when the desktop session ends without a chance to ask (an open question or
    // sheet is answered as its cancel): a failure is only logged.
    void saveAtSessionEnd();
    // Before the database is replaced: the quit questions with "Abbrechen" to stay, then the
    // quit steps, so no window keeps a record of the tree that goes. False when the user stays.
    bool endOpenWork();

    void addQuitStep(std::function<void()> step) { m_quitSteps.push_back(std::move(step)); }
    void addQuitQuestion(std::function<bool(const UiText &stay)> question)
    {
        m_quitQuestions.push_back(std::move(question));
    }
    // Work the program's end stops (not a replacement of the database): a quit the user starts
    // asks `question` (false keeps the program running), and every ending runs `step` before the
    // save.
    void addEndingQuestion(std::function<bool()> question)
    {
        m_endingQuestions.push_back(std::move(question));
    }
    void addEndingStep(std::function<void()> step) { m_endingSteps.push_back(std::move(step)); }

    // The last save when the process ends by exit() from inside the event loop: Qt's X11
    // connection does so when the display is gone (a crashed server, a session ended by killing
    // its processes), before a stop signal's queued save can run. Writes what was stored, never
    // a draft, after any save still running, and asks and closes nothing (the display may be
    // gone). Runs once per process, on the main thread only.
    void saveAtExit();

    // Cancels the modal dialogs open now (as Esc would); whether there were any.
    static bool cancelOpenDialogs();

private:
    Database::SaveResult saveForQuit();
    // Whether the program may end after the quit's save: asks when changes would be lost.
    bool mayEndAfter(const Database::SaveResult &result);
    // A stop signal: open questions and sheets answered as their cancel, then the save as at
    // quit, then the end of the event loop.
    void endSession();
    void commitData(QSessionManager &manager);

    KolvarAppDelegate &m_delegate;
    SessionEnd m_sessionEnd;
    bool m_sessionEnding = false;
    std::vector<std::function<void()>> m_quitSteps;
    std::vector<std::function<bool(const UiText &)>> m_quitQuestions;
    std::vector<std::function<bool()>> m_endingQuestions;
    std::vector<std::function<void()>> m_endingSteps;
    bool m_askingToEnd = false; // the quit's question about unsaved changes is open
    int m_endRounds = 0;        // stop signal: rounds spent cancelling dialogs
};
