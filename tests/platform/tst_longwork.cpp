// Long work: jobs run off the main thread one after the other, what follows a job runs on the
// main thread at its end, and a cancelled job or one whose window closes reports so and stops.

#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/scriptedlongwork.h"
#include "platform/slicedsnapshot.h"
#include "print/printthread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

namespace {

// A job that counts its steps until cancelled or done, and what followed it.
struct Probe
{
    std::atomic<int> steps = 0;
    std::atomic<bool> ranOffMain = false;
    QList<bool> outcomes;
    QThread *doneOn = nullptr;
    // How often what the job captured was copied.
    std::shared_ptr<std::atomic<int>> copies = std::make_shared<std::atomic<int>>(0);
    // Whether what the job captured was let go, and whether it was by the time its end was told.
    std::shared_ptr<std::atomic<bool>> capturedGone = std::make_shared<std::atomic<bool>>(false);
    std::optional<bool> capturedGoneAtEnd;
};

// Captured by a job: takes its time to go (as a year's entries do), and tells when it has gone.
struct SlowToGo
{
    explicit SlowToGo(std::shared_ptr<std::atomic<bool>> flag)
        : gone(std::move(flag))
    {}
    SlowToGo(const SlowToGo &) = default;
    SlowToGo(SlowToGo &&) = default;
    ~SlowToGo()
    {
        if (gone.use_count() == 2) { // the last copy but the probe's
            QThread::msleep(100);
            *gone = true;
        }
    }
    std::shared_ptr<std::atomic<bool>> gone;
};

// Captured by a job in place of what it reads (a year's entries, as a rule): counts its copies.
struct CopyWitness
{
    explicit CopyWitness(std::shared_ptr<std::atomic<int>> count)
        : copies(std::move(count))
    {}
    CopyWitness(const CopyWitness &other)
        : copies(other.copies)
    {
        ++*copies;
    }
    CopyWitness(CopyWitness &&) = default;
    CopyWitness &operator=(const CopyWitness &) = delete;
    std::shared_ptr<std::atomic<int>> copies;
};

LongJob countingJob(Probe &probe, QObject *window, int stepsWanted, const char *name = "Kassenbuch 2026")
{
    LongJob job;
    job.name = UiText(name);
    job.window = window;
    QThread *main = QThread::currentThread();
    job.work = [&probe, stepsWanted, main, witness = CopyWitness(probe.copies),
                slow = SlowToGo(probe.capturedGone)](JobControl &control) {
        probe.ranOffMain = QThread::currentThread() != main;
        for (int i = 0; i < stepsWanted; ++i) {
            if (!control.progress(double(i) / stepsWanted))
                return;
            ++probe.steps;
            QThread::msleep(1);
        }
    };
    job.done = [&probe](bool finished) {
        if (!probe.capturedGoneAtEnd)
            probe.capturedGoneAtEnd = probe.capturedGone->load();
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
        // What the job captured went to its thread without a copy, and was let go there before
        // the job told its end: the next action finds the memory given back.
        QCOMPARE(probe.copies->load(), 0);
        QCOMPARE(probe.capturedGoneAtEnd, std::optional<bool>(true));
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

    // A job started by another's end, while a third waits: none is dropped, each ends once.
    void jobStartedWhenAnotherEnds()
    {
        ScriptedLongWork work;
        work.hold();
        Probe first;
        Probe waiting;
        Probe followUp;
        QObject window;
        LongJob job = countingJob(first, &window, 2);
        job.done = [&](bool finished) {
            first.outcomes.append(finished);
            work.start(countingJob(followUp, &window, 2, "Inventar"));
        };
        work.start(std::move(job));
        work.start(countingJob(waiting, &window, 2));
        QTRY_VERIFY(work.holding());
        work.release();
        QTRY_VERIFY(!work.busy());
        QCOMPARE(first.outcomes, QList<bool>{true});
        QCOMPARE(waiting.outcomes, QList<bool>{true});
        QCOMPARE(followUp.outcomes, QList<bool>{true});
        QCOMPARE(waiting.steps.load(), 2);
        QCOMPARE(followUp.steps.load(), 2);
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

    void slicedSnapshot_data();
    void slicedSnapshot();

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

void TestLongWork::slicedSnapshot_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("contextGone");
    QTest::newRow("one slice, handed on at once") << 300 << true << false;
    QTest::newRow("several slices, in order") << 4500 << false << false;
    QTest::newRow("context gone between slices") << 4500 << false << true;
}

// Copies for a job taken a slice per turn of the event loop: a short list before the call
// returns, a long one over several turns in the list's order, and nothing handed on once the
// context is gone; the originals changed after their slice leave the copies as they were.
void TestLongWork::slicedSnapshot()
{
    QFETCH(int, entries);
    QFETCH(bool, atOnce);
    QFETCH(bool, contextGone);
    QList<ItemPtr> items;
    for (int i = 0; i < entries; ++i) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(QString::number(i)));
        items.append(item);
    }
    auto *context = new QObject;
    std::optional<std::vector<RecordTreeSnapshot>> handed;
    SlicedSnapshot::take(items, context,
                         [&handed](std::vector<RecordTreeSnapshot> copies) {
                             handed = std::move(copies);
                         });
    QCOMPARE(handed.has_value(), atOnce);
    items.first()->setValue(ItemKey::title, Value::text(QStringLiteral("später")));
    if (contextGone) {
        delete context;
        QTest::qWait(50);
        QVERIFY(!handed);
        return;
    }
    QTRY_VERIFY(handed.has_value());
    QCOMPARE(qsizetype(handed->size()), items.size());
    QStringList titles;
    for (const RecordTreeSnapshot &copy : *handed)
        titles << copy.build()->text(ItemKey::title);
    QCOMPARE(titles.first(), QStringLiteral("0"));
    QCOMPARE(titles.last(), QString::number(entries - 1));
    for (int i = 1; i < entries; ++i)
        QCOMPARE(titles.at(i), QString::number(i));
    delete context;
    if (atOnce)
        return;

    // Weighed by their entries, two periods of 1,500 fill a slice: three take two turns.
    QList<ThelistPtr> periods;
    for (int p = 0; p < 3; ++p) {
        auto period = std::make_shared<Thelist>();
        period->setItems(makeList<Item>(items.mid(p * 1500, 1500)));
        periods.append(period);
    }
    QObject owner;
    std::optional<std::vector<RecordTreeSnapshot>> copiedPeriods;
    SlicedSnapshot::take<Thelist>(
        periods, &owner,
        [&copiedPeriods](std::vector<RecordTreeSnapshot> copies) { copiedPeriods = std::move(copies); },
        SlicedSnapshot::defaultSlice,
        [](const Thelist &period) { return period.items() ? period.items()->size() : 0; });
    QVERIFY(!copiedPeriods);
    QTRY_VERIFY(copiedPeriods.has_value());
    QCOMPARE(copiedPeriods->size(), size_t(3));
    const auto last = std::static_pointer_cast<Thelist>(copiedPeriods->back().build());
    QCOMPARE(last->items()->size(), 1500);
    QCOMPARE(last->items()->first()->text(ItemKey::title), QStringLiteral("3000"));
}

QTEST_GUILESS_MAIN(TestLongWork)
#include "tst_longwork.moc"
