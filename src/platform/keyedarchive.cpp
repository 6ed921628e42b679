#include "platform/keyedarchive.h"

#include "platform/archivebudget.h"
#include "platform/binaryplistreader.h"
#include "platform/binaryplistwriter.h"
#include "platform/flatmap.h"
#include "platform/xmlplistreader.h"

#include <QLoggingCategory>
#include <QSet>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

Q_LOGGING_CATEGORY(lcArchive, "kolvar.archive")

CodingPtr ClassRegistry::make(const QString &className) const
{
    auto it = m_factories.constFind(className);
    return it == m_factories.constEnd() ? CodingPtr() : (*it)();
}

// ---------------------------------------------------------------------------------------------
// ArchiveNode

ArchiveNode ArchiveNode::fromValue(const Value &value)
{
    ArchiveNode node;
    node.m_type = value.isNull() ? Type::Null : Type::Value;
    node.m_value = value;
    return node;
}

ArchiveNode ArchiveNode::fromObject(const CodingPtr &object)
{
    ArchiveNode node;
    if (object) {
        node.m_type = Type::Object;
        node.m_object = object;
    }
    return node;
}

ArchiveNode ArchiveNode::fromArray(const Array &elements)
{
    ArchiveNode node;
    node.m_type = Type::Array;
    node.m_array = std::make_shared<const Array>(elements);
    return node;
}

ArchiveNode ArchiveNode::fromDictionary(const Dictionary &entries)
{
    ArchiveNode node;
    node.m_type = Type::Dictionary;
    node.m_dictionary = std::make_shared<const Dictionary>(entries);
    return node;
}

const ArchiveNode::Array &ArchiveNode::array() const
{
    static const Array empty;
    return m_array ? *m_array : empty;
}

const ArchiveNode::Dictionary &ArchiveNode::dictionary() const
{
    static const Dictionary empty;
    return m_dictionary ? *m_dictionary : empty;
}

ArchiveNode ArchiveNode::member(const QString &key) const
{
    for (const auto &entry : dictionary()) {
        if (entry.first == key)
            return entry.second;
    }
    return ArchiveNode();
}

bool ArchiveNode::hasMember(const QString &key) const
{
    for (const auto &entry : dictionary()) {
        if (entry.first == key)
            return true;
    }
    return false;
}

namespace {

const QString kClass = QStringLiteral("$class");
const QString kClassName = QStringLiteral("$classname");
const QString kClasses = QStringLiteral("$classes");
const QString kNsKeys = QStringLiteral("NS.keys");
const QString kNsObjects = QStringLiteral("NS.objects");
const QString kNsTime = QStringLiteral("NS.time");
const QString kNsString = QStringLiteral("NS.string");
const QString kNsData = QStringLiteral("NS.data");
const QString kNsName = QStringLiteral("NSName");

// ---------------------------------------------------------------------------------------------
// Writing

using Ref = BinaryPlistWriter::Ref;
constexpr Ref noRef = ~0u;

// Borrows the pooled list of the current nesting level for the lifetime of the scope.
template<typename T>
class Scratch
{
public:
    Scratch(std::deque<std::vector<T>> &pool, size_t &depth)
        : m_depth(depth)
    {
        if (pool.size() <= depth)
            pool.emplace_back();
        m_list = &pool[depth++];
        m_list->clear();
    }
    ~Scratch() { --m_depth; }
    std::vector<T> *operator->() { return m_list; }
    std::vector<T> &operator*() { return *m_list; }

private:
    size_t &m_depth;
    std::vector<T> *m_list;
};

class ArchiveWriter final : public KeyedEncoder
{
public:
    explicit ArchiveWriter(QIODevice *device)
        : m_plist(device)
    {
        init();
    }

    explicit ArchiveWriter(QByteArray *bytes)
        : m_plist(bytes)
    {
        init();
    }

    bool finish(const ArchiveNode &root)
    {
        return m_plist.finish(encodeTop(root));
    }

private:
    void init()
    {
        m_objects.push_back(m_plist.addString(QStringLiteral("$null")));
        m_classKey = m_plist.addString(kClass);
        m_nsKeysKey = m_plist.addString(kNsKeys);
        m_nsObjectsKey = m_plist.addString(kNsObjects);
    }

    Ref encodeTop(const ArchiveNode &root)
    {
        const quint64 rootUid = encodeNode(root, 0);
        const Ref topKey = m_plist.addString(QStringLiteral("root"));
        const Ref topValue = m_plist.addUid(rootUid);
        const Ref top = m_plist.addDictionary(std::span(&topKey, 1), std::span(&topValue, 1));
        const Ref objects = m_plist.addArray(m_objects);
        const Ref keys[] = {m_plist.addString(QStringLiteral("$version")),
                            m_plist.addString(QStringLiteral("$archiver")),
                            m_plist.addString(QStringLiteral("$top")),
                            m_plist.addString(QStringLiteral("$objects"))};
        const Ref values[] = {m_plist.addInteger(100000),
                              m_plist.addString(QStringLiteral("NSKeyedArchiver")), top, objects};
        return m_plist.addDictionary(keys, values);
    }

public:
    void encodeProperties(const QString &key, const Properties &properties) override
    {
        addField(key, propertiesUid(properties));
    }

    void encodeObjects(const QString &key, const std::vector<const Coding *> *objects) override
    {
        if (!objects) {
            addField(key, 0);
            return;
        }
        const quint64 uid = newUid();
        Scratch<Ref> elements(m_elementPool, m_elementDepth);
        for (size_t i = 0; i < objects->size(); ++i) {
            prefetchAhead(*objects, i);
            elements->push_back(m_plist.addUid(objectUid((*objects)[i])));
        }
        finishContainer(uid, *elements, m_mutableArray);
        addField(key, uid);
    }

    void encodeNode(const QString &key, const ArchiveNode &node) override
    {
        addField(key, encodeNode(node, 0));
    }

private:
    quint64 newUid()
    {
        m_objects.push_back(noRef);
        return m_objects.size() - 1;
    }

    void addField(const QString &key, quint64 uid)
    {
        Q_ASSERT(m_fieldDepth > 0);
        m_fieldPool[m_fieldDepth - 1].emplace_back(m_plist.addString(key), m_plist.addUid(uid));
    }

    Ref classRef(const QString &className)
    {
        // Class names are nearly always literals: those are found by their address, without
        // hashing the text for every object.
        const bool literal = !className.isEmpty() && className.capacity() == 0;
        const quint64 address = quint64(quintptr(className.constData()));
        if (literal) {
            if (const quint64 *found = m_literalClassUids.find(address))
                return m_plist.addUid(*found);
        }
        const Ref ref = classRefByName(className);
        if (literal)
            m_literalClassUids.insert(address, m_classUids.value(className));
        return ref;
    }

    Ref classRefByName(const QString &className)
    {
        auto it = m_classUids.constFind(className);
        quint64 uid;
        if (it != m_classUids.constEnd()) {
            uid = *it;
        } else {
            uid = newUid();
            QStringList chain{className};
            if (className.startsWith(QLatin1String("NSMutable")))
                chain.append(QStringLiteral("NS") + className.mid(9));
            chain.append(QStringLiteral("NSObject"));
            std::vector<Ref> names;
            for (const QString &name : chain)
                names.push_back(m_plist.addString(name));
            const Ref keys[] = {m_plist.addString(kClassName), m_plist.addString(kClasses)};
            const Ref values[] = {m_plist.addString(className), m_plist.addArray(names)};
            m_objects[uid] = m_plist.addDictionary(keys, values);
            m_classUids.insert(className, uid);
        }
        return m_plist.addUid(uid);
    }

    // An array or dictionary object: {NS.keys?, NS.objects, $class}.
    void finishContainer(quint64 uid, const std::vector<Ref> &elements, const QString &className,
                         const std::vector<Ref> *keys = nullptr)
    {
        Ref fieldKeys[3];
        Ref fieldValues[3];
        size_t n = 0;
        if (keys) {
            fieldKeys[n] = m_nsKeysKey;
            fieldValues[n++] = m_plist.addArray(*keys);
        }
        fieldKeys[n] = m_nsObjectsKey;
        fieldValues[n++] = m_plist.addArray(elements);
        fieldKeys[n] = m_classKey;
        fieldValues[n++] = classRef(className);
        m_objects[uid] = m_plist.addDictionary(std::span(fieldKeys, n), std::span(fieldValues, n));
    }

    // The records of a long list lie scattered over memory, and the writer would wait for each
    // of their parts in turn. Each part is fetched a few records ahead, once the part that
    // leads to it has arrived: the record, then its values, then their text boxes and the
    // table slots of their dates, then the characters.
    void prefetchAhead(const std::vector<const Coding *> &objects, size_t i)
    {
        const size_t n = objects.size();
        if (i + 4 < n && objects[i + 4]) {
            const char *record = reinterpret_cast<const char *>(objects[i + 4]);
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
            m_objectUids.prefetch(quint64(quintptr(record)));
        }
        if (i + 3 < n && objects[i + 3]) {
            if (const Properties *properties = objects[i + 3]->encodedProperties();
                properties && !properties->isEmpty()) {
                const char *values = reinterpret_cast<const char *>(&properties->valueAt(0));
                const size_t bytes = size_t(properties->size()) * sizeof(Value);
                for (size_t offset = 0; offset < bytes; offset += 64)
                    __builtin_prefetch(values + offset);
            }
        }
        if (i + 2 < n && objects[i + 2]) {
            if (const Properties *properties = objects[i + 2]->encodedProperties()) {
                for (qsizetype k = 0; k < properties->size(); ++k) {
                    const Value &value = properties->valueAt(k);
                    if (value.kind() == Value::Kind::Text) {
                        if (const void *box = value.payloadIdentity())
                            __builtin_prefetch(box);
                    } else if (value.kind() == Value::Kind::Date) {
                        const double seconds = value.secondsSinceReferenceDate();
                        quint64 bits;
                        std::memcpy(&bits, &seconds, sizeof bits);
                        m_dateUids.prefetch(bits);
                    }
                }
            }
        }
        if (i + 1 < n && objects[i + 1]) {
            if (const Properties *properties = objects[i + 1]->encodedProperties()) {
                for (qsizetype k = 0; k < properties->size(); ++k) {
                    const Value &value = properties->valueAt(k);
                    if (value.kind() == Value::Kind::Text && value.payloadIdentity())
                        __builtin_prefetch(value.textView().data());
                }
            }
        }
    }

    quint64 objectUid(const Coding *object)
    {
        if (!object)
            return 0;
        const quint64 objectKey = quint64(quintptr(object));
        if (const quint64 *found = m_objectUids.find(objectKey))
            return *found;
        const quint64 uid = newUid();
        m_objectUids.insert(objectKey, uid);
        Scratch<std::pair<Ref, Ref>> fields(m_fieldPool, m_fieldDepth);
        fields->emplace_back(m_classKey, classRef(object->className()));
        object->encodeWithCoder(*this);
        // Nothing below reaches objectUid again, so one pair of lists serves every object.
        m_scratchKeys.clear();
        m_scratchValues.clear();
        for (const auto &field : *fields) {
            m_scratchKeys.push_back(field.first);
            m_scratchValues.push_back(field.second);
        }
        m_objects[uid] = m_plist.addDictionary(m_scratchKeys, m_scratchValues);
        return uid;
    }

    quint64 propertiesUid(const Properties &properties)
    {
        const quint64 uid = newUid();
        // Values are plain, so nothing below reaches this function again: the scratch lists
        // can be reused for every dictionary.
        m_scratchKeys.clear();
        m_scratchValues.clear();
        for (qsizetype i = 0; i < properties.size(); ++i) {
            m_scratchKeys.push_back(m_plist.addUid(keyUid(properties.keyIdAt(i))));
            m_scratchValues.push_back(m_plist.addUid(valueUid(properties.valueAt(i), true)));
        }
        finishContainer(uid, m_scratchValues, m_mutableDictionary, &m_scratchKeys);
        return uid;
    }

    quint64 keyUid(Properties::KeyId key)
    {
        if (key < m_keyUids.size() && m_keyUids[key] != 0)
            return m_keyUids[key];
        const quint64 uid = textUid(Properties::keyName(key));
        if (key >= m_keyUids.size())
            m_keyUids.resize(key + 1, 0);
        m_keyUids[key] = uid;
        return uid;
    }

    // A text from anywhere: copied into the table when it is new. The hash is taken once for
    // both the lookup and the insertion.
    quint64 textUid(const QString &text)
    {
        const quint64 hash = TextMap::hashOf(text);
        if (const quint64 *found = m_textUids.find(text, hash))
            return *found;
        const quint64 uid = newUid();
        m_objects[uid] = m_plist.addUniqueString(text);
        m_textUids.insert(text, hash, uid, false);
        return uid;
    }

    // A text held by a record of the tree being written, which outlives the archive: the table
    // keeps its address, without touching its reference count.
    quint64 livingTextUid(QStringView text)
    {
        const quint64 hash = TextMap::hashOf(text);
        if (const quint64 *found = m_textUids.find(text, hash))
            return *found;
        const quint64 uid = newUid();
        m_objects[uid] = m_plist.addUniqueString(text);
        m_textUids.insert(text, hash, uid);
        return uid;
    }

    static const quint64 *foundUid(const FlatMap &table, quint64 key) { return table.find(key); }

    template<typename Key>
    static const quint64 *foundUid(const QHash<Key, quint64> &table, const Key &key)
    {
        const auto it = table.constFind(key);
        return it == table.constEnd() ? nullptr : &*it;
    }

    // The object written for `key` before, or a new one made by `make`. The uid is taken before
    // `make` runs, so an object stands ahead of the objects it refers to.
    template<typename Table, typename Key, typename Make>
    quint64 uniqueUid(Table &table, const Key &key, Make make)
    {
        if (const quint64 *found = foundUid(table, key))
            return *found;
        const quint64 uid = newUid();
        m_objects[uid] = make();
        table.insert(key, uid);
        return uid;
    }

    // `lives` tells that the value belongs to a record of the tree being written, so its text
    // box stays alive (and its address unique) until the archive is done.
    quint64 valueUid(const Value &value, bool lives = false)
    {
        switch (value.kind()) {
        case Value::Kind::None:
            return 0;
        case Value::Kind::Text: {
            const void *box = value.payloadIdentity();
            if (!box) {
                // The empty text is the most common value of all; it is looked up once.
                if (!m_emptyTextUid)
                    m_emptyTextUid = textUid(QString());
                return m_emptyTextUid;
            }
            if (!lives)
                return textUid(value.toString());
            // A box no other value holds is met only here: no need to remember it.
            if (!value.isPayloadShared())
                return livingTextUid(value.textView());
            // Texts copied from one another share a box: one object, as the archiver of
            // Foundation makes one object per string instance.
            const quint64 boxKey = quint64(quintptr(box));
            if (const quint64 *found = m_boxUids.find(boxKey))
                return *found;
            const quint64 uid = livingTextUid(value.textView());
            m_boxUids.insert(boxKey, uid);
            return uid;
        }
        case Value::Kind::Image:
            return uniqueUid(m_imageUids, value.toString(), [&] {
                const quint64 nameUid = textUid(value.toString());
                const Ref keys[] = {m_plist.addString(kNsName), m_classKey};
                const Ref values[] = {m_plist.addUid(nameUid), classRef(QStringLiteral("NSImage"))};
                return m_plist.addDictionary(keys, values);
            });
        case Value::Kind::Date: {
            const double seconds = value.secondsSinceReferenceDate();
            quint64 bits;
            std::memcpy(&bits, &seconds, sizeof bits);
            return uniqueUid(m_dateUids, bits, [&] {
                const Ref keys[] = {m_plist.addString(kNsTime), m_classKey};
                // A new date has a new time, unless a double of the same bits came first, which
                // the format lets stand twice. Skipping the writer's table of reals saves a
                // lookup that misses the cache once per record, as each is stamped when made.
                const Ref values[] = {m_plist.addUniqueReal64(seconds), classRef(QStringLiteral("NSDate"))};
                return m_plist.addDictionary(keys, values);
            });
        }
        case Value::Kind::Float: {
            const float f = float(value.floatValue());
            quint32 bits;
            std::memcpy(&bits, &f, sizeof bits);
            if (bits == 0) {
                // Most amounts of a record are 0 until it is calculated.
                if (!m_zeroFloatUid)
                    m_zeroFloatUid = uniqueUid(m_floatUids, bits, [&] { return m_plist.addReal32(f); });
                return m_zeroFloatUid;
            }
            return uniqueUid(m_floatUids, bits, [&] { return m_plist.addReal32(f); });
        }
        case Value::Kind::Double: {
            const double d = value.floatValue();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            return uniqueUid(m_doubleUids, bits, [&] { return m_plist.addUniqueReal64(d); });
        }
        case Value::Kind::Bool: {
            quint64 &slot = m_boolUids[value.boolValue() ? 1 : 0];
            if (!slot) {
                slot = newUid();
                m_objects[slot] = m_plist.addBool(value.boolValue());
            }
            return slot;
        }
        case Value::Kind::Int:
            // Ints take the smallest width and 64-bit integers always 8 bytes, so the reader can
            // tell the two kinds apart (for non-negative values).
            return uniqueUid(m_intUids, quint64(value.integerValue()),
                             [&] { return m_plist.addInteger(value.integerValue()); });
        case Value::Kind::Integer:
            return uniqueUid(m_integerUids, quint64(value.integerValue()),
                             [&] { return m_plist.addInteger64(value.integerValue()); });
        case Value::Kind::Data: {
            const quint64 uid = newUid();
            m_objects[uid] = m_plist.addData(value.toByteArray());
            return uid;
        }
        case Value::Kind::Other:
            return variantUid(value.toVariant(), 0);
        }
        return 0;
    }

    quint64 variantUid(const QVariant &variant, int depth)
    {
        if (depth > KeyedArchive::maxDepth)
            return 0;
        switch (variant.typeId()) {
        case QMetaType::QVariantList: {
            const quint64 uid = newUid();
            std::vector<Ref> elements;
            for (const QVariant &element : variant.toList())
                elements.push_back(m_plist.addUid(variantUid(element, depth + 1)));
            finishContainer(uid, elements, QStringLiteral("NSArray"));
            return uid;
        }
        case QMetaType::QVariantMap: {
            const quint64 uid = newUid();
            std::vector<Ref> keys;
            std::vector<Ref> values;
            const QVariantMap map = variant.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                keys.push_back(m_plist.addUid(textUid(it.key())));
                values.push_back(m_plist.addUid(variantUid(it.value(), depth + 1)));
            }
            finishContainer(uid, values, QStringLiteral("NSDictionary"), &keys);
            return uid;
        }
        case QMetaType::QString:
            return textUid(variant.toString());
        case QMetaType::Bool:
            return valueUid(Value::fromBool(variant.toBool()));
        case QMetaType::Int:
            return valueUid(Value::fromInt(variant.toInt()));
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return valueUid(Value::fromInteger(variant.toLongLong()));
        case QMetaType::Float:
            return valueUid(Value::fromFloat(variant.toFloat()));
        case QMetaType::Double:
            return valueUid(Value::fromDouble(variant.toDouble()));
        case QMetaType::QByteArray:
            return valueUid(Value::data(variant.toByteArray()));
        case QMetaType::QDateTime:
            return valueUid(Value::date(variant.toDateTime()));
        default:
            if (variant.canConvert<Value>())
                return valueUid(variant.value<Value>());
            return 0;
        }
    }

    quint64 encodeNode(const ArchiveNode &node, int depth)
    {
        if (depth > KeyedArchive::maxDepth)
            return 0;
        switch (node.type()) {
        case ArchiveNode::Type::Null:
            return 0;
        case ArchiveNode::Type::Value:
            return valueUid(node.value());
        case ArchiveNode::Type::Object:
            return objectUid(node.object().get());
        case ArchiveNode::Type::Array: {
            const quint64 uid = newUid();
            std::vector<Ref> elements;
            for (const ArchiveNode &element : node.array())
                elements.push_back(m_plist.addUid(encodeNode(element, depth + 1)));
            finishContainer(uid, elements, QStringLiteral("NSMutableArray"));
            return uid;
        }
        case ArchiveNode::Type::Dictionary: {
            const quint64 uid = newUid();
            std::vector<Ref> keys;
            std::vector<Ref> values;
            for (const auto &entry : node.dictionary()) {
                keys.push_back(m_plist.addUid(textUid(entry.first)));
                values.push_back(m_plist.addUid(encodeNode(entry.second, depth + 1)));
            }
            finishContainer(uid, values, QStringLiteral("NSMutableDictionary"), &keys);
            return uid;
        }
        }
        return 0;
    }

    BinaryPlistWriter m_plist;
    Ref m_classKey = 0;
    Ref m_nsKeysKey = 0;
    Ref m_nsObjectsKey = 0;
    const QString m_mutableDictionary = QStringLiteral("NSMutableDictionary");
    std::vector<Ref> m_scratchKeys;
    std::vector<Ref> m_scratchValues;
    std::vector<Ref> m_objects; // $objects, by uid
    // Lists reused from one object to the next, one per level of nesting; a deque keeps them
    // in place while deeper levels are added.
    std::deque<std::vector<std::pair<Ref, Ref>>> m_fieldPool;
    size_t m_fieldDepth = 0;
    std::deque<std::vector<Ref>> m_elementPool;
    size_t m_elementDepth = 0;
    const QString m_mutableArray = QStringLiteral("NSMutableArray");
    FlatMap m_objectUids;
    QHash<QString, quint64> m_classUids;
    FlatMap m_literalClassUids;
    TextMap m_textUids;
    FlatMap m_boxUids;
    QHash<QString, quint64> m_imageUids;
    FlatMap m_dateUids;
    FlatMap m_floatUids;
    FlatMap m_doubleUids;
    FlatMap m_intUids;
    FlatMap m_integerUids;
    quint64 m_boolUids[2] = {0, 0};
    quint64 m_emptyTextUid = 0;
    quint64 m_zeroFloatUid = 0;
    std::vector<quint64> m_keyUids;
};

// ---------------------------------------------------------------------------------------------
// Reading

using Header = BinaryPlistReader::Header;
using PType = BinaryPlistReader::Type;

enum class FoundationClass {
    None,
    Dictionary,
    Array,
    Date,
    String,
    Data,
    Image,
    Null,
};

FoundationClass foundationClass(const QString &name)
{
    if (name == QLatin1String("NSMutableDictionary") || name == QLatin1String("NSDictionary"))
        return FoundationClass::Dictionary;
    if (name == QLatin1String("NSMutableArray") || name == QLatin1String("NSArray"))
        return FoundationClass::Array;
    if (name == QLatin1String("NSDate"))
        return FoundationClass::Date;
    if (name == QLatin1String("NSMutableString") || name == QLatin1String("NSString"))
        return FoundationClass::String;
    if (name == QLatin1String("NSMutableData") || name == QLatin1String("NSData"))
        return FoundationClass::Data;
    if (name == QLatin1String("NSImage"))
        return FoundationClass::Image;
    if (name == QLatin1String("NSNull"))
        return FoundationClass::Null;
    return FoundationClass::None;
}

// A class object of an archive as the reader meets it again and again: its name, what it is,
// and how a registered class is made.
struct ClassInfo
{
    QString name;
    FoundationClass kind = FoundationClass::None;
    const ClassRegistry::Factory *factory = nullptr;
};

// What the reader keeps per uid, in 32 bits: 1 + the place of its value among the values kept
// (0 for none), and the top bit while the object is being read, so that meeting it again below
// itself is a cycle. One word per uid, as a large database has millions of them.
constexpr quint32 decodingBit = 1u << 31;
constexpr quint32 valuePlaceBits = decodingBit - 1;

// Marks an object as being decoded for the lifetime of the scope.
class DecodingScope
{
public:
    explicit DecodingScope(quint32 &state)
        : m_state(state)
    {
        m_state |= decodingBit;
    }
    ~DecodingScope() { m_state &= valuePlaceBits; }
    DecodingScope(const DecodingScope &) = delete;
    DecodingScope &operator=(const DecodingScope &) = delete;

private:
    quint32 &m_state;
};

class ArchiveReader final : public KeyedDecoder
{
public:
    ArchiveReader(const ClassRegistry &classes, KeyedArchive::Sharing sharing,
                  const KeyedArchive::WriteBudget &writeBudget, qsizetype inputSize)
        : m_classes(classes)
        , m_refuseSharing(sharing == KeyedArchive::Sharing::Refuse)
        , m_writeLimit(quint64(inputSize) * writeBudget.perByte + writeBudget.base)
    {}

    KeyedArchive::Result read(const QByteArray &data)
    {
        KeyedArchive::Result result;
        QString plistError;
        if (!m_plist.open(data, &plistError)) {
            result.error = plistError;
            return result;
        }
        // Every container is decoded once (see the caches below), so the elements visited grow
        // with the file; a budget well above that is a guard against any path that is not.
        const KeyedArchive::DecodeBudget budget = KeyedArchive::decodeBudget();
        m_budget = quint64(data.size()) * budget.perByte + budget.base;
        ArchiveNode root;
        if (readTop() && readNode(m_rootUid, root, 0))
            result.value = root;
        else
            result.error = m_error.isEmpty() ? QStringLiteral("beschädigtes Archiv") : m_error;
        if (!result.ok())
            result.value = ArchiveNode();
        return result;
    }

    bool containsKey(const QString &key) const override
    {
        BinaryPlistReader::Ref ref;
        return const_cast<ArchiveReader *>(this)->field(key, ref);
    }

    bool decodeProperties(const QString &key, std::optional<Properties> &out) override
    {
        out.reset();
        quint64 uid;
        if (!fieldUid(key, uid))
            return false;
        if (uid == 0)
            return true;
        // Many records may name one dictionary (by one uid, or by many uids on one stored
        // object): it is decoded once and its copies share their entries until one changes.
        Header h;
        if (!objectHeader(uid, h))
            return false;
        if (const quint64 *place = m_properties.find(h.start)) {
            const Properties &earlier = m_propertiesList[*place];
            if (m_refuseSharing && !earlier.isEmpty())
                return fail(QStringLiteral("die Eigenschaften eines Datensatzes sind darin "
                                           "mehrfach eingetragen"));
            out = earlier;
            return true;
        }
        Properties properties;
        if (!readProperties(uid, properties))
            return false;
        if (m_refuseSharing && !chargeProperties(properties))
            return false;
        m_properties.insert(h.start, m_propertiesList.size());
        m_propertiesList.push_back(properties);
        out = std::move(properties);
        return true;
    }

    bool decodeObjects(const QString &key, const QString &elementClass,
                       std::optional<QList<CodingPtr>> &out) override
    {
        out.reset();
        quint64 uid;
        if (!fieldUid(key, uid))
            return false;
        if (uid == 0)
            return true;
        Header array;
        if (!containerOf(uid, FoundationClass::Array, array))
            return fail(QStringLiteral("Feld „%1“ ist keine Liste").arg(key));
        // A list named again (by any uid) gives the records it gave the first time.
        const auto cacheKey = std::make_pair(array.start, elementClass);
        if (const auto it = m_lists.constFind(cacheKey); it != m_lists.constEnd()) {
            if (m_refuseSharing && !it->isEmpty())
                return fail(sharedListReason());
            out = *it;
            return true;
        }
        const bool namedBefore = m_listsSeen.contains(cacheKey);
        if (namedBefore && m_refuseSharing && array.count > 0)
            return fail(sharedListReason());
        if (!namedBefore &&
            (!spend(array.count) || !charge(containerCost + elementCost * array.count)))
            return false;
        QList<CodingPtr> objects;
        objects.reserve(qsizetype(array.count));
        for (quint64 i = 0; i < array.count; ++i) {
            quint64 elementUid;
            if (!elementAsUid(array, i, elementUid))
                return false;
            CodingPtr object;
            // Named before, its records are kept by uid and come back as they were.
            if (!readObject(elementUid, object, m_depth + 1))
                return false;
            if (!object || (!elementClass.isEmpty() && object->className() != elementClass))
                return fail(QStringLiteral("Feld „%1“ enthält ein Objekt, das kein %2 ist")
                                .arg(key, elementClass));
            objects.append(std::move(object));
        }
        // Only a list named twice is kept: a database's long entry lists are named once, and
        // holding each for the whole load cost a copy of every list; reading a list's elements
        // a second time keeps the load linear all the same.
        if (namedBefore)
            m_lists.insert(cacheKey, objects);
        else
            m_listsSeen.insert(cacheKey);
        out = std::move(objects);
        return true;
    }

    bool decodeNode(const QString &key, ArchiveNode &out) override
    {
        out = ArchiveNode();
        quint64 uid;
        if (!fieldUid(key, uid))
            return false;
        return readNode(uid, out, m_depth + 1);
    }

private:
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    static QString sharedRecordReason()
    {
        return QStringLiteral("ein Datensatz ist darin mehrfach eingetragen");
    }

    static QString sharedListReason()
    {
        return QStringLiteral("eine Liste von Datensätzen ist darin mehrfach eingetragen");
    }

    // What the writer would make of the tree read so far, roughly in bytes: a record, list or
    // dictionary and each of their entries take a few bytes of references, bytes and lists
    // stored as values are written in full wherever they stand, texts and numbers once.
    static constexpr quint64 containerCost = 16;
    static constexpr quint64 elementCost = 8;

    // Counts written bytes against the limit; only for reads that refuse sharing.
    bool charge(quint64 bytes)
    {
        if (!m_refuseSharing)
            return true;
        m_written += bytes;
        if (m_written <= m_writeLimit)
            return true;
        return fail(QStringLiteral("gesichert würde sie ein Vielfaches ihrer Größe belegen"));
    }

    bool chargeProperties(const Properties &properties)
    {
        if (!charge(elementCost + containerCost + 2 * elementCost * quint64(properties.size())))
            return false;
        for (qsizetype i = 0; i < properties.size(); ++i) {
            const Value &value = properties.valueAt(i);
            if (value.kind() == Value::Kind::Data) {
                if (!charge(quint64(value.toByteArray().size())))
                    return false;
            } else if (value.kind() == Value::Kind::Other) {
                if (!chargeVariant(value.toVariant(), 0))
                    return false;
            }
        }
        return true;
    }

    // A list or dictionary value is written anew wherever it stands, its parts as well; the
    // charge stops at the limit, so a value naming another many times is never walked whole.
    bool chargeVariant(const QVariant &variant, int depth)
    {
        if (depth > KeyedArchive::maxDepth)
            return fail(QStringLiteral("Archiv zu tief verschachtelt"));
        switch (variant.typeId()) {
        case QMetaType::QVariantList: {
            const QVariantList list = variant.toList();
            if (!charge(containerCost + elementCost * quint64(list.size())))
                return false;
            for (const QVariant &element : list) {
                if (!chargeVariant(element, depth + 1))
                    return false;
            }
            return true;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = variant.toMap();
            if (!charge(containerCost + 2 * elementCost * quint64(map.size())))
                return false;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (!chargeVariant(it.value(), depth + 1))
                    return false;
            }
            return true;
        }
        case QMetaType::QByteArray:
            return charge(quint64(variant.toByteArray().size()));
        default:
            if (variant.canConvert<Value>() && variant.value<Value>().kind() == Value::Kind::Data)
                return charge(quint64(variant.value<Value>().toByteArray().size()));
            return true;
        }
    }

    // Counts `elements` against the budget of the whole read.
    bool spend(quint64 elements)
    {
        m_spent += elements;
        if (m_spent <= m_budget)
            return true;
        return fail(QStringLiteral("Das Archiv verweist zu oft auf dieselben Daten und wird "
                                   "daher nicht gelesen."));
    }

    bool header(BinaryPlistReader::Ref ref, Header &out)
    {
        if (!m_plist.header(ref, out))
            return fail(QStringLiteral("beschädigtes Objekt %1").arg(ref));
        return true;
    }

    // The text of a dictionary key of the plist (small set, cached by reference).
    bool plistKey(BinaryPlistReader::Ref ref, const QString *&out)
    {
        if (const quint64 *place = m_keyTexts.find(ref)) {
            out = &m_keyTextList[*place];
            return true;
        }
        Header h;
        QString text;
        if (!header(ref, h) || !m_plist.string(h, text))
            return fail(QStringLiteral("Wörterbuchschlüssel ist kein Text"));
        m_keyTexts.insert(ref, m_keyTextList.size());
        m_keyTextList.push_back(std::move(text));
        out = &m_keyTextList.back();
        return true;
    }

    bool lookup(const Header &dict, const QString &key, BinaryPlistReader::Ref &out, bool &found)
    {
        found = false;
        // A large dictionary is indexed once: many objects may be stored as one dictionary of
        // many keys, and scanning it for every field of every object would be quadratic.
        if (dict.count > indexedDictionary) {
            auto it = m_dictionaries.find(dict.start);
            if (it == m_dictionaries.end()) {
                if (!spend(dict.count))
                    return false;
                QHash<QString, BinaryPlistReader::Ref> index;
                index.reserve(qsizetype(dict.count));
                for (quint64 i = 0; i < dict.count; ++i) {
                    BinaryPlistReader::Ref keyRef;
                    BinaryPlistReader::Ref valueRef;
                    const QString *text;
                    if (!m_plist.dictionaryKey(dict, i, keyRef) ||
                        !m_plist.dictionaryValue(dict, i, valueRef))
                        return fail(QStringLiteral("beschädigtes Wörterbuch"));
                    if (!plistKey(keyRef, text))
                        return false;
                    if (!index.contains(*text)) // the first of equal keys wins, as below
                        index.insert(*text, valueRef);
                }
                it = m_dictionaries.insert(dict.start, std::move(index));
            }
            const auto hit = it->constFind(key);
            if (hit != it->constEnd()) {
                out = *hit;
                found = true;
            }
            return true;
        }
        for (quint64 i = 0; i < dict.count; ++i) {
            BinaryPlistReader::Ref keyRef;
            if (!m_plist.dictionaryKey(dict, i, keyRef))
                return fail(QStringLiteral("beschädigtes Wörterbuch"));
            const QString *text;
            if (!plistKey(keyRef, text))
                return false;
            if (*text == key) {
                if (!m_plist.dictionaryValue(dict, i, out))
                    return fail(QStringLiteral("beschädigtes Wörterbuch"));
                found = true;
                return true;
            }
        }
        return true;
    }

    bool uidOf(BinaryPlistReader::Ref ref, quint64 &uid)
    {
        Header h;
        if (!header(ref, h))
            return false;
        if (!m_plist.uid(h, uid))
            return fail(QStringLiteral("Verweis erwartet"));
        if (uid >= m_objectsHeader.count)
            return fail(QStringLiteral("Verweis %1 außerhalb der Datei").arg(uid));
        return true;
    }

    bool elementAsUid(const Header &array, quint64 index, quint64 &uid)
    {
        BinaryPlistReader::Ref ref;
        if (!m_plist.element(array, index, ref))
            return fail(QStringLiteral("beschädigte Liste"));
        return uidOf(ref, uid);
    }

    bool objectHeader(quint64 uid, Header &out)
    {
        BinaryPlistReader::Ref ref;
        if (!m_plist.element(m_objectsHeader, uid, ref))
            return fail(QStringLiteral("Verweis %1 außerhalb der Datei").arg(uid));
        return header(ref, out);
    }

    // Field of the object being decoded.
    bool field(const QString &key, BinaryPlistReader::Ref &out)
    {
        if (m_current.empty())
            return false;
        bool found;
        return lookup(m_current.back(), key, out, found) && found;
    }

    // The uid stored under a field; an absent field reads as nil.
    bool fieldUid(const QString &key, quint64 &uid)
    {
        uid = 0;
        if (m_current.empty())
            return fail(QStringLiteral("kein Objekt"));
        BinaryPlistReader::Ref ref;
        bool found;
        if (!lookup(m_current.back(), key, ref, found))
            return false;
        if (!found)
            return true;
        if (!uidOf(ref, uid))
            return fail(QStringLiteral("Feld „%1“ ist kein Verweis").arg(key));
        return true;
    }

    bool readTop()
    {
        Header top;
        if (!header(m_plist.top(), top) || top.type != PType::Dictionary)
            return fail(QStringLiteral("kein Kolvar Archiv"));
        BinaryPlistReader::Ref ref;
        bool found;
        Header h;
        if (!lookup(top, QStringLiteral("$archiver"), ref, found) || !found || !header(ref, h)
            || !m_plist.stringEquals(h, QLatin1StringView("NSKeyedArchiver")))
            return fail(QStringLiteral("kein Kolvar Archiv"));
        if (!lookup(top, QStringLiteral("$objects"), ref, found) || !found
            || !header(ref, m_objectsHeader) || m_objectsHeader.type != PType::Array)
            return fail(QStringLiteral("Archiv ohne Objekte"));
        if (m_objectsHeader.count > KeyedArchive::maxObjects)
            return fail(QStringLiteral("zu viele Objekte"));
        Header topDict;
        if (!lookup(top, QStringLiteral("$top"), ref, found) || !found || !header(ref, topDict)
            || topDict.type != PType::Dictionary)
            return fail(QStringLiteral("Archiv ohne Anfang"));
        if (!lookup(topDict, QStringLiteral("root"), ref, found) || !found)
            return fail(QStringLiteral("Archiv ohne Wurzel"));
        if (!uidOf(ref, m_rootUid))
            return false;
        m_state.assign(size_t(m_objectsHeader.count), 0);
        return true;
    }

    // The class of an object dictionary ("$class" → {"$classname": …}), read once per class
    // object and valid for the whole read.
    bool classOf(const Header &dict, const ClassInfo *&info)
    {
        BinaryPlistReader::Ref ref;
        bool found;
        if (!lookup(dict, kClass, ref, found))
            return false;
        if (!found)
            return fail(QStringLiteral("Objekt ohne Klasse"));
        quint64 classUid;
        if (!uidOf(ref, classUid))
            return false;
        if (const quint64 *place = m_classAt.find(classUid)) {
            info = &m_classList[*place];
            return true;
        }
        Header classDict;
        if (!objectHeader(classUid, classDict) || classDict.type != PType::Dictionary)
            return fail(QStringLiteral("beschädigte Klasse"));
        Header nameHeader;
        ClassInfo made;
        if (!lookup(classDict, kClassName, ref, found) || !found || !header(ref, nameHeader)
            || !m_plist.string(nameHeader, made.name))
            return fail(QStringLiteral("beschädigter Klassenname"));
        made.kind = foundationClass(made.name);
        made.factory = m_classes.factory(made.name);
        m_classAt.insert(classUid, m_classList.size());
        m_classList.push_back(std::move(made));
        info = &m_classList.back();
        return true;
    }

    // The NS.objects (and NS.keys) arrays of an array or dictionary object.
    bool containerOf(quint64 uid, FoundationClass expected, Header &objects, Header *keys = nullptr)
    {
        Header dict;
        if (!objectHeader(uid, dict))
            return false;
        const ClassInfo *info;
        if (dict.type != PType::Dictionary || !classOf(dict, info) || info->kind != expected)
            return false;
        BinaryPlistReader::Ref ref;
        bool found;
        if (!lookup(dict, kNsObjects, ref, found) || !found || !header(ref, objects)
            || objects.type != PType::Array)
            return fail(QStringLiteral("Behälter ohne Objekte"));
        if (keys) {
            if (!lookup(dict, kNsKeys, ref, found) || !found || !header(ref, *keys)
                || keys->type != PType::Array)
                return fail(QStringLiteral("Wörterbuch ohne Schlüssel"));
            if (keys->count != objects.count)
                return fail(QStringLiteral("Wörterbuch mit ungleich vielen Schlüsseln und Werten"));
        }
        return true;
    }

    bool enter(quint64 uid, int depth)
    {
        if (depth > KeyedArchive::maxDepth)
            return fail(QStringLiteral("Archiv zu tief verschachtelt"));
        if (m_state[uid] & decodingBit)
            return fail(QStringLiteral("Archiv enthält einen Kreis"));
        return true;
    }

    template<typename T>
    static const T *cachedIn(const QHash<quint64, T> &cache, quint64 uid)
    {
        const auto it = cache.constFind(uid);
        return it == cache.constEnd() ? nullptr : &*it;
    }

    enum class Opening { Done, Failed, Decode };

    // The start every read of an object shares: nil reads as an empty result and an object read
    // before as what it gave then (`cached` finds it); anything else is checked for depth and
    // cycles and its header read, ready to be decoded.
    template<typename T, typename Cached>
    Opening openObject(quint64 uid, int depth, T &out, Cached cached, Header &h)
    {
        out = T();
        if (uid == 0)
            return Opening::Done;
        if (const T *earlier = cached()) {
            out = *earlier;
            return Opening::Done;
        }
        if (!enter(uid, depth) || !objectHeader(uid, h))
            return Opening::Failed;
        return Opening::Decode;
    }

    // A text used as a dictionary key (a plain string or an NSString object).
    bool textAt(quint64 uid, QString &out)
    {
        Value value;
        if (!readValue(uid, value, m_depth + 1) || value.kind() != Value::Kind::Text)
            return fail(QStringLiteral("Wörterbuchschlüssel ist kein Text"));
        out = value.toString();
        return true;
    }

    bool readProperties(quint64 uid, Properties &out)
    {
        if (!enter(uid, m_depth + 1))
            return false;
        Header objects;
        Header keys;
        if (!containerOf(uid, FoundationClass::Dictionary, objects, &keys))
            return fail(QStringLiteral("Eigenschaften sind kein Wörterbuch"));
        if (!spend(objects.count))
            return false;
        const DecodingScope decoding(m_state[uid]);
        out.reserve(qsizetype(objects.count));
        if (++m_keyStamp == 0) {
            std::fill(m_keySeen.begin(), m_keySeen.end(), 0);
            m_keyStamp = 1;
        }
        for (quint64 i = 0; i < objects.count; ++i) {
            BinaryPlistReader::Ref keyRef;
            quint64 valueUid;
            if (!m_plist.element(keys, i, keyRef))
                return fail(QStringLiteral("beschädigte Liste"));
            if (!elementAsUid(objects, i, valueUid))
                return false;
            // The records of a class name the same few keys by the same references: a key met
            // before is known by its reference alone.
            Properties::KeyId keyId;
            if (const quint64 *known = m_keyIds.find(keyRef)) {
                keyId = Properties::KeyId(*known);
            } else {
                quint64 keyUid;
                QString text;
                if (!uidOf(keyRef, keyUid) || !textAt(keyUid, text))
                    return false;
                keyId = Properties::internKey(text);
                m_keyIds.insert(keyRef, keyId);
            }
            Value value;
            if (!readValue(valueUid, value, m_depth + 2))
                return false;
            if (value.isNull())
                return fail(QStringLiteral("Eigenschaften enthalten einen leeren Wert"));
            if (keyId >= m_keySeen.size())
                m_keySeen.resize(std::max<size_t>(keyId + 1, 2 * m_keySeen.size()), 0);
            // A key named twice keeps its place and takes the later value.
            if (m_keySeen[keyId] == m_keyStamp) {
                out.set(keyId, value);
            } else {
                m_keySeen[keyId] = m_keyStamp;
                out.appendNew(keyId, std::move(value));
            }
        }
        return true;
    }

    // A plain value: text, number, truth value, date, image, data, or a list or dictionary of
    // such values.
    bool readValue(quint64 uid, Value &out, int depth)
    {
        Header h;
        const auto cached = [&]() -> const Value * {
            const quint32 index = m_state[uid] & valuePlaceBits;
            return index ? &m_values[index - 1] : nullptr;
        };
        const Opening opening = openObject(uid, depth, out, cached, h);
        if (opening != Opening::Decode)
            return opening == Opening::Done;
        switch (h.type) {
        case PType::AsciiString:
        case PType::Utf16String: {
            QString text;
            m_plist.string(h, text);
            out = Value::text(text);
            break;
        }
        case PType::Integer: {
            qint64 number;
            if (!m_plist.integer(h, number))
                return fail(QStringLiteral("Ganzzahl außerhalb des Bereichs"));
            // Narrow widths are written for 32-bit ints, eight bytes for 64-bit integers.
            if (h.count < 8 && number <= std::numeric_limits<qint32>::max())
                out = Value::fromInt(qint32(number));
            else
                out = Value::fromInteger(number);
            break;
        }
        case PType::Real: {
            double number;
            m_plist.real(h, number);
            out = h.count == 4 ? Value::fromFloat(float(number)) : Value::fromDouble(number);
            break;
        }
        case PType::Bool:
            out = Value::fromBool(h.truth);
            break;
        case PType::Date: {
            double seconds;
            m_plist.date(h, seconds);
            out = Value::date(seconds);
            break;
        }
        case PType::Data: {
            QByteArray bytes;
            m_plist.data(h, bytes);
            out = Value::data(bytes);
            break;
        }
        case PType::Dictionary: {
            const ClassInfo *info;
            if (!classOf(h, info))
                return false;
            // A date takes a few steps to read, however often it is named (each entry of a
            // database has dates of its own, so keeping them would cost more than it saves).
            if (info->kind == FoundationClass::Date)
                return readObjectValue(uid, h, *info, out, depth);
            // A list or dictionary value stored once and named by many uids is read once.
            if (const quint64 *place = m_valuesAt.find(h.start)) {
                out = m_values[*place];
                keep(uid, *place);
                return true;
            }
            const DecodingScope decoding(m_state[uid]);
            if (!readObjectValue(uid, h, *info, out, depth))
                return false;
            m_valuesAt.insert(h.start, m_values.size());
            m_values.push_back(out);
            keep(uid, m_values.size() - 1);
            return true;
        }
        default:
            return fail(QStringLiteral("unerwarteter Wert bei %1").arg(uid));
        }
        // Values that hold a text or bytes are kept, so every use shares one copy; numbers
        // and dates cost nothing to read again and are not kept, which saves memory on large
        // archives.
        if (out.payloadIdentity() && m_values.size() < valuePlaceBits) {
            m_values.push_back(out);
            keep(uid, m_values.size() - 1);
        }
        return true;
    }

    // Notes the place of a value kept for a uid that holds a text or bytes.
    void keep(quint64 uid, size_t place)
    {
        if (m_values[place].payloadIdentity() && place < valuePlaceBits)
            m_state[uid] = (m_state[uid] & decodingBit) | quint32(place + 1);
    }

    bool readObjectValue(quint64 uid, const Header &dict, const ClassInfo &info, Value &out,
                         int depth)
    {
        const QString &name = info.name;
        BinaryPlistReader::Ref ref;
        bool found;
        Header h;
        switch (info.kind) {
        case FoundationClass::Date: {
            double seconds = 0;
            qint64 whole = 0;
            if (!lookup(dict, kNsTime, ref, found) || !found || !header(ref, h))
                return fail(QStringLiteral("Datum ohne Zeit"));
            if (m_plist.real(h, seconds))
                out = Value::date(seconds);
            else if (m_plist.integer(h, whole))
                out = Value::date(double(whole));
            else
                return fail(QStringLiteral("Datum ohne Zeit"));
            return true;
        }
        case FoundationClass::String:
        case FoundationClass::Image: {
            const QString &key = info.kind == FoundationClass::String ? kNsString : kNsName;
            QString text;
            if (!lookup(dict, key, ref, found))
                return false;
            if (found) {
                if (!header(ref, h))
                    return false;
                quint64 textUid;
                if (h.type == PType::Uid) {
                    if (!uidOf(ref, textUid) || !textAt(textUid, text))
                        return false;
                } else if (!m_plist.string(h, text)) {
                    return fail(QStringLiteral("Text erwartet"));
                }
            } else if (info.kind == FoundationClass::String) {
                return fail(QStringLiteral("Zeichenkette ohne Text"));
            }
            // An image written elsewhere without a name comes back as an unnamed image.
            out = info.kind == FoundationClass::String ? Value::text(text) : Value::image(text);
            return true;
        }
        case FoundationClass::Data: {
            QByteArray bytes;
            if (!lookup(dict, kNsData, ref, found) || !found || !header(ref, h)
                || !m_plist.data(h, bytes))
                return fail(QStringLiteral("Datenobjekt ohne Bytes"));
            out = Value::data(bytes);
            return true;
        }
        case FoundationClass::Array:
        case FoundationClass::Dictionary: {
            QVariant variant;
            if (!readVariant(uid, variant, depth))
                return false;
            out = Value::other(variant);
            return true;
        }
        case FoundationClass::Null:
        case FoundationClass::None:
            break;
        }
        return fail(QStringLiteral("unerwartete Klasse %1 in einem Wert").arg(name));
    }

    bool readVariant(quint64 uid, QVariant &out, int depth)
    {
        if (depth > KeyedArchive::maxDepth)
            return fail(QStringLiteral("Archiv zu tief verschachtelt"));
        Header objects;
        Header keys;
        if (containerOf(uid, FoundationClass::Array, objects)) {
            if (!spend(objects.count))
                return false;
            QVariantList list;
            for (quint64 i = 0; i < objects.count; ++i) {
                quint64 elementUid;
                Value element;
                if (!elementAsUid(objects, i, elementUid)
                    || !readValue(elementUid, element, depth + 1))
                    return false;
                list.append(element.toVariant());
            }
            out = list;
            return true;
        }
        if (!m_error.isEmpty())
            return false;
        if (containerOf(uid, FoundationClass::Dictionary, objects, &keys)) {
            if (!spend(objects.count))
                return false;
            QVariantMap map;
            for (quint64 i = 0; i < objects.count; ++i) {
                quint64 keyUid;
                quint64 valueUid;
                QString key;
                Value element;
                if (!elementAsUid(keys, i, keyUid) || !elementAsUid(objects, i, valueUid)
                    || !textAt(keyUid, key) || !readValue(valueUid, element, depth + 1))
                    return false;
                map.insert(key, element.toVariant());
            }
            out = map;
            return true;
        }
        return fail(QStringLiteral("beschädigter Behälter"));
    }

    bool readObject(quint64 uid, CodingPtr &out, int depth)
    {
        Header dict;
        if (m_refuseSharing && uid != 0 && m_objects.find(uid))
            return fail(sharedRecordReason());
        const auto cached = [&]() -> const CodingPtr * {
            const quint64 *place = m_objects.find(uid);
            return place ? &m_objectList[*place] : nullptr;
        };
        const Opening opening = openObject(uid, depth, out, cached, dict);
        if (opening != Opening::Decode)
            return opening == Opening::Done;
        const ClassInfo *info;
        if (dict.type != PType::Dictionary || !classOf(dict, info))
            return fail(QStringLiteral("Objekt erwartet bei %1").arg(uid));
        const QString &name = info->name;
        CodingPtr object = info->factory ? (*info->factory)() : CodingPtr();
        if (!object)
            return fail(QStringLiteral("unbekannte Klasse %1").arg(name));
        if (m_refuseSharing) {
            // Many uids on one stored object name one record as well.
            if (m_recordsAt.contains(dict.start))
                return fail(sharedRecordReason());
            m_recordsAt.insert(dict.start);
            if (!charge(containerCost))
                return false;
        }
        const DecodingScope decoding(m_state[uid]);
        m_current.push_back(dict);
        const int savedDepth = m_depth;
        m_depth = depth;
        const bool ok = object->initWithCoder(*this);
        m_depth = savedDepth;
        m_current.pop_back();
        if (!ok)
            return fail(QStringLiteral("beschädigtes %1 Objekt").arg(name));
        m_objects.insert(uid, m_objectList.size());
        m_objectList.push_back(object);
        out = std::move(object);
        return true;
    }

    bool readNode(quint64 uid, ArchiveNode &out, int depth)
    {
        Header h;
        if (m_refuseSharing) {
            if (const ArchiveNode *earlier = cachedIn(m_nodes, uid);
                earlier && earlier->type() == ArchiveNode::Type::Array && !earlier->array().isEmpty())
                return fail(sharedListReason());
        }
        const auto cached = [&] { return cachedIn(m_nodes, uid); };
        const Opening opening = openObject(uid, depth, out, cached, h);
        if (opening != Opening::Decode)
            return opening == Opening::Done;
        if (h.type != PType::Dictionary) {
            Value value;
            if (!readValue(uid, value, depth))
                return false;
            out = ArchiveNode::fromValue(value);
            return true;
        }
        const ClassInfo *info;
        if (!classOf(h, info))
            return false;
        const FoundationClass kind = info->kind;
        if (kind == FoundationClass::None) {
            CodingPtr object;
            if (!readObject(uid, object, depth))
                return false;
            out = ArchiveNode::fromObject(object);
            return true;
        }
        if (kind != FoundationClass::Array && kind != FoundationClass::Dictionary) {
            Value value;
            if (!readValue(uid, value, depth))
                return false;
            out = ArchiveNode::fromValue(value);
            return true;
        }
        if (const auto it = m_nodesAt.constFind(h.start); it != m_nodesAt.constEnd()) {
            if (m_refuseSharing && it->type() == ArchiveNode::Type::Array && !it->array().isEmpty())
                return fail(sharedListReason());
            out = *it;
            return true;
        }
        Header objects;
        Header keys;
        const bool isDictionary = kind == FoundationClass::Dictionary;
        if (!containerOf(uid, kind, objects, isDictionary ? &keys : nullptr))
            return fail(QStringLiteral("beschädigter Behälter"));
        if (!spend(objects.count) || !charge(containerCost + 2 * elementCost * objects.count))
            return false;
        const DecodingScope decoding(m_state[uid]);
        ArchiveNode::Array elements;
        ArchiveNode::Dictionary entries;
        for (quint64 i = 0; i < objects.count; ++i) {
            quint64 elementUid;
            ArchiveNode element;
            if (!elementAsUid(objects, i, elementUid) || !readNode(elementUid, element, depth + 1))
                return false;
            if (isDictionary) {
                quint64 keyUid;
                QString key;
                if (!elementAsUid(keys, i, keyUid) || !textAt(keyUid, key))
                    return false;
                entries.append({key, element});
            } else {
                elements.append(element);
            }
        }
        out = isDictionary ? ArchiveNode::fromDictionary(entries) : ArchiveNode::fromArray(elements);
        m_nodes.insert(uid, out);
        m_nodesAt.insert(h.start, out);
        return true;
    }

    const ClassRegistry &m_classes;
    BinaryPlistReader m_plist;
    Header m_objectsHeader;
    quint64 m_rootUid = 0;
    QString m_error;
    std::vector<quint32> m_state; // by uid: see DecodingScope
    // Values holding a text or bytes; in blocks, so growing never holds the old and the new copy
    // at once (a large database has millions).
    std::deque<Value> m_values;
    // The tables below map to places in deques (plus one in m_objects and m_properties), which
    // keep what they hold in place: a load of a large database looks them up millions of times,
    // and open addressing spares a node and a hash of its own for each entry.
    FlatMap m_objects; // by uid
    std::deque<CodingPtr> m_objectList;
    QHash<quint64, ArchiveNode> m_nodes;
    FlatMap m_classAt; // by the uid of the class object
    std::deque<ClassInfo> m_classList;
    FlatMap m_keyIds;   // by the reference naming the key
    FlatMap m_keyTexts; // by reference
    std::deque<QString> m_keyTextList;
    // Per key id, the number of the properties dictionary that last held it, so reading a
    // dictionary notices a key named twice without searching the entries read before.
    std::vector<quint32> m_keySeen;
    quint32 m_keyStamp = 0;
    std::vector<Header> m_current;
    int m_depth = 0;
    // Decoded once per stored object (by its offset in the file), whichever uids name it.
    FlatMap m_properties;
    std::deque<Properties> m_propertiesList;
    QHash<std::pair<quint64, QString>, QList<CodingPtr>> m_lists;
    QSet<std::pair<quint64, QString>> m_listsSeen;
    FlatMap m_valuesAt; // places in m_values
    QHash<quint64, ArchiveNode> m_nodesAt;
    QHash<quint64, QHash<QString, BinaryPlistReader::Ref>> m_dictionaries;
    static constexpr quint64 indexedDictionary = 16;
    quint64 m_budget = 0;
    quint64 m_spent = 0;
    const bool m_refuseSharing;
    const quint64 m_writeLimit;
    quint64 m_written = 0;
    QSet<quint64> m_recordsAt; // stored offsets of the records read, when sharing is refused
};

} // namespace

namespace KeyedArchive {

namespace {
std::atomic<quint64> g_budgetPerByte{DecodeBudget().perByte};
std::atomic<quint64> g_budgetBase{DecodeBudget().base};
} // namespace

DecodeBudget decodeBudget()
{
    return {g_budgetPerByte.load(), g_budgetBase.load()};
}

void setDecodeBudget(const DecodeBudget &budget)
{
    g_budgetPerByte = budget.perByte;
    g_budgetBase = budget.base;
}

QByteArray archive(const ArchiveNode &root)
{
    QByteArray bytes;
    ArchiveWriter writer(&bytes);
    writer.finish(root);
    return bytes;
}

bool archive(const ArchiveNode &root, QIODevice *device)
{
    ArchiveWriter writer(device);
    return writer.finish(root);
}

Result unarchive(const QByteArray &data, const ClassRegistry &classes, Sharing sharing,
                 const WriteBudget &budget)
{
    ArchiveReader reader(classes, sharing, budget, data.size());
    Result result;
    if (XmlPlistReader::looksLikeXml(data)) {
        // Property lists in XML (written by other Foundation versions) are turned into the
        // binary form once, so one strict reader serves both.
        XmlPlistReader::Result binary =
            XmlPlistReader::toBinary(data, XmlPlistReader::Uids::Convert, maxDepth);
        result = binary.ok() ? reader.read(binary.value) : Result::failure(binary.error);
    } else {
        result = reader.read(data);
    }
    if (!result.ok())
        qCWarning(lcArchive) << "archive refused:" << result.error;
    return result;
}

} // namespace KeyedArchive
