#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <span>
#include <vector>

// Writes binary property lists ("bplist00"). Objects are added bottom-up and referred to by the
// reference each add call returns; scalars are stored once per distinct value. The whole list is
// assembled in memory and written in one linear pass by finish().
class BinaryPlistWriter
{
public:
    using Ref = quint32;

    Ref addString(const QString &text);
    // An integer in the smallest width the format allows (negative numbers always take 8 bytes).
    Ref addInteger(qint64 value);
    // An integer in exactly 8 bytes.
    Ref addInteger64(qint64 value);
    Ref addReal32(float value);
    Ref addReal64(double value);
    Ref addBool(bool value);
    Ref addDate(double secondsSinceReferenceDate);
    Ref addData(const QByteArray &bytes);
    Ref addUid(quint64 uid);
    Ref addArray(std::span<const Ref> elements);
    Ref addDictionary(std::span<const Ref> keys, std::span<const Ref> values);

    qsizetype objectCount() const { return qsizetype(m_objects.size()); }
    // The finished file with the given object as its top.
    QByteArray finish(Ref top) const;

private:
    enum class Shape : quint8 { Blob, Array, Dictionary };
    struct Object
    {
        quint64 offset; // into m_blob for a blob, into m_refs for a container
        quint32 count;  // blob size, or element / pair count
        Shape shape;
    };

    Ref addBlob(const char *bytes, qsizetype size);
    void appendLengthMarker(QByteArray &out, quint8 type, quint64 count) const;

    std::vector<Object> m_objects;
    QByteArray m_blob;
    std::vector<Ref> m_refs;

    QHash<QString, Ref> m_strings;
    QHash<qint64, Ref> m_integers;
    QHash<qint64, Ref> m_integers64;
    QHash<quint32, Ref> m_reals32;
    QHash<quint64, Ref> m_reals64;
    QHash<quint64, Ref> m_dates;
    std::vector<Ref> m_uids; // indexed by uid; ~0u where not yet added
    Ref m_bools[2] = {~0u, ~0u};
};
