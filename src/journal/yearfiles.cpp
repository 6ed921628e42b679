#include "journal/yearfiles.h"

#include "export/csvexport.h"
#include "export/workbookwriter.h"
#include "export/xmlexport.h"
#include "journal/yearentries.h"
#include "journal/yearexport.h"
#include "model/recordkeys.h"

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

} // namespace

ExportLines csvLines(const Input &input, bool mac)
{
    return CsvExport::build(YearEntries::periodByPeriod(input.periods),
                            mac ? CsvExport::Variant::CsvMac : CsvExport::Variant::Csv,
                            input.locale, UnpaidMark::Left);
}

ExportLines xmlLines(const Input &input)
{
    return XmlExport::build(YearEntries::periodByPeriod(input.periods), input.locale,
                            UnpaidMark::Left);
}

ExportLines datevLines(const Input &input)
{
    // The batch sorts by date itself, stable, so the periods' entries go in as they are stored.
    const QList<ItemPtr> items = YearEntries::inStoredOrder(input.periods);
    ExportLines lines = DatevBatch::build(items, input.yearLabel, input.datev, input.now);
    if (items.isEmpty())
        headerOfAnEmptyYear(lines, input.yearLabel);
    return lines;
}

Outcome write(qint64 kind, const QString &chosenPath, const Input &input)
{
    Outcome outcome;
    switch (kind) {
    case YearExport::csvKind:
    case YearExport::csvMacKind:
        writeLines(csvLines(input, kind == YearExport::csvMacKind),
                   Encodings::Encoding::Windows1252, chosenPath, outcome);
        break;
    case YearExport::xmlKind:
        writeLines(xmlLines(input), Encodings::Encoding::Utf8, chosenPath, outcome);
        break;
    case YearExport::workbookKind: {
        const WorkbookWriter writer(input.title, input.title,
                                    YearEntries::periodByPeriod(input.periods), input.openSums,
                                    input.locale);
        outcome.error = writer.write(chosenPath);
        if (outcome.error.isEmpty())
            outcome.writtenPath = chosenPath;
        break;
    }
    case YearExport::datevKind:
        writeLines(datevLines(input), Encodings::Encoding::Latin1,
                   DatevBatch::targetPath(chosenPath), outcome);
        break;
    default:
        outcome.error = QObject::tr("Diese Exportart gibt es nicht.");
    }
    return outcome;
}

} // namespace YearFiles
