/*
 * Drives ImportSession through the GrandTotal, Lumo and MoneyMoney imports as a window would:
 * open() reads a file into preview rows, applyDate() picks the date source, importInto() appends
 * the rows to the client's entries. Each test gets its own ImportFixture with settings, a client
 * and one entry already present, so imported rows start at index 1 of entries(). Most input comes
 * from fixture files or from small property lists built in place with xmlPlist(). Further tests
 * compare the XML reader with the binary one, send imported entries through the archive and check
 * how amounts behave as floats.
 */
#include "import/importmath.h"
#include "import/importsession.h"
#include "import/invoiceimport.h"
#include "import/moneymoneyimport.h"
#include "import/plistloader.h"
#include "importtesthelpers.h"
#include "entries/amountcases.h"
#include "model/model.h"
#include "platform/keyedarchive.h"
#include "platform/xmlplistreader.h"
#include "statement/vatfigures.h"

#include <QDateTime>
#include <QSignalSpy>

#include <algorithm>

namespace {

QString fixture(const QString &name)
{
    // KOLVAR_TEST_DATA is a string literal set by the build; the compiler joins it with the
    // folder, so the path doesn't depend on the working directory.
    return QStringLiteral(KOLVAR_TEST_DATA "/import/") + name;
}

QByteArray xmlPlist(const QByteArray &body)
{
    // Only the wrapper is added. The body goes in as it is, which lets tests pass damaged or
    // endlessly nested markup.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

QDate dateOf(const ItemPtr &item)
{
    // The day is taken in UTC, so the expected dates hold in whatever time zone the tests run.
    return item->value(ItemKey::date).toDateTime().toUTC().date();
}

QStringList texts(const QList<ItemPtr> &items, const QString &key)
{
    // One text per row in row order, so a single comparison checks both the number of rows and
    // their order.
    QStringList result;
    for (const ItemPtr &item : items)
        result.append(item->text(key));
    return result;
}

// Same kinds and same values all the way down; QVariant's own == takes 1 for 1.0.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Checked first, so an integer 1 and a real 1.0 already differ here.
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // A QVariantMap keeps its keys sorted, so equal key lists mean the same set of keys, and
        // the look-up in y below can't miss.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!sameValue(*it, y.value(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i]))
                return false;
        }
        return true;
    }
    case QMetaType::Double:
        // Comparing the bits makes a NaN equal to itself and tells -0 from 0, both of which ==
        // would get the other way round.
        return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    case QMetaType::QDateTime:
        // QDateTime's == compares the moment only: noon UTC equals the same moment in local time.
        // The time spec is therefore compared as well.
        return a.toDateTime() == b.toDateTime()
               && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

} // namespace

// The GrandTotal, Lumo and MoneyMoney imports without windows: the files refused, the preview
// built, the date source, VAT and accounts, and the import into the period.
class TestPreviewImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function, and again before each of its data rows.
    void init();

    void refusedFiles_data();
    void refusedFiles();
    void grandTotalPerInvoice_data();
    void grandTotalPerInvoice();
    void grandTotalPerLine();
    void creditNotesCountInTheVatReturn_data();
    void creditNotesCountInTheVatReturn();
    void moneyMoneyTaxFreeAndNonTaxable_data();
    void moneyMoneyTaxFreeAndNonTaxable();
    void grandTotalWithoutDocumentsFolder_data();
    void grandTotalWithoutDocumentsFolder();
    void grandTotalRatesRefused_data();
    void grandTotalRatesRefused();
    void grandTotalDateSources();
    void grandTotalSameFileTwice();
    void lumoBuildAndVat_data();
    void lumoBuildAndVat();
    void lumoDates();
    void addressParagraphs_data();
    void addressParagraphs();
    void moneyMoneyBuildAndVat();
    void moneyMoneyRefusedRows_data();
    void moneyMoneyRefusedRows();
    void accountLookup_data();
    void accountLookup();
    void importedEntriesSurviveTheArchive();
    void xmlReadsAsItsBinaryForm_data();
    void xmlReadsAsItsBinaryForm();
    void amountsStoredOffByACent_data();
    void amountsStoredOffByACent();
    void amountsAtTheBound_data();
    void amountsAtTheBound();

private:
    QString conf() const
    {
        // One settings file per test and row, such as "grandTotalPerInvoice-xml.conf", so that a
        // value stored by one row is not found by the next. A test without rows has an empty tag:
        // "lumoDates-.conf".
        return m_dir.filePath(QStringLiteral("%1-%2.conf")
                                  .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                       QString::fromUtf8(QTest::currentDataTag())));
    }
    // Lives as long as the test object, so all tests share it. Files written under a fixed name
    // are replaced from row to row.
    QTemporaryDir m_dir;
    // The documents folder for prefsDocPath; a GrandTotal session without a usable one builds no
    // preview.
    QString m_docs;
};

void TestPreviewImport::init()
{
    m_docs = m_dir.filePath(QStringLiteral("Dokumente"));
    // mkpath also succeeds when the folder is there already, as it is from the second run on.
    QDir().mkpath(m_docs);
}

void TestPreviewImport::refusedFiles_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QByteArray>("bytes");
    // A part of the expected message, not the whole of it.
    QTest::addColumn<QString>("fault");
    // An unreadable fixture gives empty bytes, which the test rejects before it opens a session;
    // otherwise a missing file could pass for a refused one.
    auto file = [](const char *name) {
        QFile f(fixture(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The program travels through the test table as an int and is cast back in the test.
    const int gt = int(ImportSession::Program::GrandTotal);
    QTest::newRow("root") << gt << file("refused-root.kolpro") << "keine Liste von Rechnungen";
    QTest::newRow("gross missing") << gt << file("refused-gross.kolpro") << "Rechnung 2: „gross“ fehlt";
    QTest::newRow("gross as text") << gt << file("refused-gross-kind.kolpro")
                                   << "Rechnung 1: „gross“ hat einen unpassenden Wert";
    QTest::newRow("line cost") << gt << file("refused-line-cost.kolpro") << "Rechnung 1, Posten 1: „cost“ fehlt";
    QTest::newRow("items kind") << gt << file("refused-items-kind.kolpro") << "„items“ hat einen unpassenden Wert";
    QTest::newRow("uid object") << gt << file("refused-uid.kolpro") << "nicht vorkommen dürfen";
    QTest::newRow("deep binary") << gt << file("refused-deep.kolpro") << "zu tief verschachtelt";
    // 200000 arrays opened and never closed. The expected fault is the depth, so the reader has to
    // stop at its limit and not run on to the missing end tags, nor recurse until the stack is
    // used up.
    QByteArray deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<array>";
    QTest::newRow("deep xml") << gt << xmlPlist(deep) << "zu tief verschachtelt";
    // The array's end tag comes while the dictionary is still open.
    QTest::newRow("damaged xml") << gt << xmlPlist("<array><dict><key>uid</key></array>") << "nicht lesbar";
    // Plain text without any property list form gets a message of its own, different from that for
    // damaged XML.
    QTest::newRow("no plist") << gt << QByteArray("uid;gross\n") << "keine Eigenschaftsliste";
    QTest::newRow("lumo amount") << int(ImportSession::Program::Lumo) << file("refused-amount.kollumo")
                                 << "Rechnung 1, Posten 1: „amount“ fehlt";
    QTest::newRow("moneymoney items") << int(ImportSession::Program::MoneyMoney)
                                      << file("refused-items.kolmm") << "Datei: „items“ fehlt";
    QTest::newRow("moneymoney root") << int(ImportSession::Program::MoneyMoney)
                                     << xmlPlist("<array/>") << "keine Liste von Umsätzen";
}

void TestPreviewImport::refusedFiles()
{
    QFETCH(int, program);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QVERIFY(!bytes.isEmpty());
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program(program), f.settings);
    const Result<void> opened = session.open(writeFile(m_dir, QStringLiteral("refused"), bytes));
    QVERIFY(!opened.ok());
    QVERIFY2(opened.error.contains(fault), qPrintable(opened.error));
    // A refused file must leave nothing behind: no preview rows, not even from the invoices before
    // the faulty one, and no downloads queued.
    QVERIFY(session.preview().isEmpty());
    QCOMPARE(session.downloads().total(), 0);
}

void TestPreviewImport::grandTotalPerInvoice_data()
{
    QTest::addColumn<QString>("file");
    // The same invoices in both forms of a property list; the test expects identical results from
    // them.
    QTest::newRow("xml") << "grandtotal-xml.kolpro";
    QTest::newRow("binary") << "grandtotal-bin.kolpro";
}

void TestPreviewImport::grandTotalPerInvoice()
{
    QFETCH(QString, file);
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    // The GrandTotal rows take their account title from this setting too, as the check on the
    // account column below shows.
    f.settings.setString(ImportSession::lumoAccountKey, QStringLiteral("Erlöse"));
    ImportSession session(ImportSession::Program::GrandTotal, f.settings);
    QVERIFY(session.open(fixture(file)).ok());
    // A reference into the session, so later changes to the rows, such as a failed download or a
    // chosen date, are seen through p.
    const QList<ItemPtr> &p = session.preview();
    // The rows are sorted by number as text: "RE-10" comes before "RE-9" because "1" sorts before
    // "9".
    QCOMPARE(texts(p, ItemKey::number), (QStringList{"RE-10", "RE-11", "RE-9"}));
    // misc3 holds the identifier by which a later import recognises an entry; it may be empty, as
    // for RE-11.
    QCOMPARE(texts(p, ItemKey::misc3), (QStringList{"10", "", "inv-9"}));
    QCOMPARE(texts(p, ItemKey::title), (QStringList{"Beispiel AG", "Ohne Steuer", "Muster GmbH"}));
    QCOMPARE(texts(p, ItemKey::account), (QStringList{"Erlöse", "Erlöse", "Erlöse"}));
    // Tag 2 stands for the second configured rate, here 7 %, and tag 1 for the first, 19 %. A row
    // without VAT has taxBool off.
    QCOMPARE(p[0]->integerValue(ItemKey::taxTag), 2);
    QCOMPARE(p[0]->floatValue(ItemKey::taxPerecent), 7.0);
    QVERIFY(!p[1]->boolValue(ItemKey::taxBool));
    QCOMPARE(p[2]->integerValue(ItemKey::taxTag), 1);
    // The one address refuses the connection: the download fails and is reported, the entry
    // keeps no path; Importieren waits for it and for a date source.
    QCOMPARE(session.downloads().total(), 1);
    QVERIFY(!session.canImport());
    QTRY_VERIFY(session.downloads().isFinished());
    QCOMPARE(session.downloads().failures().size(), 1);
    QVERIFY(session.downloads().failures().first().startsWith(QStringLiteral("RE-9: ")));
    QCOMPARE(p[2]->text(ItemKey::filePath), QString());
    // The finished download alone is not enough, even though it failed; the date source is still
    // open.
    QVERIFY(!session.canImport());
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QVERIFY(session.canImport());

    const auto outcome = session.importInto(f.items(), f.client);
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value.appended, 3);
    const QList<ItemPtr> entries = f.entries();
    // The entry of the fixture and the three invoices, in preview order: entries[1] is RE-10,
    // entries[2] RE-11 and entries[3] RE-9.
    QCOMPARE(entries.size(), 4);
    const ItemPtr re9 = entries[3];
    // The number is looked up by the account title among the client's accounts.
    QCOMPARE(re9->text(ItemKey::accountNumber), QStringLiteral("8400"));
    // The gross amount of 119 splits into 19 VAT and 100 net. For income the VAT goes into
    // taxFeePay.
    QCOMPARE(bits(re9->floatValue(ItemKey::taxFee)), bits(19));
    QCOMPARE(bits(re9->floatValue(ItemKey::taxFeePay)), bits(19));
    QCOMPARE(bits(re9->floatValue(ItemKey::incomeWithout)), bits(100));
    QCOMPARE(re9->value(ItemKey::image), Value::image(QStringLiteral("miniItemGreenTax")));
    const ItemPtr re10 = entries[1];
    QCOMPARE(bits(re10->floatValue(ItemKey::finalAmountWithout)), bits(200));
    QCOMPARE(entries[2]->integerValue(ItemKey::taxTag), 0);
    // The image tells entries with VAT from those without: the green one with the Tax ending is
    // only for entries that carry a rate.
    QCOMPARE(entries[2]->value(ItemKey::image), Value::image(QStringLiteral("miniItemGreen")));
}

void TestPreviewImport::grandTotalPerLine()
{
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program::GrandTotal, f.settings);
    // Per line each item of an invoice becomes a row of its own, where the default makes one row
    // per invoice.
    QVERIFY(session.open(fixture(QStringLiteral("grandtotal-xml.kolpro")),
                         InvoiceImport::GrandTotalKind::PerLine)
                .ok());
    const QList<ItemPtr> &p = session.preview();
    // The title joins client and line. RE-10 gives two rows, RE-9 one, and RE-11 none. The
    // identifiers are those of the lines, so importing per line and per invoice don't take each
    // other's entries for their own.
    QCOMPARE(texts(p, ItemKey::title),
             (QStringList{"Beispiel AG | Buch", "Beispiel AG | Heft", "Muster GmbH | Beratung"}));
    QCOMPARE(texts(p, ItemKey::misc3), (QStringList{"line-10a", "line-10b", "line-9a"}));
    // The PDF belongs to the invoice, so none is fetched per line although the documents folder is
    // set.
    QCOMPARE(session.downloads().total(), 0);
    QCOMPARE(p[2]->floatValue(ItemKey::amount), 119.0);
}

void TestPreviewImport::creditNotesCountInTheVatReturn_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("perLine");
    // The gross amounts in the order in which the entries are appended.
    QTest::addColumn<QList<float>>("amounts");
    QTest::addColumn<double>("tax1Sum");
    QTest::addColumn<double>("tax1Amount");
    // At 19 % the credit note gives -1000 net and -190 VAT, the invoice 1000 and 190, so both sums
    // cancel out to 0.
    QTest::newRow("GrandTotal per invoice: RE and GS")
        << int(ImportSession::Program::GrandTotal) << "credit-notes.kolpro" << false
        << QList<float>{-1190.0f, 1190.0f} << 0.0 << 0.0; // in the order of their numbers
    // -119 is -100 net and -19 VAT, 1190 is 1000 and 190: together 900 and 171.
    QTest::newRow("GrandTotal per line: a negative cost")
        << int(ImportSession::Program::GrandTotal) << "credit-notes.kolpro" << true
        << QList<float>{-119.0f, 1190.0f} << 900.0 << 171.0;
    // 119 is 100 net and 19 VAT, the discount of -11.9 is -10 and -1.9: together 90 and 17.1.
    QTest::newRow("Lumo: a discount") << int(ImportSession::Program::Lumo) << "credit-notes.kollumo"
                                      << false << QList<float>{119.0f, -11.9f} << 90.0 << 17.1;
}

// A credit note, a negative line or a discount is income below 0: it lowers the VAT return's
// sums instead of turning into an expense that drops out of them.
void TestPreviewImport::creditNotesCountInTheVatReturn()
{
    QFETCH(int, program);
    QFETCH(QString, file);
    QFETCH(bool, perLine);
    QFETCH(QList<float>, amounts);
    QFETCH(double, tax1Sum);
    QFETCH(double, tax1Amount);
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program(program), f.settings);
    QVERIFY(session.open(fixture(file), perLine ? InvoiceImport::GrandTotalKind::PerLine
                                                : InvoiceImport::GrandTotalKind::PerInvoice)
                .ok());
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QVERIFY(session.importInto(f.items(), f.client).ok());
    // Leaves out the fixture's own entry, so that made[i] belongs to amounts[i].
    const QList<ItemPtr> made = f.entries().mid(1);
    QCOMPARE(made.size(), amounts.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        const ItemPtr &item = made[i];
        const float a = amounts[i];
        // The VAT contained in a gross amount: 19 for 119 at 19 %. It takes the sign of the
        // amount, so -119 gives -19.
        const float v = ImportMath::vatOf(a, 19.0f);
        // Kind 2 is income and stays so below 0. Kind 1, an expense, would move the amount into
        // expenseWith and the VAT into taxFeeGet, which the checks below require to be 0.
        QCOMPARE(item->integerValue(ItemKey::kind), 2);
        QCOMPARE(bits(item->floatValue(ItemKey::incomeWith)), bits(a));
        QCOMPARE(bits(item->floatValue(ItemKey::incomeWithout)), bits(a - v));
        QCOMPARE(bits(item->floatValue(ItemKey::taxFeePay)), bits(v));
        QCOMPARE(bits(item->floatValue(ItemKey::taxFee)), bits(v));
        QCOMPARE(item->floatValue(ItemKey::taxFeeGet), 0.0);
        QCOMPARE(item->floatValue(ItemKey::expenseWith), 0.0);
        QCOMPARE(bits(item->floatValue(ItemKey::finalAmountWith)), bits(a));
        QCOMPARE(item->value(ItemKey::image), Value::image(QStringLiteral("miniItemGreenTax")));
    }
    const VatFigures figures = VatFigures::compute(made);
    // Both sides are rounded to whole cents, because figures summed from floats don't hit a value
    // like 17.1 exactly.
    QCOMPARE(qRound(figures.figure(VatFigures::Tax1Sum) * 100), qRound(tax1Sum * 100));
    QCOMPARE(qRound(figures.figure(VatFigures::Tax1Amount) * 100), qRound(tax1Amount * 100));
}

void TestPreviewImport::grandTotalWithoutDocumentsFolder_data()
{
    // Three ways in which the folder can't be used: no setting, a path that doesn't exist and a
    // path that is a file.
    QTest::addColumn<QString>("folder");
    QTest::newRow("unset") << QString();
    QTest::newRow("missing") << "/nicht/vorhanden";
    QTest::newRow("a file") << KOLVAR_TEST_DATA "/import/make_fixtures.py";
}

void TestPreviewImport::grandTotalWithoutDocumentsFolder()
{
    QFETCH(QString, folder);
    ImportFixture f(conf());
    // For the unset row the key is never written, which is not the same as writing an empty path.
    if (!folder.isEmpty())
        f.settings.setString(QStringLiteral("prefsDocPath"), folder);
    ImportSession session(ImportSession::Program::GrandTotal, f.settings);
    // Opening still succeeds. The missing folder is reported through folderWarning() and not as an
    // error, and the preview stays empty.
    QVERIFY(session.open(fixture(QStringLiteral("grandtotal-xml.kolpro"))).ok());
    QVERIFY(session.folderWarning().endsWith(
        QStringLiteral("Somit können keine PDFs der Rechnungen angehängt werden.")));
    QVERIFY(session.preview().isEmpty());
    QCOMPARE(session.downloads().total(), 0);
}

void TestPreviewImport::grandTotalRatesRefused_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fault");
    // Gross costs chosen so that the net is 100 in each rated line: 119 at 19 %, 107 at 7 %, 116
    // at 16 %. The 7 is an integer on purpose, as a file may hold the rate in either form.
    const QByteArray r19 = "<dict><key>uid</key><string>a</string><key>cost</key><real>119</real>"
                           "<key>taxPercentage</key><real>19</real></dict>";
    const QByteArray r7 = "<dict><key>uid</key><string>b</string><key>cost</key><real>107</real>"
                          "<key>taxPercentage</key><integer>7</integer></dict>";
    const QByteArray r16 = "<dict><key>uid</key><string>c</string><key>cost</key><real>116</real>"
                           "<key>taxPercentage</key><real>16</real></dict>";
    // A line without taxPercentage counts as unrated, which is not a fault in itself.
    const QByteArray none = "<dict><key>uid</key><string>d</string><key>cost</key><real>10</real></dict>";
    const int perInvoice = int(InvoiceImport::GrandTotalKind::PerInvoice);
    const int perLine = int(InvoiceImport::GrandTotalKind::PerLine);
    // One entry can hold only one rate, so the invoice is refused as a whole and the message
    // points to the import per line, which accepts the same lines.
    QTest::newRow("mixed rates") << r19 + r7 << perInvoice << "„Einzelne Posten anlegen …“";
    QTest::newRow("rated and unrated") << none + r19 << perInvoice << "„Einzelne Posten anlegen …“";
    QTest::newRow("mixed rates per line") << r19 + r7 << perLine << "";
    // No configured rate matches 16 %, so the line is refused in both modes. The position in the
    // message counts from 1 and includes unrated lines: the rate in none + r16 is reported at
    // Posten 2.
    QTest::newRow("unconfigured rate") << r16 << perInvoice << "Posten 1: Steuersatz 16 %";
    QTest::newRow("unconfigured rate per line") << none + r16 << perLine << "Posten 2: Steuersatz 16 %";
}

void TestPreviewImport::grandTotalRatesRefused()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, kind);
    QFETCH(QString, fault);
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program::GrandTotal, f.settings);
    // The same file name for each row; the lines from the table sit inside a single invoice.
    const QString path = writeFile(
        m_dir, QStringLiteral("rates.kolpro"),
        xmlPlist("<array><dict><key>uid</key><string>u</string><key>gross</key><real>1</real>"
                 "<key>items</key><array>" + lines + "</array></dict></array>"));
    const Result<void> opened = session.open(path, InvoiceImport::GrandTotalKind(kind));
    // An empty fault marks a row that must open. The next check always holds for such a row, since
    // every string contains the empty one.
    QCOMPARE(opened.ok(), fault.isEmpty());
    QVERIFY2(opened.error.contains(fault), qPrintable(opened.error));
}

void TestPreviewImport::grandTotalDateSources()
{
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program::GrandTotal, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("grandtotal-bin.kolpro"))).ok());
    const QList<ItemPtr> &p = session.preview();
    // Copies of the dates, because p refers to the live rows and would show a change on both sides
    // of the comparison.
    const QList<Value> before{p[0]->value(ItemKey::date), p[1]->value(ItemKey::date),
                              p[2]->value(ItemKey::date)};
    // RE-10 and RE-11 are unpaid: the payment date changes no date and resets the choice.
    const Result<void> paid = session.applyDate(InvoiceImport::PaidDate);
    // Not every invoice has a payment date, so the source is refused as a whole, RE-9 included.
    QVERIFY(paid.error.startsWith(QStringLiteral("Nicht alle der Rechnungen")));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(p[i]->value(ItemKey::date), before[i]);
    // The stored choice goes back to 0 as well, and the session still counts as having no date.
    QCOMPARE(f.settings.integerForKey(ImportSession::gtDateTagKey), 0);
    QVERIFY(!session.dateApplied());
    QVERIFY(session.applyDate(InvoiceImport::SentDate).ok());
    QCOMPARE(dateOf(p[0]), QDate(2016, 2, 5));
    QCOMPARE(dateOf(p[2]), QDate(2016, 1, 5));
    QCOMPARE(p[0]->text(ItemKey::misc6), QString());
    // One source per preview: a second choice changes nothing.
    QVERIFY(!session.canChooseDate());
    // The call reports success but is ignored; the date of sending stays.
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QCOMPARE(dateOf(p[0]), QDate(2016, 2, 5));
}

void TestPreviewImport::grandTotalSameFileTwice()
{
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    f.existing->setValue(ItemKey::misc3, Value::text(QString())); // a hand-made entry: no identifier
    // Uid A appears twice with different amounts, 1 and 3, so only the identifier can mark the
    // third invoice as a repeat.
    const QString path = writeFile(
        m_dir, QStringLiteral("twice.kolpro"),
        xmlPlist("<array>"
                 "<dict><key>uid</key><string>A</string><key>gross</key><real>1</real><key>items</key><array/></dict>"
                 "<dict><key>uid</key><string>B</string><key>gross</key><real>2</real><key>items</key><array/></dict>"
                 "<dict><key>uid</key><string>A</string><key>gross</key><real>3</real><key>items</key><array/></dict>"
                 "</array>"));
    // A new session per run on the same client, as if the user opened the file again. Run one
    // appends A and B and skips the second A. Run two finds all three present.
    for (int run = 0; run < 2; ++run) {
        ImportSession session(ImportSession::Program::GrandTotal, f.settings);
        QVERIFY(session.open(path, InvoiceImport::GrandTotalKind::PerInvoice).ok());
        QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
        const auto outcome = session.importInto(f.items(), f.client);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value.total, 3);
        // The repeated identifier counts as present already in the first run.
        QCOMPARE(outcome.value.skipped, run == 0 ? 1 : 3);
    }
    // The fixture's entry plus A and B from the first run; the second run adds nothing.
    QCOMPARE(f.entries().size(), 3);
    // Only the first 40 characters are compared; the rest of the sentence may change freely.
    QCOMPARE(ImportSession::skippedText(3, 3).left(40),
             QStringLiteral("3 von insgesamt 3 Posten wurden nicht im"));
}

void TestPreviewImport::lumoBuildAndVat_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xml under the German locale") << "lumo-xml.kollumo";
    QTest::newRow("binary") << "lumo-bin.kollumo";
}

void TestPreviewImport::lumoBuildAndVat()
{
    QFETCH(QString, file);
    ImportFixture f(conf());
    ImportSession session(ImportSession::Program::Lumo, f.settings);
    QVERIFY(session.open(fixture(file)).ok());
    const QList<ItemPtr> &p = session.preview();
    // The title joins invoice title, client and item. An empty client keeps its place, which
    // leaves two spaces between the bars in the last row.
    QCOMPARE(texts(p, ItemKey::title),
             (QStringList{"Webdesign | Muster GmbH | Startseite", "Webdesign | Muster GmbH | Buch",
                          "Webdesign | Muster GmbH | Beides", "Webdesign | Muster GmbH | Frei",
                          "Pflege |  | Wartung"}));
    // Tag and rate for each row in order. Tag 0 has the rate 0 and is the only one with taxBool
    // off.
    const QList<int> tags{1, 2, 2, 0, 1};
    const QList<double> rates{19, 7, 7, 0, 19};
    // The comparison of the titles has already fixed the size at five, so the indexes stay within
    // both lists.
    for (int i = 0; i < p.size(); ++i) {
        QCOMPARE(p[i]->integerValue(ItemKey::taxTag), tags[i]);
        QCOMPARE(p[i]->boolValue(ItemKey::taxBool), tags[i] != 0);
        QCOMPARE(p[i]->floatValue(ItemKey::taxPerecent), rates[i]);
    }
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QVERIFY(session.importInto(f.items(), f.client).ok());
    // Five rows and the fixture's entry, so entries()[2] is the second row and entries()[5] the
    // fifth.
    QCOMPARE(f.entries().size(), 6);
    // VAT is the gross minus the rounded net: 107 - 10700 / 107 = 7, and for 238 at 19 % 238 -
    // 23800 / 119 = 38. The expression is written in float on purpose, because the comparison is
    // exact to the bit and another order of steps could round differently.
    QCOMPARE(bits(f.entries()[2]->floatValue(ItemKey::taxFee)), bits(107 - 10700.0f / 107.0f));
    QCOMPARE(bits(f.entries()[5]->floatValue(ItemKey::taxFee)), bits(238 - 23800.0f / 119.0f));
}

void TestPreviewImport::lumoDates()
{
    ImportFixture f(conf());
    // A choice left over from an earlier import. It is stored first so that the reset on opening
    // can be seen.
    f.settings.setInteger(ImportSession::lumoDateTagKey, 2);
    ImportSession session(ImportSession::Program::Lumo, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("lumo-bin.kollumo"))).ok());
    QCOMPARE(f.settings.integerForKey(ImportSession::lumoDateTagKey), 0); // reset on opening
    const QList<ItemPtr> &p = session.preview();
    const Value before = p[0]->value(ItemKey::date);
    // The second invoice is not paid: no date changes, not even the first invoice's.
    const Result<void> paid = session.applyDate(InvoiceImport::PaidDate);
    // The message names the invoice that lacks the date, so the user can find it.
    QVERIFY(paid.error.contains(QStringLiteral("Rechnung „L-2“")));
    QCOMPARE(p[0]->value(ItemKey::date), before);
    // A refused source leaves the session without a date, and without one there is no import.
    QVERIFY(!session.canImport());
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QCOMPARE(dateOf(p[4]), QDate(2016, 2, 20));
    // Unlike GrandTotal, Lumo lets the source be changed: the last row goes from 20 February, when
    // it is due, to 5 February, when it was sent.
    QVERIFY(session.applyDate(InvoiceImport::SentDate).ok());
    QCOMPARE(dateOf(p[0]), QDate(2016, 1, 5));
    QCOMPARE(dateOf(p[4]), QDate(2016, 2, 5));
    // misc6 keeps the invoice as a map, with the dates of the sources that were not chosen.
    QVERIFY(p[4]->value(ItemKey::misc6).toVariant().toMap().contains(QStringLiteral("sent")));
}

void TestPreviewImport::addressParagraphs_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("client");
    // The client is the first paragraph of the address. LF, CRLF, CR and U+2029 each end it, and
    // CRLF must not leave a CR behind.
    QTest::newRow("LF") << "Muster GmbH\nStraße" << "Muster GmbH";
    QTest::newRow("CRLF") << "Muster GmbH\r\nStraße" << "Muster GmbH";
    QTest::newRow("CR") << "Muster GmbH\rStraße" << "Muster GmbH";
    QTest::newRow("paragraph separator") << QStringLiteral("Muster GmbH\u2029Straße") << "Muster GmbH";
    // U+2028 only breaks a line within a paragraph, so the text stays whole.
    QTest::newRow("line separator stays") << QStringLiteral("Muster GmbH\u2028Straße")
                                          << QStringLiteral("Muster GmbH\u2028Straße");
    // An empty first line gives an empty client; the search doesn't go on to the next line.
    QTest::newRow("empty first line") << "\nStraße" << "";
}

void TestPreviewImport::addressParagraphs()
{
    QFETCH(QString, address);
    QFETCH(QString, client);
    QCOMPARE(InvoiceImport::firstParagraph(address), client);
}

void TestPreviewImport::moneyMoneyBuildAndVat()
{
    ImportFixture f(conf());
    ImportSession session(ImportSession::Program::MoneyMoney, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("moneymoney-xml.kolmm"))).ok());
    const QList<ItemPtr> &p = session.preview();
    QCOMPARE(p.size(), 3);
    // A shared pointer to the preview row. The values set through it below are those importInto()
    // works with, and its results can be read from it afterwards.
    const ItemPtr expense = p[0];
    QCOMPARE(expense->text(ItemKey::title), QStringLiteral("Bürobedarf Müller | Rechnung 12"));
    QCOMPARE(expense->integerValue(ItemKey::kind), 1);
    // The amount is stored without its sign; kind 1 and the negative final amount carry the
    // direction. No VAT is marked yet, so the amount without VAT is still the full -119.
    QCOMPARE(bits(expense->floatValue(ItemKey::amount)), bits(119));
    QCOMPARE(bits(expense->floatValue(ItemKey::finalAmountWithout)), bits(-119));
    QCOMPARE(expense->text(ItemKey::group), QStringLiteral("Büro"));
    // A row without a category has no value at all here, which is not the same as an empty text.
    QVERIFY(p[1]->value(ItemKey::group).isNull());
    QCOMPARE(p[1]->text(ItemKey::comment), QStringLiteral("pünktlich"));
    QCOMPARE(p[2]->integerValue(ItemKey::kind), 2);
    // The sheet marks rows with VAT and a tag.
    expense->setValue(ItemKey::taxBool, Value::fromBool(true));
    expense->setValue(ItemKey::taxTag, Value::fromInt(1));
    // The second row gets the other rate, so the import has to work out VAT row by row.
    p[1]->setValue(ItemKey::taxBool, Value::fromBool(true));
    p[1]->setValue(ItemKey::taxTag, Value::fromInt(2));
    QVERIFY(!session.applyDate(MoneyMoneyImport::ValueDate).ok()); // the third lacks it
    QVERIFY(!session.dateApplied());
    // After the refusal another source can still be chosen, and all three rows have this one.
    QVERIFY(session.applyDate(MoneyMoneyImport::BookingDate).ok());
    QCOMPARE(dateOf(expense), QDate(2016, 1, 3));
    // Sets the title on every row. The number 4930 is only checked after the import, which looks
    // it up among the client's accounts.
    session.setAccountForAll(QStringLiteral("Bürobedarf"));
    QVERIFY(session.importInto(f.items(), f.client).ok());
    QCOMPARE(expense->text(ItemKey::accountNumber), QStringLiteral("4930"));
    // 119 at 19 % is 100 net and 19 VAT. For an expense the VAT goes into taxFeeGet and taxFeePay
    // stays 0; the expense and final amounts are negative, the VAT is not.
    const QList<std::pair<QString, double>> expected{
        {"taxPerecent", 19}, {"taxFee", 19}, {"taxFeeGet", 19}, {"taxFeePay", 0},
        {"expenseWith", -119}, {"expenseWithout", -100}, {"finalAmount", -119},
        {"finalAmountWith", -119}, {"finalAmountWithout", -100}};
    // All keys run through one loop, and the message of a failing check names the key.
    for (const auto &[key, value] : expected)
        QVERIFY2(bits(expense->floatValue(key)) == bits(value), qPrintable(key));
    QCOMPARE(expense->value(ItemKey::image), Value::image(QStringLiteral("miniItemRedTax")));
    // The income row of 107 at 7 %: 7 VAT to pay and 100 net.
    QCOMPARE(bits(p[1]->floatValue(ItemKey::taxFeePay)), bits(7));
    QCOMPARE(bits(p[1]->floatValue(ItemKey::incomeWithout)), bits(100));
    QCOMPARE(f.entries().size(), 4);
}

void TestPreviewImport::moneyMoneyRefusedRows_data()
{
    QTest::addColumn<int>("tag");
    // Marked as carrying VAT, but with no rate chosen.
    QTest::newRow("tag 0") << 0;
    // The tag points to the third rate, for which the settings hold no value.
    QTest::newRow("unset third rate") << 3;
}

void TestPreviewImport::moneyMoneyTaxFreeAndNonTaxable_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("tag");
    QTest::addColumn<double>("rate");
    // As an int, because -1 stands for a row that belongs in none of the fields.
    QTest::addColumn<int>("figure"); // the VAT return's field the row lands in
    // Tags 4 and 5 are valid with the mark set although no rate belongs to them, unlike tag 0 or
    // an unset rate.
    QTest::newRow("tax-free") << true << 4 << 0.0 << int(VatFigures::SteuerfreieUmsaetze);
    QTest::newRow("non-taxable") << true << 5 << 0.0 << int(VatFigures::NichtSteuerbar);
    QTest::newRow("rate 1") << true << 1 << 7.0 << int(VatFigures::Tax1Sum);
    QTest::newRow("not ticked") << false << 0 << 0.0 << -1;
}

// "steuerfrei" and "nicht steuerbar" carry the mark without a rate: VAT 0, counted where the
// return wants them.
void TestPreviewImport::moneyMoneyTaxFreeAndNonTaxable()
{
    QFETCH(bool, tick);
    QFETCH(int, tag);
    QFETCH(double, rate);
    QFETCH(int, figure);
    ImportFixture f(conf());
    // Makes the first rate 7 %, so that the row of 107 splits into 100 and 7 under tag 1.
    f.settings.setFloat(QStringLiteral("prefs1Rate"), 7.0f);
    ImportSession session(ImportSession::Program::MoneyMoney, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("moneymoney-bin.kolmm"))).ok());
    const ItemPtr row = session.preview()[1]; // 107, income
    row->setValue(ItemKey::taxBool, Value::fromBool(tick));
    row->setValue(ItemKey::taxTag, Value::fromInt(tag));
    QVERIFY(session.applyDate(MoneyMoneyImport::BookingDate).ok());
    const auto outcome = session.importInto(f.items(), f.client);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    // Mark and tag must come out of the import as they went in; a rate of 0 must not clear them.
    QCOMPARE(row->boolValue(ItemKey::taxBool), tick);
    QCOMPARE(row->integerValue(ItemKey::taxTag), qint64(tag));
    QCOMPARE(row->floatValue(ItemKey::taxPerecent), rate);
    // No rate means no VAT at all. With 7 % it is 7.
    const float v = rate > 0 ? ImportMath::vatOf(107.0f, float(rate)) : 0.0f;
    QCOMPARE(bits(row->floatValue(ItemKey::taxFee)), bits(v));
    QCOMPARE(bits(row->floatValue(ItemKey::incomeWith)), bits(107));
    const VatFigures figures = VatFigures::compute({row});
    // Without a rate the full 107 lands in the field, with 7 % the net of 100. The row without the
    // mark has no field to check.
    if (figure >= 0)
        QCOMPARE(qRound(figures.figure(VatFigures::Figure(figure))), qRound(107.0f - v));
    // The row must not be counted a second time: of these two fields, each one that isn't the
    // expected one stays at 0.
    for (const auto other : {VatFigures::SteuerfreieUmsaetze, VatFigures::NichtSteuerbar}) {
        if (other != figure)
            QCOMPARE(figures.figure(other), 0.0);
    }
}

void TestPreviewImport::moneyMoneyRefusedRows()
{
    QFETCH(int, tag);
    ImportFixture f(conf());
    ImportSession session(ImportSession::Program::MoneyMoney, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("moneymoney-bin.kolmm"))).ok());
    session.preview()[1]->setValue(ItemKey::taxBool, Value::fromBool(true));
    session.preview()[1]->setValue(ItemKey::taxTag, Value::fromInt(tag));
    QVERIFY(session.applyDate(MoneyMoneyImport::BookingDate).ok());
    const auto outcome = session.importInto(f.items(), f.client);
    // The message names the row by its title.
    QVERIFY(outcome.error.contains(QStringLiteral("„Kunde | RE-7“")));
    // One bad row stops the whole import: the other rows of the file are not appended either, and
    // only the fixture's entry is there.
    QCOMPARE(f.entries().size(), 1);
    // The refusal comes before any VAT is written to the row, so the preview can be corrected and
    // imported again.
    QCOMPARE(session.preview()[1]->floatValue(ItemKey::taxFee), 0.0);
}

void TestPreviewImport::accountLookup_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("number");
    // Titles must match exactly, including case. Without a match the number stays empty and the
    // import is not refused for it.
    QTest::newRow("exact") << "Erlöse" << "8400";
    QTest::newRow("case differs") << "erlöse" << "";
    QTest::newRow("duplicate title takes the first") << "Doppelt" << "1000";
    QTest::newRow("none") << "Unbekannt" << "";
}

void TestPreviewImport::accountLookup()
{
    QFETCH(QString, chosen);
    QFETCH(QString, number);
    ImportFixture f(conf());
    // Two accounts with the same title; the one that comes first in the list, 1000, has to win.
    f.client->accounts()->append(ImportFixture::account(QStringLiteral("1000"), QStringLiteral("Doppelt")));
    f.client->accounts()->append(ImportFixture::account(QStringLiteral("2000"), QStringLiteral("Doppelt")));
    // Invoices and MoneyMoney have separate look-ups that must follow the same rules, so each row
    // runs through both.
    for (auto program : {ImportSession::Program::Lumo, ImportSession::Program::MoneyMoney}) {
        // Two items with the same title, so that a look-up which serves only the first of them
        // fails.
        QList<ItemPtr> items{std::make_shared<Item>(), std::make_shared<Item>()};
        for (const ItemPtr &item : items)
            item->setValue(ItemKey::account, Value::text(chosen));
        if (program == ImportSession::Program::Lumo)
            InvoiceImport::lookUpAccounts(items, f.client->accounts());
        else
            MoneyMoneyImport::lookUpAccounts(items, f.client->accounts());
        for (const ItemPtr &item : items) {
            QCOMPARE(item->text(ItemKey::accountNumber), number);
            // The chosen title stays on the item even when no account was found for it.
            QCOMPARE(item->text(ItemKey::account), chosen);
        }
    }
}

void TestPreviewImport::importedEntriesSurviveTheArchive()
{
    ImportFixture f(conf());
    ImportSession session(ImportSession::Program::Lumo, f.settings);
    QVERIFY(session.open(fixture(QStringLiteral("lumo-xml.kollumo"))).ok());
    QVERIFY(session.applyDate(InvoiceImport::DueDate).ok());
    QVERIFY(session.importInto(f.items(), f.client).ok());
    // Saves and reads the whole client, so the entries pass through the same form a document is
    // stored in.
    const QByteArray data = KeyedArchive::archiveObject(f.client);
    const KeyedArchive::Result back = Model::unarchive(data);
    QVERIFY2(back.ok(), qPrintable(back.error));
    const ClientPtr copy = back.value.objectAs<Client>();
    QVERIFY(copy);
    // First year, first list, second entry: index 0 is the fixture's entry, index 1 the first
    // imported row.
    const ItemPtr entry = copy->theYears()->at(0)->thelists()->at(0)->items()->at(1);
    QCOMPARE(entry->text(ItemKey::title), QStringLiteral("Webdesign | Muster GmbH | Startseite"));
    // The nested invoice has to survive as a map with dates and lists inside, not merely as flat
    // text.
    const QVariantMap invoice = entry->value(ItemKey::misc6).toVariant().toMap();
    QCOMPARE(invoice.value(QStringLiteral("paid")).toDateTime().toUTC(),
             QDateTime(QDate(2016, 1, 18), QTime(10, 0), Qt::UTC));
    // The entry comes from one line but keeps the full invoice with all four of its lines.
    QCOMPARE(invoice.value(QStringLiteral("items")).toList().size(), 4);
    // The due date that was applied, two days after the payment date checked above.
    QCOMPARE(dateOf(entry), QDate(2016, 1, 20));
}

// XML lists are read straight into values; they must come out as their binary form does.
void TestPreviewImport::xmlReadsAsItsBinaryForm_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("refused"); // empty: read
    // An unreadable fixture gives empty bytes, which the test rejects before reading them.
    auto file = [](const char *name) {
        QFile f(fixture(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("GrandTotal") << file("grandtotal-xml.kolpro") << QString();
    QTest::newRow("Lumo") << file("lumo-xml.kollumo") << QString();
    QTest::newRow("MoneyMoney") << file("moneymoney-xml.kolmm") << QString();
    // The two values differ in kind as well, so keeping the first one, or its type, would show.
    QTest::newRow("repeated key, last wins")
        << xmlPlist("<dict><key>a</key><integer>1</integer><key>a</key><string>x</string></dict>")
        << QString();
    // Values at the edges of their kinds: a negative zero, a NaN, an infinity, the smallest 64-bit
    // integer and a hexadecimal number. Both readers must give the same kind and the same bits.
    QTest::newRow("numbers") << xmlPlist(
        "<array><real>0.19</real><real>0.5</real><real>-0</real><real>1e300</real><real>nan</real>"
        "<real>-inf</real><integer>-9223372036854775808</integer><integer>0x10</integer>"
        "<true/><false/></array>") << QString();
    // The four-byte character takes two units in a QString, and the empty string element must give
    // a text and not be lost.
    QTest::newRow("texts and data") << xmlPlist(
        "<array><string>Ä€ \xf0\x9f\x98\x80</string><string/><data>AAEC/w==</data></array>")
                              << QString();
    // A leap day with the last second of the day, and a date before 1970, whose count of seconds
    // is negative.
    QTest::newRow("dates") << xmlPlist(
        "<array><date>2016-02-29T23:59:59Z</date><date>1900-01-01T00:00:00Z</date></array>")
                     << QString();
    QTest::newRow("date too far") << xmlPlist("<array><date>9999-12-31T00:00:00Z</date></array>")
                                  << QStringLiteral("nicht lesbar");
    // A decimal comma is refused and not read as 0, whatever the locale.
    QTest::newRow("bad real") << xmlPlist("<array><real>0,19</real></array>")
                              << QStringLiteral("nicht lesbar");
    QByteArray open, close;
    // maxDepth - 1 arrays put the innermost value exactly on the last level allowed: with a limit
    // of 4, three arrays and the integer at level 4. One more array moves the value, or an empty
    // container, to level 5, which is refused.
    for (int i = 0; i < PlistLoader::maxDepth - 1; ++i) {
        open += "<array>";
        close += "</array>";
    }
    QTest::newRow("deepest value") << xmlPlist(open + "<integer>1</integer>" + close) << QString();
    QTest::newRow("value one too deep") << xmlPlist(open + "<array><integer>1</integer></array>" + close)
                                        << QStringLiteral("zu tief verschachtelt");
    QTest::newRow("container one too deep") << xmlPlist(open + "<array><array/></array>" + close)
                                            << QStringLiteral("zu tief verschachtelt");
    // Empty containers have to keep their kind: an empty list must not come out as an empty map or
    // as no value.
    QTest::newRow("empty containers")
        << xmlPlist("<dict><key>a</key><array/><key>b</key><dict/></dict>") << QString();
}

void TestPreviewImport::xmlReadsAsItsBinaryForm()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, refused);
    QVERIFY(!xml.isEmpty());
    Result<QVariant> expected;
    // The way to compare with: XML turned into the binary form first and then loaded from that.
    // Its depth limit is one above the loader's, so a list just past the limit may be stopped in
    // either step, and both must lead to the same message.
    const XmlPlistReader::Result binary =
        XmlPlistReader::toBinary(xml, XmlPlistReader::Uids::Keep, PlistLoader::maxDepth + 1);
    // A converter error has wording of its own, so it is mapped to one of the two messages the
    // loader gives for XML.
    if (binary.ok())
        expected = PlistLoader::loadData(binary.value);
    else
        expected.error = binary.error.contains(QLatin1String("deeply"))
                             ? QStringLiteral("zu tief verschachtelt")
                             : QStringLiteral("nicht lesbar");
    const Result<QVariant> read = PlistLoader::loadData(xml);
    // First against the expected message from the table, then against the other way of reading, so
    // the two can't drift apart together unnoticed.
    QCOMPARE(read.error, refused);
    QCOMPARE(read.error, expected.error);
    // Also checked for refused input: both ways have to leave the same value behind.
    QVERIFY(sameValue(read.value, expected.value));
}

void TestPreviewImport::amountsStoredOffByACent_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("dateSource");
    QTest::addColumn<QByteArray>("bytes");
    // The expected messages, one for each entry whose amount changes when it is stored.
    QTest::addColumn<QStringList>("named");
    // The invoice repeated (uid B again) is left out as present, and so is not named.
    QTest::newRow("GrandTotal")
        << int(ImportSession::Program::GrandTotal) << int(InvoiceImport::DueDate)
        << xmlPlist("<array>"
                    "<dict><key>uid</key><string>A</string>"
                    "<key>gross</key><real>99999.99</real>"
                    "<key>clientName</key><string>Klein</string><key>items</key><array/></dict>"
                    "<dict><key>uid</key><string>B</string>"
                    "<key>gross</key><real>150000.01</real>"
                    "<key>clientName</key><string>Groß</string><key>items</key><array/></dict>"
                    "<dict><key>uid</key><string>B</string>"
                    "<key>gross</key><real>200000.01</real>"
                    "<key>clientName</key><string>Nochmal</string><key>items</key><array/></dict>"
                    "</array>")
        << QStringList{"„Groß“: 150.000,01 → 150.000,02"};
    // Both lines are stored as 131072.015625. That is a cent off for ,01 but still shows as ,02
    // for the second line, so only the first is named.
    QTest::newRow("Lumo")
        << int(ImportSession::Program::Lumo) << int(InvoiceImport::DueDate)
        << xmlPlist("<array><dict><key>title</key><string>R1</string>"
                    "<key>address</key><string>Kunde</string>"
                    "<key>due</key><date>2016-01-03T12:00:00Z</date><key>items</key><array>"
                    "<dict><key>title</key><string>Miete</string>"
                    "<key>amount</key><real>131072.01</real></dict>"
                    "<dict><key>title</key><string>Strom</string>"
                    "<key>amount</key><real>131072.02</real></dict>"
                    "</array></dict></array>")
        << QStringList{"„R1 | Kunde | Miete“: 131.072,01 → 131.072,02"};
    // The sign doesn't matter for the step: the expense is named with its minus on both sides.
    QTest::newRow("MoneyMoney")
        << int(ImportSession::Program::MoneyMoney) << int(MoneyMoneyImport::BookingDate)
        << xmlPlist("<dict><key>items</key><array>"
                    "<dict><key>amount</key><real>-150000.01</real>"
                    "<key>name</key><string>Bank</string>"
                    "<key>purpose</key><string>Kredit</string>"
                    "<key>bookingDate</key><date>2016-01-03T12:00:00Z</date></dict>"
                    "<dict><key>amount</key><real>99999.99</real>"
                    "<key>name</key><string>Kunde</string>"
                    "<key>purpose</key><string>Zahlung</string>"
                    "<key>bookingDate</key><date>2016-01-03T12:00:00Z</date></dict>"
                    "</array></dict>")
        << QStringList{"„Bank | Kredit“: -150.000,01 → -150.000,02"};
}

// The entries a preview import appends a cent off what the file holds are named by their titles,
// the file's amount beside the stored one; the amounts stay stored as the float format holds them.
void TestPreviewImport::amountsStoredOffByACent()
{
    QFETCH(int, program);
    QFETCH(int, dateSource);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, named);
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program(program), f.settings);
    QVERIFY(session.open(writeFile(m_dir, QStringLiteral("shifted"), bytes)).ok());
    QVERIFY(session.applyDate(dateSource).ok());
    const auto outcome = session.importInto(f.items(), f.client);
    QVERIFY(outcome.ok());
    QStringList rows;
    for (const CentShift::Row &row : outcome.value.shifts)
        rows << CentShift::rowText(row);
    // Compares text and number of the rows, so an entry named without need fails as well as one
    // left out.
    QCOMPARE(rows, named);
    // The hand-made entry and two appended; each named one stored as the float holds it.
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    for (const CentShift::Row &row : outcome.value.shifts) {
        // Looks for the stored value among the entries bit by bit: the report must show what the
        // entry really holds, not a value rounded again.
        QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [&row](const ItemPtr &entry) {
            return bits(entry->floatValue(ItemKey::finalAmount)) == bits(row.stored);
        }));
    }
}

void TestPreviewImport::amountsAtTheBound_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("dateSource");
    QTest::addColumn<QByteArray>("bytes");
    // For a refusal, the start of the message up to the key.
    QTest::addColumn<QString>("named"); // the record a refusal names
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("value");
    // Every amount case runs through all three programs. The record at the bound is always the
    // second one, after a good one of 10, so a refusal also has to drop the good record before it.
    for (const AmountCase &c : amountCases) {
        // The whole element with its tags, so a case can also bring a value of the wrong kind.
        const QByteArray v = c.plistValue();
        QTest::addRow("GrandTotal %s", c.name)
            << int(ImportSession::Program::GrandTotal) << int(InvoiceImport::DueDate)
            << xmlPlist("<array>"
                        "<dict><key>uid</key><string>A</string><key>gross</key><real>10</real>"
                        "<key>clientName</key><string>Gut</string><key>items</key><array/></dict>"
                        "<dict><key>uid</key><string>B</string><key>gross</key>" + v +
                        "<key>clientName</key><string>Grenze</string><key>items</key><array/>"
                        "</dict></array>")
            << "Rechnung 2: „gross“" << int(c.outcome) << c.value;
        // Both amounts are lines of one invoice here, so the message counts the line: Posten 2 of
        // Rechnung 1.
        QTest::addRow("Lumo %s", c.name)
            << int(ImportSession::Program::Lumo) << int(InvoiceImport::DueDate)
            << xmlPlist("<array><dict><key>title</key><string>R1</string>"
                        "<key>address</key><string>Kunde</string>"
                        "<key>due</key><date>2016-01-03T12:00:00Z</date><key>items</key><array>"
                        "<dict><key>title</key><string>Gut</string>"
                        "<key>amount</key><real>10</real></dict>"
                        "<dict><key>title</key><string>Grenze</string>"
                        "<key>amount</key>" + v + "</dict>"
                        "</array></dict></array>")
            << "Rechnung 1, Posten 2: „amount“" << int(c.outcome) << c.value;
        // MoneyMoney has no invoices; its message counts the transactions directly.
        QTest::addRow("MoneyMoney %s", c.name)
            << int(ImportSession::Program::MoneyMoney) << int(MoneyMoneyImport::BookingDate)
            << xmlPlist("<dict><key>items</key><array>"
                        "<dict><key>amount</key><real>10</real>"
                        "<key>name</key><string>Gut</string>"
                        "<key>bookingDate</key><date>2016-01-03T12:00:00Z</date></dict>"
                        "<dict><key>amount</key>" + v +
                        "<key>name</key><string>Grenze</string>"
                        "<key>bookingDate</key><date>2016-01-03T12:00:00Z</date></dict>"
                        "</array></dict>")
            << "Umsatz 2: „amount“" << int(c.outcome) << c.value;
    }
}

// An amount of a GrandTotal, Lumo or MoneyMoney file is stored as its float, finite, and read
// back so from the archive; or the file is refused with the record and key named, and nothing of
// it comes into the preview or the period.
void TestPreviewImport::amountsAtTheBound()
{
    QFETCH(int, program);
    QFETCH(int, dateSource);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    QFETCH(int, outcome);
    QFETCH(double, value);
    ImportFixture f(conf());
    f.settings.setString(QStringLiteral("prefsDocPath"), m_docs);
    ImportSession session(ImportSession::Program(program), f.settings);
    const Result<void> opened = session.open(writeFile(m_dir, QStringLiteral("bound"), bytes));
    if (outcome != AmountCase::Taken) {
        // Every refusal that isn't about size is reported as an unfitting value. The message is
        // compared in full here, unlike in refusedFiles().
        const QString why = outcome == AmountCase::TooLarge
                                ? QStringLiteral(" zu groß (höchstens 9.999.999,99 €)")
                                : QStringLiteral(" hat einen unpassenden Wert");
        QCOMPARE(opened.error, named + why);
        QVERIFY(session.preview().isEmpty());
        // A session whose file was refused has nothing to import and says so, and the period keeps
        // only its own entry.
        QVERIFY(!session.importInto(f.items(), f.client).ok());
        QCOMPARE(f.entries().size(), 1);
        return;
    }
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QVERIFY(session.applyDate(dateSource).ok());
    const auto imported = session.importInto(f.items(), f.client);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    // A shifted amount must not have become infinite on its way from double to float.
    for (const CentShift::Row &row : imported.value.shifts)
        QVERIFY(std::isfinite(row.stored));
    // Adding +0 turns a float of -0 into +0 and leaves every other number as it is, so the
    // comparison by bits below holds.
    const float a = float(value) + 0.0f; // "-0" is 0: an income
    // Used twice, before and after the archive. A failing check returns only from the lambda, so
    // the second call still runs and the test is marked as failed all the same.
    const auto check = [a](const QList<ItemPtr> &entries) {
        QCOMPARE(entries.size(), 3);
        // Found by title, since the record's name stands at the front for GrandTotal and
        // MoneyMoney but at the end for Lumo: "R1 | Kunde | Grenze".
        const auto at = std::find_if(entries.cbegin(), entries.cend(), [](const ItemPtr &e) {
            return e->text(ItemKey::title).startsWith(QStringLiteral("Grenze")) ||
                   e->text(ItemKey::title).endsWith(QStringLiteral("Grenze"));
        });
        // Must come before the iterator is used below; at the end of the list it points to no
        // entry.
        QVERIFY(at != entries.cend());
        QCOMPARE(bits((*at)->floatValue(ItemKey::finalAmount)), bits(a));
        // The fields worked out from the amount have to be finite too, not only the amount itself.
        for (const QString &key : {ItemKey::amount, ItemKey::finalAmountWithout,
                                   ItemKey::incomeWith, ItemKey::expenseWith})
            QVERIFY(std::isfinite((*at)->floatValue(key)));
    };
    check(f.entries());
    // The same checks on entries read back from an archive of the client, where the float must
    // come out with the same bits.
    check(entriesReadBack(f.client));
}

// Needs no display: the test runs on a QCoreApplication, whose event loop is enough for the
// downloads.
QTEST_GUILESS_MAIN(TestPreviewImport)
#include "tst_previewimport.moc"
