/*
 * Renders year reports with the texts and amount formats of ReportRendering and checks what a
 * reader would see. The thresholds test searches the joined HTML of the blocks, where the grouping
 * of thousands depends on the rule of the column. The other tests print the report to PDF bytes,
 * take the text of the pages back out of them and search that. The texts are made from m_settings,
 * which init() has to create before a test body runs.
 */
#include "journal/reportrendering.h"
#include "journal/yearreports.h"
#include "journaltesthelpers.h"
#include "platform/settings.h"
#include "statement/reportsettings.h"

#include "print/printtestsupport.h"
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

class TestReportPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void thresholds_data();
    void thresholds();
    void textsPrintLiterally();
    void manyPeriodsSplitOverPages();
    void smallAmountsSumExactly();

private:
    // Holds one settings file per test function and is removed together with the test object.
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory is removed.
    std::unique_ptr<Settings> m_settings;
};

// Qt Test calls this before each test function and again before each data row, so the rows of
// thresholds open the same file, named after the function, one after the other.
void TestReportPdf::init()
{
    m_settings = std::make_unique<Settings>(m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) + ".conf"));
    m_settings->setBool(ReportSettings::printCurrency, true);
}

// Kind 1 is the turnover report, kind 3 the tax report. Under the signed rule the value itself
// decides, so -1500 prints as -1500,00 but 1500 as 1.500,00. Under the absolute rule the size
// decides, so -1000 prints as -1.000,00.
void TestReportPdf::thresholds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("setting"); // what the fixture holds
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("turnover income -1500 small") << 1 << "income" << -1500.0 << "-1500,00 &euro;";
    QTest::newRow("turnover income 1500 large") << 1 << "income" << 1500.0 << "1.500,00 &euro;";
    QTest::newRow("turnover expense -1000 large") << 1 << "expense" << -1000.0 << "-1.000,00 &euro;";
    QTest::newRow("turnover expense -999.99 small") << 1 << "expense" << -999.99 << "-999,99 &euro;";
    QTest::newRow("tax balance -1500 small") << 3 << "balance" << -1500.0 << "-1500,00 &euro;";
    QTest::newRow("tax payment 1000 large") << 3 << "payment" << 1000.0 << "1.000,00 &euro;";
    QTest::newRow("tax difference -1500 large") << 3 << "difference" << -1500.0 << "-1.500,00 &euro;";
}

void TestReportPdf::thresholds()
{
    QFETCH(int, kind);
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(QString, expected);
    auto p = period(QStringLiteral("P"), {});
    if (setting == "expense") {
        p->items()->append(entry("x", day(2015, 1, 1), value));
    } else if (setting == "income") {
        // A credit note: income with a negative amount.
        auto credit = entry("x", day(2015, 1, 1), 1);
        credit->setValue(ItemKey::incomeWith, Value::fromFloat(float(value)));
        credit->setValue(ItemKey::incomeWithout, Value::fromFloat(float(value)));
        p->items()->append(credit);
    } else if (setting == "difference") {
        // The tax difference is output VAT less input VAT: an expense of -10000 with 1500 VAT and
        // no income gives 0 - 1500 = -1500.
        p->items()->append(entry("x", day(2015, 1, 1), -10000, -value, 1));
    } else {
        // Payment and balance count for a period whose advance return is marked as filed; without
        // the mark the value would not reach the sums of the year.
        p->setValue(ThelistKey::taxBool, Value::fromBool(true));
        p->setValue(setting == "balance" ? ThelistKey::balance : ThelistKey::payment, Value::fromFloat(float(value)));
    }
    auto in = input({p});
    // The expected strings carry the entity &euro;, so the sign is turned into HTML before it goes
    // in.
    in.currency = ReportRendering::currencyHtml(QStringLiteral("€"));
    QString html;
    for (const auto &block : YearReports::generate(kind, in, ReportRendering::texts(*m_settings)).blocks)
        html += block.wholeHtml();
    // The tag ends on both sides pin the whole cell: a bare search for 1.500,00 would also succeed
    // inside -1.500,00. Some cells put a space before the amount, hence the second form.
    QVERIFY2(html.contains(QStringLiteral(">") + expected + QStringLiteral("<"))
                 || html.contains(QStringLiteral("> ") + expected + QStringLiteral("<")),
             qPrintable(expected));
}

void TestReportPdf::textsPrintLiterally()
{
    const QString title = QStringLiteral("Q1 – „Büro“ <b>& €");
    // The same title serves as period, entry and account name, because the four kinds do not print
    // the same ones: the profit report shows the account where the others show the period.
    auto in = input({period(title, {entry(title, day(2015, 1, 1), 119, 19, 1, "8400")})});
    in.accounts = {account("8400", title)};
    in.prologue = ReportRendering::prologue();
    in.company = QStringLiteral("Müller & Söhne <GmbH>");
    for (int kind = 1; kind <= 4; ++kind) {
        const YearReports::Report report = YearReports::generate(kind, in, ReportRendering::texts(*m_settings));
        const QByteArray bytes = ReportRendering::pdf(report);
        // With the variable set, the PDFs are also kept in that directory for a look by eye; the
        // checks work on the bytes in memory either way.
        if (qEnvironmentVariableIsSet("JOURNAL_PDF_DIR")) {
            QFile out(qEnvironmentVariable("JOURNAL_PDF_DIR") + QStringLiteral("/report%1.pdf").arg(kind));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        const QStringList pages = PrintTest::pageTexts(bytes);
        QVERIFY(!pages.isEmpty());
        // Lines wrap where the column is narrow: compared with the white space made single.
        const QString text = pages.join(QLatin1Char('\n')).simplified();
        QVERIFY2(text.contains(title), qPrintable(QString::number(kind) + ": " + text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Müller & Söhne <GmbH>")));
        // The footer label has double spaces around its bars, and the page text was simplified
        // above, so the label needs the same treatment to match.
        QVERIFY(text.contains(QStringLiteral("Seite 1 von %1 | ").arg(pages.size()) + report.footerLabel.simplified()));
    }
}

void TestReportPdf::manyPeriodsSplitOverPages()
{
    QList<ThelistPtr> periods;
    // The closing word keeps the numbers apart: without it, number 1 would also be found in 10 to
    // 19, and the count below would be wrong.
    for (int i = 1; i <= 40; ++i)
        periods << period(QStringLiteral("Abrechnung Nr. %1 Ende").arg(i), {entry("x", day(2015, 1, 1), i)});
    const auto report = YearReports::turnover(input(periods), ReportRendering::texts(*m_settings));
    const QByteArray bytes = ReportRendering::pdf(report);
    if (qEnvironmentVariableIsSet("JOURNAL_PDF_DIR")) {
        QFile out(qEnvironmentVariable("JOURNAL_PDF_DIR") + QStringLiteral("/periods.pdf"));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    const QStringList pages = PrintTest::pageTexts(bytes);
    QVERIFY(pages.size() > 1);
    // The text reader breaks the lines of continued pages into pieces: compared without any
    // white space.
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString text = bare(pages.join(QString()));
    // A count of exactly one shows that a page break neither drops a period nor prints it twice.
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(text.count(bare(QStringLiteral("Abrechnung Nr. %1 Ende").arg(i))), 1);
    QVERIFY(pages.last().contains(QStringLiteral("Saldo")));
}

void TestReportPdf::smallAmountsSumExactly()
{
    // Ten thousand times 0.10 is 1000. Added up in single precision the sum would end near 999.90,
    // which two decimals would show.
    QList<ItemPtr> items;
    for (int i = 0; i < 10000; ++i)
        items << entry(QStringLiteral("x"), day(2015, 1, 1), 0.10);
    const auto report = YearReports::turnover(input({period("P", items)}), ReportRendering::texts(*m_settings));
    const QString text = PrintTest::pageTexts(ReportRendering::pdf(report)).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("1.000,00")));
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
