/*
 * Parses a binary property list in place: the trailer at the end gives the widths, the object
 * count and the position of the offset table, which leads from an object number to its marker
 * byte. open() must succeed before anything else is called, since it sets the bounds that header()
 * relies on. header() turns a reference into a type, a count and a content start whose bytes lie
 * before the offset table. The value readers check the type and then read those bytes without
 * another bounds check, so they must be given only headers that header() filled successfully.
 */
#include "platform/binaryplistreader.h"

#include <QtEndian>
#include <cstring>

bool BinaryPlistReader::open(const QByteArray &data, QString *error)
{
    auto fail = [error](const char *message) {
        if (error)
            *error = QString::fromUtf8(message);
        return false;
    };
    m_data = reinterpret_cast<const uchar *>(data.constData());
    m_size = quint64(data.size());
    // The minimum is the 8-byte file header plus the 32-byte trailer. Seven characters are
    // compared, so the last version digit may differ.
    if (m_size < 8 + 32 || std::memcmp(m_data, "bplist0", 7) != 0)
        return fail("keine binäre Eigenschaftsliste");
    const uchar *trailer = m_data + m_size - 32;
    m_offsetWidth = trailer[6];
    m_refWidth = trailer[7];
    m_objectCount = qFromBigEndian<quint64>(trailer + 8);
    m_top = qFromBigEndian<quint64>(trailer + 16);
    m_offsetTable = qFromBigEndian<quint64>(trailer + 24);
    auto validWidth = [](int w) { return w == 1 || w == 2 || w == 4 || w == 8; };
    if (!validWidth(m_offsetWidth) || !validWidth(m_refWidth))
        return fail("ungültiger Dateischluss");
    if (m_objectCount == 0 || m_top >= m_objectCount)
        return fail("ungültiger Dateischluss");
    if (m_offsetTable < 9 || m_offsetTable > m_size - 32)
        return fail("ungültige Versatztabelle");
    // Dividing the remaining space avoids the overflow that multiplying a huge count by the width
    // could cause. In a 100-byte file with the table at 60, 8 bytes remain, so a width of 2 allows
    // 4 objects.
    if (m_objectCount > (m_size - 32 - m_offsetTable) / quint64(m_offsetWidth))
        return fail("Versatztabelle reicht über das Dateiende");
    // One-byte references reach numbers 0 to 255, hence at most 256 objects. Width 8 is left out
    // because shifting a 64-bit value by 64 is undefined.
    if (m_refWidth < 8 && m_objectCount - 1 > (quint64(1) << (8 * m_refWidth)) - 1)
        return fail("Verweise zu schmal für die Zahl der Objekte");
    m_objectsEnd = m_offsetTable;
    return true;
}

bool BinaryPlistReader::header(Ref ref, Header &out) const
{
    out = Header();
    if (ref >= m_objectCount)
        return false;
    const quint64 offset = readUnsigned(m_offsetTable + ref * quint64(m_offsetWidth), m_offsetWidth);
    if (offset < 8 || offset >= m_objectsEnd)
        return false;
    const uchar marker = m_data[offset];
    const uchar high = marker >> 4;
    const uchar low = marker & 0x0F;
    quint64 pos = offset + 1;

    // Objects that carry their length in the low nibble, or in a following integer.
    auto readLength = [&](quint64 &length) {
        // The bytes 5F 10 14 show the long form: the low nibble F points to an integer marker 10,
        // whose width is 1, so the length is 20 and pos moves on by 2 to the first character.
        if (low != 0x0F) {
            length = low;
            return true;
        }
        if (pos >= m_objectsEnd)
            return false;
        const uchar intMarker = m_data[pos];
        if ((intMarker >> 4) != 0x1)
            return false;
        const int width = 1 << (intMarker & 0x0F);
        if (width > 8 || pos + 1 + width > m_objectsEnd)
            return false;
        length = readUnsigned(pos + 1, width);
        pos += 1 + quint64(width);
        return true;
    };
    // pos never passes m_objectsEnd, so the subtraction cannot wrap; dividing keeps a huge count
    // from overflowing.
    auto fits = [&](quint64 units, quint64 unitSize) {
        return unitSize == 0 || units <= (m_objectsEnd - pos) / unitSize;
    };

    switch (high) {
    case 0x0:
        if (marker == 0x00) {
            out.type = Type::Null;
        } else if (marker == 0x08 || marker == 0x09) {
            out.type = Type::Bool;
            out.truth = marker == 0x09;
        } else {
            return false;
        }
        out.start = pos;
        return true;
    case 0x1: {
        if (low > 4)
            return false;
        out.count = quint64(1) << low;
        out.type = Type::Integer;
        break;
    }
    case 0x2:
        if (low != 2 && low != 3)
            return false;
        out.count = quint64(1) << low;
        out.type = Type::Real;
        break;
    case 0x3:
        if (marker != 0x33)
            return false;
        out.count = 8;
        out.type = Type::Date;
        break;
    case 0x4:
        if (!readLength(out.count))
            return false;
        out.type = Type::Data;
        break;
    case 0x5:
        if (!readLength(out.count))
            return false;
        out.type = Type::AsciiString;
        break;
    case 0x6:
        if (!readLength(out.count) || !fits(out.count, 2))
            return false;
        out.start = pos;
        out.type = Type::Utf16String;
        return true;
    case 0x8:
        // The nibble holds the length minus one, so marker 81 means two bytes.
        out.count = quint64(low) + 1;
        if (out.count > 8)
            return false;
        out.type = Type::Uid;
        break;
    case 0xA:
    case 0xC:
        if (!readLength(out.count) || !fits(out.count, quint64(m_refWidth)))
            return false;
        out.start = pos;
        out.type = high == 0xA ? Type::Array : Type::Set;
        return true;
    // A pair takes two references, with all keys stored before all values. The cap on the count
    // keeps the doubling from wrapping round.
    case 0xD:
        if (!readLength(out.count) || out.count > (quint64(1) << 60)
            || !fits(out.count * 2, quint64(m_refWidth)))
            return false;
        out.start = pos;
        out.type = Type::Dictionary;
        return true;
    default:
        return false;
    }
    // The types that reach this point count in bytes; the others have returned after their own
    // check.
    if (!fits(out.count, 1))
        return false;
    out.start = pos;
    return true;
}

bool BinaryPlistReader::integer(const Header &h, qint64 &out) const
{
    if (h.type != Type::Integer)
        return false;
    if (h.count == 16) {
        // 128-bit integers are accepted only when they fit in 64 bits.
        const quint64 high = readUnsigned(h.start, 8);
        const quint64 low = readUnsigned(h.start + 8, 8);
        const bool negative = qint64(low) < 0;
        // The upper half must only repeat the sign of the lower one. 2^63 is refused: its upper
        // half is zero, but its lower half reads as negative.
        if (high != (negative ? ~quint64(0) : 0))
            return false;
        out = qint64(low);
        return true;
    }
    // Shorter integers are extended with zeros, so the single byte FF gives 255; only the
    // eight-byte form can turn out negative.
    out = qint64(readUnsigned(h.start, int(h.count)));
    return true;
}

bool BinaryPlistReader::real(const Header &h, double &out) const
{
    if (h.type != Type::Real)
        return false;
    if (h.count == 4) {
        const quint32 bits = quint32(readUnsigned(h.start, 4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        out = value;
    } else {
        const quint64 bits = readUnsigned(h.start, 8);
        std::memcpy(&out, &bits, sizeof out);
    }
    return true;
}

bool BinaryPlistReader::date(const Header &h, double &out) const
{
    if (h.type != Type::Date)
        return false;
    const quint64 bits = readUnsigned(h.start, 8);
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool BinaryPlistReader::string(const Header &h, QString &out) const
{
    if (h.type == Type::AsciiString) {
        out = QString::fromLatin1(reinterpret_cast<const char *>(m_data + h.start),
                                  qsizetype(h.count));
        return true;
    }
    if (h.type == Type::Utf16String) {
        out = QString(qsizetype(h.count), Qt::Uninitialized);
        auto *dest = reinterpret_cast<char16_t *>(out.data());
        // Code units are copied singly, so surrogate pairs pass through unchanged and unpaired
        // ones are not rejected.
        for (quint64 i = 0; i < h.count; ++i)
            dest[i] = qFromBigEndian<quint16>(m_data + h.start + 2 * i);
        return true;
    }
    return false;
}

bool BinaryPlistReader::stringEquals(const Header &h, QLatin1StringView text) const
{
    // The lengths are compared first, so memcmp stays inside the stored string. The same text
    // stored as UTF-16 gives false.
    return h.type == Type::AsciiString && h.count == quint64(text.size())
           && std::memcmp(m_data + h.start, text.data(), size_t(text.size())) == 0;
}

bool BinaryPlistReader::data(const Header &h, QByteArray &out) const
{
    if (h.type != Type::Data)
        return false;
    out = QByteArray(reinterpret_cast<const char *>(m_data + h.start), qsizetype(h.count));
    return true;
}
