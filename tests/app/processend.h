#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>

// How a program the test started ended, as its own state tells it. QProcess::waitForFinished()
// is no such wait: it answers false for a program whose end the event loop has already seen,
// and under load it has come back false before its time while the program was still quitting.
// This wait runs the event loop until the process itself says it has ended, or its deadline
// passes, and tells which of the two it was.
struct ProcessEnd
{
    // The program ended within the time given (by itself, a signal or a crash).
    bool ended = false;
    // It never started, so there is no end to wait for.
    bool failedToStart = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    int waitedMs = 0;

    // Ended of its own accord with exit code 0.
    bool succeeded() const { return ended && status == QProcess::NormalExit && exitCode == 0; }

    // For a failure message: what became of the program.
    QString describe() const
    {
        if (failedToStart)
            return QStringLiteral("the program did not start");
        if (!ended)
            return QStringLiteral("the program was still running after %1 ms").arg(waitedMs);
        if (status == QProcess::CrashExit)
            return QStringLiteral("the program crashed after %1 ms").arg(waitedMs);
        return QStringLiteral("the program ended with exit code %1 after %2 ms")
            .arg(exitCode)
            .arg(waitedMs);
    }
};

// Waits up to `timeoutMs` for `process` to end, running the event loop meanwhile (the process
// learns of its end from it). A process that ended before the call is reported as ended.
inline ProcessEnd waitForEnd(QProcess &process, int timeoutMs = 30000)
{
    Q_ASSERT(QCoreApplication::instance());
    ProcessEnd end;
    QElapsedTimer waited;
    waited.start();
    const auto remaining = [&] { return int(qMax<qint64>(0, timeoutMs - waited.elapsed())); };
    if (process.state() == QProcess::Starting)
        (void)QTest::qWaitFor([&] { return process.state() != QProcess::Starting; }, remaining());
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart) {
        end.failedToStart = true;
        return end;
    }
    end.ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, remaining());
    end.waitedMs = int(waited.elapsed());
    if (end.ended) {
        end.status = process.exitStatus();
        end.exitCode = process.exitCode();
    }
    return end;
}

// Waits up to `timeoutMs` for `process` to have started, by its own state; false when it could
// not start or is still starting.
inline bool waitForStart(QProcess &process, int timeoutMs = 30000)
{
    (void)QTest::qWaitFor([&] { return process.state() != QProcess::Starting; }, timeoutMs);
    return process.state() == QProcess::Running ||
           (process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart);
}

// Ends `process`: asks it to stop (SIGTERM) and waits up to `graceMs`, then kills it and waits
// for that end too. Returns how it ended on the request, or that it had to be killed
// (`ended` false).
inline ProcessEnd stopProcess(QProcess &process, int graceMs = 20000)
{
    if (process.state() == QProcess::NotRunning)
        return waitForEnd(process, 0);
    process.terminate();
    ProcessEnd end = waitForEnd(process, graceMs);
    if (!end.ended) {
        process.kill();
        (void)waitForEnd(process, 30000);
    }
    return end;
}
