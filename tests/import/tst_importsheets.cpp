/*
 * Drives the CSV, GrandTotal, Lumo and MoneyMoney imports through real widgets, with scripted
 * answers in place of alert boxes and file dialogs, and checks which entries reach the selected
 * period. Apart from menuItemInTheMainWindow, which builds a whole window, the tests each create a
 * SheetFixture on a settings file of their own and can read the result back with its entries().
 * Scripted answers have to be queued before the click or hand-off that asks for them. CSV files
 * are written on the spot into one temporary directory, while the other formats come from the test
 * data. The CSV sheet is checked straight after a click, but a preview sheet reached through the
 * file opener comes and goes with the event loop and is awaited with the QTRY_ macros.
 */
#include "app/databasearchive.h"
#include "app/entrysettings.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "import/csvimportsheet.h"
#include "import/importfeature.h"
#include "import/importpreviewsheet.h"
#include "importtesthelpers.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "entries/addcontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Gives the path of a file in the import test data. KOLVAR_TEST_DATA has to be a string literal,
// since it is joined to "/import/" at compile time inside QStringLiteral. Nothing checks that the
// file exists, and an empty name yields the directory itself, which is why submenuOpensTheFile
// tests for an empty name first.
QString fixture(const QString &name)
{
    return QStringLiteral(KOLVAR_TEST_DATA "/import/") + name;
}

// The delegate of the running program with one client whose first period is selected, and the
// imports installed beside a window.
struct SheetFixture
{
    // Builds the smallest tree an import can write to: one client, one year, and one period with
    // an empty item list. With withPeriod false the year has no periods, so entries() finds
    // nothing selected and the imports have nowhere to put their rows.
    SheetFixture(const QString &settingsPath, bool withPeriod = true)
        : settings(settingsPath)
        , delegate(settings)
        , feature(&window, delegate.controllers(), delegate.fileOpener(), delegate.importers(),
                  settings)
    {
        // Two rates only, 19 % and 7 %. The third is left unset on purpose of the tests that
        // expect "Satz 3 (nicht eingerichtet)" and the refusal of a row marked with it, so adding
        // a third rate here would break them.
        settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
        settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        auto period = std::make_shared<Thelist>();
        // The list is empty but present, because entries() dereferences items() without a check.
        period->setItems(makeList<Item>());
        year->setThelists(makeList<Thelist>(withPeriod ? QList<ThelistPtr>{period} : QList<ThelistPtr>{}));
        client->setTheYears(makeList<Year>({year}));
        // The client's single account. Choosing the title "Erlöse" on a sheet is expected to bring
        // the number 8400 into the entry, and a title missing from this list leaves the number
        // empty.
        client->setAccounts(makeList<Account>({ImportFixture::account(QStringLiteral("8400"), QStringLiteral("Erlöse"))}));
        // The client is handed over last, once its year, period and account are in place, so the
        // controllers see a finished tree.
        delegate.controllers().clients()->setContent(makeList<Client>({client}));
    }
    // Returns the items of the period selected now, or an empty list when none is selected. The
    // list is a copy holding the same shared items: it does not grow with a later import, so call
    // this again after each step.
    QList<ItemPtr> entries() const
    {
        const auto period = std::static_pointer_cast<Thelist>(delegate.listController()->selectedObject());
        return period ? *period->items() : QList<ItemPtr>();
    }

    // The order of these members matters. They are built from top to bottom, whatever the order of
    // the initializer list, and destroyed in reverse. The delegate needs the settings, and the
    // feature needs the window, the delegate and the settings, so the feature comes last and goes
    // first. The scripted alerts and panels stand before the delegate and therefore outlive it.
    Settings settings;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    QWidget window;
    KolvarAppDelegate delegate;
    ImportFeature feature;
};

} // namespace

// The imports as the user reaches them: the menu item and its sheet, and the files handed over
// from the desktop with their preview sheets.
class TestImportSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the private slots by name, and a slot ending in "_data" fills the table for
    // the slot whose name it extends. The two names must stay in step: a function with QFETCH that
    // loses its "_data" partner has no columns to read. The function then runs once for each row.
    void csvFromTheMenu();
    void bankFileNamedTxt_data();
    void bankFileNamedTxt();
    void menuItemInTheMainWindow();
    void badCsvChangesNothing();
    void nothingOpensWithoutAPeriod_data();
    void nothingOpensWithoutAPeriod();
    void grandTotalHandOffOpensTheSheet();
    void moneyMoneyRowsGetTheirVatOnTheSheet();
    void submenuOpensTheFile_data();
    void submenuOpensTheFile();
    void moneyMoneyTaxFreeTypedInARow();
    void rememberedChoicesShownBeforeAnyClick_data();
    void rememberedChoicesShownBeforeAnyClick();
    void closedSheetAppendsNothing();
    void importDoesTheFirstSteps_data();
    void importDoesTheFirstSteps();
    void csvThousandsAsInTheEntryWindow();
    void csvInUtf8FromTheSheet();
    void hintsTellTheLinuxRoad_data();
    void hintsTellTheLinuxRoad();
    void csvAmountsStoredOffByACent_data();
    void csvAmountsStoredOffByACent();
    void moneyMoneyMarkNeedsARate_data();
    void moneyMoneyMarkNeedsARate();
    void moneyMoneyRateCellsShownWhole();
    void previewMarksDatesOutsideThePeriod_data();
    void previewMarksDatesOutsideThePeriod();

private:
    // Names a settings file after the running function and data row, so remembered choices and
    // flags such as firstCsvKey do not leak from one run into the next. For the row "txt" of
    // bankFileNamedTxt the name is "bankFileNamedTxt-txt.conf". A function without rows has no
    // tag, and its name ends in "-.conf". It must be called while a test runs, as otherwise there
    // is no current function to ask.
    QString conf() const
    {
        return m_dir.filePath(QStringLiteral("%1-%2.conf")
                                  .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                       QString::fromUtf8(QTest::currentDataTag())));
    }
    // One directory for the whole run, removed together with the test object. The tests share it,
    // so a file written by one is still there for the next.
    QTemporaryDir m_dir;
};

void TestImportSheets::csvFromTheMenu()
{
    SheetFixture f(conf());
    // Set beforehand so that the check below proves something: opening the sheet has to clear the
    // option, and a flag that was never set would pass anyway.
    f.settings.setBool(QStringLiteral("csv2Check"), true);
    // Semicolon-separated rows: the third field becomes the title, the fifth the group, the
    // seventh the account, then come the tax rate and the gross amount. The umlauts are single
    // Windows-1252 bytes. A hex escape runs on as long as hex digits follow, so "\xfcro" works
    // because "r" is none; before a letter from a to f the literal would have to be split.
    const QString csv = writeFile(m_dir, QStringLiteral("posten.csv"),
                                  "1.2.2016;R1;Papier;;B\xfcro;4930;B\xfcrobedarf;19;-11,90\n"
                                  "2.2.2016;R2;Honorar;RE-1;;8400;Erl\xf6se;19;1.190,00\n");
    // The second run shows what is remembered. The alerts are not cleared in between, so a count
    // of 1 in both runs means that the hint came in the first and stayed away in the second.
    for (int run = 0; run < 2; ++run) {
        f.feature.csvAction()->trigger();
        // The hint once, then the sheet with its options cleared.
        QCOMPARE(f.alerts.count(), 1);
        QVERIFY(f.settings.boolForKey(ImportFeature::firstCsvKey));
        QVERIFY(!f.settings.boolForKey(QStringLiteral("csv2Check")));
        CsvImportSheet *sheet = f.feature.csvSheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        auto *choose = sheet->findChild<QPushButton *>(QStringLiteral("loadCSV"));
        // Cancelling the file dialog must leave the sheet open for another try. The answer is
        // queued first because the dialog is asked for during click(), and the visibility is
        // checked directly afterwards.
        f.panels.answerCancel();
        choose->click();
        QVERIFY(sheet->isVisible());
        f.panels.answer(csv);
        choose->click();
        QVERIFY(!sheet->isVisible());
    }
    QCOMPARE(f.feature.csvAction()->objectName(), QStringLiteral("openCSVImport"));
    const QList<ItemPtr> entries = f.entries();
    // Two rows, imported twice. The second run appends the same rows again: an import neither
    // replaces earlier entries nor skips duplicates.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0]->text(ItemKey::group), QStringLiteral("Büro"));
    // The amount in the file includes the tax: 1.190,00 at 19 % is 1190 / 1.19 = 1000 without it.
    QCOMPARE(entries[1]->floatValue(ItemKey::finalAmountWithout), 1000.0);
}

void TestImportSheets::bankFileNamedTxt_data()
{
    // The ending is tried in lower and upper case, next to the plain ".csv" name, with the same
    // contents for each.
    QTest::addColumn<QString>("name");
    QTest::newRow("txt") << "umsaetze.txt";
    QTest::newRow("TXT") << "UMSAETZE.TXT";
    QTest::newRow("csv") << "umsaetze.csv";
}

// A bank's CSV file named ".txt", typed into the file dialog of "Posten importieren …", is read:
// the dialog and the sheet close and the entries are there.
void TestImportSheets::bankFileNamedTxt()
{
    QFETCH(QString, name);
    SheetFixture f(conf());
    f.settings.setBool(ImportFeature::firstCsvKey, true); // the hint was shown before
    const QString file = writeFile(m_dir, name,
                                   "1.2.2016;R1;Papier;;B\xfcro;4930;B\xfcrobedarf;19;-11,90\n"
                                   "2.2.2016;R2;Honorar;RE-1;;8400;Erl\xf6se;19;1.190,00\n");
    f.feature.csvAction()->trigger();
    CsvImportSheet *sheet = f.feature.csvSheet();
    QVERIFY(sheet && sheet->isVisible());
    f.panels.answer(file);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("loadCSV")), Qt::LeftButton);
    // The dialog's own filter has to admit "txt" as well. The scripted panel returns the queued
    // path, so this check is what shows that a user could pick the file.
    QVERIFY(f.panels.last().allowedExtensions.contains(QStringLiteral("txt")));
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.alerts.count(), 0);
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(ItemKey::title), QStringLiteral("Papier"));
    QCOMPARE(entries[1]->floatValue(ItemKey::finalAmountWith), 1190.0);
}

void TestImportSheets::menuItemInTheMainWindow()
{
    // No client is created here, so no period is selected. That is what the second half of the
    // test needs, and it is why SheetFixture is not used.
    Settings settings(conf());
    ScriptedAlerts alerts;
    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    installShell(window, delegate, *entries);
    // The same feature as in SheetFixture, but installed into the window's menus after the shell,
    // which has to have put the "Datei" menu there for the lookup below to succeed.
    ImportFeature *feature = installImportFeature(window, delegate.controllers(),
                                                  delegate.fileOpener(), delegate.importers());
    QMenu *file = window.menu(QObject::tr("&Datei"));
    QVERIFY(file);
    // The submenu is found by its object name and then checked to hang in the "Datei" menu. Being
    // a child object alone would not prove that the user can reach it.
    auto *imports = file->findChild<QMenu *>(QStringLiteral("importMenu"));
    QVERIFY(imports);
    QVERIFY(file->actions().contains(imports->menuAction()));
    QCOMPARE(imports->title(), QStringLiteral("Importieren"));
    // Collects the item texts in menu order. Separators are left out because they carry no text to
    // compare, so the expected list pins both the wording and the order.
    QStringList texts;
    for (QAction *action : imports->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QCOMPARE(texts, (QStringList{"Posten importieren …", "GrandTotal-Rechnungen …",
                                 "Lumo-Rechnungen …", "MoneyMoney-Umsätze …"}));
    QVERIFY(imports->actions().contains(feature->csvAction()));
    // No period yet: the menu item and every hand-off say so, and nothing opens (the stand-ins
    // replaced would say the import is not available).
    feature->csvAction()->trigger();
    // Only the ending of these made-up names counts: it picks the importer. All three importers
    // get the same GrandTotal file, so the message about the period has to come before any
    // complaint about the contents.
    for (const char *name : {"a.kolpro", "a.kollumo", "a.kolmm"})
        delegate.importers().importerFor(QString::fromLatin1(name))->importFile(fixture(QStringLiteral("grandtotal-xml.kolpro")));
    // One alert from the menu item and one from each of the three importers: 1 + 3 = 4.
    QCOMPARE(alerts.count(), 4);
    for (const ShownAlert &alert : alerts.shown())
        QCOMPARE(alert.text, QStringLiteral("Bitte wähle zuerst eine Abrechnung aus."));
    QVERIFY(!feature->csvSheet());
    QVERIFY(!feature->previewSheet());
}

void TestImportSheets::badCsvChangesNothing()
{
    SheetFixture f(conf());
    // The first row is valid and the second has a date that does not exist, 31 February.
    const QString csv = writeFile(m_dir, QStringLiteral("kaputt.csv"),
                                  "1.2.2016;R1;Papier;;B;1;A;19;-11,90\n31.02.2015;R;T;N;K;1;A;19;1\n");
    // Calls the import directly, without the sheet and its file dialog.
    f.feature.importCsvFile(csv);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("kaputt.csv")));
    // The message counts the file's lines from 1 and quotes the date as written, so the user can
    // find the bad row.
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("Zeile 2: Datum „31.02.2015“ ungültig")));
    // The whole file is taken or none of it: the valid first row must not be stored either.
    QVERIFY(f.entries().isEmpty());
}

void TestImportSheets::nothingOpensWithoutAPeriod_data()
{
    // The program travels as an int so that -1 can stand for the menu item. This works as long as
    // no value of ImportSession::Program is negative.
    QTest::addColumn<int>("program"); // -1: the CSV menu item
    QTest::newRow("csv") << -1;
    QTest::newRow("grandtotal") << int(ImportSession::Program::GrandTotal);
    QTest::newRow("moneymoney") << int(ImportSession::Program::MoneyMoney);
}

void TestImportSheets::nothingOpensWithoutAPeriod()
{
    QFETCH(int, program);
    // The false leaves the year without a period, which is the condition under test.
    SheetFixture f(conf(), false);
    if (program < 0)
        f.feature.csvAction()->trigger();
    else
        f.feature.importFile(ImportSession::Program(program), fixture(QStringLiteral("grandtotal-xml.kolpro")));
    // Exactly one alert, also for the MoneyMoney row, which is given a GrandTotal file: the
    // missing period is reported instead of the unsuitable file.
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(f.alerts.last().text, QStringLiteral("Bitte wähle zuerst eine Abrechnung aus."));
    QVERIFY(!f.feature.csvSheet());
    QVERIFY(!f.feature.previewSheet());
}

void TestImportSheets::grandTotalHandOffOpensTheSheet()
{
    SheetFixture f(conf());
    const QString docs = m_dir.filePath(QStringLiteral("docs-gt"));
    QDir().mkpath(docs);
    // The directory is created first, so that the setting names one that exists.
    f.settings.setString(QStringLiteral("prefsDocPath"), docs);
    f.settings.setBool(Migration::setupDoneKey, true);
    FileOpenDispatcher &opener = f.delegate.fileOpener();
    // Without the delay the file is passed on as soon as the event loop runs. The opener also has
    // to be told that it is ready before the request, and the sheet is still awaited rather than
    // expected at once.
    opener.setHandOffDelay(0);
    opener.setReady();
    // Queued before the request, because this question comes up while the file is being taken in,
    // before the sheet exists.
    f.alerts.answer(QStringLiteral("Einzelne Posten anlegen …"));
    opener.requestOpen(fixture(QStringLiteral("grandtotal-bin.kolpro")));
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->table()->rowCount(), 3);
    QCOMPARE(sheet->table()->item(2, 2)->text(), QStringLiteral("Muster GmbH | Beratung"));
    // Importing is blocked until a date source is chosen. The checks further down follow this
    // button through a refused choice and an accepted one.
    QVERIFY(!sheet->importButton()->isEnabled());
    QVERIFY(sheet->progressLabel()->isHidden());

    // Drops the question answered above, so that last() can only be the message caused by the next
    // choice.
    f.alerts.clear();
    sheet->dateChoice()->setCurrentIndex(2);
    // setCurrentIndex() alone does not emit activated(), which QComboBox reserves for a choice by
    // the user. The tests that set an index in code therefore emit it themselves, and without it
    // the sheet would not react.
    Q_EMIT sheet->dateChoice()->activated(2); // the payment date: two invoices are unpaid
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // The refused choice is taken back to the first item and the button stays disabled. The reset
    // is awaited, so it may happen after the signal has returned.
    QTRY_COMPARE(sheet->dateChoice()->currentIndex(), 0);
    QVERIFY(!sheet->importButton()->isEnabled());
    sheet->dateChoice()->setCurrentIndex(1);
    Q_EMIT sheet->dateChoice()->activated(1);
    QVERIFY(sheet->importButton()->isEnabled());
    // An accepted date source locks the choice on this sheet, so a test can choose only once here
    // after a success.
    QVERIFY(!sheet->dateChoice()->isEnabled());
    sheet->accountChoice()->setCurrentIndex(1);
    Q_EMIT sheet->accountChoice()->activated(1);
    // The account chosen below the table appears in the rows at once, before anything is imported.
    QCOMPARE(sheet->table()->item(0, 6)->text(), QStringLiteral("Erlöse"));
    sheet->importButton()->click();
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(ItemKey::accountNumber), QStringLiteral("8400"));
    // The day is read in UTC. The zone matters: a local midnight in a zone ahead of UTC falls on
    // the day before when read this way, so this check and the local-time check in
    // csvInUtf8FromTheSheet are not interchangeable.
    QCOMPARE(entries[0]->value(ItemKey::date).toDateTime().toUTC().date(), QDate(2016, 2, 20));
}

void TestImportSheets::moneyMoneyRowsGetTheirVatOnTheSheet()
{
    SheetFixture f(conf());
    // The path only serves to pick the importer by its ending and need not exist. The file
    // actually read is the one passed to importFile() below, which skips the opener, so the sheet
    // is there without waiting.
    Importer *importer = f.delegate.importers().importerFor(QStringLiteral("/tmp/umsaetze.kolmm"));
    QVERIFY(importer);
    importer->importFile(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QVERIFY(sheet);
    // On the MoneyMoney sheet columns 4 and 5 hold widgets instead of text: the "USt" box and the
    // rate. They are fetched with cellWidget(), and a failed cast gives null, which the check
    // below catches before either is used.
    auto *flag = qobject_cast<QCheckBox *>(sheet->table()->cellWidget(0, 4));
    auto *tag = qobject_cast<QComboBox *>(sheet->table()->cellWidget(0, 5));
    QVERIFY(flag && tag);
    flag->setChecked(true);
    // Item 1 is the first rate, 19 % from the fixture. The expected net of -100 follows from it:
    // the tax on 100 is 19, so the row's gross amount is 119.
    tag->setCurrentIndex(1);
    Q_EMIT tag->activated(1);
    sheet->dateChoice()->setCurrentIndex(2);
    Q_EMIT sheet->dateChoice()->activated(2);
    sheet->importButton()->click();
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(bits(entries[0]->floatValue(ItemKey::expenseWithout)), bits(-100));
    QCOMPARE(entries[0]->value(ItemKey::image), Value::image(QStringLiteral("miniItemRedTax")));
}

namespace {

// Finds an item of the import submenu by its full text, including the "…" at the end. It returns
// null when nothing matches, and several tests call trigger() on the result directly, so the texts
// there must change together with the menu's.
QAction *programAction(const ImportFeature &feature, const QString &text)
{
    for (QAction *action : feature.programActions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The file handed over as from the file manager, without its delay.
void readyToOpen(SheetFixture &f)
{
    // Has to run before a menu item is triggered, because the items hand their file to this
    // opener. Even with a delay of 0 the sheet is not expected at once, so callers wait with
    // QTRY_VERIFY.
    f.settings.setBool(Migration::setupDoneKey, true);
    f.delegate.fileOpener().setHandOffDelay(0);
    f.delegate.fileOpener().setReady();
}

} // namespace

void TestImportSheets::submenuOpensTheFile_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("file");
    // The number decides which branch of the test runs: a positive count is the rows expected on
    // the preview sheet, -1 a refusal, and 0 a cancelled dialog. The cancelled row has an empty
    // file name to match.
    QTest::addColumn<int>("rows"); // -1: refused with "Fehler!"
    QTest::newRow("GrandTotal") << "GrandTotal-Rechnungen …" << "kolpro" << "grandtotal-bin.kolpro" << 3;
    QTest::newRow("Lumo") << "Lumo-Rechnungen …" << "kollumo" << "lumo-xml.kollumo" << 5;
    QTest::newRow("MoneyMoney") << "MoneyMoney-Umsätze …" << "kolmm" << "moneymoney-xml.kolmm" << 3;
    QTest::newRow("wrong file") << "GrandTotal-Rechnungen …" << "kolpro" << "refused-gross.kolpro" << -1;
    QTest::newRow("cancelled") << "Lumo-Rechnungen …" << "kollumo" << "" << 0;
}

// Each item asks for a file of its ending and opens it as the file manager would: the preview
// sheet, or the import's own refusal naming the file.
void TestImportSheets::submenuOpensTheFile()
{
    QFETCH(QString, item);
    QFETCH(QString, extension);
    QFETCH(QString, file);
    QFETCH(int, rows);
    SheetFixture f(conf());
    const QString docs = m_dir.filePath(QStringLiteral("docs-menu"));
    QDir().mkpath(docs);
    f.settings.setString(QStringLiteral("prefsDocPath"), docs);
    f.settings.setBool(Migration::setupDoneKey, true);
    readyToOpen(f);
    QAction *action = programAction(f.feature, item);
    QVERIFY(action);
    if (file.isEmpty())
        f.panels.answerCancel();
    else
        f.panels.answer(fixture(file));
    // Queued for each row of the table, whether or not its file leads to the question.
    f.alerts.answer(QStringLiteral("Eine Rechnung anlegen …"));
    action->trigger();
    // The dialog offers exactly one ending, that of the item's own program.
    QCOMPARE(f.panels.last().allowedExtensions, QStringList{extension});
    if (rows < 0) {
        QTRY_VERIFY(f.alerts.count() > 0 && f.alerts.last().title == QStringLiteral("Fehler!"));
        // The alert has to name the file, since the user may have several similar ones.
        QVERIFY(f.alerts.last().text.contains(file));
        QVERIFY(!f.feature.previewSheet());
    } else if (rows == 0) {
        // Nothing should happen here, so there is no condition to wait for. The short wait runs
        // the event loop, giving a hand-off that was queued by mistake the time to open a sheet.
        QTest::qWait(50);
        QVERIFY(!f.feature.previewSheet());
    } else {
        QTRY_VERIFY(f.feature.previewSheet());
        QCOMPARE(f.feature.previewSheet()->table()->rowCount(), rows);
    }
    // Opening the preview stores nothing by itself. Entries come only from "Importieren".
    QVERIFY(f.entries().isEmpty());
}

// A row's "Steuersatz" typed to "steuerfrei" marks it; "Buchungsdatum", "Importieren": a
// tax-free entry without VAT.
void TestImportSheets::moneyMoneyTaxFreeTypedInARow()
{
    SheetFixture f(conf());
    readyToOpen(f);
    f.panels.answer(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    programAction(f.feature, QStringLiteral("MoneyMoney-Umsätze …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    // With no remembered choice the account starts out empty. Compare
    // rememberedChoicesShownBeforeAnyClick, where the settings fill it.
    QCOMPARE(sheet->accountChoice()->currentText(), QString());
    auto *flag = qobject_cast<QCheckBox *>(sheet->table()->cellWidget(1, 4));
    auto *tag = qobject_cast<QComboBox *>(sheet->table()->cellWidget(1, 5));
    QVERIFY(flag && tag);
    // Four steps down lead from "keiner" at index 0, past the three rates, to "steuerfrei" at
    // index 4. Key presses count as the user's choice, so activated() need not be emitted by hand.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(tag, Qt::Key_Down);
    QCOMPARE(tag->currentText(), QStringLiteral("steuerfrei"));
    // The box was never clicked: choosing a rate has ticked it. The link works the other way too,
    // since unticking below sets the rate back to index 0.
    QVERIFY(flag->isChecked());
    // Unticking goes back to "keiner"; ticking again and choosing again marks it once more.
    QTest::keyClick(flag, Qt::Key_Space);
    QVERIFY(!flag->isChecked());
    QCOMPARE(tag->currentIndex(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(tag, Qt::Key_Down);
    QVERIFY(flag->isChecked());
    // Two steps, from no date source at index 0 to "Buchungsdatum" at index 2.
    QTest::keyClick(sheet->dateChoice(), Qt::Key_Down);
    QTest::keyClick(sheet->dateChoice(), Qt::Key_Down);
    QCOMPARE(sheet->dateChoice()->currentText(), QStringLiteral("Buchungsdatum"));
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    const ItemPtr &row = entries[1];
    QVERIFY(row->boolValue(ItemKey::taxBool));
    // The tag stored in the entry equals the index of the chosen item, 4 for "steuerfrei".
    QCOMPARE(row->integerValue(ItemKey::taxTag), 4);
    QCOMPARE(row->floatValue(ItemKey::taxPerecent), 0.0);
    QCOMPARE(row->floatValue(ItemKey::taxFee), 0.0);
    // The amount of 107 stays whole. Had the second rate been applied, 107 / 1.07 would have left
    // 100, so this value tells a tax-free row from a taxed one.
    QCOMPARE(bits(row->floatValue(ItemKey::incomeWithout)), bits(107));
    QCOMPARE(row->value(ItemKey::date).toDateTime().toUTC().date(), QDate(2016, 1, 5));
}

void TestImportSheets::rememberedChoicesShownBeforeAnyClick_data()
{
    QTest::addColumn<QString>("account");
    // The remembered title is tried once as an account the fixture's client has and once as one it
    // lacks.
    QTest::newRow("an account of the client") << "Erlöse";
    QTest::newRow("a title the client lacks") << "Fremdkonto";
}

void TestImportSheets::rememberedChoicesShownBeforeAnyClick()
{
    QFETCH(QString, account);
    SheetFixture f(conf());
    // Both settings are written before the sheet opens, since they are what it starts from.
    f.settings.setString(ImportSession::lumoAccountKey, account);
    f.settings.setString(ImportSession::lumoCategoryKey, QStringLiteral("Gutschriften"));
    readyToOpen(f);
    f.panels.answer(fixture(QStringLiteral("credit-notes.kollumo")));
    programAction(f.feature, QStringLiteral("Lumo-Rechnungen …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QCOMPARE(sheet->accountChoice()->currentText(), account);
    // The remembered account has to be in the table cells too, not just in the box below. That is
    // checked before any date or account is chosen.
    QCOMPARE(sheet->table()->item(1, 6)->text(), account);
    QCOMPARE(sheet->table()->item(1, 3)->text(), QStringLiteral("-11,90"));
    QCOMPARE(sheet->findChild<QComboBox *>(QStringLiteral("categoryChoice"))->currentText(),
             QStringLiteral("Gutschriften"));
    // One step down selects the first date source, which is enough to make the import possible.
    // Account and category are left untouched, so the entries below get the remembered values.
    QTest::keyClick(sheet->dateChoice(), Qt::Key_Down);
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1]->text(ItemKey::account), account);
    QCOMPARE(entries[1]->integerValue(ItemKey::kind), 2);
    // A credit note keeps its minus sign in the tax as well: the row shown with -11,90 must not
    // turn into a positive tax amount.
    QVERIFY(entries[1]->floatValue(ItemKey::taxFeePay) < 0);
    // The title is stored either way, but the number comes from the client's account list:
    // "Erlöse" gives 8400, and "Fremdkonto", which is not in the list, leaves it empty.
    QCOMPARE(entries[0]->text(ItemKey::accountNumber),
             account == QStringLiteral("Erlöse") ? QStringLiteral("8400") : QString());
}

void TestImportSheets::closedSheetAppendsNothing()
{
    SheetFixture f(conf());
    readyToOpen(f);
    f.panels.answer(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    programAction(f.feature, QStringLiteral("MoneyMoney-Umsätze …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    f.feature.previewSheet()->close();
    // The feature lets go of a closed sheet only once the event loop has run, so this is awaited
    // before the next file is opened.
    QTRY_VERIFY(!f.feature.previewSheet());
    QVERIFY(f.entries().isEmpty());
    f.panels.answer(fixture(QStringLiteral("credit-notes.kollumo")));
    programAction(f.feature, QStringLiteral("Lumo-Rechnungen …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    // Two rows from the second file, not the three of the first: nothing of the closed sheet is
    // carried over.
    QCOMPARE(f.feature.previewSheet()->table()->rowCount(), 2);
    // Empty parts of the description keep their place, so two separators stand next to each other
    // with only blanks between.
    QCOMPARE(f.feature.previewSheet()->table()->item(0, 2)->text(),
             QStringLiteral("Webdesign |  | Startseite"));
    QVERIFY(f.entries().isEmpty());
}

void TestImportSheets::importDoesTheFirstSteps_data()
{
    QTest::addColumn<QString>("road");
    // Serves twice: as the number of entries expected, and, being above 0 or not, as the expected
    // state of firstStepsDone.
    QTest::addColumn<int>("entries");
    QTest::newRow("CSV") << "csv" << 2;
    QTest::newRow("CSV refused") << "bad csv" << 0;
    QTest::newRow("Lumo, Importieren") << "preview" << 2;
    QTest::newRow("Lumo, sheet closed") << "closed" << 0;
}

// Books begun by an import: the entries taken over count as the first one stored, so the
// year reports, the package and the returns no longer wait for a typed one. A refused file or
// a closed sheet takes nothing over and opens nothing.
void TestImportSheets::importDoesTheFirstSteps()
{
    QFETCH(QString, road);
    QFETCH(int, entries);
    SheetFixture f(conf());
    f.settings.setBool(ImportFeature::firstCsvKey, true);
    // Makes sure the flag starts out unset. Otherwise the last line of the test could pass without
    // the import having set it.
    QVERIFY(!f.settings.boolForKey(EntrySettings::firstStepsDone));
    // Matches both "csv" and "bad csv"; the comparison below then picks the rows. The bad file
    // starts with a valid row, so it also shows that a partly readable file does not count as a
    // first entry.
    if (road.endsWith(QLatin1String("csv"))) {
        const QByteArray rows = road == QLatin1String("csv")
                                    ? "1.2.2016;R1;Papier;;B\xfcro;4930;B\xfcrobedarf;19;-11,90\n"
                                      "2.2.2016;R2;Honorar;RE-1;;8400;Erl\xf6se;19;1.190,00\n"
                                    : "1.2.2016;R1;Papier;;B;1;A;19;-11,90\n"
                                      "31.02.2015;R;T;N;K;1;A;19;1\n";
        f.feature.importCsvFile(writeFile(m_dir, QStringLiteral("posten.csv"), rows));
    } else {
        readyToOpen(f);
        f.panels.answer(fixture(QStringLiteral("credit-notes.kollumo")));
        programAction(f.feature, QStringLiteral("Lumo-Rechnungen …"))->trigger();
        QTRY_VERIFY(f.feature.previewSheet());
        ImportPreviewSheet *sheet = f.feature.previewSheet();
        if (road == QLatin1String("closed")) {
            sheet->close();
        } else {
            QTest::keyClick(sheet->dateChoice(), Qt::Key_Down);
            QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
        }
        // Both ways of leaving the sheet end here. The entries are counted only after it is gone.
        QTRY_VERIFY(!f.feature.previewSheet());
    }
    QCOMPARE(f.entries().size(), entries);
    QCOMPARE(f.settings.boolForKey(EntrySettings::firstStepsDone), entries > 0);
}

// "1.190" is 1.190,00 €, as the entry window reads it.
void TestImportSheets::csvThousandsAsInTheEntryWindow()
{
    SheetFixture f(conf());
    f.settings.setBool(ImportFeature::firstCsvKey, true);
    // The amount has a point and no comma. Read as a decimal point it would be 1.19, so the
    // expected 1190 settles that three digits after a point are thousands.
    const QString csv = writeFile(m_dir, QStringLiteral("tausend.csv"),
                                  "2.2.2016;R2;Honorar;RE-1;;8400;Erl\xf6se;19;1.190\n");
    f.feature.csvAction()->trigger();
    CsvImportSheet *sheet = f.feature.csvSheet();
    QVERIFY(sheet);
    f.panels.answer(csv);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("loadCSV")), Qt::LeftButton);
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(bits(entries[0]->floatValue(ItemKey::finalAmount)), bits(1190));
    // 1190 / 1.19 = 1000, so the tax is worked out from the amount as read.
    QCOMPARE(entries[0]->floatValue(ItemKey::finalAmountWithout), 1000.0);
}

// A spreadsheet's UTF-8 file chosen on the sheet keeps its umlauts in the entries, as the
// database stores and reads them back; the sheet names UTF-8 among the file's rules.
void TestImportSheets::csvInUtf8FromTheSheet()
{
    SheetFixture f(conf());
    f.settings.setBool(ImportFeature::firstCsvKey, true);
    // Here the text is encoded as UTF-8, unlike the byte escapes in the other CSV tests. An "ü"
    // takes two bytes, and read as Windows-1252 "Büro" would come out as "BÃ¼ro". The line also
    // ends in "\r\n", which must not end up in the amount, its last field.
    const QString csv = writeFile(m_dir, QStringLiteral("utf8.csv"),
                                  QStringLiteral("15.01.2024;R1;Bürobedarf Müller;;Büro;4930;"
                                                 "Bürobedarf;19;-11,90\r\n")
                                      .toUtf8());
    f.feature.csvAction()->trigger();
    CsvImportSheet *sheet = f.feature.csvSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QCheckBox *>(QStringLiteral("csv1Check"))->text(),
             QStringLiteral("Die Datei ist in UTF-8 oder Windows-1252 gespeichert."));
    f.panels.answer(csv);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("loadCSV")), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.entries().size(), 1);

    const QList<ClientPtr> clients =
        *f.delegate.controllers().clients()->content().list<Client>();
    // The entries are checked after a round through the database format rather than as they lie in
    // memory, so text that only breaks when stored is caught too.
    const DatabaseArchive::Decoded stored =
        DatabaseArchive::decode(DatabaseArchive::encode(clients));
    QVERIFY2(stored.ok(), qPrintable(stored.error));
    // The way down the decoded tree: first client, first year, first period, as SheetFixture built
    // them. These are new objects, not the ones f.entries() returns.
    const QList<ItemPtr> entries =
        *stored.value.first()->theYears()->first()->thelists()->first()->items();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(ItemKey::title), QStringLiteral("Bürobedarf Müller"));
    QCOMPARE(entries[0]->text(ItemKey::group), QStringLiteral("Büro"));
    QCOMPARE(entries[0]->text(ItemKey::account), QStringLiteral("Bürobedarf"));
    // The date is expected as midnight in local time, the default of this QDateTime constructor.
    QCOMPARE(entries[0]->value(ItemKey::date).toDateTime(),
             QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    QCOMPARE(bits(entries[0]->floatValue(ItemKey::finalAmount)), bits(-11.9));
}

void TestImportSheets::hintsTellTheLinuxRoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    // The ending is given with its German quotation marks, as the hint has to print it.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("item");
    QTest::newRow("GrandTotal") << "grandtotal-bin.kolpro" << "GrandTotal Import" << "„.kolpro“"
                                << "GrandTotal-Rechnungen …";
    QTest::newRow("Lumo") << "lumo-xml.kollumo" << "Lumo Import" << "„.kollumo“" << "Lumo-Rechnungen …";
    QTest::newRow("MoneyMoney") << "moneymoney-bin.kolmm" << "MoneyMoney Hinweis" << "„.kolmm“"
                                << "MoneyMoney-Umsätze …";
}

void TestImportSheets::hintsTellTheLinuxRoad()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, ending);
    QFETCH(QString, item);
    SheetFixture f(conf());
    const QString docs = m_dir.filePath(QStringLiteral("docs-hint"));
    QDir().mkpath(docs);
    f.settings.setString(QStringLiteral("prefsDocPath"), docs);
    f.settings.setBool(Migration::setupDoneKey, true);
    readyToOpen(f);
    f.panels.answer(fixture(file));
    f.alerts.answer(QStringLiteral("Eine Rechnung anlegen …"));
    programAction(f.feature, item)->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    // Questions asked while the sheet opened must not be counted with the hint that follows.
    f.alerts.clear();
    QPushButton *help = nullptr;
    // The button is looked for by its caption. If several matched, the last one found would be
    // taken; if none did, help stays null and the check below stops the test.
    for (QPushButton *button : f.feature.previewSheet()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Hilfe"))
            help = button;
    }
    QVERIFY(help);
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, title);
    const QString text = f.alerts.last().text;
    QVERIFY2(text.contains(ending), qPrintable(text));
    // The hint must spell the menu path as it really reads. The item text is the same one used
    // above to trigger the action, so the two cannot drift apart unnoticed.
    QVERIFY2(text.contains(QStringLiteral("Datei → Importieren → ") + item), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Doppelklick im Dateimanager")));
    QVERIFY(!text.contains(QStringLiteral("ohne Dateiherumschiebereien")));
}

void TestImportSheets::csvAmountsStoredOffByACent_data()
{
    QTest::addColumn<QByteArray>("amounts"); // one row each, in file order
    QTest::addColumn<QList<double>>("stored");
    QTest::addColumn<QStringList>("named");
    // A float has 24 significant bits. From 65.536 up to 131.072 its steps are 1/128, about
    // 0.0078, so the stored value is off by less than half a cent and 131.071,99 still rounds
    // back. From 131.072 the steps are 1/64 = 0.015625. There 131.072,02 is stored as
    // 131072.015625, which rounds to ,02 again and is not named.
    QTest::newRow("none shifted") << QByteArray("99.999,99 131.071,99 131.072,02 -1.234,56")
                                  << QList<double>{99999.9921875, 131071.9921875, 131072.015625,
                                                   -1234.56005859375}
                                  << QStringList();
    // With steps of 0.015625 the value nearest to 150.000,01 is 150000.015625, which reads as ,02
    // and is a cent off. The first amount is below the limit and exact to the cent, so the lines
    // named begin with 2. Negative amounts shift in the same way.
    QTest::newRow("three shifted")
        << QByteArray("99.999,99 150.000,01 131.072,01 -150.000,01")
        << QList<double>{99999.9921875, 150000.015625, 131072.015625, -150000.015625}
        << QStringList{"Zeile 2: 150.000,01 → 150.000,02", "Zeile 3: 131.072,01 → 131.072,02",
                       "Zeile 4: -150.000,01 → -150.000,02"};
    // Ten rows are named, the rest counted.
    QByteArray many;
    QList<double> manyStored;
    QStringList manyNamed;
    for (int row = 1; row <= 12; ++row) {
        many += (many.isEmpty() ? "" : " ") + QByteArray("150.000,01");
        manyStored << 150000.015625;
        if (row <= 10)
            manyNamed << QStringLiteral("Zeile %1: 150.000,01 → 150.000,02").arg(row);
    }
    manyNamed << QStringLiteral("… und 2 weitere");
    QTest::newRow("twelve shifted") << many << manyStored << manyNamed;
}

// Rows whose amount the float format stores a cent off are imported and named together in one
// "Hinweis!" after the import; a file without such rows shows none.
void TestImportSheets::csvAmountsStoredOffByACent()
{
    QFETCH(QByteArray, amounts);
    QFETCH(QList<double>, stored);
    QFETCH(QStringList, named);
    SheetFixture f(conf());
    f.settings.setBool(ImportFeature::firstCsvKey, true);
    QByteArray rows;
    // Builds one CSV line for each amount, so the position in the list is the line number in the
    // message. The rate is 0, which keeps the tax from changing the amount under test.
    for (const QByteArray &amount : amounts.split(' '))
        rows += "2.2.2016;R;Honorar;;;8400;Erl\xf6se;0;" + amount + "\n";
    const QString csv = writeFile(m_dir, QStringLiteral("gross.csv"), rows);
    f.feature.csvAction()->trigger();
    f.panels.answer(csv);
    QTest::mouseClick(f.feature.csvSheet()->findChild<QPushButton *>(QStringLiteral("loadCSV")),
                      Qt::LeftButton);

    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), stored.size());
    // Shifted amounts are imported too, with the nearest value a float can hold. The expected
    // numbers are those exact values, not the ones written in the file.
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(bits(entries[i]->floatValue(ItemKey::finalAmount)), bits(stored[i]));
    if (named.isEmpty()) {
        QCOMPARE(f.alerts.count(), 0);
        return;
    }
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    const QStringList lines = f.alerts.last().text.split(QLatin1Char('\n'));
    QVERIFY(lines.first().startsWith(
        QStringLiteral("Beträge ab 131.072 € speichert Kolvar nicht auf den Cent genau.")));
    // The first two lines are the introduction, so the rows named start at the third. Comparing
    // the whole rest also rules out extra lines.
    QCOMPARE(lines.mid(2), named);
}

void TestImportSheets::moneyMoneyMarkNeedsARate_data()
{
    // Index in the rate box: 0 is "keiner", 3 the rate that the fixture leaves unset, 1 the usable
    // 19 %. An empty refusal means that the import is expected to succeed.
    QTest::addColumn<int>("tag"); // the row's "Steuersatz" after "USt" is ticked
    QTest::addColumn<QString>("refusal");
    const QString row = QStringLiteral("„Bürobedarf Müller | Rechnung 12“");
    QTest::newRow("keiner") << 0
                            << QStringLiteral("Der Umsatz %1 ist mit „USt“ markiert, aber es ist "
                                              "kein Steuersatz gewählt. Es wurde nichts "
                                              "importiert.")
                                   .arg(row);
    QTest::newRow("rate not set up")
        << 3
        << QStringLiteral("Der Umsatz %1 ist mit Umsatzsteuer markiert, aber sein Steuersatz ist "
                          "in den Einstellungen nicht eingerichtet. Es wurde nichts importiert.")
               .arg(row);
    QTest::newRow("first rate") << 1 << QString();
}

// "USt" ticked on a row: without a rate chosen, or with one the settings lack, "Importieren"
// says which and appends nothing; the sheet stays open with every choice as it was, and the row
// given the first rate imports.
void TestImportSheets::moneyMoneyMarkNeedsARate()
{
    QFETCH(int, tag);
    QFETCH(QString, refusal);
    SheetFixture f(conf());
    readyToOpen(f);
    f.panels.answer(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    programAction(f.feature, QStringLiteral("MoneyMoney-Umsätze …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    auto *flag = qobject_cast<QCheckBox *>(sheet->table()->cellWidget(0, 4));
    auto *rate = qobject_cast<QComboBox *>(sheet->table()->cellWidget(0, 5));
    QVERIFY(flag && rate);
    // mouseClick() aims at the centre of the widget by default. A check box stretched over a cell
    // reacts only to its indicator and label, so the click is placed near the left edge.
    QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(8, flag->height() / 2));
    QVERIFY(flag->isChecked());
    for (int i = 0; i < tag; ++i)
        QTest::keyClick(rate, Qt::Key_Down);
    QCOMPARE(rate->currentIndex(), tag);
    // End jumps to the last date source, "Buchungsdatum", as the check after the refusal confirms.
    QTest::keyClick(sheet->dateChoice(), Qt::Key_End);
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    if (refusal.isEmpty()) {
        QTRY_VERIFY(!f.feature.previewSheet());
        QVERIFY2(f.alerts.count() == 0, qPrintable(f.alerts.last().text));
        QCOMPARE(f.entries().size(), 3);
        // The first rate on a net amount of 100 gives a tax of 19.
        QCOMPARE(bits(f.entries().first()->floatValue(ItemKey::taxFee)), bits(19));
        return;
    }
    QVERIFY2(f.alerts.count() == 1, qPrintable(f.alerts.shown().first().text));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text, refusal);
    QVERIFY(f.entries().isEmpty());
    // It has to be the same sheet and not a new one opened in its place, because the user's
    // choices live in its widgets.
    QCOMPARE(f.feature.previewSheet(), sheet);
    QVERIFY(sheet->isVisible());
    QVERIFY(flag->isChecked());
    QCOMPARE(rate->currentIndex(), tag);
    QCOMPARE(sheet->dateChoice()->currentText(), QStringLiteral("Buchungsdatum"));
    QVERIFY(sheet->importButton()->isEnabled());

    // The first rate chosen, the same sheet imports.
    rate->setFocus();
    // Home goes back to "keiner" from whichever index the row of the table had set, so one step
    // down then reaches the first rate in both cases.
    QTest::keyClick(rate, Qt::Key_Home);
    QTest::keyClick(rate, Qt::Key_Down);
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.feature.previewSheet());
    // Still the one alert of the refusal: the second attempt adds none.
    QCOMPARE(f.alerts.count(), 1);
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->integerValue(ItemKey::taxTag), 1);
    QCOMPARE(bits(entries[0]->floatValue(ItemKey::expenseWithout)), bits(-100));
}

// The rate of a MoneyMoney row is shown whole, the longest choice included.
void TestImportSheets::moneyMoneyRateCellsShownWhole()
{
    SheetFixture f(conf());
    readyToOpen(f);
    f.panels.answer(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    programAction(f.feature, QStringLiteral("MoneyMoney-Umsätze …"))->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    // The widths are settled only when the window has been shown and laid out, so measuring before
    // that would compare values without meaning.
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTableWidget *table = sheet->table();
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Steuersatz"));
    for (int row = 0; row < table->rowCount(); ++row) {
        auto *rate = qobject_cast<QComboBox *>(table->cellWidget(row, 5));
        QVERIFY(rate);
        // The captions come from the settings: 19 for the first rate, and nothing for the third,
        // which makes it the longer text.
        QCOMPARE(rate->itemText(1), QStringLiteral("Satz 1 (19 %)"));
        QCOMPARE(rate->itemText(3), QStringLiteral("Satz 3 (nicht eingerichtet)"));
        // A box narrower than its size hint would cut off its text. The message prints both
        // widths, which helps when the test fails only with certain fonts or styles.
        QVERIFY2(rate->width() >= rate->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(rate->width()).arg(rate->sizeHint().width())));
    }
}

void TestImportSheets::previewMarksDatesOutsideThePeriod_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("source"); // item of "Datum für alle Posten"
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QList<bool>>("marked");
    // Booking dates of the three rows in the MoneyMoney file. They all lie in January 2016, so the
    // period and the year alone decide whether they are marked.
    const QStringList booked{"03.01.2016", "05.01.2016", "07.01.2016"};
    const QString mm = QStringLiteral("moneymoney-bin.kolmm");
    QTest::newRow("in the month") << mm << 2 << "Januar" << "2016" << booked
                                  << QList<bool>{false, false, false};
    QTest::newRow("other month") << mm << 2 << "Februar" << "2016" << booked
                                 << QList<bool>{true, true, true};
    QTest::newRow("other year") << mm << 2 << "Januar" << "2015" << booked
                                << QList<bool>{true, true, true};
    // The first quarter covers January to March, so the January dates lie inside it. "Jahr" covers
    // the twelve months, and there only the year can put a date outside.
    QTest::newRow("quarter") << mm << 2 << "1. Kalendervierteljahr" << "2016" << booked
                             << QList<bool>{false, false, false};
    QTest::newRow("year") << mm << 2 << "Jahr" << "2015" << booked
                          << QList<bool>{true, true, true};
    // A title that names no month, quarter or year gives no limits to compare with, so nothing is
    // marked.
    QTest::newRow("period of its own title") << mm << 2 << "Sonderabrechnung" << "2016" << booked
                                             << QList<bool>{false, false, false};
    QTest::newRow("Lumo, in the month")
        << "credit-notes.kollumo" << 1 << "April" << "2016"
        << QStringList{"20.04.2016", "20.04.2016"} << QList<bool>{false, false};
    QTest::newRow("Lumo, other month")
        << "credit-notes.kollumo" << 1 << "Mai" << "2016"
        << QStringList{"20.04.2016", "20.04.2016"} << QList<bool>{true, true};
}

// The preview shows each row's date with its whole year and marks those outside the months of
// the selected period: the cell's colour and a tooltip naming the period, and a line under the
// table.
void TestImportSheets::previewMarksDatesOutsideThePeriod()
{
    QFETCH(QString, file);
    QFETCH(int, source);
    QFETCH(QString, period);
    QFETCH(QString, year);
    QFETCH(QStringList, dates);
    QFETCH(QList<bool>, marked);
    SheetFixture f(conf());
    // Title and year are set on the selected objects before the file is opened, because the sheet
    // takes the limits of the period from them.
    f.delegate.listController()->selectedObject()->setValue(ThelistKey::title, Value::text(period));
    f.delegate.yearController()->selectedObject()->setValue(YearKey::dateValue, Value::text(year));
    readyToOpen(f);
    f.panels.answer(fixture(file));
    programAction(f.feature, file.endsWith(QStringLiteral("kolmm"))
                                 ? QStringLiteral("MoneyMoney-Umsätze …")
                                 : QStringLiteral("Lumo-Rechnungen …"))
        ->trigger();
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QTableWidget *table = sheet->table();
    QCOMPARE(table->rowCount(), dates.size());
    // Until a date source is chosen the date column is empty and the note hidden, since there is
    // nothing to compare yet.
    QCOMPARE(table->item(0, 0)->text(), QString());
    QVERIFY(sheet->outsideNote()->isHidden());
    sheet->dateChoice()->setCurrentIndex(source);
    Q_EMIT sheet->dateChoice()->activated(source);
    // The usual text colour is taken from another column of the same table instead of being
    // written out, so the test holds with any palette.
    const QColor plain = table->item(0, 2)->foreground().color();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *cell = table->item(row, 0);
        QCOMPARE(cell->text(), dates[row]);
        QCOMPARE(cell->foreground().color() != plain, marked[row]);
        QCOMPARE(cell->font().bold(), marked[row]);
        QCOMPARE(cell->toolTip(),
                 marked[row] ? QStringLiteral("Das Datum %1 liegt nicht im Zeitraum „%2 %3“.")
                                   .arg(dates[row], period, year)
                             : QString());
    }
    const bool any = marked.contains(true);
    // isVisible() is stricter than the isHidden() used above: it is true only when the sheet
    // around the note is shown as well.
    QCOMPARE(sheet->outsideNote()->isVisible(), any);
    if (any) {
        QVERIFY(sheet->outsideNote()->text().contains(
            QStringLiteral("„%1 %2“").arg(period, year)));
    }
    // Marked rows are imported all the same, with their dates.
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.feature.previewSheet());
    QCOMPARE(f.entries().size(), dates.size());
    QVERIFY2(f.alerts.count() == 0, qPrintable(f.alerts.last().text));
}

// Supplies main() with an application object and runs the test class. The generated moc code is
// included after it because a class with Q_OBJECT that is declared in a .cpp file has no header
// for moc to work from.
QTEST_MAIN(TestImportSheets)
#include "tst_importsheets.moc"
