#pragma once

#include "controls/reportpreviewwindow.h"
#include "model/thelist.h"
#include "statement/periodprintsheet.h"
#include "statement/vatfigures.h"
#include "statement/voranmeldungwindow.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ControllerTree;
class JobControl;
class FeatureHost;
class KolvarAppDelegate;
class QAction;
class QPdfDocument;
class QWidget;
class Settings;
struct PeriodPrintInput;

// The VAT advance return window, the period statement and the period print sheet of the
// selected period: a slot per action, thin over the statement's core functions.
class StatementController : public QObject
{
    Q_OBJECT

public:
    StatementController(ControllerTree &controllers, Settings &settings, QWidget *window);
    ~StatementController() override;

    // voranmeldungButton (the window) and printButton (the print sheet).
    QList<QAction *> actions() const { return m_actions; }
    QAction *action(const QString &name) const;

    VoranmeldungWindow *voranmeldungWindow();
    PeriodPrintSheet *printSheet() const { return m_printSheet; }
    // The statement made last, as PDF; empty before the first.
    QByteArray currentPDF() const { return m_currentPdf; }
    const VatFigures &figures() const { return m_figures; }
    // Whether the window's figures and statement are being renewed (a change waits, the period
    // is copied, the job waits or runs, or what follows it is yet to run).
    bool isRefreshing() const;
    // How many statements the window's jobs have made (each one a whole statement PDF).
    int statementsMade() const { return m_statementsMade->load(); }

public Q_SLOTS:
    void openVoranmeldungsWindow();
    void calculateTab();
    void changeAlLCalculates();
    void printAbrechnung();
    void meldungBuchen();
    void nichtSteuerbarAlert();
    void doTheWinston();
    void winstonWebseite();
    void elsterNummer();
    void openTabJournalPrint();
    void closeTabJournalPrint();
    void generateTabJournal();
    void previewJournal();
    void printJournal();

public:
    // As a long job from a copy of the period: the figures, the statement and with
    // `withOverview` the overview, written to their files and shown; `after` learns whether all
    // were written. A job cancelled or whose window closes writes nothing and shows nothing.
    // The job belongs to `jobWindow` when given; `overviewCopyPath` takes a second copy of the
    // overview PDF.
    void makeDocuments(bool withOverview, std::function<void(bool written)> after,
                       QWidget *jobWindow = nullptr, const QString &overviewCopyPath = {});
    // The period balance from the payment fields.
    void calculateTabVoid();
    // The payments typed into the window and not yet left, stored as leaving them does: every
    // ending of the program runs it before its save.
    void storeTypedPayments();

private:
    // How a statement is printed: its job's name and input, and the copy of the period it was
    // made from.
    struct StatementPrint;
    // What a documents job made; `finished` is false when it was cancelled.
    struct DocumentsMade
    {
        bool finished = false;
        bool written = false;
        QByteArray statement;
        QByteArray overview;
        std::shared_ptr<const StatementPrint> printed;
    };
    void runDocuments(bool withOverview, QWidget *jobWindow, const QString &overviewCopyPath,
                      std::function<void(const DocumentsMade &)> after);
    // Prints a statement onto the printer the print panel gives, from its copy of the period.
    void printStatement(const StatementPrint &printed, QWidget *parent);

    ThelistPtr selectedPeriod() const;
    QString yearLabel() const;
    PeriodPrintInput printInput() const;
    QString currencySign() const;
    bool guardFirstSteps(const char *text);
    // Shows m_currentPdf in the window, read here.
    void showStatement();
    // Shows a statement read by a job in the window, in place of the one shown before.
    void showDocument(ReportPreviewWindow::OpenedDocument document);
    // Asks for the window to be renewed at the next turn; `figuresChanged` (another period,
    // an entry changed) hides the content behind the busy display meanwhile.
    void requestRefresh(bool figuresChanged);
    // The refresh waiting or running shows and writes nothing more.
    void dropRefreshUnderWay();
    void refreshWindow();
    // Figures, title, open items and with `withStatement` the statement of the period selected
    // now, as one job of the window from a copy of the period. A newer refresh replaces one
    // that waits or runs; `after` runs once the newest has shown its outcome (true) or was
    // cancelled (false).
    void refresh(bool busy, bool withStatement, std::function<void(bool shown)> after = {});
    void runAfterRefresh(bool shown);
    // The booking alert and what follows it, once the figures are shown.
    void book();
    // The preview window of `owner`, showing the document (none: an empty view).
    void showPreview(QWidget *owner, ReportPreviewWindow::OpenedDocument opened);

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_window;
    QList<QAction *> m_actions;
    QPointer<VoranmeldungWindow> m_voranmeldung;
    QPointer<PeriodPrintSheet> m_printSheet;
    // What the print sheet shows, made by its own job: the statement its preview shows and
    // its printing prints; none while the job runs.
    QByteArray m_sheetStatement;
    std::shared_ptr<const StatementPrint> m_sheetPrint;
    quint64 m_sheetGeneration = 0;
    QPointer<QWidget> m_preview;
    QTimer m_refreshTimer;
    bool m_refreshBusy = false;
    quint64 m_refreshGeneration = 0;
    bool m_refreshRunning = false;
    // Another period was taken and its renewal started; the lists under it are following.
    bool m_followingPeriod = false;
    int m_aftersQueued = 0;
    std::shared_ptr<JobControl> m_refreshControl;
    std::vector<std::function<void(bool)>> m_afterRefresh;
    // The period whose figures the window shows.
    std::weak_ptr<Thelist> m_shownPeriod;
    std::shared_ptr<std::atomic<int>> m_statementsMade = std::make_shared<std::atomic<int>>(0);
    VatFigures m_figures;
    QByteArray m_currentPdf;
    // Counts the statements made, so a job that ends after a newer one does not replace it.
    quint64 m_statementGeneration = 0;
    // The statement as the window shows it, its pages measured; replaced with each statement.
    QPdfDocument *m_pdfDocument = nullptr;
};

// Makes the statement controller beside the main window, whose feature actions
// voranmeldungButton and printButton then start it.
StatementController *installStatementFeature(FeatureHost &host, KolvarAppDelegate &delegate);
