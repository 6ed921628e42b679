#pragma once

#include <QColor>
#include <QList>
#include <QTextDocumentFragment>

#include <memory>

// One block of formatted text for the print engine, with its own margins, insets, background
// and page-break flag. A plain record: every number starts at 0, the flag off, no background.
// Records are shared: the engine clears the page-break flag on the caller's record when it
// honours it.
class PrinterItem
{
public:
    QTextDocumentFragment attributedString() const { return m_attributedString; }
    void setAttributedString(const QTextDocumentFragment &text) { m_attributedString = text; }

    // x of the block on the page.
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double points) { m_leftMargin = points; }
    // Space kept free at the right page edge.
    double rightMargin() const { return m_rightMargin; }
    void setRightMargin(double points) { m_rightMargin = points; }
    // Space above the block.
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double points) { m_topMargin = points; }
    // Space added below the text; negative values let the next block overlap this one.
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double points) { m_bottomMargin = points; }
    double horizontalInset() const { return m_horizontalInset; }
    void setHorizontalInset(double points) { m_horizontalInset = points; }
    // The block grows by twice this value.
    double verticalInset() const { return m_verticalInset; }
    void setVerticalInset(double points) { m_verticalInset = points; }

    bool pageBreakBefore() const { return m_pageBreakBefore; }
    void setPageBreakBefore(bool breakBefore) { m_pageBreakBefore = breakBefore; }

    // An invalid colour means no background.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // Points of the block already printed on earlier pages. Only the layout sets it, on the
    // record it makes for the rest of a block taller than a page.
    double splitOffset() const { return m_splitOffset; }
    void setSplitOffset(double points) { m_splitOffset = points; }

private:
    QTextDocumentFragment m_attributedString;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
    double m_horizontalInset = 0;
    double m_verticalInset = 0;
    bool m_pageBreakBefore = false;
    QColor m_backgroundColor;
    double m_splitOffset = 0;
};

using PrinterItemPtr = std::shared_ptr<PrinterItem>;
using PrinterItems = QList<PrinterItemPtr>;
