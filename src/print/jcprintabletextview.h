#pragma once

#include "print/printertextview.h"

#include <QByteArray>
#include <QMarginsF>
#include <QList>
#include <QSizeF>

#include <functional>

// A text view printed whole by a save-to-file print job: the text is cut into sheets at line
// boundaries and every sheet gets a footer, the footer text followed by the page number,
// centred in the bottom margin.
class JCPrintableTextView : public PrinterTextView
{
public:
    // User-defaults key of the footer text; the reports write it, print jobs pass it in.
    static constexpr char printFooterKey[] = "printFooter";

    // The sheet and its margins; the text starts at the top left margin corner.
    struct PrintInfo
    {
        QSizeF paperSize = QSizeF(595, 842);
        QMarginsF margins = QMarginsF(20, 40, 20, 60);
    };

    explicit JCPrintableTextView(const QRectF &frame = QRectF());
    // A view whose text may still hold the text of a view gone (see PrinterTextView::Recycled).
    JCPrintableTextView(const QRectF &frame, Recycled);

    // In a stack, how far this view's top lies over the end of the view before it: blank room
    // that both hold, as the spacing below one row of a table and above the next where each row
    // of a long table is printed as a table of its own.
    qreal stackOverlap() const { return m_stackOverlap; }
    void setStackOverlap(qreal overlap) { m_stackOverlap = overlap; }

    // Runs the print job and returns the PDF. The view is as tall as its text (at least as its
    // frame); each sheet holds the part of it that fits between the margins. The job tells its
    // progress sheet by sheet (PrintThread::progress) and, told to stop, returns nothing.
    QByteArray print(const PrintInfo &info, const QString &printFooter) const;

    // Prints views laid one below the other as one text: sheets are cut at line boundaries
    // across them, and where one view ends and the next begins. A long text made of parts, each
    // laid out on its own, prints in time proportional to its length, where the document's own
    // layout of one table of thousands of rows takes far longer. Progress and stopping as
    // print().
    static QByteArray printStack(const QList<const JCPrintableTextView *> &views,
                                 const PrintInfo &info, const QString &printFooter);
    // The same for `count` views made one by one as the print reaches them: a view source(i)
    // gives is laid out, drawn and let go before source(i + 1) is asked for, so that a long
    // stack never holds more than one view. Progress goes view by view and, within a view,
    // sheet by sheet.
    using StackSource = std::function<const JCPrintableTextView *(qsizetype index)>;
    static QByteArray printStack(qsizetype count, const StackSource &source,
                                 const PrintInfo &info, const QString &printFooter);

    // The footer of one sheet: printFooter directly followed by the page number, in the system
    // font at 8 points, centred on the sheet and in the bottom margin band. The painter works in
    // sheet coordinates.
    static void drawPageBorderWithSize(QPainter *painter, const QSizeF &borderSize,
                                       int pageNumber, qreal bottomMargin,
                                       const QString &printFooter);

private:
    qreal m_stackOverlap = 0;
};
