#include "print/printthread.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

// A QThread, not a plain one: Qt's text layout starts timers for long documents, which needs a
// thread Qt knows with an event dispatcher (they never fire here, and need not).
class Worker : public QThread
{
public:
    Worker()
    {
        start();
    }

    bool isCurrent() const { return QThread::currentThread() == this; }

    void perform(const std::function<void()> &work)
    {
        std::lock_guard turn(m_turn);
        std::unique_lock lock(m_mutex);
        m_work = &work;
        m_done = false;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
    }

protected:
    // Waits for work for the program's lifetime; nothing of it needs tearing down.
    void run() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_work != nullptr; });
            const std::function<void()> *work = m_work;
            lock.unlock();
            (*work)();
            lock.lock();
            m_work = nullptr;
            m_done = true;
            m_changed.notify_all();
        }
    }

private:
    std::mutex m_turn; // one caller at a time
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()> *m_work = nullptr;
    bool m_done = false;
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
    thread.perform(work);
}

} // namespace PrintThread
