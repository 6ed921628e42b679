/*
 * Carries a stop signal from the handler to the event loop through a process-wide pipe. The
 * handler writes the signal's number as one byte, the notifier wakes readPipe(), and that emits
 * requested(). The pipe stays open when a SessionEnd goes, so a later one reuses it.
 */
#include "app/sessionend.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSessionEnd, "kolvar.app.session")

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Made once per process: a signal may arrive while one watcher replaces another.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    // The handler can interrupt code that is about to read errno, so write() must not leave its
    // own value there.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(QObject *parent)
    : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the loop in readPipe()
    // ends once the pipe is empty.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSessionEnd) << "no pipe for the session end:" << strerror(errno);
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handledSignals)
        ::sigaction(number, &action, nullptr);
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    for (int number : handledSignals)
        ::signal(number, SIG_DFL);
}

void SessionEnd::readPipe()
{
    char bytes[16];
    ssize_t count;
    // Signals that pile up give one requested() with the newest number: bytes 1 and 15 emit 15.
    int last = 0;
    while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0)
        last = bytes[count - 1];
    if (last) {
        qCInfo(lcSessionEnd) << "ending on signal" << last;
        Q_EMIT requested(last);
    }
}
