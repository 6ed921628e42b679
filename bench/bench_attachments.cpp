// Attachments: previews of 100 and 1,000 files, the documents-folder copy against cp, and the
// longest stall of the event loop while the entry panel follows 100 picture selections.
// Prints "name: value" lines.
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentname.h"
#include "attachments/attachmentpreview.h"
#include "attachments/attachmentstore.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Formats through QByteArray::number, which writes a point as decimal mark whatever the locale.
// The flush puts each figure out at once, even into a pipe, while later measurements still run.
void print(const char *name, double value)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', 2).constData());
    std::fflush(stdout);
}

// Draws from the caller's generator, so one draw more or fewer here changes every file made after
// it from the same seed.
QImage pictureFor(QRandomGenerator &random, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(240, 238, 230));
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect(random.bounded(size.width()), random.bounded(size.height()),
                               random.bounded(100, 900), random.bounded(20, 300)),
                         QColor::fromHsv(random.bounded(360), 80 + random.bounded(120), 200));
    }
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), size.width() / 60));
    // Positions scale with the height. At 3508 pixels the first baseline is at 250 and the
    // sixtieth at 250 + 59 * 3508 / 70 = 3206, still inside the picture; at 354 pixels they are 25
    // and 323.
    for (int line = 0; line < 60; ++line)
        painter.drawText(size.width() / 12, size.height() / 14 + line * size.height() / 70,
                         QStringLiteral("Position %1  Beleg %2  %3,%4 EUR")
                             .arg(line + 1)
                             .arg(random.bounded(100000))
                             .arg(random.bounded(1000))
                             .arg(random.bounded(100), 2, 10, QLatin1Char('0')));
    return image;
}

// The painter is declared after the writer and so destroyed before it, which ends the painting
// while its device still exists. The PDF is complete only once this function has returned.
void writePdf(const QString &path, int index, QRandomGenerator &random)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Liberation Sans"), 11));
    for (int line = 0; line < 40; ++line)
        painter.drawText(250, 300 + line * 80,
                         QStringLiteral("Rechnung %1, Position %2: %3 EUR")
                             .arg(index)
                             .arg(line + 1)
                             .arg(random.bounded(10000)));
    if (index % 3 == 0) {
        // A 150-dpi picture of 8 × 6 cm.
        const QImage picture = pictureFor(random, QSize(472, 354));
        painter.drawImage(QRect(250, 3600, 945, 709), picture);
    }
}

// Adds up the listed paths, wherever they lie. QFileInfo gives 0 for a file that does not exist,
// so such a path adds nothing.
qint64 folderBytes(const QStringList &files)
{
    qint64 total = 0;
    for (const QString &file : files)
        total += QFileInfo(file).size();
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which chooses its platform plugin when constructed.
    // The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString sources = dir.filePath(QStringLiteral("Quellen"));
    QDir().mkpath(sources);

    // 500 PDFs and 500 JPEGs of A4 at 300 dpi, interleaved so that the first 100 are a sample.
    QRandomGenerator random(20150707);
    QStringList files;
    // The pictures alone, for the panel measurement at the end, which takes the first 100 of them.
    QStringList jpegs;
    for (int i = 0; i < 500; ++i) {
        // The padded index keeps the names distinct, such as Rechnung-007.pdf. They have to be,
        // because cp later puts all the files into one folder.
        const QString pdf =
            sources + QStringLiteral("/Rechnung-%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
        writePdf(pdf, i, random);
        const QString jpeg =
            sources + QStringLiteral("/Beleg-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(80);
        writer.write(pictureFor(random, QSize(2480, 3508)));
        files << pdf << jpeg;
        jpegs << jpeg;
    }

    // Previews of the entry panel's size (S 1024) for the small and the whole set.
    const auto previews = [&](int count) {
        // The two calls follow each other without a reset, so the run over 1,000 files renders the
        // first 100 a second time.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            AttachmentPreview::render(files.at(i), 1024);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double thumb100 = previews(100);
    const double thumb1000 = previews(1000);
    print("thumb_100_ms", thumb100);
    print("thumb_1000_ms", thumb1000);
    // Ten times the files should take about ten times as long, so a figure near 10 means linear
    // growth: 400 ms against 4,000 ms gives 10.
    print("thumb_growth_100_1000", thumb1000 / thumb100);

    // The shared copy into the documents folder against one cp of the same files.
    for (const QString &file : files) {
        QFile source(file);
        source.open(QIODevice::ReadOnly);
        source.readAll(); // in the page cache for both
    }
    Settings settings(dir.filePath(QStringLiteral("bench.conf")));
    // Larger than any real time, so the first round replaces it.
    double bestCopy = 1e300;
    double bestCp = 1e300;
    // Each round copies into new, empty folders and removes them after both clocks have been read.
    // Keeping the fastest of three rounds drops those disturbed by other work.
    for (int round = 0; round < 3; ++round) {
        const QString documents = dir.filePath(QStringLiteral("Dokumente-%1").arg(round));
        const QString cpTarget = dir.filePath(QStringLiteral("cp-%1").arg(round));
        QDir().mkpath(documents);
        QDir().mkpath(cpTarget);
        // Set before the store is made, so the path is in place whenever the store looks it up.
        settings.setString(StoragePaths::docPathKey, documents);
        const AttachmentStore store(settings);
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files)
            store.copy(file, AttachmentName::forList(file));
        bestCopy = qMin(bestCopy, double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        // Waits for cp to end, so its start-up counts too, once for all files. The list is copied
        // because the target folder is appended to it as the last argument.
        QProcess::execute(QStringLiteral("cp"), QStringList(files) << cpTarget);
        bestCp = qMin(bestCp, double(timer.nsecsElapsed()) / 1e6);
        QDir(documents).removeRecursively();
        QDir(cpTarget).removeRecursively();
    }
    print("copy_1000_ms", bestCopy);
    print("cp_1000_ms", bestCp);
    // Below 1 the store is faster than cp. The two best times may stem from different rounds.
    print("copy_vs_cp", bestCopy / bestCp);
    print("copy_mb", double(folderBytes(files)) / (1024.0 * 1024.0));

    // The entry panel following 100 picture selections: the longest gap between two ticks of a
    // 1 ms timer while the selection moves every 20 ms.
    auto entries = makeList<Item>({});
    for (int i = 0; i < 100; ++i) {
        auto entry = std::make_shared<Item>();
        entry->setValue(ItemKey::filePath, Value::text(jpegs.at(i)));
        entries->append(entry);
    }
    ListController items;
    items.setContent(entries);
    // Declared after the controller it points to, so it is destroyed first.
    MyObjectDatei panel(&items);
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // The handler can only run when the event loop is free, so blocking work shows as a gap: ticks
    // at 10, 11 and 53 ms give a longest gap of 42 ms. Even an idle loop shows about 1 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - lastTick);
        lastTick = now;
    });
    int selected = 0;
    QTimer stepper;
    stepper.setInterval(20);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        // The steps before this one selected the indices 0 to 99. The loop then runs another 500
        // ms with the ticker still on, so stalls from work that follows the last selection are
        // counted as well.
        if (selected == 100) {
            stepper.stop();
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
            return;
        }
        items.setSelectionIndex(selected++);
    });
    ticker.start();
    stepper.start();
    // Taken again so that the time spent setting up the timers does not count as the first gap.
    lastTick = clock.nsecsElapsed();
    app.exec();
    print("panel_stall_ms", double(longest) / 1e6);
    return 0;
}
