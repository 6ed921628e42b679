#include "controls/pdfpagesview.h"

#include "print/printthread.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfPageRenderer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 8;
// Pictures kept beyond the pages in view, in either direction.
constexpr int kKeptAround = 4;

} // namespace

void MeasuredPdfDocument::measure()
{
    m_pageSizes.clear();
    m_pageSizes.reserve(pageCount());
    for (int page = 0; page < pageCount(); ++page)
        m_pageSizes << pagePointSize(page);
}

void MeasuredPdfDocument::deleteElsewhere(QPdfDocument *document)
{
    if (!document)
        return;
    document->setParent(nullptr);
    // Bound to no thread, it gets no event, and nothing here holds it: the print thread may
    // delete it.
    document->moveToThread(nullptr);
    PrintThread::submit([document] { delete document; }, nullptr, {});
}

PdfPagesView::PdfPagesView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PdfPagesView::setDocument(QPdfDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        // Closed or loaded anew: the pages are others.
        connect(document, &QPdfDocument::statusChanged, this, [this] {
            readSizes();
            layoutPages();
            viewport()->update();
        });
    }
    readSizes();
    verticalScrollBar()->setValue(0);
    layoutPages();
    viewport()->update();
}

void PdfPagesView::readSizes()
{
    m_images.clear();
    m_requested.clear();
    m_sizes.clear();
    dropRenderer();
    if (!m_document || m_document->status() != QPdfDocument::Status::Ready)
        return;
    // A renderer of its own for each document read: one still busy with pages of the document
    // before would answer a request for the same page with that document's picture, or none.
    m_renderer = new QPdfPageRenderer(this);
    m_renderer->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
    m_renderer->setDocument(m_document);
    connect(m_renderer, &QPdfPageRenderer::pageRendered, this,
            [this](int page, QSize size, const QImage &image) { accept(page, size, image); });
    const auto *measured = dynamic_cast<const MeasuredPdfDocument *>(m_document.data());
    if (measured && measured->pageSizes().size() == m_document->pageCount()) {
        m_sizes = measured->pageSizes();
        return;
    }
    m_sizes.reserve(m_document->pageCount());
    for (int page = 0; page < m_document->pageCount(); ++page)
        m_sizes << m_document->pagePointSize(page);
}

void PdfPagesView::dropRenderer()
{
    if (!m_renderer)
        return;
    disconnect(m_renderer, nullptr, this, nullptr);
    // Waits for a page being rendered: the document may be deleted right after.
    m_renderer->setDocument(nullptr);
    m_renderer->deleteLater();
    m_renderer = nullptr;
}

void PdfPagesView::layoutPages()
{
    const int width = std::max(50, viewport()->width() - 2 * kMargin);
    if (width != m_pageWidth) {
        // Pictures of the old width are drawn scaled until the new ones arrive.
        m_requested.clear();
        m_pageWidth = width;
    }
    m_tops.resize(m_sizes.size() + 1);
    int y = kMargin;
    for (qsizetype page = 0; page < m_sizes.size(); ++page) {
        m_tops[page] = y;
        const QSizeF points = m_sizes.at(page);
        const int height = points.width() > 0
                               ? int(std::lround(width * points.height() / points.width()))
                               : width;
        y += height + kMargin;
    }
    m_tops[m_sizes.size()] = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
}

QRect PdfPagesView::pageRect(int page) const
{
    if (page < 0 || page >= m_sizes.size())
        return {};
    return QRect(kMargin, m_tops.at(page), m_pageWidth, m_tops.at(page + 1) - m_tops.at(page) - kMargin);
}

int PdfPagesView::pageAt(int y) const
{
    if (m_sizes.isEmpty())
        return -1;
    // The first page whose next page starts below y.
    const auto it = std::upper_bound(m_tops.cbegin() + 1, m_tops.cend() - 1, y);
    return int(it - m_tops.cbegin()) - 1;
}

int PdfPagesView::currentPage() const
{
    // The margin above a page is the page's own: showPage() puts it at the top.
    return pageAt(verticalScrollBar()->value() + kMargin);
}

void PdfPagesView::showPage(int page)
{
    if (page < 0 || page >= m_sizes.size())
        return;
    verticalScrollBar()->setValue(m_tops.at(page) - kMargin);
}

bool PdfPagesView::pageRendered(int page) const
{
    const auto it = m_images.constFind(page);
    return it != m_images.cend() && it->width() == qRound(m_pageWidth * devicePixelRatioF());
}

void PdfPagesView::accept(int page, QSize size, const QImage &image)
{
    const qreal ratio = devicePixelRatioF();
    // A picture of an older width is of no use; a page that could not be rendered stays white.
    if (page < 0 || page >= m_sizes.size() || size.width() != qRound(m_pageWidth * ratio)
        || image.isNull())
        return;
    QImage picture = image;
    picture.setDevicePixelRatio(ratio);
    m_images.insert(page, picture);
    const QRect rect = pageRect(page).translated(0, -verticalScrollBar()->value());
    viewport()->update(rect);
    Q_EMIT pageShown(page);
}

void PdfPagesView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (m_sizes.isEmpty() || !m_document)
        return;
    const int offset = verticalScrollBar()->value();
    const QRect area = event->rect();
    const int first = pageAt(offset + area.top());
    const int last = pageAt(offset + area.bottom());
    const qreal ratio = devicePixelRatioF();
    for (int page = first; page <= last && page >= 0; ++page) {
        const QRect rect = pageRect(page).translated(0, -offset);
        painter.fillRect(rect, Qt::white);
        const auto picture = m_images.constFind(page);
        if (picture != m_images.cend())
            painter.drawImage(rect, *picture);
        const QSize wanted(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
        if ((picture == m_images.cend() || picture->width() != wanted.width())
            && !m_requested.contains(page) && m_renderer) {
            m_requested.insert(page);
            m_renderer->requestPage(page, wanted);
        }
    }
    // Only the pictures near the view are kept: each holds megabytes.
    const int keepFrom = pageAt(offset) - kKeptAround;
    const int keepTo = pageAt(offset + viewport()->height()) + kKeptAround;
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (it.key() < keepFrom || it.key() > keepTo) {
            m_requested.remove(it.key());
            it = m_images.erase(it);
        } else {
            ++it;
        }
    }
}

void PdfPagesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The same page stays at the top.
    const int page = currentPage();
    const QRect before = pageRect(page);
    const double into = before.height() > 0
                            ? double(verticalScrollBar()->value() - before.top()) / before.height()
                            : 0.0;
    layoutPages();
    const QRect after = pageRect(page);
    if (page >= 0)
        verticalScrollBar()->setValue(after.top() + int(std::lround(into * after.height())));
}

void PdfPagesView::scrollContentsBy(int, int)
{
    viewport()->update();
}
