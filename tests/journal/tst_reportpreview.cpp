#include "controls/pdfpagesview.h"
#include "controls/reportpreviewwindow.h"

#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// The preview of a long report: its pages and their pictures come as they scroll into view,
// and the strip leads to a page.
class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void picturesComeAsTheyScrollIntoView();
    void stripLeadsToAPage();
    void aClosedDocumentShowsNothing();

private:
    // Shows the long test document in the window at a preview's size.
    void showLong(ReportPreviewWindow &window);

    QTemporaryDir m_dir;
    QString m_path;
};

namespace {

constexpr int kPages = 240;
constexpr int renderedRole = Qt::UserRole + 1;

bool rendered(QListWidget *strip, int row)
{
    return strip->item(row)->data(renderedRole).toBool();
}

} // namespace

void TestReportPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("Übersicht.pdf"));
    QPdfWriter writer(m_path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(60, 80), QStringLiteral("Seite %1").arg(page + 1));
    }
}

void TestReportPreview::showLong(ReportPreviewWindow &window)
{
    window.resize(820, 700);
    window.showDocument(ReportPreviewWindow::openFile(m_path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestReportPreview::picturesComeAsTheyScrollIntoView()
{
    ReportPreviewWindow window;
    showLong(window);
    QListWidget *strip = window.thumbnails();
    QCOMPARE(strip->count(), kPages);
    QTRY_VERIFY(rendered(strip, 0));
    QTRY_VERIFY(window.pdfView()->pageRendered(0));
    // Nothing far below the view is rendered.
    QTest::qWait(50);
    QVERIFY(!rendered(strip, kPages - 1));
    QVERIFY(!window.pdfView()->pageRendered(kPages - 1));

    strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->maximum());
    QTRY_VERIFY(rendered(strip, kPages - 1));
    window.pdfView()->verticalScrollBar()->setValue(window.pdfView()->verticalScrollBar()->maximum());
    QTRY_VERIFY(window.pdfView()->pageRendered(kPages - 1));
}

void TestReportPreview::stripLeadsToAPage()
{
    ReportPreviewWindow window;
    showLong(window);
    PdfPagesView *view = window.pdfView();
    QCOMPARE(view->currentPage(), 0);

    QListWidget *strip = window.thumbnails();
    strip->scrollToItem(strip->item(150));
    const QRect row = strip->visualItemRect(strip->item(150));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(view->currentPage(), 150);
    QTRY_VERIFY(view->pageRendered(150));

    // A narrower window keeps the page at the top, fitted to the new width.
    const int wide = view->pageRect(150).width();
    window.resize(600, 700);
    QTRY_VERIFY(view->pageRect(150).width() < wide);
    QCOMPARE(view->currentPage(), 150);
    QTRY_VERIFY(view->pageRendered(150));
}

void TestReportPreview::aClosedDocumentShowsNothing()
{
    ReportPreviewWindow window;
    showLong(window);
    QVERIFY(window.pdfView()->pageRect(0).isValid());
    window.clear();
    QCOMPARE(window.thumbnails()->count(), 0);
    QVERIFY(!window.pdfView()->pageRect(0).isValid());
    QCOMPARE(window.pdfView()->currentPage(), -1);
    // The same file shown again, as the journal shows a report it wrote before.
    window.showFile(m_path);
    QCOMPARE(window.thumbnails()->count(), kPages);
    QVERIFY(window.pdfView()->pageRect(kPages - 1).isValid());
    QTRY_VERIFY(window.pdfView()->pageRendered(0));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
