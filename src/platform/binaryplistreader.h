#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Reads binary property lists ("bplist00") in place. Every offset, length and reference is
// checked against the file before it is used, so a damaged or hostile file gives an error, never
// a read outside the data.
class BinaryPlistReader
{
public:
    using Ref = quint64;

    enum class Type : quint8 {
        Invalid,
        Null,
        Bool,
        Integer,
        Real,
        Date,
        Data,
        AsciiString,
        Utf16String,
        Uid,
        Array,
        Set,
        Dictionary,
    };

    // The parsed marker of one object.
    struct Header
    {
        Type type = Type::Invalid;
        quint64 count = 0;  // bytes of an integer/real/uid/data, characters, elements or pairs
        quint64 start = 0;  // file offset of the content after the marker (and length)
        bool truth = false; // the value of a Bool
    };

    // Checks the header, trailer and offset table. Data must outlive the reader.
    bool open(const QByteArray &data, QString *error);

    quint64 objectCount() const { return m_objectCount; }
    Ref top() const { return m_top; }

    bool header(Ref ref, Header &out) const;
    // Element i of an array/set, or key/value i of a dictionary. The header must be valid.
    // Inline, as are the readers of numbers below: a large archive reads millions of them.
    bool element(const Header &container, quint64 index, Ref &out) const
    {
        if (index >= container.count)
            return false;
        return readRef(container.start + index * quint64(m_refWidth), out);
    }
    bool dictionaryKey(const Header &dictionary, quint64 index, Ref &out) const
    {
        if (dictionary.type != Type::Dictionary || index >= dictionary.count)
            return false;
        return readRef(dictionary.start + index * quint64(m_refWidth), out);
    }
    bool dictionaryValue(const Header &dictionary, quint64 index, Ref &out) const
    {
        if (dictionary.type != Type::Dictionary || index >= dictionary.count)
            return false;
        return readRef(dictionary.start + (dictionary.count + index) * quint64(m_refWidth), out);
    }
    // Starts fetching the marker of an object into the cache, for a header() a little later.
    void prefetch(Ref ref) const
    {
        if (ref < m_objectCount) {
            const quint64 offset =
                readUnsigned(m_offsetTable + ref * quint64(m_offsetWidth), m_offsetWidth);
            if (offset < m_objectsEnd)
                __builtin_prefetch(m_data + offset);
        }
    }

    bool integer(const Header &h, qint64 &out) const;
    bool real(const Header &h, double &out) const;
    bool date(const Header &h, double &out) const;
    bool uid(const Header &h, quint64 &out) const
    {
        if (h.type != Type::Uid)
            return false;
        out = readUnsigned(h.start, int(h.count));
        return true;
    }
    bool string(const Header &h, QString &out) const;
    bool data(const Header &h, QByteArray &out) const;
    // Compares an ASCII string object with a Latin-1 text without building a QString.
    bool stringEquals(const Header &h, QLatin1StringView text) const;

private:
    // A big-endian number of `width` bytes; the common widths in one load each.
    quint64 readUnsigned(quint64 offset, int width) const
    {
        const uchar *at = m_data + offset;
        switch (width) {
        case 1:
            return *at;
        case 2:
            return qFromBigEndian<quint16>(at);
        case 4:
            return qFromBigEndian<quint32>(at);
        case 8:
            return qFromBigEndian<quint64>(at);
        default: {
            quint64 value = 0;
            for (int i = 0; i < width; ++i)
                value = (value << 8) | at[i];
            return value;
        }
        }
    }
    bool readRef(quint64 offset, Ref &out) const
    {
        out = readUnsigned(offset, m_refWidth);
        return out < m_objectCount;
    }

    const uchar *m_data = nullptr;
    quint64 m_size = 0;
    quint64 m_objectsEnd = 0; // the offset table starts here
    quint64 m_offsetTable = 0;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_objectCount = 0;
    Ref m_top = 0;
};
