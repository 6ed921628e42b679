// kolvar-scan: the program's scan helper. It answers one request, given as its arguments, with
// lines of JSON on its standard output:
//   kolvar-scan list                   the scanners
//   kolvar-scan options <device>       one scanner's choices
//   kolvar-scan scan <settings JSON>   progress lines, then the outcome; "cancel" on the
//                                      standard input (or its end) stops the scan
#include "attachments/sanescanner.h"
#include "scanhelper/sanedevice.h"

#include <QGuiApplication>

#include <atomic>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> g_cancel{false};

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Any line, or the end of the input (the program is gone), cancels the scan.
void watchInput()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) < 0 && errno == EINTR) {
    }
    g_cancel = true;
}

} // namespace

int main(int argc, char **argv)
{
    // A backend's reader thread writes into a pipe that sane_cancel closes; the write must fail
    // with EPIPE, not end the helper. SANE only sets this when no handler is set.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // Only a scan paints (its PDF), never on a screen; a question about the scanners starts
    // no more than the core.
    std::unique_ptr<QCoreApplication> application;
    if (argc > 1 && std::strcmp(argv[1], "scan") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (!(command == QLatin1String("list") && arguments.size() == 2) &&
        !((command == QLatin1String("options") || command == QLatin1String("scan")) &&
          arguments.size() == 3)) {
        std::fputs("usage: kolvar-scan list | options <device> | scan <settings>\n", stderr);
        return 2;
    }

    SaneSession sane;
    if (command == QLatin1String("list")) {
        QString error;
        const QList<ScannerDevice> devices = sane.devices(&error);
        say(ScanProtocol::devices(devices, error));
    } else if (command == QLatin1String("options")) {
        say(ScanProtocol::options(sane.options(arguments.at(2))));
    } else {
        QString pdfPath;
        const ScanSettings settings = ScanProtocol::readSettings(arguments.at(2).toUtf8(), &pdfPath);
        std::thread(watchInput).detach();
        int told = -2;
        sane.scan(
            settings, pdfPath, g_cancel,
            [&told](double fraction) {
                // One line per thousandth at most.
                const int now = fraction < 0 ? -1 : int(fraction * 1000);
                if (now != told) {
                    told = now;
                    say(ScanProtocol::progress(fraction));
                }
            },
            [](int pages, const QString &error, bool cancelled) {
                say(ScanProtocol::finished(pages, error, cancelled));
            });
    }
    return 0;
}
