#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// A form value percent-encoded for a form body: all but ASCII letters, digits and
// - _ . ~ ! * ' ( ) ; / : @ $ , are escaped as UTF-8 bytes.
QByteArray urlEncodeValue(const QString &value);
// "name=value&name=value", each value encoded by urlEncodeValue().
QByteArray formBody(const QList<QPair<QString, QString>> &fields);

// One form POST at a time, asynchronous, with a transfer time-out. finished() reports the HTTP
// status, 0 when no answer came (refused, timed out, no network).
class FormPost : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeout = 30000;

    explicit FormPost(QObject *parent = nullptr);

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    bool isRunning() const { return m_reply; }
    // False when a request still runs: nothing is sent then.
    bool post(const QUrl &url, const QByteArray &body);

    static bool isSuccess(int status) { return status >= 200 && status <= 299; }

Q_SIGNALS:
    void finished(int status);

private:
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    int m_timeout = defaultTimeout;
};
