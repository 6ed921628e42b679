// The VAT advance return window and the print sheet driven as the user does, with scripted
// alerts: the guards, the payments, the booking and its hints, the hand-off to the ELSTER
// client and printing the statement to a file.

#include "statement/pdfprinting.h"
#include "statement/periodprintsheet.h"
#include "statement/statementcontroller.h"
#include "statement/statementfiles.h"
#include "statement/voranmeldungwindow.h"
#include "statementfixture.h"

#include "controls/pdfpagesview.h"

#include "app/controllertree.h"
#include "app/databasearchive.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "journal/yearreports.h"
#include "model/client.h"
#include "model/year.h"
#include "platform/paths.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"
#include "print/printtestsupport.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "statement/amounttext.h"

#include <optional>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QThread>

#include <atomic>

// The jobs run on a thread of their own and take longer on a loaded machine; the waits end as
// soon as they hold.
#undef QTRY_VERIFY
// QTest defines this macro itself, with a wait of five seconds, so the #undef has to come after
// its header is included. Every wait below, the one in Fixture::settle() included, then uses
// 30,000 ms unless it names its own time.
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)

using namespace StatementFixture;

namespace {

// Compared as a whole with the alert's text, so a change of wording in the program has to be made
// here too.
const QString kFirstSteps = QStringLiteral(
    "Das Vorbereiten und Verwalten von Voranmeldungen steht erst zur Verfügung, nachdem du den "
    "ersten Posten erfolgreich angelegt hast.");
// Expected in two places: when the window is asked for in a year without periods, and when the
// print sheet is asked for on a period without entries.
const QString kNoPeriod =
    QStringLiteral("Du musst erst eine Abrechnung und zugehörige Posten anlegen.");

struct Fixture
{
    // Builds one client with the single year 2015. With `withPeriod` false the year holds no
    // period at all, although the member `period` is still set. The members, the controller among
    // them, exist before this body runs, so the books reach a controller that is already attached
    // to the tree.
    Fixture(const QString &path, const QString &title, const QList<ItemPtr> &items,
            bool withPeriod = true, const QList<ThelistPtr> &more = {})
        : settings(path)
        , tree(settings)
    {
        // Without this flag the first guard refuses to open the window; guardsInOrder() clears it
        // again to see that guard work.
        settings.setBool(EntrySettings::firstStepsDone, true);
        settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));
        settings.setString(QStringLiteral("prefsELSTERID"), QStringLiteral("9198011310010"));
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
        period = StatementFixture::period(title, items);
        // `period` comes first and `more` behind it, so the tests reach `period` as row 0 of the
        // period table and the first of `more` as row 1.
        year->setThelists(withPeriod ? makeList<Thelist>(QList<ThelistPtr>{period} + more)
                                     : makeList<Thelist>());
        client->setTheYears(makeList<Year>({year}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
    }
    // The program started again on the books `stored` holds.
    Fixture(const QString &path, const QByteArray &stored)
        : settings(path)
        , tree(settings)
    {
        // If decoding fails, `clients` stays as it was default-constructed and the test fails at
        // its first look at the window. The member `period` is not set on this road, so a
        // restarted test has to go through the tree and the window.
        DatabaseArchive::Decoded decoded = DatabaseArchive::decode(stored);
        if (decoded.ok())
            clients = makeList<Client>(decoded.value);
        tree.clients()->setContent(clients);
    }

    VoranmeldungWindow *open()
    {
        // Goes through the toolbar action, so the guards run as they do for the user. The window
        // is returned even when a guard refused; a caller that cares must check isVisible().
        controller.action(QStringLiteral("voranmeldungButton"))->trigger();
        // A timeout in settle() is recorded as a failure but by default returns from settle()
        // only, so the test goes on with whatever state there is. Do not call open() while a job
        // is held: this wait could then only time out.
        settle();
        return controller.voranmeldungWindow();
    }
    // Waits until the window's figures and statement are shown and every job has ended.
    void settle() { QTRY_VERIFY(!controller.isRefreshing() && !longWork.busy()); }
    // The next print dialog answered with a printer that writes a PDF file to `path`.
    void printToFile(const QString &path)
    {
        // The path is captured by value because the answer runs later, when the print dialog would
        // have opened and the argument is gone.
        panels.answerPrint([path](QPagedPaintDevice &device) {
            // Cast to a reference, so a device that is not a QPrinter throws std::bad_cast instead
            // of being skipped silently.
            auto &printer = dynamic_cast<QPrinter &>(device);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
    }

    // The order of the members matters. The tree takes the settings, and the controller takes the
    // tree, the settings and the main window, so it is declared last: it is built when all of them
    // exist and destroyed before any of them goes.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ThelistPtr period;
    ScriptedLongWork longWork;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    QWidget mainWindow;
    StatementController controller{tree, settings, &mainWindow};
};

// Output VAT 190 at rate 1 and 70 at rate 2, input VAT 50.
QList<ItemPtr> bookingJournal(double nonTaxable = 0)
{
    // In each entry the fourth value is the gross and the fifth the VAT in it: 1190 with 190
    // leaves the 1,000 net that the hand-off writes as Kz81. The balance is 190 + 70 - 50 = 210.
    QList<ItemPtr> items{makeEntry({2, true, 1, 1190, 190, false, 1, "Honorar", "1"}),
                         makeEntry({2, true, 2, 1070, 70, false, 2, "Bücher", "2"}),
                         makeEntry({1, true, 1, 313.16, 50, false, 3, "Drucker", "3"})};
    // Tag 5 puts the amount under the non-taxable turnover, which leaves the balance at 210. With
    // the default of 0 there is no such entry, and booking then brings no hint about it.
    if (nonTaxable > 0)
        items << makeEntry({2, true, 5, nonTaxable, 0, false, 4, "Ausland", "4"});
    return items;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. Callers rely on that: a comparison with real
    // content fails, and a polling wait can start before the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString statementText(const Fixture &f)
{
    // Reads the statement the controller holds in memory, not the file on disk; tests that mean
    // the file read StatementFiles::statementPath() themselves.
    return PrintTest::Pdf(f.controller.currentPDF()).allText();
}

// Selects a row of the period table as a click in it does.
void selectPeriod(Fixture &f, int row)
{
    ListController *periods = f.tree.lists();
    // ClearAndSelect leaves exactly one row selected and Rows takes the whole row. The call
    // returns while the renewal it sets off may still run, so callers wait with settle() or a QTRY
    // macro before they read figures.
    periods->selectionModel()->setCurrentIndex(
        periods->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The year's tax report as its "Vorschau" in "Berichte …" makes it from the same books.
QString taxReportText(Fixture &f)
{
    // The report is one of a year, so the year has to be selected before the journal window is
    // opened on it.
    f.tree.years()->setSelectionIndex(0);
    f.settings.setBool(JournalSettings::patience, true);
    JournalController journal(f.tree, f.settings, &f.mainWindow);
    journal.openJournalWindow();
    JournalWindow *window = journal.journalWindow();
    // Without a window the text is empty, and the caller's check for report content fails in place
    // of a crash here.
    if (!window)
        return {};
    QTest::mouseClick(window->kindButton(YearReports::Taxes), Qt::LeftButton);
    QTest::mouseClick(window->previewButton(), Qt::LeftButton);
    // The fixture's settle() serves for this controller's job as well, because it also waits until
    // the shared long work is idle.
    f.settle();
    const QString text = PrintTest::Pdf(journal.currentPDFDocument(YearReports::Taxes)).allText();
    window->close();
    return text;
}

// The payments row of the year's sums: the last table of the tax report.
QString yearPayments(const QString &report)
{
    // The search minds upper and lower case, so the "zahlung" inside "Nachzahlung" is no hit and
    // the last hit is the head of the first column. Without one the result is an empty string.
    const qsizetype at = report.lastIndexOf(QStringLiteral("Zahlung"));
    // simplified() turns line breaks and runs of blanks into single blanks, so heads and amounts
    // can be compared as one line.
    return at < 0 ? QString() : report.mid(at).simplified();
}

// Types into a field and leaves it with Tab.
void typeAndTab(QLineEdit *field, const QString &text)
{
    // A widget gets the keyboard focus only in an active window, so the window is activated and
    // waited for first. A failed check in here ends this helper, not the test that called it.
    QApplication::setActiveWindow(field->window());
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    QVERIFY(field->hasFocus());
    // With the old text selected, the first key replaces it.
    field->selectAll();
    // An empty text sends no key that could replace the selection, so Backspace has to delete it.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Leaving the field is what hands the typed text over; until then the record keeps its old
    // value.
    QTest::keyClick(field, Qt::Key_Tab);
}

// A period as large as a busy year's: every kind and tax tag, some unpaid.
QList<ItemPtr> manyEntries(int count)
{
    QList<ItemPtr> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        // Multiples of five get kind 0, other odd numbers kind 1 and the rest kind 2: 0, 1, 2, 1,
        // 2 for n = 0 to 4. The tag below follows the same remainder, so an entry of kind 0 always
        // has tag 1.
        const int kind = n % 5 == 0 ? 0 : (n % 2 ? 1 : 2);
        const int tag = 1 + n % 5;
        // Spreads the amounts from 1.00 to 2,500.99 without random numbers, so each run sees the
        // same entries; n = 1 gives 79.19 + 1 = 80.19. The int product holds up to n = 271,181,
        // well above the counts used here.
        const double gross = double((n * 7919) % 250000) / 100.0 + 1.0;
        // Takes the VAT out of the gross: 119 at tag 1 holds 19, and 107 at tag 2 holds 7. The
        // other tags get none, tag 3 included.
        const double vat = tag == 1 ? gross * 19 / 119 : tag == 2 ? gross * 7 / 107 : 0;
        items << makeEntry({kind, n % 6 != 0, tag, gross, vat, n % 7 == 0, 1 + n % 28, "Posten",
                            "1"});
    }
    return items;
}

// The window's figures are those the selected period's entries give.
void compareFigures(VoranmeldungWindow *window, const ThelistPtr &period)
{
    // Computed anew from the period's own list, not from the entries table, so a filter or a late
    // table cannot make both sides wrong together. Both sides are compared as text in the window's
    // format.
    const VatFigures expected = VatFigures::compute(*period->items());
    for (int figure = 0; figure < VatFigures::FigureCount; ++figure) {
        QCOMPARE(window->figureField(VatFigures::Figure(figure))->text(),
                 AmountText::commaStringFromNumber(expected.figure(VatFigures::Figure(figure))));
    }
}

// The booked amounts as the window shows them: payment, repayment, balance.
QStringList booked(VoranmeldungWindow *window)
{
    // For a period that was never booked these are three empty texts, which is not the same as
    // three times "0,00".
    return {window->zahlungFieldBuchung->text(), window->erstattungFieldBuchung->text(),
            window->saldoFieldBuchung->text()};
}

// Runs the jobs on the print thread, as the program does, while it lives.
struct PrintThreadRunner
{
    // Declare it before the Fixture in a test: it is then destroyed last, and the runner stays set
    // until the controller and its windows are gone.
    PrintThreadRunner() { LongWork::setRunner(&PrintThread::submit); }
    ~PrintThreadRunner() { LongWork::setRunner({}); }
};

} // namespace

// Each test builds its own Fixture on a settings file of its own. The statement files, the outbox
// folder and the clipboard are shared by all tests, so a test that depends on one of them being
// absent or empty has to clear it first.
class TestVoranmeldungWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guardsInOrder()
    {
        {
            // This fixture has its own block, so it is gone before the next one opens the same
            // settings file. The year has no period and the first-steps flag is cleared: both
            // guards would refuse, and the alert shows which one is asked first.
            Fixture f(conf(), QStringLiteral("März"), {}, false);
            f.settings.setBool(EntrySettings::firstStepsDone, false);
            f.open();
            QCOMPARE(f.alerts.last().text, kFirstSteps);
            f.settings.setBool(EntrySettings::firstStepsDone, true);
            f.open();
            QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
            QCOMPARE(f.alerts.last().text, kNoPeriod);
            // The controller has a window object even after a refusal, so it is its visibility
            // that counts.
            QVERIFY(!f.controller.voranmeldungWindow()->isVisible());
        }
        Fixture f(conf(), QStringLiteral("März"), {});
        // Answers are queued before the action that brings up the alert, since the alert is
        // answered while open() is still running.
        f.alerts.answer(QStringLiteral("Abbrechen"));
        f.open();
        QCOMPARE(f.alerts.last().text,
                 QStringLiteral("Diese Abrechnung enthält keinerlei Posten."));
        QVERIFY(!f.controller.voranmeldungWindow()->isVisible());
        f.alerts.answer(QStringLiteral("Fortfahren"));
        VoranmeldungWindow *window = f.open();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isBusy());
        // A period without entries shows zeros once the user goes on, whereas a window with no
        // period selected shows empty fields.
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), QStringLiteral("0,00"));
        QVERIFY(!window->showsOpenItems());
        QVERIFY(f.alerts.failures().isEmpty());
    }

    void figuresIgnoreTheTableFilter()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        // Turns every entry away, so a figure worked out from the table's rows would be 0. The
        // expected 50,00 can only come from the period's own list.
        f.tree.items()->setFilterPredicate([](const RecordPtr &) { return false; });
        QCOMPARE(f.tree.items()->count(), 0);
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), QStringLiteral("50,00"));
        QCOMPARE(window->figureField(VatFigures::AbziehbareBetraege)->text(),
                 QStringLiteral("242,50"));
        // Opening the window also puts the figures into the settings, here the 300 net at rate 1.
        QCOMPARE(f.settings.doubleForKey(QStringLiteral("tab-tax1SumField")), 300.0);
        QVERIFY(window->showsOpenItems());
        // The statement of every entry is shown and written.
        QVERIFY(!f.controller.currentPDF().isEmpty());
        QCOMPARE(readAll(StatementFiles::statementPath()), f.controller.currentPDF());
    }

    void balanceFromThePayments()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        VoranmeldungWindow *window = f.open();
        const std::pair<QLineEdit *, const char *> inputs[] = {
            {window->tabPaymentField, "100"},
            {window->tabAdditionalPayField, "20"},
            {window->tabRepaymentField, "30"}};
        // Return hands each amount over by itself, so the balance is worked out three times and
        // ends at 100 + 20 - 30 = 90.
        for (const auto &[field, text] : inputs) {
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(f.period->floatValue(ThelistKey::balance), 90.0);
        QCOMPARE(window->tabBalanceField->text(), QStringLiteral("90,00"));
        // Not a number: nothing is stored.
        window->tabPaymentField->selectAll();
        QTest::keyClicks(window->tabPaymentField, QStringLiteral("viel"));
        QTest::keyClick(window->tabPaymentField, Qt::Key_Return);
        // The refused text leaves the 100 typed before.
        QCOMPARE(f.period->floatValue(ThelistKey::payment), 100.0);
    }

    void bookingTakesTheFigures_data()
    {
        // "Übernehmen" takes the output VAT, 190 + 70 = 260, as payment and the input VAT of 50 as
        // repayment. "Eigene" leaves the user's own 1 and 2, whose balance is 1 + 0 - 2 = -1.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("yearSums"); // Zahlung, Nachzahlung, Erstattung, Saldo
        QTest::newRow("Übernehmen") << QStringLiteral("Übernehmen")
                                    << QStringLiteral("260,00 0,00 50,00 210,00");
        QTest::newRow("Eigene") << QStringLiteral("Eigene") << QStringLiteral("1,00 0,00 2,00 -1,00");
    }
    void bookingTakesTheFigures()
    {
        QFETCH(QString, answer);
        QFETCH(QString, yearSums);
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        // Each value set here differs from what the booking would write, so the test can tell a
        // kept value from a replaced one. The balance of 3 does not fit the payments, and the date
        // lies far back so that a new one stands out.
        f.period->setValue(ThelistKey::payment, Value::fromFloat(1));
        f.period->setValue(ThelistKey::rePayment, Value::fromFloat(2));
        f.period->setValue(ThelistKey::balance, Value::fromFloat(3));
        f.period->setValue(ThelistKey::date, Value::date(QDateTime(QDate(2000, 1, 1), QTime())));
        VoranmeldungWindow *window = f.open();
        // Opening the window works the balance out from the payments: 1 + 0 − 2.
        QCOMPARE(f.period->floatValue(ThelistKey::balance), -1.0);
        // The booking asks two questions in a row during the one click, so both answers must be
        // waiting in this order.
        f.alerts.answer(answer);
        f.alerts.answer(QStringLiteral("OK"));
        window->bookButton->click();
        f.settle();
        QCOMPARE(f.alerts.shown().at(0).title,
                 QStringLiteral("Voranmeldung als erstellt markieren"));
        QCOMPARE(f.alerts.shown().at(1).title, QStringLiteral("Eine nette kleine Erinnerung"));
        QVERIFY(f.period->properties().date(ThelistKey::date).secsTo(QDateTime::currentDateTime()) <
                60);
        const bool taken = answer == QStringLiteral("Übernehmen");
        QCOMPARE(f.period->floatValue(ThelistKey::payment), taken ? 260.0 : 1.0);
        QCOMPARE(f.period->floatValue(ThelistKey::rePayment), taken ? 50.0 : 2.0);
        QCOMPARE(f.period->floatValue(ThelistKey::balance), taken ? 210.0 : -1.0);
        // With "Eigene" these fields show 0,00 while the period keeps its own amounts, so record
        // and display are checked separately.
        QCOMPARE(window->zahlungFieldBuchung->text(),
                 taken ? QStringLiteral("260,00") : QStringLiteral("0,00"));
        QCOMPARE(window->saldoFieldBuchung->text(),
                 taken ? QStringLiteral("210,00") : QStringLiteral("0,00"));
        // The hint on non-taxable turnover comes some time after the reminder. Without this pause
        // the count would be taken before an unwanted hint could appear.
        QTest::qWait(700);
        QCOMPARE(f.alerts.count(), 2); // no non-taxable turnover, no hint
        // Booked is filed, whichever figures were taken; the statement says so at once.
        QVERIFY(f.period->boolValue(ThelistKey::taxBool));
        QVERIFY(window->filedBox->isChecked());
        QTRY_VERIFY(statementText(f).contains(QStringLiteral("Voranmeldung erstellt am:")));
        // The tax report counts the booked payments into the year's sums.
        const QString report = taxReportText(f);
        QVERIFY2(report.contains(QStringLiteral("Voranmeldung erstellt am:")),
                 qPrintable(report.left(600)));
        QCOMPARE(yearPayments(report),
                 QStringLiteral("Zahlung Nachzahlung Erstattung Saldo ") + yearSums);
    }

    // The filed flag is the user's to set and clear; each change renews the statement.
    void filedFlagByHand()
    {
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        // The only payment of the year, so the tax report's sums show 5,00 when the period counts
        // as filed and 0,00 when it does not.
        f.period->setValue(ThelistKey::payment, Value::fromFloat(5));
        VoranmeldungWindow *window = f.open();
        QVERIFY(window->filedBox->isEnabled());
        QVERIFY(!window->filedBox->isChecked());
        QVERIFY(statementText(f).contains(QStringLiteral("Voranmeldung noch nicht erstellt")));
        // A check box takes clicks only on its indicator and label, not across its whole width.
        // The point is therefore put 8 pixels from the left, where the indicator is; the default
        // centre could miss both.
        QTest::mouseClick(window->filedBox, Qt::LeftButton, {},
                          QPoint(8, window->filedBox->height() / 2));
        // The flag is stored during the click, so it is checked at once. The statement is made by
        // a job and has to be waited for.
        QVERIFY(f.period->boolValue(ThelistKey::taxBool));
        QTRY_VERIFY(statementText(f).contains(QStringLiteral("Voranmeldung erstellt am:")));
        // Only a filed period's payments count in the tax report's year sums.
        QCOMPARE(yearPayments(taxReportText(f)),
                 QStringLiteral("Zahlung Nachzahlung Erstattung Saldo 5,00 0,00 0,00 5,00"));
        QTest::mouseClick(window->filedBox, Qt::LeftButton, {},
                          QPoint(8, window->filedBox->height() / 2));
        QVERIFY(!f.period->boolValue(ThelistKey::taxBool));
        QTRY_VERIFY(statementText(f).contains(QStringLiteral("Voranmeldung noch nicht erstellt")));
        const QString report = taxReportText(f);
        QVERIFY(report.contains(QStringLiteral("Voranmeldung noch nicht erstellt")));
        QCOMPARE(yearPayments(report),
                 QStringLiteral("Zahlung Nachzahlung Erstattung Saldo 0,00 0,00 0,00 0,00"));
        QVERIFY(f.alerts.shown().isEmpty());
    }

    void paymentsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        // The point groups thousands and the comma starts the decimals, in the typed text as in
        // the shown one.
        QTest::newRow("grouped") << "1.234,56" << 1234.56 << "1.234,56" << false;
        QTest::newRow("plain") << "99,5" << 99.5 << "99,50" << false;
        QTest::newRow("negative") << "-45,9" << -45.9 << "-45,90" << false;
        // In the refused rows the 7.25 set before the window opened must remain, both in the
        // record and in the field.
        QTest::newRow("not a number") << "abc" << 7.25 << "7,25" << true;
        // More than a float holds would be stored as infinity; what it holds is beyond any
        // amount, and two of them add up to infinity.
        QTest::newRow("1e39") << "1e39" << 7.25 << "7,25" << true;
        QTest::newRow("3e38") << "3e38" << 7.25 << "7,25" << true;
        QTest::newRow("forty digits") << QString(40, QLatin1Char('9')) << 7.25 << "7,25" << true;
        // A float holds this number without trouble; it is refused because the field accepts only
        // amounts below a bound of its own, which is ten million or less.
        QTest::newRow("ten million") << "10.000.000" << 7.25 << "7,25" << true;
        // An emptied field counts as zero and brings no alert.
        QTest::newRow("emptied") << "" << 0.0 << "0,00" << false;
    }
    void paymentsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        Fixture f(conf(), QStringLiteral("März"), journal());
        // 7.25 has an exact float value, so the amount that must survive a refusal is not blurred
        // by rounding.
        f.period->setValue(ThelistKey::payment, Value::fromFloat(7.25f));
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->tabPaymentField->text(), QStringLiteral("7,25"));
        typeAndTab(window->tabPaymentField, typed);
        QVERIFY(!window->tabPaymentField->hasFocus());
        // The record keeps floats, so the expected number takes the same way: 1234.56 becomes
        // about 1234.56006 there. Compared with the plain double, the row would fail.
        QCOMPARE(f.period->floatValue(ThelistKey::payment), double(float(stored)));
        QCOMPARE(window->tabPaymentField->text(), shown);
        // The period has no other payments, so its balance equals this one and must follow it, or
        // stay with it when the text is refused.
        QCOMPARE(window->tabBalanceField->text(), shown);
        QCOMPARE(f.alerts.count(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(f.alerts.shown().at(0).title, QStringLiteral("Fehler!"));
            QVERIFY2(f.alerts.shown().at(0).text.contains(QStringLiteral("„Zahlung“")),
                     qPrintable(f.alerts.shown().at(0).text));
        }
    }

    // "Zahlung" and "Nachzahlung" each as large as a float holds: both refused, each naming its
    // field; nothing stored, and the balance, the window and the statement stay finite.
    void hugePaymentsRefused()
    {
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        // Small valid amounts to fall back on: with both entries refused the balance must still be
        // 10 + 5 = 15.
        f.period->setValue(ThelistKey::payment, Value::fromFloat(10));
        f.period->setValue(ThelistKey::additionalPayment, Value::fromFloat(5));
        f.period->setValue(ThelistKey::taxBool, Value::fromBool(true));
        VoranmeldungWindow *window = f.open();
        typeAndTab(window->tabPaymentField, QStringLiteral("3e38"));
        typeAndTab(window->tabAdditionalPayField, QStringLiteral("3e38"));
        QCOMPARE(f.alerts.count(), 2);
        QVERIFY(f.alerts.shown().at(0).text.contains(QStringLiteral("„Zahlung“")));
        QVERIFY(f.alerts.shown().at(1).text.contains(QStringLiteral("„Nachzahlung“")));
        QCOMPARE(f.period->floatValue(ThelistKey::payment), 10.0);
        QCOMPARE(f.period->floatValue(ThelistKey::additionalPayment), 5.0);
        QCOMPARE(f.period->floatValue(ThelistKey::balance), 15.0);
        QCOMPARE(window->tabBalanceField->text(), QStringLiteral("15,00"));
        // Makes the statement anew after the refusals, so its text shows what was stored and not
        // what it held when the window opened.
        QTest::mouseClick(window->calculateButton, Qt::LeftButton);
        f.settle();
        const QString statement = statementText(f);
        QVERIFY2(!statement.contains(QStringLiteral("inf")), qPrintable(statement.left(600)));
        QVERIFY(statement.contains(QStringLiteral("15,00")));
    }

    // The currency chosen in the preferences is where the window's pop-up starts, and what the
    // statement prints behind its amounts, with the open items when they are to be shown.
    void chosenCurrencyInTheStatement()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        // Written before the window opens, because the pop-up takes its starting choice from the
        // settings. Entry 5 is the one shown as "Fr.".
        f.settings.setBool(QStringLiteral("prefsPrintCurrency"), true);
        f.settings.setBool(QStringLiteral("showUnpaidOption"), true);
        f.settings.setInteger(QStringLiteral("prefsCurrency"), 5);
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->currencyPopUp->currentText(), QStringLiteral("Fr."));
        const QString text = statementText(f);
        QVERIFY2(text.contains(QStringLiteral("Offene Posten")), qPrintable(text.left(600)));
        // Looks for an amount with the currency directly behind it; the check after it makes sure
        // that no amount kept the euro sign.
        QVERIFY(text.contains(QStringLiteral(",00 Fr.")));
        QVERIFY(!text.contains(QStringLiteral("€")));
    }

    // The window shows the period selected now, and hands off the figures of that period.
    void followsTheSelectedPeriod()
    {
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), bookingJournal());
        april->setValue(ThelistKey::payment, Value::fromFloat(1234.5f));
        Fixture f(conf(), QStringLiteral("März"), journal(), true, {april});
        // The hand-off stops with a hint when this folder is missing, so it has to exist before
        // the button is clicked.
        QVERIFY(QDir().mkpath(Paths::elsterOutboxFolder()));
        f.alerts.answer(QStringLiteral("OK"));
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung März 2015"));
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), QStringLiteral("50,00"));

        selectPeriod(f, 1);
        // The payment is read from the record and follows the click at once. The title and the
        // figures come with the job, so the title is waited for, and once it is there the figures
        // can be read without another wait.
        QCOMPARE(window->tabPaymentField->text(), QStringLiteral("1.234,50"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Voranmeldung April 2015"));
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), QStringLiteral("210,00"));
        QTRY_VERIFY(statementText(f).contains(QStringLiteral("Abrechnung April 2015")));

        window->winstonButton->click();
        const QByteArray xml =
            readAll(Paths::elsterOutboxFolder() + QStringLiteral("Kolvar_04_2015.xml"));
        // April's net of 1190 - 190. The XML writes the amount without a grouping point, while the
        // clipboard text below has 1.000,00.
        QVERIFY(xml.contains("<Kennzahl nr=\"Kz81\">1000,00</Kennzahl>"));
        QVERIFY(xml.contains("<Kennzahl nr=\"Kz83\">210,00</Kennzahl>"));
        // Firm, tax number and figures: the user's alone.
        QCOMPARE(QFileInfo(Paths::elsterOutboxFolder() + QStringLiteral("Kolvar_04_2015.xml"))
                         .permissions()
                     & 0x0FFF,
                 QFile::ReadUser | QFile::WriteUser);
        const QString clipboard = QGuiApplication::clipboard()->text();
        QVERIFY(clipboard.contains(QStringLiteral("Voranmeldung April 2015]")));
        QVERIFY(clipboard.contains(QStringLiteral("\t\t81\t1.000,00\n")));
        QVERIFY(clipboard.endsWith(QStringLiteral("\t\t83\t210,00\n")));
    }

    // An entry changed while the window is open: new figures at once and in the hand-off.
    void entryChangeRenewsTheFigures()
    {
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        QVERIFY(QDir().mkpath(Paths::elsterOutboxFolder()));
        f.alerts.answer(QStringLiteral("OK"));
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->figureField(VatFigures::Tax1Amount)->text(), QStringLiteral("190,00"));
        // The income of 1,190 with 190 of VAT, the first entry of bookingJournal().
        const ItemPtr fee = f.period->items()->first();
        // Changed through the list controller, which reports the change so that the window renews
        // itself. renewalReadsThePeriodAsAskedFor() writes to the record directly for the opposite
        // effect.
        f.tree.items()->setValue(fee, ItemKey::taxFeePay, Value::fromFloat(380));
        f.tree.items()->setValue(fee, ItemKey::incomeWithout, Value::fromFloat(2000));
        QTRY_COMPARE(window->figureField(VatFigures::Tax1Amount)->text(),
                     QStringLiteral("380,00"));
        // 380 + 70 - 50 = 400. No further wait is needed, because the figures are shown together.
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), QStringLiteral("400,00"));
        window->winstonButton->click();
        const QByteArray xml =
            readAll(Paths::elsterOutboxFolder() + QStringLiteral("Kolvar_03_2015.xml"));
        QVERIFY(xml.contains("<Kennzahl nr=\"Kz81\">2000,00</Kennzahl>"));
        QVERIFY(xml.contains("<Kennzahl nr=\"Kz83\">400,00</Kennzahl>"));
    }

    void nonTaxableHintAfterTheReminder()
    {
        // A single cent of non-taxable turnover is enough to bring the hint.
        Fixture f(conf(), QStringLiteral("März"), bookingJournal(0.01));
        VoranmeldungWindow *window = f.open();
        f.alerts.answer(QStringLiteral("Eigene"));
        f.alerts.answer(QStringLiteral("OK"));
        window->bookButton->click();
        f.settle();
        // Right after the booking there are only the question and the reminder. The hint follows
        // by itself shortly after and has two seconds to appear.
        QCOMPARE(f.alerts.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.alerts.count(), 3, 2000);
        QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
        QVERIFY(
            f.alerts.last().text.startsWith(QStringLiteral("Du hast 'Nicht steuerbare Umsätze'")));
    }

    void datevHintUntilRefused()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        VoranmeldungWindow *window = f.open();
        // With this tab chosen, recalculating brings no hint; with the value 99 set below it does.
        f.settings.setInteger(QStringLiteral("prefsSelectedExportTab"), 2);
        window->calculateButton->click();
        f.settle();
        QCOMPARE(f.alerts.count(), 0);
        f.settings.setInteger(QStringLiteral("prefsSelectedExportTab"), 99);
        f.alerts.answer(QStringLiteral("OK, Ich habe verstanden"));
        // Three clicks follow with the hint due. The first answer only confirms it, so it comes
        // again; the second refuses it and sets the flag; the third click must then stay silent,
        // which leaves two alerts in all.
        window->calculateButton->click();
        f.settle();
        f.alerts.answer(QStringLiteral("OK, bitte nicht erneut anzeigen"));
        window->calculateButton->click();
        f.settle();
        window->calculateButton->click();
        f.settle();
        QCOMPARE(f.alerts.count(), 2);
        QCOMPARE(f.alerts.last().title, QStringLiteral("ACHTUNG! ACHTUNG! ACHTUNG!"));
        QVERIFY(f.settings.boolForKey(QStringLiteral("prefsDontShowDATEVTaxesHINT")));
        QVERIFY(f.alerts.failures().isEmpty());
    }

    void handOff()
    {
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("gestartet"));
        const QString script = scratch.filePath(QStringLiteral("client.sh"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its first argument into the file named by the second. A marker holding
        // "Winston" therefore shows both that the client was started and that its arguments
        // arrived apart and in order.
        file.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        file.close();
        // The execute bit is needed because the command names the script itself and no shell in
        // front of it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        Fixture f(conf(), QStringLiteral("März"), journal());
        VoranmeldungWindow *window = f.open();
        // Both paths stand in quotation marks, so a blank in the temporary folder's name does not
        // split them into several arguments. Return stores the command in the settings.
        QTest::keyClicks(window->elsterCommandField,
                         QStringLiteral("\"%1\" Winston \"%2\"").arg(script, marker));
        QTest::keyClick(window->elsterCommandField, Qt::Key_Return);
        QCOMPARE(f.settings.stringForKey(QStringLiteral("elsterClientCommand")),
                 QStringLiteral("\"%1\" Winston \"%2\"").arg(script, marker));

        // Without the client's outbox: told in German, nothing launched.
        QDir(Paths::elsterOutboxFolder()).removeRecursively();
        window->winstonButton->click();
        QCOMPARE(f.alerts.count(), 1);
        QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
        QCOMPARE(f.alerts.last().text,
                 QStringLiteral("Der Ausgangskorb „%1“ fehlt; die Kennzahlen sind nur in der "
                                "Zwischenablage.")
                     .arg(Paths::elsterOutboxFolder()));
        // A started script would need a moment to write its marker, so its absence means something
        // only after a pause.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        // The figures reach the clipboard even though no file could be written, which is what the
        // alert has just told the user.
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(
            QStringLiteral("\t\t35\t200,00\n\t\t36\t10,00\n\t\t45\t400,00\n\t\t66\t24,00\n"
                           "\t\t83\t50,00\n")));

        QVERIFY(QDir().mkpath(Paths::elsterOutboxFolder()));
        // Two hand-offs in a row: the count goes from 1 to 2 only, as the hint on the second one
        // is left out.
        window->winstonButton->click();
        window->winstonButton->click();
        QCOMPARE(f.alerts.count(), 2); // the hint, once
        QVERIFY(f.alerts.last().text.contains(QStringLiteral("auf deinem Rechner")));
        const QByteArray xml =
            readAll(Paths::elsterOutboxFolder() + QStringLiteral("Kolvar_03_2015.xml"));
        // The title "März" is turned into the code 03, which appears in the file's name too.
        QVERIFY(xml.contains("<AnmeldeZeitraum>03</AnmeldeZeitraum>"));
        QVERIFY(xml.contains("<Kennzahl nr=\"Kz35\">200,00</Kennzahl>\n"
                             "\t<Kennzahl nr=\"Kz36\">10,00</Kennzahl>"));
        // The client writes its marker after creating it.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(marker), QByteArray("Winston\n"), 10000);

        // Without a command the file is named; a title without a code is refused first.
        f.settings.setString(QStringLiteral("elsterClientCommand"), QString());
        // The command is now empty, so nothing can be started and the alert tells the user where
        // the file lies.
        window->winstonButton->click();
        QVERIFY(f.alerts.last().text.startsWith(QStringLiteral("Die Voranmeldung liegt in „")));
        f.tree.lists()->setValue(f.period, ThelistKey::title, Value::text(QStringLiteral("Q1")));
        // Emptied first, so that an empty clipboard afterwards proves the title was refused before
        // anything was copied.
        QGuiApplication::clipboard()->clear();
        window->winstonButton->click();
        QCOMPARE(f.alerts.last().text,
                 QStringLiteral("„Q1“ ist kein Monat, kein Kalendervierteljahr und nicht „Jahr“."));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        // The name the file would get if the missing code were put in as an empty text.
        QVERIFY(!QFile::exists(Paths::elsterOutboxFolder() + QStringLiteral("Kolvar__2015.xml")));
    }

    void printSheetAndPrintToFile()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        // The sheet is opened without the advance return window ever being shown; it makes the
        // statement and the overview itself.
        f.controller.action(QStringLiteral("printButton"))->trigger();
        f.settle();
        PeriodPrintSheet *sheet = f.controller.printSheet();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!sheet->isBusy());
        QVERIFY(sheet->pageCount() >= 1);
        QVERIFY(readAll(StatementFiles::overviewPdfPath()).startsWith("%PDF"));
        QVERIFY(QFile::exists(StatementFiles::overviewHtmlPath()));
        // The mask drops the owner bits (0x7000) and keeps those of user, group and others.
        // Equality then also proves that group and others have no rights on these files.
        for (const QString &own : {StatementFiles::statementPath(), StatementFiles::overviewPdfPath(),
                                   StatementFiles::overviewHtmlPath()})
            QCOMPARE(QFileInfo(own).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        QVERIFY(f.settings.stringForKey(QStringLiteral("printFooter"))
                    .endsWith(QStringLiteral("Übersicht März 2015 · Seite ")));

        // "Abrechnung drucken …" of the sheet prints to a file the statement it holds.
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
        // The answer has to be set before the click, which opens the print dialog.
        f.printToFile(printed);
        QVERIFY(sheet->printButton->isEnabled());
        QTest::mouseClick(sheet->printButton, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.alerts.count(), 0);
        PrintTest::Pdf statement(f.controller.currentPDF());
        PrintTest::Pdf printout(readAll(printed));
        // The printer writes a PDF of its own, so its bytes differ from the statement's. Page
        // count and text are what must agree.
        QCOMPARE(printout.pageCount(), statement.pageCount());
        QCOMPARE(printout.allText(), statement.allText());

        // A period without entries gets no sheet.
        f.tree.lists()->selectedObject();
        // The first fixture is still alive and uses conf(), so this one needs another settings
        // file.
        Fixture empty(conf() + QStringLiteral("-leer"), QStringLiteral("April"), {});
        empty.controller.action(QStringLiteral("printButton"))->trigger();
        empty.settle();
        // The period exists but has no entries, and the alert is the same as for a year without
        // periods. The sheet is not even created.
        QCOMPARE(empty.alerts.last().text, kNoPeriod);
        QVERIFY(!empty.controller.printSheet());
    }

    void closingStopsTheStatement()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        // An earlier test may have left its statement here, and the check that nothing was written
        // would then fail for the wrong reason.
        QFile::remove(StatementFiles::statementPath());
        f.longWork.hold();
        f.controller.action(QStringLiteral("voranmeldungButton"))->trigger();
        // Taken from the controller and not through open(), whose settle() would wait for the held
        // job until it times out.
        VoranmeldungWindow *window = f.controller.voranmeldungWindow();
        QTRY_VERIFY(f.longWork.holding());
        QCOMPARE(f.longWork.labels(),
                 QStringList{QStringLiteral("Abrechnung März 2015 wird erstellt …")});
        // Figures and statement come together: the content waits behind the busy display.
        QVERIFY(window->isBusy());
        QVERIFY(window->figureField(VatFigures::Saldo)->text().isEmpty());
        // Closed while the job is held, so the job finds the window gone when it is released. It
        // must end without a file, a statement in memory or an alert.
        QVERIFY(window->close());
        f.longWork.release();
        f.settle();
        QVERIFY(!QFile::exists(StatementFiles::statementPath()));
        QVERIFY(f.controller.currentPDF().isEmpty());
        QVERIFY(!window->isVisible());
        QCOMPARE(f.alerts.count(), 0);

        // Reopened, the statement is made and written whole.
        window = f.open();
        // The stopped job must leave nothing behind that keeps the window busy or blocks the next
        // one.
        QVERIFY(window->isVisible());
        QVERIFY(!window->isBusy());
        QVERIFY(!f.controller.currentPDF().isEmpty());
        QCOMPARE(readAll(StatementFiles::statementPath()), f.controller.currentPDF());
    }

    void printDrawsTheStatementOntoThePrinter()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        VoranmeldungWindow *window = f.open();
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
        f.printToFile(printed);
        window->printAbrechnungButton->click();
        f.settle();
        QCOMPARE(f.longWork.labels().last(),
                 QStringLiteral("Abrechnung März 2015 wird gedruckt …"));
        QCOMPARE(f.alerts.count(), 0);
        const QByteArray file = readAll(StatementFiles::statementPath());
        const QByteArray paper = readAll(printed);
        PrintTest::Pdf statement(file);
        PrintTest::Pdf printout(paper);
        QCOMPARE(printout.pageCount(), statement.pageCount());
        QVERIFY(printout.allText().contains(QStringLiteral("Muster GmbH")));
        QCOMPARE(printout.allText(), statement.allText());
        // The comparisons above look only at pages and text. This bound also catches a printout
        // that carries large page pictures beside its text.
        QVERIFY(paper.size() <= 2 * file.size());
    }

    // Each action the user takes renews figures and statement once, in the background, and the
    // figures are those of the period's 10,000 entries.
    void oneStatementPerAction_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("period clicked") << QStringLiteral("period");
        QTest::newRow("Voranmeldung erstellt") << QStringLiteral("filed");
        QTest::newRow("payment + Tab") << QStringLiteral("payment");
        QTest::newRow("Neu berechnen") << QStringLiteral("calculate");
        QTest::newRow("Abrechnung drucken …") << QStringLiteral("print");
    }
    void oneStatementPerAction()
    {
        QFETCH(QString, road);
        // Comes before the Fixture, so jobs go to the print thread from the first one on and the
        // runner outlives the controller.
        PrintThreadRunner runner;
        // The two periods differ in length and so in their sums; figures left over from the wrong
        // period would not pass.
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), manyEntries(10000));
        Fixture f(conf(), QStringLiteral("März"), manyEntries(9000), true, {april});
        f.mainWindow.show();
        VoranmeldungWindow *window = f.open();
        f.settle();
        compareFigures(window, f.period);
        // Opening counts as one statement, which is subtracted again below.
        QCOMPARE(f.controller.statementsMade(), 1);

        // The most statements the chosen road may cause. Only the typed payments raise it.
        int actions = 1;
        f.longWork.clearLabels();
        if (road == QLatin1String("period")) {
            // The period's job is under way before the entries list has followed the click: its
            // figures are computed while that list sorts the period's entries.
            std::optional<QStringList> begunBeforeTheList;
            // The handler keeps the job labels at the first report of the entries list and ignores
            // later ones. They show which job had been started by then.
            const QMetaObject::Connection followed =
                connect(f.tree.items(), &ListController::contentChanged, this, [&] {
                    if (!begunBeforeTheList)
                        begunBeforeTheList = f.longWork.labels();
                });
            selectPeriod(f, 1);
            // The handler refers to a local variable of this block, so it must be gone before the
            // block ends. That the value is set right after the click also shows that the list
            // reports while selectPeriod() is still running.
            disconnect(followed);
            QVERIFY(begunBeforeTheList);
            QCOMPARE(*begunBeforeTheList,
                     QStringList{QStringLiteral("Abrechnung April 2015 wird erstellt …")});
            QVERIFY(window->isBusy());
        } else if (road == QLatin1String("filed")) {
            QTest::mouseClick(window->filedBox, Qt::LeftButton, {},
                              QPoint(8, window->filedBox->height() / 2));
            QVERIFY(f.period->boolValue(ThelistKey::taxBool));
        } else if (road == QLatin1String("payment")) {
            // Typed one after the other without waiting: each replaces the renewal before it.
            actions = 10;
            // Types 11, 22 and so on up to 110. Between one and ten statements may come of it,
            // depending on how many renewals were replaced in time, but the last amount must be
            // the one shown and stored.
            for (int n = 1; n <= actions; ++n)
                typeAndTab(window->tabPaymentField, QString::number(n * 11));
            QCOMPARE(f.period->floatValue(ThelistKey::payment), 110.0);
        } else if (road == QLatin1String("calculate")) {
            QTest::mouseClick(window->calculateButton, Qt::LeftButton);
            QVERIFY(window->isBusy());
        } else {
            QTest::mouseClick(window->printAbrechnungButton, Qt::LeftButton);
            // isVisibleTo() asks whether the indicator itself is shown inside the window, whatever
            // the state of the window's own ancestors.
            QVERIFY(window->printAbrechnungIndicator->isVisibleTo(window));
        }
        f.settle();
        QVERIFY(!window->isBusy());
        const int made = f.controller.statementsMade() - 1;
        // At least one, so the action did renew the statement, and no more than the number of
        // actions taken.
        QVERIFY2(made >= 1 && made <= actions, qPrintable(QString::number(made)));
        // A click is one job: what the entries list reports of the same change starts no other.
        if (road == QLatin1String("period"))
            QCOMPARE(f.longWork.labels().size(), 1);
        // Only the clicked period changes what is shown; on the other roads it stays März.
        const ThelistPtr shown = road == QLatin1String("period") ? april : f.period;
        compareFigures(window, shown);
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung %1 2015")
                                            .arg(shown->text(ThelistKey::title)));
        // The file holds the statement the window shows, of the period's state now.
        QCOMPARE(readAll(StatementFiles::statementPath()), f.controller.currentPDF());
        PrintTest::Pdf statement(f.controller.currentPDF());
        const QString head = statement.text(0);
        QVERIFY(head.contains(QStringLiteral("Abrechnung %1 2015").arg(shown->text(ThelistKey::title))));
        if (road == QLatin1String("filed"))
            QVERIFY(head.contains(QStringLiteral("Voranmeldung erstellt am:")));
        if (road == QLatin1String("payment"))
            QCOMPARE(window->tabBalanceField->text(), QStringLiteral("110,00"));
        if (road == QLatin1String("print")) {
            QVERIFY(!window->printAbrechnungIndicator->isVisibleTo(window));
            // Even with the statement renewed first, the user sees a single print dialog.
            QCOMPARE(f.panels.printTitles().size(), 1);
        }
        QVERIFY(f.alerts.shown().isEmpty());
    }

    // A year report runs on the print thread: a period clicked meanwhile shows the busy
    // display, the window goes on answering, and the period's figures follow the report.
    void periodClickedBehindAYearReport()
    {
        PrintThreadRunner runner;
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), manyEntries(10000));
        Fixture f(conf(), QStringLiteral("März"), bookingJournal(), true, {april});
        f.mainWindow.show();
        VoranmeldungWindow *window = f.open();
        f.settle();
        const int made = f.controller.statementsMade();

        f.tree.years()->setSelectionIndex(0);
        f.settings.setBool(JournalSettings::patience, true);
        JournalController journal(f.tree, f.settings, &f.mainWindow);
        journal.openJournalWindow();
        QVERIFY(journal.journalWindow());
        // Set before the preview is clicked, so it is the report's job that is held and the
        // statement has to queue behind it.
        f.longWork.hold();
        QTest::mouseClick(journal.journalWindow()->kindButton(YearReports::Taxes), Qt::LeftButton);
        QTest::mouseClick(journal.journalWindow()->previewButton(), Qt::LeftButton);
        QTRY_VERIFY(f.longWork.holding());

        selectPeriod(f, 1);
        QVERIFY(window->isBusy());
        // The statement waits behind the report; the window takes clicks meanwhile.
        QTest::mouseClick(window->taxHelpButton, Qt::LeftButton);
        QTRY_VERIFY(window->helpPanel->isVisible());
        // Lets the event loop run a little longer, so a statement that wrongly overtook the report
        // would have time to show up in the checks below.
        QTest::qWait(50);
        QVERIFY(window->isBusy());
        QCOMPARE(f.controller.statementsMade(), made);
        QVERIFY(PrintThread::busy());

        f.longWork.release();
        f.settle();
        QVERIFY(!window->isBusy());
        compareFigures(window, april);
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung April 2015"));
        // The click made one statement, no matter how long it had to wait.
        QCOMPARE(f.controller.statementsMade(), made + 1);
        QVERIFY(f.alerts.shown().isEmpty());
    }

    // A long period is copied for its job in parts side by side: every entry counts once, and
    // an empty place in the list counts as none.
    void longPeriodCopiedWhole()
    {
        PrintThreadRunner runner;
        QList<ItemPtr> entries = manyEntries(25000);
        // An empty pointer in the middle of the list. compareFigures() hands the same list to
        // VatFigures::compute(), so that has to skip the gap as well.
        entries.insert(12345, ItemPtr());
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), entries);
        Fixture f(conf(), QStringLiteral("März"), journal(), true, {april});
        f.mainWindow.show();
        VoranmeldungWindow *window = f.open();
        f.settle();
        selectPeriod(f, 1);
        // Waits for the figures only. settle() would also wait for the statement's job, and
        // closing the window below would then come too late to stop it.
        QTRY_VERIFY(!window->isBusy());
        compareFigures(window, april);
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung April 2015"));
        // Closed before its statement is made: that job stops, the file stays März's.
        const QByteArray march = readAll(StatementFiles::statementPath());
        QVERIFY(window->close());
        f.settle();
        QCOMPARE(readAll(StatementFiles::statementPath()), march);
        QVERIFY(f.alerts.shown().isEmpty());
    }

    // The period whose refresh runs is deleted or no longer selected: its outcome is dropped,
    // the period selected now is shown, and the statement file is whole.
    void periodGoneWhileItsRefreshRuns_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("another selected") << QStringLiteral("another");
        QTest::newRow("none selected") << QStringLiteral("none");
    }
    void periodGoneWhileItsRefreshRuns()
    {
        QFETCH(QString, change);
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), bookingJournal());
        Fixture f(conf(), QStringLiteral("März"), journal(), true, {april});
        VoranmeldungWindow *window = f.open();
        f.settle();
        // Kept to compare with later: when no period is selected at the end, the file has to be
        // these same bytes.
        const QByteArray march = readAll(StatementFiles::statementPath());
        QVERIFY(march.startsWith("%PDF"));

        f.longWork.hold();
        // The job for April is held before its outcome can be shown, and the selection changes
        // under it.
        selectPeriod(f, 1);
        QTRY_VERIFY(f.longWork.holding());
        QVERIFY(window->isBusy());
        // Removing April and clicking row 0 both end with März selected; clearing the selection
        // ends with no period at all.
        ListController *periods = f.tree.lists();
        if (change == QLatin1String("deleted"))
            periods->removeObject(april);
        else if (change == QLatin1String("another"))
            selectPeriod(f, 0);
        else
            periods->selectionModel()->clearSelection();
        f.longWork.release();
        f.settle();

        QVERIFY(!window->isBusy());
        const QByteArray file = readAll(StatementFiles::statementPath());
        const QString text = PrintTest::Pdf(file).allText();
        QVERIFY(!text.contains(QStringLiteral("April")));
        // With nothing selected there is nothing to make, so the file stays as it was, the title
        // loses its month and the fields are empty, not zero.
        if (change == QLatin1String("none")) {
            QCOMPARE(file, march);
            QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung 2015"));
            QVERIFY(window->figureField(VatFigures::Saldo)->text().isEmpty());
        } else {
            QVERIFY(text.contains(QStringLiteral("Abrechnung März 2015")));
            QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung März 2015"));
            compareFigures(window, f.period);
            QCOMPARE(file, f.controller.currentPDF());
        }
        QVERIFY(f.alerts.shown().isEmpty());
    }

    // The renewal reads the period as it was when asked for: a value changed while its job
    // waits reaches neither the figures nor the statement of that job.
    void renewalReadsThePeriodAsAskedFor()
    {
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        VoranmeldungWindow *window = f.open();
        const QString saldo = window->figureField(VatFigures::Saldo)->text();
        QCOMPARE(saldo, QStringLiteral("210,00"));

        f.longWork.hold();
        QTest::mouseClick(window->calculateButton, Qt::LeftButton);
        // Once the job is held it has been asked for, so the period must have been copied already.
        // Changing the entry earlier would prove nothing.
        QTRY_VERIFY(f.longWork.holding());
        // Changed behind the window's back, as no window would: the job has its own copy.
        const ItemPtr fee = f.period->items()->first();
        // Written straight into the record, which no list reports. Had the job read it, the
        // balance would be 1190 + 70 - 50 = 1,210 and not 210.
        fee->setValue(ItemKey::taxFeePay, Value::fromFloat(1190));
        fee->setValue(ItemKey::title, Value::text(QStringLiteral("Später geändert")));
        f.longWork.release();
        f.settle();
        QVERIFY(!window->isBusy());
        QCOMPARE(window->figureField(VatFigures::Saldo)->text(), saldo);
        QVERIFY(!statementText(f).contains(QStringLiteral("Später geändert")));
        QVERIFY(statementText(f).contains(QStringLiteral("Honorar")));
    }

    // The statement shown before is let go once the next one is shown, and closed off the
    // window's thread: pdfium takes most of a second to close thousands of pages.
    void statementBeforeClosedOffTheWindowThread()
    {
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), journal());
        Fixture f(conf(), QStringLiteral("März"), bookingJournal(), true, {april});
        VoranmeldungWindow *window = f.open();
        QPdfDocument *march = window->tabPDFView->document();
        QVERIFY(march && march->pageCount() > 0);
        // Atomic because the thread that closes the document writes it while the test reads it.
        std::atomic<QThread *> closedOn = nullptr;
        // A direct connection runs the handler in the thread that destroys the document, which is
        // exactly what is to be recorded. The handler refers to a local variable, so the test
        // waits for it before it returns.
        QObject::connect(
            march, &QObject::destroyed, march, [&closedOn] { closedOn = QThread::currentThread(); },
            Qt::DirectConnection);

        selectPeriod(f, 1);
        f.settle();
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung April 2015"));
        QPdfDocument *shown = window->tabPDFView->document();
        // Only the addresses are compared, because the old document may already be destroyed here.
        QVERIFY(shown && shown != march);
        QCOMPARE(shown->pageCount(), PrintTest::Pdf(f.controller.currentPDF()).pageCount());
        // Closed after whatever the print thread still does for the tests before.
        QTRY_VERIFY_WITH_TIMEOUT(closedOn.load() != nullptr, 60000);
        QVERIFY(closedOn.load() != QThread::currentThread());
    }

    // After "Eigene" the booking shows the three amounts of one state, also when the window
    // opens again and works the balance out anew: never the balance of now beside the zeros
    // shown after the answer.
    void bookingShowsOneState()
    {
        Fixture f(conf(), QStringLiteral("März"), bookingJournal());
        f.period->setValue(ThelistKey::payment, Value::fromFloat(5));
        f.period->setValue(ThelistKey::additionalPayment, Value::fromFloat(77));
        f.period->setValue(ThelistKey::rePayment, Value::fromFloat(2));
        VoranmeldungWindow *window = f.open();
        f.alerts.answer(QStringLiteral("Eigene"));
        // Both answers are needed although the user's own figures are kept, since the reminder
        // comes in either case.
        f.alerts.answer(QStringLiteral("OK"));
        QTest::mouseClick(window->bookButton, Qt::LeftButton);
        f.settle();
        QCOMPARE(booked(window),
                 (QStringList{QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")}));
        window->close();
        // Set while the window is closed, so it is the next opening that works out 5 + 79 - 2 =
        // 82. The balance at the first opening was 80.
        f.period->setValue(ThelistKey::additionalPayment, Value::fromFloat(79));
        window = f.open();
        QCOMPARE(f.period->floatValue(ThelistKey::balance), 82.0);
        QCOMPARE(booked(window), (QStringList{QStringLiteral("5,00"), QStringLiteral("2,00"),
                                              QStringLiteral("82,00")}));
    }

    // "Gebucht" shows the booking of the period shown: none for a period never booked, and the
    // same after a restart.
    void bookedAmountsOfThePeriodShown()
    {
        ThelistPtr april = StatementFixture::period(QStringLiteral("April"), journal());
        // An amount was entered for April but never booked. The booking fields must stay empty all
        // the same, and the amount appears only among the payments.
        april->setValue(ThelistKey::payment, Value::fromFloat(1234.5f));
        const QStringList none{QString(), QString(), QString()};
        const QStringList marchBooked{QStringLiteral("260,00"), QStringLiteral("50,00"),
                                      QStringLiteral("210,00")};
        // Declared outside the block so that the encoded books outlive the first program.
        QByteArray stored;
        {
            Fixture f(conf(), QStringLiteral("März"), bookingJournal(), true, {april});
            VoranmeldungWindow *window = f.open();
            QCOMPARE(booked(window), none);
            f.alerts.answer(QStringLiteral("Übernehmen"));
            f.alerts.answer(QStringLiteral("OK"));
            QTest::mouseClick(window->bookButton, Qt::LeftButton);
            f.settle();
            QCOMPARE(booked(window), marchBooked);
            selectPeriod(f, 1);
            f.settle();
            QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung April 2015"));
            QCOMPARE(booked(window), none);
            selectPeriod(f, 0);
            f.settle();
            QCOMPARE(booked(window), marchBooked);
            // Taken as the last step, so it holds the booking of März and the unbooked payment of
            // April.
            stored = DatabaseArchive::encode(*f.clients);
        }
        Fixture f(conf(), stored);
        // The constructor that takes stored books writes no settings of its own, so the
        // first-steps guard is lifted here.
        f.settings.setBool(EntrySettings::firstStepsDone, true);
        f.tree.years()->setSelectionIndex(0);
        VoranmeldungWindow *window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Voranmeldung März 2015"));
        QCOMPARE(booked(window), marchBooked);
        selectPeriod(f, 1);
        f.settle();
        // The empty fields have to come from the books as well: a period that was not booked
        // before the restart must not look booked after it.
        QCOMPARE(booked(window), none);
        QCOMPARE(window->tabPaymentField->text(), QStringLiteral("1.234,50"));
    }

    // The statement's preview opens over the print sheet, which is modal to the main window,
    // and takes the keyboard.
    void previewInFrontOfThePrintSheet()
    {
        Fixture f(conf(), QStringLiteral("März"), journal());
        f.mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
        f.controller.action(QStringLiteral("printButton"))->trigger();
        f.settle();
        PeriodPrintSheet *sheet = f.controller.printSheet();
        QVERIFY(sheet && sheet->isVisible());
        QTest::mouseClick(sheet->previewButton, Qt::LeftButton);
        QWidget *preview = nullptr;
        // The preview is found by its object name among the main window's children. It may appear
        // only after the click has returned, so the search is repeated as part of the wait.
        QTRY_VERIFY((preview = f.mainWindow.findChild<QWidget *>(QStringLiteral("previewWindow"))) &&
                    preview->isVisible());
        // Activation comes from the window system after the window is shown, hence a second wait.
        QTRY_COMPARE(QApplication::activeWindow(), preview);
        QVERIFY(preview->isActiveWindow());
        auto *view = preview->findChild<PdfPagesView *>(QStringLiteral("pdfViewPreview"));
        QVERIFY(view && view->document());
        QCOMPARE(view->document()->pageCount(), PrintTest::Pdf(f.controller.currentPDF()).pageCount());
        QVERIFY(sheet->isVisible());
    }

    // The print sheet shows, previews and prints the period it was opened on: nothing of the
    // period it showed before, neither preview nor print while its job runs, and "Abbrechen" in
    // the job's progress closes it.
    void printSheetShowsWhatItPrints()
    {
        const ThelistPtr april = StatementFixture::period(QStringLiteral("April"), bookingJournal());
        Fixture f(conf(), QStringLiteral("März"), journal(), true, {april});
        f.mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
        QAction *print = f.controller.action(QStringLiteral("printButton"));
        print->trigger();
        f.settle();
        // The same sheet object serves again after it was closed, so this pointer is used to the
        // end of the test.
        PeriodPrintSheet *sheet = f.controller.printSheet();
        QVERIFY(sheet && sheet->isVisible() && sheet->pageCount() >= 1);
        QTest::mouseClick(sheet->closeButton, Qt::LeftButton);
        QVERIFY(!sheet->isVisible());

        // April, its job stopped by "Abbrechen".
        selectPeriod(f, 1);
        f.longWork.hold();
        print->trigger();
        QTRY_VERIFY(f.longWork.holding());
        QVERIFY(sheet->isVisible() && sheet->isBusy());
        // No page of März is left in view while April's are being made.
        QCOMPARE(sheet->pageCount(), 0);
        QVERIFY(!sheet->previewButton->isEnabled());
        QVERIFY(!sheet->printButton->isEnabled());
        // A click on a disabled button must do nothing; the search for the preview window further
        // down shows that it did not.
        QTest::mouseClick(sheet->previewButton, Qt::LeftButton);
        // Pressed while the job is still held, so the job finds the request as soon as it goes on.
        // Released first, it could finish before the press.
        f.longWork.pressCancel();
        f.longWork.release();
        f.settle();
        QVERIFY(!sheet->isVisible());
        QVERIFY(!f.mainWindow.findChild<QWidget *>(QStringLiteral("previewWindow")));
        // Stopping the job is the user's wish and not a failure, so it brings no alert.
        QCOMPARE(f.alerts.count(), 0);

        // April again, to its end: the overview, the preview and the print are April's.
        print->trigger();
        f.settle();
        QVERIFY(sheet->isVisible() && !sheet->isBusy());
        QVERIFY(sheet->pageCount() >= 1);
        const QString overview = PrintTest::Pdf(readAll(StatementFiles::overviewPdfPath())).allText();
        QVERIFY(overview.contains(QStringLiteral("Übersicht April 2015")));
        QVERIFY(!overview.contains(QStringLiteral("März")));
        QVERIFY(sheet->previewButton->isEnabled());
        QTest::mouseClick(sheet->previewButton, Qt::LeftButton);
        QWidget *preview = nullptr;
        QTRY_VERIFY((preview = f.mainWindow.findChild<QWidget *>(QStringLiteral("previewWindow"))) &&
                    preview->isVisible());
        auto *view = preview->findChild<PdfPagesView *>(QStringLiteral("pdfViewPreview"));
        QVERIFY(view && view->document() && view->document()->pageCount() >= 1);
        // Reads the text of the first page from the document the preview really shows, not from
        // the controller's copy.
        const QString previewed = view->document()->getAllText(0).text();
        QVERIFY2(previewed.contains(QStringLiteral("April")), qPrintable(previewed));
        QVERIFY(!previewed.contains(QStringLiteral("März")));

        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
        f.printToFile(printed);
        QTest::mouseClick(sheet->printButton, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.longWork.labels().last(),
                 QStringLiteral("Abrechnung April 2015 wird gedruckt …"));
        const QString paper = PrintTest::Pdf(readAll(printed)).allText();
        QVERIFY(paper.contains(QStringLiteral("April")));
        QVERIFY(!paper.contains(QStringLiteral("Privateinlage")));
        QCOMPARE(f.alerts.count(), 0);
    }

private:
    // Function name and row name make the file's own name, so rows do not see each other's
    // settings. Calls within one row give the same path, which the restart test uses to come back
    // to its settings. Without rows the tag is null and adds nothing.
    QString conf() const
    {
        return m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) +
                              QString::fromUtf8(QTest::currentDataTag()) + ".conf");
    }
    QTemporaryDir m_dir;
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its moc output is included below.
QTEST_MAIN(TestVoranmeldungWindow)
#include "tst_voranmeldungwindow.moc"
