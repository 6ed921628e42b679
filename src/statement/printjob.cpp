#include "statement/printjob.h"

#include "platform/uitext.h"
#include "print/jcprintabletextview.h"
#include "print/printthread.h"
#include "platform/fileerrors.h"

#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>
#include <vector>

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

QByteArray printedPdfFromParts(const QStringList &parts, const QString &footer)
{
    const JCPrintableTextView::PrintInfo info;
    const QRectF frame(0, 0, info.paperSize.width() - 100, 10);
    // Reading and laying out the parts takes about as long as drawing their sheets.
    constexpr double readShare = 0.5;
    std::vector<std::unique_ptr<JCPrintableTextView>> views;
    views.reserve(size_t(parts.size()));
    QList<const JCPrintableTextView *> stack;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Read straight into the view's own text (prepared for print, its fonts mapped when it
        // is laid out), without copies of a document read elsewhere.
        auto view = std::make_unique<JCPrintableTextView>(frame);
        view->freshTextStorage()->setHtml(parts.at(i));
        // Laid out here, part by part, so that the progress moves and a stop is heard.
        view->usedHeight();
        stack.append(view.get());
        views.push_back(std::move(view));
        if (!PrintThread::progress(readShare * double(i + 1) / double(parts.size())))
            return {};
    }
    PrintThread::ProgressScope drawing([](double share) {
        return PrintThread::progress(share < 0 ? share : readShare + (1 - readShare) * share);
    });
    return JCPrintableTextView::printStack(stack, info, footer);
}

Result<void> saveToFile(const QString &html, const QString &footer, const QString &path)
{
    const QByteArray pdf = printedPdfFromHtml(html, footer);
    // A stopped job leaves the file as it was.
    if (PrintThread::stopped())
        return Result<void>::failure(UiText("Das Drucken wurde abgebrochen.").shown());
    return writeFile(path, pdf);
}

Result<void> writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return Result<void>::success();
    const QString reason = FileErrors::reason(file);
    file.cancelWriting();
    return Result<void>::failure(
        UiText("Die Datei „%1“ konnte nicht geschrieben werden: %2").shown().arg(path, reason));
}

} // namespace PrintJob
