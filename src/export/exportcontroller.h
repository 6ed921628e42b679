#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

class ControllerTree;
class ExportSheet;
class QAction;
class QWidget;
class Settings;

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
    // The moment written into the files (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void openTabJournalExport();
    void cancelTabJournalExport();
    void closeTabJournalExport();

private:
    void sheetEnded();
    void exportKind();

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_window;
    QAction *m_action;
    QPointer<ExportSheet> m_sheet;
    std::function<QDateTime()> m_clock;
};
