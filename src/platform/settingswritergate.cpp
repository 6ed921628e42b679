#include "platform/settingswritergate.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

namespace {

struct Gate
{
    QMutex mutex;
    QWaitCondition changed;
    bool closed = false;
    bool held = false;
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
    QMutexLocker locker(&gate().mutex);
    gate().closed = true;
}

void SettingsWriterGate::open()
{
    QMutexLocker locker(&gate().mutex);
    gate().closed = false;
    gate().changed.wakeAll();
}

bool SettingsWriterGate::waitUntilHeld(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker locker(&gate().mutex);
    while (!gate().held) {
        if (!gate().changed.wait(&gate().mutex, deadline))
            return gate().held;
    }
    return true;
}

int SettingsWriterGate::writesEnded()
{
    QMutexLocker locker(&gate().mutex);
    return gate().ended;
}

bool SettingsWriterGate::waitUntilEnded(int count, int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker locker(&gate().mutex);
    while (gate().ended < count) {
        if (!gate().changed.wait(&gate().mutex, deadline))
            return gate().ended >= count;
    }
    return true;
}

void SettingsWriterGate::pass()
{
    QMutexLocker locker(&gate().mutex);
    while (gate().closed) {
        gate().held = true;
        gate().changed.wakeAll();
        gate().changed.wait(&gate().mutex);
    }
    gate().held = false;
}

void SettingsWriterGate::ended()
{
    QMutexLocker locker(&gate().mutex);
    ++gate().ended;
    gate().changed.wakeAll();
}
