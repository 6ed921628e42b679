/*
 * Decides which attachments go into the package and writes or copies its files. planAttachments
 * reads the records once and yields three things: the copies to make, the paths left out, and the
 * entries by date with the name of each one's file. copyAttachments needs only the copies and can
 * run on a worker, while indexLines turns the entries and names into the index. The other
 * functions write the year's CSV, XML and workbook or copy a finished report. Failures come back
 * as texts, so one failed file does not stop the others.
 */
#include "package/packagefiles.h"

#include "app/exchangearchives.h"
#include "attachments/attachmentpath.h"
#include "export/csvexport.h"
#include "export/localetexts.h"
#include "export/workbookwriter.h"
#include "foundation/spreadsheetsafe.h"
#include "journal/yearentries.h"
#include "journal/yearfiles.h"
#include "model/file.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace PackageFiles {

QString folderPath()
{
    return QDir(Paths::desktopFolder()).filePath(folderName);
}

namespace {

// "Rechnung.pdf" → "Rechnung (2).pdf"; a name without extension gets the number at its end.
QString numberedName(const QString &name, int number)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    // Covers a name without a dot (-1) and one that starts with its only dot (0): ".beleg" becomes
    // ".beleg (2)", not " (2).beleg". With several dots the last one counts, so "a.tar.gz" becomes
    // "a.tar (2).gz".
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

// Turns stored paths into copy names, one call of add after the other, and fills the plan it
// refers to. m_bySource maps a resolved source to its copy name, so a file attached several times
// is copied once; m_taken holds the case-folded names already given out; m_skipped holds the paths
// already reported. The plan must outlive the planner.
class Planner
{
public:
    Planner(AttachmentPlan &plan, const QStringList &documentsFolders)
        : m_plan(plan)
        , m_documents(documentsFolders)
    {}

    // The name of the copy, or the empty text when the path is not copied.
    QString add(const QString &path)
    {
        if (path.isEmpty())
            return QString();
        const AttachmentPath::Checked checked =
            path.size() <= 3 ? AttachmentPath::Checked{}
                             : AttachmentPath::check(path, m_documents);
        if (checked.verdict == AttachmentPath::Verdict::Outside) {
            // A path attached to several entries is reported once. Missing files share this set,
            // since the same path needs no second mention in either list.
            if (!m_skipped.contains(path)) {
                m_skipped.insert(path);
                m_plan.outside << path;
            }
            return QString();
        }
        // Only the resolved path is read from here on: nothing the stored text names may lead
        // the copy elsewhere.
        const QFileInfo info(checked.resolved);
        if (checked.verdict == AttachmentPath::Verdict::Missing || !info.isReadable()) {
            if (!m_skipped.contains(path)) {
                m_skipped.insert(path);
                m_plan.skipped << path;
            }
            return QString();
        }
        const QString key = checked.resolved;
        if (const auto it = m_bySource.constFind(key); it != m_bySource.constEnd())
            return *it;
        // The copy keeps the source's own name; the "/" and the separators of the index must
        // not shape it.
        QString name = CsvExport::storedField(info.fileName());
        // Three different files called "Beleg.pdf" become "Beleg.pdf", "Beleg (2).pdf" and "Beleg
        // (3).pdf". Each try numbers the plain name again, so suffixes do not pile up. Names are
        // compared case-folded because "beleg.PDF" would hit the same file on a file system that
        // ignores case.
        for (int number = 2; m_taken.contains(name.toCaseFolded()); ++number)
            name = numberedName(CsvExport::storedField(info.fileName()), number);
        m_taken.insert(name.toCaseFolded());
        m_bySource.insert(key, name);
        m_plan.copies.append({checked.resolved, name});
        return name;
    }

private:
    AttachmentPlan &m_plan;
    QStringList m_documents;
    QHash<QString, QString> m_bySource;
    QSet<QString> m_taken;
    QSet<QString> m_skipped;
};

// Every entry of the periods, each period by date (an entry without a date first), as the
// year's files list them. Keys read once per entry through the interned key: a year holds
// 100,000 entries, and the plan and the workbook both want them.
QList<ItemPtr> entriesByDate(const QList<ThelistPtr> &periods)
{
    static const Properties::KeyId dateKey = Properties::internKey(ItemKey::date);
    QList<ItemPtr> all;
    QList<std::pair<double, ItemPtr>> keyed;
    for (const ThelistPtr &period : periods) {
        if (!period || !period->items())
            continue;
        keyed.clear();
        for (const ItemPtr &item : *period->items()) {
            if (!item)
                continue;
            const Value *date = item->properties().find(dateKey);
            // Minus infinity sorts before every real date, which puts entries without a date, or
            // with a value of another kind, at the front.
            keyed.append({date && date->kind() == Value::Kind::Date
                              ? date->secondsSinceReferenceDate()
                              : -std::numeric_limits<double>::infinity(),
                          item});
        }
        // Stable, so entries of the same date keep their stored order. Only one period is sorted
        // at a time: a late entry of the first period still comes before an early one of the
        // second.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &entry : keyed)
            all.append(std::move(entry.second));
    }
    return all;
}

} // namespace

// The order of the calls to add decides who keeps the plain name: first the year's own files, then
// those of the periods, then those of the entries. entryNames runs parallel to entries, with an
// empty name for an entry without a path, and indexLines relies on equal positions in both.
AttachmentPlan planAttachments(const Year &year, const QStringList &documentsFolders)
{
    AttachmentPlan plan;
    Planner planner(plan, documentsFolders);
    for (const auto &file : *year.files())
        planner.add(file->text(FileKey::filePath));
    const QList<ThelistPtr> periods = YearEntries::periodsOf(year);
    for (const ThelistPtr &period : periods) {
        for (const auto &file : *period->files())
            planner.add(file->text(FileKey::filePath));
    }
    plan.entries = entriesByDate(periods);
    plan.entryNames.reserve(plan.entries.size());
    static const Properties::KeyId pathKey = Properties::internKey(ItemKey::filePath);
    for (const ItemPtr &item : std::as_const(plan.entries)) {
        const Value *stored = item->properties().find(pathKey);
        const QString path = stored ? stored->toString() : QString();
        const QString name = planner.add(path);
        // A file that is not copied is still named as it was attached.
        plan.entryNames << (name.isEmpty() && !path.isEmpty()
                                ? CsvExport::storedField(QFileInfo(path).fileName())
                                : name);
    }
    return plan;
}

bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile file(source);
    // QFile::copy does not overwrite: an existing target makes it fail and is reported like any
    // other error.
    if (file.copy(target))
        return true;
    if (error) {
        *error = QObject::tr("„%1“ konnte nicht nach „%2“ kopiert werden (%3).")
                     .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                          QFileInfo::exists(source) ? FileErrors::reasonForPath(target)
                                                    : FileErrors::reason(ENOENT, source));
    }
    return false;
}

// Runs under a QPromise and tests for a cancel between files, so the file being copied is always
// finished first. A failure is noted and the loop goes on; progress counts it as well. With three
// files of which the second fails, copied is 2, failures holds one text and progress ends at 3.
void copyAttachments(QPromise<CopyOutcome> &promise, const QList<CopyPair> &copies,
                     const QString &targetFolder, const Copier &copier)
{
    CopyOutcome outcome;
    promise.setProgressRange(0, int(copies.size()));
    promise.setProgressValue(0);
    const QDir target(targetFolder);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        if (promise.isCanceled()) {
            outcome.canceled = true;
            break;
        }
        QString error;
        if (copier(copies.at(i).source, target.filePath(copies.at(i).copyName), &error))
            ++outcome.copied;
        else
            outcome.failures << error;
        promise.setProgressValue(int(i + 1));
    }
    promise.addResult(outcome);
}

// Writes one line per entry with six fields: date, misc1, number, title, amount and file name.
// Each field is followed by a semicolon, the last one too, so a line ends in ";\r\n". The text
// fields pass through the export helpers, so that a stored text does not shape the columns.
ExportLines indexLines(const AttachmentPlan &plan, const QLocale &locale)
{
    LocaleTexts texts(locale);
    ExportLines lines;
    lines.reserve(plan.entries.size());
    const QChar sep = QLatin1Char(';');
    static const Properties::KeyId keys[5] = {
        Properties::internKey(ItemKey::date), Properties::internKey(ItemKey::misc1),
        Properties::internKey(ItemKey::number), Properties::internKey(ItemKey::title),
        Properties::internKey(ItemKey::finalAmount)};
    for (qsizetype i = 0; i < plan.entries.size(); ++i) {
        const ItemPtr &item = plan.entries.at(i);
        const Properties &p = item->properties();
        // Read in place: a copy of each value would count up and down its shared text.
        static const Value none;
        // Returns a reference, so a missing key needs an object that outlives the call; the static
        // `none` serves as that.
        const auto value = [&p](Properties::KeyId key) -> const Value & {
            const Value *found = p.find(key);
            return found ? *found : none;
        };
        QString line;
        line += texts.shortDate(value(keys[0]));
        line += sep;
        line += CsvExport::guardedField(value(keys[1]).toString(), Encodings::Encoding::MacRoman);
        line += sep;
        line += CsvExport::guardedField(value(keys[2]).toString(), Encodings::Encoding::MacRoman);
        line += sep;
        line += CsvExport::cleanedTitle(value(keys[3]).toString(), false,
                                        Encodings::Encoding::MacRoman);
        line += sep;
        line += texts.currency(value(keys[4]).floatValue());
        line += sep;
        SpreadsheetSafe::appendCell(line, plan.entryNames.value(i), Encodings::Encoding::MacRoman);
        line += sep;
        line += QLatin1StringView("\r\n");
        lines.append({line, item});
    }
    ExportText::zapGremlins(lines);
    return lines;
}

// The notice about lost characters is made only after a successful write; with an error set, it
// stays empty.
Written writeMacRoman(const QString &path, const ExportLines &lines)
{
    Written written;
    const EncodedExport encoded =
        ExportText::writeLines(path, lines, Encodings::Encoding::MacRoman, written.error);
    if (written.error.isEmpty())
        written.notice = ExportText::lossyNotice(encoded, Encodings::Encoding::MacRoman);
    return written;
}

namespace {

YearFiles::Input yearInput(const Year &year, bool openSums, const QLocale &locale)
{
    YearFiles::Input input;
    input.yearLabel = year.text(YearKey::dateValue);
    input.periods = YearEntries::periodsOf(year);
    input.title = input.yearLabel;
    input.openSums = openSums;
    input.locale = locale;
    return input;
}

} // namespace

// The CSV is written with openSums false, whereas the XML and the workbook take it from their
// caller.
Written writeYearCsv(const QString &folder, const Year &year, const QLocale &locale)
{
    return writeMacRoman(QDir(folder).filePath(QStringLiteral("Jahresbericht.csv")),
                         YearFiles::csvLines(yearInput(year, false, locale), false,
                                             Encodings::Encoding::MacRoman));
}

// The two files are written independently, so a failed XML does not keep the workbook from being
// tried. Callers match the results by position: the XML first, then the workbook.
QList<Written> writeYearXmlAndWorkbook(const QString &folder, const Year &year, bool openSums,
                                       const QLocale &locale)
{
    const QDir dir(folder);
    const YearFiles::Input input = yearInput(year, openSums, locale);
    Written xml;
    ExportText::writeLines(dir.filePath(QStringLiteral("Jahresbericht.xml")),
                           YearFiles::xmlLines(input), Encodings::Encoding::Utf8, xml.error);
    Written workbook;
    const WorkbookWriter writer(input.yearLabel, input.yearLabel, entriesByDate(input.periods),
                                openSums, locale);
    workbook.error = writer.write(dir.filePath(QStringLiteral("Jahresbericht.xlsx")));
    return {xml, workbook};
}

QString copyReport(const QString &reportPath, const QString &target)
{
    QFile report(reportPath);
    // Tested before opening, so that a report that was never made gets its own message. It names
    // the target, since the report path may be empty.
    if (!report.exists()) {
        return QObject::tr("Der Bericht „%1“ wurde nicht erstellt.")
            .arg(QFileInfo(target).fileName());
    }
    if (!report.open(QIODevice::ReadOnly)) {
        return QObject::tr("Der Bericht „%1“ konnte nicht gelesen werden (%2).")
            .arg(QDir::toNativeSeparators(reportPath), FileErrors::reason(report));
    }
    return ExchangeArchives::writeFile(target, report.readAll());
}

} // namespace PackageFiles
