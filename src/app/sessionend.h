#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (logout, shutdown, kill, Ctrl-C) into a signal on the event
// loop, so the program can end as after a normal quit and keep the latest changes. The handler
// itself only writes one byte into a pipe; everything else happens on the main thread.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QObject *parent = nullptr);
    // Gives the signals back their default handling.
    ~SessionEnd() override;

Q_SIGNALS:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
