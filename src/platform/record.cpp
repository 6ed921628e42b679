/*
 * Codes records, fills them with their class's defaults and copies whole trees of them, all led by
 * the child list table of each class. A snapshot flattens a tree into nodes and list lengths in
 * depth-first order, and build() reads both back in exactly that order with cursors that only move
 * forward. Any change to the order in which capture() writes must therefore be made in build()
 * too. Default attributes are turned into a template of interned keys first, which applyTemplate()
 * then sets on a record.
 */
#include "platform/record.h"

#include <QByteArray>

#include <algorithm>
#include <unordered_map>

namespace {
const QString kProperties = QStringLiteral("properties");
}

RecordEvents &RecordEvents::instance()
{
    static RecordEvents events;
    return events;
}

// The table of a class that declares no lists: the loops over it do nothing. It is static because
// callers keep references to it.
const ChildListTable &Record::childLists() const
{
    static const ChildListTable none;
    return none;
}

// Finds the entry by comparing the address of the member inside this very record, so `member` must
// point into it. A list that the table lacks ends the program.
const ChildListEntry &Record::entryOf(const void *member) const
{
    for (const ChildListEntry &entry : childLists()) {
        if (entry.member(*this) == member)
            return entry;
    }
    qFatal("%s: a child list missing from its class's table", qPrintable(className()));
}

// The records met so far that something besides their one list holds: only those can be met
// again, so the others never reach the table.
struct RecordTreeSnapshot::Capture
{
    std::unordered_map<const Record *, size_t> held;
};

// Where build() stands in each of the snapshot's arrays. One object serves a whole run, across all
// roots, so that a record shared by two trees finds its copy.
struct RecordTreeSnapshot::Building
{
    size_t node = 0;
    size_t count = 0;
    size_t repeat = 0;             // the next of m_repeats
    size_t repeated = 0;           // the next of m_repeated
    std::vector<RecordPtr> copies; // of m_repeated, as they are made
};

// A null root counts as no tree, and build() then returns null.
RecordTreeSnapshot::RecordTreeSnapshot(const RecordPtr &root)
    : RecordTreeSnapshot(root ? QList<RecordPtr>{root} : QList<RecordPtr>())
{}

RecordTreeSnapshot::RecordTreeSnapshot(const QList<RecordPtr> &roots)
{
    std::vector<RecordPtr> scratch;
    Capture state;
    for (const RecordPtr &root : roots) {
        ++m_roots;
        if (!root) {
            // A null root still takes a node, which keeps the results of buildAll() in step with
            // the roots given.
            m_nodes.push_back({nullptr, nullptr, Properties()});
            continue;
        }
        // Roots are entered without looking at their reference count. If one turns up again as a
        // child, the caller's list adds a fourth reference, so the test in capture() lets it
        // through to the table.
        const auto [it, added] = state.held.try_emplace(root.get(), m_nodes.size());
        if (!added) {
            m_repeats.emplace_back(m_nodes.size(), it->second);
            m_repeated.push_back(it->second);
            m_nodes.push_back({nullptr, nullptr, Properties()});
            continue;
        }
        capture(root, scratch, state);
    }
    // Build() walks these in ascending order and searches them by halves, so they must be sorted
    // and distinct: 7, 3, 7 becomes 3, 7.
    std::sort(m_repeated.begin(), m_repeated.end());
    m_repeated.erase(std::unique(m_repeated.begin(), m_repeated.end()), m_repeated.end());
}

// Writes the record's node, then the lengths of all its lists, then its children recursively.
// `scratch` is one stack shared by all levels: each call uses the part from `first` on and cuts it
// back before returning.
void RecordTreeSnapshot::capture(const RecordPtr &record, std::vector<RecordPtr> &scratch,
                                 Capture &state)
{
    // The node keeps only the table's address, so the table must outlive the snapshot.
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
        // A copy, not a reference: the recursion below may grow scratch and move its elements.
        const RecordPtr child = scratch[size_t(i)];
        if (!child) {
            m_nodes.push_back({nullptr, nullptr, Properties()});
            continue;
        }
        // Its list, its place in scratch and `child` make three; more, and it may be held
        // elsewhere in the tree as well.
        if (child.use_count() > 3) {
            const auto [it, added] = state.held.try_emplace(child.get(), m_nodes.size());
            if (!added) {
                m_repeats.emplace_back(m_nodes.size(), it->second);
                m_repeated.push_back(it->second);
                m_nodes.push_back({nullptr, nullptr, Properties()});
                continue;
            }
        }
        capture(child, scratch, state);
    }
    scratch.resize(size_t(first));
}

RecordPtr RecordTreeSnapshot::build() const
{
    if (m_roots == 0)
        return nullptr;
    Building state;
    state.copies.resize(m_repeated.size());
    return build(state);
}

QList<RecordPtr> RecordTreeSnapshot::buildAll() const
{
    QList<RecordPtr> roots;
    roots.reserve(m_roots);
    Building state;
    state.copies.resize(m_repeated.size());
    for (qsizetype i = 0; i < m_roots; ++i)
        roots.append(build(state));
    return roots;
}

// Makes the copy for the next node and, recursively, for everything below it.
RecordPtr RecordTreeSnapshot::build(Building &state) const
{
    const size_t index = state.node++;
    // Checked before the null test, as a repeat has no maker either. The first place has the lower
    // node number, so its copy exists by now.
    if (state.repeat < m_repeats.size() && m_repeats[state.repeat].first == index) {
        const size_t original = m_repeats[state.repeat++].second;
        const auto at = std::lower_bound(m_repeated.begin(), m_repeated.end(), original);
        return state.copies[size_t(at - m_repeated.begin())];
    }
    const Node &source = m_nodes[index];
    if (!source.make)
        return nullptr;
    RecordPtr copy = source.make();
    copy->m_properties = source.properties;
    // Stored before the children are built, so that a descendant holding this record again gets
    // this copy.
    if (state.repeated < m_repeated.size() && m_repeated[state.repeated] == index)
        state.copies[state.repeated++] = copy;
    const ChildListTable &entries = *source.lists;
    // The lengths of one record lie together, so the cursor passes them all before the children
    // read theirs: with two lists and the cursor at 4, this record uses 4 and 5, and its first
    // child starts at 6.
    const size_t firstCount = state.count;
    state.count += size_t(entries.size());
    std::vector<RecordPtr> children;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const qsizetype length = m_counts[firstCount + size_t(k)];
        children.clear();
        for (qsizetype i = 0; i < length; ++i)
            children.push_back(build(state));
        // A length of -1 skips the loop above and leaves the copy without a list.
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
    if (properties)
        m_properties = std::move(*properties);
    else
        m_properties = Properties();
    // A failure leaves the lists decoded before it in place, so after false the record may be
    // partly filled.
    for (const ChildListEntry &entry : childLists()) {
        if (!entry.decode(*this, coder, entry.key, entry.mode))
            return false;
    }
    return true;
}

// Interns each key here, so that applying the template to a record needs no text lookup. Text and
// image defaults come from `text`, the numeric kinds from `number`.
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
            // A default of a kind not listed above is undefined behaviour; a new kind needs its
            // own case.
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

// Counting starts at 1: "misc" with a count of 3 gives misc1, misc2 and misc3, and a count of 0
// gives none.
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

// Drops whatever the record held; the template's order becomes the order of its keys. Child lists
// are not touched.
void Record::applyTemplate(const Template &defaults)
{
    // Read once, so that all dates of a new record are equal.
    const Value now = Value::now();
    m_properties.clear();
    m_properties.reserve(defaults.size());
    for (const auto &[key, value] : defaults)
        m_properties.set(key, value.kind() == Value::Kind::Date ? now : value);
}
