// The screenshot driver of scripts/shots: starts the program's windows as main() does, on a
// book with a few entries, opens the windows named on the command line one after the other and
// saves the whole screen (window frames of the window manager included) as <dir>/<name>.png.
// Names: main, main-dock, entry-new, entry-cent, entry-edit, welcome, assistant, first-steps,
// help, about, feedback, newsletter, period-files, year-files, attachment-info, search,
// search-filter, inventory, overview, file-dialog, print-dialog, entry-after-cent, toolbar-custom,
// cashbook (the cash book, its
// deposit and take-over sheets, a refused deletion and the inventory's take-over sheet).
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "entries/addcontroller.h"
#include "entries/entrywindow.h"
#include "entries/vatcalculation.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventorycontroller.h"
#include "ledgers/kassenbuchcontroller.h"
#include "model/cashbook.h"
#include "model/client.h"
#include "model/file.h"
#include "model/inventoryitem.h"
#include "model/recordkeys.h"
#include "platform/dialogpanels.h"
#include "platform/localization.h"
#include "platform/messageboxalerts.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Waits without stopping the program: events are handled in slices of up to 20 ms until the time
// is over. Timers fire in here as well, which shootDialog() relies on.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Gives the windows 0.7 s to be painted, then saves the whole screen. The result tells whether the
// file was written; callers add its negation to their failure count, so a picture not saved counts
// as one.
bool shoot(const QString &dir, const QString &name)
{
    settle(700);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool saved = screen.save(path);
    std::printf("%s: %s\n", qPrintable(name), saved ? qPrintable(path) : "not saved");
    return saved;
}

// Makes an entry in January 2026, so day has to lie between 1 and 31. The texts are read as UTF-8
// because the titles contain umlauts. The sum is given without a sign for both kinds.
ItemPtr entry(const char *title, const char *receipt, int day, int kind, float sum, bool vat)
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(QString::fromUtf8(title)));
    item->setValue(ItemKey::misc1, Value::text(QString::fromUtf8(receipt)));
    item->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, day), QTime(12, 0))));
    item->setValue(ItemKey::kind, Value::fromInt(kind));
    item->setValue(ItemKey::taxBool, Value::fromBool(vat));
    // With tax the tag is 1 and without it 0, so it has to follow the same flag as taxBool.
    item->setValue(ItemKey::taxTag, Value::fromInt(vat ? 1 : 0));
    item->setValue(ItemKey::amount, Value::fromFloat(sum));
    item->setValue(ItemKey::group, Value::text(QStringLiteral("Allgemein")));
    // Comes last, since the calculation is handed the item and finds in it the kind and the tax
    // fields set above.
    VatCalculation::calculate(*item, sum, VatRates{19.0f, 7.0f, std::nullopt});
    return item;
}

// A picture stored in the documents folder, as an attachment is kept there.
QString storedAttachment(const QString &name)
{
    // The folder is read from the settings at each call, so this may run only once the document
    // path is set; main() calls it after the start has finished. mkpath() also succeeds when the
    // folder is already there.
    const QString folder = Settings::shared().stringForKey(StoragePaths::docPathKey);
    QDir().mkpath(folder);
    // Twice the millimetres of an A4 page, 210 by 297, so the picture has the shape of a sheet of
    // paper.
    QImage page(420, 594, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the page is filled before anything is drawn on it.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawText(QRect(30, 30, 360, 40), Qt::AlignLeft, QStringLiteral("Rechnung RE-2026-001"));
    painter.drawRect(30, 90, 360, 200);
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = QDir(folder).filePath(name);
    // The file format follows from the suffix, so name has to end in one that Qt can write, such
    // as .png. A file of that name left by an earlier run is replaced.
    page.save(path);
    return path;
}

// Ties a title to a path without looking at the file itself. The callers pass the result of
// storedAttachment(), so the picture is written before the record points to it.
FilePtr fileRecord(const QString &title, const QString &path)
{
    auto file = std::make_shared<File>();
    file->setValue(FileKey::fileTitle, Value::text(title));
    file->setValue(FileKey::filePath, Value::text(path));
    return file;
}

// Finds a button by its exact text, including an ellipsis or a mnemonic's ampersand, and returns
// the first match or null. Hidden windows and hidden buttons are passed over, because a sheet that
// was closed may still exist with the same button in it.
QPushButton *shownButton(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QPushButton *button : top->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == text)
                return button;
    }
    return nullptr;
}

// Shoots the dialog the button `press` of the sheet `open` brings up (a file or print dialog
// runs its own loop, so the steps wait on timers), then cancels the dialog and the sheet.
bool shootDialog(const QString &dir, const QString &name, const std::function<void()> &open,
                 const QString &press)
{
    // Both flags are written by the timers below through references, so this function must not
    // return before they have run; the wait after open() sees to that.
    bool saved = false;
    bool shown = false;
    QTimer::singleShot(1200, [&] {
        QPushButton *button = shownButton(press);
        if (!button)
            return;
        QWidget *sheet = button->window();
        // Started before the click, which does not return while the dialog runs its own loop. The
        // sheet is captured by value because it is a local of the outer lambda, which is gone by
        // then if the click did return at once.
        QTimer::singleShot(1500, [&, sheet] {
            QWidget *dialog = QApplication::activeModalWidget();
            // The sheet may itself be modal and is then what Qt reports when no dialog came up, so
            // it must not be taken for the dialog.
            shown = dialog && dialog != sheet;
            // Taken even without a dialog: the picture then shows what stood on the screen
            // instead.
            saved = shoot(dir, name);
            if (shown)
                dialog->close();
            // Closes the sheet after the dialog's loop has had time to end. The timer is bound to
            // the sheet and dropped if that is destroyed first, and it uses none of the locals, so
            // it may fire after this function has returned.
            QTimer::singleShot(300, sheet, &QWidget::close);
        });
        button->click();
    });
    open();
    // Long enough when open() returns at once: 1200 ms to the click, 1500 ms to the dialog and 700
    // ms inside shoot() make 3400 ms. Raising one of those times means raising this one too.
    settle(3500);
    if (!shown)
        std::fprintf(stderr, "%s: no dialog came up\n", qPrintable(name));
    return saved && shown;
}

// Looks an action up by its object name, not by its title. A missing one is reported and comes
// back as null, so main() can test for it and go on with the next window.
QAction *named(QWidget &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!action)
        std::fprintf(stderr, "no action %s\n", name);
    return action;
}

// Searches the entries the controller has arranged at the moment, not the whole client, and
// returns the first with exactly this title, or null. The titles asked for must match those main()
// puts into the period.
ItemPtr entryTitled(KolvarAppDelegate &delegate, const QString &title)
{
    for (const RecordPtr &record : delegate.itemsController()->arrangedObjects())
        if (record->text(ItemKey::title) == title)
            return std::dynamic_pointer_cast<Item>(record);
    return nullptr;
}

// The cash book of 2026 with a carry-over, a deposit and a take-over; its deposit sheet (the day
// typed over), its take-over sheet, the refused deletion of the deposit the rent was paid from;
// then the inventory's take-over sheet. Returns the number of pictures not taken.
int shootCashBook(const QString &dir, MainWindow &window, KolvarAppDelegate &delegate)
{
    int failures = 0;
    ControllerTree &tree = delegate.controllers();
    auto *cash = window.findChild<KassenbuchController *>();
    auto *inventory = window.findChild<InventoryController *>();
    QAction *open = named(window, "kassenBuchButton");
    // Five is the number of pictures this function takes, so all of them count as failed when it
    // cannot begin.
    if (!cash || !inventory || !open)
        return 5;
    open->trigger();
    const CashbookPtr book = CashBookLedger::addCashBook(*tree.cashBooks(), *tree.cashBookItems(),
                                                         QStringLiteral("2026"), 300.0f,
                                                         QStringLiteral("Übertrag aus 2025"));
    // The record is kept, as the deletion further down has to select this very deposit.
    const CashBookItemPtr deposit = CashBookLedger::addDeposit(
        *tree.cashBookItems(), *book, QStringLiteral("Bareinzahlung von der Bank"), 500,
        QDate(2026, 1, 5));
    // The amounts are chosen for the refusal: 300 carried over and 500 paid in leave 150 after the
    // rent of 650. Without the deposit the book would stand at 300 - 650 = -350.
    if (const ItemPtr rent = entryTitled(delegate, QStringLiteral("Miete Büro Januar")))
        CashBookLedger::takeOver(*tree.cashBookItems(), *book, *rent,
                                 QStringLiteral("Miete Büro Januar"), QStringLiteral("M-01"),
                                 QStringLiteral("Miete"));
    failures += !shoot(dir, QStringLiteral("cashbook"));

    cash->openBareinzahlung();
    if (auto *day = cash->depositSheet()->findChild<QLineEdit *>(QStringLiteral("depositDate"))) {
        // The field already holds a day; with all of it selected, the first key typed replaces it
        // instead of being added to it.
        day->selectAll();
        QTest::keyClicks(day, QStringLiteral("12.01.2026"));
    }
    // Typed in German notation, with a comma before the cents, as the locale set in main() has it.
    // If the field is not found, the sheet is still pictured without the sum.
    if (auto *sum = cash->depositSheet()->findChild<QLineEdit *>(QStringLiteral("depositSum")))
        QTest::keyClicks(sum, QStringLiteral("250,00"));
    failures += !shoot(dir, QStringLiteral("cashbook-bareinzahlung"));
    cash->cancelBareinzahlung();

    if (const ItemPtr paper = entryTitled(delegate, QStringLiteral("Büromaterial")))
        delegate.itemsController()->setSelectedObjects({paper});
    cash->openAddCashBookItem();
    failures += !shoot(dir, QStringLiteral("cashbook-uebernehmen"));
    cash->cancelItemSheet();

    // "Eintrag löschen" on the deposit, "Löschen" in the question; the refusal is shot.
    tree.cashBookItems()->setSelectedObjects({deposit});
    MessageBoxAlerts boxes;
    // setCurrent() hands back the alerts used until now. They are kept so that they can be put
    // back before boxes goes out of scope.
    Alerts *quiet = Alerts::setCurrent(&boxes);
    bool refused = false;
    // Started before the deletion, which blocks first in the question and then in the refusal.
    // This timer fires in the question's loop.
    QTimer::singleShot(1200, [&] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a question the list is empty and nothing is clicked.
        for (QAbstractButton *button : question ? question->buttons() : QList<QAbstractButton *>())
            if (button->text() == QStringLiteral("Löschen"))
                button->click();
        // The question's loop ends only after this callback has returned, so the second timer is
        // already running when the refusal comes up and fires in the loop of that box.
        QTimer::singleShot(1200, [&] {
            refused = shoot(dir, QStringLiteral("cashbook-loeschen"));
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
    });
    cash->deleteCashBookItem();
    settle(300);
    Alerts::setCurrent(quiet);
    // refused stays false unless the second timer ran and its picture was saved, so a message that
    // did not come up is counted here as well.
    failures += !refused;
    cash->window()->close();

    named(window, "inventoryButton")->trigger();
    inventory->openItemAddWindow();
    failures += !shoot(dir, QStringLiteral("cashbook-inventar"));
    inventory->cancelItemAddWindow();
    inventory->window()->close();
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Localization::installTranslator();
    const QStringList args = QCoreApplication::arguments().mid(1);
    // The program's name is already cut off, so a folder and at least one window must be left.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kolvar_shots <folder> <window>...\n");
        return 2;
    }
    const QString dir = args.first();
    QDir().mkpath(dir);

    ScriptedAlerts alerts;
    // The program's own file and print dialogs, as main() has them.
    DialogPanels panels;
    // Installed before the delegate and the windows are made, so that the file and print scenes
    // bring up dialogs that can be pictured.
    Panels::setCurrent(&panels);
    Settings &settings = Settings::shared();
    // Set before the delegate is made, so that the start already sees them. The keys are plain
    // strings: another spelling would set a different key.
    settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), true);
    settings.setBool(QStringLiteral("prefsAlwaysShowFirstStpesMenu"), true);
    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    AddController *entries = installProgram(window, delegate, settings);
    alerts.answer(0); // the disclaimer of the first start
    if (!delegate.awakeFromNib(&window))
        return 1;
    // Runs the event loop while it waits and gives up after 10 seconds, so a start that does not
    // finish ends the run with 1 before a window is pictured.
    if (!QTest::qWaitFor([&] { return settings.boolForKey(Migration::doneKey); }, 10000))
        return 1;
    // The same rates as entry() hands to the calculation, so that entries typed in the scenes
    // agree with the prepared ones.
    settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
    settings.setBool(QStringLiteral("firstStepsDone"), true);
    // The web items and the newsletter need an address to be shown as users with one see them.
    settings.setString(QStringLiteral("webBaseURL"), QStringLiteral("https://example.org"));

    // The start may have left a client already; a second one is not wanted, since the book goes
    // into the current client.
    if (!delegate.currentClient())
        delegate.createClient();
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    // Kept in a variable because the attachment-info scene selects this very record.
    const ItemPtr withFile = entry("Honorar Webseite Müller GmbH", "RE-2026-001", 15, 2, 1190.0f, true);
    withFile->setValue(ItemKey::filePath,
                       Value::text(storedAttachment(QStringLiteral("RE-2026-001 Honorar Webseite.png"))));
    period->setFiles(makeList<File>({fileRecord(
        QStringLiteral("Kontoauszug Januar"),
        storedAttachment(QStringLiteral("Januar - Kontoauszug Januar.png")))}));
    // Other scenes depend on these titles: shootCashBook() looks up the rent and the office
    // supplies by them, and the search filter types "Miete". The rent is the entry without tax.
    period->setItems(makeList<Item>({
        withFile,
        entry("Büromaterial", "B-17", 3, 1, 23.8f, true),
        entry("Miete Büro Januar", "M-01", 9, 1, 650.0f, false),
        entry("Beratung", "RE-2026-002", 28, 2, 123456.78f, true),
    }));
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({period}));
    year->setFiles(makeList<File>({fileRecord(
        QStringLiteral("Steuerbescheid 2025 vom Finanzamt"),
        storedAttachment(QStringLiteral("2026 - Steuerbescheid 2025 vom Finanzamt.png")))}));
    // Handed over when the year is complete. This sets the client's whole list of years and does
    // not add to it.
    delegate.currentClient()->setTheYears(makeList<Year>({year}));
    auto printer = std::make_shared<InventoryItem>();
    printer->setValue(InventoryItemKey::title, Value::text(QStringLiteral("Laserdrucker Büro")));
    printer->setValue(InventoryItemKey::category, Value::text(QStringLiteral("Büroausstattung")));
    printer->setValue(InventoryItemKey::date,
                      Value::date(QDateTime(QDate(2023, 5, 4), QTime(12, 0))));
    // Gross and net fit together at 19 percent: 400 * 1.19 = 476.
    printer->setValue(InventoryItemKey::brutto, Value::fromFloat(476.0f));
    printer->setValue(InventoryItemKey::netto, Value::fromFloat(400.0f));
    printer->setValue(InventoryItemKey::comment, Value::text(QStringLiteral("Seriennummer X-1234")));
    delegate.currentClient()->setInventorys(makeList<InventoryItem>({printer}));
    // Windows opened during the start would otherwise stand in the first pictures.
    for (QWidget *top : QApplication::topLevelWidgets())
        // Only what is shown: a parentless widget hidden before it is shown stays hidden once a
        // layout takes it (the title filter's field).
        if (top != &window && top->isVisible())
            top->hide();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves a margin on small screens: 1024 by 768 of free space gives a window of 984 by 708,
    // while a large screen gives 1280 by 800.
    window.resize(std::min(1280, screen.width() - 40), std::min(800, screen.height() - 60));
    window.move(screen.topLeft() + QPoint(10, 10));
    window.show();
    window.raise();
    // The scenes type into the active window and tell other windows from this one by
    // activeWindow(), so it is brought to the front first.
    window.activateWindow();
    int failures = 0;
    // Every scene opens its window, takes the picture and puts things back, so that the names can
    // come in any order. The failures add up to the exit code.
    for (const QString &name : args.mid(1)) {
        if (name == QLatin1String("main")) {
            failures += !shoot(dir, name);
        } else if (name == QLatin1String("entry-new")) {
            entries->action(QStringLiteral("addItem"))->trigger();
            EntryWindow *w = entries->entryWindow();
            // Sent as key presses instead of setText(), so that the field's handlers for typing
            // run as they do for a user.
            QTest::keyClicks(w->titleField(), QStringLiteral("Fahrtkosten"));
            QTest::mouseClick(w->expenseButton(), Qt::LeftButton);
            QTest::keyClicks(w->sumField(), QStringLiteral("42,50"));
            failures += !shoot(dir, name);
            w->close();
        } else if (name == QLatin1String("entry-cent")) {
            // A sum the float format stores a cent off: the line under the sum names it.
            entries->action(QStringLiteral("addItem"))->trigger();
            EntryWindow *w = entries->entryWindow();
            QTest::keyClicks(w->titleField(), QStringLiteral("Beratung Jahrespauschale"));
            QTest::mouseClick(w->incomeButton(), Qt::LeftButton);
            // At this size neighbouring float values lie 1/64 apart, so 150000.01 is stored as
            // 150000.015625, which rounds to 150000.02.
            QTest::keyClicks(w->sumField(), QStringLiteral("150.000,01"));
            failures += !shoot(dir, name);
            w->close();
        } else if (name == QLatin1String("entry-after-cent")) {
            // The next entry after the line under the sum was shown: no band is left of it.
            entries->action(QStringLiteral("addItem"))->trigger();
            EntryWindow *w = entries->entryWindow();
            QTest::keyClicks(w->titleField(), QStringLiteral("Beratung Jahrespauschale"));
            QTest::mouseClick(w->incomeButton(), Qt::LeftButton);
            QTest::keyClicks(w->sumField(), QStringLiteral("150.000,01"));
            // Lets the line under the sum appear before the entry is stored; the scene is about
            // what is left of it afterwards.
            settle(300);
            QTest::mouseClick(w->storeButton(), Qt::LeftButton);
            entries->action(QStringLiteral("addItem"))->trigger();
            failures += !shoot(dir, name);
            entries->entryWindow()->close();
        } else if (name == QLatin1String("toolbar-custom")) {
            // "Symbolleiste anpassen …" confirmed unchanged: the titles stay beside the icons.
            QTimer::singleShot(800, [] {
                // Runs inside the dialog's own loop, as the trigger below does not return before
                // the dialog is closed. accept() stands for its OK button.
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->accept();
            });
            if (QAction *customize = named(window, "customizeToolbar"))
                customize->trigger();
            failures += !shoot(dir, name);
        } else if (name == QLatin1String("entry-edit")) {
            delegate.itemsController()->setSelectionIndex(0);
            entries->action(QStringLiteral("editItem"))->trigger();
            failures += !shoot(dir, name);
            entries->entryWindow()->close();
        } else if (name == QLatin1String("main-dock")) {
            window.findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
            failures += !shoot(dir, name);
            // The action is a switch, so triggering it again takes the panel away for the next
            // scene.
            window.findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
        } else if (name == QLatin1String("welcome") || name == QLatin1String("assistant")) {
            GUIController *gui = window.guiController();
            gui->showWelcome();
            // The assistant is a page of the welcome sheet, so both scenes share the opening and
            // the closing.
            if (name == QLatin1String("assistant"))
                gui->welcomeSheet()->selectAssi();
            failures += !shoot(dir, name);
            gui->welcomeSheet()->closeWelcomeSheet();
        } else if (name == QLatin1String("first-steps")) {
            window.guiController()->showFirstPanel();
            failures += !shoot(dir, name);
            window.guiController()->closeSheet();
        } else if (name == QLatin1String("help")) {
            window.guiController()->toggleHelp();
            failures += !shoot(dir, name);
            window.guiController()->helpWindow()->close();
        } else if (name == QLatin1String("handbuch")) {
            // "Hilfe → Handbuch": the manual with its zoom slider.
            window.guiController()->showIBookWindow();
            failures += !shoot(dir, name);
            // The manual's window is found by its title, so a changed title would leave it open
            // over the following pictures.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == QLatin1String("Kolvar Handbuch"))
                    top->close();
        } else if (name == QLatin1String("about")) {
            window.guiController()->showAbout();
            failures += !shoot(dir, name);
            window.guiController()->aboutWindow()->close();
        } else if (name == QLatin1String("feedback")) {
            window.guiController()->showFeedback();
            failures += !shoot(dir, name);
            window.guiController()->feedbackController()->close();
        } else if (name == QLatin1String("newsletter")) {
            window.guiController()->openNewsletter();
            failures += !shoot(dir, name);
            window.guiController()->newsletterWindow()->close();
        } else if (name == QLatin1String("period-files")) {
            window.findChild<QAction *>(QStringLiteral("periodFilesButton"))->trigger();
            failures += !shoot(dir, name);
            window.findChild<QWidget *>(QStringLiteral("periodFilesWindow"))->close();
        } else if (name == QLatin1String("year-files")) {
            window.findChild<QAction *>(QStringLiteral("yearFilesButton"))->trigger();
            failures += !shoot(dir, name);
            window.findChild<QWidget *>(QStringLiteral("yearFilesWindow"))->close();
        } else if (name == QLatin1String("attachment-info")) {
            delegate.itemsController()->setSelectedObjects({withFile});
            // Gives the selection time to reach the actions, as trigger() has no effect on one
            // that is still disabled.
            settle(300);
            if (QAction *info = named(window, "infoButton"))
                info->trigger();
            failures += !shoot(dir, name);
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            // Takes the dock away again, so that later pictures show the window without it.
            window.findChild<QWidget *>(QStringLiteral("attachmentDock"))->hide();
        } else if (name == QLatin1String("search")) {
            if (QAction *search = named(window, "searchButton"))
                search->trigger();
            failures += !shoot(dir, name);
            // The search window may be modal or not, so both cases are tried. The main window is
            // left out by name, since it is the active one if no search window came up.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            else if (QWidget *active = QApplication::activeWindow(); active && active != &window)
                active->close();
        } else if (name == QLatin1String("search-filter")) {
            QTest::mouseClick(window.guiController()->searchButton(), Qt::LeftButton);
            QTest::keyClicks(window.guiController()->searchField(), QStringLiteral("Miete"));
            failures += !shoot(dir, name);
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            // Text left in the field would go on filtering the list, and later scenes look up and
            // select entries in it.
            window.guiController()->searchField()->clear();
        } else if (name == QLatin1String("inventory") || name == QLatin1String("overview")) {
            const bool inventory = name == QLatin1String("inventory");
            QAction *open = named(window, inventory ? "inventoryButton" : "uebersichtBuchButton");
            // A missing action has already been reported by named(); the picture is taken all the
            // same and shows the main window.
            if (open)
                open->trigger();
            failures += !shoot(dir, name);
            if (QWidget *active = QApplication::activeWindow(); active && active != &window)
                active->close();
        } else if (name == QLatin1String("cashbook")) {
            // Adds between 0 and 5, one for each picture of the cash book that was not taken.
            failures += shootCashBook(dir, window, delegate);
        } else if (name == QLatin1String("file-dialog")) {
            QAction *import = named(window, "openCSVImport");
            // The test for null comes first, so shootDialog() is not called without an action, and
            // the scene counts as one failure either way.
            failures += !import || !shootDialog(dir, name, [import] { import->trigger(); },
                                                QStringLiteral("Datei auswählen …"));
        } else if (name == QLatin1String("print-dialog")) {
            QAction *print = named(window, "printButton");
            failures += !print || !shootDialog(dir, name, [print] { print->trigger(); },
                                               QStringLiteral("Abrechnung drucken …"));
        } else {
            // A mistyped name is reported and counted, and the names after it are still worked
            // through.
            std::fprintf(stderr, "unknown window: %s\n", qPrintable(name));
            ++failures;
        }
    }
    // Nothing of this book is kept.
    return failures;
}
