#include "controls/reportpreviewwindow.h"

#include "controls/windowgeometry.h"
#include "controls/pdfpagesview.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QPdfDocument>
#include <QPointer>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

constexpr int thumbnailWidth = 120;

// Renders the pictures that come into view when the strip grows; it knows the strip's
// current document, which a later report may replace.
class ThumbnailResizeWatcher : public QObject
{
public:
    ThumbnailResizeWatcher(std::function<void()> render, QObject *parent)
        : QObject(parent)
        , m_render(std::move(render))
    {}

    QPointer<QPdfDocument> document;

    static ThumbnailResizeWatcher *of(const QObject *strip)
    {
        for (QObject *child : strip->children()) {
            if (auto *watcher = dynamic_cast<ThumbnailResizeWatcher *>(child))
                return watcher;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // In a turn of its own: showing or resizing the window is work enough for one.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && !m_pending) {
            m_pending = true;
            QTimer::singleShot(1, this, [this] {
                m_pending = false;
                m_render();
            });
        }
        return false;
    }

private:
    std::function<void()> m_render;
    bool m_pending = false;
};

} // namespace

ReportPreviewWindow::ReportPreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_document(new QPdfDocument(this))
    , m_view(new PdfPagesView(this))
    , m_thumbnails(new QListWidget(this))
{
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(tr("Vorschau"));
    resize(900, 800);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setDocument(m_document);
    m_thumbnails->setObjectName(QStringLiteral("pdfThumbnailView"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setIconSize(QSize(thumbnailWidth, thumbnailWidth * 842 / 595));
    m_thumbnails->setFixedWidth(thumbnailWidth + 40);
    m_thumbnails->setStyleSheet(QStringLiteral("QListWidget { background: rgb(223, 223, 223); }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_thumbnails);
    layout->addWidget(m_view, 1);
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_document->pageCount())
            m_view->showPage(row);
    });
    WindowGeometry::closeOnEscape(this);
}

ReportPreviewWindow::~ReportPreviewWindow()
{
    // The view lets go of the document before the document goes.
    m_view->setDocument(nullptr);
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

void ReportPreviewWindow::DocumentRelease::operator()(QPdfDocument *document) const
{
    document->deleteLater();
}

namespace {

// A document just loaded, handed over with its pages measured; null when it could not be read.
ReportPreviewWindow::OpenedDocument measured(ReportPreviewWindow::OpenedDocument document)
{
    if (document->status() != QPdfDocument::Status::Ready)
        return nullptr;
    // The view lays out every page by its size: read here, not on the window's thread.
    static_cast<MeasuredPdfDocument *>(document.get())->measure();
    if (QCoreApplication *app = QCoreApplication::instance())
        document->moveToThread(app->thread());
    return document;
}

} // namespace

ReportPreviewWindow::OpenedDocument ReportPreviewWindow::openFile(const QString &path)
{
    OpenedDocument document(new MeasuredPdfDocument);
    document->load(path);
    return measured(std::move(document));
}

ReportPreviewWindow::OpenedDocument ReportPreviewWindow::openData(const QByteArray &pdf)
{
    OpenedDocument document(new MeasuredPdfDocument);
    // The buffer goes with the document, to the main thread too.
    auto *buffer = new QBuffer(document.get());
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    return measured(std::move(document));
}

void ReportPreviewWindow::showDocument(OpenedDocument document)
{
    clear();
    if (!document)
        return;
    QPdfDocument *old = m_document;
    m_document = document.release();
    m_document->setParent(this);
    m_view->setDocument(m_document);
    delete old;
    renderThumbnails();
}

void ReportPreviewWindow::clear()
{
    m_thumbnails->clear();
    m_document->close();
}

void ReportPreviewWindow::renderThumbnails()
{
    showThumbnails(m_thumbnails, m_document, thumbnailWidth);
}

namespace {

constexpr int renderedRole = Qt::UserRole + 1;

// Renders the pictures of the rows in view that have none yet, a few milliseconds' worth per
// turn of the event loop: a picture of a dense page takes several, and the window answers
// between them.
void renderVisible(QListWidget *strip, QPdfDocument *document, int width)
{
    QElapsedTimer clock;
    clock.start();
    const int count = std::min(strip->count(), document->pageCount());
    if (count == 0)
        return;
    const QRect area = strip->viewport()->rect();
    int first = strip->indexAt(area.topLeft() + QPoint(area.width() / 2, 1)).row();
    if (first < 0)
        first = 0;
    // A picture or two beyond either edge, so scrolling a little shows no blanks.
    first = std::max(0, first - 2);
    for (int row = first; row < count; ++row) {
        QListWidgetItem *item = strip->item(row);
        if (row > first + 2 && !strip->visualItemRect(item).intersects(area))
            break;
        if (item->data(renderedRole).toBool())
            continue;
        if (clock.elapsed() >= 5) {
            // A timer, not a posted call, so that other work gets its turn in between.
            QTimer::singleShot(1, strip, [strip, document = QPointer<QPdfDocument>(document), width] {
                if (document)
                    renderVisible(strip, document, width);
            });
            return;
        }
        const QSizeF points = document->pagePointSize(row);
        const QSize size(width, qRound(width * points.height() / points.width()));
        item->setIcon(QIcon(QPixmap::fromImage(document->render(row, size))));
        item->setData(renderedRole, true);
    }
}

} // namespace

void ReportPreviewWindow::showThumbnails(QListWidget *strip, QPdfDocument *document, int width)
{
    strip->clear();
    // One blank picture for every page until it scrolls into view: a long report has
    // thousands, and rendering them all at once held the window for seconds.
    QPixmap blank(width, width * 842 / 595);
    blank.fill(Qt::white);
    const QIcon placeholder(blank);
    // Every picture has the icon's size: the strip need not measure thousands of rows on show.
    strip->setUniformItemSizes(true);
    for (int page = 0; page < document->pageCount(); ++page)
        strip->addItem(new QListWidgetItem(placeholder, QString::number(page + 1)));
    auto *watcher = ThumbnailResizeWatcher::of(strip);
    if (!watcher) {
        auto render = [strip, width] {
            auto *watcher = ThumbnailResizeWatcher::of(strip);
            if (watcher && watcher->document)
                renderVisible(strip, watcher->document, width);
        };
        watcher = new ThumbnailResizeWatcher(render, strip);
        QObject::connect(strip->verticalScrollBar(), &QScrollBar::valueChanged, strip, render);
        QObject::connect(strip->horizontalScrollBar(), &QScrollBar::valueChanged, strip, render);
        strip->viewport()->installEventFilter(watcher);
    }
    watcher->document = document;
    // In a later turn: filling the strip with thousands of rows is work enough for this one.
    QTimer::singleShot(1, strip, [strip, document = QPointer<QPdfDocument>(document), width] {
        if (document)
            renderVisible(strip, document, width);
    });
}
