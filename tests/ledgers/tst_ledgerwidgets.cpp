// The ledger windows offscreen: the user's paths through the cash book, the depreciation and
// inventory sheets and the overview.
#include "ledgertesthelpers.h"
#include "entries/amountcases.h"
#include "platform/scriptedlongwork.h"
#include "print/printtestsupport.h"

#include "entries/addcontroller.h"
#include "entries/entrydate.h"
#include "entries/entrywindow.h"
#include "controls/pdfpagesview.h"
#include "ledgers/allowancecontroller.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventorycontroller.h"
#include "ledgers/kassenbuchcontroller.h"
#include "ledgers/ledgerpdfwindow.h"
#include "ledgers/ledgerprint.h"
#include "ledgers/ledgertext.h"
#include "ledgers/uebersichtcontroller.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "model/model.h"
#include "platform/keyedarchive.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <cmath>

// Drives the cash book, depreciation, inventory and overview controllers through their widgets,
// with clicks and typed keys. LedgerFixture supplies the model tree, settings, alerts and panels;
// the controllers act on the tree's selected objects, so a test sets the selection, opens a sheet,
// fills it and then confirms or closes it. Results are read from the model, the tables and in
// places a copy or archive read back. An alert's answer is queued before the action that raises
// it. Printing and some bookings end after their call returns, so those tests wait with the QTRY
// macros.
class TestLedgerWidgets : public QObject
{
    Q_OBJECT

private:
    // A missing child is named in a warning before null is returned: callers mostly use the
    // pointer at once, and the crash alone would not tell which name was wrong.
    template<class T> static T *child(QWidget *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

private Q_SLOTS:
    void cashBookWithCarryOverAndTakeOver();
    void takeOverConfirmChecksTheBalanceAgain();
    void depositSheetRefusesNoNumber();
    void printShowsTheBookAndKeepsThePdf();
    void printTakesTheChosenCurrency();
    void unwritablePdfShowsNothing();
    void printerGetsThePagesOfThePrint();
    void assetBooksItsCompensationEntry();
    void inventoryCancelRemovesOnlyItsItem();
    void overviewShowsTheMonths();
    void cashBookRoads_data();
    void cashBookRoads();
    void cashSheetsClosedStoreNothing();
    void cashBookSumsAtTheBound_data();
    void cashBookSumsAtTheBound();
    void takeOverKeepsTheEntryItShowed();
    void cashTablesAlignAmounts();
    void ledgerTablesAlignAmounts_data();
    void ledgerTablesAlignAmounts();
    void rowsAddedWidenTheirColumns_data();
    void rowsAddedWidenTheirColumns();
    void assetButtonsNeedASelection();
    void yearlyDepreciationOpensInWholeCents_data();
    void yearlyDepreciationOpensInWholeCents();
    void assetSheetBeforeAndAfterALife();
    void cashBookRefusesWhatItCannotHold();
    void inventorySheetsReadTypedDays();
    void ledgerSheetsShowTheirTitlesWhole_data();
    void ledgerSheetsShowTheirTitlesWhole();
    void inventorySheetsCancelOnEveryClosing_data();
    void inventorySheetsCancelOnEveryClosing();
    void inventoryPricesThatDoNotReadKeepOkOff_data();
    void inventoryPricesThatDoNotReadKeepOkOff();
    void assetKeepsItsFirstYearRule_data();
    void assetKeepsItsFirstYearRule();
};

// Follows one book from its sheet to a repeated take-over: 1.250,50 carried over, 250,50 paid out,
// 1.000,00 left.
void TestLedgerWidgets::cashBookWithCarryOverAndTakeOver()
{
    // Declared before the controller and so destroyed after it; the controller is built on the
    // fixture's tree and settings.
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    QCOMPARE(cash.openAction()->objectName(), QStringLiteral("kassenBuchButton"));
    cash.openAction()->trigger();
    QVERIFY(cash.window()->isVisible());

    QTest::mouseClick(child<QPushButton>(cash.window(), "addCashBook"), Qt::LeftButton);
    QDialog *sheet = cash.newBookSheet();
    QVERIFY(sheet && sheet->isVisible());
    child<QCheckBox>(sheet, "carryOver")->setChecked(true);
    // German notation: the point groups thousands and the comma starts the cents. The value 1250.5
    // is exact in a float, so the balance can be compared directly below.
    QTest::keyClicks(child<QLineEdit>(sheet, "carryOverSum"), QStringLiteral("1.250,50"));
    QTest::keyClicks(child<QLineEdit>(sheet, "carryOverTitle"), QStringLiteral("Übertrag"));
    // This is the confirming action of the sheet, whatever its name suggests: a valid sheet
    // becomes a book with its carry-over entry and closes.
    cash.closeAddCashBook();
    QVERIFY(!sheet->isVisible());
    // The new book has to be the selected one, since the take-over further down books into the
    // selection.
    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->selectedObject());
    QVERIFY(book);
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(1250.5f));
    QCOMPARE(f.tree.cashBookItems()->count(), 1);

    // f.entry() also selects the entry it makes, and the selected entry is what the take-over
    // sheet shows. Its amount is text, read as 250.50.
    const ItemPtr journal = f.entry(1, Value::text("250,5"), QStringLiteral("Drucker"));
    journal->setValue(ItemKey::account, Value::text("Büro"));
    cash.takeOverAction()->trigger();
    QDialog *takeOver = cash.takeOverSheet();
    QVERIFY(takeOver && takeOver->isVisible());
    QCOMPARE(child<QLineEdit>(takeOver, "titleField")->text(), QStringLiteral("Drucker"));
    QCOMPARE(child<QLineEdit>(takeOver, "kontoField")->text(), QStringLiteral("Büro"));
    cash.addCashBookItem();
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(1000));
    QCOMPARE(f.tree.cashBookItems()->count(), 2);
    // A confirmed take-over leaves this mark on the journal entry; a cancelled one leaves the
    // field empty.
    QCOMPARE(journal->text(ItemKey::misc9), QStringLiteral("isKassenbuch"));
    auto *table = child<QTableView>(cash.window(), "cashBookItems");
    QCOMPARE(table->model()->rowCount(), 2);
    // Column 7 shows the balance after the row: 1.250,50 - 250,50.
    QCOMPARE(table->model()->index(1, 7).data().toString(), QStringLiteral("1.000,00"));

    // A second take-over of the same entry asks first.
    f.alerts.answer(QStringLiteral("Abbrechen"));
    // The answer is queued beforehand because the question comes up while this call runs.
    // "Abbrechen" keeps the sheet from opening.
    cash.openAddCashBookItem();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Warnung!"));
    QVERIFY(!takeOver->isVisible());
}

void TestLedgerWidgets::takeOverConfirmChecksTheBalanceAgain()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    // Without a book the take-over is refused.
    f.entry(1, Value::text("80"));
    cash.openAddCashBookItem();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Kein Kassenbuch angelegt!"));

    // A book made by add() has no entries; the balance of 100 is set by hand and no entry stands
    // behind it.
    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->add());
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(100));
    cash.openAddCashBookItem();
    QVERIFY(cash.takeOverSheet()->isVisible());
    // The balance falls while the sheet is open.
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(50));
    // The check has to use the balance of this moment: 80 fits the 100 the sheet was opened with,
    // but 50 - 80 would leave -30.
    cash.addCashBookItem();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("negativen Kassenbestand")));
    // A refusal leaves both the entries and the balance alone.
    QCOMPARE(book->items()->size(), 0);
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(50));
}

void TestLedgerWidgets::depositSheetRefusesNoNumber()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->add());
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(20));
    cash.openBareinzahlung();
    QDialog *sheet = cash.depositSheet();
    QVERIFY(sheet->isVisible());
    auto *sum = child<QLineEdit>(sheet, "depositSum");
    // The text has to be a number as a whole; "5x" is not read as 5.
    QTest::keyClicks(sum, QStringLiteral("5x"));
    QPushButton *ok = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Hinzufügen"))
            ok = button;
    QVERIFY(ok && !ok->isEnabled());
    sum->clear();
    QTest::keyClicks(sum, QStringLiteral("50"));
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    // 20 + 50: the refused "5x" has added nothing.
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(70));
}

void TestLedgerWidgets::printShowsTheBookAndKeepsThePdf()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    CashBookLedger::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2024", 250.0f,
                                "Übertrag");
    // The call only starts a job. LongWork tells when the job is done, and the document may still
    // be loading then, so both are waited for in turn.
    cash.printKassenbuch();
    QTRY_VERIFY(!LongWork::current().busy());
    QVERIFY(cash.printWindow() && cash.printWindow()->isVisible());
    QTRY_COMPARE(cash.printWindow()->document()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(cash.printWindow()->document()->pageCount(), 1);
    // The page sizes were read by the job, not on the window's thread.
    const auto *measured = dynamic_cast<MeasuredPdfDocument *>(cash.printWindow()->document());
    // A null pointer would mean that the window shows a plain QPdfDocument, without page sizes
    // measured beforehand.
    QVERIFY(measured);
    QCOMPARE(measured->pageSizes().size(), 1);
    // A PDF file begins with "%PDF". The print stays on disk as well as in the window.
    QVERIFY(readFile(LedgerText::pdfPath("Kassenbuch.pdf")).startsWith("%PDF"));
    // A second print in a row takes the place of the first, in the view too.
    const QPointer<QPdfDocument> first = cash.printWindow()->document();
    cash.printKassenbuch();
    QTRY_VERIFY(!LongWork::current().busy());
    // The QPointer has turned null, so the first document was destroyed and not just taken out of
    // sight.
    QVERIFY(!first);
    auto *view = cash.printWindow()->findChild<PdfPagesView *>();
    QVERIFY(view);
    // The view has to move on with the window: left on the first document, it would point at a
    // deleted object.
    QCOMPARE(view->document(), cash.printWindow()->document());
    QCOMPARE(view->document()->pageCount(), 1);
    // Printing also fills the footer setting with the title of the book; the text ends with a
    // blank, so that a page number can follow.
    QCOMPARE(f.settings.stringForKey("printFooter"), QStringLiteral(" · Kassenbuch 2024 · Seite "));
}

void TestLedgerWidgets::unwritablePdfShowsNothing()
{
    LedgerFixture f;
    QWidget main;
    InventoryController inventory(f.tree, f.settings, &main);
    // A folder in the place of the file: no write can replace it.
    const QString path = LedgerText::pdfPath(QStringLiteral("Inventar.pdf"));
    // A folder cannot be overwritten as a file by any user, so the failure does not depend on the
    // rights of the account that runs the test.
    QVERIFY(QDir().mkpath(path));
    inventory.printInventory();
    QTRY_VERIFY(!LongWork::current().busy());
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Die Datei „Inventar.pdf“ konnte nicht gesichert werden. "
                            "„%1“ ist ein Ordner, keine Datei.")
                 .arg(path));
    // Either no window was made or it stays hidden; an empty preview beside the alert would be
    // wrong.
    QVERIFY(!inventory.printWindow() || !inventory.printWindow()->isVisible());
    QVERIFY(QFileInfo(path).isDir());
    // Left in place, the folder would make a later print to the same path fail too.
    QDir(path).removeRecursively();
}

void TestLedgerWidgets::printerGetsThePagesOfThePrint()
{
    LedgerFixture f;
    // Records the labels of the jobs and can hold one, so a cancel can be pressed while a job is
    // certainly running.
    ScriptedLongWork longWork;
    // This book has no title and no entries of its own; the rows come from the separate list.
    // Sixty of them fill more than one page, so page breaks are compared as well.
    Cashbook book;
    QList<RecordPtr> entries;
    for (int i = 0; i < 60; ++i) {
        auto e = std::make_shared<CashBookItem>();
        e->setValue(CashBookItemKey::sumEinnahme, Value::fromFloat(float(i)));
        entries << e;
    }
    const LedgerPrint::Report report =
        CashBookLedger::report(book, entries, f.settings, QDate(2024, 1, 2), QString());
    QWidget main;
    LedgerPdfWindow window(QStringLiteral("Kassenbuch 2024"), &main);
    // True only says that the job was started; the window shows once the job is done.
    QVERIFY(window.showReport(report, QStringLiteral("Kassenbuch.pdf")));
    QTRY_VERIFY(!longWork.busy());
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Kassenbuch 2024 wird erstellt …")});
    QVERIFY(window.isVisible());
    // Within the screen's free area, however small the screen: the buttons stay reachable.
    QVERIFY(window.screen()->availableGeometry().contains(window.geometry()));
    // Emptied so that the checks below see nothing but the labels of the print jobs.
    longWork.clearLabels();
    auto *print = window.findChild<QPushButton *>(QStringLiteral("printButton"));
    QVERIFY(print);
    QCOMPARE(print->text(), QStringLiteral("Drucken …"));
    const QString printed = f.dir.filePath(QStringLiteral("printed.pdf"));
    // Plays the user's choice in the print dialog: the output goes to a PDF file, and true means
    // "print". The cast to a reference throws if the device is no QPrinter, so a wrong device
    // cannot go unnoticed.
    auto toFile = [&printed](QPagedPaintDevice &device) {
        auto &printer = dynamic_cast<QPrinter &>(device);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };

    // Cancelled in the print dialog: no job at all.
    QTest::mouseClick(print, Qt::LeftButton);
    // Without a queued answer the dialog counts as cancelled: its title was recorded, but no job
    // follows.
    QCOMPARE(f.panels.printTitles(), QStringList{QStringLiteral("Drucken")});
    QVERIFY(!longWork.busy());
    QVERIFY(longWork.labels().isEmpty());

    // "Abbrechen" while it prints: no file of the printer is left.
    f.panels.answerPrint(toFile);
    // Held before the click, so that the cancel is sure to arrive while the job runs. Only after
    // release() can the job go on, meet the cancel and end.
    longWork.hold();
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_VERIFY(longWork.holding());
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Kassenbuch 2024 wird gedruckt …")});
    longWork.pressCancel();
    longWork.release();
    QTRY_VERIFY(!longWork.busy());
    // A cancelled print leaves no half-written file behind and, as the next check shows, raises no
    // alert.
    QVERIFY(!QFile::exists(printed));
    QCOMPARE(f.alerts.count(), 0);

    // Printed: the pages of the PDF shown, as text.
    f.panels.answerPrint(toFile);
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_VERIFY(!longWork.busy());
    QCOMPARE(f.alerts.count(), 0);
    // The same report built once more serves as the pattern. Pages and text are compared, not
    // bytes, since two PDFs with the same content may differ in their metadata.
    const QByteArray built = LedgerPrint::pdf(report);
    QFile file(printed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray paper = file.readAll();
    PrintTest::Pdf shown(built);
    PrintTest::Pdf printout(paper);
    QVERIFY(shown.pageCount() > 1);
    QCOMPARE(printout.pageCount(), shown.pageCount());
    QVERIFY(printout.text(0).contains(QStringLiteral("Kassenbuch")));
    QCOMPARE(printout.allText(), shown.allText());
    // Pages printed as pictures would be many times larger and would hold no text, so the bound
    // and the text comparison together show that text is drawn as text.
    QVERIFY(paper.size() <= 2 * built.size());
}

void TestLedgerWidgets::assetBooksItsCompensationEntry()
{
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    // 13 stands for a whole first year: of 1000 over five years, 200 stay in the first year, and
    // the other 800 are compensated.
    f.settings.setInteger(AllowanceLedger::Keys::yearSplit, 13);
    const ItemPtr e = f.entry(1, Value::text("1190"), QStringLiteral("Laptop"));
    // The depreciation starts from the amount without tax, stored negative as an expense: 1000 of
    // the 1190 paid.
    e->setValue(ItemKey::expenseWithout, Value::fromFloat(-1000));

    // No chart of accounts: refused, and asked again next time.
    allowances.openAllowanceAddSheet();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(!f.settings.boolForKey(AllowanceLedger::Keys::setupDone));

    f.addAccount("4930", "Bürobedarf");
    allowances.openAllowanceAddSheet();
    // The note of the first opening does not replace the sheet, which opens behind it.
    QCOMPARE(f.alerts.last().title, QStringLiteral("Wichtig!"));
    QVERIFY(allowances.addSheet()->isVisible());
    // A useful life below two years is refused.
    allowances.addAllowanceItem();
    QCOMPARE(f.alerts.last().text, QStringLiteral("Bitte eine Abschreibungsdauer angeben."));
    QVERIFY(allowances.addSheet()->isVisible());

    auto *life = child<QComboBox>(allowances.addSheet(), "timeFramePopover");
    // findData() looks for the years kept with the item, not for its position in the list.
    life->setCurrentIndex(life->findData(5));
    // Qt sends activated() only when a user makes a choice, not for setCurrentIndex(), so the
    // signal is sent by hand to make the sheet calculate.
    Q_EMIT life->activated(life->currentIndex());
    // 1000 / 5 = 200 a year, so 1000 - 200 = 800 has to come off the first year's expense.
    QCOMPARE(allowances.calculation().compensationAmount, 800.0f);
    allowances.addAllowanceItem();
    QVERIFY(!allowances.addSheet()->isVisible());
    QCOMPARE(f.client->allowances()->size(), 1);
    QCOMPARE(f.client->allowances()->first()->text(AllowanceKey::duePeriod),
             QStringLiteral("5 Jahre"));

    // Meanwhile the user selects another period's … or no entry: the booking keeps its target.
    f.tree.items()->setSelectionIndexes({});
    // The compensation entry may be booked only after addAllowanceItem() has returned, hence the
    // wait. The purchase and the compensation make two.
    QTRY_COMPARE(f.period->items()->size(), 2);
    const ItemPtr compensation = f.period->items()->last();
    QCOMPARE(compensation->text(ItemKey::title), QStringLiteral("Ausgl. Abschr. Laptop"));
    // Positive, against the -1000 of the purchase: it takes 800 of the expense back.
    QCOMPARE(compensation->value(ItemKey::expenseWithout), Value::fromFloat(800));
    // Booking must not change what the user has selected, and here nothing is selected.
    QCOMPARE(f.tree.items()->selectedObjects(), QList<RecordPtr>());

    // The note shows once; the second take-over warns of the repeat.
    const int shown = f.alerts.count();
    f.alerts.answer(QStringLiteral("Abbrechen"));
    f.tree.items()->setSelectedObjects({e});
    allowances.openAllowanceAddSheet();
    // Exactly one alert more: the warning about the repeat, without the first-time note in front
    // of it.
    QCOMPARE(f.alerts.count(), shown + 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Warnung!"));
}

void TestLedgerWidgets::inventoryCancelRemovesOnlyItsItem()
{
    LedgerFixture f;
    QWidget main;
    InventoryController inventory(f.tree, f.settings, &main);
    auto existing = std::make_shared<InventoryItem>();
    f.tree.inventorys()->addObject(existing);
    const ItemPtr e = f.entry(1, Value::text("119"), QStringLiteral("Drucker"));
    e->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    inventory.openItemAddWindow();
    QVERIFY(inventory.itemAddSheet()->isVisible());
    // The sheet's new item is in the inventory from the moment the sheet opens: the older item and
    // this one.
    QCOMPARE(f.client->inventorys()->size(), 2);
    // The user selects the older item before cancelling.
    f.tree.inventorys()->setSelectedObjects({existing});
    // The sheet has to remember its own item. Removing whatever is selected would delete the older
    // one here.
    inventory.cancelItemAddWindow();
    QCOMPARE(f.client->inventorys()->size(), 1);
    QCOMPARE(f.client->inventorys()->first(), existing);
    QCOMPARE(e->text(ItemKey::misc7), QString());

    // OK marks the entry it was opened for and learns the category typed.
    inventory.openItemAddWindow();
    auto *combo = child<QComboBox>(inventory.itemAddSheet(), "itemComboBox");
    combo->setEditText(QStringLiteral("Technik"));
    // The selection is emptied before the confirmation, so the mark can reach the entry only if
    // the sheet has kept it.
    f.tree.items()->setSelectionIndexes({});
    inventory.itemAddAction();
    QCOMPARE(e->text(ItemKey::misc7), QStringLiteral("isInventory"));
    QCOMPARE(f.client->inventorys()->last()->text(InventoryItemKey::category),
             QStringLiteral("Technik"));
    QVERIFY(inventory.suggestions().categoryArray().contains(QStringLiteral("Technik")));

    // Income is refused.
    f.entry(2, Value::text("5"));
    // An entry of kind 2 is refused before an item is made, so the count stays at the older item
    // and the confirmed one.
    inventory.openItemAddWindow();
    QCOMPARE(f.alerts.last().title, QStringLiteral("Ruhig Brauner!"));
    QCOMPARE(f.client->inventorys()->size(), 2);
}

void TestLedgerWidgets::overviewShowsTheMonths()
{
    LedgerFixture f;
    QWidget main;
    UebersichtController overview(f.tree, &main);
    f.period->items()->append([] {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 3, 3), QTime(12, 0))));
        item->setValue(ItemKey::incomeWithout, Value::fromFloat(1000));
        return item;
    }());
    // The entry was appended to the period directly, not through a controller, so the tree has to
    // be told to arrange its contents anew.
    f.tree.lists()->rearrangeObjects();
    overview.openAction()->trigger();
    QVERIFY(overview.sheet()->isVisible());
    // Months count from 1. March has an entry and shows its box; January has none and stays
    // hidden.
    QVERIFY(overview.month(3).box->isVisibleTo(overview.sheet()));
    QVERIFY(!overview.month(1).box->isVisibleTo(overview.sheet()));
    QCOMPARE(overview.month(3).income->text(), QStringLiteral("1.000,00"));
    // March brings in the whole income of the year, so its bar stands at 100.
    QCOMPARE(overview.month(3).incomeShare->value(), 100);
    QCOMPARE(overview.sumE()->text(), QStringLiteral("1.000,00"));
    overview.closeUebersicht();

    // A year without periods.
    f.year->setThelists(makeList<Thelist>());
    f.tree.lists()->rearrangeObjects();
    const int shown = f.alerts.count();
    overview.generateUebersicht();
    QCOMPARE(f.alerts.count(), shown + 1);
    QCOMPARE(f.alerts.last().text, QStringLiteral("Du hast keinerlei Abrechnungen angelegt."));
}


namespace {

// Returns the first button whose text matches exactly, so the text should occur once in the sheet.
// A shortcut "&" in a label would count as part of the text.
QPushButton *buttonTexted(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

// Selects the old text so that the first key replaces it. With an empty text no key follows and
// the old text stays, merely selected; a caller who wants the field empty has to press Backspace
// as well.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace

void TestLedgerWidgets::cashBookRoads_data()
{
    QTest::addColumn<QString>("carryOver");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("balance"); // the "Kasse" of the last row; empty: deposit refused
    // A negative deposit is a withdrawal: 1.234,56 - 50 = 1.184,56.
    QTest::newRow("carry-over and a withdrawal") << "1.234,56" << "-50" << "1.184,56";
    // 20 - 30 = -10 would be a negative balance, so there is none to expect.
    QTest::newRow("withdrawal beyond the balance") << "20" << "-30" << "";
    // A carry-over of 0 still makes an entry, which leaves the deposit as the second row.
    QTest::newRow("deposit") << "0" << "15,50" << "15,50";
}

// "Neues Kassenbuch …", "2025", "Mit Übertrag beginnen", the sum typed, "Anlegen"; then
// "Bareinzahlung …" on 15.03.2025: the entries carry the days they belong to.
void TestLedgerWidgets::cashBookRoads()
{
    QFETCH(QString, carryOver);
    QFETCH(QString, deposit);
    QFETCH(QString, balance);
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    cash.openAction()->trigger();
    QTest::mouseClick(child<QPushButton>(cash.window(), "addCashBook"), Qt::LeftButton);
    QDialog *sheet = cash.newBookSheet();
    auto *year = child<QComboBox>(sheet, "cashBookYearPopup");
    year->setFocus();
    QTest::keyClicks(year, QStringLiteral("2025"));
    // The box must really have taken the typed year, because the days checked below depend on it.
    QCOMPARE(year->currentText(), QStringLiteral("2025"));
    auto *carry = child<QCheckBox>(sheet, "carryOver");
    // Clicked near the left edge, because a check box reacts only on its box and label; the middle
    // of a wide one can miss both.
    QTest::mouseClick(carry, Qt::LeftButton, {}, QPoint(5, carry->height() / 2));
    QVERIFY(carry->isChecked());
    typeInto(child<QLineEdit>(sheet, "carryOverSum"), carryOver);
    QTest::mouseClick(buttonTexted(sheet, QStringLiteral("Anlegen")), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->selectedObject());
    QVERIFY(book);
    // The carry-over belongs to the first day of the book's year, whatever today is. startOfDay()
    // is used because a day need not begin at 0:00 in every time zone.
    QCOMPARE(book->items()->first()->value(CashBookItemKey::date).toDateTime(),
             QDate(2025, 1, 1).startOfDay());

    QTest::mouseClick(child<QPushButton>(cash.window(), "openBareinzahlung"), Qt::LeftButton);
    QDialog *depositSheet = cash.depositSheet();
    QVERIFY(depositSheet->isVisible());
    auto *day = child<QLineEdit>(depositSheet, "depositDate");
    // The sheet proposes today moved into the book's year. The expected text is calculated the
    // same way, so the test holds in any year.
    QCOMPARE(day->text(),
             EntryDate::text(CashBookLedger::dayInBookYear("2025", QDate::currentDate())));
    typeInto(day, QStringLiteral("15.03.2025"));
    typeInto(child<QLineEdit>(depositSheet, "depositTitle"), QStringLiteral("Entnahme"));
    typeInto(child<QLineEdit>(depositSheet, "depositSum"), deposit);
    QTest::mouseClick(buttonTexted(depositSheet, QStringLiteral("Hinzufügen")), Qt::LeftButton);
    if (balance.isEmpty()) {
        QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
        QVERIFY(f.alerts.last().text.contains(QStringLiteral("negativen Kassenbestand")));
        // A refused withdrawal leaves the sheet open for correction and the book with its
        // carry-over only.
        QVERIFY(depositSheet->isVisible());
        QCOMPARE(book->items()->size(), 1);
        return;
    }
    QVERIFY(!depositSheet->isVisible());
    QCOMPARE(book->items()->size(), 2);
    QCOMPARE(book->items()->last()->value(CashBookItemKey::date).toDateTime(),
             QDate(2025, 3, 15).startOfDay());
    auto *table = child<QTableView>(cash.window(), "cashBookItems");
    // Row 0 is the carry-over, row 1 the deposit; column 1 is the day and column 7 the balance.
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("15.03.2025"));
    QCOMPARE(table->model()->index(1, 7).data().toString(), balance);
}

void TestLedgerWidgets::cashBookSumsAtTheBound_data()
{
    QTest::addColumn<QString>("field"); // "carryOverSum" or "depositSum"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("value");
    for (const char *field : {"carryOverSum", "depositSum"}) {
        // The cases come from a header of the entry tests, which holds both cash fields to the
        // same bound on amounts.
        for (const AmountCase &c : amountCases) {
            // A sum that would take the book below 0 is refused by that rule (cashBookRoads).
            if (c.outcome == AmountCase::Taken && c.value < 0)
                continue;
            QTest::addRow("%s %s", field, c.name) << field << c.text() << int(c.outcome) << c.value;
        }
    }
}

// "Neues Kassenbuch …" with a carry-over, or two "Bareinzahlung …" into a book of 106,00: a sum is
// taken in whole cents, so the table, the print's rows and its head show one balance, and the
// archive holds it; a sum beyond the bound is refused with an alert naming the field, and one
// that is no number keeps the button off; either stores nothing.
void TestLedgerWidgets::cashBookSumsAtTheBound()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, outcome);
    QFETCH(double, value);
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    cash.openAction()->trigger();
    const bool carryOver = field == QLatin1String("carryOverSum");
    CashbookPtr book;
    // A deposit needs a book beforehand. For a carry-over the sheet itself makes the book, so the
    // pointer stays null until the sum has been taken.
    if (!carryOver)
        book = CashBookLedger::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2025",
                                           106.0f, QStringLiteral("Übertrag"));
    const int alertsBefore = f.alerts.count();
    bool okWasOn = false;
    // Opens the sheet of the tested field, fills it and clicks its button. The sheet is returned
    // so that the caller can see whether it closed.
    const auto enter = [&]() -> QDialog * {
        QDialog *sheet = nullptr;
        QString button;
        if (carryOver) {
            QTest::mouseClick(child<QPushButton>(cash.window(), "addCashBook"), Qt::LeftButton);
            sheet = cash.newBookSheet();
            auto *year = child<QComboBox>(sheet, "cashBookYearPopup");
            year->setFocus();
            QTest::keyClicks(year, QStringLiteral("2025"));
            auto *carry = child<QCheckBox>(sheet, "carryOver");
            QTest::mouseClick(carry, Qt::LeftButton, {}, QPoint(5, carry->height() / 2));
            button = QStringLiteral("Anlegen");
        } else {
            QTest::mouseClick(child<QPushButton>(cash.window(), "openBareinzahlung"),
                              Qt::LeftButton);
            sheet = cash.depositSheet();
            typeInto(child<QLineEdit>(sheet, "depositDate"), QStringLiteral("15.03.2025"));
            button = QStringLiteral("Hinzufügen");
        }
        // The data column holds the object name of the field. The temporary byte array lives until
        // the end of this statement, long enough for the search.
        typeInto(child<QLineEdit>(sheet, field.toLatin1().constData()), typed);
        QPushButton *ok = buttonTexted(sheet, button);
        // A text that is no number keeps the button off, as a day that is no date does.
        okWasOn = ok->isEnabled();
        // Clicked even when the button is off: a disabled button ignores the click, and nothing
        // may be stored.
        QTest::mouseClick(ok, Qt::LeftButton);
        return sheet;
    };
    // The whole client as bytes. After a refusal the bytes have to be the same, which also covers
    // fields the test does not name. Taken after the book of 106 was added, so that book does not
    // count as a change.
    const QByteArray before = KeyedArchive::archiveObject(f.client);
    QDialog *sheet = enter();
    QCOMPARE(okWasOn, outcome != AmountCase::NoNumber);
    if (outcome != AmountCase::Taken) {
        QVERIFY(sheet->isVisible());
        // A sum beyond the bound is found on the click and gives one alert. A text that is no
        // number gives none, as its button was off.
        if (outcome == AmountCase::TooLarge) {
            QCOMPARE(f.alerts.count(), alertsBefore + 1);
            QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
            QCOMPARE(f.alerts.last().text,
                     QStringLiteral("%1 ist zu groß: Kolvar nimmt Beträge bis 9.999.999,99 € an.")
                         .arg(carryOver ? QStringLiteral("Der Übertrag") : QStringLiteral("Die Summe")));
        } else {
            QCOMPARE(f.alerts.count(), alertsBefore);
        }
        QCOMPARE(KeyedArchive::archiveObject(f.client), before);
        return;
    }
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.alerts.count(), alertsBefore);
    // A taken carry-over has made the book, which is now the selected one. A deposit is entered a
    // second time, so that amounts not kept in whole cents would add up to a visible difference.
    if (carryOver)
        book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->selectedObject());
    else
        QVERIFY(!enter()->isVisible());
    QVERIFY(okWasOn);
    QVERIFY(book);
    // Whole cents of what the entry window would show for the same sum: 0,005 shows 0,00.
    const double cents = std::round(double(float(value)) * 100.0) / 100.0;
    // With a carry-over the balance is the sum itself; with two deposits it is 106 plus twice the
    // sum.
    const double expected = carryOver ? cents : 106.0 + 2 * cents;
    const float stored = float(book->floatValue(CashbookKey::kassenbestand));
    QVERIFY(std::isfinite(stored));
    QCOMPARE(stored, float(expected));
    const QString shown = LedgerText::amount(expected, true);

    auto *table = child<QTableView>(cash.window(), "cashBookItems");
    // The last row shows the balance after all entries, so it is the one to compare with the
    // book's own.
    const int last = table->model()->rowCount() - 1;
    QCOMPARE(table->model()->index(last, 7).data().toString(), shown);
    // The balance as the print makes it: from 0 through every entry, the carry-over included. It
    // has to give the same text as the table.
    double bestand = 0;
    qint64 number = 0;
    for (const CashBookItemPtr &entry : *book->items())
        CashBookLedger::itemHTMLStringFromItem(*entry, ++number, bestand, true);
    QCOMPARE(LedgerText::amount(bestand, true), shown);
    // The second argument asks for grouped thousands, which the head uses from 1000 on.
    QVERIFY2(CashBookLedger::headHtml(*book, QString(), QString(), QDate(2025, 3, 15), QString())
                 .contains(LedgerText::amount(stored, stored >= 1000)),
             qPrintable(LedgerText::amount(stored, stored >= 1000)));

    // Read back as the program reads its archive.
    const KeyedArchive::Result back = Model::unarchive(KeyedArchive::archiveObject(f.client));
    QVERIFY2(back.ok(), qPrintable(back.error));
    const ClientPtr copy = back.value.objectAs<Client>();
    const CashbookPtr again = copy->cashbooks()->last();
    QCOMPARE(float(again->floatValue(CashbookKey::kassenbestand)), stored);
    // Compared entry by entry, since two changed amounts could cancel each other in the total.
    for (qsizetype i = 0; i < again->items()->size(); ++i)
        QCOMPARE(again->items()->at(i)->value(CashBookItemKey::sumEinnahme),
                 book->items()->at(i)->value(CashBookItemKey::sumEinnahme));
}

void TestLedgerWidgets::cashSheetsClosedStoreNothing()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    cash.openAction()->trigger();
    QTest::mouseClick(child<QPushButton>(cash.window(), "addCashBook"), Qt::LeftButton);
    QDialog *sheet = cash.newBookSheet();
    auto *carry = child<QCheckBox>(sheet, "carryOver");
    QTest::mouseClick(carry, Qt::LeftButton, {}, QPoint(5, carry->height() / 2));
    // A book cannot start below 0.
    typeInto(child<QLineEdit>(sheet, "carryOverSum"), QStringLiteral("-5"));
    QVERIFY(!buttonTexted(sheet, QStringLiteral("Anlegen"))->isEnabled());
    // The confirming action is called directly, past the disabled button: it has to refuse the sum
    // on its own as well.
    cash.closeAddCashBook();
    QCOMPARE(f.tree.cashBooks()->count(), 0);
    sheet->close();
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.tree.cashBooks()->count(), 0);

    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->add());
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(40));
    QTest::mouseClick(child<QPushButton>(cash.window(), "openBareinzahlung"), Qt::LeftButton);
    // Taking 30 out of 40 would be allowed, so only the closing of the sheet keeps this sum out of
    // the book.
    typeInto(child<QLineEdit>(cash.depositSheet(), "depositSum"), QStringLiteral("-30"));
    cash.depositSheet()->close();
    QVERIFY(!cash.depositSheet()->isVisible());
    // A book without entries may have no list at all, which counts as 0 here.
    QCOMPARE(book->items() ? book->items()->size() : 0, 0);
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(40));

    const ItemPtr journal = f.entry(1, Value::text("10"));
    QTest::mouseClick(child<QPushButton>(cash.window(), "openAddCashBookItem"), Qt::LeftButton);
    QVERIFY(cash.takeOverSheet()->isVisible());
    // The 10 would fit the balance of 40, so again the closing alone decides; neither the book nor
    // the mark on the journal entry may change.
    cash.takeOverSheet()->close();
    QCOMPARE(book->items() ? book->items()->size() : 0, 0);
    QCOMPARE(journal->text(ItemKey::misc9), QString());
}

// The sheet takes over the entry it showed, wherever the main table's selection moved meanwhile.
void TestLedgerWidgets::takeOverKeepsTheEntryItShowed()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    const auto book = std::dynamic_pointer_cast<Cashbook>(f.tree.cashBooks()->add());
    book->setValue(CashbookKey::kassenbestand, Value::fromFloat(100));
    const ItemPtr other = f.entry(1, Value::text("99"), QStringLiteral("Anderer"));
    // Made second, so this entry is the selected one when the sheet opens.
    const ItemPtr shown = f.entry(1, Value::text("30"), QStringLiteral("Papier"));
    cash.openAction()->trigger();
    QTest::mouseClick(child<QPushButton>(cash.window(), "openAddCashBookItem"), Qt::LeftButton);
    QDialog *sheet = cash.takeOverSheet();
    QCOMPARE(child<QLineEdit>(sheet, "titleField")->text(), QStringLiteral("Papier"));
    f.tree.items()->setSelectedObjects({other});
    QTest::mouseClick(buttonTexted(sheet, QStringLiteral("Übernehmen")), Qt::LeftButton);
    QCOMPARE(shown->text(ItemKey::misc9), QStringLiteral("isKassenbuch"));
    QCOMPARE(other->text(ItemKey::misc9), QString());
    // 100 - 30. Taking over the entry selected last would have left 1.
    QCOMPARE(book->value(CashbookKey::kassenbestand), Value::fromFloat(70));
}

void TestLedgerWidgets::cashTablesAlignAmounts()
{
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    cash.openAction()->trigger();
    auto *table = child<QTableView>(cash.window(), "cashBookItems");
    // The button follows the selection in the journal: off without an entry, on with one, off
    // again once the selection is emptied.
    QVERIFY(!child<QPushButton>(cash.window(), "openAddCashBookItem")->isEnabled());
    f.entry(1, Value::text("1"));
    QVERIFY(child<QPushButton>(cash.window(), "openAddCashBookItem")->isEnabled());
    f.tree.items()->setSelectionIndexes({});
    QVERIFY(!child<QPushButton>(cash.window(), "openAddCashBookItem")->isEnabled());
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    // Amounts stand right-aligned, the description takes the spare width.
    for (int column : {5, 6, 7})
        QVERIFY(table->itemDelegateForColumn(column));
    // Columns without a delegate of their own give null and are drawn by the table's general one.
    QVERIFY(!table->itemDelegateForColumn(2));
}

void TestLedgerWidgets::ledgerTablesAlignAmounts_data()
{
    QTest::addColumn<bool>("inventory");
    // The headings by which the test finds the amount columns.
    QTest::addColumn<QStringList>("amounts");
    QTest::newRow("inventory") << true
                               << QStringList{QStringLiteral("Brutto"), QStringLiteral("Netto")};
    QTest::newRow("depreciation")
        << false << QStringList{QStringLiteral("Summe"), QStringLiteral("pro Jahr")};
}

void TestLedgerWidgets::ledgerTablesAlignAmounts()
{
    QFETCH(bool, inventory);
    QFETCH(QStringList, amounts);
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    InventoryController items(f.tree, f.settings, &main);
    AllowanceController assets(f.tree, f.settings, entries, &main);
    if (inventory) {
        auto item = std::make_shared<InventoryItem>();
        item->setValue(InventoryItemKey::brutto, Value::fromFloat(1190.5f));
        item->setValue(InventoryItemKey::netto, Value::fromFloat(1000.42f));
        item->setValue(InventoryItemKey::title, Value::text(QStringLiteral("Laserdrucker Büro")));
        item->setValue(InventoryItemKey::category, Value::text(QStringLiteral("Büroausstattung")));
        f.tree.inventorys()->addObject(item);
    } else {
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(1200));
        asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(400));
        f.tree.allowances()->addObject(asset);
    }
    QWidget *window = inventory ? items.window() : assets.window();
    auto *table = window->findChild<QTableView *>();
    QVERIFY(table);
    const QAbstractItemModel *model = table->model();
    QCOMPARE(model->rowCount(), 1);
    // Found by heading, so the order of the columns is free. A heading that does not exist leaves
    // the index at -1 and fails with its name.
    for (const QString &title : amounts) {
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == title)
                column = c;
        }
        QVERIFY2(column >= 0, qPrintable(title));
        const QModelIndex index = model->index(0, column);
        // The role gives the flags as a number. Testing the bit for right leaves the vertical
        // alignment open.
        const auto alignment = Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt());
        QVERIFY2(alignment & Qt::AlignRight, qPrintable(title));
        // Two digits have to follow the comma at the end of the text: 1190.5 ends in ",50", not in
        // ",5".
        QVERIFY2(index.data().toString().contains(QRegularExpression(QStringLiteral(",\\d\\d$"))),
                 qPrintable(index.data().toString()));
    }
    // Every cell's text and every heading fits its column beside the cell's margins (3 pixels
    // each side): nothing is elided.
    window->show();
    // Measured only once the window is on screen, since the layout settles the column widths when
    // it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QFontMetrics metrics(table->font());
    // The heading may use a different font from the cells, so each text is measured with its own.
    const QFontMetrics headerMetrics(table->horizontalHeader()->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        const QString text = model->index(0, c).data().toString();
        const int width = table->horizontalHeader()->sectionSize(c);
        QVERIFY2(metrics.horizontalAdvance(text) + 6 <= width,
                 qPrintable(text + QStringLiteral(" ") + QString::number(width)));
        QVERIFY2(headerMetrics.horizontalAdvance(heading) + 6 <= width, qPrintable(heading));
    }
}

void TestLedgerWidgets::rowsAddedWidenTheirColumns_data()
{
    QTest::addColumn<bool>("asset");
    QTest::newRow("new cash book with carry-over") << false;
    QTest::newRow("new asset") << true;
}

// Rows added while the window is open, by its own sheets: every cell and heading fits its
// column at once, not only once the window is opened again.
void TestLedgerWidgets::rowsAddedWidenTheirColumns()
{
    QFETCH(bool, asset);
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    KassenbuchController cash(f.tree, f.settings, &main);
    AllowanceController assets(f.tree, f.settings, entries, &main);
    QWidget *window = asset ? assets.window() : cash.window();
    (asset ? assets.openAction() : cash.openAction())->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *table = window->findChild<QTableView *>(asset ? QStringLiteral("allowances")
                                                        : QStringLiteral("cashBookItems"));
    QVERIFY(table);
    // Empty at first, so widths that fit later must come from the row added while the window is
    // open.
    QCOMPARE(table->model()->rowCount(), 0);

    if (asset) {
        f.addAccount("4930", "Bürobedarf");
        const ItemPtr e = f.entry(1, Value::text("1190"), QStringLiteral("Laptop"));
        e->setValue(ItemKey::expenseWithout, Value::fromFloat(-1000));
        assets.openAllowanceAddSheet();
        QVERIFY(assets.addSheet()->isVisible());
        auto *life = child<QComboBox>(assets.addSheet(), "timeFramePopover");
        // Looks for a life of 13 years: 1000 / 13 = 76,92 a year, an amount that does not come out
        // even.
        life->setCurrentIndex(life->findData(13));
        Q_EMIT life->activated(life->currentIndex());
        assets.addAllowanceItem();
        QVERIFY(!assets.addSheet()->isVisible());
    } else {
        QTest::mouseClick(child<QPushButton>(window, "addCashBook"), Qt::LeftButton);
        QDialog *sheet = cash.newBookSheet();
        QVERIFY(sheet && sheet->isVisible());
        child<QCheckBox>(sheet, "carryOver")->setChecked(true);
        // A long amount, to make the amount columns grow beyond what their headings need.
        QTest::keyClicks(child<QLineEdit>(sheet, "carryOverSum"), QStringLiteral("1.250.000,50"));
        QTest::keyClicks(child<QLineEdit>(sheet, "carryOverTitle"),
                         QStringLiteral("Übertrag aus dem Vorjahr"));
        cash.closeAddCashBook();
        QVERIFY(!sheet->isVisible());
    }
    const QAbstractItemModel *model = table->model();
    QCOMPARE(model->rowCount(), 1);
    const QFontMetrics metrics(table->font());
    const QFontMetrics headerMetrics(table->horizontalHeader()->font());
    // Gives the first text that does not fit, with the width of its column, or an empty string. A
    // failed comparison thus prints which text was cut.
    const auto cut = [&]() -> QString {
        for (int c = 0; c < model->columnCount(); ++c) {
            // A hidden column has width 0, so any text in it would count as cut.
            if (table->isColumnHidden(c))
                continue;
            const QString text = model->index(0, c).data().toString();
            const QString heading = model->headerData(c, Qt::Horizontal).toString();
            const int width = table->horizontalHeader()->sectionSize(c);
            if (metrics.horizontalAdvance(text) + 6 > width)
                return text + QStringLiteral(" in ") + QString::number(width);
            if (headerMetrics.horizontalAdvance(heading) + 6 > width)
                return heading + QStringLiteral(" in ") + QString::number(width);
        }
        return QString();
    };
    // Asked repeatedly, because the columns may be fitted only when the event loop runs after the
    // row was added.
    QTRY_COMPARE(cut(), QString());
}

void TestLedgerWidgets::assetButtonsNeedASelection()
{
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    QWidget *window = allowances.window();
    // The two buttons depend on different selections: this one needs a journal entry, the other an
    // asset. Selecting an entry must therefore not turn on the booking of a yearly amount.
    auto *add = child<QPushButton>(window, "openAllowanceAddSheet");
    auto *book = child<QPushButton>(window, "createNewItemFromAllowance");
    QVERIFY(!add->isEnabled());
    QVERIFY(!book->isEnabled());
    f.entry(1, Value::text("1190"), QStringLiteral("Laptop"));
    QVERIFY(add->isEnabled());
    QVERIFY(!book->isEnabled());
    auto asset = std::make_shared<Allowance>();
    f.tree.allowances()->addObject(asset);
    f.tree.allowances()->setSelectedObjects({asset});
    QVERIFY(book->isEnabled());
    // Emptying the selection has to turn the button off again, or a click would have no asset to
    // book.
    f.tree.allowances()->setSelectionIndexes({});
    QVERIFY(!book->isEnabled());
}

void TestLedgerWidgets::yearlyDepreciationOpensInWholeCents_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("sum");
    QTest::newRow("second year") << "2025" << "33,33";
    // The last year takes the cent lost by rounding: 33,33 + 33,33 + 33,34 = 100,00.
    QTest::newRow("last year") << "2026" << "33,34";
}

// 100,00 over three years: 66,67 compensated in 2024, then 33,33 and 33,34.
void TestLedgerWidgets::yearlyDepreciationOpensInWholeCents()
{
    QFETCH(QString, year);
    QFETCH(QString, sum);
    LedgerFixture f;
    // The fixture's year is renamed, so the same asset is booked once as its second and once as
    // its last year.
    f.year->setValue(YearKey::dateValue, Value::text(year));
    f.settings.setInteger(AllowanceLedger::Keys::yearSplit, 13);
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    // The yearly amount is booked into the selected period, so a year and a period have to be
    // selected first.
    f.tree.years()->setSelectionIndex(0);
    f.tree.lists()->setSelectionIndex(0);
    auto asset = std::make_shared<Allowance>();
    asset->setValue(AllowanceKey::titel, Value::text("Drucker"));
    asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(100));
    // The asset holds its yearly figure unrounded, 33.3333…; whole cents are made only for the
    // booking.
    asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(100.0f / 3.0f));
    asset->setValue(AllowanceKey::creationYear, Value::text("2024"));
    asset->setValue(AllowanceKey::dueYear, Value::text("2026"));
    f.tree.allowances()->addObject(asset);
    f.tree.allowances()->setSelectedObjects({asset});
    allowances.openAllowanceWindow();
    QTest::mouseClick(child<QPushButton>(allowances.window(), "createNewItemFromAllowance"),
                      Qt::LeftButton);
    // The window may open after the click has returned, hence the wait.
    QTRY_VERIFY(entries.entryWindow() && entries.entryWindow()->isVisible());
    QCOMPARE(child<QLineEdit>(entries.entryWindow(), "sumField")->text(), sum);
    // The booked entry is checked as well as the field, so the window cannot show a rounded sum
    // over an unrounded amount.
    const ItemPtr booked = f.period->items()->last();
    QCOMPARE(LedgerText::amount(booked->floatValue(ItemKey::amount), true), sum);
    // The list keeps the asset's own yearly figure.
    QCOMPARE(float(asset->floatValue(AllowanceKey::sumPerYear)), 100.0f / 3.0f);
    entries.entryWindow()->close();
}

// "–" until a useful life is chosen, no "1 Jahr"; "5 Jahre" by keys; the selection moved on;
// "Hinzufügen" books the entry the sheet was opened for.
void TestLedgerWidgets::assetSheetBeforeAndAfterALife()
{
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    f.settings.setInteger(AllowanceLedger::Keys::yearSplit, 13);
    // Marks the first-time note as shown, so that only the sheet comes up.
    f.settings.setBool(AllowanceLedger::Keys::setupDone, true);
    f.addAccount("4930", "Bürobedarf");
    const ItemPtr laptop = f.entry(1, Value::text("1190"), QStringLiteral("Laptop"));
    laptop->setValue(ItemKey::expenseWithout, Value::fromFloat(-1000));
    allowances.openAllowanceWindow();
    QTest::mouseClick(child<QPushButton>(allowances.window(), "openAllowanceAddSheet"),
                      Qt::LeftButton);
    QDialog *sheet = allowances.addSheet();
    QVERIFY(sheet && sheet->isVisible());
    const QString before = child<QLabel>(sheet, "calculation")->text();
    QVERIFY2(before.contains(QStringLiteral("Pro Jahr: –")), qPrintable(before));
    QVERIFY(before.contains(QStringLiteral("Ausgleichsbetrag: –")));
    QVERIFY(before.contains(QStringLiteral("Ende: –")));
    // Without a life, the yearly amount would be 1000 / 0, which is infinity for a float; the
    // dashes have to stand in its place.
    QVERIFY(!before.contains(QStringLiteral("∞")));
    auto *life = child<QComboBox>(sheet, "timeFramePopover");
    // findText() gives -1 for a text that is not in the list.
    QCOMPARE(life->findText(QStringLiteral("1 Jahr")), -1);
    life->setFocus();
    // Four steps from the empty choice: 2, 3, 4 and 5 years, as there is no "1 Jahr".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(life, Qt::Key_Down);
    QCOMPARE(life->currentText(), QStringLiteral("5 Jahre"));
    const QString after = child<QLabel>(sheet, "calculation")->text();
    // 1000 / 5 = 200: keys alone have to start the calculation, without a click in the list.
    QVERIFY2(after.contains(QStringLiteral("Pro Jahr: 200,00")), qPrintable(after));
    const ItemPtr other = f.entry(1, Value::text("50"), QStringLiteral("Maus"));
    // The new entry "Maus" is now selected, so a sheet that reads the selection when confirmed
    // would book the wrong one.
    QVERIFY(f.tree.items()->selectedObject() == RecordPtr(other));
    QTest::mouseClick(buttonTexted(sheet, QStringLiteral("Hinzufügen")), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.client->allowances()->size(), 1);
    QCOMPARE(f.client->allowances()->first()->text(AllowanceKey::titel), QStringLiteral("Laptop"));
    QCOMPARE(f.client->allowances()->first()->text(AllowanceKey::duePeriod),
             QStringLiteral("5 Jahre"));
}

// The cash book prints the sign chosen in the preferences, not a fixed euro.
void TestLedgerWidgets::printTakesTheChosenCurrency()
{
    LedgerFixture f;
    // Two settings work together: this one asks for a currency in the print, the next one chooses
    // which.
    f.settings.setBool(QStringLiteral("prefsPrintCurrency"), true);
    f.settings.setInteger(QStringLiteral("prefsCurrency"), 5); // "Schweizer Franken (Fr.)"
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    CashBookLedger::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2024", 250.0f,
                                "Übertrag");
    cash.printKassenbuch();
    // Waiting for Ready covers both the job and the loading of its PDF.
    QTRY_COMPARE(cash.printWindow()->document()->status(), QPdfDocument::Status::Ready);
    const QString text = cash.printWindow()->document()->getAllText(0).text();
    QVERIFY2(text.contains(QStringLiteral("250,00 Fr.")), qPrintable(text.left(400)));
    QVERIFY(!text.contains(QStringLiteral("€")));
}

namespace {

// Asks for the standard button, not for its label, so the language does not matter. Null if the
// sheet has no button box or the box no such button.
QPushButton *okOf(QDialog *sheet)
{
    auto *buttons = sheet->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

} // namespace

// A book of 2024 with a carry-over of 100: "Bareinzahlung …" starts on today in 2024, takes only
// a readable day of 2024; the expense paid from the deposit keeps "Eintrag löschen" from taking
// the deposit out.
void TestLedgerWidgets::cashBookRefusesWhatItCannotHold()
{
    namespace L = CashBookLedger;
    LedgerFixture f;
    QWidget main;
    KassenbuchController cash(f.tree, f.settings, &main);
    cash.openAction()->trigger();
    const CashbookPtr book = L::addCashBook(*f.tree.cashBooks(), *f.tree.cashBookItems(), "2024",
                                            100.0f, QStringLiteral("Übertrag"));

    QTest::mouseClick(child<QPushButton>(cash.window(), "openBareinzahlung"), Qt::LeftButton);
    QDialog *sheet = cash.depositSheet();
    QVERIFY(sheet->isVisible());
    auto *day = child<QLineEdit>(sheet, "depositDate");
    QCOMPARE(day->text(), EntryDate::text(L::dayInBookYear("2024", QDate::currentDate())));
    // The line above takes its expected text from the ledger's own function; this one checks the
    // year independently of it.
    QCOMPARE(day->text().right(5), QStringLiteral(".2024"));
    // The day has the focus when the sheet opens, so typing can begin with it.
    QCOMPARE(sheet->focusWidget(), day);
    QTest::keyClicks(child<QLineEdit>(sheet, "depositSum"), QStringLiteral("50"));
    QPushButton *add = buttonTexted(sheet, QStringLiteral("Hinzufügen"));
    QVERIFY(add->isEnabled());
    typeInto(day, QStringLiteral("31.02.2024"));
    QVERIFY(!add->isEnabled());
    // A day of another year: refused, the sheet stays as typed.
    typeInto(day, QStringLiteral("13.12.2026"));
    // A real day turns the button on again. That it lies in another year comes out only on the
    // click, with an alert.
    QVERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Das Datum 13.12.2026 liegt nicht im Jahr 2024 dieses Kassenbuchs."));
    QVERIFY(sheet->isVisible());
    QCOMPARE(day->text(), QStringLiteral("13.12.2026"));
    QCOMPARE(child<QLineEdit>(sheet, "depositSum")->text(), QStringLiteral("50"));
    QCOMPARE(book->items()->size(), 1);
    // Only the day is corrected; the sum of 50 typed before the refusal is still there and is
    // booked with it.
    typeInto(day, QStringLiteral("05.01.2024"));
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    auto *table = child<QTableView>(cash.window(), "cashBookItems");
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("05.01.2024"));

    // An expense of 119 of 10 January, paid from the deposit.
    const ItemPtr journal = f.entry(1, Value::text("119"), QStringLiteral("Drucker"));
    journal->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 1, 10), QTime(12, 0))));
    QTest::mouseClick(child<QPushButton>(cash.window(), "openAddCashBookItem"), Qt::LeftButton);
    QTest::mouseClick(buttonTexted(cash.takeOverSheet(), QStringLiteral("Übernehmen")),
                      Qt::LeftButton);
    QCOMPARE(table->model()->rowCount(), 3);
    // 100 + 50 - 119 = 31.
    QCOMPARE(table->model()->index(2, 7).data().toString(), QStringLiteral("31,00"));

    // The deposit selected in the table, "Eintrag löschen", "Löschen": refused.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 2)).center());
    // The table and the controller share one selection, and the delete button acts on it: row 1 is
    // the deposit.
    QCOMPARE(f.tree.cashBookItems()->selectionIndex(), 1);
    f.alerts.answer(QStringLiteral("Löschen"));
    QTest::mouseClick(child<QPushButton>(cash.window(), "deleteCashBookItem"), Qt::LeftButton);
    // Two alerts follow each other: the question, answered with "Löschen", and then the refusal.
    // The question is therefore the last but one.
    QCOMPARE(f.alerts.shown().at(f.alerts.count() - 2).title, QStringLiteral("Warnung!"));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // Without the deposit, only the carry-over would stand against the expense of 10 January: 100
    // - 119 = -19.
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Dieser Eintrag kann nicht gelöscht werden: Das Kassenbuch hätte am "
                            "10.01.2024 einen negativen Kassenbestand (-19,00)."));
    QCOMPARE(table->model()->rowCount(), 3);

    // What the book holds, as its reader reads it.
    const CashbookPtr read = Model::duplicate(book);
    QCOMPARE(read->items()->size(), 3);
    QCOMPARE(read->value(CashbookKey::kassenbestand), Value::fromFloat(31));
    // Compared as a day in local time, so the time of day stored with it does not matter.
    QCOMPARE(LedgerText::localDay(read->items()->at(1)->value(CashBookItemKey::date)),
             QDate(2024, 1, 5));
    QCOMPARE(read->items()->at(1)->value(CashBookItemKey::sumEinnahme), Value::fromFloat(50));
    QCOMPARE(read->items()->at(2)->value(CashBookItemKey::kassenbestand), Value::fromFloat(31));
    QCOMPARE(f.alerts.unscriptedCount(), 2); // the two "Fehler!" alerts, each with its one "OK"
}

// "Ausgewählten Posten übernehmen …" only with a selected entry; both sheets read a typed day as
// the entry window does and keep OK off while it is none.
void TestLedgerWidgets::inventorySheetsReadTypedDays()
{
    LedgerFixture f;
    QWidget main;
    InventoryController inventory(f.tree, f.settings, &main);
    inventory.showInventoryWindow();
    auto *take = child<QPushButton>(inventory.window(), "openItemAddWindow");
    QVERIFY(!take->isEnabled());
    const ItemPtr e = f.entry(1, Value::text("119"), QStringLiteral("Drucker"));
    e->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    // The time 9:30 is there so that the test can see whether a newly typed day keeps it.
    e->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 5, 2), QTime(9, 30))));
    QVERIFY(take->isEnabled());
    QTest::mouseClick(take, Qt::LeftButton);
    QDialog *sheet = inventory.itemAddSheet();
    QVERIFY(sheet->isVisible());
    auto *date = child<QLineEdit>(sheet, "date");
    QCOMPARE(date->text(), QStringLiteral("02.05.2024"));
    // 31 February has the form of a date but does not exist, so it does not count as a day.
    typeInto(date, QStringLiteral("31.02.2024"));
    QVERIFY(!okOf(sheet)->isEnabled());
    typeInto(date, QStringLiteral("05.01.2024"));
    QVERIFY(okOf(sheet)->isEnabled());
    QTest::mouseClick(okOf(sheet), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(e->text(ItemKey::misc7), QStringLiteral("isInventory"));
    const InventoryItemPtr taken = Model::duplicate(f.client->inventorys()->last());
    // Only the day was typed: 9:30 is carried over from the entry.
    QCOMPARE(taken->value(InventoryItemKey::date).toDateTime().toLocalTime(),
             QDateTime(QDate(2024, 1, 5), QTime(9, 30)));

    f.tree.items()->setSelectionIndexes({});
    QVERIFY(!take->isEnabled());

    QTest::mouseClick(child<QPushButton>(inventory.window(), "openDirectAddWindow"),
                      Qt::LeftButton);
    QDialog *direct = inventory.directAddSheet();
    auto *day = child<QLineEdit>(direct, "date");
    // There is no entry to take a day from, so the direct sheet starts with today.
    QCOMPARE(day->text(), EntryDate::text(QDate::currentDate()));
    // One-digit days and months and a two-digit year are read too: this is 5 January 2024.
    typeInto(day, QStringLiteral("5.1.24"));
    QTest::mouseClick(okOf(direct), Qt::LeftButton);
    QVERIFY(!direct->isVisible());
    const InventoryItemPtr added = Model::duplicate(f.client->inventorys()->last());
    QCOMPARE(LedgerText::localDay(added->value(InventoryItemKey::date)), QDate(2024, 1, 5));
    QCOMPARE(f.client->inventorys()->size(), 2);
}

void TestLedgerWidgets::ledgerSheetsShowTheirTitlesWhole_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("take-over into the cash book") << "cashBookItemPanel";
    QTest::newRow("deposit") << "cashItemWindow";
    QTest::newRow("new cash book") << "newCashBookPanel";
    QTest::newRow("take-over into the inventory") << "inventodyItemAddWindow";
    QTest::newRow("new inventory item") << "inventoryDirectAddWindow";
    QTest::newRow("depreciation") << "allowanceAddSheet";
}

// The frame's title is drawn in the window manager's font, larger and bold: the sheet leaves it
// half its width again beside the frame's buttons.
void TestLedgerWidgets::ledgerSheetsShowTheirTitlesWhole()
{
    QFETCH(QString, sheet);
    LedgerFixture f;
    f.settings.setBool(AllowanceLedger::Keys::setupDone, true);
    f.addAccount("4930", "Bürobedarf");
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    KassenbuchController cash(f.tree, f.settings, &main);
    InventoryController inventory(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    // The sheets need a book with money in it, a selected entry and, for the depreciation, an
    // account. Every data row opens all six sheets and then looks at one of them.
    f.tree.cashBooks()->add()->setValue(CashbookKey::kassenbestand, Value::fromFloat(100));
    f.entry(1, Value::text("10"), QStringLiteral("Papier"));
    cash.openAddCashBookItem();
    cash.openBareinzahlung();
    cash.addCashBook();
    inventory.openItemAddWindow();
    inventory.openDirectAddWindow();
    allowances.openAllowanceAddSheet();
    QDialog *shown = nullptr;
    // Sheets are windows of their own, so they are looked up among the application's top-level
    // widgets by object name.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == sheet)
            shown = qobject_cast<QDialog *>(top);
    QVERIFY(shown && shown->isVisible());
    const QFontMetrics metrics(shown->font());
    // One and a half times the title in the sheet's own font, plus 160 pixels for the buttons: a
    // title of 200 pixels needs a width of 460.
    QVERIFY2(shown->width() >= metrics.horizontalAdvance(shown->windowTitle()) * 3 / 2 + 160,
             qPrintable(QString::number(shown->width())));
}

void TestLedgerWidgets::inventorySheetsCancelOnEveryClosing_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("road");
    // Two sheets with four ways of closing each give eight rows.
    for (const char *sheet : {"openItemAddWindow", "openDirectAddWindow"})
        for (const char *road : {"Esc", "title bar", "Abbrechen", "program ends"})
            QTest::addRow("%s, %s", sheet, road) << sheet << road;
}

// However a sheet closes but by "OK", the item it made goes and its entry stays unmarked; the
// entry is then taken over once, by the next sheet confirmed.
void TestLedgerWidgets::inventorySheetsCancelOnEveryClosing()
{
    QFETCH(QString, sheet);
    QFETCH(QString, road);
    LedgerFixture f;
    QWidget main;
    InventoryController inventory(f.tree, f.settings, &main);
    auto existing = std::make_shared<InventoryItem>();
    f.tree.inventorys()->addObject(existing);
    const ItemPtr e = f.entry(1, Value::text("119"), QStringLiteral("Drucker"));
    e->setValue(ItemKey::expenseWith, Value::fromFloat(-119));
    inventory.showInventoryWindow();
    // The "sheet" of the data is the name of the button that opens it.
    auto *open = child<QPushButton>(inventory.window(), sheet.toLatin1().constData());
    // Used for the first opening, for the second click and for opening again. Null means that no
    // sheet is to be seen after the click.
    const auto openSheet = [&]() -> QDialog * {
        QTest::mouseClick(open, Qt::LeftButton);
        QDialog *shown = sheet == QLatin1String("openItemAddWindow") ? inventory.itemAddSheet()
                                                                     : inventory.directAddSheet();
        return shown && shown->isVisible() ? shown : nullptr;
    };
    QDialog *dialog = openSheet();
    QVERIFY(dialog);
    // The older item and the one the sheet has just made.
    QCOMPARE(f.client->inventorys()->size(), 2);
    auto *title = child<QLineEdit>(dialog, "title");
    typeInto(title, QStringLiteral("Laserdrucker"));
    // A second click while the sheet is open makes no second item.
    QCOMPARE(openSheet(), dialog);
    QCOMPARE(f.client->inventorys()->size(), 2);

    // Esc goes to the title field and has to reach the dialog from there. endSheets() is the call
    // for the end of the program; unlike the other roads it needs no event from the user.
    if (road == QLatin1String("Esc"))
        QTest::keyClick(title, Qt::Key_Escape);
    else if (road == QLatin1String("title bar"))
        QVERIFY(dialog->close());
    else if (road == QLatin1String("Abbrechen"))
        QTest::mouseClick(buttonTexted(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    else
        inventory.endSheets();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.client->inventorys()->size(), 1);
    // The remaining item has to be the older one; the count alone would not show which of the two
    // went.
    QCOMPARE(f.client->inventorys()->first(), existing);
    QCOMPARE(e->text(ItemKey::misc7), QString());

    // Opened again and confirmed: one item more, the entry marked once.
    QCOMPARE(openSheet(), dialog);
    QCOMPARE(f.alerts.count(), 0); // not taken over before: no question
    typeInto(child<QLineEdit>(dialog, "title"), QStringLiteral("Laserdrucker"));
    QTest::mouseClick(okOf(dialog), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.client->inventorys()->size(), 2);
    QCOMPARE(f.client->inventorys()->last()->text(InventoryItemKey::title),
             QStringLiteral("Laserdrucker"));
    // The entry is selected in both cases, but only the take-over sheet marks it.
    QCOMPARE(e->text(ItemKey::misc7), sheet == QLatin1String("openItemAddWindow")
                                          ? QStringLiteral("isInventory")
                                          : QString());
    // What the program ends with after "OK" stays.
    inventory.endSheets();
    // A confirmed item no longer belongs to a sheet, so ending the sheets must not remove it.
    QCOMPARE(f.client->inventorys()->size(), 2);
}

void TestLedgerWidgets::inventoryPricesThatDoNotReadKeepOkOff_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<float>("stored");
    for (const char *field : {"brutto", "netto"}) {
        QTest::addRow("%s: word", field) << field << "neunzig" << false << 0.0f;
        QTest::addRow("%s: two commas", field) << field << "1,2,3" << false << 0.0f;
        // A number as such, but above the largest float of about 3.4e38; stored, it would become
        // infinity.
        QTest::addRow("%s: beyond a float", field) << field << "1e39" << false << 0.0f;
        QTest::addRow("%s: German", field) << field << "1.234,56" << true << 1234.56f;
        QTest::addRow("%s: whole", field) << field << "90" << true << 90.0f;
        // An emptied price is allowed and stored as 0.
        QTest::addRow("%s: emptied", field) << field << "" << true << 0.0f;
    }
}

// A price that does not read keeps "OK" off, as a day that is no date does; one that reads is
// stored as typed.
void TestLedgerWidgets::inventoryPricesThatDoNotReadKeepOkOff()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, reads);
    QFETCH(float, stored);
    LedgerFixture f;
    QWidget main;
    InventoryController inventory(f.tree, f.settings, &main);
    inventory.showInventoryWindow();
    QTest::mouseClick(child<QPushButton>(inventory.window(), "openDirectAddWindow"),
                      Qt::LeftButton);
    QDialog *sheet = inventory.directAddSheet();
    QVERIFY(sheet->isVisible());
    auto *price = child<QLineEdit>(sheet, field.toLatin1().constData());
    // Starts with a price that reads, so a button that goes off must do so because of the text
    // typed next.
    typeInto(price, QStringLiteral("12,50"));
    QVERIFY(okOf(sheet)->isEnabled());
    typeInto(price, typed);
    // With an empty text, typeInto() has only selected the old price; Backspace removes it.
    if (typed.isEmpty())
        QTest::keyClick(price, Qt::Key_Backspace);
    QCOMPARE(price->text(), typed);
    QCOMPARE(okOf(sheet)->isEnabled(), reads);
    // Clicked in either case: a disabled "OK" has to leave the sheet open and store nothing.
    QTest::mouseClick(okOf(sheet), Qt::LeftButton);
    QCOMPARE(sheet->isVisible(), !reads);
    if (!reads) {
        // Corrected, it goes.
        typeInto(price, QStringLiteral("90"));
        QVERIFY(okOf(sheet)->isEnabled());
        QTest::mouseClick(okOf(sheet), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        // The corrected price is what the checks shared by both cases expect from here on.
        stored = 90;
    }
    // Exactly one item, even where the first click on "OK" was refused.
    QCOMPARE(f.client->inventorys()->size(), 1);
    const InventoryItemPtr item = f.client->inventorys()->first();
    QCOMPARE(item->value(field == QLatin1String("brutto") ? InventoryItemKey::brutto
                                                          : InventoryItemKey::netto),
             Value::fromFloat(stored));
}

void TestLedgerWidgets::assetKeepsItsFirstYearRule_data()
{
    QTest::addColumn<QString>("road"); // how the second sheet with another rule ends
    QTest::addColumn<QString>("rule");
    // Ways of closing and rules are paired, not crossed: three rows cover three of each.
    QTest::newRow("Esc") << "Esc" << "Halbe Jahresrate";
    QTest::newRow("Abbrechen") << "Abbrechen" << "Anteilig ab Juli";
    QTest::newRow("title bar") << "title bar" << "Ganze Jahresrate (ab Januar)";
}

// 100,00 over three years with a whole first year: 66,67 compensated, then 33,33 and 33,34.
// Another rule chosen in a sheet that is then cancelled changes neither the stored choice nor
// the asset's years; the asset keeps its own rule even when the choice changes.
void TestLedgerWidgets::assetKeepsItsFirstYearRule()
{
    QFETCH(QString, road);
    QFETCH(QString, rule);
    LedgerFixture f;
    QWidget main;
    AddController entries(f.tree, f.settings, &main);
    AllowanceController allowances(f.tree, f.settings, entries, &main);
    f.settings.setInteger(AllowanceLedger::Keys::yearSplit, 13);
    f.settings.setBool(AllowanceLedger::Keys::setupDone, true);
    f.addAccount("4930", "Bürobedarf");
    f.tree.years()->setSelectionIndex(0);
    f.tree.lists()->setSelectionIndex(0);
    const ItemPtr printer = f.entry(1, Value::text("100"), QStringLiteral("Drucker"));
    printer->setValue(ItemKey::expenseWithout, Value::fromFloat(-100));
    // The purchase makes 2024 the first year, so 2025 and 2026 are the years booked later.
    printer->setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 3, 15), QTime(12, 0))));
    allowances.openAllowanceWindow();
    auto *add = child<QPushButton>(allowances.window(), "openAllowanceAddSheet");
    QTest::mouseClick(add, Qt::LeftButton);
    QDialog *sheet = allowances.addSheet();
    auto *life = child<QComboBox>(sheet, "timeFramePopover");
    life->setFocus();
    // Two steps from the empty choice: 2 years, then 3.
    QTest::keyClick(life, Qt::Key_Down);
    QTest::keyClick(life, Qt::Key_Down);
    QCOMPARE(life->currentText(), QStringLiteral("3 Jahre"));
    QTest::mouseClick(buttonTexted(sheet, QStringLiteral("Hinzufügen")), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.client->allowances()->size(), 1);
    const auto asset = std::dynamic_pointer_cast<Allowance>(f.client->allowances()->first());
    // The answer is 13 and not the 0 passed in, so the rule was stored with the asset.
    QCOMPARE(AllowanceLedger::firstYearRule(*asset, 0), qint64(13));
    QTRY_COMPARE(f.period->items()->size(), 2); // the compensation entry
    const ItemPtr compensation = f.period->items()->last();
    // 100,00 - 33,33 = 66,67: the first year keeps a full yearly amount.
    QCOMPARE(LedgerText::amount(compensation->floatValue(ItemKey::expenseWithout), true),
             QStringLiteral("66,67"));

    // The same entry again, another rule chosen, then not added.
    f.tree.items()->setSelectedObjects({printer});
    // Queued for the warning that this entry was taken over before; this answer goes on to the
    // sheet.
    f.alerts.answer(QStringLiteral("Hinzufügen …"));
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(sheet->isVisible());
    auto *rules = child<QComboBox>(sheet, "yearSplitPopup");
    rules->setFocus();
    const int chosen = rules->findText(rule);
    QVERIFY(chosen >= 0);
    // One key at a time towards the wanted rule, so each step is a choice as a user makes it. The
    // loop relies on every key moving the index.
    while (rules->currentIndex() != chosen)
        QTest::keyClick(rules, rules->currentIndex() < chosen ? Qt::Key_Down : Qt::Key_Up);
    // While its list is closed, the combo box leaves Esc to the dialog.
    if (road == QLatin1String("Esc"))
        QTest::keyClick(rules, Qt::Key_Escape);
    else if (road == QLatin1String("title bar"))
        QVERIFY(sheet->close());
    else
        QTest::mouseClick(buttonTexted(sheet, QStringLiteral("Abbrechen")), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(f.client->allowances()->size(), 1);
    // The cancelled sheet had another rule selected; the stored choice may change only with a
    // confirmed one.
    QCOMPARE(f.settings.integerForKey(AllowanceLedger::Keys::yearSplit), 13);

    // Even with another rule as the choice now, the asset's years are its own.
    f.settings.setInteger(AllowanceLedger::Keys::yearSplit, rules->itemData(chosen).toLongLong());
    qint64 booked = 0;
    // Whole cents as integers, so that the sums below compare exactly. 33.33 as a float is about
    // 33.330002, which gives 3333 after rounding.
    const auto cents = [](const Value &amount) {
        return std::llround(double(float(amount.floatValue())) * 100.0);
    };
    for (const QString &year : {QStringLiteral("2025"), QStringLiteral("2026")}) {
        // The one year is renamed for each round, so both bookings land in the same period and the
        // last entry is the newest.
        f.year->setValue(YearKey::dateValue, Value::text(year));
        f.tree.allowances()->setSelectedObjects({asset});
        QTest::mouseClick(child<QPushButton>(allowances.window(), "createNewItemFromAllowance"),
                          Qt::LeftButton);
        QTRY_VERIFY(entries.entryWindow() && entries.entryWindow()->isVisible());
        const ItemPtr yearly = f.period->items()->last();
        // The same figures as with the rule unchanged; an asset that followed the new choice would
        // give other amounts.
        QCOMPARE(child<QLineEdit>(entries.entryWindow(), "sumField")->text(),
                 year == QLatin1String("2026") ? QStringLiteral("33,34")
                                               : QStringLiteral("33,33"));
        booked += cents(yearly->value(ItemKey::amount));
        entries.entryWindow()->close();
        // Waited for, because a window still open from 2025 would satisfy the wait for 2026 at
        // once.
        QTRY_VERIFY(!entries.entryWindow()->isVisible());
    }
    // The first year is what the compensation left of the cost.
    const qint64 firstYear = 10000 - cents(compensation->value(ItemKey::expenseWithout));
    QCOMPARE(firstYear + booked, 10000);
}

QTEST_MAIN(TestLedgerWidgets)
#include "tst_ledgerwidgets.moc"
