// Blocks read from HTML through a template of their markup: the same documents as Qt's own
// reading (with the work done after it), and markup whose texts depend on their context read
// as it is.

#include "foundation/attributedstring.h"
#include "print/fontsubstitutes.h"
#include "print/htmltemplates.h"
#include "print/printerdocument.h"
#include "print/printmetrics.h"
#include "printtestsupport.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace PrintTest;

namespace {

std::unique_ptr<QTextDocument> prepared()
{
    auto document = std::make_unique<QTextDocument>();
    PrintMetrics::prepare(document.get());
    document->setUndoRedoEnabled(false);
    return document;
}

QString properties(QTextFormat format)
{
    // Numbers of the tables a format belongs to depend on the order they were made in.
    format.clearProperty(QTextFormat::ObjectIndex);
    QString text;
    QDebug(&text) << format.properties();
    return text;
}

// What a layout reads of a document: every block and run with its formats, and the tables.
QString described(const QTextDocument &document)
{
    QString text = document.toHtml() + QLatin1Char('\n');
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        text += QStringLiteral("block %1 %2 %3\n")
                    .arg(block.position())
                    .arg(properties(block.blockFormat()), properties(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            text += QStringLiteral("  run %1 %2\n")
                        .arg(it.fragment().text(), properties(it.fragment().charFormat()));
        }
    }
    return text;
}

// The house font of the reports, given after reading.
void houseFont(QTextDocument *document)
{
    AttributedString::replaceFontFamily(document, QStringLiteral("Helvetica Neue"));
}

// Read as the engine prints it: with the house font and the installed fonts, or as it is.
QString fromQt(const QString &html, bool printed)
{
    auto document = prepared();
    document->setHtml(html);
    if (printed) {
        houseFont(document.get());
        FontSubstitutes::apply(document.get());
    }
    return described(*document);
}

QString fromTemplates(const QString &html, bool printed)
{
    auto document = prepared();
    HtmlTemplates::read(html, document.get(), printed ? &houseFont : nullptr, printed);
    return described(*document);
}

// Read from the pieces of the markup (cut at %1, %2 …) and the texts, as a ledger's rows are.
QString fromPieces(const QString &markup, const QStringList &texts, bool printed)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    auto document = prepared();
    HtmlTemplates::read(*HtmlTemplates::pieces(markup.split(placeholder)), texts, document.get(),
                        printed ? &houseFont : nullptr, printed);
    return described(*document);
}

const QString kEntry = QStringLiteral(
    "<table border=\"0\" cellpadding=\"1\" cellspacing=\"0\" style=\"width: 500px; font-size: "
    "7px;\"><tr><td align=\"right\" style=\"width: 24px\"><strong>%1</strong></td>"
    "<td style=\"width: 4px\"></td><td style=\"width: 414px\"><span style=\"font-family: "
    "'HelveticaNeue-Light';\">%2</span></td><td align=\"right\" style=\"width: 54px\">"
    "<strong>%3</strong><br><small>%4</small></td></tr>\n<tr><td></td><td></td><td>%5</td>"
    "<td></td></tr></table>");

} // namespace

class TestHtmlTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsQtDoes_data();
    void readsAsQtDoes();
    void reportPrintsAsFromReadText();
    void piecesReadAsTheirHtml_data();
    void piecesReadAsTheirHtml();
    void recycledDocumentReadsAsQtDoes();
};

void TestHtmlTemplates::readsAsQtDoes_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("third");
    QTest::addColumn<bool>("copied");

    QTest::newRow("report entry")
        << kEntry
        << QStringList{"1", "Büromaterial für Müller &amp; Söhne", "12,50 &euro;", "10,50",
                       "Bürobedarf"}
        << QStringList{"2", "Miete Großstraße", "1.190,00 &euro;", "1.000,00", "Miete"}
        << QStringList{"3", "Seite &lt;pageNumber/&gt; von &lt;pageCount/&gt;", "0,01 &#8364;",
                       "0,00", "&quot;Porto&quot; &ndash; Brief"}
        << true;
    // The first block takes the font of the division: a copied fragment would leave it out.
    QTest::newRow("table in a styled division")
        << QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 9pt\"><table "
                          "width=\"500\"><tr><td><b>%1</b></td><td>%2</td></tr></table></div>")
        << QStringList{"7", "Gebühren"} << QStringList{"8", "Honorar"}
        << QStringList{"9", "Fahrtkosten Köln"} << true;
    // Cells as the statement writes them: kept on one line, a blank before a bold run.
    QTest::newRow("cells kept on one line")
        << QStringLiteral("<table><tr><td style=\"white-space: nowrap;\">%1</td><td>%2 "
                          "<strong>%3</strong></td></tr></table>")
        << QStringList{"01.01.15", "(Offener Posten)", "Büromaterial 0"}
        << QStringList{"02.01.15", "(Offener Posten)", "Porto 730"}
        << QStringList{"03.01.15", "(Storno)", "Miete Büro"} << true;
    // The reader makes the blanks of a text that must not wrap non-breaking; so must a copy.
    QTest::newRow("blanks in cells kept on one line")
        << QStringLiteral("<table><tr><td style=\"white-space: nowrap;\"><b>%1</b><br>"
                          "<span style=\"font-size: 6px;\">%2</span>&nbsp;</td><td>%3</td>"
                          "<td><span style=\"white-space: nowrap;\">%4</span> %5</td></tr></table>")
        << QStringList{"+ 1,25", "(19%)", "Kasse Büro", "RE 2026 001", "a b"}
        << QStringList{"- 12,50", "(7%)", "Porto", "B 17", "c d"}
        << QStringList{"+ 1.190,00", "(0%)", "Miete Großstraße 12", "7", "e"} << true;
    QTest::newRow("blanks kept by style")
        << QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span> <pre>\n  %2 </pre>")
        << QStringList{"a b", "c"} << QStringList{"d e", "f"} << QStringList{"g h", "i"} << true;
    QTest::newRow("blanks around texts")
        << QStringLiteral("<p><b>%1 </b>\n  %2<i> %3</i></p>")
        << QStringList{"a", "b", "c"} << QStringList{"d", "e", "f"} << QStringList{"g", "h", "i"}
        << true;
    QTest::newRow("blank between runs")
        << QStringLiteral("<p><b>%1</b> <i>%2</i><br>%3</p>")
        << QStringList{"Summe", "netto", "a&nbsp;b"} << QStringList{"Saldo", "brutto", "c"}
        << QStringList{"Steuer", "19 %", "d&amp;e"} << true;

    // Texts whose reading depends on what stands around them.
    QTest::newRow("run of blanks") << QStringLiteral("<p>%1</p>") << QStringList{"a  b"}
                                   << QStringList{"c  d"} << QStringList{"e  f"} << false;
    QTest::newRow("run of blanks, preformatted")
        << QStringLiteral("<pre>%1</pre>") << QStringList{"a  b"} << QStringList{"c  d"}
        << QStringList{"e  f"} << false;
    QTest::newRow("style sheet") << QStringLiteral("<style>p { color: red; }</style><p>%1</p>")
                                 << QStringList{"a"} << QStringList{"b"} << QStringList{"c"}
                                 << false;
    QTest::newRow("blank next to a non-breaking space")
        << QStringLiteral("<p>%1</p>") << QStringList{"a&nbsp; b"} << QStringList{"c&nbsp; d"}
        << QStringList{"e&nbsp; f"} << false;
    QTest::newRow("unknown entity") << QStringLiteral("<p>%1</p>") << QStringList{"a&rarr;"}
                                    << QStringList{"b&rarr;"} << QStringList{"c&rarr;"}
                                    << false;
    QTest::newRow("shortened text") << QStringLiteral("<p>%1</p>") << QStringList{"Bür &hellip;"}
                                    << QStringList{"Mie &hellip;"} << QStringList{"a &hellip;"}
                                    << true;
    QTest::newRow("comment") << QStringLiteral("<!-- Notiz --><p>%1</p>") << QStringList{"a"}
                             << QStringList{"b"} << QStringList{"c"} << false;
    // A cursor would make a frame of it, the reader a character.
    QTest::newRow("frame character in a text")
        << QStringLiteral("<p>%1</p>") << QStringList{QStringLiteral("a\uFDD0b")}
        << QStringList{QStringLiteral("c\uFDD0d")} << QStringList{QStringLiteral("e\uFDD0f")}
        << false;
    QTest::newRow("line break in a text")
        << QStringLiteral("<p>%1</p>") << QStringList{"a\nb"} << QStringList{"c\nd"}
        << QStringList{"e\nf"} << false;
}

void TestHtmlTemplates::readsAsQtDoes()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, third);
    QFETCH(bool, copied);

    for (const bool printed : {false, true}) {
        const qsizetype before = HtmlTemplates::copiesMade();
        // The first reading remembers the markup, the second makes and checks its template,
        // the third is a copy only.
        for (const QStringList &texts : {first, second, third}) {
            QString html = markup;
            for (const QString &text : texts)
                html = html.arg(text);
            QCOMPARE(fromTemplates(html, printed), fromQt(html, printed));
        }
        QCOMPARE(HtmlTemplates::copiesMade() - before, copied ? 2 : 0);
    }
}

void TestHtmlTemplates::reportPrintsAsFromReadText()
{
    // Entry blocks of one markup, every other one shaded, as a statement prints them; once
    // holding their HTML and once read beforehand by Qt.
    auto items = [](bool keepHtml) {
        PrinterItems items;
        for (int i = 1; i <= 400; ++i) {
            const QString html =
                kEntry.arg(i)
                    .arg(i % 3 ? QStringLiteral("Büromaterial für Müller &amp; Söhne %1").arg(i)
                               : QStringLiteral("Seite &lt;pageNumber/&gt;"))
                    .arg(QStringLiteral("%1,%2 &euro;").arg(i * 7).arg(i % 100, 2, 10,
                                                                        QLatin1Char('0')))
                    .arg(i * 5)
                    .arg(QStringLiteral("Beleg %1").arg(i));
            PrinterItemPtr item;
            if (keepHtml) {
                item = std::make_shared<PrinterItem>();
                item->setHtml(html);
            } else {
                item = htmlItem(html);
            }
            item->setLeftMargin(40);
            item->setRightMargin(40);
            item->setBottomMargin(-6);
            item->setVerticalInset(3);
            if (i % 2 == 0)
                item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f));
            items << item;
        }
        return items;
    };
    auto print = [](const PrinterItems &items) {
        PrinterDocument document(items);
        document.setTopMargin(40);
        document.setBottomMargin(60);
        document.setFooterView(footerView(
            QStringLiteral("Seite <pageNumber/> von <pageCount/>"), QRectF(40, 0, 584, 40)));
        return pageTexts(document.PDFDocument());
    };

    const QStringList expected = print(items(false));
    QVERIFY(expected.size() > 5);
    const qsizetype before = HtmlTemplates::copiesMade();
    QCOMPARE(print(items(true)), expected);
    QVERIFY(HtmlTemplates::copiesMade() - before >= 390);
}

void TestHtmlTemplates::piecesReadAsTheirHtml_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QList<QStringList>>("readings");
    // Copies made from templates per pass: the first reading of a markup is remembered, the
    // second makes its template, checked against the HTML, and later ones are copies.
    QTest::addColumn<int>("copies");

    // A cash book's row: number, date, description, sum over its rate, balance, receipt,
    // account and tax, cells kept on one line but the description's.
    const QString row = QStringLiteral(
        "<table border=\"0\" style=\"width: 500px; font-size: 7px;\" cellpadding=\"1\" "
        "cellspacing=\"0\"><tr><td width=\"24\" align=\"right\" style=\"white-space: "
        "nowrap;\"><b>%1</b></td><td width=\"36\" style=\"white-space: nowrap;\"><span "
        "style=\"font-family: 'HelveticaNeue-Light';\">%2</span></td><td width=\"454\"><span "
        "style=\"font-family: 'HelveticaNeue-Bold';\">%3</span></td><td width=\"54\" "
        "align=\"right\" style=\"white-space: nowrap;\"><b>%4</b><br><span style=\"font-size: "
        "6px;\">%5</span>&nbsp;</td><td width=\"38\" align=\"right\" style=\"white-space: "
        "nowrap;\">%6</td></tr><tr><td></td><td>%7</td><td>%8</td><td>%9</td><td></td></tr>"
        "</table>");
    QTest::newRow("cash book rows")
        << row
        << QList<QStringList>{
               {"1", "05.03.24", "Büromaterial, Lieferung „1“", "+ 1,25", "(19%)", "1,25", "B-1",
                "Bürobedarf", "+ 0,20"},
               {"2", "06.03.24", "Porto &amp; Telefon &lt;Brief&gt;", "- 30,00", "(7%)",
                "1.220,00", "B-2", "Porto", "- 1,96"},
               {"3", "07.03.24", "Miete Büro", "+ 12,00", "(19%)", "1.232,00", "B-3", "Miete",
                "+ 1,92"},
               // No rate, no tax and both sums 0: a lone "&nbsp;", an empty text, "+ ".
               {"4", "", "Einlage", "+ ", "&nbsp;", "1.232,00", "", "Kasse", ""},
               {"5", "", "Einlage 2", "+ ", "&nbsp;", "1.232,00", "", "Kasse", ""},
               {"6", "", "Einlage 3", "+ ", "&nbsp;", "1.232,00", "", "Kasse", ""},
               // Texts the HTML reads otherwise than a cursor: read as the HTML.
               {"7", "08.03.24", "a  b", "+ 1,00", "(7%)", "1.233,00", "B-7", "<i>Kasse</i>",
                "x&hellip;"},
           }
        << 4;
    // A text beside a blank is read with it: the HTML is made and read.
    QTest::newRow("text beside a blank")
        << QStringLiteral("<table><tr><td align=\"right\" style=\"white-space: nowrap;\">%1"
                          "</td><td>%2 <strong>%3</strong></td></tr></table>")
        << QList<QStringList>{{"04.01.15", "(Offener Posten)", "Porto 1"},
                              {"05.01.15", "(Offener Posten)", "Porto 2"},
                              {"06.01.15", "(Storno)", "Miete"}}
        << 2;
}

void TestHtmlTemplates::piecesReadAsTheirHtml()
{
    QFETCH(QString, markup);
    QFETCH(QList<QStringList>, readings);
    QFETCH(int, copies);

    for (const bool printed : {false, true}) {
        const qsizetype before = HtmlTemplates::copiesMade();
        for (const QStringList &texts : readings) {
            QString html = markup;
            for (const QString &text : texts)
                html = html.arg(text);
            QCOMPARE(fromPieces(markup, texts, printed), fromQt(html, printed));
        }
        QCOMPARE(HtmlTemplates::copiesMade() - before, copies);
    }
    // The pieces make the HTML the texts were put into.
    const QStringList texts = readings.first();
    QString html = markup;
    for (const QString &text : texts)
        html = html.arg(text);
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QCOMPARE(HtmlTemplates::html(*HtmlTemplates::pieces(markup.split(placeholder)), texts), html);
}

void TestHtmlTemplates::recycledDocumentReadsAsQtDoes()
{
    // One document read into again and again, as a view's recycled document is: it holds the
    // copy of the block before, of this markup or another, or one changed since it was read.
    const QString other = QStringLiteral("<p><b>%1</b> <i>%2</i></p>");
    struct Reading
    {
        QString markup;
        QStringList texts;
        bool changeAfterwards = false;
    };
    const QList<Reading> readings{
        {kEntry, {"1", "Büromaterial", "12,50 &euro;", "10,50", "Bürobedarf"}},
        {kEntry, {"2", "Miete Großstraße 12", "1.190,00 &euro;", "1.000,00", "Miete"}},
        {kEntry, {"3", "Porto", "0,01 &euro;", "0,00", "Porto &amp; Telefon"}},
        // Longer and shorter texts than the ones they replace.
        {kEntry, {"4444", "P", "1,00 &euro;", "100.000,00", "B"}, true},
        {kEntry, {"5", "Kaffee", "3,50 &euro;", "3,27", "Bewirtung"}},
        {other, {"Summe", "netto"}},
        {other, {"Saldo", "brutto"}},
        {other, {"Steuer", "19 %"}},
        {kEntry, {"6", "Honorar Schulung", "800,00 &euro;", "672,27", "Honorar"}},
        {kEntry, {"7", "Fahrtkosten Köln", "55,10 &euro;", "46,30", "Reise"}},
        // Read as it is, then a copy again.
        {kEntry, {"8", "a  b", "1,00 &euro;", "0,84", "c"}},
        {kEntry, {"9", "Gebühren", "2,00 &euro;", "1,68", "Bank"}},
    };
    for (const bool printed : {false, true}) {
        auto document = prepared();
        for (const Reading &reading : readings) {
            QString html = reading.markup;
            for (const QString &text : reading.texts)
                html = html.arg(text);
            PrintMetrics::prepare(document.get());
            HtmlTemplates::read(html, document.get(), printed ? &houseFont : nullptr, printed);
            QCOMPARE(described(*document), fromQt(html, printed));
            if (reading.changeAfterwards)
                QTextCursor(document.get()).insertText(QStringLiteral("Seite 1 "));
        }
    }
}

QTEST_MAIN(TestHtmlTemplates)
#include "tst_htmltemplates.moc"
