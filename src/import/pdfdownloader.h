#pragma once

#include "attachments/attachmentstore.h"
#include "model/item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads the invoice PDFs of a GrandTotal preview into the documents folder, a few at a time,
// without blocking the event loop. An entry gets its `filePath` only once its PDF is written.
class PdfDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int parallel = 4;
    static constexpr int defaultTimeoutMs = 30000;
    static constexpr qint64 defaultMaxBytes = 50 * 1024 * 1024;
    static constexpr int maxRedirects = 5;

    explicit PdfDownloader(QObject *parent = nullptr);
    ~PdfDownloader() override;

    // Limits; tests make them small.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Queues the PDF of an invoice (`name` its number, `url` its address) for `item`; it goes
    // into the documents folder of `store`.
    void enqueue(const ItemPtr &item, const QString &url, const QString &name,
                 const AttachmentStore &store);

    int total() const { return m_total; }
    int done() const { return m_done; }
    bool isFinished() const { return m_done == m_total; }
    // "RE-7: HTTP 404", one per failed download.
    QStringList failures() const { return m_failures; }

    // Stops what is still running and deletes every PDF written, clearing the entries' paths.
    void discardAll();
    // Deletes the PDFs of these entries (not imported), clearing their paths.
    void discard(const QList<ItemPtr> &items);

Q_SIGNALS:
    void progress(int done, int total);
    void finished();

private:
    struct Job
    {
        ItemPtr item;
        QUrl url;
        QString name;
        AttachmentStore store;
        qint64 seconds = 0;
    };

    void startNext();
    void finish(QNetworkReply *reply);
    void fail(const Job &job, const QString &why);
    void complete();

    QNetworkAccessManager *m_network;
    QQueue<Job> m_queue;
    QHash<QNetworkReply *, Job> m_running;
    QHash<Item *, std::pair<ItemPtr, QString>> m_written;
    QStringList m_failures;
    int m_total = 0;
    int m_done = 0;
    int m_timeoutMs = defaultTimeoutMs;
    qint64 m_maxBytes = defaultMaxBytes;
};
