#include "export/exportlines.h"

#include "app/textcleaning.h"
#include "model/recordkeys.h"

#include <QObject>

namespace ExportText {

EncodedExport encodeLines(const ExportLines &lines, Encodings::Encoding encoding)
{
    EncodedExport result;
    qsizetype size = 0;
    for (const ExportLine &line : lines)
        size += line.text.size();
    result.data.reserve(encoding == Encodings::Encoding::Utf8 ? size * 3 / 2 : size);
    for (const ExportLine &line : lines) {
        if (std::optional<QByteArray> bytes = Encodings::encode(line.text, encoding)) {
            result.data.append(*bytes);
            continue;
        }
        result.data.append(Encodings::encodeLossy(line.text, encoding));
        if (!line.item) {
            result.lossyFrame = true;
            continue;
        }
        if (result.lossyEntries++ == 0)
            result.firstLossyEntry = line.item;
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
    return QObject::tr("Einige Zeichen gibt es in %1 nicht; sie stehen in der Datei als „?“. Betroffen ist "
               "der Posten „%2“ vom %3 (insgesamt %4 Posten).")
        .arg(encodingName(encoding), item->text(ItemKey::title), item->dateString(),
             QString::number(encoded.lossyEntries));
}

QString joined(const ExportLines &lines)
{
    QString text;
    for (const ExportLine &line : lines)
        text += line.text;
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
    const QString first = TextCleaning::zapGremlinsInString(lines.first().text + QStringLiteral("x"));
    lines.first().text = first.chopped(1);
    const QString last = TextCleaning::zapGremlinsInString(QStringLiteral("x") + lines.last().text);
    lines.last().text = last.mid(1);
}

} // namespace ExportText
