#include "journal/yearfiles.h"

#include "export/csvexport.h"
#include "export/workbookwriter.h"
#include "export/xmlexport.h"
#include "journal/yearentries.h"
#include "journal/yearexport.h"
#include "model/recordkeys.h"

#include <algorithm>
#include <vector>

namespace YearFiles {

namespace {

void writeLines(const ExportLines &lines, Encodings::Encoding encoding, const QString &path,
                Outcome &outcome)
{
    const EncodedExport encoded = ExportText::writeLines(path, lines, encoding, outcome.error);
    if (outcome.error.isEmpty()) {
        outcome.writtenPath = path;
        outcome.notice = ExportText::lossyNotice(encoded, encoding);
    }
}

// Header fields 15 and 16 (begin and end) of a batch without entries: the whole year, when the
// label names one.
void headerOfAnEmptyYear(ExportLines &lines, const QString &yearLabel)
{
    bool isYear = false;
    yearLabel.toInt(&isYear);
    if (lines.isEmpty() || yearLabel.size() != 4 || !isYear)
        return;
    QString &header = lines.first().text;
    const bool crlf = header.endsWith(QStringLiteral("\r\n"));
    QStringList fields = (crlf ? header.chopped(2) : header).split(QLatin1Char(';'));
    if (fields.size() < 16)
        return;
    fields[14] = yearLabel + QStringLiteral("0101");
    fields[15] = yearLabel + QStringLiteral("1231");
    header = fields.join(QLatin1Char(';')) + (crlf ? QStringLiteral("\r\n") : QString());
}

// Each period's lines by the dates of their entries, the periods one after the other, as
// YearEntries::periodByPeriod orders the entries. Each entry is read once: its line is made
// while it is at hand, and the lines are put in order afterwards; a separate pass over the
// entries for their dates would fetch each of 100,000 records from memory twice.
bool goOn(const std::function<bool(double)> &progress, double share)
{
    return !progress || progress(share);
}

// Making the lines is most of the work; writing them the rest.
constexpr double linesShare = 0.8;

template<typename MakeLine>
ExportLines linesPeriodByPeriod(const QList<ThelistPtr> &periods,
                                const std::function<bool(double)> &progress, MakeLine makeLine)
{
    qsizetype total = 0;
    for (const ThelistPtr &period : periods)
        total += period && period->items() ? period->items()->size() : 0;
    ExportLines lines;
    lines.reserve(total);
    std::vector<std::pair<double, qsizetype>> keys;
    std::vector<ExportLine> made;
    qsizetype done = 0;
    for (const ThelistPtr &period : periods) {
        if (!period || !period->items())
            continue;
        if (!goOn(progress, total > 0 ? linesShare * double(done) / double(total) : 0))
            return lines;
        done += period->items()->size();
        keys.clear();
        made.clear();
        for (const ItemPtr &item : *period->items()) {
            if (!item)
                continue;
            keys.emplace_back(YearEntries::dateKey(*item), qsizetype(made.size()));
            made.push_back({makeLine(*item), item});
        }
        const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (!std::is_sorted(keys.begin(), keys.end(), earlier))
            std::stable_sort(keys.begin(), keys.end(), earlier);
        for (const auto &key : keys)
            lines.append(std::move(made[size_t(key.second)]));
    }
    return lines;
}

} // namespace

ExportLines csvLines(const Input &input, bool mac, Encodings::Encoding encoding)
{
    LocaleTexts texts(input.locale);
    const CsvExport::Variant variant = mac ? CsvExport::Variant::CsvMac : CsvExport::Variant::Csv;
    ExportLines lines = linesPeriodByPeriod(input.periods, input.progress, [&](const Item &item) {
        return CsvExport::line(item, variant, texts, UnpaidMark::Left, encoding);
    });
    ExportText::zapGremlins(lines);
    return lines;
}

ExportLines xmlLines(const Input &input)
{
    LocaleTexts texts(input.locale);
    ExportLines rows = linesPeriodByPeriod(input.periods, input.progress, [&](const Item &item) {
        return XmlExport::rowAfterNumber(item, texts, UnpaidMark::Left);
    });
    // The rows are numbered through the year in their final order.
    ExportLines lines;
    lines.reserve(rows.size() + 2);
    lines.append({XmlExport::documentStart(), nullptr});
    int number = 0;
    for (ExportLine &row : rows) {
        XmlExport::numberRow(row.text, ++number);
        lines.append(std::move(row));
    }
    lines.append({XmlExport::documentEnd(), nullptr});
    ExportText::zapGremlins(lines);
    return lines;
}

ExportLines datevLines(const Input &input)
{
    // The batch sorts by date itself, stable, so the periods' entries go in as they are stored,
    // straight from the periods' lists (copying 100,000 shared pointers into one list would
    // touch every entry's count, scattered over memory).
    QList<const QList<ItemPtr> *> parts;
    for (const ThelistPtr &period : input.periods) {
        if (period && period->items())
            parts.append(period->items().get());
    }
    ExportLines lines = DatevBatch::build(parts, input.yearLabel, input.datev, input.now);
    if (lines.size() <= 2)
        headerOfAnEmptyYear(lines, input.yearLabel);
    return lines;
}

Outcome write(qint64 kind, const QString &chosenPath, const Input &input)
{
    Outcome outcome;
    const auto stopped = [&input](double share) { return !goOn(input.progress, share); };
    switch (kind) {
    case YearExport::csvKind:
    case YearExport::csvMacKind: {
        const ExportLines lines = csvLines(input, kind == YearExport::csvMacKind);
        if (!stopped(linesShare))
            writeLines(lines, Encodings::Encoding::Windows1252, chosenPath, outcome);
        break;
    }
    case YearExport::xmlKind: {
        const ExportLines lines = xmlLines(input);
        if (!stopped(linesShare))
            writeLines(lines, Encodings::Encoding::Utf8, chosenPath, outcome);
        break;
    }
    case YearExport::workbookKind: {
        if (stopped(0))
            break;
        const WorkbookWriter writer(input.title, input.title,
                                    YearEntries::periodByPeriod(input.periods), input.openSums,
                                    input.locale);
        bool halted = false;
        outcome.error = writer.write(chosenPath, [&stopped, &halted] {
            return halted = halted || stopped(-1);
        });
        if (outcome.error.isEmpty() && !halted)
            outcome.writtenPath = chosenPath;
        break;
    }
    case YearExport::datevKind: {
        if (stopped(0))
            break;
        const ExportLines lines = datevLines(input);
        if (!stopped(linesShare))
            writeLines(lines, Encodings::Encoding::Latin1, DatevBatch::targetPath(chosenPath),
                       outcome);
        break;
    }
    default:
        outcome.error = QObject::tr("Diese Exportart gibt es nicht.");
    }
    return outcome;
}

} // namespace YearFiles
