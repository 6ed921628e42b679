#pragma once

#include "model/thelist.h"
#include "statement/periodprintsheet.h"
#include "statement/vatfigures.h"
#include "statement/voranmeldungwindow.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class ControllerTree;
class MainWindow;
class KolvarAppDelegate;
class QAction;
class QBuffer;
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
    // The figures (stored in the settings and shown in the window) and the statement (shown,
    // kept and written to its file). False when the statement file could not be written; the
    // user has been told.
    bool infoWindowVoid();
    // The figures (at once) and, as a long job, the statement and with `withOverview` the
    // overview, written to their files and shown; `after` learns whether all were written. A
    // job cancelled or whose window closes writes nothing and shows nothing. The job belongs to
    // `jobWindow` when given; `overviewCopyPath` takes a second copy of the overview PDF.
    void makeDocuments(bool withOverview, std::function<void(bool written)> after,
                       QWidget *jobWindow = nullptr, const QString &overviewCopyPath = {});
    // The period balance from the payment fields.
    void calculateTabVoid();
    // The overview HTML, written to its file; empty when there is no period.
    QString exportString();
    // Renders the overview PDF into its file and shows it in the print sheet.
    bool generatePDFTab();

private:
    ThelistPtr selectedPeriod() const;
    QString yearLabel() const;
    PeriodPrintInput printInput() const;
    QString currencySign() const;
    bool guardFirstSteps(const char *text);
    void showStatement();
    // Figures, statement, title and open items of the period selected now.
    void refreshWindow();

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_window;
    QList<QAction *> m_actions;
    QPointer<VoranmeldungWindow> m_voranmeldung;
    QPointer<PeriodPrintSheet> m_printSheet;
    QPointer<QWidget> m_preview;
    QTimer m_refreshTimer;
    VatFigures m_figures;
    QByteArray m_currentPdf;
    // Counts the statements made, so a job that ends after a newer one does not replace it.
    quint64 m_statementGeneration = 0;
    // The PDF view reads the document from this buffer; both live as long as it is shown.
    std::unique_ptr<QBuffer> m_pdfBuffer;
    QPdfDocument *m_pdfDocument = nullptr;
};

// Makes the statement controller beside the main window, whose feature actions
// voranmeldungButton and printButton then start it.
StatementController *installStatementFeature(MainWindow &window, KolvarAppDelegate &delegate);
