#include "foundation/textfileencoding.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype readSize = 1 << 16;

TextFileEncoding byMark(QByteArrayView start, bool &found)
{
    found = true;
    if (start.startsWith("\xEF\xBB\xBF"))
        return {TextFileEncoding::Kind::Utf8, 3};
    if (start.startsWith("\xFF\xFE"))
        return {TextFileEncoding::Kind::Utf16LE, 2};
    if (start.startsWith("\xFE\xFF"))
        return {TextFileEncoding::Kind::Utf16BE, 2};
    found = false;
    return {};
}

// The length (1 to 4) of the well-formed UTF-8 sequence at `bytes`; 0 when it is malformed;
// -1 when the `available` bytes are a well-formed start that more bytes could complete.
int sequenceAt(const uchar *bytes, qsizetype available)
{
    const uchar lead = bytes[0];
    if (lead < 0x80)
        return 1;
    int length;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return 0;
    }
    if (available >= 2 && (bytes[1] < low || bytes[1] > high))
        return 0;
    for (qsizetype k = 2; k < length && k < available; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
    }
    return available < length ? -1 : length;
}

// Checks bytes as UTF-8, piece by piece; a sequence cut by the end of a piece waits for the
// next one.
class Utf8Check
{
public:
    // False as soon as the bytes cannot be UTF-8; the last call gives an empty piece.
    bool feed(QByteArrayView piece, bool last)
    {
        if (last)
            return m_carry.isEmpty();
        m_carry.append(piece);
        const auto *data = reinterpret_cast<const uchar *>(m_carry.constData());
        const qsizetype size = m_carry.size();
        qsizetype i = 0;
        while (i < size) {
            // Mostly ASCII: eight bytes at a time.
            while (i + 8 <= size) {
                quint64 word;
                std::memcpy(&word, data + i, 8);
                if (word & 0x8080808080808080ull)
                    break;
                i += 8;
            }
            if (i == size)
                break;
            if (data[i] < 0x80) {
                ++i;
                continue;
            }
            m_beyondAscii = true;
            const int length = sequenceAt(data + i, size - i);
            if (length == 0)
                return false;
            if (length < 0)
                break;
            i += length;
        }
        m_carry.remove(0, i);
        return true;
    }
    bool beyondAscii() const { return m_beyondAscii; }

private:
    QByteArray m_carry;
    bool m_beyondAscii = false;
};

} // namespace

int TextFileEncoding::utf8SequenceLength(const uchar *bytes, qsizetype available)
{
    return std::max(sequenceAt(bytes, available), 0);
}

TextFileEncoding TextFileEncoding::of(QByteArrayView bytes)
{
    bool marked = false;
    const TextFileEncoding mark = byMark(bytes, marked);
    if (marked)
        return mark;
    Utf8Check check;
    if (check.feed(bytes, false) && check.feed({}, true) && check.beyondAscii())
        return {Kind::Utf8, 0};
    return {};
}

TextFileEncoding TextFileEncoding::of(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    QByteArray piece(readSize, Qt::Uninitialized);
    qint64 got = device.read(piece.data(), piece.size());
    TextFileEncoding result;
    bool marked = false;
    if (got > 0)
        result = byMark(QByteArrayView(piece.constData(), got), marked);
    if (!marked) {
        // The whole file decides; the first byte that cannot be UTF-8 ends the reading.
        Utf8Check check;
        bool utf8 = true;
        while (got > 0 && utf8) {
            utf8 = check.feed(QByteArrayView(piece.constData(), got), false);
            got = device.read(piece.data(), piece.size());
        }
        utf8 = utf8 && got == 0 && check.feed({}, true);
        result = utf8 && check.beyondAscii() ? TextFileEncoding{Kind::Utf8, 0} : TextFileEncoding{};
    }
    device.seek(0);
    return result;
}
