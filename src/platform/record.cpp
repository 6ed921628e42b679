#include "platform/record.h"

#include <QByteArray>

namespace {
const QString kProperties = QStringLiteral("properties");
}

RecordEvents &RecordEvents::instance()
{
    static RecordEvents events;
    return events;
}

const ChildListTable &Record::childLists() const
{
    static const ChildListTable none;
    return none;
}

const ChildListEntry &Record::entryOf(const void *member) const
{
    for (const ChildListEntry &entry : childLists()) {
        if (entry.member(*this) == member)
            return entry;
    }
    qFatal("%s: a child list missing from its class's table", qPrintable(className()));
}

RecordTreeSnapshot::RecordTreeSnapshot(const RecordPtr &root)
{
    std::vector<RecordPtr> scratch;
    if (root)
        capture(root, scratch);
}

void RecordTreeSnapshot::capture(const RecordPtr &record, std::vector<RecordPtr> &scratch)
{
    const ChildListTable &lists = record->childLists();
    m_nodes.push_back({record->emptyMaker(), &lists, record->m_properties});
    const qsizetype first = qsizetype(scratch.size());
    for (const ChildListEntry &entry : lists) {
        const size_t before = scratch.size();
        if (entry.elements(*record, scratch))
            m_counts.push_back(qsizetype(scratch.size() - before));
        else
            m_counts.push_back(-1);
    }
    // The children follow their parent, list by list; scratch holds them until then.
    for (qsizetype i = first; i < qsizetype(scratch.size()); ++i) {
        const RecordPtr child = scratch[size_t(i)];
        if (child)
            capture(child, scratch);
        else
            m_nodes.push_back({nullptr, nullptr, Properties()});
    }
    scratch.resize(size_t(first));
}

RecordPtr RecordTreeSnapshot::build() const
{
    size_t node = 0;
    size_t count = 0;
    return m_nodes.empty() ? nullptr : build(node, count);
}

RecordPtr RecordTreeSnapshot::build(size_t &node, size_t &count) const
{
    const Node &source = m_nodes[node++];
    if (!source.make)
        return nullptr;
    RecordPtr copy = source.make();
    copy->m_properties = source.properties;
    const ChildListTable &entries = *source.lists;
    const size_t firstCount = count;
    count += size_t(entries.size());
    std::vector<RecordPtr> children;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const qsizetype length = m_counts[firstCount + size_t(k)];
        children.clear();
        for (qsizetype i = 0; i < length; ++i)
            children.push_back(build(node, count));
        entries[k].assign(*copy, children.data(), length, length >= 0);
    }
    return copy;
}

void Record::encodeWithCoder(KeyedEncoder &coder) const
{
    coder.encodeProperties(kProperties, m_properties);
    for (const ChildListEntry &entry : childLists())
        entry.encode(*this, coder, entry.key);
}

bool Record::initWithCoder(KeyedDecoder &coder)
{
    std::optional<Properties> properties;
    if (!coder.decodeProperties(kProperties, properties))
        return false;
    // An archive without the dictionary gives an empty one; no default key is added.
    setProperties(properties.value_or(Properties()));
    for (const ChildListEntry &entry : childLists()) {
        if (!entry.decode(*this, coder, entry.key, entry.mode))
            return false;
    }
    return true;
}

Record::Template Record::makeTemplate(const QList<Default> &defaults)
{
    Template result;
    result.reserve(defaults.size());
    for (const Default &d : defaults) {
        const QString text = QString::fromUtf8(d.text);
        Value value;
        switch (d.kind) {
        case Value::Kind::Text:
            value = Value::text(text);
            break;
        case Value::Kind::Image:
            value = Value::image(text);
            break;
        case Value::Kind::Date:
            value = Value::date(0.0); // replaced by the time of creation
            break;
        case Value::Kind::Float:
            value = Value::fromFloat(float(d.number));
            break;
        case Value::Kind::Bool:
            value = Value::fromBool(d.number != 0);
            break;
        case Value::Kind::Int:
            value = Value::fromInt(qint32(d.number));
            break;
        case Value::Kind::Integer:
            value = Value::fromInteger(qint64(d.number));
            break;
        default:
            Q_UNREACHABLE();
        }
        result.append({Properties::internKey(d.key), value});
    }
    return result;
}

Record::Template Record::makeTemplate(std::initializer_list<Default> defaults)
{
    return makeTemplate(QList<Default>(defaults));
}

QList<Record::Default> Record::numbered(const char *prefix, int count, Value::Kind kind)
{
    QList<Default> result;
    for (int i = 1; i <= count; ++i)
        result.append(Default{QString::fromLatin1(prefix) + QString::number(i), kind});
    return result;
}

QList<Record::Default> Record::periodSums()
{
    QList<Default> result;
    for (const char *key : {"payment", "additionalPayment", "rePayment", "balance", "taxFeeGet",
                            "taxFeePay", "income", "expense", "atSum"})
        result.append(Default{QString::fromLatin1(key), Value::Kind::Float});
    return result;
}

void Record::applyTemplate(const Template &defaults)
{
    const Value now = Value::now();
    m_properties.clear();
    m_properties.reserve(defaults.size());
    for (const auto &[key, value] : defaults)
        m_properties.set(key, value.kind() == Value::Kind::Date ? now : value);
}
