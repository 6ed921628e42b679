/*
 * Shows a PDF in a scrolling view beside a strip of page pictures, both fed from the same
 * QPdfDocument. Rows of the strip are page indexes counted from 0, so a change of row passes
 * straight to the page navigator. Each showFile empties strip and document first and then renders
 * the pictures of all pages before it returns, so a long file takes longer to show.
 */
#include "journal/reportpreviewwindow.h"

#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

namespace {

constexpr int thumbnailWidth = 120;

} // namespace

ReportPreviewWindow::ReportPreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
    , m_thumbnails(new QListWidget(this))
{
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(tr("Vorschau"));
    resize(900, 800);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    m_thumbnails->setObjectName(QStringLiteral("pdfThumbnailView"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    // The box has the proportions of an upright A4 page of 595 by 842 points; integer division
    // cuts 120 * 842 / 595 = 169.8 to 169.
    m_thumbnails->setIconSize(QSize(thumbnailWidth, thumbnailWidth * 842 / 595));
    m_thumbnails->setFixedWidth(thumbnailWidth + 40);
    m_thumbnails->setStyleSheet(QStringLiteral("QListWidget { background: rgb(223, 223, 223); }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_thumbnails);
    layout->addWidget(m_view, 1);
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no picture is current, so there is no page to jump to.
        if (row >= 0 && row < m_document->pageCount())
            m_view->pageNavigator()->jump(row, QPointF());
    });
}

void ReportPreviewWindow::showFile(const QString &path)
{
    clear();
    if (m_document->load(path) != QPdfDocument::Error::None) {
        m_document->close();
        return;
    }
    renderThumbnails();
}

void ReportPreviewWindow::clear()
{
    m_thumbnails->clear();
    m_document->close();
}

void ReportPreviewWindow::renderThumbnails()
{
    for (int page = 0; page < m_document->pageCount(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        // The height follows the page's own proportions: a page of 842 by 595 points gives a
        // picture of 120 by 85 pixels.
        const QSize size(thumbnailWidth, qRound(thumbnailWidth * points.height() / points.width()));
        const QImage image = m_document->render(page, size);
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(page + 1));
        m_thumbnails->addItem(item);
    }
}
