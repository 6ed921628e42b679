// Where the text of every printed document lands, read back from the PDF: each line inside the
// sheet's margins, the overview's entry list whole, entry numbers on one line, the turnover's
// balance under the income column and each tax-report heading on its table's page.

#include "journal/reportrendering.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/inventoryledger.h"
#include "ledgers/ledgerprint.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "journal/yearreports.h"
#include "journaltesthelpers.h"
#include "platform/settings.h"
#include "reports/customreport.h"
#include "statement/amounttext.h"
#include "statement/overviewdocument.h"
#include "statement/printjob.h"
#include "statement/reportsettings.h"
#include "statement/statementdocument.h"
#include "statement/vatfigures.h"

#include "print/printtestsupport.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace JournalFixture;

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QString kNumber = QStringLiteral("RE-2026-001");

// A PDF and the boxes of its texts.
class Layout
{
public:
    explicit Layout(const QByteArray &bytes)
        : m_pdf(bytes)
    {}

    int pageCount() { return m_pdf.pageCount(); }
    QString text(int page) { return m_pdf.document().getAllText(page).text(); }
    QSizeF pageSize(int page) { return m_pdf.document().pagePointSize(page); }

    // The boxes of every line of text on the page.
    QList<QRectF> lineBoxes(int page)
    {
        QList<QRectF> boxes;
        for (const QPolygonF &polygon : m_pdf.document().getAllText(page).bounds())
            boxes << polygon.boundingRect();
        return boxes;
    }

    // The box of the characters from `at` on the page.
    QRectF selection(int page, qsizetype at, qsizetype length)
    {
        return m_pdf.document().getSelectionAtIndex(page, int(at), int(length)).boundingRectangle();
    }

    // The box of the n-th occurrence of `word` on the page; empty when it is not there.
    QRectF box(int page, const QString &word, int occurrence = 0)
    {
        const QString all = text(page);
        qsizetype at = -1;
        for (int i = 0; i <= occurrence; ++i) {
            at = all.indexOf(word, at + 1);
            if (at < 0)
                return {};
        }
        return m_pdf.document().getSelectionAtIndex(page, int(at), int(word.size()))
            .boundingRectangle();
    }

    // The page that holds `word`; -1 when none does.
    int pageOf(const QString &word)
    {
        for (int page = 0; page < pageCount(); ++page) {
            if (text(page).contains(word))
                return page;
        }
        return -1;
    }

private:
    PrintTest::Pdf m_pdf;
};

// Every line lies on the sheet with at least `margin` points free on each side.
void verifyInsideMargins(Layout &layout, const QString &name, qreal margin = 18)
{
    QVERIFY2(layout.pageCount() > 0, qPrintable(name));
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QRectF sheet = QRectF(QPointF(0, 0), layout.pageSize(page))
                                 .adjusted(margin, margin, -margin, -margin);
        for (const QRectF &line : layout.lineBoxes(page)) {
            QVERIFY2(sheet.contains(line),
                     qPrintable(QStringLiteral("%1, page %2: line at %3,%4 %5×%6 outside")
                                    .arg(name)
                                    .arg(page + 1)
                                    .arg(line.x())
                                    .arg(line.y())
                                    .arg(line.width())
                                    .arg(line.height())));
        }
    }
}

void keep(const QString &name, const QByteArray &bytes)
{
    if (!qEnvironmentVariableIsSet("KOLVAR_PDF_DIR"))
        return;
    QFile out(qEnvironmentVariable("KOLVAR_PDF_DIR") + QLatin1Char('/') + name + ".pdf");
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

ItemPtr numbered(ItemPtr item, const QString &number, const QString &receipt = QString())
{
    item->setValue(ItemKey::number, Value::text(number));
    item->setValue(ItemKey::misc1, Value::text(receipt));
    item->setValue(ItemKey::group, Value::text(QStringLiteral("Büromaterial")));
    return item;
}

QList<ItemPtr> entries()
{
    return {numbered(entry(QStringLiteral("Honorar Beratung"), day(2015, 3, 2), 2225.30, 355.30),
                     kNumber, QStringLiteral("B-17")),
            numbered(entry(QStringLiteral("Drucker"), day(2015, 3, 5), -119, 19), QStringLiteral("7")),
            numbered(entry(QStringLiteral("Miete"), day(2015, 3, 9), -12345.67),
                     QStringLiteral("RE-2026-000099"))};
}

PeriodPrintInput periodInput(const ThelistPtr &period)
{
    PeriodPrintInput in;
    in.period = period;
    in.yearLabel = QStringLiteral("2015");
    in.company = QStringLiteral("Muster GmbH");
    in.taxId = QStringLiteral("12/345/67890");
    in.currencyText = AmountText::currencyText(true, QStringLiteral("€"));
    in.rateTexts = {QStringLiteral("19,00 %"), QStringLiteral("7,00 %"), QString()};
    in.today = QDate(2015, 4, 2);
    in.locale = kGerman;
    in.entryOptions.locale = kGerman;
    return in;
}

// The ledgers' prints: a cash book, an asset list and an inventory of long texts and amounts.
QList<std::pair<QString, QByteArray>> ledgerPrints(float amount = 123456.78f)
{
    static QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("ledgers.conf")));
    settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));
    settings.setBool(QStringLiteral("prefsPrintUnshortened"), true);
    const QString longText = QStringLiteral("Büromaterial für die Zweigstelle Großstraße, "
                                            "Lieferung „Frühjahr“ mit Rücksendung ")
                                 .repeated(3);
    Cashbook book;
    book.setValue(CashbookKey::title, Value::text(QStringLiteral("Kasse 2015")));
    QList<RecordPtr> cash;
    QList<RecordPtr> assets;
    QList<RecordPtr> inventory;
    for (int i = 1; i <= 40; ++i) {
        auto entry = std::make_shared<CashBookItem>();
        entry->setValue(CashBookItemKey::nummer, Value::fromInt(i));
        entry->setValue(CashBookItemKey::date, Value::date(day(2015, 3, 1 + i % 28)));
        entry->setValue(CashBookItemKey::vorfall, Value::text(longText));
        entry->setValue(CashBookItemKey::beleg, Value::text(kNumber));
        entry->setValue(CashBookItemKey::konto, Value::text(QStringLiteral("Bürobedarf")));
        entry->setValue(i % 2 ? CashBookItemKey::sumEinnahme : CashBookItemKey::sumAusgabe,
                        Value::fromFloat(amount));
        entry->setValue(CashBookItemKey::taxRate, Value::fromFloat(19));
        entry->setValue(CashBookItemKey::taxAmount, Value::fromFloat(19711.58f));
        cash << entry;
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::titel, Value::text(longText));
        asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(amount));
        asset->setValue(AllowanceKey::sumPerYear, Value::fromFloat(24691.36f));
        asset->setValue(AllowanceKey::taxAmount, Value::fromFloat(19711.58f));
        asset->setValue(AllowanceKey::duePeriod, Value::text(QStringLiteral("5 Jahre")));
        asset->setValue(AllowanceKey::comment, Value::text(longText));
        assets << asset;
        auto thing = std::make_shared<InventoryItem>();
        thing->setValue(InventoryItemKey::title, Value::text(longText));
        thing->setValue(InventoryItemKey::comment, Value::text(longText));
        thing->setValue(InventoryItemKey::category, Value::text(QStringLiteral("Büroausstattung")));
        thing->setValue(InventoryItemKey::netto, Value::fromFloat(103745.19f));
        thing->setValue(InventoryItemKey::brutto, Value::fromFloat(amount));
        thing->setValue(InventoryItemKey::date, Value::date(day(2015, 3, 2)));
        inventory << thing;
    }
    return {{QStringLiteral("Kassenbuch"),
             LedgerPrint::pdf(CashBookLedger::report(book, cash, settings, QDate(2015, 4, 2),
                                                     QStringLiteral("Fr.")))},
            {QStringLiteral("Anlagenverzeichnis"),
             LedgerPrint::pdf(AllowanceLedger::report(assets, settings, QDate(2015, 4, 2)))},
            {QStringLiteral("Inventar"),
             LedgerPrint::pdf(InventoryLedger::report(inventory, settings, day(2015, 4, 2)))}};
}

YearReports::Texts reportTexts()
{
    static QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("texts.conf")));
    return ReportRendering::texts(settings);
}

// Every text an amount of the entries may print as: each entry's amounts with and without VAT
// and its VAT, and every sum of them (once and for two periods), in both formats and signs.
QSet<QString> amountTexts(const QList<ItemPtr> &items, const QList<double> &more)
{
    QList<double> values = more;
    for (const ItemPtr &item : items) {
        values << item->floatValue(ItemKey::finalAmount)
               << item->floatValue(ItemKey::finalAmountWithout)
               << item->floatValue(ItemKey::taxFeePay) + item->floatValue(ItemKey::taxFeeGet);
    }
    QSet<QString> texts;
    const auto add = [&texts](double value) {
        for (double v : {value, -value}) {
            texts << AmountText::large(v, kGerman) << AmountText::small(v, kGerman);
        }
    };
    for (qsizetype subset = 1; subset < (qsizetype(1) << values.size()); ++subset) {
        double sum = 0;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (subset & (qsizetype(1) << i))
                sum += values.at(i);
        }
        add(sum);
        add(2 * sum);
    }
    texts.remove(AmountText::large(0, kGerman));
    return texts;
}

// Fails unless every occurrence of each amount text stands on one line: an amount cut
// between lines reads whole only once the line breaks are taken out, and leaves a piece such
// as "1." behind. Gives how many of the texts of at least 100.000 were found.
int verifyAmountsWhole(Layout &layout, const QString &name, const QSet<QString> &amounts)
{
    int large = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QString text = layout.text(page).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
        QString compact = text;
        compact.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        // What is left of an amount cut between its digits: "1." or "1," at a line's end (Qt
        // breaks after a leading digit and its mark), or an amount with one decimal.
        static const QRegularExpression piece(
            QStringLiteral("^[-+]?\\d{1,3}[.,]$|^[-+]?(\\d{1,3}\\.)*\\d{1,3},\\d$|^[.,]\\d"));
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")))) {
            [&] {
                QVERIFY2(!piece.match(word).hasMatch(),
                         qPrintable(QStringLiteral("%1, page %2: piece of an amount \"%3\"")
                                        .arg(name)
                                        .arg(page + 1)
                                        .arg(word)));
            }();
            if (QTest::currentTestFailed())
                return large;
        }
        for (const QString &amount : amounts) {
            const qsizetype whole = text.count(amount);
            const qsizetype joined = compact.count(amount);
            [&] {
                QVERIFY2(whole == joined,
                         qPrintable(QStringLiteral("%1, page %2: %3 broken (%4 whole, %5 in all)")
                                        .arg(name)
                                        .arg(page + 1)
                                        .arg(amount)
                                        .arg(whole)
                                        .arg(joined)));
            }();
            if (QTest::currentTestFailed())
                return large;
            if (whole > 0 && amount.count(QRegularExpression(QStringLiteral("\\d"))) >= 8)
                ++large;
            // Each occurrence is as high as one of its digits: one line.
            for (qsizetype at = text.indexOf(amount); at >= 0; at = text.indexOf(amount, at + 1)) {
                const qreal height = layout.selection(page, at, amount.size()).height();
                const qreal digit = layout.selection(page, at + amount.size() - 1, 1).height();
                [&] {
                    QVERIFY2(height <= digit * 1.5,
                             qPrintable(QStringLiteral("%1, page %2: %3 on two lines")
                                            .arg(name)
                                            .arg(page + 1)
                                            .arg(amount)));
                }();
                if (QTest::currentTestFailed())
                    return large;
            }
        }
    }
    return large;
}

} // namespace

// Every printed document that lists or sums the entries, with the ledgers' prints.
QList<std::pair<QString, QByteArray>> documentsOf(const QList<ItemPtr> &items)
{
    ThelistPtr march = period(QStringLiteral("März"), items);
    march->setValue(ThelistKey::taxBool, Value::fromBool(true));
    const PeriodPrintInput in = periodInput(march);
    const VatFigures figures = VatFigures::compute(*march->items());
    QList<std::pair<QString, QByteArray>> documents{
        {QStringLiteral("Abrechnung"), StatementDocument::pdf(in, figures)}};
    OverviewDocument::Options options;
    options.withList = true;
    documents.append({QStringLiteral("Übersicht"),
                      PrintJob::printedPdfFromHtml(OverviewDocument::html(in, options),
                                                   OverviewDocument::printFooter(in))});
    YearReports::Input year = input({march, period(QStringLiteral("April"), items)});
    year.accounts = {account(QString(), QStringLiteral("Ohne Konto"))};
    year.prologue = ReportRendering::prologue();
    year.currency = QStringLiteral("&euro;");
    year.showUnpaid = true;
    for (int kind = 1; kind <= 4; ++kind) {
        documents.append({YearReports::reportName(kind),
                          ReportRendering::pdf(YearReports::generate(kind, year, reportTexts()))});
    }
    CustomReport::ReportInput custom;
    custom.company = QStringLiteral("Muster GmbH");
    custom.reportTitle = QStringLiteral("Q1/2015");
    custom.begin = QDate(2015, 1, 1);
    custom.end = QDate(2015, 3, 31);
    custom.entries = items;
    custom.currency = QStringLiteral("Fr.");
    custom.showUnpaid = true;
    custom.withItems = true;
    custom.locale = kGerman;
    documents.append({QStringLiteral("Bericht"), CustomReport::reportPdf(custom)});
    return documents;
}

class TestPrintedLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(kGerman); }

    void everyDocumentInsideItsMargins()
    {
        QList<std::pair<QString, QByteArray>> documents = documentsOf(entries());
        documents.append(ledgerPrints());

        for (const auto &[name, bytes] : documents) {
            keep(name, bytes);
            Layout layout(bytes);
            verifyInsideMargins(layout, name);
            // Entry numbers of up to 15 characters stay on one line, in every entry list.
            if (name != QStringLiteral("Übersicht Abrechnungen") &&
                name != QStringLiteral("Übersicht Steuern") && name != QStringLiteral("Kolvar") &&
                name != QStringLiteral("Anlagenverzeichnis") && name != QStringLiteral("Inventar"))
                QVERIFY2(layout.pageOf(kNumber) >= 0, qPrintable(name));
        }
    }

    // Receipts of up to 17 characters stay on one line in every entry list (the title gives way),
    // and no amount breaks at a thousands dot.
    void receiptsAndAmountsStayWhole()
    {
        const QStringList receipts{QStringLiteral("RE-2026-001"), QStringLiteral("RE-2026-00001234"),
                                   QStringLiteral("RE-2026-000012345")};
        const QString longTitle =
            QStringLiteral("Beratung Umstellung Buchhaltung und Jahresabschluss ").repeated(2);
        QList<ItemPtr> items;
        for (int i = 0; i < receipts.size(); ++i) {
            items << numbered(entry(longTitle, day(2015, 3, 2 + i), 721811.75, 115249.25),
                              QStringLiteral("R%1").arg(i), receipts.at(i));
        }
        // Three incomes of 721.811,75 sum to 2.165.435,25: seven digits with two dots.
        const QString sum = QStringLiteral("2.165.435,25");
        for (const auto &[name, bytes] : documentsOf(items)) {
            keep(QStringLiteral("ganz-") + name, bytes);
            Layout layout(bytes);
            verifyInsideMargins(layout, name);
            if (name != QStringLiteral("Übersicht Abrechnungen") &&
                name != QStringLiteral("Übersicht Steuern") && name != QStringLiteral("Kolvar")) {
                for (const QString &receipt : receipts)
                    QVERIFY2(layout.pageOf(receipt) >= 0, qPrintable(name + u' ' + receipt));
            }
            if (name == QStringLiteral("Kolvar") || name == QStringLiteral("Abrechnung"))
                QVERIFY2(layout.pageOf(sum) >= 0, qPrintable(name));
        }
    }

    // Every amount of every printed document is one word on one line, from six digits to
    // 9.999.999, negative ones included, in the narrow balance cells of the profit report too.
    void everyAmountStaysWhole_data()
    {
        QTest::addColumn<QList<double>>("grossAmounts");
        QTest::addColumn<float>("ledgerAmount");
        QTest::addRow("117.999,75") << QList<double>{117999.75, 117999.75, 117999.75}
                                    << 117999.75f;
        QTest::addRow("1.710.846,75") << QList<double>{1710846.75, -12345.5} << 1710846.75f;
        QTest::addRow("9.999.999,00") << QList<double>{9999999.0} << 9999999.0f;
        QTest::addRow("negativ") << QList<double>{-3333333.25, -987654.5, 1000.25}
                                 << 3333333.25f;
    }

    void everyAmountStaysWhole()
    {
        QFETCH(QList<double>, grossAmounts);
        QFETCH(float, ledgerAmount);
        QList<ItemPtr> items;
        for (int i = 0; i < grossAmounts.size(); ++i) {
            const double gross = grossAmounts.at(i);
            // VAT of a quarter-cent grid, so every sum is exact in single precision.
            const double vat = std::round(std::abs(gross) * 0.19 / 1.19 * 4) / 4;
            ItemPtr item = numbered(entry(QStringLiteral("Beratung %1").arg(i), day(2015, 3, 2 + i),
                                          gross, vat),
                                    QStringLiteral("R%1").arg(i), QStringLiteral("B-%1").arg(i));
            items << (i == 0 ? unpaid(item) : item);
        }
        const QSet<QString> amounts = amountTexts(items, {ledgerAmount});
        QList<std::pair<QString, QByteArray>> documents = documentsOf(items);
        documents.append(ledgerPrints(ledgerAmount));
        QCOMPARE(documents.size(), 10);
        for (const auto &[name, bytes] : documents) {
            keep(QStringLiteral("betrag-") + QLatin1String(QTest::currentDataTag()) + u'-' + name,
                 bytes);
            Layout layout(bytes);
            const int large = verifyAmountsWhole(layout, name, amounts);
            if (QTest::currentTestFailed())
                return;
            // Every document prints at least one amount of six digits or more.
            QVERIFY2(large > 0, qPrintable(name));
        }
    }

    // A heading never ends a sheet without its figures: the turnover's column heads stand over
    // a period, "Saldo" over the balances and "Offene Posten" over the open amounts, whatever
    // the number of periods.
    void turnoverHeadingsKeepTheirFigures_data()
    {
        QTest::addColumn<int>("periods");
        for (int n = 1; n <= 40; ++n)
            QTest::addRow("%d", n) << n;
    }

    void turnoverHeadingsKeepTheirFigures()
    {
        QFETCH(int, periods);
        QList<ThelistPtr> list;
        for (int month = 1; month <= periods; ++month) {
            list << period(QStringLiteral("Monat %1").arg(month),
                           {unpaid(entry(QStringLiteral("Honorar"), day(2015, 1, 2), 142570.75,
                                         22763.25)),
                            entry(QStringLiteral("Miete"), day(2015, 1, 3), -5738.5, 916.25)});
        }
        YearReports::Input year = input(list);
        year.showUnpaid = true;
        year.prologue = ReportRendering::prologue();
        year.currency = QStringLiteral("&euro;");
        const QByteArray bytes = ReportRendering::pdf(YearReports::turnover(year, reportTexts()));
        keep(QStringLiteral("umsaetze-%1").arg(periods), bytes);
        Layout layout(bytes);
        const QRegularExpression amount(QStringLiteral("\\d,\\d\\d"));
        QSet<QString> found;
        for (int page = 0; page < layout.pageCount(); ++page) {
            const QString text = layout.text(page);
            for (const QString &heading : {QStringLiteral("Ausgaben"), QStringLiteral("Saldo"),
                                          QStringLiteral("Offene Posten")}) {
                const qsizetype at = text.lastIndexOf(heading);
                if (at < 0)
                    continue;
                found << heading;
                QVERIFY2(text.indexOf(amount, at) > at,
                         qPrintable(QStringLiteral("%1 alone at the foot of page %2 of %3")
                                        .arg(heading)
                                        .arg(page + 1)
                                        .arg(layout.pageCount())));
            }
        }
        QCOMPARE(found.size(), 3);
        // The twelve periods of an ordinary year need a second sheet: the cut falls between
        // periods or before the balances, never between "Saldo" and its amounts.
        if (periods == 12) {
            QCOMPARE(layout.pageCount(), 2);
            QCOMPARE(layout.pageOf(QStringLiteral("Saldo")),
                     layout.pageOf(AmountText::large(12 * (142570.75 - 5738.5), kGerman)));
        }
    }

    // All ten columns of the entry list print, the amounts whole.
    void overviewListPrintsEveryColumn()
    {
        OverviewDocument::Options options;
        options.withList = true;
        const PeriodPrintInput in = periodInput(period(QStringLiteral("März"), entries()));
        Layout layout(PrintJob::printedPdfFromHtml(OverviewDocument::html(in, options),
                                                   OverviewDocument::printFooter(in)));
        QVERIFY(layout.pageCount() >= 2);
        const QString list = layout.text(1);
        for (const char *word : {"Nr.", "Datum", "Bezeichnung", "Nummer", "Kategorie",
                                 "Kostenstelle", "exkl.", "Satz", "Summe", "\u21E4", "\u21E5",
                                 "2.225,30", "1.870,00", "-119,00", "-100,00", "-12.345,67"})
            QVERIFY2(list.contains(QString::fromUtf8(word)), word);
        // The arrow column ends inside the text, not beyond the sheet.
        QVERIFY(layout.box(1, QStringLiteral("\u21E4")).right() <= 595 - 18);
    }

    // The balance of the turnover sits under the income column, and so do the open items.
    void turnoverBalanceUnderTheIncomeColumn()
    {
        YearReports::Input year = input({period(QStringLiteral("März"), entries())});
        year.showUnpaid = true;
        Layout layout(ReportRendering::pdf(YearReports::turnover(year, reportTexts())));
        // Both right-aligned in the last column: "Einnahmen" (ohne Steuern) over "Saldo" (ohne).
        const QRectF income = layout.box(0, QStringLiteral("Einnahmen"), 1);
        const QRectF balance = layout.box(0, QStringLiteral("Saldo"), 1);
        QVERIFY(!income.isEmpty() && !balance.isEmpty());
        QVERIFY2(qAbs(income.right() - balance.right()) <= 2,
                 qPrintable(QStringLiteral("%1 / %2").arg(income.right()).arg(balance.right())));
    }

    // A period's heading and state never end a page whose next page holds its tables.
    void taxHeadingsOnTheirTablesPage()
    {
        QList<ThelistPtr> periods;
        for (int month = 1; month <= 12; ++month) {
            ThelistPtr p = period(QStringLiteral("Monat %1").arg(month), entries());
            p->setValue(ThelistKey::taxBool, Value::fromBool(month % 2 == 0));
            periods << p;
        }
        Layout layout(ReportRendering::pdf(YearReports::taxes(input(periods), reportTexts())));
        QVERIFY(layout.pageCount() > 1);
        for (int page = 0; page < layout.pageCount(); ++page) {
            const QString text = layout.text(page);
            // Each heading on the page is followed there by its "Einnahmen" table.
            for (int month = 1; month <= 12; ++month) {
                const QString heading = QStringLiteral("Monat %1\n").arg(month);
                const qsizetype at = text.indexOf(heading);
                if (at < 0)
                    continue;
                QVERIFY2(text.indexOf(QStringLiteral("Einnahmen"), at) > at,
                         qPrintable(QStringLiteral("Monat %1 on page %2").arg(month).arg(page + 1)));
            }
        }
    }
};

QTEST_MAIN(TestPrintedLayout)
#include "tst_printedlayout.moc"
