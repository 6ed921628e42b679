// The attachments at the program's end, on every way it ends: a scan under way leaves no folder
// behind, and whether the "Anhang" panel is open is what the next start shows.
#include "app/januarybook.h"
#include "attachments/attachmentsfeature.h"
#include "attachments/sanescanner.h"
#include "attachments/scanpanel.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <unistd.h>

class TestAttachmentsEnding : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void scanUnderWayAtTheEnd_data();
    void scanUnderWayAtTheEnd();
    void panelStateKeptOnEveryEnding_data();
    void panelStateKeptOnEveryEnding();

private:
    void end(const QString &ending);
    static QStringList scanFolders()
    {
        return QDir(Paths::applicationSupportFolder())
            .entryList({QStringLiteral("Scan-*")}, QDir::Dirs | QDir::Hidden);
    }
};

void TestAttachmentsEnding::init()
{
    resetHome(QStringLiteral("ending.conf"));
}

void TestAttachmentsEnding::cleanup()
{
    stopProgram();
}

// Ends the program the way named; each way saves before it is done.
void TestAttachmentsEnding::end(const QString &ending)
{
    if (ending == QLatin1String("SIGTERM")) {
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY(m_delegate->sessionEnding());
    } else if (ending == QLatin1String("logout")) {
        m_delegate->saveAtSessionEnd();
    } else {
        // Strg+Q in the window in front: the scan's popup, else the main window.
        QWidget *front = QApplication::activePopupWidget();
        if (!front) {
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            front = m_window.get();
        }
        QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_window->isVisible());
        // As main() does once the event loop has ended.
        QVERIFY(Settings::shared().synchronize());
    }
}

void TestAttachmentsEnding::scanUnderWayAtTheEnd_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("Strg+Q") << "Strg+Q";
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("logout") << "logout";
}

// "Scannen …" on the selected entry with a scanner that is still reading its page when the
// program ends: the scan's folder goes as "Abbrechen" removes it, and nothing is attached.
void TestAttachmentsEnding::scanUnderWayAtTheEnd()
{
    QFETCH(QString, ending);
    // A scanner whose page never ends.
    const QString script = m_dir.filePath(QStringLiteral("kolvar-scan"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "case \"$1\" in\n"
                   "list) echo '{\"devices\":[{\"name\":\"slow\",\"label\":\"Langsam\"}],"
                   "\"error\":\"\"}' ;;\n"
                   "scan) echo '{\"progress\":0.25}'\n"
                   "      while :; do sleep 1; done ;;\n"
                   "esac\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }
    const QByteArray chosen = qgetenv("KOLVAR_SCAN_HELPER");
    const auto restore = qScopeGuard([chosen] {
        qputenv("KOLVAR_SCAN_HELPER", chosen);
        SaneScanner::setGraceForTests(5000);
    });
    qputenv("KOLVAR_SCAN_HELPER", script.toUtf8());
    SaneScanner::setGraceForTests(500);

    startProgram();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    makeJanuary2026(*m_delegate->currentClient());
    auto entry = std::make_shared<Item>();
    entry->setValue(ItemKey::title, Value::text(QStringLiteral("Quittung")));
    m_delegate->itemsController()->addObject(entry);
    m_delegate->itemsController()->setSelectedObjects({entry});
    m_alerts->clear();

    m_window->findChild<QAction *>(QStringLiteral("scanButton"))->trigger();
    auto *panel = m_window->findChild<ScanPanel *>();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(panel->scanButton()->isEnabled(), 30000);
    QTest::mouseClick(panel->scanButton(), Qt::LeftButton);
    QVERIFY(panel->cancelButton()->isEnabled());
    QTRY_COMPARE(scanFolders().size(), 1);

    end(ending);
    QCOMPARE(scanFolders(), QStringList());
    QVERIFY(!panel->isVisible());
    QVERIFY(entry->text(ItemKey::filePath).isEmpty());
    QCOMPARE(m_alerts->count(), 0);
}

void TestAttachmentsEnding::panelStateKeptOnEveryEnding_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<QString>("ending");
    for (bool open : {false, true})
        for (const char *ending : {"Strg+Q", "SIGTERM", "logout"})
            QTest::addRow("%s, %s", open ? "closed" : "opened", ending) << open << ending;
}

// "Anhangsbereich" toggled, then the program ends: the settings file holds the panel as it was
// left, and the next start shows it so.
void TestAttachmentsEnding::panelStateKeptOnEveryEnding()
{
    QFETCH(bool, openBefore);
    QFETCH(QString, ending);
    Settings::shared().setBool(attachmentPanelShownKey, openBefore);
    startProgram();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *dock = m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"));
    QVERIFY(dock);
    QCOMPARE(!dock->isHidden(), openBefore);
    m_window->findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
    QCOMPARE(!dock->isHidden(), !openBefore);

    end(ending);
    // What the file holds, read by the program's reader.
    {
        Settings onDisk(Settings::shared().fileName());
        QCOMPARE(onDisk.boolForKey(attachmentPanelShownKey), !openBefore);
    }
    startProgram();
    dock = m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"));
    QCOMPARE(!dock->isHidden(), !openBefore);
}

QTEST_MAIN(TestAttachmentsEnding)
#include "tst_attachmentsending.moc"
