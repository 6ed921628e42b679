#pragma once

#include "controls/reportpreviewwindow.h"
#include "journal/yearfiles.h"
#include "journal/yearreports.h"
#include "model/item.h"
#include "model/year.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ControllerTree;
class JournalWindow;
class ListController;
class QAction;
class QWidget;
class RecordTreeSnapshot;
class ReportPreviewWindow;
class SearchDialog;
class Settings;

// The year journal: the window of the four year reports with preview, print and export, the
// year export and the search over every entry. A slot per action, thin over the report and
// export functions of the core. Created beside the main window, whose menu triggers its two
// actions (journalButton, searchButton).
class JournalController : public QObject
{
    Q_OBJECT

public:
    // Why a report is generated.
    enum ActionKind : unsigned { Preview = 1, Print = 2, Export = 3, TaxAdviser = 4 };

    JournalController(ControllerTree &controllers, Settings &settings, QWidget *mainWindow);
    ~JournalController() override;

    QList<QAction *> actions() const { return m_actions; }
    QAction *action(const QString &name) const;

    JournalWindow *journalWindow();
    ReportPreviewWindow *previewWindow();
    SearchDialog *searchWindow();
    // The search's own list of entries.
    ListController *tempItemsController() const { return m_tempItems; }

    // The kind of the report generated last (0 before the first).
    unsigned reportKind() const { return m_reportKind; }
    void setReportKind(unsigned kind) { m_reportKind = kind; }
    unsigned actionKind() const { return m_actionKind; }
    void setActionKind(unsigned kind) { m_actionKind = kind; }
    // The PDF file of a report kind; the turnover file for any other kind.
    QString pdfPath(qint64 kind) const;
    // The action that starts the tax-adviser package; the window's package button triggers it.
    void setPackageAction(QAction *action) { m_packageAction = action; }
    QAction *packageAction() const { return m_packageAction; }

    // The last PDF of a kind made in this run.
    QByteArray currentPDFDocument(int kind) const { return m_documents.value(kind); }

    // While set, the reports read this year and its periods (in the order given) instead of
    // the selection: the package builds every file from one copy of the year. Cleared with no
    // year.
    void setReportSource(YearPtr year, QList<ThelistPtr> periods = {})
    {
        m_sourceYear = std::move(year);
        m_sourcePeriods = std::move(periods);
    }

public Q_SLOTS:
    void openJournalWindow();
    void journalButtonTagAction(int tag);
    void journalTagKindAction();
    void previewJournal();
    void printJournal();
    void exportJournal();
    void endGenerating();
    // Shows the package button while no package is made, its busy bar while one is.
    void setPackageRunning(bool running);

    void deleteFiles();
    void print();
    // The year export ("export" is a word of the language).
    void exportYear();

    void generateKolvar();
    void generateMonate();
    void generateSteuern();
    void generateGewinne();

    void openSearchSheet();
    void closeSearchSheet();
    void openDetailSheet();
    void closeDetailSheet();
    void revealFile();
    void openFile();

    // The journal PDF path: the HTML journal printed to "PDFJournal.pdf", then shown and/or
    // exported as the three journal flags say. Nothing starts it yet.
    void generateRTF();
    void generateRTFDelayAction();
    void generateRTFExport();
    void loadAndExportDelayAction();
    void loadPDF();

private:
    // Makes the report of a kind, writes its file and shows it unless the tax-adviser package
    // runs; false when no year is selected or the file could not be written.
    bool generate(int kind);
    // The same as a long job: the report is built here, laid out, drawn and written off the
    // main thread; `after` runs once it is written and shown. A cancelled job leaves no file.
    void generateInBackground(int kind, std::function<void()> after);
    // Whether a job whose records were copied over several turns may start: not when its
    // window, shown at the click, was closed meanwhile.
    bool stillWanted(bool windowShown);
    void startReportJob(int kind, YearReports::Input input, std::vector<RecordTreeSnapshot> periods,
                        std::vector<RecordTreeSnapshot> accounts, std::function<void()> after);
    // What a report of a kind reads; none without a selected year.
    std::optional<YearReports::Input> reportInput(int kind);
    // The report of a kind from the selection and settings; none without a selected year.
    std::optional<YearReports::Report> buildReport(int kind);
    // Takes a report's PDF written to its file: kept, and shown unless the package runs.
    // `opened` is the file already opened for the preview by the job that wrote it.
    void accept(int kind, const QByteArray &pdf, ReportPreviewWindow::OpenedDocument opened = {});
    // The chosen kind's report in the background, then `after`; false when nothing is chosen.
    bool generateChosenInBackground(std::function<void()> after);
    void startAction(ActionKind kind, bool preview, bool print, bool exporting);
    YearPtr selectedYear() const;
    // The year's export file of a kind as a long job over a copy of the year (its periods
    // copied a slice per turn of the event loop); a stopped job leaves the file as it was.
    void writeYearFile(qint64 kind, const QString &path, const YearPtr &year,
                       YearFiles::Input input);
    void startYearFileJob(qint64 kind, const QString &path, const QString &name,
                          YearFiles::Input input, std::vector<RecordTreeSnapshot> copies);
    // "Übersicht Abrechnungen 2015": the report as the progress dialog names it.
    QString jobName(int kind) const;
    QString selectedFilePath() const;

    ControllerTree &m_controllers;
    Settings &m_settings;
    YearPtr m_sourceYear;
    QList<ThelistPtr> m_sourcePeriods;
    QPointer<QWidget> m_mainWindow;
    QList<QAction *> m_actions;
    QPointer<JournalWindow> m_window;
    QPointer<ReportPreviewWindow> m_preview;
    QPointer<SearchDialog> m_search;
    ListController *m_tempItems;
    RecordList<Item> m_searchEntries;
    QPointer<QAction> m_packageAction;
    bool m_packageRunning = false;
    unsigned m_reportKind = 0;
    unsigned m_actionKind = 0;
    QHash<int, QByteArray> m_documents;
    // The report made last in the window, which "Drucken" draws onto the printer.
    std::shared_ptr<const YearReports::Report> m_lastReport;
};
