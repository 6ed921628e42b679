#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// Packs one folder with the zip program into an archive, stored under the folder's own name as
// top folder. The archive is built in a staging folder and moved over the target in one step only
// when zip succeeded, so a failed run leaves an earlier archive as it was; the archive is the
// user's alone (0600). Blocks until zip ends:
// meant for a worker thread; touches no settings, records or windows.
namespace ZipRunner {

struct Job
{
    QString zipProgram;    // a path; empty: defaultProgram()
    QString folder;        // the folder to pack
    QString archivePath;   // the final archive
    QString stagingFolder; // where the archive is built; on the same file system as the target
    QStringList excludes;  // zip's -x patterns, relative to the folder's parent, already escaped
    std::chrono::milliseconds timeout = std::chrono::hours(1);
};

enum class Failure { None, RootFolder, NotStarted, TimedOut, Crashed, ExitCode, NoArchive, NotMoved };

struct Outcome
{
    Failure failure = Failure::None;
    int exitCode = 0;
    QString output;
    bool diskFull = false; // zip said the disk (or the user's quota) is full

    bool succeeded() const { return failure == Failure::None; }
};

Outcome pack(const Job &job);

// /usr/bin/zip when present, else zip on the search path; empty when there is none.
QString defaultProgram();
// zip matches its exclude patterns with wildcards; a folder named "Belege [2024]" must match as
// it stands.
QString escapePattern(const QString &text);

} // namespace ZipRunner
