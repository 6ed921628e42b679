/*
 * One mutex and one condition variable tie a writer thread to the threads steering it. The writer
 * calls pass(), which blocks while the gate is closed and no pass is left, then ended(), which
 * raises a count that waiters compare with their target.
 */
#include "platform/settingswritergate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool held = false;
    int passes = 0; // writes let through the closed gate
    int ended = 0;
};

Gate &gate()
{
    static Gate *instance = new Gate; // the writer may pass it while the process ends
    return *instance;
}

} // namespace

void SettingsWriterGate::close()
{
    std::lock_guard locker(gate().mutex);
    gate().closed = true;
    // Drops passes left over from earlier, so the next write really stops.
    gate().passes = 0;
}

void SettingsWriterGate::passOne()
{
    std::lock_guard locker(gate().mutex);
    ++gate().passes;
    // Writer and waiters share this condition variable, so waking just one could miss the writer.
    gate().changed.notify_all();
}

void SettingsWriterGate::open()
{
    std::lock_guard locker(gate().mutex);
    gate().closed = false;
    gate().changed.notify_all();
}

bool SettingsWriterGate::waitUntilHeld(int ms)
{
    std::unique_lock locker(gate().mutex);
    return gate().changed.wait_for(locker, std::chrono::milliseconds(ms),
                                   [] { return gate().held; });
}

int SettingsWriterGate::writesEnded()
{
    std::lock_guard locker(gate().mutex);
    return gate().ended;
}

// The count is never reset: after writesEnded() gave 3, wait for 4 to see one more.
bool SettingsWriterGate::waitUntilEnded(int count, int ms)
{
    std::unique_lock locker(gate().mutex);
    return gate().changed.wait_for(locker, std::chrono::milliseconds(ms),
                                   [count] { return gate().ended >= count; });
}

void SettingsWriterGate::pass()
{
    std::unique_lock locker(gate().mutex);
    while (gate().closed && gate().passes == 0) {
        gate().held = true;
        gate().changed.notify_all();
        gate().changed.wait(locker);
    }
    // A writer released by open() uses no pass; otherwise 0 would become -1.
    if (gate().closed)
        --gate().passes;
    gate().held = false;
}

void SettingsWriterGate::ended()
{
    std::lock_guard locker(gate().mutex);
    ++gate().ended;
    gate().changed.notify_all();
}
