#pragma once

#include <QByteArrayView>

class QIODevice;

// How the bytes of a text file are read, decided once for the whole file: a byte order mark
// names UTF-8 or UTF-16 (little or big endian); else a file that is valid UTF-8 and holds bytes
// beyond ASCII is UTF-8; else it is Windows-1252, as spreadsheets on German Windows write CSV.
struct TextFileEncoding
{
    enum class Kind { Windows1252, Utf8, Utf16LE, Utf16BE };

    Kind kind = Kind::Windows1252;
    int byteOrderMark = 0; // the mark's length in bytes at the start; it is no text

    static TextFileEncoding of(QByteArrayView bytes);
    // The same for the whole content of an open device, read from its start; the device is left
    // at its start. A device that cannot be read is left to its reader: Windows-1252.
    static TextFileEncoding of(QIODevice &device);

    // The length (1 to 4) of the well-formed UTF-8 sequence at `bytes`, of which `available`
    // bytes are at hand; 0 when it is malformed or cut short (overlong forms, surrogates and
    // code points beyond U+10FFFF are malformed).
    static int utf8SequenceLength(const uchar *bytes, qsizetype available);

    bool operator==(const TextFileEncoding &) const = default;
};
