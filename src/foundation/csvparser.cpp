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
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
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
    const qsizetype oldSize = buffer.size();
    buffer.resize(oldSize + m_bufferSize);
    const qint64 got = m_file.read(buffer.data() + oldSize, m_bufferSize);
    buffer.resize(oldSize + qMax<qint64>(got, 0));
    if (got < 0)
        m_readFailed = true;
    return got > 0;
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
    if (!m_file.isOpen() || !m_file.seek(0))
        return 0;
    m_readFailed = false;
    QByteArray buffer;
    bool atEnd = false;
    const char found = detectFromFirstLine(buffer, atEnd);
    if (found)
        m_delimiter = found;
    return found;
}

std::optional<QString> CSVParser::parseString(const QByteArray &buffer, qsizetype begin,
                                              qsizetype end) const
{
    // One pair of enclosing quotes is dropped; blanks around the cell and other quotes stay.
    if (end - begin >= 2 && buffer.at(begin) == Quote && buffer.at(end - 1) == Quote) {
        ++begin;
        --end;
    }
    std::optional<QString> text =
        Encodings::decode(QByteArray(buffer.constData() + begin, end - begin), m_encoding);
    if (text)
        text->replace(QLatin1String("\"\""), QLatin1String("\""));
    return text;
}

CSVParser::Result CSVParser::parseFile()
{
    Result result;
    const auto fail = [&result](Error::Kind kind, qsizetype line) {
        result.rows.clear();
        result.error = Error{kind, line};
        return result;
    };

    if (!m_file.isOpen() || !m_file.seek(0))
        return fail(Error::Kind::NotOpen, 0);
    m_readFailed = false;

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

    LineCounter lines;
    QStringList cells;
    bool inRow = false;
    bool inQuotes = false;
    qsizetype quoteLine = 0;
    qsizetype rowStart = 0;
    qsizetype cellStart = 0;
    qsizetype pos = 0;

    const auto appendCell = [&](qsizetype end) {
        std::optional<QString> text = parseString(buffer, cellStart, end);
        if (!text)
            return false;
        cells.append(*text);
        return true;
    };

    for (;;) {
        while (pos < buffer.size()) {
            const char c = buffer.at(pos);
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
                cells.clear();
            }
            if (c == Quote) {
                // Whether this quote is doubled is known only once the next byte is here.
                if (pos + 1 == buffer.size() && !atEnd)
                    break;
                if (pos + 1 < buffer.size() && buffer.at(pos + 1) == Quote) {
                    pos += 2;
                    lines.pass(Quote);
                    continue;
                }
                inQuotes = !inQuotes;
                if (inQuotes)
                    quoteLine = lines.line();
            } else if (!inQuotes && delimiter != 0 && c == delimiter) {
                const qsizetype line = lines.line();
                if (!appendCell(pos))
                    return fail(Error::Kind::UndecodableBytes, line);
                cellStart = pos + 1;
            } else if (!inQuotes && isLineEnd(c)) {
                // The line end itself is passed by the between-rows branch.
                if (!appendCell(pos))
                    return fail(Error::Kind::UndecodableBytes, lines.line());
                result.rows.append(cells);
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
    if (inQuotes)
        return fail(Error::Kind::UnbalancedQuote, quoteLine);
    if (inRow) {
        // The last row has no line end.
        if (!appendCell(buffer.size()))
            return fail(Error::Kind::UndecodableBytes, lines.line());
        result.rows.append(cells);
    }
    return result;
}
