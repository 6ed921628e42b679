#include "app/ziprunner.h"

#include "platform/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcZip, "kolvar.zip")

namespace ZipRunner {

QString defaultProgram()
{
    const QFileInfo standard(QStringLiteral("/usr/bin/zip"));
    if (standard.isFile() && standard.isExecutable())
        return standard.filePath();
    return QStandardPaths::findExecutable(QStringLiteral("zip"));
}

QString escapePattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?') ||
            c == QLatin1Char('[') || c == QLatin1Char(']'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

namespace {

// zip's messages name the system's reasons in the C library's words; in English they can be
// told apart whatever the user's language. The file names keep the user's character set.
QProcessEnvironment zipEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString all = QStringLiteral("LC_ALL");
    if (environment.contains(all)) {
        if (!environment.value(all).isEmpty())
            environment.insert(QStringLiteral("LC_CTYPE"), environment.value(all));
        environment.remove(all);
    }
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return environment;
}

bool saysDiskFull(const QString &output)
{
    return output.contains(QLatin1StringView("No space left on device"))
        || output.contains(QLatin1StringView("Disk quota exceeded"));
}

} // namespace

Outcome pack(const Job &job)
{
    Outcome outcome;
    const QFileInfo folderInfo(QDir::cleanPath(job.folder));
    const QString name = folderInfo.fileName();
    const QString workingFolder = folderInfo.absolutePath();
    const QString archiveName = QFileInfo(job.archivePath).fileName();
    if (name.isEmpty()) {
        qCWarning(lcZip) << "refusing to pack the root folder";
        outcome.failure = Failure::RootFolder;
        return outcome;
    }
    QString program = job.zipProgram.isEmpty() ? defaultProgram() : job.zipProgram;
    if (!program.isEmpty() && !program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);

    // zip adds to an archive that exists, so it always writes a new one in the staging folder.
    const QString stagedPath = QDir(job.stagingFolder).filePath(archiveName);
    QFile::remove(stagedPath);

    // "./" keeps a folder name starting with "-" from being read as an option; zip drops it again
    // from the stored names.
    // "-y" stores symbolic links as links: a link in the folder must never bring the content of
    // a file from elsewhere into the archive.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-y"), QStringLiteral("-r"), stagedPath,
                          QStringLiteral("./") + name};
    for (const QString &pattern : job.excludes)
        arguments << QStringLiteral("-x") << pattern;

    QProcess zip;
    zip.setProgram(program);
    zip.setArguments(arguments);
    zip.setProcessEnvironment(zipEnvironment());
    zip.setWorkingDirectory(workingFolder);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.setStandardInputFile(QProcess::nullDevice());
    if (!program.isEmpty())
        zip.start();
    if (program.isEmpty() || !zip.waitForStarted()) {
        qCWarning(lcZip) << "could not start" << program << zip.errorString();
        outcome.failure = Failure::NotStarted;
        return outcome;
    }
    if (!zip.waitForFinished(int(job.timeout.count()))) {
        zip.kill();
        zip.waitForFinished();
        QFile::remove(stagedPath);
        qCWarning(lcZip) << "zip did not finish in" << job.timeout.count() << "ms for"
                         << archiveName;
        outcome.failure = Failure::TimedOut;
        return outcome;
    }
    outcome.output = QString::fromLocal8Bit(zip.readAll()).trimmed();
    outcome.diskFull = saysDiskFull(outcome.output);
    if (zip.exitStatus() != QProcess::NormalExit) {
        qCWarning(lcZip) << "zip crashed for" << archiveName << outcome.output;
        outcome.failure = Failure::Crashed;
        return outcome;
    }
    if (zip.exitCode() != 0) {
        qCWarning(lcZip) << "zip exited with" << zip.exitCode() << "for" << archiveName
                         << outcome.output;
        outcome.failure = Failure::ExitCode;
        outcome.exitCode = zip.exitCode();
        QFile::remove(stagedPath);
        return outcome;
    }
    if (!outcome.output.isEmpty())
        qCInfo(lcZip) << "zip:" << outcome.output;
    if (!QFileInfo(stagedPath).isFile()) {
        qCWarning(lcZip) << "zip reported success but wrote no" << stagedPath;
        outcome.failure = Failure::NoArchive;
        return outcome;
    }

    // zip made the archive as the umask lets it; it holds the user's data.
    OwnerFiles::restrictPath(stagedPath);

    // rename(2) replaces the previous archive in one step: there is always one whole archive.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(stagedPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(job.archivePath).toStdString()),
                            error);
    if (error) {
        qCWarning(lcZip) << "could not move" << stagedPath << "to" << job.archivePath
                         << QString::fromStdString(error.message());
        QFile::remove(stagedPath);
        outcome.failure = Failure::NotMoved;
    }
    return outcome;
}

} // namespace ZipRunner
