/*
 * Shows a cancellable progress dialog for a job that outlasts a delay, driven by two timers.
 * began() keeps the job and starts the single-shot delay, whose timeout runs show(); from then on
 * the poll timer copies the job's share into the bar every 100 ms. ended() stops both timers and
 * discards the dialog.
 */
#include "platform/progressdialoglongwork.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int steps = 1000;
}

ProgressDialogLongWork::ProgressDialogLongWork()
    : m_delay(new QTimer(this))
    , m_poll(new QTimer(this))
{
    m_delay->setSingleShot(true);
    m_delay->setInterval(showAfterMs);
    connect(m_delay, &QTimer::timeout, this, &ProgressDialogLongWork::show);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, [this] {
        // A share of 0.25 sets the bar to 250 of 1000.
        if (m_dialog && m_control)
            m_dialog->setValue(int(m_control->share() * steps));
    });
}

ProgressDialogLongWork::~ProgressDialogLongWork()
{
    // Must run before the base destructor: by then a call of ended() would no longer reach this
    // class.
    finishAll();
    delete m_dialog;
}

void ProgressDialogLongWork::began(const ShownJob &job, const std::shared_ptr<JobControl> &control)
{
    m_job = job;
    m_control = control;
    m_delay->start();
}

void ProgressDialogLongWork::ended(const std::shared_ptr<JobControl> &control)
{
    // The end of a job other than the one last begun leaves the current timers and dialog alone.
    if (control != m_control)
        return;
    m_delay->stop();
    m_poll->stop();
    m_control.reset();
    if (m_dialog) {
        m_dialog->hide();
        // Deleted later because setValue() of a modal dialog can process events, so this may run
        // inside a call on the dialog.
        m_dialog->deleteLater();
    }
}

void ProgressDialogLongWork::show()
{
    if (!m_control)
        return;
    auto *window = qobject_cast<QWidget *>(m_job.window.data());
    auto *dialog = new QProgressDialog(window ? window->window() : nullptr);
    dialog->setObjectName(QStringLiteral("longWorkProgress"));
    dialog->setWindowTitle(QStringLiteral("Kolvar"));
    dialog->setLabelText(m_job.label);
    dialog->setCancelButtonText(m_job.cancelButton);
    dialog->setRange(0, steps);
    dialog->setMinimumDuration(0);
    // Otherwise the dialog would close itself on reaching 1000, though only ended() may take it
    // down.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setMinimumWidth(360);
    // Held weakly, so that the dialog does not keep a finished job's control alive; cancelling
    // then does nothing.
    std::weak_ptr<JobControl> control = m_control;
    connect(dialog, &QProgressDialog::canceled, this, [control] {
        if (auto running = control.lock())
            running->cancel();
    });
    dialog->setValue(int(m_control->share() * steps));
    m_dialog = dialog;
    dialog->show();
    m_poll->start();
}
