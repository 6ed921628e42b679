#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user: the first start listens on a local socket; a later start hands
// its files to it and ends, so two processes never work on the same database.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // No other instance answered: this one goes on (and listens, see isListening()).
        Primary,
        // The running instance took the files: this process should end.
        Forwarded,
        // An instance holds the socket but did not confirm the files in time: this process
        // should end without opening the database, and say so.
        Unanswered,
    };
    Q_ENUM(Role)

    static constexpr int defaultTimeout = 10000;

    // `serverName`: an absolute socket path, or a name placed into the temporary folder.
    explicit SingleInstance(const QString &serverName = defaultServerName(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's socket: in the runtime folder (XDG_RUNTIME_DIR, private to the user) when there
    // is one, else in the temporary folder; its name carries the user's name and id.
    static QString defaultServerName();

    // The file arguments of a command line (without the program itself) as absolute paths,
    // resolved against the current folder; options ("-x", "--x") are left out up to a "--".
    static QStringList filesFromArguments(const QStringList &arguments);

    // Either hands `files` to the running instance or becomes the running instance. A socket
    // left behind by an instance that crashed is removed.
    Role start(const QStringList &files);

    bool isListening() const;
    QString serverName() const { return m_serverName; }
    // How long a start waits for the running instance to connect and to confirm.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

Q_SIGNALS:
    // Files forwarded by a later start (absolute paths, in its order; may be empty).
    void filesReceived(const QStringList &files);
    // A later start asked for the running program's window.
    void activationRequested();

private:
    Role forward(QLocalSocket &socket, const QStringList &files);
    bool listen();
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    int m_timeout = defaultTimeout;
};
