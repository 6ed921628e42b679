/*
 * Converts between UTF-16 texts and bytes in UTF-8 or a single-byte encoding. UTF-8 goes through
 * Qt's converters; the other encodings use a pair of lookup tables each, filled through iconv on
 * first use and only read afterwards. Encoding looks up one UTF-16 unit at a time and, where the
 * table has no byte for it, either gives up or writes a '?'. Decoding is a plain index by byte
 * value.
 */
#include "platform/encodings.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <iconv.h>

namespace Encodings {
namespace {

// Both directions of one encoding: toUnicode has an entry for every byte value, while a unit
// missing from fromUnicode cannot be encoded.
struct Table
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
};

// UTF-8 has no table and gives nullptr, which must not reach iconv_open(); table() builds only the
// other three.
const char *iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1252:
        return "CP1252";
    case Encoding::Latin1:
        return "ISO-8859-1";
    case Encoding::MacRoman:
        return "MACINTOSH";
    case Encoding::Utf8:
        break;
    }
    return nullptr;
}

// Single-byte tables are read from iconv once; every later call is a table lookup.
Table buildTable(Encoding encoding)
{
    Table table;
    // Naming the byte order keeps iconv from putting a byte order mark before the character, which
    // would upset the length check below.
    iconv_t cd = iconv_open("UTF-16LE", iconvName(encoding));
    for (int byte = 0; byte < 256; ++byte) {
        char16_t unit = char16_t(byte); // undefined bytes fall back to the code point of the same value
        if (cd != iconv_t(-1)) {
            char in = char(byte);
            char out[4] = {};
            char *inPtr = &in;
            char *outPtr = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            // Puts the converter back into its initial state, so that a byte that failed cannot
            // affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Two of the four output bytes left means exactly one UTF-16 unit was written. Byte
            // 0x80 of Windows-1252 comes out as AC 20 and is joined, low byte first, to 0x20AC,
            // the euro sign.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 2)
                unit = char16_t(static_cast<unsigned char>(out[0])
                                | (static_cast<unsigned char>(out[1]) << 8));
        }
        table.toUnicode[byte] = unit;
        table.fromUnicode.insert(unit, static_cast<unsigned char>(byte));
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return table;
}

// The first call builds all three tables, whichever encoding it asks for; C++ makes this
// initialization happen once even with several threads. UTF-8 would end in the default branch and
// get Latin-1, so callers deal with it beforehand.
const Table &table(Encoding encoding)
{
    static const Table cp1252 = buildTable(Encoding::Windows1252);
    static const Table latin1 = buildTable(Encoding::Latin1);
    static const Table macRoman = buildTable(Encoding::MacRoman);
    switch (encoding) {
    case Encoding::Windows1252:
        return cp1252;
    case Encoding::MacRoman:
        return macRoman;
    default:
        return latin1;
    }
}

std::optional<QByteArray> encodeSingleByte(const QString &text, Encoding encoding, bool lossy)
{
    const Table &t = table(encoding);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // ASCII is the same byte in every encoding here: no table lookup for most text.
        if (unit < 0x80) {
            out.append(char(unit));
            continue;
        }
        auto it = t.fromUnicode.constFind(unit);
        if (it != t.fromUnicode.constEnd()) {
            out.append(char(*it));
            continue;
        }
        // The strict form drops what it has encoded so far; a caller never sees half a text.
        if (!lossy)
            return std::nullopt;
        // A surrogate pair is one character and becomes one replacement.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append('?');
    }
    return out;
}

} // namespace

// The euro sign is held by Windows-1252 but not by Latin-1. Half of a surrogate pair is in none of
// the tables, so characters beyond the 16-bit range count as not held there.
bool holds(char16_t unit, Encoding encoding)
{
    if (unit < 0x80 || encoding == Encoding::Utf8)
        return true;
    return table(encoding).fromUnicode.contains(unit);
}

bool appendLossy(QByteArray &out, QStringView text, Encoding encoding)
{
    const qsizetype start = out.size();
    if (encoding == Encoding::Utf8) {
        // Room for the worst case: a UTF-16 unit needs at most three UTF-8 bytes, and a surrogate
        // pair four for its two units. The truncate below cuts the rest and keeps what `out` held
        // before.
        out.resize(start + text.size() * 3);
        QStringEncoder encoder(QStringConverter::Utf8);
        char *end = encoder.appendToBuffer(out.data() + start, text);
        out.truncate(end - out.constData());
        return true;
    }
    const Table &t = table(encoding);
    // One byte per unit is the most that can be needed, so the buffer is not resized while `write`
    // points into it.
    out.resize(start + text.size());
    char *write = out.data() + start;
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            *write++ = char(unit);
            continue;
        }
        auto it = t.fromUnicode.constFind(unit);
        if (it != t.fromUnicode.constEnd()) {
            *write++ = char(*it);
            continue;
        }
        exact = false;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        *write++ = '?';
    }
    // Replaced pairs leave spare bytes: "a", an emoji and "b" are four units but give the three
    // bytes "a?b".
    out.truncate(write - out.constData());
    return exact;
}

std::optional<QByteArray> encode(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    return encodeSingleByte(text, encoding, false);
}

QByteArray encodeLossy(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    // The dereference holds because the lossy form has no path that returns nothing.
    return *encodeSingleByte(text, encoding, true);
}

std::optional<QString> decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
        // call. The conversion runs when the result is assigned to the QString, so hasError() has
        // to be asked after that.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString result = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return result;
    }
    const Table &t = table(encoding);
    // Each byte gives exactly one unit, so the size is final and the loop fills every place left
    // uninitialized here.
    QString result(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = t.toUnicode[static_cast<unsigned char>(bytes[i])];
    return result;
}

} // namespace Encodings
