/*
 * Decides at start whether this process runs on or hands its files to one that already does.
 * start() takes a lock, tries the socket, and then either sends a length-prefixed message through
 * forward() or clears the name and calls listen(). In the listening process a connection goes
 * through acceptConnections() to readMessage(), which waits for the whole message, answers with
 * kAck and only then emits the signals. Sender and receiver share the header layout, the stream
 * version and the acknowledgement, so these have to change together.
 */
#include "app/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <pwd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "kolvar.desktop")

namespace {

// Message of a later start: magic, payload length, then the file list as a QDataStream.
constexpr quint32 kMagic = 0x4B4F4C56; // "KOLV"
constexpr int kHeaderSize = 8;
constexpr quint32 kMaxPayload = 1024 * 1024;
// Fixed, since the two processes may run with different Qt releases and both must read the list
// the same way.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
const QByteArray kAck = QByteArrayLiteral("OK");

// Longest socket path the system takes (sun_path), with room for the server's temporary name.
constexpr int kMaxSocketPath = 100;

QString userName()
{
    QString name;
    if (const passwd *entry = ::getpwuid(::getuid()))
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    // The name becomes part of a file name, so a slash or a space turns into an underscore: "a
    // b/c" gives "a_b_c".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return name.replace(unsafe, QStringLiteral("_"));
}

QString absoluteSocketPath(const QString &serverName)
{
    if (QDir::isAbsolutePath(serverName))
        return serverName;
    return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + serverName;
}

QByteArray encodeMessage(const QStringList &files)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << files;
    }
    // Four bytes of magic and four of length, both big-endian: a payload of 20 bytes gives a
    // message of 28.
    QByteArray message(kHeaderSize, Qt::Uninitialized);
    qToBigEndian(kMagic, message.data());
    qToBigEndian(quint32(payload.size()), message.data() + 4);
    return message + payload;
}

} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    const QString name = QStringLiteral("kolvar-%1-%2").arg(userName()).arg(qulonglong(::getuid()));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString path = QDir(runtime).filePath(name);
        // Measured in encoded bytes, not characters, as the limit applies to the path the system
        // gets; an umlaut can count twice.
        if (path.toLocal8Bit().size() <= kMaxSocketPath)
            return path;
    }
    return absoluteSocketPath(name);
}

QStringList SingleInstance::filesFromArguments(const QStringList &arguments)
{
    QStringList files;
    bool options = true;
    for (const QString &argument : arguments) {
        // Only the first "--" is dropped: "-x a -- -b" yields a and -b as absolute paths, and a
        // second "--" would be taken as a file name.
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (argument.isEmpty() || (options && argument.startsWith(QLatin1Char('-'))))
            continue;
        files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::start(const QStringList &files)
{
    // Two starts at the same moment must not both decide they are first, nor remove each other's
    // socket: the decision is taken under a lock (which a crashed holder does not keep).
    QLockFile lock(absoluteSocketPath(m_serverName) + QStringLiteral(".lock"));
    // Held until start() returns, so a second start waits here, up to m_timeout, while the first
    // one gets its socket ready. Connecting and confirming have m_timeout each on top of that.
    if (!lock.tryLock(m_timeout))
        qCWarning(lcInstance) << "could not lock" << lock.error() << "- going on without";

    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(m_timeout))
        return forward(socket, files);

    // Nobody accepts on the socket; a file left there is from an instance that ended without
    // cleaning up.
    if (socket.error() != QLocalSocket::ServerNotFoundError)
        qCInfo(lcInstance) << "removing stale socket" << m_serverName << socket.errorString();
    // A leftover socket file would make listen() fail, so the name is cleared first.
    QLocalServer::removeServer(m_serverName);
    if (!listen())
        qCWarning(lcInstance) << "cannot listen on" << m_serverName
                              << "- files of later starts will not reach this instance";
    return Role::Primary;
}

SingleInstance::Role SingleInstance::forward(QLocalSocket &socket, const QStringList &files)
{
    socket.write(encodeMessage(files));
    // One clock covers sending and confirming: after 4000 of 10000 ms the next wait gets 6000. The
    // lower bound of 1 keeps a spent clock from passing a negative time, which Qt takes as no
    // limit.
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0 && clock.elapsed() < m_timeout)
        socket.waitForBytesWritten(int(qMax<qint64>(1, m_timeout - clock.elapsed())));
    while (socket.bytesAvailable() < kAck.size() && clock.elapsed() < m_timeout &&
           socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(qMax<qint64>(1, m_timeout - clock.elapsed())));
    if (socket.read(kAck.size()) == kAck) {
        qCInfo(lcInstance) << "handed" << files.size() << "files to the running instance";
        return Role::Forwarded;
    }
    qCWarning(lcInstance) << "the running instance did not confirm the files";
    return Role::Unanswered;
}

bool SingleInstance::listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (m_server->listen(m_serverName))
        return true;
    qCWarning(lcInstance) << m_server->errorString();
    return false;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // A start that never finishes its message does not keep the connection.
        QTimer::singleShot(m_timeout, socket, [socket] { socket->abort(); });
        // The bytes may have come before readyRead was connected, and then no signal would follow
        // for them.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    // Peeked, not read: until the payload is complete, the next call has to find the header again.
    const QByteArray header = socket->peek(kHeaderSize);
    const quint32 magic = qFromBigEndian<quint32>(header.constData());
    const quint32 size = qFromBigEndian<quint32>(header.constData() + 4);
    if (magic != kMagic || size > kMaxPayload) {
        qCWarning(lcInstance) << "dropping a connection that does not speak the protocol";
        socket->abort();
        return;
    }
    // With a length of 30 nothing happens until 38 bytes are there; readyRead then calls again.
    if (socket->bytesAvailable() < kHeaderSize + qint64(size))
        return;
    socket->skip(kHeaderSize);
    const QByteArray payload = socket->read(size);
    QStringList files;
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    in >> files;
    if (in.status() != QDataStream::Ok) {
        qCWarning(lcInstance) << "dropping an unreadable message";
        socket->abort();
        return;
    }
    // Confirmed before the signals, so slow slots cannot use up the sender's waiting time. The
    // acknowledgement says that the list was read, not that the files were opened.
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    qCInfo(lcInstance) << "received" << files.size() << "files from a later start";
    Q_EMIT filesReceived(files);
    Q_EMIT activationRequested();
}
