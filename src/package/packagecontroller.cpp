/*
 * Builds a package of reports and attachment copies for the selected year and can mail it.
 * steuerberaterAction asks its questions, makes a staging folder, copies the year and starts two
 * strands: nextStep runs one step per turn of the event loop on the main thread, while a worker
 * watched by m_copy copies the attachments. Both must have ended before finishRun renames the
 * staging folder into place and shows the outcome. m_running, m_canceled and m_asking steer the
 * strands, and m_staging names what removeStaging still has to delete. Mailing is a separate
 * strand, watched by m_zip, which ends in mailFinished.
 */
#include "package/packagecontroller.h"

#include "app/controllertree.h"
#include "app/firststeps.h"
#include "app/leftovers.h"
#include "app/storagepaths.h"
#include "attachments/attachmentpath.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/yearentries.h"
#include "journal/yearreports.h"
#include "package/packagemail.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "statement/reportsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString patienceText = QStringLiteral(
    "Bitte beachte, dass diese Aktion etwas Zeit in Anspruch nehmen kann. Je nach Alter deines "
    "Rechners und Umfang deiner Abrechnungen hat dein Rechenknecht jetzt eine Menge zu tun. Am besten "
    "du gehst dir erst einmal einen Kaffee holen. Kolvar rödelt jetzt gewaltig im Hintergrund und "
    "auch wenn es für dich vielleicht so aussieht als würde nichts passieren oder gar, als ob das "
    "Programm sich aufgehängt hätte - es ist alles in Ordnung.");

const QString successText = QStringLiteral(
    "Kolvar hat auf deinem Schreibtisch einen Ordner namens \"Kolvar Jahresberichte\" angelegt. "
    "In diesem Ordner befinden sich alle relevanten Dateien um deinen Steuerberater zu beglücken. "
    "Selbstverständlich gilt dies auch für Beraterinnen.");

const QString canceledText = QStringLiteral(
    "Das Zusammenstellen wurde abgebrochen. Auf deinem Schreibtisch wurde kein Ordner „Kolvar "
    "Jahresberichte“ angelegt.");

const QString endingText = QStringLiteral(
    "Das Steuerberater-Paket wird gerade zusammengestellt. Wenn du Kolvar jetzt beendest, wird "
    "es abgebrochen, und auf deinem Schreibtisch bleibt nichts davon zurück.");

// Steps 0 to 4 are the work done by runStep; the last, step 5, only waits for the attachment copy.
// A new step has to be added here, in stepLabel and in runStep together, with the wait kept last.
constexpr int stepCount = 6;

QString stepLabel(int step)
{
    switch (step) {
    case 0:
        return QObject::tr("„Jahresbericht.csv“ wird geschrieben …");
    case 1:
        return QObject::tr("Die vier Jahresberichte werden erstellt …");
    case 2:
        return QObject::tr("Die Jahresberichte werden in den Ordner kopiert …");
    case 3:
        return QObject::tr("„Jahresbericht.xml“ und „Jahresbericht.xlsx“ werden geschrieben …");
    case 4:
        return QObject::tr("„Belege.csv“ wird geschrieben …");
    default:
        return QObject::tr("Die Belege werden kopiert …");
    }
}

// Returns the button chosen by its position in `buttons`, which callers compare with
// Alerts::SecondButton or ThirdButton. Reordering a button list therefore changes what an answer
// does.
int alert(const QString &title, const QString &text, const QStringList &buttons = {},
          AlertStyle style = AlertStyle::Warning)
{
    QList<UiText> shown;
    for (const QString &button : buttons)
        shown << UiText(button);
    return Alerts::current().run(UiText(title), UiText(text), shown, style);
}

// Whether files can be made in the folder: a folder the user may not write to fails here,
// before any work.
bool canWriteInto(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kolvar-XXXXXX")));
    return probe.open();
}

// A new hidden folder beside `folder`, made with the user's umask as the folder itself would
// be; empty when none can be made.
QString makeStagingFolder(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return QString();
    const QString pattern = Leftovers::packageStagingTemplate(parent);
    // A taken name costs one attempt and gets a new random ending; any other failure of mkdir,
    // such as a missing permission, ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = pattern;
        const qsizetype at = name.lastIndexOf(QStringLiteral("XXXXXX"));
        // sizeof letters is 63 with the closing zero byte, so bounded(62) yields 0 to 61 and that
        // byte is never picked.
        static const char letters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int i = 0; i < 6; ++i)
            name[at + i] = QLatin1Char(
                letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        // mkdir fails when the name is taken, so a folder is never shared with another run.
        if (QDir().mkdir(name))
            return name;
        if (!QFileInfo::exists(name))
            return QString();
    }
    return QString();
}

} // namespace

PackageController::PackageController(ControllerTree &controllers, Settings &settings,
                                     JournalController *journal, QWidget *window)
    : QObject(window)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_journal(journal)
    , m_window(window)
    , m_action(new QAction(tr("Steuerberater-Paket …"), this))
    , m_folder(PackageFiles::folderPath())
{
    m_action->setObjectName(QStringLiteral("steuerberaterButton"));
    connect(m_action, &QAction::triggered, this, &PackageController::steuerberaterAction);
    connect(&m_copy, &QFutureWatcher<PackageFiles::CopyOutcome>::progressValueChanged, this,
            [this](int copied) {
                // With m_step at 2 and 7 files copied the bar stands at 9. The pointer is tested
                // because the dialog is destroyed along with its parent window.
                if (m_progress)
                    m_progress->setValue(std::min(m_step, stepCount - 1) + copied);
            });
    // The copy may end before or after the steps. While m_step is below 5 nothing happens here,
    // and nextStep later finds the copy finished; at step 5 this signal ends the run. During a
    // quit question it is passed over too, and mayEnd queues nextStep to look again.
    connect(&m_copy, &QFutureWatcher<PackageFiles::CopyOutcome>::finished, this, [this] {
        // A run given up at the program's end waited only for its copy to stop.
        if (!m_running)
            removeStaging();
        else if (!m_asking && m_step >= stepCount - 1)
            finishRun();
    });
    connect(&m_zip, &QFutureWatcher<QString>::finished, this, [this] {
        // The worker's result is an error text; an empty one means the archive can be mailed.
        if (!m_zip.result().isEmpty()) {
            mailFallback();
            return;
        }
        const QString client = PackageMail::defaultMailClient();
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (!PackageMail::takesAttachments(client) || program.isEmpty()) {
            mailFallback();
            return;
        }
        // The mail client may stay in the foreground for long; nothing waits for it.
        auto *process = new QProcess(this);
        process->setStandardInputFile(QProcess::nullDevice());
        // QProcess sends no finished() after FailedToStart, so only that error is handled here. A
        // crash raises errorOccurred as well but is followed by finished(), and handling it in
        // both places would run the fallback twice.
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                process->deleteLater();
                mailFallback();
            }
        });
        connect(process, &QProcess::finished, this,
                [this, process](int exitCode, QProcess::ExitStatus status) {
                    process->deleteLater();
                    if (status != QProcess::NormalExit || exitCode != 0)
                        mailFallback();
                    else
                        Q_EMIT mailFinished(true);
                });
        process->start(program, PackageMail::emailArguments(PackageMail::archivePath()));
    });
}

PackageController::~PackageController()
{
    // The worker writes into the staging folder, so it must have stopped before the folder is
    // removed. Cancelling shortens the wait to the file being copied; the archive worker cannot be
    // cancelled and is waited for in full.
    m_copy.cancel();
    m_copy.waitForFinished();
    m_zip.waitForFinished();
    // The program ends with a run unfinished: nothing of it stays.
    removeStaging();
}

// Clearing m_staging makes a second call do nothing, which is needed because abandon and the
// copy's finished signal may both call this for one run.
void PackageController::removeStaging()
{
    if (m_staging.isEmpty())
        return;
    QDir(m_staging).removeRecursively();
    m_staging.clear();
}

bool PackageController::mayEnd()
{
    if (!m_running)
        return true;
    // The run waits for the answer, so it does not finish under the question.
    m_asking = true;
    const int choice = alert(QStringLiteral("Achtung!"), endingText,
                             {QStringLiteral("Nicht beenden"), QStringLiteral("Trotzdem beenden")});
    m_asking = false;
    if (choice == Alerts::SecondButton) {
        abandon();
        return true;
    }
    // A nextStep that came due during the question returned early, and an end of the copy was
    // passed over, so the chain has to be started again. m_running is tested once more because the
    // run may have been abandoned meanwhile.
    if (m_running)
        QTimer::singleShot(0, this, &PackageController::nextStep);
    return false;
}

void PackageController::abandon()
{
    if (!m_running)
        return;
    // m_running falls first: the copy's finished signal then removes the staging folder, and a
    // nextStep still queued returns without touching the released year.
    m_running = false;
    m_canceled = true;
    m_asking = false;
    m_copy.cancel();
    releaseRun();
    Q_EMIT runningChanged(false);
    // A copy still writing into the hidden folder ends first (at its current file).
    if (m_copy.isFinished())
        removeStaging();
}

// A refusal at any question or check returns before m_running is set, so a start that is given up
// emits neither runningChanged nor finished.
void PackageController::steuerberaterAction()
{
    if (m_running)
        return;
    // Remembered before the first alert, which could become the active window itself. The QPointer
    // covers the window being destroyed while alerts are open; the progress dialog then goes over
    // m_window.
    const QPointer<QWidget> host = QApplication::activeWindow();
    if (m_journal)
        m_journal->setActionKind(JournalController::TaxAdviser);
    if (!FirstSteps::done(m_settings, m_controllers)) {
        alert(QStringLiteral("Hinweis!"),
              QStringLiteral("Das Erstellen von Jahresberichten steht erst zur Verfügung, nachdem "
                             "du den ersten Posten erfolgreich angelegt hast."),
              {QStringLiteral("OK")});
        return;
    }
    const YearPtr year = std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
    if (m_controllers.lists()->arrangedObjects().isEmpty() || !year) {
        alert(QStringLiteral("Fehler!"),
              QStringLiteral("Du musst erst eine Abrechnung und zugehörige Posten anlegen."),
              {QStringLiteral("OK")});
        return;
    }
    alert(QStringLiteral("Geduld!"), patienceText, {QStringLiteral("OK")},
          AlertStyle::Informational);

    // Old copies must never mix into a new package: an existing folder goes to the trash first.
    if (QFileInfo::exists(m_folder)) {
        const int choice = alert(
            QStringLiteral("Hinweis!"),
            QStringLiteral("Auf deinem Schreibtisch gibt es bereits einen Ordner „Kolvar "
                           "Jahresberichte“. Soll er in den Papierkorb gelegt und neu angelegt "
                           "werden?"),
            {QStringLiteral("Abbrechen"), QStringLiteral("Ersetzen")});
        if (choice != Alerts::SecondButton)
            return;
        if (!QFile::moveToTrash(m_folder)) {
            alert(QStringLiteral("Fehler!"),
                  tr("Der Ordner „Kolvar Jahresberichte“ konnte nicht in den Papierkorb gelegt "
                     "werden. Es wurde nichts verändert."),
                  {QStringLiteral("OK")});
            return;
        }
    }
    // Built whole in a hidden folder beside the package's place, then put there: a run that is
    // cancelled, ended or killed never leaves a half package under its name.
    m_staging = m_copy.isFinished() ? makeStagingFolder(m_folder) : QString();
    // Without a staging folder this path would be relative to the working directory; the isEmpty
    // test stands first in the condition below, so mkpath is not reached with it.
    const QString filesFolder = QDir(m_staging).filePath(PackageFiles::filesFolderName);
    if (m_staging.isEmpty() || !QDir().mkpath(filesFolder) || !canWriteInto(m_staging) ||
        !canWriteInto(filesFolder)) {
        removeStaging();
        alert(QStringLiteral("Fehler!"),
              tr("Der Ordner „%1“ kann nicht angelegt oder beschrieben werden.")
                  .arg(QDir::toNativeSeparators(m_folder)),
              {QStringLiteral("OK")});
        return;
    }

    // Every file of the package is built from one copy of the year taken here: what the
    // windows change while it runs reaches none of them, so the files agree with each other.
    takeCopy(year);

    // From here the run has to end through finishRun or abandon, which clear m_running and let
    // releaseRun enable the action again.
    m_running = true;
    Q_EMIT runningChanged(true);
    m_canceled = false;
    m_step = 0;
    m_errors.clear();
    m_notices.clear();
    m_action->setEnabled(false);
    // The records are read here, on the main thread; the worker gets paths only.
    m_plan = PackageFiles::planAttachments(*m_year, StoragePaths::documentsFolders(m_settings));

    // Over the window the run was started from: the journal window's reports must not be
    // started while the package makes them.
    m_progress = new QProgressDialog(host ? host.data() : m_window.data());
    m_progress->setWindowTitle(tr("Steuerberater-Paket"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setCancelButtonText(tr("Abbrechen"));
    // Otherwise the dialog would hide or reset itself when the bar reaches its maximum; releaseRun
    // closes it instead.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    // Five steps plus one unit per file: 12 attachments give a range of 0 to 17, reached once step
    // 4 is done and the twelfth file is handled.
    m_progress->setRange(0, stepCount - 1 + int(m_plan.copies.size()));
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, &PackageController::cancel);
    m_progress->show();

    m_copy.setFuture(QtConcurrent::run(PackageFiles::copyAttachments, m_plan.copies, filesFolder,
                                       m_copier));
    QTimer::singleShot(0, this, &PackageController::nextStep);
}

void PackageController::takeCopy(const YearPtr &year)
{
    m_year = std::static_pointer_cast<Year>(RecordTreeSnapshot(year).build());
    // The reports list the periods as the period list shows them; the copy holds them in the
    // stored order, so each shown period is found by its place there.
    m_periods.clear();
    // Relies on the copy keeping the stored order. With stored periods A, B, C and a list showing
    // C, A, the places are 2 and 0, so m_periods becomes the copies of C and A. A period the list
    // does not show stays out, as does one that is not found in this year.
    const QList<ThelistPtr> stored = YearEntries::periodsOf(*year);
    const QList<ThelistPtr> copied = YearEntries::periodsOf(*m_year);
    for (const RecordPtr &record : m_controllers.lists()->arrangedObjects()) {
        const qsizetype at = stored.indexOf(std::dynamic_pointer_cast<Thelist>(record));
        if (at >= 0 && at < copied.size())
            m_periods << copied.at(at);
    }
}

// Only sets the flag and asks the worker to stop. The run itself ends in nextStep or, when the
// steps are already through, in the copy's finished signal.
void PackageController::cancel()
{
    if (!m_running)
        return;
    m_canceled = true;
    m_copy.cancel();
}

// One turn of the run: do a step, count it, queue the next turn. The chain stops queuing when the
// run is over, a quit question is open or only the copy is left; in the last two cases mayEnd or
// the copy's finished signal carries on.
void PackageController::nextStep()
{
    if (!m_running || m_asking)
        return;
    if (m_canceled) {
        // The copy stops after its current file; the run ends once it has.
        m_step = stepCount - 1;
        // If the worker is still busy, its finished signal calls finishRun later, because m_step
        // now passes the test there.
        if (m_copy.isFinished())
            finishRun();
        return;
    }
    if (m_progress)
        m_progress->setLabelText(stepLabel(m_step));
    if (m_step == stepCount - 1) {
        if (m_copy.isFinished())
            finishRun();
        return;
    }
    runStep(m_step);
    ++m_step;
    if (m_progress && !m_canceled)
        m_progress->setValue(m_step + m_copy.progressValue());
    // setValue on a modal dialog handles waiting events, so the copy's end may arrive and
    // finishRun may run inside it. The turn queued here then finds m_running false and does
    // nothing.
    QTimer::singleShot(0, this, &PackageController::nextStep);
}

void PackageController::addError(const QString &file, const QString &error)
{
    m_errors << QStringLiteral("„%1“: %2").arg(file, error);
}

// A failed file goes into m_errors under its name and the following steps still run, so finishRun
// can list everything that is missing at once.
void PackageController::runStep(int step)
{
    const QDir folder(m_staging);
    switch (step) {
    case 0: {
        const PackageFiles::Written csv = PackageFiles::writeYearCsv(m_staging, *m_year);
        if (!csv.error.isEmpty())
            addError(QStringLiteral("Jahresbericht.csv"), csv.error);
        if (!csv.notice.isEmpty())
            m_notices << QStringLiteral("Jahresbericht.csv: ") + csv.notice;
        break;
    }
    case 1:
        if (!m_journal)
            break;
        // Step 2 copies whatever lies at pdfPath, so deleteFiles is called for all four kinds
        // before any report is generated.
        for (unsigned kind = 1; kind <= 4; ++kind) {
            m_journal->setReportKind(kind);
            m_journal->deleteFiles();
        }
        m_journal->setReportSource(m_year, m_periods);
        m_journal->generateKolvar();
        m_journal->generateMonate();
        m_journal->generateSteuern();
        m_journal->generateGewinne();
        // The journal must not stay on the run's copy of the year, which releaseRun drops when the
        // run ends.
        m_journal->setReportSource(nullptr);
        break;
    case 2:
        for (int kind = 1; kind <= 4; ++kind) {
            const QString name = YearReports::fileName(kind);
            // Without a journal controller the path is empty; copyReport then finds no report, and
            // each of the four names is listed as an error.
            const QString source = m_journal ? m_journal->pdfPath(kind) : QString();
            const QString error = PackageFiles::copyReport(source, folder.filePath(name));
            if (!error.isEmpty())
                addError(name, error);
        }
        break;
    case 3: {
        const QList<PackageFiles::Written> written = PackageFiles::writeYearXmlAndWorkbook(
            m_staging, *m_year, m_settings.boolForKey(ReportSettings::showUnpaid));
        const QStringList names{QStringLiteral("Jahresbericht.xml"),
                                QStringLiteral("Jahresbericht.xlsx")};
        for (int i = 0; i < written.size(); ++i) {
            if (!written.at(i).error.isEmpty())
                addError(names.at(i), written.at(i).error);
        }
        break;
    }
    case 4: {
        // The index is built from the plan alone and does not wait for the worker, so it also
        // names a file whose copy fails.
        const PackageFiles::Written index = PackageFiles::writeMacRoman(
            folder.filePath(QStringLiteral("Belege.csv")), PackageFiles::indexLines(m_plan));
        if (!index.error.isEmpty())
            addError(QStringLiteral("Belege.csv"), index.error);
        if (!index.notice.isEmpty())
            m_notices << QStringLiteral("Belege.csv: ") + index.notice;
        break;
    }
    }
}

// Can be reached from nextStep and from the copy's finished signal; the m_running test lets one
// call through per run. The run is closed and released before any alert, so that no progress
// dialog and no disabled action remain while the user reads it.
void PackageController::finishRun()
{
    if (!m_running)
        return;
    m_running = false;
    Q_EMIT runningChanged(false);
    // QFuture stores no result added after a cancel, and result() must not be called when there is
    // none. A cancelled copy is therefore read as a default CopyOutcome, and m_canceled decides
    // below.
    const PackageFiles::CopyOutcome copied =
        m_copy.future().resultCount() > 0 ? m_copy.result() : PackageFiles::CopyOutcome{};
    m_errors << copied.failures;
    releaseRun();

    if (m_canceled || copied.canceled) {
        removeStaging();
        alert(QStringLiteral("Hinweis!"), canceledText, {QStringLiteral("OK")});
        Q_EMIT finished();
        return;
    }
    // Whole (or with its failures named below): the package takes its place under its name. A
    // folder of that name made meanwhile is never replaced.
    if (!QDir().rename(m_staging, m_folder)) {
        removeStaging();
        alert(QStringLiteral("Fehler!"),
              tr("Der Ordner „%1“ konnte nicht angelegt werden. Auf deinem Schreibtisch wurde "
                 "nichts verändert.")
                  .arg(QDir::toNativeSeparators(m_folder)),
              {QStringLiteral("OK")});
        Q_EMIT finished();
        return;
    }
    // The folder now stands under its final name; with m_staging empty, neither the destructor nor
    // a late finished signal of the copy has anything to remove.
    m_staging.clear();
    if (!m_plan.outside.isEmpty()) {
        // Named before the outcome: these files were never read, whatever their records say.
        QStringList lines;
        for (const QString &path : std::as_const(m_plan.outside))
            lines << QStringLiteral("„%1“ – %2").arg(Alerts::quoted(path), AttachmentPath::outsideText);
        alert(QStringLiteral("Hinweis!"),
              tr("Diese Dateien liegen nicht im Ordner für Dateien und wurden nicht in das Paket "
                 "kopiert:") +
                  QStringLiteral("\n") + lines.join(QLatin1Char('\n')),
              {QStringLiteral("OK")});
    }
    // Attachments that were not found do not count as errors: they are added to either outcome
    // text, so a run with nothing but missing attachments still ends in the success alert.
    QString extra;
    if (!m_plan.skipped.isEmpty()) {
        extra += QStringLiteral("\n\n") +
                 tr("Diese Belege wurden nicht gefunden und fehlen im Ordner:") +
                 QStringLiteral("\n") + m_plan.skipped.join(QLatin1Char('\n'));
    }
    if (!m_notices.isEmpty())
        extra += QStringLiteral("\n\n") + m_notices.join(QLatin1Char('\n'));

    if (!m_errors.isEmpty()) {
        const int choice = alert(
            QStringLiteral("Fehler!"),
            tr("Der Ordner „Kolvar Jahresberichte“ ist unvollständig. Nicht geschrieben wurden:") +
                QStringLiteral("\n") + m_errors.join(QLatin1Char('\n')) + extra,
            {QStringLiteral("OK"), QStringLiteral("Anzeigen")});
        if (choice == Alerts::SecondButton)
            Workspace::current().openFile(m_folder);
        Q_EMIT finished();
        return;
    }
    const int choice = alert(QStringLiteral("Erfolgreich!"), successText + extra,
                             {QStringLiteral("OK"), QStringLiteral("Anzeigen"),
                              QStringLiteral("Als Mailanhang verschicken …")},
                             AlertStyle::Informational);
    if (choice == Alerts::SecondButton)
        Workspace::current().openFile(m_folder);
    else if (choice == Alerts::ThirdButton)
        sendMail();
    Q_EMIT finished();
}

// The worker gets its own copy of the path and touches no member. Its result goes to the m_zip
// handler set up in the constructor, so finished() is emitted while the archive may still be in
// the making.
void PackageController::sendMail()
{
    const QString folder = m_folder;
    m_zip.setFuture(QtConcurrent::run([folder] {
        return PackageMail::packFolder(folder, PackageMail::archivePath());
    }));
}

void PackageController::mailFallback()
{
    Workspace::current().openFile(m_folder);
    alert(QStringLiteral("Hinweis!"), PackageMail::fallbackText, {QStringLiteral("OK")},
          AlertStyle::Informational);
    Q_EMIT mailFinished(false);
}

// m_plan, m_errors and m_notices stay, since finishRun still reads them for its alerts. The dialog
// is deleted later because this can run inside its own setValue.
void PackageController::releaseRun()
{
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_action->setEnabled(true);
    m_year.reset();
    m_periods.clear();
}
