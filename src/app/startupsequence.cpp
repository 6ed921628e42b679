/*
 * Walks the step list twice: the undelayed steps run first and a false one ends everything, then
 * the delayed ones become single-shot timers.
 */
#include "app/startupsequence.h"

#include <QTimer>

QStringList StartupSequence::names() const
{
    QStringList result;
    for (const Step &step : m_steps)
        result.append(step.delayMs ? QStringLiteral("%1 (+%2 ms)").arg(step.name).arg(step.delayMs)
                                   : step.name);
    return result;
}

bool StartupSequence::run(QObject *context) const
{
    for (const Step &step : m_steps) {
        if (step.delayMs == 0 && !step.run())
            return false;
    }
    for (const Step &step : m_steps) {
        // The callback holds its own copy of run, so it does not need this sequence afterwards;
        // destroying context cancels it.
        if (step.delayMs > 0 && (!step.condition || step.condition()))
            QTimer::singleShot(step.delayMs, context, [run = step.run] { run(); });
    }
    return true;
}
