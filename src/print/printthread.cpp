#include "print/printthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

thread_local PrintThread::ProgressScope *t_progress = nullptr;

struct Task
{
    std::function<void()> work;
    // Runs on the print thread once the work is done.
    std::function<void()> finished;
    // The hook of the caller's thread, for work the caller waits for.
    PrintThread::ProgressScope *progress = nullptr;
};

// A QThread, not a plain one: Qt's text layout starts timers for long documents, which needs a
// thread Qt knows with an event dispatcher (they never fire here, and need not).
class Worker : public QThread
{
public:
    Worker()
    {
        // Every page handed to the PDF writer briefly takes a few hundred kilobytes (its
        // compressor) and gives them back; with glibc's starting thresholds the heap was handed
        // back to the system and faulted in again for each page, and blocks of a few megabytes
        // went to the system and back likewise. These are the values glibc itself moves to once
        // a large block has been freed, set from the start so a print does not depend on what
        // the program freed before it.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        start();
    }

    bool isCurrent() const { return QThread::currentThread() == this; }

    void enqueue(Task task)
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_changed.notify_all();
    }

    bool busy()
    {
        std::lock_guard lock(m_mutex);
        return m_working || !m_tasks.empty();
    }

protected:
    // Waits for work for the program's lifetime; nothing of it needs tearing down.
    void run() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_tasks.empty(); });
            Task task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_working = true;
            lock.unlock();
            t_progress = task.progress;
            task.work();
            t_progress = nullptr;
            if (task.finished)
                task.finished();
            lock.lock();
            m_working = false;
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_working = false;
};

Worker &worker()
{
    // Never destroyed: the thread outlives every static destructor.
    static auto *instance = new Worker;
    return *instance;
}

} // namespace

namespace PrintThread {

void run(const std::function<void()> &work)
{
    Worker &thread = worker();
    if (thread.isCurrent()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    thread.enqueue({work,
                    [&] {
                        std::lock_guard lock(mutex);
                        done = true;
                        doneChanged.notify_all();
                    },
                    t_progress});
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&] { return done; });
}

void submit(std::function<void()> work, QObject *context, std::function<void()> done)
{
    QPointer<QObject> receiver(context);
    worker().enqueue({std::move(work),
                      [receiver, done = std::move(done)] {
                          if (receiver && done)
                              QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
                      },
                      nullptr});
}

bool busy()
{
    return worker().busy();
}

ProgressScope::ProgressScope(std::function<bool(double)> hook)
    : m_hook(std::move(hook))
    , m_outer(t_progress)
{
    t_progress = this;
}

ProgressScope::~ProgressScope()
{
    t_progress = m_outer;
}

bool ProgressScope::report(double share)
{
    ProgressScope *self = t_progress;
    t_progress = m_outer;
    const bool goOn = m_hook(share);
    t_progress = self;
    return goOn;
}

bool progress(double share)
{
    return !t_progress || t_progress->report(share);
}

bool stopped()
{
    return !progress(-1);
}

} // namespace PrintThread
