#include "print/printerpage.h"

#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "print/printmetrics.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

Q_LOGGING_CATEGORY(lcPrint, "kolvar.print")

namespace {

// Below this the rest of a page is no room for a slice of a tall block.
constexpr qreal kMinimumSlice = 1.0;

std::unique_ptr<PrinterTextView> blockView(const PrinterItem &item, qreal pageWidth)
{
    const qreal width = pageWidth - (item.leftMargin() + item.rightMargin());
    auto view = std::make_unique<PrinterTextView>(QRectF(item.leftMargin(), 0, width, 200));
    view->setTextContainerInset(QSizeF(item.horizontalInset(), item.verticalInset()));
    view->setAttributedString(item.attributedString());
    view->setBackgroundColor(item.backgroundColor());
    view->fixAttributes();
    return view;
}

} // namespace

PrinterPage::PrinterPage(const QSizeF &pageSize)
    : m_view(std::make_unique<PrinterView>(QRectF(QPointF(0, 0), pageSize)))
{}

PrinterPage::~PrinterPage() = default;

PrinterItems PrinterPage::fillWithItems(const PrinterItems &items, const PrinterDocument &document)
{
    const qreal width = m_view->frame().width();
    const qreal height = m_view->frame().height();

    if (const auto &header = document.headerView())
        m_view->addSubview(header->clone());
    if (const auto &footer = document.footerView()) {
        auto copy = footer->clone();
        QRectF frame = copy->frame();
        frame.moveTop(height - frame.height());
        copy->setFrame(frame);
        m_view->addSubview(std::move(copy));
    }

    const qreal limit = height - m_bottomMargin;
    qreal y = m_topMargin;
    bool placedAny = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PrinterItemPtr &item = items.at(i);
        if (item->pageBreakBefore()) {
            item->setPageBreakBefore(false);
            return items.mid(i);
        }

        auto view = blockView(*item, width);
        const qreal offset = item->splitOffset();
        const qreal blockHeight =
            view->usedHeight() + item->bottomMargin() + 2 * item->verticalInset() - offset;
        QRectF frame(item->leftMargin(), y + item->topMargin(), view->frame().width(), blockHeight);

        if (frame.bottom() > limit) {
            // A block that does not fit opens the next page, unless this page is empty: then
            // no page could take it whole.
            if (placedAny)
                return items.mid(i);

            const qreal room = limit - frame.top();
            if (room < kMinimumSlice) {
                qCWarning(lcPrint) << "page margins leave no room; block placed clipped";
                view->setContentOffset(offset);
                view->setFrame(frame);
                m_view->addSubview(std::move(view));
                return items.mid(i + 1);
            }
            qreal cut = view->breakBefore(offset + room, offset);
            if (cut <= offset) {
                // A single line taller than the page: cut through it.
                cut = offset + room;
            }
            qCDebug(lcPrint) << "block taller than a page: rest from" << cut << "on the next page";
            frame.setHeight(cut - offset);
            view->setContentOffset(offset);
            view->setFrame(frame);
            m_view->addSubview(std::move(view));

            auto rest = std::make_shared<PrinterItem>(*item);
            rest->setTopMargin(0);
            rest->setSplitOffset(cut);
            PrinterItems remaining{rest};
            remaining += items.mid(i + 1);
            return remaining;
        }

        view->setContentOffset(offset);
        view->setFrame(frame);
        m_view->addSubview(std::move(view));
        y += item->topMargin() + blockHeight;
        placedAny = true;
    }
    return {};
}

void PrinterPage::substituteVariables(const QVariantMap &variables)
{
    for (const auto &subview : m_view->subviews())
        subview->substituteVariables(variables);
}

void PrinterPage::draw(QPainter *painter) const
{
    m_view->display(painter);
}

QByteArray PrinterPage::PDFPage() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_view->frame().size());
        QPainter painter(&writer);
        draw(&painter);
    }
    return bytes;
}
