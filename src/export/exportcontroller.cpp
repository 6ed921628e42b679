/*
 * Runs the export of the selected period from the action to the written file. Opening shows the
 * sheet and has its preview made while the export button waits. Accepting closes the sheet; then
 * the chosen kind is read from the settings, checked, given a path and written. While a sheet is
 * open, m_sheet is set and the action is off; the sheet's finished signal undoes both, so the
 * button slots just call done().
 */
#include "export/exportcontroller.h"

#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "app/entrysettings.h"
#include "export/exportsheet.h"
#include "export/periodexport.h"
#include "export/statementlink.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "print/jcprintabletextview.h"
#include "statement/statementcontroller.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcExportSheet, "kolvar.export")

namespace {

const QString kShowUnpaidOption = QStringLiteral("showUnpaidOption");

QString supportFile(const char *name)
{
    return QDir(Paths::applicationSupportFolder()).filePath(QString::fromUtf8(name));
}

} // namespace

// The window owns this object as its parent, and this object owns the action. The controller tree
// and the settings are held by reference and must outlive both.
ExportController::ExportController(ControllerTree &controllers, Settings &settings, QWidget *window)
    : QObject(window)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_window(window)
    , m_action(new QAction(tr("Exportieren"), this))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_action->setObjectName(QStringLiteral("exportButton"));
    m_action->setToolTip(tr("Die ausgewählte Abrechnung exportieren"));
    connect(m_action, &QAction::triggered, this, &ExportController::openTabJournalExport);
}

ExportController::~ExportController() = default;

ExportSheet *ExportController::sheet() const
{
    return m_sheet;
}

void ExportController::openTabJournalExport()
{
    if (m_sheet)
        return;
    if (!m_settings.boolForKey(EntrySettings::firstStepsDone)) {
        Alerts::current().run("Hinweis!",
                              "Voranmeldungen vorbereiten und verwalten steht erst zur Verfügung "
                              "nachdem du den ersten Posten erfolgreich angelegt hast.",
                              {"OK"});
        return;
    }
    if (m_controllers.items()->arrangedObjects().isEmpty()) {
        Alerts::current().run("Fehler!", "Du musst erst eine Abrechnung und zugehörige Posten "
                                         "anlegen.",
                              {"OK"});
        return;
    }
    m_action->setEnabled(false);
    auto *sheet = new ExportSheet(m_settings, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    connect(sheet->cancelButton(), &QPushButton::clicked, this,
            &ExportController::cancelTabJournalExport);
    connect(sheet->exportButton(), &QPushButton::clicked, this,
            &ExportController::closeTabJournalExport);
    connect(sheet, &QDialog::finished, this, &ExportController::sheetEnded);
    // open() returns at once, so what follows runs while the sheet is on screen.
    sheet->open();
    sheet->startBusy();

    // The statement and the overview are made anew as a long job of the sheet; the preview
    // prints the overview. Exporting waits for them.
    const QString previewPath = supportFile("PDFExportTab.pdf");
    // The callback below tests whether this file exists; a preview left from an earlier export
    // would pass for a new one.
    QFile::remove(previewPath);
    sheet->exportButton()->setEnabled(false);
    // The job may end after the sheet has deleted itself; the guarded pointer then reads null and
    // the callback returns.
    QPointer<ExportSheet> shown(sheet);
    const bool started =
        runStatementForExport(m_statement, sheet, previewPath, [shown, previewPath](bool written) {
            if (!shown)
                return;
            if (!written && !QFile::exists(previewPath)) {
                // Stopped ("Abbrechen"): the sheet goes, as its own "Abbrechen" would.
                shown->done(QDialog::Rejected);
                return;
            }
            shown->exportButton()->setEnabled(true);
            shown->loadPDFTabExport(previewPath);
        });
    // With a job running, the callback does the rest. Otherwise a preview is written on the spot
    // from an empty text and the footer.
    if (started)
        return;
    const QString error = ExchangeArchives::writeOwnerFile(
        previewPath, PeriodExport::previewPdf(
                         QString(), m_settings.stringForKey(QString::fromLatin1(
                                        JCPrintableTextView::printFooterKey))));
    // A failed preview is logged and nothing more, as the export does not read this file.
    if (!error.isEmpty())
        qCWarning(lcExportSheet) << error;
    sheet->exportButton()->setEnabled(true);
    // With the sheet as context, the timer call is dropped if the sheet is destroyed within the
    // second, so the plain pointer is not used afterwards.
    QTimer::singleShot(1000, sheet, [sheet, previewPath] { sheet->loadPDFTabExport(previewPath); });
}

void ExportController::cancelTabJournalExport()
{
    if (m_sheet)
        m_sheet->done(QDialog::Rejected);
}

void ExportController::closeTabJournalExport()
{
    if (!m_sheet)
        return;
    // done() emits finished, so sheetEnded() has cleared m_sheet and turned the action on before
    // exportKind() runs; m_sheet must not be used below.
    m_sheet->done(QDialog::Accepted);
    // The writer runs after the sheet has gone, as the save panel takes its place.
    exportKind();
}

void ExportController::sheetEnded()
{
    // However the sheet ended, exporting is possible again. The sheet deletes itself.
    m_sheet = nullptr;
    m_action->setEnabled(true);
}

// The questions come in order: DATEV numbers, batch check, file path, leave to replace the batch.
// A no at any of them, or a cancelled panel with its empty path, returns before records are
// gathered and PeriodExport::write() is called.
void ExportController::exportKind()
{
    const int kind = int(m_settings.integerForKey(PeriodExport::selectedKindKey));
    const PeriodExport::KindInfo info = PeriodExport::kindInfo(kind);
    if (kind == PeriodExport::Csv)
        qCDebug(lcExportSheet) << "CSV";
    else if (kind == PeriodExport::CsvMac)
        qCDebug(lcExportSheet) << "CSV Mac";

    PeriodExport::Input input;
    input.datev = DatevSettings::fromSettings(m_settings);
    if (info.kind == PeriodExport::Datev && !input.datev.hasNumbers()) {
        Alerts::current().run("Fehler!", DatevBatch::missingNumbersText(), {"OK"});
        return;
    }
    if (info.kind == PeriodExport::Datev && !datevBatchMayGo(input.datev))
        return;
    SavePanel panel;
    panel.title = info.panelTitle;
    panel.proposedName = QStringLiteral("Abrechnung");
    panel.allowedExtension = info.extension;
    panel.canCreateDirectories = true;
    const QString path = Panels::current().save(panel);
    if (path.isEmpty())
        return;
    // The panel asked about the chosen name; the batch goes beside it under another one.
    if (info.kind == PeriodExport::Datev && !DatevBatch::mayReplace(DatevBatch::targetPath(path)))
        return;

    // With nothing selected, or a record of another type, the cast gives null and the input
    // carries that on.
    input.year = std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
    input.period = std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
    // The entries as the items controller arranges them, in that order; records that are no Item
    // are left out.
    for (const RecordPtr &record : m_controllers.items()->arrangedObjects()) {
        if (auto item = std::dynamic_pointer_cast<Item>(record))
            input.arranged.append(item);
    }
    input.openSums = m_settings.boolForKey(kShowUnpaidOption);
    // Taken once, so every stamp made from this input shows the same moment.
    input.now = m_clock();
    input.locale = QLocale();
    input.statementPdfPath = supportFile("Abrechnung.pdf");
    input.overviewHtmlPath = supportFile("PDFPreviewTab.html");

    const PeriodExport::Outcome outcome = PeriodExport::write(kind, path, input);
    // An error outranks a notice: at most one of the two is shown.
    if (!outcome.error.isEmpty())
        Alerts::current().run("Fehler!", outcome.error, {"OK"});
    else if (!outcome.notice.isEmpty())
        Alerts::current().run("Hinweis!", outcome.notice, {"OK"}, AlertStyle::Informational);
}

bool ExportController::datevBatchMayGo(const DatevSettings &datev) const
{
    const auto year = std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
    const auto period = std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
    // Without entries the header alone is checked: DATEV refuses a batch over it all the same.
    QList<DatevBatch::NamedPart> parts;
    // get() hands over a plain pointer that owns nothing, so the entries must stay alive until the
    // check has been answered.
    if (period && period->items())
        parts.append({period->text(ThelistKey::title), period->items().get()});
    return DatevBatch::confirmCheck(DatevBatch::check(
        parts, year ? year->text(YearKey::dateValue) : QString(), datev, m_clock()));
}

void ExportController::setStatementController(StatementController *statement)
{
    // Held by QPointer and not owned: if the statement controller is deleted, m_statement turns
    // null by itself.
    m_statement = statement;
}
