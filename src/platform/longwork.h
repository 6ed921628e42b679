#pragma once

#include "platform/uitext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// How a running job learns that it is to stop and tells how far it has come. The job checks it
// between blocks of its work; the service and the user's "Abbrechen" set it.
class JobControl
{
public:
    bool cancelled() const { return m_cancelled.load(); }
    void cancel();
    // Reports the share done (0 to 1; a negative share only asks) and returns false once the
    // job is to stop.
    bool progress(double share);
    // The share reported last, 0 before the first report.
    double share() const { return m_share.load(); }

    // Called in progress() on the job's thread before it answers (the tests hold a job here).
    std::function<void(JobControl &)> onProgress;

private:
    std::atomic<bool> m_cancelled = false;
    std::atomic<double> m_share = 0;
};

// One piece of long work as the code asks for it: a core function of its own input, run off the
// main thread, and what follows it, run on the main thread at its end.
struct LongJob
{
    enum Verb { Create, Print };

    UiText name; // "Kassenbuch 2026"
    Verb verb = Create;
    // The window the job belongs to: the progress dialog is modal to it, and closing it stops
    // the job.
    QPointer<QObject> window;
    // Runs off the main thread; reads nothing but what it captured.
    std::function<void(JobControl &)> work;
    // Runs on the main thread when the work is over: `finished` is false when it was cancelled
    // (by "Abbrechen", a closed window or the program's end) and its outcome is to be dropped.
    std::function<void(bool finished)> done;
};

// A job's text as the progress dialog shows it.
struct ShownJob
{
    QString label; // "Kassenbuch 2026 wird erstellt …"
    QString cancelButton; // "Abbrechen"
    QPointer<QObject> window;
};

// The long-work service. The program installs one implementation at start (a progress dialog
// after half a second); tests install a scripted one. Jobs run one after the other: a second
// job waits for the first. Every call is made on the main thread.
class LongWork : public QObject
{
    Q_OBJECT

public:
    // Runs a job's work somewhere off the main thread and calls `done` on `context`'s thread
    // afterwards.
    using Runner = std::function<void(std::function<void()> work, QObject *context,
                                      std::function<void()> done)>;

    LongWork();
    ~LongWork() override;

    static LongWork &current();
    // Installs `work` (not owned; nullptr uninstalls) and returns the one it replaces.
    static LongWork *setCurrent(LongWork *work);
    // Where jobs run; without one, each on a thread of its own.
    static void setRunner(Runner runner);

    static ShownJob shownJob(const LongJob &job);

    // Queues the job; its control cancels it.
    std::shared_ptr<JobControl> start(LongJob job);
    // Whether a job runs or waits.
    bool busy() const;
    // Stops every job of `window` (all with nullptr): waiting ones are dropped, the running one
    // is cancelled. Their `done` is still called, with false.
    void cancel(QObject *window = nullptr);
    // Cancels every job and waits until the running one has stopped (at the program's end).
    void finishAll();

Q_SIGNALS:
    void idle();

protected:
    // The job begins: show its progress; `control` cancels it.
    virtual void began(const ShownJob &job, const std::shared_ptr<JobControl> &control) = 0;
    // The job is over (finished or not): take its progress away.
    virtual void ended(const std::shared_ptr<JobControl> &control) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void windowDestroyed(QObject *window);

private:
    struct Entry
    {
        LongJob job;
        std::shared_ptr<JobControl> control;
        QObject *window = nullptr; // kept to be recognised while it is destroyed
    };
    void next();
    void finish();

    std::deque<Entry> m_waiting;
    std::unique_ptr<Entry> m_running;
    std::shared_ptr<std::atomic<bool>> m_workOver;
};
