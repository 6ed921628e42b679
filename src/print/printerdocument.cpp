#include "print/printerdocument.h"

#include "print/printmetrics.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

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
    PrinterItems remaining = m_printerItems;
    while (!remaining.isEmpty()) {
        auto page = std::make_shared<PrinterPage>(m_pageSize);
        page->setTopMargin(m_topMargin);
        page->setBottomMargin(m_bottomMargin);
        remaining = page->fillWithItems(remaining, *this);
        m_pages.append(page);
    }
}

void PrinterDocument::paginate()
{
    const QString count = QString::number(m_pages.size());
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        QVariantMap variables;
        variables.insert(QLatin1String(pageCountVariable), count);
        variables.insert(QLatin1String(pageNumberVariable), QString::number(i + 1));
        m_pages.at(i)->substituteVariables(variables);
    }
}

void PrinterDocument::substituteVariables(const QVariantMap &variables)
{
    layout();
    for (const auto &page : std::as_const(m_pages))
        page->substituteVariables(variables);
}

QByteArray PrinterDocument::PDFDocument()
{
    layout();
    if (m_pages.isEmpty())
        return {};

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_pageSize);
        QPainter painter(&writer);
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            m_pages.at(i)->draw(&painter);
        }
    }
    return bytes;
}
