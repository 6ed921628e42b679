/*
 * Runs CSV bytes through the same steps for each test: write a file, read its rows, build entries
 * with the rates of the settings, and append them to the fixture's period. Data functions supply
 * the cells and the expected results, and the test functions compare fields bit by bit or look for
 * the reason of a refusal. A refused file must leave just the entry made by hand. The temporary
 * directory is shared by the whole run, so each settings file is named after its test or data row
 * to keep rates from carrying over.
 */
#include "import/csvimport.h"
#include "importtesthelpers.h"
#include "entries/amountcases.h"
#include "foundation/textfileencoding.h"
#include "platform/encodings.h"

#include <QDateTime>
#include <cmath>

// The CSV import from the file to the entries of the period: the amount fields of the four kinds
// of row, the rate tags, the delimiters and the encoding, and files refused as a whole.
class TestCsvImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referenceRows_data();
    void referenceRows();
    void tags_data();
    void tags();
    void delimitersAndEncoding_data();
    void delimitersAndEncoding();
    void encodingOfTheWholeFile_data();
    void encodingOfTheWholeFile();
    void refusedFilesLeaveThePeriodAlone_data();
    void refusedFilesLeaveThePeriodAlone();
    void manyTextsKeepTheirOwn();
    void amountsAtTheBound_data();
    void amountsAtTheBound();

private:
    // Gives back the entries it appended, or an empty list when the file is refused; the error is
    // written only on refusal, so a caller can test it for emptiness after a success.
    QList<ItemPtr> import(ImportFixture &f, const QByteArray &windows1252, QString *error = nullptr);
    QTemporaryDir m_dir;
};

// The bytes reach the file unchanged, in whatever encoding the caller made them. Reading and
// building can each refuse the file, and both return before anything is appended, which is what
// the tests of refused files rely on.
QList<ItemPtr> TestCsvImport::import(ImportFixture &f, const QByteArray &bytes, QString *error)
{
    const QString path = writeFile(m_dir, QStringLiteral("import.csv"), bytes);
    const auto rows = CsvImport::readFile(path);
    if (!rows.ok()) {
        if (error)
            *error = rows.error;
        return {};
    }
    // Rates are taken from the settings at each call, so a test may change them after constructing
    // the fixture.
    const auto built = CsvImport::buildEntries(rows.value, ConfiguredRates::fromSettings(f.settings));
    if (!built.ok()) {
        if (error)
            *error = built.error;
        return {};
    }
    // The period receives the same objects that are returned, so tests can compare pointers as
    // well as fields.
    CsvImport::appendEntries(f.items(), built.value);
    return built.value;
}

// The sign of the amount picks the kind, 1 for an expense and 2 for an income, and zero counts as
// income. The amount cell is gross.
void TestCsvImport::referenceRows_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("kind");
    // taxFee, taxFeeGet, taxFeePay, incomeWith, incomeWithout, expenseWith, expenseWithout,
    // amount, finalAmount, finalAmountWith, finalAmountWithout
    QTest::addColumn<QList<double>>("fields");
    QTest::addColumn<QString>("image");
    // Of 119 gross at 19 percent, 119 × 19 / 119 = 19 is VAT and 100 is net. An expense has its
    // VAT in taxFeeGet and negative expense fields, while amount keeps the size without the sign.
    QTest::newRow("expense with VAT") << "-119,00" << "19" << 1
        << QList<double>{19, 19, 0, 0, 0, -119, -100, 119, -119, -119, -100} << "miniItemRedTax";
    // The same numbers as an income: the VAT moves to taxFeePay and the income fields are filled
    // instead.
    QTest::newRow("income with VAT") << "119" << "19" << 2
        << QList<double>{19, 0, 19, 119, 100, 0, 0, 119, 119, 119, 100} << "miniItemGreenTax";
    // Without VAT, the fields with and without tax hold the same -50.5.
    QTest::newRow("expense without VAT") << "-50,5" << "0" << 1
        << QList<double>{0, 0, 0, 0, 0, -50.5, -50.5, 50.5, -50.5, -50.5, -50.5} << "miniItemRed";
    // An empty rate cell counts as no VAT. The zeros must be positive, since bits() tells -0 from
    // 0.
    QTest::newRow("income without VAT") << "0" << "" << 2
        << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "miniItemGreen";
}

void TestCsvImport::referenceRows()
{
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(int, kind);
    QFETCH(QList<double>, fields);
    QFETCH(QString, image);
    ImportFixture f(m_dir.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag())));
    // The nine columns are date, misc1, title, number, group, account number, account, rate and
    // amount; the number is left empty. The rate stands before the amount, so it is also the first
    // argument.
    const QString row = QStringLiteral("31.12.2015;R1;Bürobedarf;;Büro;650;Bürobedarf;%1;%2\n")
                            .arg(rate, amount);
    const QList<ItemPtr> made = import(f, *Encodings::encode(row, Encodings::Encoding::Windows1252));
    QCOMPARE(made.size(), 1);
    QCOMPARE(f.entries().size(), 2);
    // Entries are appended, so the imported one follows the one made by hand.
    const ItemPtr e = f.entries().last();
    QCOMPARE(e, made.first());
    // Same order as the list of expected fields; the two are matched by index.
    const QStringList keys{"taxFee", "taxFeeGet", "taxFeePay", "incomeWith", "incomeWithout",
                           "expenseWith", "expenseWithout", "amount", "finalAmount",
                           "finalAmountWith", "finalAmountWithout"};
    for (int i = 0; i < keys.size(); ++i) {
        // The kind is checked apart from the number, because a field that holds 0 must also be
        // stored as a float.
        QVERIFY2(e->value(keys[i]).kind() == Value::Kind::Float, qPrintable(keys[i]));
        QVERIFY2(bits(e->floatValue(keys[i])) == bits(fields[i]), qPrintable(keys[i]));
    }
    QCOMPARE(e->integerValue(ItemKey::kind), kind);
    QCOMPARE(e->value(ItemKey::image), Value::image(image));
    QCOMPARE(e->text(ItemKey::misc1), QStringLiteral("R1"));
    QCOMPARE(e->text(ItemKey::title), QStringLiteral("Bürobedarf"));
    QCOMPARE(e->text(ItemKey::number), QString());
    QCOMPARE(e->text(ItemKey::group), QStringLiteral("Büro"));
    QCOMPARE(e->text(ItemKey::accountNumber), QStringLiteral("650"));
    QCOMPARE(e->text(ItemKey::account), QStringLiteral("Bürobedarf"));
    // A date without a time becomes midnight in local time.
    QCOMPARE(e->value(ItemKey::date).toDateTime(), QDateTime(QDate(2015, 12, 31), QTime(0, 0)));
    QCOMPARE(e->text(ItemKey::UUID), QString());
    QVERIFY(!e->boolValue(ItemKey::unpaidBool));
    // Appending must not leave the new entries selected.
    QVERIFY(f.items().selectedObjects().isEmpty());
}

// A tag is the position of the matching rate, 1 to 3, and 0 means no VAT. A rate that matches none
// of those set up refuses the file.
void TestCsvImport::tags_data()
{
    QTest::addColumn<float>("rate3");
    QTest::addColumn<float>("rate2");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("tag");
    QTest::addColumn<double>("vat");
    QTest::newRow("seven is the second rate") << 0.0f << 7.0f << "7" << true << 2 << 7.0;
    QTest::newRow("third rate set") << 16.0f << 7.0f << "16" << true << 3 << 16.0;
    // The second rate is set to 19 like the first, so a search from the other end would give tag
    // 2.
    QTest::newRow("equal rates take the first") << 0.0f << 19.0f << "19" << true << 1 << 19.0;
    QTest::newRow("zero carries no VAT") << 0.0f << 7.0f << "0" << true << 0 << 0.0;
    QTest::newRow("empty carries no VAT") << 0.0f << 7.0f << "" << true << 0 << 0.0;
    QTest::newRow("unconfigured rate refused") << 0.0f << 7.0f << "16" << false << 0 << 0.0;
    QTest::newRow("comma fraction refused") << 0.0f << 7.0f << "7,5" << false << 0 << 0.0;
}

void TestCsvImport::tags()
{
    QFETCH(float, rate3);
    QFETCH(float, rate2);
    QFETCH(QString, cell);
    QFETCH(bool, accepted);
    QFETCH(int, tag);
    QFETCH(double, vat);
    ImportFixture f(m_dir.filePath(QStringLiteral("tags-%1.conf").arg(QTest::currentDataTag())));
    // Replaces the fixture's 7. The third rate is written only when the row has one, so 0 in the
    // data means that the setting is absent.
    f.settings.setFloat(QStringLiteral("prefs2Rate"), rate2);
    if (rate3 > 0)
        f.settings.setFloat(QStringLiteral("prefs3Rate"), rate3);
    // With a net amount of 100 the VAT equals the rate: for 7 the gross is 107, and 107 × 7 / 107
    // = 7.
    const double gross = 100.0 + vat;
    QString error;
    const QList<ItemPtr> made = import(
        f, QStringLiteral("1.1.2016;R;T;N;K;1;A;%1;%2\n").arg(cell).arg(gross).toLatin1(), &error);
    QCOMPARE(made.size(), accepted ? 1 : 0);
    if (!accepted) {
        // The message must begin with the line and the cell as it was written; what follows is
        // left open.
        QVERIFY(error.startsWith(QStringLiteral("Zeile 1: Steuersatz „%1“").arg(cell)));
        QCOMPARE(f.entries().size(), 1);
        return;
    }
    QCOMPARE(made[0]->integerValue(ItemKey::taxTag), tag);
    QCOMPARE(made[0]->boolValue(ItemKey::taxBool), tag != 0);
    QCOMPARE(bits(made[0]->floatValue(ItemKey::taxFee)), bits(vat));
}

// The bytes are Windows-1252: FC is ü, E9 is é and 80 is €, which Latin-1 would not give.
void TestCsvImport::delimitersAndEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("semicolon") << QByteArray("\"3.2.2016\";\"R\xfc\";\"Caf\xe9 \x80\";N;K;1;A;19;\"1.190,00\"\r\n");
    // The amount has to be quoted here, since its decimal comma would otherwise end the cell.
    QTest::newRow("comma") << QByteArray("3.2.2016,R\xfc,\"Caf\xe9 \x80\",N,K,1,A,19,\"1.190,00\"\n");
    // The empty line at the end must not count as a row; the test expects one entry.
    QTest::newRow("tab") << QByteArray("3.2.2016\tR\xfc\tCaf\xe9 \x80\tN\tK\t1\tA\t19\t1.190,00\n\n");
}

void TestCsvImport::delimitersAndEncoding()
{
    QFETCH(QByteArray, bytes);
    ImportFixture f(m_dir.filePath(QStringLiteral("enc-%1.conf").arg(QTest::currentDataTag())));
    const QList<ItemPtr> made = import(f, bytes);
    QCOMPARE(made.size(), 1);
    QCOMPARE(made[0]->text(ItemKey::misc1), QStringLiteral("Rü"));
    QCOMPARE(made[0]->text(ItemKey::title), QStringLiteral("Café €"));
    QCOMPARE(bits(made[0]->floatValue(ItemKey::finalAmount)), bits(1190));
    QCOMPARE(made[0]->value(ItemKey::date).toDateTime().date(), QDate(2016, 2, 3));
}

// The same two rows are written in several encodings, with and without a byte order mark. The
// quotes „“ and the € sign lie outside Latin-1, so a reader that took the bytes for Latin-1 would
// be noticed.
void TestCsvImport::encodingOfTheWholeFile_data()
{
    using Kind = TextFileEncoding::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal"); // empty: the two entries are made
    const QString rows =
        QStringLiteral("31.12.2015;R1;Bürobedarf Müller;;Büro;650;Bürobedarf;19;-119,00\r\n"
                       "2.1.2016;R2;Honorar „Köln“ 10 €;RE-7;Büro;8400;Erlöse;19;1.190,00\r\n");
    const QByteArray cp1252 = *Encodings::encode(rows, Encodings::Encoding::Windows1252);
    const QByteArray utf8 = rows.toUtf8();
    QString tabs = rows;
    tabs.replace(QLatin1Char(';'), QLatin1Char('\t'));
    // Starts with the byte order mark FF FE; each character then follows with its low byte first.
    QByteArray utf16("\xff\xfe");
    for (const QChar c : tabs)
        utf16 += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    // There is no mark here, but the FC of "Bürobedarf" cannot occur in UTF-8, so the bytes
    // themselves rule that encoding out.
    QTest::newRow("Windows-1252") << cp1252 << int(Kind::Windows1252) << QString();
    QTest::newRow("UTF-8") << utf8 << int(Kind::Utf8) << QString();
    QTest::newRow("UTF-8 with BOM") << "\xef\xbb\xbf" + utf8 << int(Kind::Utf8) << QString();
    // A spreadsheet's "Unicode-Text".
    QTest::newRow("UTF-16 LE with BOM, tabs") << utf16 << int(Kind::Utf16LE) << QString();
    const QString refused = QStringLiteral("Die Zeichen passen nicht zur gewählten Kodierung.");
    QTest::newRow("UTF-8 BOM, then a Windows-1252 byte")
        << "\xef\xbb\xbf" + utf8.left(utf8.indexOf('\n') + 1)
               + "2.1.2016;R2;M\xfcller;;B;1;A;19;1\r\n"
        << int(Kind::Utf8) << QStringLiteral("Zeile 2: ") + refused;
    // The search starts after the mark and looks for the two bytes of a line feed; adding 2 keeps
    // both. The bytes 00 DC that follow are U+DC00, the second half of a surrogate pair without
    // its first. The lengths are given because the strings contain zero bytes.
    QTest::newRow("UTF-16 LE BOM, lone surrogate on line 2")
        << utf16.left(utf16.indexOf(QByteArray("\n\0", 2)) + 2) + QByteArray("\x00\xdc", 2)
        << int(Kind::Utf16LE) << QStringLiteral("Zeile 2: ") + refused;
}

// The whole file decides its encoding once; every encoding gives the same entries with their
// umlauts, and bytes that break the encoding a byte order mark names refuse the file.
void TestCsvImport::encodingOfTheWholeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    ImportFixture f(m_dir.filePath(QStringLiteral("whole-%1.conf").arg(QTest::currentDataTag())));
    const QString path = writeFile(m_dir, QStringLiteral("whole.csv"), bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The encoding is found once from the open file and once from the bytes in memory, and both
    // ways must agree.
    QCOMPARE(int(TextFileEncoding::of(file).kind), kind);
    QCOMPARE(int(TextFileEncoding::of(bytes).kind), kind);
    QString error;
    const QList<ItemPtr> made = import(f, bytes, &error);
    if (!refusal.isEmpty()) {
        QCOMPARE(error, refusal);
        QCOMPARE(f.entries(), QList<ItemPtr>{f.existing});
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(made.size(), 2);
    QCOMPARE(made[0]->text(ItemKey::title), QStringLiteral("Bürobedarf Müller"));
    QCOMPARE(made[0]->text(ItemKey::group), QStringLiteral("Büro"));
    QCOMPARE(made[0]->text(ItemKey::account), QStringLiteral("Bürobedarf"));
    QCOMPARE(made[0]->value(ItemKey::date).toDateTime(),
             QDateTime(QDate(2015, 12, 31), QTime(0, 0)));
    QCOMPARE(bits(made[0]->floatValue(ItemKey::finalAmount)), bits(-119));
    QCOMPARE(made[1]->text(ItemKey::title), QStringLiteral("Honorar „Köln“ 10 €"));
    QCOMPARE(made[1]->text(ItemKey::group), QStringLiteral("Büro"));
    QCOMPARE(made[1]->text(ItemKey::account), QStringLiteral("Erlöse"));
    QCOMPARE(made[1]->text(ItemKey::number), QStringLiteral("RE-7"));
    // 1.190,00 gross at 19 percent is 1190 / 1.19 = 1000 net.
    QCOMPARE(bits(made[1]->floatValue(ItemKey::finalAmountWithout)), bits(1000));
    QCOMPARE(f.entries().mid(1), made);
}

void TestCsvImport::refusedFilesLeaveThePeriodAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good("1.1.2016;R;T;N;K;1;A;19;119\n");
    QTest::newRow("empty") << QByteArray() << "keine Zeile";
    QTest::newRow("bad date") << good + good + good + "31.02.2015;R;T;N;K;1;A;19;119\n"
                              << "Zeile 4: Datum „31.02.2015“ ungültig";
    QTest::newRow("short row") << good + "1.1.2016;R;T\n" << "Zeile 2: 3 statt 9 Spalten";
    QTest::newRow("bad amount") << good + "1.1.2016;R;T;N;K;1;A;19;Summe\n"
                                << "Zeile 2: Betrag „Summe“ ungültig";
    // A point before three digits would group thousands, but no grouped number starts with a lone
    // 0, so the cell is refused instead of being read as 190 or 0.19.
    QTest::newRow("amount 0.190") << good + good + "1.1.2016;R;T;N;K;1;A;19;0.190\n"
                                  << "Zeile 3: Betrag „0.190“ ungültig";
    // Only the line number is looked for, not the wording.
    QTest::newRow("unbalanced quote") << good + "1.1.2016;\"R;T;N;K;1;A;19;119\n" << "2";
}

void TestCsvImport::refusedFilesLeaveThePeriodAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ImportFixture f(m_dir.filePath(QStringLiteral("bad-%1.conf").arg(QTest::currentDataTag())));
    QString error;
    QVERIFY(import(f, bytes, &error).isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(f.entries().size(), 1);
    QCOMPARE(f.entries().first(), f.existing);
}

// Repeated cell texts are shared between entries through a small table; more distinct texts
// than it holds, met out of order, must still each land in their own entry.
void TestCsvImport::manyTextsKeepTheirOwn()
{
    ImportFixture f(m_dir.filePath(QStringLiteral("texts.conf")));
    constexpr int distinct = 3000;
    // 7919 and 3000 share no factor, so 3000 rows in a row meet each text once, out of order: 0,
    // 1919, 838 and so on. The second 3000 rows repeat the sequence, so each text returns long
    // after its first use. The largest product, 5999 × 7919, still fits an int.
    const auto textOf = [](int row) { return (row * 7919) % distinct; };
    QByteArray bytes;
    for (int i = 0; i < 2 * distinct; ++i) {
        // The second argument fills four cells, so title, group, account number and account of a
        // row share one number, while misc1 stays unique to the row.
        bytes += QStringLiteral("1.1.2016;R%1;Titel %2;N;Kat %2;%2;Konto %2;0;1\n")
                     .arg(i)
                     .arg(textOf(i))
                     .toLatin1();
    }
    const QList<ItemPtr> made = import(f, bytes);
    QCOMPARE(made.size(), 2 * distinct);
    for (int i = 0; i < made.size(); ++i) {
        const QString k = QString::number(textOf(i));
        const ItemPtr &e = made[i];
        QCOMPARE(e->text(ItemKey::misc1), QStringLiteral("R%1").arg(i));
        QCOMPARE(e->text(ItemKey::title), QStringLiteral("Titel ") + k);
        QCOMPARE(e->text(ItemKey::group), QStringLiteral("Kat ") + k);
        QCOMPARE(e->text(ItemKey::accountNumber), k);
        QCOMPARE(e->text(ItemKey::account), QStringLiteral("Konto ") + k);
    }
    // The list of the period's entries on screen follows the one-step append.
    QCOMPARE(f.items().count(), 2 * distinct + 1);
    QCOMPARE(f.entries().mid(1), made);
}

void TestCsvImport::amountsAtTheBound_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("value");
    for (const AmountCase &c : amountCases)
        QTest::newRow(c.name) << c.text() << int(c.csv) << c.value;
}

// An amount of the seventh row is stored as its float, finite, and read back so from the
// archive; or the file is refused with that row named among its faults, and nothing of it is
// imported.
void TestCsvImport::amountsAtTheBound()
{
    QFETCH(QString, cell);
    QFETCH(int, outcome);
    QFETCH(double, value);
    ImportFixture f(m_dir.filePath(QStringLiteral("bound-%1.conf").arg(QTest::currentDataTag())));
    QByteArray bytes;
    for (int i = 0; i < 6; ++i)
        bytes += "1.1.2016;R;Gut;N;K;8400;Erlöse;0;119\n";
    bytes += "2.1.2016;R;Grenze;N;K;8400;Erlöse;0;" + cell.toUtf8() + "\n";
    bytes += "3.1.2016;R;Kaputt;N;K;8400;Erlöse;0;Summe\n";
    const QString path = writeFile(m_dir, QStringLiteral("bound.csv"), bytes);
    const auto rows = CsvImport::readFile(path);
    QVERIFY(rows.ok());
    QList<CentShift::Row> shifts;
    const auto built =
        CsvImport::buildEntries(rows.value, ConfiguredRates::fromSettings(f.settings), &shifts);
    QVERIFY(!built.ok());
    const QString quoted = QStringLiteral("„%1“").arg(cell);
    switch (outcome) {
    case AmountCase::NoNumber:
        QVERIFY2(built.error.contains(QStringLiteral("Zeile 7: Betrag %1 ungültig\n").arg(quoted)),
                 qPrintable(built.error));
        break;
    case AmountCase::TooLarge:
        QVERIFY2(built.error.contains(
                     QStringLiteral("Zeile 7: Betrag %1 zu groß (höchstens 9.999.999,99 €)\n")
                         .arg(quoted)),
                 qPrintable(built.error));
        break;
    default:
        // An amount that is neither unreadable nor too large must not be blamed for the refusal.
        QVERIFY2(!built.error.contains(QStringLiteral("Zeile 7")), qPrintable(built.error));
    }
    // The other fault named as well; nothing of the file in the period.
    QVERIFY(built.error.contains(QStringLiteral("Zeile 8: Betrag „Summe“ ungültig")));
    // A refused file must not report shifts either, although the caller passed a list for them.
    QVERIFY(shifts.isEmpty());
    QCOMPARE(f.entries().size(), 1);
    if (outcome != AmountCase::Taken)
        return;

    // Without the broken last row the file goes in whole.
    bytes.truncate(bytes.lastIndexOf("3.1.2016"));
    QString error;
    const QList<ItemPtr> made = import(f, bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(made.size(), 7);
    const float a = float(value) + 0.0f; // "-0" is 0: an income
    // Applied to the entry just made and again to its copy from the archive, so a value lost in
    // writing or reading shows up.
    const auto check = [&](const ItemPtr &entry) {
        QCOMPARE(bits(entry->floatValue(ItemKey::finalAmount)), bits(a));
        QCOMPARE(bits(entry->floatValue(ItemKey::amount)), bits(std::fabs(a)));
        QCOMPARE(entry->integerValue(ItemKey::kind), a < 0 ? 1 : 2);
        for (const QString &key : {ItemKey::incomeWith, ItemKey::expenseWith, ItemKey::finalAmountWith})
            QVERIFY(std::isfinite(entry->floatValue(key)));
    };
    check(made.last());
    const QList<ItemPtr> back = entriesReadBack(f.client);
    // Seven imported entries and the one made by hand.
    QCOMPARE(back.size(), 8);
    check(back.last());
    QCOMPARE(back.last()->text(ItemKey::title), QStringLiteral("Grenze"));
}

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
