/*
 * Puts together the main window, the delegate and the attachments feature, then follows a file
 * from the menu to its copy, its record and the panels. The steps build on one another: the shell
 * is installed, attachments are connected, the delegate starts, and then year, period and entry
 * are added, because the menu acts on what is selected. Scripted alerts and panels stand in for
 * message boxes and file choosers, and their answers are given before the action that asks.
 * Settings file and documents lie in a temporary folder.
 */
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "attachments/attachmentname.h"
#include "attachments/attachmentpanels.h"
#include "attachments/attachmentsfeature.h"
#include "entries/addcontroller.h"
#include "model/file.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellinstall.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The attachments as the program puts them together: reached from the "Anhänge" menu, on the
// entry, period and year the main window has selected.
class TestAttachmentsProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuReachesTheEntryAndTheLists();
};

void TestAttachmentsProgram::menuReachesTheEntryAndTheLists()
{
    // Standard paths now lead to Qt's test locations instead of the user's own, so this comes
    // before anything asks for one.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Settings::resetShared(dir.filePath(QStringLiteral("main.conf")));
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    AttachmentName::setClock([] { return qint64(1436000000); });

    KolvarAppDelegate delegate(Settings::shared());
    MainWindow window(&delegate);
    auto *entries = new AddController(delegate.controllers(), Settings::shared(), &window);
    installShell(window, delegate, *entries);
    connectAttachments(*entries, installAttachmentsFeature(window, delegate));
    alerts.answer(0); // the disclaimer
    QVERIFY(delegate.awakeFromNib(&window));
    // Startup goes on in the event loop after awakeFromNib has returned; the test waits up to ten
    // seconds for the migration to mark itself done before it touches settings or records.
    QVERIFY(
        QTest::qWaitFor([] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
    QTest::qWait(200);
    const QString documents = dir.filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(documents));
    // Set after startup: the copy below still lands here, so the folder is read when it is needed
    // and not once at the start.
    Settings::shared().setString(StoragePaths::docPathKey, documents);

    // Year, period and entry are added from the outside in, so that each has its parent selected
    // when it is made.
    QVERIFY(delegate.yearController()->add());
    QVERIFY(delegate.listController()->add());
    const RecordPtr entry = delegate.itemsController()->add();
    QVERIFY(entry);
    QCOMPARE(delegate.itemsController()->selectedObject(), entry);

    QMenu *menu = window.menu(QStringLiteral("Anhänge"));
    QVERIFY(menu);
    QStringList names;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            names.append(action->objectName());
    // The order counts as well as the names, since the test below triggers the menu's first action
    // as "selectFile".
    QCOMPARE(names,
             (QStringList{QStringLiteral("selectFile"), QStringLiteral("scanButton"),
                          QStringLiteral("revealFile"), QStringLiteral("openFile"),
                          QStringLiteral("infoButton"), QStringLiteral("periodFilesButton"),
                          QStringLiteral("yearFilesButton"), QStringLiteral("attachmentPanel")}));

    // Choosing a file attaches it to the selected entry and shows the panel.
    const QString source = dir.filePath(QStringLiteral("Rechnung.pdf"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A bare header is enough, as attaching does not need a page that can be drawn.
    file.write("%PDF-1.4");
    file.close();
    panels.answer(source);
    menu->actions().first()->trigger();
    // The new entry has no receipt number, so the name starts with the source's base name.
    QCOMPARE(entry->text(ItemKey::filePath),
             documents + QStringLiteral("/Rechnung_1436000000.pdf"));
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("attachmentDock"));
    // Asks whether the dock shows whenever the window does, which holds even if the main window is
    // not on screen.
    QVERIFY(dock && dock->isVisibleTo(&window));
    auto *panel = dock->findChild<EntryAttachmentPanel *>();
    QCOMPARE(panel->titleField()->text(), QStringLiteral("Rechnung_1436000000"));
    QVERIFY(window.findChild<QAction *>(QStringLiteral("infoButton"))->isEnabled());

    // The period's list follows the selected period; the entries' refresh action reaches it.
    auto *periodWindow = window.findChild<QWidget *>(QStringLiteral("periodFilesWindow"));
    QVERIFY(periodWindow);
    window.findChild<QAction *>(QStringLiteral("periodFilesButton"))->trigger();
    QVERIFY(periodWindow->isVisible());
    auto *periodPanel = periodWindow->findChild<ListAttachmentPanel *>();
    panels.answer(source);
    periodWindow->findChild<QPushButton *>(QStringLiteral("selectFile"))->click();
    const auto period =
        std::dynamic_pointer_cast<Thelist>(delegate.listController()->selectedObject());
    QCOMPARE(period->files()->size(), 1);
    // Chosen with the button, the file is titled with its plain base name; a file dropped on the
    // list panel gets the second in front.
    QCOMPARE(period->files()->first()->text(FileKey::fileTitle), QStringLiteral("Rechnung"));
    QVERIFY(!periodPanel->info()->sizeField()->text().isEmpty());
    // The copy disappears behind the program's back. The record stays, and after the refresh
    // action the size field has to be empty.
    QFile::remove(period->files()->first()->text(FileKey::filePath));
    entries->action(QStringLiteral("changeFilesButton"))->trigger();
    QCOMPARE(periodPanel->info()->sizeField()->text(), QString());
    QCOMPARE(alerts.unscriptedCount(), 0);
    AttachmentName::setClock({});
}

QTEST_MAIN(TestAttachmentsProgram)
#include "tst_attachmentsprogram.moc"
