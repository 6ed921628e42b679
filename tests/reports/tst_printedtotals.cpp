#include "../journal/journaltesthelpers.h"
#include "entries/vatcalculation.h"
#include "foundation/centsum.h"
#include "journal/reportrendering.h"
#include "journal/yearreports.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "reports/customreport.h"
#include "statement/overviewdocument.h"
#include "statement/statementdocument.h"
#include "statement/vatfigures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

// Every printed total is read back from the printed text and compared with the sum of the lines
// it stands under, over a busy year: 12,026 entries of 1.000 to 2.000 euros with every cent
// from 0 to 99, millions in all, where float amounts added in floating point drift cents off.
namespace {

constexpr int kEntries = 12026;

// The amounts a printed text shows, in cents and in order ("18.028.060,86", "-1499,07"); rates
// ("19,00 %") are no amounts.
QList<qint64> amounts(const QString &html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression amount(
        QStringLiteral("(-?)(\\d{1,3}(?:\\.\\d{3})+|\\d+),(\\d{2})(?![\\d.,])(?!\\s*%)"));
    QString text = html;
    text.replace(tags, QStringLiteral(" "));
    QList<qint64> found;
    auto matches = amount.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        QString whole = m.captured(2);
        whole.remove(QLatin1Char('.'));
        const qint64 cents = whole.toLongLong() * 100 + m.captured(3).toLongLong();
        found << (m.captured(1).isEmpty() ? cents : -cents);
    }
    return found;
}

// What an entry's printed line shows: its sum and its net (the sum when no VAT is printed).
struct Line
{
    qint64 gross = 0;
    qint64 net = 0;
    bool open = false;
};

Line line(const QString &html)
{
    const QList<qint64> shown = amounts(html);
    Line l;
    if (shown.isEmpty())
        return l;
    l.gross = shown.at(0);
    l.net = shown.size() > 1 ? shown.at(1) : shown.at(0);
    l.open = html.contains(QStringLiteral("(Offener Posten)"));
    return l;
}

// The totals of printed lines: expenses with and without VAT, incomes with and without, unpaid
// with and without.
struct LineSums
{
    qint64 expenseWith = 0, expenseWithout = 0, incomeWith = 0, incomeWithout = 0;
    qint64 openWith = 0, openWithout = 0;
    qint64 count = 0;

    void add(const Line &l)
    {
        ++count;
        (l.gross < 0 ? expenseWith : incomeWith) += l.gross;
        (l.gross < 0 ? expenseWithout : incomeWithout) += l.net;
        if (l.open) {
            openWith += l.gross;
            openWithout += l.net;
        }
    }
    QList<qint64> four() const { return {expenseWith, expenseWithout, incomeWith, incomeWithout}; }
};

const QStringList monthNames = {QStringLiteral("Januar"), QStringLiteral("Februar"),
                                QStringLiteral("März"), QStringLiteral("April")};

// The entries as the entry calculation stores them: gross 1.000 to 2.000 with every cent,
// VAT 19 % or 7 %, every fifth without VAT, every ninth an expense, every thirteenth unpaid,
// booked on two accounts; over `periods` months (one period holds them all).
QList<ThelistPtr> books(int periods)
{
    VatRates rates;
    rates.rate1 = 19.0f;
    rates.rate2 = 7.0f;
    QList<ThelistPtr> lists;
    for (int p = 0; p < periods; ++p)
        lists << period(monthNames.at(p), {});
    for (int i = 0; i < kEntries; ++i) {
        auto item = std::make_shared<Item>();
        const int month = i % periods;
        item->setValue(ItemKey::title, Value::text(QStringLiteral("Posten")));
        item->setValue(ItemKey::date, Value::date(day(2015, 1 + month, 1 + (i / periods) % 28)));
        item->setValue(ItemKey::kind, Value::fromInt(i % 9 == 0 ? 1 : 2));
        const bool taxed = i % 5 != 0;
        item->setValue(ItemKey::taxBool, Value::fromBool(taxed));
        item->setValue(ItemKey::taxTag, Value::fromInt(taxed ? 1 + i % 2 : 0));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(i % 13 == 0));
        const QString number = i % 3 == 0 ? QStringLiteral("4400") : QStringLiteral("8400");
        item->setValue(ItemKey::accountNumber, Value::text(number));
        item->setValue(ItemKey::account, Value::text(QStringLiteral("Konto ") + number));
        const qint64 cents = 100000 + qint64(i * 37 % 1000) * 100 + i % 100;
        VatCalculation::calculate(*item, float(double(cents) / 100.0), rates);
        lists[month]->items()->append(item);
    }
    return lists;
}

QList<ItemPtr> entriesOf(const QList<ThelistPtr> &periods)
{
    QList<ItemPtr> all;
    for (const ThelistPtr &p : periods)
        all << *p->items();
    return all;
}

YearReports::Input reportInput(const QList<ThelistPtr> &periods)
{
    YearReports::Input in = input(periods);
    in.showUnpaid = true;
    return in;
}

PeriodPrintInput periodInput(const ThelistPtr &period)
{
    PeriodPrintInput in;
    in.period = period;
    in.yearLabel = QStringLiteral("2015");
    in.company = QStringLiteral("Firma");
    in.taxId = QStringLiteral("12/345");
    in.rateTexts = {QStringLiteral("19,00 %"), QStringLiteral("7,00 %"), QString()};
    in.showUnpaid = true;
    in.today = QDate(2026, 12, 12);
    return in;
}

} // namespace

class TestPrintedTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void centsOfAnAmount_data();
    void centsOfAnAmount();
    void fixtureDriftsInFloatingPoint();
    void turnoverAndPeriodsOverview();
    void taxReport();
    void profitDetermination();
    void statement();
    void periodOverview();
    void customReport();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
};

void TestPrintedTotals::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("totals.conf")));
}

void TestPrintedTotals::centsOfAnAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("half up") << 0.125 << qint64(13);
    QTest::newRow("half away from zero") << -0.125 << qint64(-13);
    QTest::newRow("float just under a half") << double(1.005f) << qint64(100);
    QTest::newRow("millions") << double(1499.07f) << qint64(149907);
    QTest::newRow("not a number") << std::nan("") << qint64(0);
    QTest::newRow("beyond any amount") << 1e300 << qint64(9007199254740992);
    QTest::newRow("below any amount") << -1e300 << qint64(-9007199254740992);
}

// A total's cents are those its lines print; a sum that overflows holds at the end instead of
// turning round.
void TestPrintedTotals::centsOfAnAmount()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    QCOMPARE(CentSum::cents(amount), cents);
    CentSum sum;
    for (int i = 0; i < 2000; ++i)
        sum.add(amount);
    if (std::abs(cents) < 1000000)
        QCOMPARE(sum.inCents(), cents * 2000);
    else
        QCOMPARE(sum.inCents() > 0, cents > 0);
}

// The fixture is one where adding the stored floats and rounding once prints other cents than
// the lines add up to: the net amounts, each a float difference, drift most. Without that the
// checks below would pass either way.
void TestPrintedTotals::fixtureDriftsInFloatingPoint()
{
    const QList<ItemPtr> all = entriesOf(books(1));
    double floatSum = 0;
    CentSum lines;
    for (const ItemPtr &item : all) {
        floatSum += item->floatValue(ItemKey::incomeWithout);
        lines.add(float(item->floatValue(ItemKey::incomeWithout)));
    }
    QVERIFY2(lines.value() > 1e7, "millions of euros");
    QVERIFY(std::abs(CentSum::cents(floatSum) - lines.inCents()) > 10);
}

// "Kolvar – Umsätze": each period's four sums are the sums of its lines as the periods overview
// prints them; the year's balance and open items add the period rows as printed.
void TestPrintedTotals::turnoverAndPeriodsOverview()
{
    const QList<ThelistPtr> periods = books(4);
    const YearReports::Texts texts = ReportRendering::texts(*m_settings);
    const YearReports::Report overview = YearReports::periodsOverview(reportInput(periods), texts);

    // Heading blocks with four sums, each followed by its period's lines.
    QList<QList<qint64>> periodRows;
    QList<LineSums> periodLines;
    LineSums all;
    for (const YearReports::Block &block : overview.blocks) {
        if (block.pieced.pieces) {
            const Line l = line(block.wholeHtml());
            periodLines.last().add(l);
            all.add(l);
        } else if (block.wholeHtml().contains(QStringLiteral("<h4>"))) {
            periodRows << amounts(block.wholeHtml());
            periodLines << LineSums();
        }
    }
    QCOMPARE(all.count, qint64(kEntries));
    QCOMPARE(periodRows.size(), 4);
    for (int p = 0; p < 4; ++p)
        QCOMPARE(periodRows.at(p), periodLines.at(p).four());
    // The overview's year balance and open items.
    const QList<qint64> balance =
        amounts(overview.blocks.at(overview.blocks.size() - 2).wholeHtml());
    QCOMPARE(balance, QList<qint64>({all.incomeWith + all.expenseWith,
                                     all.incomeWithout + all.expenseWithout}));
    QCOMPARE(amounts(overview.blocks.last().wholeHtml()),
             QList<qint64>({all.openWith, all.openWithout}));

    // The turnover prints the same four rows, then the balance and open items of the rows.
    const YearReports::Report turnover = YearReports::turnover(reportInput(periods), texts);
    QCOMPARE(turnover.blocks.size(), 1);
    const QList<qint64> printed = amounts(turnover.blocks.first().wholeHtml());
    QCOMPARE(printed.size(), 4 * 4 + 2 + 2);
    qint64 columns[4] = {};
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(printed.mid(4 * p, 4), periodRows.at(p));
        for (int c = 0; c < 4; ++c)
            columns[c] += printed.at(4 * p + c);
    }
    QCOMPARE(printed.at(16), columns[2] + columns[0]);
    QCOMPARE(printed.at(17), columns[3] + columns[1]);
    QCOMPARE(printed.mid(18), QList<qint64>({all.openWith, all.openWithout}));
}

// "Übersicht Steuern": a rate's balance is the difference of its two printed amounts, the year's
// balance per rate the sum of the periods' printed balances, the year's payments the sum of the
// periods' printed payments.
void TestPrintedTotals::taxReport()
{
    const QList<ThelistPtr> periods = books(4);
    for (int p = 0; p < 4; ++p) {
        const ThelistPtr &period = periods.at(p);
        period->setValue(ThelistKey::taxBool, Value::fromBool(true));
        period->setValue(ThelistKey::date, Value::date(day(2015, 5, 10)));
        period->setValue(ThelistKey::payment, Value::fromFloat(float(1234567.89 + p * 0.33)));
        period->setValue(ThelistKey::additionalPayment, Value::fromFloat(0.07f * float(p)));
        period->setValue(ThelistKey::rePayment, Value::fromFloat(999.995f));
        period->setValue(ThelistKey::balance, Value::fromFloat(float(1233568.0 + p * 0.41)));
    }
    const YearReports::Report report =
        YearReports::taxes(reportInput(periods), ReportRendering::texts(*m_settings));
    qint64 yearBalance[3] = {};
    qint64 yearPayments[4] = {};
    int tables = 0;
    for (const YearReports::Block &block : report.blocks) {
        const QString html = block.wholeHtml();
        const QList<qint64> shown = amounts(html);
        if (html.contains(QStringLiteral("Voranmeldung erstellt am"))) {
            QCOMPARE(shown.size(), 4);
            for (int i = 0; i < 4; ++i)
                yearPayments[i] += shown.at(i);
        } else if (html.contains(QStringLiteral("Saldo Steuersätze"))) {
            QCOMPARE(shown, QList<qint64>({yearBalance[0], yearBalance[1], yearBalance[2]}));
        } else if (shown.size() == 9) {
            ++tables;
            for (int rate = 0; rate < 3; ++rate) {
                QCOMPARE(shown.at(6 + rate), shown.at(rate) - shown.at(3 + rate));
                yearBalance[rate] += shown.at(6 + rate);
            }
        }
    }
    QCOMPARE(tables, 4);
    QVERIFY(yearBalance[0] != 0 && yearBalance[1] != 0);
    QCOMPARE(amounts(report.blocks.last().wholeHtml()),
             QList<qint64>({yearPayments[0], yearPayments[1], yearPayments[2], yearPayments[3]}));
}

// "Grundlage Gewinnermittlung": each account's sums add its lines, the balance the accounts'
// printed sums, the open items the unpaid lines.
void TestPrintedTotals::profitDetermination()
{
    const QList<ThelistPtr> periods = books(4);
    YearReports::Input in = reportInput(periods);
    in.accounts = {account(QStringLiteral("8400"), QStringLiteral("Erlöse")),
                   account(QStringLiteral("4400"), QStringLiteral("Kosten"))};
    const YearReports::Report report =
        YearReports::profitDetermination(in, ReportRendering::texts(*m_settings));
    qint64 sectionWith = 0, sectionWithout = 0, balanceWith = 0, balanceWithout = 0;
    LineSums all;
    int sections = 0;
    const qsizetype ends = report.blocks.size() - 2; // the balance and the open items
    for (qsizetype b = 1; b < ends; ++b) {
        const YearReports::Block &block = report.blocks.at(b);
        if (block.pieced.pieces) {
            const Line l = line(block.wholeHtml());
            all.add(l);
            sectionWith += l.gross;
            sectionWithout += l.net;
        } else if (block.wholeHtml().contains(QStringLiteral("Summe mit Steuern"))) {
            ++sections;
            QCOMPARE(amounts(block.wholeHtml()), QList<qint64>({sectionWith, sectionWithout}));
            balanceWith += sectionWith;
            balanceWithout += sectionWithout;
            sectionWith = sectionWithout = 0;
        }
    }
    QCOMPARE(sections, 2);
    QCOMPARE(all.count, qint64(kEntries));
    QCOMPARE(amounts(report.blocks.at(ends).wholeHtml()),
             QList<qint64>({balanceWith, balanceWithout}));
    QCOMPARE(amounts(report.blocks.last().wholeHtml()),
             QList<qint64>({all.openWith, all.openWithout}));
}

// "Abrechnung": the totals of the first page add the period's lines as the statement prints
// them; each balance adds the two totals beside it.
void TestPrintedTotals::statement()
{
    const ThelistPtr period = books(1).first();
    const PeriodPrintInput in = periodInput(period);
    const VatFigures figures = VatFigures::compute(*period->items());
    const PrinterItems items = StatementDocument::items(in, figures);
    QCOMPARE(items.size(), 4 + kEntries);
    LineSums lines;
    for (qsizetype i = 4; i < items.size(); ++i)
        lines.add(line(items.at(i)->html()));

    const QList<qint64> head = amounts(items.first()->html());
    // Totals with VAT, without VAT, open items, then the five turnover figures of the return.
    QCOMPARE(head.size(), 3 + 3 + 2 + 5);
    QCOMPARE(head.mid(0, 3), QList<qint64>({lines.expenseWith, lines.incomeWith,
                                            lines.incomeWith + lines.expenseWith}));
    QCOMPARE(head.mid(3, 3), QList<qint64>({lines.expenseWithout, lines.incomeWithout,
                                            lines.incomeWithout + lines.expenseWithout}));
    QCOMPARE(head.mid(6, 2), QList<qint64>({lines.openWith, lines.openWithout}));
    // The turnover per rate stays the return's figure.
    QCOMPARE(head.at(9), CentSum::cents(figures.figure(VatFigures::Tax1Sum)));
}

// The period overview: its rate balances are the differences of the printed rates, and its
// summary rows add the list's lines; the balance row adds the two rows above it.
void TestPrintedTotals::periodOverview()
{
    const ThelistPtr period = books(1).first();
    OverviewDocument::Options options;
    options.withList = true;
    const QString html = OverviewDocument::html(periodInput(period), options);
    const qsizetype listStart = html.indexOf(QStringLiteral("&middot;"));
    QVERIFY(listStart > 0);

    LineSums lines;
    const QStringList rows = html.mid(listStart).split(QStringLiteral("<tr>"));
    for (qsizetype r = 2; r < rows.size(); ++r) { // the text before the table, the header row
        // The list prints the net before the sum.
        const QList<qint64> shown = amounts(rows.at(r));
        QVERIFY(!shown.isEmpty());
        Line l;
        l.gross = shown.last();
        l.net = shown.first();
        lines.add(l);
    }
    QCOMPARE(lines.count, qint64(kEntries));

    const QList<qint64> head = amounts(html.left(listStart));
    // Three rate tables of three amounts, then the summary of three rows.
    QCOMPARE(head.size(), 9 + 9);
    for (int rate = 0; rate < 3; ++rate)
        QCOMPARE(head.at(6 + rate), head.at(rate) - head.at(3 + rate));
    const QList<qint64> summary = head.mid(9);
    QCOMPARE(summary.at(0), lines.incomeWithout);
    QCOMPARE(summary.at(1), lines.incomeWith);
    QCOMPARE(summary.at(3), lines.expenseWithout);
    QCOMPARE(summary.at(4), lines.expenseWith);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(summary.at(6 + column), summary.at(column) + summary.at(3 + column));
}

// "Eigene Berichte": the report's summary and balance add its lines; "Posten" counts them.
void TestPrintedTotals::customReport()
{
    CustomReport::ReportInput in;
    in.company = QStringLiteral("Firma");
    in.reportTitle = QStringLiteral("Bericht");
    in.reportDate = QDate(2026, 12, 12);
    in.begin = QDate(2015, 1, 1);
    in.end = QDate(2015, 12, 31);
    in.entries = entriesOf(books(4));
    in.showUnpaid = true;
    in.withItems = true;
    const PrinterItems items = CustomReport::reportItems(in);
    QCOMPARE(items.size(), 2 + 3 + kEntries);
    QVERIFY(items.first()->html().contains(QStringLiteral("Posten: %1").arg(kEntries)));
    LineSums lines;
    for (qsizetype i = 5; i < items.size(); ++i)
        lines.add(line(items.at(i)->html()));
    QCOMPARE(amounts(items.at(1)->html()),
             QList<qint64>({lines.expenseWith, lines.expenseWithout, lines.incomeWith,
                            lines.incomeWithout, lines.expenseWith + lines.incomeWith,
                            lines.expenseWithout + lines.incomeWithout, lines.openWith,
                            lines.openWithout}));
    // The chart shows the same totals.
    const CustomReport::Totals totals = CustomReport::totals(in.entries);
    QCOMPARE(CentSum::cents(totals.incomeWith), lines.incomeWith);
    QCOMPARE(CentSum::cents(totals.finalAmountWithout), lines.expenseWithout + lines.incomeWithout);
}

QTEST_MAIN(TestPrintedTotals)
#include "tst_printedtotals.moc"
