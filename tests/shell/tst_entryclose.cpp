/*
 * Drives the program with typed keys, clicks and menu actions, ends it, and starts it again to
 * read from disk what became of one entry called "Drucker". Each test calls start() and
 * makeBooks(), types the entry and then ends the entry window or the program; most then call
 * start() again. Alerts and file panels are answered from scripts laid down before the step that
 * shows them, and the alert count, which start() sets back, tells whether a question came. Records
 * fetched before a second start() belong to the old program, so they are fetched anew.
 */
#include "app/januarybook.h"
#include "app/kolvarappdelegate.h"
#include "app/storagepaths.h"
#include "entries/addcontroller.h"
#include "app/entrysettings.h"
#include "entries/entrytesthelpers.h"
#include "entries/entrywindow.h"
#include "ledgers/allowanceledger.h"
#include "model/account.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The entry window closed without storing while other windows worked on its entry, and the
// question a quit asks about an open entry's unsaved changes; each checked in the database the
// next start reads.
class TestEntryClose : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void otherWindowsWorkStays_data();
    void otherWindowsWorkStays();
    void refusedStoreStopsTheTakeOver();
    void quitAsks_data();
    void quitAsks();
    void dateOutsideAskedOnTheWayOut_data();
    void dateOutsideAskedOnTheWayOut();

private:
    void start();
    // Year 2026 with "Januar" selected, a cash book holding 1.000,00 and one account.
    void makeBooks();
    ThelistPtr january() const;
    ItemPtr entryTitled(const QString &title) const;
    // Asked for at each use, as every start() puts the controller of the new program into
    // m_entries.
    EntryWindow *window() const { return m_entries->entryWindow(); }
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }
    // "Drucker", an expense of 500 of `date`, typed into a new entry; stored unless `keepOpen`.
    void typePrinter(bool keepOpen, const QString &date = QStringLiteral("15.01.2026"));
    // Opens the stored "Drucker" and types a title and a sum over it.
    void editPrinter();
    QDialog *sheet(const QString &name) const;
    QPushButton *ledgerButton(const char *windowAction, const char *button) const;
    QStringList documents() const;

    // Held here because the fixture brings scripted alerts but no scripted panels.
    std::unique_ptr<ScriptedPanels> m_panels;
};

void TestEntryClose::init()
{
    resetHome(QStringLiteral("entryclose.conf"));
    m_panels = std::make_unique<ScriptedPanels>();
}

void TestEntryClose::cleanup()
{
    // The program goes first, so its windows still find the scripted panels while they close.
    stopProgram();
    m_panels.reset();
}

// Called again in the middle of a test, it takes the running program down and starts over the same
// files. Clearing the alerts last makes every count in the tests begin at 0.
void TestEntryClose::start()
{
    startProgram();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_alerts->clear();
}

void TestEntryClose::makeBooks()
{
    // A client is made only where the start brought none.
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    const ThelistPtr period = makeJanuary2026(*m_delegate->currentClient());
    QVERIFY(january());
    // The steps that follow work on the selected period, so January has to be selected before an
    // entry is typed.
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(january()));

    auto book = std::make_shared<Cashbook>();
    book->setValue(CashbookKey::title, Value::text(QStringLiteral("2026")));
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(1000.0f));
    // The tests dereference this list without asking, so the book gets an empty one from the
    // beginning.
    book->setItems(makeList<CashBookItem>());
    m_delegate->cashBookController()->addObject(book);
    QCOMPARE(m_delegate->currentClient()->cashbooks()->size(), 1);

    auto account = std::make_shared<Account>();
    account->setValue(AccountKey::number, Value::text(QStringLiteral("0420")));
    account->setValue(AccountKey::title, Value::text(QStringLiteral("Büroeinrichtung")));
    m_delegate->accountController()->addObject(account);
    Settings::shared().setBool(AllowanceLedger::Keys::setupDone, true);
    Settings::shared().setInteger(AllowanceLedger::Keys::yearSplit, 13);
}

// Null without a client or a year, so tests check it before they use it. A year that exists is
// taken to have at least one period.
ThelistPtr TestEntryClose::january() const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    return client->theYears()->first()->thelists()->first();
}

// Gives the first entry with exactly this title, or null. It goes through january() unchecked, so
// the period must exist.
ItemPtr TestEntryClose::entryTitled(const QString &title) const
{
    for (const ItemPtr &item : *january()->items())
        if (item->text(ItemKey::title) == title)
            return item;
    return nullptr;
}

// The window is left open with everything unsaved when `keepOpen` is set. Otherwise the store
// button is clicked, and the window going away is the sign that the store was accepted.
void TestEntryClose::typePrinter(bool keepOpen, const QString &date)
{
    m_entries->action(QStringLiteral("addItem"))->trigger();
    QVERIFY(window()->isVisible());
    typeText(window()->titleField(), QStringLiteral("Drucker"));
    QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
    QTest::keyClicks(window()->sumField(), QStringLiteral("500"));
    // Taken as the entry is stored.
    window()->dateField()->selectAll();
    QTest::keyClicks(window()->dateField(), date);
    if (!keepOpen) {
        QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
        QVERIFY(!window()->isVisible());
    }
}

// " neu" is typed behind the title while the sum is replaced, so the window shows "Drucker neu"
// and 600 over a stored "Drucker" of 500. Nothing is stored here.
void TestEntryClose::editPrinter()
{
    m_delegate->itemsController()->setSelectedObjects({entryTitled(QStringLiteral("Drucker"))});
    m_entries->action(QStringLiteral("editItem"))->trigger();
    QVERIFY(window()->isVisible());
    QTest::keyClicks(window()->titleField(), QStringLiteral(" neu"));
    window()->sumField()->selectAll();
    QTest::keyClicks(window()->sumField(), QStringLiteral("600"));
}

// A dialog that exists but is hidden counts as absent, so a null result means that the sheet is
// not open.
QDialog *TestEntryClose::sheet(const QString &name) const
{
    auto *found = m_window->findChild<QDialog *>(name);
    return found && found->isVisible() ? found : nullptr;
}

// More than a lookup: it triggers the action of the ledger's window first and then searches for
// the button, so each call repeats that step.
QPushButton *TestEntryClose::ledgerButton(const char *windowAction, const char *button) const
{
    action(QString::fromLatin1(windowAction))->trigger();
    return m_window->findChild<QPushButton *>(QString::fromLatin1(button));
}

// Names only, of files and folders directly in the documents folder, for comparing before and
// after an attachment.
QStringList TestEntryClose::documents() const
{
    return QDir(Settings::shared().stringForKey(StoragePaths::docPathKey))
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// Two kinds of entry, four kinds of work and three ways to end give 24 rows.
void TestEntryClose::otherWindowsWorkStays_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("end");
    for (const bool isNew : {false, true})
        for (const char *work : {"cash book", "attach", "inventory", "depreciation"})
            for (const char *end : {"Esc", "close button", "Verwerfen"})
                QTest::addRow("%s, %s, %s", isNew ? "new" : "edited", work, end)
                    << isNew << QString::fromLatin1(work) << QString::fromLatin1(end);
}

// Another window works on the open entry, then the entry window goes without storing: an edited
// entry gets back its own title and sum but keeps the ledger's mark or the attachment, so a
// second take-over warns. A new entry is stored before a ledger takes it over, so the ledger
// has its amounts; a new entry that only got an attachment goes, and its copy with it.
void TestEntryClose::otherWindowsWorkStays()
{
    QFETCH(bool, isNew);
    QFETCH(QString, work);
    QFETCH(QString, end);
    start();
    makeBooks();
    if (isNew) {
        typePrinter(true);
    } else {
        typePrinter(false);
        editPrinter();
    }
    // Taken once the entry is typed and before the other window works, so an attached copy is the
    // only thing that can add to it.
    const QStringList documentsBefore = documents();

    const QString source = m_dir.filePath(QStringLiteral("Rechnung.pdf"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 Rechnung");
    // Closed so that the whole text is on disk before the program copies it. size() further down
    // still works, as it then asks the file system.
    file.close();
    if (work == "cash book") {
        action(QStringLiteral("addCashBookItem"))->trigger();
        QDialog *takeOver = sheet(QStringLiteral("cashBookItemPanel"));
        QVERIFY(takeOver);
        QTest::mouseClick(takeOver->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    } else if (work == "attach") {
        // The chooser opens within the trigger, so its answer must be there before.
        m_panels->answer(source);
        action(QStringLiteral("selectFile"))->trigger();
        QCOMPARE(documents().size(), documentsBefore.size() + 1);
    } else if (work == "inventory") {
        QTest::mouseClick(ledgerButton("inventoryButton", "openItemAddWindow"), Qt::LeftButton);
        QDialog *takeOver = sheet(QStringLiteral("inventodyItemAddWindow"));
        QVERIFY(takeOver);
        QTest::mouseClick(takeOver->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    } else {
        QTest::mouseClick(ledgerButton("allowanceButton", "openAllowanceAddSheet"), Qt::LeftButton);
        QDialog *takeOver = sheet(QStringLiteral("allowanceAddSheet"));
        QVERIFY(takeOver);
        auto *life = takeOver->findChild<QComboBox *>(QStringLiteral("timeFramePopover"));
        life->setCurrentIndex(life->findData(5));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT life->activated(life->currentIndex());
        QTest::mouseClick(takeOver->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        // The compensation entry follows a moment later.
        QTRY_COMPARE(january()->items()->size(), 2);
    }
    QVERIFY2(m_alerts->count() == 0, qPrintable(m_alerts->last().text));
    // A ledger took the new entry over as stored: the window is closed.
    const bool storedFirst = isNew && work != "attach";
    QCOMPARE(window()->isVisible(), !storedFirst);

    // Kept before anything closes. Only an entry window still open makes the quit ask; where a
    // ledger stored the new entry, all three ways to end come down to closing the main window.
    const bool asks = window()->isVisible();
    if (end == "Esc") {
        if (window()->isVisible())
            QTest::keyClick(window(), Qt::Key_Escape);
    } else if (end == "close button") {
        window()->close();
    } else if (asks) {
        m_alerts->answer(QStringLiteral("Verwerfen"));
    }
    QVERIFY(m_window->close());
    QVERIFY(!window()->isVisible());
    // Esc and the close button drop the changes without a question, so the quit after them finds
    // nothing to ask about. One alert is expected only where the window was still open at the
    // quit.
    QCOMPARE(m_alerts->count(), end == "Verwerfen" && asks ? 1 : 0);
    QVERIFY(m_alerts->failures().isEmpty());

    // What the next start reads.
    start();
    QVERIFY(january());
    const ItemPtr printer = entryTitled(QStringLiteral("Drucker"));
    const QList<std::shared_ptr<CashBookItem>> lines =
        *m_delegate->currentClient()->cashbooks()->first()->items();
    // This entry was never stored, so neither it nor the copy of its attachment may be left.
    if (isNew && work == "attach") {
        QVERIFY(!printer);
        QCOMPARE(january()->items()->size(), 0);
        QCOMPARE(documents(), documentsBefore);
        return;
    }
    QVERIFY(printer);
    // The typed title is gone, and the amount below is the stored 500, not the 600 typed over it.
    QVERIFY(!entryTitled(QStringLiteral("Drucker neu")));
    QCOMPARE(printer->integerValue(ItemKey::kind), 1);
    QCOMPARE(bits(printer->floatValue(ItemKey::amount)), bits(500));
    QVERIFY(printer->floatValue(ItemKey::finalAmount) != 0);
    if (work == "attach") {
        const QString attached = printer->text(ItemKey::filePath);
        QVERIFY(!attached.isEmpty());
        // The size from the disk shows that the copy still exists and is as long as the source.
        QCOMPARE(QFile(attached).size(), file.size());
        return;
    }
    QCOMPARE(lines.size(), work == "cash book" ? 1 : 0);
    // Also for an edited entry the line carries the stored 500 and not the 600 that stood in the
    // window.
    for (const std::shared_ptr<CashBookItem> &line : lines)
        QCOMPARE(bits(line->floatValue(CashBookItemKey::sumAusgabe)), bits(500));

    // A second take-over of the entry warns that it was taken over before.
    m_delegate->itemsController()->setSelectedObjects({printer});
    m_alerts->answer(QStringLiteral("Abbrechen"));
    if (work == "cash book")
        action(QStringLiteral("addCashBookItem"))->trigger();
    else if (work == "inventory")
        QTest::mouseClick(ledgerButton("inventoryButton", "openItemAddWindow"), Qt::LeftButton);
    else
        QTest::mouseClick(ledgerButton("allowanceButton", "openAllowanceAddSheet"), Qt::LeftButton);
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Warnung!"));
    QVERIFY(m_alerts->last().buttons.contains(QStringLiteral("Abbrechen")));
}

// A new entry that cannot be stored (no sum yet) is not taken over: the store's message, the
// window open, no cash-book line.
void TestEntryClose::refusedStoreStopsTheTakeOver()
{
    start();
    makeBooks();
    m_entries->action(QStringLiteral("addItem"))->trigger();
    // Title and kind are given and only the sum is left out, so the missing sum is the one reason
    // for the refusal.
    typeText(window()->titleField(), QStringLiteral("Drucker"));
    QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
    action(QStringLiteral("addCashBookItem"))->trigger();
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().text, EntryMessages::missingSum);
    QVERIFY(window()->isVisible());
    QVERIFY(!sheet(QStringLiteral("cashBookItemPanel")));
    QCOMPARE(m_delegate->currentClient()->cashbooks()->first()->items()->size(), 0);

    // After the refusal the entry is still unstored, so closing the window leaves neither an entry
    // nor a cash-book line.
    QTest::keyClick(window(), Qt::Key_Escape);
    QVERIFY(!window()->isVisible());
    QCOMPARE(january()->items()->size(), 0);
    QCOMPARE(m_delegate->currentClient()->cashbooks()->first()->items()->size(), 0);
}

// Seven rows for each of three roads, 21 in all. "refused Sichern" is not a button: the test
// empties the title and then answers "Sichern". An empty `stored` means still running for
// "edited", but for "new" that the program ended and no entry is left.
void TestEntryClose::quitAsks_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("entry"); // "edited", "new", "unchanged"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored"); // the title read back; empty: still running
    for (const char *road : {"Strg+Q", "Datei → Beenden", "close button"}) {
        const auto row = [road](const char *entry, const char *answer, const char *stored) {
            QTest::addRow("%s, %s, %s", road, entry, *answer ? answer : "no question")
                << QString::fromUtf8(road) << QString::fromLatin1(entry)
                << QString::fromUtf8(answer) << QString::fromUtf8(stored);
        };
        row("edited", "Sichern", "Drucker neu");
        row("edited", "Verwerfen", "Drucker");
        row("edited", "Nicht beenden", "");
        row("edited", "refused Sichern", "");
        row("new", "Sichern", "Drucker");
        row("new", "Verwerfen", "");
        row("unchanged", "", "Drucker");
    }
}

// Quitting with unsaved changes in the entry window asks first: "Sichern" stores them (a refusal
// keeps the program running), "Verwerfen" drops them, "Nicht beenden" keeps all as it is. An
// entry opened and left unchanged is not asked about.
void TestEntryClose::quitAsks()
{
    QFETCH(QString, road);
    QFETCH(QString, entry);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    start();
    makeBooks();
    if (entry == "new") {
        typePrinter(true);
    } else {
        typePrinter(false);
        m_delegate->itemsController()->setSelectedObjects({entryTitled(QStringLiteral("Drucker"))});
        m_entries->action(QStringLiteral("editItem"))->trigger();
        if (entry == "edited")
            QTest::keyClicks(window()->titleField(), QStringLiteral(" neu"));
    }
    // Without a title the store is refused, so a second alert follows the question and the program
    // must go on running.
    if (answer == "refused Sichern") {
        window()->titleField()->selectAll();
        QTest::keyClick(window()->titleField(), Qt::Key_Delete);
        m_alerts->answer(QStringLiteral("Sichern"));
    } else if (!answer.isEmpty()) {
        m_alerts->answer(answer);
    }
    // Qt matches a shortcut such as Strg+Q against the active window, so the key must not be sent
    // before the entry window is active.
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));

    if (road == "Strg+Q")
        QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
    else if (road == "Datei → Beenden")
        action(QStringLiteral("quitApp"))->trigger();
    else
        m_window->close();

    QCOMPARE(m_alerts->pendingAnswers(), 0);
    QVERIFY(m_alerts->failures().isEmpty());
    if (answer.isEmpty()) {
        QCOMPARE(m_alerts->count(), 0);
    } else {
        // The first alert and not the last, as the store's own message follows the question when
        // it is refused.
        const ShownAlert question = m_alerts->shown().first();
        QCOMPARE(question.title, QStringLiteral("Achtung!"));
        QCOMPARE(question.text, QStringLiteral("Der geöffnete Posten hat Änderungen, die noch "
                                               "nicht gesichert sind."));
        QCOMPARE(question.buttons,
                 (QStringList{QStringLiteral("Sichern"), QStringLiteral("Verwerfen"),
                              QStringLiteral("Nicht beenden")}));
    }
    // Only the edited rows stay running with an empty `stored`; "new, Verwerfen" goes on to the
    // restart below.
    if (stored.isEmpty() && entry == "edited") {
        // Still running, the entry open as it was typed.
        QVERIFY(m_window->isVisible());
        QVERIFY(window()->isVisible());
        QVERIFY(m_entries->session().isOpen());
        if (answer == "refused Sichern") {
            QCOMPARE(m_alerts->count(), 2);
            QCOMPARE(m_alerts->last().text, EntryMessages::missingTitle);
        } else {
            QCOMPARE(m_alerts->count(), 1);
            QCOMPARE(window()->titleField()->text(), QStringLiteral("Drucker neu"));
        }
        return;
    }
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_entries->session().isOpen());

    start();
    QVERIFY(january());
    // "new, Verwerfen": the dropped entry has left nothing in the period.
    if (stored.isEmpty()) {
        QCOMPARE(january()->items()->size(), 0);
        return;
    }
    QCOMPARE(january()->items()->size(), 1);
    const ItemPtr printer = january()->items()->first();
    QCOMPARE(printer->text(ItemKey::title), stored);
    QCOMPARE(bits(printer->floatValue(ItemKey::amount)), bits(500));
    QVERIFY(printer->floatValue(ItemKey::finalAmount) != 0);
}

// Two ways of storing on the way out and two answers to the date question give four rows.
void TestEntryClose::dateOutsideAskedOnTheWayOut_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("answer");
    for (const char *road : {"Strg+Q", "Kassenbuch"})
        for (const char *answer : {"Datum ändern", "Sichern"})
            QTest::addRow("%s, %s", road, answer)
                << QString::fromLatin1(road) << QString::fromUtf8(answer);
}

// A new entry dated outside "Januar 2026" stored on the way out, by "Sichern" in the quit's
// question or by a cash-book take-over: the date is asked about once more. "Datum ändern" keeps
// the program running (the take-over stopped) with the entry open at its date; "Sichern" stores
// it, as the next start reads.
void TestEntryClose::dateOutsideAskedOnTheWayOut()
{
    QFETCH(QString, road);
    QFETCH(QString, answer);
    start();
    makeBooks();
    // The 13th of December lies in the same year but outside January, so the store has to ask.
    typePrinter(true, QStringLiteral("13.12.2026"));
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    const QString question = QStringLiteral("Das Datum 13.12.2026 liegt nicht im Zeitraum „Januar "
                                            "2026“. Trotzdem sichern?");
    // The quit brings two alerts in turn, its own question and then the one about the date, so two
    // answers are laid down in that order. The take-over stores without asking first and brings
    // only the date question.
    if (road == "Strg+Q") {
        m_alerts->answer(QStringLiteral("Sichern"));
        m_alerts->answer(answer);
        QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(m_alerts->count(), 2);
    } else {
        m_alerts->answer(answer);
        action(QStringLiteral("addCashBookItem"))->trigger();
        QCOMPARE(m_alerts->count(), 1);
    }
    QCOMPARE(m_alerts->pendingAnswers(), 0);
    QVERIFY(m_alerts->failures().isEmpty());
    // On both roads the date question is the last alert, whatever came before it.
    QCOMPARE(m_alerts->last().text, question);
    QCOMPARE(m_alerts->last().buttons,
             (QStringList{QStringLiteral("Datum ändern"), QStringLiteral("Sichern")}));

    if (answer == "Datum ändern") {
        QVERIFY(m_window->isVisible());
        QVERIFY(window()->isVisible());
        QVERIFY(m_entries->session().isOpen());
        // The cursor is back in the date field, ready for the correction.
        QCOMPARE(window()->focusWidget(), window()->dateField());
        QVERIFY(!sheet(QStringLiteral("cashBookItemPanel")));
        QCOMPARE(m_delegate->currentClient()->cashbooks()->first()->items()->size(), 0);
        // Closed now, the new entry goes with the window.
        QTest::keyClick(window(), Qt::Key_Escape);
        QCOMPARE(january()->items()->size(), 0);
        return;
    }
    // The take-over goes on once the entry is stored: its sheet opens and OK adds the line. The
    // program is still running on this road and is closed here, while Strg+Q has already ended it.
    if (road == "Kassenbuch") {
        QDialog *takeOver = sheet(QStringLiteral("cashBookItemPanel"));
        QVERIFY(takeOver);
        QTest::mouseClick(takeOver->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        QCOMPARE(m_delegate->currentClient()->cashbooks()->first()->items()->size(), 1);
        QVERIFY(m_window->close());
    }
    QVERIFY(!m_window->isVisible());
    start();
    QVERIFY(january());
    const ItemPtr printer = entryTitled(QStringLiteral("Drucker"));
    QVERIFY(printer);
    // Turned into local time before the day is taken, since a local midnight expressed in UTC
    // falls on the day before anywhere east of Greenwich.
    QCOMPARE(printer->value(ItemKey::date).toDateTime().toLocalTime().date(), QDate(2026, 12, 13));
    QVERIFY(printer->floatValue(ItemKey::finalAmount) != 0);
}

QTEST_MAIN(TestEntryClose)
#include "tst_entryclose.moc"
