#include "print/printeritem.h"

#include "print/fontsubstitutes.h"
#include "print/htmltemplates.h"
#include "print/printmetrics.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Shorter HTML is kept as it is: compressing it would save little.
constexpr qsizetype kCompressFrom = 256;

} // namespace

PrinterItem::PrinterItem() = default;
PrinterItem::~PrinterItem() = default;
PrinterItem::PrinterItem(const PrinterItem &) = default;
PrinterItem &PrinterItem::operator=(const PrinterItem &) = default;

QTextDocumentFragment PrinterItem::attributedString() const
{
    if (!m_holdsHtml)
        return m_attributedString;
    QTextDocument document;
    PrintMetrics::prepare(&document);
    writeText(&document);
    return QTextDocumentFragment(&document);
}

void PrinterItem::setAttributedString(const QTextDocumentFragment &text)
{
    m_attributedString = text;
    m_html.clear();
    m_finish = nullptr;
    m_holdsHtml = false;
    m_compressed = false;
}

void PrinterItem::setHtml(const QString &html, Finish finish)
{
    m_attributedString = QTextDocumentFragment();
    const QByteArray bytes = html.toUtf8();
    m_compressed = bytes.size() >= kCompressFrom;
    m_html = m_compressed ? qCompress(bytes, 1) : bytes;
    m_html.squeeze();
    m_finish = finish;
    m_holdsHtml = true;
}

QString PrinterItem::html() const
{
    if (!m_holdsHtml)
        return QString();
    return QString::fromUtf8(m_compressed ? qUncompress(m_html) : m_html);
}

void PrinterItem::writeText(QTextDocument *document) const
{
    if (!m_holdsHtml) {
        QTextCursor(document).insertFragment(m_attributedString);
        return;
    }
    HtmlTemplates::read(html(), document, m_finish);
}

std::shared_ptr<SharedLayout> PrinterItem::writePrintedText(QTextDocument *document) const
{
    if (!m_holdsHtml) {
        QTextCursor(document).insertFragment(m_attributedString);
        FontSubstitutes::apply(document);
        return nullptr;
    }
    return HtmlTemplates::read(html(), document, m_finish, true);
}
