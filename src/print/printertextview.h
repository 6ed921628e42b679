#pragma once

#include "print/printerview.h"
#include "print/sharedlayout.h"

#include <QColor>
#include <QSizeF>
#include <QTextDocumentFragment>

#include <memory>
#include <optional>

class QTextCharFormat;
class QTextDocument;

// The engine's text view: one block of formatted text, laid out in points to the width of the
// view less twice the horizontal inset. Page variables written as "<name/>" in its text are
// replaced by substituteVariables() (names compared without regard to case).
//
// Views made by slice() show parts of one text on several pages and share it, laid out once;
// a view takes a copy of its own before its text is changed.
class PrinterTextView : public PrinterView
{
public:
    explicit PrinterTextView(const QRectF &frame = QRectF());
    // A view whose text may still hold the text of a view gone, for the caller to write anew
    // (see PrinterItem::writePrintedText()): a block read from a template takes the copy of the
    // block before and puts its own texts into it.
    struct Recycled
    {
    };
    PrinterTextView(const QRectF &frame, Recycled);
    ~PrinterTextView() override;

    // The text itself; edit it through a QTextCursor.
    QTextDocument *textStorage() const;
    // Replaces the whole text.
    void setAttributedString(const QTextDocumentFragment &text);
    // An empty text in place of the old one, for the caller to fill before the first layout.
    QTextDocument *freshTextStorage();
    QTextDocumentFragment attributedString() const;
    QString string() const;

    // Space between the view's edges and its text: width left and right, height above and below.
    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(const QSizeF &inset) { m_inset = inset; }

    // An invalid colour draws no background.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // Maps the Mac fonts of the text to the installed substitutes. Layout and drawing do it
    // too whenever the text has changed, so a footer made by a caller prints in them as well.
    void fixAttributes() const;
    // Notes that the text as it is now has its fonts mapped already (written so by the engine).
    void setAttributesFixed() const;
    // The layout the text shares with others of its markup (see SharedLayout); set on a fresh
    // text, before the first layout.
    void setSharedLayout(std::shared_ptr<SharedLayout> layout);

    // Lays the text out completely for the current frame width and returns the height it uses.
    qreal usedHeight() const;

    // A view of the same laid-out text, for the part of it shown at another frame from the
    // given offset on (see contentOffset()).
    std::unique_ptr<PrinterTextView> slice(const QRectF &frame, qreal contentOffset) const;

    // A view may show a later part of a tall text: the view's top edge then shows the text at
    // this y (in view coordinates of the full text, inset included).
    qreal contentOffset() const { return m_contentOffset; }
    void setContentOffset(qreal offset) { m_contentOffset = offset; }

    // Where to end a part of the text shown on one page: the largest y ≤ limit and > after, in
    // view coordinates of the full text, that cuts no table row and no line, or failing that no
    // line. A value ≤ after means every y in between cuts through a line.
    qreal breakBefore(qreal limit, qreal after) const;
    // Where the first line of the text's first table row begins (view coordinates), where a
    // page that starts with that row begins; none without a table.
    std::optional<qreal> firstTableRowTop() const;

    void substituteVariables(const QVariantMap &variables) override;
    bool namesVariable(const QString &name) const override;

    // Replaces every occurrence of the placeholder (compared without regard to case) by the
    // value, drawn in the placeholder's format. A value holding the placeholder itself would
    // never end: its first occurrence becomes "Error: Recursion" and the rest stay.
    void replaceText(const QString &placeholder, const QString &value);
    // The same for formatted text: each run takes the placeholder's font, size and colour, keeping
    // its own bold and italic on top.
    void replaceText(const QString &placeholder, const QTextDocumentFragment &value);

    std::unique_ptr<PrinterView> clone() const override;

    // What this view draws, kept as glyph runs in the drawings (see SharedLayout::record());
    // null when that cannot be had alike, for a text that may hold page variables, and for the
    // rest of a text begun on an earlier page.
    const SharedLayout::Drawing *record(SharedLayout::Drawings &drawings) const;
    // A view that draws a kept drawing as the view it was recorded from drew itself, given that
    // view's frame, background, inset and content offset; valid while the drawings are.
    static std::unique_ptr<PrinterView> drawn(const QRectF &frame, const QColor &background,
                                              const QSizeF &inset, qreal contentOffset,
                                              const SharedLayout::Drawings &drawings,
                                              const SharedLayout::Drawing *drawing);

protected:
    void drawRect(QPainter *painter) const override;
    // Draws the text shown in a band of the given height that starts at offset (view
    // coordinates of the full text); the painter's origin is the band's top left corner.
    void drawText(QPainter *painter, qreal offset, qreal height) const;

private:
    struct Text;
    PrinterTextView(const QRectF &frame, std::shared_ptr<Text> text);

    void layoutText() const;
    // Laid out by the document's own layout, for what only that knows (page breaks, bands).
    void layoutTextByQt() const;
    // The text, copied first when other views share it.
    QTextDocument *ownText() const;
    // Whether the text holds a "<" at all: no placeholder can be in it otherwise.
    bool mayHoldPlaceholders() const;
    QTextCharFormat formatAt(int position) const;

    mutable std::shared_ptr<Text> m_text;
    // None unless set: a default QSizeF is −1 × −1.
    QSizeF m_inset{0, 0};
    QColor m_backgroundColor;
    qreal m_contentOffset = 0;
};
