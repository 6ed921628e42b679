#pragma once

#include "export/exportlines.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QList>
#include <QLocale>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <functional>

// The files of the tax-adviser package: the folder on the desktop, the year texts and workbook,
// the attachment copies and their index "Belege.csv". Everything here runs without windows; the
// copy runs on a worker from a list taken on the main thread beforehand.
namespace PackageFiles {

inline const QString folderName = QStringLiteral("Kolvar Jahresberichte");
inline const QString filesFolderName = QStringLiteral("Dateien");

// "<desktop>/Kolvar Jahresberichte"
QString folderPath();

// One attached file to copy into "Dateien/" under `copyName`.
struct CopyPair
{
    QString source;
    QString copyName;

    bool operator==(const CopyPair &) const = default;
};

// What the copy will do, taken from the records on the main thread.
struct AttachmentPlan
{
    QList<CopyPair> copies;
    // The entries of the index in its order (periods in stored order, each by date) and, for
    // each, the name column 6 shows.
    QList<ItemPtr> entries;
    QStringList entryNames;
    // Attachment paths that were given but cannot be copied (too short, missing, unreadable),
    // in the order met.
    QStringList skipped;
    // Attachment paths left out because they do not lead to a file inside the documents folder
    // (elsewhere, "..", relative, a link, a device, a folder), in the order met.
    QStringList outside;
};

// Year attachments, then period attachments, then the entries' attachments by date. A path is
// copied only when it is longer than 3 characters and resolves to a readable file inside one of
// `documentsFolders` (StoragePaths::documentsFolders); the copy reads the resolved path. One
// file is copied once however often it is attached; a different file whose name is taken gets
// " (2)", " (3)" … before its extension.
AttachmentPlan planAttachments(const Year &year, const QStringList &documentsFolders);

// Copies a file; false with the German reason in `error`.
using Copier = std::function<bool(const QString &source, const QString &target, QString *error)>;
bool copyFile(const QString &source, const QString &target, QString *error);

struct CopyOutcome
{
    int copied = 0;
    QStringList failures; // German, one per file
    bool canceled = false;
};

// Copies the pairs into `targetFolder`, reporting progress per file; a cancel takes effect after
// the current file.
void copyAttachments(QPromise<CopyOutcome> &promise, const QList<CopyPair> &copies,
                     const QString &targetFolder, const Copier &copier = copyFile);

// The index: date, receipt, number, title, gross amount, attachment name, each followed by ";",
// CR LF after every line.
ExportLines indexLines(const AttachmentPlan &plan, const QLocale &locale = QLocale());

// The outcome of one written file: `error` for "Fehler!", `notice` when characters were lost.
struct Written
{
    QString error;
    QString notice;
};

// Mac OS Roman, written atomically.
Written writeMacRoman(const QString &path, const ExportLines &lines);
// "Jahresbericht.csv" of the year into `folder`.
Written writeYearCsv(const QString &folder, const Year &year, const QLocale &locale = QLocale());
// "Jahresbericht.xml" and "Jahresbericht.xlsx" of the year into `folder`, in that order; the
// sheet and the title cell carry the year's label.
QList<Written> writeYearXmlAndWorkbook(const QString &folder, const Year &year, bool openSums,
                                       const QLocale &locale = QLocale());
// Copies a report PDF into the folder, replacing an older copy.
QString copyReport(const QString &reportPath, const QString &target);

} // namespace PackageFiles
