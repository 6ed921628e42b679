// Blocks of one markup laid out in the geometry their first copy was given: the same heights
// and the same marks drawn as Qt's own layout of each, whether or not the geometry could be
// shared.

#include "foundation/attributedstring.h"
#include "print/paintrecorder.h"
#include "print/printeritem.h"
#include "print/printertextview.h"
#include "print/sharedlayout.h"

#include <QPainter>
#include <QTest>

namespace {

void houseFont(QTextDocument *document)
{
    AttributedString::replaceFontFamily(document, QStringLiteral("Helvetica Neue"));
}

// A block as the engine lays it out: inset, width of an A4 page less the margins.
std::unique_ptr<PrinterTextView> laidOut(const PrinterItem &item, bool share)
{
    auto view = std::make_unique<PrinterTextView>(QRectF(40, 0, 515, 200));
    view->setTextContainerInset(QSizeF(3, 3));
    auto shared = item.writePrintedText(view->freshTextStorage());
    if (share)
        view->setSharedLayout(std::move(shared));
    view->setAttributesFixed();
    view->usedHeight();
    return view;
}

QList<PaintRecorder::Operation> drawn(const PrinterTextView &view, qreal height)
{
    PaintRecorder recorder;
    QPainter painter(&recorder);
    view.slice(QRectF(40, 0, 515, height), 0)->display(&painter);
    painter.end();
    return recorder.operations();
}

// Entry blocks as the statement writes them: fixed cells, small and light type, narrow cells
// kept on one line, a line break in a cell.
QString entry(const QStringList &texts)
{
    auto cell = [](int width, const char *align, const char *style, const QString &text) {
        return QStringLiteral("<td valign=\"top\" align=\"%1\" width=\"%2\" "
                              "style=\"width: %2px; font-size: 7px;%3\">%4</td>")
            .arg(QLatin1String(align))
            .arg(width)
            .arg(QLatin1String(style), text);
    };
    const char *nowrap = " white-space: nowrap;";
    const char *light = " white-space: nowrap; font-family: 'HelveticaNeue-Light';";
    return QStringLiteral("<table border=\"0\" cellpadding=\"1\" cellspacing=\"0\" width=\"500\" "
                          "style=\"width: 500px; font-size: 7px;\"><tr>") +
           cell(24, "right", nowrap, QStringLiteral("<strong>%1</strong>").arg(texts.at(0))) +
           cell(4, "left", nowrap, QString()) + cell(36, "left", light, texts.at(1)) +
           cell(414, "left", "", QStringLiteral("<strong>%1</strong>").arg(texts.at(2))) +
           cell(54, "right", "",
                QStringLiteral("<strong>%1</strong><br><span style=\"font-size: 6px;\">%2</span>")
                    .arg(texts.at(3), texts.at(4))) +
           QStringLiteral("</tr><tr>") + cell(24, "right", nowrap, QString()) +
           cell(4, "left", nowrap, QString()) + cell(36, "left", nowrap, QString()) +
           cell(414, "left", "", texts.at(5)) + cell(54, "right", "", texts.at(6)) +
           QStringLiteral("</tr></table>");
}

const QStringList kEntryTexts[] = {
    {"1", "01.03.24", "Büromaterial", "1.190,00", "1.000,00", "Bürobedarf", "RE-1"},
    {"2", "02.03.24", "Porto &amp; Telefon", "-19,99", "-16,80", "Porto", "B-2"},
    {"317", "31.03.24", "Überweisung Müller &amp; Söhne GmbH", "12.345,67", "10.374,51",
     "Gebühren", "RE-2024-317"},
    // A title that wraps to a second line, a number too wide for its cell.
    {"4", "04.03.24",
     "Miete für das Büro in der Hauptstraße, Nebenkosten, Heizung, Wasser und Strom für das "
     "erste Quartal, abgerechnet nach Verbrauch und Fläche, mit Nachzahlung aus dem Vorjahr",
     "800,00", "672,27", "Miete", "RE-2024-0000000004-Nachtrag-Q1"},
    {"5", "05.03.24", "€ £ ¥ – „Zitat“", "5,00", "4,20", "Kasse", "Q-5"},
    {"6", "06.03.24", "Kaffee", "3,50", "3,27", "Bewirtung", "K-6"},
    // A number wider than its unwrapped cell widens the column.
    {"1234567", "07.03.24", "Kaffee", "3,50", "3,27", "Bewirtung", "K-7"},
};

} // namespace

class SharedLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void likeQt_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<bool>("shares");

        QStringList entries;
        for (int round = 0; round < 3; ++round) {
            for (const QStringList &texts : kEntryTexts)
                entries << entry(texts);
        }
        QTest::newRow("statement entries") << entries << true;
        // The first copy's column widened by its number, the later ones not.
        entries.prepend(entry(kEntryTexts[6]));
        entries.prepend(entry(kEntryTexts[6]));
        entries.prepend(entry(kEntryTexts[6]));
        for (QString &html : entries)
            html.replace(QLatin1String("font-size: 7px;"), QLatin1String("font-size: 8px;"));
        QTest::newRow("first copy widened") << entries << true;

        QStringList paragraphs;
        for (int i = 0; i < 8; ++i) {
            paragraphs << QStringLiteral("<p>Zeile %1: Porto<br><small>Summe %2,00 €</small></p>")
                              .arg(i * 37)
                              .arg(i * 1234);
        }
        QTest::newRow("paragraphs") << paragraphs << true;

        QStringList shaded;
        for (int i = 0; i < 6; ++i) {
            shaded << QStringLiteral("<table width=\"300\"><tr><td width=\"100\" "
                                     "bgcolor=\"#eeeeee\">%1</td><td width=\"200\">Text %2</td>"
                                     "</tr></table>")
                          .arg(i)
                          .arg(i * 11);
        }
        QTest::newRow("shaded cells") << shaded << false;

        QStringList variable;
        for (int i = 0; i < 6; ++i) {
            variable << QStringLiteral("<table><tr><td>%1</td><td>Text %2</td></tr></table>")
                            .arg(QString(i + 1, QLatin1Char('x')))
                            .arg(i);
        }
        QTest::newRow("columns by their contents") << variable << false;
    }

    void likeQt()
    {
        QFETCH(QStringList, blocks);
        QFETCH(bool, shares);

        const qsizetype before = SharedLayout::sharedLayouts();
        for (const QString &html : blocks) {
            PrinterItem item;
            item.setHtml(html, houseFont);
            const auto shared = laidOut(item, true);
            const auto qt = laidOut(item, false);
            QCOMPARE(shared->usedHeight(), qt->usedHeight());
            const qreal height = qt->usedHeight() + 6;
            QCOMPARE(drawn(*shared, height), drawn(*qt, height));
            // Cut by a band, as a page cuts a block whose bottom margin is negative.
            QCOMPARE(drawn(*shared, height - 9), drawn(*qt, height - 9));
        }
        QCOMPARE(SharedLayout::sharedLayouts() > before, shares);
    }
};

QTEST_MAIN(SharedLayoutTest)
#include "tst_sharedlayout.moc"
