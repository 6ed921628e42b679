#include "platform/xmlplistreader.h"

#include "platform/binaryplistwriter.h"

#include <QDateTime>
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

// One open <array> or <dict>; its children are written before it, as the writer wants.
struct Frame
{
    bool dictionary = false;
    std::vector<Ref> keys;
    std::vector<Ref> values;
    bool onlyUidKey = false;            // the first key is "CF$UID"
    std::optional<qint64> firstInteger; // the first value, when it is an integer
};

std::optional<qint64> integerFromText(QStringView text)
{
    QByteArray digits = text.trimmed().toLatin1();
    bool negative = false;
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
    if (error != std::errc() || stop != end)
        return std::nullopt;
    if (negative) {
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
    if (date.timeSpec() == Qt::LocalTime)
        date.setTimeZone(QTimeZone::utc());
    return double(reference.msecsTo(date)) / 1000.0;
}

class Converter
{
public:
    Converter(Uids uids, int maxDepth)
        : m_uids(uids)
        , m_maxDepth(maxDepth)
        , m_writer(&m_bytes)
    {}

    Result run(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd() && m_error.isEmpty()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(reader);
                break;
            case QXmlStreamReader::EndElement:
                endElement(reader.name());
                break;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace())
                    fail(QStringLiteral("text outside a value"));
                break;
            default:
                break;
            }
        }
        if (m_error.isEmpty() && reader.hasError())
            m_error = QStringLiteral("damaged XML property list (line %1: %2)")
                          .arg(reader.lineNumber())
                          .arg(reader.errorString());
        if (m_error.isEmpty() && !m_top)
            m_error = QStringLiteral("XML property list without a value");
        if (m_error.isEmpty() && !m_writer.finish(*m_top))
            m_error = QStringLiteral("XML property list could not be converted");
        if (!m_error.isEmpty())
            return Result::failure(m_error);
        return Result::success(std::move(m_bytes));
    }

private:
    void fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }

    void startElement(QXmlStreamReader &reader)
    {
        const QStringView name = reader.name();
        if (name == u"plist") {
            if (!m_frames.empty() || m_top || m_inPlist)
                return fail(QStringLiteral("misplaced <plist>"));
            m_inPlist = true;
            return;
        }
        if (name == u"array" || name == u"dict") {
            if (int(m_frames.size()) >= m_maxDepth)
                return fail(QStringLiteral("XML property list nested too deeply"));
            if (!expectsValue())
                return;
            Frame frame;
            frame.dictionary = name == u"dict";
            m_frames.push_back(std::move(frame));
            return;
        }
        if (name == u"key") {
            if (m_frames.empty() || !m_frames.back().dictionary ||
                m_frames.back().keys.size() != m_frames.back().values.size())
                return fail(QStringLiteral("misplaced <key>"));
            const QString key = reader.readElementText();
            Frame &frame = m_frames.back();
            if (frame.keys.empty())
                frame.onlyUidKey = key == u"CF$UID";
            frame.keys.push_back(m_writer.addString(key));
            return;
        }
        if (!expectsValue())
            return;
        const QString text = reader.readElementText();
        if (reader.hasError())
            return;
        std::optional<qint64> integer;
        Ref ref = 0;
        if (name == u"string") {
            ref = m_writer.addString(text);
        } else if (name == u"integer") {
            integer = integerFromText(text);
            if (!integer)
                return fail(QStringLiteral("bad <integer> \"%1\"").arg(text.left(40)));
            ref = m_writer.addInteger(*integer);
        } else if (name == u"real") {
            const std::optional<double> real = realFromText(text);
            if (!real)
                return fail(QStringLiteral("bad <real> \"%1\"").arg(text.left(40)));
            // Values a float holds exactly are written in four bytes, as binary lists keep them.
            ref = double(float(*real)) == *real ? m_writer.addReal32(float(*real))
                                                : m_writer.addReal64(*real);
        } else if (name == u"true" || name == u"false") {
            if (!text.trimmed().isEmpty())
                return fail(QStringLiteral("text inside <%1>").arg(name));
            ref = m_writer.addBool(name == u"true");
        } else if (name == u"date") {
            const std::optional<double> seconds = dateFromText(text);
            if (!seconds)
                return fail(QStringLiteral("bad <date> \"%1\"").arg(text.left(40)));
            ref = m_writer.addDate(*seconds);
        } else if (name == u"data") {
            QByteArray base64 = text.toLatin1();
            base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
            const auto decoded =
                QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("bad <data>"));
            ref = m_writer.addData(*decoded);
        } else {
            return fail(QStringLiteral("unknown element <%1>").arg(name));
        }
        addValue(ref, integer);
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
            return fail(QStringLiteral("unbalanced </%1>").arg(name));
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        Ref ref = 0;
        if (frame.dictionary) {
            if (frame.keys.size() != frame.values.size())
                return fail(QStringLiteral("<key> without a value"));
            if (m_uids == Uids::Convert && frame.keys.size() == 1 && frame.onlyUidKey &&
                frame.firstInteger && *frame.firstInteger >= 0)
                ref = m_writer.addUid(quint64(*frame.firstInteger));
            else
                ref = m_writer.addDictionary(frame.keys, frame.values);
        } else {
            ref = m_writer.addArray(frame.values);
        }
        addValue(ref, std::nullopt);
    }

    // A value may stand at the top (once), in an array, or after a key.
    bool expectsValue()
    {
        if (m_frames.empty()) {
            if (m_top)
                fail(QStringLiteral("more than one value at the top"));
            return !m_top;
        }
        const Frame &frame = m_frames.back();
        if (frame.dictionary && frame.keys.size() != frame.values.size() + 1) {
            fail(QStringLiteral("value without a <key>"));
            return false;
        }
        return true;
    }

    void addValue(Ref ref, std::optional<qint64> integer)
    {
        if (m_frames.empty()) {
            m_top = ref;
            return;
        }
        Frame &frame = m_frames.back();
        if (frame.values.empty())
            frame.firstInteger = integer;
        frame.values.push_back(ref);
    }

    Uids m_uids;
    int m_maxDepth;
    QByteArray m_bytes;
    BinaryPlistWriter m_writer;
    std::vector<Frame> m_frames;
    std::optional<Ref> m_top;
    bool m_inPlist = false;
    QString m_error;
};

} // namespace

bool looksLikeXml(const QByteArray &data)
{
    QByteArray head = data.left(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<?xml") || head.startsWith("<!DOCTYPE") || head.startsWith("<plist");
}

Result toBinary(const QByteArray &xml, Uids uids, int maxDepth)
{
    Converter converter(uids, maxDepth);
    return converter.run(xml);
}

} // namespace XmlPlistReader
