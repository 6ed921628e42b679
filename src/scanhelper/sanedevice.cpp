/*
 * Drives SANE for listing scanners, reading one scanner's choices and scanning pages into a PDF. A
 * session initialises the library once, and its calls need that to have worked; options and scan
 * each open the device by name for themselves and close it again. Device options are looked up by
 * name, because their numbers differ between backends, and are then read or set through their
 * descriptors. A scan sets its options, collects the raw bytes of each frame, has them assembled
 * into page images and tells the outcome before it releases the device.
 */
#include "scanhelper/sanedevice.h"

#include "attachments/scanpdf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

// Statuses without a German text fall back to SANE's own wording. The scan loops take a non-empty
// error as their signal to stop, so a failure must give some text here.
QString reasonFor(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("Der Scanner ist belegt");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("Papierstau im Scanner");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("Kein Papier im Einzug");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("Die Abdeckung des Scanners ist offen");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("Fehler bei der Übertragung vom Scanner");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("Nicht genug Speicher");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("Kein Zugriff auf den Scanner");
    default:
        return QString::fromUtf8(sane_strstatus(status));
    }
}

// Decides whether the scan goes on to a next page. "Automatic Document Feeder" and "ADF Duplex"
// match, "Flatbed" does not; an empty source counts as no feeder and gives one page.
bool isFeeder(const QString &source)
{
    return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

// The option numbers of an open device by name.
int findOption(SANE_Handle handle, const char *name)
{
    // Option 0 of a SANE device holds the number of options, itself included, so the named ones
    // run from 1 to count - 1.
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, i);
        // An inactive or read-only option is treated as absent, since the callers want to offer or
        // set it. Entries may come without a name, hence the check before the comparison.
        if (option && option->name && qstrcmp(option->name, name) == 0 &&
            SANE_OPTION_IS_ACTIVE(option->cap) && SANE_OPTION_IS_SETTABLE(option->cap))
            return i;
    }
    return -1;
}

// SANE ends the list with a null pointer. An option of another type, or a string without a list of
// allowed values, gives an empty result.
QStringList stringChoices(const SANE_Option_Descriptor *option)
{
    QStringList choices;
    if (option->type == SANE_TYPE_STRING &&
        option->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const *s = option->constraint.string_list; s && *s; ++s)
            choices.append(QString::fromUtf8(*s));
    }
    return choices;
}

QString stringValue(SANE_Handle handle, int index, const SANE_Option_Descriptor *option)
{
    // The extra zero byte ends the text even when the backend fills all of option->size.
    QByteArray value(option->size + 1, '\0');
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return QString();
    return QString::fromUtf8(value.constData());
}

// SANE's fixed-point words carry 16 fraction bits: 19660800 / 65536 gives 300 dpi. Integer options
// hold the dpi directly.
int toDpi(const SANE_Option_Descriptor *option, SANE_Word word)
{
    return option->type == SANE_TYPE_FIXED ? qRound(SANE_UNFIX(word)) : int(word);
}

// The inverse of toDpi: 300 becomes 19660800 for a fixed-point option and stays 300 for an integer
// one.
SANE_Word fromDpi(const SANE_Option_Descriptor *option, int dpi)
{
    return option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : SANE_Word(dpi);
}

// Reads the choices and the current value of mode, source and resolution. What the device does not
// offer leaves its fields as they were constructed. The handle stays open and belongs to the
// caller.
ScannerOptions readScannerOptions(SANE_Handle handle)
{
    ScannerOptions options;
    if (const int mode = findOption(handle, SANE_NAME_SCAN_MODE); mode > 0) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, mode);
        options.modes = stringChoices(option);
        options.mode = stringValue(handle, mode, option);
    }
    if (const int source = findOption(handle, SANE_NAME_SCAN_SOURCE); source > 0) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, source);
        options.sources = stringChoices(option);
        options.source = stringValue(handle, source, option);
    }
    if (const int resolution = findOption(handle, SANE_NAME_SCAN_RESOLUTION); resolution > 0) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, resolution);
        if (option->type == SANE_TYPE_INT || option->type == SANE_TYPE_FIXED) {
            if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                const SANE_Word *list = option->constraint.word_list;
                // The first word is the number of values that follow: {3, 150, 300, 600} gives
                // 150, 300 and 600.
                for (int i = 1; list && i <= list[0]; ++i)
                    options.resolutions.append(toDpi(option, list[i]));
            } else if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
                const int low = toDpi(option, option->constraint.range->min);
                const int high = toDpi(option, option->constraint.range->max);
                // A range is offered as the usual steps inside it: 100 to 600 gives 100, 150, 200,
                // 300 and 600.
                for (int dpi : {75, 100, 150, 200, 300, 600, 1200})
                    if (dpi >= low && dpi <= high)
                        options.resolutions.append(dpi);
                // A range that holds none of the steps, such as 2400 to 4800, still offers its
                // lower end.
                if (options.resolutions.isEmpty())
                    options.resolutions = {low};
            }
            SANE_Word word = 0;
            if (sane_control_option(handle, resolution, SANE_ACTION_GET_VALUE, &word, nullptr) ==
                SANE_STATUS_GOOD) {
                options.resolution = toDpi(option, word);
                // The current value must be among the choices so that it can be shown as selected.
                // With 240 set in a range of 100 to 600 the list becomes 100, 150, 200, 240, 300,
                // 600.
                if (!options.resolutions.contains(options.resolution)) {
                    options.resolutions.append(options.resolution);
                    std::sort(options.resolutions.begin(), options.resolutions.end());
                }
            }
        }
    }
    return options;
}

// An empty value or a missing option leaves the device's own setting. A refused value is only
// logged, and the scan goes on with what the device has.
void setString(SANE_Handle handle, const char *name, const QString &value)
{
    if (value.isEmpty())
        return;
    const int index = findOption(handle, name);
    if (index <= 0)
        return;
    const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, index);
    QByteArray text = value.toUtf8();
    // The backend may use the buffer up to option->size and write the value it really took back
    // into it, so it gets at least that many bytes, and in any case room for the closing zero.
    text.resize(qMax<qsizetype>(option->size, text.size() + 1), '\0');
    const SANE_Status status =
        sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        std::fprintf(stderr, "kolvar-scan: option %s not set: %s\n", name, sane_strstatus(status));
}

// The device may round the value or refuse it; neither is reported here. The scan therefore asks
// for the resolution in effect through currentResolution instead of relying on the requested one.
void setResolution(SANE_Handle handle, int dpi)
{
    if (dpi <= 0)
        return;
    const int index = findOption(handle, SANE_NAME_SCAN_RESOLUTION);
    if (index <= 0)
        return;
    const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, index);
    SANE_Word word = fromDpi(option, dpi);
    sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr);
}

// Searches by itself rather than through findOption, which skips read-only options: a device with
// a fixed resolution can still tell it.
int currentResolution(SANE_Handle handle)
{
    SANE_Int count = 0;
    sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, i);
        if (option && option->name && qstrcmp(option->name, SANE_NAME_SCAN_RESOLUTION) == 0 &&
            SANE_OPTION_IS_ACTIVE(option->cap)) {
            SANE_Word word = 0;
            if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, &word, nullptr) ==
                SANE_STATUS_GOOD)
                return toDpi(option, word);
        }
    }
    // Used when the device has no active resolution option or does not answer.
    return 72;
}

SaneFrameAssembler::Format frameFormat(SANE_Frame frame)
{
    switch (frame) {
    case SANE_FRAME_RGB:
        return SaneFrameAssembler::Format::Rgb;
    case SANE_FRAME_RED:
        return SaneFrameAssembler::Format::Red;
    case SANE_FRAME_GREEN:
        return SaneFrameAssembler::Format::Green;
    case SANE_FRAME_BLUE:
        return SaneFrameAssembler::Format::Blue;
    default:
        return SaneFrameAssembler::Format::Gray;
    }
}

// Goes to the standard error, because the standard output carries the helper's answers.
void reportError(const char *what, SANE_Status status)
{
    std::fprintf(stderr, "kolvar-scan: %s: %s\n", what, sane_strstatus(status));
}

} // namespace

// A failure does not throw: it is kept in m_error, which devices and scan hand on, while options
// then returns empty choices.
SaneSession::SaneSession()
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    m_ready = status == SANE_STATUS_GOOD;
    if (!m_ready) {
        reportError("sane_init", status);
        m_error = reasonFor(status);
    }
}

SaneSession::~SaneSession()
{
    if (m_ready)
        sane_exit();
}

// The error pointer must not be null; it is written on every path and is empty on success.
QList<ScannerDevice> SaneSession::devices(QString *error)
{
    QList<ScannerDevice> devices;
    if (!m_ready) {
        *error = m_error;
        return devices;
    }
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    // The null-terminated list belongs to SANE and may change with the next query, so the texts
    // are copied out.
    for (int i = 0; status == SANE_STATUS_GOOD && list && list[i]; ++i) {
        const SANE_Device *device = list[i];
        const QString label = QStringLiteral("%1 %2").arg(QString::fromUtf8(device->vendor),
                                                          QString::fromUtf8(device->model));
        devices.append({QString::fromUtf8(device->name), label.trimmed()});
    }
    *error = status == SANE_STATUS_GOOD ? QString() : reasonFor(status);
    return devices;
}

ScannerOptions SaneSession::options(const QString &device)
{
    SANE_Handle handle = nullptr;
    ScannerOptions options;
    if (m_ready && sane_open(device.toUtf8().constData(), &handle) == SANE_STATUS_GOOD) {
        options = readScannerOptions(handle);
        sane_close(handle);
    }
    return options;
}

// Three nested loops: pages, the frames of a page, the reads of a frame. An inner failure or a
// cancel sets error or cancelled and breaks, and each outer level checks both before it uses the
// data, so a partial frame never becomes a page.
void SaneSession::scan(const ScanSettings &settings, const QString &pdfPath,
                       const std::atomic<bool> &cancel,
                       const std::function<void(double)> &progress,
                       const std::function<void(int, const QString &, bool)> &finished)
{
    if (!m_ready)
        return finished(0, m_error, false);
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(settings.device.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return finished(0, reasonFor(status), false);
    // The mode first: it may change which resolutions and sources the device offers.
    setString(handle, SANE_NAME_SCAN_MODE, settings.mode);
    setResolution(handle, settings.resolution);
    setString(handle, SANE_NAME_SCAN_SOURCE, settings.source);
    const bool feeder = isFeeder(settings.source);
    // Read before the scan starts: a scanning device may refuse questions.
    const int dpi = currentResolution(handle);

    QList<ScannedPage> pages;
    QString error;
    bool cancelled = false;
    // Only the bytes a read reports are used, so the buffer needs no initial content. Its size
    // also bounds how much is requested between two looks at cancel.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (error.isEmpty() && !cancelled) {
        status = sane_start(handle);
        // Running out of paper is the normal end once a page has been scanned; before the first
        // page it is an error.
        if (status == SANE_STATUS_NO_DOCS && !pages.isEmpty())
            break; // the feeder is empty
        if (status != SANE_STATUS_GOOD) {
            error = reasonFor(status);
            break;
        }
        SaneFrameAssembler assembler;
        bool lastFrame = false;
        int frames = 0;
        while (!lastFrame && error.isEmpty() && !cancelled) {
            // Each further frame of a page (three-pass colour) is started on its own.
            if (frames > 0 && (status = sane_start(handle)) != SANE_STATUS_GOOD) {
                error = reasonFor(status);
                break;
            }
            SANE_Parameters parameters;
            // Asked after sane_start, because SANE guarantees exact values only for a started
            // frame.
            status = sane_get_parameters(handle, &parameters);
            if (status != SANE_STATUS_GOOD) {
                error = reasonFor(status);
                break;
            }
            const bool threePass = parameters.format == SANE_FRAME_RED ||
                                   parameters.format == SANE_FRAME_GREEN ||
                                   parameters.format == SANE_FRAME_BLUE;
            // SANE gives -1 lines when the height is not known in advance. The negative size then
            // makes progress report -1 instead of a fraction.
            const double frameBytes = parameters.lines > 0
                                          ? double(parameters.bytes_per_line) * parameters.lines
                                          : -1.0;
            QByteArray data;
            if (frameBytes > 0)
                data.reserve(qsizetype(frameBytes));
            for (;;) {
                if (cancel) {
                    cancelled = true;
                    break;
                }
                SANE_Int length = 0;
                status = sane_read(handle, reinterpret_cast<SANE_Byte *>(buffer.data()),
                                   SANE_Int(buffer.size()), &length);
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD) {
                    error = reasonFor(status);
                    break;
                }
                data.append(buffer.constData(), length);
                if (frameBytes > 0) {
                    // Each of three colour passes counts as a third: halfway through the second,
                    // (1 + 0.5) / 3 gives 0.5. The cap at 1.0 covers a device that sends more than
                    // it announced. The fraction starts again with each page.
                    const double perFrame = threePass ? 3.0 : 1.0;
                    progress(qMin(1.0, (frames + data.size() / frameBytes) / perFrame));
                } else {
                    progress(-1.0);
                }
            }
            if (!error.isEmpty() || cancelled)
                break;
            assembler.addFrame(frameFormat(parameters.format), parameters.depth,
                               parameters.bytes_per_line, parameters.pixels_per_line,
                               parameters.lines, data);
            // Set at once for grey and single-pass colour; with three passes it stays false until
            // the third frame.
            lastFrame = parameters.last_frame;
            ++frames;
        }
        if (!error.isEmpty() || cancelled)
            break;
        const QImage page = assembler.image();
        if (page.isNull()) {
            error = QStringLiteral("Der Scanner hat keine Bildzeilen geliefert");
            break;
        }
        pages.append({page, dpi});
        if (!feeder)
            break;
    }
    // The outcome is told before the device is let go: backends stop their reader threads
    // with an asynchronous cancel, which can leave this process hanging in sane_cancel. The
    // program then ends this process; the user already has the answer.
    if (cancelled || !error.isEmpty()) {
        // Pages finished before the error or the cancel are dropped: zero pages are told and no
        // PDF is written.
        finished(0, error, cancelled);
    } else {
        const Result<void> written = ScanPdf::write(pages, pdfPath);
        finished(int(pages.size()), written.error, false);
    }
    // SANE expects this call after a completed scan too, not only to stop a running one, and
    // before the handle is closed.
    sane_cancel(handle);
    sane_close(handle);
}
