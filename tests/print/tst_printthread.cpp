// The print thread: a print made there must come out as on the caller's thread (fonts are
// resolved per thread), and the caller must get its result back whoever else prints.

#include "print/printerdocument.h"
#include "print/printthread.h"
#include "printtestsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <atomic>
#include <thread>

using namespace PrintTest;

namespace {

// A small report as the year reports build it: blocks that keep their HTML until laid out,
// in the house fonts, and a footer naming the page count.
QByteArray reportPdf()
{
    PrinterItems items;
    for (int i = 1; i <= 60; ++i) {
        auto item = std::make_shared<PrinterItem>();
        item->setHtml(QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Medium';\">%1</span>"
                                     " <b>„Zitat“ €</b><br><small>%2</small>")
                          .arg(lineText(i), QString(i % 7 * 40, QLatin1Char('x'))));
        item->setLeftMargin(40);
        item->setRightMargin(40);
        item->setTopMargin(10);
        items.append(item);
    }
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footerView(QStringLiteral("Seite <pageNumber/> von <pageCount/>"),
                                      QRectF(40, 0, 584, 40)));
    return document.PDFDocument();
}

QSet<QString> fontNames(const QByteArray &pdf)
{
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/>]+)"));
    QSet<QString> names;
    for (auto it = baseFont.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        names.insert(it.next().captured(1).section(QLatin1Char('+'), -1));
    return names;
}

} // namespace

class TestPrintThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printOnThePrintThreadEqualsPrintHere()
    {
        const QByteArray here = reportPdf();
        QByteArray there;
        std::thread::id ranOn;
        PrintThread::run([&] {
            ranOn = std::this_thread::get_id();
            there = reportPdf();
        });
        QVERIFY(ranOn != std::this_thread::get_id());
        QVERIFY(!there.isEmpty());
        QCOMPARE(pageTexts(there), pageTexts(here));
        QVERIFY(pageTexts(there).size() > 1);
        QVERIFY(!fontNames(here).isEmpty());
        QCOMPARE(fontNames(there), fontNames(here));
    }

    void longBlockLaidOutWithoutComplaint()
    {
        // Qt lays a long text out in steps and starts a timer for the next; the print thread
        // must be one Qt can start timers in.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QBasicTimer|QObject::")));
        auto item = std::make_shared<PrinterItem>();
        item->setHtml(lines(600));
        PrinterDocument document({item});
        document.setFooterView(footerView(QStringLiteral("Seite <pageNumber/> von <pageCount/>"),
                                          QRectF(40, 0, 584, 40)));
        QVERIFY(pageTexts(document.PDFDocument()).size() > 5);
    }

    void nestedAndConcurrentCallsEachRunOnceAndInTurn()
    {
        // A print that prints again must not wait for itself.
        bool innerRan = false;
        PrintThread::run([&] { PrintThread::run([&] { innerRan = true; }); });
        QVERIFY(innerRan);

        std::atomic<int> running{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> runs{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < 4; ++c) {
            callers.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    int mine = 0;
                    PrintThread::run([&] {
                        if (running.fetch_add(1) != 0)
                            ++overlaps;
                        mine = ++runs;
                        running.fetch_sub(1);
                    });
                    // The caller sees the work done when it returns.
                    if (mine == 0)
                        ++overlaps;
                }
            });
        }
        for (std::thread &caller : callers)
            caller.join();
        QCOMPARE(runs.load(), 200);
        QCOMPARE(overlaps.load(), 0);
    }
};

QTEST_MAIN(TestPrintThread)
#include "tst_printthread.moc"
