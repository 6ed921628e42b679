#pragma once

#include "platform/longwork.h"

#include <QStringList>

#include <condition_variable>
#include <mutex>

// The long-work service of the tests: records the label of every job and lets a test hold a job
// at its first step (as if it ran long) and cancel it as the user's "Abbrechen" would. Installs
// itself while it lives.
class ScriptedLongWork final : public LongWork
{
public:
    ScriptedLongWork();
    ~ScriptedLongWork() override;

    // The next jobs wait at their first step until released or cancelled.
    void hold(bool held = true);
    void release() { hold(false); }
    // Whether a job waits held at its first step.
    bool holding() const;
    // "Abbrechen" in the dialog of the running job.
    void pressCancel();

    const QStringList &labels() const { return m_labels; }
    void clearLabels() { m_labels.clear(); }
    const QList<ShownJob> &shown() const { return m_shown; }

protected:
    void began(const ShownJob &job, const std::shared_ptr<JobControl> &control) override;
    void ended(const std::shared_ptr<JobControl> &control) override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_holding = false;
    std::shared_ptr<JobControl> m_running;
    QStringList m_labels;
    QList<ShownJob> m_shown;
    LongWork *m_previous = nullptr;
};
