/*
 * Checks how AttachmentOpening hands files to the desktop. initTestCase starts a private
 * dbus-daemon, claims the file manager's D-Bus name on it and routes file URLs into m_recorder, so
 * no real program opens. Revealing should reach ShowItems while that name is owned and fall back
 * to opening the folder once it is not; opening should pass on the file itself. The cases share
 * the bus, the recorder and one PDF in m_dir, and they depend on running in declaration order.
 */
#include "app/processend.h"
#include "app/storagepaths.h"
#include "attachments/attachmentopening.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Stands in for the desktop's file manager on a private session bus.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // Q_SCRIPTABLE is what exports this slot, because the object is registered with
    // ExportScriptableSlots only.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Records what the desktop was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TestReveal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Must stay first: it needs the registered service, which the next case gives up, and it
    // expects a recorder nobody has written to.
    void revealAsksTheFileManager();
    void revealWithoutFileManagerOpensTheFolder();
    void openHandsTheFileToTheDesktop();

private:
    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_file;
    FileManagerStandIn m_standIn;
    UrlRecorder m_recorder;
};

void TestReveal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::resetShared(m_dir.filePath(QStringLiteral("Kolvar.conf")));
    // Makes m_dir the documents folder, so m_file counts as inside it and the paths tried at the
    // end as outside.
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.path());
    // --nofork keeps the daemon as this direct child, so kill() reaches it; --print-address=1
    // writes the bus address to stdout, where readLine() picks it up.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000))
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    // Before the first use of the session bus, which then stays on this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QDBusConnection standIn = QDBusConnection::connectToBus(address, QStringLiteral("standIn"));
    QVERIFY(standIn.isConnected());
    QVERIFY(standIn.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_standIn,
                                   QDBusConnection::ExportScriptableSlots));
    QVERIFY(standIn.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // From here QDesktopServices calls the recorder for file URLs instead of launching a program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open");

    m_file = m_dir.filePath(QStringLiteral("1436000000_Rechnung mit Blank.pdf"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
}

void TestReveal::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDBusConnection::disconnectFromBus(QStringLiteral("standIn"));
    m_bus.kill();
    (void)waitForEnd(m_bus, 30000);
}

void TestReveal::revealAsksTheFileManager()
{
    ScriptedAlerts alerts;
    QVERIFY(AttachmentOpening::reveal(m_file));
    QTRY_COMPARE(m_standIn.shown, QStringList{QUrl::fromLocalFile(m_file).toString()});
    // Leaves time for a fallback that should not happen to show up before the recorder is checked.
    QTest::qWait(100);
    QVERIFY(m_recorder.opened.isEmpty());
    QCOMPARE(alerts.count(), 0);
}

void TestReveal::revealWithoutFileManagerOpensTheFolder()
{
    QDBusConnection standIn(QStringLiteral("standIn"));
    // Only the name is released; without an owner for it, the call has no receiver and the folder
    // must be opened instead.
    QVERIFY(standIn.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    m_recorder.opened.clear();
    QVERIFY(AttachmentOpening::reveal(m_file));
    QTRY_COMPARE(m_recorder.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
}

void TestReveal::openHandsTheFileToTheDesktop()
{
    m_recorder.opened.clear();
    QVERIFY(AttachmentOpening::open(m_file));
    QCOMPARE(m_recorder.opened, QList<QUrl>{QUrl::fromLocalFile(m_file)});

    ScriptedAlerts alerts;
    QVERIFY(!AttachmentOpening::open(m_dir.filePath(QStringLiteral("weg.pdf"))));
    QVERIFY(!AttachmentOpening::reveal(m_dir.filePath(QStringLiteral("weg.pdf"))));
    QCOMPARE(alerts.count(), 2);
    QCOMPARE(alerts.last().title, QStringLiteral("Hinweis!"));
    // Still the one entry from the successful open above; the two missing files added none.
    QCOMPARE(m_recorder.opened.size(), 1);

    // A path from data that leads out of the documents folder is neither opened nor revealed,
    // and the alert says why.
    const QString link = m_dir.filePath(QStringLiteral("verweis.pdf"));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), link));
    // The link lies inside the folder but its target does not. For a folder /tmp/a, the third path
    // resolves to /tmp/etc/passwd. The relative path is refused as well.
    for (const QString &path : {QStringLiteral("/etc/passwd"), link,
                                m_dir.filePath(QStringLiteral("../x/../etc/passwd")),
                                QStringLiteral("Belege/a.pdf"), QStringLiteral("/dev/zero")}) {
        QVERIFY2(!AttachmentOpening::open(path), qPrintable(path));
        QVERIFY2(!AttachmentOpening::reveal(path), qPrintable(path));
        QVERIFY2(alerts.last().text.contains(QStringLiteral("nicht im Ordner für Dateien")),
                 qPrintable(alerts.last().text));
    }
    QCOMPARE(m_recorder.opened.size(), 1);
    Settings::resetShared();
}

QTEST_MAIN(TestReveal)
#include "tst_reveal.moc"
