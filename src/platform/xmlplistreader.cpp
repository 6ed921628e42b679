/*
 * Converts an XML property list into a binary one or into plain Qt values. Converter walks the XML
 * events once and checks the structure, while the output class it is given decides what items are
 * made. Each open container is a Frame on a stack; a finished scalar or closed container goes
 * through addValue() into the innermost frame, or becomes the top value when the stack is empty.
 * The first error is kept and ends the walk, and only a run without errors reaches the output's
 * finish().
 */
#include "platform/xmlplistreader.h"

#include "platform/binaryplistwriter.h"

#include <QDateTime>
#include <QVariant>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace XmlPlistReader {

namespace {

using Ref = BinaryPlistWriter::Ref;


// Takes the whole trimmed text or nothing, in decimal or, after 0x, in hexadecimal: "-0x10" gives
// -16, "12a" gives no value.
std::optional<qint64> integerFromText(QStringView text)
{
    QByteArray digits = text.trimmed().toLatin1();
    bool negative = false;
    // The sign comes off first because from_chars reads none into an unsigned number; a second
    // sign therefore fails there.
    if (digits.startsWith('+') || digits.startsWith('-')) {
        negative = digits.startsWith('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith("0x") || digits.startsWith("0X")) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    const char *end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, magnitude, base);
    // Stopping early means a character that is no digit in this base; a number beyond 64 bits
    // shows in the error code.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    if (negative) {
        // -2^63 is still allowed, one more in size than the largest positive value.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> realFromText(QStringView text)
{
    // Lower case lets spellings such as "NaN" and "INF" match the names below.
    QByteArray number = text.trimmed().toLatin1().toLower();
    if (number.startsWith('+'))
        number.remove(0, 1);
    const bool negative = number.startsWith('-');
    const QByteArray unsignedPart = negative ? number.mid(1) : number;
    if (unsignedPart == "inf" || unsignedPart == "infinity")
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (unsignedPart == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (number.isEmpty())
        return std::nullopt;
    double value = 0;
    const char *end = number.constData() + number.size();
    const auto [stop, error] = std::from_chars(number.constData(), end, value);
    if (stop != end)
        return std::nullopt;
    // A number like 1e400 is refused, not turned into infinity; infinity has to be written by
    // name.
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> dateFromText(QStringView text)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    QDateTime date = QDateTime::fromString(text.trimmed().toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // A text without an offset is parsed as local time. Setting the zone keeps the clock reading
    // and only relabels it as UTC, so 2001-01-01T00:00:10 gives 10.
    if (date.timeSpec() == Qt::LocalTime)
        date.setTimeZone(QTimeZone::utc());
    return double(reference.msecsTo(date)) / 1000.0;
}

// One open <array> or <dict>; its children are made before it.
template<typename Item, typename Key>
struct Frame
{
    bool dictionary = false;
    // In a dictionary, keys is one longer than values while a key waits for its value, and
    // otherwise equally long. An array leaves it empty.
    std::vector<Key> keys;
    std::vector<Item> values;
    bool onlyUidKey = false;            // the first key is "CF$UID"
    std::optional<qint64> firstInteger; // the first value, when it is an integer
};

// Writes the binary form, children before their container, as the writer wants.
class BinaryOutput
{
public:
    using Item = Ref;
    using Key = Ref;
    using Value = QByteArray;
    // With false, the depth limit counts containers only.
    static constexpr bool limitsScalars = false;

    explicit BinaryOutput(Uids uids)
        : m_uids(uids)
        , m_writer(&m_bytes)
    {}

    Key key(const QString &text) { return m_writer.addString(text); }
    Item string(const QString &text) { return m_writer.addString(text); }
    Item integer(qint64 value) { return m_writer.addInteger(value); }
    // 0.5 survives the trip through float and 0.1 does not. NaN equals nothing, so it takes the
    // eight-byte form.
    Item real(double value)
    {
        // Values a float holds exactly are written in four bytes, as binary lists keep them.
        return double(float(value)) == value ? m_writer.addReal32(float(value))
                                             : m_writer.addReal64(value);
    }
    Item boolean(bool value) { return m_writer.addBool(value); }
    std::optional<Item> date(double seconds) { return m_writer.addDate(seconds); }
    Item data(const QByteArray &bytes) { return m_writer.addData(bytes); }
    Item array(std::vector<Item> &values) { return m_writer.addArray(values); }
    Item dictionary(Frame<Item, Key> &frame)
    {
        // A dictionary whose single key is CF$UID becomes a UID when its value came from an
        // <integer> that is not negative: 5 gives UID 5. With a string or -1 as the value it stays
        // a dictionary.
        if (m_uids == Uids::Convert && frame.keys.size() == 1 && frame.onlyUidKey
            && frame.firstInteger && *frame.firstInteger >= 0)
            return m_writer.addUid(quint64(*frame.firstInteger));
        return m_writer.addDictionary(frame.keys, frame.values);
    }
    bool finish(Item top, Value &out)
    {
        if (!m_writer.finish(top))
            return false;
        // The bytes are moved out, so this output is good for one document.
        out = std::move(m_bytes);
        return true;
    }

private:
    Uids m_uids;
    // Must stand before m_writer, which is constructed with its address and has to be destroyed
    // first.
    QByteArray m_bytes;
    BinaryPlistWriter m_writer;
};

// Makes plain Qt values straight away, for readers that need no binary form.
class VariantOutput
{
public:
    using Item = QVariant;
    using Key = QString;
    using Value = QVariant;
    static constexpr bool limitsScalars = true;

    VariantOutput()
        : m_keys(keySlots)
    {}

    Key key(const QString &text)
    {
        // The keys of the many dictionaries of one list repeat: they share one text each.
        quint32 hash = 2166136261u;
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 16777619u;
        // The mask picks a slot because keySlots is a power of two. A key that meets another in
        // its slot replaces it, which costs some sharing but leaves keys already handed out
        // unchanged.
        QString &slot = m_keys[hash & (keySlots - 1)];
        if (slot != text)
            slot = text;
        return slot;
    }
    Item string(const QString &text) { return text; }
    Item integer(qint64 value) { return value; }
    Item real(double value) { return value; }
    Item boolean(bool value) { return value; }
    std::optional<Item> date(double seconds)
    {
        // Phrased as a negated range so that NaN, for which both comparisons are false, is refused
        // along with far dates.
        if (!(seconds > -maxDateSeconds && seconds < maxDateSeconds))
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(
            qint64((seconds + double(referenceDateOffset)) * 1000.0), Qt::UTC);
    }
    Item data(const QByteArray &bytes) { return bytes; }
    Item array(std::vector<Item> &values)
    {
        QVariantList list;
        list.reserve(qsizetype(values.size()));
        // The items are moved out; endElement() has already taken their frame off the stack, so
        // they are not read again.
        for (QVariant &value : values)
            list.append(std::move(value));
        return QVariant(std::move(list));
    }
    Item dictionary(Frame<Item, Key> &frame)
    {
        QVariantMap map;
        // Relies on endElement() having checked that there are as many values as keys. insert()
        // replaces, so the last of several equal keys wins.
        for (size_t i = 0; i < frame.keys.size(); ++i)
            map.insert(frame.keys[i], std::move(frame.values[i]));
        return QVariant(std::move(map));
    }
    bool finish(Item top, Value &out)
    {
        out = std::move(top);
        return true;
    }

private:
    static constexpr size_t keySlots = 256;
    static constexpr qint64 referenceDateOffset = 978307200; // 2001-01-01 in Unix seconds
    // Dates further out are no dates of this world and would overflow the milliseconds.
    static constexpr double maxDateSeconds = 1e11;
    std::vector<QString> m_keys;
};

// Holds the state of one conversion. run() does not reset it, so each document needs a converter
// of its own.
template<typename Output>
class Converter
{
public:
    using Item = typename Output::Item;
    using Key = typename Output::Key;

    template<typename... Args>
    explicit Converter(int maxDepth, Args &&...args)
        : m_maxDepth(maxDepth)
        , m_out(std::forward<Args>(args)...)
    {}

    ::Result<typename Output::Value> run(const QByteArray &xml)
    {
        using Result = ::Result<typename Output::Value>;
        QXmlStreamReader reader(xml);
        // atEnd() also turns true when the reader meets malformed XML, which is sorted out after
        // the loop.
        while (!reader.atEnd() && m_error.isEmpty()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(reader);
                break;
            case QXmlStreamReader::EndElement:
                endElement(reader.name());
                break;
            case QXmlStreamReader::Characters:
                // Keys and scalars read their own text, so characters arriving here stand between
                // elements, where only white space belongs.
                if (!reader.isWhitespace())
                    fail(QStringLiteral("Text außerhalb eines Werts"));
                break;
            default:
                break;
            }
        }
        // This also reports a child element inside a key or scalar: readElementText() then raises
        // a reader error without fail() being called.
        if (m_error.isEmpty() && reader.hasError())
            m_error = QStringLiteral("beschädigte XML Eigenschaftsliste (Zeile %1)")
                          .arg(reader.lineNumber());
        if (m_error.isEmpty() && !m_top)
            m_error = QStringLiteral("XML Eigenschaftsliste ohne Wert");
        typename Output::Value value;
        // m_top can be dereferenced because a missing value has already become an error above.
        if (m_error.isEmpty() && !m_out.finish(std::move(*m_top), value))
            m_error = QStringLiteral("XML Eigenschaftsliste nicht umwandelbar");
        if (!m_error.isEmpty())
            return Result::failure(m_error);
        return Result::success(std::move(value));
    }

private:
    void fail(const QString &error)
    {
        // Later errors tend to follow from the first, so the first is kept. This only records it;
        // the caller must return by itself.
        if (m_error.isEmpty())
            m_error = error;
    }

    void startElement(QXmlStreamReader &reader)
    {
        const QStringView name = reader.name();
        if (name == u"plist") {
            // Refused inside another <plist>, inside a container or after a value. The element
            // itself is optional: a bare <dict> at the root is read too.
            if (!m_frames.empty() || m_top || m_inPlist)
                return fail(QStringLiteral("<plist> an falscher Stelle"));
            m_inPlist = true;
            return;
        }
        if (name == u"array" || name == u"dict") {
            // With a maximum of 2, the third nested container is refused, as two frames are open
            // when it starts.
            if (int(m_frames.size()) >= m_maxDepth)
                return fail(QStringLiteral("XML Eigenschaftsliste zu tief verschachtelt"));
            if (!expectsValue())
                return;
            Frame<Item, Key> frame;
            frame.dictionary = name == u"dict";
            m_frames.push_back(std::move(frame));
            return;
        }
        if (name == u"key") {
            // Each earlier key must have its value by now. Two keys in a row leave one key and no
            // value, and fail here.
            if (m_frames.empty() || !m_frames.back().dictionary ||
                m_frames.back().keys.size() != m_frames.back().values.size())
                return fail(QStringLiteral("<key> an falscher Stelle"));
            const QString key = reader.readElementText();
            auto &frame = m_frames.back();
            // Noted for the first key only; together with a key count of one this tells
            // BinaryOutput that CF$UID stands alone.
            if (frame.keys.empty())
                frame.onlyUidKey = key == u"CF$UID";
            frame.keys.push_back(m_out.key(key));
            return;
        }
        if (!expectsValue())
            return;
        // Here a scalar counts as a level of its own: with a maximum of 1, an empty array passes
        // but a number inside it is refused.
        if (Output::limitsScalars && int(m_frames.size()) >= m_maxDepth)
            return fail(QStringLiteral("XML Eigenschaftsliste zu tief verschachtelt"));
        const QString text = reader.readElementText();
        // No message is set here, as run() makes one from the reader's error.
        if (reader.hasError())
            return;
        // Stays empty for every kind but <integer>, so that addValue() can tell the UID form from
        // other values.
        std::optional<qint64> integer;
        Item ref{};
        if (name == u"string") {
            ref = m_out.string(text);
        } else if (name == u"integer") {
            integer = integerFromText(text);
            if (!integer)
                return fail(QStringLiteral("ungültige <integer> „%1“").arg(text.left(40)));
            ref = m_out.integer(*integer);
        } else if (name == u"real") {
            const std::optional<double> real = realFromText(text);
            if (!real)
                return fail(QStringLiteral("ungültige <real> „%1“").arg(text.left(40)));
            ref = m_out.real(*real);
        } else if (name == u"true" || name == u"false") {
            if (!text.trimmed().isEmpty())
                return fail(QStringLiteral("Text in <%1>").arg(name));
            ref = m_out.boolean(name == u"true");
        } else if (name == u"date") {
            const std::optional<double> seconds = dateFromText(text);
            std::optional<Item> date;
            // Either step can refuse: the text may be no date, or the output may not accept the
            // seconds.
            if (seconds)
                date = m_out.date(*seconds);
            if (!date)
                return fail(QStringLiteral("ungültiges <date> „%1“").arg(text.left(40)));
            ref = std::move(*date);
        } else if (name == u"data") {
            QByteArray base64 = text.toLatin1();
            // Line breaks and indentation go first, because the strict decoding below fails on any
            // character outside the Base64 alphabet.
            base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
            const auto decoded =
                QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("ungültige <data>"));
            ref = m_out.data(*decoded);
        } else {
            return fail(QStringLiteral("unbekanntes Element <%1>").arg(name));
        }
        addValue(std::move(ref), integer);
    }

    void endElement(QStringView name)
    {
        if (name == u"plist") {
            m_inPlist = false;
            return;
        }
        if (name != u"array" && name != u"dict")
            return; // scalars are read whole at their start
        if (m_frames.empty())
            return fail(QStringLiteral("unpassendes </%1>").arg(name));
        // Taken off the stack before addValue() runs, so that the container lands in its parent
        // and not in itself.
        auto frame = std::move(m_frames.back());
        m_frames.pop_back();
        Item ref{};
        if (frame.dictionary) {
            // Catches a dictionary that closes right after a key.
            if (frame.keys.size() != frame.values.size())
                return fail(QStringLiteral("<key> ohne Wert"));
            ref = m_out.dictionary(frame);
        } else {
            ref = m_out.array(frame.values);
        }
        // A container is no integer, so a CF$UID key with an array behind it remains an ordinary
        // dictionary.
        addValue(std::move(ref), std::nullopt);
    }

    // A value may stand at the top (once), in an array, or after a key.
    bool expectsValue()
    {
        // At the top, an empty stack with m_top set means that one whole value has already been
        // read. On refusal the error is recorded here, so callers just return.
        if (m_frames.empty()) {
            if (m_top)
                fail(QStringLiteral("mehr als ein Wert an oberster Stelle"));
            return !m_top;
        }
        const auto &frame = m_frames.back();
        // Behind a key, keys is exactly one ahead; equal sizes mean that the value has no key.
        if (frame.dictionary && frame.keys.size() != frame.values.size() + 1) {
            fail(QStringLiteral("Wert ohne <key>"));
            return false;
        }
        return true;
    }

    // Checks nothing itself: expectsValue() must have agreed when the element started.
    void addValue(Item ref, std::optional<qint64> integer)
    {
        if (m_frames.empty()) {
            m_top = std::move(ref);
            return;
        }
        auto &frame = m_frames.back();
        // Must come before the push, while an empty list still marks the first value.
        if (frame.values.empty())
            frame.firstInteger = integer;
        frame.values.push_back(std::move(ref));
    }

    int m_maxDepth;
    Output m_out;
    std::vector<Frame<Item, Key>> m_frames;
    // Set only when the outermost value is complete; until then a container at the top shows as an
    // open frame.
    std::optional<Item> m_top;
    bool m_inPlist = false;
    QString m_error;
};

} // namespace

// Judges by the opening characters within the first 64 bytes and parses nothing, so true does not
// mean that the list is well formed.
bool looksLikeXml(const QByteArray &data)
{
    QByteArray head = data.left(64);
    // trimmed() does not count a UTF-8 byte order mark as white space, so it is removed
    // beforehand.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<?xml") || head.startsWith("<!DOCTYPE") || head.startsWith("<plist");
}

Result toBinary(const QByteArray &xml, Uids uids, int maxDepth)
{
    // Arguments after the depth are forwarded to the output's constructor, which is how the UID
    // choice reaches BinaryOutput.
    Converter<BinaryOutput> converter(maxDepth, uids);
    return converter.run(xml);
}

::Result<QVariant> toVariant(const QByteArray &xml, int maxDepth)
{
    Converter<VariantOutput> converter(maxDepth);
    return converter.run(xml);
}

} // namespace XmlPlistReader
