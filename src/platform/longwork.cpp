#include "platform/longwork.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <thread>

namespace {

// Stands in while no service is installed: jobs run, nothing is shown.
class SilentLongWork final : public LongWork
{
public:
    ~SilentLongWork() override { finishAll(); }

protected:
    void began(const ShownJob &, const std::shared_ptr<JobControl> &) override {}
    void ended(const std::shared_ptr<JobControl> &) override {}
};

QAtomicPointer<LongWork> installed;

LongWork::Runner &runner()
{
    static LongWork::Runner instance;
    return instance;
}

void runOnThreadOfItsOwn(std::function<void()> work, QObject *context, std::function<void()> done)
{
    QPointer<QObject> receiver(context);
    std::thread([work = std::move(work), receiver, done = std::move(done)] {
        work();
        if (receiver)
            QMetaObject::invokeMethod(receiver, done, Qt::QueuedConnection);
    }).detach();
}

} // namespace

void JobControl::cancel()
{
    m_cancelled = true;
}

bool JobControl::progress(double share)
{
    if (share >= 0)
        m_share = std::min(share, 1.0);
    if (onProgress)
        onProgress(*this);
    return !cancelled();
}

LongWork::LongWork() = default;

LongWork::~LongWork()
{
    installed.testAndSetOrdered(this, nullptr);
    // The services end their jobs in their own destructors (finishAll), where they can still
    // take their progress away; here only the work is awaited, which must not outlive us.
    m_waiting.clear();
    if (m_running)
        m_running->control->cancel();
    while (m_workOver && !m_workOver->load())
        QThread::msleep(5);
}

LongWork &LongWork::current()
{
    if (LongWork *work = installed.loadAcquire())
        return *work;
    static SilentLongWork silent;
    return silent;
}

LongWork *LongWork::setCurrent(LongWork *work)
{
    return installed.fetchAndStoreOrdered(work);
}

void LongWork::setRunner(Runner run)
{
    runner() = std::move(run);
}

ShownJob LongWork::shownJob(const LongJob &job)
{
    ShownJob shown;
    const UiText label = job.verb == LongJob::Print ? UiText("%1 wird gedruckt …")
                                                      : UiText("%1 wird erstellt …");
    shown.label = label.shown().arg(job.name.shown());
    shown.cancelButton = UiText("Abbrechen").shown();
    shown.window = job.window;
    return shown;
}

std::shared_ptr<JobControl> LongWork::start(LongJob job)
{
    auto control = std::make_shared<JobControl>();
    QObject *window = job.window;
    if (window) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &LongWork::windowDestroyed,
                Qt::UniqueConnection);
    }
    m_waiting.push_back({std::move(job), control, window});
    if (!m_running)
        next();
    return control;
}

bool LongWork::busy() const
{
    return m_running || !m_waiting.empty();
}

void LongWork::cancel(QObject *window)
{
    std::deque<Entry> dropped;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!window || it->window == window) {
            dropped.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    if (m_running && (!window || m_running->window == window))
        m_running->control->cancel();
    for (Entry &entry : dropped) {
        if (entry.job.done)
            entry.job.done(false);
    }
}

void LongWork::finishAll()
{
    cancel();
    // The work may hold a file open; it ends at its next check, and its `done` is not awaited.
    while (m_workOver && !m_workOver->load())
        QThread::msleep(5);
    if (m_running)
        finish();
}

void LongWork::windowDestroyed(QObject *window)
{
    cancel(window);
}

bool LongWork::eventFilter(QObject *watched, QEvent *event)
{
    // A window the user minimises gets a hide event of the system: its job goes on.
    if (event->type() == QEvent::Close || event->type() == QEvent::DeferredDelete ||
        (event->type() == QEvent::Hide && !event->spontaneous()))
        cancel(watched);
    return false;
}

void LongWork::next()
{
    if (m_waiting.empty()) {
        Q_EMIT idle();
        return;
    }
    m_running = std::make_unique<Entry>(std::move(m_waiting.front()));
    m_waiting.pop_front();
    const std::shared_ptr<JobControl> control = m_running->control;
    began(shownJob(m_running->job), control);
    auto over = std::make_shared<std::atomic<bool>>(false);
    m_workOver = over;
    // Moved, not copied: a job captures what it reads, a year's entries as a rule.
    auto work = std::make_shared<std::function<void(JobControl &)>>(std::move(m_running->job.work));
    auto body = [work, control, over] {
        // A job cancelled before it began does nothing.
        if (control->progress(0) && *work)
            (*work)(*control);
        // What it captured goes here, on its thread and within its time, not after it has told
        // its end: a next action of the user then finds the memory given back.
        *work = nullptr;
        *over = true;
    };
    auto after = [this, over] {
        if (m_workOver == over)
            finish();
    };
    if (runner())
        runner()(std::move(body), this, std::move(after));
    else
        runOnThreadOfItsOwn(std::move(body), this, std::move(after));
}

void LongWork::finish()
{
    std::unique_ptr<Entry> entry = std::move(m_running);
    m_workOver.reset();
    if (!entry)
        return;
    ended(entry->control);
    if (entry->job.window) {
        bool stillWatched = false;
        for (const Entry &waiting : m_waiting)
            stillWatched = stillWatched || waiting.window == entry->window;
        if (!stillWatched)
            entry->job.window->removeEventFilter(this);
    }
    if (entry->job.done)
        entry->job.done(!entry->control->cancelled());
    if (!m_running) // the callback may have started the next job itself
        next();
}
