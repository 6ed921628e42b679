#include "package/packagefiles.h"

#include "app/exchangearchives.h"
#include "export/csvexport.h"
#include "export/localetexts.h"
#include "export/workbookwriter.h"
#include "journal/yearentries.h"
#include "journal/yearfiles.h"
#include "model/file.h"
#include "model/recordkeys.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSet>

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
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

class Planner
{
public:
    explicit Planner(AttachmentPlan &plan)
        : m_plan(plan)
    {}

    // The name of the copy, or the empty text when the path is not copied.
    QString add(const QString &path)
    {
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (path.size() <= 3 || !info.isFile() || !info.isReadable()) {
            if (!m_skipped.contains(path)) {
                m_skipped.insert(path);
                m_plan.skipped << path;
            }
            return QString();
        }
        const QString key = info.canonicalFilePath();
        if (const auto it = m_bySource.constFind(key); it != m_bySource.constEnd())
            return *it;
        // The copy keeps the source's own name; the "/" and the separators of the index must
        // not shape it.
        QString name = CsvExport::storedField(info.fileName());
        for (int number = 2; m_taken.contains(name.toCaseFolded()); ++number)
            name = numberedName(CsvExport::storedField(info.fileName()), number);
        m_taken.insert(name.toCaseFolded());
        m_bySource.insert(key, name);
        m_plan.copies.append({path, name});
        return name;
    }

private:
    AttachmentPlan &m_plan;
    QHash<QString, QString> m_bySource;
    QSet<QString> m_taken;
    QSet<QString> m_skipped;
};

} // namespace

AttachmentPlan planAttachments(const Year &year)
{
    AttachmentPlan plan;
    Planner planner(plan);
    for (const auto &file : *year.files())
        planner.add(file->text(FileKey::filePath));
    const QList<ThelistPtr> periods = YearEntries::periodsOf(year);
    for (const ThelistPtr &period : periods) {
        for (const auto &file : *period->files())
            planner.add(file->text(FileKey::filePath));
    }
    plan.entries = YearEntries::periodByPeriod(periods);
    for (const ItemPtr &item : std::as_const(plan.entries)) {
        const QString path = item->text(ItemKey::filePath);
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
    if (file.copy(target))
        return true;
    if (error) {
        *error = QObject::tr("„%1“ konnte nicht nach „%2“ kopiert werden (%3).")
                     .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                          file.errorString());
    }
    return false;
}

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

ExportLines indexLines(const AttachmentPlan &plan, const QLocale &locale)
{
    LocaleTexts texts(locale);
    ExportLines lines;
    lines.reserve(plan.entries.size());
    const QChar sep = QLatin1Char(';');
    for (qsizetype i = 0; i < plan.entries.size(); ++i) {
        const ItemPtr &item = plan.entries.at(i);
        QString line;
        line += texts.shortDate(item->value(ItemKey::date));
        line += sep;
        line += CsvExport::storedField(item->text(ItemKey::misc1));
        line += sep;
        line += CsvExport::storedField(item->text(ItemKey::number));
        line += sep;
        line += CsvExport::cleanedTitle(item->text(ItemKey::title), false);
        line += sep;
        line += texts.currency(item->value(ItemKey::finalAmount).floatValue());
        line += sep;
        line += plan.entryNames.value(i);
        line += sep;
        line += QLatin1StringView("\r\n");
        lines.append({line, item});
    }
    ExportText::zapGremlins(lines);
    return lines;
}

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

Written writeYearCsv(const QString &folder, const Year &year, const QLocale &locale)
{
    return writeMacRoman(QDir(folder).filePath(QStringLiteral("Jahresbericht.csv")),
                         YearFiles::csvLines(yearInput(year, false, locale), false));
}

QList<Written> writeYearXmlAndWorkbook(const QString &folder, const Year &year, bool openSums,
                                       const QLocale &locale)
{
    const QDir dir(folder);
    const YearFiles::Input input = yearInput(year, openSums, locale);
    Written xml;
    ExportText::writeLines(dir.filePath(QStringLiteral("Jahresbericht.xml")),
                           YearFiles::xmlLines(input), Encodings::Encoding::Utf8, xml.error);
    Written workbook;
    const WorkbookWriter writer(input.yearLabel, input.yearLabel,
                                YearEntries::periodByPeriod(input.periods), openSums, locale);
    workbook.error = writer.write(dir.filePath(QStringLiteral("Jahresbericht.xlsx")));
    return {xml, workbook};
}

QString copyReport(const QString &reportPath, const QString &target)
{
    QFile report(reportPath);
    if (!report.exists()) {
        return QObject::tr("Der Bericht „%1“ wurde nicht erstellt.")
            .arg(QFileInfo(target).fileName());
    }
    if (!report.open(QIODevice::ReadOnly)) {
        return QObject::tr("Der Bericht „%1“ konnte nicht gelesen werden (%2).")
            .arg(QDir::toNativeSeparators(reportPath), report.errorString());
    }
    return ExchangeArchives::writeFile(target, report.readAll());
}

} // namespace PackageFiles
