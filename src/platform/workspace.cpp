/*
 * Routes requests to open URLs, files and programs to the installed service, or to a desktop one
 * if none is installed. The installed pointer is a plain global, neither owned nor locked, so
 * threads must not change it while others use it. A recorder installs itself and later puts its
 * predecessor back, so nested recorders must end in reverse order.
 */
#include "platform/workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

Workspace *installed = nullptr;

QString findProgram(const QString &program)
{
    // A name with a slash is taken as a path, without a PATH search; empty means not found.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

Workspace::~Workspace()
{
    // Keeps current() from returning a destroyed service.
    if (installed == this)
        installed = nullptr;
}

Workspace &Workspace::current()
{
    static DesktopWorkspace desktop;
    return installed ? *installed : desktop;
}

Workspace *Workspace::setCurrent(Workspace *workspace)
{
    Workspace *previous = installed;
    installed = workspace;
    return previous;
}

bool DesktopWorkspace::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool DesktopWorkspace::openFile(const QString &path)
{
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopWorkspace::startProgram(const QString &program, const QStringList &arguments)
{
    const QString found = findProgram(program);
    return !found.isEmpty() && QProcess::startDetached(found, arguments);
}

RecordingWorkspace::RecordingWorkspace()
    : m_previous(Workspace::setCurrent(this))
{}

RecordingWorkspace::~RecordingWorkspace()
{
    // A service installed after this one stays in place.
    if (&Workspace::current() == this)
        Workspace::setCurrent(m_previous);
}

bool RecordingWorkspace::openUrl(const QUrl &url)
{
    // Recorded first, so refused requests are listed too.
    m_requests.append({Request::Url, url.toString(), {}});
    return urlResult;
}

bool RecordingWorkspace::openFile(const QString &path)
{
    m_requests.append({Request::File, path, {}});
    return fileResult && QFileInfo::exists(path);
}

bool RecordingWorkspace::startProgram(const QString &program, const QStringList &arguments)
{
    m_requests.append({Request::Program, program, arguments});
    return programResult && !findProgram(program).isEmpty();
}
