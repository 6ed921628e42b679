/*
 * Hooks the progress callback of each job so that a test can park the job's thread. began()
 * publishes the control and sets the callback, which waits while m_held is set; ended() takes both
 * back. m_mutex guards the flags and m_running.
 */
#include "platform/scriptedlongwork.h"

ScriptedLongWork::ScriptedLongWork()
    : m_previous(LongWork::setCurrent(this))
{}

ScriptedLongWork::~ScriptedLongWork()
{
    // Lifts the hold first, so a job parked in onProgress can leave its wait before finishAll().
    release();
    finishAll();
    if (&LongWork::current() == this)
        LongWork::setCurrent(m_previous);
}

void ScriptedLongWork::hold(bool held)
{
    std::lock_guard lock(m_mutex);
    m_held = held;
    m_changed.notify_all();
}

bool ScriptedLongWork::holding() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void ScriptedLongWork::pressCancel()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        m_running->cancel();
    m_changed.notify_all();
}

void ScriptedLongWork::began(const ShownJob &job, const std::shared_ptr<JobControl> &control)
{
    m_labels.append(job.label);
    m_shown.append(job);
    {
        std::lock_guard lock(m_mutex);
        m_running = control;
    }
    // Runs on the job's thread: waits while held, unless the job is cancelled meanwhile (by
    // "Abbrechen" or its window closing, which go through the control).
    control->onProgress = [this](JobControl &running) {
        std::unique_lock lock(m_mutex);
        m_holding = true;
        // A cancel made on the control itself need not signal m_changed, so the flag is checked
        // again every 10 ms.
        while (m_held && !running.cancelled())
            m_changed.wait_for(lock, std::chrono::milliseconds(10));
        m_holding = false;
    };
}

void ScriptedLongWork::ended(const std::shared_ptr<JobControl> &control)
{
    std::lock_guard lock(m_mutex);
    control->onProgress = nullptr;
    if (m_running == control)
        m_running.reset();
}
