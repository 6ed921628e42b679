// Long documents: thousands of blocks and a table over many pages come out as they always did,
// cut only between table rows, with the page count known from the first page on.

#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "printtestsupport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace PrintTest;

namespace {

const QString kFooter = QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Muster GmbH");
const QRegularExpression kFooterRead(QStringLiteral("Seite \\d+ von \\d+ \\| Muster GmbH"));

// The layout of this document before pages were streamed, read back from its PDF.
const QString kGolden = QStringLiteral(KOLVAR_TEST_DATA "/print/fivethousanditems.txt");

// A block read from its HTML now, or one that keeps its HTML until the engine lays it out.
PrinterItemPtr block(bool keepHtml, const QString &html, double left = 40, double right = 40)
{
    const QString styled =
        QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 9pt\">%1</div>")
            .arg(html);
    PrinterItemPtr item;
    if (keepHtml) {
        item = std::make_shared<PrinterItem>();
        item->setHtml(styled);
    } else {
        item = htmlItem(styled);
    }
    item->setLeftMargin(left);
    item->setRightMargin(right);
    return item;
}

PrinterItemPtr block(const QString &html, double left = 40, double right = 40)
{
    return block(false, html, left, right);
}

// A statement-like report of 5,000 blocks: entry rows (some of two lines, every other one
// shaded, overlapping their neighbours by the negative bottom margin), a heading that opens a
// new page every 1,000 blocks, wrapping paragraphs, a block taller than a page, and blocks
// that name the page variables in their own text.
PrinterItems fiveThousandItems(bool keepHtml)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    PrinterItems items;
    auto head =
        block(keepHtml, QStringLiteral("<h2>Muster GmbH</h2><h3><small>Steuernummer: 12/345/67890"
                                       "</small></h3><h3><b>Journal 2024</b></h3>"));
    head->setTopMargin(40);
    head->setBottomMargin(40);
    items << head;
    for (int i = 1; i < 5000; ++i) {
        PrinterItemPtr item;
        if (i % 1000 == 0) {
            item = block(keepHtml, QStringLiteral("<h3>Teil %1</h3>").arg(i / 1000));
            item->setPageBreakBefore(true);
            item->setVerticalInset(5);
        } else if (i == 2500) {
            item = block(keepHtml, lines(120), 60, 60);
            item->setTopMargin(20);
        } else if (i % 997 == 0) {
            item = block(keepHtml, QStringLiteral("Zwischenstand auf Seite &lt;pageNumber/&gt; von "
                                                  "&lt;PageCount/&gt;."));
            item->setTopMargin(10);
            item->setBottomMargin(10);
        } else if (i % 97 == 0) {
            item = block(keepHtml,
                         QStringLiteral("<p>%1 %2 %3</p>")
                             .arg(lineText(i), lineText(i + 1), lineText(i + 2)),
                         50, 120);
            item->setTopMargin(8);
        } else {
            const QString title = QStringLiteral("Büromaterial für Müller &amp; Söhne %1").arg(i);
            item = block(
                keepHtml,
                QStringLiteral("<table width=\"500\" cellpadding=\"1\" cellspacing=\"0\"><tr>"
                               "<td width=\"40\" align=\"right\"><b>%1</b></td>"
                               "<td width=\"60\">%2</td><td width=\"280\">%3</td>"
                               "<td width=\"80\" align=\"right\">%4 &euro;</td>"
                               "<td width=\"40\">(%5%)</td></tr></table>")
                    .arg(i)
                    .arg(german.toString(QDate(2024, 1, 1).addDays(i % 366),
                                         QStringLiteral("dd.MM.yyyy")))
                    .arg(i % 7 == 0 ? title + QStringLiteral("<br><i>Beleg %1</i>").arg(i) : title)
                    .arg(german.toString(double(i * 7919 % 500000) / 100.0, 'f', 2))
                    .arg(i % 3 == 0 ? 7 : 19));
            item->setBottomMargin(-6);
            item->setVerticalInset(3);
            if (i % 2 == 0)
                item->setBackgroundColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
        }
        items << item;
    }
    return items;
}

QByteArray pageHash(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
}

// Numbers n of the "word n" matches in a text, in order.
QList<int> numbersOf(const QString &text, const QString &pattern)
{
    QList<int> numbers;
    const QRegularExpression expression(pattern);
    for (auto it = expression.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

} // namespace

class TestLongDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fiveThousandItemsKeepTheirLayout_data();
    void fiveThousandItemsKeepTheirLayout();
    void tableOverFortyPagesIsCutBetweenRows();
    void pageCountIsKnownOnTheFirstPage_data();
    void pageCountIsKnownOnTheFirstPage();
};

void TestLongDocuments::fiveThousandItemsKeepTheirLayout_data()
{
    QTest::addColumn<bool>("keepHtml");
    QTest::newRow("text read beforehand") << false;
    // The light blocks of long reports must print exactly as the others.
    QTest::newRow("HTML read when laid out") << true;
}

void TestLongDocuments::fiveThousandItemsKeepTheirLayout()
{
    QFETCH(bool, keepHtml);
    PrinterDocument document(fiveThousandItems(keepHtml));
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    Pdf pdf(document.PDFDocument());

    QStringList readBack{
        QStringLiteral("pages: %1").arg(pdf.pageCount()),
        QStringLiteral("first footer: %1").arg(kFooterRead.match(pdf.text(0)).captured()),
        QStringLiteral("last footer: %1")
            .arg(kFooterRead.match(pdf.text(pdf.pageCount() - 1)).captured())};
    for (int page = 0; page < pdf.pageCount(); ++page)
        readBack << QStringLiteral("%1 %2").arg(page + 1).arg(
            QLatin1String(pageHash(pdf.text(page))));

    QFile golden(kGolden);
    // Written only on purpose, when the layout is meant to change.
    if (qEnvironmentVariableIsSet("KOLVAR_WRITE_GOLDEN")) {
        QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(readBack.join(QLatin1Char('\n')).toUtf8() + '\n');
        QSKIP("golden file written");
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(kGolden));
    const QStringList expected =
        QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(readBack.mid(0, 3), expected.mid(0, 3));
    for (qsizetype i = 3; i < readBack.size(); ++i) {
        // The page's text on failure: the hash alone says nothing.
        QVERIFY2(readBack.at(i) == expected.value(i), qPrintable(pdf.text(int(i - 3))));
    }
}

void TestLongDocuments::tableOverFortyPagesIsCutBetweenRows()
{
    // Rows of unequal height: one line on the left, two or three on the right.
    QString table = QStringLiteral("<table border=\"1\" cellpadding=\"2\" width=\"100%\">");
    const int rows = 900;
    for (int i = 1; i <= rows; ++i) {
        table += QStringLiteral("<tr><td>Posten %1</td><td>Betrag<br>%1,00 &euro;%2</td></tr>")
                     .arg(i)
                     .arg(i % 5 == 0 ? QStringLiteral("<br>geschätzt") : QString());
    }
    table += QStringLiteral("</table>");
    auto item = block(table);
    item->setTopMargin(20);
    PrinterDocument document({block(QStringLiteral("Kopf")), item, block(QStringLiteral("Ende"))});
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(kFooter, QRectF(40, 0, 584, 40)));
    Pdf pdf(document.PDFDocument());
    const int pages = pdf.pageCount();
    QVERIFY2(pages >= 40, qPrintable(QString::number(pages)));

    QList<int> all;
    for (int page = 0; page < pages; ++page) {
        // The PDF reader spaces out the letters of some of these pages; blanks do not matter here.
        const QString text = pdf.text(page).remove(QLatin1Char(' '));
        // Each row whole on one page: its name and its amount side by side.
        const QList<int> names = numbersOf(text, QStringLiteral("Posten(\\d+)"));
        QCOMPARE(numbersOf(text, QStringLiteral("(\\d+),00")), names);
        all += names;
        QVERIFY2(text.contains(QStringLiteral("Seite%1von%2|MusterGmbH").arg(page + 1).arg(pages)),
                 qPrintable(text));
    }
    QList<int> expected;
    for (int i = 1; i <= rows; ++i)
        expected << i;
    QCOMPARE(all, expected); // none lost at a cut, none printed twice
    QVERIFY(pdf.text(pages - 1).contains(QStringLiteral("Ende")));
}

void TestLongDocuments::pageCountIsKnownOnTheFirstPage_data()
{
    QTest::addColumn<QString>("firstBlock");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("firstPage");
    QTest::addColumn<QString>("lastPage");

    QTest::newRow("footer") << QStringLiteral("Bericht") << kFooter
                            << QStringLiteral("Seite 1 von %1 | Muster GmbH")
                            << QStringLiteral("Seite %1 von %1 | Muster GmbH");
    QTest::newRow("block on the first page")
        << QStringLiteral("Dieser Bericht hat &lt;pageCount/&gt; Seiten.")
        << QStringLiteral("Seite <pageNumber/>") << QStringLiteral("Dieser Bericht hat %1 Seiten.")
        << QStringLiteral("Seite %1");
}

void TestLongDocuments::pageCountIsKnownOnTheFirstPage()
{
    QFETCH(QString, firstBlock);
    QFETCH(QString, footer);
    QFETCH(QString, firstPage);
    QFETCH(QString, lastPage);

    PrinterItems items{block(firstBlock)};
    for (int i = 1; i <= 700; ++i) {
        items << block(lineText(i));
        items.last()->setTopMargin(12);
    }
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(footer, QRectF(40, 0, 584, 40)));
    Pdf pdf(document.PDFDocument());

    const int pages = pdf.pageCount();
    QVERIFY(pages >= 20);
    QVERIFY2(pdf.text(0).contains(firstPage.arg(pages)), qPrintable(pdf.text(0)));
    QVERIFY2(pdf.text(pages - 1).contains(lastPage.arg(pages)), qPrintable(pdf.text(pages - 1)));
    QCOMPARE(numbersOf(pdf.allText(), QStringLiteral("Zeile (\\d+):")).size(), 700);
}

QTEST_MAIN(TestLongDocuments)
#include "tst_longdocuments.moc"
