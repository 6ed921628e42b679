#include "export/periodexport.h"
#include "export/xmlexport.h"
#include "exportfixture.h"
#include "journal/yearexport.h"
#include "journal/yearfiles.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventoryledger.h"
#include "model/allowance.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "package/packagefiles.h"
#include "platform/encodings.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ExportFixture;

// Every CSV-like file the program writes, fed the titles a spreadsheet would run as formulas and
// titles with umlauts and typographic marks: a "'" exactly where due, every character the file's
// encoding holds kept, the amounts and dates the writers make themselves untouched. The XML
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
    QTemporaryDir m_dir;
};

namespace {

enum Writer {
    PeriodCsv, PeriodCsvMac, YearCsv, YearCsvMac, PackageYearCsv, PackageIndex, Datev, CashBook,
    Assets, Inventory, WriterCount
};

const char *const writerNames[WriterCount] = {
    "period CSV", "period CSV Mac", "year CSV", "year CSV Mac", "package Jahresbericht.csv",
    "package Belege.csv", "DATEV", "cash book", "assets", "inventory"};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString decoded(const QByteArray &bytes, Encodings::Encoding encoding)
{
    return Encodings::decode(bytes, encoding).value_or(QStringLiteral("<undecodable>"));
}

ItemPtr entryTitled(const QString &title)
{
    return makeItem({berlin(2015, 3, 5), 1, title, QStringLiteral("=A1"), QStringLiteral("+N"),
                     QStringLiteral("-Gruppe"), QStringLiteral("4930"), QStringLiteral("@Konto"),
                     true, 1, 19, -11.9f, -10.0f});
}

YearPtr yearOf(const ItemPtr &item)
{
    YearPtr year = ExportFixture::year(QStringLiteral("2015"));
    year->setThelists(makeList<Thelist>({period({item})}));
    return year;
}

struct Written
{
    QString text;      // the file as read back in its encoding
    QString titleField; // the title as its field stands in the file, quotes included
};

// The first line's fields split at ";" (the test's texts hold none).
QStringList firstLineFields(const QString &text)
{
    return text.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(';'));
}

} // namespace

void TestCsvSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCsvSafety::titles_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field"); // the title field as the file holds it

    // Windows-1252 holds the dash and the German quotes; Mac OS Roman too; ISO Latin-1 (DATEV)
    // only the umlauts. The arrow is in none: its ASCII reduction (none) gives "?".
    const QString typographic = QStringLiteral("Gebühr – „Prüfung“ →");
    const QString kept = QStringLiteral("Gebühr – „Prüfung“ ?");
    for (int writer = 0; writer < WriterCount; ++writer) {
        const bool quoted = writer >= Datev;
        const auto field = [quoted](const QString &text) {
            return quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
        };
        const auto row = [&](const char *name, const QString &title, const QString &expected) {
            QTest::addRow("%s: %s", writerNames[writer], name) << writer << title << field(expected);
        };
        // DATEV writes a tab as a blank, as every control character.
        const QString tab = writer == Datev ? QStringLiteral("' x") : QStringLiteral("'\tx");
        row("=1+1", QStringLiteral("=1+1"), QStringLiteral("'=1+1"));
        row("+x", QStringLiteral("+x"), QStringLiteral("'+x"));
        row("-x", QStringLiteral("-x"), QStringLiteral("'-x"));
        row("@x", QStringLiteral("@x"), QStringLiteral("'@x"));
        row("tab", QStringLiteral("\tx"), tab);
        row("Gebühr", QStringLiteral("Gebühr"), QStringLiteral("Gebühr"));
        row("formula inside", QStringLiteral("a=1+1"), QStringLiteral("a=1+1"));
        switch (writer) {
        case Datev:
            row("typographic", typographic, QStringLiteral("Gebühr ? ?Prüfung? ?"));
            break;
        case CashBook: case Assets: case Inventory: // UTF-8
            row("typographic", typographic, typographic);
            break;
        default:
            row("typographic", typographic, kept);
            break;
        }
    }
}

void TestCsvSafety::titles()
{
    QFETCH(int, writer);
    QFETCH(QString, title);
    QFETCH(QString, field);
    const ItemPtr item = entryTitled(title);
    static int run = 0;
    const QDir folder(m_dir.filePath(QStringLiteral("run%1").arg(++run)));
    QVERIFY(QDir().mkpath(folder.path()));
    const QLocale german(QLocale::German, QLocale::Germany);

    PeriodExport::Input period;
    period.year = year(QStringLiteral("2015"));
    period.period = ExportFixture::period({item});
    period.arranged = {item};
    period.datev.consultantNumber = QStringLiteral("1001");
    period.datev.clientNumber = QStringLiteral("20");
    period.now = berlin(2015, 4, 1);
    period.locale = german;
    YearFiles::Input yearInput;
    yearInput.yearLabel = QStringLiteral("2015");
    yearInput.periods = {period.period};
    yearInput.locale = german;

    QString text;
    QStringList fields;
    int titleIndex = 2;
    switch (Writer(writer)) {
    case PeriodCsv:
    case PeriodCsvMac: {
        const QString path = folder.filePath(QStringLiteral("Abrechnung.csv"));
        QCOMPARE(PeriodExport::write(writer == PeriodCsv ? 2 : 9, path, period).error, QString());
        text = decoded(readAll(path), Encodings::Encoding::Windows1252);
        break;
    }
    case YearCsv:
    case YearCsvMac: {
        const QString path = folder.filePath(QStringLiteral("Jahr.csv"));
        QCOMPARE(YearFiles::write(writer == YearCsv ? YearExport::csvKind : YearExport::csvMacKind,
                                  path, yearInput)
                     .error,
                 QString());
        text = decoded(readAll(path), Encodings::Encoding::Windows1252);
        break;
    }
    case PackageYearCsv:
        QCOMPARE(PackageFiles::writeYearCsv(folder.path(), *yearOf(item), german).error, QString());
        text = decoded(readAll(folder.filePath(QStringLiteral("Jahresbericht.csv"))),
                       Encodings::Encoding::MacRoman);
        break;
    case PackageIndex: {
        PackageFiles::AttachmentPlan plan;
        plan.entries = {item};
        plan.entryNames = {QStringLiteral("=Beleg.pdf")};
        const QString path = folder.filePath(QStringLiteral("Belege.csv"));
        QCOMPARE(PackageFiles::writeMacRoman(path, PackageFiles::indexLines(plan, german)).error,
                 QString());
        text = decoded(readAll(path), Encodings::Encoding::MacRoman);
        titleIndex = 3;
        fields = firstLineFields(text);
        QCOMPARE(fields.value(5), QStringLiteral("'=Beleg.pdf"));
        QCOMPARE(fields.value(2), QStringLiteral("'+N"));
        break;
    }
    case Datev: {
        const QString path = folder.filePath(QStringLiteral("Abrechnung.csv"));
        QCOMPARE(PeriodExport::write(99, path, period).error, QString());
        text = decoded(readAll(folder.filePath(QStringLiteral("EXTF_Abrechnung.csv"))),
                       Encodings::Encoding::Latin1)
                   .section(QStringLiteral("\r\n"), 2);
        titleIndex = 13;
        break;
    }
    case CashBook: {
        auto entry = std::make_shared<CashBookItem>();
        entry->setValue(CashBookItemKey::vorfall, Value::text(title));
        entry->setValue(CashBookItemKey::beleg, Value::text(QStringLiteral("=A1")));
        entry->setValue(CashBookItemKey::sumAusgabe, Value::fromFloat(11.9f));
        text = CashBookLedger::csvText({entry});
        titleIndex = 3;
        QVERIFY2(text.startsWith(QStringLiteral("\"1\";")) || text.startsWith(QStringLiteral("\"")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\"'=A1\";")));
        break;
    }
    case Assets: {
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::titel, Value::text(title));
        asset->setValue(AllowanceKey::comment, Value::text(QStringLiteral("-Kommentar")));
        text = AllowanceLedger::csvText({asset});
        titleIndex = 1;
        QVERIFY(text.contains(QStringLiteral("\"'-Kommentar\";")));
        break;
    }
    case Inventory: {
        auto thing = std::make_shared<InventoryItem>();
        thing->setValue(InventoryItemKey::title, Value::text(title));
        thing->setValue(InventoryItemKey::category, Value::text(QStringLiteral("@Kat")));
        text = InventoryLedger::csvText({thing});
        titleIndex = 1;
        QVERIFY(text.contains(QStringLiteral("\"'@Kat\";")));
        break;
    }
    case WriterCount:
        QFAIL("no writer");
    }
    fields = firstLineFields(text);
    QVERIFY2(fields.size() > titleIndex, qPrintable(text));
    QCOMPARE(fields.at(titleIndex), field);
    // The other text fields of the entry are guarded too; amounts and dates never.
    if (writer <= PeriodCsvMac || writer == YearCsv || writer == YearCsvMac
        || writer == PackageYearCsv) {
        QCOMPARE(fields.at(1), QStringLiteral("'=A1"));
        QCOMPARE(fields.at(3), QStringLiteral("'+N"));
        QCOMPARE(fields.at(4), QStringLiteral("'-Gruppe"));
        QCOMPARE(fields.at(6), QStringLiteral("'@Konto"));
        QVERIFY2(fields.at(8).startsWith(QLatin1Char('-')), qPrintable(fields.at(8)));
        QCOMPARE(fields.at(0), QStringLiteral("05.03.15"));
    }
    if (writer == Datev) {
        QCOMPARE(fields.at(0), QStringLiteral("11,90"));
        QCOMPARE(fields.at(10), QStringLiteral("\"=A1\"")); // Belegfeld 1 is no text a sheet shows
    }
}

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
    QVERIFY(!bytes.contains("]]>"));
    QXmlStreamReader xml(bytes);
    QString read;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("col2"))
            read = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(read, title);
}

QTEST_GUILESS_MAIN(TestCsvSafety)
#include "tst_csvsafety.moc"
