/*
 * Tests scanning from raw frames up to a PDF stored on an entry. frames() feeds SaneFrameAssembler
 * directly and checks pixels. scan() writes a SANE configuration, lets SaneScanner list the
 * devices and runs a ScanSession, then inspects the entry, the alerts and the PDF.
 * helperThatHangsOrDies() swaps the helper program for a shell script through the environment and
 * checks that a session still ends in time and cleans up. Rows from the _data slots pick the
 * branches, and settings and folders are set up anew for each scanning row.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentname.h"
#include "attachments/sanescanner.h"
#include "attachments/scanpdf.h"
#include "attachments/scansession.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Scanning through the scan helper on SANE's test backend, and through stand-in helpers that
// hang or die the way a backend can make them.
class TestScanning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frames_data();
    void frames();
    void scan_data();
    void scan();
    void helperThatHangsOrDies_data();
    void helperThatHangsOrDies();
};

namespace {

// Settings, scan folders and the documents folder of one case under `home`; the documents
// folder, or empty when it could not be made.
QString useHome(const QString &home)
{
    // Child processes started later inherit this too, so call useHome() before the scanner is
    // opened.
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toUtf8());
    Settings::resetShared(home + QStringLiteral("/Kolvar.conf"));
    const QString documents = home + QStringLiteral("/Dokumente");
    if (!QDir().mkpath(documents))
        return QString();
    Settings::shared().setString(StoragePaths::docPathKey, documents);
    return documents;
}

} // namespace

void TestScanning::frames_data()
{
    // The value selects the branch in frames(); a kind without a branch there would leave the
    // assembler empty and fail the size check.
    QTest::addColumn<QString>("kind");
    QTest::newRow("gray 1, padded") << "gray1";
    QTest::newRow("gray 16") << "gray16";
    QTest::newRow("rgb 8") << "rgb8";
    QTest::newRow("three frames") << "threePass";
    QTest::newRow("unknown height") << "unknownHeight";
}

void TestScanning::frames()
{
    QFETCH(QString, kind);
    using F = SaneFrameAssembler::Format;
    // The numbers passed to addFrame are bit depth, bytes per line, pixels per line and line
    // count: 16, 6, 3, 2 means three 2-byte samples, hence 6 bytes, on each of two lines. In the
    // 1-bit row 0x80 sets only the highest bit, which is the leftmost pixel, and 0xff is padding.
    SaneFrameAssembler assembler;
    // Two lines of three pixels: first pixel dark (or red), the others light.
    if (kind == QLatin1String("gray1")) {
        // Bit set = black; each line padded to 2 bytes.
        assembler.addFrame(F::Gray, 1, 2, 3, 2, QByteArray("\x80\xff\x80\xff", 4));
    } else if (kind == QLatin1String("gray16")) {
        QByteArray data;
        // Samples are appended in the machine's own byte order. 0x0100 is dark because its high
        // byte is just 1 of 255.
        for (int line = 0; line < 2; ++line)
            for (quint16 value : {quint16(0x0100), quint16(0xff00), quint16(0xffff)})
                data.append(reinterpret_cast<const char *>(&value), 2);
        assembler.addFrame(F::Gray, 16, 6, 3, 2, data);
    } else if (kind == QLatin1String("rgb8")) {
        // The explicit length is needed because the data contains zero bytes, at which a plain C
        // string would end.
        const QByteArray line("\xff\0\0\xff\xff\xff\xff\xff\xff", 9);
        assembler.addFrame(F::Rgb, 8, 9, 3, 2, line + line);
    } else if (kind == QLatin1String("threePass")) {
        // Red is full everywhere, while green and blue are zero at the first pixel of each line,
        // so that pixel comes out red and the others white.
        assembler.addFrame(F::Red, 8, 3, 3, 2, QByteArray("\xff\xff\xff\xff\xff\xff", 6));
        assembler.addFrame(F::Green, 8, 3, 3, 2, QByteArray("\0\xff\xff\0\xff\xff", 6));
        assembler.addFrame(F::Blue, 8, 3, 3, 2, QByteArray("\0\xff\xff\0\xff\xff", 6));
    } else if (kind == QLatin1String("unknownHeight")) {
        // Two whole lines and a partial third one that never finished.
        assembler.addFrame(F::Gray, 8, 3, 3, -1, QByteArray("\0\xff\xff\0\xff\xff\0", 7));
    }
    const QImage image = assembler.image();
    // For the unknown height, 7 bytes at 3 per line give two whole lines; the leftover byte must
    // not become a third.
    QCOMPARE(image.size(), QSize(3, 2));
    const bool colour = kind == QLatin1String("rgb8") || kind == QLatin1String("threePass");
    for (int y = 0; y < 2; ++y) {
        const QColor first = image.pixelColor(0, y);
        if (colour)
            QCOMPARE(first, QColor(Qt::red));
        else
            QVERIFY2(first.lightness() < 10, qPrintable(first.name()));
        QVERIFY(image.pixelColor(2, y).lightness() > 245);
    }
    // After clear() nothing of the earlier frames may remain, or they would leak into the next
    // page.
    assembler.clear();
    QVERIFY(assembler.image().isNull());
}

void TestScanning::scan_data()
{
    QTest::addColumn<QString>("conf"); // test.conf of the test backend
    QTest::addColumn<QString>("source");
    // "pages:" and "alert:" are both six characters long, so scan() strips either with mid(6).
    // After the page count, ",narrow" expects the reduced width and ",any" skips the size check.
    QTest::addColumn<QString>("expect"); // pages:N, alert:<text>, cancel, noScanner
    // Rows whose page is not the whole 80 × 100 mm area: the hand scanner's height is what it
    // delivered, and pixels lost at the line ends narrow the page.

    QTest::newRow("gray 8") << "mode Gray\ndepth 8\n"
                            << ""
                            << "pages:1";
    QTest::newRow("color 8") << "mode Color\ndepth 8\n"
                             << ""
                             << "pages:1";
    QTest::newRow("gray 1") << "mode Gray\ndepth 1\n"
                            << ""
                            << "pages:1";
    QTest::newRow("color 16") << "mode Color\ndepth 16\n"
                              << ""
                              << "pages:1";
    QTest::newRow("three-pass") << "mode Color\nthree-pass true\n"
                                << ""
                                << "pages:1";
    QTest::newRow("ppl-loss") << "ppl-loss 7\n"
                              << ""
                              << "pages:1,narrow";
    QTest::newRow("hand scanner") << "hand-scanner true\n"
                                  << ""
                                  << "pages:1,any";
    // Only this row names a source. Its ten pages must end up in a single PDF.
    QTest::newRow("feeder") << ""
                            << "Automatic Document Feeder"
                            << "pages:10";
    QTest::newRow("jammed") << "read-status-code \"SANE_STATUS_JAMMED\"\n"
                            << ""
                            << "alert:Der Scan ist fehlgeschlagen: Papierstau im Scanner.";
    // Reads of 64 bytes with 20000 µs between them yield about 3 kB per second, slow enough for
    // the cancel to arrive while the scan is running.
    QTest::newRow("cancel") << "read-limit true\nread-limit-size 64\nread-delay true\n"
                               "read-delay-duration 20000\n"
                            << ""
                            << "cancel";
    QTest::newRow("no scanner") << ""
                                << ""
                                << "noScanner";
}

void TestScanning::scan()
{
    QFETCH(QString, conf);
    QFETCH(QString, source);
    QFETCH(QString, expect);

    // The helper reads SANE's configuration afresh for each request.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("sane.d"));
    QVERIFY(QDir().mkpath(config));
    {
        // The enclosing block closes both files, which flushes them to disk before the helper
        // reads them.
        QFile dll(config + QStringLiteral("/dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        // dll.conf lists the backends to load; left empty, it yields no device at all.
        dll.write(expect == QLatin1String("noScanner") ? "" : "test\n");
        QFile test(config + QStringLiteral("/test.conf"));
        QVERIFY(test.open(QIODevice::WriteOnly));
        // The row's own lines follow the common ones. The solid black picture is what the rendered
        // page is checked for at the end.
        test.write("number_of_devices 1\nresolution 50.0\ntest-picture \"Solid black\"\n" +
                   conf.toUtf8());
    }
    qputenv("SANE_CONFIG_DIR", config.toUtf8());
    const QString documents = useHome(dir.path());
    QVERIFY(!documents.isEmpty());
    // A fixed clock makes the stored file name predictable: 1436000000_Scan.pdf.
    AttachmentName::setClock([] { return qint64(1436000000); });

    auto entries = makeList<Item>({std::make_shared<Item>(), std::make_shared<Item>()});
    entries->at(0)->setValue(ItemKey::misc1, Value::text(QStringLiteral("RE-1")));
    // Declared in order of dependence: each object is given pointers to earlier ones, so
    // destruction in reverse order keeps those alive long enough.
    ListController items;
    items.setContent(entries);
    items.setSelectionIndex(0);
    MyObjectDatei attachments(&items);
    SaneScanner scanner;
    ScanSession session(&scanner, &attachments);
    ScriptedAlerts alerts;

    // The spy has to exist before open(), or an early signal would be missed.
    QSignalSpy listed(&scanner, &SaneScanner::devicesListed);
    scanner.open();
    QVERIFY(listed.wait(30000));
    const auto devices = listed.first().at(0).value<QList<ScannerDevice>>();
    if (expect == QLatin1String("noScanner")) {
        QVERIFY(devices.isEmpty());
        // An empty error text separates "no scanner found" from a failed listing, which also has
        // an empty device list.
        QCOMPARE(listed.first().at(1).toString(), QString());
        return;
    }
    QCOMPARE(devices.size(), 1);

    QSignalSpy progress(&scanner, &SaneScanner::progress);
    QSignalSpy finished(&session, &ScanSession::finished);
    ScanSettings settings;
    settings.device = devices.last().name;
    // The page sizes below are calculated for 150 dpi, not for the 50 dpi in test.conf.
    settings.resolution = 150;
    settings.source = source;
    QVERIFY(session.start(settings));
    items.setSelectionIndex(1); // the scan still goes to the entry chosen at the start
    if (expect == QLatin1String("cancel")) {
        // Waiting for the first progress makes sure the cancel hits a scan already under way.
        QVERIFY(progress.wait(30000));
        session.cancel();
    }
    QVERIFY(finished.wait(90000));
    scanner.close();

    const QString stored = entries->at(0)->text(ItemKey::filePath);
    QVERIFY(entries->at(1)->text(ItemKey::filePath).isEmpty());
    // The temporary scan folder is gone whatever happened.
    QCOMPARE(QDir(Paths::applicationSupportFolder())
                 .entryList({QStringLiteral("Scan-*")}, QDir::Dirs | QDir::Hidden),
             QStringList());
    // Cancelling counts as unsuccessful but is the user's own choice, so no alert may appear.
    if (expect == QLatin1String("cancel")) {
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(alerts.count(), 0);
        QVERIFY(stored.isEmpty());
        return;
    }
    if (expect.startsWith(QLatin1String("alert:"))) {
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
        QCOMPARE(alerts.last().text, expect.mid(6));
        QVERIFY(stored.isEmpty());
        // A failed scan must not leave a partial PDF, hidden or not, in the documents folder.
        QCOMPARE(QDir(documents).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(alerts.count(), 0);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(stored, documents + QStringLiteral("/1436000000_Scan.pdf"));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(stored), QPdfDocument::Error::None);
    // "pages:1,narrow" becomes "1" and "narrow"; "pages:10" gives a single part, which means the
    // full area is expected.
    const QStringList parts = expect.mid(6).split(QLatin1Char(','));
    QCOMPARE(pdf.pageCount(), parts.first().toInt());
    // Pixels ÷ dpi: 80 × 100 mm, the test scanner's area, at 150 dpi.
    const QSizeF page = pdf.pagePointSize(0);
    // In points, about 226.8 × 283.5. Whole pixels fall slightly short: 472 pixels at 150 dpi are
    // 226.6 points, hence the tolerance of one point.
    const QSizeF area(80 / 25.4 * 72, 100 / 25.4 * 72);
    const QString sizes = QStringLiteral("%1 × %2").arg(page.width()).arg(page.height());
    if (parts.size() == 1) {
        QVERIFY2(qAbs(page.width() - area.width()) <= 1.0, qPrintable(sizes));
        QVERIFY2(qAbs(page.height() - area.height()) <= 1.0, qPrintable(sizes));
    } else if (parts.at(1) == QLatin1String("narrow")) {
        // Seven pixels of each line lost: 465 of 472 pixels.
        QVERIFY2(qAbs(page.width() - 465 * 72.0 / 150) <= 1.0, qPrintable(sizes));
        QVERIFY2(qAbs(page.height() - area.height()) <= 1.0, qPrintable(sizes));
    }
    // One pixel per millimetre of the full area, so (40, 50) is the middle of the page.
    const QImage rendered = pdf.render(0, QSize(80, 100));
    QVERIFY(!rendered.isNull());
    QVERIFY(rendered.pixelColor(40, 50).lightness() < 40); // the solid black picture
}

void TestScanning::helperThatHangsOrDies_data()
{
    // Also passed to the script as KOLVAR_FAKE. The script tests only for "die"; "missing" instead
    // points the helper path at a file that does not exist.
    QTest::addColumn<QString>("helper"); // what the stand-in does once the scan runs
    QTest::addColumn<QString>("road");   // cancel, close, wait
    QTest::addColumn<QString>("alert");  // empty: none

    // A backend's reader thread stopped inside malloc leaves sane_cancel waiting for good.
    QTest::newRow("hangs after Abbrechen") << "hang" << "cancel" << "";
    QTest::newRow("hangs, panel closed") << "hang" << "close" << "";
    QTest::newRow("dies mid-scan")
        << "die" << "wait"
        << "Der Scan ist fehlgeschlagen: Das Hilfsprogramm für Scanner wurde unerwartet beendet.";
    QTest::newRow("missing")
        << "missing" << "wait"
        << "Der Scan ist fehlgeschlagen: Das Hilfsprogramm für Scanner konnte nicht gestartet "
           "werden.";
}

void TestScanning::helperThatHangsOrDies()
{
    QFETCH(QString, helper);
    QFETCH(QString, road);
    QFETCH(QString, alert);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("kolvar-scan"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "list" reports one device and exits. "scan" reports a quarter done, then either exits
        // with code 3 or sleeps in an endless loop without ever finishing.
        file.write("#!/bin/sh\n"
                   "case \"$1\" in\n"
                   "list) echo '{\"devices\":[{\"name\":\"fake\",\"label\":\"Fake\"}],"
                   "\"error\":\"\"}' ;;\n"
                   "scan) echo '{\"progress\":0.25}'\n"
                   "      [ \"$KOLVAR_FAKE\" = die ] && exit 3\n"
                   "      while :; do sleep 1; done ;;\n"
                   "esac\n");
        // Closing writes the script out and gives up the write handle; Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }
    const QByteArray chosen = qgetenv("KOLVAR_SCAN_HELPER");
    // A guard, because a failing QVERIFY returns early and later rows would inherit these values.
    // Being declared before the scanner, it runs only after the scanner is destroyed.
    const auto restore = qScopeGuard([chosen] {
        qputenv("KOLVAR_SCAN_HELPER", chosen);
        qunsetenv("KOLVAR_FAKE");
        SaneScanner::setGraceForTests(5000);
    });
    qputenv("KOLVAR_SCAN_HELPER",
            helper == QLatin1String("missing") ? dir.filePath(QStringLiteral("none")).toUtf8()
                                               : script.toUtf8());
    qputenv("KOLVAR_FAKE", helper.toUtf8());
    // Short enough that the 5000 ms limit below clearly shows whether the grace was applied.
    SaneScanner::setGraceForTests(500);

    const QString documents = useHome(dir.path());
    QVERIFY(!documents.isEmpty());

    auto entry = std::make_shared<Item>();
    ListController items;
    items.setContent(makeList<Item>({entry}));
    items.setSelectionIndex(0);
    MyObjectDatei attachments(&items);
    SaneScanner scanner;
    ScanSession session(&scanner, &attachments);
    ScriptedAlerts alerts;
    QSignalSpy listed(&scanner, &SaneScanner::devicesListed);
    QSignalSpy progress(&scanner, &SaneScanner::progress);
    QSignalSpy finished(&session, &ScanSession::finished);

    if (helper == QLatin1String("missing")) {
        scanner.open();
        QVERIFY(listed.wait(10000));
        QVERIFY(listed.first().at(0).value<QList<ScannerDevice>>().isEmpty());
        // The listing reports a raw error; failureText() must turn it into the same sentence the
        // alert shows.
        QCOMPARE(SaneScanner::failureText(listed.first().at(1).toString()), alert);
        // A scan asked for all the same fails with the same words.
        ScanSettings settings;
        settings.device = QStringLiteral("fake");
        // start() still succeeds here, since the missing program is reported later through
        // finished.
        QVERIFY(session.start(settings));
        QVERIFY(finished.wait(10000));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().text, alert);
        return;
    }

    ScanSettings settings;
    settings.device = QStringLiteral("fake");
    QVERIFY(session.start(settings));
    // Progress proves the script has got as far as its scan branch, so the clock measures only the
    // ending.
    QVERIFY(progress.wait(10000));
    QElapsedTimer clock;
    clock.start();
    // The "wait" road does nothing here, because the script ends by itself.
    if (road == QLatin1String("cancel"))
        session.cancel();
    else if (road == QLatin1String("close"))
        scanner.close();
    // finished may already have been emitted inside cancel() or close(); wait() alone would then
    // sit through its timeout for a second signal.
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    // Bounded by the grace, however long the helper would hang.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(entry->text(ItemKey::filePath).isEmpty());
    // The temporary scan folder has to go even when the helper had no chance to tidy up.
    QCOMPARE(QDir(Paths::applicationSupportFolder())
                 .entryList({QStringLiteral("Scan-*")}, QDir::Dirs | QDir::Hidden),
             QStringList());
    if (alert.isEmpty()) {
        QCOMPARE(alerts.count(), 0);
    } else {
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
        QCOMPARE(alerts.last().text, alert);
    }
    // The next request gets a helper of its own.
    scanner.open();
    QVERIFY(listed.wait(10000));
    QCOMPARE(listed.last().at(0).value<QList<ScannerDevice>>().size(), 1);
}

QTEST_MAIN(TestScanning)
#include "tst_scanning.moc"
