#include "import/plistloader.h"

#include "platform/binaryplistreader.h"
#include "platform/xmlplistreader.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QHash>
#include <QObject>
#include <deque>
#include <vector>

namespace PlistLoader {

namespace {

// Objects may be shared within a binary list; each is converted once, so a list that refers to
// one array many times stays as small as its file.
class Converter
{
public:
    explicit Converter(const BinaryPlistReader &reader)
        : m_reader(reader)
    {
        if (reader.objectCount() <= indexedObjects)
            m_index.assign(size_t(reader.objectCount()), 0);
    }

    bool convert(BinaryPlistReader::Ref ref, int depth, QVariant &out)
    {
        if (depth > maxDepth) {
            m_error = QObject::tr("zu tief verschachtelt");
            return false;
        }
        if (const QVariant *cached = done(ref)) {
            out = *cached;
            return true;
        }
        BinaryPlistReader::Header h;
        if (!m_reader.header(ref, h))
            return false;
        using Type = BinaryPlistReader::Type;
        switch (h.type) {
        case Type::Bool:
            out = h.truth;
            break;
        case Type::Integer: {
            qint64 value = 0;
            if (!m_reader.integer(h, value))
                return false;
            out = value;
            break;
        }
        case Type::Real: {
            double value = 0;
            if (!m_reader.real(h, value))
                return false;
            out = value;
            break;
        }
        case Type::Date: {
            double seconds = 0;
            if (!m_reader.date(h, seconds) || !(seconds > -1e11 && seconds < 1e11))
                return false;
            out = QDateTime::fromMSecsSinceEpoch(qint64((seconds + 978307200.0) * 1000.0),
                                                 Qt::UTC);
            break;
        }
        case Type::Data: {
            QByteArray value;
            if (!m_reader.data(h, value))
                return false;
            out = value;
            break;
        }
        case Type::AsciiString:
        case Type::Utf16String: {
            QString value;
            if (!m_reader.string(h, value))
                return false;
            out = value;
            break;
        }
        case Type::Array: {
            QVariantList list;
            list.reserve(qsizetype(qMin<quint64>(h.count, 1u << 16)));
            for (quint64 i = 0; i < h.count; ++i) {
                BinaryPlistReader::Ref element;
                QVariant value;
                if (!m_reader.element(h, i, element) || !convert(element, depth + 1, value))
                    return false;
                list.append(std::move(value));
            }
            out = QVariant(std::move(list));
            break;
        }
        case Type::Dictionary: {
            QVariantMap map;
            for (quint64 i = 0; i < h.count; ++i) {
                BinaryPlistReader::Ref keyRef, valueRef;
                BinaryPlistReader::Header keyHeader;
                QVariant key;
                QVariant value;
                // Keys go through the cache too: the many dictionaries of one file share them.
                if (!m_reader.dictionaryKey(h, i, keyRef) || !m_reader.header(keyRef, keyHeader)
                    || (keyHeader.type != Type::AsciiString && keyHeader.type != Type::Utf16String)
                    || !convert(keyRef, depth + 1, key) || !m_reader.dictionaryValue(h, i, valueRef)
                    || !convert(valueRef, depth + 1, value))
                    return false;
                map.insert(key.toString(), std::move(value));
            }
            out = QVariant(std::move(map));
            break;
        }
        default: // UIDs, sets, nulls: no export file holds them
            m_error = QObject::tr("enthält Werte, die in dieser Datei nicht vorkommen dürfen");
            return false;
        }
        // Numbers, truth values and dates cost nothing to convert again; texts, data and
        // containers are kept, so that every reference to them shares one value.
        if (h.type != Type::Bool && h.type != Type::Integer && h.type != Type::Real
            && h.type != Type::Date)
            remember(ref, out);
        return true;
    }

    QString error() const { return m_error.isEmpty() ? QObject::tr("nicht lesbar") : m_error; }

private:
    // Up to this many objects the cache is found through a table indexed by reference (4 bytes
    // an object); larger lists, hostile ones above all, use a hash of what was converted.
    static constexpr quint64 indexedObjects = 1u << 22;

    const QVariant *done(BinaryPlistReader::Ref ref) const
    {
        if (!m_index.empty()) {
            const quint32 slot = m_index[size_t(ref)];
            return slot == 0 ? nullptr : &m_values[slot - 1];
        }
        const auto it = m_done.constFind(ref);
        return it == m_done.constEnd() ? nullptr : &*it;
    }

    void remember(BinaryPlistReader::Ref ref, const QVariant &value)
    {
        if (!m_index.empty()) {
            m_values.push_back(value);
            m_index[size_t(ref)] = quint32(m_values.size());
        } else {
            m_done.insert(ref, value);
        }
    }

    const BinaryPlistReader &m_reader;
    std::vector<quint32> m_index; // per object: its position in m_values plus one, or 0
    std::deque<QVariant> m_values;
    QHash<BinaryPlistReader::Ref, QVariant> m_done;
    QString m_error;
};

} // namespace

Result<QVariant> loadData(const QByteArray &data)
{
    if (data.size() > maxFileSize)
        return Result<QVariant>::failure(QObject::tr("zu groß"));
    if (!data.startsWith("bplist")) {
        if (!XmlPlistReader::looksLikeXml(data))
            return Result<QVariant>::failure(QObject::tr("keine Eigenschaftsliste"));
        // Read straight into the values: no binary form in between.
        Result<QVariant> converted = XmlPlistReader::toVariant(data, maxDepth);
        if (!converted.ok()) {
            // The reader's words are technical; the user learns the kind.
            return Result<QVariant>::failure(converted.error.contains(QLatin1String("zu tief"))
                                                 ? QObject::tr("zu tief verschachtelt")
                                                 : QObject::tr("nicht lesbar"));
        }
        return converted;
    }
    BinaryPlistReader reader;
    QString error;
    if (!reader.open(data, &error))
        return Result<QVariant>::failure(QObject::tr("nicht lesbar"));
    Converter converter(reader);
    QVariant root;
    if (!converter.convert(reader.top(), 1, root))
        return Result<QVariant>::failure(converter.error());
    return Result<QVariant>::success(root);
}

Result<QVariant> loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QVariant>::failure(QObject::tr("nicht lesbar"));
    if (file.size() > maxFileSize)
        return Result<QVariant>::failure(QObject::tr("zu groß"));
    return loadData(file.readAll());
}

} // namespace PlistLoader
