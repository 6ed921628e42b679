#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

class ControllerTree;
struct DatevSettings;
class ExportSheet;
class QAction;
class QWidget;
class Settings;
class StatementController;

// The export of the selected period: the feature action "exportButton" opens the export sheet
// after its guards; the sheet's "Exportieren" asks for the file and runs the writer of the chosen
// kind. The action is off while the sheet is open.
class ExportController : public QObject
{
    Q_OBJECT

public:
    ExportController(ControllerTree &controllers, Settings &settings, QWidget *window);
    ~ExportController() override;

    QAction *exportAction() const { return m_action; }
    ExportSheet *sheet() const;
    // The statement and overview the sheet shows and copies.
    void setStatementController(StatementController *statement);
    // The moment written into the files (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void openTabJournalExport();
    void cancelTabJournalExport();
    void closeTabJournalExport();

private:
    void sheetEnded();
    void exportKind();
    // The DATEV check of the selected period, its alerts answered: false stops the export.
    bool datevBatchMayGo(const DatevSettings &datev) const;

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_window;
    QAction *m_action;
    QPointer<ExportSheet> m_sheet;
    QPointer<StatementController> m_statement;
    std::function<QDateTime()> m_clock;
};
