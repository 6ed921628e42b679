/*
 * Encodes name and value pairs into a form body and posts it, holding the running reply in m_reply
 * as the busy mark.
 */
#include "shell/formpost.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QByteArray urlEncodeValue(const QString &value)
{
    // & and = are escaped, so "a&b" becomes a%26b and cannot split a field.
    return value.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'();/:@$,"));
}

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // An empty body means the first field, as a pair adds at least its =.
        if (!body.isEmpty())
            body += '&';
        body += urlEncodeValue(name) + '=' + urlEncodeValue(value);
    }
    return body;
}

FormPost::FormPost(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{}

bool FormPost::post(const QUrl &url, const QByteArray &body)
{
    if (m_reply)
        return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setTransferTimeout(m_timeout);
    QNetworkReply *reply = m_network->post(request, body);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Without an answer the attribute is invalid and converts to 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        // Cleared before the signal, so a slot may post again at once.
        m_reply = nullptr;
        Q_EMIT finished(status);
    });
    return true;
}
