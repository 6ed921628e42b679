#include "app/processend.h"

#include <QProcess>
#include <QTest>

// The tests' one wait for a program's end: it reports the end the program really had, or that
// the time ran out, whenever the end comes (before the wait, at once, slowly, never).
class TestProcessEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsTheRealEnd_data();
    void reportsTheRealEnd();
    void missingProgram();
    void stopKillsWhatIgnoresTheRequest();
};

void TestProcessEnd::reportsTheRealEnd_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("atLeastMs");

    QTest::newRow("quits at once") << "exit 0" << false << 20000 << true << false << 0 << 0;
    // The event loop (a wait for a window, a typed key) saw the end before the wait began.
    QTest::newRow("quit before the wait") << "exit 0" << true << 20000 << true << false << 0 << 0;
    QTest::newRow("fails") << "exit 3" << false << 20000 << true << false << 3 << 0;
    QTest::newRow("quits slowly") << "sleep 1" << false << 20000 << true << false << 0 << 900;
    QTest::newRow("crashes") << "kill -SEGV $$" << false << 20000 << true << true << -1 << 0;
    QTest::newRow("never quits") << "exec sleep 60" << false << 1500 << false << false << -1
                                 << 1500;
}

void TestProcessEnd::reportsTheRealEnd()
{
    QFETCH(QString, script);
    QFETCH(bool, seenBefore);
    QFETCH(int, timeout);
    QFETCH(bool, ended);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);
    QFETCH(int, atLeastMs);

    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (seenBefore)
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
    const ProcessEnd end = waitForEnd(process, timeout);
    QVERIFY(!end.failedToStart);
    QVERIFY2(end.ended == ended, qPrintable(end.describe()));
    QVERIFY2(end.waitedMs >= (seenBefore ? 0 : atLeastMs), qPrintable(end.describe()));
    if (ended) {
        QCOMPARE(end.status, crashed ? QProcess::CrashExit : QProcess::NormalExit);
        if (!crashed)
            QCOMPARE(end.exitCode, exitCode);
        QCOMPARE(end.succeeded(), !crashed && exitCode == 0);
        QVERIFY2(end.waitedMs < timeout, qPrintable(end.describe()));
    } else {
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(!end.succeeded());
        QVERIFY(end.describe().contains(QStringLiteral("still running")));
        const ProcessEnd stopped = stopProcess(process, 20000);
        QVERIFY2(stopped.ended, qPrintable(stopped.describe()));
        QCOMPARE(process.state(), QProcess::NotRunning);
    }
}

// A program that could not start has no end to wait for: the wait says so at once.
void TestProcessEnd::missingProgram()
{
    QProcess missing;
    missing.start(QStringLiteral("/nonexistent/kolvar-no-such-program"), QStringList());
    const ProcessEnd none = waitForEnd(missing, 20000);
    QVERIFY(none.failedToStart);
    QVERIFY(!none.ended);
    QVERIFY(!none.succeeded());
}

// A program that ignores the request to stop is killed after the grace time; the stop says so.
void TestProcessEnd::stopKillsWhatIgnoresTheRequest()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; exec sleep 60")});
    // Asked before the request is ignored, it would simply end.
    QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 20000));
    const ProcessEnd end = stopProcess(process, 800);
    QVERIFY2(!end.ended, qPrintable(end.describe()));
    QCOMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(TestProcessEnd)
#include "tst_processend.moc"
