/*
 * Merges raw scan frames into one image, and runs scanner requests in a separate helper process
 * that answers with lines of JSON. Requests wait in a queue and one helper at a time serves the
 * current one; its output is parsed into signals, and its end starts the next request. A flag for
 * "already answered" is shared by parsing, cancelling, closing and the timeout, so that a request
 * is not reported twice. Signals can reenter the scanner, which is why the helper pointer is
 * checked again after them. The protocol functions at the end build the JSON for both directions.
 */
#include "attachments/sanescanner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <cstring>

namespace {

// Milliseconds a helper gets to wind down, used by the timer and by the blocking wait in close().
// The value is shared by all scanners of the process.
int g_grace = 5000;

// The sample of pixel `x` in channel `channel` of a line, scaled to 0…255.
int sample(const uchar *line, int depth, int channels, int x, int channel)
{
    // Channels are interleaved: in an RGB line, pixel 2, channel 1 is sample 2 * 3 + 1 = 7.
    const int index = x * channels + channel;
    switch (depth) {
    case 1:
        // Samples are packed eight to a byte, highest bit first: sample 10 is in byte 1, shifted
        // down by 7 - 2 = 5.
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 16: {
        quint16 value;
        std::memcpy(&value, line + 2 * index, 2); // SANE sends the machine's byte order
        // The high byte is kept, so 65535 becomes 255 and 256 becomes 1.
        return value >> 8;
    }
    default:
        return line[index];
    }
}

} // namespace

// --- SaneFrameAssembler ------------------------------------------------------------------------

void SaneFrameAssembler::addFrame(Format format, int depth, int bytesPerLine, int pixelsPerLine,
                                  int lines, const QByteArray &data)
{
    if (bytesPerLine <= 0 || pixelsPerLine <= 0)
        return;
    const int available = int(data.size() / bytesPerLine);
    // A negative line count means it is not known, and the data decides. Only whole lines count:
    // 1000 bytes at 300 per line give 3 lines, even when 5 were announced.
    const int count = lines < 0 ? available : qMin(lines, available);
    m_frames.append({format, depth, bytesPerLine, pixelsPerLine, count, data});
}

void SaneFrameAssembler::clear()
{
    m_frames.clear();
}

QImage SaneFrameAssembler::image() const
{
    if (m_frames.isEmpty())
        return QImage();
    // The image takes the smallest width and height of all frames, so each row that is read exists
    // in each frame even when one pass came out shorter.
    int width = m_frames.first().pixelsPerLine;
    int height = m_frames.first().lines;
    bool gray = true;
    for (const Frame &frame : m_frames) {
        width = qMin(width, frame.pixelsPerLine);
        height = qMin(height, frame.lines);
        if (frame.format != Format::Gray)
            gray = false;
    }
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Separate colour passes fill one byte per pixel each; black leaves 0 in a channel that no
    // frame supplies.
    if (!gray)
        image.fill(Qt::black);
    for (const Frame &frame : m_frames) {
        const int channels = frame.format == Format::Rgb ? 3 : 1;
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const uchar *>(frame.data.constData()) +
                               qsizetype(y) * frame.bytesPerLine;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                switch (frame.format) {
                case Format::Gray: {
                    int value = sample(line, frame.depth, 1, x, 0);
                    if (frame.depth == 1)
                        value = 255 - value; // line art: a set bit is black
                    if (gray)
                        out[x] = uchar(value);
                    else
                        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = uchar(value);
                    break;
                }
                case Format::Rgb:
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = uchar(sample(line, frame.depth, channels, x, c));
                    break;
                // A frame of one colour writes just its own byte of the RGB triple, so the three
                // passes add up in any order.
                case Format::Red:
                    out[3 * x] = uchar(sample(line, frame.depth, 1, x, 0));
                    break;
                case Format::Green:
                    out[3 * x + 1] = uchar(sample(line, frame.depth, 1, x, 0));
                    break;
                case Format::Blue:
                    out[3 * x + 2] = uchar(sample(line, frame.depth, 1, x, 0));
                    break;
                }
            }
        }
    }
    return image;
}

// --- SaneScanner -------------------------------------------------------------------------------

namespace {

QString helperFailedText()
{
    return QStringLiteral("Das Hilfsprogramm für Scanner konnte nicht gestartet werden");
}

QString helperEndedText()
{
    return QStringLiteral("Das Hilfsprogramm für Scanner wurde unerwartet beendet");
}

} // namespace

SaneScanner::SaneScanner(QObject *parent)
    : QObject(parent)
    , m_grace(new QTimer(this))
{
    qRegisterMetaType<ScannerDevice>();
    qRegisterMetaType<QList<ScannerDevice>>();
    qRegisterMetaType<ScannerOptions>();
    m_grace->setSingleShot(true);
    // A helper that neither stops after a cancel nor ends after its answer hangs in its
    // backend: the scan counts as cancelled and the helper is ended.
    connect(m_grace, &QTimer::timeout, this, [this] {
        // The listener told by settle() may close or even delete the scanner. The helper is a
        // child of it and would be gone too, so the null test must come before m_helper is read
        // again.
        const QPointer<QProcess> helper = m_helper;
        if (!helper)
            return;
        // Does nothing when the answer is already in; then the timeout merely ends the lingering
        // helper. The kill leads to helperEnded(), which cleans up and starts the next request.
        settle(QString(), true);
        if (helper && helper == m_helper)
            helper->kill();
    });
}

SaneScanner::~SaneScanner()
{
    // Ends a running helper. The cancel notices that close() queues are not delivered, because Qt
    // drops posted events together with their receiver.
    close();
}

QString SaneScanner::failureText(const QString &reason)
{
    return QStringLiteral("Der Scan ist fehlgeschlagen: %1.").arg(reason);
}

QString SaneScanner::helperProgram()
{
    // A program named by the environment is taken without a check; if it cannot be started, that
    // shows up as a failed start in startNext().
    const QString chosen = qEnvironmentVariable("KOLVAR_SCAN_HELPER");
    if (!chosen.isEmpty())
        return chosen;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kolvar-scan");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KOLVAR_HELPER_DIR "/kolvar-scan");
}

void SaneScanner::setGraceForTests(int milliseconds)
{
    g_grace = milliseconds;
}

void SaneScanner::open()
{
    enqueue({Kind::List, {QStringLiteral("list")}, QString(), QString()});
}

// Requests dropped from the queue get no optionsRead(). One that is already running is not stopped
// and still reports.
void SaneScanner::readOptions(const QString &device)
{
    // Only the newest choice of scanner matters.
    m_queue.removeIf([](const Request &request) { return request.kind == Kind::Options; });
    enqueue({Kind::Options, {QStringLiteral("options"), device}, device, QString()});
}

void SaneScanner::scan(const ScanSettings &settings, const QString &pdfPath)
{
    // The PDF path also stays in the request, because scanFinished() names the scan by it.
    enqueue({Kind::Scan,
             {QStringLiteral("scan"), QString::fromUtf8(ScanProtocol::settings(settings, pdfPath))},
             settings.device,
             pdfPath});
}

// Ends one scan per call: the running one if it has no answer yet, else the first one waiting. The
// running scan is not reported here but by the helper's answer, its end or the timeout.
void SaneScanner::cancel()
{
    if (m_helper && m_current.kind == Kind::Scan && !m_answered) {
        // A repeated cancel neither writes again nor extends the time the helper has left.
        if (!m_cancelling) {
            m_cancelling = true;
            m_helper->write("cancel\n");
            m_grace->start(g_grace);
        }
        return;
    }
    // A scan still waiting for its turn never starts.
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).kind != Kind::Scan)
            continue;
        tellCancelledLater(m_queue.takeAt(i).pdfPath);
        return;
    }
}

// Only scans are reported as cancelled; list and options requests end without a signal.
void SaneScanner::close()
{
    for (const Request &request : std::as_const(m_queue)) {
        if (request.kind == Kind::Scan)
            tellCancelledLater(request.pdfPath);
    }
    m_queue.clear();
    if (!m_helper)
        return;
    // The helper is detached before the waits below, since waitForFinished() can emit finished()
    // and helperEnded() would then start cleaning up as well.
    QProcess *helper = std::exchange(m_helper, nullptr);
    helper->disconnect(this);
    m_grace->stop();
    if (m_current.kind == Kind::Scan && !m_answered) {
        // The scanner is stopped, not left mid-page: the helper gets its time to cancel.
        m_answered = true;
        tellCancelledLater(m_current.pdfPath);
        helper->write("cancel\n");
        // The channel closes only after the pending "cancel" has been written.
        helper->closeWriteChannel();
        // Blocks the caller: with the default grace, up to 5000 ms here and 1000 ms more after the
        // kill.
        helper->waitForFinished(g_grace);
    }
    m_answered = true;
    if (helper->state() != QProcess::NotRunning) {
        helper->kill();
        helper->waitForFinished(1000);
    }
    helper->deleteLater();
}

void SaneScanner::tellCancelledLater(const QString &pdfPath)
{
    // Told from the event loop: the listener may be the one closing the scanner just now.
    QMetaObject::invokeMethod(
        this, [this, pdfPath] { Q_EMIT scanFinished(pdfPath, 0, QString(), true); },
        Qt::QueuedConnection);
}

void SaneScanner::enqueue(Request request)
{
    m_queue.append(std::move(request));
    startNext();
}

void SaneScanner::startNext()
{
    // Called after each new request and after each helper's end; a running helper makes it return,
    // which keeps the requests one after another.
    if (m_helper || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    // Both flags belong to the current request and must be reset before start(), which may already
    // report a failure.
    m_answered = false;
    m_cancelling = false;
    m_helper = new QProcess(this);
    m_helper->setProgram(helperProgram());
    m_helper->setArguments(m_current.arguments);
    // The helper's error output goes to the program's own, so standard output carries nothing but
    // what readAnswers() parses.
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &SaneScanner::readAnswers);
    connect(m_helper, &QProcess::finished, this, &SaneScanner::helperEnded);
    connect(m_helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished() for a program that did not start, so the cleanup is set off
        // by hand.
        if (error == QProcess::FailedToStart) {
            settle(helperFailedText());
            helperEnded();
        }
    });
    m_helper->start();
}

void SaneScanner::readAnswers()
{
    const QPointer<QProcess> helper = m_helper;
    // An incomplete line stays buffered until its rest arrives. The helper is compared again on
    // each round because answer() may have led to a close().
    while (helper && helper == m_helper && helper->canReadLine()) {
        const QJsonDocument line = QJsonDocument::fromJson(helper->readLine());
        // Output that is not a JSON object is skipped.
        if (line.isObject())
            answer(line.object());
    }
}

void SaneScanner::answer(const QJsonObject &line)
{
    // The first final answer counts; whatever follows it, late progress included, is ignored.
    if (m_answered)
        return;
    // A listener may close the scanner, and open it again, while it is told.
    const QPointer<QProcess> helper = m_helper;
    if (line.contains(QLatin1String("progress"))) {
        if (m_current.kind == Kind::Scan)
            Q_EMIT progress(line.value(QLatin1String("progress")).toDouble());
        return;
    }
    const QString error = line.value(QLatin1String("error")).toString();
    bool final = false;
    if (m_current.kind == Kind::List && line.contains(QLatin1String("devices"))) {
        QList<ScannerDevice> devices;
        for (const QJsonValue &value : line.value(QLatin1String("devices")).toArray()) {
            const QJsonObject device = value.toObject();
            devices.append({device.value(QLatin1String("name")).toString(),
                            device.value(QLatin1String("label")).toString()});
        }
        // Set before the signal, so that a listener calling cancel() or close() finds the request
        // done and does not report it again.
        m_answered = final = true;
        Q_EMIT devicesListed(devices, error);
    } else if (m_current.kind == Kind::Options && line.contains(QLatin1String("options"))) {
        const QJsonObject object = line.value(QLatin1String("options")).toObject();
        const auto strings = [&object](const char *key) {
            QStringList list;
            for (const QJsonValue &value : object.value(QLatin1String(key)).toArray())
                list.append(value.toString());
            return list;
        };
        ScannerOptions options;
        options.modes = strings("modes");
        options.sources = strings("sources");
        for (const QJsonValue &value : object.value(QLatin1String("resolutions")).toArray())
            options.resolutions.append(value.toInt());
        options.mode = object.value(QLatin1String("mode")).toString();
        options.resolution = object.value(QLatin1String("resolution")).toInt();
        options.source = object.value(QLatin1String("source")).toString();
        m_answered = final = true;
        Q_EMIT optionsRead(m_current.device, options);
    } else if (m_current.kind == Kind::Scan && line.contains(QLatin1String("finished"))) {
        const QJsonObject finished = line.value(QLatin1String("finished")).toObject();
        m_answered = final = true;
        Q_EMIT scanFinished(m_current.pdfPath, finished.value(QLatin1String("pages")).toInt(),
                            finished.value(QLatin1String("error")).toString(),
                            finished.value(QLatin1String("cancelled")).toBool());
    }
    // The answer is in; the helper lets its device go and ends, or is ended.
    if (final && helper && helper == m_helper) {
        helper->closeWriteChannel();
        // Restarts the timer if a cancel had set it going, giving the helper the full time again
        // from its answer on.
        m_grace->start(g_grace);
    }
}

// Answers the current request in the helper's place, with empty results, unless it has been
// answered. Options carry no error text, so a failure there shows as empty options.
void SaneScanner::settle(const QString &error, bool cancelled)
{
    if (m_answered)
        return;
    m_answered = true;
    switch (m_current.kind) {
    case Kind::List:
        Q_EMIT devicesListed({}, error);
        break;
    case Kind::Options:
        Q_EMIT optionsRead(m_current.device, {});
        break;
    case Kind::Scan:
        Q_EMIT scanFinished(m_current.pdfPath, 0, cancelled ? QString() : error, cancelled);
        break;
    }
}

void SaneScanner::helperEnded()
{
    const QPointer<QProcess> helper = m_helper;
    if (!helper)
        return;
    // Lines written just before the end are still read.
    readAnswers();
    if (helper != m_helper)
        return;
    // A helper that ends without an answer after a cancel counts as cancelled, not as failed.
    settle(helperEndedText(), m_cancelling);
    if (!helper || helper != m_helper)
        return;
    // Otherwise the old timeout could strike the next helper.
    m_grace->stop();
    m_helper->disconnect(this);
    // Deleted later because this may run inside a signal of that very process. The pointer must be
    // null before startNext(), which would return at once otherwise.
    std::exchange(m_helper, nullptr)->deleteLater();
    startNext();
}

// --- ScanProtocol ------------------------------------------------------------------------------

namespace {

QByteArray line(const QJsonObject &object)
{
    // The compact form is a single line without a newline at its end; a writer to a stream that is
    // read by lines has to add it.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray ScanProtocol::devices(const QList<ScannerDevice> &devices, const QString &error)
{
    QJsonArray list;
    for (const ScannerDevice &device : devices)
        list.append(QJsonObject{{QStringLiteral("name"), device.name},
                                {QStringLiteral("label"), device.label}});
    // The error travels beside the list, so an empty list can come with its reason.
    return line({{QStringLiteral("devices"), list}, {QStringLiteral("error"), error}});
}

QByteArray ScanProtocol::options(const ScannerOptions &options)
{
    QJsonArray resolutions;
    for (int dpi : options.resolutions)
        resolutions.append(dpi);
    const QJsonObject object{{QStringLiteral("modes"), QJsonArray::fromStringList(options.modes)},
                             {QStringLiteral("resolutions"), resolutions},
                             {QStringLiteral("sources"), QJsonArray::fromStringList(options.sources)},
                             {QStringLiteral("mode"), options.mode},
                             {QStringLiteral("resolution"), options.resolution},
                             {QStringLiteral("source"), options.source}};
    // The outer key is what answer() recognises the reply by; the inner keys must match the ones
    // it reads.
    return line({{QStringLiteral("options"), object}});
}

QByteArray ScanProtocol::progress(double fraction)
{
    return line({{QStringLiteral("progress"), fraction}});
}

QByteArray ScanProtocol::finished(int pages, const QString &error, bool cancelled)
{
    return line({{QStringLiteral("finished"),
                  QJsonObject{{QStringLiteral("pages"), pages},
                              {QStringLiteral("error"), error},
                              {QStringLiteral("cancelled"), cancelled}}}});
}

// Becomes the argument of the helper's "scan" command; readSettings() is the counterpart and has
// to use the same keys.
QByteArray ScanProtocol::settings(const ScanSettings &settings, const QString &pdfPath)
{
    return line({{QStringLiteral("device"), settings.device},
                 {QStringLiteral("mode"), settings.mode},
                 {QStringLiteral("resolution"), settings.resolution},
                 {QStringLiteral("source"), settings.source},
                 {QStringLiteral("pdf"), pdfPath}});
}

ScanSettings ScanProtocol::readSettings(const QByteArray &json, QString *pdfPath)
{
    // Unreadable JSON gives an empty object, hence empty texts and resolution 0. The PDF path is
    // overwritten in that case too, and its pointer must not be null.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    ScanSettings settings;
    settings.device = object.value(QLatin1String("device")).toString();
    settings.mode = object.value(QLatin1String("mode")).toString();
    settings.resolution = object.value(QLatin1String("resolution")).toInt();
    settings.source = object.value(QLatin1String("source")).toString();
    *pdfPath = object.value(QLatin1String("pdf")).toString();
    return settings;
}
