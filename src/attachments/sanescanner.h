#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QJsonObject;
class QProcess;
class QTimer;

// A scanner as SANE lists it, with the choices the scan panel offers.
struct ScannerDevice
{
    QString name;  // SANE's device name, used to open it
    QString label; // vendor and model for the user
};

struct ScannerOptions
{
    QStringList modes;
    QList<int> resolutions;
    QStringList sources;
    QString mode; // the device's current choices
    int resolution = 0;
    QString source;
};

struct ScanSettings
{
    QString device;
    QString mode;       // empty: the device's own
    int resolution = 0; // 0: the device's own
    QString source;     // empty: the device's own
};

// One scanned page and the resolution it was scanned at.
struct ScannedPage
{
    QImage image;
    int dpi = 0;
};

// Turns the frames SANE delivers into an image: gray or RGB of depth 1 (a set bit is black in
// gray), 8 or 16, single-pass or one frame per colour, lines padded beyond their pixels, and a
// height only known at the end.
class SaneFrameAssembler
{
public:
    enum class Format { Gray, Rgb, Red, Green, Blue };

    // Adds one frame's bytes; `lines` may be -1 (unknown): the bytes then tell.
    void addFrame(Format format, int depth, int bytesPerLine, int pixelsPerLine, int lines,
                  const QByteArray &data);
    // The page, or a null image when no line came.
    QImage image() const;
    void clear();

private:
    struct Frame
    {
        Format format;
        int depth;
        int bytesPerLine;
        int pixelsPerLine;
        int lines;
        QByteArray data;
    };
    QList<Frame> m_frames;
};

// The scanners through SANE, which runs in a helper process (kolvar-scan), one process per
// request, one request at a time. SANE's backends stop their reader threads with an
// asynchronous cancel that can leave a process hanging for good, and a backend may crash: either
// then ends the helper, never the program. The answers come as signals on the thread that made
// the scanner.
class SaneScanner : public QObject
{
    Q_OBJECT

public:
    explicit SaneScanner(QObject *parent = nullptr);
    ~SaneScanner() override;

    // Lists the scanners (devicesListed follows).
    void open();
    // Reads the choices of one scanner (optionsRead follows).
    void readOptions(const QString &device);
    // Scans with a feeder until it is empty, else one page; the PDF of all pages is written to
    // `pdfPath` (scanFinished follows).
    void scan(const ScanSettings &settings, const QString &pdfPath);
    // Stops a running scan between two reads; a helper that does not answer in time is ended
    // and the scan reported cancelled.
    void cancel();
    // Drops waiting requests and ends the helper; a running scan is cancelled first and
    // reported cancelled.
    void close();

    // The helper: $KOLVAR_SCAN_HELPER, else kolvar-scan beside the program, else where it is
    // installed.
    static QString helperProgram();
    // How long a helper may take to stop after a cancel or after its answer.
    static void setGraceForTests(int milliseconds);

    // German text of a failed scan: "Der Scan ist fehlgeschlagen: <reason>."
    static QString failureText(const QString &reason);

Q_SIGNALS:
    void devicesListed(const QList<ScannerDevice> &devices, const QString &error);
    void optionsRead(const QString &device, const ScannerOptions &options);
    // Fraction done (0…1), or -1 when the page height is unknown.
    void progress(double fraction);
    // `error` empty on success; `cancelled` when the user stopped it. `pages` scanned pages.
    void scanFinished(const QString &pdfPath, int pages, const QString &error, bool cancelled);

private:
    enum class Kind { List, Options, Scan };
    struct Request
    {
        Kind kind;
        QStringList arguments;
        QString device;
        QString pdfPath;
    };

    void enqueue(Request request);
    void startNext();
    void readAnswers();
    void helperEnded();
    void answer(const QJsonObject &line);
    // Tells the outcome of the current request once; `error` when the helper gave none.
    void settle(const QString &error, bool cancelled = false);
    void tellCancelledLater(const QString &pdfPath);

    QList<Request> m_queue;
    QProcess *m_helper = nullptr;
    Request m_current;
    bool m_answered = true;
    bool m_cancelling = false;
    QTimer *m_grace = nullptr;
};

// One line per message between the program and its scan helper, as compact JSON.
namespace ScanProtocol {

QByteArray devices(const QList<ScannerDevice> &devices, const QString &error);
QByteArray options(const ScannerOptions &options);
QByteArray progress(double fraction);
QByteArray finished(int pages, const QString &error, bool cancelled);
QByteArray settings(const ScanSettings &settings, const QString &pdfPath);
ScanSettings readSettings(const QByteArray &json, QString *pdfPath);

} // namespace ScanProtocol

Q_DECLARE_METATYPE(ScannerDevice)
Q_DECLARE_METATYPE(ScannerOptions)
