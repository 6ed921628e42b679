/*
 * Drives the program through triggered actions, clicks, keystrokes and hand-made drop events, then
 * checks the records, drawers and row order that result. Qt Test calls init() before and cleanup()
 * after each data row, so what one row saves is not meant to reach the next. Each test calls
 * start() before it touches the window, the entries or the controllers, and the tests that need
 * something to edit call yearAndPeriod() after that. The quit test calls start() twice within one
 * row, so its second run reads what the first one saved.
 */
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "controls/matrackingviewsidebar.h"
#include "entries/addcontroller.h"
#include "entries/entriesfeature.h"
#include "entries/entrydrawers.h"
#include "entries/entrypanes.h"
#include "entries/entrywindow.h"
#include "entries/labelwindow.h"
#include "entries/rowdrag.h"
#include "model/account.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/clientpane.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/programfixture.h"
#include "shell/preferencepanel.h"
#include "shell/shellinstall.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The real main window, offscreen: the pages, panes and lists the entry windows reach.
class TestEntryPages : public QObject, protected ProgramFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pagesWriteTheirKeys_data();
    void pagesWriteTheirKeys();
    void quitLeavesNoNamelessYear();
    void preferenceSwitchesAct_data();
    void preferenceSwitchesAct();
    void clientRowsDragged_data();
    void clientRowsDragged();
    void assistantNamesAtOnce();

private:
    // Does not reset the home folder; init() does that. A second call within one test therefore
    // starts on the data the first run left.
    void start();
    // A labelled year 2026 with the period "Januar", through their windows.
    void yearAndPeriod();
    QList<ClientPtr> clients() const;

};

void TestEntryPages::init()
{
    resetHome(QStringLiteral("main.conf"));
}

void TestEntryPages::cleanup()
{
    stopProgram();
}

// The start as main() runs it, the disclaimer accepted; the shell with the entries.
void TestEntryPages::start()
{
    startProgram(installShellAndEntries);
    if (QWidget *welcome = m_window->guiController()->welcomeSheet())
        welcome->hide();
    // Later checks count alerts from zero, so whatever the start itself raised is dropped here.
    m_alerts->clear();
    m_window->show();
}

// The year comes first because the period is filed under it: the quit test finds "Januar" in the
// lists of 2026. A failing QVERIFY or QCOMPARE in here leaves just this helper; the calling test
// goes on, though Qt Test still records the failure.
void TestEntryPages::yearAndPeriod()
{
    m_entries->action(QStringLiteral("addYear"))->trigger();
    auto *year = qobject_cast<LabelWindow *>(m_entries->yearWindow());
    QTest::keyClicks(year->popUp(), QStringLiteral("2026"));
    QTest::keyClick(year->popUp(), Qt::Key_Return);
    QVERIFY(!year->isVisible());
    m_entries->action(QStringLiteral("addList"))->trigger();
    auto *period = qobject_cast<LabelWindow *>(m_entries->listWindow());
    QTest::keyClicks(period->popUp(), QStringLiteral("Januar"));
    QTest::keyClick(period->popUp(), Qt::Key_Return);
    QVERIFY(!period->isVisible());
    QCOMPARE(m_alerts->count(), 0);
}

QList<ClientPtr> TestEntryPages::clients() const
{
    QList<ClientPtr> result;
    // The cast is unchecked, so it relies on the client controller holding nothing but Client
    // records. The order is the arranged one, which is what the drag test compares.
    for (const RecordPtr &client : m_delegate->clientController()->arrangedObjects())
        result.append(std::static_pointer_cast<Client>(client));
    return result;
}

void TestEntryPages::pagesWriteTheirKeys_data()
{
    // The number picks the branch in the test: 47 goes through an entry, 12 through the year
    // window, and the remaining value, 14, through the period window.
    QTest::addColumn<int>("page");
    QTest::newRow("year note") << 12;
    QTest::newRow("period note") << 14;
    QTest::newRow("DATEV data") << 47;
}

void TestEntryPages::pagesWriteTheirKeys()
{
    QFETCH(int, page);
    start();
    yearAndPeriod();
    GUIController *gui = m_window->guiController();
    RecordPtr record;
    if (page == 47) {
        m_entries->action(QStringLiteral("addItem"))->trigger();
        // Taken before the popover opens, so the checks below read the record itself and not the
        // widgets.
        record = m_delegate->itemsController()->selectedObject();
        QTest::mouseClick(m_entries->entryPanes()->datevButton(), Qt::LeftButton);
    } else {
        const bool year = page == 12;
        m_entries->action(QString::fromLatin1(year ? "editYear" : "editList"))->trigger();
        auto *window = qobject_cast<LabelWindow *>(year ? m_entries->yearWindow()
                                                        : m_entries->listWindow());
        record = (year ? m_delegate->yearController() : m_delegate->listController())
                     ->selectedObject();
        // Both label windows have a note button; which record its popover edits follows from the
        // window it was clicked in.
        QTest::mouseClick(window->noteButton(), Qt::LeftButton);
    }
    QWidget *popover = gui->openPopover();
    QVERIFY(popover);
    if (page == 47) {
        QVERIFY(popover->findChild<QWidget *>(QStringLiteral("multiPopoverViewDatev")));
        auto *own = popover->findChild<QCheckBox *>(ItemKey::customDatevData);
        auto *contra = popover->findChild<QLineEdit *>(ItemKey::customDatevAccount);
        auto *key = popover->findChild<QLineEdit *>(ItemKey::customDatevKey);
        QVERIFY(own && contra && key);
        // Clicks 6 pixels from the left edge, on the box itself. The default point is the widget's
        // centre, which can lie beyond the label when the check box is stretched, and such a click
        // toggles nothing.
        QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(6, own->height() / 2));
        QTest::keyClicks(contra, QStringLiteral("1590"));
        QTest::keyClicks(key, QStringLiteral("40"));
        // DATEV takes digits only: letters are not typed in.
        QTest::keyClicks(contra, QStringLiteral("ab"));
        QTest::keyClicks(key, QStringLiteral("a"));
        // A truth value, as the DATEV export reads it.
        QCOMPARE(record->value(ItemKey::customDatevData).kind(), Value::Kind::Bool);
        QVERIFY(record->boolValue(ItemKey::customDatevData));
        // The field got "1590" and then "ab". Had the letters been let through, the record would
        // hold "1590ab" here; in the same way the key would be "40a".
        QCOMPARE(record->text(ItemKey::customDatevAccount), QStringLiteral("1590"));
        QCOMPARE(record->text(ItemKey::customDatevKey), QStringLiteral("40"));
        return;
    }
    // The container's name tells the two note pages apart; the text field inside is called
    // "comment" in both.
    QVERIFY(popover->findChild<QWidget *>(page == 12 ? QStringLiteral("multiPopoverCommentViewYear")
                                                      : QStringLiteral("multiPopoverCommentViewTab")));
    auto *note = popover->findChild<QPlainTextEdit *>(QStringLiteral("comment"));
    QVERIFY(note);
    QTest::keyClicks(note, QStringLiteral("Belege im Ordner 3"));
    // Neither Enter nor closing the popover comes before this check, so the record must follow the
    // typing directly.
    QCOMPARE(record->text(QStringLiteral("comment")), QStringLiteral("Belege im Ordner 3"));
}

void TestEntryPages::quitLeavesNoNamelessYear()
{
    start();
    yearAndPeriod();
    // A new year and a new period left open in their windows when the program quits.
    m_entries->action(QStringLiteral("addList"))->trigger();
    // Triggered with the period window still open and nothing typed in either, so the quit meets
    // records that have no name yet.
    m_entries->action(QStringLiteral("addYear"))->trigger();
    QVERIFY(m_entries->yearWindow()->isVisible());
    // close() returns true when the window accepts the close, so a quit that was held up fails
    // here and not at the archive check.
    QVERIFY(m_window->close());
    const QString archive =
        QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName);
    QVERIFY(QFile::exists(archive));
    start();
    const QList<YearPtr> years = m_delegate->controllers().currentYears();
    // Two years here would mean the unnamed one was saved. The size is also checked before
    // first(), which must not be called on an empty list.
    QCOMPARE(years.size(), 1);
    QCOMPARE(years.first()->text(YearKey::dateValue), QStringLiteral("2026"));
    QCOMPARE(years.first()->thelists()->size(), 1);
    QCOMPARE(years.first()->thelists()->first()->text(ThelistKey::title), QStringLiteral("Januar"));
}

void TestEntryPages::preferenceSwitchesAct_data()
{
    QTest::addColumn<QString>("label");
    // Names what is inspected after switching: a label window's help drawer for "year" and
    // "period", the entry's help drawer for "entry", its date drawer for "date", and the side
    // view's opacity for "alpha".
    QTest::addColumn<QString>("window");

    QTest::newRow("Posten") << "Posten" << "entry";
    QTest::newRow("Jahre") << "Jahre" << "year";
    QTest::newRow("Abrechnungen") << "Abrechnungen" << "period";
    QTest::newRow("Datumsschublade immer zeigen") << "Datumsschublade immer zeigen" << "date";
    QTest::newRow("Erweiterte Ansicht zeigen") << "Erweiterte Ansicht zeigen" << "alpha";
}

void TestEntryPages::preferenceSwitchesAct()
{
    QFETCH(QString, label);
    QFETCH(QString, window);
    start();
    yearAndPeriod();
    QXPreferencePanel *prefs = m_window->preferences();
    // "Umsatzsteuer" is what the switch sets; there is no tax of the program's own.
    QCheckBox *vat = nullptr;
    for (QCheckBox *box : prefs->findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Umsatzsteuer automatisch setzen"))
            vat = box;
    QVERIFY(vat);
    // On first, then off, so a switch without effect fails one of the passes. A box that starts
    // unchecked is clicked in both passes; one that starts checked is left alone in the first and
    // clicked in the second.
    for (bool on : {true, false}) {
        QCheckBox *box = nullptr;
        for (QCheckBox *candidate : prefs->findChildren<QCheckBox *>())
            if (candidate->text() == label)
                box = candidate;
        QVERIFY(box);
        if (box->isChecked() != on)
            box->click();
        QCOMPARE(box->isChecked(), on);
        bool shown = false;
        if (window == QLatin1String("year") || window == QLatin1String("period")) {
            const bool year = window == QLatin1String("year");
            m_entries->action(QString::fromLatin1(year ? "editYear" : "editList"))->trigger();
            auto *labels = qobject_cast<LabelWindow *>(year ? m_entries->yearWindow()
                                                            : m_entries->listWindow());
            shown = labels->helpDrawer()->isOpen();
            // Closed again so that the next pass opens the window afresh, with the switch already
            // in its other position.
            labels->reject();
        } else {
            m_entries->action(QStringLiteral("addItem"))->trigger();
            EntryPanes *panes = m_entries->entryPanes();
            if (window == QLatin1String("entry"))
                shown = panes->itemHelpDrawer()->isOpen();
            else if (window == QLatin1String("date"))
                shown = panes->dateDrawer()->isOpen();
            else
                shown = panes->trackingView()->alphaValue() == 1.0;
            // Cancelled for the same reason, which also keeps the trial entry from being stored.
            m_entries->cancelItemSheet();
        }
        QCOMPARE(shown, on);
    }
}

void TestEntryPages::clientRowsDragged_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("order");

    // "C" dropped on the first row.
    QTest::newRow("plain drag moves") << int(Qt::NoModifier) << QStringList{"C", "A", "B"};
    QTest::newRow("Ctrl copies") << int(Qt::ControlModifier) << QStringList{"C", "A", "B", "C"};
}

void TestEntryPages::clientRowsDragged()
{
    QFETCH(int, modifiers);
    QFETCH(QStringList, order);
    start();
    ListController *controller = m_delegate->clientController();
    // Removes whatever clients the start brought along. Index 0 is right each time because the
    // remaining rows move up.
    while (controller->count() > 0) {
        controller->setSelectionIndex(0);
        controller->remove();
    }
    for (const char *name : {"A", "B", "C"}) {
        auto client = std::make_shared<Client>();
        client->setValue(ClientKey::company, Value::text(QString::fromLatin1(name)));
        QVERIFY(controller->addObject(client));
    }
    QXPreferencePanel *prefs = m_window->preferences();
    prefs->selectBenutzer();
    prefs->show();
    QListView *view = m_window->clientPane()->clientsView();
    // The drop point comes from visualRect(), which needs the list shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    const auto companies = [this] {
        QStringList names;
        for (const ClientPtr &client : clients())
            names.append(client->text(ClientKey::company));
        return names;
    };
    // Plays a drag's entry and release over the middle of a row and returns whether the release
    // was accepted. The events go to the viewport because visualRect() gives viewport coordinates.
    const auto drop = [view](const QMimeData *data, int row, Qt::KeyboardModifiers held) {
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, held);
        enter.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, held);
        // Starts out unaccepted, so a true result means that the view took the drop.
        event.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    };
    // Row 2 of A, B, C is "C". The caller owns the mime data, and it has to outlive the drop.
    std::unique_ptr<QMimeData> dragged(controller->mimeData({controller->index(2, 0)}));
    QVERIFY(dragged);
    QVERIFY(drop(dragged.get(), 0, Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(companies(), order);
    QCOMPARE(controller->selectedObject()->text(ClientKey::company), QStringLiteral("C"));
    // Four names mark the Ctrl row. First and last are both called "C", so the pointers are
    // compared: the copy must be a client of its own, not the same one listed twice.
    if (order.size() == 4)
        QVERIFY(clients().first() != clients().last());

    // Rows of another list, and rows under the clients' own types that hold records of another
    // class, are refused on release.
    ListController accounts;
    // A separate controller with one Account supplies the foreign rows. Dragged as "client" they
    // carry the matching type name, so the name alone must not be enough for the drop to be
    // accepted.
    accounts.setObjectClass<Account>();
    accounts.setContent(makeList<Account>({std::make_shared<Account>()}));
    for (const char *type : {"account", "client"}) {
        RowDrag source(accounts, QString::fromLatin1(type));
        std::unique_ptr<QMimeData> data(source.mimeData({0}));
        QVERIFY(data);
        QVERIFY2(!drop(data.get(), 1, Qt::ControlModifier), type);
        // A refused drop must leave the list as it was, without a row half inserted.
        QCOMPARE(companies(), order);
    }
}

void TestEntryPages::assistantNamesAtOnce()
{
    start();
    WelcomeSheet *sheet = m_window->guiController()->welcomeSheet();
    sheet->showWelcome();
    sheet->selectAssi();
    // A category named in the assistant: its editor is open with the new title selected.
    sheet->findChild<QPushButton *>(QStringLiteral("addGroupSetup"))->click();
    QTableView *categories = sheet->categoriesView();
    // Item views parent their open editors to the viewport, so a line edit found there means that
    // editing has begun without a double click.
    auto *editor = categories->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), QStringLiteral("Neue Kategorie"));
    // The placeholder title is selected, so typing replaces it; unselected, it would remain as
    // part of the name.
    QTest::keyClicks(editor, QStringLiteral("Reisekosten"));
    QTest::keyClick(editor, Qt::Key_Return);
    ListController *groups = m_delegate->controllers().groups();
    // Polled, since Qt's standard item delegates commit an editor through a queued call after
    // Return. The new category is expected last in the list.
    QTRY_COMPARE(groups->arrangedObjects().last()->text(GroupKey::title),
                 QStringLiteral("Reisekosten"));
    // An account too, its number first.
    sheet->findChild<QPushButton *>(QStringLiteral("addAccountSetup"))->click();
    auto *accountEditor = sheet->accountsView()->viewport()->findChild<QLineEdit *>();
    QVERIFY(accountEditor);
    QCOMPARE(accountEditor->selectedText(), QStringLiteral("Nummer"));
    sheet->closeWelcomeSheet();
}

// Supplies main() with a QApplication, which the widgets need. The moc include has to follow
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEntryPages)
#include "tst_entrypages.moc"
