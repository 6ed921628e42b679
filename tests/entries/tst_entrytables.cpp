/*
 * Exercises the controllers behind the entries and periods tables, the list commands and the
 * search filter on a small client tree, without a view. The selection in the ControllerTree
 * decides which list a controller works on; drops, sorting and filters go through the controllers,
 * and the tests compare the records beneath with what is shown. Messages end up in ScriptedAlerts,
 * where they are counted and read. File tests copy real files into temporary folders, and several
 * calls take the time as seconds so that names and identifiers can be predicted.
 */
#include "app/controllertree.h"
#include "app/storagepaths.h"
#include "attachments/attachmentstore.h"
#include "entries/arraycontrolleritem.h"
#include "entries/arraycontrollertab.h"
#include "entries/listcommands.h"
#include "entries/searchfilter.h"
#include "model/account.h"
#include "model/group.h"
#include "entrytesthelpers.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// The receipt number goes into misc1. Without one the key is left as a new Item has it and is not
// overwritten with an empty text.
ItemPtr entry(const QString &title, const QString &receipt = QString())
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(title));
    if (!receipt.isEmpty())
        item->setValue(ItemKey::misc1, Value::text(receipt));
    return item;
}

// One client, one year with two periods: "Januar" (entries "Miete", "Porto") and "Februar"
// ("Telefon"); the entries and periods tables' controllers.
struct Fixture
{
    // Builds the records first, then gives them to the tree, then creates the two table
    // controllers on the tree's lists. Tests can therefore reach the same records both directly
    // and through the controllers.
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2025")));
        january = std::make_shared<Thelist>();
        january->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
        january->setItems(makeList<Item>({entry("Miete", "RE/2015/07"), entry("Porto")}));
        february = std::make_shared<Thelist>();
        february->setValue(ThelistKey::title, Value::text(QStringLiteral("Februar")));
        february->setItems(makeList<Item>({entry("Telefon")}));
        year->setThelists(makeList<Thelist>({january, february}));
        client->setTheYears(makeList<Year>({year}));
        // The client's own items are its templates and have nothing to do with the entries of the
        // periods. They start as an empty list, to which the templates controller adds.
        client->setItems(makeList<Item>());
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        items = std::make_unique<ArrayControllerItem>(*tree.items(), *tree.lists(), settings);
        periods = std::make_unique<ArrayControllerTab>(*tree.lists(), *tree.items(), settings);
        // Selects "Januar", so the entries table starts with "Miete" in row 0 and "Porto" in row
        // 1. Tests that give row numbers depend on this.
        tree.lists()->setSelectionIndex(0);
    }

    // Reads the period's own list and not the controller's arranged one, so neither a filter nor a
    // sort order affects the result.
    QStringList titles(const ThelistPtr &period) const
    {
        QStringList result;
        for (const ItemPtr &item : *period->items())
            result.append(item->text(ItemKey::title));
        return result;
    }
    // Carries one local file URL, as a drag from a file manager does. The caller owns the data and
    // must keep it alive during the drop.
    std::unique_ptr<QMimeData> fileDrop(const QString &path) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }

    // The order of these members matters. The tree is constructed from the settings, and the two
    // controllers refer to both; being declared last, they are destroyed first, while tree and
    // settings still exist.
    Settings settings;
    ControllerTree tree;
    ClientPtr client;
    ThelistPtr january;
    ThelistPtr february;
    RecordList<Client> clients;
    // Records the messages in place of dialogs. The count runs on for the whole test, so a second
    // message is expected as 2 and not as 1.
    ScriptedAlerts alerts;
    std::unique_ptr<ArrayControllerItem> items;
    std::unique_ptr<ArrayControllerTab> periods;
};

} // namespace

// The tests build a Fixture of their own where they need records, so a selection, filter or sort
// order set in one does not reach the next. The settings path is formed in the directory they
// share.
class TestEntryTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachmentName_data();
    void attachmentName();
    void fileDrop();
    void fileDropFolder_data();
    void fileDropFolder();
    void fileDropRefused_data();
    void fileDropRefused();
    void failedCopyLeavesTheEntry();
    void entryRowsMoveOntoTheRowDroppedOn();
    void entryOntoPeriod();
    void duplicateTitles_data();
    void duplicateTitles();
    void sortMenu_data();
    void sortMenu();
    void colouring();
    void templates();
    void newRecords();
    void searchLists_data();
    void searchLists();

private:
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

void TestEntryTables::attachmentName_data()
{
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    // The name is made of the receipt number without its slashes, an underscore, the file's base
    // name, another underscore, the seconds and the extension. Slashes have to go because they
    // would separate folders in a path.
    QTest::newRow("receipt") << "RE/2015/07"
                             << "/tmp/Rechnung Mai.pdf"
                             << "RE201507_Rechnung Mai_1431000000.pdf";
    QTest::newRow("no receipt") << ""
                                << "/tmp/scan.jpeg"
                                << "scan_1431000000.jpeg";
    QTest::newRow("no extension") << ""
                                  << "/tmp/README"
                                  << "README_1431000000";
    // Whether the leading underscore is written depends on the receipt number as entered and not
    // on what remains of it: the three slashes vanish, the underscore stays.
    QTest::newRow("only slashes") << "///"
                                  << "/tmp/a.pdf"
                                  << "_a_1431000000.pdf";
    // Just the last extension is split off, so "b.c.pdf" gives the base name "b.c" and the seconds
    // stand before ".pdf". Blanks in the receipt number are kept.
    QTest::newRow("blanks stay") << "R 1/2"
                                 << "/tmp/b.c.pdf"
                                 << "R 12_b.c_1431000000.pdf";
}

void TestEntryTables::attachmentName()
{
    QFETCH(QString, receipt);
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(AttachmentName::forEntry(receipt, file, 1431000000).fileName(), name);
}

void TestEntryTables::fileDrop()
{
    Fixture f(conf());
    QTemporaryDir source, documents;
    const QString file = source.filePath(QStringLiteral("Rechnung Mai.pdf"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4");
    }
    // The target folder has to be in the settings before the first attachFile(), which otherwise
    // refuses with an alert, see fileDropFolder().
    f.settings.setString(StoragePaths::docPathKey, documents.path());
    QSignalSpy blink(f.items.get(), &ArrayControllerItem::fileAttached);
    // The second drop of the same second finds its name taken.
    QVERIFY(f.items->attachFile(file, 0, 1431000000));
    QVERIFY(f.items->attachFile(file, 0, 1431000000));
    // A taken name gets "_2" in front of the extension. The entry then points to the later copy,
    // while the first file stays in the folder and is not overwritten.
    const QString second =
        documents.filePath(QStringLiteral("RE201507_Rechnung Mai_1431000000_2.pdf"));
    QCOMPARE(f.january->items()->at(0)->text(ItemKey::filePath), second);
    QVERIFY(
        QFile::exists(documents.filePath(QStringLiteral("RE201507_Rechnung Mai_1431000000.pdf"))));
    QCOMPARE(blink.size(), 2);
    // The signal carries the row that received the file. Both calls attached to row 0, so two
    // signals are expected.
    QCOMPARE(blink.first().first().toInt(), 0);
    // Through the drop, onto the second row.
    const auto data = f.fileDrop(file);
    QVERIFY(f.items->canDrop(data.get(), Qt::CopyAction, -1, QModelIndex()));
    // Row -1 with a valid parent index is how Qt reports a drop directly onto a row, here the
    // second one. This way no time is passed in, so the test checks the folder and not the full
    // name.
    QVERIFY(f.items->drop(data.get(), Qt::CopyAction, -1, f.tree.items()->index(1, 0)));
    QVERIFY(f.january->items()->at(1)->text(ItemKey::filePath).startsWith(documents.path()));
    QCOMPARE(f.alerts.count(), 0);
}

void TestEntryTables::fileDropFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("not set") << "";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file";
    QTest::newRow("read-only") << "readonly";
}

void TestEntryTables::fileDropFolder()
{
    QFETCH(QString, folder);
    Fixture f(conf());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement. In the row "a file" this file also serves as the target folder.
    QFile(file).open(QIODevice::WriteOnly);
    QString path;
    if (folder == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("nowhere"));
    } else if (folder == QLatin1String("file")) {
        path = file;
    } else if (folder == QLatin1String("readonly")) {
        path = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(path));
        // Without the write permission the folder can still be entered and listed, but nothing can
        // be created in it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        // Some users, such as root, may write in spite of the permissions. The refusal cannot be
        // brought about for them, so the row is skipped and not failed.
        if (QFileInfo(path).isWritable())
            QSKIP("the file system lets this user write everywhere");
    }
    f.settings.setString(StoragePaths::docPathKey, path);
    // Kept as a Value and not as text, so that the comparison after the refusal covers the stored
    // value itself.
    const Value before = f.january->items()->at(0)->value(ItemKey::filePath);
    QVERIFY(!f.items->attachFile(file, 0, 1));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Achtung!"));
    QCOMPARE(f.alerts.last().text,
             AttachmentStore::folderAlertText(AttachmentStore::FolderUse::Attachments));
    QCOMPARE(f.january->items()->at(0)->value(ItemKey::filePath), before);
    if (folder == QLatin1String("readonly")) {
        // The folder must not hold even a partial file after the refusal. Its permission to be
        // read, kept above, is what makes this listing possible.
        QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
        // Gives the write permission back, so that the folder is left as an ordinary one when the
        // temporary directory is cleaned up.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestEntryTables::fileDropRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("remote address") << "remote";
    QTest::newRow("beside the rows") << "beside";
    QTest::newRow("two files") << "two";
}

void TestEntryTables::fileDropRefused()
{
    QFETCH(QString, kind);
    Fixture f(conf());
    QTemporaryDir documents;
    f.settings.setString(StoragePaths::docPathKey, documents.path());
    auto data = std::make_unique<QMimeData>();
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/etc/hostname"));
    if (kind == QLatin1String("remote"))
        data->setUrls({QUrl(QStringLiteral("https://example.org/a.pdf"))});
    else if (kind == QLatin1String("two"))
        data->setUrls({local, local});
    else
        data->setUrls({local});
    QVERIFY(!f.items->drop(data.get(), Qt::CopyAction, -1, QModelIndex()));
    // A refusal leaves no copy in the documents folder and, unlike an unusable folder in
    // fileDropFolder(), shows no message.
    QCOMPARE(QDir(documents.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    QCOMPARE(f.alerts.count(), 0);
}

void TestEntryTables::failedCopyLeavesTheEntry()
{
    Fixture f(conf());
    QTemporaryDir documents;
    f.settings.setString(StoragePaths::docPathKey, documents.path());
    const ItemPtr first = f.january->items()->at(0);
    // Gives the entry an attachment beforehand. The failed copy must leave this path in place, so
    // filePath may change only after the file has been copied.
    first->setValue(ItemKey::filePath, Value::text(QStringLiteral("/alt/beleg.pdf")));
    // The folder is usable but the source file does not exist, so the call gets past the folder
    // check and fails at the copy. The title is therefore "Fehler!" and not "Achtung!".
    QVERIFY(!f.items->attachFile(documents.filePath(QStringLiteral("gone.pdf")), 0, 1));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // Only the beginning is compared: the file's name, the fixed sentence and the start of the
    // reason that follows after a blank line.
    QVERIFY(f.alerts.last().text.startsWith(
        QStringLiteral("Die Datei „gone.pdf“ konnte nicht in den Ordner für Dateien kopiert "
                       "werden.\n\nDie Datei")));
    QCOMPARE(first->text(ItemKey::filePath), QStringLiteral("/alt/beleg.pdf"));
    QCOMPARE(QDir(documents.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

void TestEntryTables::entryRowsMoveOntoTheRowDroppedOn()
{
    Fixture f(conf());
    ListController *items = f.tree.items();
    // Row 1 is "Porto". The caller takes over the mime data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(f.items->mimeData({1}));
    // On the first entry: it lands just above it.
    QVERIFY(f.items->drop(data.get(), Qt::MoveAction, -1, items->index(0, 0)));
    QCOMPARE(f.titles(f.january), (QStringList{"Porto", "Miete"}));
    // A copy lands on the row pointed at; between the rows the view names none.
    std::unique_ptr<QMimeData> copy(f.items->mimeData({0}));
    QVERIFY(!f.items->drop(copy.get(), Qt::CopyAction, 1, QModelIndex()));
    // A drop between rows arrives with an invalid index, which is why the same drop was refused
    // just before. setPointedRow() supplies the row, and the copy of "Porto" is inserted at index
    // 1, above "Miete".
    f.items->setPointedRow(1);
    QVERIFY(f.items->drop(copy.get(), Qt::CopyAction, 1, QModelIndex()));
    QCOMPARE(f.titles(f.january), (QStringList{"Porto", "Porto", "Miete"}));
}

void TestEntryTables::entryOntoPeriod()
{
    Fixture f(conf());
    const ItemPtr dragged = f.january->items()->at(0);
    // The entries controller writes the drag data and the periods controller reads it, so both
    // have to agree on its format.
    std::unique_ptr<QMimeData> data(f.items->mimeData({0}));
    QVERIFY(f.periods->canDrop(data.get(), Qt::CopyAction, -1, QModelIndex()));
    QVERIFY(f.periods->drop(data.get(), Qt::CopyAction, -1, f.tree.lists()->index(1, 0)));
    // The hint comes first, and only once.
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QVERIFY(f.settings.boolForKey(ArrayControllerTab::firstDropKey));
    // A successful drop moves the selection to the period that took the entry, and within it to
    // the new entry at the end of its list.
    QCOMPARE(f.tree.lists()->selectedObject(), RecordPtr(f.february));
    QCOMPARE(f.titles(f.february), (QStringList{"Telefon", "Miete"}));
    QCOMPARE(f.tree.items()->selectedObject(), RecordPtr(f.february->items()->at(1)));
    // The pointers differ, so February holds a copy of its own and later edits there do not reach
    // January. The receipt number travels with the copy.
    QVERIFY(f.february->items()->at(1) != dragged);
    QCOMPARE(f.february->items()->at(1)->text(ItemKey::misc1), QStringLiteral("RE/2015/07"));
    // The source period keeps its entry unchanged.
    QCOMPARE(f.titles(f.january), (QStringList{"Miete", "Porto"}));
    QCOMPARE(f.january->items()->at(0), dragged);

    // Again onto the same period: a duplicate, no second hint.
    f.tree.lists()->setSelectionIndex(0);
    // The drop above left "Februar" selected. With "Januar" selected again, row 0 is once more
    // "Miete", which February already has by now.
    std::unique_ptr<QMimeData> again(f.items->mimeData({0}));
    QVERIFY(!f.periods->drop(again.get(), Qt::CopyAction, -1, f.tree.lists()->index(1, 0)));
    QCOMPARE(f.alerts.count(), 2);
    QCOMPARE(f.alerts.last().text, ArrayControllerTab::duplicateMessage);
    QCOMPARE(f.titles(f.february), (QStringList{"Telefon", "Miete"}));
    // Even the refused drop selects the period it was aimed at, while that period's list stays as
    // it was.
    QCOMPARE(f.tree.lists()->selectedObject(), RecordPtr(f.february));
    // Beside the periods there is no period to take it.
    QVERIFY(!f.periods->drop(again.get(), Qt::CopyAction, -1, QModelIndex()));
}

void TestEntryTables::duplicateTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("added");

    QTest::newRow("same title") << "Telefon" << false << false;
    // The filter hides what February contains, but the duplicate check must still find "Telefon".
    // It therefore has to look at the period's list and not at the rows shown.
    QTest::newRow("same title hidden by a search") << "Telefon" << true << false;
    // Titles are compared exactly: another case or a trailing blank makes a different title, and
    // the entry is added.
    QTest::newRow("other case") << "telefon" << false << true;
    QTest::newRow("trailing blank") << "Telefon " << false << true;
}

void TestEntryTables::duplicateTitles()
{
    QFETCH(QString, title);
    QFETCH(bool, hidden);
    QFETCH(bool, added);

    Fixture f(conf());
    // The hint for the first drop counts as already shown. Otherwise it would add to the alerts
    // counted below.
    f.settings.setBool(ArrayControllerTab::firstDropKey, true);
    if (hidden)
        f.tree.items()->setFilterPredicate(
            [](const RecordPtr &record) { return record->text(ItemKey::title) == "Nichts"; });
    QCOMPARE(f.periods->addDroppedItem(entry(title), 1), added);
    // February starts with one entry, so 2 means added and 1 refused. A refusal goes with exactly
    // one message, an added entry with none.
    QCOMPARE(f.february->items()->size(), added ? 2 : 1);
    QCOMPARE(f.alerts.count(), added ? 0 : 1);
}

void TestEntryTables::sortMenu_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("order");

    // The test gives "Miete", "Porto" and "Zins" the dates 100, 200, 300, the receipt numbers
    // "RE/2015/07", "A", "B" and the gross amounts 50, 70, -10. Newest first thus gives Zins,
    // Porto, Miete, and largest gross first gives Porto, Miete, Zins.
    QTest::newRow("title") << 1 << QStringList{"Miete", "Porto", "Zins"};
    QTest::newRow("newest first") << 4 << QStringList{"Zins", "Porto", "Miete"};
    QTest::newRow("receipt number") << 5 << QStringList{"Porto", "Zins", "Miete"};
    QTest::newRow("largest gross first") << 7 << QStringList{"Porto", "Miete", "Zins"};
    // Tag 8 is past the last order. setSortDescriptor() returns false, the records stay in the
    // order of the list and sortTag() reports 0.
    QTest::newRow("no such order") << 8 << QStringList{"Miete", "Porto", "Zins"};
}

void TestEntryTables::sortMenu()
{
    QFETCH(int, tag);
    QFETCH(QStringList, order);

    Fixture f(conf());
    const ItemPtr third = entry("Zins", "B");
    f.january->items()->append(third);
    f.january->items()->at(1)->setValue(ItemKey::misc1, Value::text(QStringLiteral("A")));
    const double dates[] = {100, 200, 300};
    const float gross[] = {50, 70, -10};
    for (int i = 0; i < 3; ++i) {
        f.january->items()->at(i)->setValue(ItemKey::date, Value::date(dates[i]));
        f.january->items()->at(i)->setValue(ItemKey::finalAmountWith, Value::fromFloat(gross[i]));
    }
    // The entry was appended to the list and the values were set behind the controller's back, so
    // the controller has to arrange its records anew before the test sorts them.
    f.tree.items()->rearrangeObjects();
    QCOMPARE(f.items->setSortDescriptor(tag), tag <= 7);
    QStringList shown;
    // The arranged objects are what the table shows. The period's own list is not looked at here,
    // as sorting concerns the view.
    for (const RecordPtr &record : f.tree.items()->arrangedObjects())
        shown.append(record->text(ItemKey::title));
    QCOMPARE(shown, order);
    QCOMPARE(f.items->sortTag(), tag <= 7 ? tag : 0);
}

void TestEntryTables::colouring()
{
    Fixture f(conf());
    // The title is there before anything was toggled. It names what the menu item will do next, so
    // "nicht einfärben" belongs to the state in which entries are coloured.
    QCOMPARE(f.settings.stringForKey(ArrayControllerItem::uglyMenuTitleKey),
             QStringLiteral("Posten nicht einfärben"));
    f.items->changePastell();
    QVERIFY(f.settings.boolForKey(ArrayControllerItem::hideUglinessKey));
    QCOMPARE(f.settings.stringForKey(ArrayControllerItem::uglyMenuTitleKey),
             QStringLiteral("Posten einfärben"));
    f.items->changePastell();
    QVERIFY(!f.settings.boolForKey(ArrayControllerItem::hideUglinessKey));
}

void TestEntryTables::templates()
{
    Fixture f(conf());
    const ItemPtr source = f.january->items()->at(0);
    source->setValue(ItemKey::kind, Value::fromInt(1));
    source->setValue(ItemKey::amount, Value::fromFloat(119));
    source->setValue(ItemKey::taxBool, Value::fromBool(true));
    source->setValue(ItemKey::taxTag, Value::fromInt(1));
    source->setValue(ItemKey::account, Value::text(QStringLiteral("Miete")));
    source->setValue(ItemKey::date, Value::date(12345));
    source->setValue(ItemKey::comment, Value::text(QStringLiteral("nur hier")));
    // The seconds passed in become the template's identifier as text. The new template goes into
    // the client's items and is selected, while the source entry stays in its period.
    const ItemPtr made = ListCommands::makeTemplate(*f.tree.templates(), *source, 1700000000);
    QVERIFY(made);
    QCOMPARE(f.client->items()->size(), 1);
    QCOMPARE(made->text(ItemKey::UUID), QStringLiteral("1700000000"));
    QCOMPARE(made->integerValue(ItemKey::kind), 1);
    QCOMPARE(bits(made->floatValue(ItemKey::amount)), bits(119));
    QVERIFY(made->boolValue(ItemKey::taxBool));
    QCOMPARE(made->integerValue(ItemKey::taxTag), 1);
    QCOMPARE(made->text(ItemKey::title), QStringLiteral("Miete"));
    // Neither the date nor the comment travel.
    QVERIFY(made->value(ItemKey::date).toDateTime() != source->value(ItemKey::date).toDateTime());
    QVERIFY(made->text(ItemKey::comment) != source->text(ItemKey::comment));
    QCOMPARE(f.tree.templates()->selectedObject(), RecordPtr(made));

    // Applied to a new entry of the second period: its references and identifier are new.
    const ItemPtr target = entry("alt");
    target->setValue(ItemKey::UUID, Value::text(QStringLiteral("1")));
    target->setValue(ItemKey::comment, Value::text(QStringLiteral("bleibt")));
    // Period title and year label replace the references, and the later seconds give the entry an
    // identifier different from the template's. The target's own comment stays, because a template
    // does not carry one over from its source.
    ListCommands::applyTemplate(*target, *made, f.february.get(),
                                f.client->theYears()->first().get(), 1700000100);
    QCOMPARE(target->text(ItemKey::parentTab), QStringLiteral("Februar"));
    QCOMPARE(target->text(ItemKey::parentYear), QStringLiteral("2025"));
    QCOMPARE(target->text(ItemKey::UUID), QStringLiteral("1700000100"));
    QCOMPARE(target->text(ItemKey::title), QStringLiteral("Miete"));
    QCOMPARE(target->text(ItemKey::comment), QStringLiteral("bleibt"));
}

void TestEntryTables::newRecords()
{
    Fixture f(conf());
    // The new record comes with placeholder text, here "Nummer", and is selected at once so that
    // it can be edited. The list of the current client receives it.
    const RecordPtr account = ListCommands::addRecord(*f.tree.accounts(), false, 5);
    QVERIFY(account);
    QCOMPARE(account->text(AccountKey::number), QStringLiteral("Nummer"));
    QCOMPARE(f.tree.accounts()->selectedObject(), account);
    const RecordPtr group = ListCommands::addRecord(*f.tree.groups(), false, 5);
    QCOMPARE(group->text(GroupKey::title), QStringLiteral("Neue Kategorie"));
    QCOMPARE(f.client->groups()->size(), 1);
    // With true as second argument the seconds turn into the template's identifier, which an
    // account or a category does not need.
    const RecordPtr added = ListCommands::addRecord(*f.tree.templates(), true, 1700000000);
    QCOMPARE(added->text(ItemKey::UUID), QStringLiteral("1700000000"));
    // Without a client there is no list to add to.
    f.tree.clients()->setSelectionIndexes({});
    QVERIFY(!ListCommands::addRecord(*f.tree.groups(), false, 5));
}

void TestEntryTables::searchLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    // Accounts (number, title): "4400 Erlöse", "4930 Bürobedarf", "6815 Büromaterial".
    QTest::newRow("account by number") << "accounts" << "49" << QStringList{"4930"};
    // Upper and lower case do not matter, and this holds for the umlaut too: "BÜRO" finds both
    // "Bürobedarf" and "Büromaterial".
    QTest::newRow("account by title, any case")
        << "accounts" << "BÜRO" << QStringList{"4930", "6815"};
    QTest::newRow("account: no match") << "accounts" << "Miete" << QStringList{};
    QTest::newRow("account: empty text shows all")
        << "accounts" << "" << QStringList{"4400", "4930", "6815"};
    // Categories by title only.
    QTest::newRow("category") << "groups" << "reise" << QStringList{"Reisekosten"};
    // Templates by title, account or category.
    QTest::newRow("template by title") << "templates" << "Miete" << QStringList{"Miete Büro"};
    // "Briefmarken" has no "porto" in its title and is found through its account "Porto", again
    // without regard to case. The next row finds "Bahnfahrt" through its category "Reisekosten" in
    // the same way.
    QTest::newRow("template by account")
        << "templates" << "porto" << QStringList{"Briefmarken"};
    QTest::newRow("template by category")
        << "templates" << "Reise" << QStringList{"Bahnfahrt"};
}

void TestEntryTables::searchLists()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    Fixture f(conf());
    QList<AccountPtr> accounts;
    // Only the first pair is spelled out. It fixes the element type of the list, to which the
    // other braces are converted, so the first element has to keep its explicit type. The tuples
    // for the templates work the same way.
    for (const auto &[number, title] : {std::pair{"4400", "Erlöse"}, {"4930", "Bürobedarf"},
                                        {"6815", "Büromaterial"}}) {
        auto account = std::make_shared<Account>();
        account->setValue(AccountKey::number, Value::text(QString::fromUtf8(number)));
        account->setValue(AccountKey::title, Value::text(QString::fromUtf8(title)));
        accounts.append(account);
    }
    // The list is set on the client after the tree was filled, and the accounts controller has to
    // show it without being told. The groups and templates below depend on this as well.
    f.client->setAccounts(makeList<Account>(accounts));
    QList<GroupPtr> groups;
    for (const char *title : {"Reisekosten", "Raumkosten"}) {
        auto group = std::make_shared<Group>();
        group->setValue(GroupKey::title, Value::text(QString::fromUtf8(title)));
        groups.append(group);
    }
    f.client->setGroups(makeList<Group>(groups));
    QList<ItemPtr> templates;
    for (const auto &[title, account, group] :
         {std::tuple{"Miete Büro", "Miete", "Raumkosten"}, {"Briefmarken", "Porto", ""},
          {"Bahnfahrt", "", "Reisekosten"}}) {
        const ItemPtr templateItem = entry(QString::fromUtf8(title));
        templateItem->setValue(ItemKey::account, Value::text(QString::fromUtf8(account)));
        templateItem->setValue(ItemKey::group, Value::text(QString::fromUtf8(group)));
        templates.append(templateItem);
    }
    f.client->setItems(makeList<Item>(templates));

    ListController *controller = list == "accounts" ? f.tree.accounts()
                                 : list == "groups" ? f.tree.groups()
                                                    : f.tree.templates();
    // Accounts are identified by their number; categories and templates share the key "title", so
    // one literal serves both.
    const QString shownKey = list == "accounts" ? AccountKey::number : QStringLiteral("title");
    // Counted before the filter is applied, since count() follows the filter. Later it is the
    // measure both for the untouched content and for the cleared search.
    const qsizetype all = controller->count();
    SearchFilter::apply(*controller, text);
    QStringList result;
    for (const RecordPtr &record : controller->arrangedObjects())
        result.append(record->text(shownKey));
    QCOMPARE(result, shown);
    // The list itself is never narrowed, and clearing the field shows every record again.
    QCOMPARE(controller->content().size(), all);
    SearchFilter::apply(*controller, QString());
    QCOMPARE(controller->count(), all);
    // An empty text removes the filter itself. It does not install one that happens to accept
    // every record.
    QVERIFY(!controller->filterPredicate());
}

// Mime data, model indexes and signal spies work without a GUI application, so the drops can be
// tested where there is no display.
QTEST_GUILESS_MAIN(TestEntryTables)
#include "tst_entrytables.moc"
