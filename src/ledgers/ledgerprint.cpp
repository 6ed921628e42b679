#include "ledgers/ledgerprint.h"

#include "foundation/attributedstring.h"
#include "print/printerdocument.h"
#include "print/printertextview.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace LedgerPrint {

namespace {

struct Margins
{
    double left = 40, right = 40, top = 0, bottom = 0, verticalInset = 0;
    bool shaded = false;
};

// The one place where HTML becomes a print block: read as HTML, set in the family of Helvetica
// Neue with every run keeping its size and traits, margins and shading applied.
PrinterItemPtr makeItem(const QString &html, const Margins &margins)
{
    QTextDocument read;
    read.setHtml(html);
    const std::unique_ptr<QTextDocument> text = AttributedString::attributedStringByReplacingFont(
        read, QFont(QStringLiteral("Helvetica Neue"), 12));
    auto item = std::make_shared<PrinterItem>();
    item->setAttributedString(QTextDocumentFragment(text.get()));
    item->setLeftMargin(margins.left);
    item->setRightMargin(margins.right);
    item->setTopMargin(margins.top);
    item->setBottomMargin(margins.bottom);
    item->setVerticalInset(margins.verticalInset);
    if (margins.shaded)
        item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
    return item;
}

} // namespace

QString separatorHtml()
{
    return QStringLiteral(
               "<span style=\"font-family: 'HelveticaNeue-UltraLight'; font-size: 10pt;\">") +
           QString(84, QLatin1Char('_')) + QStringLiteral("</span>");
}

QString cell(int width, const char *align, const char *font, const QString &content)
{
    // Only the description column wraps; dates and amounts stay on one line.
    QString html = QStringLiteral("<td width=\"%1\" align=\"%2\" valign=\"top\"%3>")
                       .arg(width)
                       .arg(QLatin1String(align), width == 454 ? QString() : QStringLiteral(" style=\"white-space: nowrap;\""));
    if (font && *font)
        html += QStringLiteral("<span style=\"font-family: '%1';\">%2</span>")
                    .arg(QLatin1String(font), content);
    else
        html += content;
    html += QStringLiteral("</td>");
    return html;
}

QString table(const QString &row1, const QString &row2, const QString &row3)
{
    return QStringLiteral("<table border=\"0\" style=\"width: 500px; font-size: 7px;\" "
                          "cellpadding=\"1\" cellspacing=\"0\"><tr>") +
           row1 + QStringLiteral("</tr><tr>") + row2 + QStringLiteral("</tr><tr>") + row3 +
           QStringLiteral("</tr></table>");
}

PrinterItems printItemArrayWithTitle(const QString &html)
{
    Margins margins;
    margins.top = 40;
    margins.bottom = 80;
    return {makeItem(html, margins)};
}

PrinterItemPtr block(const QString &html, Block kind)
{
    Margins margins;
    margins.verticalInset = 3;
    switch (kind) {
    case Block::ColumnHeader:
        break;
    case Block::Separator:
        margins.top = -30;
        margins.bottom = 20;
        break;
    case Block::OddRow:
    case Block::EvenRow:
        margins.bottom = -18;
        margins.shaded = kind == Block::EvenRow;
        break;
    }
    return makeItem(html, margins);
}

std::unique_ptr<PrinterDocument> document(const Report &report)
{
    auto document = std::make_unique<PrinterDocument>(report.items);
    document->setTopMargin(40);
    document->setBottomMargin(60);
    auto footer = std::make_shared<PrinterTextView>(QRectF(40, 0, 584, 40));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    QTextCursor(footer->textStorage()).insertText(report.footer, format);
    document->setFooterView(footer);
    return document;
}

QByteArray pdf(const Report &report)
{
    return document(report)->PDFDocument();
}

} // namespace LedgerPrint
