/*
 * Runs the export action of a controller against scripted panels, alerts and long work, then
 * checks the files written, the alerts shown and the state of the action. A test builds a Fixture,
 * queues the answers the export will ask for, opens the sheet and clicks its button; the answers
 * must be queued first, because the click returns only when the export is over. Settings and
 * exported files lie in a temporary folder of the class, but the statement and the overview lie in
 * the application support folder, which the tests share. Some tests rewrite or remove those two,
 * so the order of the slots matters.
 */
#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "app/entrysettings.h"
#include "app/processend.h"
#include "export/exportcontroller.h"
#include "export/exportsheet.h"
#include "export/periodexport.h"
#include "exportfixture.h"
#include "model/client.h"
#include "platform/paths.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "statement/statementcontroller.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPdfDocument>
#include <QPdfView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace ExportFixture;

namespace {

// Gives an empty array for a file that can't be opened, just as for an empty one. Two missing
// files therefore compare equal, which is why comparisons of two files here come with a check that
// the content starts with "%PDF".
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, since the support folder need not exist yet. A failed QVERIFY
// leaves only this helper, not the test calling it. The data is on disk on return, because the
// QFile closes when it goes out of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The folder comes from Paths and not from the fixture, so what one test leaves here is what the
// next one finds.
QString supportFile(const QString &name)
{
    return QDir(Paths::applicationSupportFolder()).filePath(name);
}

// The controller over one client with a 2015 year and a March period of the fixture entries.
struct Fixture
{
    // Starts from settings under which a DATEV export passes its checks: first steps done, both
    // numbers given, accounts of four digits. A test that wants a refusal then changes just the
    // setting it is about.
    explicit Fixture(const QString &settingsPath)
        : settings(settingsPath)
        , tree(settings)
    {
        settings.setBool(EntrySettings::firstStepsDone, true);
        settings.setString(DatevSettingsKey::consultantNumber, QStringLiteral("1001"));
        settings.setString(DatevSettingsKey::clientNumber, QStringLiteral("20"));
        settings.setString(DatevSettingsKey::defaultAccount, QStringLiteral("1000"));
        settings.setString(DatevSettingsKey::accountLength, QStringLiteral("4"));
        auto client = std::make_shared<Client>();
        auto y = year(QStringLiteral("2015"));
        y->setThelists(makeList<Thelist>({period(entries())}));
        client->setTheYears(makeList<Year>({y}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // A fixed clock makes the time in the DATEV header comparable: 1 April 2015, 12:00 in
        // Berlin becomes the 20150401120000000 that kinds_data expects.
        controller.setClock([] { return berlin(2015, 4, 1, 12, 0); });
    }

    ThelistPtr selectedPeriod() const
    {
        return std::dynamic_pointer_cast<Thelist>(tree.lists()->selectedObject());
    }
    // Opens the sheet, chooses `kind` and clicks "Exportieren".
    void exportKind(int kind)
    {
        // Stored before the trigger, because the sheet takes its choice from the settings when it
        // opens.
        settings.setInteger(PeriodExport::selectedKindKey, kind);
        controller.exportAction()->trigger();
        QVERIFY(controller.sheet());
        // The action stays disabled while a sheet is open, so a second one can't be opened over
        // it.
        QVERIFY(!controller.exportAction()->isEnabled());
        // The statement and the overview are made first.
        QTRY_VERIFY(controller.sheet()->exportButton()->isEnabled());
        // The alerts and the save panel are answered inside this click. Callers check files and
        // alerts straight after it, without waiting.
        QTest::mouseClick(controller.sheet()->exportButton(), Qt::LeftButton);
    }

    // The order of these members counts: the tree is built on the settings, and the controller on
    // the tree, the settings and the window. Destruction runs backwards, so the controller goes
    // before what it refers to.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    QWidget mainWindow;
    ExportController controller{tree, settings, &mainWindow};
};

} // namespace

// Qt Test runs initTestCase first and then the slots in the order of declaration; a slot ending in
// _data fills the table for the slot of the same name, which then runs once per row. Moving a slot
// changes which support files it finds.
class TestExportSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kinds_data();
    void kinds();
    void guards();
    void datevWithoutNumbers();
    void cancelWritesNothing();
    void preview();
    void chooserStoresKind();
    void rtf();
    void failureAndNotice();
    void missingStatement();
    void statementFromController();
    void stoppedOverview_data();
    void stoppedOverview();
    void datevBatchAsksBeforeReplacing();
    void datevRowsItCannotBook_data();
    void datevRowsItCannotBook();
    void datevFieldsRefusedOrCutsSaid_data();
    void datevFieldsRefusedOrCutsSaid();
    void datevHeaderSettings_data();
    void datevHeaderSettings();

private:
    // Lives as long as the test object and is removed with it. Tests keep apart inside it by using
    // different names for their settings files and folders.
    QTemporaryDir m_dir;
};

void TestExportSheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    // Pins the default locale, so that formats taken from it do not depend on the machine running
    // the tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The text after the PDF mark is what the row for kind 0 looks for: finding it in the export
    // shows that the statement was copied and not made anew.
    writeFile(supportFile(QStringLiteral("Abrechnung.pdf")), "%PDF-1.4 the statement");
    writeFile(supportFile(QStringLiteral("PDFPreviewTab.html")),
              "<p>Übersicht</p>");
}

void TestExportSheet::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");
    // The column `written` is separate from the name the panel returns, because DATEV writes under
    // a name of its own. `starts` holds only the first bytes, enough to tell the formats apart.
    QTest::newRow("0 PDF") << 0 << "PDF Datei Exportieren" << "pdf" << "Abrechnung.pdf"
                           << QByteArray("%PDF-1.4 the statement");
    QTest::newRow("1 RTF") << 1 << "Text Datei Exportieren" << "rtf" << "Abrechnung.rtf"
                           << QByteArray("{\\rtf1\\ansi\\ansicpg1252");
    // The rows as the list shows them: by date.
    QTest::newRow("2 CSV") << 2 << "CSV Datei Exportieren" << "csv" << "Abrechnung.csv"
                           << QByteArray("01.03.15;RE-2015-00012;");
    QTest::newRow("3 XML") << 3 << "XML Datei Exportieren" << "xml" << "Abrechnung.xml"
                           << QByteArray("<?xml version=\"1.0\"");
    // "bplist00" opens a binary property list; the "PK" of the next row opens a ZIP archive, which
    // is what an xlsx file is.
    QTest::newRow("4 Kolvar") << 4 << "Kolvar Datei Exportieren" << "kvdbt" << "Abrechnung.kvdbt"
                              << QByteArray("bplist00");
    QTest::newRow("5 Excel") << 5 << "Excel Datei Exportieren" << "xlsx" << "Abrechnung.xlsx"
                             << QByteArray("PK");
    // The title is stored as "Miete; Lager", a line break and "Halle 2". The semicolon would end
    // the field, so it becomes " | ", and with the blank that followed it two blanks stand before
    // "Lager"; the line break becomes a blank. The "?" is the arrow that the encoding can't hold.
    QTest::newRow("9 CSV Mac") << 9 << "CSV Datei Exportieren" << "csv" << "Abrechnung.csv"
                               << QByteArray("01.03.15;RE-2015-00012;Miete |  Lager Halle 2;N | 2;Raum | kosten;"
                                              "SKR 4210 a;Miete ? Lager;7,00 %;-1.000,00");
    // The panel returns "Abrechnung.csv", the file gets the prefix "EXTF_". The long number is the
    // fixture's clock down to the millisecond.
    QTest::newRow("99 DATEV") << 99 << "DATEV Datei Exportieren" << "csv" << "EXTF_Abrechnung.csv"
                              << QByteArray("\"EXTF\";300;21;\"Buchungsstapel\";2;20150401120000000;");
    // A number that is not among the known kinds still exports as CSV. It differs from kind 9 in
    // the rate, "7 %" against "7,00 %", so the two rows can't be swapped unnoticed.
    QTest::newRow("7 unlisted") << 7 << "CSV Datei Exportieren" << "csv" << "Abrechnung.csv"
                                << QByteArray("01.03.15;RE-2015-00012;Miete |  Lager Halle 2;N | 2;Raum | kosten;"
                                               "SKR 4210 a;Miete ? Lager;7 %;-1.000,00");
    QTest::newRow("-1 unlisted") << -1 << "CSV Datei Exportieren" << "csv" << "Abrechnung.csv"
                                 << QByteArray("01.03.15;");
}

void TestExportSheet::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    // The kind is part of both names, so each row starts with fresh settings and an empty folder.
    // The check for exactly one file below depends on that.
    Fixture f(m_dir.filePath(QStringLiteral("kinds%1.conf").arg(kind)));
    const QString folder = m_dir.filePath(QStringLiteral("kind%1").arg(kind));
    QVERIFY(QDir().mkpath(folder));
    f.panels.answer(QDir(folder).filePath(QStringLiteral("Abrechnung.") + extension));
    // The fixture's receipt of 13 characters is said before DATEV's panel.
    if (kind == 99)
        f.alerts.answer(QStringLiteral("Trotzdem exportieren"));
    f.exportKind(kind);

    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());
    QCOMPARE(f.panels.count(), 1);
    QCOMPARE(f.panels.last().kind, ShownPanel::Save);
    QCOMPARE(f.panels.last().title, title);
    QCOMPARE(f.panels.last().allowedExtensions, QStringList{extension});
    QCOMPARE(f.panels.last().proposedName, QStringLiteral("Abrechnung"));
    QVERIFY(f.panels.last().canCreateDirectories);
    // Comparing the whole listing also catches extra files: a leftover temporary file, or for
    // DATEV a second file under the name without the prefix.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
    const QByteArray data = readAll(QDir(folder).filePath(written));
    QVERIFY2(data.startsWith(starts), data.left(200).constData());
    if (kind == 4) {
        // Reads the archive back through the application's own reader, as the first bytes alone
        // would not show that the period and its six entries survived.
        const auto period = ExchangeArchives::readPeriod(QDir(folder).filePath(written));
        QVERIFY(period.ok());
        QCOMPARE(period.value->items()->size(), 6);
        QCOMPARE(period.value->text(ThelistKey::title), QStringLiteral("März"));
    }
    // Only the "→" of one entry is lost, in the CSV kinds.
    const bool csv = kind == 2 || kind == 9 || kind == 7 || kind == -1;
    // A CSV kind gives one notice, after writing. DATEV gives two: the question about the cut
    // receipt before the panel and a further notice. The other kinds give none.
    QCOMPARE(f.alerts.count(), csv ? 1 : kind == 99 ? 2 : 0);
    if (f.alerts.count())
        QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    if (kind == 99) {
        QCOMPARE(f.alerts.shown().first().title, QStringLiteral("Hinweis!"));
        // "RE-2015-00012" has 13 characters and comes out as its first 11, "RE-2015-000". The
        // alert must name both forms, and the file must hold the short one.
        QVERIFY2(f.alerts.shown().first().text.contains(
                     QStringLiteral("(März): Beleg „RE-2015-00012“ → „RE-2015-000“")),
                 qPrintable(f.alerts.shown().first().text));
        QVERIFY(data.contains(";\"RE-2015-000\";"));
    }
}

void TestExportSheet::guards()
{
    Fixture f(m_dir.filePath(QStringLiteral("guards.conf")));
    // Before the first entry was ever stored: the hint, even with entries.
    f.settings.setBool(EntrySettings::firstStepsDone, false);
    // Both obstacles are in place at once, a filter hiding everything and the first steps not
    // done. The expected hint shows that the first steps are checked before the entries.
    f.tree.items()->setFilterPredicate([](const RecordPtr &) { return false; });
    f.controller.exportAction()->trigger();
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Voranmeldungen vorbereiten und verwalten steht erst zur Verfügung "
                            "nachdem du den ersten Posten erfolgreich angelegt hast."));
    QVERIFY(!f.controller.sheet());

    // A filter that hides every entry: the table shows none, so there is nothing to export.
    f.settings.setBool(EntrySettings::firstStepsDone, true);
    // The filter from above is still set, so now only the lack of visible entries can stop the
    // export.
    f.controller.exportAction()->trigger();
    QCOMPARE(f.alerts.count(), 2);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Du musst erst eine Abrechnung und zugehörige Posten anlegen."));
    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());

    // A filter that hides some: CSV writes the ones shown, DATEV all of the period.
    f.tree.items()->setFilterPredicate([](const RecordPtr &record) {
        return record->text(ItemKey::title).startsWith(QLatin1String("Spende"));
    });
    const QString folder = m_dir.filePath(QStringLiteral("filtered"));
    QVERIFY(QDir().mkpath(folder));
    f.panels.answer(QDir(folder).filePath(QStringLiteral("a.csv")));
    f.exportKind(2);
    // One line end stands for one row: a single title starts with "Spende", and the CSV has no
    // heading line.
    QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("a.csv"))).count("\r\n"), 1);
    f.panels.answer(QDir(folder).filePath(QStringLiteral("b.csv")));
    f.alerts.answer(QStringLiteral("Trotzdem exportieren")); // the receipt cut
    f.exportKind(99);
    // The filter is still active, yet eight line ends are expected: the two head lines of the
    // DATEV format and the six entries of the period.
    QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("EXTF_b.csv"))).count("\r\n"), 8);
}

void TestExportSheet::datevWithoutNumbers()
{
    Fixture f(m_dir.filePath(QStringLiteral("datev.conf")));
    // Only the client number is emptied; the consultant number stays "1001". One missing number is
    // enough to stop the export.
    f.settings.setString(DatevSettingsKey::clientNumber, QString());
    f.exportKind(99);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Keine Berater- und/oder Mandantennummer in den Benutzer "
                            "Einstellungen angegeben."));
    // The refusal has to come before the save panel, so the user isn't asked for a file that will
    // not be written.
    QCOMPARE(f.panels.count(), 0);
    QVERIFY(f.controller.exportAction()->isEnabled());
}

void TestExportSheet::cancelWritesNothing()
{
    Fixture f(m_dir.filePath(QStringLiteral("cancel.conf")));
    // "Abbrechen" in the sheet.
    f.controller.exportAction()->trigger();
    QVERIFY(f.controller.sheet());
    // Clicked without waiting for the export button, unlike in exportKind: the sheet can be left
    // at any time.
    QTest::mouseClick(f.controller.sheet()->cancelButton(), Qt::LeftButton);
    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());
    QCOMPARE(f.panels.count(), 0);

    // The save panel cancelled after choosing DATEV with both numbers set.
    f.panels.answerCancel();
    f.alerts.answer(QStringLiteral("Trotzdem exportieren")); // the receipt cut
    f.exportKind(99);
    QCOMPARE(f.panels.count(), 1);
    // Only the question about the receipt counts. The further notice that a DATEV export gives in
    // kinds must not appear when the panel is cancelled.
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());

    // Escape ends the sheet as well.
    f.controller.exportAction()->trigger();
    // The sheet pointer is fetched anew after each opening, as the earlier sheet is gone.
    QTest::keyClick(f.controller.sheet(), Qt::Key_Escape);
    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());
}

void TestExportSheet::preview()
{
    Fixture f(m_dir.filePath(QStringLiteral("preview.conf")));
    f.controller.exportAction()->trigger();
    ExportSheet *sheet = f.controller.sheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(sheet->busyIndicator()->isVisible());
    // The preview file is already there when the trigger returns; only showing it comes later.
    // Without a statement controller it is made from the overview in the support folder.
    QVERIFY(readAll(supportFile(QStringLiteral("PDFExportTab.pdf"))).startsWith("%PDF"));
    // Shown a second later, the indicator stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->busyIndicator()->isVisible(), 3000);
    QVERIFY(sheet->pdfView()->isVisible());
    QVERIFY(sheet->pdfView()->document()->pageCount() >= 1);
    // Closes the sheet, which would otherwise still be open when the fixture is destroyed.
    f.controller.cancelTabJournalExport();
}

void TestExportSheet::chooserStoresKind()
{
    Fixture f(m_dir.filePath(QStringLiteral("chooser.conf")));
    f.settings.setInteger(PeriodExport::selectedKindKey, 5);
    f.controller.exportAction()->trigger();
    QComboBox *chooser = f.controller.sheet()->kindChooser();
    QCOMPARE(chooser->currentText(), QStringLiteral("Excel"));
    chooser->setFocus();
    // One step down from Excel, kind 5, leads to DATEV, kind 99: the position in the list is not
    // the number of the kind. The new choice is stored at once, without an export, so it outlives
    // the cancelling below.
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(f.settings.integerForKey(PeriodExport::selectedKindKey), qint64(99));
    f.controller.cancelTabJournalExport();
    // A stored kind the chooser does not list shows no choice.
    f.settings.setInteger(PeriodExport::selectedKindKey, 7);
    f.controller.exportAction()->trigger();
    QCOMPARE(f.controller.sheet()->kindChooser()->currentIndex(), -1);
    f.controller.cancelTabJournalExport();
}

void TestExportSheet::rtf()
{
    // Replaces the shared overview with one made of hard cases: braces and a backslash, which are
    // control characters in RTF, signs inside and outside Windows-1252, bold text within a
    // paragraph, and a table with bold and plain cells. With no statement controller set, the
    // export converts exactly this text.
    writeFile(supportFile(QStringLiteral("PDFPreviewTab.html")),
              QStringLiteral("<h2>Muster {GmbH} \\ 1</h2><p>Saldo <b>„fett“ 5 €</b> → ok</p>"
                             "<table><tr><td>Zahlung</td><td><b>Saldo</b></td></tr>"
                             "<tr><td>1,00 €</td><td>2,00</td></tr>"
                             "<tr><td>3</td><td>4</td></tr></table><p>Ende</p>")
                  .toUtf8());
    Fixture f(m_dir.filePath(QStringLiteral("rtf.conf")));
    const QString path = m_dir.filePath(QStringLiteral("overview.rtf"));
    f.panels.answer(path);
    f.exportKind(1);
    QCOMPARE(f.alerts.count(), 0);
    QProcess reader;
    // A separate reader turns the RTF back into JSON with the text, the number of rows and the
    // bold runs, so the result is judged by how it reads and not only by its bytes.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KOLVAR_TEST_DATA "/../export/read_rtf.py"), path});
    const ProcessEnd readerEnd = waitForEnd(reader, 60000);
    QVERIFY2(readerEnd.succeeded(), qPrintable(readerEnd.describe() + u'\n' +
                                          QString::fromUtf8(reader.readAllStandardError())));
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    // Output that isn't valid JSON also ends up as an empty object, so this catches a reader that
    // ran but printed something else.
    QVERIFY2(!read.isEmpty(), reader.readAllStandardError().constData());
    QVERIFY(read.value(QStringLiteral("header")).toBool());
    const QString text = read.value(QStringLiteral("text")).toString();
    QVERIFY2(text.contains(QStringLiteral("Muster {GmbH} \\ 1\nSaldo „fett“ 5 € → ok\n")),
             qPrintable(text));
    // Each cell ends with a tab and each row with a line end, so a row of two cells has a tab
    // before its line end too.
    QVERIFY(text.contains(QStringLiteral("Zahlung\tSaldo\t\n1,00 €\t2,00\t\n3\t4\t\n")));
    QVERIFY(text.contains(QStringLiteral("Ende")));
    QCOMPARE(read.value(QStringLiteral("rows")).toInt(), 3);
    const QJsonArray bold = read.value(QStringLiteral("bold")).toArray();
    QVERIFY(bold.contains(QStringLiteral("„fett“ 5 €")));
    QVERIFY(bold.contains(QStringLiteral("Saldo")));
    QVERIFY(bold.contains(QStringLiteral("Muster {GmbH} \\ 1"))); // the heading
    // "Zahlung" stands next to a bold cell in the same row. Bold text that ran on past its cell,
    // or began too early, would show here.
    QVERIFY(!bold.contains(QStringLiteral("Zahlung")));
    const QByteArray raw = readAll(path);
    // Windows-1252 has „ at 84, “ at 93 and € at 80, written in hex. The closing brace ends the
    // bold group. The arrow is U+2192, decimal 8594, and the "?" after it is for readers that
    // don't know the Unicode escape.
    QVERIFY(raw.contains("\\'84fett\\'93 5 \\'80}")); // „ “ € in Windows-1252
    QVERIFY(raw.contains("\\u8594?"));                // → outside it
    QVERIFY(raw.contains("Muster \\{GmbH\\} \\\\ 1"));
}

void TestExportSheet::failureAndNotice()
{
    Fixture f(m_dir.filePath(QStringLiteral("failure.conf")));
    const QString folder = m_dir.filePath(QStringLiteral("failure"));
    QVERIFY(QDir().mkpath(folder));
    // 249 letters and ".xml" make 253 characters. That is a valid name where 255 is the limit, as
    // the next line proves by writing it, but it leaves no room for a longer temporary name beside
    // it.
    const QString longName = QDir(folder).filePath(QString(249, QLatin1Char('a')) + QStringLiteral(".xml"));
    writeFile(longName, "earlier");
    f.panels.answer(longName);
    f.exportKind(3);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.startsWith(QStringLiteral("Die Datei „") + longName
                                            + QStringLiteral("“ konnte nicht geschrieben werden")));
    // A failed export must leave the file that was there before untouched, not empty or cut short.
    QCOMPARE(readAll(longName), QByteArray("earlier"));
    QVERIFY(f.controller.exportAction()->isEnabled());

    // The same controller exports again after the failure, so the failure must not have left it in
    // a state that blocks the next run.
    f.panels.answer(QDir(folder).filePath(QStringLiteral("b.csv")));
    f.exportKind(2);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    // The notice quotes the title as it is stored, with semicolon and line break, and not in the
    // form the CSV row has, so that the user can find the entry.
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("„Miete; Lager\nHalle 2“ vom 01.03.15")));
}

void TestExportSheet::missingStatement()
{
    // No statement controller is set, so nothing makes the file again before the copy. The error
    // therefore comes from the source that can't be opened.
    QFile::remove(supportFile(QStringLiteral("Abrechnung.pdf")));
    Fixture f(m_dir.filePath(QStringLiteral("missing.conf")));
    const QString path = m_dir.filePath(QStringLiteral("missing.pdf"));
    f.panels.answer(path);
    f.exportKind(0);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("konnte nicht geöffnet werden")));
    // Not even an empty file may be left at the chosen place.
    QVERIFY(!QFile::exists(path));
}

void TestExportSheet::statementFromController()
{
    Fixture f(m_dir.filePath(QStringLiteral("statement.conf")));
    // Declared after the fixture and so destroyed before it. Both exports are complete by then.
    StatementController statement(f.tree, f.settings, &f.mainWindow);
    f.controller.setStatementController(&statement);
    // With both files gone, whatever is found there later was made by the statement controller and
    // not by initTestCase or an earlier test.
    QFile::remove(supportFile(QStringLiteral("Abrechnung.pdf")));
    QFile::remove(supportFile(QStringLiteral("PDFPreviewTab.html")));
    const QString pdfPath = m_dir.filePath(QStringLiteral("statement.pdf"));
    f.panels.answer(pdfPath);
    f.exportKind(0);
    QCOMPARE(f.alerts.count(), 0);
    // The copy is the statement the opening of the sheet made.
    const QByteArray statementPdf = readAll(supportFile(QStringLiteral("Abrechnung.pdf")));
    // Has to come before the comparison: if neither file existed, two empty arrays would be equal.
    QVERIFY(statementPdf.startsWith("%PDF"));
    QCOMPARE(readAll(pdfPath), statementPdf);
    // The overview it wrote is what the RTF kind converts.
    const QString rtfPath = m_dir.filePath(QStringLiteral("overview2.rtf"));
    f.panels.answer(rtfPath);
    f.exportKind(1);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(readAll(rtfPath).startsWith("{\\rtf1"));
    // Searched without the "Ü", because that letter is not plain ASCII and looks different in the
    // file depending on how it is encoded.
    QVERIFY(readAll(rtfPath).contains("bersicht"));
}

void TestExportSheet::stoppedOverview_data()
{
    // The value picks the branch in the test and is also part of its file names: the cancel button
    // of the long job, the cancel button of the sheet, or a statement that is already running.
    QTest::addColumn<QString>("how");
    QTest::newRow("Abbrechen") << "Abbrechen";
    QTest::newRow("sheet cancelled") << "sheet";
    QTest::newRow("behind a running statement") << "waits";
}

// The sheet's statement and overview as a long job: stopped at the first step, no file and no
// alert, the sheet gone and the export action back; a job already running goes first. Opened
// again, the sheet shows the overview and exports.
void TestExportSheet::stoppedOverview()
{
    QFETCH(QString, how);
    Fixture f(m_dir.filePath(QStringLiteral("stopped-%1.conf").arg(how)));
    ScriptedLongWork longWork;
    StatementController statement(f.tree, f.settings, &f.mainWindow);
    f.controller.setStatementController(&statement);
    const QString preview = supportFile(QStringLiteral("PDFExportTab.pdf"));
    const QString html = supportFile(QStringLiteral("PDFPreviewTab.html"));
    // Only the statement is removed by hand. A preview or overview left by an earlier test must
    // also be gone after a stop, which the checks below demand.
    QFile::remove(supportFile(QStringLiteral("Abrechnung.pdf")));
    // Set before anything starts, so that the first job stops at its first step and the sheet can
    // be looked at while it is still working.
    longWork.hold();
    if (how == QLatin1String("waits"))
        statement.makeDocuments(false, {});
    f.controller.exportAction()->trigger();
    ExportSheet *sheet = f.controller.sheet();
    QVERIFY(sheet);
    QTRY_VERIFY(longWork.holding());
    QVERIFY(!sheet->exportButton()->isEnabled());
    QVERIFY(sheet->busyIndicator()->isVisible());
    if (how == QLatin1String("waits")) {
        // The statement of the window first; the sheet's job waits its turn.
        QCOMPARE(longWork.labels().size(), 1);
        longWork.release();
        QTRY_VERIFY(!longWork.busy());
        QCOMPARE(longWork.labels().size(), 2);
        QVERIFY(longWork.labels().at(1).startsWith(QStringLiteral("Übersicht ")));
        QVERIFY(sheet->exportButton()->isEnabled());
        QVERIFY(!sheet->busyIndicator()->isVisible());
        QVERIFY(sheet->pdfView()->document()->pageCount() >= 1);
        QVERIFY(readAll(preview).startsWith("%PDF"));
        // The preview of the sheet and that of the statement hold the same bytes. The line before
        // rules out that both are merely missing.
        QCOMPARE(readAll(preview), readAll(supportFile(QStringLiteral("PDFPreviewTab.pdf"))));
        f.controller.cancelTabJournalExport();
        // Nothing is stopped in this row, so the checks for a stopped job below don't apply to it.
        return;
    }
    QCOMPARE(longWork.labels().size(), 1);
    QVERIFY2(longWork.labels().first().startsWith(QStringLiteral("Übersicht ")),
             qPrintable(longWork.labels().first()));
    QVERIFY(longWork.labels().first().endsWith(QStringLiteral(" wird erstellt …")));
    // Two ways to the same end: the sheet's button has to stop the job, and the job's button has
    // to close the sheet. The `sheet` pointer must not be used after this.
    if (how == QLatin1String("sheet"))
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    else
        longWork.pressCancel();
    QTRY_VERIFY(!longWork.busy());
    // Lets the event loop run a little longer, so that a late file or alert would turn up before
    // the checks that there is none.
    QTest::qWait(20);
    QVERIFY(!QFile::exists(preview));
    QVERIFY(!QFile::exists(html));
    QVERIFY(!QFile::exists(supportFile(QStringLiteral("Abrechnung.pdf"))));
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!f.controller.sheet());
    QVERIFY(f.controller.exportAction()->isEnabled());

    // Without the release the job of the next export would be held as well, and exportKind would
    // wait in vain for its button.
    longWork.release();
    const QString pdfPath = m_dir.filePath(QStringLiteral("stopped-%1.pdf").arg(how));
    f.panels.answer(pdfPath);
    f.exportKind(0);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(readAll(preview).startsWith("%PDF"));
    QVERIFY(readAll(html).contains("bersicht"));
    QCOMPARE(readAll(pdfPath), readAll(supportFile(QStringLiteral("Abrechnung.pdf"))));
    QVERIFY(readAll(pdfPath).startsWith("%PDF"));
}

namespace {

ThelistPtr namedPeriod(const QString &title, const QList<ItemPtr> &items)
{
    ThelistPtr made = period(items);
    // The title appears in the DATEV alerts, as in "(Februar)", so two periods need different ones
    // for a test to tell which was meant.
    made->setValue(ThelistKey::title, Value::text(title));
    return made;
}

ItemPtr income(const QDateTime &date, const QString &title, const QString &account)
{
    // 119 gross and 100 net fit the rate of 19 percent. The receipt "RE-1" is short enough to stay
    // uncut, so these entries raise no question about it; an empty `account` makes an entry DATEV
    // can't book.
    return makeItem({date, 2, title, QStringLiteral("RE-1"), {}, {}, account, {}, true, 1, 19,
                     119.0f, 100.0f});
}

// January and February of 2024 in place of the fixture's year; January selected.
void twoMonths(Fixture &f, const QList<ItemPtr> &february)
{
    auto client = std::make_shared<Client>();
    auto y = year(QStringLiteral("2024"));
    y->setThelists(makeList<Thelist>(
        {namedPeriod(QStringLiteral("Januar"),
                     {income(berlin(2024, 1, 10), QStringLiteral("Januarhonorar"),
                             QStringLiteral("8400"))}),
         namedPeriod(QStringLiteral("Februar"), february)}));
    // Replaces the whole content and then selects from the client down to the period. Index 0 is
    // January; a test goes on to February with index 1. February may be empty.
    client->setTheYears(makeList<Year>({y}));
    f.clients = makeList<Client>({client});
    f.tree.clients()->setContent(f.clients);
    f.tree.clients()->setSelectionIndex(0);
    f.tree.years()->setSelectionIndex(0);
    f.tree.lists()->setSelectionIndex(0);
}

// "Exportieren", "Format:" typed to "DATEV", "Exportieren" on the sheet.
void exportDatev(Fixture &f)
{
    f.controller.exportAction()->trigger();
    QVERIFY(f.controller.sheet());
    QComboBox *format = f.controller.sheet()->kindChooser();
    // Chooses the format by typing, as a user would, where exportKind writes the setting directly.
    // The comparison after it makes sure that the typing really reached "DATEV".
    format->setFocus();
    QTest::keyClicks(format, QStringLiteral("DATEV"));
    QCOMPARE(format->currentText(), QStringLiteral("DATEV"));
    QTest::mouseClick(f.controller.sheet()->exportButton(), Qt::LeftButton);
}

} // namespace

// February's batch under January's name: asked first; "Abbrechen" leaves January's file as it
// was, "Ersetzen" writes February's.
void TestExportSheet::datevBatchAsksBeforeReplacing()
{
    Fixture f(m_dir.filePath(QStringLiteral("replace.conf")));
    twoMonths(f, {income(berlin(2024, 2, 3), QStringLiteral("Februarhonorar"), QStringLiteral("8400"))});
    const QString folder = m_dir.filePath(QStringLiteral("replace"));
    QVERIFY(QDir().mkpath(folder));
    // The panel returns one name and the export writes another. A question by the panel about
    // replacing could only concern the chosen name, so the export itself has to ask about the
    // batch.
    const QString chosen = QDir(folder).filePath(QStringLiteral("Abrechnung.csv"));
    const QString batch = QDir(folder).filePath(QStringLiteral("EXTF_Abrechnung.csv"));
    f.panels.answer(chosen);
    exportDatev(f);
    QCOMPARE(f.settings.integerForKey(PeriodExport::selectedKindKey), 99);
    QCOMPARE(f.alerts.count(), 0);
    const QByteArray january = readAll(batch);
    QVERIFY(january.contains("Januarhonorar"));
    QProcess checker;
    // Merges both outputs, so that a failure message shows everything the checker printed in its
    // order.
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KOLVAR_TEST_DATA "/../export/check_datev.py"), batch});
    const ProcessEnd checked = waitForEnd(checker, 60000);
    QVERIFY2(checked.succeeded(),
             qPrintable(checked.describe() + u'\n' + QString::fromUtf8(checker.readAll())));

    f.tree.lists()->setSelectionIndex(1);
    f.panels.answer(chosen);
    f.alerts.answer(QStringLiteral("Abbrechen"));
    exportDatev(f);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().buttons, (QStringList{"Abbrechen", "Ersetzen"}));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("EXTF_Abrechnung.csv")));
    // Compares the bytes with those read after the first export: refusing must leave January's
    // batch exactly as it was.
    QCOMPARE(readAll(batch), january);

    f.panels.answer(chosen);
    f.alerts.answer(QStringLiteral("Ersetzen"));
    exportDatev(f);
    // The count runs over the whole test, so two means one question for each February export and
    // none for January, when no batch existed yet.
    QCOMPARE(f.alerts.count(), 2);
    const QByteArray february = readAll(batch);
    QVERIFY(february.contains("Februarhonorar"));
    QVERIFY(!february.contains("Januarhonorar"));
    // One file after three exports: the batch was replaced in place, and nothing was written under
    // the chosen name itself.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"EXTF_Abrechnung.csv"});
}

void TestExportSheet::datevRowsItCannotBook_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("Abbrechen") << "Abbrechen" << false;
    QTest::newRow("Trotzdem exportieren") << "Trotzdem exportieren" << true;
    // An empty answer means that none is queued. Closing the alert that way has to count as a
    // refusal, not as consent.
    QTest::newRow("closed") << "" << false;
}

// An entry without an account: one "Hinweis!" naming it before the panel.
void TestExportSheet::datevRowsItCannotBook()
{
    QFETCH(QString, answer);
    QFETCH(bool, written);
    Fixture f(m_dir.filePath(QStringLiteral("unbookable-%1.conf").arg(QTest::currentDataTag())));
    twoMonths(f, {income(berlin(2024, 2, 3), QStringLiteral("Ohne Konto"), QString())});
    f.tree.lists()->setSelectionIndex(1);
    const QString folder = m_dir.filePath(QStringLiteral("unbookable-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    f.panels.answer(QDir(folder).filePath(QStringLiteral("Abrechnung.csv")));
    if (!answer.isEmpty())
        f.alerts.answer(answer);
    exportDatev(f);
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(f.alerts.last().buttons, (QStringList{"Abbrechen", "Trotzdem exportieren"}));
    QVERIFY2(f.alerts.last().text.contains(QStringLiteral("03.02.2024 „Ohne Konto“ (Februar): kein Konto")),
             qPrintable(f.alerts.last().text));
    // The panel answer is queued in every row but may be used only after consent, so the number of
    // panels shows whether the question really came first.
    QCOMPARE(f.panels.count(), written ? 1 : 0);
    QCOMPARE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("EXTF_Abrechnung.csv"))), written);
}

void TestExportSheet::datevFieldsRefusedOrCutsSaid_data()
{
    // February holds "Posten" (3 February: `account`, `receipt`) and "Gut" (4 February: 8400,
    // `otherReceipt`); `key` is the income key of rate 1 in the settings.
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("otherReceipt");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title"); // empty: no alert
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("written");
    // The letter stands between digits, so there is no clear number to take from it. The last row
    // has letters only around the digits, and that one is accepted.
    QTest::newRow("letter in the account")
        << "84A0"
        << "R-1"
        << "R-2"
        << "3"
        << ""
        << "Fehler!"
        << "03.02.2024 „Posten“ (Februar): Konto „84A0“" << false;
    QTest::newRow("formula as account from an import")
        << "=1+1"
        << "R-1"
        << "R-2"
        << "3"
        << ""
        << "Fehler!"
        << "03.02.2024 „Posten“ (Februar): Konto „=1+1“" << false;
    // Both entries use the key of rate 1. The row looks for the second of them in the message, so
    // naming only the first would not be enough.
    QTest::newRow("letter in the key of the settings")
        << "8400"
        << "R-1"
        << "R-2"
        << "3a"
        << ""
        << "Fehler!"
        << "04.02.2024 „Gut“ (Februar): BU-Schlüssel „3a“" << false;
    // Both receipts have 13 characters and are cut to 11, which gives "RE-2024-000" twice. The
    // message must say that they can no longer be told apart.
    QTest::newRow("receipts become one, Abbrechen")
        << "8400"
        << "RE-2024-00012"
        << "RE-2024-00013"
        << "3"
        << "Abbrechen"
        << "Hinweis!"
        << "03.02.2024 „Posten“ (Februar): Beleg „RE-2024-00012“ → „RE-2024-000“, gleich wie "
           "„RE-2024-00013“"
        << false;
    // Looks for the other direction, the second entry named as equal to the first, so that both
    // entries are reported.
    QTest::newRow("receipts become one, Trotzdem exportieren")
        << "8400"
        << "RE-2024-00012"
        << "RE-2024-00013"
        << "3"
        << "Trotzdem exportieren"
        << "Hinweis!"
        << "gleich wie „RE-2024-00012“" << true;
    // "SKR 8400 a" is reduced to 8400, and "RE-2024-0012" has 12 characters, the longest receipt
    // here that stays whole. An empty key is allowed too, so no alert comes at all.
    QTest::newRow("letters the formatter trims, empty key") << "SKR 8400 a"
                                                            << "RE-2024-0012"
                                                            << "R-2"
                                                            << ""
                                                            << ""
                                                            << ""
                                                            << "" << true;
}

// Before the panel: an account or key DATEV refuses stops the batch and leaves an earlier one
// as it was; receipts cut to one are said and written only when the user goes on. What is
// written passes the DATEV checker.
void TestExportSheet::datevFieldsRefusedOrCutsSaid()
{
    QFETCH(QString, account);
    QFETCH(QString, receipt);
    QFETCH(QString, otherReceipt);
    QFETCH(QString, key);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, said);
    QFETCH(bool, written);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    Fixture f(m_dir.filePath(QStringLiteral("digits-%1.conf").arg(tag)));
    f.settings.setString(DatevSettingsKey::key1, key);
    twoMonths(f, {makeItem({berlin(2024, 2, 3),
                            2,
                            QStringLiteral("Posten"),
                            receipt,
                            {},
                            {},
                            account,
                            {},
                            true,
                            1,
                            19,
                            119.0f,
                            100.0f}),
                  makeItem({berlin(2024, 2, 4),
                            2,
                            QStringLiteral("Gut"),
                            otherReceipt,
                            {},
                            {},
                            QStringLiteral("8400"),
                            {},
                            true,
                            1,
                            19,
                            119.0f,
                            100.0f})});
    f.tree.lists()->setSelectionIndex(1);
    const QString folder = m_dir.filePath(QStringLiteral("digits-%1").arg(tag));
    QVERIFY(QDir().mkpath(folder));
    const QString batch = QDir(folder).filePath(QStringLiteral("EXTF_Abrechnung.csv"));
    const bool refused = title == QLatin1String("Fehler!");
    // The earlier batch is put there only for the refused rows. In the others it would bring up
    // the question about replacing and spoil the count of one alert.
    if (refused)
        writeFile(batch, "earlier batch");
    f.panels.answer(QDir(folder).filePath(QStringLiteral("Abrechnung.csv")));
    if (!answer.isEmpty())
        f.alerts.answer(answer);
    exportDatev(f);
    QCOMPARE(f.alerts.count(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(f.alerts.last().title, title);
        QVERIFY2(f.alerts.last().text.contains(said), qPrintable(f.alerts.last().text));
    }
    if (refused) {
        // A refusal offers only "OK": unlike with cut receipts, there is no way to go on.
        QCOMPARE(f.alerts.last().buttons, QStringList{"OK"});
        QCOMPARE(f.panels.count(), 0);
        QCOMPARE(readAll(batch), QByteArray("earlier batch"));
        return;
    }
    QCOMPARE(f.panels.count(), written ? 1 : 0);
    QCOMPARE(QFileInfo::exists(batch), written);
    if (!written)
        return;
    const QByteArray data = readAll(batch);
    // The account of the entry, reduced to its digits, is followed by the default account 1000
    // from the fixture's settings.
    QVERIFY(data.contains(";8400;1000;"));
    // Above 12 characters the receipt is cut to 11, not to 12. In those rows the two receipts
    // become one, hence the count of two.
    if (receipt.size() > 12)
        QCOMPARE(data.count("\"RE-2024-000\""), 2);
    else
        QVERIFY(data.contains(QByteArray('"' + receipt.toLatin1() + '"')));
    QProcess checker;
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KOLVAR_TEST_DATA "/../export/check_datev.py"), batch});
    const ProcessEnd checked = waitForEnd(checker, 60000);
    QVERIFY2(checked.succeeded(),
             qPrintable(checked.describe() + u'\n' + QString::fromUtf8(checker.readAll())));
}

void TestExportSheet::datevHeaderSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusedField"); // empty: written
    QTest::newRow("length emptied")
        << DatevSettingsKey::accountLength << "" << "„Länge der Kontonummern“";
    QTest::newRow("length 9") << DatevSettingsKey::accountLength << "9"
                              << "„Länge der Kontonummern“";
    QTest::newRow("consultant with a blank")
        << DatevSettingsKey::consultantNumber << "29 098" << "„DATEV-Beraternummer“";
    // Seven digits are too many for the client number but fit the consultant number in the next
    // row, so the two limits must not be merged.
    QTest::newRow("client of seven digits")
        << DatevSettingsKey::clientNumber << "1234567" << "„DATEV-Mandantennummer“";
    QTest::newRow("consultant of seven digits")
        << DatevSettingsKey::consultantNumber << "1234567" << "";
}

// Settings DATEV refuses in the header stop the batch before the panel with "Fehler!" naming the
// field, and an earlier batch stays as it was; what DATEV takes is written and passes the checker.
void TestExportSheet::datevHeaderSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, refusedField);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    Fixture f(m_dir.filePath(QStringLiteral("header-%1.conf").arg(tag)));
    // Comes after the fixture has set valid values, so that exactly one setting of the header
    // differs from a batch that would be accepted.
    f.settings.setString(key, value);
    twoMonths(f, {});
    const QString folder = m_dir.filePath(QStringLiteral("header-%1").arg(tag));
    QVERIFY(QDir().mkpath(folder));
    const QString batch = QDir(folder).filePath(QStringLiteral("EXTF_Abrechnung.csv"));
    // An earlier batch shows whether a refusal touches the file. The accepted row starts without
    // one, since a question about replacing would break its count of zero alerts.
    if (!refusedField.isEmpty())
        writeFile(batch, "earlier batch");
    f.panels.answer(QDir(folder).filePath(QStringLiteral("Abrechnung.csv")));
    exportDatev(f);
    if (!refusedField.isEmpty()) {
        QCOMPARE(f.alerts.count(), 1);
        QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
        QVERIFY2(f.alerts.last().text.contains(refusedField), qPrintable(f.alerts.last().text));
        QCOMPARE(f.panels.count(), 0);
        QCOMPARE(readAll(batch), QByteArray("earlier batch"));
        return;
    }
    QCOMPARE(f.alerts.count(), 0);
    QCOMPARE(f.panels.count(), 1);
    QVERIFY(readAll(batch).startsWith(QByteArray("\"EXTF\";300;21;\"Buchungsstapel\";2;")));
    // In order: the consultant number of this row, the client number 20, the start of the year
    // 2024 and the account length 4.
    QVERIFY(readAll(batch).contains(";1234567;20;20240101;4;"));
    QProcess checker;
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KOLVAR_TEST_DATA "/../export/check_datev.py"), batch});
    QVERIFY(checker.waitForFinished(60000));
    QVERIFY2(checker.exitCode() == 0, checker.readAll().constData());
}

// The sheet and the window are widgets and need the application object this macro makes. The
// include after it is needed because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(TestExportSheet)
#include "tst_exportsheet.moc"
