#include "foundation/base64.h"

#include "platform/encodings.h"

namespace Base64 {
namespace {

bool isBase64Character(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
           u == '/' || u == '=';
}

} // namespace

std::optional<QByteArray> dataWithBase64EncodedString(const QString &text)
{
    QByteArray filtered;
    filtered.reserve(text.size());
    for (const QChar c : text) {
        if (isBase64Character(c))
            filtered.append(char(c.unicode()));
    }
    // Standard Base64 comes in whole groups of four; Qt alone would also take unpadded text.
    if (filtered.isEmpty() || filtered.size() % 4 != 0)
        return std::nullopt;
    QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(filtered, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return std::move(result.decoded);
}

std::optional<QString> base64EncodedStringWithWrapWidth(const QByteArray &data, quint64 width)
{
    if (data.isEmpty())
        return std::nullopt;
    const QString line = QString::fromLatin1(data.toBase64());
    const quint64 lineLength = width / 4 * 4;
    if (lineLength == 0 || lineLength >= quint64(line.size()))
        return line;
    QString wrapped;
    wrapped.reserve(line.size() + line.size() / qsizetype(lineLength) * 2);
    for (qsizetype start = 0; start < line.size(); start += qsizetype(lineLength)) {
        if (start > 0)
            wrapped.append(QLatin1String("\r\n"));
        wrapped.append(QStringView(line).mid(start, qsizetype(lineLength)));
    }
    return wrapped;
}

std::optional<QString> base64EncodedString(const QByteArray &data)
{
    return base64EncodedStringWithWrapWidth(data, 0);
}

std::optional<QString> base64EncodedStringWithWrapWidth(const QString &text, quint64 width)
{
    // toUtf8() replaces a lone surrogate instead of failing.
    return base64EncodedStringWithWrapWidth(text.toUtf8(), width);
}

std::optional<QString> base64EncodedString(const QString &text)
{
    return base64EncodedStringWithWrapWidth(text, 0);
}

std::optional<QString> stringWithBase64EncodedString(const QString &text)
{
    const std::optional<QByteArray> data = dataWithBase64EncodedString(text);
    if (!data)
        return std::nullopt;
    return Encodings::decode(*data, Encodings::Encoding::Utf8);
}

std::optional<QString> base64DecodedString(const QString &text)
{
    return stringWithBase64EncodedString(text);
}

std::optional<QByteArray> base64DecodedData(const QString &text)
{
    return dataWithBase64EncodedString(text);
}

} // namespace Base64
