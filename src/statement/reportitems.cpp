#include "statement/reportitems.h"

#include "foundation/attributedstring.h"

#include <QTextDocument>

namespace ReportItems {

QString houseFontFamily()
{
    return QStringLiteral("Helvetica Neue");
}

void applyHouseFont(QTextDocument *document)
{
    AttributedString::replaceFontFamily(document, houseFontFamily());
}

PrinterItemPtr htmlItem(const QString &html)
{
    auto item = std::make_shared<PrinterItem>();
    item->setHtml(html, &applyHouseFont);
    return item;
}

PrinterItems printItemArrayWithTitle(const QString &html, double bottomMargin)
{
    PrinterItemPtr item = htmlItem(html);
    item->setLeftMargin(40);
    item->setRightMargin(40);
    item->setBottomMargin(bottomMargin);
    item->setTopMargin(40);
    return {item};
}

} // namespace ReportItems
