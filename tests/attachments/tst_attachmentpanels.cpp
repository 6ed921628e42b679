/*
 * Drives the entry panel, the list panel and the scan panel as real widgets over hand-built
 * controllers, without a main window. The two drop tests put one record into a ListController, set
 * an attachment controller on it, drop a file through synthetic drag events and read back both the
 * record and the widgets. The temporary folder and the sample PDF are made once, while settings,
 * documents folder and clock are set anew for each test, so stored names can be written out in
 * full. The scan test relies on the empty SANE configuration from the one-time setup.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentname.h"
#include "attachments/attachmentpanels.h"
#include "attachments/myviewdatei.h"
#include "attachments/scanpanel.h"
#include "model/file.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Both events are sent synchronously, so the mime data on the stack outlives them and the caller
// can check the outcome as soon as this returns.
void dropFiles(QWidget *target, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPoint centre = target->rect().center();
    // QApplication hands a drop to the widget that accepted the drag enter before it; without this
    // event the drop would reach no widget.
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(centre, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Saves a picture of the widget when KOLVAR_SHOTS names a folder (to look at the panels).
void shoot(QWidget *widget, const QString &name)
{
    // An unset variable reads as an empty string, so ordinary runs write no pictures.
    const QString folder = qEnvironmentVariable("KOLVAR_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestAttachmentPanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void entryPanelShowsTheDroppedFile();
    void listPanelOpensTheTitleForEditing();
    void scanPanelWithoutScannerTellsSo();

private:
    QTemporaryDir m_dir;
    QString m_documents;
    QString m_pdf;
};

void TestAttachmentPanels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No scanner: SANE reads an empty list of backends.
    const QString sane = m_dir.filePath(QStringLiteral("sane.d"));
    QVERIFY(QDir().mkpath(sane));
    QFile dll(sane + QStringLiteral("/dll.conf"));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.close();
    // The environment belongs to the whole process and SANE takes its backend list from there, so
    // this is set before any panel exists.
    qputenv("SANE_CONFIG_DIR", sane.toUtf8());

    m_pdf = m_dir.filePath(QStringLiteral("Rechnung.pdf"));
    // The PDF is complete once the painter has ended, which happens when this function returns.
    // The painter is declared after the writer and so is destroyed before the device it paints on.
    QPdfWriter writer(m_pdf);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 40));
    painter.drawText(QRect(400, 400, 8000, 2000), QStringLiteral("Rechnung RE-2015-07"));
    // Text and bar end at y = 3300, well above the middle of a page at the writer's default 1200
    // dpi, so the centre stays white for the popover test.
    painter.fillRect(QRect(400, 3000, 8000, 300), Qt::darkBlue);
}

// Settings file and documents folder carry the name of the running test function, so no test finds
// copies or settings left by another in the shared temporary folder.
void TestAttachmentPanels::init()
{
    Settings::resetShared(m_dir.filePath(
        QStringLiteral("%1.conf").arg(QString::fromUtf8(QTest::currentTestFunction()))));
    m_documents = m_dir.filePath(
        QStringLiteral("Dokumente-%1").arg(QString::fromUtf8(QTest::currentTestFunction())));
    QVERIFY(QDir().mkpath(m_documents));
    Settings::shared().setString(StoragePaths::docPathKey, m_documents);
    // The second becomes part of the stored file names; with the real time the expected names
    // could not be written as literals.
    AttachmentName::setClock([] { return qint64(1436000000); });
}

// Clock and shared settings are global state: an empty function brings the system time back.
void TestAttachmentPanels::cleanup()
{
    AttachmentName::setClock({});
    Settings::resetShared();
}

void TestAttachmentPanels::entryPanelShowsTheDroppedFile()
{
    auto entry = std::make_shared<Item>();
    entry->setValue(ItemKey::misc1, Value::text(QStringLiteral("RE/2015/07")));
    ListController items;
    items.setContent(makeList<Item>({entry}));
    // The attachment controller works on the selected record, so the selection has to stand before
    // the drop.
    items.setSelectionIndex(0);
    MyObjectDatei controller(&items);
    QList<QAction *> actions;
    for (const char *name : {"selectFile", "revealFile", "openFile", "infoButton", "scanButton"}) {
        auto *action = new QAction(QString::fromLatin1(name), this);
        action->setObjectName(QString::fromLatin1(name));
        actions.append(action);
    }
    EntryAttachmentPanel panel(&controller, actions);
    panel.resize(360, 480);
    panel.show();
    QVERIFY(panel.scanButton() && panel.infoButton());

    // Two files are dropped, yet the entry takes the first: the second path is never created on
    // disk and the stored name comes from "Rechnung".
    dropFiles(panel.dropView(), {m_pdf, m_dir.filePath(QStringLiteral("andere.pdf"))});
    // The receipt "RE/2015/07" loses its slashes and becomes "RE201507", followed by the source's
    // base name, the second and the extension.
    QCOMPARE(entry->text(ItemKey::filePath),
             m_documents + QStringLiteral("/RE201507_Rechnung_1436000000.pdf"));
    QCOMPARE(panel.titleField()->text(), QStringLiteral("RE201507_Rechnung_1436000000"));
    // Nothing here waits for the event loop, so the panel must have filled preview and info by the
    // time the drop returns.
    QVERIFY(!panel.imageView()->pixmap().isNull());
    AttachmentInfoView *info = panel.popoverInfo();
    QVERIFY(!info->kindField()->text().isEmpty());
    QVERIFY(info->sizeField()->text().endsWith(QLatin1String("KB")) ||
            info->sizeField()->text().endsWith(QLatin1String("bytes")));
    QVERIFY(!info->modificationField()->text().isEmpty());
    panel.showPopover();
    QVERIFY(panel.infoPopover()->isVisible());
    QVERIFY(panel.infoPopover()->windowFlags().testFlag(Qt::Popup));
    // The large preview, once made, shows the page as paper on its black box: white below the
    // printed lines.
    auto *box = panel.infoPopover()->findChild<QWidget *>(QStringLiteral("bigPreviewBox"));
    QVERIFY(box);
    // Grabs the box afresh on each call, so polling sees the preview as soon as it is painted.
    const auto middle = [box] {
        const QImage shown = box->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    // The page arrives some time after the popover opens. Lightness runs to 255, so above 240
    // means white paper, while the bare black box stays far below; a failure prints the colour
    // found.
    QTRY_VERIFY2(middle().lightness() > 240, qPrintable(middle().name()));
    QTest::qWait(400);
    shoot(&panel, QStringLiteral("entry-panel"));
    shoot(panel.infoPopover(), QStringLiteral("entry-popover"));
    panel.infoPopover()->hide();
}

void TestAttachmentPanels::listPanelOpensTheTitleForEditing()
{
    auto period = std::make_shared<Thelist>();
    ListController lists;
    lists.setContent(makeList<Thelist>({period}));
    lists.setSelectionIndex(0);
    MyObjectFile controller(&lists);
    ListAttachmentPanel panel(&controller);
    panel.resize(760, 420);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    dropFiles(panel.dropView(), {m_pdf});
    QCOMPARE(period->files()->size(), 1);
    QTableView *table = panel.tableView();
    // The title's editor is open on the new row, column 1.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    // The list form puts the second in front of the base name, and the title goes without the
    // extension.
    QCOMPARE(editor->text(), QStringLiteral("1436000000_Rechnung"));
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(table->currentIndex().column(), 1);
    // The model has the title while the editor is still open, so the value does not depend on the
    // edit being finished.
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("1436000000_Rechnung"));
    QCOMPARE(panel.info()->sizeField()->text().isEmpty(), false);
    QTest::qWait(400);
    shoot(&panel, QStringLiteral("period-panel"));
}

void TestAttachmentPanels::scanPanelWithoutScannerTellsSo()
{
    ListController items;
    MyObjectDatei controller(&items);
    QWidget anchor;
    anchor.show();
    ScanPanel panel(&controller, &anchor);
    // In place before the panel opens, so that the message is recorded here.
    ScriptedAlerts alerts;
    panel.showAt(&anchor);
    QTRY_COMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(alerts.last().text, QStringLiteral("Es wurde kein Scanner gefunden."));
    QVERIFY(!panel.isVisible());
}

QTEST_MAIN(TestAttachmentPanels)
#include "tst_attachmentpanels.moc"
