/*
 * Checks the charts of accounts that come with the program, their export as CSV and the cleaning
 * of text. loadChart() turns a tag into a Loaded value that holds either accounts or an error, and
 * applyChart() moves the accounts into a Client, or refuses and leaves the client as it was. The
 * charts themselves are tested as data too: rules that hold for each account, and a sample of
 * accounts with their exact values. The CSV tests compare bytes, first of the text alone and then
 * of the file on disk.
 */
#include "app/chartsofaccounts.h"
#include "app/exchangearchives.h"
#include "app/textcleaning.h"
#include "model/client.h"
#include "model/group.h"
#include "model/model.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace ChartsOfAccounts;

// Allows a list of accounts as a column of a data table, which csvLines_data() uses.
Q_DECLARE_METATYPE(QList<AccountPtr>)

namespace {

// The names under which an account record keeps its number and title; they must match the keys of
// the record exactly.
const QString numberKey = QStringLiteral("number");
const QString titleKey = QStringLiteral("title");

// Starts from a new Account and sets two values, so all other properties keep the defaults of the
// record.
AccountPtr account(const QString &number, const QString &title)
{
    auto made = std::make_shared<Account>();
    made->setValue(numberKey, Value::text(number));
    made->setValue(titleKey, Value::text(title));
    return made;
}

// An unreadable file and an empty one both give an empty array, so a test that expects an empty
// file has to check by other means that the writing worked.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file and counts a short write as a failure.
bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QString fromUcs4(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

// Has no members: each test builds its own clients, accounts and folders, so the order of the
// tests does not matter.
class TestCharts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagChoosesChart_data();
    void tagChoosesChart();

    void everyChartIsSane_data();
    void everyChartIsSane();
    void wellKnownAccounts_data();
    void wellKnownAccounts();
    void eachLoadGivesRecordsOfItsOwn();
    void unreadableChartLeavesAccounts_data();
    void unreadableChartLeavesAccounts();

    void csvLines_data();
    void csvLines();
    void csvFileIsWrittenAndReplaced();
    void failedCSVWriteIsReported_data();
    void failedCSVWriteIsReported();

    void zapGremlins_data();
    void zapGremlins();
};

void TestCharts::tagChoosesChart_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("chart");
    // Tags 1 to 3 have charts of their own. The rows around them show that a tag outside that
    // range ends up with Minimal and is not an error.
    QTest::newRow("1") << 1 << "SK03";
    QTest::newRow("2") << 2 << "SK04";
    QTest::newRow("3") << 3 << "SK07";
    QTest::newRow("0") << 0 << "Minimal";
    QTest::newRow("4") << 4 << "Minimal";
    QTest::newRow("-1") << -1 << "Minimal";
    // At the smallest int even a harmless looking tag - 1 would overflow.
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << "Minimal";
}

void TestCharts::tagChoosesChart()
{
    QFETCH(int, tag);
    QFETCH(QString, chart);
    // The name given for a tag and the chart actually loaded for it must agree, since both are
    // derived from the tag.
    QCOMPARE(chartForTag(tag), chart);
    QCOMPARE(loadChart(tag).chart, chart);
}

void TestCharts::everyChartIsSane_data()
{
    // The numbers are lower limits and not exact sizes, so a chart may gain accounts without a
    // change here. They catch a chart that was read only in part.
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("Minimal") << 0 << 10;
    QTest::newRow("SK03") << 1 << 50;
    QTest::newRow("SK04") << 2 << 50;
    QTest::newRow("SK07") << 3 << 40;
}

void TestCharts::everyChartIsSane()
{
    QFETCH(int, tag);
    QFETCH(int, atLeast);
    const Loaded chart = loadChart(tag);
    QVERIFY2(chart.ok(), qPrintable(chart.detail));
    QVERIFY(chart.accounts.size() >= atLeast);

    // Every key of a new account, with the kind the record defines.
    const QStringList keys = std::make_shared<Account>()->properties().keys();
    // Equal keys alone would not reveal a value of the wrong kind, such as the integer 1 where
    // taxBOOL needs a Bool, so the kind is checked for each key as well.
    const QHash<QString, Value::Kind> kinds = {
        {numberKey, Value::Kind::Text},
        {titleKey, Value::Kind::Text},
        {QStringLiteral("date"), Value::Kind::Date},
        {QStringLiteral("image"), Value::Kind::Text},
        {QStringLiteral("taxBOOL"), Value::Kind::Bool},
        {QStringLiteral("taxTag"), Value::Kind::Integer},
        {QStringLiteral("datevBOOL"), Value::Kind::Bool},
        {QStringLiteral("datevContaAccount"), Value::Kind::Text},
        {QStringLiteral("datevBookingKey"), Value::Kind::Text},
        {QStringLiteral("itemKind"), Value::Kind::Integer},
    };

    QSet<QString> numbers;
    QSet<QString> titles;
    // One row covers a whole chart, so the number and title go into the failure messages to tell
    // which account is meant.
    for (const AccountPtr &account : chart.accounts) {
        const QString number = account->text(numberKey);
        const QString title = account->text(titleKey);
        const QByteArray where = (number + QLatin1Char(' ') + title).toUtf8();
        QCOMPARE(account->properties().keys(), keys);
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            QVERIFY2(account->value(it.key()).kind() == it.value(),
                     QByteArray(where + ' ' + it.key().toUtf8()).constData());

        // "Nummer" and "Bezeichnung" are the German words for number and title; an account that
        // still carries them has a label where its own data belongs.
        QVERIFY2(!number.isEmpty() && number != QStringLiteral("Nummer"), where.constData());
        QVERIFY2(!title.isEmpty() && title != QStringLiteral("Bezeichnung"), where.constData());
        // wellKnownAccounts() looks accounts up by number, which works only if no number occurs
        // twice.
        QVERIFY2(!numbers.contains(number), where.constData());
        QVERIFY2(!titles.contains(title), where.constData());
        numbers.insert(number);
        titles.insert(title);
        QCOMPARE(account->text(QStringLiteral("image")), QString());

        // Kinds 1 and 2 are the ones in use. In the samples of wellKnownAccounts_data() revenues
        // and deposits have 2, while expenses and withdrawals have 1.
        const qint64 kind = account->integerValue(QStringLiteral("itemKind"));
        QVERIFY2(kind == 1 || kind == 2, where.constData());
        const qint64 taxTag = account->integerValue(QStringLiteral("taxTag"));
        QVERIFY2(taxTag >= 0 && taxTag <= 5, where.constData());
        // A tag without the flag would never reach an entry; a flag without a tag is no rate.
        QVERIFY2(account->boolValue(QStringLiteral("taxBOOL")) == (taxTag != 0), where.constData());
        const bool datev = account->boolValue(QStringLiteral("datevBOOL"));
        // The flag and the account text must go together: true with "8400" passes because true !=
        // false, true with an empty text fails because true != true, and false with a text fails
        // too.
        QVERIFY2(datev != account->text(QStringLiteral("datevContaAccount")).isEmpty(),
                 where.constData());
        // An account without the flag must not carry a leftover booking key either.
        if (!datev)
            QVERIFY2(account->text(QStringLiteral("datevBookingKey")).isEmpty(), where.constData());
    }
}

// A sample with exact values, which the general rules of everyChartIsSane() cannot confirm. The
// same purpose has different numbers in different charts: revenue at 19 % is 8400 in SK03 and 4400
// in SK04. In these rows tag 1 goes with 19 %, 2 with 7 % and 3 with 13 %, while accounts without
// tax have false and 0.
void TestCharts::wellKnownAccounts_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("tax");
    QTest::addColumn<int>("taxTag");
    QTest::addColumn<int>("kind");

    QTest::newRow("SK03 revenue 19") << 1 << "8400"
                                     << "Erlöse 19 % USt" << true << 1 << 2;
    QTest::newRow("SK03 revenue 7") << 1 << "8300"
                                    << "Erlöse 7 % USt" << true << 2 << 2;
    // Free of tax and yet flagged: tag 4 is a tag like the others, so taxBOOL is true here, unlike
    // for rent or transit.
    QTest::newRow("SK03 EU delivery")
        << 1 << "8125"
        << "Steuerfreie innergemeinschaftliche Lieferungen § 4 Nr. 1b UStG" << true << 4 << 2;
    QTest::newRow("SK03 office") << 1 << "4930"
                                 << "Bürobedarf" << true << 1 << 1;
    QTest::newRow("SK03 postage") << 1 << "4910"
                                  << "Porto" << true << 4 << 1;
    QTest::newRow("SK03 rent") << 1 << "4210"
                               << "Miete (unbewegliche Wirtschaftsgüter)" << false << 0 << 1;
    QTest::newRow("SK03 transit") << 1 << "1360"
                                  << "Geldtransit" << false << 0 << 1;
    QTest::newRow("SK03 withdrawals") << 1 << "1800"
                                      << "Privatentnahmen allgemein" << false << 0 << 1;
    QTest::newRow("SK03 deposits") << 1 << "1890"
                                   << "Privateinlagen" << false << 0 << 2;
    QTest::newRow("SK04 revenue 19") << 2 << "4400"
                                     << "Erlöse 19 % USt" << true << 1 << 2;
    QTest::newRow("SK04 revenue 7") << 2 << "4300"
                                    << "Erlöse 7 % USt" << true << 2 << 2;
    QTest::newRow("SK04 office") << 2 << "6815"
                                 << "Bürobedarf" << true << 1 << 1;
    QTest::newRow("SK04 hospitality") << 2 << "6640"
                                      << "Bewirtungskosten" << true << 1 << 1;
    QTest::newRow("SK04 transit") << 2 << "1460"
                                  << "Geldtransit" << false << 0 << 1;
    QTest::newRow("SK04 deposits") << 2 << "2180"
                                   << "Privateinlagen" << false << 0 << 2;
    QTest::newRow("SK07 revenue third rate") << 3 << "4020"
                                             << "Erlöse 13 %" << true << 3 << 2;
    QTest::newRow("Minimal revenue") << 0 << "1000"
                                     << "Einnahmen 19 % USt" << true << 1 << 2;
}

void TestCharts::wellKnownAccounts()
{
    QFETCH(int, tag);
    QFETCH(QString, number);
    QFETCH(QString, title);
    QFETCH(bool, tax);
    QFETCH(int, taxTag);
    QFETCH(int, kind);

    const Loaded chart = loadChart(tag);
    QVERIFY(chart.ok());
    // Stays null if the number is missing, so the check after the loop must come before the first
    // access to the account.
    AccountPtr found;
    for (const AccountPtr &account : chart.accounts) {
        if (account->text(numberKey) == number)
            found = account;
    }
    QVERIFY2(found, qPrintable(number));
    QCOMPARE(found->text(titleKey), title);
    QCOMPARE(found->boolValue(QStringLiteral("taxBOOL")), tax);
    QCOMPARE(found->integerValue(QStringLiteral("taxTag")), taxTag);
    QCOMPARE(found->integerValue(QStringLiteral("itemKind")), kind);
}

void TestCharts::eachLoadGivesRecordsOfItsOwn()
{
    // The same chart is loaded twice, once for each client, since records shared between them
    // would carry an edit from one client to the other.
    Client first;
    Client second;
    QVERIFY(applyChart(first, loadChart(1)));
    QVERIFY(applyChart(second, loadChart(1)));
    QCOMPARE(first.accounts()->size(), second.accounts()->size());
    // Both the lists and the single records in them have to be different objects. The loop uses
    // one index for both lists and relies on the equal sizes checked before.
    QVERIFY(first.accounts() != second.accounts());
    for (qsizetype i = 0; i < first.accounts()->size(); ++i)
        QVERIFY(first.accounts()->at(i) != second.accounts()->at(i));

    // The title is copied before the edit, so the final comparison is with the value from before.
    const QString title = second.accounts()->first()->text(titleKey);
    first.accounts()->first()->setValue(titleKey, Value::text(QStringLiteral("Geändert")));
    QCOMPARE(second.accounts()->first()->text(titleKey), title);
}

// The contents go from no file, through bytes that are no archive, to valid archives that hold the
// wrong things. The last three can be read as archives, so they test whether the loader also looks
// at what it has read.
void TestCharts::unreadableChartLeavesAccounts_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all

    auto group = std::make_shared<Group>();
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not an archive") << QByteArray("number;title\n4400;Erlöse\n");
    // Encodes a real list with one account and keeps its first 60 bytes, so the beginning looks
    // right but the rest is missing.
    QTest::newRow("cut off")
        << ExchangeArchives::encodeAccounts({std::make_shared<Account>()}).left(60);
    QTest::newRow("database root") << KeyedArchive::archive(ArchiveNode::fromDictionary(
        {{QStringLiteral("clients2015"), ArchiveNode::fromObjects(QList<ClientPtr>{})}}));
    // The root key is the expected one, but its list holds Group objects, so checking the key
    // alone would let them through as accounts.
    QTest::newRow("account list of categories") << KeyedArchive::archive(
        ArchiveNode::fromDictionary({{ExchangeArchives::accountsRootKey,
                                      ArchiveNode::fromObjects(QList<GroupPtr>{group})}}));
    // The account itself is the root here, without the dictionary that should lead to the list.
    QTest::newRow("one account as root")
        << KeyedArchive::archiveObject(std::make_shared<Account>());
}

void TestCharts::unreadableChartLeavesAccounts()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SK03.kmdb"));
    // Empty content means the file is not created at all, which is the row for the missing file.
    if (!content.isEmpty())
        QVERIFY(writeBytes(path, content));

    const Loaded chart = loadChartFile(path, QStringLiteral("SK03"));
    // A failed load must give no accounts, an error that names the chart and a detail that is not
    // empty.
    QVERIFY(!chart.ok());
    QVERIFY(chart.accounts.isEmpty());
    QVERIFY(chart.error.contains(QStringLiteral("SK03")));
    QVERIFY(!chart.detail.isEmpty());

    Client client;
    // The client starts with an account of its own, so that losing it would be noticed.
    const RecordList<Account> before =
        makeList<Account>({account(QStringLiteral("1"), QStringLiteral("Eigenes"))});
    client.setAccounts(before);
    QVERIFY(!applyChart(client, chart));
    // The client must still have the list it had before; the size is checked as well, to catch a
    // list that was changed in place.
    QCOMPARE(client.accounts(), before);
    QCOMPARE(client.accounts()->size(), 1);
}

// The expected format has no heading line: one line for each account, number and title both in
// quotes, a semicolon between them and a line feed at the end.
void TestCharts::csvLines_data()
{
    QTest::addColumn<QList<AccountPtr>>("accounts");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QList<AccountPtr>() << QByteArray();
    // The numbers are deliberately out of order, so sorting them would fail this row. Umlauts are
    // expected as UTF-8, two bytes each.
    QTest::newRow("three accounts in the order given")
        << QList<AccountPtr>{account("8400", "Erlöse 19 % USt"), account("1360", "Geldtransit"),
                             account("4930", "Bürobedarf")}
        << QByteArray("\"8400\";\"Erl\xc3\xb6se 19 % USt\"\n"
                      "\"1360\";\"Geldtransit\"\n"
                      "\"4930\";\"B\xc3\xbc"
                      "robedarf\"\n");
    // A quote inside a value is written twice: 4"7 becomes "4""7", and a title that is a single
    // quote becomes four quotes in a row.
    QTest::newRow("quotes are doubled")
        << QList<AccountPtr>{account("4\"7", "Der \"gute\" Zweck"), account("1", "\"")}
        << QByteArray("\"4\"\"7\";\"Der \"\"gute\"\" Zweck\"\n\"1\";\"\"\"\"\n");
    QTest::newRow("semicolon, line feed and empty title stay inside the quotes")
        << QList<AccountPtr>{account("1", "a;b\nc"), account("2", QString())}
        << QByteArray("\"1\";\"a;b\nc\"\n\"2\";\"\"\n");
    // The export writes values as they are and does not clean them: U+FFFF appears as its three
    // UTF-8 bytes.
    QTest::newRow("gremlins inside values stay")
        << QList<AccountPtr>{account("1", QStringLiteral("x\uFFFF"))}
        << QByteArray("\"1\";\"x\xef\xbf\xbf\"\n");

    // The empty text number is replaced by an integer value. It must come out as 1200 and in
    // quotes, just like a number kept as text.
    auto numeric = account(QString(), "Zahl");
    numeric->setValue(numberKey, Value::fromInteger(1200));
    QTest::newRow("a number stored as a number")
        << QList<AccountPtr>{numeric} << QByteArray("\"1200\";\"Zahl\"\n");
}

void TestCharts::csvLines()
{
    QFETCH(QList<AccountPtr>, accounts);
    QFETCH(QByteArray, expected);
    const QByteArray csv = ChartsOfAccounts::accountsCSV(accounts);
    QCOMPARE(csv, expected);
    // The output must not start with a byte order mark, and lines end in a line feed without a
    // carriage return.
    QVERIFY(!csv.startsWith("\xef\xbb\xbf"));
    QVERIFY(!csv.contains('\r'));
}

void TestCharts::csvFileIsWrittenAndReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Kontenrahmen Firma.csv"));
    // The old content is much longer than the new one, so bytes left over from it would show in
    // the comparison.
    QVERIFY(writeBytes(path, QByteArray(4096, 'x')));

    const QList<AccountPtr> accounts = {account("1", "Eins"), account("2", "Zwei"),
                                        account("3", "Drei")};
    const WriteResult result = writeAccountsCSV(accounts, path);
    QVERIFY2(result.ok(), qPrintable(result.detail));
    const QByteArray written = fileBytes(path);
    QCOMPARE(written, QByteArray("\"1\";\"Eins\"\n\"2\";\"Zwei\"\n\"3\";\"Drei\"\n"));
    QCOMPARE(written.count('\n'), 3);
    // Nothing else may remain in the folder, such as a temporary file used for writing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Kontenrahmen Firma.csv"});

    // An empty list is no error: the file is replaced by an empty one. ok() is checked first
    // because fileBytes() would also return nothing for a missing file.
    QVERIFY(writeAccountsCSV({}, path).ok());
    QCOMPARE(fileBytes(path), QByteArray());
}

void TestCharts::failedCSVWriteIsReported_data()
{
    QTest::addColumn<QString>("relativePath");
    // The missing folder must not be created on the way, and in the second row the path already
    // belongs to a folder, which cannot be opened for writing.
    QTest::newRow("missing folder") << "fehlt/Konten.csv";
    QTest::newRow("path is a folder") << "Ordner";
}

void TestCharts::failedCSVWriteIsReported()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ordner")));
    const QString path = dir.filePath(relativePath);

    const WriteResult result = writeAccountsCSV({account("1", "Eins")}, path);
    QVERIFY(!result.ok());
    // The error has to contain the file name, so the user can tell which export failed.
    QVERIFY(result.error.contains(QFileInfo(path).fileName()));
    QVERIFY(!result.detail.isEmpty());
    // No file may exist after the failure, not even an empty one.
    QVERIFY(!QFileInfo(path).isFile());
}

// Only the two ends are cleaned, and only of noncharacters and unassigned code points. Blanks,
// tabs, line feeds, quotes and control characters are assigned, so they stay even at the ends;
// this is not a trim.
void TestCharts::zapGremlins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A code point without a character, below U+FFFF. The rows built on it hold as long as Unicode
    // leaves it unassigned.
    const QString unassignedBmp = QStringLiteral("\u0378");
    const QString unassignedAstral = fromUcs4(0x50000); // plane 5 holds no characters
    const QString astralLetter = fromUcs4(0x1D400);     // MATHEMATICAL BOLD CAPITAL A
    // The first half of a surrogate pair without its second half.
    const QChar loneHigh(char16_t(0xD800));

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks and line feeds at the ends stay")
        << QStringLiteral("\n  Konten \n\n") << QStringLiteral("\n  Konten \n\n");
    QTest::newRow("tabs, returns, controls and quotes at the ends stay")
        << QStringLiteral("\t\"\u0001x\u0001\"\r") << QStringLiteral("\t\"\u0001x\u0001\"\r");
    QTest::newRow("trailing U+FFFF") << QStringLiteral("abc\uFFFF") << QStringLiteral("abc");
    QTest::newRow("leading U+FFFE") << QStringLiteral("\uFFFEabc") << QStringLiteral("abc");
    // Several gremlins in a row must all go, and the cleaning stops at the first assigned
    // character, here the blank in front and the line feed at the back.
    QTest::newRow("noncharacter U+FDD0 and unassigned code points at both ends")
        << QStringLiteral("\uFDD0") + unassignedBmp + QStringLiteral(" a\n") + unassignedBmp
        << QStringLiteral(" a\n");
    QTest::newRow("unassigned inside stays")
        << QStringLiteral("\uFFFFa") + unassignedBmp + QStringLiteral("b\uFFFF")
        << QStringLiteral("a") + unassignedBmp + QStringLiteral("b");
    // The code point takes two UTF-16 units. Both must be removed; testing one unit at a time
    // would see two surrogates and no unassigned code point.
    QTest::newRow("unassigned astral code point at the end")
        << QStringLiteral("abc") + unassignedAstral << QStringLiteral("abc");
    QTest::newRow("unassigned astral code point at the start")
        << unassignedAstral + QStringLiteral("abc") << QStringLiteral("abc");
    // The counterpart: a pair that forms an assigned letter must survive whole at both ends.
    QTest::newRow("assigned astral letters at the ends stay")
        << astralLetter + QStringLiteral("x") + astralLetter
        << astralLetter + QStringLiteral("x") + astralLetter;
    // Unicode gives surrogates a category of their own, which is not that of unassigned code
    // points, so a single half stays.
    QTest::newRow("lone surrogates are assigned")
        << QString(loneHigh) + QStringLiteral("x") + QString(loneHigh)
        << QString(loneHigh) + QStringLiteral("x") + QString(loneHigh);
    // With nothing left to keep, the cleaning from the front and from the back must not run past
    // each other.
    QTest::newRow("nothing but gremlins")
        << QStringLiteral("\uFFFF") + unassignedAstral + QStringLiteral("\uFFFE") << QString();
}

void TestCharts::zapGremlins()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextCleaning::zapGremlinsInString(text), expected);
}

// Runs without a display. The moc file has to be included below because the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCharts)
#include "tst_charts.moc"
