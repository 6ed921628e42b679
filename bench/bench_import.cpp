// The imports on large files: a 100,000-row Windows-1252 CSV file (and its first 10,000 rows) and
// a UTF-8 copy of it against Python's csv module on the same file, and GrandTotal files of 10,000
// and 1,000 invoices of three lines each, binary and XML, against Python's plistlib on the same
// bytes. Files are made with a fixed seed; Python (python3) writes the property lists and times
// its own readers.
//
// Each size is timed first in a process of its own, started afresh (`bench_import --csv FILE` or
// `--kolpro FILE per-invoice|per-line`), so that neither size finds memory the other freed: an
// import of 10,000 rows after one of 100,000 would run on mapped pages and make the growth look
// steeper than it is.
#include "import/csvimport.h"
#include "import/importsession.h"
#include "model/thelist.h"
#include "platform/encodings.h"
#include "platform/listcontroller.h"
#include "platform/recordlistref.h"
#include "platform/settings.h"

#include "benchfigures.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

void print(const char *name, double value)
{
    printFigure(name, value, 3);
    std::fflush(stdout);
}

QString python(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void writeCsv(const QString &path, int rows, Encodings::Encoding encoding)
{
    QRandomGenerator random(20160101);
    const QStringList titles{QStringLiteral("Bürobedarf „Müller“"), QStringLiteral("Honorar"),
                             QStringLiteral("Fahrtkosten, Köln"), QStringLiteral("Porto")};
    const int rates[] = {19, 7, 0};
    QString text;
    text.reserve(rows * 90);
    for (int i = 0; i < rows; ++i) {
        const int cents = int(random.bounded(1, 500000));
        const bool expense = random.bounded(2) == 0;
        QString amount = QLocale(QLocale::German, QLocale::Germany).toString(cents / 100.0, 'f', 2);
        text += QStringLiteral("\"%1.%2.2016\";\"R%3\";\"%4\";\"RE-%3\";\"Kategorie\";\"%5\";"
                               "\"Konto äöü\";\"%6\";\"%7%8\"\r\n")
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i)
                    .arg(titles[i % titles.size()])
                    .arg(4000 + i % 100)
                    .arg(rates[i % 3])
                    .arg(expense ? QStringLiteral("-") : QString(), amount);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    file.write(Encodings::encodeLossy(text, encoding));
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct CsvTimes
{
    double parse = 0, build = 0, append = 0;
    long parseFaults = 0, buildFaults = 0;
    double total() const { return parse + build + append; }
};

CsvTimes importCsv(const QString &path, Settings &settings)
{
    CsvTimes t;
    QElapsedTimer timer;
    long faults = minorFaults();
    timer.start();
    const auto rows = CsvImport::readFile(path);
    t.parse = timer.nsecsElapsed() / 1e6;
    t.parseFaults = minorFaults() - faults;
    if (!rows.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(rows.error));
        std::exit(1);
    }
    faults = minorFaults();
    timer.restart();
    const auto built = CsvImport::buildEntries(rows.value, ConfiguredRates::fromSettings(settings));
    t.build = timer.nsecsElapsed() / 1e6;
    t.buildFaults = minorFaults() - faults;
    if (!built.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(built.error));
        std::exit(1);
    }
    ListController period;
    period.setContent(RecordListRef(makeList<Item>()));
    timer.restart();
    CsvImport::appendEntries(period, built.value);
    t.append = timer.nsecsElapsed() / 1e6;
    return t;
}

// The figures a child prints, by name.
QMap<QByteArray, double> runChild(const QStringList &arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    QMap<QByteArray, double> figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            figures[line.left(colon)] = line.mid(colon + 1).trimmed().toDouble();
    }
    return figures;
}

// The figures of `runs` fresh processes.
QList<QMap<QByteArray, double>> childRuns(int runs, const QStringList &arguments)
{
    QList<QMap<QByteArray, double>> all;
    for (int i = 0; i < runs; ++i)
        all.append(runChild(arguments));
    return all;
}

// The fastest of the runs by the figure `by`.
QMap<QByteArray, double> fastest(const QList<QMap<QByteArray, double>> &runs, const QByteArray &by)
{
    return *std::min_element(runs.begin(), runs.end(), [&by](const auto &a, const auto &b) {
        return a.value(by) < b.value(by);
    });
}

// The median of the runs' figure `by`: one run disturbed by the machine's other work does not
// decide a growth.
double median(const QList<QMap<QByteArray, double>> &runs, const QByteArray &by)
{
    QList<double> values;
    for (const auto &run : runs)
        values.append(run.value(by));
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The fastest of `runs` fresh processes by the figure `by`.
QMap<QByteArray, double> bestChild(int runs, const QStringList &arguments, const QByteArray &by)
{
    return fastest(childRuns(runs, arguments), by);
}

// The settings every run imports with: rates 19 and 7, a documents folder.
void prepare(Settings &settings, const QTemporaryDir &dir)
{
    settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
    QDir().mkpath(dir.filePath(QStringLiteral("docs")));
    settings.setString(QStringLiteral("prefsDocPath"), dir.filePath(QStringLiteral("docs")));
}

const char *makeKolpro = R"(
import datetime, plistlib, random, sys
random.seed(20160101)
count, binary, path = int(sys.argv[1]), sys.argv[2] == "binary", sys.argv[3]
invoices = []
for i in range(count):
    lines = [{"uid": f"l{i}-{j}", "name": f"Posten {j} äöü", "cost": round(random.uniform(1, 900), 2),
              "taxPercentage": 19.0} for j in range(3)]
    invoices.append({"uid": f"inv-{i}", "name": f"RE-{i}", "clientName": f"Kunde {i % 97} GmbH",
                     "gross": round(sum(l["cost"] for l in lines), 2), "items": lines,
                     "dateDue": datetime.datetime(2016, 1 + i % 12, 1 + i % 28),
                     "datePaid": datetime.datetime(2016, 1 + i % 12, 1 + i % 28),
                     "dateSent": datetime.datetime(2016, 1 + i % 12, 1 + i % 28)})
with open(path, "wb") as f:
    plistlib.dump(invoices, f, fmt=plistlib.FMT_BINARY if binary else plistlib.FMT_XML)
)";

const char *timePlistlib = R"(
import plistlib, sys, time
data = open(sys.argv[1], "rb").read()
best = None
for _ in range(3):
    start = time.perf_counter(); plistlib.loads(data); ms = (time.perf_counter() - start) * 1000
    best = ms if best is None else min(best, ms)
print(best)
)";

const char *timeCsv = R"(
import csv, sys, time
best = None
for _ in range(3):
    start = time.perf_counter()
    with open(sys.argv[1], newline="", encoding=sys.argv[2]) as f:
        rows = list(csv.reader(f, delimiter=";"))
    ms = (time.perf_counter() - start) * 1000
    best = ms if best is None else min(best, ms)
print(best)
)";

// Opening (read, check, build) and, after a date source, the import step.
double importKolpro(const QString &path, Settings &settings, InvoiceImport::GrandTotalKind kind,
                    ListController &period)
{
    QElapsedTimer timer;
    timer.start();
    ImportSession session(ImportSession::Program::GrandTotal, settings);
    if (!session.open(path, kind).ok() || !session.applyDate(InvoiceImport::DueDate).ok()
        || !session.importInto(period, ClientPtr()).ok())
        std::exit(1);
    return timer.nsecsElapsed() / 1e6;
}

double best(int runs, const std::function<double()> &run)
{
    double result = run();
    for (int i = 1; i < runs; ++i)
        result = std::min(result, run());
    return result;
}

// One cold import in this process: `--csv FILE` or `--kolpro FILE per-invoice|per-line`.
int childRun(const QStringList &arguments)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("bench.conf")));
    prepare(settings, dir);
    if (arguments.at(1) == QLatin1String("--csv")) {
        const CsvTimes t = importCsv(arguments.at(2), settings);
        print("parse_ms", t.parse);
        print("build_ms", t.build);
        print("append_ms", t.append);
        print("total_ms", t.total());
        print("parse_faults", double(t.parseFaults));
        print("build_faults", double(t.buildFaults));
        return 0;
    }
    const auto kind = arguments.at(3) == QLatin1String("per-line")
                          ? InvoiceImport::GrandTotalKind::PerLine
                          : InvoiceImport::GrandTotalKind::PerInvoice;
    ListController period;
    period.setContent(RecordListRef(makeList<Item>()));
    const long faults = minorFaults();
    print("total_ms", importKolpro(arguments.at(2), settings, kind, period));
    print("faults", double(minorFaults() - faults));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1).startsWith(QLatin1String("--")))
        return childRun(arguments);
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("bench.conf")));
    prepare(settings, dir);

    const QString csvLarge = dir.filePath(QStringLiteral("100k.csv"));
    const QString csvSmall = dir.filePath(QStringLiteral("10k.csv"));
    const QString csvUtf8 = dir.filePath(QStringLiteral("100k-utf8.csv"));
    writeCsv(csvLarge, 100000, Encodings::Encoding::Windows1252);
    writeCsv(csvSmall, 10000, Encodings::Encoding::Windows1252);
    writeCsv(csvUtf8, 100000, Encodings::Encoding::Utf8);
    const auto csvChild = [](const QString &path) {
        return bestChild(5, {QStringLiteral("--csv"), path}, "total_ms");
    };
    const QMap<QByteArray, double> large = csvChild(csvLarge);
    const QMap<QByteArray, double> small = csvChild(csvSmall);
    const QMap<QByteArray, double> utf8 = csvChild(csvUtf8);
    const double pythonCsv =
        python(QString::fromUtf8(timeCsv), {csvLarge, QStringLiteral("cp1252")}).toDouble();
    const double pythonUtf8 =
        python(QString::fromUtf8(timeCsv), {csvUtf8, QStringLiteral("utf-8")}).toDouble();
    print("csv_parse_ms", large["parse_ms"]);
    print("csv_build_ms", large["build_ms"]);
    print("csv_append_ms", large["append_ms"]);
    print("csv_import_ms", large["total_ms"]);
    print("csv_import_ms_10k", small["total_ms"]);
    print("csv_minor_faults_10k", small["parse_faults"] + small["build_faults"]);
    print("csv_minor_faults_100k", large["parse_faults"] + large["build_faults"]);
    print("csv_minor_faults_build_100k", large["build_faults"]);
    print("python_csv_ms", pythonCsv);
    print("csv_vs_python_csv", large["total_ms"] / pythonCsv);
    print("csv_growth_10k_100k", large["total_ms"] / small["total_ms"]);
    print("csv_utf8_parse_ms", utf8["parse_ms"]);
    print("csv_utf8_import_ms", utf8["total_ms"]);
    print("python_csv_utf8_ms", pythonUtf8);
    print("csv_utf8_vs_python_csv", utf8["total_ms"] / pythonUtf8);

    // Three imports in this process, the fastest kept: the way the parse was timed before each
    // size had a process of its own, for comparing the parse across versions.
    CsvTimes inProcess = importCsv(csvLarge, settings);
    for (int i = 0; i < 2; ++i) {
        const CsvTimes again = importCsv(csvLarge, settings);
        if (again.total() < inProcess.total())
            inProcess = again;
    }
    print("csv_parse_ms_in_process", inProcess.parse);

    // The same in this process, with memory it already holds: freed memory is kept instead of
    // going back to the system, so a later import finds its pages mapped. What separates these
    // figures from the ones above is the cost of fresh pages.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    importCsv(csvLarge, settings); // maps the pages once
    const long faults = minorFaults();
    const double largeWarm = best(3, [&] { return importCsv(csvLarge, settings).total(); });
    print("csv_minor_faults_100k_warm", double(minorFaults() - faults) / 3.0);
    const double smallWarm = best(3, [&] { return importCsv(csvSmall, settings).total(); });
    print("csv_import_ms_warm", largeWarm);
    print("csv_growth_10k_100k_warm", largeWarm / smallWarm);

    for (const char *form : {"binary", "xml"}) {
        const QString suffix = QString::fromLatin1(form);
        QMap<int, double> perInvoice;
        QMap<int, double> perInvoiceMedian;
        for (int count : {1000, 10000}) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.kolpro").arg(count).arg(suffix));
            python(QString::fromUtf8(makeKolpro), {QString::number(count), suffix, path});
            auto freshPeriod = [] {
                auto period = std::make_unique<ListController>();
                period->setContent(RecordListRef(makeList<Item>()));
                return period;
            };
            const QList<QMap<QByteArray, double>> runs =
                childRuns(5, {QStringLiteral("--kolpro"), path, QStringLiteral("per-invoice")});
            const QMap<QByteArray, double> cold = fastest(runs, "total_ms");
            perInvoice[count] = cold["total_ms"];
            perInvoiceMedian[count] = median(runs, "total_ms");
            print(qPrintable(QStringLiteral("kolpro_minor_faults_%1_%2").arg(count).arg(suffix)),
                  cold["faults"]);
            if (count != 10000)
                continue;
            const double perLine = best(3, [&] {
                auto period = freshPeriod();
                return importKolpro(path, settings, InvoiceImport::GrandTotalKind::PerLine, *period);
            });
            auto full = freshPeriod();
            importKolpro(path, settings, InvoiceImport::GrandTotalKind::PerInvoice, *full);
            const double reimport = best(3, [&] {
                return importKolpro(path, settings, InvoiceImport::GrandTotalKind::PerInvoice, *full);
            });
            const double plistlib = python(QString::fromUtf8(timePlistlib), {path}).toDouble();
            std::printf("# %s, 10,000 invoices of 3 lines\n", form);
            print(qPrintable(QStringLiteral("kolpro_per_line_ms_%1").arg(suffix)), perLine);
            print(qPrintable(QStringLiteral("kolpro_per_invoice_ms_%1").arg(suffix)), perInvoice[count]);
            print(qPrintable(QStringLiteral("kolpro_reimport_ms_%1").arg(suffix)), reimport);
            print(qPrintable(QStringLiteral("plistlib_load_ms_%1").arg(suffix)), plistlib);
            print(qPrintable(QStringLiteral("kolpro_vs_plistlib_%1").arg(suffix)),
                  perInvoice[count] / plistlib);
        }
        // The growth from the medians of five cold runs of each size.
        print(qPrintable(QStringLiteral("kolpro_growth_1k_10k_%1").arg(suffix)),
              perInvoiceMedian[10000] / perInvoiceMedian[1000]);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    print("peak_memory_mb", usage.ru_maxrss / 1024.0);
    return 0;
}
