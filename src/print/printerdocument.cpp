#include "print/printerdocument.h"

#include "print/pdfunderlay.h"
#include "print/printertextview.h"
#include "print/printmetrics.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

QVariantMap pageVariables(qsizetype number, qsizetype count)
{
    QVariantMap variables;
    variables.insert(QLatin1String(PrinterDocument::pageCountVariable), QString::number(count));
    variables.insert(QLatin1String(PrinterDocument::pageNumberVariable), QString::number(number));
    return variables;
}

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
    if (!m_layouted)
        return stream();
    if (!m_pages.isEmpty())
        return draw(m_pages);
    return drawStreamed();
}

QByteArray PrinterDocument::draw(const QList<std::shared_ptr<PrinterPage>> &pages)
{
    if (pages.isEmpty())
        return {};

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_pageSize);
        QPainter painter(&writer);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            pages.at(i)->draw(&painter);
        }
    }
    return bytes;
}

QByteArray PrinterDocument::stream()
{
    m_layouted = true;
    m_streamedItems = m_printerItems;
    m_streamedHeader = pageCopy(m_headerView);
    m_streamedFooter = pageCopy(m_footerView);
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

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_pageSize);
        QPainter painter(&writer);
        PrinterPage::Cursor cursor;
        while (cursor.item < m_streamedItems.size()) {
            auto page = std::make_unique<PrinterPage>(m_pageSize);
            page->setTopMargin(m_topMargin);
            page->setBottomMargin(m_bottomMargin);
            cursor = page->fill(m_streamedItems, std::move(cursor), nullptr, nullptr);
            if (!m_streamedPages.empty())
                writer.newPage();
            if (page->view()->namesVariable(count)) {
                waiting.append(m_streamedPages.size());
            } else {
                page->placeHeaderAndFooter(header, footer);
                page->substituteVariables(
                    {{QLatin1String(pageNumberVariable),
                      QString::number(qsizetype(m_streamedPages.size()) + 1)}});
                page->draw(&painter);
                page->releaseViews();
            }
            m_streamedPages.push_back(std::move(page));
        }
    }
    if (!framesNameCount && waiting.isEmpty())
        return bytes;

    QByteArray underlay;
    QBuffer underlayBuffer(&underlay);
    underlayBuffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&underlayBuffer);
        PrintMetrics::prepare(writer, m_pageSize);
        QPainter painter(&writer);
        const qsizetype pages = qsizetype(m_streamedPages.size());
        for (qsizetype i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            PrinterPage &page = *m_streamedPages[size_t(i)];
            if (waiting.contains(size_t(i))) {
                page.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
                page.substituteVariables(pageVariables(i + 1, pages));
                page.draw(&painter);
                page.releaseViews();
            } else if (framesNameCount) {
                PrinterPage frames(m_pageSize);
                frames.placeHeaderAndFooter(m_streamedHeader.get(), m_streamedFooter.get());
                frames.substituteVariables(pageVariables(i + 1, pages));
                frames.draw(&painter);
            }
        }
    }
    if (PdfUnderlay::apply(bytes, underlay))
        return bytes;
    qCWarning(lcPrint) << "page count could not be added to the pages; drawing them again";
    return drawStreamed();
}

QByteArray PrinterDocument::drawStreamed()
{
    if (m_streamedPages.empty())
        return {};

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_pageSize);
        QPainter painter(&writer);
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
            if (i > 0)
                writer.newPage();
            page.draw(&painter);
            page.releaseViews();
        }
    }
    return bytes;
}
