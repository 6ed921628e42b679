// Hostile files against honest ones of the same size, in the same run: a period archive whose
// entries all name one stored dictionary (as one uid, and as many uids on one stored object),
// read as the user's own database is read; a year archive whose periods all name one period,
// refused by the import, against the import of an honest year (time, and peak memory in a
// process of its own); a printed text holding one very long word (the print engine against Qt's
// own print()), and the refusal alert of a CSV file whose first cell is huge. Prints
// "name: value" lines; times are processor time, so other load on the machine does not count.
#include "benchfigures.h"

#include "app/exchangearchives.h"
#include "app/hostilearchives.h"
#include "model/model.h"
#include "import/csvimport.h"
#include "import/importfeature.h"
#include "print/fontsubstitutes.h"
#include "print/printerdocument.h"
#include "print/printeritem.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double cpuMs()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// Best of `runs` timings of `work`.
double best(int runs, const std::function<void()> &work)
{
    double fastest = 0;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        work();
        const double ms = cpuMs() - start;
        if (i == 0 || ms < fastest)
            fastest = ms;
    }
    return fastest;
}

// A period file read as the user's own database is read: sharing kept, so the whole shared
// dictionary is decoded (an import refuses such a file at once).
ThelistPtr readKeepingSharing(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const KeyedArchive::Result read = Model::unarchive(file.readAll());
    return read.ok() ? read.value.objectAs<Thelist>() : nullptr;
}

double loadMs(const QString &path, qsizetype expectedEntries)
{
    return best(3, [&] {
        const ThelistPtr period = readKeepingSharing(path);
        if (!period || period->items()->size() != expectedEntries) {
            std::fprintf(stderr, "%s: not read\n", qPrintable(path));
            std::exit(1);
        }
    });
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::exit(1);
    return path;
}

qsizetype entriesIn(const QString &path)
{
    const ThelistPtr period = readKeepingSharing(path);
    return period ? period->items()->size() : -1;
}

// "Kolvar Jahr importieren" reading a file: refused (false) or read.
bool importYear(const QString &path)
{
    return ExchangeArchives::readYear(path).ok();
}

// The import of one year file alone in a process of its own: its peak memory.
double importPeakMb(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("import-year"), path});
    child.waitForFinished(-1);
    const QByteArray output = child.readAllStandardOutput().trimmed();
    return output.startsWith("peak_mb: ") ? output.mid(9).toDouble() : -1.0;
}

// A year whose 1,000 periods all name one period, of about `bytes` bytes, and an honest year of
// the same size: refusing the one against importing the other.
void amplifiedYear(const QTemporaryDir &dir, qsizetype bytes, bool time, bool peak)
{
    const qsizetype perEntry =
        (ExchangeArchives::encodeYear(HostileArchives::amplifiedYear(1000, 200)).size() -
         ExchangeArchives::encodeYear(HostileArchives::amplifiedYear(1000, 100)).size()) / 100;
    const QByteArray hostile = ExchangeArchives::encodeYear(
        HostileArchives::amplifiedYear(1000, int(bytes / std::max<qsizetype>(1, perEntry))));
    const QString kb = QString::number(bytes / 1000);
    const QString bad = write(dir, QStringLiteral("amplified-%1.kvdby").arg(kb), hostile);
    const QString good = write(dir, QStringLiteral("plain-%1.kvdby").arg(kb),
                               ExchangeArchives::encodeYear(
                                   HostileArchives::plainYearOfSize(hostile.size())));
    if (importYear(bad) || !importYear(good)) {
        std::fprintf(stderr, "the amplified year was read or the honest one refused\n");
        std::exit(1);
    }
    const QByteArray name = "amplified_year";
    std::printf("%s_bytes_%skb: %lld / %lld\n", name.constData(), qPrintable(kb),
                qlonglong(hostile.size()), qlonglong(QFileInfo(good).size()));
    if (time) {
        const double refusedMs = best(5, [&] { importYear(bad); });
        const double plainMs = best(5, [&] { importYear(good); });
        printFigure(name + "_refusal_ms_" + kb.toLatin1() + "kb", refusedMs, 2);
        printFigure("plain_year_import_ms_" + kb.toLatin1() + "kb", plainMs, 2);
        printFigure(name + "_refusal_vs_plain_" + kb.toLatin1() + "kb",
                    refusedMs / std::max(plainMs, 0.01), 2);
    }
    if (peak) {
        const double refusedMb = importPeakMb(bad);
        const double plainMb = importPeakMb(good);
        printFigure(name + "_refusal_peak_mb", refusedMb, 1);
        printFigure("plain_year_import_peak_mb", plainMb, 1);
        printFigure(name + "_refusal_peak_vs_plain_" + QByteArray::number(bytes / 1000000) + "mb",
                    refusedMb / plainMb, 2);
    }
}

// Hostile load time over honest load time for a file of about the same size.
double archiveRatio(const QTemporaryDir &dir, const char *name, const QByteArray &hostile,
                    int keys)
{
    const QString bad = write(dir, QStringLiteral("%1-hostile.kvdbt").arg(QLatin1String(name)),
                              hostile);
    const QString good = write(dir, QStringLiteral("%1-plain.kvdbt").arg(QLatin1String(name)),
                               HostileArchives::plainPeriodOfSize(hostile.size(), keys));
    const double hostileMs = loadMs(bad, entriesIn(bad));
    const double plainMs = loadMs(good, entriesIn(good));
    printFigure(QByteArray(name) + "_hostile_ms", hostileMs, 1);
    printFigure(QByteArray(name) + "_plain_ms", plainMs, 1);
    std::printf("%s_bytes: %lld / %lld\n", name, qlonglong(hostile.size()),
                qlonglong(QFileInfo(good).size()));
    return hostileMs / std::max(plainMs, 0.1);
}

QByteArray toPdf(const std::function<void(QPdfWriter &)> &print)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(40, 40, 40, 60), QPageLayout::Point);
    print(writer);
    return bytes;
}

// A comment of `length` letters without a break, as the engine prints it and as Qt does; in a
// paragraph or in the cell of a table of a report.
void longWord(int length, bool inCell = false)
{
    const QString word = QString(length, QLatin1Char('x'));
    const QString html =
        inCell ? QStringLiteral("<table width=\"100%\"><tr><td width=\"20%\">Kommentar</td>"
                                "<td>%1</td></tr></table>")
                     .arg(word)
               : QStringLiteral("<p>Kommentar: %1</p>").arg(word);
    const double engineMs = best(2, [&] {
        auto item = std::make_shared<PrinterItem>();
        item->setHtml(html);
        item->setLeftMargin(40);
        item->setRightMargin(40);
        PrinterDocument document({item});
        document.setTopMargin(40);
        document.setBottomMargin(60);
        if (document.PDFDocument().isEmpty())
            std::exit(1);
    });
    const double qtMs = best(2, [&] {
        QTextDocument document;
        document.setHtml(html);
        FontSubstitutes::apply(&document);
        toPdf([&](QPdfWriter &writer) { document.print(&writer); });
    });
    const char *name = inCell ? "long_word_in_cell" : "long_word";
    printFigure(QByteArray(name) + "_engine_ms", engineMs, 1);
    printFigure(QByteArray(name) + "_qt_ms", qtMs, 1);
    printFigure(QByteArray(name) + "_vs_qt_" + QByteArray::number(length / 1000) + "k",
                engineMs / std::max(qtMs, 0.1), 2);
}

// The refusal of a CSV file whose first cell is `cellBytes` long: the alert's text made and laid
// out in a message box, as the import shows it.
void hugeCell(const QTemporaryDir &dir, qsizetype cellBytes)
{
    QByteArray csv(cellBytes, 'x');
    csv += ";;;;;;;;\n";
    const QString path = write(dir, QStringLiteral("huge.csv"), csv);
    const auto rows = CsvImport::readFile(path);
    QString reason = rows.error;
    if (rows.ok()) {
        const auto built = CsvImport::buildEntries(rows.value, ConfiguredRates::of(19, 7, {}));
        reason = built.error;
    }
    if (reason.isEmpty())
        std::exit(1);
    const double ms = best(3, [&] {
        QMessageBox box;
        box.setText(ImportFeature::refusalText(path, reason));
        box.adjustSize();
    });
    std::printf("csv_huge_cell_reason_chars: %lld\n", qlonglong(reason.size()));
    printFigure("csv_huge_cell_alert_ms", ms, 1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*=false"));
    QTemporaryDir dir;
    // "archives", "years", "print" or "csv" runs only that part; "fixtures <folder>" writes the small
    // hostile files of the tests there.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("import-year") && argc > 2) {
        importYear(QString::fromLocal8Bit(argv[2]));
        printFigure("peak_mb", peakMemoryMb(), 1);
        return 0;
    }
    if (only == QLatin1String("fixtures") && argc > 2) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        using HostileArchives::Sharing;
        const auto save = [&](const QString &name, const QByteArray &bytes) {
            QFile file(folder + QLatin1Char('/') + name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        bool saved = save(QStringLiteral("hostile_shared_uid.kvdbt"),
                          HostileArchives::period(400, 400, Sharing::OneUid)) &&
                     save(QStringLiteral("hostile_shared_object.kvdbt"),
                          HostileArchives::period(400, 400, Sharing::OneStoredObject, 40));
        for (const auto &[name, bytes] : HostileArchives::exchangeFixtures())
            saved = saved && save(QStringLiteral("exchange_") + name, bytes);
        return saved ? 0 : 1;
    }
    const auto runs = [&](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    if (runs("archives")) {
    // About 1 MB: 40,000 entries on one stored object of 40 unread keys, all naming one
    // dictionary of 15,000 keys.
    const double shared = archiveRatio(
        dir, "shared_dict",
        HostileArchives::period(40000, 15000, HostileArchives::Sharing::OneStoredObject, 40), 20);
    printFigure("shared_dict_vs_plain_archive_1mb", shared, 2);
    // About 300 KB: 5,000 entries of their own, all naming one dictionary of 5,000 keys.
    const double period = archiveRatio(
        dir, "period_file", HostileArchives::period(5000, 5000, HostileArchives::Sharing::OneUid),
        20);
    printFigure("period_file_vs_plain_300kb", period, 2);

    }
    if (runs("years")) {
        amplifiedYear(dir, 700 * 1000, true, false);
        amplifiedYear(dir, 2 * 1000 * 1000, false, true);
    }
    if (runs("print")) {
        longWord(80000);
        longWord(40000, true);
    }
    if (runs("csv"))
        hugeCell(dir, 50 * 1024 * 1024);
    return 0;
}
