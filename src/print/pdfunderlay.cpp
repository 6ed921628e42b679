/*
 * Draws the pages of one PDF beneath the pages of another without rewriting the latter. WrittenPdf
 * indexes both files through their cross-reference tables. apply() then pairs the pages by
 * position, renames the underlay's resources, gives every object they lead to a new number and
 * writes all of it, with changed copies of the base's pages and resource dictionaries, as an
 * update behind the base's bytes. The small parsers know just the PDF syntax this needs, and what
 * they cannot read makes apply() return false. The base is changed in the last step alone, so a
 * failure leaves it as it was.
 */
#include "print/pdfunderlay.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// The six white-space bytes of PDF syntax, the null byte among them.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Returns the size of the text when nothing but blanks is left, so callers check the bounds before
// they read a byte there.
qsizetype skipSpace(QByteArrayView bytes, qsizetype at)
{
    while (at < bytes.size() && isSpace(bytes.at(at)))
        ++at;
    return at;
}

// A non-negative integer at the position, with the position after it.
std::optional<std::pair<qint64, qsizetype>> integerAt(QByteArrayView bytes, qsizetype at)
{
    // Leading blanks are skipped, so a caller can pass the end of one number to read the next.
    at = skipSpace(bytes, at);
    const qsizetype start = at;
    qint64 value = 0;
    // At most 15 digits are taken, which keeps the value far inside qint64. The position returned
    // for a longer number lies within its digits.
    while (at < bytes.size() && bytes.at(at) >= '0' && bytes.at(at) <= '9' && at - start < 15)
        value = value * 10 + (bytes.at(at++) - '0');
    // Without a digit there is no number: a name, a sign or the end of the text gives nothing.
    if (at == start)
        return std::nullopt;
    return std::pair{value, at};
}

// The end of the literal string that opens at the position ("("), past its ")": strings may
// hold balanced parentheses and escaped characters.
qsizetype literalStringEnd(QByteArrayView bytes, qsizetype at)
{
    // An escaped byte is stepped over and does not count as a parenthesis: in "(a\)b)" the string
    // ends after the sixth byte. A string that is never closed ends with the text.
    int depth = 0;
    for (; at < bytes.size(); ++at) {
        if (bytes.at(at) == '\\')
            ++at;
        else if (bytes.at(at) == '(')
            ++depth;
        else if (bytes.at(at) == ')' && --depth == 0)
            return at + 1;
    }
    return bytes.size();
}

// The end of the dictionary that opens at the position ("<<"), past its ">>".
std::optional<qsizetype> dictionaryEnd(QByteArrayView bytes, qsizetype at)
{
    // Counts nested dictionaries and steps over strings as a whole, so that brackets inside a
    // string do not change the depth.
    int depth = 0;
    while (at < bytes.size()) {
        const char c = bytes.at(at);
        if (c == '(') {
            at = literalStringEnd(bytes, at);
        } else if (c == '<' && at + 1 < bytes.size() && bytes.at(at + 1) == '<') {
            ++depth;
            at += 2;
        } else if (c == '>' && at + 1 < bytes.size() && bytes.at(at + 1) == '>') {
            at += 2;
            if (--depth == 0)
                return at;
        } else if (c == '<') {
            // A single "<" opens a hexadecimal string. Its ">" has to be consumed here: in
            // "<</A<41>>>" it would otherwise pair with the next ">" and close the dictionary one
            // byte early.
            const qsizetype close = bytes.indexOf('>', at);
            if (close < 0)
                return std::nullopt;
            at = close + 1;
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

// Where the value of a key of a dictionary's text starts (a key that merely begins with the
// name, such as "/Length1" for "/Length", does not count); -1 when the key is not there.
qsizetype valueOf(const QByteArray &dictionary, const char *key)
{
    // The position returned is directly behind the key, possibly on a blank, so callers skip space
    // before reading the value. The text is searched without regard to nesting, and the first
    // match counts.
    const qsizetype length = qstrlen(key);
    for (qsizetype at = dictionary.indexOf(key); at >= 0; at = dictionary.indexOf(key, at + 1)) {
        const qsizetype end = at + length;
        if (end >= dictionary.size())
            return -1;
        // The key has to end here. With "/Length", the text "/Length1 20" has a "1" at this place
        // and the search goes on.
        const char next = dictionary.at(end);
        if (isSpace(next) || next == '/' || next == '[' || next == '<' || next == '(')
            return end;
    }
    return -1;
}

// "n 0 R" as the value of a key.
std::optional<int> referenceOf(const QByteArray &dictionary, const char *key)
{
    // Also tells a reference from a plain number: "/Length 12 0 R" gives 12, while "/Length 120
    // /Filter" gives nothing because no second integer follows.
    const qsizetype at = valueOf(dictionary, key);
    if (at < 0)
        return std::nullopt;
    const QByteArrayView bytes(dictionary);
    const auto number = integerAt(bytes, at);
    const auto generation = number ? integerAt(bytes, number->second) : std::nullopt;
    if (!generation || generation->first != 0)
        return std::nullopt;
    const qsizetype r = skipSpace(bytes, generation->second);
    if (r >= bytes.size() || bytes.at(r) != 'R')
        return std::nullopt;
    return int(number->first);
}

// A PDF as QPdfWriter writes it, read through its cross-reference table.
class WrittenPdf
{
public:
    // The text is a copy that callers may edit. The stream data is a view into the file's bytes
    // and holds only while those stay unchanged.
    struct Object
    {
        QByteArray text;           // the dictionary, array or number, without stream data
        QByteArrayView streamData; // empty when the object is no stream
        bool isStream = false;
    };

    // The bytes are referred to, not copied, so the array must outlive this object and stay
    // unchanged while it is read.
    explicit WrittenPdf(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // The order matters: the pages are found through object(), which needs the offsets from
        // the table.
        m_valid = readTable() && readPages();
    }

    bool isValid() const { return m_valid; }
    const QList<int> &pages() const { return m_pages; }
    // One more than the highest number the table covers, and so the first number free for a new
    // object.
    int size() const { return int(m_offsets.size()); }
    int root() const { return m_root; }
    int info() const { return m_info; }
    qsizetype tableOffset() const { return m_tableOffset; }

    // Reads an object afresh from its table offset on each call. Nothing is returned when the
    // number is unknown or the bytes there do not form the expected object.
    std::optional<Object> object(int number) const
    {
        // Number 0 is the head of the free list in a PDF and never a real object. An offset of -1
        // marks a number that is free or has no entry.
        if (number <= 0 || number >= m_offsets.size() || m_offsets.at(number) < 0)
            return std::nullopt;
        const QByteArrayView bytes(m_bytes);
        auto header = integerAt(bytes, m_offsets.at(number));
        if (!header || header->first != number)
            return std::nullopt;
        const qsizetype obj = m_bytes.indexOf("obj", header->second);
        // Only the generation and some blanks may stand before the keyword. In "12 0 obj" it
        // starts 3 bytes after the number; one found farther off than 8 belongs to something else.
        if (obj < 0 || obj - header->second > 8)
            return std::nullopt;
        const qsizetype start = skipSpace(bytes, obj + 3);

        Object result;
        if (m_bytes.mid(start, 2) == "<<") {
            const auto end = dictionaryEnd(bytes, start);
            if (!end)
                return std::nullopt;
            result.text = m_bytes.mid(start, *end - start);
            const qsizetype after = skipSpace(bytes, *end);
            if (m_bytes.mid(after, 6) == "stream") {
                // Just one line end is skipped after the keyword, because the data itself may
                // begin with bytes that look like blanks.
                qsizetype data = after + 6;
                if (m_bytes.mid(data, 2) == "\r\n")
                    data += 2;
                else if (m_bytes.mid(data, 1) == "\n")
                    data += 1;
                // The end of the data comes from the stated length, not from a search for
                // "endstream", since compressed bytes may hold any sequence.
                const auto length = streamLength(result.text);
                if (!length || data + *length > m_bytes.size())
                    return std::nullopt;
                result.isStream = true;
                result.streamData = bytes.sliced(data, *length);
            }
            return result;
        }
        // Anything but a dictionary, such as an array or the number of an indirect length, runs up
        // to the closing keyword.
        const qsizetype end = m_bytes.indexOf("endobj", start);
        if (end < 0)
            return std::nullopt;
        result.text = m_bytes.mid(start, end - start).trimmed();
        return result;
    }

private:
    // Fills the offsets from the table and the root, info and table position from the end of the
    // file. False means the file is not of the plain form read here.
    bool readTable()
    {
        const QByteArrayView bytes(m_bytes);
        // The last occurrence counts, as a PDF is read from its end.
        const qsizetype startxref = m_bytes.lastIndexOf("startxref");
        if (startxref < 0)
            return false;
        const auto table = integerAt(bytes, startxref + 9);
        if (!table || table->first >= m_bytes.size() || m_bytes.mid(table->first, 4) != "xref")
            return false;
        m_tableOffset = table->first;

        qsizetype at = skipSpace(bytes, m_tableOffset + 4);
        while (at < m_bytes.size() && m_bytes.mid(at, 7) != "trailer") {
            const auto first = integerAt(bytes, at);
            const auto count = first ? integerAt(bytes, first->second) : std::nullopt;
            // The limit keeps a damaged header from making the offset list enormous.
            if (!count || first->first + count->first > 10'000'000)
                return false;
            at = count->second;
            // Numbers between two sections of the table that neither lists stay at -1.
            if (m_offsets.size() < first->first + count->first)
                m_offsets.resize(first->first + count->first, -1);
            // An entry such as "0000000015 00000 n" is an offset, a generation and a letter. Only
            // "n" with generation 0 is stored; free entries keep -1.
            for (qint64 i = 0; i < count->first; ++i) {
                const auto offset = integerAt(bytes, at);
                const auto generation = offset ? integerAt(bytes, offset->second) : std::nullopt;
                if (!generation)
                    return false;
                at = skipSpace(bytes, generation->second);
                if (at >= m_bytes.size())
                    return false;
                if (m_bytes.at(at) == 'n' && generation->first == 0)
                    m_offsets[first->first + i] = offset->first;
                // Past the letter comes the next entry, the header of the next section or the
                // trailer, which ends the outer loop.
                at = skipSpace(bytes, at + 1);
            }
        }
        const qsizetype open = m_bytes.indexOf("<<", at);
        const auto close = open < 0 ? std::nullopt : dictionaryEnd(bytes, open);
        if (!close)
            return false;
        const QByteArray trailer = m_bytes.mid(open, *close - open);
        // An updated file or one with cross-reference streams is beyond this reader.
        if (trailer.contains("/Prev") || trailer.contains("/XRefStm"))
            return false;
        const auto root = referenceOf(trailer, "/Root");
        const auto info = referenceOf(trailer, "/Info");
        if (!root)
            return false;
        m_root = *root;
        // 0 stands for a file without an information dictionary; apply() then leaves the key out
        // of its trailer.
        m_info = info.value_or(0);
        return true;
    }

    // Follows the catalog to the page tree and collects the page numbers in the order of the tree,
    // which is the order apply() pairs them by.
    bool readPages()
    {
        const auto catalog = object(m_root);
        const auto tree = catalog ? referenceOf(catalog->text, "/Pages") : std::nullopt;
        const auto pages = tree ? object(*tree) : std::nullopt;
        if (!pages)
            return false;
        const qsizetype kids = pages->text.indexOf("/Kids");
        const qsizetype open = kids < 0 ? -1 : pages->text.indexOf('[', kids);
        const qsizetype close = open < 0 ? -1 : pages->text.indexOf(']', open);
        if (close < 0)
            return false;
        static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
        // Latin-1 turns each byte into one character, so no byte of the list is lost in the
        // conversion.
        const QString list = QString::fromLatin1(pages->text.mid(open + 1, close - open - 1));
        for (auto it = reference.globalMatch(list); it.hasNext();) {
            const int page = it.next().captured(1).toInt();
            // One level of pages only, as QPdfWriter writes them.
            const auto kid = object(page);
            // The line end in the pattern tells a page from a "/Pages" node. A nested tree
            // therefore makes the file invalid instead of losing pages.
            if (!kid || !kid->text.contains("/Type /Page\n"))
                return false;
            m_pages.append(page);
        }
        return !m_pages.isEmpty();
    }

    // The length may be written in place or as a reference to an object that holds the number.
    std::optional<qsizetype> streamLength(const QByteArray &dictionary) const
    {
        const qsizetype key = valueOf(dictionary, "/Length");
        if (key < 0)
            return std::nullopt;
        const auto value = integerAt(QByteArrayView(dictionary), key);
        if (!value)
            return std::nullopt;
        // For "/Length 7 0 R" the integer read above is 7, the number of an object and not a
        // length, so a reference is looked for before that integer is used.
        if (auto reference = referenceOf(dictionary, "/Length")) {
            const auto lengthObject = object(*reference);
            const auto length =
                lengthObject ? integerAt(QByteArrayView(lengthObject->text), 0) : std::nullopt;
            if (!length)
                return std::nullopt;
            return length->first;
        }
        return value->first;
    }

    const QByteArray &m_bytes;
    // Indexed by object number; holds the byte offset of each object, or -1.
    QList<qsizetype> m_offsets;
    QList<int> m_pages;
    qsizetype m_tableOffset = 0;
    int m_root = 0;
    int m_info = 0;
    bool m_valid = false;
};

// Every "n 0 R" in a text, renumbered by the map; false when one is not in it.
bool renumber(QByteArray &text, const QHash<int, int> &numbers)
{
    static const QRegularExpression reference(QStringLiteral("(\\d+)(\\s+)0(\\s+)R\\b"));
    // The result is built beside the source, so a number just put in is not matched again. With 7
    // mapped to 42, "/F1 7 0 R" becomes "/F1 42 0 R".
    const QString source = QString::fromLatin1(text);
    QString result;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        const auto number = numbers.constFind(match.captured(1).toInt());
        // The text is assigned only at the end, so it is still unchanged when this returns.
        if (number == numbers.cend())
            return false;
        result += QStringView(source).mid(last, match.capturedStart() - last);
        result += QString::number(*number) + QStringLiteral(" 0 R");
        last = match.capturedEnd();
    }
    result += QStringView(source).mid(last);
    text = result.toLatin1();
    return true;
}

// A number that occurs twice is listed twice; take() in apply() drops the repeats.
QList<int> referencesIn(const QByteArray &text)
{
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R\\b"));
    QList<int> numbers;
    for (auto it = reference.globalMatch(QString::fromLatin1(text)); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// The dictionary with the reference that is the value of a key replaced.
QByteArray withValue(const QByteArray &dictionary, const char *key, const QByteArray &value)
{
    // The key must be there with a reference as its value, since everything up to the next "R" is
    // replaced. apply() has checked this with referenceOf() before it calls.
    const qsizetype at = valueOf(dictionary, key);
    const qsizetype r = dictionary.indexOf('R', at);
    return dictionary.left(at) + ' ' + value + dictionary.mid(r + 1);
}

// The bytes that end a PDF name, as a name has no closing mark of its own.
bool isDelimiter(char c)
{
    return isSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}' || c == '/' || c == '%';
}

// The end of the value (a reference, name, number, array or dictionary) that starts at the
// position, which must be at its first character.
std::optional<qsizetype> valueEnd(QByteArrayView bytes, qsizetype at)
{
    if (at >= bytes.size())
        return std::nullopt;
    if (bytes.sliced(at).startsWith("<<"))
        return dictionaryEnd(bytes, at);
    if (bytes.at(at) == '[') {
        const qsizetype close = bytes.indexOf(']', at);
        return close < 0 ? std::nullopt : std::optional<qsizetype>(close + 1);
    }
    if (bytes.at(at) == '/') {
        qsizetype end = at + 1;
        while (end < bytes.size() && !isDelimiter(bytes.at(end)))
            ++end;
        return end;
    }
    auto number = integerAt(bytes, at);
    if (!number)
        return std::nullopt;
    // "n 0 R" or a plain number.
    auto generation = integerAt(bytes, number->second);
    // Two more tokens are tried, as only the "R" tells a reference from a number: "12 0 R" ends
    // behind the "R", while "12 /F" ends behind the 12.
    if (generation) {
        const qsizetype r = skipSpace(bytes, generation->second);
        if (r < bytes.size() && bytes.at(r) == 'R')
            return r + 1;
    }
    return number->second;
}

// The entries of the resource dictionaries of a page, by kind (Font, ExtGState, …).
using Resources = QList<std::pair<QByteArray, QList<std::pair<QByteArray, QByteArray>>>>;

// Splits a dictionary such as "<</Font <</F7 7 0 R>>>>" into the kind "/Font" with the pair "/F7"
// and "7 0 R". Names keep their slash, so they can be looked up in a content stream as they stand.
std::optional<Resources> readResources(const QByteArray &dictionary)
{
    const QByteArrayView bytes(dictionary);
    Resources result;
    qsizetype at = skipSpace(bytes, 2); // past "<<"
    while (at < bytes.size() && bytes.at(at) == '/') {
        const auto kindEnd = valueEnd(bytes, at);
        if (!kindEnd)
            return std::nullopt;
        const QByteArray kind = dictionary.mid(at, *kindEnd - at);
        at = skipSpace(bytes, *kindEnd);
        const auto end = valueEnd(bytes, at);
        if (!end)
            return std::nullopt;
        QList<std::pair<QByteArray, QByteArray>> entries;
        if (bytes.sliced(at).startsWith("<<")) {
            qsizetype entry = skipSpace(bytes, at + 2);
            // The end lies behind the closing ">>", so the entries stop two bytes before it.
            while (entry < *end - 2 && bytes.at(entry) == '/') {
                const auto nameEnd = valueEnd(bytes, entry);
                const qsizetype value = nameEnd ? skipSpace(bytes, *nameEnd) : -1;
                const auto valueStop = nameEnd ? valueEnd(bytes, value) : std::nullopt;
                if (!valueStop)
                    return std::nullopt;
                entries.append({dictionary.mid(entry, *nameEnd - entry),
                                dictionary.mid(value, *valueStop - value)});
                entry = skipSpace(bytes, *valueStop);
            }
        } else if (kind != "/ProcSet") {
            // Only the procedure set may be something other than a dictionary; it holds no names
            // to rename and is kept without entries. Any other kind, such as one given by
            // reference, is refused.
            return std::nullopt;
        }
        result.append({kind, entries});
        at = skipSpace(bytes, *end);
    }
    return result;
}

// A content stream with the resource names renamed; nothing when it holds what this cannot
// read safely (inline images).
std::optional<QByteArray> renamed(const QByteArray &content, const QHash<QByteArray, QByteArray> &names)
{
    // Copies the content byte by byte except for names and strings, which are taken whole so that
    // a slash within a string is not read as a name.
    QByteArray result;
    result.reserve(content.size() + 64);
    const qsizetype size = content.size();
    for (qsizetype at = 0; at < size;) {
        const char c = content.at(at);
        if (c == '/') {
            qsizetype end = at + 1;
            while (end < size && !isDelimiter(content.at(end)))
                ++end;
            const QByteArray name = content.mid(at, end - at);
            // A name missing from the map stays as it is, as the name of a built-in colour space
            // does.
            result += names.value(name, name);
            at = end;
        } else if (c == '(') {
            // A literal string, copied as it is.
            const qsizetype start = at;
            at = literalStringEnd(content, at);
            result += content.mid(start, at - start);
        } else if (c == 'I' && at + 1 < size && content.at(at + 1) == 'D' &&
                   (at == 0 || isSpace(content.at(at - 1))) &&
                   (at + 2 >= size || isSpace(content.at(at + 2)))) {
            // "ID" as a word of its own starts the raw data of an inline image, where a slash or
            // parenthesis may be any byte of the picture.
            return std::nullopt;
        } else {
            result += c;
            ++at;
        }
    }
    return result;
}

} // namespace

// Works in two passes: the first reads and checks every page pair and collects the objects to
// copy, the second writes them. Numbers must all be given out before the writing starts, because
// the copied objects refer to each other.
bool PdfUnderlay::apply(QByteArray &base, const QByteArray &underlay)
{
    const WrittenPdf top(base);
    const WrittenPdf under(underlay);
    if (!top.isValid() || !under.isValid() || top.pages().size() != under.pages().size())
        return false;

    // Every object the underlay's resources lead to, numbered after the base's.
    QHash<int, int> numbers;
    // Lists the underlay's objects in the order their new numbers were given, so the entry at k
    // has the number top.size() + k.
    QList<int> order;
    int next = top.size();
    // Gives an object its new number on first sight and ignores it afterwards. With a base of size
    // 20, underlay objects 7 and 9 become 20 and 21, and a second 7 changes nothing.
    auto take = [&](int number) {
        if (!numbers.contains(number)) {
            numbers.insert(number, next++);
            order << number;
        }
    };

    struct Page
    {
        int number;
        QByteArray page;
        int resources;
        QByteArray resourceText;
        QByteArray underContent; // the underlay page's drawing, names renamed, compressed
        Resources underResources;
    };
    QList<Page> pages;
    // Each page needs a resource dictionary of its own. One shared by two pages would be written
    // twice under the same number, each time with the additions of one page only.
    QSet<int> seenResources;
    for (qsizetype i = 0; i < top.pages().size(); ++i) {
        const auto page = top.object(top.pages().at(i));
        const auto resources = page ? referenceOf(page->text, "/Resources") : std::nullopt;
        const auto resourceObject = resources ? top.object(*resources) : std::nullopt;
        if (!resourceObject || !referenceOf(page->text, "/Contents") ||
            seenResources.contains(*resources) || !resourceObject->text.startsWith("<<")) {
            return false;
        }
        seenResources.insert(*resources);

        const auto underPage = under.object(under.pages().at(i));
        const auto underContents =
            underPage ? referenceOf(underPage->text, "/Contents") : std::nullopt;
        const auto underResourceNumber =
            underPage ? referenceOf(underPage->text, "/Resources") : std::nullopt;
        const auto contentObject = underContents ? under.object(*underContents) : std::nullopt;
        const auto underResourceObject =
            underResourceNumber ? under.object(*underResourceNumber) : std::nullopt;
        if (!contentObject || !contentObject->isStream || !underResourceObject)
            return false;
        // Links of the underlay would need merging into the base's; it has none.
        if (const auto annots = referenceOf(underPage->text, "/Annots")) {
            const auto list = under.object(*annots);
            // With its blanks removed, an empty list reads "[]" however it was laid out.
            if (!list || list->text.simplified().replace(' ', QByteArray()) != "[]")
                return false;
        }

        QByteArray content = contentObject->streamData.toByteArray();
        if (contentObject->text.contains("/FlateDecode")) {
            // qUncompress wants the length first; a low guess only makes it grow its buffer.
            content = qUncompress(QByteArray("\0\0\0\1", 4) + content);
            // Empty output means that the data could not be unpacked or that there is nothing in
            // it; both end the attempt.
            if (content.isEmpty())
                return false;
        } else if (contentObject->text.contains("/Filter")) {
            // Flate is the one compression undone here. The content must be plain text before its
            // names can be replaced.
            return false;
        }

        auto resourceEntries = readResources(underResourceObject->text);
        if (!resourceEntries)
            return false;
        QHash<QByteArray, QByteArray> names;
        for (auto &[kind, entries] : *resourceEntries) {
            for (auto &[name, value] : entries) {
                // The prefix sets the underlay's names apart from the base's, as both end up in
                // one dictionary and may both use, say, "/F7". The same new name goes into the
                // entry and the content, or the drawing would not find its resource.
                const QByteArray renamedName = "/Kolvar" + name.mid(1);
                names.insert(name, renamedName);
                name = renamedName;
                for (int reference : referencesIn(value))
                    take(reference);
            }
        }
        const auto drawing = renamed(content, names);
        if (!drawing)
            return false;
        // zlib's format is what FlateDecode reads; qCompress puts the length in front of it.
        const QByteArray compressed = qCompress("q\n" + *drawing + "\nQ\n").mid(4);
        pages.append({top.pages().at(i), page->text, *resources, resourceObject->text,
                      compressed, *resourceEntries});
    }
    // The list grows while it is walked, as take() appends what each object refers to, so an index
    // is used and the size is read anew each round. Objects that refer to each other in a circle
    // end it too, since a known number is not added again. An indirect stream length is a
    // reference like the others and comes along.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto object = under.object(order.at(i));
        if (!object)
            return false;
        for (int reference : referencesIn(object->text))
            take(reference);
    }

    // Appended as an update: the underlay's objects, and for every page the underlay's
    // drawing, the base page drawing it first and its resources with the underlay's.
    QList<std::pair<int, qsizetype>> written;
    // The first object must start on a new line. If a base of 5000 bytes lacks the final line end,
    // one is added and that object's offset is 5001.
    QByteArray update = base.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qsizetype origin = base.size();
    auto begin = [&](int number) {
        // The offset is noted before the header is added, since the table must point at the
        // object's number. It counts from the start of the finished file.
        written.append({number, origin + update.size()});
        update += QByteArray::number(number) + " 0 obj\n";
    };
    for (int number : std::as_const(order)) {
        auto object = under.object(number);
        if (!object || !renumber(object->text, numbers))
            return false;
        begin(numbers.value(number));
        update += object->text;
        // The stream is copied in its compressed form, so its stated length and filter stay true.
        // The line end before "endstream" is not part of that length.
        if (object->isStream) {
            update += "\nstream\n";
            update += object->streamData;
            update += "\nendstream";
        }
        update += "\nendobj\n";
    }

    for (Page &page : pages) {
        // Numbered after all copied objects, as no more calls of take() follow.
        const int drawing = next++;
        begin(drawing);
        update += "<<\n/Length " + QByteArray::number(page.underContent.size()) +
                  "\n/Filter /FlateDecode\n>>\nstream\n" + page.underContent +
                  "\nendstream\nendobj\n";

        const auto contents = referenceOf(page.page, "/Contents");
        // The page is written again under its old number. The newer table takes precedence over
        // the old one, so the page tree still leads to it and need not change.
        begin(page.number);
        // The streams of an array are drawn in turn, so the underlay comes first and lies beneath.
        // With 22 for the drawing, "/Contents 5 0 R" becomes "/Contents [22 0 R 5 0 R]".
        update += withValue(page.page, "/Contents",
                            "[" + QByteArray::number(drawing) + " 0 R " +
                                QByteArray::number(*contents) + " 0 R]") +
                  "\nendobj\n";

        QByteArray resources = page.resourceText;
        for (auto &[kind, entries] : page.underResources) {
            QByteArray added;
            for (auto &[name, value] : entries) {
                // Every reference in these values went through take() in the first pass, so the
                // map holds its new number.
                if (!renumber(value, numbers))
                    return false;
                added += '\n' + name + ' ' + value;
            }
            // A kind without entries, such as the procedure set, adds nothing; the base's own
            // stays.
            if (added.isEmpty())
                continue;
            const qsizetype key = valueOf(resources, kind.constData());
            // Where the base has a dictionary of this kind, the entries go in right behind its
            // "<<". Where the kind is missing, a new dictionary is put before the final ">>",
            // which object() guarantees to be the last two bytes. A kind held in another form
            // cannot be extended here.
            const qsizetype open = key < 0 ? -1 : skipSpace(QByteArrayView(resources), key);
            if (open >= 0 && resources.mid(open, 2) == "<<")
                resources.insert(open + 2, added);
            else if (key < 0)
                resources.insert(resources.size() - 2, kind + " <<" + added + "\n>>\n");
            else
                return false;
        }
        begin(page.resources);
        update += resources + "\nendobj\n";
    }

    // The cross-reference section of the update, in runs of consecutive numbers.
    std::sort(written.begin(), written.end());
    const qsizetype table = origin + update.size();
    update += "xref\n";
    // One section for each run without a gap: the numbers 4, 5 and 9 give the headers "4 2" and "9
    // 1".
    for (qsizetype i = 0; i < written.size();) {
        qsizetype end = i + 1;
        while (end < written.size() && written.at(end).first == written.at(end - 1).first + 1)
            ++end;
        update += QByteArray::number(written.at(i).first) + ' ' + QByteArray::number(end - i) +
                  '\n';
        // Each entry takes exactly 20 bytes, as the format demands: ten digits, a blank, five
        // digits, a blank, the letter, a blank and the line end. This loop also moves the outer
        // index on to the next run.
        for (; i < end; ++i)
            update += QByteArray::number(written.at(i).second).rightJustified(10, '0') +
                      " 00000 n \n";
    }
    // The size is one more than the highest number in use, which is where the counter stands after
    // the last drawing.
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " +
              QByteArray::number(top.root()) + " 0 R\n";
    if (top.info())
        update += "/Info " + QByteArray::number(top.info()) + " 0 R\n";
    // The link to the base's table lets a reader find all objects that were not written again. It
    // also means that WrittenPdf rejects the result, so an underlay can be applied to a base only
    // once.
    update += "/Prev " + QByteArray::number(top.tableOffset()) + "\n>>\nstartxref\n" +
              QByteArray::number(table) + "\n%%EOF\n";

    // Past this point the reader of the base must not be used, as the array it refers to has
    // changed.
    base += update;
    return true;
}
