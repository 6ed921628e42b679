#include "print/printthread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class Worker
{
public:
    Worker()
        : m_thread([this] { loop(); })
    {
        m_id = m_thread.get_id();
        // Blocked waiting for work when the program ends; nothing of it needs tearing down.
        m_thread.detach();
    }

    bool isCurrent() const { return std::this_thread::get_id() == m_id; }

    void run(const std::function<void()> &work)
    {
        std::lock_guard turn(m_turn);
        std::unique_lock lock(m_mutex);
        m_work = &work;
        m_done = false;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_done; });
    }

private:
    void loop()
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

    std::mutex m_turn; // one caller at a time
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()> *m_work = nullptr;
    bool m_done = false;
    std::thread m_thread;
    std::thread::id m_id;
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
    thread.run(work);
}

} // namespace PrintThread
