/*
 * Drives the ScanPanel popover through its own buttons and choices against SANE's test backend,
 * which offers two scanners. The first case clicks scan without a selected entry and expects an
 * alert, then selects one and expects the PDF on it and the popover closed. The second checks that
 * a click outside and Esc leave a running scan alone, while the cancel button ends it. Listing and
 * scanning finish later in the event loop, so results are polled with timeouts. initTestCase must
 * write the SANE configuration first.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentname.h"
#include "attachments/scanpanel.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The scan popover on SANE's test backend with two scanners.
class TestScanPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void offersTheLastScannerAndScansIntoTheEntry();
    void aScanUnderWayEndsOnlyByCancel();

private:
    // Holds the SANE configuration and the settings and documents of both cases, which use
    // different names to stay apart.
    QTemporaryDir m_dir;
};

void TestScanPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString sane = m_dir.filePath(QStringLiteral("sane.d"));
    QVERIFY(QDir().mkpath(sane));
    QFile dll(sane + QStringLiteral("/dll.conf"));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    // Closed explicitly so that the contents are on disk before SANE reads them.
    dll.close();
    QFile test(sane + QStringLiteral("/test.conf"));
    QVERIFY(test.open(QIODevice::WriteOnly));
    test.write("number_of_devices 2\nresolution 50.0\n");
    test.close();
    // Before SANE is first initialised in this process.
    qputenv("SANE_CONFIG_DIR", sane.toUtf8());
}

void TestScanPanel::offersTheLastScannerAndScansIntoTheEntry()
{
    Settings::resetShared(m_dir.filePath(QStringLiteral("scan.conf")));
    const QString documents = m_dir.filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(documents));
    Settings::shared().setString(StoragePaths::docPathKey, documents);
    AttachmentName::setClock([] { return qint64(1436000000); });

    auto entry = std::make_shared<Item>();
    ListController items;
    items.setContent(makeList<Item>({entry}));
    // Starts with nothing selected, which the first click on the scan button relies on.
    items.setSelectionIndexes({});
    MyObjectDatei controller(&items);
    QWidget anchor;
    anchor.show();
    ScanPanel panel(&controller, &anchor);
    ScriptedAlerts alerts;

    panel.showAt(&anchor);
    QVERIFY(panel.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(panel.scannerChoice()->count(), 2, 30000);
    // The settings file is new, so no earlier choice is stored; the second of the two scanners is
    // preselected.
    QCOMPARE(panel.scannerChoice()->currentIndex(), 1);
    // The mode, resolution and source lists are read right after this, so they must be filled by
    // the time the button is enabled.
    QTRY_VERIFY_WITH_TIMEOUT(panel.scanButton()->isEnabled(), 30000);
    QVERIFY(panel.modeChoice()->findText(QStringLiteral("Color")) >= 0);
    QVERIFY(panel.resolutionChoice()->findData(150) >= 0);
    QVERIFY(panel.sourceChoice()->findText(QStringLiteral("Automatic Document Feeder")) >= 0);
    // Saves a picture of the panel only if KOLVAR_SHOTS names a folder.
    if (!qEnvironmentVariableIsEmpty("KOLVAR_SHOTS"))
        panel.grab().save(qEnvironmentVariable("KOLVAR_SHOTS") + QStringLiteral("/scan-panel.png"));

    // Without an entry the scan does not start.
    panel.scanButton()->click();
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(alerts.last().text, QStringLiteral("Bitte wähle zuerst einen Posten aus."));
    QVERIFY(entry->text(ItemKey::filePath).isEmpty());

    panel.showAt(&anchor);
    QTRY_VERIFY_WITH_TIMEOUT(panel.scanButton()->isEnabled(), 30000);
    // Selected only after the panel is shown, so the entry has to be looked up at the click and
    // not when the popover opens.
    items.setSelectionIndex(0);
    panel.resolutionChoice()->setCurrentIndex(panel.resolutionChoice()->findData(150));
    panel.scanButton()->click();
    QVERIFY(panel.cancelButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(entry->text(ItemKey::filePath),
                              documents + QStringLiteral("/1436000000_Scan.pdf"), 30000);
    QTRY_VERIFY(!panel.isVisible()); // stored: the popover closes
    // Still the single alert from the attempt without an entry.
    QCOMPARE(alerts.count(), 1);
    // An empty function takes the fixed clock away again for the next case.
    AttachmentName::setClock({});
}

// A click beside the popover (or Esc) used to close it and with it the scan, silently.
void TestScanPanel::aScanUnderWayEndsOnlyByCancel()
{
    Settings::resetShared(m_dir.filePath(QStringLiteral("scan2.conf")));
    const QString documents = m_dir.filePath(QStringLiteral("Dokumente2"));
    QVERIFY(QDir().mkpath(documents));
    Settings::shared().setString(StoragePaths::docPathKey, documents);

    auto entry = std::make_shared<Item>();
    ListController items;
    items.setContent(makeList<Item>({entry}));
    items.setSelectionIndex(0);
    MyObjectDatei controller(&items);
    // The anchor low on the screen: the popover opens above it, on the screen.
    QWidget anchor;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With a height of 24 the anchor ends 7 pixels above the screen's lower edge, which leaves no
    // room for the popover below it.
    anchor.setGeometry(screen.left() + 20, screen.bottom() - 30, 120, 24);
    anchor.show();
    ScanPanel panel(&controller, &anchor);
    ScriptedAlerts alerts;
    panel.showAt(&anchor);
    QVERIFY(screen.contains(panel.geometry()));
    QTRY_VERIFY_WITH_TIMEOUT(panel.scanButton()->isEnabled(), 30000);
    // The slowest scan the test backend offers.
    int slowest = 0;
    // The item data is the resolution in dpi, so the highest value gives the most data and the
    // longest scan; the steps that follow need it still running.
    for (int i = 0; i < panel.resolutionChoice()->count(); ++i)
        if (panel.resolutionChoice()->itemData(i).toInt() >
            panel.resolutionChoice()->itemData(slowest).toInt())
            slowest = i;
    panel.resolutionChoice()->setCurrentIndex(slowest);
    panel.scanButton()->click();
    QVERIFY(panel.cancelButton()->isEnabled());

    // The point is relative to the panel, 30 pixels left of and above its corner, and so outside
    // it.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(-30, -30));
    QTest::keyClick(&panel, Qt::Key_Escape);
    QVERIFY(panel.isVisible());
    QVERIFY(panel.cancelButton()->isEnabled()); // still scanning

    panel.cancelButton()->click();
    // The scan ends some time after the click; the cancel button being disabled again marks that
    // it has.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.cancelButton()->isEnabled(), 30000);
    QVERIFY(entry->text(ItemKey::filePath).isEmpty());
    // Idle again, a click beside closes the popover as before.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(-30, -30));
    QTRY_VERIFY(!panel.isVisible());
}

QTEST_MAIN(TestScanPanel)
#include "tst_scanpanel.moc"
