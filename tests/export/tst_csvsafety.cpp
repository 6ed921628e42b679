/*
 * Writes one entry per data row to a real file and compares the title's field with the text
 * expected there. The writer's number from the data steers the run: encoding, quoting, file name,
 * column, line and cell count follow from it. The file is read twice, first cut by hand at ";" to
 * show quotes and guards as they stand, then through CSVParser to show what the program gets back.
 * A second test writes a title full of markup to three XML files and parses them again. All rows
 * share one temporary directory, with a folder per row.
 */
#include "app/chartsofaccounts.h"
#include "export/periodexport.h"
#include "export/xmlexport.h"
#include "exportfixture.h"
#include "foundation/csvparser.h"
#include "journal/yearexport.h"
#include "journal/yearfiles.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventoryledger.h"
#include "ledgers/ledgertext.h"
#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "package/packagefiles.h"
#include "platform/encodings.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ExportFixture;

// Every CSV-like file the program writes, fed the titles a spreadsheet would run as formulas and
// titles with umlauts and typographic marks: a "'" exactly where the text as the file holds it
// needs one, every character the file's encoding holds kept, the line's cells intact for the
// program's own CSV reader, the amounts and dates the writers make themselves untouched. The XML
// files must stay well-formed whatever the titles hold.
class TestCsvSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titles_data();
    void titles();
    void xmlParses_data();
    void xmlParses();

private:
    // Removed together with the test object, so the written files are gone after the run, those of
    // a failed row too.
    QTemporaryDir m_dir;
};

namespace {

// The order carries meaning: titles_data() takes the writers from Datev on as quoting (but for
// DatevKonto), and titles() compares with PeriodCsvMac. A new writer needs its place here, a name
// at the same index of writerNames and a case in titles(). WriterCount must stay last, as it sizes
// the array and ends the loop.
enum Writer {
    PeriodCsv, PeriodCsvMac, YearCsv, YearCsvMac, PackageYearCsv, PackageIndex, Datev, DatevKonto,
    CashBook, Assets, Inventory, Accounts, WriterCount
};

// Indexed by Writer, so the order must match the enum. The names go into the row names, such as
// "DATEV: =1+1", by which a single row can be run.
const char *const writerNames[WriterCount] = {
    "period CSV", "period CSV Mac", "year CSV", "year CSV Mac", "package Jahresbericht.csv",
    "package Belege.csv", "DATEV", "DATEV Konto", "cash book", "assets", "inventory",
    "accounts"};

// How a writer's file holds a text: what its encoding keeps and whether the field is quoted.
enum class Holds { Windows1252, MacRoman, Latin1, Utf8 };

// The default takes in the four period and year kinds, the Mac ones too: their files are expected
// in Windows-1252, whereas the two package files are in Mac OS Roman. A writer added to the enum
// without a case here would be decoded as Windows-1252.
Holds holdsOf(int writer)
{
    switch (writer) {
    case PackageYearCsv: case PackageIndex:
        return Holds::MacRoman;
    case Datev: case DatevKonto:
        return Holds::Latin1;
    case CashBook: case Assets: case Inventory: case Accounts:
        return Holds::Utf8;
    default:
        return Holds::Windows1252;
    }
}

Encodings::Encoding encodingOf(int writer)
{
    switch (holdsOf(writer)) {
    case Holds::MacRoman:
        return Encodings::Encoding::MacRoman;
    case Holds::Latin1:
        return Encodings::Encoding::Latin1;
    case Holds::Utf8:
        return Encodings::Encoding::Utf8;
    default:
        return Encodings::Encoding::Windows1252;
    }
}

// A file that can't be opened gives an empty array. The callers need no check of their own, since
// an empty text has too few fields and an empty XML document is a parser error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString decoded(const QByteArray &bytes, Encodings::Encoding encoding)
{
    // The substitute holds no ";" and so splits into one field. Bytes that don't fit the encoding
    // therefore fail the field count in titles() rather than pass as some other text.
    return Encodings::decode(bytes, encoding).value_or(QStringLiteral("<undecodable>"));
}

// Besides the title, the other text fields start with a formula sign of their own ("=", "+", "-",
// "@"), so one entry shows whether a writer guards all of its text columns. The account number is
// a parameter because DatevKonto puts the hostile text there.
ItemPtr entryTitled(const QString &title, const QString &accountNumber = QStringLiteral("4930"))
{
    return makeItem({berlin(2015, 3, 5), 1, title, QStringLiteral("=A1"), QStringLiteral("+N"),
                     QStringLiteral("-Gruppe"), accountNumber, QStringLiteral("@Konto"), true, 1,
                     19, -11.9f, -10.0f});
}

YearPtr yearOf(const ItemPtr &item)
{
    // The qualified name is needed: the new variable `year` is already in scope in its own
    // initializer and hides the fixture's function.
    YearPtr year = ExportFixture::year(QStringLiteral("2015"));
    year->setThelists(makeList<Thelist>({period({item})}));
    return year;
}

// The first line's fields split at ";" (the test's texts hold none).
QStringList firstLineFields(const QString &text)
{
    // Takes the text up to the first "\n" and drops a "\r" left at its end: "a;b\r\nc" gives "a"
    // and "b". Quotes are not interpreted and stay part of the fields, which is why the expected
    // values contain them.
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line.split(QLatin1Char(';'));
}

} // namespace

// Qt Test runs this before the data rows and skips them all if it fails, so no row has to ask
// again whether the directory exists. The default locale holds for the whole process; the writers
// that take a locale get the German one handed over as well.
void TestCsvSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Gives 131 rows: eleven titles for each of eleven writers, and ten for DatevKonto, whose account
// field follows rules of its own.
void TestCsvSafety::titles_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field"); // the title field as the file holds it

    // Windows-1252 holds the dash and the German quotes; Mac OS Roman too; ISO Latin-1 (DATEV)
    // only the umlauts. The arrow is in none: its ASCII reduction (none) gives "?".
    const QString typographic = QStringLiteral("Gebühr – „Prüfung“ →");
    const QString kept = QStringLiteral("Gebühr – „Prüfung“ ?");
    const QString notEqual = QStringLiteral("≠1+1");
    const QString greekQuestionMark = QStringLiteral("a\u037Eb");
    const QString markFirst = QStringLiteral("\u0301=1");
    for (int writer = 0; writer < WriterCount; ++writer) {
        // Decides whether the expected text is wrapped in quotes by field(). With =1+1 the DATEV
        // booking text is expected as "'=1+1" within quotes, the period CSV as the bare '=1+1. The
        // guard thus stands inside the quotes.
        const bool quoted = writer >= Datev && writer != DatevKonto;
        const auto field = [quoted](const QString &text) {
            return quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
        };
        const auto row = [&](const char *name, const QString &title, const QString &expected) {
            QTest::addRow("%s: %s", writerNames[writer], name) << writer << title << field(expected);
        };
        // The account field keeps what lies between the ASCII letters and blanks at its ends.
        if (writer == DatevKonto) {
            // The guard is decided on what is left after trimming. "+x" loses its x and becomes
            // "'+", "Konto =1+1" loses the word and the blank and becomes "'=1+1", and a tab with
            // an x leaves nothing at all.
            row("=1+1", QStringLiteral("=1+1"), QStringLiteral("'=1+1"));
            row("+x", QStringLiteral("+x"), QStringLiteral("'+"));
            row("@x", QStringLiteral("@x"), QStringLiteral("'@"));
            row("tab", QStringLiteral("\tx"), QString());
            row("Gebühr", QStringLiteral("Gebühr"), QStringLiteral("ü"));
            row("letters before a formula", QStringLiteral("Konto =1+1"), QStringLiteral("'=1+1"));
            // "Geb" goes as leading letters, the blanks inside go too, and the dash, both quotes
            // and the arrow turn into "?". The "r" of "ühr" stays, since it is no longer at an
            // end.
            row("typographic", typographic, QStringLiteral("ühr??Prüfung??"));
            row("≠1+1", notEqual, QStringLiteral("?1+1"));
            row("greek question mark", greekQuestionMark, QStringLiteral("?"));
            row("mark before =", markFirst, QStringLiteral("?=1"));
            continue;
        }
        // DATEV writes a tab as a blank, as every control character.
        const QString tab = writer == Datev ? QStringLiteral("' x") : QStringLiteral("'\tx");
        // A sign at the front gets the "'" in front of it and the rest stays as it was. "a=1+1"
        // below has its sign further in and must come out unchanged, so a writer that guards at
        // any "=" fails there.
        row("=1+1", QStringLiteral("=1+1"), QStringLiteral("'=1+1"));
        row("+x", QStringLiteral("+x"), QStringLiteral("'+x"));
        row("-x", QStringLiteral("-x"), QStringLiteral("'-x"));
        row("@x", QStringLiteral("@x"), QStringLiteral("'@x"));
        row("tab", QStringLiteral("\tx"), tab);
        row("Gebühr", QStringLiteral("Gebühr"), QStringLiteral("Gebühr"));
        row("formula inside", QStringLiteral("a=1+1"), QStringLiteral("a=1+1"));
        // The sign a spreadsheet sees is the one the file holds: "≠" is "=" once reduced to
        // ASCII, U+037E a ";" that must not split the line, and a combining mark in front
        // vanishes.
        switch (holdsOf(writer)) {
        // Just Datev gets here, as DatevKonto has left the loop body above. A character outside
        // Latin-1 becomes "?" with no ASCII reduction first, so "≠1+1" starts with a harmless sign
        // and no "'" is expected.
        case Holds::Latin1:
            row("typographic", typographic, QStringLiteral("Gebühr ? ?Prüfung? ?"));
            row("≠1+1", notEqual, QStringLiteral("?1+1"));
            row("greek question mark", greekQuestionMark, QStringLiteral("a?b"));
            row("mark before =", markFirst, QStringLiteral("?=1"));
            break;
        // UTF-8 holds all of these characters, so nothing is reduced and no new "=" or ";" can
        // arise. The texts must come out exactly as they went in.
        case Holds::Utf8:
            row("typographic", typographic, typographic);
            row("≠1+1", notEqual, notEqual);
            row("greek question mark", greekQuestionMark, greekQuestionMark);
            row("mark before =", markFirst, markFirst);
            break;
        case Holds::MacRoman: // holds "≠"
            row("typographic", typographic, kept);
            row("≠1+1", notEqual, notEqual);
            row("greek question mark", greekQuestionMark, QStringLiteral("a | b"));
            row("mark before =", markFirst, QStringLiteral("'=1"));
            break;
        case Holds::Windows1252:
            row("typographic", typographic, kept);
            // Here the order of steps shows: "≠1+1" is first reduced to "=1+1" and then guarded. A
            // guard set on the text before the reduction would see "≠" and let the formula
            // through.
            row("≠1+1", notEqual, QStringLiteral("'=1+1"));
            row("greek question mark", greekQuestionMark, QStringLiteral("a | b"));
            row("mark before =", markFirst, QStringLiteral("'=1"));
            break;
        }
    }
}

// Prepares the input for all writers, lets the switch write the file and set where the title is
// expected, and then runs the same checks on whatever was written. A case that leaves path,
// titleIndex, row or cells alone relies on the values set before the switch.
void TestCsvSafety::titles()
{
    QFETCH(int, writer);
    QFETCH(QString, title);
    QFETCH(QString, field);
    // For DatevKonto the hostile text is the account number and the title is a plain "Miete";
    // `field` then means the account field.
    const ItemPtr item =
        writer == DatevKonto ? entryTitled(QStringLiteral("Miete"), title) : entryTitled(title);
    // The counter lives across the rows, so each gets a new folder. Several writers use the same
    // file name, and in a shared folder a row could read what an earlier one left behind.
    static int run = 0;
    const QDir folder(m_dir.filePath(QStringLiteral("run%1").arg(++run)));
    QVERIFY(QDir().mkpath(folder.path()));
    const QLocale german(QLocale::German, QLocale::Germany);
    ScriptedAlerts alerts;
    ScriptedPanels panels;

    PeriodExport::Input period;
    period.year = year(QStringLiteral("2015"));
    period.period = ExportFixture::period({item});
    period.arranged = {item};
    // The DATEV header carries these two numbers. They are set for all rows because the input is
    // built once, before the writer is looked at.
    period.datev.consultantNumber = QStringLiteral("1001");
    period.datev.clientNumber = QStringLiteral("20");
    period.now = berlin(2015, 4, 1);
    period.locale = german;
    YearFiles::Input yearInput;
    yearInput.yearLabel = QStringLiteral("2015");
    yearInput.periods = {period.period};
    yearInput.locale = german;

    QString path = folder.filePath(QStringLiteral("Abrechnung.csv"));
    // These starting values fit the period and year files and the package's Jahresbericht.csv:
    // title in the third column, entry in the first line, nine cells. Indexes count from 0.
    int titleIndex = 2;
    int row = 0;        // the entry's row in the file
    int cells = 9;      // the cells the program's CSV reader finds in it
    QString ledgerText; // the ledgers' text, written as their export writes it
    switch (Writer(writer)) {
    case PeriodCsv:
    case PeriodCsvMac:
        // The kind is a bare number: 2 and 9 are passed for the two CSV kinds, 99 below for the
        // DATEV batch and 3 in xmlParses() for the XML.
        QCOMPARE(PeriodExport::write(writer == PeriodCsv ? 2 : 9, path, period).error, QString());
        break;
    case YearCsv:
    case YearCsvMac:
        QCOMPARE(YearFiles::write(writer == YearCsv ? YearExport::csvKind : YearExport::csvMacKind,
                                  path, yearInput)
                     .error,
                 QString());
        break;
    case PackageYearCsv:
        QCOMPARE(PackageFiles::writeYearCsv(folder.path(), *yearOf(item), german).error, QString());
        path = folder.filePath(QStringLiteral("Jahresbericht.csv"));
        break;
    case PackageIndex: {
        PackageFiles::AttachmentPlan plan;
        plan.entries = {item};
        // The names belong to the entries by index, so both lists need the same length. This one
        // starts with "=" to show that the attachment's file name is guarded as well.
        plan.entryNames = {QStringLiteral("=Beleg.pdf")};
        path = folder.filePath(QStringLiteral("Belege.csv"));
        QCOMPARE(PackageFiles::writeMacRoman(path, PackageFiles::indexLines(plan, german)).error,
                 QString());
        // Read here ahead of the common checks because the columns differ from the other CSV
        // files. value() gives an empty text for a missing field, so a short line fails the
        // comparison instead of stopping the program.
        const QStringList fields = firstLineFields(decoded(readAll(path), encodingOf(writer)));
        QCOMPARE(fields.value(5), QStringLiteral("'=Beleg.pdf"));
        QCOMPARE(fields.value(2), QStringLiteral("'+N"));
        titleIndex = 3;
        cells = 7; // every field, the last one too, is followed by ";"
        break;
    }
    case Datev:
    case DatevKonto:
        QCOMPARE(PeriodExport::write(99, path, period).error, QString());
        // The batch is not written under the name asked for: "EXTF_" is put in front of it, in the
        // same folder.
        path = folder.filePath(QStringLiteral("EXTF_Abrechnung.csv"));
        titleIndex = writer == Datev ? 13 : 6;
        row = 2;
        cells = 93;
        break;
    case CashBook: {
        auto entry = std::make_shared<CashBookItem>();
        entry->setValue(CashBookItemKey::vorfall, Value::text(title));
        entry->setValue(CashBookItemKey::beleg, Value::text(QStringLiteral("=A1")));
        entry->setValue(CashBookItemKey::sumAusgabe, Value::fromFloat(11.9f));
        ledgerText = CashBookLedger::csvText({entry});
        titleIndex = 3;
        cells = 10;
        // The text starts with the quote of the first field, so no other character precedes the
        // entry's line, and row can stay 0.
        QVERIFY2(ledgerText.startsWith(QLatin1Char('"')), qPrintable(ledgerText));
        // The ";" after the closing quote is part of the search, which pins the whole field and
        // not just its beginning.
        QVERIFY(ledgerText.contains(QStringLiteral("\"'=A1\";")));
        break;
    }
    case Assets: {
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::titel, Value::text(title));
        asset->setValue(AllowanceKey::comment, Value::text(QStringLiteral("-Kommentar")));
        ledgerText = AllowanceLedger::csvText({asset});
        titleIndex = 1;
        cells = 10;
        QVERIFY(ledgerText.contains(QStringLiteral("\"'-Kommentar\";")));
        break;
    }
    case Inventory: {
        auto thing = std::make_shared<InventoryItem>();
        thing->setValue(InventoryItemKey::title, Value::text(title));
        thing->setValue(InventoryItemKey::category, Value::text(QStringLiteral("@Kat")));
        ledgerText = InventoryLedger::csvText({thing});
        titleIndex = 1;
        cells = 7;
        QVERIFY(ledgerText.contains(QStringLiteral("\"'@Kat\";")));
        break;
    }
    case Accounts: {
        auto account = std::make_shared<Account>();
        account->setValue(AccountKey::number, Value::text(QStringLiteral("-4930")));
        account->setValue(AccountKey::title, Value::text(title));
        // Writes the file itself, so ledgerText stays null and the export step after the switch is
        // skipped.
        QVERIFY(ChartsOfAccounts::writeAccountsCSV({account}, path).ok());
        titleIndex = 1;
        cells = 2;
        break;
    }
    case WriterCount:
        QFAIL("no writer");
    }
    // Null unless one of the three ledger cases has set it. Their text goes through the same
    // export the user starts, with the scripted panel answering with the path, so encoding and
    // line ends are tested in the file rather than in the string.
    if (!ledgerText.isNull()) {
        panels.answer(path);
        QVERIFY(LedgerText::exportCsv(ledgerText, QStringLiteral("Export")));
        QCOMPARE(alerts.count(), 0);
    }

    // DATEV's entry is the third line, after the header and the column titles.
    const QString text =
        decoded(readAll(path), encodingOf(writer)).section(QStringLiteral("\r\n"), row);
    const QStringList fields = firstLineFields(text);
    // Must come before at(), which may not be called beyond the end. On failure the message shows
    // the text that was found.
    QVERIFY2(fields.size() > titleIndex, qPrintable(text));
    QCOMPARE(fields.at(titleIndex), field);

    // Read back by the program's own reader: the line keeps its cells, the cell its text.
    CSVParser parser;
    parser.setEncoding(encodingOf(writer));
    parser.setDelimiter(';');
    QVERIFY(parser.openFile(path));
    const CSVParser::Result read = parser.parseFile();
    QVERIFY2(read.ok(), qPrintable(read.error ? read.error->message() : QString()));
    // The entry has to be the last line: one row in most files, three in the DATEV batch. A line
    // break that slipped out of a title would raise this count, and a loose ";" the cell count
    // below.
    QCOMPARE(read.rows.size(), row + 1);
    QCOMPARE(read.rows.at(row).size(), cells);
    const bool quoted =
        field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"'));
    // The reader takes the quotes away but leaves the "'", which is part of the text. The quoted
    // "'=1+1" must therefore come back as '=1+1, and an unquoted field as it stands.
    QCOMPARE(read.rows.at(row).at(titleIndex), quoted ? field.mid(1, field.size() - 2) : field);

    // The other text fields of the entry are guarded too; amounts and dates never.
    if (writer <= PeriodCsvMac || writer == YearCsv || writer == YearCsvMac
        || writer == PackageYearCsv) {
        QCOMPARE(fields.at(1), QStringLiteral("'=A1"));
        QCOMPARE(fields.at(3), QStringLiteral("'+N"));
        QCOMPARE(fields.at(4), QStringLiteral("'-Gruppe"));
        QCOMPARE(fields.at(6), QStringLiteral("'@Konto"));
        // The amount is negative and so begins with a sign that would be guarded in a text. It
        // must start with the bare "-", or a spreadsheet would take it for text and no longer add
        // it up.
        QVERIFY2(fields.at(8).startsWith(QLatin1Char('-')), qPrintable(fields.at(8)));
        QCOMPARE(fields.at(0), QStringLiteral("05.03.15"));
    }
    if (writer == Datev) {
        // The entry's -11.9 appears without its sign, because DATEV gets the direction from the
        // separate debit/credit mark.
        QCOMPARE(fields.at(0), QStringLiteral("11,90"));
        QCOMPARE(fields.at(10), QStringLiteral("\"=A1\"")); // Belegfeld 1 is no text a sheet shows
    }
    if (writer == Accounts) // a number typed as text is a text cell as well
        QCOMPARE(fields.at(0), QStringLiteral("\"'-4930\""));
}

// The numbers pick the branch in xmlParses(), where anything but 0 and 1 falls to the package.
void TestCsvSafety::xmlParses_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("period XML") << 0;
    QTest::newRow("year XML") << 1;
    QTest::newRow("package Jahresbericht.xml") << 2;
}

// "]]>" may not stand in character data: every ">" is written as an entity.
void TestCsvSafety::xmlParses()
{
    QFETCH(int, which);
    // Holds the end mark of a CDATA section, a tag and a bare "&", each of which would break or
    // change the document if written as it is.
    const QString title = QStringLiteral("CDATA ]]> Titel <b> & Co");
    const ItemPtr item = entryTitled(title);
    const QDir folder(m_dir.filePath(QStringLiteral("xml%1").arg(which)));
    QVERIFY(QDir().mkpath(folder.path()));
    const QLocale german(QLocale::German, QLocale::Germany);
    QString path;
    if (which == 0) {
        PeriodExport::Input in;
        in.year = year(QStringLiteral("2015"));
        in.period = period({item});
        in.arranged = {item};
        in.locale = german;
        path = folder.filePath(QStringLiteral("Abrechnung.xml"));
        QCOMPARE(PeriodExport::write(3, path, in).error, QString());
    } else if (which == 1) {
        YearFiles::Input in;
        in.yearLabel = QStringLiteral("2015");
        in.periods = {period({item})};
        in.locale = german;
        path = folder.filePath(QStringLiteral("Jahr.xml"));
        QCOMPARE(YearFiles::write(YearExport::xmlKind, path, in).error, QString());
    } else {
        const QList<PackageFiles::Written> written =
            PackageFiles::writeYearXmlAndWorkbook(folder.path(), *yearOf(item), false, german);
        QCOMPARE(written.value(0).error, QString());
        path = folder.filePath(QStringLiteral("Jahresbericht.xml"));
    }
    const QByteArray bytes = readAll(path);
    // Looked for in the raw bytes, since the reader resolves entities and would show "]]>" again
    // in the text it returns.
    QVERIFY(!bytes.contains("]]>"));
    QXmlStreamReader xml(bytes);
    QString read;
    // readElementText() reports an error when it meets a child element, so an unescaped "<b>" in
    // the title fails the check below even though it might look like proper markup.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("col2"))
            read = xml.readElementText();
    }
    // The loop also ends on an error, as atEnd() is then true. Without this check a broken
    // document would just look like a short one.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(read, title);
}

// Runs on a QCoreApplication, without a window system, which is enough because alerts and panels
// are scripted. The .moc include is needed since the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCsvSafety)
#include "tst_csvsafety.moc"
