#pragma once

#include <QByteArray>
#include "platform/flatmap.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <span>
#include <vector>

// Writes binary property lists ("bplist00") as a stream: every object goes out the moment it is
// added, so a large archive is never held in memory twice. Objects are added bottom-up and
// referred to by the reference each add call returns; references are four bytes wide, which
// every reader of the format accepts. Scalars are stored once per distinct value.
class BinaryPlistWriter
{
public:
    using Ref = quint32;

    // Writes to a device (which must stay open until finish()).
    explicit BinaryPlistWriter(QIODevice *device);
    // Writes into a byte array.
    explicit BinaryPlistWriter(QByteArray *bytes);
    ~BinaryPlistWriter();

    Ref addString(const QString &text);
    // A string the caller has already made unique (skips the lookup of equal strings).
    Ref addUniqueString(QStringView text);
    // An integer in the smallest width the format allows (negative numbers always take 8 bytes).
    Ref addInteger(qint64 value);
    // An integer in exactly 8 bytes.
    Ref addInteger64(qint64 value);
    Ref addReal32(float value);
    Ref addReal64(double value);
    // A real the caller has already made unique (skips the lookup of equal reals).
    Ref addUniqueReal64(double value);
    Ref addBool(bool value);
    Ref addDate(double secondsSinceReferenceDate);
    Ref addData(const QByteArray &bytes);
    Ref addUid(quint64 uid);
    Ref addArray(std::span<const Ref> elements);
    Ref addDictionary(std::span<const Ref> keys, std::span<const Ref> values);

    qsizetype objectCount() const { return qsizetype(m_offsets.size()); }
    // Writes the offset table and the trailer with the given object as the top; false when any
    // write failed.
    bool finish(Ref top);

private:
    static constexpr int refWidth = 4;

    Ref begin();
    void put(const char *bytes, size_t size);
    void putByte(char byte) { put(&byte, 1); }
    void putLengthMarker(quint8 type, quint64 count);
    void putInteger(qint64 value, bool fullWidth);
    void putRefs(std::span<const Ref> refs);
    // A marker byte and `width` big-endian bytes of `bits`.
    void putFixed(quint8 marker, quint64 bits, int width);
    // A scalar written once per distinct key of its table.
    template<typename Write>
    Ref addOnce(FlatMap &table, quint64 key, Write write);
    // Room for at least one more byte: the buffer goes to the device, or the byte array grows.
    void makeRoom();
    void flush();

    QIODevice *m_device = nullptr;
    QByteArray *m_bytes = nullptr;
    std::vector<char> m_buffer;
    // Where bytes go: the device's buffer, or the byte array itself, so a large archive is not
    // copied from one to the other.
    char *m_out = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
    quint64 m_position = 0;
    bool m_failed = false;
    // Where each object starts: the low 32 bits, and the first object of every later 4 GB
    // (offsets only grow), which halves the largest table of a large archive.
    std::vector<quint32> m_offsets;
    std::vector<size_t> m_nextFourGigabytes;

    QHash<QString, Ref> m_strings;
    FlatMap m_integers;
    FlatMap m_integers64;
    FlatMap m_reals32;
    FlatMap m_reals64;
    FlatMap m_dates;
    std::vector<Ref> m_uids; // indexed by uid; ~0u where not yet added
    Ref m_bools[2] = {~0u, ~0u};
};
