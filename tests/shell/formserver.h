/*
 * Takes connections on a free port of the loopback address, gathers the bytes of each socket until
 * a whole HTTP request is there, and keeps its head and body for the tests to read back. The
 * constructor starts listening and ties each socket's readyRead to read(), so the test has to keep
 * an event loop running. Head and body are appended together, so the same index in both lists
 * belongs to one request.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// A local web service for the form tests: reads each raw request and answers with the status
// given (none at all for 0), so the tests see exactly what was sent.
class FormServer : public QObject
{
    Q_OBJECT

public:
    explicit FormServer(int status = 200)
        : m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }
    const QList<QByteArray> &bodies() const { return m_bodies; }
    const QList<QByteArray> &heads() const { return m_heads; }
    // Before the first request the index is -1, for which value() gives an empty array.
    QByteArray lastBody() const { return m_bodies.value(m_bodies.size() - 1); }
    // A value of the last body as a form decoder reads it.
    QString field(const QString &name) const
    {
        return QUrlQuery(QString::fromLatin1(lastBody())).queryItemValue(name, QUrl::FullyDecoded);
    }
    QStringList fieldNames() const
    {
        QStringList names;
        for (const auto &[name, value] : QUrlQuery(QString::fromLatin1(lastBody())).queryItems())
            names.append(name);
        return names;
    }

private:
    void read(QTcpSocket *socket)
    {
        // A request may come in pieces; what has come so far waits here for the rest.
        QByteArray &data = m_pending[socket];
        data += socket->readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = data.left(end);
        qsizetype length = 0;
        // Splitting at \n leaves a \r at the end, which trimmed() takes off; 15 is the length of
        // "content-length:".
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (data.size() < end + 4 + length)
            return;
        m_heads.append(head);
        m_bodies.append(data.mid(end + 4, length));
        // Ends the life of `data`, so head and body are copied out before.
        m_pending.remove(socket);
        if (m_status == 0)
            return; // never answers
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                      " Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    int m_connections = 0;
    QList<QByteArray> m_bodies;
    QList<QByteArray> m_heads;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
