// Long work: jobs run off the main thread one after the other, what follows a job runs on the
// main thread at its end, and a cancelled job or one whose window closes reports so and stops.

#include "platform/scriptedlongwork.h"
#include "print/printthread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// A job that counts its steps until cancelled or done, and what followed it.
struct Probe
{
    std::atomic<int> steps = 0;
    std::atomic<bool> ranOffMain = false;
    QList<bool> outcomes;
    QThread *doneOn = nullptr;
};

LongJob countingJob(Probe &probe, QObject *window, int stepsWanted, const char *name = "Kassenbuch 2026")
{
    LongJob job;
    job.name = UiText(name);
    job.window = window;
    QThread *main = QThread::currentThread();
    job.work = [&probe, stepsWanted, main](JobControl &control) {
        probe.ranOffMain = QThread::currentThread() != main;
        for (int i = 0; i < stepsWanted; ++i) {
            if (!control.progress(double(i) / stepsWanted))
                return;
            ++probe.steps;
            QThread::msleep(1);
        }
    };
    job.done = [&probe](bool finished) {
        probe.outcomes.append(finished);
        probe.doneOn = QThread::currentThread();
    };
    return job;
}

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobRunsOffTheMainThreadAndEndsOnIt_data()
    {
        QTest::addColumn<bool>("printThread");
        QTest::newRow("own thread") << false;
        QTest::newRow("print thread") << true;
    }

    void jobRunsOffTheMainThreadAndEndsOnIt()
    {
        QFETCH(bool, printThread);
        LongWork::setRunner(printThread ? LongWork::Runner(&PrintThread::submit) : LongWork::Runner());
        ScriptedLongWork work;
        Probe probe;
        QObject window;
        work.start(countingJob(probe, &window, 20));
        QVERIFY(work.busy());
        QTRY_VERIFY(!work.busy());
        QVERIFY(probe.ranOffMain);
        QCOMPARE(probe.steps.load(), 20);
        QCOMPARE(probe.outcomes, QList<bool>{true});
        QCOMPARE(probe.doneOn, QThread::currentThread());
        QCOMPARE(work.labels(), QStringList{QStringLiteral("Kassenbuch 2026 wird erstellt …")});
        QCOMPARE(work.shown().first().cancelButton, QStringLiteral("Abbrechen"));
        LongWork::setRunner({});
    }

    void printJobLabel()
    {
        ScriptedLongWork work;
        LongJob job;
        job.name = UiText("Inventar");
        job.verb = LongJob::Print;
        QCOMPARE(LongWork::shownJob(job).label, QStringLiteral("Inventar wird gedruckt …"));
    }

    void secondJobWaitsItsTurn()
    {
        ScriptedLongWork work;
        work.hold();
        Probe first;
        Probe second;
        QObject window;
        work.start(countingJob(first, &window, 5));
        work.start(countingJob(second, &window, 5, "Inventar"));
        QTRY_VERIFY(work.holding());
        QTest::qWait(30);
        // The second has not begun while the first is held.
        QCOMPARE(second.steps.load(), 0);
        QCOMPARE(work.labels().size(), 1);
        work.release();
        QTRY_VERIFY(!work.busy());
        QCOMPARE(first.outcomes, QList<bool>{true});
        QCOMPARE(second.outcomes, QList<bool>{true});
        QCOMPARE(second.steps.load(), 5);
        QCOMPARE(work.labels().size(), 2);
    }

    // "Abbrechen", the window closing (or going away) and the program's end all stop the
    // running job and drop the waiting ones of that window; each learns it did not finish.
    void stoppedJobs_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Abbrechen") << "cancel";
        QTest::newRow("window closed") << "close";
        QTest::newRow("window deleted") << "delete";
        QTest::newRow("program ends") << "quit";
    }

    void stoppedJobs()
    {
        QFETCH(QString, how);
        ScriptedLongWork work;
        work.hold();
        Probe running;
        Probe waiting;
        Probe elsewhere;
        auto *window = new QObject;
        QObject other;
        work.start(countingJob(running, window, 1000));
        work.start(countingJob(waiting, window, 5));
        work.start(countingJob(elsewhere, &other, 5));
        QTRY_VERIFY(work.holding());
        if (how == QLatin1String("cancel")) {
            work.pressCancel();
        } else if (how == QLatin1String("close")) {
            QCloseEvent close;
            QCoreApplication::sendEvent(window, &close);
        } else if (how == QLatin1String("delete")) {
            delete window;
            window = nullptr;
        } else {
            work.release();
            work.finishAll();
        }
        work.release();
        QTRY_VERIFY(!work.busy());
        QCOMPARE(running.outcomes, QList<bool>{false});
        QVERIFY(running.steps.load() < 1000);
        if (how == QLatin1String("cancel")) {
            // "Abbrechen" stops the job shown, not the ones after it.
            QCOMPARE(waiting.outcomes, QList<bool>{true});
        } else {
            QCOMPARE(waiting.outcomes, QList<bool>{false});
            QCOMPARE(waiting.steps.load(), 0);
        }
        QCOMPARE(elsewhere.outcomes, QList<bool>{how != QLatin1String("quit")});
        delete window;
    }

    void printThreadSubmitAndProgress()
    {
        // The done call comes through the receiver's event loop, and not at all once it is gone.
        std::atomic<int> ran = 0;
        int done = 0;
        auto *gone = new QObject;
        QObject receiver;
        PrintThread::submit([&] { ++ran; }, gone, [&] { ++done; });
        delete gone;
        PrintThread::submit([&] { ++ran; }, &receiver, [&] { ++done; });
        QTRY_COMPARE(ran.load(), 2);
        QTRY_COMPARE(done, 1);

        // The hook of the caller holds for work it waits for on the print thread, and an inner
        // scope reports through the outer one.
        QList<double> seen;
        PrintThread::ProgressScope outer([&seen](double share) {
            seen.append(share);
            return share < 0.5;
        });
        bool goOn = true;
        bool stopped = false;
        PrintThread::run([&] {
            PrintThread::ProgressScope inner(
                [](double share) { return PrintThread::progress(share / 2); });
            PrintThread::progress(0.5);
            goOn = PrintThread::progress(0.8);
            stopped = PrintThread::progress(1.2);
        });
        QCOMPARE(seen, (QList<double>{0.25, 0.4, 0.6}));
        QVERIFY(goOn);
        QVERIFY(!stopped);
    }
};

QTEST_GUILESS_MAIN(TestLongWork)
#include "tst_longwork.moc"
