/*
 * Turns one period into an export file of the chosen kind. write() first maps the number through
 * kindInfo(), then either takes a finished source file, copied for PDF and converted for RTF, or
 * builds the content from the entries or the period itself. One Outcome carries the result: a
 * branch ends with either an error text or the written path, and a notice can come only from the
 * kinds that go through writeLines(). rtfFromHtml() serves the RTF branch and can be called alone,
 * while previewPdf() stands apart from write().
 */
#include "export/periodexport.h"

#include "app/exchangearchives.h"
#include "export/csvexport.h"
#include "export/rtfwriter.h"
#include "export/workbookwriter.h"
#include "export/xmlexport.h"
#include "model/recordkeys.h"
#include "print/jcprintabletextview.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QTextDocument>
#include <QTextDocumentFragment>

Q_LOGGING_CATEGORY(lcExport, "kolvar.export")

namespace PeriodExport {
namespace {

// Both values go into one arg() call, so a file name that holds "%2" is not taken for the second
// placeholder, as it would be with chained calls.
QString openError(const QString &path, const QString &reason)
{
    return QObject::tr("Die Datei „%1“ konnte nicht geöffnet werden (%2).")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Reads a file the export copies or converts; the German error when it is missing.
std::optional<QByteArray> readSource(const QString &path, Outcome &outcome)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.error = openError(path, FileErrors::reason(file));
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    // readAll() returns whatever it got, so a read that breaks off halfway shows only in error().
    // Without this check a cut-off file would be exported as if it were whole.
    if (file.error() != QFileDevice::NoError) {
        outcome.error = openError(path, FileErrors::reason(file));
        return std::nullopt;
    }
    return data;
}

// Success is judged by the error text alone, so `outcome` must come in with an empty one. Path and
// notice are set only after the file was written.
void writeLines(const ExportLines &lines, Encodings::Encoding encoding, const QString &path,
                Outcome &outcome)
{
    const EncodedExport encoded = ExportText::writeLines(path, lines, encoding, outcome.error);
    if (outcome.error.isEmpty()) {
        outcome.writtenPath = path;
        outcome.notice = ExportText::lossyNotice(encoded, encoding);
    }
}

// A missing period, or one without an item list, counts as having no entries. The list is returned
// by value, so sorting the result leaves the order in the period alone.
QList<ItemPtr> periodItems(const Input &input)
{
    return input.period && input.period->items() ? *input.period->items() : QList<ItemPtr>();
}

} // namespace

KindInfo kindInfo(int value)
{
    switch (value) {
    case Pdf:
        return {Pdf, "PDF Datei Exportieren", QStringLiteral("pdf")};
    case Rtf:
        return {Rtf, "Text Datei Exportieren", QStringLiteral("rtf")};
    case Xml:
        return {Xml, "XML Datei Exportieren", QStringLiteral("xml")};
    case Archive:
        return {Archive, "Kolvar Datei Exportieren", QStringLiteral("kvdbt")};
    case Workbook:
        return {Workbook, "Excel Datei Exportieren", QStringLiteral("xlsx")};
    case CsvMac:
        return {CsvMac, "CSV Datei Exportieren", QStringLiteral("csv")};
    case Datev:
        return {Datev, "DATEV Datei Exportieren", QStringLiteral("csv")};
    // Csv itself lands here too, along with numbers outside the enum such as 7. The `kind`
    // returned is therefore a listed one, and the switch in write() needs no default.
    default:
        return {Csv, "CSV Datei Exportieren", QStringLiteral("csv")};
    }
}

QByteArray rtfFromHtml(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return RtfWriter::fromDocument(document);
}

QByteArray previewPdf(const QString &overviewHtml, const QString &printFooter)
{
    JCPrintableTextView::PrintInfo info;
    info.paperSize = QSizeF(595, 842);
    // QMarginsF takes left, top, right, bottom. The text below is set 595 - 100 = 495 points wide,
    // narrower than the 555 between the side margins.
    info.margins = QMarginsF(20, 40, 20, 60);
    JCPrintableTextView view(QRectF(0, 0, info.paperSize.width() - 100, 10));
    view.setAttributedString(QTextDocumentFragment::fromHtml(overviewHtml));
    return view.print(info, printFooter);
}

Outcome write(int kind, const QString &chosenPath, const Input &input)
{
    Outcome outcome;
    switch (kindInfo(kind).kind) {
    case Pdf:
        // The statement PDF must already exist, as it is copied byte for byte. When it cannot be
        // read, readSource() has filled in the error and nothing is written.
        if (const auto pdf = readSource(input.statementPdfPath, outcome)) {
            outcome.error = ExchangeArchives::writeFile(chosenPath, *pdf);
            if (outcome.error.isEmpty())
                outcome.writtenPath = chosenPath;
        }
        break;
    case Rtf:
        if (const auto html = readSource(input.overviewHtmlPath, outcome)) {
            outcome.error =
                ExchangeArchives::writeFile(chosenPath, rtfFromHtml(QString::fromUtf8(*html)));
            if (outcome.error.isEmpty())
                outcome.writtenPath = chosenPath;
        }
        break;
    case Csv:
        writeLines(CsvExport::build(input.arranged, CsvExport::Variant::Csv, input.locale),
                   Encodings::Encoding::Windows1252, chosenPath, outcome);
        break;
    // This kind is written in Windows-1252 as well; only the variant passed to the builder sets it
    // apart from Csv.
    case CsvMac:
        writeLines(CsvExport::build(input.arranged, CsvExport::Variant::CsvMac, input.locale),
                   Encodings::Encoding::Windows1252, chosenPath, outcome);
        break;
    case Xml:
        writeLines(XmlExport::build(input.arranged, input.locale), Encodings::Encoding::Utf8,
                   chosenPath, outcome);
        break;
    case Archive:
        outcome.error =
            ExchangeArchives::writeFile(chosenPath, ExchangeArchives::encodePeriod(input.period));
        if (outcome.error.isEmpty())
            outcome.writtenPath = chosenPath;
        break;
    // The braces end the scope of `writer`, since C++ allows no jump to a later case label past
    // its initialisation. The workbook takes the whole period sorted by date, so the order in
    // `arranged` has no effect on it.
    case Workbook: {
        const WorkbookWriter writer(QStringLiteral("Abrechnung"), QStringLiteral("Abrechnung"),
                                    DatevBatch::sortedByDate(periodItems(input)), input.openSums,
                                    input.locale);
        outcome.error = writer.write(chosenPath);
        if (outcome.error.isEmpty())
            outcome.writtenPath = chosenPath;
        break;
    }
    case Datev: {
        // DATEV refuses the whole file over its header: none is written.
        if (const QString refusal = DatevBatch::headerRefusal(input.datev); !refusal.isEmpty()) {
            outcome.error = refusal + QLatin1Char(' ') + QObject::tr("Es wurde nichts exportiert.");
            break;
        }
        // The batch goes to this path instead of the chosen one, and writtenPath reports it, so a
        // caller has to look there for the file.
        const QString target = DatevBatch::targetPath(chosenPath);
        const QString label = input.year ? input.year->text(YearKey::dateValue) : QString();
        writeLines(DatevBatch::build(periodItems(input), label, input.datev, input.now),
                   Encodings::Encoding::Latin1, target, outcome);
        qCDebug(lcExport) << "error:" << outcome.error;
        break;
    }
    }
    return outcome;
}

} // namespace PeriodExport
