// The CSV files of the three ledgers: exact bytes, the save panel, and failed writes.
#include "ledgertesthelpers.h"

#include "app/processend.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventoryledger.h"
#include "ledgers/ledgertext.h"
#include "model/allowance.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"

#include <QDir>
#include <QProcess>
#include <unistd.h>

// Exports cash book, asset and inventory records as CSV and checks the result on disk. Three
// builders make sample records with awkward characters and amounts; each ledger's csvText turns
// them into text, and LedgerText::exportCsv asks the save panel for a path and writes there. The
// panel is scripted by the fixture, so its answer has to be set before each export. The files are
// compared with stored ones byte by byte and also read back by Python's csv module. The remaining
// tests cover the cell cleaner, an empty list, a cancelled panel and two writes that fail.
class TestLedgerCsv : public QObject
{
    Q_OBJECT

private:
    static Value day(int year, int month, int d)
    {
        return Value::date(QDateTime(QDate(year, month, d), QTime(10, 0)));
    }
    // KOLVAR_TEST_DATA has to be a string literal set by the build, since it is joined with the
    // folder name at compile time.
    static QByteArray golden(const char *name)
    {
        return readFile(QStringLiteral(KOLVAR_TEST_DATA "/ledgers/") + QLatin1String(name));
    }
    static QList<RecordPtr> cashBookEntries();
    static QList<RecordPtr> assets();
    static QList<RecordPtr> inventory();

private Q_SLOTS:
    void goldenFiles_data();
    void goldenFiles();
    void pythonReadsEveryRowWhole_data();
    void pythonReadsEveryRowWhole();
    void cellCleaner_data();
    void cellCleaner();
    void emptyListWritesAnEmptyFile();
    void cancelledPanelWritesNothing();
    void failedWriteIsReported();
};

QList<RecordPtr> TestLedgerCsv::cashBookEntries()
{
    namespace K = CashBookItemKey;
    // Fills all nine keys of an entry, so that a column left out or swapped in the export shows up
    // in the stored file.
    const auto entry = [](int number, const Value &date, const QString &beleg,
                          const QString &vorfall, const QString &konto, float income,
                          float expense, float vat, float rate) {
        auto e = std::make_shared<CashBookItem>();
        e->setValue(K::nummer, Value::fromInt(number));
        e->setValue(K::date, date);
        e->setValue(K::beleg, Value::text(beleg));
        e->setValue(K::vorfall, Value::text(vorfall));
        e->setValue(K::konto, Value::text(konto));
        e->setValue(K::sumEinnahme, Value::fromFloat(income));
        e->setValue(K::sumAusgabe, Value::fromFloat(expense));
        e->setValue(K::taxAmount, Value::fromFloat(vat));
        e->setValue(K::taxRate, Value::fromFloat(rate));
        return RecordPtr(e);
    };
    // The rows carry commas, quotes, line breaks, U+2028 and U+201A inside cells, amounts on both
    // sides of 1000, a negative income and the number 3 twice. The order matters, as the stored
    // file is compared as a whole.
    return {entry(1, day(2024, 1, 2), QString(), QStringLiteral("Übertrag"), QString(), 250, 0, 0,
                  0),
            entry(2, day(2024, 3, 5), QStringLiteral("B,1"),
                  QStringLiteral("Kauf \"Papier\"\nmit, Komma\r\u2028Ende"),
                  QStringLiteral("Büro\u201Abedarf"), 0, 999.99f, 159.66f, 19),
            entry(3, day(2024, 3, 6), QStringLiteral("B2"), QStringLiteral("Ä€„“"),
                  QStringLiteral("Kasse"), 1000.0f, 0, 0, 0),
            entry(3, day(2024, 12, 31), QStringLiteral("B3"), QStringLiteral("Rücknahme"),
                  QStringLiteral("Kasse"), -50.0f, 0, 0, 0),
            entry(4, day(2024, 12, 31), QStringLiteral("B4"), QStringLiteral("Regal"),
                  QStringLiteral("Einrichtung"), 0, 1000.01f, 1234.5f, 7),
            // An entry of an older database without any key.
            std::make_shared<CashBookItem>(CashBookItem::Empty{})};
}

QList<RecordPtr> TestLedgerCsv::assets()
{
    namespace K = AllowanceKey;
    const auto asset = [](const Value &bought, const QString &title, float total, float vat,
                          const QString &comment) {
        auto a = std::make_shared<Allowance>();
        a->setValue(K::dateCreated, bought);
        a->setValue(K::titel, Value::text(title));
        a->setValue(K::sumComplete, Value::fromFloat(total));
        a->setValue(K::taxAmount, Value::fromFloat(vat));
        a->setValue(K::duePeriod, Value::text("3 Jahre"));
        a->setValue(K::creationYear, Value::text("2024"));
        a->setValue(K::dueYear, Value::text("2026"));
        // The yearly share follows from the three-year period, 2024 to 2026, and is left
        // unrounded: 1000 / 3 is about 333.33, so rounding is up to the export.
        a->setValue(K::sumPerYear, Value::fromFloat(total / 3));
        a->setValue(K::comment, Value::text(comment));
        return RecordPtr(a);
    };
    // The first title contains a semicolon, which is also the field separator, and the last
    // comment contains a line break; both must stay within their cell.
    return {asset(day(2024, 2, 1), QStringLiteral("Laptop \"Pro\"; 14 Zoll"), 999.99f, 190.0f,
                  QStringLiteral("Ä€„“")),
            asset(day(2024, 7, 1), QStringLiteral("Server"), 1000.0f, 1000.0f, QString()),
            asset(day(2024, 8, 1), QStringLiteral("Maschine"), 3000.03f, 0, QStringLiteral("a\nb"))};
}

QList<RecordPtr> TestLedgerCsv::inventory()
{
    namespace K = InventoryItemKey;
    const auto item = [](const Value &date, const QString &title, float gross, float net,
                         const QString &category, const QString &comment) {
        auto i = std::make_shared<InventoryItem>();
        i->setValue(K::date, date);
        i->setValue(K::title, Value::text(title));
        i->setValue(K::brutto, Value::fromFloat(gross));
        i->setValue(K::netto, Value::fromFloat(net));
        i->setValue(K::category, Value::text(category));
        i->setValue(K::comment, Value::text(comment));
        return RecordPtr(i);
    };
    // Covers an empty category, an empty comment, a negative net amount and, last, an item with no
    // keys at all, which still has to give a row.
    return {item(day(2023, 11, 30), QStringLiteral("Drucker"), 119, 100, QStringLiteral("Büro"),
                 QString()),
            item(day(2024, 1, 15), QStringLiteral("Tisch \"Eiche\""), 1000.0f, 840.34f,
                 QStringLiteral("Möbel"), QStringLiteral("Ä€„“")),
            item(day(2024, 2, 1), QStringLiteral("Kamera"), 1000.01f, -5.0f, QString(),
                 QStringLiteral("gebraucht; mit Tasche")),
            std::make_shared<InventoryItem>(InventoryItem::Empty{})};
}

void TestLedgerCsv::goldenFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    // The text is built while the table is filled, before the test slot creates its fixture, so
    // csvText has to work from the records alone.
    QTest::newRow("cash book") << CashBookLedger::csvText(cashBookEntries())
                               << QStringLiteral("kassenbuch.csv");
    QTest::newRow("assets") << AllowanceLedger::csvText(assets())
                            << QStringLiteral("abschreibungen.csv");
    QTest::newRow("inventory") << InventoryLedger::csvText(inventory())
                               << QStringLiteral("inventar.csv");
}

void TestLedgerCsv::goldenFiles()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    LedgerFixture f;
    // The row's file name serves twice: as the name of the export in the fixture's folder and as
    // the name of the stored file to compare with.
    const QString path = f.dir.filePath(file);
    f.panels.answer(path);
    QVERIFY(LedgerText::exportCsv(text, QStringLiteral("Kassenbuch 2024")));
    QCOMPARE(f.panels.last().title, QStringLiteral("CSV Datei Exportieren"));
    QCOMPARE(f.panels.last().proposedName, QStringLiteral("Kassenbuch 2024"));
    // Raw bytes are compared, so encoding, line ends and a trailing separator count as much as the
    // visible text.
    QCOMPARE(readFile(path), golden(file.toUtf8().constData()));
    QCOMPARE(f.alerts.count(), 0);
}

void TestLedgerCsv::pythonReadsEveryRowWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    // The row count equals the number of records, six here, so there is no heading row; the record
    // without keys counts as well.
    QTest::newRow("cash book") << CashBookLedger::csvText(cashBookEntries()) << 6 << 9;
    QTest::newRow("assets") << AllowanceLedger::csvText(assets()) << 3 << 9;
    QTest::newRow("inventory") << InventoryLedger::csvText(inventory()) << 4 << 6;
}

void TestLedgerCsv::pythonReadsEveryRowWhole()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, fields);
    LedgerFixture f;
    const QString path = f.dir.filePath(QStringLiteral("read.csv"));
    f.panels.answer(path);
    QVERIFY(LedgerText::exportCsv(text, QStringLiteral("x")));
    // Each row ends in a separator, so a reader sees one empty field more.
    QProcess python;
    // The script prints the number of rows, then each distinct row width, then each distinct last
    // field. Opening with newline='' leaves line breaks to the csv reader, so a break inside a
    // quoted cell doesn't split the row.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', "
                                 "newline=''), delimiter=';'))\n"
                                 "print(len(rows), *sorted({len(r) for r in rows}), "
                                 "*sorted({r[-1] for r in rows}))"),
                  path});
    const ProcessEnd end = waitForEnd(python, 30000);
    QVERIFY2(end.succeeded(), qPrintable(end.describe()));
    // For the cash book the output must be "6 10": six rows, one width of 9 + 1 fields, and an
    // empty last field that trimming removes. A row of another width or a filled last field would
    // add to the output and fail the comparison.
    QCOMPARE(python.readAllStandardOutput().trimmed(),
             QStringLiteral("%1 %2 ").arg(rows).arg(fields + 1).toUtf8().trimmed());
}

void TestLedgerCsv::cellCleaner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("empty") << QString() << QString();
    // A comma becomes three characters, a bar with a space on either side, and the low quote
    // U+201A, which looks like a comma, is treated the same.
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("a | b");
    QTest::newRow("low-9 quote") << QStringLiteral("a\u201Ab") << QStringLiteral("a | b");
    // Quotes and breaks become one space each and aren't merged: the six characters of the input
    // give six, with x followed by four spaces.
    QTest::newRow("quote and breaks") << QStringLiteral("\"x\"\r\n\u2028")
                                      << QStringLiteral(" x    ");
}

void TestLedgerCsv::cellCleaner()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(CashBookLedger::theCSVReplacedStringFromString(text), cleaned);
}

void TestLedgerCsv::emptyListWritesAnEmptyFile()
{
    LedgerFixture f;
    const QString path = f.dir.filePath(QStringLiteral("leer.csv"));
    f.panels.answer(path);
    QVERIFY(LedgerText::exportCsv(InventoryLedger::csvText({}), QStringLiteral("Inventar")));
    QFile file(path);
    QVERIFY(file.exists());
    // With no records the file is still created, but with zero bytes, not even a heading.
    QCOMPARE(file.size(), 0);
}

void TestLedgerCsv::cancelledPanelWritesNothing()
{
    LedgerFixture f;
    f.panels.answerCancel();
    // Cancelling returns false just as a failed write does; the missing alert is what tells the
    // two apart.
    QVERIFY(!LedgerText::exportCsv(QStringLiteral("\"x\";\n"), QStringLiteral("Inventar")));
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("*.csv")}), QStringList());
    QCOMPARE(f.alerts.count(), 0);
}

void TestLedgerCsv::failedWriteIsReported()
{
    LedgerFixture f;
    // A folder that is a file cannot hold the export.
    const QString blocker = f.dir.filePath(QStringLiteral("datei"));
    // The temporary QFile closes at the end of the statement and leaves an empty regular file, so
    // the path below has a parent that is no folder.
    QFile(blocker).open(QIODevice::WriteOnly);
    f.panels.answer(blocker + QStringLiteral("/Kassenbuch.csv"));
    QVERIFY(!LedgerText::exportCsv(QStringLiteral("\"1\";\n"), QStringLiteral("Kassenbuch")));
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    // The message names the file and its folder separately, and the folder is given as the full
    // path.
    QCOMPARE(f.alerts.last().text,
             QStringLiteral("Die Datei „Kassenbuch.csv“ konnte nicht gesichert werden. "
                            "Der Ordner „%1“ ist nicht erreichbar.")
                 .arg(blocker));

    // Root may write despite the permission bits, so the second half could not fail as expected;
    // the checks above have already run by then.
    if (::geteuid() == 0)
        QSKIP("Folder permissions do not bind the superuser.");
    const QString folder = f.dir.filePath(QStringLiteral("fest"));
    QDir().mkpath(folder);
    const QString old = folder + QStringLiteral("/Inventar.csv");
    {
        // The block closes the file, which flushes the old content to disk before the folder is
        // locked and the export runs.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"alt\";\n");
    }
    // Without write permission no file can be created or renamed in the folder, though the
    // existing file itself stays writable. The export is expected to fail here instead of
    // overwriting the old file in place.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    f.panels.answer(old);
    QVERIFY(!LedgerText::exportCsv(QStringLiteral("\"neu\";\n"), QStringLiteral("Inventar")));
    // Write permission is needed again before the folder's content can be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A failed export must leave the previous file complete, neither emptied nor partly replaced.
    QCOMPARE(readFile(old), QByteArray("\"alt\";\n"));
    // One alert from the blocked path above and one from the locked folder.
    QCOMPARE(f.alerts.count(), 2);
}

// Starts a QCoreApplication without a GUI, so the tests run without a display. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLedgerCsv)
#include "tst_ledgercsv.moc"
