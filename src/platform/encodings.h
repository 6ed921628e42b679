#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Encodings {

// The single-byte encodings the imports and exports speak besides UTF-8.
enum class Encoding { Utf8, Windows1252, Latin1, MacRoman };

// Lossless: every character must be representable, else nothing is returned.
std::optional<QByteArray> encode(const QString &text, Encoding encoding);
// Lossy: characters the encoding lacks become '?'.
QByteArray encodeLossy(const QString &text, Encoding encoding);
// Appends the lossy encoding of `text` to `out`, without a buffer of its own; false when a
// character had to be replaced. For writers that encode many pieces into one file.
bool appendLossy(QByteArray &out, QStringView text, Encoding encoding);

// Whether the encoding holds the UTF-16 unit as one character (UTF-8 holds every one).
bool holds(char16_t unit, Encoding encoding);

// Decoding single-byte encodings never fails; bytes Windows-1252 leaves undefined map to the
// C1 control of the same value, as Windows does. Invalid UTF-8 gives nothing.
std::optional<QString> decode(const QByteArray &bytes, Encoding encoding);

} // namespace Encodings
