#pragma once

// Small helpers shared by the print tests: blocks from HTML, footers and reading PDFs back.

#include "print/printeritem.h"
#include "print/printertextview.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace PrintTest {

inline PrinterItemPtr htmlItem(const QString &html)
{
    auto item = std::make_shared<PrinterItem>();
    item->setAttributedString(QTextDocumentFragment::fromHtml(html));
    return item;
}

// A text line long enough that PDF readers see lines of text, not a column of short words.
inline QString lineText(int number, const QString &word = QStringLiteral("Zeile"))
{
    return QStringLiteral("%1 %2: Büromaterial, Porto und Telefon für den Monat")
        .arg(word)
        .arg(number);
}

// "Zeile 1: …<br>…Zeile n: …<br>" as one paragraph.
inline QString lines(int count, const QString &word = QStringLiteral("Zeile"))
{
    QString html;
    for (int i = 1; i <= count; ++i)
        html += lineText(i, word) + QStringLiteral("<br>");
    return html;
}

inline std::shared_ptr<PrinterTextView> footerView(const QString &text, const QRectF &frame)
{
    auto footer = std::make_shared<PrinterTextView>(frame);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    QTextCursor(footer->textStorage()).insertText(text, format);
    return footer;
}

// Texts of the block views placed on a page, in order (header and footer copies left out).
template<typename Page> QStringList blockTexts(const Page &page, int skip)
{
    QStringList texts;
    const auto &subviews = page.view()->subviews();
    for (size_t i = size_t(skip); i < subviews.size(); ++i) {
        auto *text = dynamic_cast<const PrinterTextView *>(subviews[i].get());
        texts << (text ? text->string() : QString());
    }
    return texts;
}

// A loaded PDF, or an unloaded document when the bytes are no PDF.
class Pdf
{
public:
    explicit Pdf(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }

    QPdfDocument &document() { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    // Runs of blanks read back as one, so the text comes simplified.
    QString text(int page) { return m_document.getAllText(page).text().simplified(); }
    QString allText()
    {
        QString all;
        for (int i = 0; i < pageCount(); ++i)
            all += text(i) + QLatin1Char('\n');
        return all;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

// The text of every page as read back, blanks as they come.
inline QStringList pageTexts(const QByteArray &bytes)
{
    Pdf pdf(bytes);
    QStringList pages;
    for (int page = 0; page < pdf.pageCount(); ++page)
        pages << pdf.document().getAllText(page).text();
    return pages;
}

} // namespace PrintTest
