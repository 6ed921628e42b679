// The tax-adviser package: its files ("Jahresbericht.csv", "Belege.csv", "Jahresbericht.xml",
// "Jahresbericht.xlsx") for a year of 10,000 and of 100,000 entries in twelve periods, how they
// grow, and the longest stall of the event loop while 1,000 attachments of 100 KB are copied on
// the worker. Each figure is the median of five runs over books read back from an archive; the
// growth is that of processor time.
#include "archivedbooks.h"
#include "benchfigures.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "package/packagefiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

YearPtr makeYear(int entries)
{
    QList<QList<ItemPtr>> perPeriod(12);
    const QDateTime start(QDate(2015, 1, 1), QTime(9, 0));
    for (int i = 0; i < entries; ++i) {
        auto item = std::make_shared<Item>();
        const float gross = float((i % 997) + 0.37) * (i % 3 ? -1.0f : 1.0f);
        item->setValue(ItemKey::title, Value::text(QStringLiteral("Bürobedarf, Nr. %1").arg(i)));
        item->setValue(ItemKey::date, Value::date(start.addSecs(qint64(i) * 300)));
        item->setValue(ItemKey::misc1, Value::text(QStringLiteral("B-%1").arg(i)));
        item->setValue(ItemKey::number, Value::text(QString::number(i)));
        item->setValue(ItemKey::group, Value::text(QStringLiteral("Gebäude")));
        item->setValue(ItemKey::finalAmount, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWith, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWithout, Value::fromFloat(gross / 1.19f));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(i % 10 == 0));
        if (i % 5 == 0)
            item->setValue(ItemKey::filePath, Value::text(QStringLiteral("/nicht/da/Beleg-%1.pdf").arg(i)));
        perPeriod[i % 12] << item;
    }
    QList<ThelistPtr> periods;
    for (const QList<ItemPtr> &items : perPeriod) {
        auto period = std::make_shared<Thelist>();
        period->setItems(makeList<Item>(items));
        periods << period;
    }
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
    year->setThelists(makeList<Thelist>(periods));
    return ArchivedBooks::reread(year);
}

// Processor time of the whole process (the workers included). The files are flushed to the disk
// on commit; on a machine busy with other work the wall clock measures the disk's queue as much as
// the package, so the growth is taken from processor time.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Seconds
{
    double wall = 0;
    double processor = 0;
};

Seconds packageFilesOnce(const Year &year)
{
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const double start = processSeconds();
    PackageFiles::writeYearCsv(dir.path(), year);
    PackageFiles::writeMacRoman(dir.filePath(QStringLiteral("Belege.csv")),
                                PackageFiles::indexLines(PackageFiles::planAttachments(
                                    year, {QStringLiteral("/nicht/da")})));
    PackageFiles::writeYearXmlAndWorkbook(dir.path(), year, true);
    return {double(timer.nsecsElapsed()) / 1e9, processSeconds() - start};
}

// The medians of five runs after a first one that warms fonts and the allocator, each on caches
// emptied of what the run before left: one run disturbed by the machine's other work does not
// decide the growth, and the smaller book is not the only one that stays cached.
Seconds packageFilesSeconds(int entries)
{
    const YearPtr year = makeYear(entries);
    packageFilesOnce(*year);
    double wall[5];
    double processor[5];
    for (int i = 0; i < 5; ++i) {
        evictCaches();
        const Seconds run = packageFilesOnce(*year);
        wall[i] = run.wall;
        processor[i] = run.processor;
    }
    std::sort(std::begin(wall), std::end(wall));
    std::sort(std::begin(processor), std::end(processor));
    return {wall[2], processor[2]};
}

qint64 copyStallMilliseconds()
{
    QTemporaryDir dir;
    const QByteArray bytes(100 * 1024, 'x');
    QList<PackageFiles::CopyPair> pairs;
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("src/Beleg-%1.pdf").arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        pairs.append({path, QFileInfo(path).fileName()});
    }
    const QString target = dir.filePath(QStringLiteral("Dateien"));
    QDir().mkpath(target);

    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    QFutureWatcher<PackageFiles::CopyOutcome> watcher;
    QObject::connect(&watcher, &QFutureWatcher<PackageFiles::CopyOutcome>::finished, &loop,
                     &QEventLoop::quit);
    // Progress reaches the main thread as the dialog would see it.
    QObject::connect(&watcher, &QFutureWatcher<PackageFiles::CopyOutcome>::progressValueChanged,
                     [](int) {});
    sinceTick.start();
    tick.start();
    watcher.setFuture(QtConcurrent::run(PackageFiles::copyAttachments, pairs, target,
                                        PackageFiles::Copier(PackageFiles::copyFile)));
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Seconds small = packageFilesSeconds(10000);
    const Seconds large = packageFilesSeconds(100000);
    printFigure("package_files_10k_s", small.wall, 3);
    printFigure("package_files_100k_s", large.wall, 3);
    printFigure("package_files_10k_cpu_s", small.processor, 3);
    printFigure("package_files_100k_cpu_s", large.processor, 3);
    printFigure("package_files_growth", large.processor / small.processor, 2);
    std::printf("attachment_copy_stall_ms: %lld\n", static_cast<long long>(copyStallMilliseconds()));
    return 0;
}
