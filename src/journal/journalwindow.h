#pragma once

#include <QWidget>

class QComboBox;
class QProgressBar;
class QPushButton;

// The year journal window: four report-kind buttons, the export kind, the currency sign of the
// reports and the three actions; while a report is made its content gives way to a busy bar.
class JournalWindow : public QWidget
{
    Q_OBJECT

public:
    explicit JournalWindow(QWidget *parent = nullptr);

    // The report-kind button of a kind (1 to 4), or null.
    QPushButton *kindButton(int kind) const;
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    // Its items carry the export kind as data.
    QComboBox *exportKindChooser() const { return m_exportKind; }
    QComboBox *currencyPopUp() const { return m_currency; }
    QWidget *journalContentView() const { return m_content; }
    QProgressBar *indicatorJournal() const { return m_indicator; }
    // The tax-adviser package: its button, and the busy bar that stands in for it during a run.
    QPushButton *steuerberaterButton() const { return m_packageButton; }
    QProgressBar *steuerberaterIndicator() const { return m_packageIndicator; }

    // Selects the export kind's item (the PDF item for a kind the chooser does not offer).
    void showExportKind(qint64 kind);
    void setBusy(bool busy);
    void setPackageRunning(bool running);

Q_SIGNALS:
    // A report-kind button was clicked (its tag).
    void kindClicked(int tag);
    // The user chose an export kind.
    void exportKindChosen(qint64 kind);

private:
    QPushButton *m_kindButtons[4] = {};
    QPushButton *m_previewButton;
    QPushButton *m_printButton;
    QPushButton *m_exportButton;
    QComboBox *m_exportKind;
    QComboBox *m_currency;
    QWidget *m_content;
    QProgressBar *m_indicator;
    QPushButton *m_packageButton;
    QProgressBar *m_packageIndicator;
};
