#pragma once

#include "attachments/sanescanner.h"

#include <QFrame>

class MyObjectDatei;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ScanSession;

// The scan popover: scanner (the last one listed is chosen), mode, resolution, source, "Scannen",
// the progress and "Abbrechen". SANE is initialised when it opens and ended when it closes;
// closing it cancels a running scan, but a scan under way keeps it open until "Abbrechen".
class ScanPanel : public QFrame
{
    Q_OBJECT

public:
    ScanPanel(MyObjectDatei *attachments, QWidget *parent = nullptr);
    ~ScanPanel() override;

    // Opens below `anchor` and lists the scanners anew.
    void showAt(QWidget *anchor);
    // The program ends: a scan under way stops and leaves nothing behind, and the panel closes.
    void endScan();

    QComboBox *scannerChoice() const { return m_scanner; }
    QComboBox *modeChoice() const { return m_mode; }
    QComboBox *resolutionChoice() const { return m_resolution; }
    QComboBox *sourceChoice() const { return m_source; }
    QPushButton *scanButton() const { return m_scan; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void devicesListed(const QList<ScannerDevice> &devices, const QString &error);
    void optionsRead(const QString &device, const ScannerOptions &options);
    void startScan();
    void setBusy(bool busy);

    SaneScanner *m_sane;
    ScanSession *m_session;
    QComboBox *m_scanner;
    QComboBox *m_mode;
    QComboBox *m_resolution;
    QComboBox *m_source;
    QLabel *m_spinnerText;
    QProgressBar *m_spinner;
    QProgressBar *m_progress;
    QPushButton *m_scan;
    QPushButton *m_cancel;
};
