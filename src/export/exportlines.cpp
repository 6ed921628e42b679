/*
 * Turns lists of export lines into encoded bytes, in memory or straight into a file, and records
 * what the encoding could not hold. Both ways append text and suffix line by line and report
 * through one counter, so their loss figures agree. The first entry hit is kept so that the notice
 * can name it. zapGremlins() changes the lines themselves and so has to run before they are
 * encoded.
 */
#include "export/exportlines.h"

#include "app/textcleaning.h"
#include "model/recordkeys.h"
#include "platform/checkedwrite.h"

#include <QDir>
#include <QObject>

namespace ExportText {

namespace {

// Counts a line the encoding could not hold whole.
void countLossy(EncodedExport &result, const ExportLine &line)
{
    if (!line.item) {
        result.lossyFrame = true;
        return;
    }
    // The count before the increment is 0 just once, so the first entry stays and later ones raise
    // the number alone.
    if (result.lossyEntries++ == 0)
        result.firstLossyEntry = line.item;
}

} // namespace

EncodedExport writeLines(const QString &path, const ExportLines &lines,
                         Encodings::Encoding encoding, QString &error)
{
    EncodedExport result;
    const Result<void> written = CheckedWrite::write(path, [&](QIODevice &file) {
        // A small buffer, written whenever it fills, keeps a large export in the processor's
        // cache.
        constexpr qsizetype chunk = 1 << 20;
        QByteArray buffer;
        buffer.reserve(chunk + 4096);
        for (const ExportLine &line : lines) {
            const bool exact = Encodings::appendLossy(buffer, line.text, encoding);
            // The suffix is appended first in this test: with !exact in front, a lossy text would
            // short-circuit the || and the row would lose its suffix.
            if (!Encodings::appendLossy(buffer, line.suffix, encoding) || !exact)
                countLossy(result, line);
            if (buffer.size() >= chunk) {
                if (file.write(buffer) != buffer.size())
                    return false;
                buffer.clear();
            }
        }
        return buffer.isEmpty() || file.write(buffer) == buffer.size();
    });
    if (written.ok()) {
        error.clear();
        return result;
    }
    error = QObject::tr("Die Datei „%1“ konnte nicht geschrieben werden (%2).")
                .arg(QDir::toNativeSeparators(path), written.error);
    // A fresh result, so counts gathered before the failure do not lead to a notice.
    return EncodedExport();
}

EncodedExport encodeLines(const ExportLines &lines, Encodings::Encoding encoding)
{
    EncodedExport result;
    qsizetype size = 0;
    for (const ExportLine &line : lines)
        size += line.text.size() + line.suffix.size();
    // An estimate to avoid regrowth: 1000 units reserve 1516 bytes for UTF-8 and 1000 for the
    // other encodings. The array still grows if UTF-8 needs more.
    result.data.reserve(encoding == Encodings::Encoding::Utf8 ? size * 3 / 2 + 16 : size);
    for (const ExportLine &line : lines) {
        const bool exact = Encodings::appendLossy(result.data, line.text, encoding);
        if (!Encodings::appendLossy(result.data, line.suffix, encoding) || !exact)
            countLossy(result, line);
    }
    return result;
}

QString encodingName(Encodings::Encoding encoding)
{
    switch (encoding) {
    case Encodings::Encoding::Latin1:
        return QStringLiteral("ISO Latin-1");
    case Encodings::Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case Encodings::Encoding::MacRoman:
        return QStringLiteral("Mac OS Roman");
    case Encodings::Encoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

QString lossyNotice(const EncodedExport &encoded, Encodings::Encoding encoding)
{
    if (!encoded.firstLossyEntry)
        return QString();
    const ItemPtr &item = encoded.firstLossyEntry;
    // One arg() call fills all places together, so a title containing “%3” is written as it
    // stands; chained calls would replace it.
    return QObject::tr("Einige Zeichen gibt es in %1 nicht; sie stehen in der Datei als „?“. Betroffen ist "
               "der Posten „%2“ vom %3 (insgesamt %4 Posten).")
        .arg(encodingName(encoding), item->text(ItemKey::title), item->dateString(),
             QString::number(encoded.lossyEntries));
}

QString joined(const ExportLines &lines)
{
    QString text;
    for (const ExportLine &line : lines) {
        text += line.text;
        text += line.suffix;
    }
    return text;
}

void zapGremlins(ExportLines &lines)
{
    if (lines.isEmpty())
        return;
    // Both ends of the whole text: the first line's start, the last line's end.
    if (lines.size() == 1) {
        lines.first().text = TextCleaning::zapGremlinsInString(lines.first().text);
        return;
    }
    // The trimming works on both ends of a text. The “x” shields the inner end, here and at the
    // last line, and is taken off again.
    const QString first = TextCleaning::zapGremlinsInString(lines.first().text + QStringLiteral("x"));
    lines.first().text = first.chopped(1);
    const QString last = TextCleaning::zapGremlinsInString(QStringLiteral("x") + lines.last().text);
    lines.last().text = last.mid(1);
}

} // namespace ExportText
