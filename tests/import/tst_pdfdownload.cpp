/*
 * Runs PdfDownloader against a small HTTP server in the same process and checks what ends up on
 * disk, in the item's filePath and in the list of failures. A test builds Settings whose
 * prefsDocPath names a temporary folder, enqueues items and lets QTRY_VERIFY run the event loop
 * until isFinished(). Server and downloader share that one loop, so a call that blocked in the
 * downloader would also keep the server from answering. The data-driven tests cover answers and
 * file names; the last one covers taking written files back.
 */
#include "attachments/attachmentname.h"
#include "import/pdfdownloader.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A small web server on the loopback: the path of each request picks the answer.
class LocalServer : public QObject
{
public:
    LocalServer()
    {
        // One newConnection signal can stand for several waiting sockets, so the loop drains the
        // queue. Each socket deletes itself once disconnected.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Without a port argument the system picks a free one, so parallel test runs don't
        // collide; url() asks the server for it.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    // Counted for each complete request, also for those answered with 404 or not at all, so a test
    // can tell a refused address from a failed answer.
    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // The blank line ends the request head; without it there is no answer and no count.
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // The second word of the request line is the path: "GET /ok.pdf HTTP/1.1" gives "/ok.pdf".
        const QByteArray path = request.split(' ').value(1);
        QByteArray status = "200 OK";
        QByteArray body;
        QByteArray extra;
        if (path == "/ok.pdf") {
            body = "%PDF-1.4\n% Rechnung\n%%EOF\n";
        } else if (path == "/page.html") {
            body = "<html>Anmeldung</html>";
        } else if (path == "/huge.pdf") {
            // 200009 bytes with a valid PDF start, so that only the size can be the reason for
            // refusing it against the limit of 100000 set in answers().
            body = "%PDF-1.4\n" + QByteArray(200000, 'x');
        } else if (path == "/to-file") {
            status = "302 Found";
            extra = "Location: file:///etc/passwd\r\n";
        } else if (path == "/slow.pdf") {
            // The socket stays open without a byte sent, so only the downloader's own timeout can
            // end this request.
            return; // never answers
        } else {
            status = "404 Not Found";
            body = "nicht da";
        }
        // The content type claims a PDF for every answer, the HTML page included, so the page can
        // only be recognised by its body.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/pdf\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n" + extra
                      + "Connection: close\r\n\r\n" + body);
        // Qt still sends the bytes waiting in the socket before it closes the connection.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
};

} // namespace

// The invoice PDFs: fetched from a local server without blocking, checked, written under a new
// name in the documents folder, and failures reported by invoice.
class TestPdfDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void namesStayInTheFolderAndNeverReplace_data();
    void namesStayInTheFolderAndNeverReplace();
    void discardRemovesWhatWasWritten();
};

void TestPdfDownload::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("local");
    // The start of the expected failure text; empty means that the download succeeds.
    QTest::addColumn<QString>("failure");
    QTest::newRow("pdf") << "ok.pdf" << true << "";
    QTest::newRow("404") << "missing.pdf" << true << "RE-7: HTTP 404";
    QTest::newRow("too large") << "huge.pdf" << true << "RE-7: zu groß";
    QTest::newRow("no pdf") << "page.html" << true << "RE-7: kein PDF";
    QTest::newRow("timeout") << "slow.pdf" << true << "RE-7: Zeitüberschreitung";
    // Only the invoice prefix is fixed here; the wording after it is left open.
    QTest::newRow("redirect to a file") << "to-file" << true << "RE-7: ";
    // With local false the path is itself the whole address, and the server must see no request at
    // all.
    QTest::newRow("file address") << "file:///etc/passwd" << false << "RE-7: Adresse nicht erlaubt";
    QTest::newRow("ftp address") << "ftp://127.0.0.1/x.pdf" << false << "RE-7: Adresse nicht erlaubt";
}

void TestPdfDownload::answers()
{
    QFETCH(QString, path);
    QFETCH(bool, local);
    QFETCH(QString, failure);
    LocalServer server;
    QTemporaryDir docs;
    QTemporaryDir home;
    Settings settings(home.filePath(QStringLiteral("answers.conf")));
    settings.setString(QStringLiteral("prefsDocPath"), docs.path());
    PdfDownloader downloader;
    downloader.setMaxBytes(100000);
    // Short enough for the unanswered request to fail well within the five seconds QTRY_VERIFY
    // waits by default.
    downloader.setTimeout(500);
    auto item = std::make_shared<Item>();
    downloader.enqueue(item, local ? server.url(path) : path, QStringLiteral("RE-7"),
                       AttachmentStore(settings));
    // Nothing happens until the event loop runs: the caller never waits.
    QCOMPARE(downloader.done(), 0);
    QTRY_VERIFY(downloader.isFinished());
    // The redirect also counts as one request: the first answer is fetched, its target is not.
    QCOMPARE(server.requests, local ? 1 : 0);
    // Hidden files are listed too, so a leftover whose name starts with a dot would also fail the
    // count.
    const QStringList files = QDir(docs.path()).entryList(QDir::Files | QDir::Hidden);
    if (failure.isEmpty()) {
        QVERIFY(downloader.failures().isEmpty());
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(QStringLiteral("RE-7_")));
        QCOMPARE(item->text(ItemKey::filePath), QDir(docs.path()).filePath(files.first()));
        QFile written(item->text(ItemKey::filePath));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("%PDF-1.4\n% Rechnung"));
    } else {
        QCOMPARE(downloader.failures().size(), 1);
        QVERIFY2(downloader.failures().first().startsWith(failure),
                 qPrintable(downloader.failures().first()));
        QVERIFY(files.isEmpty());
        QCOMPARE(item->text(ItemKey::filePath), QString());
    }
}

void TestPdfDownload::namesStayInTheFolderAndNeverReplace_data()
{
    QTest::addColumn<QString>("name");
    // Empty where the exact name is left open; the general checks on folder, leading dot and
    // ending still run for these rows.
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "RE-7" << "RE-7_1436000000.pdf";
    QTest::newRow("slashes") << "RE/2015/7" << "RE20157_1436000000.pdf";
    QTest::newRow("climbing out") << "../../RE-7" << "";
    QTest::newRow("hidden") << ".RE" << "";
}

void TestPdfDownload::namesStayInTheFolderAndNeverReplace()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    LocalServer server;
    QTemporaryDir home;
    // The folder lies inside home, so a file written one level too high shows up in the last count
    // below.
    const QString docs = home.filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(docs));
    Settings settings(home.filePath(QStringLiteral("names.conf")));
    settings.setString(QStringLiteral("prefsDocPath"), docs);
    // The fixed time appears in the file names, which makes them predictable and forces both
    // downloads into the same second.
    AttachmentName::setClock([] { return qint64(1436000000); });
    PdfDownloader downloader;
    // The same invoice twice in one second: the second PDF gets a name of its own.
    const QList<ItemPtr> items{std::make_shared<Item>(), std::make_shared<Item>()};
    for (const ItemPtr &item : items)
        downloader.enqueue(item, server.url(QStringLiteral("ok.pdf")), name, AttachmentStore(settings));
    QTRY_VERIFY(downloader.isFinished());
    // The clock is shared by the whole process. It is reset before the checks, because a failing
    // check returns at once and would leave it fixed for later tests.
    AttachmentName::setClock({});
    QVERIFY(downloader.failures().isEmpty());
    const QString first = items[0]->text(ItemKey::filePath);
    const QString second = items[1]->text(ItemKey::filePath);
    QVERIFY(first != second);
    for (const QString &path : {first, second}) {
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(docs).absolutePath());
        QVERIFY(!QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
        QVERIFY(QFileInfo(path).fileName().endsWith(QStringLiteral(".pdf")));
    }
    // Compared as a set, since either download may finish first and take the plain name:
    // RE-7_1436000000.pdf and RE-7_1436000000_2.pdf.
    if (!expected.isEmpty())
        QCOMPARE(QSet<QString>({QFileInfo(first).fileName(), QFileInfo(second).fileName()}),
                 QSet<QString>({expected, QString(expected).replace(QStringLiteral(".pdf"),
                                                                    QStringLiteral("_2.pdf"))}));
    QCOMPARE(QDir(docs).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files).size(), 1); // the settings only
}

void TestPdfDownload::discardRemovesWhatWasWritten()
{
    LocalServer server;
    QTemporaryDir docs;
    QTemporaryDir home;
    Settings settings(home.filePath(QStringLiteral("discard.conf")));
    settings.setString(QStringLiteral("prefsDocPath"), docs.path());
    PdfDownloader downloader;
    QList<ItemPtr> items;
    // All six share one invoice number, so six files at the end show that none replaced another.
    for (int i = 0; i < 6; ++i) {
        items.append(std::make_shared<Item>());
        downloader.enqueue(items.last(), server.url(QStringLiteral("ok.pdf")), QStringLiteral("RE-1"),
                           AttachmentStore(settings));
    }
    QTRY_VERIFY(downloader.isFinished());
    QCOMPARE(QDir(docs.path()).entryList(QDir::Files | QDir::Hidden).size(), 6);
    // Discarding one item deletes its file and clears its path, and leaves the other five alone
    // until discardAll().
    downloader.discard({items[0]});
    QCOMPARE(items[0]->text(ItemKey::filePath), QString());
    QCOMPARE(QDir(docs.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    downloader.discardAll();
    QVERIFY(QDir(docs.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(items[5]->text(ItemKey::filePath), QString());
}

QTEST_GUILESS_MAIN(TestPdfDownload)
#include "tst_pdfdownload.moc"
