// Amount texts, currency entities, the entry block and report blocks: the pieces every printed
// report shares.

#include "model/item.h"
#include "model/recordkeys.h"
#include "print/printerdocument.h"
#include "statement/amounttext.h"
#include "statement/entryhtml.h"
#include "statement/printjob.h"
#include "statement/reportitems.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Grouping dots and decimal commas in the expected texts hold on a machine of any language,
// because this locale is passed to the calls that take one and set as the default for those that
// don't.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Keys left out of the list stay unset on the item, and tests rely on that: entry({}) stands for
// an entry without a date, title or amount.
ItemPtr entry(std::initializer_list<std::pair<QString, Value>> values)
{
    auto item = std::make_shared<Item>();
    for (const auto &[key, value] : values)
        item->setValue(key, value);
    return item;
}

// The plain text of an entry block as the HTML reader reads it, cell by cell.
QString blockText(const QString &html)
{
    // Going through QTextDocument decodes the entities and drops the tags. Escaped user text such
    // as &lt;b&gt; therefore comes back as the <b> the user typed, and a search finds it as it
    // would appear on paper.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Builds the expected form of a shortened text: the characters kept, a space and the ellipsis
// entity. The count is one below the limit, so a limit of 64 is written as cut(63, 'b').
QString cut(int count, char c)
{
    return QString(count, QLatin1Char(c)) + QStringLiteral(" &hellip;");
}

// The locale has to be set here as well, since the block's dates and amounts are checked in German
// form. The two flags default to what most calls need: shortened texts and no comment.
EntryHtml::Options options(bool unshortened = false, bool withComment = false)
{
    EntryHtml::Options result;
    result.printUnshortened = unshortened;
    result.printWithComment = withComment;
    result.locale = kGerman;
    return result;
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row of it. QFETCH reads a column of the current row and QTEST compares a result with one. The
// expected column types must match the fetched types exactly, or the run aborts.
class TestReportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. The calls that pass no locale, such as
    // commaStringFromNumber(1234.5), are expected to print German text, so the default must be in
    // place by then.
    void initTestCase() { QLocale::setDefault(kGerman); }

    // One value goes through three rules. They part at the sign and at zero: the signed rule puts
    // the thousands dot into 1000 but not into -1000, the absolute rule goes by magnitude and puts
    // it into both, and the non-zero rule does the same but prints nothing for 0.
    void amountRules_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("signedRule");
        QTest::addColumn<QString>("absoluteRule");
        QTest::addColumn<QString>("nonZeroRule");
        QTest::newRow("below the threshold") << 999.99 << "999,99"
                                             << "999,99"
                                             << "999,99";
        QTest::newRow("threshold") << 1000.0 << "1.000,00"
                                   << "1.000,00"
                                   << "1.000,00";
        QTest::newRow("negative threshold") << -1000.0 << "-1000,00"
                                            << "-1.000,00"
                                            << "-1.000,00";
        QTest::newRow("large negative") << -5000.0 << "-5000,00"
                                        << "-5.000,00"
                                        << "-5.000,00";
        QTest::newRow("zero") << 0.0 << "0,00"
                              << "0,00"
                              << "";
        // No minus sign may be left over when the cents round to zero. The non-zero rule still
        // prints 0,00 here, because it is the value itself that must be zero for an empty text,
        // not its rounded form.
        QTest::newRow("rounds to zero") << -0.004 << "0,00"
                                        << "0,00"
                                        << "0,00";
        // Catches a detour through single precision. From 131072 on, floats lie 1/64 apart, so
        // 131072.01 would become 131072.015625 and print as 131.072,02.
        QTest::newRow("cents of a large sum") << 131072.01 << "131.072,01"
                                              << "131.072,01"
                                              << "131.072,01";
    }
    void amountRules()
    {
        QFETCH(double, value);
        QTEST(AmountText::signedRule(value, kGerman), "signedRule");
        QTEST(AmountText::absoluteRule(value, kGerman), "absoluteRule");
        QTEST(AmountText::nonZeroRule(value, kGerman), "nonZeroRule");
    }

    void commaStringAndRates()
    {
        // Neither function gets a locale here, so the dot and the comma come from the default set
        // in initTestCase().
        QCOMPARE(AmountText::commaStringFromNumber(1234.5), QStringLiteral("1.234,50"));
        QCOMPARE(AmountText::commaStringFromNumber(0), QStringLiteral("0,00"));
        QCOMPARE(AmountText::commaStringFromNumber(-7), QStringLiteral("-7,00"));
        QCOMPARE(AmountText::percentText(19), QStringLiteral("19,00 %"));
        QCOMPARE(AmountText::percentText(7.5), QStringLiteral("7,50 %"));
    }

    void currencyTexts()
    {
        // Signs that have an HTML entity turn into it, and other texts such as Fr. pass unchanged.
        // With the flag off the result is empty, whatever the sign.
        QCOMPARE(AmountText::currencyText(true, QStringLiteral("€")), QStringLiteral("&euro;"));
        QCOMPARE(AmountText::currencyText(true, QStringLiteral("£")), QStringLiteral("&pound;"));
        QCOMPARE(AmountText::currencyText(true, QStringLiteral("¥")), QStringLiteral("&yen;"));
        QCOMPARE(AmountText::currencyText(true, QStringLiteral("¤")), QStringLiteral("&curren;"));
        QCOMPARE(AmountText::currencyText(true, QStringLiteral("Fr.")), QStringLiteral("Fr."));
        QCOMPARE(AmountText::currencyText(false, QStringLiteral("€")), QString());
        QCOMPARE(AmountText::currencySign(5), QStringLiteral("Fr."));
        // An index past the end of the table falls back to the euro sign, which is also the sign
        // at index 0.
        QCOMPARE(AmountText::currencySign(17), QStringLiteral("€"));
    }

    // The preferences' names and the printed signs come from one table: item i of the pop-up
    // prints sign i.
    void currencyTableIsOneForOne()
    {
        const QStringList signs = AmountText::currencySigns();
        const QStringList titles = AmountText::currencyTitles();
        QCOMPARE(titles,
                 (QStringList{"Euro (€)", "US-Dollar ($)", "Pfund (£)", "Yen (¥)",
                              "Währungszeichen (¤)", "Schweizer Franken (Fr.)"}));
        // Must come before the loop: a failed QCOMPARE leaves the test, so titles.at(i) can't run
        // past a shorter list.
        QCOMPARE(signs.size(), titles.size());
        for (qsizetype i = 0; i < signs.size(); ++i) {
            // Ties the two lists together item by item: at index 1 the title "US-Dollar ($)" has
            // to end with the sign "$" in brackets. A sign added or moved in one list alone fails
            // here.
            QVERIFY2(titles.at(i).endsWith(QStringLiteral("(%1)").arg(signs.at(i))),
                     qPrintable(titles.at(i)));
            QCOMPARE(AmountText::currencySign(i), signs.at(i));
        }
    }

    void widthAttributes_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // The attribute is four thirds of the style's pixel width, without the fraction: 102 gives
        // 136, 136 gives 181 (181.33) and 475 gives 633 (633.33). The style itself stays as it
        // was.
        QTest::newRow("cell") << R"(<td style="width: 102px; text-align: right;">1</td>)"
                              << R"(<td width="136" style="width: 102px; text-align: right;">1</td>)";
        QTest::newRow("empty cell") << R"(<tr><td style="height: 46px; width: 136px;"></td></tr>)"
                                    << R"(<tr><td width="181" style="height: 46px; width: 136px;"></td></tr>)";
        QTest::newRow("table") << R"(<table style="text-align: left; width: 475px;font-size: 9px;">)"
                               << R"(<table width="633" style="text-align: left; width: 475px;font-size: 9px;">)";
        // An attribute that is already there wins. Derived from the style it would have been 40.
        QTest::newRow("attribute kept") << R"(<td width="20" style="width: 30px;">)"
                                        << R"(<td width="20" style="width: 30px;">)";
        QTest::newRow("no width") << R"(<td style="text-align: right;">x</td><tbody>)"
                                  << R"(<td style="text-align: right;">x</td><tbody>)";
        // The search has to tell the property width from the tail of border-width, or this cell
        // would get a width of 4.
        QTest::newRow("other width") << R"(<td style="border-width: 3px;">)"
                                     << R"(<td style="border-width: 3px;">)";
        // As in CSS, the later declaration counts: 52 gives 69, where the first one would have
        // given 208.
        QTest::newRow("last of two") << R"(<td style="width: 156px; width: 52px;">)"
                                     << R"(<td width="69" style="width: 156px; width: 52px;">)";
        // Looks like a style but stands outside a tag, so it has to come back untouched.
        QTest::newRow("text") << "Breite width: 5px <b>td</b>"
                              << "Breite width: 5px <b>td</b>";
    }
    void widthAttributes()
    {
        QFETCH(QString, html);
        QTEST(ReportItems::withWidthAttributes(html), "expected");
    }

    void shortening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("unshortened");
        QTest::addColumn<QString>("expected");
        const QString title64(64, QLatin1Char('a'));
        const QString title65(65, QLatin1Char('b'));
        // The limit itself is still allowed: 64 characters stay whole, while 65 are cut to 63 and
        // get the ellipsis. The rows below repeat the step for the other limits, each with a text
        // one character too long.
        QTest::newRow("title at its limit") << title64 << 64 << false << title64;
        QTest::newRow("title one over") << title65 << 64 << false << cut(63, 'b');
        QTest::newRow("title unshortened") << title65 << 64 << true << title65;
        QTest::newRow("comment") << QString(90, QLatin1Char('c')) << 89 << false << cut(88, 'c');
        QTest::newRow("category") << QString(80, QLatin1Char('k')) << 79 << false << cut(78, 'k');
        QTest::newRow("entry number")
            << QString(16, QLatin1Char('1')) << 15 << false << cut(14, '1');
        QTest::newRow("receipt number")
            << QString(18, QLatin1Char('2')) << 17 << false << cut(16, '2');
        // An emoji whose pair would be cut in half is dropped whole.
        const QString emoji = QString(62, QLatin1Char('x')) + QStringLiteral("😀yz");
        // QString counts UTF-16 units and the emoji takes two, so the text is 66 units long. A cut
        // after 63 would keep half of the pair; 62 remain instead.
        QTest::newRow("emoji at the cut") << emoji << 64 << false << cut(62, 'x');
        // Markup is escaped after the cut, so the cut counts the user's characters.
        const QString markup = QString(60, QLatin1Char('m')) + QStringLiteral("<b>&x");
        // 65 characters are cut to 63, which are the 60 letters and <b>. Escaping before the cut
        // would count &lt; as four characters and could split an entity.
        QTest::newRow("markup") << markup << 64 << false
                                << QString(QString(60, QLatin1Char('m')) +
                                           QStringLiteral("&lt;b&gt; &hellip;"));
    }
    void shortening()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, unshortened);
        QTEST(EntryHtml::shortened(text, limit, unshortened), "expected");
    }

    void entryBlockMarks_data()
    {
        QTest::addColumn<ItemPtr>("item");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QDateTime march3(QDate(2015, 3, 3), QTime(10, 0));
        // The 30-digit account number has to appear whole, unlike the entry and receipt numbers,
        // which have limits. The rate is printed in brackets without decimals, and both amounts
        // keep the minus sign and get the thousands dot.
        QTest::newRow("taxed expense")
            << entry({{ItemKey::kind, Value::fromInt(1)},
                      {ItemKey::taxBool, Value::fromBool(true)},
                      {ItemKey::taxTag, Value::fromInt(1)},
                      {ItemKey::taxPerecent, Value::fromFloat(19)},
                      {ItemKey::finalAmount, Value::fromFloat(-1190)},
                      {ItemKey::finalAmountWithout, Value::fromFloat(-1000)},
                      {ItemKey::date, Value::date(march3)},
                      {ItemKey::title, Value::text(QStringLiteral("Miete"))},
                      {ItemKey::accountNumber, Value::text(QString(30, QLatin1Char('9')))}})
            << QStringList{"(19%)",    "-1.190,00", "-1.000,00",
                           "03.03.15", "Miete",     QString(30, QLatin1Char('9'))}
            << QStringList{"Offener Posten", "&hellip;"};
        // An unpaid income shows an exclamation mark where a paid one shows the plus, and its
        // title gets the prefix in brackets.
        QTest::newRow("unpaid income")
            << entry({{ItemKey::kind, Value::fromInt(2)},
                      {ItemKey::unpaidBool, Value::fromBool(true)},
                      {ItemKey::finalAmount, Value::fromFloat(50)},
                      {ItemKey::title, Value::text(QStringLiteral("Honorar"))}})
            << QStringList{"(Offener Posten) Honorar", "!", "50,00"} << QStringList{"+"};
        // The item still carries a tax tag, but with the tax flag off no rate may be printed.
        // Amounts of exactly zero leave their cells empty instead of showing 0,00.
        QTest::newRow("without VAT, zero amounts")
            << entry({{ItemKey::kind, Value::fromInt(2)},
                      {ItemKey::taxBool, Value::fromBool(false)},
                      {ItemKey::taxTag, Value::fromInt(1)},
                      {ItemKey::finalAmount, Value::fromFloat(0)},
                      {ItemKey::finalAmountWithout, Value::fromFloat(0)}})
            << QStringList{"+"} << QStringList{"0,00", "%)"};
        // Tag 4 prints a word in place of a rate, and tag 5 in the next row prints another; each
        // row also makes sure that the other's word is absent.
        QTest::newRow("tax-free") << entry(
                                         {{ItemKey::kind, Value::fromInt(2)},
                                          {ItemKey::taxBool, Value::fromBool(true)},
                                          {ItemKey::taxTag, Value::fromInt(4)},
                                          {ItemKey::finalAmount, Value::fromFloat(999.99f)},
                                          {ItemKey::finalAmountWithout, Value::fromFloat(999.99f)}})
                                  << QStringList{"(frei)", "999,99"} << QStringList{"(nicht)"};
        QTest::newRow("not taxable") << entry({{ItemKey::kind, Value::fromInt(1)},
                                               {ItemKey::taxBool, Value::fromBool(true)},
                                               {ItemKey::taxTag, Value::fromInt(5)}})
                                     << QStringList{"(nicht)", "-"} << QStringList{"(frei)"};
        QTest::newRow("literal user text")
            << entry({{ItemKey::title, Value::text(QStringLiteral("<b>A&B</b> „Zitat“ 😀"))}})
            << QStringList{"<b>A&B</b> „Zitat“ 😀"} << QStringList{};
    }
    void entryBlockMarks()
    {
        QFETCH(ItemPtr, item);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The 7 is the running number handed in for the entry. It has to open the block's text,
        // which is checked after the two lists.
        const QString text = blockText(itemHTMLStringFromItem(*item, 7, options()));
        for (const QString &part : present)
            QVERIFY2(text.contains(part), qPrintable(part + " missing in " + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part + " found in " + text));
        QVERIFY(text.trimmed().startsWith(QStringLiteral("7")));
    }

    // One report's options print a run of entries: each block shows its own date, never the
    // one of the entry before, an entry without a date none at all.
    void entryDatesInARun()
    {
        // The run covers the same moment twice, another hour of the same day, the next day, no
        // date at all and then a return to the first day. A date carried over from the previous
        // block would show up at one of these steps.
        const QDateTime march3(QDate(2015, 3, 3), QTime(10, 0));
        const QList<std::pair<ItemPtr, QString>> run = {
            {entry({{ItemKey::date, Value::date(march3)}}), QStringLiteral("03.03.15")},
            {entry({{ItemKey::date, Value::date(march3)}}), QStringLiteral("03.03.15")},
            {entry({{ItemKey::date, Value::date(march3.addSecs(3600))}}), QStringLiteral("03.03.15")},
            {entry({{ItemKey::date, Value::date(march3.addDays(1))}}), QStringLiteral("04.03.15")},
            {entry({}), QString()},
            {entry({{ItemKey::date, Value::date(march3)}}), QStringLiteral("03.03.15")},
        };
        const EntryHtml::Options shared = options();
        for (const auto &[item, date] : run) {
            const QString text = blockText(itemHTMLStringFromItem(*item, 1, shared));
            // Every date in the run lies in March 2015, so this ending appears in a block exactly
            // when its entry has a date. The block without one is thereby checked against showing
            // any of the others.
            QCOMPARE(text.contains(QStringLiteral(".03.15")), !date.isEmpty());
            if (!date.isEmpty())
                QVERIFY2(text.contains(date), qPrintable(date + " missing in " + text));
        }
    }

    void entryBlockComment()
    {
        const ItemPtr item = entry({{ItemKey::title, Value::text(QStringLiteral("Porto"))}});
        // Comments are switched on but the entry has none: the comment's span is still written,
        // empty, behind the title.
        const QString html = itemHTMLStringFromItem(*item, 1, options(false, true));
        QVERIFY(html.contains(QStringLiteral(
            "<strong>Porto</strong><br><span style=\"font-size: 6px;\"></span>&nbsp;")));
        // Widths as attributes: Qt's reader ignores them in a style.
        QVERIFY(html.contains(QStringLiteral("width=\"414\"")));
        QVERIFY(html.contains(QStringLiteral("width=\"500\"")));
    }

    void reportItem()
    {
        const PrinterItems items = ReportItems::printItemArrayWithTitle(
            QStringLiteral("<table><tr><td><b>Fett</b> und <i>kursiv</i></td></tr></table>"));
        QCOMPARE(items.size(), 1);
        const PrinterItem &item = *items.first();
        QCOMPARE(item.leftMargin(), 40.0);
        QCOMPARE(item.topMargin(), 40.0);
        QCOMPARE(item.bottomMargin(), 40.0);
        QVERIFY(item.holdsHtml());
        QTextDocument text;
        // The fragment can't be walked by itself, so it goes into a document of its own, whose
        // blocks and runs of equal format are then visited one by one.
        QTextCursor(&text).insertFragment(item.attributedString());
        bool sawBold = false;
        bool sawItalic = false;
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QCOMPARE(format.fontFamilies().toStringList(), QStringList{"Helvetica Neue"});
                // Bold and italic stand in different runs, so the findings are gathered over all
                // of them and checked after the loop. The font family, by contrast, has to be
                // right in every run.
                sawBold |= format.fontWeight() == QFont::Bold;
                sawItalic |= format.fontItalic();
            }
        }
        QVERIFY(sawBold && sawItalic);
        // An empty text still yields one item, so a caller may use first() on the result, as the
        // next line does. The second argument replaces the bottom margin of 40.
        QCOMPARE(ReportItems::printItemArrayWithTitle(QString()).size(), 1);
        QCOMPARE(ReportItems::printItemArrayWithTitle(QString(), 80).first()->bottomMargin(), 80.0);
    }

    void printJobFiles()
    {
        // The folder and the files in it are deleted when this object goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Übersicht.pdf"));
        QVERIFY(PrintJob::saveToFile(QStringLiteral("<p>Hallo</p>"), QStringLiteral("Fuß · Seite "),
                                     path)
                    .ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));

        // Nothing creates the subfolder fehlt, so the file can't be opened for writing. The
        // failure has to come back as a result with a German message, not as an empty success.
        const Result<void> failed =
            PrintJob::writeFile(dir.filePath(QStringLiteral("fehlt/x.pdf")), "abc");
        QVERIFY(!failed.ok());
        QVERIFY(failed.error.startsWith(QStringLiteral("Die Datei „")));
    }
};

// Supplies main() with the application object that fonts and text documents need. The class with
// Q_OBJECT is declared in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestReportText)
#include "tst_reporttext.moc"
