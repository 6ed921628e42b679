#include "import/plistloader.h"

#include "platform/binaryplistreader.h"
#include "platform/xmlplistreader.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QHash>
#include <QObject>

namespace PlistLoader {

namespace {

// Objects may be shared within a binary list; each is converted once, so a list that refers to
// one array many times stays as small as its file.
class Converter
{
public:
    explicit Converter(const BinaryPlistReader &reader)
        : m_reader(reader)
    {}

    bool convert(BinaryPlistReader::Ref ref, int depth, QVariant &out)
    {
        if (depth > maxDepth) {
            m_error = QObject::tr("zu tief verschachtelt");
            return false;
        }
        const auto cached = m_done.constFind(ref);
        if (cached != m_done.constEnd()) {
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
                list.append(value);
            }
            out = list;
            break;
        }
        case Type::Dictionary: {
            QVariantMap map;
            for (quint64 i = 0; i < h.count; ++i) {
                BinaryPlistReader::Ref keyRef, valueRef;
                BinaryPlistReader::Header keyHeader;
                QString key;
                QVariant value;
                if (!m_reader.dictionaryKey(h, i, keyRef) || !m_reader.header(keyRef, keyHeader)
                    || (keyHeader.type != Type::AsciiString && keyHeader.type != Type::Utf16String)
                    || !m_reader.string(keyHeader, key) || !m_reader.dictionaryValue(h, i, valueRef)
                    || !convert(valueRef, depth + 1, value))
                    return false;
                map.insert(key, value);
            }
            out = map;
            break;
        }
        default: // UIDs, sets, nulls: no export file holds them
            m_error = QObject::tr("enthält Werte, die in dieser Datei nicht vorkommen dürfen");
            return false;
        }
        m_done.insert(ref, out);
        return true;
    }

    QString error() const { return m_error.isEmpty() ? QObject::tr("nicht lesbar") : m_error; }

private:
    const BinaryPlistReader &m_reader;
    QHash<BinaryPlistReader::Ref, QVariant> m_done;
    QString m_error;
};

} // namespace

Result<QVariant> loadData(const QByteArray &data)
{
    if (data.size() > maxFileSize)
        return Result<QVariant>::failure(QObject::tr("zu groß"));
    QByteArray binary;
    const QByteArray *bytes = &data;
    if (!data.startsWith("bplist")) {
        if (!XmlPlistReader::looksLikeXml(data))
            return Result<QVariant>::failure(QObject::tr("keine Eigenschaftsliste"));
        XmlPlistReader::Result converted =
            XmlPlistReader::toBinary(data, XmlPlistReader::Uids::Keep, maxDepth + 1);
        if (!converted.ok()) {
            // The reader's own words are English and technical; the user learns the kind.
            return Result<QVariant>::failure(converted.error.contains(QLatin1String("deeply"))
                                                 ? QObject::tr("zu tief verschachtelt")
                                                 : QObject::tr("nicht lesbar"));
        }
        binary = std::move(converted.value);
        bytes = &binary;
    }
    BinaryPlistReader reader;
    QString error;
    if (!reader.open(*bytes, &error))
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
