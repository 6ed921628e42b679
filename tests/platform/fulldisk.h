#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// A real small file system (tmpfs) mounted at a folder, to be filled to its last byte: what a
// full disk does to a write can only be seen on one. Mounting needs root; a test skips without.
class FullDisk
{
public:
    explicit FullDisk(const QString &folder, const QString &size = QStringLiteral("64k"))
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                              QStringLiteral("-o"), QStringLiteral("size=") + size,
                                              QStringLiteral("tmpfs"), folder});
        m_mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit
                    && mount.exitCode() == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    static const char *skipReason() { return "no small file system can be mounted here (needs root)"; }

    // Takes every free block with a hidden filler file; new empty files can still be made.
    // `leave` bytes are given back at the end (a disk with that much room).
    bool fill(qint64 leave = 0)
    {
        const QByteArray name = QFile::encodeName(fillerPath());
        const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (handle < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t written = ::write(handle, block.constData(), block.size());
            if (written <= 0)
                break;
            size += written;
        }
        const bool done = ::ftruncate(handle, leave > 0 ? qMax<qint64>(0, size - leave) : size) == 0;
        ::close(handle);
        return done;
    }

    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

private:
    QString m_folder;
    bool m_mounted = false;
};
