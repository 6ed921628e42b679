#include "print/printerdocument.h"

#include "print/pdfunderlay.h"
#include "print/printertextview.h"
#include "print/printmetrics.h"
#include "print/printthread.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <optional>

// Where pages are drawn, one after the other.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // The painter of the next page, in points from the page's top left; nullptr when the
    // device cannot be painted on.
    virtual QPainter *newPage() = 0;
};

namespace {

QVariantMap pageVariables(qsizetype number, qsizetype count)
{
    QVariantMap variables;
    variables.insert(QLatin1String(PrinterDocument::pageCountVariable), QString::number(count));
    variables.insert(QLatin1String(PrinterDocument::pageNumberVariable), QString::number(number));
    return variables;
}

// A PDF in memory that pages are drawn into, one after the other.
class PdfPages final : public PageSink
{
public:
    explicit PdfPages(const QSizeF &pageSize)
        : m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.emplace(&m_buffer);
        PrintMetrics::prepare(*m_writer, pageSize);
    }

    QPainter *newPage() override
    {
        if (m_painter)
            m_writer->newPage();
        else
            m_painter.emplace(&*m_writer);
        return &*m_painter;
    }

    // The PDF; nothing when no page was begun.
    QByteArray finish()
    {
        if (!m_painter)
            return {};
        m_painter.reset();
        m_writer.reset();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::optional<QPdfWriter> m_writer;
    std::optional<QPainter> m_painter;
};

// A printer (or any paged device) that pages are drawn into as vectors: each page in points,
// centred on the sheet at its own size.
class DevicePages final : public PageSink
{
public:
    DevicePages(QPagedPaintDevice &device, const QSizeF &pageSize)
        : m_device(device)
        , m_pageSize(pageSize)
    {}

    QPainter *newPage() override
    {
        if (m_painter.isActive()) {
            if (!m_device.newPage())
                return nullptr;
        } else if (!m_painter.begin(&m_device)) {
            return nullptr;
        }
        const qreal scaleX = m_device.logicalDpiX() / 72.0;
        const qreal scaleY = m_device.logicalDpiY() / 72.0;
        // The painter starts at the printable area; the page is centred on the whole sheet.
        const QPageLayout layout = m_device.pageLayout();
        const QRectF sheet = layout.fullRectPoints();
        const QRectF printable = layout.paintRectPoints();
        const QPointF at((sheet.width() - m_pageSize.width()) / 2 - printable.left(),
                         (sheet.height() - m_pageSize.height()) / 2 - printable.top());
        m_painter.resetTransform();
        m_painter.scale(scaleX, scaleY);
        m_painter.translate(at);
        return &m_painter;
    }

    bool finish() { return !m_painter.isActive() || m_painter.end(); }

private:
    QPagedPaintDevice &m_device;
    QSizeF m_pageSize;
    QPainter m_painter;
};

// A copy of the header or footer for the pages, its fonts mapped once for all of them.
std::unique_ptr<PrinterView> pageCopy(const std::shared_ptr<PrinterView> &view)
{
    if (!view)
        return nullptr;
    auto copy = view->clone();
    if (auto *text = dynamic_cast<PrinterTextView *>(copy.get()))
        text->fixAttributes();
    return copy;
}

} // namespace

PrinterDocument::PrinterDocument(const PrinterItems &printerItems)
    : m_printerItems(printerItems)
    , m_pageSize(PrintMetrics::a4PageSize())
{}

PrinterDocument::~PrinterDocument() = default;

void PrinterDocument::layout()
{
    if (m_layouted)
        return;
    build();
    paginate();
    m_layouted = true;
}

void PrinterDocument::build()
{
    PrinterPage::Cursor cursor;
    while (cursor.item < m_printerItems.size()) {
        auto page = std::make_shared<PrinterPage>(m_pageSize);
        page->setTopMargin(m_topMargin);
        page->setBottomMargin(m_bottomMargin);
        cursor = page->fill(m_printerItems, std::move(cursor), m_headerView.get(),
                            m_footerView.get());
        m_pages.append(page);
    }
}

void PrinterDocument::paginate()
{
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->substituteVariables(pageVariables(i + 1, m_pages.size()));
}

void PrinterDocument::substituteVariables(const QVariantMap &variables)
{
    layout();
    for (const auto &page : std::as_const(m_pages))
        page->substituteVariables(variables);
    if (m_pages.isEmpty() && !m_streamedPages.empty())
        m_laterVariables.append(variables);
}

QByteArray PrinterDocument::PDFDocument()
{
    if (m_layouted && !m_pages.isEmpty())
        return draw(m_pages);
    // Streamed pages are laid out and drawn on the print thread, in a heap of their own: in the
    // caller's, among the many blocks of a long report, every allocation of the layout grew
    // slower the longer the report. Nothing made there stays behind in this document.
    // The copies of the header and footer kept for later drawings are the caller's.
    if (!m_layouted) {
        m_streamedHeader = pageCopy(m_headerView);
        m_streamedFooter = pageCopy(m_footerView);
    }
    QByteArray bytes;
    PrintThread::run([this, &bytes] { bytes = m_layouted ? drawStreamed() : stream(true); });
    return bytes;
}

bool PrinterDocument::print(QPagedPaintDevice &device)
{
    // Pages are drawn once their count is known: a document not laid out yet is laid out first,
    // page by page without keeping the blocks, then drawn a page at a time onto the device.
    if (m_layouted && !m_pages.isEmpty()) {
        bool printed = false;
        PrintThread::run([&] {
            DevicePages sheets(device, m_pageSize);
            printed = true;
            for (qsizetype i = 0; i < m_pages.size() && printed; ++i) {
                QPainter *painter = PrintThread::progress(double(i) / double(m_pages.size()))
                                        ? sheets.newPage()
                                        : nullptr;
                printed = painter != nullptr;
                if (painter)
                    m_pages.at(i)->draw(painter);
            }
            printed = sheets.finish() && printed;
        });
        return printed;
    }
    if (!m_layouted) {
        m_streamedHeader = pageCopy(m_headerView);
        m_streamedFooter = pageCopy(m_footerView);
    }
    bool printed = false;
    PrintThread::run([&] {
        if (!m_layouted) {
            {
                PrintThread::ProgressScope half([](double share) {
                    return PrintThread::progress(share < 0 ? share : share / 2);
                });
                stream(false);
            }
            if (!m_layouted)
                return;
        }
        if (m_streamedPages.empty())
            return;
        PrintThread::ProgressScope half([](double share) {
            return PrintThread::progress(share < 0 ? share : 0.5 + share / 2);
        });
        DevicePages sheets(device, m_pageSize);
        printed = drawStreamed(sheets) && sheets.finish();
        // Every page has taken its drawings; later drawings lay the blocks out again.
        if (printed)
            m_drawings.reset();
    });
    return printed;
}

QByteArray PrinterDocument::draw(const QList<std::shared_ptr<PrinterPage>> &pages)
{
    PdfPages pdf(m_pageSize);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (!PrintThread::progress(double(i) / double(pages.size())))
            return {};
        pages.at(i)->draw(pdf.newPage());
    }
    return pdf.finish();
}

QByteArray PrinterDocument::stream(bool drawing)
{
    m_layouted = true;
    m_streamedItems = m_printerItems;
    if (m_streamedItems.isEmpty())
        return {};

    // Each page is laid out, drawn and released in turn, but the page count is known only at
    // the end: views that name it are drawn afterwards, into a PDF laid under this one. A page
    // with a block that names it waits whole and is left blank here.
    const QString count = QLatin1String(pageCountVariable);
    const bool framesNameCount = (m_streamedHeader && m_streamedHeader->namesVariable(count)) ||
                                 (m_streamedFooter && m_streamedFooter->namesVariable(count));
    const PrinterView *header = framesNameCount ? nullptr : m_streamedHeader.get();
    const PrinterView *footer = framesNameCount ? nullptr : m_streamedFooter.get();
    QList<size_t> waiting;

    std::optional<PdfPages> pdf;
    if (drawing)
        pdf.emplace(m_pageSize);
    PrinterPage::Cursor cursor;
    while (cursor.item < m_streamedItems.size()) {
        // A stopped job's PDF is thrown away; what was laid out stays valid for a later call.
        if (!PrintThread::progress(0.9 * double(cursor.item) / double(m_streamedItems.size()))) {
            m_layouted = false;
            m_streamedPages.clear();
            m_drawings.reset();
            return {};
        }
        auto page = std::make_unique<PrinterPage>(m_pageSize);
        page->setTopMargin(m_topMargin);
        page->setBottomMargin(m_bottomMargin);
        cursor = page->fill(m_streamedItems, std::move(cursor), nullptr, nullptr);
        if (!pdf) {
            // Laid out only, to be drawn once the page count is known: what can be drawn
            // without its layout is kept, so most blocks are not laid out a second time.
            if (!m_drawings)
                m_drawings = std::make_unique<SharedLayout::Drawings>();
            page->releaseViewsKeepingDrawings(*m_drawings);
            m_streamedPages.push_back(std::move(page));
            continue;
        }
        QPainter *painter = pdf->newPage();
        if (page->view()->namesVariable(count)) {
            waiting.append(m_streamedPages.size());
        } else {
            page->placeHeaderAndFooter(header, footer);
            page->substituteVariables({{QLatin1String(pageNumberVariable),
                                        QString::number(qsizetype(m_streamedPages.size()) + 1)}});
            page->draw(painter);
            page->releaseViews();
        }
        m_streamedPages.push_back(std::move(page));
    }
    if (!pdf)
        return {};
    QByteArray bytes = pdf->finish();
    if (!framesNameCount && waiting.isEmpty())
        return bytes;

    PdfPages underlay(m_pageSize);
    const qsizetype pages = qsizetype(m_streamedPages.size());
    for (qsizetype i = 0; i < pages; ++i) {
        if (PrintThread::stopped())
            return {};
        QPainter *painter = underlay.newPage();
        PrinterPage &page = *m_streamedPages[size_t(i)];
        if (waiting.contains(size_t(i))) {
            page.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
            page.substituteVariables(pageVariables(i + 1, pages));
            page.draw(painter);
            page.releaseViews();
        } else if (framesNameCount) {
            PrinterPage frames(m_pageSize);
            frames.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
            frames.substituteVariables(pageVariables(i + 1, pages));
            frames.draw(painter);
        }
    }
    if (PdfUnderlay::apply(bytes, underlay.finish()))
        return bytes;
    qCWarning(lcPrint) << "page count could not be added to the pages; drawing them again";
    return drawStreamed();
}

QByteArray PrinterDocument::drawStreamed()
{
    PdfPages pdf(m_pageSize);
    return drawStreamed(pdf) ? pdf.finish() : QByteArray();
}

bool PrinterDocument::drawStreamed(PageSink &sink)
{
    const qsizetype count = qsizetype(m_streamedPages.size());
    PrinterPage::Cursor laidOut;
    for (qsizetype i = 0; i < count; ++i) {
        if (!PrintThread::progress(double(i) / double(count)))
            return false;
        PrinterPage &page = *m_streamedPages[size_t(i)];
        if (page.hasReleasedBlocks())
            page.restoreBlocks(m_streamedItems, laidOut);
        page.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
        page.substituteVariables(pageVariables(i + 1, count));
        for (const QVariantMap &variables : std::as_const(m_laterVariables))
            page.substituteVariables(variables);
        QPainter *painter = sink.newPage();
        if (!painter)
            return false;
        page.draw(painter);
        page.releaseViews();
    }
    return true;
}
