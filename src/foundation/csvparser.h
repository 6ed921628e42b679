#pragma once

#include "foundation/textfileencoding.h"
#include "platform/encodings.h"

#include <QFile>
#include <QStringView>
#include <array>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a whole delimited text file into rows of cells.
//
// The file is read in chunks of bufferSize() bytes; a row that is cut by the end of a chunk is
// carried into the next read, however long it grows. When no delimiter is set, the first comma,
// semicolon or tab of the first line becomes the delimiter. Quoted cells may hold delimiters,
// line ends and doubled quotes; CR, LF and CR LF all end rows, and empty lines give no row.
// Each cell's bytes are decoded with the chosen encoding, or with the one detectEncoding() finds
// in the file.
class CSVParser
{
public:
    struct Error
    {
        enum class Kind {
            NotOpen,          // no file open (openFile() failed or was never called)
            ReadError,        // the file could not be read to its end
            UnbalancedQuote,  // a quote opened on `line` is never closed
            NulByte,          // a zero byte on `line`: not a text file
            UndecodableBytes, // bytes on `line` that the chosen encoding cannot decode
        };
        Kind kind;
        qsizetype line = 0; // 1-based; 0 when the error belongs to no line
        QString message() const;
    };

    struct Result
    {
        // Rows in file order; each holds at least one cell. Empty whenever error is set, so a
        // bad file never yields a partial table.
        QList<QStringList> rows;
        std::optional<Error> error;
        bool ok() const { return !error.has_value(); }
    };

    // The rows of a file as views into one decoded text: a large file costs no string per cell.
    class Table
    {
    public:
        qsizetype rowCount() const { return m_rowEnds.size(); }
        qsizetype cellCount(qsizetype row) const { return m_rowEnds[row] - firstCell(row); }
        QStringView cell(qsizetype row, qsizetype column) const
        {
            const qsizetype c = firstCell(row) + column;
            const qsizetype start = c == 0 ? 0 : m_cellEnds[c - 1];
            return QStringView(m_text).mid(start, m_cellEnds[c] - start);
        }
        QList<QStringList> toRows() const;

    private:
        friend class CSVParser;
        qsizetype firstCell(qsizetype row) const { return row == 0 ? 0 : m_rowEnds[row - 1]; }
        void clear();

        QString m_text;              // the texts of all cells, one after the other
        QList<qsizetype> m_cellEnds; // per cell: where its text ends in m_text
        QList<qsizetype> m_rowEnds;  // per row: the number of cells up to its end
    };

    struct TableResult
    {
        // Empty whenever error is set.
        Table table;
        std::optional<Error> error;
        bool ok() const { return !error.has_value(); }
    };

    static constexpr int DefaultBufferSize = 2048;

    CSVParser();

    // Opens the file read-only; a file opened before is closed first. The file is read with the
    // encoding set, from its first byte, until detectEncoding() decides otherwise.
    bool openFile(const QString &path);
    // The parser never closes its file by itself.
    void closeFile();
    bool isOpen() const { return m_file.isOpen(); }

    // Parses the whole open file from its first byte; the file stays open.
    Result parseFile();
    // The same rows in the compact form.
    TableResult parseTable();

    // Detects the delimiter from the first line of the open file and answers it, or 0 when the
    // first line holds none of comma, semicolon and tab (then delimiter() is left unchanged).
    char autodetectDelimiter();

    // The delimiter as set, or as detected by the last parse; 0 means the next parse detects it.
    char delimiter() const { return m_delimiter; }
    void setDelimiter(char delimiter) { m_delimiter = delimiter; }

    int bufferSize() const { return m_bufferSize; }
    void setBufferSize(int size);

    Encodings::Encoding encoding() const { return m_encoding; }
    void setEncoding(Encodings::Encoding encoding);
    // Decides from the whole open file how it is read (TextFileEncoding) and reads it so from now
    // on: a byte order mark skipped, UTF-16 read as the UTF-8 it stands for.
    TextFileEncoding detectEncoding();

private:
    // Reads up to bufferSize() bytes and appends them; false at the end of the file or on a read
    // error (then m_readFailed is set).
    bool readChunk(QByteArray &buffer);
    // The same for a UTF-16 file: its units are appended as UTF-8. A unit that is no character
    // (a lone surrogate, a byte left over) ends the reading and sets m_undecodableLine.
    bool readUtf16Chunk(QByteArray &buffer);
    // Goes to the first byte of the text; false when no file is open.
    bool rewind();
    // Reads from the current position until the first line is complete and answers the first
    // delimiter candidate in it, or 0.
    char detectFromFirstLine(QByteArray &buffer, bool &atEnd);
    // Appends the decoded text of the cell held by buffer[begin, end) to the table; false when
    // its bytes cannot be decoded.
    bool appendCell(Table &table, const QByteArray &buffer, qsizetype begin, qsizetype end) const;

    QFile m_file;
    int m_bufferSize = DefaultBufferSize;
    char m_delimiter = 0;
    Encodings::Encoding m_encoding = Encodings::Encoding::Latin1;
    bool m_readFailed = false;
    qint64 m_textStart = 0; // after a byte order mark
    bool m_utf16 = false;
    bool m_bigEndian = false;
    // The state of reading UTF-16, carried from one read to the next.
    int m_pendingByte = -1;
    char16_t m_highSurrogate = 0;
    qsizetype m_unitLine = 1;
    bool m_unitAfterCR = false;
    qsizetype m_undecodableLine = 0;
    std::array<char16_t, 256> m_decodeTable{}; // of a single-byte encoding
};
