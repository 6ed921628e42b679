/*
 * Takes one scan at a time from the selected entry to the stored PDF. start() fixes the entry and
 * the folder and hands the target path to the scanner, whose scanFinished signal later leads to
 * storing or discarding the result. `m_running` ties the steps together: it refuses a second start
 * and makes an answer that follows abandon() go unheeded.
 */
#include "attachments/scansession.h"

#include "attachments/attachmentcontrollers.h"
#include "attachments/scanpdf.h"
#include "platform/alerts.h"

#include <QDir>

ScanSession::ScanSession(SaneScanner *scanner, MyObjectDatei *attachments, QObject *parent)
    : QObject(parent)
    , m_scanner(scanner)
    , m_attachments(attachments)
{
    connect(m_scanner, &SaneScanner::scanFinished, this, &ScanSession::scanFinished);
}

bool ScanSession::start(const ScanSettings &settings)
{
    if (m_running)
        return false;
    m_entry = m_attachments->arrayController()->selectedObject();
    if (!m_entry) {
        Alerts::current().run("Hinweis!", "Bitte wähle zuerst einen Posten aus.");
        return false;
    }
    m_folder = ScanPdf::newScanFolder();
    if (m_folder.isEmpty()) {
        m_entry.reset();
        Alerts::current().run("Fehler!", UiText::verbatim(SaneScanner::failureText(
                                             QStringLiteral("Kein Ordner für den Scan"))));
        return false;
    }
    // Set before the request goes out, since scanFinished() ignores answers while no scan is
    // marked as running.
    m_running = true;
    m_scanner->scan(settings, m_folder + QLatin1Char('/') + ScanPdf::fileName);
    return true;
}

void ScanSession::cancel()
{
    // Only asks for the stop: the session counts as running until scanFinished() arrives and
    // cleans up.
    if (m_running)
        m_scanner->cancel();
}

void ScanSession::abandon()
{
    if (!m_running)
        return;
    m_running = false; // the cancelled answer that follows is not looked at
    m_entry.reset();
    // The helper ends before its folder goes, so nothing is written into it afterwards.
    m_scanner->close();
    QDir(std::exchange(m_folder, QString())).removeRecursively();
}

void ScanSession::scanFinished(const QString &pdfPath, int pages, const QString &error,
                               bool cancelled)
{
    if (!m_running)
        return;
    m_running = false;
    // Entry and folder move into locals first, so a start() made by a slot of `finished` sets new
    // members without affecting the cleanup here.
    const RecordPtr entry = std::exchange(m_entry, RecordPtr());
    const QString folder = std::exchange(m_folder, QString());
    bool stored = false;
    // No error but zero pages also counts as a failure and gets its own reason below. A cancelled
    // scan ends without an alert.
    if (!cancelled && error.isEmpty() && pages > 0) {
        stored = m_attachments->storeScan(entry, pdfPath);
        if (!stored) {
            Q_EMIT finished(false);
            return; // the scan stays in its folder, which the alert named
        }
    } else if (!cancelled) {
        const QString reason =
            error.isEmpty() ? QStringLiteral("Der Scanner hat keine Bildzeilen geliefert") : error;
        Alerts::current().run("Fehler!", UiText::verbatim(SaneScanner::failureText(reason)));
    }
    QDir(folder).removeRecursively();
    Q_EMIT finished(stored);
}
