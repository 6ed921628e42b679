/*
 * Writes real .xlsx files into a temporary directory, reads them back with WorkbookDump::read()
 * and compares the cells, formats and sheet names found there. layout() and formats() go through
 * PeriodExport::write(), while sheetNames() and longText() drive WorkbookWriter directly; both
 * report success as an empty error string. Qt Test runs initTestCase() first, which checks the
 * directory and sets the German locale, and then calls a test once per row of its _data slot. A
 * failed read gives an empty object, in which every lookup yields a null value.
 */
#include "export/periodexport.h"
#include "export/workbookwriter.h"
#include "exportfixture.h"
#include "export/workbookdump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

class TestWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void formats();
    void sheetNames_data();
    void sheetNames();
    void longText();

private:
    // Shared by all tests and removed with its files when the test object is destroyed, so paths
    // in it must not outlive the object.
    QTemporaryDir m_dir;
};

void TestWorkbook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // layout() picks this locale up through QLocale(); its dates are expected in the German short
    // form, such as 01.03.15.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestWorkbook::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("openSums");
    QTest::newRow("no entries") << 0 << false;
    QTest::newRow("three entries") << 3 << false;
    QTest::newRow("three entries, open sums") << 3 << true;
}

void TestWorkbook::layout()
{
    QFETCH(int, count);
    QFETCH(bool, openSums);
    PeriodExport::Input in;
    in.period = period(entries().mid(0, count));
    in.openSums = openSums;
    in.locale = QLocale();
    // Both parameters go into the name, so the rows with three entries write layout30.xlsx and
    // layout31.xlsx and neither reads the other's file.
    const QString path = m_dir.filePath(QStringLiteral("layout%1%2.xlsx").arg(count).arg(openSums));
    QCOMPARE(PeriodExport::write(PeriodExport::Workbook, path, in).error, QString());
    const QJsonObject cells = WorkbookDump::read(path).value(QStringLiteral("cells")).toObject();
    // Stops here when the reader failed; otherwise the failure would show up as a puzzling
    // mismatch in the first cell compared.
    QVERIFY(!cells.isEmpty());
    const auto value = [&](const char *cell) {
        return cells.value(QLatin1String(cell)).toObject().value(QStringLiteral("value")).toVariant();
    };
    // For a formula cell, value() gives the formula text and cached() the result stored beside it.
    // A missing cell gives 0.0 here.
    const auto cached = [&](const char *cell) {
        return cells.value(QLatin1String(cell)).toObject().value(QStringLiteral("cached")).toDouble();
    };
    QCOMPARE(value("B3").toString(), QStringLiteral("Abrechnung"));
    QCOMPARE(value("B5").toString(), QStringLiteral("Datum"));
    QCOMPARE(value("L5").toString(), QStringLiteral("Kommentar"));
    if (count == 0) {
        QCOMPARE(value("I7").toString(), QStringLiteral("Saldo mit Steuern:"));
        // The range starts at the head in row 5, not at the first entry, so it stays valid without
        // entries; SUM skips the head's text. The last row is 5 + count and the first sum stands
        // in row 7 + count: J5:J5 in row 7 for none, J5:J8 in row 10 for three.
        QCOMPARE(value("J7").toString(), QStringLiteral("=SUM(J5:J5)"));
        QCOMPARE(value("K8").toString(), QStringLiteral("=SUM(K5:K5)"));
        QCOMPARE(cached("J7"), 0.0);
        // Sixteen cells are the title, the eleven heads from B5 to L5 and the four cells of the
        // two sums (I7, J7, J8, K8).
        QCOMPARE(cells.size(), 16);
        return;
    }
    // By date: 1 March, 5 March, 10 March; the unpaid one marked.
    QCOMPARE(value("B6").toString(), QStringLiteral("01.03.15"));
    // The semicolon and the line break must come through inside one cell.
    QCOMPARE(value("D6").toString(), QStringLiteral("Miete; Lager\nHalle 2"));
    QCOMPARE(value("B7").toString(), QStringLiteral("05.03.15"));
    QCOMPARE(value("L7").toString(), QStringLiteral("Kommentar"));
    QVERIFY(value("D8").toString().startsWith(QStringLiteral("(Offener Posten) Jahreswartung")));
    QCOMPARE(value("I6").toDouble(), 7.0);
    QCOMPARE(value("I8").toDouble(), 0.0); // no VAT: no rate, whatever is stored
    QCOMPARE(value("J6").toDouble(), -1000.0);
    QCOMPARE(value("I10").toString(), QStringLiteral("Saldo mit Steuern:"));
    QCOMPARE(value("J10").toString(), QStringLiteral("=SUM(J5:J8)"));
    QCOMPARE(value("J11").toString(), QStringLiteral("Saldo ohne Steuern:"));
    QCOMPARE(value("K11").toString(), QStringLiteral("=SUM(K5:K8)"));
    // Amounts go in to the cent, and the sums are those of the cells as shown.
    QCOMPARE(value("J7").toDouble(), 999.99);
    // The sums are 999.99 with tax and 905.75 without. QCOMPARE compares doubles with a relative
    // tolerance, so the order in which the amounts are added does not matter.
    QCOMPARE(cached("J10"), 999.99 - 1000.0 + 1000.0);
    QCOMPARE(cached("K11"), 840.33 - 934.58 + 1000.0);
    // Compared with the flag itself, so the cells must also be absent when open sums are off.
    QCOMPARE(cells.contains(QStringLiteral("I13")), openSums);
    QCOMPARE(cells.contains(QStringLiteral("K14")), openSums);
    if (openSums) {
        QCOMPARE(value("I13").toString(), QStringLiteral("davon offen:"));
        // The unpaid entry in row 8 is the only open one. It carries no VAT, hence 1000 here as
        // well as in K14. Both are plain numbers: a formula's text would convert to 0.
        QCOMPARE(value("J13").toDouble(), 1000.0);
        QCOMPARE(value("J14").toString(), QStringLiteral("davon offen:"));
        QCOMPARE(value("K14").toDouble(), 1000.0);
    }
}

void TestWorkbook::formats()
{
    PeriodExport::Input in;
    in.period = period(entries().mid(0, 3));
    in.openSums = true;
    const QString path = m_dir.filePath(QStringLiteral("formats.xlsx"));
    QCOMPARE(PeriodExport::write(PeriodExport::Workbook, path, in).error, QString());
    const QJsonObject cells = WorkbookDump::read(path).value(QStringLiteral("cells")).toObject();
    const auto cell = [&](const char *name) { return cells.value(QLatin1String(name)).toObject(); };
    const QString format40 = QStringLiteral("#,##0.00_);[Red](#,##0.00)"); // built-in 40
    // Borders are compared as whole arrays of four with null for no line, so a line too many fails
    // just like a missing one.
    const QJsonArray none{QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()};
    const QJsonArray thinAll{"thin", "thin", "thin", "thin"};
    const QJsonArray thinLeft{"thin", QJsonValue(), QJsonValue(), QJsonValue()};
    const QJsonArray thinSides{"thin", "thin", QJsonValue(), QJsonValue()};

    // The cell name is a plain C string because QVERIFY2 takes it as its message. A false amount
    // demands that the cell does not have the amount format, so text cells are tested too.
    struct Expect { const char *cell; QString font; double size; bool bold; QJsonArray borders; bool amount; };
    const QList<Expect> expected = {
        {"B3", "Arial", 11, true, none, false},        // title
        {"C5", "Arial", 11, true, thinAll, false},     // head
        {"D6", "Arial", 11, false, thinLeft, false},   // text
        {"J6", "Calibri", 11, false, thinSides, true}, // amount: the book's default font
        {"I10", "Arial", 11, false, thinLeft, false},  // "Saldo mit Steuern:"
        {"J10", "Calibri", 11, false, thinSides, true},
        {"J11", "Arial", 11, true, none, false},       // "Saldo ohne Steuern:" in the title format
        {"K11", "Arial", 11, true, thinSides, true},
        {"I13", "Arial", 9, false, thinLeft, false},
        {"J13", "Arial", 9, false, thinSides, true},
        {"J14", "Arial", 9, true, thinLeft, false},
        {"K14", "Arial", 9, true, thinSides, true},
    };
    for (const Expect &e : expected) {
        const QJsonObject c = cell(e.cell);
        // An absent cell turns into an empty object; this names it before its attributes are
        // compared.
        QVERIFY2(!c.isEmpty(), e.cell);
        QCOMPARE(c.value(QStringLiteral("font")).toString(), e.font);
        QCOMPARE(c.value(QStringLiteral("size")).toDouble(), e.size);
        QCOMPARE(c.value(QStringLiteral("bold")).toBool(), e.bold);
        QCOMPARE(c.value(QStringLiteral("borders")).toArray(), e.borders);
        QCOMPARE(c.value(QStringLiteral("format")).toString() == format40, e.amount);
    }
    QCOMPARE(cell("C5").value(QStringLiteral("fill")).toString(), QStringLiteral("FFC0C0C0"));
    QCOMPARE(cell("C5").value(QStringLiteral("align")).toString(), QStringLiteral("center"));
    // isNull() is false for a missing key, so D6 has to exist and list its fill explicitly as
    // null.
    QVERIFY(cell("D6").value(QStringLiteral("fill")).isNull());
}

void TestWorkbook::sheetNames_data()
{
    // The rows pin the order of rules a name goes through: each of the seven forbidden characters
    // becomes an underscore, the length is cut to 31, apostrophes at the ends are dropped, and a
    // name with nothing left becomes "Abrechnung".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slash") << "2015/16" << "2015_16";
    QTest::newRow("all forbidden") << "a[b]c:d*e?f/g\\h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("40 characters") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    QTest::newRow("apostrophes") << "'x'" << "x";
    QTest::newRow("empty") << "" << "Abrechnung";
    QTest::newRow("only apostrophes") << "''" << "Abrechnung";
}

void TestWorkbook::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(WorkbookWriter::sanitizedSheetName(name), expected);
    // The rows share one file name, so each write after the first also has to replace an existing
    // workbook.
    const QString path = m_dir.filePath(QStringLiteral("names.xlsx"));
    QCOMPARE(WorkbookWriter(name, QStringLiteral("Jahr"), entries(), false).write(path), QString());
    QCOMPARE(WorkbookDump::read(path).value(QStringLiteral("sheets")).toArray(), QJsonArray{expected});
}

void TestWorkbook::longText()
{
    // 40000 characters are more than the 32767 that Excel allows in a cell. The writer must
    // shorten the text and still succeed, not return an error.
    Entry e{berlin(2015, 3, 5), 2, QString(40000, QLatin1Char('t')), {}, {}, {}, {}, {}, false, 0,
            0, 1, 1};
    const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
    QCOMPARE(WorkbookWriter(QStringLiteral("A"), QStringLiteral("A"), {makeItem(e)}, false).write(path),
             QString());
    const QJsonObject cells = WorkbookDump::read(path).value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("D6")).toObject().value(QStringLiteral("value")).toString().size(),
             WorkbookWriter::maxCellText);
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
