#pragma once

#include "attachments/sanescanner.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// SANE in the scan helper process, from sane_init to sane_exit. Only this process calls SANE:
// a backend that hangs or crashes takes the helper with it, never the program.
class SaneSession
{
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;

    QList<ScannerDevice> devices(QString *error);
    // The choices of one scanner; empty when it cannot be opened.
    ScannerOptions options(const QString &device);
    // Scans with a feeder until it is empty, else one page, and writes the PDF of all pages to
    // `pdfPath`. `cancel` is looked at between two reads. `finished(pages, error, cancelled)`
    // is called once, before the device is let go.
    void scan(const ScanSettings &settings, const QString &pdfPath,
              const std::atomic<bool> &cancel, const std::function<void(double)> &progress,
              const std::function<void(int, const QString &, bool)> &finished);

private:
    bool m_ready = false;
    QString m_error;
};
