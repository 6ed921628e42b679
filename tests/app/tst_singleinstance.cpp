/*
 * Checks how several starts of one program share a local socket: the first one listens as Primary,
 * and a later one sends its files there and ends as Forwarded, or as Unanswered when no
 * confirmation comes. init() gives each test a fresh folder, and serverName() puts the socket file
 * in it. Tests that need an answer run the later start through startLater() and then poll its
 * future with QTRY_VERIFY, because the first instance can reply only while the test thread's event
 * loop runs.
 */
#include "app/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The first start listens; later starts hand their files over. Each later start runs on a
// thread of its own, as it would in a process of its own: it waits for the answer of the first,
// which needs this thread's event loop.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void laterStartsHandTheirFilesOver_data();
    void laterStartsHandTheirFilesOver();
    void staleSocketIsReplaced();
    void silentInstanceIsNotTakenForAnswer();
    void foreignMessageIsDropped();
    void socketGoesWithTheInstance();
    void filesFromArguments_data();
    void filesFromArguments();
    void defaultNameIsPerUser();

private:
    // An absolute path, so the tests can look for the socket as a plain file under the same name.
    // It needs the folder that init() creates.
    QString serverName() const { return m_dir->filePath(QStringLiteral("kolvar-test")); }
    static QFuture<SingleInstance::Role> startLater(const QString &name, const QStringList &files,
                                                    int timeout = SingleInstance::defaultTimeout)
    {
        // Captures by value, so the arguments may be temporaries of the caller. The later instance
        // is created, used and destroyed on the pool thread.
        return QtConcurrent::run([=] {
            SingleInstance later(name);
            later.setTimeout(timeout);
            return later.start(files);
        });
    }

    // Replaced in init(), which also deletes the previous test's folder along with any socket file
    // left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSingleInstance::init()
{
    // A short folder of its own for every test keeps the socket paths apart and short.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvsi-XXXXXX"));
    QVERIFY(m_dir->isValid());
}

void TestSingleInstance::laterStartsHandTheirFilesOver_data()
{
    // The outer list holds the later starts, the inner ones the files each of them hands over.
    QTest::addColumn<QList<QStringList>>("starts");
    QTest::newRow("one file") << QList<QStringList>{{QStringLiteral("/home/anna/a.kolpro")}};
    // The order is deliberately not alphabetical and one path comes twice, so sorting or removing
    // duplicates on the way would fail the comparison.
    QTest::newRow("several files, in order")
        << QList<QStringList>{{QStringLiteral("/z/Umsätze März.kolmm"),
                               QStringLiteral("/a/b.kollumo"), QStringLiteral("/a/b.kollumo")}};
    // One start with an empty file list, not an empty list of starts.
    QTest::newRow("no files: just come to the front") << QList<QStringList>{{}};
    QTest::newRow("three later starts")
        << QList<QStringList>{{QStringLiteral("/1.kolpro")}, {}, {QStringLiteral("/3.kolmm")}};
}

void TestSingleInstance::laterStartsHandTheirFilesOver()
{
    QFETCH(QList<QStringList>, starts);

    SingleInstance first(serverName());
    QCOMPARE(first.start({QStringLiteral("/own.kolpro")}), SingleInstance::Role::Primary);
    QVERIFY(first.isListening());
    // Created after start(), so the counts below cover later starts and not the first instance's
    // own file.
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    for (qsizetype i = 0; i < starts.size(); ++i) {
        QFuture<SingleInstance::Role> later = startLater(serverName(), starts.at(i));
        // Must come before result(): that call blocks this thread, and the first instance could
        // then not answer.
        QTRY_VERIFY(later.isFinished());
        QCOMPARE(later.result(), SingleInstance::Role::Forwarded);
        // Each start yields exactly one of both signals, even with no files: after the second of
        // three, i is 1 and both counts are 2.
        QCOMPARE(received.size(), i + 1);
        QCOMPARE(received.at(i).at(0).toStringList(), starts.at(i));
        QCOMPARE(activated.size(), i + 1);
        QVERIFY(first.isListening());
    }
}

void TestSingleInstance::staleSocketIsReplaced()
{
    // What a crashed instance leaves: a socket file nobody accepts on.
    const QByteArray path = QFile::encodeName(serverName());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly smaller, so that at least one zero byte of the cleared array ends the path after
    // the copy.
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // was not called, connections to it are refused.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(serverName()));
    QLocalSocket probe;
    probe.connectToServer(serverName());
    // Confirms the starting point: the file exists, yet nobody can be reached through it.
    QVERIFY(!probe.waitForConnected(1000));

    SingleInstance first(serverName());
    QCOMPARE(first.start({}), SingleInstance::Role::Primary);
    QVERIFY(first.isListening());

    // A later start shows that the replaced socket really takes connections.
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    QFuture<SingleInstance::Role> later =
        startLater(serverName(), {QStringLiteral("/daten/x.kolmm")});
    QTRY_VERIFY(later.isFinished());
    QCOMPARE(later.result(), SingleInstance::Role::Forwarded);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("/daten/x.kolmm")});
}

void TestSingleInstance::silentInstanceIsNotTakenForAnswer()
{
    // A running instance that accepts but never confirms: the later start must neither claim
    // the files were delivered nor take the socket away from it.
    QLocalServer silent;
    QVERIFY(silent.listen(serverName()));

    SingleInstance later(serverName());
    later.setTimeout(300);
    // Runs on this thread on purpose: no answer is expected, and the wait ends with the timeout
    // set above.
    QCOMPARE(later.start({QStringLiteral("/daten/a.kolpro")}), SingleInstance::Role::Unanswered);
    QVERIFY(!later.isListening());
    QVERIFY(silent.isListening());
    // The connection may already be queued or still have to be fetched; either way the later start
    // did reach the silent server.
    QVERIFY(silent.hasPendingConnections() || silent.waitForNewConnection(1000));
    QLocalSocket probe;
    probe.connectToServer(serverName());
    QVERIFY(probe.waitForConnected(1000));
}

void TestSingleInstance::foreignMessageIsDropped()
{
    SingleInstance first(serverName());
    QCOMPARE(first.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    // Not the protocol; then a header that announces far too much.
    const QList<QByteArray> messages = {QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n"),
                                        QByteArray::fromHex("4b4f4c567fffffff")};
    for (const QByteArray &message : messages) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(1000));
        // Polling runs the event loop, in which the first instance reads the message and closes
        // the connection from its side.
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    }
    QCOMPARE(received.size(), 0);
    QCOMPARE(activated.size(), 0);

    // The dropped connections must not harm the listener: a proper start still gets its answer and
    // brings the window forward.
    QFuture<SingleInstance::Role> later = startLater(serverName(), {});
    QTRY_VERIFY(later.isFinished());
    QCOMPARE(later.result(), SingleInstance::Role::Forwarded);
    QCOMPARE(activated.size(), 1);
}

void TestSingleInstance::socketGoesWithTheInstance()
{
    {
        SingleInstance first(serverName());
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QVERIFY(QFileInfo::exists(serverName()));
    }
    // The destructor at the end of the block has to remove the socket file itself.
    QVERIFY(!QFileInfo::exists(serverName()));
    SingleInstance next(serverName());
    QCOMPARE(next.start({}), SingleInstance::Role::Primary);
    QVERIFY(next.isListening());
}

void TestSingleInstance::filesFromArguments_data()
{
    // The arguments come without the program name; the first entry is already treated as a file or
    // an option.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");

    const QString cwd = QDir::currentPath();
    QTest::newRow("absolute") << QStringList{QStringLiteral("/home/anna/a.kolpro")}
                              << QStringList{QStringLiteral("/home/anna/a.kolpro")};
    QTest::newRow("relative to the current folder")
        << QStringList{QStringLiteral("b.kolmm"), QStringLiteral("sub/../c.kollumo")}
        << QStringList{cwd + QStringLiteral("/b.kolmm"), cwd + QStringLiteral("/c.kollumo")};
    // The empty argument is dropped as well, although it has no dash.
    QTest::newRow("options left out")
        << QStringList{QStringLiteral("--verbose"), QStringLiteral("/x.kolpro"),
                       QStringLiteral("-v"), QString()}
        << QStringList{QStringLiteral("/x.kolpro")};
    // Only the first "--" acts as the separator; the second one is a file name like any other.
    QTest::newRow("after --, a dash is a file")
        << QStringList{QStringLiteral("--"), QStringLiteral("-a.kolpro"), QStringLiteral("--")}
        << QStringList{cwd + QStringLiteral("/-a.kolpro"), cwd + QStringLiteral("/--")};
}

void TestSingleInstance::filesFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(SingleInstance::filesFromArguments(arguments), files);
}

void TestSingleInstance::defaultNameIsPerUser()
{
    const QString name = SingleInstance::defaultServerName();
    QVERIFY(QDir::isAbsolutePath(name));
    // For user id 1000 the file name has to end in "-1000", so two users do not meet on one
    // socket.
    QVERIFY2(QFileInfo(name).fileName().endsWith(QLatin1Char('-') + QString::number(::getuid())),
             qPrintable(name));
    // The test environment has a private runtime folder; the socket belongs there.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(QFileInfo(name).absolutePath(), QDir(runtime).absolutePath());
}

// A core application is enough here: sockets and futures need an event loop but no display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
