// Screenshots of the money windows for looking at them by hand (scripts/shots runs this under
// Xvfb with a window manager): the import submenu and preview sheets, the export sheet on DATEV
// with its notice, the cash book with its sheets and the depreciation list with its sheet.
#include "app/controllertree.h"
#include "app/kolvarappdelegate.h"
#include "entries/addcontroller.h"
#include "app/entrysettings.h"
#include "export/datevbatch.h"
#include "export/exportcontroller.h"
#include "export/exportsheet.h"
#include "export/periodexport.h"
#include "import/importfeature.h"
#include "import/importpreviewsheet.h"
#include "ledgers/allowancecontroller.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/kassenbuchcontroller.h"
#include "ledgers/ledgerpdfwindow.h"
#include "platform/localization.h"
#include "platform/longwork.h"
#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/client.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/messageboxalerts.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Folder the pictures go to, set once in main() before the first picture. It is a global because
// the timer lambdas below capture nothing and still have to reach it through shoot().
QString g_out;

// Runs the event loop for ten rounds of 60 ms, about 0.6 s, so that a window just opened is mapped
// and painted, then has ImageMagick's import tool capture the root window. execute() waits for the
// tool to end, so the screen stays as it is until the picture is written.
void shoot(const QString &name)
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(60);
    }
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       QDir(g_out).filePath(name + QStringLiteral(".png"))});
}

// The sign of gross goes into the final amounts, while the amount field takes the absolute value
// as text. For -59.5 that gives the text "59.5", a final amount of -59.5 and -59.5 / 1.19 = -50
// without tax. The rate is fixed at 19 here, so the divisor and taxPerecent have to change
// together.
ItemPtr entry(const QDate &day, int kind, const QString &title, double gross,
              const QString &account = QStringLiteral("8400"))
{
    auto item = std::make_shared<Item>();
    // 36000 seconds after the start of the day is 10:00, clear of midnight, where a shift of the
    // time zone could move the entry to the day before.
    item->setValue(ItemKey::date, Value::date(day.startOfDay().addSecs(36000)));
    item->setValue(ItemKey::kind, Value::fromInt(kind));
    item->setValue(ItemKey::title, Value::text(title));
    item->setValue(ItemKey::amount, Value::text(QString::number(std::abs(gross))));
    item->setValue(ItemKey::finalAmount, Value::fromFloat(float(gross)));
    item->setValue(ItemKey::finalAmountWith, Value::fromFloat(float(gross)));
    item->setValue(ItemKey::expenseWithout, Value::fromFloat(float(gross / 1.19)));
    item->setValue(ItemKey::accountNumber, Value::text(account));
    item->setValue(ItemKey::taxBool, Value::fromBool(true));
    item->setValue(ItemKey::taxTag, Value::fromInt(1));
    item->setValue(ItemKey::taxPerecent, Value::fromFloat(19));
    return item;
}

// Builds the book from the inside out: entries into the period, the period into the year, the year
// into the client. Each call makes new records, so the import scene and the later scenes share
// none. The order of the entries matters, as the scenes pick them by index: 0 the fee, 1 the
// laptop, 2 the paper. The laptop has an empty account number, which the DATEV notice needs.
ClientPtr client()
{
    auto made = std::make_shared<Client>();
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2025")));
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("März")));
    period->setItems(makeList<Item>(
        {entry(QDate(2025, 3, 3), 2, QStringLiteral("Honorar Webdesign Muster GmbH"), 1190),
         entry(QDate(2025, 3, 5), 1, QStringLiteral("Laptop für das Büro"), -1428, QString()),
         entry(QDate(2025, 3, 9), 1, QStringLiteral("Bürobedarf Papier und Toner"), -59.5,
               QStringLiteral("4930"))}));
    year->setThelists(makeList<Thelist>({period}));
    made->setTheYears(makeList<Year>({year}));
    auto account = std::make_shared<Account>();
    account->setValue(AccountKey::number, Value::text(QStringLiteral("4930")));
    account->setValue(AccountKey::title, Value::text(QStringLiteral("Bürobedarf")));
    made->setAccounts(makeList<Account>({account}));
    return made;
}

// Ends the modal dialog in front, or does nothing if there is none. It is called from a timer that
// fires inside the dialog's own loop; until the dialog closes, the click that opened it does not
// return.
void closeModal()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own texts in German, as the program has them.
    Localization::installTranslator();
    // Set before the first widget is made, since widgets and default-made QLocale objects take up
    // the default locale at the time they are created.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Second argument: the folder with the sample files of the import scene. Without it their
    // names are looked up relative to the current directory.
    const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(g_out);
    // Holds both settings files and the document folder of this run. It is declared before
    // settings, so it is destroyed after it and the files do not vanish under an object still in
    // use.
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("shots.conf")));
    Settings::resetShared(dir.filePath(QStringLiteral("shared.conf")));
    settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
    settings.setString(QStringLiteral("prefsDocPath"), dir.path());
    settings.setBool(EntrySettings::firstStepsDone, true);
    settings.setString(DatevSettingsKey::consultantNumber, QStringLiteral("1001"));
    settings.setString(DatevSettingsKey::clientNumber, QStringLiteral("20"));
    settings.setString(DatevSettingsKey::defaultAccount, QStringLiteral("1000"));
    settings.setString(DatevSettingsKey::accountLength, QStringLiteral("4"));
    ScriptedPanels panels;

    // The File menu with "Importieren" open.
    {
        // Declared ahead of the delegate and the window, so the scripted alerts outlive both. The
        // block ends all of them before the later scenes set up a controller tree of their own.
        ScriptedAlerts alerts;
        KolvarAppDelegate delegate(settings);
        MainWindow window(&delegate);
        auto *entries = new AddController(delegate.controllers(), settings, &window);
        installShell(window, delegate, *entries);
        installImportFeature(window, delegate.controllers(), delegate.fileOpener(),
                             delegate.importers());
        window.show();
        QMenu *file = window.menu(QObject::tr("&Datei"));
        auto *imports = file->findChild<QMenu *>(QStringLiteral("importMenu"));
        // popup() returns at once, where exec() would hold the code until the menu is closed and
        // the submenu could not be opened from here.
        file->popup(window.mapToGlobal(QPoint(10, 30)));
        // The menu has to be laid out first, since its geometry is used to place the submenu.
        QTest::qWait(200);
        file->setActiveAction(imports->menuAction());
        // Puts the submenu at the right edge of the menu, level with its own item: a top right
        // corner at (300, 40) and an item starting 60 pixels down give (300, 100).
        imports->popup(file->geometry().topRight() + QPoint(0, file->actionGeometry(imports->menuAction()).top()));
        shoot(QStringLiteral("import-submenu"));
        imports->close();
        file->close();

        // The three preview sheets.
        delegate.controllers().clients()->setContent(makeList<Client>({client()}));
        ImportFeature *feature = window.findChild<ImportFeature *>();
        // Each row names the importing program, its sample file in the data folder and the picture
        // to write. The loop takes a further row without other changes, unless it needs extra
        // steps like MoneyMoney.
        const struct
        {
            ImportSession::Program program;
            const char *file;
            const char *name;
        } sheets[] = {{ImportSession::Program::GrandTotal, "grandtotal-bin.kolpro", "preview-grandtotal"},
                      {ImportSession::Program::Lumo, "credit-notes.kollumo", "preview-lumo"},
                      {ImportSession::Program::MoneyMoney, "moneymoney-bin.kolmm", "preview-moneymoney"}};
        for (const auto &sheet : sheets) {
            // The answer is chosen by its text and laid down before importFile() starts, as nobody
            // sits at this run to give it. It is set anew for each file.
            alerts.answer(QStringLiteral("Eine Rechnung anlegen …"));
            feature->importFile(sheet.program, QDir(data).filePath(QString::fromLatin1(sheet.file)));
            shoot(QString::fromLatin1(sheet.name));
            ImportPreviewSheet *preview = feature->previewSheet();
            if (preview && sheet.program == ImportSession::Program::MoneyMoney) {
                // The booking dates (of 2016, outside "März 2025": marked), the first row ticked
                // "USt" without a rate, and the refusal of "Importieren".
                preview->dateChoice()->setCurrentIndex(2);
                // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by
                // the user. Without this line, slots connected to that signal would not run and
                // the table would keep its old state.
                Q_EMIT preview->dateChoice()->activated(2);
                // The cast gives null when the cell holds no check box, and the step is then left
                // out.
                if (auto *flag = qobject_cast<QCheckBox *>(preview->table()->cellWidget(0, 4)))
                    flag->setChecked(true);
                shoot(QStringLiteral("preview-moneymoney-dates"));
                MessageBoxAlerts boxes;
                // Message boxes take over from the scripted alerts here, because the refusal has
                // to stand on the screen to be pictured.
                Alerts::setCurrent(&boxes);
                // Started before the click, because click() does not return while the box runs its
                // own loop. The timer fires in that loop after 1.5 s, takes the picture and closes
                // the box.
                QTimer::singleShot(1500, [] {
                    shoot(QStringLiteral("preview-moneymoney-refusal"));
                    closeModal();
                });
                preview->importButton()->click();
                // boxes ends with this branch, so the current alerts must point to the
                // longer-lived object again before that.
                Alerts::setCurrent(&alerts);
            }
            // Asked for again instead of using the pointer from above, as the click on the import
            // button may have changed which sheet is open.
            if (feature->previewSheet())
                feature->previewSheet()->close();
        }
    }

    // A plain window that stands in as parent for the sheets of the remaining scenes, which work
    // on a tree without the delegate and main window used above.
    QWidget main;
    main.resize(1000, 650);
    main.show();
    ControllerTree tree(settings);
    const ClientPtr c = client();
    tree.clients()->setContent(makeList<Client>({c}));
    tree.clients()->setSelectionIndex(0);

    // The export sheet on DATEV, and its notice about an entry without an account.
    {
        ScriptedAlerts quiet;
        ExportController exporter(tree, settings, &main);
        // Selecting the client copied its (empty) DATEV numbers into the settings.
        settings.setString(DatevSettingsKey::consultantNumber, QStringLiteral("1001"));
        settings.setString(DatevSettingsKey::clientNumber, QStringLiteral("20"));
        // Stored before the sheet is opened, so that it comes up on DATEV without a choice being
        // made in it.
        settings.setInteger(PeriodExport::selectedKindKey, PeriodExport::Datev);
        exporter.openTabJournalExport();
        QTest::qWait(1500);
        shoot(QStringLiteral("export-datev"));
        MessageBoxAlerts boxes;
        Alerts::setCurrent(&boxes);
        // Same order as for the import's refusal: the timer first, then the click that blocks in
        // the notice until closeModal() ends it.
        QTimer::singleShot(1500, [] {
            shoot(QStringLiteral("export-datev-hinweis"));
            closeModal();
        });
        exporter.sheet()->exportButton()->click();
        Alerts::setCurrent(&quiet);
    }

    // The cash book with a carry-over, a take-over and a deposit, and its three sheets.
    {
        ScriptedAlerts quiet;
        KassenbuchController cash(tree, settings, &main);
        CashBookLedger::prepare(*tree.cashBookItems());
        const CashbookPtr book = CashBookLedger::addCashBook(
            *tree.cashBooks(), *tree.cashBookItems(), QStringLiteral("2025"), 1234.56f,
            QStringLiteral("Übertrag aus 2024"));
        CashBookLedger::addDeposit(*tree.cashBookItems(), *book,
                                   QStringLiteral("Bareinzahlung von der Bank"), 500, QDate(2025, 3, 15));
        // Index 2 is the paper bought for 59.50, the entry that is then taken over with its
        // account 4930. If nothing is selected, the cast yields null and the book is shown without
        // the take-over.
        tree.items()->setSelectionIndex(2);
        const ItemPtr paper = std::dynamic_pointer_cast<Item>(tree.items()->selectedObject());
        if (paper)
            CashBookLedger::takeOver(*tree.cashBookItems(), *book, *paper,
                                     QStringLiteral("Bürobedarf Papier und Toner"),
                                     QStringLiteral("B-17"), QStringLiteral("4930"));
        cash.openKassenbuch();
        shoot(QStringLiteral("kassenbuch"));
        cash.addCashBook();
        shoot(QStringLiteral("kassenbuch-neu"));
        // Each sheet is cancelled before the next is opened, so that a picture shows one sheet and
        // the book keeps the contents set up above.
        cash.cancelAddCashBook();
        cash.openBareinzahlung();
        shoot(QStringLiteral("kassenbuch-bareinzahlung"));
        cash.cancelBareinzahlung();
        // Moves on to the fee at index 0, since the paper has already been taken over into this
        // book.
        tree.items()->setSelectionIndex(0);
        cash.openAddCashBookItem();
        shoot(QStringLiteral("kassenbuch-uebernehmen"));
        cash.cancelItemSheet();
        // The print's preview, made as a job behind the progress dialog.
        cash.printKassenbuch();
        // The print call returns while its job is still running. qWait() keeps the event loop
        // going between the checks, so the progress dialog is painted and the job's end can be
        // delivered; a plain sleep would hold both up.
        while (LongWork::current().busy())
            QTest::qWait(50);
        shoot(QStringLiteral("kassenbuch-drucken"));
        if (cash.printWindow())
            cash.printWindow()->close();
        cash.window()->close();
    }

    // The depreciation list with one asset, and its sheet before a useful life is chosen.
    {
        ScriptedAlerts quiet;
        AddController entries(tree, settings, &main);
        AllowanceController allowances(tree, settings, entries, &main);
        // Written before the window opens, because nobody goes through the setup in this run.
        settings.setBool(AllowanceLedger::Keys::setupDone, true);
        settings.setInteger(AllowanceLedger::Keys::yearSplit, 13);
        // The figures agree with each other: 1200 over three years makes 400 a year. Both sums are
        // given here, so a change to one needs a change to the other.
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::titel, Value::text(QStringLiteral("Drucker für das Büro")));
        asset->setValue(AllowanceKey::duePeriod, Value::text(QStringLiteral("3 Jahre")));
        asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(1200));
        asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(400));
        tree.allowances()->addObject(asset);
        allowances.openAllowanceWindow();
        shoot(QStringLiteral("abschreibungen"));
        // The sheet is opened for the selected entry, here the laptop at index 1.
        tree.items()->setSelectionIndex(1);
        allowances.openAllowanceAddSheet();
        shoot(QStringLiteral("abschreibungen-hinzufuegen"));
    }
    return 0;
}
