#include "statement/printjob.h"

#include "platform/uitext.h"
#include "print/jcprintabletextview.h"
#include "platform/fileerrors.h"

#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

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

Result<void> saveToFile(const QString &html, const QString &footer, const QString &path)
{
    return writeFile(path, printedPdfFromHtml(html, footer));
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
