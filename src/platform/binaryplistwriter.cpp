#include "platform/binaryplistwriter.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr BinaryPlistWriter::Ref noRef = ~0u;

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

void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendIntegerObject(QByteArray &out, qint64 value, bool fullWidth)
{
    // Widths of 1, 2 and 4 bytes are unsigned in this format; negative values need all 8.
    const int width = fullWidth || value < 0 ? 8 : byteWidthFor(quint64(value));
    const quint8 exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(char(0x10 | exponent));
    appendBigEndian(out, quint64(value), width);
}

} // namespace

void BinaryPlistWriter::appendLengthMarker(QByteArray &out, quint8 type, quint64 count) const
{
    if (count < 15) {
        out.append(char(type | count));
        return;
    }
    out.append(char(type | 0x0F));
    appendIntegerObject(out, qint64(count), false);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBlob(const char *bytes, qsizetype size)
{
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back(Object{quint64(m_blob.size()), quint32(size), Shape::Blob});
    m_blob.append(bytes, size);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &text)
{
    auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return *it;
    QByteArray encoded;
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendLengthMarker(encoded, 0x50, quint64(text.size()));
        encoded.append(text.toLatin1());
    } else {
        appendLengthMarker(encoded, 0x60, quint64(text.size()));
        const qsizetype start = encoded.size();
        encoded.resize(start + text.size() * 2);
        auto *out = reinterpret_cast<uchar *>(encoded.data() + start);
        for (qsizetype i = 0; i < text.size(); ++i)
            qToBigEndian<quint16>(text.at(i).unicode(), out + 2 * i);
    }
    const Ref ref = addBlob(encoded.constData(), encoded.size());
    m_strings.insert(text, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    auto it = m_integers.constFind(value);
    if (it != m_integers.constEnd())
        return *it;
    QByteArray encoded;
    appendIntegerObject(encoded, value, false);
    const Ref ref = addBlob(encoded.constData(), encoded.size());
    m_integers.insert(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger64(qint64 value)
{
    auto it = m_integers64.constFind(value);
    if (it != m_integers64.constEnd())
        return *it;
    QByteArray encoded;
    appendIntegerObject(encoded, value, true);
    const Ref ref = addBlob(encoded.constData(), encoded.size());
    m_integers64.insert(value, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal32(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = m_reals32.constFind(bits);
    if (it != m_reals32.constEnd())
        return *it;
    char encoded[5];
    encoded[0] = char(0x22);
    qToBigEndian<quint32>(bits, encoded + 1);
    const Ref ref = addBlob(encoded, sizeof encoded);
    m_reals32.insert(bits, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = m_reals64.constFind(bits);
    if (it != m_reals64.constEnd())
        return *it;
    char encoded[9];
    encoded[0] = char(0x23);
    qToBigEndian<quint64>(bits, encoded + 1);
    const Ref ref = addBlob(encoded, sizeof encoded);
    m_reals64.insert(bits, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    Ref &slot = m_bools[value ? 1 : 0];
    if (slot == noRef) {
        const char marker = value ? char(0x09) : char(0x08);
        slot = addBlob(&marker, 1);
    }
    return slot;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    quint64 bits;
    std::memcpy(&bits, &secondsSinceReferenceDate, sizeof bits);
    auto it = m_dates.constFind(bits);
    if (it != m_dates.constEnd())
        return *it;
    char encoded[9];
    encoded[0] = char(0x33);
    qToBigEndian<quint64>(bits, encoded + 1);
    const Ref ref = addBlob(encoded, sizeof encoded);
    m_dates.insert(bits, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(const QByteArray &bytes)
{
    QByteArray encoded;
    appendLengthMarker(encoded, 0x40, quint64(bytes.size()));
    encoded.append(bytes);
    return addBlob(encoded.constData(), encoded.size());
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 uid)
{
    if (uid < m_uids.size() && m_uids[uid] != noRef)
        return m_uids[uid];
    const int width = byteWidthFor(uid);
    char encoded[9];
    encoded[0] = char(0x80 | (width - 1));
    for (int i = 0; i < width; ++i)
        encoded[1 + i] = char((uid >> ((width - 1 - i) * 8)) & 0xFF);
    const Ref ref = addBlob(encoded, 1 + width);
    if (uid < 0x10000000) {
        if (uid >= m_uids.size())
            m_uids.resize(std::max<size_t>(uid + 1, m_uids.size() * 2), noRef);
        m_uids[uid] = ref;
    }
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> elements)
{
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back(Object{quint64(m_refs.size()), quint32(elements.size()), Shape::Array});
    m_refs.insert(m_refs.end(), elements.begin(), elements.end());
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
    Q_ASSERT(keys.size() == values.size());
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back(Object{quint64(m_refs.size()), quint32(keys.size()), Shape::Dictionary});
    m_refs.insert(m_refs.end(), keys.begin(), keys.end());
    m_refs.insert(m_refs.end(), values.begin(), values.end());
    return ref;
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    const quint64 count = m_objects.size();
    const int refWidth = byteWidthFor(count > 0 ? count - 1 : 0);

    // Size the output once: header, blobs, containers with their markers, offsets, trailer.
    quint64 bodySize = quint64(m_blob.size());
    for (const Object &object : m_objects) {
        if (object.shape == Shape::Blob)
            continue;
        const quint64 refs = object.shape == Shape::Array ? object.count : 2ull * object.count;
        bodySize += 1 + (object.count < 15 ? 0 : 1 + byteWidthFor(object.count)) + refs * refWidth;
    }
    const quint64 offsetTableStart = 8 + bodySize;
    const int offsetWidth = byteWidthFor(offsetTableStart);

    QByteArray out;
    out.reserve(qsizetype(offsetTableStart + count * offsetWidth + 32));
    out.append("bplist00", 8);
    std::vector<quint64> offsets(count);
    for (quint64 i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        offsets[i] = quint64(out.size());
        if (object.shape == Shape::Blob) {
            out.append(m_blob.constData() + object.offset, object.count);
            continue;
        }
        appendLengthMarker(out, object.shape == Shape::Array ? 0xA0 : 0xD0, object.count);
        const quint64 refs = object.shape == Shape::Array ? object.count : 2ull * object.count;
        const qsizetype start = out.size();
        out.resize(start + qsizetype(refs * refWidth));
        char *p = out.data() + start;
        for (quint64 r = 0; r < refs; ++r) {
            const Ref value = m_refs[object.offset + r];
            for (int b = refWidth - 1; b >= 0; --b)
                *p++ = char((value >> (b * 8)) & 0xFF);
        }
    }
    Q_ASSERT(quint64(out.size()) == offsetTableStart);
    {
        const qsizetype start = out.size();
        out.resize(start + qsizetype(count * offsetWidth));
        char *p = out.data() + start;
        for (quint64 offset : offsets) {
            for (int b = offsetWidth - 1; b >= 0; --b)
                *p++ = char((offset >> (b * 8)) & 0xFF);
        }
    }
    char trailer[32] = {};
    trailer[6] = char(offsetWidth);
    trailer[7] = char(refWidth);
    qToBigEndian<quint64>(count, trailer + 8);
    qToBigEndian<quint64>(top, trailer + 16);
    qToBigEndian<quint64>(offsetTableStart, trailer + 24);
    out.append(trailer, sizeof trailer);
    return out;
}
