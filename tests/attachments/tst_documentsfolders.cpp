#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentinfo.h"
#include "attachments/attachmentname.h"
#include "attachments/attachmentpath.h"
#include "attachments/attachmentpanels.h"
#include "model/recordkeys.h"
#include "model/year.h"
#include "package/packagefiles.h"
#include "platform/dialogpanels.h"
#include "platform/paths.h"
#include "platform/scriptedpanels.h"
#include "platform/workspace.h"
#include "shell/preferencepanel.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

// Acts on the next file dialog shown.
void whenDialogShown(const std::function<void(QFileDialog *)> &act, int attempts = 500)
{
    QTimer::singleShot(10, [act, attempts] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            act(dialog);
        } else if (attempts > 0) {
            whenDialogShown(act, attempts - 1);
        }
    });
}

} // namespace

// Receipts stay the user's own when the documents folder changes: after the folder is changed in
// the preferences, the attachment copied into the earlier one is opened, revealed, previewed and
// packaged, while a path the program never wrote is refused on the same roads.
class TestDocumentsFolders : public QObject, public ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No session bus: revealing opens the file's folder through the workspace.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kolvar-test-bus");
    }
    void init() { resetHome(QStringLiteral("documentsfolders.conf")); }
    void cleanup()
    {
        stopProgram();
        AttachmentName::setClock({});
    }

    void earlierReceiptsAfterAFolderChange_data();
    void earlierReceiptsAfterAFolderChange();
};

void TestDocumentsFolders::earlierReceiptsAfterAFolderChange_data()
{
    QTest::addColumn<QString>("road");  // "panel": the chooser's panel answers; "typed": the
                                        // real file dialog, a path typed and Return
    QTest::addColumn<QString>("typed"); // "~" stands for the home, "<new>" for the new folder
    QTest::addColumn<QString>("error"); // the "Fehler!" text, when the folder is refused
    QTest::newRow("chosen in the panel") << "panel" << "<new>" << QString();
    QTest::newRow("typed path and Return") << "typed" << "<new>" << QString();
    QTest::newRow("typed with a final slash") << "typed" << "<new>/" << QString();
    QTest::newRow("typed from the home") << "typed" << "~/Belege" << QString();
    // The backup folder of the first start lies inside the user's documents: refused, and the
    // setting keeps the folder it had.
    QTest::newRow("typed folder holding the backups")
        << "typed" << "~/Documents"
        << "Der Speicherort für das Backup darf nicht innerhalb des Speicherortes für die "
           "Dokumente liegen.";
    QTest::newRow("panel answers the backup folder")
        << "panel" << "~/Documents/Kolvar/Backup/"
        << "Der Speicherort für die Dokumente darf nicht identisch mit dem für die Backups sein.";
}

void TestDocumentsFolders::earlierReceiptsAfterAFolderChange()
{
    QFETCH(QString, road);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    AttachmentName::setClock([] { return qint64(1436000000); });
    startProgram();
    Settings &settings = Settings::shared();
    const QString first = settings.stringForKey(StoragePaths::docPathKey);
    QCOMPARE(first, StoragePaths::defaultDocumentsFolder());
    QVERIFY(StoragePaths::isSameOrInside(settings.stringForKey(StoragePaths::backupPathKey),
                                         Paths::documentsFolder()));

    // A receipt attached while the first folder is set.
    QVERIFY(m_delegate->yearController()->add());
    QVERIFY(m_delegate->listController()->add());
    const RecordPtr entry = m_delegate->itemsController()->add();
    QVERIFY(entry);
    const QString source = m_dir.filePath(QStringLiteral("Rechnung.png"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(source));
    QMenu *menu = m_window->menu(QStringLiteral("Anhänge"));
    QVERIFY(menu);
    auto action = [&](const char *name) {
        return m_window->findChild<QAction *>(QString::fromLatin1(name));
    };
    {
        ScriptedPanels panels;
        panels.answer(source);
        action("selectFile")->trigger();
    }
    const QString stored = entry->text(ItemKey::filePath);
    QCOMPARE(stored, first + QStringLiteral("/Rechnung_1436000000.png"));
    QVERIFY(QFileInfo(stored).isFile());

    // The folder is changed in the preferences' "Daten" pane.
    const QString home = QDir::homePath();
    const QString newFolder = m_dir.filePath(QStringLiteral("Neue Belege"));
    QVERIFY(QDir().mkpath(newFolder));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Belege")));
    QString answer = typed;
    answer.replace(QStringLiteral("<new>"), newFolder);
    const QString chosen =
        QDir::cleanPath(QString(answer).replace(QRegularExpression(QStringLiteral("^~")), home));
    QXPreferencePanel *prefs = m_window->preferences();
    prefs->changePanes(QXPreferencePanel::Data);
    prefs->show();
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    auto *chooser = prefs->findChild<QPushButton *>(QStringLiteral("setDocumentsPath"));
    QVERIFY(chooser);
    if (!error.isEmpty())
        m_alerts->answer(QStringLiteral("OK"));
    const int alertsBefore = m_alerts->count();
    QString typedText;
    if (road == QLatin1String("panel")) {
        ScriptedPanels panels;
        panels.answer(QString(answer).replace(QRegularExpression(QStringLiteral("^~")), home));
        QTest::mouseClick(chooser, Qt::LeftButton);
        QCOMPARE(panels.pendingAnswers(), 0);
    } else {
        DialogPanels dialogs;
        Panels *previous = Panels::setCurrent(&dialogs);
        whenDialogShown([&](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Typed as the user types: into the name field of the active dialog.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            name->setFocus();
            QTRY_VERIFY(name->hasFocus());
            QTest::keyClicks(name, answer);
            typedText = name->text();
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(chooser, Qt::LeftButton);
        Panels::setCurrent(previous);
        QCOMPARE(typedText, answer);
    }

    const QStringList shown = [&] {
        QStringList texts;
        for (const ShownAlert &alert : m_alerts->shown().mid(alertsBefore))
            texts << alert.title + QLatin1Char(' ') + alert.text;
        return texts;
    }();
    if (error.isEmpty()) {
        QCOMPARE(shown, QStringList());
        QCOMPARE(QDir::cleanPath(settings.stringForKey(StoragePaths::docPathKey)), chosen);
    } else {
        // The folder checked is the one typed, and the setting keeps its folder.
        QCOMPARE(shown, QStringList{QStringLiteral("Fehler! ") + error});
        QCOMPARE(settings.stringForKey(StoragePaths::docPathKey), first);
    }
    QCOMPARE(m_alerts->unscriptedCount(), 0);
    QVERIFY(StoragePaths::documentsFolders(settings).contains(first));

    // Paths the program never wrote: a file elsewhere and a link out of the earlier folder.
    const QString link = first + QStringLiteral("/verweis.pdf");
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), link));
    const RecordPtr hostile = m_delegate->itemsController()->add();
    const RecordPtr linked = m_delegate->itemsController()->add();
    m_delegate->itemsController()->setValue(hostile, ItemKey::filePath,
                                            Value::text(QStringLiteral("/etc/passwd")));
    m_delegate->itemsController()->setValue(linked, ItemKey::filePath, Value::text(link));

    auto *controller = m_window->findChild<MyObjectDatei *>();
    auto *panel = m_window->findChild<EntryAttachmentPanel *>();
    QVERIFY(controller && panel);
    RecordingWorkspace workspace;
    const QImage missingPicture = attachmentStateImage(QStringLiteral("No"));
    for (const RecordPtr &record : {entry, hostile, linked}) {
        const bool own = record == entry;
        QSignalSpy previews(controller->panel(), &AttachmentPanelState::previewChanged);
        QVERIFY(m_delegate->itemsController()->setSelectedObjects({record}));
        const int before = m_alerts->count();
        workspace.clear();
        action("openFile")->trigger();
        action("revealFile")->trigger();
        if (own) {
            QCOMPARE(m_alerts->count(), before);
            QCOMPARE(workspace.requests().size(), 2);
            const QString resolved = QFileInfo(stored).canonicalFilePath();
            QCOMPARE(workspace.requests().at(0).target, resolved);
            QCOMPARE(workspace.requests().at(1).target, QFileInfo(resolved).absolutePath());
            // The panel shows the file with its details and its preview.
            const AttachmentInfo &info = controller->panel()->info();
            QCOMPARE(info.state, AttachmentInfo::State::Present);
            QCOMPARE(panel->titleField()->text(), QStringLiteral("Rechnung_1436000000"));
            QCOMPARE(panel->popoverInfo()->sizeField()->text(),
                     AttachmentInfo::sizeText(QFileInfo(stored).size()));
            QCOMPARE(panel->popoverInfo()->modificationField()->text(),
                     AttachmentInfo::dateText(QFileInfo(stored).lastModified()));
            QTRY_VERIFY(!previews.isEmpty() &&
                        previews.last().at(1).value<QImage>().size() == QSize(64, 32));
        } else {
            QCOMPARE(workspace.requests().size(), 0);
            QCOMPARE(m_alerts->count(), before + 2);
            QVERIFY2(m_alerts->shown().last().text.contains(AttachmentPath::outsideText),
                     qPrintable(m_alerts->shown().last().text));
            // Nothing of the file is shown: no size or date beside the state picture.
            QCOMPARE(controller->panel()->info().state, AttachmentInfo::State::Outside);
            QCOMPARE(panel->popoverInfo()->sizeField()->text(), QString());
            QCOMPARE(panel->popoverInfo()->modificationField()->text(), QString());
            QVERIFY(!previews.isEmpty());
            QCOMPARE(previews.last().at(1).value<QImage>(), missingPicture);
        }
    }

    // The package copies the receipt and leaves the other two out.
    const auto year = std::dynamic_pointer_cast<Year>(m_delegate->yearController()->selectedObject());
    QVERIFY(year);
    const PackageFiles::AttachmentPlan plan =
        PackageFiles::planAttachments(*year, StoragePaths::documentsFolders(settings));
    QCOMPARE(plan.copies.size(), 1);
    QCOMPARE(plan.copies.first().source, QFileInfo(stored).canonicalFilePath());
    QStringList outside = plan.outside;
    outside.sort();
    QCOMPARE(outside, (QStringList{QStringLiteral("/etc/passwd"), link}));

    // The choice outlives the run: the next start still takes the earlier receipt.
    QVERIFY(settings.synchronize());
    startProgram();
    QVERIFY(StoragePaths::documentsFolders(Settings::shared()).contains(first));
}

QTEST_MAIN(TestDocumentsFolders)
#include "tst_documentsfolders.moc"
