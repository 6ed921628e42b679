/*
 * Runs the controllers that attach files to records against real files in a temporary directory,
 * then checks the record, the documents folder and the alerts. Before each test function or data
 * row init() builds the folders, settings, a fixed clock and a list of two entries; cleanup()
 * takes them down, as settings and clock are shared across tests. A test sets the selection, gives
 * the file panel its answer in advance and then drops or chooses a file or stores a scan. Where
 * nothing is to be attached, the record and the folder must also stay as they were.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentname.h"
#include "model/file.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// WriteOnly empties a file that already exists. The local QFile closes on return, so callers can
// hand the path on straight away.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QStringList listing(const QString &folder)
{
    // Hidden and System entries count too, so a leftover partial copy or a pipe would show up.
    // Sorting by name makes two listings comparable; a folder that does not exist gives an empty
    // list.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestAttachmentControllers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void attachToEntry_data();
    void attachToEntry();
    void oneFileOnTwoEntriesInOneSecond();
    void entryPanelFollowsTheSelection();
    void listAttachments_data();
    void listAttachments();
    void listDropWithoutFolderOrCopyAddsNothing();
    void scanThatCannotBeStoredStaysInItsFolder();

private:
    // Held by pointer so that each run starts with a new, empty directory; destroying the object
    // deletes the directory and its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_documents;
    // Lies beside m_documents, not in it, so a listing of that folder shows stored copies and not
    // the source.
    QString m_source;
    // The same list m_items is given as content. Tests read records here by position, whatever is
    // selected.
    RecordList<Item> m_entries;
    // The controllers under test keep working with this list while they live. They are locals of
    // the test functions and so are gone before cleanup() destroys it.
    std::unique_ptr<ListController> m_items;
};

void TestAttachmentControllers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must come before the setString() below, so that the documents folder is written to the
    // settings kept in this run's directory.
    Settings::resetShared(m_dir->filePath(QStringLiteral("Kolvar.conf")));
    m_documents = m_dir->filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(m_documents));
    Settings::shared().setString(StoragePaths::docPathKey, m_documents);
    m_source = m_dir->filePath(QStringLiteral("Rechnung.pdf"));
    QVERIFY(writeFile(m_source, "%PDF-1.4 Rechnung"));
    // A fixed time makes the stored names predictable: its digits appear in the expected file
    // names.
    AttachmentName::setClock([] { return qint64(1436000000); });

    auto first = std::make_shared<Item>();
    // The slashes could not stand in a file name; the expected names show this text as RE201507.
    first->setValue(ItemKey::misc1, Value::text(QStringLiteral("RE/2015/07")));
    // No file exists at this path. It serves as the old value that must survive an attempt that
    // stores nothing, and as an attachment that is gone.
    first->setValue(ItemKey::filePath, Value::text(QStringLiteral("/alt/vorher.pdf")));
    // Stays without text and path: the entry with nothing attached.
    auto second = std::make_shared<Item>();
    m_entries = makeList<Item>({first, second});
    m_items = std::make_unique<ListController>();
    m_items->setObjectClass<Item>();
    m_items->setContent(m_entries);
}

void TestAttachmentControllers::cleanup()
{
    m_items.reset();
    // An empty function replaces the fixed clock, which would otherwise carry over to whatever
    // runs next.
    AttachmentName::setClock({});
    // The shared settings are reset before the directory holding their file is deleted.
    Settings::resetShared();
    m_dir.reset();
}

void TestAttachmentControllers::attachToEntry_data()
{
    // Selects the branch in attachToEntry(): drop, dropThree, dropFolder, choose or cancel. A word
    // without a branch would do nothing there.
    QTest::addColumn<QString>("how");
    // noSelection, noFolder and fileFolder are searched for in the text and can be joined by
    // commas. vanished and fifo are compared with the whole text, so they must stand alone.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("stored"); // the entry's new file name, empty: unchanged
    QTest::addColumn<QString>("alert");  // the alert's title, empty: none

    // The name is built from the entry's text without slashes, the source's base name, the clock's
    // seconds and the suffix: RE/2015/07 and Rechnung.pdf give RE201507_Rechnung_1436000000.pdf.
    QTest::newRow("drop") << "drop"
                          << ""
                          << "RE201507_Rechnung_1436000000.pdf"
                          << "";
    QTest::newRow("three files: the first") << "dropThree"
                                            << ""
                                            << "RE201507_Rechnung_1436000000.pdf"
                                            << "";
    QTest::newRow("choose") << "choose"
                            << ""
                            << "RE201507_Rechnung_1436000000.pdf"
                            << "";
    QTest::newRow("choose cancelled") << "cancel"
                                      << ""
                                      << ""
                                      << "";
    // A folder is stored as a whole under the same pattern; without a suffix the name ends with
    // the seconds.
    QTest::newRow("folder") << "dropFolder"
                            << ""
                            << "RE201507_Belege_1436000000"
                            << "";
    // Without a selected entry there is nothing to attach to, so even the unusable folder raises
    // no alert. The next row has a selection and does get one.
    QTest::newRow("no selection, folder missing") << "drop"
                                                  << "noSelection,noFolder"
                                                  << ""
                                                  << "";
    QTest::newRow("folder missing") << "drop"
                                    << "noFolder"
                                    << ""
                                    << "Achtung!";
    QTest::newRow("folder missing, choose") << "choose"
                                            << "noFolder"
                                            << ""
                                            << "Achtung!";
    // The path exists but is a regular file, so a check for mere existence would not be enough.
    QTest::newRow("folder is a file") << "drop"
                                      << "fileFolder"
                                      << ""
                                      << "Achtung!";
    // From here on the folder is fine and the source is not, which the other title tells apart.
    QTest::newRow("vanished source") << "drop"
                                     << "vanished"
                                     << ""
                                     << "Fehler!";
    // The pipe exists, but reading it would wait for a writer, so it has to be refused by its kind
    // and not by a failed read.
    QTest::newRow("pipe") << "drop"
                          << "fifo"
                          << ""
                          << "Fehler!";
}

// Prepares the row's conditions, performs one action, then compares alerts, record, folder and
// panel. Rows with an empty "stored" end early, after checking that nothing changed.
void TestAttachmentControllers::attachToEntry()
{
    QFETCH(QString, how);
    QFETCH(QString, setup);
    QFETCH(QString, stored);
    QFETCH(QString, alert);

    // Made before the selection and the settings change below, so the controller has to go by
    // their state at the time of the action.
    MyObjectDatei controller(m_items.get());
    m_items->setSelectionIndex(0);
    const RecordPtr entry = m_entries->at(0);
    if (setup.contains(QLatin1String("noSelection")))
        m_items->setSelectionIndexes({});
    if (setup.contains(QLatin1String("noFolder")))
        Settings::shared().setString(StoragePaths::docPathKey,
                                     m_dir->filePath(QStringLiteral("weg")));
    if (setup.contains(QLatin1String("fileFolder")))
        Settings::shared().setString(StoragePaths::docPathKey, m_source);
    if (setup == QLatin1String("vanished"))
        QVERIFY(QFile::remove(m_source));
    if (setup == QLatin1String("fifo")) {
        // mkfifo() fails on a path that exists, so the regular file has to go first.
        QVERIFY(QFile::remove(m_source));
        QCOMPARE(::mkfifo(QFile::encodeName(m_source).constData(), 0600), 0);
    }
    // Taken after the preparations and before the action, so any difference later comes from the
    // controller.
    const QStringList before = listing(m_documents);

    // Both helpers must exist before the action, which may raise an alert or ask for a file.
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    if (how == QLatin1String("drop")) {
        controller.viewReceivedDroppedFiles({m_source});
    } else if (how == QLatin1String("dropThree")) {
        // Had this file been used, the stored name would contain Andere instead of Rechnung.
        const QString other = m_dir->filePath(QStringLiteral("Andere.pdf"));
        QVERIFY(writeFile(other, "x"));
        controller.viewReceivedDroppedFiles({m_source, other, other});
    } else if (how == QLatin1String("dropFolder")) {
        const QString folder = m_dir->filePath(QStringLiteral("Belege"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/a.pdf"), "a"));
        controller.viewReceivedDroppedFiles({folder});
    } else if (how == QLatin1String("choose")) {
        // Given before selectFile(), which asks for it during the call. In the row without a
        // folder it stays unused.
        panels.answer(m_source);
        controller.selectFile();
    } else if (how == QLatin1String("cancel")) {
        panels.answerCancel();
        controller.selectFile();
    }

    QCOMPARE(alerts.count(), alert.isEmpty() ? 0 : 1);
    if (!alert.isEmpty())
        QCOMPARE(alerts.last().title, alert);
    // The folder check comes before the panel: no panel after a folder alert.
    if (how == QLatin1String("choose") && alert == QLatin1String("Achtung!"))
        QCOMPARE(panels.count(), 0);
    // The old path must still be there, and no partial copy may be left in the folder.
    if (stored.isEmpty()) {
        QCOMPARE(entry->text(ItemKey::filePath), QStringLiteral("/alt/vorher.pdf"));
        QCOMPARE(listing(m_documents), before);
        return;
    }
    QCOMPARE(entry->text(ItemKey::filePath), m_documents + QLatin1Char('/') + stored);
    // Exactly one entry: with three dropped files the other two must not be copied either.
    QCOMPARE(listing(m_documents), QStringList{stored});
    // The panel shows the new file without a new selection. Its title drops the suffix:
    // RE201507_Rechnung_1436000000.
    QCOMPARE(controller.panel()->info().title, QFileInfo(stored).completeBaseName());
    QVERIFY(controller.infoButtonEnabled());
    // The entry that was not selected stays untouched.
    QVERIFY(m_entries->at(1)->text(ItemKey::filePath).isEmpty());
}

// Stores the same source twice under a clock that stands still, so both copies want the same name
// and the second has to give way with _2.
void TestAttachmentControllers::oneFileOnTwoEntriesInOneSecond()
{
    MyObjectDatei controller(m_items.get());
    // Without this text the first entry gets no prefix, like the second; otherwise the two names
    // would differ anyway.
    m_entries->at(0)->setValue(ItemKey::misc1, Value::text(QString()));
    m_items->setSelectionIndex(0);
    controller.viewReceivedDroppedFiles({m_source});
    m_items->setSelectionIndex(1);
    controller.viewReceivedDroppedFiles({m_source});

    const QString first = m_entries->at(0)->text(ItemKey::filePath);
    const QString second = m_entries->at(1)->text(ItemKey::filePath);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Rechnung_1436000000.pdf"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Rechnung_1436000000_2.pdf"));
    // The second copy must not have replaced the first.
    QVERIFY(QFile::exists(first) && QFile::exists(second));
}

void TestAttachmentControllers::entryPanelFollowsTheSelection()
{
    // Selected before the controller exists, so the controller must take up a selection it saw no
    // change to.
    m_items->setSelectionIndex(0); // a path whose file is gone
    MyObjectDatei controller(m_items.get());
    // Attached after construction, so the count below covers later changes and not the initial
    // state.
    QSignalSpy enabled(&controller, &MyObjectDatei::infoButtonEnabledChanged);
    QCOMPARE(controller.panel()->info().state, AttachmentInfo::State::Missing);
    // The button depends on a path being set, not on the file being there.
    QVERIFY(controller.infoButtonEnabled());
    m_items->setSelectionIndex(1); // nothing attached
    QCOMPARE(controller.panel()->info().state, AttachmentInfo::State::Empty);
    QVERIFY(!controller.infoButtonEnabled());
    // One signal for the step from enabled to disabled, carrying the new value.
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(enabled.first().at(0).toBool(), false);
    m_items->setSelectionIndex(0);
    // An empty selection leaves the panel as it was.
    m_items->setSelectionIndexes({});
    QCOMPARE(controller.panel()->info().state, AttachmentInfo::State::Missing);

    // Reveal and open of a missing file tell so, with the path.
    ScriptedAlerts alerts;
    // Selected again because the empty selection above leaves no entry to act on.
    m_items->setSelectionIndex(0);
    controller.revealFile();
    controller.openFile();
    // One alert for each of the two calls.
    QCOMPARE(alerts.count(), 2);
    QCOMPARE(alerts.last().title, QStringLiteral("Hinweis!"));
    QVERIFY(alerts.last().text.startsWith(QLatin1String("Datei nicht mehr vorhanden")));
    QVERIFY(alerts.last().text.contains(QLatin1String("/alt/vorher.pdf")));
    // Without a path or a selection nothing happens.
    m_items->setSelectionIndex(1);
    controller.revealFile();
    controller.openFile();
    QCOMPARE(alerts.count(), 2);
}

// Gives the same three cases to both kinds of owner, six rows in all.
void TestAttachmentControllers::listAttachments_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("how");
    // Whether the file already in the list is selected before the action; for a drop this decides
    // between replacing and adding.
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("count");     // files in the list afterwards (one was there)
    QTest::addColumn<QString>("title"); // of the file that got the copy

    for (bool year : {false, true}) {
        const char *owner = year ? "year" : "period";
        QTest::addRow("%s: drop on no selection adds", owner)
            << year << "drop" << false << 2 << "1436000000_Rechnung";
        QTest::addRow("%s: drop on a selection replaces", owner)
            << year << "drop" << true << 1 << "1436000000_Rechnung";
        // Choosing adds even with a selection. The title is then the source's base name, while a
        // drop takes the stored name, seconds included.
        QTest::addRow("%s: choose adds", owner) << year << "choose" << true << 2 << "Rechnung";
    }
}

void TestAttachmentControllers::listAttachments()
{
    QFETCH(bool, year);
    QFETCH(QString, how);
    QFETCH(bool, selected);
    QFETCH(int, count);
    QFETCH(QString, title);

    auto existing = std::make_shared<File>();
    existing->setValue(FileKey::filePath, Value::text(QStringLiteral("/alt/liste.pdf")));
    existing->setValue(FileKey::fileTitle, Value::text(QStringLiteral("Alt")));
    // Typed as the common base, so the rest of the test is the same for both owners.
    RecordPtr owner;
    if (year) {
        auto record = std::make_shared<Year>();
        record->files()->append(existing);
        owner = record;
    } else {
        auto record = std::make_shared<Thelist>();
        record->files()->append(existing);
        owner = record;
    }
    // Declared before the controller that points to it, so it is destroyed after it.
    ListController parent;
    parent.setContent(
        year ? RecordListRef(makeList<Year>({std::static_pointer_cast<Year>(owner)}))
             : RecordListRef(makeList<Thelist>({std::static_pointer_cast<Thelist>(owner)})));
    parent.setSelectionIndex(0);
    std::unique_ptr<MyObjectFile> controller;
    if (year)
        controller = std::make_unique<MyObjectFileYear>(&parent);
    else
        controller = std::make_unique<MyObjectFile>(&parent);
    ListController *files = controller->arrayController();
    QCOMPARE(files->count(), 1);
    files->setSelectionIndexes(selected ? ListController::IndexSet{0} : ListController::IndexSet{});
    // The existing file's path leads nowhere, hence Missing when selected; without a selection the
    // panel is empty.
    QCOMPARE(controller->panel()->info().state,
             selected ? AttachmentInfo::State::Missing : AttachmentInfo::State::Empty);

    QSignalSpy editing(controller.get(), &MyObjectFile::editTitle);
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    if (how == QLatin1String("drop")) {
        controller->viewReceivedDroppedFiles({m_source});
    } else {
        panels.answer(m_source);
        controller->selectFile();
    }
    QCOMPARE(alerts.count(), 0);
    QCOMPARE(files->count(), count);
    // When replacing, the very same record must carry the new path; when adding, the new record is
    // the last one.
    const RecordPtr file = count == 1 ? RecordPtr(existing) : files->arrangedObjects().last();
    // List files carry the seconds in front, entry files at the end.
    QCOMPARE(file->text(FileKey::filePath),
             m_documents + QStringLiteral("/1436000000_Rechnung.pdf"));
    QCOMPARE(file->text(FileKey::fileTitle), title);
    QCOMPARE(files->selectedObject(), file);
    QCOMPARE(editing.count(), 1);
    // The signal carries the row whose title is to be edited: 0 for the replaced file, 1 for an
    // added one.
    QCOMPARE(editing.first().at(0).toInt(), int(files->indexOfArrangedObject(file)));
    // Polled while events are processed, as the panel may catch up after the action has returned.
    // It shows the stored name, even where the record's title is Rechnung.
    QTRY_COMPARE(controller->panel()->info().title, QStringLiteral("1436000000_Rechnung"));
    if (count == 2)
        QCOMPARE(existing->text(FileKey::filePath), QStringLiteral("/alt/liste.pdf"));
}

// Tries an unusable folder, a source that does not exist and no selected owner in turn; none may
// leave a record or a copy behind.
void TestAttachmentControllers::listDropWithoutFolderOrCopyAddsNothing()
{
    auto period = std::make_shared<Thelist>();
    ListController parent;
    parent.setContent(makeList<Thelist>({period}));
    parent.setSelectionIndex(0);
    MyObjectFile controller(&parent);
    ScriptedAlerts alerts;

    Settings::shared().setString(StoragePaths::docPathKey, m_dir->filePath(QStringLiteral("weg")));
    controller.viewReceivedDroppedFiles({m_source});
    QCOMPARE(alerts.last().title, QStringLiteral("Achtung!"));
    Settings::shared().setString(StoragePaths::docPathKey, m_documents);
    // The folder is usable again, so this failure comes from the source alone.
    controller.viewReceivedDroppedFiles({m_dir->filePath(QStringLiteral("weg.pdf"))});
    QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(alerts.count(), 2);
    // Neither failure may leave an empty file record in the list.
    QCOMPARE(period->files()->size(), 0);
    QCOMPARE(listing(m_documents), QStringList());

    // With no period selected there is no list to add to: nothing is copied either.
    parent.setSelectionIndexes({});
    controller.viewReceivedDroppedFiles({m_source});
    // Still two: without an owner the drop is ignored silently.
    QCOMPARE(alerts.count(), 2);
    QCOMPARE(listing(m_documents), QStringList());
}

void TestAttachmentControllers::scanThatCannotBeStoredStaysInItsFolder()
{
    MyObjectDatei controller(m_items.get());
    // Not selected by this test, since storeScan() is told which entry to use.
    const RecordPtr entry = m_entries->at(1);
    const QString folder = m_dir->filePath(QStringLiteral("Scan-abc"));
    QVERIFY(QDir().mkpath(folder));
    const QString scan = folder + QStringLiteral("/Scan.pdf");
    QVERIFY(writeFile(scan, "%PDF-1.4 Scan"));
    ScriptedAlerts alerts;

    Settings::shared().setString(StoragePaths::docPathKey, m_dir->filePath(QStringLiteral("weg")));
    QVERIFY(!controller.storeScan(entry, scan));
    QCOMPARE(alerts.count(), 2); // the folder, then where the scan is
    QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
    // The alert names the folder, so that the user can find the scan there.
    QVERIFY(alerts.last().text.contains(folder));
    // The scan must survive the failure, as no copy of it was stored.
    QVERIFY(QFile::exists(scan));
    QVERIFY(entry->text(ItemKey::filePath).isEmpty());

    // Stored: the list form of the name, on the entry given, whatever is selected now.
    Settings::shared().setString(StoragePaths::docPathKey, m_documents);
    // Another entry is selected on purpose: the scan must still go to the one passed in.
    m_items->setSelectionIndex(0);
    QVERIFY(controller.storeScan(entry, scan));
    QCOMPARE(entry->text(ItemKey::filePath), m_documents + QStringLiteral("/1436000000_Scan.pdf"));
    QCOMPARE(m_entries->at(0)->text(ItemKey::filePath), QStringLiteral("/alt/vorher.pdf"));
}

QTEST_MAIN(TestAttachmentControllers)
#include "tst_attachmentcontrollers.moc"
