/*
 * Shows a PDF in a window of its own and prints it. showIBookWindow() keeps one window, loads the
 * file into it on each call and shows it only if the load succeeds; otherwise it opens a web page
 * and returns null. load() fills the document that the page view, the thumbnails, the zoom and the
 * printing share, so it comes before the rest. Page sizes are in points, and zooming and printing
 * each convert them to their own device's resolution.
 */
#include "shell/ibookcontroller.h"

#include "controls/qxtexturedslider.h"
#include "controls/windowgeometry.h"

#include "platform/settings.h"
#include "shell/manualbook.h"
#include "app/weblinks.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

IBookController::IBookController(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView)
    , m_thumbnails(new QListWidget)
{
    setObjectName(QStringLiteral("iBook"));
    setWindowTitle(tr("Kolvar Handbuch"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_thumbnails->setObjectName(QStringLiteral("pdfThumbnailView"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_thumbnails->setIconSize(QSize(96, 136));
    m_thumbnails->setFixedWidth(140);
    m_thumbnails->setStyleSheet(QStringLiteral("QListWidget { background: rgb(223, 223, 223); }"));
    // A row is a zero-based page index, because load() adds one item per page in order. Clearing
    // the list leaves no current row (-1), which must not reach the navigator.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_view->pageNavigator()->jump(row, QPointF(), m_view->pageNavigator()->currentZoom());
    });
    auto *print = new QPushButton(tr("Drucken …"));
    print->setObjectName(QStringLiteral("printPDF"));
    connect(print, &QPushButton::clicked, this, &IBookController::printPDF);
    // Zoom from a quarter to four times the page's width, the buttons at the ends a step.
    auto *zoom = new QXTexturedSlider(Qt::Horizontal);
    zoom->setObjectName(QStringLiteral("zoomSlider"));
    zoom->setIndicatorIndex(2);
    zoom->setRange(25, 400);
    zoom->setValue(100);
    zoom->setFixedWidth(200);
    zoom->minButton()->setIcon(QIcon::fromTheme(QStringLiteral("zoom-out")));
    zoom->maxButton()->setIcon(QIcon::fromTheme(QStringLiteral("zoom-in")));
    zoom->setToolTip(tr("Vergrößerung"));
    // The percentages are of the page at the window's width, so that 100 % (the width it opens
    // at) and its neighbours are one percent apart.
    connect(zoom, &QSlider::valueChanged, this, [this](int percent) {
        // At 100 the view fits the width by itself again and follows later window sizes; other
        // values are worked out from the width at the moment the slider moves.
        if (percent == 100) {
            m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
            return;
        }
        // With 820 pixels free and a page 800 wide at zoom 1, the fit factor is 1.025, so 200 %
        // gives 2.05.
        m_view->setZoomFactor(percent / 100.0 * fitWidthFactor());
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(zoom);
    row->addStretch();
    row->addWidget(print);
    auto *pages = new QHBoxLayout;
    pages->addWidget(m_thumbnails);
    pages->addWidget(m_view, 1);
    // The view, the list and the controls were made without a parent; this layout makes them
    // children of the window, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(row);
    resize(900, 760);
}

bool IBookController::load(const QString &pdfPath)
{
    m_thumbnails->clear();
    if (pdfPath.isEmpty() || m_document->load(pdfPath) != QPdfDocument::Error::None ||
        m_document->pageCount() == 0)
        return false;
    for (int page = 0; page < m_document->pageCount(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        // The box matches the list's icon size. A landscape page of 842 x 595 points becomes 96 x
        // 68, keeping its shape.
        const QSize size = points.scaled(QSizeF(96, 136), Qt::KeepAspectRatio).toSize();
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(m_document->render(page, size))),
                                         QString::number(page + 1));
        m_thumbnails->addItem(item);
    }
    return true;
}

double IBookController::fitWidthFactor() const
{
    const int page = std::max(0, m_view->pageNavigator()->currentPage());
    // The view's own measure of a page at zoom 1: its points at the screen's logical resolution.
    const double width = m_document->pagePointSize(page).width() *
                         QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QMargins margins = m_view->documentMargins();
    const int available = m_view->viewport()->width() - margins.left() - margins.right();
    // Guards against dividing by a page without width, and against a zero or negative zoom when
    // the margins use up the viewport.
    if (width <= 0 || available <= 0)
        return 1;
    return available / width;
}

double IBookController::printScale(const QSizeF &page, const QSizeF &paper)
{
    if (page.isEmpty())
        return 1;
    // Both sizes must be in the same unit. The smaller ratio wins so that both sides fit: 595 x
    // 842 on 420 x 595 gives about 0.706, while the reverse is held at 1.
    return std::min({1.0, paper.width() / page.width(), paper.height() / page.height()});
}

void IBookController::printPDF()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

void IBookController::printTo(QPrinter &printer)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const QRectF paper = printer.pageRect(QPrinter::DevicePixel);
    const double dotsPerPoint = printer.resolution() / 72.0;
    // The painter has already begun the first sheet, so a new one is asked for only from the
    // second page on.
    for (int page = 0; page < m_document->pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSizeF points = m_document->pagePointSize(page);
        // At 600 dpi a page 595 points wide needs about 4958 dots; if the printable width of 4760
        // is the tighter side, the scale is 0.96.
        const double scale = printScale(points * dotsPerPoint, paper.size());
        const QSize pixels = (points * dotsPerPoint * scale).toSize();
        painter.drawImage(QPointF(0, 0), m_document->render(page, pixels));
    }
}

namespace ManualWindow {

IBookController *showIBookWindow(Settings &settings, const QString &pdfPath, QWidget *parent)
{
    ManualBook::showHintOnce(settings);
    // Becomes null by itself when the window is deleted, for instance along with its parent, and
    // the next call makes a new one. The parent passed in counts only at that creation.
    static QPointer<IBookController> window;
    if (!window)
        window = new IBookController(parent);
    if (!window->load(pdfPath)) {
        WebLinks::openPage(settings, ManualBook::webPath);
        return nullptr;
    }
    // Its pages scroll: on a small screen it is cut to the screen's free area, its buttons on it.
    if (!window->isVisible())
        WindowGeometry::centre(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace ManualWindow
