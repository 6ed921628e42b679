/*
 * Downloads invoice PDFs, a limited number at a time, and puts the path of each stored file into
 * its entry. A job moves from `m_queue` to `m_running` in startNext() and leaves it in finish(),
 * which notes a failure or a written file, counts the job through complete() and fills the free
 * slot. The end is reached when `m_done` equals `m_total`. `m_written` remembers the stored files,
 * so that discarding can delete them and clear the entries' paths.
 */
#include "import/pdfdownloader.h"

#include "import/importmath.h"
#include "model/recordkeys.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPdfDownload, "kolvar.import.pdf")

PdfDownloader::PdfDownloader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{}

PdfDownloader::~PdfDownloader()
{
    // abort() emits finished() at once, so the reply is disconnected first; otherwise finish()
    // would run on an object being destroyed.
    for (QNetworkReply *reply : m_running.keys()) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PdfDownloader::enqueue(const ItemPtr &item, const QString &url, const QString &name,
                            const AttachmentStore &store)
{
    // Counted before the address is checked, because a refused address also ends in complete().
    ++m_total;
    // The name's second is taken when the invoice is queued, once per invoice.
    Job job{item, QUrl(url, QUrl::StrictMode), name, store, AttachmentName::currentSeconds()};
    const QString scheme = job.url.scheme().toLower();
    if (!job.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || job.url.host().isEmpty()) {
        // Reported once the sheet has taken up the queue, like any other failure.
        QTimer::singleShot(0, this, [this, job] {
            fail(job, tr("Adresse nicht erlaubt"));
            complete();
        });
        return;
    }
    m_queue.enqueue(job);
    QTimer::singleShot(0, this, &PdfDownloader::startNext);
}

void PdfDownloader::startNext()
{
    // Each queued job schedules a call, so many calls find the slots full or the queue empty and
    // do nothing.
    while (m_running.size() < parallel && !m_queue.isEmpty()) {
        const Job job = m_queue.dequeue();
        QNetworkRequest request(job.url);
        // Follows redirects, but not from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(maxRedirects);
        request.setTransferTimeout(m_timeoutMs);
        QNetworkReply *reply = m_network->get(request);
        m_running.insert(reply, job);
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            if (received > m_maxBytes) {
                // Must be set before abort(), which runs finish() straight away, where the mark is
                // read.
                reply->setProperty("tooLarge", true);
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    }
}

void PdfDownloader::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    const Job job = m_running.take(reply);
    // take() yields an empty job for a reply that is not in the map; it must not be counted.
    if (!job.item)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: stopping an oversized download also gives OperationCanceledError and
    // would otherwise be reported as a timeout. Likewise an HTTP status of 400 or more comes with
    // a network error, so the status is tested first.
    if (reply->property("tooLarge").toBool()) {
        fail(job, tr("zu groß"));
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        fail(job, tr("Zeitüberschreitung"));
    } else if (status >= 400) {
        fail(job, QStringLiteral("HTTP %1").arg(status));
    } else if (reply->error() != QNetworkReply::NoError) {
        fail(job, reply->errorString());
    } else {
        const QByteArray body = reply->readAll();
        if (body.size() > m_maxBytes) {
            fail(job, tr("zu groß"));
        } else if (!body.startsWith("%PDF-")) {
            // A successful answer can still be an HTML page, such as a login form, so the body
            // must begin with the PDF signature.
            fail(job, tr("kein PDF"));
        } else {
            const Result<QString> written =
                job.store.write(body, AttachmentName::forInvoice(job.name, job.seconds));
            if (!written.ok()) {
                fail(job, tr("Schreiben fehlgeschlagen"));
            } else {
                ImportFields::setText(*job.item, ItemKey::filePath, written.value);
                m_written.insert(job.item.get(), {job.item, written.value});
            }
        }
    }
    complete();
    startNext();
}

void PdfDownloader::fail(const Job &job, const QString &why)
{
    qCInfo(lcPdfDownload) << "PDF of" << job.name << "not downloaded:" << why;
    m_failures.append(QStringLiteral("%1: %2").arg(job.name, why));
}

void PdfDownloader::complete()
{
    ++m_done;
    Q_EMIT progress(m_done, m_total);
    if (m_done == m_total)
        Q_EMIT finished();
}

void PdfDownloader::discardAll()
{
    // Disconnecting first keeps finish() from counting the aborted jobs and from changing
    // `m_running`.
    for (QNetworkReply *reply : m_running.keys()) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_running.clear();
    m_queue.clear();
    for (const auto &[item, path] : std::as_const(m_written)) {
        QFile::remove(path);
        ImportFields::setText(*item, ItemKey::filePath, QString());
    }
    m_written.clear();
    // Levels the counters without emitting finished().
    m_done = m_total;
}

void PdfDownloader::discard(const QList<ItemPtr> &items)
{
    for (const ItemPtr &item : items) {
        // Passes over entries without a PDF written here, so their file path stays untouched.
        if (!m_written.contains(item.get()))
            continue;
        QFile::remove(m_written.take(item.get()).second);
        ImportFields::setText(*item, ItemKey::filePath, QString());
    }
}
