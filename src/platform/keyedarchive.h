#pragma once

#include "platform/result.h"

#include "platform/properties.h"
#include "platform/value.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Keyed archives in the layout of Foundation's NSKeyedArchiver ("$archiver", "$top", "$objects",
// UIDs, "$class"), stored as binary property lists. Archives written here are read by any
// Foundation implementation and vice versa. Decoding is strict: only registered classes are
// built, and anything malformed is an error, never a partial tree.

class KeyedEncoder;
class KeyedDecoder;

// An object that can be stored in a keyed archive under a class name.
class Coding
{
public:
    virtual ~Coding() = default;
    virtual QString className() const = 0;
    virtual void encodeWithCoder(KeyedEncoder &coder) const = 0;
    // Fills a freshly made, empty object; false when a field has the wrong shape.
    virtual bool initWithCoder(KeyedDecoder &coder) = 0;
    // The plain values encodeWithCoder writes, if the object keeps them in one dictionary: an
    // encoder walking a long list fetches them into the cache a few objects ahead.
    virtual const Properties *encodedProperties() const { return nullptr; }
};
using CodingPtr = std::shared_ptr<Coding>;

// The classes a decoder may build, by archived class name.
class ClassRegistry
{
public:
    using Factory = std::function<CodingPtr()>;
    void add(const QString &className, Factory factory) { m_factories.insert(className, factory); }
    CodingPtr make(const QString &className) const;
    // The factory of a class, or null; valid while no class is added.
    const Factory *factory(const QString &className) const
    {
        const auto it = m_factories.constFind(className);
        return it == m_factories.constEnd() ? nullptr : &*it;
    }
    bool contains(const QString &className) const { return m_factories.contains(className); }

private:
    QHash<QString, Factory> m_factories;
};

// A decoded (or to be encoded) object graph: null, a plain value, a coded object, an array or a
// dictionary with text keys.
class ArchiveNode
{
public:
    enum class Type { Null, Value, Object, Array, Dictionary };
    using Array = QList<ArchiveNode>;
    using Dictionary = QList<std::pair<QString, ArchiveNode>>;

    ArchiveNode() = default;
    static ArchiveNode fromValue(const Value &value);
    static ArchiveNode fromObject(const CodingPtr &object);
    static ArchiveNode fromArray(const Array &elements);
    static ArchiveNode fromDictionary(const Dictionary &entries);
    template<class T>
    static ArchiveNode fromObjects(const QList<std::shared_ptr<T>> &objects)
    {
        Array elements;
        elements.reserve(objects.size());
        for (const auto &object : objects)
            elements.append(fromObject(object));
        return fromArray(elements);
    }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    const Value &value() const { return m_value; }
    CodingPtr object() const { return m_object; }
    const Array &array() const;
    const Dictionary &dictionary() const;
    // The entry under a key of a dictionary; a null node when absent or not a dictionary.
    ArchiveNode member(const QString &key) const;
    bool hasMember(const QString &key) const;

    template<class T>
    std::shared_ptr<T> objectAs() const
    {
        return std::dynamic_pointer_cast<T>(m_object);
    }
    // The elements of an array when every one is an object of class T.
    template<class T>
    std::optional<QList<std::shared_ptr<T>>> listOf() const
    {
        if (m_type != Type::Array)
            return std::nullopt;
        QList<std::shared_ptr<T>> result;
        result.reserve(m_array->size());
        for (const ArchiveNode &element : *m_array) {
            auto typed = element.objectAs<T>();
            if (!typed)
                return std::nullopt;
            result.append(std::move(typed));
        }
        return result;
    }

private:
    Type m_type = Type::Null;
    Value m_value;
    CodingPtr m_object;
    std::shared_ptr<const Array> m_array;
    std::shared_ptr<const Dictionary> m_dictionary;
};

// Handed to Coding::encodeWithCoder; writes the fields of one object.
class KeyedEncoder
{
public:
    virtual ~KeyedEncoder() = default;
    // A dictionary of plain values (an NSMutableDictionary).
    virtual void encodeProperties(const QString &key, const Properties &properties) = 0;
    // A list of coded objects (an NSMutableArray); a null list is written as nil.
    virtual void encodeObjects(const QString &key, const std::vector<const Coding *> *objects) = 0;
    virtual void encodeNode(const QString &key, const ArchiveNode &node) = 0;

    template<class T>
    void encodeList(const QString &key, const std::shared_ptr<QList<std::shared_ptr<T>>> &list)
    {
        if (!list) {
            encodeObjects(key, nullptr);
            return;
        }
        // Plain pointers: copies of the shared pointers would touch the count of every
        // object, scattered over memory, twice more.
        std::vector<const Coding *> objects;
        objects.reserve(size_t(list->size()));
        for (const auto &object : *list)
            objects.push_back(object.get());
        encodeObjects(key, &objects);
    }
};

// Handed to Coding::initWithCoder; reads the fields of one object.
class KeyedDecoder
{
public:
    virtual ~KeyedDecoder() = default;
    virtual bool containsKey(const QString &key) const = 0;
    // The dictionary under a key: absent or nil gives nothing and true; a field that is not a
    // dictionary of plain values fails.
    virtual bool decodeProperties(const QString &key, std::optional<Properties> &out) = 0;
    // The array under a key whose elements must all be objects of the given class (any
    // registered class when the name is empty).
    virtual bool decodeObjects(const QString &key, const QString &elementClass,
                               std::optional<QList<CodingPtr>> &out) = 0;
    virtual bool decodeNode(const QString &key, ArchiveNode &out) = 0;

    template<class T>
    bool decodeList(const QString &key, std::optional<QList<std::shared_ptr<T>>> &out)
    {
        std::optional<QList<CodingPtr>> objects;
        if (!decodeObjects(key, T::staticClassName(), objects))
            return false;
        out.reset();
        if (objects) {
            QList<std::shared_ptr<T>> typed;
            typed.reserve(objects->size());
            for (const CodingPtr &object : *objects)
                typed.append(std::static_pointer_cast<T>(object));
            out = std::move(typed);
        }
        return true;
    }
};

namespace KeyedArchive {

// Limits that keep a hostile archive from exhausting the stack or memory.
inline constexpr int maxDepth = 200;
inline constexpr quint64 maxObjects = 100'000'000;

QByteArray archive(const ArchiveNode &root);
// Writes the archive to a device as it is produced; false when a write failed.
bool archive(const ArchiveNode &root, QIODevice *device);
inline QByteArray archiveObject(const CodingPtr &object)
{
    return archive(ArchiveNode::fromObject(object));
}

// The root of the archive, or why it was refused.
using Result = ::Result<ArchiveNode>;

// What a read does with a record, a non-empty list of records or an attribute dictionary that
// the archive names from more than one place. The writer writes a shared record once, but
// every place of a list or a dictionary in full, and an edit of a shared record shows
// everywhere: a file brought in from elsewhere could grow a thousandfold at the next save.
enum class Sharing {
    Keep,  // the user's own database: read as stored, one object for all its places
    Refuse // files brought in: refused, as is a tree the writer would make far larger
};

// The size the writer may make of a tree read with Sharing::Refuse: `perByte` times the
// archive's size plus `base`. Honest archives stay at about their own size.
struct WriteBudget
{
    quint64 perByte = 8;
    quint64 base = 1'000'000;
};

// Reads a binary or XML keyed archive. Only the Foundation classes the system uses and the
// classes of the registry are accepted.
Result unarchive(const QByteArray &data, const ClassRegistry &classes,
                 Sharing sharing = Sharing::Keep, const WriteBudget &budget = WriteBudget());

} // namespace KeyedArchive
