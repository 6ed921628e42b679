#include "app/januarybook.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "controls/matrackingviewsidebar.h"
#include "controls/rmblurredview.h"
#include "controls/trackingareasource.h"
#include "entries/addcontroller.h"
#include "entries/entrypanes.h"
#include "app/entrysettings.h"
#include "entries/entrytesthelpers.h"
#include "entries/entrywindow.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"
#include "shell/programfixture.h"
#include "shell/shellinstall.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <bit>
#include <csignal>
#include <unistd.h>

// The entry road through the whole program: the main window with its entries table, the entry
// window, quitting, stop signals and the next start reading what was saved.
class TestEntryRoad : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void twoIncomesListed();
    void unreadableDateRefused_data();
    void unreadableDateRefused();
    void leavingAtTheEnd_data();
    void leavingAtTheEnd();
    void overlayWhileAnEntryIsOpen_data();
    void overlayWhileAnEntryIsOpen();
    void sideViewBrightensUnderThePointer();

private:
    void start();
    // Year 2026 with the period "Januar", selected.
    void makeJanuary();
    ThelistPtr january() const;
    EntryWindow *window() const { return m_entries->entryWindow(); }
    int column(const QString &key) const;
    QString archivePath() const
    {
        return QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName);
    }

};

void TestEntryRoad::init()
{
    resetHome(QStringLiteral("road.conf"));
}

void TestEntryRoad::cleanup()
{
    stopProgram();
}

void TestEntryRoad::start()
{
    startProgram(installShellAlone);
    m_window->show();
    m_alerts->clear();
}

void TestEntryRoad::makeJanuary()
{
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    const ThelistPtr period = makeJanuary2026(*m_delegate->currentClient());
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(period));
}

ThelistPtr TestEntryRoad::january() const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    return client->theYears()->first()->thelists()->first();
}

int TestEntryRoad::column(const QString &key) const
{
    const QList<ListController::Column> columns = m_delegate->itemsController()->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).key == key)
            return c;
    return -1;
}

// Two incomes in a row by "Einnahme", with receipt and date: the list shows them as typed, the
// amount right-aligned; the title stored is suggested for the next entry; a filter set before
// "Neuer Posten" goes.
void TestEntryRoad::twoIncomesListed()
{
    start();
    makeJanuary();
    Settings::shared().setBool(EntrySettings::setVatAutomatically, true);
    Settings::shared().setBool(EntrySettings::setTaxAutomatically, true);
    QAction *add = m_entries->action(QStringLiteral("addItem"));
    add->trigger();
    for (int n = 0; n < 2; ++n) {
        EntryWindow *w = window();
        QVERIFY(w->isVisible());
        // Wholly on the main window's screen, whatever its size.
        QVERIFY(m_window->screen()->availableGeometry().contains(w->frameGeometry()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        typeText(w->titleField(), QStringLiteral("Büromaterial"));
        // The second time the first title is offered; Esc closes the list, the title stays.
        if (QWidget *offered = w->titleCompleter()->popup(); offered->isVisible())
            QTest::keyClick(offered, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QTest::keyClicks(w->receiptField(), QStringLiteral("RE-2026-00%1").arg(n + 1));
        QTest::mouseClick(w->incomeButton(), Qt::LeftButton);
        QTest::keyClicks(w->sumField(), QStringLiteral("1.190,00"));
        // The date last: Enter takes it and stores the entry.
        w->dateField()->selectAll();
        QTest::keyClicks(w->dateField(), QStringLiteral("15.01.2026"));
        QTest::keyClick(w->dateField(), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        if (n == 0)
            add->trigger();
    }
    QCOMPARE(m_alerts->count(), 0);
    QVERIFY(!window()->isVisible());

    ListController *items = m_delegate->itemsController();
    QCOMPARE(items->count(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(items->index(row, column(ItemKey::date)).data().toString(),
                 QStringLiteral("15.01.2026"));
        QCOMPARE(items->index(row, column(ItemKey::misc1)).data().toString(),
                 QStringLiteral("RE-2026-00%1").arg(row + 1));
        const QModelIndex gross = items->index(row, column(ItemKey::finalAmountWith));
        QCOMPARE(gross.data().toString(), QStringLiteral("1.190,00"));
        QCOMPARE(Qt::Alignment(gross.data(Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(january()->items()->at(row)->integerValue(ItemKey::kind), 2);
    }
    // Nothing of the date or the amount is cut.
    QTableView *table = m_window->entriesView();
    const QFontMetrics metrics(table->font());
    for (const QString &key : {ItemKey::date, ItemKey::finalAmountWith}) {
        const int c = column(key);
        QVERIFY(table->columnWidth(c) >=
                metrics.horizontalAdvance(items->index(0, c).data().toString()) + 8);
    }

    // "Bü" offers the title stored in this run.
    add->trigger();
    typeText(window()->titleField(), QStringLiteral("Bü"));
    QCompleter *completer = window()->titleCompleter();
    QVERIFY(completer);
    QCOMPARE(completer->currentCompletion(), QStringLiteral("Büromaterial"));
    QVERIFY(window()->close());
    QCOMPARE(january()->items()->size(), 2);

    // Filtered, then "Neuer Posten": the filter goes and the new entry is listed and selected.
    GUIController *gui = m_window->guiController();
    gui->searchField()->setText(QStringLiteral("gibt es nicht"));
    QCOMPARE(items->count(), 0);
    QCOMPARE(gui->searchButton()->text(), QStringLiteral("Gefiltert"));
    add->trigger();
    QCOMPARE(gui->searchField()->text(), QString());
    QCOMPARE(gui->searchButton()->text(), QStringLiteral("Filtern"));
    QCOMPARE(items->count(), 3);
    QCOMPARE(items->selectedObject(), RecordPtr(m_entries->session().entry()));
    QVERIFY(window()->close());
}

void TestEntryRoad::unreadableDateRefused_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Enter in the date") << "Enter in the date";
    QTest::newRow("date left, Sichern") << "date left, Sichern";
    QTest::newRow("date left, Enter elsewhere") << "date left, Enter elsewhere";
}

// An amount typed before the kind is chosen cannot go into the grey sum field, and a click there
// says why; typed into the date it is no date: storing refuses it with a word, the text stays
// for mending, the entry keeps its date, and the mended date is the one stored.
void TestEntryRoad::unreadableDateRefused()
{
    QFETCH(QString, road);
    start();
    makeJanuary();
    m_entries->action(QStringLiteral("addItem"))->trigger();
    EntryWindow *w = window();
    QVERIFY(w->isVisible());
    const ItemPtr entry = m_entries->session().entry();
    const QDateTime dated = entry->value(ItemKey::date).toDateTime();
    QTest::keyClicks(w->titleField(), QStringLiteral("Miete"));

    QVERIFY(!w->sumField()->isEnabled());
    QTest::mouseClick(w->sumField(), Qt::LeftButton);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), EntryWindow::sumDisabledReason());
    QToolTip::hideText();

    w->dateField()->setFocus();
    w->dateField()->end(false);
    QTest::keyClicks(w->dateField(), QStringLiteral("59,50"));
    const QString typed = w->dateField()->text();
    QVERIFY(typed.endsWith(QStringLiteral("59,50")));
    if (road == "Enter in the date") {
        QTest::keyClick(w->dateField(), Qt::Key_Return);
    } else {
        w->titleField()->setFocus();
        QTRY_VERIFY(!w->dateField()->hasFocus());
        // Leaving beeps only; the text stays.
        QCOMPARE(m_alerts->count(), 0);
        QCOMPARE(w->dateField()->text(), typed);
        if (road == "date left, Sichern")
            QTest::mouseClick(w->storeButton(), Qt::LeftButton);
        else
            QTest::keyClick(w->titleField(), Qt::Key_Return);
    }
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, QStringLiteral("Fehler!"));
    QVERIFY2(m_alerts->last().text.contains(QStringLiteral("„%1“").arg(typed)),
             qPrintable(m_alerts->last().text));
    QVERIFY(w->isVisible());
    QCOMPARE(w->dateField()->text(), typed);
    QCOMPARE(entry->value(ItemKey::date).toDateTime(), dated);
    QCOMPARE(w->focusWidget(), w->dateField());

    // A second Enter says it again and stores nothing.
    QTest::keyClick(w->dateField(), Qt::Key_Return);
    QCOMPARE(m_alerts->count(), 2);
    QVERIFY(w->isVisible());

    // Mended, with the kind and the sum: Enter stores the entry with the date typed.
    w->dateField()->selectAll();
    QTest::keyClicks(w->dateField(), QStringLiteral("15.01.2026"));
    QTest::mouseClick(w->expenseButton(), Qt::LeftButton);
    QVERIFY(w->sumField()->isEnabled());
    QTest::keyClicks(w->sumField(), QStringLiteral("59,50"));
    QTest::keyClick(w->sumField(), Qt::Key_Return);
    QCOMPARE(m_alerts->count(), 2);
    QVERIFY(!w->isVisible());
    QCOMPARE(entry->value(ItemKey::date).toDateTime().toLocalTime().date(), QDate(2026, 1, 15));
    QCOMPARE(entry->floatValue(ItemKey::amount), 59.5f);
    QCOMPARE(entry->integerValue(ItemKey::kind), 1);
}

void TestEntryRoad::leavingAtTheEnd_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("road");
    for (bool isNew : {true, false}) {
        for (const char *road : {"main window closed", "SIGTERM"})
            QTest::addRow("%s, %s", isNew ? "new" : "edited", road) << isNew << QString::fromUtf8(road);
    }
}

// Quitting with "Verwerfen" and a stop signal end the open entry before the save: after the
// next start no new entry is there and the edited one holds what it held.
void TestEntryRoad::leavingAtTheEnd()
{
    QFETCH(bool, isNew);
    QFETCH(QString, road);

    start();
    makeJanuary();
    m_entries->action(QStringLiteral("addItem"))->trigger();
    QTest::keyClicks(window()->titleField(), QStringLiteral("Miete"));
    QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
    QTest::keyClicks(window()->sumField(), QStringLiteral("100"));
    // A day of the period: no question about the date.
    window()->dateField()->selectAll();
    QTest::keyClicks(window()->dateField(), QStringLiteral("15.01.2026"));
    QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
    QCOMPARE(m_alerts->count(), 0);
    const ItemPtr rent = january()->items()->first();
    const Properties stored = rent->properties();

    if (isNew) {
        m_entries->action(QStringLiteral("addItem"))->trigger();
        QTest::keyClicks(window()->titleField(), QStringLiteral("Halb"));
        QTest::mouseClick(window()->incomeButton(), Qt::LeftButton);
        QTest::keyClicks(window()->sumField(), QStringLiteral("250"));
    } else {
        m_delegate->itemsController()->setSelectedObjects({rent});
        m_entries->action(QStringLiteral("editItem"))->trigger();
        QTest::keyClicks(window()->titleField(), QStringLiteral(" neu"));
        window()->sumField()->selectAll();
        QTest::keyClicks(window()->sumField(), QStringLiteral("250"));
        QTest::mouseClick(window()->incomeButton(), Qt::LeftButton);
        QCOMPARE(rent->integerValue(ItemKey::kind), 2);
    }
    QVERIFY(window()->isVisible());

    if (road == "SIGTERM") {
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY(m_delegate->sessionEnding());
        // A signal asks nothing.
        QCOMPARE(m_alerts->count(), 0);
    } else {
        // The quit asks about the typed work; "Verwerfen" drops it.
        m_alerts->answer(QStringLiteral("Verwerfen"));
        QVERIFY(m_window->close());
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Achtung!"));
    }
    QVERIFY(!m_entries->session().isOpen());

    start();
    QVERIFY(january());
    QCOMPARE(january()->items()->size(), 1);
    const ItemPtr loaded = january()->items()->first();
    QCOMPARE(loaded->text(ItemKey::title), QStringLiteral("Miete"));
    QCOMPARE(loaded->integerValue(ItemKey::kind), 1);
    for (const QString &key : {ItemKey::amount, ItemKey::finalAmount, ItemKey::expenseWith,
                               ItemKey::incomeWith}) {
        QCOMPARE(std::bit_cast<quint32>(float(loaded->floatValue(key))),
                 std::bit_cast<quint32>(float(stored.floatValue(key))));
    }
}

void TestEntryRoad::overlayWhileAnEntryIsOpen_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("close button") << "close button";
    QTest::newRow("Abbrechen") << "Abbrechen";
    QTest::newRow("Sichern") << "Sichern";
}

// While "Neuer Posten" is open the main window lies under frosted glass and keeps its size;
// however the entry window goes, the glass goes with it, the window can be resized again and the
// entries have the focus.
void TestEntryRoad::overlayWhileAnEntryIsOpen()
{
    QFETCH(QString, road);
    Settings::shared().setBool(QStringLiteral("isResizeAllowed"), true);
    start();
    makeJanuary();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *overlay = m_window->findChild<RMBlurredView *>(QStringLiteral("blurredView"));
    QVERIFY(overlay);
    QVERIFY(!overlay->isVisible());
    const QSize size = m_window->size();

    m_entries->action(QStringLiteral("addItem"))->trigger();
    QVERIFY(window()->isVisible());
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->geometry().contains(m_window->centralWidget()->geometry()));
    QCOMPARE(m_window->minimumSize(), size);
    QCOMPARE(m_window->maximumSize(), size);
    m_window->resize(size + QSize(60, 40));
    QCOMPARE(m_window->size(), size);

    if (road == "close button") {
        window()->close();
    } else if (road == "Abbrechen") {
        QTest::mouseClick(window()->cancelButton(), Qt::LeftButton);
    } else {
        QTest::keyClicks(window()->titleField(), QStringLiteral("Miete"));
        QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
        QTest::keyClicks(window()->sumField(), QStringLiteral("100"));
        window()->dateField()->selectAll();
        QTest::keyClicks(window()->dateField(), QStringLiteral("15.01.2026"));
        QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
        QCOMPARE(m_alerts->count(), 0);
        QCOMPARE(january()->items()->size(), 1);
    }
    QTRY_VERIFY(!window()->isVisible());
    QVERIFY(!overlay->isVisible());
    QVERIFY(m_window->minimumSize() != m_window->maximumSize());
    m_window->resize(size + QSize(60, 40));
    QCOMPARE(m_window->size(), size + QSize(60, 40));
    QCOMPARE(m_window->focusWidget(), m_window->entriesView());
}

namespace {

// The pointer where the test puts it.
class PointerAt : public TrackingAreaSource
{
public:
    QPoint cursorPos() const override { return pos; }
    Qt::MouseButtons mouseButtons() const override { return Qt::NoButton; }
    QPoint pos{-1000, -1000};
};

} // namespace

// The entry window's side view is dim until the pointer moves over it, and dims again when it
// leaves; with "Erweiterte Ansicht zeigen" it stays at full strength.
void TestEntryRoad::sideViewBrightensUnderThePointer()
{
    PointerAt pointer;
    TrackingAreaSource::setCurrent(&pointer);
    struct Restore
    {
        ~Restore() { TrackingAreaSource::setCurrent(nullptr); }
    } restore;
    start();
    makeJanuary();
    m_entries->action(QStringLiteral("addItem"))->trigger();
    EntryPanes *panes = m_entries->entryPanes();
    QTest::mouseClick(panes->itemSplitViewAnimationButton(), Qt::LeftButton);
    MATrackingViewSidebar *side = panes->trackingView();
    // The pane slides open; the pointer is judged against where it ends.
    QTRY_COMPARE(panes->paneWidth(), 215);
    QTRY_VERIFY(side->isVisible());
    const QPoint over = side->mapToGlobal(side->rect().center());
    const QPoint away = side->mapToGlobal(QPoint(side->width() + 300, side->height() / 2));

    pointer.pos = away;
    QTRY_COMPARE(side->alphaValue(), 0.35);
    pointer.pos = over;
    QTRY_COMPARE(side->alphaValue(), 1.0);
    pointer.pos = away;
    QTRY_COMPARE(side->alphaValue(), 0.35);

    // Switched on in the preferences while the pointer is elsewhere.
    m_window->preferences()->showPrefs();
    auto *proView = m_window->preferences()->findChild<QCheckBox *>(
        MATrackingViewSidebar::alwaysShowProViewKey);
    QVERIFY(proView);
    QCOMPARE(proView->text(), QStringLiteral("Erweiterte Ansicht zeigen"));
    proView->click();
    QVERIFY(Settings::shared().boolForKey(MATrackingViewSidebar::alwaysShowProViewKey));
    QTRY_COMPARE(side->alphaValue(), 1.0);
    pointer.pos = over;
    QTest::qWait(300);
    pointer.pos = away;
    QTest::qWait(300);
    QCOMPARE(side->alphaValue(), 1.0);
}

QTEST_MAIN(TestEntryRoad)
#include "tst_entryroad.moc"
