// The side ledgers on large books: the balance and a take-over in a book shown by its
// controller, the cash-book and asset prints and CSV files (against Python's csv module), and the
// yearly overview. The cash-book print is measured against the print engine's own rows
// (bench_print's "engine_rows") at the same count.
//
// Usage: bench_ledgers [--print-up-to N]   (the largest book printed; 100000 by default)
//        bench_ledgers --peak N            (child run: print N entries, report the peak memory)
#include "app/controllertree.h"
#include "app/textcleaning.h"
#include "enginerows.h"
#include "ledgers/allowanceledger.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/ledgerprint.h"
#include "ledgers/ledgertext.h"
#include "ledgers/yearlyoverview.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <cctype>
#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

namespace K = CashBookItemKey;

void print(const char *name, double value, int decimals = 3)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', decimals).constData());
    std::fflush(stdout);
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The median of eleven runs, for the steps that take a millisecond or less.
double median(const std::function<void()> &work)
{
    QList<double> runs;
    for (int i = 0; i < 11; ++i)
        runs.append(seconds(work));
    std::sort(runs.begin(), runs.end());
    return runs.at(runs.size() / 2);
}

double medianOfThree(const std::function<void()> &work)
{
    QList<double> runs{seconds(work), seconds(work), seconds(work)};
    std::sort(runs.begin(), runs.end());
    return runs.at(1);
}

// A book of 2024; `dated`: the entries spread over the year's days in the order of their numbers.
RecordList<CashBookItem> entries(int count, bool dated = false)
{
    auto list = makeList<CashBookItem>();
    list->reserve(count);
    for (int i = 1; i <= count; ++i) {
        auto e = std::make_shared<CashBookItem>();
        e->setValue(K::nummer, Value::fromInt(i));
        if (dated)
            e->setValue(K::date,
                        Value::date(QDateTime(
                            QDate(2024, 1, 1).addDays(qint64(i - 1) * 366 / count), QTime(10, 0))));
        e->setValue(K::vorfall, Value::text(QStringLiteral("Büromaterial, Lieferung „%1“").arg(i)));
        e->setValue(K::beleg, Value::text(QStringLiteral("B-%1").arg(i)));
        e->setValue(K::konto, Value::text(QStringLiteral("Bürobedarf")));
        if (i % 3)
            e->setValue(K::sumEinnahme, Value::fromFloat(float(i % 2000) + 0.25f));
        else
            e->setValue(K::sumAusgabe, Value::fromFloat(float(i % 700) + 0.5f));
        e->setValue(K::taxRate, Value::fromFloat(19));
        e->setValue(K::taxAmount, Value::fromFloat(float(i % 300) + 0.19f));
        list->append(e);
    }
    return list;
}

QList<RecordPtr> records(const RecordList<CashBookItem> &list)
{
    return QList<RecordPtr>(list->begin(), list->end());
}

QList<RecordPtr> assets(int count)
{
    QList<RecordPtr> list;
    for (int i = 1; i <= count; ++i) {
        auto a = std::make_shared<Allowance>();
        a->setValue(AllowanceKey::titel, Value::text(QStringLiteral("Maschine %1").arg(i)));
        a->setValue(AllowanceKey::sumComplete, Value::fromFloat(float(i % 5000) + 999.5f));
        a->setValue(AllowanceKey::sumPerYear, Value::fromFloat(float(i % 1000) + 0.5f));
        a->setValue(AllowanceKey::taxAmount, Value::fromFloat(float(i % 1900)));
        a->setValue(AllowanceKey::duePeriod, Value::text(QStringLiteral("5 Jahre")));
        a->setValue(AllowanceKey::comment, Value::text(QStringLiteral("Kommentar \"%1\"").arg(i)));
        list.append(a);
    }
    return list;
}

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

QByteArray printBook(int count, const Settings &settings, int *pages = nullptr)
{
    Cashbook book;
    book.setValue(CashbookKey::title, Value::text("2024"));
    const QByteArray pdf = LedgerPrint::pdf(CashBookLedger::report(
        book, records(entries(count)), settings, QDate(2024, 6, 1), QString()));
    if (pages) {
        // The page tree's count: page objects are written twice when the page count is laid
        // under the pages afterwards, so counting them counted every page twice.
        *pages = 0;
        for (qsizetype at = pdf.lastIndexOf("/Count ") + 7; at >= 7 && at < pdf.size() &&
                                                            std::isdigit(uchar(pdf.at(at)));
             ++at)
            *pages = *pages * 10 + (pdf.at(at) - '0');
    }
    return pdf;
}

// The cash book's whole export: the text, the cleaner, the bytes and the file.
double ourCsv(const QList<RecordPtr> &rows, const QString &path)
{
    return seconds([&] {
        const QString text = CashBookLedger::csvText(rows);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(TextCleaning::zapGremlinsInString(text).toUtf8());
    });
}

double pythonCsv(const QList<RecordPtr> &rows, const QTemporaryDir &dir)
{
    // The same field texts, handed over untimed.
    QFile source(dir.filePath(QStringLiteral("rows.txt")));
    source.open(QIODevice::WriteOnly);
    const QString text = CashBookLedger::csvText(rows);
    QString fields;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        QStringView rest = line.mid(1, line.size() - 3); // without the outer quote and ";
        fields += rest.toString().replace(QStringLiteral("\";\""), QStringLiteral("\x1f"));
        fields += QLatin1Char('\n');
    }
    source.write(fields.toUtf8());
    source.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(KOLVAR_BENCH_DIR "/ledgers_csv.py"), source.fileName(),
                  dir.filePath(QStringLiteral("python.csv"))});
    if (!python.waitForFinished(600000))
        return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

int option(const char *name, int fallback)
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.conf")));
    settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));

    if (const int rows = option("--peak", 0)) {
        int pages = 0;
        printBook(rows, settings, &pages);
        std::printf("peak_mb: %s\npages: %d\n", QByteArray::number(peakMb(), 'f', 0).constData(),
                    pages);
        return 0;
    }
    const int printUpTo = option("--print-up-to", 100000);

    QMap<QByteArray, double> figures;
    for (int count : {10000, 100000}) {
        const QByteArray suffix = count == 10000 ? "_10k" : "_100k";
        // A book of `count` entries shown by the program's controllers.
        ControllerTree tree(settings);
        auto clients = makeList<Client>();
        auto client = std::make_shared<Client>();
        auto book = std::make_shared<Cashbook>();
        book->setValue(CashbookKey::title, Value::text("2024"));
        book->setItems(entries(count, true));
        double sum = 0;
        for (const CashBookItemPtr &e : *book->items())
            sum += e->floatValue(K::sumEinnahme) - e->floatValue(K::sumAusgabe);
        book->setValue(CashbookKey::kassenbestand, Value::fromFloat(float(sum)));
        client->setCashbooks(makeList<Cashbook>({book}));
        clients->append(client);
        CashBookLedger::prepare(*tree.cashBookItems());
        tree.clients()->setContent(clients);

        // Each change is checked against the days after its own and keeps the running balance
        // of those days: a deposit on the last day, taken out again, and take-overs of the last
        // day and of the middle of the year (the half of the book after it checked and kept).
        const QDate last(2024, 12, 31);
        int refused = 0;
        const double balance = median([&] {
            const CashBookItemPtr e =
                CashBookLedger::addDeposit(*tree.cashBookItems(), *book, "Einlage", 50, last);
            refused += !e || !CashBookLedger::deleteEntry(*tree.cashBookItems(), *book, e);
        });
        figures["cashbook_balance_ms" + suffix] = balance * 1000;
        Item journal;
        journal.setValue(ItemKey::kind, Value::fromInteger(1));
        journal.setValue(ItemKey::amount, Value::text("12,34"));
        journal.setValue(ItemKey::date, Value::date(QDateTime(last, QTime(12, 0))));
        const double takeOver = median([&] {
            refused += !CashBookLedger::takeOver(*tree.cashBookItems(), *book, journal, "Papier",
                                                 "B", "K");
        });
        figures["cashbook_takeover_ms" + suffix] = takeOver * 1000;
        journal.setValue(ItemKey::date, Value::date(QDateTime(QDate(2024, 7, 1), QTime(12, 0))));
        const double midYear = median([&] {
            refused += !CashBookLedger::takeOver(*tree.cashBookItems(), *book, journal, "Papier",
                                                 "B", "K");
        });
        figures["cashbook_takeover_midyear_ms" + suffix] = midYear * 1000;
        if (refused)
            std::fprintf(stderr, "%d changes refused\n", refused);

        const QList<RecordPtr> rows = records(book->items());
        figures["cashbook_csv_s" + suffix] = ourCsv(rows, dir.filePath(QStringLiteral("o.csv")));
        if (count == 100000) {
            figures["python_csv_s"] = pythonCsv(rows, dir);
            if (figures["python_csv_s"] > 0)
                figures["csv_vs_python_csv"] =
                    figures["cashbook_csv_s_100k"] / figures["python_csv_s"];
        }
        if (count <= printUpTo) {
            // Medians of three, so that the growth and the ratios compare like with like.
            figures["cashbook_print_s" + suffix] =
                medianOfThree([&] { printBook(count, settings); });
            // The print engine's own rows at the same count, in the same run and clock.
            if (count >= 10000) {
                const PrinterItems rows = EngineRows::items(count);
                figures["engine_rows_s" + suffix] = medianOfThree([&] { EngineRows::pdf(rows); });
            }
        }

        auto period = std::make_shared<Thelist>();
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<Item>();
            item->setValue(ItemKey::date,
                           Value::date(QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(9, 0))));
            item->setValue(ItemKey::incomeWithout, Value::fromFloat(float(i % 100)));
            item->setValue(ItemKey::expenseWithout, Value::fromFloat(-float(i % 50)));
            period->items()->append(item);
        }
        figures["overview_ms" + suffix] =
            median([&] { YearlyOverview::generate({period}); }) * 1000;
    }
    for (int count : {1000, 10000}) {
        const QByteArray suffix = count == 1000 ? "_1k" : "_10k";
        const QList<RecordPtr> list = assets(count);
        figures["assets_print_s" + suffix] = seconds([&] {
            LedgerPrint::pdf(AllowanceLedger::report(list, settings, QDate(2024, 6, 1)));
        });
        // A few milliseconds at 1,000 assets: one run would measure the disk more than us.
        figures["assets_csv_s" + suffix] = median([&] {
            const QString text = AllowanceLedger::csvText(list);
            QFile file(dir.filePath(QStringLiteral("a.csv")));
            file.open(QIODevice::WriteOnly);
            file.write(TextCleaning::zapGremlinsInString(text).toUtf8());
        });
    }
    if (printUpTo >= 100000) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peak"), QStringLiteral("100000")});
        child.waitForFinished(-1);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(':');
            if (parts.size() == 2)
                figures[parts[0] == "pages" ? "print_pages" : "print_peak_mb"] =
                    parts[1].trimmed().toDouble();
        }
    }

    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        print(it.key().constData(), it.value(), it.key().endsWith("pages") ? 0 : 3);
    const auto growth = [&](const char *name, const char *small, const char *large) {
        if (figures.contains(small) && figures.contains(large) && figures[small] > 0)
            print(name, figures[large] / figures[small], 2);
    };
    growth("cashbook_balance_ms_growth", "cashbook_balance_ms_10k", "cashbook_balance_ms_100k");
    growth("cashbook_takeover_ms_growth", "cashbook_takeover_ms_10k", "cashbook_takeover_ms_100k");
    growth("cashbook_takeover_midyear_ms_growth", "cashbook_takeover_midyear_ms_10k",
           "cashbook_takeover_midyear_ms_100k");
    growth("cashbook_print_s_growth", "cashbook_print_s_10k", "cashbook_print_s_100k");
    growth("cashbook_print_vs_engine_rows_10k", "engine_rows_s_10k", "cashbook_print_s_10k");
    growth("cashbook_print_vs_engine_rows_100k", "engine_rows_s_100k", "cashbook_print_s_100k");
    growth("cashbook_csv_s_growth", "cashbook_csv_s_10k", "cashbook_csv_s_100k");
    growth("overview_ms_growth", "overview_ms_10k", "overview_ms_100k");
    growth("assets_print_s_growth", "assets_print_s_1k", "assets_print_s_10k");
    growth("assets_csv_s_growth", "assets_csv_s_1k", "assets_csv_s_10k");
    return 0;
}
