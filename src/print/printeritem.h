#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QTextDocumentFragment>

#include <memory>

class HtmlPieces;
class QTextDocument;
class SharedLayout;

// One block of formatted text for the print engine, with its own margins, insets, background
// and page-break flag. A plain record: every number starts at 0, the flag off, no background.
// Records are shared: the engine clears the page-break flag on the caller's record when it
// honours it.
//
// A report of many blocks gives its text as HTML (setHtml): the record keeps only the HTML,
// compressed, and the engine reads it into a text document when it lays the block out, so a
// long report does not hold a text document per block while it waits to be printed.
class PrinterItem
{
public:
    PrinterItem();
    ~PrinterItem();
    PrinterItem(const PrinterItem &);
    PrinterItem &operator=(const PrinterItem &);

    // The text; read from the HTML on every call when the record holds HTML.
    QTextDocumentFragment attributedString() const;
    // Replaces the text (and any HTML).
    void setAttributedString(const QTextDocumentFragment &text);

    // Work done on the text right after its HTML is read, such as giving it the house font. It
    // changes formats only, never the text, and goes by nothing else, so blocks of one markup
    // share it (see HtmlTemplates).
    using Finish = void (*)(QTextDocument *document);

    // Replaces the text by HTML, read (and finished) whenever the block is laid out.
    void setHtml(const QString &html, Finish finish = nullptr);
    // The same for HTML made of pieces shared by many blocks and this block's texts (see
    // HtmlPieces): the block keeps only its texts, and no HTML is made or read for it.
    void setHtml(std::shared_ptr<const HtmlPieces> pieces, const QStringList &texts,
                 Finish finish = nullptr);
    // The same, keeping the caller's text as it is (shared, not compressed): for a caller that
    // keeps the HTML of its blocks anyway, as a year report does, compressing a copy of each
    // block and reading it back cost a tenth of printing it.
    void setSharedHtml(const QString &html, Finish finish = nullptr);
    bool holdsHtml() const { return m_holdsHtml; }
    QString html() const;

    // Writes the text into an empty, prepared document (the engine's own).
    void writeText(QTextDocument *document) const;
    // The same with the fonts mapped to the installed substitutes, as the engine prints it;
    // with the layout shared by the blocks of its markup, where there is one. The document may
    // hold an earlier text (see PrinterTextView::Recycled), which the block's replaces.
    std::shared_ptr<SharedLayout> writePrintedText(QTextDocument *document) const;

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

    // A heading: the block goes to the next page with the block after it when that one would
    // not fit below it (unless it could not fit on any page).
    bool keepWithNext() const { return m_keepWithNext; }
    void setKeepWithNext(bool keep) { m_keepWithNext = keep; }

    // An invalid colour means no background.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // Points of the block already printed on earlier pages. Only the layout sets it, on the
    // record it makes for the rest of a block taller than a page.
    double splitOffset() const { return m_splitOffset; }
    void setSplitOffset(double points) { m_splitOffset = points; }

private:
    // The texts kept with shared pieces.
    QStringList texts() const;

    QTextDocumentFragment m_attributedString;
    // UTF-8, compressed when long: entry blocks repeat their table markup.
    QByteArray m_html;
    // Or shared pieces and the texts between them, each ended by a null character.
    std::shared_ptr<const HtmlPieces> m_pieces;
    QString m_texts;
    // The caller's own HTML (setSharedHtml), when set.
    QString m_sharedHtml;
    Finish m_finish;
    bool m_holdsHtml = false;
    bool m_compressed = false;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
    double m_horizontalInset = 0;
    double m_verticalInset = 0;
    bool m_pageBreakBefore = false;
    bool m_keepWithNext = false;
    QColor m_backgroundColor;
    double m_splitOffset = 0;
};

using PrinterItemPtr = std::shared_ptr<PrinterItem>;
using PrinterItems = QList<PrinterItemPtr>;
