/*
 * Checks a CSV parser, an encoding detector and a quote-stripping helper by comparing their
 * results with expected rows, delimiters, error kinds and line numbers. The larger sets of cases
 * are tables: a data function adds named rows, and the test function with the same stem fetches
 * one row per call. File input goes through a helper that writes the bytes to a temporary
 * directory shared by the tests. The parser needs an open file before a parse, and several tests
 * repeat a parse with other read sizes because the outcome must not depend on where a read ends.
 */
#include "foundation/csvparser.h"
#include "foundation/strippedcsv.h"

#include <QTemporaryDir>
#include <QtTest>

using Rows = QList<QStringList>;
using Kind = CSVParser::Error::Kind;

class TestCSVParser : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a path stays valid across tests; the directory and its
    // files are removed when the object is destroyed.
    QTemporaryDir m_dir;
    // Incremented before use, so the names run 1.csv, 2.csv and so on, and no test overwrites a
    // file that another parser may still hold open.
    int m_fileCount = 0;

    // Returns the path after the local QFile has gone out of scope, which flushes and closes it,
    // so a parser opening the path sees all bytes. A string literal passed here converts to
    // QByteArray and ends at its first NUL; bytes containing NUL need an explicit length.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.csv").arg(++m_fileCount));
        QFile file(path);
        // A short write counts as a failure too. qFatal ends the whole run, because a QVERIFY here
        // would only return from this helper, and it cannot be used in a function that returns a
        // value.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Qt Test runs private slots as tests and pairs each name with its _data slot by spelling, so
    // renaming one half of a pair cuts the test off from its rows.
    void parse_data();
    void parse();
    void longRowWithDefaultBuffer();
    void importFixture();
    void defaultEncodingIsLatin1();
    void withoutOpenFile();
    void undecodableBytes();
    void detectedEncoding_data();
    void detectedEncoding();
    void wholeFileDecides_data();
    void wholeFileDecides();
    void reparseAndDelimiterChoice();
    void autodetectDelimiter();
    void strippedCSVString_data();
    void strippedCSVString();
};

void TestCSVParser::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    // A value of 0 means that the first line held no delimiter candidate.
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("errorKind"); // -1: no error
    QTest::addColumn<int>("errorLine");

    const auto ok = [](const char *name, const QByteArray &bytes, const Rows &rows,
                       char delimiter) {
        QTest::newRow(name) << bytes << rows << delimiter << -1 << 0;
    };
    // The empty rows matter, since a failed parse must hand back no partial result. The delimiter
    // 0 is a filler that parse() does not compare for error cases.
    const auto error = [](const char *name, const QByteArray &bytes, Kind kind, int line) {
        QTest::newRow(name) << bytes << Rows{} << char(0) << int(kind) << line;
    };
    const Rows abcdef{{"a", "b", "c"}, {"d", "e", "f"}};

    ok("LF", "a;b;c\nd;e;f\n", abcdef, ';');
    ok("CR LF", "a;b;c\r\nd;e;f\r\n", abcdef, ';');
    ok("CR", "a;b;c\rd;e;f\r", abcdef, ';');
    ok("no line end after the last row", "a;b;c\nd;e;f", abcdef, ';');
    ok("empty lines give no rows", "a;b;c\n\n\r\rd;e;f\r\n\n", abcdef, ';');
    ok("comma", "a,b,c\nd,e,f\n", abcdef, ',');
    ok("tab", "a\tb\tc\nd\te\tf\n", abcdef, '\t');
    // The comma at index 1 comes before the semicolon at index 3, so it splits both lines and the
    // semicolons become cell text.
    ok("first candidate wins, not a preference", "a,b;c\n1;2,3\n", Rows{{"a", "b;c"}, {"1;2", "3"}},
       ',');
    ok("no delimiter on the first line", "abc\nd;e\n", Rows{{"abc"}, {"d;e"}}, 0);
    ok("empty first line", "\na;b\n", Rows{{"a;b"}}, 0);
    ok("single cell without line end", "abc", Rows{{"abc"}}, 0);
    ok("empty file", "", Rows{}, 0);
    ok("only line ends", "\r\n\n\r", Rows{}, 0);

    ok("empty cell between delimiters", "a;;b\n", Rows{{"a", "", "b"}}, ';');
    ok("empty cell at the end", "a;b;\n", Rows{{"a", "b", ""}}, ';');
    ok("empty cell at the start", ";a\n", Rows{{"", "a"}}, ';');
    ok("only delimiters", ";;\n", Rows{{"", "", ""}}, ';');
    // The blanks stand outside the quotes, so the quotes do not enclose the whole cell and are
    // kept as text.
    ok("blanks stay", "a; \"q\" \n", Rows{{"a", " \"q\" "}}, ';');

    ok("quoted delimiter", "a;\"b;c\";d\n", Rows{{"a", "b;c", "d"}}, ';');
    ok("quoted LF", "a;\"x\ny\";z\n", Rows{{"a", "x\ny", "z"}}, ';');
    ok("quoted CR LF", "a;\"x\r\ny\";z\r\n", Rows{{"a", "x\r\ny", "z"}}, ';');
    // The outer pair is removed and each doubled quote inside becomes one: three quotes, hi, three
    // quotes ends as hi within single quotes.
    ok("doubled quotes", "a;\"\"\"hi\"\"\"\n", Rows{{"a", "\"hi\""}}, ';');
    ok("four quotes", "a;\"\"\"\"\n", Rows{{"a", "\""}}, ';');
    // The doubled quote does not close the cell, so the semicolon after it is still text. Treating
    // its first half as a closing quote would split the row too early.
    ok("doubled quote then delimiter inside quotes", "\"x\"\";y\";z\n", Rows{{"x\";y", "z"}}, ';');
    ok("doubled quote in an unquoted cell", "a\"\"b;c\n", Rows{{"a\"b", "c"}}, ';');
    // An empty quoted field is one cell, never two.
    ok("empty quoted field", "a;\"\";b\n", Rows{{"a", "", "b"}}, ';');
    ok("empty quoted field first", "\"\";b\n\"\";c\n", Rows{{"", "b"}, {"", "c"}}, ';');
    ok("empty quoted field last", "a;\"\"\nb;\"\"", Rows{{"a", ""}, {"b", ""}}, ';');
    ok("quotes that do not enclose the cell stay", "\"a\"b;c\n", Rows{{"\"a\"b", "c"}}, ';');

    ok("Windows-1252 bytes", "\x80;\xe4\xf6\xfc\xdf;\x84x\x93;\x9f\n",
       Rows{{QStringLiteral("€"), QStringLiteral("äöüß"), QStringLiteral("„x“"),
             QStringLiteral("Ÿ")}},
       ';');
    // These five bytes become the control characters with the same numbers, U+0081 for 0x81,
    // instead of an error or a replacement character.
    ok("bytes Windows-1252 leaves undefined", "\x81\x8d\x8f\x90\x9d\n",
       Rows{{QStringLiteral("\u0081\u008d\u008f\u0090\u009d")}}, 0);

    // The quote opens in the middle of a cell and swallows the rest of the file. The reported line
    // is the one where it opened, not the one where the input ends.
    error("quote in an unquoted cell", "a;b\"c;d\ne;f\n", Kind::UnbalancedQuote, 1);
    error("last row's quote never closed", "x;y\na;\"x\n", Kind::UnbalancedQuote, 2);
    error("quote opened after a multi-line cell", "a;\"1\n2\r\n3\";b\r\nc;\"d\r\ne\r\n",
          Kind::UnbalancedQuote, 4);
    // The open quote is the one on line 1; the pair on line 2 is a quote inside the cell.
    error("doubled quote inside an open cell", "a;\"x\n\"\"y\n", Kind::UnbalancedQuote, 1);
    error("lone quote at the very end", "a;b\n\"", Kind::UnbalancedQuote, 2);
    // The length 9 is needed because a QByteArray built from a plain literal would stop at the NUL
    // and lose the byte under test.
    error("NUL byte", QByteArray("a;b\r\nc\0d\n", 9), Kind::NulByte, 2);
    error("NUL byte between rows", QByteArray("a;b\n\n\0", 6), Kind::NulByte, 3);
}

// Every case is parsed with many buffer sizes, so that rows, quotes, doubled quotes and CR LF
// pairs are cut at every possible place by the end of a read, including rows longer than a read
// and a last row without line end that ends exactly where a read ends.
void TestCSVParser::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(char, delimiter);
    QFETCH(int, errorKind);
    QFETCH(int, errorLine);

    const QString path = writeFile(bytes);
    // The default size and the two sizes around the file length cover reads that take the file
    // whole. For the empty file this list holds a 0, which the loop below skips.
    QList<int> sizes{CSVParser::DefaultBufferSize, int(bytes.size()), int(bytes.size()) + 1};
    for (int size = 1; size <= bytes.size(); ++size)
        sizes.append(size);

    for (const int size : sizes) {
        if (size < 1)
            continue;
        // A fresh parser for each size keeps a delimiter found in one pass from influencing the
        // next.
        CSVParser parser;
        // Without this the default Latin-1 would turn byte 0x80 into U+0080 where the table
        // expects the euro sign.
        parser.setEncoding(Encodings::Encoding::Windows1252);
        parser.setBufferSize(size);
        QVERIFY(parser.openFile(path));
        const CSVParser::Result result = parser.parseFile();
        parser.closeFile();

        // The error is dereferenced only after ok() has returned false. The delimiter is read
        // after closeFile(), so it has to outlive the open file.
        const bool asExpected =
            errorKind < 0 ? result.ok() && result.rows == rows && parser.delimiter() == delimiter
                          : !result.ok() && int(result.error->kind) == errorKind &&
                                result.error->line == errorLine && result.rows.isEmpty();
        if (!asExpected) {
            // The data row's name does not tell which buffer size failed, so the size and the
            // actual result are printed before the test stops.
            qInfo() << "buffer size" << size << "rows" << result.rows << "error"
                    << (result.ok() ? QString() : result.error->message());
            QFAIL("unexpected result");
        }
        if (!result.ok())
            QVERIFY(result.error->message().contains(QString::number(errorLine)));
    }
}

void TestCSVParser::longRowWithDefaultBuffer()
{
    // Rows far longer than one read, one of them starting exactly at the start of a read.
    const QByteArray longCell(3 * CSVParser::DefaultBufferSize, 'x');
    // Every semicolon here is cell text. If the quoted state were lost at a read border, the cell
    // would fall apart into many empty ones.
    const QByteArray quotedCell = '"' + QByteArray(CSVParser::DefaultBufferSize, ';') + '"';
    // Two bytes for the first cell and its delimiter, the buffer size less three, and one for the
    // line end add up to exactly one buffer, so the next row begins with the second read.
    const QByteArray firstRow = "a;" + QByteArray(CSVParser::DefaultBufferSize - 3, 'a') + '\n';
    const QByteArray bytes = firstRow + longCell + ';' + quotedCell + "\nend;row";

    CSVParser parser;
    QVERIFY(parser.openFile(writeFile(bytes)));
    const CSVParser::Result result = parser.parseFile();
    QVERIFY(result.ok());
    QCOMPARE(result.rows.size(), 3);
    QCOMPARE(result.rows.at(0),
             (QStringList{"a", QString(CSVParser::DefaultBufferSize - 3, QLatin1Char('a'))}));
    QCOMPARE(result.rows.at(1),
             (QStringList{QString::fromLatin1(longCell),
                          QString(CSVParser::DefaultBufferSize, QLatin1Char(';'))}));
    QCOMPARE(result.rows.at(2), (QStringList{"end", "row"}));
}

void TestCSVParser::importFixture()
{
    CSVParser parser;
    parser.setEncoding(Encodings::Encoding::Windows1252);
    // The macro must expand to a string literal, because it is joined with the path at compile
    // time.
    QVERIFY(parser.openFile(QStringLiteral(KOLVAR_TEST_DATA "/foundation/import-cp1252.csv")));
    const CSVParser::Result result = parser.parseFile();
    parser.closeFile();
    QVERIFY(result.ok());
    QCOMPARE(parser.delimiter(), ';');
    QCOMPARE(result.rows.size(), 4);
    for (const QStringList &row : result.rows)
        QCOMPARE(row.size(), 9);
    // Row 0 is checked for its width alone; the content checks start at row 1 and cover umlauts,
    // the euro sign, doubled quotes, a quoted delimiter and a quoted CR LF.
    QCOMPARE(result.rows.at(1).at(2), QStringLiteral("Büromaterial \"Premium\""));
    QCOMPARE(result.rows.at(1).at(7), QStringLiteral("100,00 €"));
    QCOMPARE(result.rows.at(2).at(2), QStringLiteral("Beratung; Januar"));
    QCOMPARE(result.rows.at(2).at(4), QStringLiteral("Erlöse"));
    QCOMPARE(result.rows.at(3).at(2), QStringLiteral("Fahrt nach Köln\r\nund zurück"));
}

void TestCSVParser::defaultEncodingIsLatin1()
{
    CSVParser parser;
    QCOMPARE(parser.encoding(), Encodings::Encoding::Latin1);
    // Byte 0x80 tells the two single-byte encodings apart: Latin-1 gives U+0080, Windows-1252 the
    // euro sign. Byte 0xE4 is the same letter in both.
    QVERIFY(parser.openFile(writeFile("\x80\xe4")));
    const CSVParser::Result result = parser.parseFile();
    QVERIFY(result.ok());
    QCOMPARE(result.rows, (Rows{{QStringLiteral("\u0080ä")}}));
}

void TestCSVParser::withoutOpenFile()
{
    CSVParser parser;
    QVERIFY(!parser.isOpen());
    CSVParser::Result result = parser.parseFile();
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, Kind::NotOpen);

    // A failed open must leave the parser in the same state as no open at all, so the parse after
    // it reports NotOpen again.
    QVERIFY(!parser.openFile(m_dir.filePath(QStringLiteral("missing.csv"))));
    result = parser.parseFile();
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, Kind::NotOpen);

    QVERIFY(parser.openFile(writeFile("a;b\n")));
    // The second close checks that closing a parser with no open file does no harm, and the parse
    // afterwards must not reach the old file.
    parser.closeFile();
    parser.closeFile();
    QCOMPARE(parser.parseFile().error->kind, Kind::NotOpen);
}

void TestCSVParser::undecodableBytes()
{
    // Only UTF-8 can meet bytes it cannot decode; single-byte encodings decode every byte.
    CSVParser parser;
    parser.setEncoding(Encodings::Encoding::Utf8);
    QVERIFY(parser.openFile(writeFile("a;\xc3\xa4\nb;\xff\n")));
    const CSVParser::Result result = parser.parseFile();
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, Kind::UndecodableBytes);
    QCOMPARE(result.error->line, 2);
    QVERIFY(result.rows.isEmpty());
}

namespace {
// Puts the byte order mark first, then two bytes for each UTF-16 unit. The euro sign U+20AC
// becomes AC 20 in little endian and 20 AC in big endian. A character beyond the basic plane is
// already two QChars, so its surrogates need no special step.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        // The explicit length 1 is required: the pointer refers to a single char without a
        // terminator, and for ASCII text the high byte is 0.
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
}
} // namespace

void TestCSVParser::detectedEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("errorLine"); // 0: no error
    // A character beyond the basic plane (a surrogate pair in UTF-16, four bytes in UTF-8).
    const QString text = QStringLiteral("Bü;\"a\"\"b\"\r\n€;\"x\ny\";\U0001F600\n");
    const Rows rows{{QStringLiteral("Bü"), QStringLiteral("a\"b")},
                    {QStringLiteral("€"), QStringLiteral("x\ny"), QStringLiteral("\U0001F600")}};
    const QByteArray bom("\xef\xbb\xbf");
    QTest::newRow("UTF-8") << text.toUtf8() << rows << 0;
    QTest::newRow("UTF-8 with BOM") << bom + text.toUtf8() << rows << 0;
    QTest::newRow("UTF-16 LE") << utf16(text, false) << rows << 0;
    QTest::newRow("UTF-16 BE") << utf16(text, true) << rows << 0;
    QTest::newRow("UTF-8 BOM, then 0xFC") << bom + "a;b\n\nc;M\xfcller\n" << Rows{} << 3;
    // C0 AF spells the slash, 0x2F, in two bytes where one is enough; UTF-8 forbids such forms.
    QTest::newRow("UTF-8 BOM, overlong form") << bom + "a;\xc0\xaf\n" << Rows{} << 1;
    // E2 82 are the first two of the euro sign's three bytes, so this fault can be noticed only
    // once the input ends.
    QTest::newRow("UTF-8 BOM, cut at the end") << bom + "a\nb;\xe2\x82" << Rows{} << 2;
    // The bytes 00 DC form the unit U+DC00, a low surrogate with no high one before it. The length
    // is explicit because the first byte is NUL.
    QTest::newRow("UTF-16 LE, lone low surrogate")
        << utf16(QStringLiteral("a;b\r\nc;"), false) + QByteArray("\x00\xdc", 2) << Rows{} << 2;
    // D83D needs a low surrogate next, but the following unit is 0041, the letter A.
    QTest::newRow("UTF-16 BE, high surrogate without its pair")
        << utf16(QStringLiteral("a\n\nb;"), true) + QByteArray("\xd8\x3d\x00\x41", 4)
        << Rows{} << 3;
    QTest::newRow("UTF-16 LE, odd byte at the end")
        << utf16(QStringLiteral("a;b\n"), false) + 'c' << Rows{} << 2;
}

// The parser reads each encoding its file names with every buffer size, so characters, surrogate
// pairs and units are cut at every place by the end of a read; a character the encoding does not
// allow names its line.
void TestCSVParser::detectedEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(int, errorLine);
    const QString path = writeFile(bytes);
    for (int size = 1; size <= bytes.size() + 1; ++size) {
        CSVParser parser;
        parser.setBufferSize(size);
        QVERIFY(parser.openFile(path));
        // Has to come after openFile(), since it judges the open file, and before parseFile(),
        // which uses the outcome.
        parser.detectEncoding();
        // Utf8 is expected for the UTF-16 cases too, so encoding() does not tell which byte order
        // the file used.
        QCOMPARE(parser.encoding(), Encodings::Encoding::Utf8);
        const CSVParser::Result result = parser.parseFile();
        if (errorLine == 0) {
            QVERIFY2(result.ok(), qPrintable(QString::number(size)));
            QCOMPARE(result.rows, rows);
            QCOMPARE(parser.delimiter(), ';');
        } else {
            QVERIFY2(!result.ok(), qPrintable(QString::number(size)));
            QCOMPARE(result.error->kind, Kind::UndecodableBytes);
            QCOMPARE(result.error->line, errorLine);
        }
    }
}

void TestCSVParser::wholeFileDecides_data()
{
    using Kind = TextFileEncoding::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    // 33 bytes repeated 4000 times make 132000, just more than two reads of 65536, so text
    // appended to it is first seen in the third read.
    const QByteArray ascii = QByteArray("1.1.2016;R;Titel;N;K;1;A;19;1,00\n").repeated(4000);
    // Pure ASCII reads the same in both encodings; with nothing to prove UTF-8, the answer is
    // Windows-1252.
    QTest::newRow("ASCII only") << ascii << int(Kind::Windows1252);
    QTest::newRow("empty") << QByteArray() << int(Kind::Windows1252);
    QTest::newRow("UTF-8 after 100 KB of ASCII") << ascii + "B\xc3\xbcro\n" << int(Kind::Utf8);
    // The valid UTF-8 takes 80000 bytes, so the byte that disproves it lies in the second read and
    // must overturn all that came before.
    QTest::newRow("Windows-1252 after 100 KB of UTF-8")
        << QByteArray("B\xc3\xbcro;1\n").repeated(10000) + "M\xfcller\n"
        << int(Kind::Windows1252);
    // The reads are 64 KiB: a character across their border is still one character.
    QTest::newRow("UTF-8 across a read")
        << QByteArray(65535, 'a') + "\xe2\x82\xac\n" << int(Kind::Utf8);
    // With no mark, an unfinished character at the end is enough to rule out UTF-8, whereas a file
    // with the mark keeps UTF-8 and fails in the parse.
    QTest::newRow("UTF-8 cut at the end")
        << QByteArray("B\xc3\xbcro\xe2\x82") << int(Kind::Windows1252);
    // These three bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << int(Kind::Windows1252);
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << int(Kind::Windows1252);
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xfe\xff\x00a") << int(Kind::Utf16BE);
}

// Only the whole file tells UTF-8 from Windows-1252; bytes far from the start count as much.
void TestCSVParser::wholeFileDecides()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    // The overload for bytes in memory and the one for an open file must agree on every row.
    QCOMPARE(int(TextFileEncoding::of(bytes).kind), kind);
    QFile file(writeFile(bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(int(TextFileEncoding::of(file).kind), kind);
    // Detection has to leave the file at its start, or a reader that carries on with it would miss
    // the first bytes.
    QCOMPARE(file.pos(), 0);
}

void TestCSVParser::reparseAndDelimiterChoice()
{
    CSVParser parser;
    QVERIFY(parser.openFile(writeFile("a;b,c\nd;e,f\n")));
    const Rows bySemicolon{{"a", "b,c"}, {"d", "e,f"}};
    QCOMPARE(parser.parseFile().rows, bySemicolon);
    // The file stays open and a second parse starts again from its first byte.
    QCOMPARE(parser.parseFile().rows, bySemicolon);

    // Takes effect without reopening the file, and the chosen comma wins although the semicolon
    // comes first on the first line.
    parser.setDelimiter(',');
    QCOMPARE(parser.parseFile().rows, (Rows{{"a;b", "c"}, {"d;e", "f"}}));
    QCOMPARE(parser.delimiter(), ',');
}

void TestCSVParser::autodetectDelimiter()
{
    CSVParser parser;
    QCOMPARE(parser.autodetectDelimiter(), char(0)); // no file
    // The tab is at offset 5000, which reads of 16 bytes reach in the 313th read, so the search
    // must go on until the first line ends.
    QVERIFY(parser.openFile(writeFile(QByteArray(5000, 'x') + "\tx;y\n")));
    parser.setBufferSize(16);
    QCOMPARE(parser.autodetectDelimiter(), '\t');
    QCOMPARE(parser.delimiter(), '\t');

    // Opens another file without closing the previous one; the delimiter found earlier survives
    // the change.
    QVERIFY(parser.openFile(writeFile("abc\na;b\n")));
    // The return value 0 is the sign that nothing was found, as delimiter() still shows the old
    // tab.
    QCOMPARE(parser.autodetectDelimiter(), char(0));
    QCOMPARE(parser.delimiter(), '\t'); // left as it was
}

void TestCSVParser::strippedCSVString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("illegalStripped");

    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // The single quote is both first and last character, so it may be removed just once.
    QTest::newRow("one quote") << "\""
                               << ""
                               << "";
    QTest::newRow("two quotes") << "\"\""
                                << ""
                                << "";
    // A quote at one end is removed even without a partner at the other.
    QTest::newRow("trailing quote") << "ab\""
                                    << "ab"
                                    << "ab";
    QTest::newRow("leading quote") << "\"ab"
                                   << "ab"
                                   << "ab";
    // The third column shows the stricter variant, which also drops the blank inside the text.
    QTest::newRow("enclosed") << "\"a b\""
                              << "a b"
                              << "ab";
    // One quote goes from each end and no more, so the inner pair survives in both variants.
    QTest::newRow("only one pair") << "\"\"a\"\""
                                   << "\"a\""
                                   << "\"a\"";
    QTest::newRow("inner quote") << "a\"b"
                                 << "a\"b"
                                 << "a\"b";
    // The stricter variant removes blanks and the percent sign, leaving bare digits.
    QTest::newRow("percent") << "\" 19 % \""
                             << " 19 % "
                             << "19";
}

void TestCSVParser::strippedCSVString()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QFETCH(QString, illegalStripped);
    QCOMPARE(StrippedCSV::strippedCSVString(text), stripped);
    QCOMPARE(StrippedCSV::strippedIllegalString(text), illegalStripped);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included after it because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCSVParser)
#include "tst_csvparser.moc"
