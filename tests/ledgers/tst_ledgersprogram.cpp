// The ledgers as the whole program puts them together: what an open sheet leaves when the
// program ends without its "OK".
#include "app/database.h"
#include "app/databasearchive.h"
#include "app/januarybook.h"
#include "app/storagepaths.h"
#include "ledgers/inventorycontroller.h"
#include "model/client.h"
#include "model/inventoryitem.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <unistd.h>

// Runs the whole program and checks that an inventory sheet still open does not bring its
// unconfirmed item into the archive. openSheet() starts the program, saves a January expense and
// opens the asked sheet, whose new item is by then already in the live inventory. One test ends
// the session and starts the program again on the same data; the other saves, reads the archive
// file directly, confirms the sheet and saves once more. init() and cleanup() reset and stop the
// program around each data row.
class TestLedgersProgram : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void inventorySheetOpenAtTheEnd_data();
    void inventorySheetOpenAtTheEnd();
    void inventorySheetOpenAtASave_data();
    void inventorySheetOpenAtASave();

private:
    ThelistPtr january() const;
    // Books with the expense "Drucker" selected in January, saved; then "Inventar" and the
    // sheet of `button` opened, " neu" typed into its title.
    QDialog *openSheet(const QString &button, const QString &sheet);
    // The clients in the archive on disk, read back by the program's own reader.
    static QList<ClientPtr> archive();
    static QWidget *topLevel(const QString &name);
};

void TestLedgersProgram::init()
{
    resetHome(QStringLiteral("ledgers.conf"));
}

void TestLedgersProgram::cleanup()
{
    stopProgram();
}

// Null without a client or a year. A year that exists must have at least one period, as its first
// one is taken unchecked.
ThelistPtr TestLedgersProgram::january() const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    return client->theYears()->first()->thelists()->first();
}

// Only a visible window counts, so one that was built but not shown gives null.
QWidget *TestLedgersProgram::topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// Each failed step returns null, so the caller's one check of the dialog covers the whole path;
// QVERIFY cannot be used in a function that returns a value.
QDialog *TestLedgersProgram::openSheet(const QString &button, const QString &sheet)
{
    startProgram();
    m_window->show();
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    makeJanuary2026(*m_delegate->currentClient());
    auto entry = std::make_shared<Item>();
    entry->setValue(ItemKey::kind, Value::fromInteger(1));
    entry->setValue(ItemKey::amount, Value::text(QStringLiteral("119")));
    // The expense is negative in expenseWith, while amount keeps the text "119" without a sign.
    entry->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    entry->setValue(ItemKey::title, Value::text(QStringLiteral("Drucker")));
    entry->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, 12), QTime(10, 0))));
    m_delegate->itemsController()->addObject(entry);
    m_delegate->itemsController()->setSelectedObjects({entry});
    // Saved before the sheet opens, so the archive starts from a known state: the entry unmarked
    // and no inventory item.
    m_delegate->saveDataToDisk();
    m_alerts->clear();

    auto *inventory = m_window->findChild<QAction *>(QStringLiteral("inventoryButton"));
    if (!inventory)
        return nullptr;
    inventory->trigger();
    QWidget *window = topLevel(QStringLiteral("inventoryWindow"));
    auto *open = window ? window->findChild<QPushButton *>(button) : nullptr;
    if (!open || !open->isEnabled())
        return nullptr;
    QTest::mouseClick(open, Qt::LeftButton);
    auto *dialog = qobject_cast<QDialog *>(topLevel(sheet));
    if (!dialog)
        return nullptr;
    // Typed behind what the field holds: the take-over sheet then reads "Drucker neu", the empty
    // direct sheet " neu".
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("title")),
                     QStringLiteral(" neu"));
    // The item has to be in the live inventory before "OK"; otherwise the tests would have nothing
    // to keep out of the archive.
    return m_delegate->currentClient()->inventorys()->size() == 1 ? dialog : nullptr;
}

// A file that cannot be opened or decoded gives an empty list, which fails the caller's check for
// one client.
QList<ClientPtr> TestLedgersProgram::archive()
{
    QFile file(QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto decoded = DatabaseArchive::decode(file.readAll());
    return decoded.ok() ? decoded.value : QList<ClientPtr>();
}

void TestLedgersProgram::inventorySheetOpenAtTheEnd_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("ending");
    const QList<std::pair<const char *, const char *>> sheets{
        {"openItemAddWindow", "inventodyItemAddWindow"},
        {"openDirectAddWindow", "inventoryDirectAddWindow"}};
    for (const auto &[button, sheet] : sheets)
        for (const char *ending : {"SIGTERM", "logout"})
            QTest::addRow("%s, %s", button, ending) << button << sheet << ending;
}

// "Inventar", a sheet opened and typed into, then a stop signal or the session's end: the next
// start reads the inventory as it was and the entry unmarked.
void TestLedgersProgram::inventorySheetOpenAtTheEnd()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QString, ending);
    QDialog *dialog = openSheet(button, sheet);
    QVERIFY(dialog);
    QCOMPARE(m_delegate->currentClient()->inventorys()->size(), 1);

    if (ending == QLatin1String("SIGTERM")) {
        // The test process is the program, so it signals itself; without a handler the signal
        // would end the test. The effect may come only with the event loop, hence the wait.
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY(m_delegate->sessionEnding());
    } else {
        m_delegate->saveAtSessionEnd();
    }
    QVERIFY(!dialog->isVisible());
    // A signal or the session's end asks nothing.
    QCOMPARE(m_alerts->count(), 0);

    // Started again without a reset of the home, so it reads what the ending left on disk.
    startProgram();
    QVERIFY(january());
    QCOMPARE(january()->items()->size(), 1);
    QCOMPARE(january()->items()->first()->text(ItemKey::title), QStringLiteral("Drucker"));
    // A taken-over entry has "isInventory" in misc7; empty means unmarked.
    QCOMPARE(january()->items()->first()->text(ItemKey::misc7), QString());
    const auto items = m_delegate->currentClient()->inventorys();
    QCOMPARE(items ? items->size() : 0, 0);
}

void TestLedgersProgram::inventorySheetOpenAtASave_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("road");
    const QList<std::pair<const char *, const char *>> sheets{
        {"openItemAddWindow", "inventodyItemAddWindow"},
        {"openDirectAddWindow", "inventoryDirectAddWindow"}};
    for (const auto &[button, sheet] : sheets)
        for (const char *road : {"autosave", "Sichern"})
            QTest::addRow("%s, %s", button, road) << button << sheet << road;
}

// A save while an inventory sheet is open (the 30-second autosave, the save command): the
// archive holds the inventory as it was and the entry unmarked, and a crash then leaves no
// item nobody confirmed. After "OK" the next save writes the item, and the entry's mark.
void TestLedgersProgram::inventorySheetOpenAtASave()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QString, road);
    const bool takeOver = button == QLatin1String("openItemAddWindow");
    QDialog *dialog = openSheet(button, sheet);
    QVERIFY(dialog);
    Database &database = m_delegate->database();
    // Finished on return by either road. saveDataToDisk() needs no wait, while autoSave() only
    // starts its work.
    const auto save = [&] {
        if (road == QLatin1String("Sichern")) {
            m_delegate->saveDataToDisk();
            return;
        }
        // Set up before the save starts, or a quick finish could be missed.
        QSignalSpy saved(&database, &Database::saveFinished);
        // A skipped save would leave the earlier archive in place, and the checks that follow
        // would pass without testing anything.
        QCOMPARE(database.autoSave().status, Database::SaveStatus::Started);
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(!database.hasUnsavedChanges());
    };
    save();
    // A failed QCOMPARE inside the lambda leaves only the lambda, so the failure is asked for
    // here.
    QVERIFY(!QTest::currentTestFailed());
    QList<ClientPtr> clients = archive();
    QCOMPARE(clients.size(), 1);
    const auto entryOf = [](const ClientPtr &client) {
        return client->theYears()->first()->thelists()->first()->items()->first();
    };
    QCOMPARE(entryOf(clients.first())->text(ItemKey::title), QStringLiteral("Drucker"));
    QCOMPARE(entryOf(clients.first())->text(ItemKey::misc7), QString());
    QCOMPARE(clients.first()->inventorys() ? clients.first()->inventorys()->size() : 0, 0);
    // The sheet goes on with its item as typed.
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_delegate->currentClient()->inventorys()->size(), 1);
    const InventoryItemPtr item = m_delegate->currentClient()->inventorys()->first();
    QCOMPARE(item->text(InventoryItemKey::title),
             takeOver ? QStringLiteral("Drucker neu") : QStringLiteral(" neu"));
    // Checked beside the count, because an item taken out for the save and put back could lose its
    // selection.
    QCOMPARE(m_delegate->inventorysController()->selectedObject(), RecordPtr(item));

    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    save();
    QVERIFY(!QTest::currentTestFailed());
    clients = archive();
    QCOMPARE(clients.size(), 1);
    QVERIFY(clients.first()->inventorys());
    QCOMPARE(clients.first()->inventorys()->size(), 1);
    QCOMPARE(clients.first()->inventorys()->first()->text(InventoryItemKey::title),
             item->text(InventoryItemKey::title));
    // Only the take-over sheet has an entry to mark; the direct one leaves "Drucker" alone.
    QCOMPARE(entryOf(clients.first())->text(ItemKey::misc7),
             takeOver ? QStringLiteral("isInventory") : QString());
    QCOMPARE(m_alerts->count(), 0);
}

QTEST_MAIN(TestLedgersProgram)
#include "tst_ledgersprogram.moc"
