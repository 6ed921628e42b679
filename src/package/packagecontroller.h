#pragma once

#include "model/year.h"
#include "package/packagefiles.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

class ControllerTree;
class JournalController;
class QAction;
class QWidget;
class Settings;

// The tax-adviser package: gathers the selected year into the folder on the desktop step by
// step from the event loop under a window-modal progress dialog, copies the attachments on a
// worker and waits for them, then offers to open the folder or to mail it.
class PackageController : public QObject
{
    Q_OBJECT

public:
    PackageController(ControllerTree &controllers, Settings &settings, JournalController *journal,
                      QWidget *window);
    ~PackageController() override;

    // Named as the button that starts the package.
    QAction *action() const { return m_action; }
    bool isRunning() const { return m_running; }
    QProgressDialog *progressDialog() const { return m_progress; }

    // The package folder; the desktop's by default (tests choose their own). A run builds the
    // package in a hidden folder beside it and puts it in place under this name once whole.
    QString folder() const { return m_folder; }
    // The hidden folder of the run under way (empty without one).
    QString stagingFolder() const { return m_staging; }
    void setFolder(const QString &folder) { m_folder = folder; }
    void setCopier(PackageFiles::Copier copier) { m_copier = std::move(copier); }

public Q_SLOTS:
    void steuerberaterAction();
    // Cancels a run after the current step and the current file.
    void cancel();
    // A quit the user started, while a run goes on: asks whether to end it; false keeps the
    // program running and the run going.
    bool mayEnd();
    // The program ends: a run under way stops without a word, and no part of it stays on the
    // desktop (the hidden folder goes once the current copy has ended).
    void abandon();

Q_SIGNALS:
    // A run has begun (after its guards and questions) or ended (before its last alert).
    void runningChanged(bool running);
    // The run has ended and its last alert was answered.
    void finished();
    // The mail hand-off has ended: true when a message was prepared.
    void mailFinished(bool prepared);

private:
    // Gives back what a run held: its progress dialog, the action, the year and its periods.
    void releaseRun();
    void nextStep();
    void runStep(int step);
    void finishRun();
    void sendMail();
    void mailFallback();
    void addError(const QString &file, const QString &error);
    // Removes the run's hidden folder, if any.
    void removeStaging();
    // The copy of the year every file of a run is built from, and its periods as the period
    // list shows them.
    void takeCopy(const YearPtr &year);

    ControllerTree &m_controllers;
    Settings &m_settings;
    QPointer<JournalController> m_journal;
    QPointer<QWidget> m_window;
    QAction *m_action;
    QString m_folder;
    PackageFiles::Copier m_copier = PackageFiles::copyFile;

    bool m_running = false;
    bool m_canceled = false;
    bool m_asking = false; // the question of a quit is open: the run waits for its answer
    QString m_staging;
    int m_step = 0;
    YearPtr m_year; // the copy, not the year of the books
    QList<ThelistPtr> m_periods;
    PackageFiles::AttachmentPlan m_plan;
    QStringList m_errors;
    QStringList m_notices;
    QPointer<QProgressDialog> m_progress;
    QFutureWatcher<PackageFiles::CopyOutcome> m_copy;
    QFutureWatcher<QString> m_zip;
};
