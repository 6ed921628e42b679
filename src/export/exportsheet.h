#pragma once

#include <QDialog>

class QComboBox;
class QPdfDocument;
class QPdfView;
class QProgressBar;
class QPushButton;
class Settings;

// The period export sheet: a preview of the period overview, the kind chooser (the user setting
// `prefsSelectedExportTab`), "Abbrechen" and "Exportieren". Window-modal over the main window.
class ExportSheet : public QDialog
{
    Q_OBJECT

public:
    ExportSheet(Settings &settings, QWidget *parent);
    ~ExportSheet() override;

    QComboBox *kindChooser() const { return m_kinds; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPdfView *pdfView() const { return m_view; }
    QProgressBar *busyIndicator() const { return m_busy; }

    // Shows the busy indicator until loadPDFTabExport().
    void startBusy();
    // Shows the PDF at `path` and stops the busy indicator.
    void loadPDFTabExport(const QString &path);

private:
    Settings &m_settings;
    QComboBox *m_kinds;
    QPdfView *m_view;
    QPdfDocument *m_document;
    QProgressBar *m_busy;
    QPushButton *m_cancel;
    QPushButton *m_export;
};
