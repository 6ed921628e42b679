#pragma once

#include "controls/reportpreviewwindow.h"
#include "model/item.h"
#include "reports/customreport.h"

#include <QByteArray>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class RecordTreeSnapshot;

class QBarSet;
class QCheckBox;
class QChartView;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPdfDocument;
class PdfPagesView;
class QProgressBar;
class QPushButton;
class Settings;

// The custom reports window: every entry of the client, narrowed by dates, account, category and
// comment; their totals as a chart, a printed report with preview and a workbook.
class ReportsWindowController : public QWidget
{
    Q_OBJECT

public:
    ReportsWindowController(Settings &settings, std::function<void()> showManual,
                            QWidget *parent = nullptr);
    ~ReportsWindowController() override;

    void setBeginDate(const QDate &begin, const QDate &end);
    // Account and category titles feed the two pop-ups.
    void setArray(const QList<ItemPtr> &entries, const QStringList &accounts,
                  const QStringList &categories);

    // Tells which entries the books still hold. An entry deleted elsewhere while the window is
    // open leaves its list, its sums, its chart and its report; entries added elsewhere appear
    // at the next opening.
    using BooksEntries = std::function<QSet<const Item *>()>;
    void setBooks(BooksEntries entriesInBooks);

    QList<ItemPtr> array() const { return m_array; }
    QList<ItemPtr> filteredEntries() const { return m_filtered; }
    CustomReport::Filter filter() const;
    bool areButtonsEnabled() const { return m_buttonsEnabled; }
    QString reportTitle() const;
    QString pdfPath() const { return m_pdfPath; }
    QByteArray currentPDFDocument() const { return m_currentPdf; }
    // The figures the chart shows last: count, the six bars and the texts under them.
    CustomReport::Totals chartTotals() const { return m_chartTotals; }
    QStringList chartBars() const;
    QString chartText() const;
    bool isBusy() const;

    // The widgets, for the tests.
    QDateEdit *beginEdit() const { return m_beginEdit; }
    QDateEdit *endEdit() const { return m_endEdit; }
    QCheckBox *accountCheck() const { return m_accountCheck; }
    QComboBox *accountCombo() const { return m_accountCombo; }
    QCheckBox *categoryCheck() const { return m_categoryCheck; }
    QComboBox *categoryCombo() const { return m_categoryCombo; }
    QCheckBox *customCheck() const { return m_customCheck; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QLineEdit *titleEdit() const { return m_titleEdit; }
    QPushButton *filterButton() const { return m_filterButton; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QWidget *resultArea() const { return m_resultArea; }
    QDialog *previewPanel() const { return m_previewPanel; }
    QFrame *popover() const { return m_popover; }

public Q_SLOTS:
    void setFilter();
    void doTheFilter();
    void generateChart();
    void showHelp();
    // 1 the help, 2 the settings.
    void showPopover(int tag);
    // Tag 2 prints the report after showing it.
    void preview(int tag);
    void exportWorkbook();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setBusy(bool busy);
    // Drops the entries the books no longer hold; the chart follows when the filtered ones
    // change.
    void dropDeleted();
    void booksChanged();
    // The filter and the workbook as long jobs over copies of the entries.
    void startFilterJob(const CustomReport::Filter &filter, const QList<ItemPtr> &source,
                        std::vector<RecordTreeSnapshot> copies);
    void startPreviewJob(int tag, CustomReport::ReportInput in,
                         std::shared_ptr<const std::vector<RecordTreeSnapshot>> entries);
    void startWorkbookJob(const QString &path, const QString &title, bool openSums,
                          std::vector<RecordTreeSnapshot> copies);
    // "Q1/2024 wird erstellt …": the report title names the window's jobs.
    QString jobName() const;
    // The buttons that start a job are off while one of the window's jobs runs.
    void setJobRunning(bool running);
    void jobEnded();
    void buildPreviewPanel();
    // Shows the report's pages in the preview panel: the document the job opened, or else the
    // bytes.
    void showPreview(const QByteArray &pdf, ReportPreviewWindow::OpenedDocument opened);
    void buildPopovers();
    QWidget *buildChart();
    QString currencySign() const;

    Settings &m_settings;
    std::function<void()> m_showManual;
    BooksEntries m_entriesInBooks;
    bool m_dropPending = false;
    QList<ItemPtr> m_array;
    QList<ItemPtr> m_filtered;
    bool m_buttonsEnabled = false;
    QString m_pdfPath;
    QByteArray m_currentPdf;
    CustomReport::Totals m_chartTotals;
    int m_jobsRunning = 0;
    // Counts the closings: copies taken before one are not handed to a job.
    quint64 m_closings = 0;

    QDateEdit *m_beginEdit;
    QDateEdit *m_endEdit;
    QCheckBox *m_accountCheck;
    QComboBox *m_accountCombo;
    QCheckBox *m_categoryCheck;
    QComboBox *m_categoryCombo;
    QCheckBox *m_customCheck;
    QLineEdit *m_searchEdit;
    QLineEdit *m_titleEdit;
    QDateEdit *m_reportDateEdit;
    QPushButton *m_filterButton;
    QPushButton *m_previewButton;
    QPushButton *m_printButton;
    QPushButton *m_exportButton;
    QPushButton *m_helpButton;
    QPushButton *m_settingsButton;
    QWidget *m_resultArea;
    QProgressBar *m_progress;
    QChartView *m_chartView = nullptr;
    QBarSet *m_expenseBars = nullptr;
    QBarSet *m_incomeBars = nullptr;
    QBarSet *m_totalBars = nullptr;
    QLabel *m_countLabel;
    QLabel *m_figuresLabel;
    QLabel *m_openLabel;
    QFrame *m_popover = nullptr;
    QFrame *m_helpView = nullptr;
    QFrame *m_settingsView = nullptr;
    QComboBox *m_currencyPopup;
    QCheckBox *m_withItemsCheck;
    QDialog *m_previewPanel = nullptr;
    QPdfDocument *m_pdfDocument = nullptr;
    PdfPagesView *m_pdfView = nullptr;
    QListWidget *m_thumbnails = nullptr;
};
