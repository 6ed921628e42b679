#include "app/databasearchive.h"
#include "app/januarybook.h"
#include "app/kolvarappdelegate.h"
#include "app/storagepaths.h"
#include "entries/addcontroller.h"
#include "entries/entrysession.h"
#include "app/entrysettings.h"
#include "entries/entrytesthelpers.h"
#include "entries/entrywindow.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The entry window owns the entry it shows while it is open: saves write the entry as it was
// last stored, duplicating stores it first, and deleting its year or period ends it first. The
// years and periods lists keep their selection against clicks into their empty part. Each
// checked in the archive the program's own reader reads back.
class TestOpenEntry : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void savesWriteWhatWasStored_data();
    void savesWriteWhatWasStored();
    void duplicateStoresFirst_data();
    void duplicateStoresFirst();
    void deletingWhatHoldsTheEntry_data();
    void deletingWhatHoldsTheEntry();
    void listsKeepTheirSelection_data();
    void listsKeepTheirSelection();

private:
    void start();
    // Year 2026 with the periods "Januar" (selected) and "Februar", and the stored expense
    // "Drucker" of 500 in "Januar".
    void makeBooks();
    ThelistPtr period(int index) const;
    EntryWindow *window() const { return m_entries->entryWindow(); }
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }
    // A new entry typed into the window and left open: an expense of `sum` (none: no kind
    // chosen either) dated `date`.
    void typeNew(const QString &title, const QString &sum,
                 const QString &date = QStringLiteral("20.01.2026"));
    // "Drucker" opened and typed over: a title, a sum and optionally a date.
    void editPrinter(const QString &title, const QString &sum, const QString &date = QString());
    // The entries of "Januar" as the archive on disk holds them, in order: title and final
    // amount. `periods`: how many periods the first year holds there.
    QList<std::pair<QString, double>> archivedJanuary(int *periods = nullptr) const;
    static QStringList titles(const QList<std::pair<QString, double>> &entries);
    // "Datei → Sichern".
    void saveByMenu();
};

void TestOpenEntry::init()
{
    resetHome(QStringLiteral("openentry.conf"));
}

void TestOpenEntry::cleanup()
{
    stopProgram();
}

void TestOpenEntry::start()
{
    startProgram();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_alerts->clear();
}

void TestOpenEntry::makeBooks()
{
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    makeJanuary2026(*m_delegate->currentClient());
    auto february = std::make_shared<Thelist>();
    february->setValue(ThelistKey::title, Value::text(QStringLiteral("Februar")));
    february->setItems(makeList<Item>());
    m_delegate->currentClient()->theYears()->first()->thelists()->append(february);
    RecordEvents::listChanged(m_delegate->currentClient()->theYears()->first()->thelists());
    m_delegate->listController()->setSelectedObjects({period(0)});
    QCOMPARE(m_delegate->listController()->count(), 2);

    typeNew(QStringLiteral("Drucker"), QStringLiteral("500"), QStringLiteral("15.01.2026"));
    QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
    QVERIFY(!window()->isVisible());
    QCOMPARE(period(0)->items()->size(), 1);
    m_alerts->clear();
}

ThelistPtr TestOpenEntry::period(int index) const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    const RecordList<Thelist> &periods = client->theYears()->first()->thelists();
    return periods && index < periods->size() ? periods->at(index) : nullptr;
}

void TestOpenEntry::typeNew(const QString &title, const QString &sum, const QString &date)
{
    action(QStringLiteral("addItem"))->trigger();
    QVERIFY(window()->isVisible());
    typeText(window()->titleField(), title);
    if (!sum.isEmpty()) {
        QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
        QTest::keyClicks(window()->sumField(), sum);
    }
    window()->dateField()->selectAll();
    QTest::keyClicks(window()->dateField(), date);
}

void TestOpenEntry::editPrinter(const QString &title, const QString &sum, const QString &date)
{
    m_delegate->itemsController()->setSelectedObjects({period(0)->items()->first()});
    action(QStringLiteral("editItem"))->trigger();
    QVERIFY(window()->isVisible());
    window()->titleField()->selectAll();
    QTest::keyClick(window()->titleField(), Qt::Key_Backspace);
    typeText(window()->titleField(), title);
    window()->sumField()->selectAll();
    QTest::keyClicks(window()->sumField(), sum);
    if (!date.isEmpty()) {
        window()->dateField()->selectAll();
        QTest::keyClicks(window()->dateField(), date);
    }
}

QStringList TestOpenEntry::titles(const QList<std::pair<QString, double>> &entries)
{
    QStringList titles;
    for (const auto &[title, amount] : entries)
        titles.append(title);
    return titles;
}

QList<std::pair<QString, double>> TestOpenEntry::archivedJanuary(int *periods) const
{
    QList<std::pair<QString, double>> entries;
    QFile file(StoragePaths::pathForDataFile(Settings::shared()).archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const DatabaseArchive::Decoded decoded = DatabaseArchive::decode(file.readAll());
    if (!decoded.ok() || decoded.value.isEmpty())
        return entries;
    const RecordList<Year> &years = decoded.value.first()->theYears();
    if (!years || years->isEmpty())
        return entries;
    const RecordList<Thelist> &lists = years->first()->thelists();
    if (periods)
        *periods = lists ? int(lists->size()) : 0;
    if (!lists || lists->isEmpty() || lists->first()->text(ThelistKey::title) != "Januar")
        return entries;
    for (const ItemPtr &item : *lists->first()->items())
        entries.append({item->text(ItemKey::title), item->floatValue(ItemKey::finalAmount)});
    return entries;
}

void TestOpenEntry::saveByMenu()
{
    action(QStringLiteral("save"))->trigger();
    QVERIFY(!m_delegate->database().isSaving());
}

void TestOpenEntry::savesWriteWhatWasStored_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("autosave");
    for (const bool autosave : {true, false})
        for (const char *entry : {"new, no sum", "new, complete", "edited"})
            QTest::addRow("%s, %s", entry, autosave ? "autosave" : "Datei → Sichern")
                << QString::fromLatin1(entry) << autosave;
}

// Whatever the open window holds, a save writes the books as last stored: a new entry not at
// all, an edited one with its stored title and amounts. The window keeps what was typed.
void TestOpenEntry::savesWriteWhatWasStored()
{
    QFETCH(QString, entry);
    QFETCH(bool, autosave);
    start();
    makeBooks();
    if (entry == "new, no sum")
        typeNew(QStringLiteral("Halbsatz"), QString());
    else if (entry == "new, complete")
        typeNew(QStringLiteral("Toner"), QStringLiteral("50"));
    else
        editPrinter(QStringLiteral("Laserdrucker"), QStringLiteral("600"));
    const QString typedTitle = window()->titleField()->text();
    const Properties held = m_entries->session().entry()->properties();
    const qsizetype count = period(0)->items()->size();

    if (autosave) {
        QSignalSpy finished(&m_delegate->database(), &Database::saveFinished);
        QCOMPARE(m_delegate->database().autoSave().status, Database::SaveStatus::Started);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().value<Database::SaveResult>().status,
                 Database::SaveStatus::Saved);
    } else {
        saveByMenu();
    }
    QCOMPARE(m_alerts->count(), 0);

    const QList<std::pair<QString, double>> archived = archivedJanuary();
    QCOMPARE(titles(archived), QStringList{QStringLiteral("Drucker")});
    QCOMPARE(bits(archived.first().second), bits(-500));
    // In memory nothing moved: the window goes on with what was typed.
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->titleField()->text(), typedTitle);
    QCOMPARE(m_entries->session().entry()->properties(), held);
    QCOMPARE(period(0)->items()->size(), count);
    QVERIFY(period(0)->items()->contains(m_entries->session().entry()));

    // Once stored, the next save has it.
    QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
    if (entry == "new, no sum") {
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().text, EntryMessages::missingSum);
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!window()->isVisible());
        saveByMenu();
        QCOMPARE(titles(archivedJanuary()), QStringList{QStringLiteral("Drucker")});
        return;
    }
    QVERIFY(!window()->isVisible());
    saveByMenu();
    const QList<std::pair<QString, double>> after = archivedJanuary();
    if (entry == "edited") {
        QCOMPARE(titles(after), QStringList{QStringLiteral("Laserdrucker")});
        QCOMPARE(bits(after.last().second), bits(-600));
    } else {
        QCOMPARE(titles(after), (QStringList{QStringLiteral("Drucker"), QStringLiteral("Toner")}));
        QCOMPARE(bits(after.last().second), bits(-50));
    }
}

void TestOpenEntry::duplicateStoresFirst_data()
{
    QTest::addColumn<QString>("entry");  // "edited", "new", "untouched new"
    QTest::addColumn<QString>("date");   // typed into the entry; empty: none
    QTest::addColumn<QString>("answer"); // to the date question; empty: none asked
    QTest::addColumn<QString>("refusal"); // the store's message; empty: stored
    QTest::newRow("edited") << "edited" << "" << "" << "";
    QTest::newRow("edited, no title") << "edited no title" << "" << ""
                                      << EntryMessages::missingTitle;
    QTest::newRow("edited, date outside, Sichern") << "edited" << "15.02.2026"
                                                   << "Sichern" << "";
    QTest::newRow("edited, date outside, Datum ändern") << "edited" << "15.02.2026"
                                                        << "Datum ändern" << "";
    QTest::newRow("new") << "new" << "" << "" << "";
    QTest::newRow("new, date outside, Datum ändern") << "new" << "15.02.2026"
                                                     << "Datum ändern" << "";
    QTest::newRow("untouched new") << "untouched new" << "" << "" << EntryMessages::missingSum;
}

// "Posten duplizieren" with the window open stores the open entry as "Sichern" does first; a
// refusal or "Datum ändern" copies nothing. The window stays on the original, which keeps what
// was stored (Esc no longer takes it back), and the copy holds the same.
void TestOpenEntry::duplicateStoresFirst()
{
    QFETCH(QString, entry);
    QFETCH(QString, date);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    start();
    makeBooks();
    if (entry == "edited")
        editPrinter(QStringLiteral("Laserdrucker"), QStringLiteral("60"), date);
    else if (entry == "edited no title")
        editPrinter(QString(), QStringLiteral("60"), date);
    else if (entry == "new")
        typeNew(QStringLiteral("Toner"), QStringLiteral("60"),
                date.isEmpty() ? QStringLiteral("20.01.2026") : date);
    else
        action(QStringLiteral("addItem"))->trigger();
    const ItemPtr open = m_entries->session().entry();
    const QString typedTitle = window()->titleField()->text();
    if (!answer.isEmpty())
        m_alerts->answer(answer);

    action(QStringLiteral("duplicateItem"))->trigger();

    const bool stored = refusal.isEmpty() && answer != "Datum ändern";
    QCOMPARE(m_alerts->count(), refusal.isEmpty() && answer.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(m_alerts->last().text, refusal);
    if (!answer.isEmpty())
        QVERIFY(m_alerts->last().buttons.contains(QStringLiteral("Datum ändern")));
    QVERIFY(m_alerts->failures().isEmpty());
    // The window stays on its entry, whatever came of it.
    QVERIFY(window()->isVisible());
    QCOMPARE(m_entries->session().entry(), open);
    QCOMPARE(m_delegate->itemsController()->selectedObject(), RecordPtr(open));
    QCOMPARE(window()->titleField()->text(), typedTitle);
    const bool wasNew = entry == "new" || entry == "untouched new";
    QCOMPARE(period(0)->items()->size(), (wasNew ? 2 : 1) + (stored ? 1 : 0));
    if (stored) {
        const ItemPtr copy = period(0)->items()->last();
        QVERIFY(copy != open);
        QCOMPARE(copy->properties(), open->properties());
        QCOMPARE(bits(open->floatValue(ItemKey::finalAmount)), bits(-60));
        // Stored: the window edits it from now on, and leaving it keeps what was stored.
        QVERIFY(!m_entries->session().isNew());
        QVERIFY(window()->nextButton()->isVisibleTo(window()));
    }

    QTest::keyClick(window(), Qt::Key_Escape);
    QVERIFY(!window()->isVisible());
    saveByMenu();
    const QList<std::pair<QString, double>> archived = archivedJanuary();
    QStringList expected{QStringLiteral("Drucker")};
    if (stored) {
        // The original and its copy, both with the amounts stored.
        expected = QStringList{typedTitle, typedTitle};
        if (entry == "new")
            expected.prepend(QStringLiteral("Drucker"));
        for (const auto &[title, amount] : archived)
            if (title == typedTitle)
                QCOMPARE(bits(amount), bits(-60));
    }
    QCOMPARE(titles(archived), expected);
    // No entry without a title reached the books.
    for (const ItemPtr &item : *period(0)->items())
        QVERIFY(!item->text(ItemKey::title).isEmpty());
}

void TestOpenEntry::deletingWhatHoldsTheEntry_data()
{
    QTest::addColumn<QString>("deleted"); // "year" or "period"
    QTest::addColumn<QString>("entry");   // "untouched new", "new", "edited"
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("windowEnds");
    QTest::addColumn<bool>("goneFromTheBooks");
    QTest::addColumn<QString>("printerTitle"); // "Drucker" in memory after the delete
    QTest::addColumn<QStringList>("archived");  // "Januar" on disk after the window is left
    const auto row = [](const char *name, const char *deleted, const char *entry,
                        const QStringList &answers, bool ends, bool gone, const char *title,
                        const QStringList &archived) {
        QTest::newRow(name) << QString::fromLatin1(deleted) << QString::fromLatin1(entry)
                            << answers << ends << gone << QString::fromUtf8(title) << archived;
    };
    row("year, untouched new: no question", "year", "untouched new", {"Löschen"}, true, true,
        "Drucker", {});
    row("year, new, Sichern", "year", "new", {"Sichern", "Löschen"}, true, true, "Drucker", {});
    row("year, edited, Abbrechen", "year", "edited", {"Abbrechen"}, false, false,
        "Laserdrucker", {"Drucker"});
    row("period, edited, Verwerfen", "period", "edited", {"Verwerfen", "Löschen"}, true, true,
        "Drucker", {});
    row("period, edited, Sichern, delete cancelled", "period", "edited", {"Sichern", "Abbrechen"},
        true, false, "Laserdrucker", {"Laserdrucker"});
    row("period, edited, Verwerfen, delete cancelled", "period", "edited",
        {"Verwerfen", "Abbrechen"}, true, false, "Drucker", {"Drucker"});
    row("period, new, Sichern, delete cancelled", "period", "new", {"Sichern", "Abbrechen"}, true,
        false, "Drucker", {"Drucker", "Toner"});
    row("period, new without a sum, Sichern refused", "period", "new no sum", {"Sichern"}, false,
        false, "Drucker", {"Drucker"});
}

// "Jahr löschen …" and "Abrechnung löschen …" of what holds the open entry end the window first,
// asking about its changes as a quit does; "Abbrechen" or a refused store deletes nothing.
void TestOpenEntry::deletingWhatHoldsTheEntry()
{
    QFETCH(QString, deleted);
    QFETCH(QString, entry);
    QFETCH(QStringList, answers);
    QFETCH(bool, windowEnds);
    QFETCH(bool, goneFromTheBooks);
    QFETCH(QString, printerTitle);
    QFETCH(QStringList, archived);
    start();
    makeBooks();
    const ThelistPtr january = period(0);
    const ItemPtr printer = january->items()->first();
    if (entry == "edited")
        editPrinter(QStringLiteral("Laserdrucker"), QStringLiteral("600"));
    else if (entry == "new")
        typeNew(QStringLiteral("Toner"), QStringLiteral("50"));
    else if (entry == "new no sum")
        typeNew(QStringLiteral("Toner"), QString());
    else
        action(QStringLiteral("addItem"))->trigger();
    const ItemPtr open = m_entries->session().entry();
    for (const QString &answer : std::as_const(answers))
        m_alerts->answer(answer);

    action(deleted == "year" ? QStringLiteral("deleteYear") : QStringLiteral("deleteList"))
        ->trigger();

    QCOMPARE(m_alerts->count(), answers.size() + (entry == "new no sum" ? 1 : 0));
    QVERIFY(m_alerts->failures().isEmpty());
    if (entry == "new no sum")
        QCOMPARE(m_alerts->last().text, EntryMessages::missingSum);
    if (answers.first() != "Löschen")
        QCOMPARE(m_alerts->shown().first().buttons,
                 (QStringList{QStringLiteral("Sichern"), QStringLiteral("Verwerfen"),
                              QStringLiteral("Abbrechen")}));
    QCOMPARE(window()->isVisible(), !windowEnds);
    QCOMPARE(m_entries->session().isOpen(), !windowEnds);
    const bool yearGone = deleted == "year" && goneFromTheBooks;
    QCOMPARE(m_delegate->currentClient()->theYears()->isEmpty(), yearGone);
    if (!yearGone)
        QCOMPARE(period(0) == january, !goneFromTheBooks);
    QCOMPARE(printer->text(ItemKey::title), printerTitle);
    if (!windowEnds) {
        // Nothing deleted, the window on its entry as it was.
        QCOMPARE(m_entries->session().entry(), open);
        QCOMPARE(m_delegate->itemsController()->selectedObject(), RecordPtr(open));
        QVERIFY(january->items()->contains(open));
        QTest::keyClick(window(), Qt::Key_Escape);
    } else if (!goneFromTheBooks) {
        // A new entry ended without storing is gone; a stored one stays.
        QCOMPARE(january->items()->contains(open), entry != "untouched new");
    }
    QVERIFY(!window()->isVisible());

    saveByMenu();
    int periods = -1;
    QCOMPARE(titles(archivedJanuary(&periods)), archived);
    if (goneFromTheBooks)
        QCOMPARE(periods, deleted == "year" ? -1 : 1);
}

void TestOpenEntry::listsKeepTheirSelection_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("click");
    for (const char *list : {"Jahre", "Abrechnungen"})
        for (const char *click : {"empty space", "Ctrl on the row", "right button on empty space"})
            QTest::addRow("%s, %s", list, click) << QString::fromLatin1(list)
                                                 << QString::fromLatin1(click);
}

// A click into the empty part of the years or periods list keeps what is selected: the entries
// stay and "Neuer Posten" makes an entry in the period. A click on a row still selects it.
void TestOpenEntry::listsKeepTheirSelection()
{
    QFETCH(QString, list);
    QFETCH(QString, click);
    start();
    makeBooks();
    QListView *view = list == "Jahre" ? m_window->yearsView() : m_window->periodsView();
    QVERIFY(view->isVisible());
    QItemSelectionModel *selection = view->selectionModel();
    const QModelIndex selected = selection->selectedIndexes().value(0);
    QVERIFY(selected.isValid());
    const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
    const QPoint empty(last.center().x(), last.bottom() + 20);
    QVERIFY(empty.y() < view->viewport()->height());
    QVERIFY(!view->indexAt(empty).isValid());

    if (click == "empty space") {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    } else if (click == "Ctrl on the row") {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(selected).center());
    } else {
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, empty);
    }
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{selected});
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(period(0)));
    QCOMPARE(m_delegate->itemsController()->count(), 1);

    action(QStringLiteral("addItem"))->trigger();
    QCOMPARE(m_alerts->count(), 0);
    QVERIFY(window()->isVisible());
    QCOMPARE(period(0)->items()->size(), 2);
    QTest::keyClick(window(), Qt::Key_Escape);
    QCOMPARE(period(0)->items()->size(), 1);

    // A click on another row still selects it.
    if (list == "Abrechnungen") {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 0)).center());
        QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(period(1)));
    }
}

QTEST_MAIN(TestOpenEntry)
#include "tst_openentry.moc"
