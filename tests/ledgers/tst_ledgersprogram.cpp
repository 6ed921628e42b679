// The ledgers as the whole program puts them together: what an open sheet leaves when the
// program ends without its "OK".
#include "app/januarybook.h"
#include "ledgers/inventorycontroller.h"
#include "model/client.h"
#include "model/inventoryitem.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <unistd.h>

class TestLedgersProgram : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void inventorySheetOpenAtTheEnd_data();
    void inventorySheetOpenAtTheEnd();

private:
    ThelistPtr january() const;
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

ThelistPtr TestLedgersProgram::january() const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    return client->theYears()->first()->thelists()->first();
}

QWidget *TestLedgersProgram::topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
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
    startProgram();
    m_window->show();
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    makeJanuary2026(*m_delegate->currentClient());
    auto entry = std::make_shared<Item>();
    entry->setValue(ItemKey::kind, Value::fromInteger(1));
    entry->setValue(ItemKey::amount, Value::text(QStringLiteral("119")));
    entry->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    entry->setValue(ItemKey::title, Value::text(QStringLiteral("Drucker")));
    entry->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, 12), QTime(10, 0))));
    m_delegate->itemsController()->addObject(entry);
    m_delegate->itemsController()->setSelectedObjects({entry});
    m_delegate->saveDataToDisk();
    m_alerts->clear();

    auto *inventory = m_window->findChild<QAction *>(QStringLiteral("inventoryButton"));
    QVERIFY(inventory);
    inventory->trigger();
    QWidget *window = topLevel(QStringLiteral("inventoryWindow"));
    QVERIFY(window);
    auto *open = window->findChild<QPushButton *>(button);
    QVERIFY(open && open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    auto *dialog = qobject_cast<QDialog *>(topLevel(sheet));
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("title")),
                     QStringLiteral(" neu"));
    QCOMPARE(m_delegate->currentClient()->inventorys()->size(), 1);

    if (ending == QLatin1String("SIGTERM")) {
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY(m_delegate->sessionEnding());
    } else {
        m_delegate->saveAtSessionEnd();
    }
    QVERIFY(!dialog->isVisible());
    // A signal or the session's end asks nothing.
    QCOMPARE(m_alerts->count(), 0);

    startProgram();
    QVERIFY(january());
    QCOMPARE(january()->items()->size(), 1);
    QCOMPARE(january()->items()->first()->text(ItemKey::title), QStringLiteral("Drucker"));
    QCOMPARE(january()->items()->first()->text(ItemKey::misc7), QString());
    const auto items = m_delegate->currentClient()->inventorys();
    QCOMPARE(items ? items->size() : 0, 0);
}

QTEST_MAIN(TestLedgersProgram)
#include "tst_ledgersprogram.moc"
