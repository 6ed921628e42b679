#include "print/printerdocument.h"

#include "print/pdfunderlay.h"
#include "print/printertextview.h"
#include "print/printmetrics.h"
#include "print/printthread.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <optional>

namespace {

QVariantMap pageVariables(qsizetype number, qsizetype count)
{
    QVariantMap variables;
    variables.insert(QLatin1String(PrinterDocument::pageCountVariable), QString::number(count));
    variables.insert(QLatin1String(PrinterDocument::pageNumberVariable), QString::number(number));
    return variables;
}

// A PDF in memory that pages are drawn into, one after the other.
class PdfPages
{
public:
    explicit PdfPages(const QSizeF &pageSize)
        : m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.emplace(&m_buffer);
        PrintMetrics::prepare(*m_writer, pageSize);
    }

    QPainter *newPage()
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
    PrintThread::run([this, &bytes] { bytes = m_layouted ? drawStreamed() : stream(); });
    return bytes;
}

QByteArray PrinterDocument::draw(const QList<std::shared_ptr<PrinterPage>> &pages)
{
    PdfPages pdf(m_pageSize);
    for (const auto &page : pages)
        page->draw(pdf.newPage());
    return pdf.finish();
}

QByteArray PrinterDocument::stream()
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

    PdfPages pdf(m_pageSize);
    PrinterPage::Cursor cursor;
    while (cursor.item < m_streamedItems.size()) {
        auto page = std::make_unique<PrinterPage>(m_pageSize);
        page->setTopMargin(m_topMargin);
        page->setBottomMargin(m_bottomMargin);
        cursor = page->fill(m_streamedItems, std::move(cursor), nullptr, nullptr);
        QPainter *painter = pdf.newPage();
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
    QByteArray bytes = pdf.finish();
    if (!framesNameCount && waiting.isEmpty())
        return bytes;

    PdfPages underlay(m_pageSize);
    const qsizetype pages = qsizetype(m_streamedPages.size());
    for (qsizetype i = 0; i < pages; ++i) {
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
    const qsizetype count = qsizetype(m_streamedPages.size());
    PrinterPage::Cursor laidOut;
    for (qsizetype i = 0; i < count; ++i) {
        PrinterPage &page = *m_streamedPages[size_t(i)];
        if (page.hasReleasedBlocks())
            page.restoreBlocks(m_streamedItems, laidOut);
        page.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
        page.substituteVariables(pageVariables(i + 1, count));
        for (const QVariantMap &variables : std::as_const(m_laterVariables))
            page.substituteVariables(variables);
        page.draw(pdf.newPage());
        page.releaseViews();
    }
    return pdf.finish();
}
