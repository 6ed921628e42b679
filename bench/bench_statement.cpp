// The VAT figures and the statement of a period: the figures of a 10,000-entry period and of a
// 100,000-entry "Jahr" (every tag and kind, unpaid entries, entries without VAT) against the
// same sums over a vector of the seven values they read; and the statement PDF of a 1,000-entry
// period against the print engine alone on the same blocks.
// Prints "name: value" lines; each time is the median of five runs of processor time, each run
// after touching 256 MB so that none starts from a warm cache.

#include "statement/vatfigures.h"
#include "statementfixture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPdfDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Evicts the caches: 256 MB written and read once.
void touchMemory()
{
    static std::vector<char> block(256u << 20);
    volatile long sum = 0;
    for (size_t i = 0; i < block.size(); i += 64) {
        block[i] = char(i);
        sum = sum + block[i];
    }
}

// The median of five runs; each run returns the time of its own timed part.
double medianOf(const std::function<double()> &run)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        touchMemory();
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

double median(const std::function<void()> &run)
{
    return medianOf([&run] {
        const double start = cpuMs();
        run();
        return cpuMs() - start;
    });
}


// The seven values the figures read, extracted beforehand.
struct Plain
{
    int kind;
    bool taxed;
    int tag;
    float taxFeeGet;
    float expenseWith;
    float taxFeePay;
    float incomeWithout;
};

double plainSums(const std::vector<Plain> &values)
{
    double input[6] = {}, expenses[6] = {}, output[6] = {}, income[6] = {};
    for (const Plain &v : values) {
        if (!v.taxed || v.tag < 1 || v.tag > 5)
            continue;
        if (v.kind == 1) {
            input[v.tag] += v.taxFeeGet;
            expenses[v.tag] += v.expenseWith;
        } else {
            output[v.tag] += v.taxFeePay;
            income[v.tag] += v.incomeWithout;
        }
    }
    double all = 0;
    for (int tag = 1; tag <= 5; ++tag)
        all += input[tag] + expenses[tag] + output[tag] + income[tag];
    return all;
}

void print(const char *name, double value, int decimals = 0)
{
    std::printf("%s: %s\n", name, qPrintable(QLocale::c().toString(value, 'f', decimals)));
    std::fflush(stdout);
}

int pageCount(QByteArray pdf)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.print.debug=false"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QList<ItemPtr> period = StatementFixture::makeEntries(10000);
    const QList<ItemPtr> year = StatementFixture::makeEntries(100000);
    volatile double sink = 0;

    const double figures10k =
        median([&] { sink = VatFigures::compute(period).figure(VatFigures::Saldo); });
    const double figures100k =
        median([&] { sink = VatFigures::compute(year).figure(VatFigures::Saldo); });
    std::vector<Plain> plain;
    plain.reserve(size_t(year.size()));
    for (const ItemPtr &item : year) {
        plain.push_back({int(item->integerValue(ItemKey::kind)), item->boolValue(ItemKey::taxBool),
                         int(item->integerValue(ItemKey::taxTag)),
                         float(item->floatValue(ItemKey::taxFeeGet)),
                         float(item->floatValue(ItemKey::expenseWith)),
                         float(item->floatValue(ItemKey::taxFeePay)),
                         float(item->floatValue(ItemKey::incomeWithout))});
    }
    const double plain100k = median([&] { sink = plainSums(plain); });
    print("vat_figures_10k_ms", figures10k, 2);
    print("vat_figures_100k_ms", figures100k, 2);
    print("plain_loop_100k_ms", plain100k, 3);
    print("figures_vs_plain_loop", figures100k / plain100k, 1);
    print("figures_growth_10k_to_100k", figures100k / figures10k, 2);

    const PeriodPrintInput input = StatementFixture::input(1000);
    const VatFigures figures = VatFigures::compute(*input.period->items());

    QByteArray pdf;
    const double statementMs = median([&] { pdf = StatementDocument::pdf(input, figures); });
    const double engineMs = medianOf([&] {
        // The blocks are made outside the engine's time.
        PrinterItems items = StatementDocument::items(input, figures);
        const double start = cpuMs();
        sink = double(StatementFixture::enginePdf(items, input).size());
        return cpuMs() - start;
    });
    print("statement_pdf_1k_ms", statementMs);
    print("statement_pdf_pages", pageCount(pdf));
    print("statement_vs_engine", statementMs / engineMs, 2);
    return 0;
}
