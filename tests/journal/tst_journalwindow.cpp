/*
 * Drives the journal window and its controller from button click to finished file: choosing a
 * report kind, previewing, printing, exporting the year in several formats, and searching the
 * entries of both years. Each test builds a Fixture, whose scripted alerts, panels and long work
 * take the place of the user and of the running job. A test first queues the answers a dialog will
 * ask for, then clicks or calls the controller, waits with settle() for the job to end, and at
 * last checks files, alerts, settings and windows. Where a job must be caught halfway, hold()
 * comes before the click and release() after the checks. Settings keys carry the choices between
 * window, controller and test, so a test may set them directly instead of clicking.
 */
#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "app/processend.h"
#include "app/storagepaths.h"
#include "app/entrysettings.h"
#include "journal/entrysearchfilter.h"
#include "journal/journalcontroller.h"
#include "journal/journalpdf.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "controls/reportpreviewwindow.h"
#include "journal/searchdialog.h"
#include "journaltesthelpers.h"
#include "print/printtestsupport.h"
#include "model/client.h"
#include "platform/paths.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "platform/workspace.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The jobs run on a thread of their own and take longer on a loaded machine; the waits end as
// soon as they hold.
#undef QTRY_VERIFY
// Qt's own limit for both macros is five seconds. The new definitions must stand after the QTest
// include and before their first use, which is in Fixture::settle().
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)

using namespace JournalFixture;

namespace {

// The controller over one client with the years 2015 (two periods) and 2014 (one period).
struct Fixture
{
    // Builds the records first and hands them to the tree last, so the controllers receive a
    // finished client. The JournalController member exists only as a declared member at this point
    // in the sense that it is already constructed, over a tree that is still empty; it meets the
    // client through the tree's later content.
    explicit Fixture(const QString &settingsPath)
        : settings(settingsPath)
        , tree(settings)
    {
        // The shared settings get the same path as the member `settings`, so code that reads
        // either one works on the same test's file.
        Settings::resetShared(settingsPath);
        auto client = std::make_shared<Client>();
        // "Miete" is stored before "Honorar" although it is dated three days later. Tests that
        // take the first entry of the first period get "Miete", while the search, which is
        // expected in order of date, has to put "Honorar" first.
        y2015 = year(QStringLiteral("2015"),
                     {period(QStringLiteral("Januar"),
                             {entry(QStringLiteral("Miete"), day(2015, 1, 5), -500, 0, 1, "4210"),
                              entry(QStringLiteral("Honorar"), day(2015, 1, 2), 1190, 190, 1, "8400")}),
                      period(QStringLiteral("Februar"),
                             {entry(QStringLiteral("Büro"), day(2015, 2, 3), -50, 0, 1, "4930")})});
        // The only entry of 2014 is dated 2 January 2015, so the year an entry belongs to and the
        // year of its date differ here.
        y2014 = year(QStringLiteral("2014"),
                     {period(QStringLiteral("Dezember"),
                             {entry(QStringLiteral("Altes Honorar"), day(2015, 1, 2, 9), 100, 0, 1, "8400")})});
        client->setTheYears(makeList<Year>({y2015, y2014}));
        client->setAccounts(makeList<Account>({account("8400", "Erlöse"), account("4210", "Miete")}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // Makes 2015 the selected year, the one that reports and exports work on; 2014 is reached
        // by the search alone.
        tree.years()->setSelectionIndex(0);
    }
    // Resets the shared settings without a path, so the next test does not go on with this test's
    // file.
    ~Fixture() { Settings::resetShared(); }

    // Sets both flags beforehand because either could bring up an alert on opening, and that alert
    // would spoil the counts the tests compare later. The row "patient" of openingGuards covers
    // this combination.
    JournalWindow *openWindow()
    {
        settings.setBool(EntrySettings::firstStepsDone, true);
        settings.setBool(JournalSettings::patience, true);
        controller.openJournalWindow();
        return controller.journalWindow();
    }
    QString reportFile(int kind) const { return controller.pdfPath(kind); }
    // Puts a made-up report in place without running a job. QVERIFY returns from this helper only,
    // so after a failure the calling test goes on, although it is already marked as failed.
    void writeReport(int kind, const QByteArray &bytes) const
    {
        QDir().mkpath(Paths::applicationSupportFolder());
        QFile file(reportFile(kind));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The tree is given the settings, and the controller is given the tree, the settings
    // and the main window, so it has to come last and go first.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    YearPtr y2015;
    YearPtr y2014;
    // Waits until the report's job has ended.
    void settle() { QTRY_VERIFY(!longWork.busy()); }

    // The scripted helpers are in place before the controller is built and outlive it, so it never
    // runs without them.
    ScriptedLongWork longWork;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    QWidget mainWindow;
    JournalController controller{tree, settings, &mainWindow};
};

// Gives each test and each data row a settings file of its own, so no row sees what another has
// stored. The row "hint" of openingGuards gets "openingGuards-hint.conf"; a test without rows has
// no tag, as in "datevHint-.conf". Two fixtures in one test share the file if they use the same
// result.
QString settingsFile(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("%1-%2.conf").arg(QString::fromUtf8(QTest::currentTestFunction()),
                                                          QString::fromUtf8(QTest::currentDataTag())));
}

// A file that cannot be opened gives an empty array, the same as an empty file. A comparison with
// known bytes or a check for "%PDF" therefore fails on a missing file without a separate test for
// it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name without the ending, which then runs once for each row.
class TestJournalWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingGuards_data();
    void openingGuards();
    void reportKindButtons();
    void datevHint();
    void deleteFilesTakesTheLastKind();
    void exportCopiesTheReport_data();
    void exportCopiesTheReport();
    void exportRefusals();
    void exportWritesEachKind_data();
    void exportWritesEachKind();
    void datevYearRefusesAnotherYearsEntry();
    void datevYearFieldsRefusedOrCutsSaid_data();
    void datevYearFieldsRefusedOrCutsSaid();
    void exportArchiveReadsBack();
    void exportTitle();
    void previewWritesTheReport();
    void reportsKeepTheWindowAndEscapeClosesThePreview();
    void stoppedReportLeavesNoFile_data();
    void stoppedReportLeavesNoFile();
    void longYearIsCopiedInTurns_data();
    void longYearIsCopiedInTurns();
    void stoppedExportLeavesNoFile_data();
    void stoppedExportLeavesNoFile();
    void exportWaitsForTheReport();
    void printDrawsTheReportOntoThePrinter();
    void searchListsEveryEntryOnce();
    void searchReopensWhereLeft();
    void searchFilter();
    void searchAmountsRightAligned_data();
    void searchAmountsRightAligned();
    void journalPdfPath();

private:
    // One folder serves all tests and is removed with the test object, so files written straight
    // into it need different names. Tests that compare the whole content of a folder make a
    // QTemporaryDir of their own.
    QTemporaryDir m_dir;
};

// The alerts column holds the titles in the order they are shown, and an empty list means that
// nothing may be said. A row can have an alert and open all the same: "Geduld!" only informs,
// while "Hinweis!" and "Fehler!" stop the opening.
void TestJournalWindow::openingGuards_data()
{
    QTest::addColumn<bool>("firstSteps");
    QTest::addColumn<bool>("periods");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<bool>("patience");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<bool>("opens");
    // Refused because both are missing, the first-steps flag and any entry. The next row has
    // entries without the flag and opens.
    QTest::newRow("no first entry") << false << true << false << false << QStringList{"Hinweis!"}
                                    << false;
    // Books begun by an import: entries, but none ever typed.
    QTest::newRow("imported entries") << false << true << true << false
                                      << QStringList{"Geduld!"} << true;
    QTest::newRow("no period") << true << false << false << false << QStringList{"Fehler!"}
                               << false;
    // This row and the next differ in the patience flag alone, which is what silences the hint.
    QTest::newRow("hint") << true << true << true << false << QStringList{"Geduld!"} << true;
    QTest::newRow("patient") << true << true << true << true << QStringList{} << true;
}

// Sets the two flags from the row instead of calling openWindow(), which would turn both on.
void TestJournalWindow::openingGuards()
{
    QFETCH(bool, firstSteps);
    QFETCH(bool, periods);
    QFETCH(bool, entries);
    QFETCH(bool, patience);
    QFETCH(QStringList, alerts);
    QFETCH(bool, opens);
    Fixture f(settingsFile(m_dir));
    f.settings.setBool(EntrySettings::firstStepsDone, firstSteps);
    f.settings.setBool(JournalSettings::patience, patience);
    // Only the selected year loses its periods; 2014 keeps its December, and the opening is
    // refused all the same.
    if (!periods) {
        f.y2015->thelists()->clear();
        // The records were changed directly, so the event is needed to tell the controllers that
        // show this list.
        RecordEvents::listChanged(f.y2015->thelists());
    }
    if (!entries) {
        // Both years are emptied, so that no entry is left in the whole client.
        for (const YearPtr &year : {f.y2015, f.y2014})
            for (const ThelistPtr &period : *year->thelists())
                period->items()->clear();
    }
    f.controller.openJournalWindow();
    QStringList titles;
    for (const ShownAlert &alert : f.alerts.shown())
        titles << alert.title;
    QCOMPARE(titles, alerts);
    // The window object exists even when the opening was refused, so its visibility is what tells
    // the two cases apart.
    QCOMPARE(f.controller.journalWindow()->isVisible(), opens);
    // Holds for every row, the refused ones included: the flag is set before or regardless of the
    // refusal.
    QVERIFY(f.settings.boolForKey(JournalSettings::buttonsHidden));
    if (alerts.contains(QStringLiteral("Hinweis!")))
        QCOMPARE(f.alerts.shown().first().text,
                 QStringLiteral("Das Erstellen von Jahresberichten steht erst zur Verfügung, "
                                "nachdem du den ersten Posten erfolgreich angelegt hast."));
}

// Follows the chosen kind through three places that must agree: the checked button, the stored tag
// and whether the actions are enabled. Tag 0 stands for no kind, 1 to 4 for the four buttons.
void TestJournalWindow::reportKindButtons()
{
    Fixture f(settingsFile(m_dir));
    JournalWindow *window = f.openWindow();
    QVERIFY(!window->previewButton()->isEnabled());
    QCOMPARE(f.settings.integerForKey(JournalSettings::selectedTag), 0);
    // A tag that names no kind enables the actions and chooses nothing.
    f.controller.journalButtonTagAction(5);
    // The actions depend on a tag having been sent, not on a valid one, so the stored 0 and
    // enabled buttons occur together here.
    QVERIFY(window->previewButton()->isEnabled() && window->exportButton()->isEnabled());
    QCOMPARE(f.settings.integerForKey(JournalSettings::selectedTag), 0);
    for (int kind = 1; kind <= 4; ++kind)
        QVERIFY(!window->kindButton(kind)->isChecked());
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    QCOMPARE(f.settings.integerForKey(JournalSettings::selectedTag), 2);
    QVERIFY(window->kindButton(2)->isChecked());
    // Opening the window had set this flag; choosing a real kind clears it.
    QVERIFY(!f.settings.boolForKey(JournalSettings::buttonsHidden));
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    QVERIFY(window->kindButton(2)->isChecked()); // a second click keeps the kind
    // Opening again starts without a kind.
    f.controller.openJournalWindow();
    QVERIFY(!window->kindButton(2)->isChecked());
    // The print button had been enabled by the earlier choice, so this shows that opening again
    // locks the actions anew.
    QVERIFY(!window->printButton()->isEnabled());
    QCOMPARE(f.settings.integerForKey(JournalSettings::selectedTag), 0);
}

// The hint comes each time DATEV is chosen until its own button switches it off. The first two
// choices give alerts 1 and 2, the third gives alert 3 and is answered with "do not show again",
// and the last choice leaves the count at 3.
void TestJournalWindow::datevHint()
{
    Fixture f(settingsFile(m_dir));
    JournalWindow *window = f.openWindow();
    QComboBox *chooser = window->exportKindChooser();
    const int datev = chooser->findData(qint64(99));
    // QComboBox sends activated() for a choice by the user and not for setCurrentIndex(), so the
    // lambda sends it by hand. It does so even if the index stays the same, as when a user picks
    // the current item again.
    const auto choose = [&](int index) {
        chooser->setCurrentIndex(index);
        Q_EMIT chooser->activated(index);
    };
    choose(datev);
    choose(datev);
    QCOMPARE(f.settings.integerForKey(JournalSettings::exportKind), 99);
    QCOMPARE(f.alerts.count(), 2);
    QCOMPARE(f.alerts.last().title, QStringLiteral("ACHTUNG! ACHTUNG! ACHTUNG!"));
    QVERIFY(f.alerts.last().text.startsWith(QStringLiteral("\nKOLVAR UND DATEV")));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("EINEM  GEGENKONTO")));
    // Queued before the choice, because the alert asks for its answer while the choice is being
    // handled.
    f.alerts.answer(QStringLiteral("OK, bitte nicht erneut anzeigen"));
    choose(datev);
    QVERIFY(f.settings.boolForKey(JournalSettings::dontShowDatevHint));
    // Goes to another kind and back, so that the silence is tested on a real change of kind and
    // not only on a repeated one.
    choose(chooser->findData(qint64(2)));
    choose(datev);
    QCOMPARE(f.alerts.count(), 3);
    QCOMPARE(f.settings.integerForKey(JournalSettings::exportKind), 99);
}

// deleteFiles() removes one file, that of the last report kind, and falls back to kind 1 while no
// kind is set. Of the four files made here the first call takes 1, the second takes 3, and 2 and 4
// stay.
void TestJournalWindow::deleteFilesTakesTheLastKind()
{
    Fixture f(settingsFile(m_dir));
    for (int kind = 1; kind <= 4; ++kind)
        f.writeReport(kind, "pdf");
    f.controller.deleteFiles(); // no report yet: the turnover file
    QVERIFY(!QFile::exists(f.reportFile(1)));
    f.controller.setReportKind(3);
    f.controller.deleteFiles();
    QVERIFY(!QFile::exists(f.reportFile(3)));
    QVERIFY(QFile::exists(f.reportFile(2)) && QFile::exists(f.reportFile(4)));
    f.controller.deleteFiles(); // nothing there any more: no harm
}

void TestJournalWindow::exportCopiesTheReport_data()
{
    QTest::addColumn<qint64>("kind");
    // These kinds all end in a plain copy of the report PDF, even 7, 10 and -1. The kinds 2, 3, 4,
    // 5, 9 and 99 write formats of their own and have their own tests.
    for (qint64 kind : {0, 1, 7, 10, -1})
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

// Calls exportYear() directly, so no report is made first and the file written by the test is what
// gets exported.
void TestJournalWindow::exportCopiesTheReport()
{
    QFETCH(qint64, kind);
    Fixture f(settingsFile(m_dir));
    // The bytes are no valid PDF. That they arrive unchanged shows that the file is copied and not
    // read and written anew.
    f.writeReport(3, "%PDF taxes");
    f.controller.setReportKind(3);
    f.settings.setInteger(JournalSettings::exportKind, kind);
    f.settings.setString(JournalSettings::exportTitle, QStringLiteral("2015 | Übersicht Steuern"));
    // The kind is part of the name because the rows share m_dir; a file left by the row before
    // would hold the same bytes and hide a failed copy.
    const QString target = m_dir.filePath(QStringLiteral("copy%1.pdf").arg(kind));
    f.panels.answer(target);
    f.controller.exportYear();
    QCOMPARE(f.panels.last().title, QStringLiteral("PDF Datei Exportieren"));
    QCOMPARE(f.panels.last().allowedExtensions, QStringList{"pdf"});
    // The bar and the spaces of the title stay in the proposed name; exportArchiveReadsBack shows
    // that a slash does not.
    QCOMPARE(f.panels.last().proposedName, QStringLiteral("2015 | Übersicht Steuern"));
    QCOMPARE(readAll(target), QByteArray("%PDF taxes"));
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(f.settings.boolForKey(JournalSettings::doExport));
    QVERIFY(!f.settings.boolForKey(JournalSettings::showPreview));
}

// Goes through the refusals one after the other on the same fixture, so the counts of panels and
// alerts add up. Only the first two exports reach a panel, and from then on a panel count of 2
// means that the refusal came before it.
void TestJournalWindow::exportRefusals()
{
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, 1);
    // Cancelled: no file, the flags written all the same.
    f.panels.answerCancel();
    f.controller.exportYear();
    QVERIFY(f.settings.boolForKey(JournalSettings::doExport));
    QCOMPARE(f.alerts.count(), 0);
    // The report was never made: said, not skipped.
    const QString target = m_dir.filePath(QStringLiteral("missing.pdf"));
    f.panels.answer(target);
    f.controller.exportYear();
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // No report kind was set, and the alert names the file that was looked for.
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("Kolvar.pdf")));
    // DATEV without a client number: said before any panel, the flags as they were.
    f.settings.setInteger(JournalSettings::exportKind, 99);
    // The cancelled export above had set the flag, so it is put back; otherwise the check below
    // could not show that a refused DATEV export leaves it alone.
    f.settings.setBool(JournalSettings::doExport, false);
    f.settings.setString(QStringLiteral("datevConsultantNumber"), QStringLiteral("1001"));
    f.settings.setString(QStringLiteral("datevClientNumber"), QString());
    f.controller.exportYear();
    QCOMPARE(f.panels.count(), 2);
    QCOMPARE(f.alerts.count(), 2);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text, QStringLiteral("Keine Berater- und/oder Mandantennummer in den Benutzer Einstellungen angegeben."));
    QVERIFY(!f.settings.boolForKey(JournalSettings::doExport));
    // An emptied length of the account numbers: refused before any panel, the field named.
    f.settings.setString(QStringLiteral("datevClientNumber"), QStringLiteral("2002"));
    // The client number is filled in first, so the length is now the only setting in the way.
    f.settings.setString(QStringLiteral("prefsDefaultDATEVLenght"), QString());
    f.controller.exportYear();
    QCOMPARE(f.panels.count(), 2);
    QCOMPARE(f.alerts.count(), 3);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY2(f.alerts.last().text.contains(QStringLiteral("„Länge der Kontonummern“")),
             qPrintable(f.alerts.last().text));
    QVERIFY(!f.settings.boolForKey(JournalSettings::doExport));
    // No year selected: nothing is offered.
    f.tree.years()->setSelectionIndexes({});
    f.controller.exportYear();
    // Still 2, and with no year there is nothing to propose, so the panel does not come up.
    QCOMPARE(f.panels.count(), 2);
}

// Extension is what the panel allows, written is the name found in the folder afterwards.
void TestJournalWindow::exportWritesEachKind_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("written");
    QTest::newRow("2 csv") << qint64(2) << "CSV Datei Exportieren" << "csv" << "2015.csv";
    QTest::newRow("9 csv mac") << qint64(9) << "CSV Datei Exportieren" << "csv" << "2015.csv";
    QTest::newRow("3 xml") << qint64(3) << "XML Datei Exportieren" << "xml" << "2015.xml";
    QTest::newRow("5 xlsx") << qint64(5) << "Excel Datei Exportieren" << "xlsx" << "2015.xlsx";
    // The file is not written under the chosen name: "2015.csv" becomes "EXTF_2015.csv".
    QTest::newRow("99 datev") << qint64(99) << "DATEV Datei Exportieren" << "csv" << "EXTF_2015.csv";
}

// Runs one export from the panel to the finished file for each format. The DATEV settings are
// there for the row with kind 99, which would be refused without its numbers; the other rows just
// carry them along.
void TestJournalWindow::exportWritesEachKind()
{
    QFETCH(qint64, kind);
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QFETCH(QString, written);
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, kind);
    f.settings.setString(JournalSettings::exportTitle, QStringLiteral("2015"));
    f.settings.setString(QStringLiteral("datevConsultantNumber"), QStringLiteral("1001"));
    f.settings.setString(QStringLiteral("datevClientNumber"), QStringLiteral("2002"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVAccount"), QStringLiteral("1000"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("4"));
    QTemporaryDir folder;
    f.panels.answer(folder.filePath(QStringLiteral("2015.") + extension));
    f.controller.exportYear();
    f.settle();
    // The label names the file that is written, so for DATEV it shows the name with the prefix and
    // not the chosen one.
    QCOMPARE(f.longWork.labels(), QStringList{written + QStringLiteral(" wird erstellt …")});
    QCOMPARE(f.panels.last().title, title);
    QCOMPARE(f.panels.last().allowedExtensions, QStringList{extension});
    QCOMPARE(f.panels.last().proposedName, QStringLiteral("2015"));
    QCOMPARE(f.alerts.count(), 0);
    // Compares the whole folder, so a leftover temporary file, or a second file under the chosen
    // name, would fail the test too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(QFileInfo(folder.filePath(written)).size() > 0);
}

// DATEV reads "ddMM" within the year of the header: an entry of 28.12.2014 in the year 2015
// would be booked in the wrong year. Refused before the panel, naming it; no file.
void TestJournalWindow::datevYearRefusesAnotherYearsEntry()
{
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, 99);
    f.settings.setString(QStringLiteral("datevConsultantNumber"), QStringLiteral("1001"));
    f.settings.setString(QStringLiteral("datevClientNumber"), QStringLiteral("2002"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVAccount"), QStringLiteral("1000"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("4"));
    // Sits in the period "Januar" of 2015. As "ddMM" its date would be 2812, which within 2015
    // means 28 December 2015.
    f.y2015->thelists()->first()->items()->append(
        entry(QStringLiteral("Vorjahr"), day(2014, 12, 28), -20, 0, 1, "4930"));
    QTemporaryDir folder;
    // An answer is ready, so if the export did reach the panel, a file would be written and the
    // checks below would notice.
    f.panels.answer(folder.filePath(QStringLiteral("2015.csv")));
    f.controller.exportYear();
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY2(f.alerts.last().text.contains(QStringLiteral("28.12.2014 „Vorjahr“ (Januar)")),
             qPrintable(f.alerts.last().text));
    QCOMPARE(f.panels.count(), 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestJournalWindow::datevYearFieldsRefusedOrCutsSaid_data()
{
    QTest::addColumn<QString>("contra");       // the settings' contra account
    QTest::addColumn<QString>("ownKey");       // "Büro"'s own DATEV key, "-" for none
    QTest::addColumn<QString>("receipt");      // of "Miete" (January)
    QTest::addColumn<QString>("otherReceipt"); // of "Büro" (February)
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("said");
    // The contra account comes from the settings and so concerns the whole batch; the alert names
    // it at "Miete", the first entry.
    QTest::newRow("letter in the contra account")
        << "10A0"
        << "-"
        << "R-1"
        << "R-2"
        << "Fehler!"
        << "05.01.2015 „Miete“ (Januar): Gegenkonto „10A0“";
    // Here the settings are fine and the fault lies in a single entry of the second period, so the
    // check must go beyond the first one.
    QTest::newRow("letter in the entry's own key")
        << "1000"
        << "9a"
        << "R-1"
        << "R-2"
        << "Fehler!"
        << "03.02.2015 „Büro“ (Februar): BU-Schlüssel „9a“";
    // Both receipts have 13 characters and keep the first 11, "RE-2015-000". The dropped ends "12"
    // and "13" were all that told them apart, and since they lie in different periods the
    // comparison must cover the whole year.
    QTest::newRow("receipts of two periods become one")
        << "1000"
        << "-"
        << "RE-2015-00012"
        << "RE-2015-00013"
        << "Hinweis!"
        << "05.01.2015 „Miete“ (Januar): Beleg „RE-2015-00012“ → „RE-2015-000“, gleich wie "
           "„RE-2015-00013“";
}

// The year's batch as the period's: a field DATEV refuses stops it before the panel; receipts
// cut to one are said, and "Trotzdem exportieren" writes a batch the DATEV checker passes.
void TestJournalWindow::datevYearFieldsRefusedOrCutsSaid()
{
    QFETCH(QString, contra);
    QFETCH(QString, ownKey);
    QFETCH(QString, receipt);
    QFETCH(QString, otherReceipt);
    QFETCH(QString, title);
    QFETCH(QString, said);
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, 99);
    f.settings.setString(QStringLiteral("datevConsultantNumber"), QStringLiteral("1001"));
    f.settings.setString(QStringLiteral("datevClientNumber"), QStringLiteral("2002"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVAccount"), contra);
    f.settings.setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("4"));
    const ItemPtr rent = f.y2015->thelists()->at(0)->items()->at(0);
    const ItemPtr office = f.y2015->thelists()->at(1)->items()->at(0);
    rent->setValue(ItemKey::misc1, Value::text(receipt));
    office->setValue(ItemKey::misc1, Value::text(otherReceipt));
    // With "-" the entry keeps no DATEV values of its own. Otherwise it gets a valid account of
    // four digits, matching the length in the settings, so that the key alone decides the row.
    if (ownKey != QLatin1String("-")) {
        office->setValue(ItemKey::customDatevData, Value::fromBool(true));
        office->setValue(ItemKey::customDatevAccount, Value::text(QStringLiteral("1200")));
        office->setValue(ItemKey::customDatevKey, Value::text(ownKey));
    }
    QTemporaryDir folder;
    f.panels.answer(folder.filePath(QStringLiteral("2015.csv")));
    // Used only by the row that asks a question; the rows with "Fehler!" end without a file
    // whatever the answer.
    f.alerts.answer(QStringLiteral("Trotzdem exportieren"));
    f.controller.exportYear();
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, title);
    QVERIFY2(f.alerts.last().text.contains(said), qPrintable(f.alerts.last().text));
    // A refused field ends the export before the panel, so these rows have no job to wait for and
    // stop here.
    if (title == QLatin1String("Fehler!")) {
        QCOMPARE(f.panels.count(), 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        return;
    }
    f.settle();
    QCOMPARE(f.panels.count(), 1);
    const QString batch = folder.filePath(QStringLiteral("EXTF_2015.csv"));
    // One hit for each of the two entries. The quotes belong to the search: an uncut
    // "RE-2015-00012" has no closing quote after the third zero and would not be counted.
    QCOMPARE(readAll(batch).count("\"RE-2015-000\""), 2);
    QProcess checker;
    // Merges the error output into the normal one, so that the checker's complaints appear in the
    // failure message as well.
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KOLVAR_TEST_DATA "/../export/check_datev.py"), batch});
    // Waits at most a minute for the checker, so a script that hangs fails the test instead of
    // blocking the run.
    const ProcessEnd checked = waitForEnd(checker, 60000);
    QVERIFY2(checked.succeeded(),
             qPrintable(checked.describe() + u'\n' + QString::fromUtf8(checker.readAll())));
}

// Writes the year as an archive and reads it back through ExchangeArchives, so the test compares
// records and not bytes.
void TestJournalWindow::exportArchiveReadsBack()
{
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, 4);
    f.settings.setString(JournalSettings::exportTitle, QStringLiteral("2015/16"));
    const QString target = m_dir.filePath(QStringLiteral("year.kvdby"));
    f.panels.answer(target);
    f.controller.exportYear();
    f.settle();
    QCOMPARE(f.panels.last().title, QStringLiteral("Kolvar Datei Exportieren"));
    // A slash would separate folders in a file name, so the proposal turns "2015/16" into
    // "2015-16".
    QCOMPARE(f.panels.last().proposedName, QStringLiteral("2015-16"));
    const auto read = ExchangeArchives::readYear(target);
    QVERIFY2(read.ok(), qPrintable(read.error));
    // The year's label comes from the record itself; the export title "2015/16" only shaped the
    // proposed file name.
    QCOMPARE(read.value->text(YearKey::dateValue), QStringLiteral("2015"));
    QCOMPARE(read.value->thelists()->size(), 2);
    QCOMPARE(read.value->thelists()->at(0)->items()->at(0)->text(ItemKey::title), QStringLiteral("Miete"));
}

// Enters through exportJournal(), which sets the title and the kind of action before it exports.
// The cancelled panel is enough, as only those values and the panel itself are checked.
void TestJournalWindow::exportTitle()
{
    Fixture f(settingsFile(m_dir));
    f.openWindow();
    f.controller.journalButtonTagAction(1);
    f.settings.setInteger(JournalSettings::exportKind, 2);
    f.panels.answerCancel();
    f.controller.exportJournal();
    // Not a report kind: the bare year label, and no report is made.
    QCOMPARE(f.settings.stringForKey(JournalSettings::exportTitle), QStringLiteral("2015"));
    QCOMPARE(f.panels.last().title, QStringLiteral("CSV Datei Exportieren"));
    // Kind 1 is chosen in the window, yet the last report kind stays 0, because a CSV export needs
    // no report.
    QCOMPARE(f.controller.reportKind(), 0u);
    QCOMPARE(f.controller.actionKind(), unsigned(JournalController::Export));
}

// Runs three reports on one controller, since each step depends on what the last one left: the
// preview of kind 2, the tax report of kind 3, and the export that makes kind 2 again. The file of
// the kind before is removed each time.
void TestJournalWindow::previewWritesTheReport()
{
    Fixture f(settingsFile(m_dir));
    // No report has been made yet, so the controller counts kind 1 as the last one and must remove
    // this file, though kind 2 is asked for.
    f.writeReport(1, "older turnover");
    JournalWindow *window = f.openWindow();
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    QTest::mouseClick(window->previewButton(), Qt::LeftButton);
    f.settle();
    // The first report of the run removes the turnover file, then writes its own.
    QVERIFY(!QFile::exists(f.reportFile(1)));
    QVERIFY(readAll(f.reportFile(2)).startsWith("%PDF"));
    QCOMPARE(f.controller.reportKind(), 2u);
    QCOMPARE(f.controller.currentPDFDocument(2), readAll(f.reportFile(2)));
    // The window shows a turn after the pages are handed over.
    QTRY_VERIFY(f.controller.previewWindow()->isVisible());
    QVERIFY(f.controller.previewWindow()->document()->pageCount() >= 1);
    // The thumbnails are filled in after the pages, so the test waits until there is one for each
    // page.
    QTRY_COMPARE(f.controller.previewWindow()->thumbnails()->count(),
             f.controller.previewWindow()->document()->pageCount());
    // isVisibleTo() tells whether the widget would show together with the window, so the result
    // does not depend on the window being visible itself.
    QVERIFY(window->journalContentView()->isVisibleTo(window));
    QVERIFY(!window->indicatorJournal()->isVisibleTo(window));
    QVERIFY(f.settings.boolForKey(JournalSettings::showPreview));
    // The periods overview leaves the footer of later print jobs alone; the others write it.
    QVERIFY(!f.settings.contains(QStringLiteral("printFooter")));

    // For the tax-adviser package the file is written and the view keeps its content.
    f.controller.previewWindow()->clear();
    // The kind of action decides where the report goes. With this one it ends in the file, and the
    // preview cleared just before must stay at 0 pages.
    f.controller.setActionKind(JournalController::TaxAdviser);
    f.controller.generateSteuern();
    // Checked without settle(): for the tax-adviser package the report has to be complete when the
    // call returns.
    QVERIFY(readAll(f.reportFile(3)).startsWith("%PDF"));
    QCOMPARE(f.controller.previewWindow()->document()->pageCount(), 0);
    QCOMPARE(f.settings.stringForKey(QStringLiteral("printFooter")),
             QStringLiteral(" · Übersicht Steuern 2015 · Seite "));

    // Export of the report PDF: made afresh, titled with the report's name.
    f.settings.setInteger(JournalSettings::exportKind, 0);
    const QString target = m_dir.filePath(QStringLiteral("overview.pdf"));
    f.panels.answer(target);
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    f.settle();
    // The title takes its name from button 2, which is still chosen, although the last report made
    // was the tax overview.
    QCOMPARE(f.settings.stringForKey(JournalSettings::exportTitle),
             QStringLiteral("2015 | Übersicht Abrechnungen"));
    QCOMPARE(readAll(target), readAll(f.reportFile(2)));
    // Kind 3 was the last report, so making the next one has removed its file.
    QVERIFY(!QFile::exists(f.reportFile(3)));
    QCOMPARE(f.alerts.count(), 0);
}

// Uses one preview window for three kinds in a row and compares the journal window's size after
// each, so that a change brought about by any of the reports is caught.
void TestJournalWindow::reportsKeepTheWindowAndEscapeClosesThePreview()
{
    Fixture f(settingsFile(m_dir));
    JournalWindow *window = f.openWindow();
    // The size is taken only once the window is on screen, as it may still change before that.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize size = window->size();
    ReportPreviewWindow *preview = f.controller.previewWindow();
    for (int kind : {1, 2, 3}) {
        QTest::mouseClick(window->kindButton(kind), Qt::LeftButton);
        QTest::mouseClick(window->previewButton(), Qt::LeftButton);
        f.settle();
        QTRY_VERIFY(preview->isVisible());
        // Qt passes shortcuts to the active window only, so the key is sent after the preview has
        // become active.
        QVERIFY(QTest::qWaitForWindowActive(preview));
        // Esc closes the preview as it closes the program's other windows.
        QTest::keyClick(preview, Qt::Key_Escape);
        QVERIFY(!preview->isVisible());
        // Lets waiting events run first, so that a late resize shows up in the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(window->size(), size);
    }
    QVERIFY(window->isVisible());
}

void TestJournalWindow::stoppedReportLeavesNoFile_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("window closed") << true;
}

// Catches a report at its first step and ends it in one of two ways, which must leave the same
// state behind. Then it makes the same report again to show that nothing blocks the controller.
void TestJournalWindow::stoppedReportLeavesNoFile()
{
    QFETCH(bool, closeWindow);
    Fixture f(settingsFile(m_dir));
    // An earlier test may have left this file, and the check below must find it missing because of
    // the stop alone.
    QFile::remove(f.reportFile(2));
    JournalWindow *window = f.openWindow();
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    // Must come before the click, or the job could be finished before it is held.
    f.longWork.hold();
    QTest::mouseClick(window->previewButton(), Qt::LeftButton);
    // Waits until the job has reached the hold, so that the stop meets a running job and not one
    // that has yet to begin.
    QTRY_VERIFY(f.longWork.holding());
    QCOMPARE(f.longWork.labels(),
             QStringList{QStringLiteral("Übersicht Abrechnungen 2015 wird erstellt …")});
    // One report at a time.
    QVERIFY(!window->previewButton()->isEnabled());
    QVERIFY(!window->printButton()->isEnabled());
    QVERIFY(!window->exportButton()->isEnabled());
    if (closeWindow)
        QVERIFY(window->close());
    else
        f.longWork.pressCancel();
    // The hold is still on: the stop alone has to end the job, without a release.
    f.settle();
    QVERIFY(!QFile::exists(f.reportFile(2)));
    // The controller must not hand out pages of the stopped report either, neither as data nor in
    // the preview.
    QVERIFY(f.controller.currentPDFDocument(2).isEmpty());
    QVERIFY(!f.controller.previewWindow()->isVisible());
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(window->previewButton()->isEnabled());
    QVERIFY(window->printButton()->isEnabled());
    QVERIFY(window->exportButton()->isEnabled());
    QVERIFY(!window->indicatorJournal()->isVisibleTo(window));

    // Nothing is left busy: the next preview makes the report.
    f.longWork.release();
    // A window opened again starts without a kind, so it has to be chosen anew. After "Abbrechen"
    // the window has stayed open and kept it.
    if (closeWindow) {
        window = f.openWindow();
        QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    }
    QTest::mouseClick(window->previewButton(), Qt::LeftButton);
    f.settle();
    QVERIFY(readAll(f.reportFile(2)).startsWith("%PDF"));
    QTRY_VERIFY(f.controller.previewWindow()->isVisible());
}

void TestJournalWindow::longYearIsCopiedInTurns_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("shown") << false;
    QTest::newRow("window closed while copying") << true;
}

// Covers the time between the click and the start of the job, while the entries are copied a part
// at a time and the event loop runs in between. The year must be locked against a second report
// already then, and closing the window must break off the copying.
void TestJournalWindow::longYearIsCopiedInTurns()
{
    QFETCH(bool, closeWindow);
    Fixture f(settingsFile(m_dir));
    QFile::remove(f.reportFile(2));
    // Three periods, each more than one turn's worth of entries.
    for (const QString &title : {QStringLiteral("März"), QStringLiteral("April"), QStringLiteral("Mai")}) {
        QList<ItemPtr> items;
        // The day runs from 1 to 28 and starts over, so every date is valid; entry 2099 falls on
        // the 28th. Together the three periods add 6300 entries.
        for (int i = 0; i < 2100; ++i)
            items << entry(QStringLiteral("%1 %2").arg(title).arg(i), day(2015, 3, 1 + i % 28), 10);
        f.y2015->thelists()->append(period(title, items));
    }
    // The periods were appended without an event. Selecting the other year and coming back makes
    // the tree read the list again, which then has 2 + 3 = 5 periods.
    f.tree.years()->setSelectionIndex(1);
    f.tree.years()->setSelectionIndex(0);
    QCOMPARE(f.tree.lists()->arrangedObjects().size(), 5);
    JournalWindow *window = f.openWindow();
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    // Clicked without a turn of the event loop after it, as a user's click is.
    window->previewButton()->click();
    // The entries are still being copied: no job yet, and no second report can start.
    QVERIFY(!f.longWork.busy());
    QVERIFY(!window->previewButton()->isEnabled());
    if (closeWindow) {
        QVERIFY(window->close());
        QTRY_VERIFY(window->previewButton()->isEnabled());
        // Gives a job that was wrongly started a little time to appear; without the wait, the
        // checks could pass too early.
        QTest::qWait(50);
        QVERIFY(!f.longWork.busy());
        QVERIFY(!QFile::exists(f.reportFile(2)));
        QVERIFY(!f.controller.previewWindow()->isVisible());
        QCOMPARE(f.alerts.count(), 0);
        return;
    }
    // First waits for the job to begin. settle() alone would return at once, since nothing is busy
    // while the entries are still being copied.
    QTRY_VERIFY(f.longWork.busy());
    f.settle();
    QTRY_VERIFY(f.controller.previewWindow()->isVisible());
    QVERIFY(window->previewButton()->isEnabled());
    // Every period's entries, the last one's too.
    QPdfDocument pdf;
    QCOMPARE(pdf.load(f.reportFile(2)), QPdfDocument::Error::None);
    QString text;
    // The last entry stands near the end of the report, so reading the last three pages is enough
    // and spares the rest of a very long document.
    for (int page = pdf.pageCount() - 3; page < pdf.pageCount(); ++page)
        text += pdf.getAllText(page).text();
    QVERIFY2(text.contains(QStringLiteral("Mai 2099")), qPrintable(text.right(300)));
}

// Six kinds with two ways to stop make twelve rows. Chosen is the name given to the panel, written
// the one on disk, and they differ for DATEV alone.
void TestJournalWindow::stoppedExportLeavesNoFile_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("closeWindow");
    const struct
    {
        qint64 kind;
        const char *chosen;
        const char *written;
    } kinds[] = {{2, "2015.csv", "2015.csv"},         {9, "2015.csv", "2015.csv"},
                 {3, "2015.xml", "2015.xml"},         {5, "2015.xlsx", "2015.xlsx"},
                 {99, "2015.csv", "EXTF_2015.csv"},   {4, "2015.kvdby", "2015.kvdby"}};
    for (const auto &k : kinds) {
        QTest::addRow("%lld Abbrechen", qlonglong(k.kind))
            << k.kind << QString::fromLatin1(k.chosen) << QString::fromLatin1(k.written) << false;
        QTest::addRow("%lld window closed", qlonglong(k.kind))
            << k.kind << QString::fromLatin1(k.chosen) << QString::fromLatin1(k.written) << true;
    }
}

// The year's export files from the window's "Exportieren": stopped at the first step by
// "Abbrechen" or by closing the window, no file and no alert; the next export writes it.
void TestJournalWindow::stoppedExportLeavesNoFile()
{
    QFETCH(qint64, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, closeWindow);
    Fixture f(settingsFile(m_dir));
    f.settings.setInteger(JournalSettings::exportKind, kind);
    f.settings.setString(QStringLiteral("datevConsultantNumber"), QStringLiteral("1001"));
    f.settings.setString(QStringLiteral("datevClientNumber"), QStringLiteral("2002"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVAccount"), QStringLiteral("1000"));
    f.settings.setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("4"));
    JournalWindow *window = f.openWindow();
    window->show();
    // A kind has to be chosen to enable the export button; the formats exported here do not use
    // the report itself.
    QTest::mouseClick(window->kindButton(1), Qt::LeftButton);
    QTemporaryDir folder;
    f.panels.answer(folder.filePath(chosen));
    f.longWork.hold();
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    QTRY_VERIFY(f.longWork.holding());
    // A single label shows that the export began directly, with no report made before it.
    QCOMPARE(f.longWork.labels(), QStringList{written + QStringLiteral(" wird erstellt …")});
    QVERIFY(!window->previewButton()->isEnabled());
    QVERIFY(!window->exportButton()->isEnabled());
    if (closeWindow)
        QVERIFY(window->close());
    else
        f.longWork.pressCancel();
    f.settle();
    // Leaves a moment for a late file or alert that the end of the job might still bring.
    QTest::qWait(20);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(window->exportButton()->isEnabled());
    QVERIFY(window->previewButton()->isEnabled());
    QVERIFY(!window->indicatorJournal()->isVisibleTo(window));

    f.longWork.release();
    if (closeWindow) {
        window = f.openWindow();
        window->show();
        QTest::mouseClick(window->kindButton(1), Qt::LeftButton);
    }
    // The stopped export has already used the first answer, so the second one needs its own.
    f.panels.answer(folder.filePath(chosen));
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    f.settle();
    // The same folder was empty after the stop, so this file comes from the second export.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(QFileInfo(folder.filePath(written)).size() > 0);
    QCOMPARE(f.alerts.count(), 0);
}

// An export asked for while a report is made waits until the report is done.
void TestJournalWindow::exportWaitsForTheReport()
{
    Fixture f(settingsFile(m_dir));
    JournalWindow *window = f.openWindow();
    QTest::mouseClick(window->kindButton(2), Qt::LeftButton);
    f.longWork.hold();
    QTest::mouseClick(window->previewButton(), Qt::LeftButton);
    QTRY_VERIFY(f.longWork.holding());
    f.settings.setInteger(JournalSettings::exportKind, 3);
    f.settings.setString(JournalSettings::exportTitle, QStringLiteral("2015"));
    QTemporaryDir folder;
    f.panels.answer(folder.filePath(QStringLiteral("2015.xml")));
    // Called on the controller because the window's export button is locked while a report runs.
    f.controller.exportYear();
    QTest::qWait(50);
    // Still just the report's label: the export is waiting and has neither started a job nor
    // written a file.
    QCOMPARE(f.longWork.labels().size(), 1);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("2015.xml"))));
    f.longWork.release();
    // One wait covers both jobs, so the export has to follow the report without a gap in which
    // nothing is busy.
    f.settle();
    QCOMPARE(f.longWork.labels(),
             (QStringList{QStringLiteral("Übersicht Abrechnungen 2015 wird erstellt …"),
                          QStringLiteral("2015.xml wird erstellt …")}));
    QVERIFY(readAll(folder.filePath(QStringLiteral("2015.xml"))).contains("Miete"));
    QTRY_VERIFY(f.controller.previewWindow()->isVisible());
    QCOMPARE(f.alerts.count(), 0);
}

// Prints twice: first with the dialog cancelled, then into a PDF file, which can be compared with
// the report page by page.
void TestJournalWindow::printDrawsTheReportOntoThePrinter()
{
    Fixture f(settingsFile(m_dir));
    JournalWindow *window = f.openWindow();
    QTest::mouseClick(window->kindButton(3), Qt::LeftButton);
    // Cancelled in the print dialog: the report is made, nothing printed.
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.panels.printTitles(), QStringList{QStringLiteral("Drucken")});
    QVERIFY(readAll(f.reportFile(3)).startsWith("%PDF"));

    const QString printed = m_dir.filePath(QStringLiteral("gedruckt.pdf"));
    // Plays the user in the print dialog: it sets the printer up and accepts by returning true.
    // The cast is to a reference, so it would throw if the device were no QPrinter. Printing to a
    // file keeps the test independent of a real printer.
    f.panels.answerPrint([&printed](QPagedPaintDevice &device) {
        auto &printer = dynamic_cast<QPrinter &>(device);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    f.settle();
    // Leaves out the label of the first, cancelled run. The second click makes the report again
    // before it prints, which gives the two labels left.
    QCOMPARE(f.longWork.labels().mid(1),
             (QStringList{QStringLiteral("Übersicht Steuern 2015 wird erstellt …"),
                          QStringLiteral("Übersicht Steuern 2015 wird gedruckt …")}));
    QCOMPARE(f.alerts.count(), 0);
    // The printer got the report's pages as text and lines, not pictures of them.
    const QByteArray file = readAll(f.reportFile(3));
    const QByteArray paper = readAll(printed);
    PrintTest::Pdf report(file);
    PrintTest::Pdf printout(paper);
    QVERIFY(report.pageCount() >= 1);
    QCOMPARE(printout.pageCount(), report.pageCount());
    QVERIFY(printout.allText().contains(QStringLiteral("Übersicht Steuern")));
    QCOMPARE(printout.allText(), report.allText());
    // Pages drawn as pictures would make the file far larger than the report, so twice its size is
    // the limit.
    QVERIFY2(paper.size() <= 2 * file.size(),
             qPrintable(QStringLiteral("%1 against %2").arg(paper.size()).arg(file.size())));
}

// Moved by the user, closed and opened again, also by the program's next run: the search stays
// where it was left, never centred anew over the main window.
void TestJournalWindow::searchReopensWhereLeft()
{
    // Both fixtures get the same file. It is all they share, since the first one is destroyed
    // before the second is built, so the position has to come from the stored settings.
    const QString conf = settingsFile(m_dir);
    QPoint left;
    {
        Fixture f(conf);
        f.mainWindow.setGeometry(100, 100, 800, 600);
        f.mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
        f.controller.openSearchSheet();
        SearchDialog *search = f.controller.searchWindow();
        QVERIFY(QTest::qWaitForWindowExposed(search));
        // Made smaller and moved, within the screen.
        search->resize(500, 300);
        // Counted from the free area of the screen, which keeps the dialog clear of bars at the
        // edge. With the main window at (100, 100) and 800 by 600, a centred dialog of 500 by 300
        // would stand at (250, 250), so the two places are easy to tell apart on a screen starting
        // at the origin.
        left = search->screen()->availableGeometry().topLeft() + QPoint(37, 53);
        search->move(left);
        // The window system may carry out the move later, so the test waits for it.
        QTRY_COMPARE(search->pos(), left);
        // Repeated because a small error, such as the height of the title bar, would add up from
        // one opening to the next.
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(search->closeButton(), Qt::LeftButton);
            QVERIFY(!search->isVisible());
            f.controller.openSearchSheet();
            QVERIFY(QTest::qWaitForWindowExposed(search));
            QCOMPARE(search->pos(), left);
        }
        // Esc is the dialog's own way out.
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!search->isVisible());
    }
    Fixture again(conf);
    again.mainWindow.setGeometry(100, 100, 800, 600);
    again.mainWindow.show();
    again.controller.openSearchSheet();
    QVERIFY(QTest::qWaitForWindowExposed(again.controller.searchWindow()));
    QCOMPARE(again.controller.searchWindow()->pos(), left);
}

// Follows the list behind the search through opening, closing and opening again, and then one row
// into its details and attachment. The list must be filled afresh each time: 4 entries after the
// second opening, not 8.
void TestJournalWindow::searchListsEveryEntryOnce()
{
    Fixture f(settingsFile(m_dir));
    f.mainWindow.show();
    ListController *list = f.controller.tempItemsController();
    const auto titles = [list] {
        QStringList t;
        for (const RecordPtr &r : list->arrangedObjects())
            t << r->text(ItemKey::title);
        return t;
    };
    // In order of date over both years and all periods: two entries of 2 January, then 5 January
    // and 3 February.
    const QStringList expected{"Altes Honorar", "Honorar", "Miete", "Büro"};
    f.controller.openSearchSheet();
    QVERIFY(f.controller.searchWindow()->isVisible());
    QCOMPARE(titles(), expected);
    QVERIFY(list->selectionIndexes().isEmpty());
    // Without a selection the detail sheet does not open.
    f.controller.openDetailSheet();
    QVERIFY(!f.controller.searchWindow()->detailWindow()->isVisible());
    // Closed with a search text and opened again: every entry once.
    f.controller.searchWindow()->searchField()->setText(QStringLiteral("Miete"));
    f.controller.closeSearchSheet();
    // Closing empties the list, which is why the next opening does not double it.
    QCOMPARE(list->count(), 0);
    f.controller.openSearchSheet();
    QCOMPARE(titles(), expected);
    // A row chosen in the table opens its details.
    f.controller.searchWindow()->searchField()->clear();
    QTableView *table = f.controller.searchWindow()->searchTableView();
    // With the search field empty the table shows all four rows, so row 2 is "Miete", as in the
    // expected list.
    table->selectRow(2);
    QCOMPARE(list->selectedObject()->text(ItemKey::title), QStringLiteral("Miete"));
    f.controller.openDetailSheet();
    QVERIFY(f.controller.searchWindow()->detailWindow()->isVisible());
    QVERIFY(!f.controller.searchWindow()->openButton()->isEnabled()); // no attachment
    // Records the requests to the system instead of carrying them out. For an entry without an
    // attachment neither call may lead to one.
    RecordingWorkspace workspace;
    f.controller.revealFile();
    f.controller.openFile();
    QVERIFY(workspace.requests().isEmpty());
    // An earlier year's entry with its attachment: the folder is revealed, the file opened.
    f.settings.setString(StoragePaths::docPathKey, m_dir.path());
    const QString attachment = m_dir.filePath(QStringLiteral("Belege/rechnung.pdf"));
    // Only the path is set and no such file is created, so the buttons and requests are tested on
    // the path alone.
    f.y2014->thelists()->at(0)->items()->at(0)->setValue(ItemKey::filePath, Value::text(attachment));
    table->selectRow(0);
    // Opened again after the new selection, as the sheet has to show the entry from 2014 and
    // enable its button.
    f.controller.openDetailSheet();
    QVERIFY(f.controller.searchWindow()->openButton()->isEnabled());
    QTest::mouseClick(f.controller.searchWindow()->revealButton(), Qt::LeftButton);
    QTest::mouseClick(f.controller.searchWindow()->openButton(), Qt::LeftButton);
    QCOMPARE(workspace.requests().size(), 2);
    QCOMPARE(workspace.requests().at(0).target, m_dir.filePath(QStringLiteral("Belege")));
    QCOMPARE(workspace.requests().at(1).target, attachment);
    f.controller.closeDetailSheet();
    f.controller.closeSearchSheet();
}

// Counts the rows left by the filter. "HONORAR" finds "Honorar" and "Altes Honorar" despite the
// capitals, "4930" finds "Büro" by its account, and an empty field brings back all four.
void TestJournalWindow::searchFilter()
{
    Fixture f(settingsFile(m_dir));
    f.controller.openSearchSheet();
    SearchDialog *dialog = f.controller.searchWindow();
    EntrySearchFilter *filter = dialog->filter();
    QTest::keyClicks(dialog->searchField(), QStringLiteral("HONORAR"));
    QCOMPARE(filter->rowCount(), 2);
    dialog->searchField()->setText(QStringLiteral("4930")); // account number
    QCOMPARE(filter->rowCount(), 1);
    dialog->searchField()->setText(QStringLiteral("gibt es nicht"));
    QCOMPARE(filter->rowCount(), 0);
    dialog->searchField()->clear();
    QCOMPARE(filter->rowCount(), 4);
    f.controller.closeSearchSheet();
}

void TestJournalWindow::searchAmountsRightAligned_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("sum") << QStringLiteral("Summe");
    QTest::newRow("vat") << QStringLiteral("USt.");
}

// Reads the table's own model, so it checks the text and alignment that are displayed and not the
// stored amounts.
void TestJournalWindow::searchAmountsRightAligned()
{
    QFETCH(QString, column);
    Fixture f(settingsFile(m_dir));
    f.controller.openSearchSheet();
    const QAbstractItemModel *model = f.controller.searchWindow()->searchTableView()->model();
    // The column is looked up by its heading, so the test does not depend on the order of the
    // columns. If the heading is not found, -1 stays and the test fails.
    int section = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == column)
            section = c;
    }
    QVERIFY(section >= 0);
    // Without any rows the loop would check nothing and still pass.
    QVERIFY(model->rowCount() > 0);
    // Asks for a comma and two digits at the end, with a closing bracket allowed after them.
    // "1.190,00" and "(500,00)" match, "190,0" does not.
    const QRegularExpression twoDecimals(QStringLiteral(",\\d\\d\\)?$"));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, section);
        const auto alignment = Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt());
        QVERIFY2(alignment & Qt::AlignRight, qPrintable(index.data().toString()));
        QVERIFY2(twoDecimals.match(index.data().toString()).hasMatch(),
                 qPrintable(index.data().toString()));
    }
    f.controller.closeSearchSheet();
}

// Takes the journal from its HTML file to the PDF and from there to the preview, the export panel
// or the default program. The flags showPreview, doExport and loadInPreview choose the way, so
// each part sets them before its call.
void TestJournalWindow::journalPdfPath()
{
    Fixture f(settingsFile(m_dir));
    f.settings.setString(QStringLiteral("printFooter"), QStringLiteral("Firma · Kolvar 2015 · Seite "));
    f.settings.setBool(JournalSettings::showPreview, true);
    // Removes both files, as the first part needs the HTML to be missing and then checks that no
    // PDF was made.
    QFile::remove(JournalPdf::htmlPath());
    QFile::remove(JournalPdf::pdfPath());
    // No HTML journal: said, nothing shown, the flags as they were.
    f.controller.generateRTFDelayAction();
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Mist!"));
    QVERIFY(f.settings.boolForKey(JournalSettings::showPreview));
    QVERIFY(!QFile::exists(JournalPdf::pdfPath()));

    QString html = QStringLiteral("<h1>Journal „Büro“ &amp; €</h1>");
    // Enough lines for more than one page, so that the page number in the footer is seen to count
    // up.
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<p>Zeile %1</p>").arg(i);
    QDir().mkpath(Paths::applicationSupportFolder());
    QFile file(JournalPdf::htmlPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
    // Closing writes out what is still buffered; the controller opens the file by its path right
    // afterwards.
    file.close();
    f.controller.generateRTFDelayAction();
    QCOMPARE(f.alerts.count(), 1);
    QPdfDocument pdf;
    QCOMPARE(pdf.load(JournalPdf::pdfPath()), QPdfDocument::Error::None);
    QVERIFY(pdf.pageCount() > 1);
    for (int page = 0; page < pdf.pageCount(); ++page) {
        // Blanks are taken out because text read from a PDF may place them differently. The footer
        // "Firma · Kolvar 2015 · Seite " plus the number then ends page 0 as
        // "Firma·Kolvar2015·Seite1".
        const QString text = pdf.getAllText(page).text().remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.endsWith(QStringLiteral("Firma·Kolvar2015·Seite%1").arg(page + 1)), qPrintable(text.right(60)));
    }
    // Umlauts, quotes and the euro sign must survive the way through UTF-8, and the entity must
    // come out as a plain "&".
    QVERIFY(pdf.getAllText(0).text().contains(QStringLiteral("Journal „Büro“ & €")));

    // Shown and exported in one run; the flags cleared afterwards.
    f.settings.setBool(JournalSettings::doExport, true);
    f.panels.answerCancel();
    f.controller.loadAndExportDelayAction();
    QTRY_VERIFY(f.controller.previewWindow()->isVisible());
    // The preview has as many pages as the file made before, so it shows the whole journal.
    QCOMPARE(f.controller.previewWindow()->document()->pageCount(), pdf.pageCount());
    QCOMPARE(f.panels.count(), 1);
    QVERIFY(!f.settings.boolForKey(JournalSettings::showPreview));

    // With the default PDF program: opened outside, the preview left alone.
    f.controller.previewWindow()->clear();
    RecordingWorkspace workspace;
    f.settings.setBool(JournalSettings::loadInPreview, true);
    f.controller.loadPDF();
    QCOMPARE(workspace.requests().size(), 1);
    QCOMPARE(workspace.last().target, JournalPdf::pdfPath());
    // The preview was cleared just before, so 0 pages show that the journal went to the other
    // program only.
    QCOMPARE(f.controller.previewWindow()->document()->pageCount(), 0);
}

// Supplies main() with an application object for the windows. The class with Q_OBJECT is declared
// in a source file, so the code moc makes for it is included here, after the class.
QTEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"
