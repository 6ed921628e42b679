/*
 * Checks the year exports at two levels: the line makers for CSV, XML and DATEV are called
 * directly and compared by order and content, and YearFiles::write is run into temporary
 * directories to see which file appears, what it holds and what the outcome reports. Most tests
 * start from twoPeriods() and replace its periods where they need another order of entries. CSV,
 * XML and the workbook go period by period, while DATEV sorts the entries of the whole year
 * together.
 */
#include "journal/yearfiles.h"
#include "journaltesthelpers.h"
#include "export/workbookdump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

namespace {

// Period A (5 and 1 March, the first unpaid "Miete"), period B (2 February), stored A, B.
YearFiles::Input twoPeriods()
{
    YearFiles::Input in;
    in.yearLabel = QStringLiteral("2015");
    in.periods = {period(QStringLiteral("A"), {entry("Fünfter", day(2015, 3, 5), 10),
                                               unpaid(entry("Miete", day(2015, 3, 1), -500, 0, 1, "4210"))}),
                  period(QStringLiteral("B"), {entry("Zweiter", day(2015, 2, 2), 20)})};
    in.title = QStringLiteral("2015");
    in.datev.consultantNumber = QStringLiteral("1001");
    in.datev.clientNumber = QStringLiteral("2002");
    // A fixed time and locale keep the output independent of the machine and the day of the run.
    in.now = QDateTime(QDate(2016, 1, 10), QTime(8, 0));
    in.locale = QLocale(QLocale::German, QLocale::Germany);
    return in;
}

// Collects one column, counted from zero, of the lines that stand for an entry; header lines have
// no item and are skipped. The split knows nothing of quoting, so a title used with it must not
// contain the separator.
QStringList titlesOfLines(const ExportLines &lines, int field, QChar separator = QLatin1Char(';'))
{
    QStringList titles;
    for (const ExportLine &line : lines) {
        if (line.item)
            titles << line.text.section(separator, field, field).remove(QLatin1Char('"'));
    }
    return titles;
}

} // namespace

class TestYearFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvAndXmlPeriodByPeriod();
    void datevAcrossTheYear();
    void undatedFirstAndEqualDatesAsStored_data();
    void undatedFirstAndEqualDatesAsStored();
    void datevEmptyYear();
    void workbook();
    void writesBesideTheChosenFile();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void stoppedWriteLeavesTheFile_data();
    void stoppedWriteLeavesTheFile();

private:
    // Shared by workbook() and writesBesideTheChosenFile(); the latter expects that no 2015.csv
    // lies here yet. The tests of failed and stopped writes make a directory of their own for each
    // row.
    QTemporaryDir m_dir;
};

// Entries are sorted by date inside their period, but the periods keep their stored order: the
// March entries of A come before the February entry of B.
void TestYearFiles::csvAndXmlPeriodByPeriod()
{
    const YearFiles::Input in = twoPeriods();
    for (bool mac : {false, true}) {
        const ExportLines csv = YearFiles::csvLines(in, mac);
        // The plain "Miete" also shows that CSV leaves out the mark for open items, which DATEV
        // and the workbook put before the title.
        QCOMPARE(titlesOfLines(csv, 2), QStringList({"Miete", "Fünfter", "Zweiter"}));
        QVERIFY(csv.first().text.startsWith(QStringLiteral("01.03.15;")));
        QVERIFY(csv.first().text.endsWith(QStringLiteral("\r\n")));
    }
    const QString xml = ExportText::joined(YearFiles::xmlLines(in));
    QVERIFY(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));
    QVERIFY(!xml.contains(QStringLiteral("Offener Posten")));
    const qsizetype miete = xml.indexOf(QStringLiteral("<col2>Miete</col2>"));
    const qsizetype fifth = xml.indexOf(QStringLiteral("<col2>Fünfter</col2>"));
    const qsizetype second = xml.indexOf(QStringLiteral("<col2>Zweiter</col2>"));
    // indexOf gives -1 for a text not found. The chain starts above zero and rises, so it fails if
    // one of the three is absent.
    QVERIFY(miete > 0 && miete < fifth && fifth < second);
    QCOMPARE(xml.count(QStringLiteral("<col0>")), 3);
    // The numbers run on across periods: 3 stands between "Fünfter", the last entry of A, and
    // "Zweiter", the first of B. Numbering that restarted in B would give it 1.
    QVERIFY(xml.indexOf(QStringLiteral("<col0>1</col0>")) < miete);
    QVERIFY(xml.indexOf(QStringLiteral("<col0>3</col0>")) < second);
    QVERIFY(xml.indexOf(QStringLiteral("<col0>3</col0>")) > fifth);
    // Entries stay as they were: only the texts leave the mark out.
    QVERIFY(in.periods.first()->items()->at(1)->boolValue(ItemKey::unpaidBool));
}

// The stored order of the periods plays no part here. The entries come out as 3, 4, 10 and 20
// January and 3 February, although the 10th belongs to the February period and that period is
// stored first.
void TestYearFiles::datevAcrossTheYear()
{
    YearFiles::Input in = twoPeriods();
    // January stored after February, one January entry in the February period.
    in.periods = {period("Februar", {entry("zehnter", day(2015, 1, 10), 1), entry("Feb", day(2015, 2, 3), 2)}),
                  period("Januar", {entry("zwanzigster", day(2015, 1, 20), 3), entry("dritter", day(2015, 1, 3), 4),
                                    unpaid(entry("Miete", day(2015, 1, 4), -5))})};
    const ExportLines lines = YearFiles::datevLines(in);
    QCOMPARE(titlesOfLines(lines, 13),
             QStringList({"dritter", "(Offener Posten) Miete", "zehnter", "zwanzigster", "Feb"}));
    // Field 12 holds the first day of the year, whatever the entries are. Fields 14 and 15 span
    // the dates that occur, here 3 January to 3 February.
    const QStringList header = lines.first().text.split(QLatin1Char(';'));
    QCOMPARE(header.at(10), QStringLiteral("1001"));
    QCOMPARE(header.at(12), QStringLiteral("20150101"));
    QCOMPARE(header.at(14), QStringLiteral("20150103"));
    QCOMPARE(header.at(15), QStringLiteral("20150203"));
}

void TestYearFiles::undatedFirstAndEqualDatesAsStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("csv mac") << "csvmac";
    QTest::newRow("xml") << "xml";
    QTest::newRow("datev") << "datev";
}

// All four formats must agree on the order inside a period: an entry without a date first, then by
// date, and equal dates as they were stored. That last rule needs a stable sort.
void TestYearFiles::undatedFirstAndEqualDatesAsStored()
{
    QFETCH(QString, format);
    YearFiles::Input in = twoPeriods();
    // The fixture gives every entry a date, so it is taken away again afterwards.
    ItemPtr undated = entry("ohne", day(2015, 3, 9), 1);
    undated->properties().remove(ItemKey::date);
    // A date set again stands behind every other key of the entry.
    ItemPtr late = entry("spät", day(2015, 3, 3), 2);
    late->properties().remove(ItemKey::date);
    late->setValue(ItemKey::date, Value::date(day(2015, 3, 3)));
    in.periods = {period("März", {entry("b", day(2015, 3, 2), 3), late, undated,
                                  entry("a", day(2015, 3, 2), 4), entry("c", day(2015, 3, 1), 5)})};
    QStringList titles;
    if (format == QLatin1String("xml")) {
        for (const ExportLine &line : YearFiles::xmlLines(in)) {
            if (line.item)
                titles << line.text.section(QStringLiteral("<col2>"), 1).section(QStringLiteral("</col2>"), 0, 0);
        }
    } else if (format == QLatin1String("datev")) {
        titles = titlesOfLines(YearFiles::datevLines(in), 13);
    } else {
        titles = titlesOfLines(YearFiles::csvLines(in, format == QLatin1String("csvmac")), 2);
        // A CSV title may arrive with the umlaut flattened. It is put back, since this test is
        // about the order and not the spelling.
        titles.replaceInStrings(QStringLiteral("spat"), QStringLiteral("spät"));
    }
    // "b" and "a" share 2 March and stay in stored order, which a sort by title would turn round.
    // "spät" from 3 March is stored second and has to move to the end.
    QCOMPARE(titles, QStringList({"ohne", "c", "b", "a", "spät"}));
}

// Without entries there is no first or last date, so the header falls back to the whole year, 1
// January to 31 December. DATEV still writes its two head lines, while CSV has none and comes out
// as an empty text.
void TestYearFiles::datevEmptyYear()
{
    YearFiles::Input in = twoPeriods();
    in.periods = {period("leer", {})};
    const ExportLines lines = YearFiles::datevLines(in);
    QCOMPARE(lines.size(), 2); // header and titles
    const QStringList header = lines.first().text.split(QLatin1Char(';'));
    QCOMPARE(header.size(), 26);
    QCOMPARE(header.at(14), QStringLiteral("20150101"));
    QCOMPARE(header.at(15), QStringLiteral("20151231"));
    QVERIFY(lines.first().text.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(ExportText::joined(YearFiles::csvLines(in, false)), QString());
}

void TestYearFiles::workbook()
{
    YearFiles::Input in = twoPeriods();
    // Both periods are stored out of date order, and B lies before A in time, so the rows below
    // show sorting inside a period and stored order between periods.
    in.periods = {period("A", {entry("a3", day(2015, 3, 3), 3), unpaid(entry("Miete", day(2015, 3, 1), -1)),
                               entry("a2", day(2015, 3, 2), 2)}),
                  period("B", {entry("b2", day(2015, 2, 2), 5), entry("b1", day(2015, 2, 1), 4)})};
    in.title = QStringLiteral("2015/16");
    const QString path = m_dir.filePath(QStringLiteral("year.xlsx"));
    const YearFiles::Outcome outcome = YearFiles::write(5, path, in);
    QCOMPARE(outcome.error, QString());
    const QJsonObject dump = WorkbookDump::read(path);
    QVERIFY(!dump.isEmpty());
    const QJsonObject cells = dump.value(QStringLiteral("cells")).toObject();
    // Gives the value of a cell as text, numbers and formulas alike; a cell that is not in the
    // dump gives an empty string.
    const auto cell = [&cells](const char *name) {
        return cells.value(QString::fromLatin1(name)).toObject().value(QStringLiteral("value")).toVariant().toString();
    };
    // The sheet name could not hold "/"; the title cell keeps the label.
    QCOMPARE(dump.value(QStringLiteral("sheets")).toVariant().toStringList(), QStringList{"2015_16"});
    QCOMPARE(cell("B3"), QStringLiteral("2015/16"));
    // Rows 6 to 10 hold the five entries, and the workbook keeps the mark of the open item.
    QCOMPARE(cell("D6"), QStringLiteral("(Offener Posten) Miete"));
    QCOMPARE(cell("D7"), QStringLiteral("a2"));
    QCOMPARE(cell("D8"), QStringLiteral("a3"));
    QCOMPARE(cell("D9"), QStringLiteral("b1"));
    QCOMPARE(cell("D10"), QStringLiteral("b2"));
    // The range has to reach the last entry row: five entries from row 6 on end at row 10. With
    // another number of entries both the range and the rows of the sums would move.
    QCOMPARE(cell("J12"), QStringLiteral("=SUM(J5:J10)"));
    QCOMPARE(cell("K13"), QStringLiteral("=SUM(K5:K10)"));
}

void TestYearFiles::writesBesideTheChosenFile()
{
    const YearFiles::Input in = twoPeriods();
    const QString chosen = m_dir.filePath(QStringLiteral("2015.csv"));
    const YearFiles::Outcome datev = YearFiles::write(99, chosen, in);
    QCOMPARE(datev.error, QString());
    // DATEV puts its prefix before the chosen name and stays in the same folder, so callers have
    // to take the path from writtenPath. The chosen name itself must not appear on disk.
    QCOMPARE(datev.writtenPath, m_dir.filePath(QStringLiteral("EXTF_2015.csv")));
    QVERIFY(!QFile::exists(chosen));
    // CSV in Windows-1252; a title it cannot hold is named in a notice, not lost silently.
    YearFiles::Input other = in;
    // Windows-1252 has no "Ō". The write still succeeds, with an empty error and a notice beside
    // it.
    other.periods.first()->items()->at(0)->setValue(ItemKey::group, Value::text(QStringLiteral("Ōsaka")));
    const YearFiles::Outcome csv = YearFiles::write(2, chosen, other);
    QCOMPARE(csv.error, QString());
    QVERIFY(!csv.notice.isEmpty());
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In Windows-1252 "ü" is the single byte FC; UTF-8 would give the two bytes C3 BC. The escape
    // ends before the "n", which is not a hex digit.
    QVERIFY(file.readAll().contains("F\xfcnfter"));
}

void TestYearFiles::failedWriteIsReported_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("written"); // the file the kind writes for the chosen "2015.csv"
    QTest::newRow("csv") << qint64(2) << "2015.csv";
    QTest::newRow("csv mac") << qint64(9) << "2015.csv";
    QTest::newRow("xml") << qint64(3) << "2015.csv";
    QTest::newRow("datev") << qint64(99) << "EXTF_2015.csv";
}

// A failed write must leave writtenPath and notice empty, so that a caller cannot take it for a
// success, and the folder in its way must still be there.
void TestYearFiles::failedWriteIsReported()
{
    QFETCH(qint64, kind);
    QFETCH(QString, written);
    // A folder where the file belongs: the write fails and says so, naming the file.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(written));
    const YearFiles::Outcome outcome =
        YearFiles::write(kind, dir.filePath(QStringLiteral("2015.csv")), twoPeriods());
    QVERIFY(outcome.error.contains(written));
    QCOMPARE(outcome.writtenPath, QString());
    QCOMPARE(outcome.notice, QString());
    QVERIFY(QFileInfo(dir.filePath(written)).isDir());
}

void TestYearFiles::stoppedWriteLeavesTheFile_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("written"); // the file the kind writes for the chosen "2015.csv"
    QTest::newRow("csv") << qint64(2) << "2015.csv";
    QTest::newRow("csv mac") << qint64(9) << "2015.csv";
    QTest::newRow("xml") << qint64(3) << "2015.csv";
    QTest::newRow("xlsx") << qint64(5) << "2015.csv";
    QTest::newRow("datev") << qint64(99) << "EXTF_2015.csv";
}

// Stopped at its first or its last question, a write leaves yesterday's file as it was and
// reports nothing; never stopped, it replaces it.
void TestYearFiles::stoppedWriteLeavesTheFile()
{
    QFETCH(qint64, kind);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("2015.csv"));
    const QString target = dir.filePath(written);
    const QByteArray yesterday("die Datei von gestern");
    // Puts the old contents in place before each run, as a completed write would otherwise leave
    // its own output behind for the next comparison.
    const auto putBack = [&] {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(yesterday);
    };
    // A file that cannot be opened reads as empty, so a stopped write that removed the target
    // fails the last comparison too.
    const auto contents = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    YearFiles::Input in = twoPeriods();
    int asks = 0;
    int stopAt = 0;
    bool stopped = false;
    // Returning false asks the write to stop. The counter is raised before it is compared, so
    // stopAt 0 matches no question and the first write runs through. Once stopped, the answer
    // stays false and the counting ends.
    in.progress = [&](double) {
        stopped = stopped || ++asks == stopAt;
        return !stopped;
    };
    putBack();
    const YearFiles::Outcome whole = YearFiles::write(kind, chosen, in);
    QCOMPARE(whole.error, QString());
    QVERIFY(contents() != yesterday);
    // The uninterrupted run tells how many questions this kind asks. With at least two, the first
    // and the last are different moments: for five questions the loop stops at 1 and at 5.
    const int questions = asks;
    QVERIFY(questions >= 2);
    for (const int at : {1, questions}) {
        putBack();
        // The callback holds these variables by reference, so resetting them here is enough to use
        // the same input again.
        asks = 0;
        stopped = false;
        stopAt = at;
        const YearFiles::Outcome outcome = YearFiles::write(kind, chosen, in);
        // Makes sure that the callback really refused; otherwise the checks below would be judging
        // a write that nobody stopped.
        QVERIFY(stopped);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.notice, QString());
        QCOMPARE(outcome.writtenPath, QString());
        QCOMPARE(contents(), yesterday);
    }
}

QTEST_MAIN(TestYearFiles)
#include "tst_yearfiles.moc"
