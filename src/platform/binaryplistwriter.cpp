/*
 * Encodes objects one after another into a byte stream and closes it with a table of their
 * offsets. An add call that writes goes through begin(), which notes the current position and
 * hands out the next index as the reference, and then sends a marker and payload through put() or
 * putRefs(). A value found in a lookup table skips both and returns its earlier reference. Stream
 * position and buffer fill are counted apart, since flushing empties the buffer but does not
 * rewind the stream. finish() comes last, because it turns the collected offsets into the table
 * and trailer.
 */
#include "platform/binaryplistwriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Marks a uid or bool not written yet; as a real reference it would take 4294967295 objects before
// it.
constexpr BinaryPlistWriter::Ref noRef = ~0u;
constexpr size_t bufferSize = 1 << 20;
constexpr size_t mappedSize = 40u << 20;

int byteWidthFor(quint64 value)
{
    if (value <= 0xFFu)
        return 1;
    if (value <= 0xFFFFu)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// Integer markers hold the width as a power of two: 1, 2, 4 and 8 bytes become 0, 1, 2 and 3.
int exponentFor(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter(QIODevice *device)
    : m_device(device)
    , m_buffer(bufferSize)
    , m_out(m_buffer.data())
    , m_capacity(bufferSize)
{
    put("bplist00", 8);
}

// Content already in the array stays in front: m_used starts at its size but m_position at 0, so
// offsets count from this header. m_out points into the array itself, so the caller must not
// resize or reassign it before finish().
BinaryPlistWriter::BinaryPlistWriter(QByteArray *bytes)
    : m_bytes(bytes)
    , m_out(bytes->data())
    , m_capacity(size_t(bytes->size()))
    , m_used(size_t(bytes->size()))
{
    put("bplist00", 8);
}

BinaryPlistWriter::~BinaryPlistWriter() = default;

void BinaryPlistWriter::makeRoom()
{
    if (m_device) {
        flush();
        return;
    }
    // The array doubles; bytes past m_used are cut off by flush(). Past 16 MB it grows at once
    // beyond 32 MB, the most the C library keeps on its heap: a block that large is mapped, and
    // growing it further moves its pages instead of copying them.
    m_capacity = std::max<size_t>(m_capacity * 2, 64 * 1024);
    // Starting from an empty array, the sizes run from 64 KB up to 16 MB; the next doubling, 32
    // MB, is raised to 40 MB, and 80 MB follows.
    if (m_capacity > (16u << 20) && m_capacity < mappedSize)
        m_capacity = mappedSize;
    m_bytes->resize(qsizetype(m_capacity));
    // Resizing may have moved the data, so the old pointer must not be used again.
    m_out = m_bytes->data();
}

void BinaryPlistWriter::flush()
{
    if (!m_device) {
        if (m_bytes->size() != qsizetype(m_used))
            m_bytes->resize(qsizetype(m_used));
        return;
    }
    if (m_used == 0)
        return;
    // After one failed or short write nothing more is sent, yet m_used is still reset below, so
    // put() keeps finding room and the failure is reported by finish().
    if (!m_failed && m_device->write(m_buffer.data(), qint64(m_used)) != qint64(m_used))
        m_failed = true;
    m_used = 0;
}

void BinaryPlistWriter::put(const char *bytes, size_t size)
{
    m_position += size;
    // A block larger than the free space is split: with 3 bytes free, 8 bytes go out as 3, then
    // makeRoom() runs, then the other 5 follow.
    while (size > 0) {
        if (m_used == m_capacity)
            makeRoom();
        const size_t n = std::min(size, m_capacity - m_used);
        std::memcpy(m_out + m_used, bytes, n);
        m_used += n;
        bytes += n;
        size -= n;
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::begin()
{
    // An object starting at 0x100000010 has a high half of 1, so its index is noted here once and
    // only 0x10 is kept as its offset.
    while (m_position >> 32 > m_nextFourGigabytes.size())
        m_nextFourGigabytes.push_back(m_offsets.size());
    m_offsets.push_back(quint32(m_position));
    return Ref(m_offsets.size() - 1);
}

void BinaryPlistWriter::putInteger(qint64 value, bool fullWidth)
{
    // Widths of 1, 2 and 4 bytes are unsigned in this format; negative values need all 8.
    const int width = fullWidth || value < 0 ? 8 : byteWidthFor(quint64(value));
    // 300 needs two bytes and is written as 0x11 0x01 0x2C.
    putFixed(quint8(0x10 | exponentFor(width)), quint64(value), width);
}

void BinaryPlistWriter::putLengthMarker(quint8 type, quint64 count)
{
    if (count < 15) {
        putByte(char(type | count));
        return;
    }
    // Counts up to 14 fit in the marker's low half; 15 there means an integer object with the
    // count follows. An ASCII string of 20 characters starts 0x5F 0x10 0x14.
    putByte(char(type | 0x0F));
    putInteger(qint64(count), false);
}

void BinaryPlistWriter::putRefs(std::span<const Ref> refs)
{
    for (const Ref ref : refs) {
        // A reference is written in one piece, so room is made even when 1 to 3 bytes are still
        // free.
        if (m_capacity - m_used < refWidth)
            makeRoom();
        qToBigEndian<quint32>(ref, m_out + m_used);
        m_used += refWidth;
    }
    // These bytes bypass put(), so the position has to be advanced here or all later offsets would
    // be wrong.
    m_position += refs.size() * refWidth;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &text)
{
    auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return *it;
    const Ref ref = addUniqueString(text);
    m_strings.insert(text, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUniqueString(QStringView text)
{
    const Ref ref = begin();
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    const bool ascii = std::all_of(in, in + size, [](char16_t c) { return c < 0x80; });
    // The count is in UTF-16 units, not bytes, so a surrogate pair counts as two. A single unit of
    // 0x80 or above makes the whole string two bytes per unit.
    putLengthMarker(ascii ? 0x50 : 0x60, quint64(size));
    char encoded[256];
    const qsizetype perPiece = ascii ? qsizetype(sizeof encoded) : qsizetype(sizeof encoded) / 2;
    for (qsizetype start = 0; start < size; start += perPiece) {
        const qsizetype n = std::min(perPiece, size - start);
        if (ascii) {
            for (qsizetype i = 0; i < n; ++i)
                encoded[i] = char(in[start + i]);
            put(encoded, size_t(n));
        } else {
            for (qsizetype i = 0; i < n; ++i)
                qToBigEndian<quint16>(in[start + i], encoded + 2 * i);
            put(encoded, size_t(2 * n));
        }
    }
    return ref;
}

template<typename Write>
BinaryPlistWriter::Ref BinaryPlistWriter::addOnce(FlatMap &table, quint64 key, Write write)
{
    if (const quint64 *found = table.find(key))
        return Ref(*found);
    // begin() must come directly before the write, because it records the position at which the
    // marker byte will land.
    const Ref ref = begin();
    write();
    table.insert(key, ref);
    return ref;
}

void BinaryPlistWriter::putFixed(quint8 marker, quint64 bits, int width)
{
    char encoded[9];
    encoded[0] = char(marker);
    for (int i = 0; i < width; ++i)
        encoded[1 + i] = char((bits >> ((width - 1 - i) * 8)) & 0xFF);
    put(encoded, size_t(1 + width));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    return addOnce(m_integers, quint64(value), [&] { putInteger(value, false); });
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger64(qint64 value)
{
    return addOnce(m_integers64, quint64(value), [&] { putInteger(value, true); });
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal32(float value)
{
    quint32 bits;
    // The bit pattern serves as the key, so 0.0 and -0.0 remain separate objects and a NaN can
    // match an earlier NaN with the same bits.
    std::memcpy(&bits, &value, sizeof bits);
    return addOnce(m_reals32, bits, [&] { putFixed(0x22, bits, 4); });
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return addOnce(m_reals64, bits, [&] { putFixed(0x23, bits, 8); });
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUniqueReal64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const Ref ref = begin();
    putFixed(0x23, bits, 8);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    Ref &slot = m_bools[value ? 1 : 0];
    if (slot == noRef) {
        slot = begin();
        putByte(value ? char(0x09) : char(0x08));
    }
    return slot;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    quint64 bits;
    std::memcpy(&bits, &secondsSinceReferenceDate, sizeof bits);
    return addOnce(m_dates, bits, [&] { putFixed(0x33, bits, 8); });
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(const QByteArray &bytes)
{
    const Ref ref = begin();
    putLengthMarker(0x40, quint64(bytes.size()));
    put(bytes.constData(), size_t(bytes.size()));
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 uid)
{
    if (uid < m_uids.size() && m_uids[uid] != noRef)
        return m_uids[uid];
    const int width = byteWidthFor(uid);
    const Ref ref = begin();
    // Uid markers hold the width minus one, not the exponent used for integers: 300 becomes 0x81
    // 0x01 0x2C.
    putFixed(quint8(0x80 | (width - 1)), uid, width);
    // The table is indexed by uid, so its size follows the largest one. Uids from 0x10000000 up
    // are not remembered, and adding one again writes another object.
    if (uid < 0x10000000) {
        if (uid >= m_uids.size())
            m_uids.resize(std::max<size_t>(uid + 1, m_uids.size() * 2), noRef);
        m_uids[uid] = ref;
    }
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> elements)
{
    const Ref ref = begin();
    putLengthMarker(0xA0, elements.size());
    putRefs(elements);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
    Q_ASSERT(keys.size() == values.size());
    const Ref ref = begin();
    putLengthMarker(0xD0, keys.size());
    putRefs(keys);
    putRefs(values);
    return ref;
}

bool BinaryPlistWriter::finish(Ref top)
{
    const quint64 offsetTableStart = m_position;
    // Each object starts before the table, so a width that holds the table's start holds every
    // offset: a table at 70000 uses 4 bytes per entry.
    const int offsetWidth = byteWidthFor(offsetTableStart);
    char encoded[8];
    quint64 high = 0;
    size_t crossing = 0;
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        // A loop, because an object longer than 4 GB can make begin() note the same following
        // index more than once.
        while (crossing < m_nextFourGigabytes.size() && m_nextFourGigabytes[crossing] == i) {
            high += quint64(1) << 32;
            ++crossing;
        }
        const quint64 offset = high | m_offsets[i];
        for (int b = 0; b < offsetWidth; ++b)
            encoded[b] = char((offset >> ((offsetWidth - 1 - b) * 8)) & 0xFF);
        put(encoded, size_t(offsetWidth));
    }
    // Bytes left at zero are part of the fixed 32-byte trailer; readers find it from the end of
    // the data and work back to the table.
    char trailer[32] = {};
    trailer[6] = char(offsetWidth);
    trailer[7] = char(refWidth);
    qToBigEndian<quint64>(quint64(m_offsets.size()), trailer + 8);
    qToBigEndian<quint64>(top, trailer + 16);
    qToBigEndian<quint64>(offsetTableStart, trailer + 24);
    put(trailer, sizeof trailer);
    flush();
    return !m_failed;
}
