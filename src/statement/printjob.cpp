/*
 * Turns text into PDF bytes by laying it out in a printable text view and letting that view print
 * itself. A whole document goes through one view; a list of parts goes through a stack, where each
 * part gets its own view on request. tableSeam() measures the overlap that such a stack needs, and
 * the save functions put the finished bytes into a file.
 */
#include "statement/printjob.h"

#include "platform/uitext.h"
#include "print/htmltemplates.h"
#include "print/jcprintabletextview.h"
#include "print/printthread.h"
#include "platform/checkedwrite.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

namespace PrintJob {

QByteArray printedPdf(const QTextDocument &text, const QString &footer)
{
    const JCPrintableTextView::PrintInfo info;
    JCPrintableTextView view(QRectF(0, 0, info.paperSize.width() - 100, 10));
    view.setAttributedString(QTextDocumentFragment(&text));
    return view.print(info, footer);
}

QByteArray printedPdfFromHtml(const QString &html, const QString &footer)
{
    QTextDocument text;
    text.setHtml(html);
    return printedPdf(text, footer);
}

QByteArray printedPdfFromParts(const QStringList &parts, const QString &footer,
                               qsizetype continuedFrom, qreal seam)
{
    const JCPrintableTextView::PrintInfo info;
    const QRectF frame(0, 0, info.paperSize.width() - 100, 10);
    // Holds one view at a time, so the pointer that `source` returns is good only until its next
    // call.
    std::unique_ptr<JCPrintableTextView> view;
    const auto source = [&](qsizetype index) -> const JCPrintableTextView * {
        // The view before gives its text back first: a part of the same markup takes that
        // text and only puts its own words into it.
        view.reset();
        view = std::make_unique<JCPrintableTextView>(frame, PrinterTextView::Recycled());
        // Read as setHtml() reads it, its fonts mapped; the parts of one markup share one
        // layout (see HtmlTemplates).
        view->setSharedLayout(
            HtmlTemplates::read(parts.at(index), view->textStorage(), nullptr, true));
        view->setAttributesFixed();
        // The default of −1 means that no part continues a table, and the seam is then ignored.
        if (continuedFrom >= 0 && index >= continuedFrom)
            view->setStackOverlap(seam);
        return view.get();
    };
    return JCPrintableTextView::printStack(parts.size(), source, info, footer);
}

qreal tableSeam(const QString &table, const QString &row)
{
    const JCPrintableTextView::PrintInfo info;
    const QRectF frame(0, 0, info.paperSize.width() - 100, 10);
    // Every measurement takes a new view of the print job's width, since line breaks and so the
    // heights depend on it.
    const auto height = [&frame](const QString &html) {
        JCPrintableTextView view(frame);
        view.freshTextStorage()->setHtml(html);
        return view.usedHeight();
    };
    const QString end = QStringLiteral("</table>");
    // Two single-row tables count the spacing around a table twice, one two-row table counts it
    // once; the difference is the seam. If one row measures 20 and two rows 34, the seam is 2 × 20
    // − 34 = 6. The lower bound of 0 keeps parts from being pushed apart.
    return std::max<qreal>(0, 2 * height(table + row + end) - height(table + row + row + end));
}

Result<void> saveToFile(const QString &html, const QString &footer, const QString &path)
{
    // The PDF is made completely in memory before the path is touched.
    const QByteArray pdf = printedPdfFromHtml(html, footer);
    // A stopped job leaves the file as it was.
    if (PrintThread::stopped())
        return Result<void>::failure(UiText("Das Drucken wurde abgebrochen.").shown());
    return writeFile(path, pdf);
}

Result<void> writeFile(const QString &path, const QByteArray &bytes)
{
    const Result<void> written = CheckedWrite::write(path, bytes, CheckedWrite::Mode::OwnerOnly);
    if (written.ok())
        return written;
    // Both values go in with one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    return Result<void>::failure(UiText("Die Datei „%1“ konnte nicht geschrieben werden: %2")
                                     .shown()
                                     .arg(path, written.error));
}

} // namespace PrintJob
