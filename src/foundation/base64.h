#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Standard Base64 (the alphabet A-Z, a-z, 0-9, "+" and "/" with "=" padding) for bytes and for
// texts through their UTF-8 bytes.
namespace Base64 {

// Decodes Base64 text; characters outside the alphabet and "=" (blanks, line breaks, anything
// else) are ignored. Nothing when the text is empty, is no valid Base64 or decodes to no bytes.
std::optional<QByteArray> dataWithBase64EncodedString(const QString &text);

// Encodes bytes as one line, or, for a width of 4 or more that is shorter than that line, as
// lines of the largest multiple of 4 not above the width, joined by CR LF with none after the
// last. Widths 1 to 3 give one line. Nothing for no bytes.
std::optional<QString> base64EncodedStringWithWrapWidth(const QByteArray &data, quint64 width);
std::optional<QString> base64EncodedString(const QByteArray &data);

// The same for the UTF-8 bytes of a text.
std::optional<QString> base64EncodedStringWithWrapWidth(const QString &text, quint64 width);
std::optional<QString> base64EncodedString(const QString &text);

// Decodes Base64 text and reads the bytes as UTF-8; nothing when they are no valid UTF-8.
std::optional<QString> stringWithBase64EncodedString(const QString &text);
std::optional<QString> base64DecodedString(const QString &text);
std::optional<QByteArray> base64DecodedData(const QString &text);

} // namespace Base64
