#include "app/exchangearchives.h"
#include "app/processend.h"
#include "export/csvexport.h"
#include "export/datevbatch.h"
#include "export/periodexport.h"
#include "export/xmlexport.h"
#include "exportfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <unistd.h>

using namespace ExportFixture;

class TestExportFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void golden_data();
    void golden();
    void bytes();
    void lossyNotice();
    void csvFields_data();
    void csvFields();
    void xmlWithoutEntries();
    void xmlRowNumberedLater_data();
    void xmlRowNumberedLater();
    void datevChecker();
    void datevHeaderSettings_data();
    void datevHeaderSettings();
    void failures_data();
    void failures();
    void missingSources();

private:
    PeriodExport::Input input() const;
    QTemporaryDir m_dir;
};

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString dataFile(const QString &name)
{
    return QStringLiteral(KOLVAR_TEST_DATA "/export/") + name;
}

bool runChecker(const QStringList &files, QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(KOLVAR_TEST_DATA "/../export/check_datev.py")} + files);
    const ProcessEnd end = waitForEnd(process, 120000);
    output = QString::fromUtf8(process.readAll());
    if (!end.succeeded())
        output += end.describe();
    return end.succeeded();
}

} // namespace

void TestExportFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

PeriodExport::Input TestExportFiles::input() const
{
    PeriodExport::Input in;
    const QList<ItemPtr> items = entries();
    in.year = year(QStringLiteral("2015"));
    in.period = period(items);
    in.arranged = items;
    in.datev.consultantNumber = QStringLiteral("1001");
    in.datev.clientNumber = QStringLiteral("20");
    in.datev.defaultAccount = QStringLiteral("1000");
    in.datev.accountLength = QStringLiteral("4");
    in.now = berlin(2015, 4, 1, 12, 0);
    in.locale = QLocale(QLocale::German, QLocale::Germany);
    return in;
}

void TestExportFiles::golden_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("golden");
    QTest::newRow("DATEV") << 99 << "EXTF_Abrechnung.csv" << "EXTF_Abrechnung.csv";
    QTest::newRow("CSV") << 2 << "Abrechnung.csv" << "Abrechnung.csv";
    QTest::newRow("CSV Mac") << 9 << "Abrechnung.csv" << "Abrechnung_Mac.csv";
    QTest::newRow("XML") << 3 << "Abrechnung.xml" << "Abrechnung.xml";
}

void TestExportFiles::golden()
{
    QFETCH(int, kind);
    QFETCH(QString, written);
    QFETCH(QString, golden);
    const QString folder = m_dir.filePath(QString::number(kind));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = QDir(folder).filePath(
        QStringLiteral("Abrechnung.") + PeriodExport::kindInfo(kind).extension);
    const PeriodExport::Outcome outcome = PeriodExport::write(kind, chosen, input());
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.writtenPath, QDir(folder).filePath(written));
    const QByteArray data = readAll(outcome.writtenPath);
    if (qEnvironmentVariableIsSet("KOLVAR_UPDATE_GOLDEN")) {
        QFile file(dataFile(golden));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QCOMPARE(data, readAll(dataFile(golden)));
    // The DATEV batch leaves the chosen file alone.
    if (kind == 99)
        QVERIFY(!QFile::exists(chosen));
}

void TestExportFiles::bytes()
{
    const QByteArray csv = readAll(dataFile(QStringLiteral("Abrechnung.csv")));
    QVERIFY(csv.contains("Erl\xf6se 19 %"));        // ö in Windows-1252
    QVERIFY(csv.contains("999,99\xa0\x80"));        // € in Windows-1252
    // The title keeps what Windows-1252 holds: ü, „ “ and €.
    QVERIFY(csv.contains("Beratung M\xfcller |  \x84Sonder\x93 5 \x80"));
    QCOMPARE(csv.count("\r\n"), 6);
    const QByteArray datev = readAll(dataFile(QStringLiteral("EXTF_Abrechnung.csv")));
    QVERIFY(datev.contains("Beratung M\xfcller, ?Sonder? 5 ? \"\"Q\"\"")); // ü 0xFC, € "?"
    QVERIFY(!datev.contains('\x80'));
    QCOMPARE(datev.count("\r\n"), 8);
    QCOMPARE(datev.count('\n'), 8);
    const QByteArray xml = readAll(dataFile(QStringLiteral("Abrechnung.xml")));
    QVERIFY(xml.contains(QStringLiteral("<col6>Miete → Lager</col6>").toUtf8()));
    QVERIFY(!xml.endsWith('\n'));
}

void TestExportFiles::lossyNotice()
{
    for (int kind : {2, 9, 99}) {
        const PeriodExport::Outcome outcome =
            PeriodExport::write(kind, m_dir.filePath(QStringLiteral("notice.csv")), input());
        QCOMPARE(outcome.error, QString());
        // CSV: only the "→" entry has a character Windows-1252 lacks. DATEV: "€" and „“ of the
        // first entry, and "→" does not reach the batch.
        const QString expected = kind == 99
            ? QStringLiteral("Einige Zeichen gibt es in ISO Latin-1 nicht; sie stehen in der Datei "
                             "als „?“. Betroffen ist der Posten „Beratung Müller, „Sonder“ 5 € "
                             "\"Q\"“ vom 05.03.15 (insgesamt 1 Posten).")
            : QStringLiteral("Einige Zeichen gibt es in Windows-1252 nicht; sie stehen in der Datei "
                             "als „?“. Betroffen ist der Posten „Miete; Lager\nHalle 2“ vom "
                             "01.03.15 (insgesamt 1 Posten).");
        QCOMPARE(outcome.notice, expected);
    }
    QCOMPARE(PeriodExport::write(3, m_dir.filePath(QStringLiteral("n.xml")), input()).notice,
             QString());
}

void TestExportFiles::csvFields_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << "Miete, Lager" << false << "Miete |  Lager";
    QTest::newRow("quotes") << "A \"B\"" << false << "A  B ";
    QTest::newRow("two lines") << "A\r\nB" << false << "A  B";
    QTest::newRow("form feed and paragraph") << QString::fromUtf8("A\fB\u2029C") << false << "A B C";
    QTest::newRow("unpaid") << "Miete" << true << "(Offener Posten) Miete";
    QTest::newRow("unpaid empty") << "" << true << "(Offener Posten) ";
    QTest::newRow("empty") << "" << false << "";
    // Windows-1252 holds these: kept. What it lacks is reduced to ASCII.
    QTest::newRow("windows-1252 kept") << QString::fromUtf8("Müller € Straße – „A“") << false
                                       << QString::fromUtf8("Müller € Straße – „A“");
    QTest::newRow("beyond windows-1252 reduced")
        << QString::fromUtf8("Łódź → ő") << false << QString::fromUtf8("?ódz ? o");
    QTest::newRow("semicolon") << "a;b" << false << "a | b";
}

void TestExportFiles::csvFields()
{
    QFETCH(QString, title);
    QFETCH(bool, unpaid);
    QFETCH(QString, expected);
    QCOMPARE(CsvExport::cleanedTitle(title, unpaid), expected);
    // Whatever the texts, a line keeps nine fields.
    Entry e{berlin(2015, 3, 5), 2, title, QStringLiteral("R;1"), QStringLiteral("N\n2"),
            QStringLiteral("a;b,c"), QStringLiteral("84;00"), QStringLiteral("K\u201a\"x\""),
            false, 0, 0, 1, 1, unpaid};
    const QString line = CsvExport::line(*makeItem(e), CsvExport::Variant::Csv, QLocale());
    QCOMPARE(line.count(QLatin1Char(';')), 8);
    QCOMPARE(line.count(QLatin1Char('\n')), 1);
    QVERIFY(line.endsWith(QString::fromUtf8(";;1,00\u00a0€\r\n")));
}

void TestExportFiles::xmlWithoutEntries()
{
    PeriodExport::Input in = input();
    in.arranged.clear();
    const QString path = m_dir.filePath(QStringLiteral("empty.xml"));
    QCOMPARE(PeriodExport::write(3, path, in).error, QString());
    QCOMPARE(readAll(path),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n</document>"));
    in.arranged = {makeItem({berlin(2015, 3, 5), 2, QString::fromUtf8("A\x01<B>&\uffffC"), {},
                             {}, {}, {}, {}, false, 0, 0, 0, 0})};
    QCOMPARE(PeriodExport::write(3, path, in).error, QString());
    QVERIFY(readAll(path).contains("<col2>A&lt;B&gt;&amp;C</col2>"));
    QVERIFY(readAll(path).contains("<col7></col7>\n\t\t<col8></col8>\n\t\t<col9>0,00</col9>"));
}

// A row made before its number is known, numbered afterwards, reads as the row made with it.
void TestExportFiles::xmlRowNumberedLater_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("one digit") << 1;
    QTest::newRow("two digits") << 10;
    QTest::newRow("six digits") << 123456;
    QTest::newRow("largest") << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << std::numeric_limits<int>::min();
}

void TestExportFiles::xmlRowNumberedLater()
{
    QFETCH(int, number);
    const ItemPtr item = entries().first();
    QString expected = XmlExport::build({item}, QLocale()).at(1).text;
    expected.replace(QStringLiteral("<col0>1</col0>"),
                     QStringLiteral("<col0>%1</col0>").arg(number));
    LocaleTexts texts{QLocale()};
    QString row = XmlExport::rowAfterNumber(*item, texts, UnpaidMark::Shown);
    XmlExport::numberRow(row, number);
    QCOMPARE(row, expected);
}

void TestExportFiles::datevChecker()
{
    QString output;
    QVERIFY2(runChecker({dataFile(QStringLiteral("EXTF_Abrechnung.csv"))}, output),
             qPrintable(output));

    // 1,000 entries of random texts and amounts.
    QRandomGenerator random(16);
    const QString alphabet = QString::fromUtf8("aäöüßZ €„“\"';,.\n\r\t\f→01239-");
    const auto text = [&](int maxLength) {
        QString s;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            s += alphabet.at(random.bounded(int(alphabet.size())));
        return s;
    };
    QList<ItemPtr> items;
    for (int i = 0; i < 1000; ++i) {
        Entry e{berlin(2015, 1 + int(random.bounded(12)), 1 + int(random.bounded(28))),
                random.bounded(2) ? 1 : 2, text(140), text(20), text(20), text(10),
                text(10), text(10), random.bounded(2) == 1, int(random.bounded(6)), 19,
                float(random.bounded(2000000) - 1000000) / 100.0f, 0.0f,
                random.bounded(3) == 0, random.bounded(4) == 0, text(8), text(3)};
        items.append(makeItem(e));
    }
    PeriodExport::Input in = input();
    in.period = period(items);
    in.year = year(text(6));
    const QString path = m_dir.filePath(QStringLiteral("random.csv"));
    QCOMPARE(PeriodExport::write(99, path, in).error, QString());
    // Made-up accounts and years: the layout holds, the booking rules are not met.
    QVERIFY2(runChecker({QStringLiteral("--layout-only"),
                         m_dir.filePath(QStringLiteral("EXTF_random.csv"))},
                        output),
             qPrintable(output));
    QVERIFY(!runChecker({m_dir.filePath(QStringLiteral("EXTF_random.csv"))}, output));
}

void TestExportFiles::datevHeaderSettings_data()
{
    QTest::addColumn<QString>("setting"); // "length", "consultant" or "client"
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusedField"); // empty: written
    const QString length = QStringLiteral("„Länge der Kontonummern“");
    const QString consultant = QStringLiteral("„DATEV-Beraternummer“");
    const QString client = QStringLiteral("„DATEV-Mandantennummer“");
    QTest::newRow("length emptied") << "length" << "" << length;
    QTest::newRow("length 3") << "length" << "3" << length;
    QTest::newRow("length 9") << "length" << "9" << length;
    QTest::newRow("length 4") << "length" << "4" << "";
    QTest::newRow("length 04") << "length" << "04" << length;
    QTest::newRow("consultant with a blank") << "consultant" << "29 098" << consultant;
    QTest::newRow("consultant with a letter") << "consultant" << "A1" << consultant;
    QTest::newRow("consultant of seven digits") << "consultant" << "1234567" << "";
    QTest::newRow("consultant of eight digits") << "consultant" << "12345678" << consultant;
    QTest::newRow("consultant below 1001") << "consultant" << "999" << consultant;
    QTest::newRow("consultant in Arabic digits") << "consultant" << "١٠٠١" << consultant;
    QTest::newRow("client with a blank") << "client" << "29 098" << client;
    QTest::newRow("client with a letter") << "client" << "A1" << client;
    QTest::newRow("client of seven digits") << "client" << "1234567" << client;
    QTest::newRow("client of eight digits") << "client" << "12345678" << client;
    QTest::newRow("client of five digits") << "client" << "99999" << "";
    QTest::newRow("client 0") << "client" << "0" << client;
    QTest::newRow("client 1") << "client" << "1" << "";
}

// The header fields the settings fill: what DATEV refuses stops the batch before the panel (the
// check both exports run) and at the writer, naming the field, and nothing is written; what it
// takes is written as set and passes the DATEV checker.
void TestExportFiles::datevHeaderSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, refusedField);
    PeriodExport::Input in = input();
    if (setting == QLatin1String("length"))
        in.datev.accountLength = value;
    else if (setting == QLatin1String("consultant"))
        in.datev.consultantNumber = value;
    else
        in.datev.clientNumber = value;

    const DatevBatch::Check found = DatevBatch::check(
        {{QStringLiteral("März"), in.period->items().get()}}, QStringLiteral("2015"), in.datev,
        in.now);
    // The year export checks a year without periods as well: the header alone.
    const DatevBatch::Check empty = DatevBatch::check({}, QStringLiteral("2015"), in.datev, in.now);
    const QString folder = m_dir.filePath(QStringLiteral("header-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = QDir(folder).filePath(QStringLiteral("Abrechnung.csv"));
    const PeriodExport::Outcome outcome = PeriodExport::write(99, chosen, in);
    if (!refusedField.isEmpty()) {
        for (const QString &text : {found.refusal, empty.refusal, outcome.error}) {
            QVERIFY2(text.contains(refusedField), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("Es wurde nichts exportiert.")), qPrintable(text));
        }
        QVERIFY(outcome.writtenPath.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QVERIFY2(found.refusal.isEmpty(), qPrintable(found.refusal));
    QVERIFY2(empty.refusal.isEmpty(), qPrintable(empty.refusal));
    QCOMPARE(outcome.error, QString());
    const QByteArray data = readAll(outcome.writtenPath);
    const QList<QByteArray> header = data.left(data.indexOf("\r\n")).split(';');
    QCOMPARE(header.size(), DatevBatch::headerFieldCount);
    QCOMPARE(QString::fromLatin1(header.at(10)), in.datev.consultantNumber);
    QCOMPARE(QString::fromLatin1(header.at(11)), in.datev.clientNumber);
    QCOMPARE(QString::fromLatin1(header.at(13)), in.datev.accountLength);
    QString output;
    QVERIFY2(runChecker({outcome.writtenPath}, output), qPrintable(output));
}

void TestExportFiles::failures_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 99})
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

void TestExportFiles::failures()
{
    QFETCH(int, kind);
    PeriodExport::Input in = input();
    in.statementPdfPath = m_dir.filePath(QStringLiteral("Abrechnung.pdf"));
    in.overviewHtmlPath = m_dir.filePath(QStringLiteral("PDFPreviewTab.html"));
    QFile pdf(in.statementPdfPath);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 statement");
    pdf.close();
    QFile html(in.overviewHtmlPath);
    QVERIFY(html.open(QIODevice::WriteOnly));
    html.write("<b>Übersicht</b>");
    html.close();

    // Two ways to fail: a folder without write permission (not for root, who may write there
    // anyway), and a name so long that no temporary file fits beside it.
    const bool root = ::geteuid() == 0;
    for (const bool readOnly : {false, true}) {
        if (readOnly && root)
            continue;
        const QString folder = m_dir.filePath(QStringLiteral("fail%1_%2").arg(kind).arg(readOnly));
        QVERIFY(QDir().mkpath(folder));
        const QString name = readOnly ? QStringLiteral("Abrechnung.x") : QString(249, QLatin1Char('a'));
        const QString chosen = QDir(folder).filePath(name);
        const QString target = kind == 99 ? DatevBatch::targetPath(chosen) : chosen;
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        if (readOnly)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

        const PeriodExport::Outcome outcome = PeriodExport::write(kind, chosen, in);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Die Datei „") + target
                                          + QStringLiteral("“ konnte nicht geschrieben werden (")),
                 qPrintable(outcome.error));
        QCOMPARE(outcome.writtenPath, QString());
        QCOMPARE(readAll(target), QByteArray("earlier"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }

    // The same kind into a writable folder replaces the earlier file.
    const QString folder = m_dir.filePath(QStringLiteral("ok%1").arg(kind));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = QDir(folder).filePath(QStringLiteral("Abrechnung.x"));
    const QString target = kind == 99 ? DatevBatch::targetPath(chosen) : chosen;
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const PeriodExport::Outcome written = PeriodExport::write(kind, chosen, in);
    QCOMPARE(written.error, QString());
    QCOMPARE(written.writtenPath, target);
    QVERIFY(readAll(target) != "earlier");
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QFileInfo(target).fileName()});
    if (kind == 0)
        QCOMPARE(readAll(target), QByteArray("%PDF-1.4 statement"));
    if (kind == 4) {
        const auto period = ExchangeArchives::readPeriod(target);
        QVERIFY(period.ok());
        QCOMPARE(period.value->items()->size(), 6);
    }
}

void TestExportFiles::missingSources()
{
    PeriodExport::Input in = input();
    in.statementPdfPath = m_dir.filePath(QStringLiteral("none/Abrechnung.pdf"));
    in.overviewHtmlPath = m_dir.filePath(QStringLiteral("none/PDFPreviewTab.html"));
    for (int kind : {0, 1}) {
        const QString chosen = m_dir.filePath(QStringLiteral("missing%1").arg(kind));
        const PeriodExport::Outcome outcome = PeriodExport::write(kind, chosen, in);
        const QString source = kind == 0 ? in.statementPdfPath : in.overviewHtmlPath;
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Die Datei „") + source
                                          + QStringLiteral("“ konnte nicht geöffnet werden (")),
                 qPrintable(outcome.error));
        QVERIFY(!QFile::exists(chosen));
    }
}

QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_exportfiles.moc"
