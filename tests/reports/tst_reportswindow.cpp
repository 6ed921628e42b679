#include "../journal/journaltesthelpers.h"
#include "app/controllertree.h"
#include "app/processend.h"
#include "model/client.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "print/printtestsupport.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"

#include <QApplication>
#include <QChartView>
#include <QDateEdit>
#include <QProcess>
#include <QValueAxis>
#include "platform/settings.h"
#include "reports/reportsfeature.h"
#include "controls/pdfpagesview.h"
#include "reports/reportswindowcontroller.h"
#include "statement/reportsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QPdfDocument>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row, with init() before each row.
class TestReportsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filterThenChart();
    void previewWritesReport();
    void exportWorkbook();
    void printDrawsThePreviewedReport();
    void stoppedJob_data();
    void stoppedJob();
    void secondJobWaitsItsTurn();
    void fitsASmallScreen();
    void openingGathersAsAJob_data();
    void openingGathersAsAJob();
    void popoverClosesWithTheWindow_data();
    void popoverClosesWithTheWindow();
    void deletedEntryLeavesTheReport_data();
    void deletedEntryLeavesTheReport();
    void clientSwitchKeepsTheReport_data();
    void clientSwitchKeepsTheReport();

private:
    // Runs the filter button and waits for the chart.
    void applyFilter(ReportsWindowController &window);

    // Starts a job of the window ("filter", "preview", "workbook") by its button.
    void startJob(ReportsWindowController &window, const QString &job, ScriptedPanels &panels,
                  const QString &xlsx);

    // Holds the settings files, workbooks and printouts of the run; the directory goes with its
    // contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Windows and controller trees are built on a reference to this object. init() replaces it, so
    // nothing built on it may outlive the test function that made it; here they are locals, or
    // children of a local main window.
    std::unique_ptr<Settings> m_settings;
    // The tests rely on the positions: 0 is the rent, 1 the fee, 2 the income of 2023. The items
    // are shared pointers, so changing one here changes the very item a window was given.
    QList<ItemPtr> m_entries;
};

// Runs once, before the first init(). The default locale has to be set before a window exists,
// because the tests type dates as "01.01.2024" and expect amounts as "-250,50".
void TestReportsWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Runs before each test and each data row, so a test may rename, append or remove entries without
// the next one seeing it.
void TestReportsWindow::init()
{
    // The file is named after the test function, not the data row, so the rows of one test share
    // it. A test that depends on a preference therefore sets it itself, to false as well as to
    // true.
    m_settings = std::make_unique<Settings>(
        m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) + ".conf"));
    m_settings->setBool(ReportSettings::printCurrency, true);
    m_settings->setInteger(ReportSettings::currency, 5);
    // The figures behind the later checks: -250.5 and -10 in March 2024, 1000 in June 2023,
    // together 739.5. "Bank" is the beginning of "Bankkonto", which shows whether the account
    // filter compares whole names.
    ItemPtr rent = entry("Miete", day(2024, 3, 1), -250.5);
    rent->setValue(ItemKey::account, Value::text(QStringLiteral("Bank")));
    ItemPtr fee = entry("Gebühr", day(2024, 3, 2), -10);
    fee->setValue(ItemKey::account, Value::text(QStringLiteral("Bankkonto")));
    m_entries = {rent, fee, entry("Honorar", day(2023, 6, 1), 1000)};
}

// The window must be busy as soon as the click returns, and the wait then runs the event loop
// until the job has ended. A failing check here leaves only this helper: the failure is recorded,
// but the calling test goes on.
void TestReportsWindow::applyFilter(ReportsWindowController &window)
{
    QTest::mouseClick(window.filterButton(), Qt::LeftButton);
    QVERIFY(window.isBusy());
    QTRY_VERIFY(!window.isBusy());
}

// The account filter, the figures drawn from it, the number format of the axis, and a date range
// that holds nothing.
void TestReportsWindow::filterThenChart()
{
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2024, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {"Bank", "Bankkonto"}, {});
    window.show();
    // Before the first filter there is no result to preview, so the button is still off; the first
    // filter switches it on.
    QVERIFY(!window.previewButton()->isEnabled());

    window.accountCheck()->setChecked(true);
    window.accountCombo()->setCurrentText(QStringLiteral("Bank"));
    applyFilter(window);
    QVERIFY(window.areButtonsEnabled());
    QVERIFY(window.exportButton()->isEnabled());
    // The year 2024 leaves the rent and the fee, and the account "Bank" leaves the rent alone. A
    // match on the beginning of the name would also let the fee on "Bankkonto" through and give 2.
    QCOMPARE(window.filteredEntries().size(), 1);
    // Expense bars stand upright; the labels keep the sign.
    QCOMPARE(window.chartBars().at(0), QStringLiteral("250.500000"));
    QVERIFY2(window.chartText().contains(QStringLiteral("-250,50 Fr.")), qPrintable(window.chartText()));
    // The value axis reads amounts as the window does: "2.225,30", not "2225.3".
    QChart *chart = window.findChild<QChartView *>()->chart();
    // A chart can carry several axes, so the vertical one is asked for. value(0) gives null when
    // there is none, which the next check catches before the axis is used.
    auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->labelFormat(), QStringLiteral("%.2f"));
    QVERIFY(chart->localizeNumbers());
    QCOMPARE(chart->locale().toString(2225.3, 'f', 2), QStringLiteral("2.225,30"));

    // Begin after end: nothing, and every figure zero.
    window.beginEdit()->setDate(QDate(2025, 1, 1));
    // The end is still 31.12.2024, so a begin of 01.01.2025 turns the range round. That has to
    // count as an empty result, not as an error, and must also clear the bars of the filter
    // before.
    applyFilter(window);
    QCOMPARE(window.chartTotals().count, 0);
    for (const QString &bar : window.chartBars())
        QCOMPARE(bar, QStringLiteral("0.000000"));
}

// The preview must write its PDF to pdfPath(), show it in a panel, and hold the same bytes in
// memory. The title carries angle brackets to show that the progress label takes it as plain text
// and not as markup.
void TestReportsWindow::previewWritesReport()
{
    ScriptedLongWork longWork;
    ScriptedAlerts alerts;
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2023, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {}, {});
    window.titleEdit()->setText(QStringLiteral("<Q1>"));
    applyFilter(window);
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("<Q1> wird erstellt …")});
    // The filter has already left one label. Without clearing, the count of two after the preview
    // would be three.
    longWork.clearLabels();
    window.preview(1);
    QTRY_VERIFY(!longWork.busy());
    // The report, then the filter the preview runs again.
    QCOMPARE(longWork.labels(), QStringList(2, QStringLiteral("<Q1> wird erstellt …")));
    QVERIFY(window.previewPanel() && window.previewPanel()->isVisible());
    QFile file(window.pdfPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), window.currentPDFDocument());
    QCOMPARE(alerts.count(), 0);
    // The long work ending and the window becoming idle are awaited separately, since the window
    // may still have the result to take over when the job itself is done.
    QTRY_VERIFY(!window.isBusy());

    // The pages shown are the file's, their sizes read by the job; a second preview in a row
    // takes the place of the first.
    auto *pages = window.previewPanel()->findChild<PdfPagesView *>();
    QVERIFY(pages && pages->document());
    // The file is loaded a second time on its own, so the page count shown is measured against
    // what is on disk and not against the view's own document.
    QPdfDocument written;
    QCOMPARE(written.load(window.pdfPath()), QPdfDocument::Error::None);
    // Round 0 checks the first preview and then starts a second; round 1 repeats the checks on
    // that one. The view is looked up once and used in both rounds, so it has to survive a new
    // preview, while its document is asked for afresh each time.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(pages->document()->pageCount(), written.pageCount());
        QVERIFY(dynamic_cast<MeasuredPdfDocument *>(pages->document()));
        // The last page is the telling one: with 3 pages, index 2 has a valid rectangle only if
        // the sizes were read to the end.
        QVERIFY(pages->pageRect(written.pageCount() - 1).isValid());
        if (round == 0) {
            window.preview(1);
            QTRY_VERIFY(!longWork.busy());
            QTRY_VERIFY(!window.isBusy());
        }
    }
    // The search covers the whole panel at any depth, so a document left over from the first
    // preview would make this 2.
    QCOMPARE(window.previewPanel()->findChildren<QPdfDocument *>().size(), 1);
}

// From typed dates and title to the cells of the finished file, with a cancelled save panel in
// between.
void TestReportsWindow::exportWorkbook()
{
    ScriptedLongWork longWork;
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2023, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {}, {});
    window.show();
    // A quarter typed as the user does, its title holding a "/".
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The old date is selected so that typing replaces it, and Tab leaves the field, which ends
    // the entry as it does for a user. The dates are read back below, before the filter relies on
    // them.
    for (const auto &[edit, text] : {std::pair{window.beginEdit(), "01.01.2024"},
                                     std::pair{window.endEdit(), "31.03.2024"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QCOMPARE(window.beginEdit()->date(), QDate(2024, 1, 1));
    QCOMPARE(window.endEdit()->date(), QDate(2024, 3, 31));
    window.titleEdit()->setFocus();
    window.titleEdit()->selectAll();
    QTest::keyClicks(window.titleEdit(), QStringLiteral("Q1/2024"));
    applyFilter(window);
    // From 01.01. to 31.03.2024 lie the rent of 1 March and the fee of 2 March; the income of June
    // 2023 is out.
    QCOMPARE(window.filteredEntries().size(), 2);

    // The answer has to be set before the click, as the panel asks for it while the click is being
    // handled.
    panels.answerCancel();
    QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    QCOMPARE(panels.last().title, QStringLiteral("Excel Datei Exportieren"));
    // A "/" would split the file name into a directory and a file, so the proposal turns it into
    // "-". The progress label and the title cell keep the title as typed.
    QCOMPARE(panels.last().proposedName, QStringLiteral("Q1-2024"));
    QCOMPARE(panels.last().allowedExtensions, QStringList{"xlsx"});
    QVERIFY(!window.isBusy()); // cancel restores the result area
    QVERIFY(!longWork.busy());

    longWork.clearLabels();
    // The panel proposes the name without its extension, so the path here becomes "Q1-2024.xlsx"
    // in the temporary directory.
    const QString path = m_dir.filePath(panels.last().proposedName + QStringLiteral(".xlsx"));
    panels.answer(path);
    QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    QTRY_VERIFY(!longWork.busy());
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Q1/2024 wird erstellt …")});
    QVERIFY(QFile::exists(path));
    QCOMPARE(alerts.count(), 0);
    QVERIFY(!window.isBusy());
    QVERIFY(window.exportButton()->isEnabled());
    // The title cell keeps the "/"; the quarter's entries and no other.
    QProcess unzip;
    // With -p, unzip writes the one named part of the archive to standard output. The texts are
    // looked for in the sheet itself, so the workbook has to keep them in its cells and not only
    // in a separate table of strings. The unzip program must be found on the machine.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path,
                                          QStringLiteral("xl/worksheets/sheet1.xml")});
    const ProcessEnd end = waitForEnd(unzip, 30000);
    QVERIFY2(end.succeeded(), qPrintable(end.describe()));
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY2(strings.contains(QStringLiteral("Q1/2024")), qPrintable(strings.left(300)));
    QVERIFY(strings.contains(QStringLiteral("Miete")));
    QVERIFY(strings.contains(QStringLiteral("Gebühr")));
    QVERIFY(!strings.contains(QStringLiteral("Honorar")));
}

// "Drucken …": the report is previewed, then its pages go onto the printer as text, the entries
// as they were when the preview was made.
void TestReportsWindow::printDrawsThePreviewedReport()
{
    ScriptedLongWork longWork;
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    // Has the report list the single entries, whose titles are looked for in the printout further
    // down.
    m_settings->setBool(QStringLiteral("prefsPrintCustomReportsWithItems"), true);
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2024, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {}, {});
    window.titleEdit()->setText(QStringLiteral("Q1/2024"));
    window.show();
    applyFilter(window);
    const QString printed = m_dir.filePath(QStringLiteral("gedruckt.pdf"));
    // Takes the place of the user's print dialog: it points the printer at a PDF file and returns
    // true to go ahead. The path is captured by reference, so it has to live until the printing is
    // done. The cast to a reference throws if the device is not a QPrinter.
    panels.answerPrint([&printed](QPagedPaintDevice &device) {
        auto &printer = dynamic_cast<QPrinter &>(device);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    longWork.clearLabels();
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    // Edited while the report is made: the printout keeps what the preview shows.
    m_entries.at(0)->setValue(ItemKey::title, Value::text(QStringLiteral("Umbenannt")));
    // Two jobs follow each other, the report and then the printing, and there may be an idle
    // moment between them. The file appears once printing has begun, so the last wait is the one
    // that makes sure it is complete before it is read.
    QTRY_VERIFY(!longWork.busy());
    QTRY_VERIFY(QFile::exists(printed));
    QTRY_VERIFY(!longWork.busy());
    QVERIFY(longWork.labels().contains(QStringLiteral("Q1/2024 wird gedruckt …")));
    QCOMPARE(longWork.labels().first(), QStringLiteral("Q1/2024 wird erstellt …"));
    QCOMPARE(alerts.count(), 0);
    QFile file(printed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    PrintTest::Pdf paper(file.readAll());
    PrintTest::Pdf preview(window.currentPDFDocument());
    QCOMPARE(paper.pageCount(), preview.pageCount());
    const QString text = paper.allText();
    QVERIFY2(text.contains(QStringLiteral("Miete")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Gebühr")));
    QVERIFY(!text.contains(QStringLiteral("Umbenannt")));
    // The whole text is compared, not just the titles, so the paper can differ from the preview in
    // no figure or heading either.
    QCOMPARE(text, preview.allText());
}

// Anything other than "filter" and "preview" is taken as the workbook. Only that branch uses the
// panel, and it sets the answer before the click that asks for it.
void TestReportsWindow::startJob(ReportsWindowController &window, const QString &job,
                                 ScriptedPanels &panels, const QString &xlsx)
{
    if (job == QLatin1String("filter")) {
        QTest::mouseClick(window.filterButton(), Qt::LeftButton);
    } else if (job == QLatin1String("preview")) {
        QTest::mouseClick(window.previewButton(), Qt::LeftButton);
    } else {
        panels.answer(xlsx);
        QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    }
}

void TestReportsWindow::stoppedJob_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("closeWindow");
    // Three jobs, each stopped in two ways, make six rows. The row name later goes into the
    // workbook's file name, so no row finds the file of another.
    for (const char *job : {"filter", "preview", "workbook"}) {
        QTest::addRow("%s Abbrechen", job) << QString::fromLatin1(job) << false;
        QTest::addRow("%s window closed", job) << QString::fromLatin1(job) << true;
    }
}

// A job stopped at its first step by "Abbrechen" or by closing the window: no file, no alert
// later, the chart and list of the last filter, and the window works again.
void TestReportsWindow::stoppedJob()
{
    QFETCH(QString, job);
    QFETCH(bool, closeWindow);
    ScriptedLongWork longWork;
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2024, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {"Bank", "Bankkonto"}, {});
    window.titleEdit()->setText(QStringLiteral("Q1/2024"));
    window.show();
    applyFilter(window);
    QCOMPARE(window.filteredEntries().size(), 2);
    // The report file may exist from an earlier run; removed here, its presence later can only
    // come from this job.
    QFile::remove(window.pdfPath());
    const QString xlsx = m_dir.filePath(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(QTest::currentDataTag())));

    // Narrowed to the bank: the filter would find one entry.
    window.accountCheck()->setChecked(true);
    window.accountCombo()->setCurrentText(QStringLiteral("Bankkonto"));
    // hold() must come before the job starts. It keeps the job at its first step, so the label and
    // the disabled buttons can be checked without racing against its end.
    longWork.hold();
    longWork.clearLabels();
    startJob(window, job, panels, xlsx);
    QTRY_VERIFY(longWork.holding());
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Q1/2024 wird erstellt …")});
    // One job of the window at a time.
    for (QPushButton *button : {window.filterButton(), window.previewButton(),
                                window.printButton(), window.exportButton()})
        QVERIFY(!button->isEnabled());
    if (closeWindow)
        QVERIFY(window.close());
    else
        longWork.pressCancel();
    QTRY_VERIFY(!longWork.busy());
    // That something does not happen cannot be waited for, so late events get 50 ms to bring a
    // file, a panel or an alert before the checks look for them.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(window.pdfPath()));
    QVERIFY(!QFile::exists(xlsx));
    QVERIFY(!window.previewPanel() || !window.previewPanel()->isVisible());
    QCOMPARE(alerts.count(), 0);
    // The account was narrowed to "Bankkonto" before the job, which would leave only the fee. A 2
    // here shows that the stopped job did not hand over a partial or new result.
    QCOMPARE(window.filteredEntries().size(), 2);
    QCOMPARE(window.chartTotals().count, 2);
    QVERIFY(!window.isBusy());
    for (QPushButton *button : {window.filterButton(), window.previewButton(),
                                window.printButton(), window.exportButton()})
        QVERIFY(button->isEnabled());

    // Nothing is left busy: the same job, run again, is done.
    longWork.release();
    // Closing only hid the window, which is a local of this test, so it can be shown again and
    // must work as before.
    if (closeWindow)
        window.show();
    startJob(window, job, panels, xlsx);
    QTRY_VERIFY(!longWork.busy());
    QTRY_VERIFY(!window.isBusy());
    // The account is still narrowed, so the finished filter now gives 1 where the stopped one left
    // 2.
    if (job == QLatin1String("filter"))
        QCOMPARE(window.filteredEntries().size(), 1);
    else if (job == QLatin1String("preview"))
        QVERIFY(QFile::exists(window.pdfPath()));
    else
        QVERIFY(QFile::exists(xlsx));
    QCOMPARE(alerts.count(), 0);
}

// Two windows: the second one's workbook waits until the first one's filter is done.
void TestReportsWindow::secondJobWaitsItsTurn()
{
    ScriptedLongWork longWork;
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    ReportsWindowController first(*m_settings, {});
    ReportsWindowController second(*m_settings, {});
    for (ReportsWindowController *window : {&first, &second}) {
        window->setBeginDate(QDate(2023, 1, 1), QDate(2024, 12, 31));
        window->setArray(m_entries, {}, {});
        // Both windows need a finished filter first, since the export button works only on a
        // result.
        applyFilter(*window);
    }
    first.titleEdit()->setText(QStringLiteral("Erster"));
    second.titleEdit()->setText(QStringLiteral("Zweiter"));
    longWork.clearLabels();
    longWork.hold();
    QTest::mouseClick(first.filterButton(), Qt::LeftButton);
    QTRY_VERIFY(longWork.holding());
    const QString xlsx = m_dir.filePath(QStringLiteral("zweiter.xlsx"));
    panels.answer(xlsx);
    QTest::mouseClick(second.exportButton(), Qt::LeftButton);
    // Gives the second job the chance to start too early. It must have neither a label nor a file
    // yet, though its window already counts as busy while it waits.
    QTest::qWait(50);
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Erster wird erstellt …")});
    QVERIFY(!QFile::exists(xlsx));
    QVERIFY(second.isBusy());

    longWork.release();
    QTRY_VERIFY(!longWork.busy());
    // The order of the labels shows that the jobs ran one after the other, in the order of the
    // clicks.
    QCOMPARE(longWork.labels(), (QStringList{QStringLiteral("Erster wird erstellt …"),
                                             QStringLiteral("Zweiter wird erstellt …")}));
    QVERIFY(QFile::exists(xlsx));
    QVERIFY(!first.isBusy());
    QVERIFY(!second.isBusy());
    QCOMPARE(alerts.count(), 0);
}

// With its chart, the figures and the open items the window, title bar and all (up to 40
// pixels), fits a 1024×700 screen.
void TestReportsWindow::fitsASmallScreen()
{
    ScriptedLongWork longWork;
    m_settings->setBool(ReportSettings::showUnpaid, true);
    // An unpaid entry, together with the setting above, makes the chart text grow by its open
    // items, the tallest state this test measures.
    m_entries.append(unpaid(entry("Offen", day(2024, 3, 3), 119, 19)));
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2023, 1, 1), QDate(2024, 12, 31));
    window.setArray(m_entries, {}, {});
    window.show();
    applyFilter(window);
    QVERIFY(window.chartText().contains(QStringLiteral("Offene Posten")));
    // Lets pending layout events run, so that the sizes below are those with the new text and not
    // those from before.
    QCoreApplication::processEvents();
    // The limit for the content is 700 - 40 = 660 pixels. The minimum height is checked apart from
    // the actual one, since a window cannot be made smaller than its minimum.
    QVERIFY2(window.minimumSizeHint().height() + 40 <= 700,
             qPrintable(QString::number(window.minimumSizeHint().height())));
    QVERIFY2(window.height() + 40 <= 700, qPrintable(QString::number(window.height())));
    QVERIFY(window.minimumSizeHint().width() <= 1024);
}

void TestReportsWindow::popoverClosesWithTheWindow_data()
{
    QTest::addColumn<QString>("opener"); // "auto": the help as the window opens; else a button
    QTest::newRow("help shown at opening") << "auto";
    QTest::newRow("help button") << "?";
    QTest::newRow("settings button") << "Einstellungen";
}

void TestReportsWindow::popoverClosesWithTheWindow()
{
    QFETCH(QString, opener);
    // Written for each row, as the rows share one settings file: on for the help that shows
    // itself, off for the two buttons, so that a popover there can only come from the click.
    m_settings->setBool(QStringLiteral("prefsAlwaysShowReportsHelp"), opener == "auto");
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2024, 1, 1), QDate(2024, 12, 31));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setArray(m_entries, {}, {});
    if (opener != "auto") {
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (button->text() == opener)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    QTRY_VERIFY(window.popover() && window.popover()->isVisible());
    // The pointer is used after the window has closed and been shown again, so closing has to hide
    // the popover and not delete it.
    QFrame *popover = window.popover();

    window.close();
    QVERIFY(!popover->isVisible());
    // Opened again, the window shows no stray popover of its own accord.
    m_settings->setBool(QStringLiteral("prefsAlwaysShowReportsHelp"), false);
    window.show();
    QVERIFY(!popover->isVisible());
}

void TestReportsWindow::openingGathersAsAJob_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("run") << "run";
    QTest::newRow("Abbrechen") << "Abbrechen";
    QTest::newRow("main window closed") << "close";
}

// "Eigene Berichte …" gathers the entries of every year as a long job, then opens the window
// with them; stopped, it opens none and the next opening works. Each opening replaces the last.
void TestReportsWindow::openingGathersAsAJob()
{
    QFETCH(QString, how);
    ScriptedLongWork longWork;
    // Locals are destroyed in reverse order, so the main window, with the report windows that are
    // its children, goes before the tree they were opened on.
    ControllerTree tree(*m_settings);
    auto client = std::make_shared<Client>();
    // The fee of 2 March is put before the rent of 1 March on purpose: the gathered list must come
    // out by date within a period, while the years keep the order of the books, 2024 before 2023.
    client->setTheYears(makeList<Year>(
        {year(QStringLiteral("2024"), {period(QStringLiteral("Q1"), {m_entries.at(1), m_entries.at(0)})}),
         year(QStringLiteral("2023"), {period(QStringLiteral("Juni"), {m_entries.at(2)})})}));
    client->setAccounts(makeList<Account>({account("1200", "Bank")}));
    const auto clients = makeList<Client>({client});
    tree.clients()->setContent(clients);
    QWidget mainWindow;
    mainWindow.show();
    const auto opened = [&mainWindow] {
        return mainWindow.findChildren<ReportsWindowController *>();
    };

    // The "run" row skips this part and goes straight to the two openings below, which the stopped
    // rows also have to pass afterwards.
    if (how != QLatin1String("run")) {
        longWork.hold();
        openCustomReports(&mainWindow, tree, *m_settings, {});
        QTRY_VERIFY(longWork.holding());
        QCOMPARE(longWork.labels(), QStringList{QStringLiteral("Bericht wird erstellt …")});
        // A second click while it gathers does nothing.
        openCustomReports(&mainWindow, tree, *m_settings, {});
        QCOMPARE(longWork.labels().size(), 1);
        if (how == QLatin1String("close"))
            QVERIFY(mainWindow.close());
        else
            longWork.pressCancel();
        QTRY_VERIFY(!longWork.busy());
        QTest::qWait(20);
        // A stopped gathering must leave no window at all, not even a hidden one, as the search
        // counts children whether they are visible or not.
        QVERIFY(opened().isEmpty());
        longWork.release();
        mainWindow.show();
    }
    // The second opening must take away the first window: two children would mean the old one was
    // left behind. The count is retried because the new window may come, and the old one go, a
    // little after the job.
    for (int opening = 0; opening < 2; ++opening) {
        openCustomReports(&mainWindow, tree, *m_settings, {});
        QTRY_VERIFY(!longWork.busy());
        QTRY_COMPARE(opened().size(), 1);
    }
    ReportsWindowController *window = opened().first();
    QVERIFY(window->isVisible());
    // One run per year, each period by date; the range starts at the earliest entry.
    QStringList titles;
    for (const ItemPtr &item : window->array())
        titles << item->text(ItemKey::title);
    QCOMPARE(titles, (QStringList{"Miete", "Gebühr", "Honorar"}));
    // The earliest date is that of the last entry in the list, so the begin has to come from a
    // comparison of the dates and not from the first entry.
    QCOMPARE(window->beginEdit()->date(), QDate(2023, 6, 1));
    QCOMPARE(window->endEdit()->date(), QDate::currentDate());
    QCOMPARE(window->accountCombo()->itemText(0), QStringLiteral("Bank"));
    applyFilter(*window);
    QCOMPARE(window->filteredEntries().size(), 3);
}

void TestReportsWindow::deletedEntryLeavesTheReport_data()
{
    QTest::addColumn<bool>("whileFiltering");
    QTest::newRow("after the filter") << false;
    QTest::newRow("while the filter runs") << true;
}

// An entry deleted in the books while "Eigene Berichte" is open leaves the window's count, sums
// and chart at once, and is in no later filter, preview or workbook.
void TestReportsWindow::deletedEntryLeavesTheReport()
{
    QFETCH(bool, whileFiltering);
    ScriptedLongWork longWork;
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    m_settings->setBool(QStringLiteral("prefsPrintCustomReportsWithItems"), true);
    ControllerTree tree(*m_settings);
    auto client = std::make_shared<Client>();
    client->setTheYears(makeList<Year>(
        {year(QStringLiteral("2024"), {period(QStringLiteral("Q1"), {m_entries.at(1), m_entries.at(0)})}),
         year(QStringLiteral("2023"), {period(QStringLiteral("Juni"), {m_entries.at(2)})})}));
    const auto clients = makeList<Client>({client});
    tree.clients()->setContent(clients);
    // The items controller shows the list chosen by year and period. With year 0 and list 0 that
    // is Q1 of 2024, and only from there can the fee be removed.
    tree.years()->setSelectionIndex(0);
    tree.lists()->setSelectionIndex(0);
    // Keeps the entry alive after it is taken out of the books, so the later checks can still look
    // for the very same object.
    const ItemPtr fee = m_entries.at(1);
    QVERIFY(tree.items()->arrangedObjects().contains(fee));

    QWidget mainWindow;
    mainWindow.show();
    openCustomReports(&mainWindow, tree, *m_settings, {});
    QTRY_COMPARE(mainWindow.findChildren<ReportsWindowController *>().size(), 1);
    ReportsWindowController &window = *mainWindow.findChildren<ReportsWindowController *>().first();
    QTRY_VERIFY(window.isVisible());
    // The window opens with today as its end; a fixed end keeps the result independent of the day
    // of the run.
    window.endEdit()->setDate(QDate(2024, 12, 31));

    if (whileFiltering) {
        // The filter has started with the fee among its entries when the fee is deleted. Its
        // result arrives afterwards and must not bring the entry back.
        longWork.hold();
        QTest::mouseClick(window.filterButton(), Qt::LeftButton);
        QTRY_VERIFY(longWork.holding());
        tree.items()->removeObject(fee);
        longWork.release();
        QTRY_VERIFY(!window.isBusy());
    } else {
        applyFilter(window);
        QCOMPARE(window.chartTotals().count, 3);
        tree.items()->removeObject(fee);
    }
    QVERIFY(!tree.items()->arrangedObjects().contains(fee));
    // Miete -250,50 and Honorar 1.000,00 remain: the chart's count and sums follow at once.
    QTRY_COMPARE(window.chartTotals().count, 2);
    QVERIFY(!window.filteredEntries().contains(fee));
    QCOMPARE(window.chartTotals().expenseWith, -250.5);
    // 1000 - 250.5 = 749.5; with the deleted fee of -10 it would still be 739.5.
    QCOMPARE(window.chartTotals().finalAmountWith, 749.5);
    QVERIFY2(window.chartText().contains(QStringLiteral("Posten: 2")),
             qPrintable(window.chartText()));
    QVERIFY(window.chartText().contains(QStringLiteral("749,50")));

    // Filters again from the window's own list. If the fee had left only the shown result, it
    // would come back here.
    applyFilter(window);
    QCOMPARE(window.chartTotals().count, 2);
    QVERIFY(!window.array().contains(fee));

    QTest::mouseClick(window.previewButton(), Qt::LeftButton);
    QTRY_VERIFY(window.previewPanel() && window.previewPanel()->isVisible());
    QTRY_VERIFY(!longWork.busy());
    QFile pdf(window.pdfPath());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    PrintTest::Pdf report(pdf.readAll());
    const QString text = report.allText();
    QVERIFY2(text.contains(QStringLiteral("Posten: 2")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Miete")));
    QVERIFY(!text.contains(QStringLiteral("Gebühr")));
    QVERIFY(text.contains(QStringLiteral("749,50")));
    // The preview is put away and the window idle again before the workbook is asked for, since a
    // busy window has its buttons off.
    window.previewPanel()->close();
    QTRY_VERIFY(!window.isBusy());

    const QString xlsx = m_dir.filePath(QStringLiteral("geloescht.xlsx"));
    panels.answer(xlsx);
    QTRY_VERIFY(window.exportButton()->isEnabled());
    QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    QTRY_VERIFY(!longWork.busy());
    QTRY_VERIFY(!window.isBusy());
    QVERIFY(QFile::exists(xlsx));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx,
                                          QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished());
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY(sheet.contains(QStringLiteral("Miete")));
    QVERIFY(sheet.contains(QStringLiteral("Honorar")));
    QVERIFY(!sheet.contains(QStringLiteral("Gebühr")));
    QCOMPARE(alerts.count(), 0);
}

void TestReportsWindow::clientSwitchKeepsTheReport_data()
{
    QTest::addColumn<bool>("newClient");
    QTest::newRow("Neuer Benutzer") << true;
    QTest::newRow("the other client") << false;
}

// Switching to another client while "Eigene Berichte" is open takes nothing out of the window:
// back at its client the count and sums are those of before, also after "Filter anwenden"; a
// deletion still leaves it, and the other client keeps its entries.
void TestReportsWindow::clientSwitchKeepsTheReport()
{
    QFETCH(bool, newClient);
    ScriptedLongWork longWork;
    ScriptedAlerts alerts;
    ControllerTree tree(*m_settings);
    auto client = std::make_shared<Client>();
    client->setTheYears(makeList<Year>(
        {year(QStringLiteral("2024"), {period(QStringLiteral("Q1"), {m_entries.at(1), m_entries.at(0)})}),
         year(QStringLiteral("2023"), {period(QStringLiteral("Juni"), {m_entries.at(2)})})}));
    // An entry of the second client, in the same year as the first one's. Had it got into the
    // window, the count of 3 and the sum of 739.5 below would be wrong.
    const ItemPtr otherEntry = entry("Fremd", day(2024, 4, 1), 77);
    auto other = std::make_shared<Client>();
    other->setTheYears(makeList<Year>(
        {year(QStringLiteral("2024"), {period(QStringLiteral("April"), {otherEntry})})}));
    const auto clients = makeList<Client>({client, other});
    tree.clients()->setContent(clients);
    tree.clients()->setSelectionIndex(0);
    tree.years()->setSelectionIndex(0);
    tree.lists()->setSelectionIndex(0);

    QWidget mainWindow;
    mainWindow.show();
    openCustomReports(&mainWindow, tree, *m_settings, {});
    QTRY_COMPARE(mainWindow.findChildren<ReportsWindowController *>().size(), 1);
    ReportsWindowController &window = *mainWindow.findChildren<ReportsWindowController *>().first();
    QTRY_VERIFY(window.isVisible());
    window.endEdit()->setDate(QDate(2024, 12, 31));
    applyFilter(window);
    QCOMPARE(window.chartTotals().count, 3);
    QCOMPARE(window.chartTotals().finalAmountWith, 739.5);

    if (newClient)
        QVERIFY(tree.clients()->add());
    else
        tree.clients()->setSelectionIndex(1);
    // A new client is added behind the two others and selected, so it has index 2; the existing
    // one has index 1.
    QCOMPARE(tree.clients()->selectionIndex(), newClient ? 2 : 1);
    // Makes sure the switch really took the first client's years off the controllers. To the
    // window that can look much like a deletion, although the books still hold the entries.
    QVERIFY(!tree.years()->arrangedObjects().contains(client->theYears()->first()));
    // Back to the first client, its year 2024 and its list Q1, from the top down, as each choice
    // decides what the next controller shows.
    tree.clients()->setSelectionIndex(0);
    tree.years()->setSelectionIndex(0);
    tree.lists()->setSelectionIndex(0);
    const ItemPtr fee = m_entries.at(1);
    QVERIFY(tree.items()->arrangedObjects().contains(fee));
    // The deletion's drop runs after the switches' ones: only the deleted entry leaves.
    tree.items()->removeObject(fee);
    QTRY_COMPARE(window.chartTotals().count, 2);
    QCOMPARE(window.chartTotals().finalAmountWith, 749.5);
    // The window's whole list, not just the filtered part: 3 less the one deleted. Entries dropped
    // by mistake during the switch would make it smaller.
    QCOMPARE(window.array().size(), 2);

    applyFilter(window);
    QCOMPARE(window.chartTotals().count, 2);
    QCOMPARE(window.chartTotals().expenseWith, -250.5);
    QCOMPARE(window.chartTotals().finalAmountWith, 749.5);
    QVERIFY2(window.chartText().contains(QStringLiteral("Posten: 2")),
             qPrintable(window.chartText()));
    QVERIFY(window.chartText().contains(QStringLiteral("749,50")));
    // Neither the switch nor the deletion may reach into the other client's books: its one list
    // still holds its one entry, the same object as before.
    QCOMPARE(other->theYears()->first()->thelists()->first()->items()->size(), 1);
    QCOMPARE(other->theYears()->first()->thelists()->first()->items()->first(), otherEntry);
    QCOMPARE(alerts.count(), 0);
}

QTEST_MAIN(TestReportsWindow)
#include "tst_reportswindow.moc"
