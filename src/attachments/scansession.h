#pragma once

#include "attachments/sanescanner.h"
#include "platform/record.h"

#include <QObject>

class MyObjectDatei;

// One scan into the selected entry, from "Scannen" to the stored PDF: the entry is the one
// selected when the scan starts, whatever is selected when it ends. The pages go into
// "Scan.pdf" in a fresh folder under the application-support folder, which is removed once the
// PDF is stored; a scan that cannot be stored stays there and the alert names the folder.
class ScanSession : public QObject
{
    Q_OBJECT

public:
    ScanSession(SaneScanner *scanner, MyObjectDatei *attachments, QObject *parent = nullptr);

    // False (after the alert) when no entry is selected or no folder could be made.
    bool start(const ScanSettings &settings);
    bool isRunning() const { return m_running; }
    void cancel();
    // Ends a running scan at once, as the program's end needs it: the helper is stopped and the
    // scan's folder removed, as "Abbrechen" leaves it; `finished` is not sent.
    void abandon();

Q_SIGNALS:
    // The scan ended: stored (true), or failed, cancelled or not stored (false).
    void finished(bool stored);

private:
    void scanFinished(const QString &pdfPath, int pages, const QString &error, bool cancelled);

    SaneScanner *m_scanner;
    MyObjectDatei *m_attachments;
    RecordPtr m_entry;
    QString m_folder;
    bool m_running = false;
};
