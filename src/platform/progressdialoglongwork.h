#pragma once

#include "platform/longwork.h"

#include <QPointer>
#include <QProgressDialog>

class QTimer;

// Long work behind a window-modal progress dialog, shown only when a job takes longer than half
// a second; its "Abbrechen" cancels the job.
class ProgressDialogLongWork final : public LongWork
{
public:
    static constexpr int showAfterMs = 500;

    ProgressDialogLongWork();
    ~ProgressDialogLongWork() override;

    // The dialog of the running job once shown (for tests and screenshots).
    QProgressDialog *dialog() const { return m_dialog; }

protected:
    void began(const ShownJob &job, const std::shared_ptr<JobControl> &control) override;
    void ended(const std::shared_ptr<JobControl> &control) override;

private:
    void show();

    ShownJob m_job;
    std::shared_ptr<JobControl> m_control;
    QTimer *m_delay;
    QTimer *m_poll;
    QPointer<QProgressDialog> m_dialog;
};
