/*
 * Builds, copies and paints a tree of views in which each parent owns its subviews; painting,
 * cloning and the variable search all recurse through that list.
 */
#include "print/printerview.h"

#include <QPainter>

#include <algorithm>

PrinterView::PrinterView(const QRectF &frame)
    : m_frame(frame)
{}

PrinterView::~PrinterView() = default;

void PrinterView::addSubview(std::unique_ptr<PrinterView> view)
{
    if (view)
        m_subviews.push_back(std::move(view));
}

void PrinterView::insertSubview(size_t index, std::unique_ptr<PrinterView> view)
{
    // An index past the end is cut to the count: with 2 subviews, index 5 appends.
    if (view)
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), std::move(view));
}

std::unique_ptr<PrinterView> PrinterView::clone() const
{
    // Makes a plain PrinterView, so a subclass with content of its own must override this to keep
    // it.
    auto copy = std::make_unique<PrinterView>(m_frame);
    cloneSubviewsInto(*copy);
    return copy;
}

void PrinterView::cloneSubviewsInto(PrinterView &copy) const
{
    for (const auto &subview : m_subviews)
        copy.addSubview(subview->clone());
}

void PrinterView::substituteVariables(const QVariantMap &) {}

bool PrinterView::namesVariable(const QString &name) const
{
    return std::any_of(m_subviews.cbegin(), m_subviews.cend(),
                       [&name](const auto &subview) { return subview->namesVariable(name); });
}

void PrinterView::display(QPainter *painter) const
{
    painter->save();
    painter->translate(m_frame.topLeft());
    // Intersecting keeps the parent's clip in force; the translation must come first, since
    // bounds() starts at (0, 0).
    painter->setClipRect(bounds(), Qt::IntersectClip);
    drawRect(painter);
    // Later subviews paint over earlier ones.
    for (const auto &subview : m_subviews)
        subview->display(painter);
    painter->restore();
}

void PrinterView::drawRect(QPainter *) const {}
