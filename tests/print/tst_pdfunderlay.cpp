// Laying the pages of one PDF under those of another: what the streamed engine uses to add the
// views that name the page count after the pages are drawn.

#include "print/pdfunderlay.h"
#include "print/printmetrics.h"
#include "printtestsupport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace PrintTest;

namespace {

// A PDF as the engine writes it, one page per text, each text at the given height in the font.
QByteArray pdf(const QStringList &texts, const QString &family, qreal y)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, PrintMetrics::a4PageSize());
        QPainter painter(&writer);
        QFont font(family);
        font.setPointSizeF(10);
        painter.setFont(font);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(40, y), texts.at(i));
        }
    }
    return bytes;
}

} // namespace

class TestPdfUnderlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void underlayIsDrawnFirstOnEveryPage();
    void refusesWhatItCannotJoin_data();
    void refusesWhatItCannotJoin();
};

void TestPdfUnderlay::underlayIsDrawnFirstOnEveryPage()
{
    // Both PDFs name their first font alike; the underlay's must stay its own.
    const QByteArray original =
        pdf({QStringLiteral("Inhalt eins"), QStringLiteral("Inhalt zwei"),
             QStringLiteral("Inhalt drei")},
            QStringLiteral("Liberation Serif"), 100);
    QByteArray base = original;
    const QByteArray underlay =
        pdf({QStringLiteral("Seite 1 von 3"), QStringLiteral("Seite 2 von 3"),
             QStringLiteral("Seite 3 von 3")},
            QStringLiteral("Liberation Mono"), 800);
    QVERIFY(PdfUnderlay::apply(base, underlay));
    // An update appended: the base itself is not rewritten.
    QVERIFY(base.startsWith(original));

    Pdf joined(base);
    QCOMPARE(joined.pageCount(), 3);
    const QStringList numbers{QStringLiteral("eins"), QStringLiteral("zwei"),
                              QStringLiteral("drei")};
    for (int page = 0; page < 3; ++page) {
        QCOMPARE(joined.text(page),
                 QStringLiteral("Seite %1 von 3 Inhalt %2").arg(page + 1).arg(numbers.at(page)));
        QCOMPARE(joined.document().pagePointSize(page), QSizeF(595, 842));
    }
    QVERIFY(base.contains("/BaseFont /LiberationSerif"));
    QVERIFY(base.contains("/BaseFont /LiberationMono"));
}

void TestPdfUnderlay::refusesWhatItCannotJoin_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("underlay");

    const QString sans = QStringLiteral("Liberation Sans");
    const QByteArray two = pdf({QStringLiteral("a"), QStringLiteral("b")}, sans, 100);
    QTest::newRow("page counts differ") << two << pdf({QStringLiteral("a")}, sans, 800);
    QTest::newRow("no PDF") << two << QByteArray("Seite 1 von 2");
    QTest::newRow("truncated base") << two.left(two.size() / 2) << two;
    QByteArray updated = two;
    QVERIFY(PdfUnderlay::apply(updated, two));
    QTest::newRow("base updated already") << updated << two;
}

void TestPdfUnderlay::refusesWhatItCannotJoin()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, underlay);

    const QByteArray before = base;
    QVERIFY(!PdfUnderlay::apply(base, underlay));
    QCOMPARE(base, before);
}

QTEST_MAIN(TestPdfUnderlay)
#include "tst_pdfunderlay.moc"
