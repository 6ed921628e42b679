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
#include <QTemporaryDir>
#include <QTest>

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
QList<std::pair<QString, QByteArray>> ledgerPrints()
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
                        Value::fromFloat(123456.78f));
        entry->setValue(CashBookItemKey::taxRate, Value::fromFloat(19));
        entry->setValue(CashBookItemKey::taxAmount, Value::fromFloat(19711.58f));
        cash << entry;
        auto asset = std::make_shared<Allowance>();
        asset->setValue(AllowanceKey::titel, Value::text(longText));
        asset->setValue(AllowanceKey::sumComplete, Value::fromFloat(123456.78f));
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
        thing->setValue(InventoryItemKey::brutto, Value::fromFloat(123456.78f));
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
