#include "foundation/csvparser.h"

#include <algorithm>

namespace {

constexpr char Quote = '"';

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isDelimiterCandidate(char c)
{
    return c == ',' || c == ';' || c == '\t';
}

// The first comma, semicolon or tab before the first line end; quotes are not considered.
char firstCandidate(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (isLineEnd(c))
            break;
        if (isDelimiterCandidate(c))
            return c;
    }
    return 0;
}

// Counts lines the way an editor does: LF, CR and CR LF each end one line.
class LineCounter
{
public:
    void pass(char c)
    {
        if (c == '\n' && !m_afterCR)
            ++m_line;
        else if (c == '\r')
            ++m_line;
        m_afterCR = c == '\r';
    }
    qsizetype line() const { return m_line; }

private:
    qsizetype m_line = 1;
    bool m_afterCR = false;
};

} // namespace

QString CSVParser::Error::message() const
{
    switch (kind) {
    case Kind::NotOpen:
        return QStringLiteral("Die Datei ist nicht geöffnet.");
    case Kind::ReadError:
        return QStringLiteral("Die Datei konnte nicht gelesen werden.");
    case Kind::UnbalancedQuote:
        return QStringLiteral("Zeile %1: Ein Anführungszeichen wird nicht geschlossen.").arg(line);
    case Kind::NulByte:
        return QStringLiteral("Zeile %1: Die Datei enthält ein Nullbyte und ist keine Textdatei.")
            .arg(line);
    case Kind::UndecodableBytes:
        return QStringLiteral("Zeile %1: Die Zeichen passen nicht zur gewählten Kodierung.")
            .arg(line);
    }
    return {};
}

CSVParser::CSVParser() = default;

bool CSVParser::openFile(const QString &path)
{
    closeFile();
    m_textStart = 0;
    m_utf16 = false;
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
}

void CSVParser::setEncoding(Encodings::Encoding encoding)
{
    m_encoding = encoding;
    m_textStart = 0;
    m_utf16 = false;
}

TextFileEncoding CSVParser::detectEncoding()
{
    using Kind = TextFileEncoding::Kind;
    const TextFileEncoding found =
        m_file.isOpen() ? TextFileEncoding::of(m_file) : TextFileEncoding{};
    m_encoding = found.kind == Kind::Windows1252 ? Encodings::Encoding::Windows1252
                                                 : Encodings::Encoding::Utf8;
    m_textStart = found.byteOrderMark;
    m_utf16 = found.kind == Kind::Utf16LE || found.kind == Kind::Utf16BE;
    m_bigEndian = found.kind == Kind::Utf16BE;
    return found;
}

bool CSVParser::rewind()
{
    if (!m_file.isOpen() || !m_file.seek(m_textStart))
        return false;
    m_readFailed = false;
    m_pendingByte = -1;
    m_highSurrogate = 0;
    m_unitLine = 1;
    m_unitAfterCR = false;
    m_undecodableLine = 0;
    return true;
}

void CSVParser::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}

void CSVParser::setBufferSize(int size)
{
    m_bufferSize = qMax(1, size);
}

bool CSVParser::readChunk(QByteArray &buffer)
{
    if (m_utf16)
        return readUtf16Chunk(buffer);
    const qsizetype oldSize = buffer.size();
    buffer.resize(oldSize + m_bufferSize);
    const qint64 got = m_file.read(buffer.data() + oldSize, m_bufferSize);
    buffer.resize(oldSize + qMax<qint64>(got, 0));
    if (got < 0)
        m_readFailed = true;
    return got > 0;
}

bool CSVParser::readUtf16Chunk(QByteArray &buffer)
{
    if (m_undecodableLine != 0)
        return false;
    QByteArray raw(m_bufferSize + 1, Qt::Uninitialized);
    qsizetype rawSize = 0;
    if (m_pendingByte >= 0) {
        raw[0] = char(m_pendingByte);
        rawSize = 1;
        m_pendingByte = -1;
    }
    const qint64 got = m_file.read(raw.data() + rawSize, m_bufferSize);
    if (got < 0) {
        m_readFailed = true;
        return false;
    }
    if (got == 0) {
        // The file ends inside a character.
        if (rawSize != 0 || m_highSurrogate != 0)
            m_undecodableLine = m_unitLine;
        return false;
    }
    rawSize += got;

    // Each unit takes at most three bytes of UTF-8, a surrogate pair four.
    const qsizetype oldSize = buffer.size();
    buffer.resize(oldSize + rawSize / 2 * 3 + 4);
    auto *out = reinterpret_cast<uchar *>(buffer.data()) + oldSize;
    const auto *in = reinterpret_cast<const uchar *>(raw.constData());
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            *out++ = uchar(c);
        } else if (c < 0x800) {
            *out++ = uchar(0xC0 | (c >> 6));
            *out++ = uchar(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = uchar(0xE0 | (c >> 12));
            *out++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *out++ = uchar(0x80 | (c & 0x3F));
        } else {
            *out++ = uchar(0xF0 | (c >> 18));
            *out++ = uchar(0x80 | ((c >> 12) & 0x3F));
            *out++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *out++ = uchar(0x80 | (c & 0x3F));
        }
    };
    qsizetype i = 0;
    for (; i + 1 < rawSize; i += 2) {
        const char16_t unit =
            m_bigEndian ? char16_t(in[i] << 8 | in[i + 1]) : char16_t(in[i] | in[i + 1] << 8);
        if (m_highSurrogate != 0) {
            if (!QChar::isLowSurrogate(unit))
                break;
            put(QChar::surrogateToUcs4(m_highSurrogate, unit));
            m_highSurrogate = 0;
            continue;
        }
        if (QChar::isHighSurrogate(unit)) {
            m_highSurrogate = unit;
            continue;
        }
        if (QChar::isLowSurrogate(unit))
            break;
        // Lines counted as the parser counts them, for naming the line of a bad unit.
        if ((unit == '\n' && !m_unitAfterCR) || unit == '\r')
            ++m_unitLine;
        m_unitAfterCR = unit == '\r';
        put(unit);
    }
    buffer.truncate(reinterpret_cast<char *>(out) - buffer.constData());
    if (i + 1 < rawSize) {
        m_undecodableLine = m_unitLine;
        return false;
    }
    if (i < rawSize)
        m_pendingByte = in[i];
    return true;
}

char CSVParser::detectFromFirstLine(QByteArray &buffer, bool &atEnd)
{
    // The first line may be longer than one read.
    qsizetype checked = 0;
    while (!atEnd && std::none_of(buffer.cbegin() + checked, buffer.cend(), isLineEnd)) {
        checked = buffer.size();
        atEnd = !readChunk(buffer);
    }
    return firstCandidate(buffer);
}

char CSVParser::autodetectDelimiter()
{
    if (!rewind())
        return 0;
    QByteArray buffer;
    bool atEnd = false;
    const char found = detectFromFirstLine(buffer, atEnd);
    if (found)
        m_delimiter = found;
    return found;
}

QList<QStringList> CSVParser::Table::toRows() const
{
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r) {
        QStringList cells;
        cells.reserve(cellCount(r));
        for (qsizetype c = 0; c < cellCount(r); ++c)
            cells.append(cell(r, c).toString());
        rows.append(std::move(cells));
    }
    return rows;
}

void CSVParser::Table::clear()
{
    m_text.clear();
    m_cellEnds.clear();
    m_rowEnds.clear();
}

bool CSVParser::appendCell(Table &table, const QByteArray &buffer, qsizetype begin,
                           qsizetype end) const
{
    // One pair of enclosing quotes is dropped; blanks around the cell and other quotes stay.
    if (end - begin >= 2 && buffer.at(begin) == Quote && buffer.at(end - 1) == Quote) {
        ++begin;
        --end;
    }
    QString &text = table.m_text;
    if (m_encoding == Encodings::Encoding::Utf8) {
        // Decoded straight into the shared text like the single-byte encodings below; UTF-16
        // needs no more units than UTF-8 has bytes.
        const qsizetype size = text.size();
        text.resize(size + (end - begin));
        char16_t *const first = reinterpret_cast<char16_t *>(text.data()) + size;
        char16_t *out = first;
        const auto *in = reinterpret_cast<const uchar *>(buffer.constData());
        qsizetype i = begin;
        while (i < end) {
            const uchar b = in[i];
            if (b < 0x80) {
                *out++ = b;
                i += b == Quote && i + 1 < end && in[i + 1] == Quote ? 2 : 1;
                continue;
            }
            const int length = TextFileEncoding::utf8SequenceLength(in + i, end - i);
            if (length == 0) {
                text.resize(size);
                return false;
            }
            char32_t c = b & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                c = c << 6 | (in[i + k] & 0x3F);
            if (QChar::requiresSurrogates(c)) {
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
            } else {
                *out++ = char16_t(c);
            }
            i += length;
        }
        text.resize(size + (out - first));
    } else {
        // Single-byte encodings: decoded through the table straight into the shared text,
        // collapsing each doubled quote on the way.
        const qsizetype size = text.size();
        text.resize(size + (end - begin));
        char16_t *const first = reinterpret_cast<char16_t *>(text.data()) + size;
        char16_t *out = first;
        const auto *in = reinterpret_cast<const uchar *>(buffer.constData());
        for (qsizetype i = begin; i < end; ++i) {
            const uchar b = in[i];
            *out++ = m_decodeTable[b];
            if (b == Quote && i + 1 < end && in[i + 1] == Quote)
                ++i;
        }
        text.resize(size + (out - first));
    }
    table.m_cellEnds.append(text.size());
    return true;
}

CSVParser::Result CSVParser::parseFile()
{
    TableResult parsed = parseTable();
    Result result;
    if (parsed.ok())
        result.rows = parsed.table.toRows();
    else
        result.error = parsed.error;
    return result;
}

CSVParser::TableResult CSVParser::parseTable()
{
    TableResult result;
    Table &table = result.table;
    const auto fail = [&result](Error::Kind kind, qsizetype line) {
        result.table.clear();
        result.error = Error{kind, line};
        return result;
    };

    if (!rewind())
        return fail(Error::Kind::NotOpen, 0);
    if (m_encoding != Encodings::Encoding::Utf8) {
        QByteArray bytes(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        const QString decoded = Encodings::decode(bytes, m_encoding).value_or(QString());
        for (int b = 0; b < 256; ++b)
            m_decodeTable[size_t(b)] = b < decoded.size() ? decoded[b].unicode() : char16_t(b);
    }
    // Decoded texts are never longer than their bytes. Only a likely size is reserved up front:
    // a huge file picked by mistake must fail on its bytes, not on the reservation.
    table.m_text.reserve(qsizetype(qMin<qint64>(m_file.size(), qint64(1) << 26)));

    // `buffer` holds the unconsumed bytes: from the start of the row being built (or from the
    // line ends before the next row) to the end of the data read so far. Positions below are
    // indexes into it and move when consumed bytes are dropped after each read.
    QByteArray buffer;
    bool atEnd = false;
    if (m_delimiter == 0)
        m_delimiter = detectFromFirstLine(buffer, atEnd);
    else
        atEnd = !readChunk(buffer);
    const char delimiter = m_delimiter;

    // The bytes that end a run of plain cell text, outside and inside quotes.
    bool stopsOutside[256] = {};
    bool stopsInside[256] = {};
    for (const char c : {'\0', Quote, '\r', '\n'})
        stopsOutside[uchar(c)] = stopsInside[uchar(c)] = true;
    if (delimiter != 0)
        stopsOutside[uchar(delimiter)] = true;

    LineCounter lines;
    bool inRow = false;
    bool inQuotes = false;
    qsizetype quoteLine = 0;
    qsizetype rowStart = 0;
    qsizetype cellStart = 0;
    qsizetype pos = 0;

    const auto endRow = [&] { table.m_rowEnds.append(table.m_cellEnds.size()); };

    for (;;) {
        const auto *data = reinterpret_cast<const uchar *>(buffer.constData());
        const qsizetype size = buffer.size();
        while (pos < size) {
            const char c = char(data[pos]);
            if (inRow) {
                const bool *stops = inQuotes ? stopsInside : stopsOutside;
                if (!stops[uchar(c)]) {
                    // A run of plain text: nothing in it but a line count to keep.
                    ++pos;
                    while (pos < size && !stops[data[pos]])
                        ++pos;
                    lines.pass(c);
                    continue;
                }
            }
            if (c == '\0')
                return fail(Error::Kind::NulByte, lines.line());
            if (!inRow) {
                // Any run of CR and LF between rows: empty lines give no row.
                if (isLineEnd(c)) {
                    lines.pass(c);
                    ++pos;
                    continue;
                }
                inRow = true;
                rowStart = cellStart = pos;
            }
            if (c == Quote) {
                // Whether this quote is doubled is known only once the next byte is here.
                if (pos + 1 == size && !atEnd)
                    break;
                if (pos + 1 < size && data[pos + 1] == uchar(Quote)) {
                    pos += 2;
                    lines.pass(Quote);
                    continue;
                }
                inQuotes = !inQuotes;
                if (inQuotes)
                    quoteLine = lines.line();
            } else if (!inQuotes && delimiter != 0 && c == delimiter) {
                if (!appendCell(table, buffer, cellStart, pos))
                    return fail(Error::Kind::UndecodableBytes, lines.line());
                cellStart = pos + 1;
            } else if (!inQuotes && isLineEnd(c)) {
                // The line end itself is passed by the between-rows branch.
                if (!appendCell(table, buffer, cellStart, pos))
                    return fail(Error::Kind::UndecodableBytes, lines.line());
                endRow();
                inRow = false;
                continue;
            }
            lines.pass(c);
            ++pos;
        }

        if (atEnd)
            break;
        // Drop what is consumed, so memory stays near one read plus the longest row.
        const qsizetype consumed = inRow ? rowStart : pos;
        buffer.remove(0, consumed);
        pos -= consumed;
        rowStart -= consumed;
        cellStart -= consumed;
        atEnd = !readChunk(buffer);
    }

    if (m_readFailed)
        return fail(Error::Kind::ReadError, 0);
    if (m_undecodableLine != 0)
        return fail(Error::Kind::UndecodableBytes, m_undecodableLine);
    if (inQuotes)
        return fail(Error::Kind::UnbalancedQuote, quoteLine);
    if (inRow) {
        // The last row has no line end.
        if (!appendCell(table, buffer, cellStart, buffer.size()))
            return fail(Error::Kind::UndecodableBytes, lines.line());
        endRow();
    }
    return result;
}
