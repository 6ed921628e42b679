// Measures the database archive at 100,000 entries: save (encode + write), load (read + decode),
// libplist's own parse of the same file as the reference floor, the part of an autosave that
// blocks the event loop (median and worst of twelve), and the peak memory of a load alone in a
// process of its own. Prints "name: value" lines.
#include "benchfigures.h"

#include "app/database.h"
#include "app/databasearchive.h"
#include "app/storagepaths.h"
#include "model/item.h"
#include "model/model.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <plist/plist.h>

namespace {

// Builds ten years of twelve periods and spreads the entries over them. All values derive from the
// running number `made`, which goes on across periods, so the same count gives the same data in
// every run.
ClientPtr buildClient(int entries)
{
    auto client = std::make_shared<Client>();
    client->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Beispiel GmbH")));
    static const char *titles[] = {"Büromaterial", "Miete Büro", "Honorar Projekt", "Telefon",
                                   "Porto", "Fahrtkosten", "Bewirtung", "Software-Lizenz"};
    static const char *groups[] = {"Büro", "Reise", "Einnahmen", "Kommunikation"};
    int made = 0;
    const int periods = 10 * 12;
    for (int y = 0; y < 10; ++y) {
        auto year = std::make_shared<Year>();
        year->setValue(QStringLiteral("dateValue"), Value::text(QString::number(2015 + y)));
        // The list shares the record with this function, so periods and entries added below still
        // reach the client.
        client->theYears()->append(year);
        for (int p = 0; p < 12; ++p) {
            auto period = std::make_shared<Thelist>();
            period->setValue(QStringLiteral("title"),
                             Value::text(QLocale(QLocale::German).monthName(p + 1)));
            year->thelists()->append(period);
            // The remainder goes to the first periods, one entry each. For 100,000 entries,
            // 100,000 / 120 is 833 with 40 left, so the first 40 periods get 834 and the other 80
            // get 833.
            const int count = entries / periods + ((y * 12 + p) < entries % periods ? 1 : 0);
            for (int n = 0; n < count; ++n, ++made) {
                auto item = std::make_shared<Item>();
                const bool income = made % 3 == 0;
                // Runs from 1.00 to 1000.99; entry 1 gets 1.37. As 37 and 100,000 share no factor,
                // amounts repeat only after 100,000 entries. The product must fit an int, which
                // holds up to about 58 million entries.
                const float gross = float((made * 37) % 100000) / 100.0f + 1.0f;
                // The tax contained in a gross amount at 19 percent: 119.00 - 119.00 / 1.19 =
                // 19.00.
                const float vat = gross - gross / 1.19f;
                Properties &pr = item->properties();
                pr.set(QStringLiteral("kind"), Value::fromInt(income ? 2 : 1));
                pr.set(QStringLiteral("UUID"), Value::text(QString::number(1420070400 + made)));
                // Taken from the period and year records, whose title and dateValue must therefore
                // be set before the entries are made.
                pr.set(QStringLiteral("parentTab"), period->value(QStringLiteral("title")));
                pr.set(QStringLiteral("parentYear"), year->value(QStringLiteral("dateValue")));
                pr.set(QStringLiteral("group"), Value::text(QString::fromUtf8(groups[made % 4])));
                pr.set(QStringLiteral("account"), Value::text(QStringLiteral("Bürobedarf")));
                pr.set(QStringLiteral("accountNumber"), Value::text(QString::number(4930 + made % 7)));
                pr.set(QStringLiteral("date"), Value::date(441763200.0 + made * 3000.0));
                pr.set(QStringLiteral("title"),
                       Value::text(QString::fromUtf8(titles[made % 8]) + QLatin1Char(' ')
                                   + QString::number(made % 500)));
                pr.set(QStringLiteral("number"), Value::text(QStringLiteral("RE-%1").arg(made)));
                pr.set(QStringLiteral("amount"), Value::fromFloat(gross));
                pr.set(QStringLiteral("taxBool"), Value::fromBool(true));
                pr.set(QStringLiteral("taxTag"), Value::fromInt(1));
                pr.set(QStringLiteral("taxPerecent"), Value::fromFloat(19.0f));
                pr.set(QStringLiteral("taxFee"), Value::fromFloat(vat));
                pr.set(income ? QStringLiteral("taxFeePay") : QStringLiteral("taxFeeGet"), Value::fromFloat(vat));
                // Income and expense use different keys, and expenses are negative. A gross of 119
                // with 19 VAT is stored as 119 and 100 for income, as -119 and -100 for an
                // expense.
                pr.set(income ? QStringLiteral("incomeWith") : QStringLiteral("expenseWith"),
                       Value::fromFloat(income ? gross : -gross));
                pr.set(income ? QStringLiteral("incomeWithout") : QStringLiteral("expenseWithout"),
                       Value::fromFloat(income ? gross - vat : vat - gross));
                pr.set(QStringLiteral("finalAmount"), Value::fromFloat(income ? gross : -gross));
                pr.set(QStringLiteral("finalAmountWith"), Value::fromFloat(income ? gross : -gross));
                pr.set(QStringLiteral("finalAmountWithout"),
                       Value::fromFloat(income ? gross - vat : vat - gross));
                pr.set(QStringLiteral("comment"),
                       Value::text(made % 5 ? QString() : QStringLiteral("Beleg liegt vor")));
                pr.set(QStringLiteral("misc1"), Value::text(QString::number(made)));
                period->items()->append(item);
            }
        }
    }
    return client;
}

// Reports every byte as written, so the encoder runs to its end without storing anything. Reading
// from it fails.
class NullDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

// The load alone, in a process of its own, so that nothing else the benchmark did counts in
// its peak memory.
int loadOnly(const QString &folder)
{
    // Opens the settings file that the parent process made in this folder, so the parent must have
    // saved its archive before starting this process. On an empty load nothing is printed, which
    // the parent turns into -1.
    Settings settings(QDir(folder).filePath(QStringLiteral("Kolvar.conf")));
    Database loaded(settings);
    loaded.loadDataFromDisk();
    if (loaded.clients()->isEmpty())
        return 1;
    printFigure("peak_mb", peakMemoryMb(), 0);
    return 0;
}

// Keeps the fastest run. The whole call is timed, including the destruction of whatever `work`
// creates inside itself.
template<typename F>
double bestMs(int runs, F work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both child modes are handled before any data is built, so that the test data cannot raise
    // the peak they report.
    if (argc > 2 && QByteArray(argv[1]) == "--load-only")
        return loadOnly(QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && QByteArray(argv[1]) == "--empty") {
        printFigure("peak_mb", peakMemoryMb(), 0);
        return 0;
    }
    // Text that is not a number gives 0, which still builds the ten years, with empty periods.
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = 3;
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("Kolvar.conf")));
    // These two settings direct the archive into the temporary folder, where it is read back below
    // and which is deleted at the end.
    settings.setBool(StoragePaths::useCustomLocationKey, true);
    settings.setString(StoragePaths::customLocationPathKey, dir.path());
    settings.setBool(StoragePaths::backupFor2015Key, true);

    Database database(settings);
    database.clients()->append(buildClient(entries));
    database.setSaveAllowed(true);

    // Also leaves behind the file that the parse, the loads and the child process read, so it has
    // to run before them.
    const double saveMs = bestMs(runs, [&] { database.saveDataToDisk(); });
    // Encoding alone: the archive is produced but discarded.
    const double encodeMs = bestMs(runs, [&] {
        // A new device for each run. It must be opened, because QIODevice refuses to write to a
        // closed one.
        NullDevice sink;
        sink.open(QIODevice::WriteOnly);
        DatabaseArchive::write(*database.clients(), &sink);
    });
    const QString path = QDir(dir.path()).filePath(StoragePaths::databaseFileName);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Read once outside the clock, so the parse figure holds no file access, while the load figure
    // does. Freeing the parsed tree is part of the parse time.
    const QByteArray bytes = file.readAll();

    const double parseMs = bestMs(runs, [&] {
        plist_t plist = nullptr;
        // The length parameter has 32 bits, so the archive has to stay below 4 GiB.
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &plist);
        plist_free(plist);
    });

    const double loadMs = bestMs(runs, [&] {
        Database loaded(settings);
        loaded.loadDataFromDisk();
        if (loaded.clients()->isEmpty())
            std::fprintf(stderr, "load failed\n");
    });

    // The autosave blocks the event loop for its preparation and snapshot only.
    std::vector<double> stalls;
    for (int i = 0; i < 12; ++i) {
        // The spy is connected before the save starts, so the signal cannot be missed. Only the
        // call itself is timed; the wait then runs the event loop until the save has finished, or
        // for 60 seconds, to keep one save from running into the next.
        QSignalSpy finished(&database, &Database::saveFinished);
        QElapsedTimer timer;
        timer.start();
        database.autoSave();
        stalls.push_back(double(timer.nsecsElapsed()) / 1e6);
        finished.wait(60000);
    }
    std::sort(stalls.begin(), stalls.end());
    // With twelve sorted values this is the mean of the sixth and seventh. The sort also puts the
    // worst stall last, where the output below takes it.
    const double stallMedian = (stalls[stalls.size() / 2 - 1] + stalls[stalls.size() / 2]) / 2;

    // The load alone, and the same process doing nothing, for what the program itself holds.
    const auto childPeak = [](const QStringList &arguments) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(-1);
        const QByteArray output = child.readAllStandardOutput().trimmed();
        return output.startsWith("peak_mb: ") ? output.mid(9).toDouble() : -1.0;
    };
    const double loadPeakMb = childPeak({QStringLiteral("--load-only"), dir.path()});
    const double emptyPeakMb = childPeak({QStringLiteral("--empty")});

    std::printf("entries: %d\n", entries);
    printFigure("archive_mb", double(bytes.size()) / 1e6, 1);
    printFigure("save_ms", saveMs, 0);
    printFigure("encode_ms", encodeMs, 0);
    printFigure("load_ms", loadMs, 0);
    printFigure("libplist_parse_ms", parseMs, 0);
    printFigure("load_vs_libplist_parse", loadMs / parseMs, 2);
    printFigure("save_vs_libplist_parse", saveMs / parseMs, 2);
    printFigure("autosave_stall_median_ms", stallMedian, 1);
    printFigure("autosave_stall_max_ms", stalls.back(), 1);
    printFigure("load_alone_peak_mb", loadPeakMb, 0);
    // Here the archive counts in units of 1,048,576 bytes, while archive_mb counts in millions. An
    // archive of 52,428,800 bytes is 52.4 there and 50 here, so a peak of 200 gives 4.00.
    printFigure("load_alone_peak_vs_archive", loadPeakMb / (double(bytes.size()) / 1048576.0), 2);
    printFigure("empty_process_peak_mb", emptyPeakMb, 0);
    // Takes off what the process holds without any load: a peak of 230 less 30 for the empty
    // process, over 50, gives 4.00.
    printFigure("load_alone_net_vs_archive",
          (loadPeakMb - emptyPeakMb) / (double(bytes.size()) / 1048576.0), 2);
    // The peak of this process over its whole run, with the built client and all measurements in
    // it, so it is no measure of a single load.
    printFigure("peak_memory_mb", peakMemoryMb(), 0);
    return 0;
}
