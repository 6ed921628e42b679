/*
 * Packs a folder into a zip archive through an external program and gathers what is needed to mail
 * it: the desktop entry of the default mail client, a check of that entry against a fixed list of
 * clients, and the argument list that attaches the archive. The functions keep no state between
 * calls, so the caller carries each result to the next step. Packing and the client query both
 * wait for another process and block the calling thread.
 */
#include "package/packagemail.h"

#include "app/ziprunner.h"
#include "platform/paths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace PackageMail {

QString archivePath()
{
    return QDir(Paths::applicationSupportFolder()).filePath(QStringLiteral("Kolvar Jahresberichte.zip"));
}

QString packFolder(const QString &folder, const QString &archive)
{
    const QString parent = QFileInfo(archive).absolutePath();
    // The result is not tested here: a folder that could not be made shows up as an invalid
    // staging folder below.
    QDir().mkpath(parent);
    // Built beside the target, so the finished archive moves over an older one in one step.
    QTemporaryDir staging(QDir(parent).filePath(QStringLiteral("zip-XXXXXX")));
    if (!staging.isValid())
        return QObject::tr("Im Ordner „%1“ kann nicht geschrieben werden.").arg(parent);
    ZipRunner::Job job;
    job.folder = folder;
    job.archivePath = archive;
    job.stagingFolder = staging.path();
    job.timeout = std::chrono::minutes(10);
    const ZipRunner::Outcome outcome = ZipRunner::pack(job);
    switch (outcome.failure) {
    case ZipRunner::Failure::None:
        return QString();
    case ZipRunner::Failure::NotStarted:
        return QObject::tr("Das Programm „zip“ konnte nicht gestartet werden.");
    case ZipRunner::Failure::ExitCode:
        return QObject::tr("Das Programm „zip“ meldet Fehler %1.").arg(outcome.exitCode);
    default:
        return QObject::tr("Das Archiv „%1“ konnte nicht angelegt werden.")
            .arg(QFileInfo(archive).fileName());
    }
}

QString defaultMailClient()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return QString();
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/mailto")});
    // A program that failed to start also ends up here, because the wait then returns false; the
    // kill matters only for one still running after five seconds.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit
        || query.exitCode() != 0) {
        query.kill();
        return QString();
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool takesAttachments(const QString &desktopFile)
{
    // Part of the name is enough, so "org.kde.kmail2.desktop" matches "kmail"; an empty name
    // matches nothing and gives false.
    const QString name = desktopFile.toLower();
    for (const char *client : {"thunderbird", "icedove", "evolution", "kmail"}) {
        if (name.contains(QLatin1StringView(client)))
            return true;
    }
    return false;
}

QStringList emailArguments(const QString &archive)
{
    return {QStringLiteral("--body"), bodyText, QStringLiteral("--attach"), archive};
}

} // namespace PackageMail
