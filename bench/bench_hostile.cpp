// Hostile files against honest ones of the same size, in the same run: a period archive whose
// entries all name one stored dictionary (as one uid, and as many uids on one stored object), a
// printed text holding one very long word (the print engine against Qt's own print()), and the
// refusal alert of a CSV file whose first cell is huge. Prints "name: value" lines; times are
// processor time, so other load on the machine does not count.
#include "app/exchangearchives.h"
#include "app/hostilearchives.h"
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

double loadMs(const QString &path, qsizetype expectedEntries)
{
    return best(3, [&] {
        const auto read = ExchangeArchives::readPeriod(path);
        if (!read.ok() || read.value->items()->size() != expectedEntries) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(read.error));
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
    const auto read = ExchangeArchives::readPeriod(path);
    return read.ok() ? read.value->items()->size() : -1;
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
    std::printf("%s_hostile_ms: %.1f\n%s_plain_ms: %.1f\n%s_bytes: %lld / %lld\n", name, hostileMs,
                name, plainMs, name, qlonglong(hostile.size()), qlonglong(QFileInfo(good).size()));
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
    std::printf("%s_engine_ms: %.1f\n%s_qt_ms: %.1f\n", name, engineMs, name, qtMs);
    std::printf("%s_vs_qt_%dk: %.2f\n", name, length / 1000, engineMs / std::max(qtMs, 0.1));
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
    std::printf("csv_huge_cell_alert_ms: %.1f\n", ms);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*=false"));
    QTemporaryDir dir;
    // "archives", "print" or "csv" runs only that part; "fixtures <folder>" writes the small
    // hostile files of the tests there.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("fixtures") && argc > 2) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        using HostileArchives::Sharing;
        const auto save = [&](const char *name, const QByteArray &bytes) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        return save("hostile_shared_uid.kvdbt", HostileArchives::period(400, 400, Sharing::OneUid)) &&
                       save("hostile_shared_object.kvdbt",
                            HostileArchives::period(400, 400, Sharing::OneStoredObject, 40))
                   ? 0
                   : 1;
    }
    const auto runs = [&](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    if (runs("archives")) {
    // About 1 MB: 40,000 entries on one stored object of 40 unread keys, all naming one
    // dictionary of 15,000 keys.
    const double shared = archiveRatio(
        dir, "shared_dict",
        HostileArchives::period(40000, 15000, HostileArchives::Sharing::OneStoredObject, 40), 20);
    std::printf("shared_dict_vs_plain_archive_1mb: %.2f\n", shared);
    // About 300 KB: 5,000 entries of their own, all naming one dictionary of 5,000 keys.
    const double period = archiveRatio(
        dir, "period_file", HostileArchives::period(5000, 5000, HostileArchives::Sharing::OneUid),
        20);
    std::printf("period_file_vs_plain_300kb: %.2f\n", period);

    }
    if (runs("print")) {
        longWord(80000);
        longWord(40000, true);
    }
    if (runs("csv"))
        hugeCell(dir, 50 * 1024 * 1024);
    return 0;
}
