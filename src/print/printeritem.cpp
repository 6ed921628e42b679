#include "print/printeritem.h"

#include "print/fontsubstitutes.h"
#include "print/htmltemplates.h"
#include "print/printmetrics.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace {

// Shorter HTML is kept as it is: compressing it would save little.
constexpr qsizetype kCompressFrom = 256;

// qCompress(bytes, 1) with one compressor per thread, reset for each text: qCompress sets up and
// frees a quarter megabyte of tables per call, and with a report's many blocks that churn (the
// heap grown, cleared and trimmed again for every block) cost more than laying them out. The
// window is 4 KB and the hash table small: a block's markup repeats within a few hundred bytes,
// and the reset clears the whole table for every block (64 KB with qCompress's). The bytes are
// qCompress's format, so qUncompress reads them.
class Compressor
{
public:
    Compressor()
    {
        m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, 12, 5, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Compressor()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;

    QByteArray compress(const QByteArray &bytes)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return qCompress(bytes, 1);
        const uLong bound = deflateBound(&m_stream, uLong(bytes.size()));
        // Written into a buffer kept for the next text, then copied at its size: a buffer for
        // the bound, shrunk to fit, left a gap in the heap beside every item kept.
        if (m_out.size() < qsizetype(4 + bound))
            m_out.resize(qsizetype(4 + bound));
        qToBigEndian(quint32(bytes.size()), m_out.data());
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data() + 4);
        m_stream.avail_out = uInt(bound);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return qCompress(bytes, 1);
        return QByteArray(m_out.constData(), qsizetype(4 + m_stream.total_out));
    }

private:
    z_stream m_stream{};
    QByteArray m_out;
    bool m_ready = false;
};

QByteArray compressed(const QByteArray &bytes)
{
    thread_local Compressor compressor;
    return compressor.compress(bytes);
}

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
    m_pieces.reset();
    m_texts.clear();
    m_sharedHtml.clear();
    m_finish = nullptr;
    m_holdsHtml = false;
    m_compressed = false;
}

void PrinterItem::setHtml(const QString &html, Finish finish)
{
    m_attributedString = QTextDocumentFragment();
    m_pieces.reset();
    m_texts.clear();
    const QByteArray bytes = html.toUtf8();
    m_compressed = bytes.size() >= kCompressFrom;
    m_html = m_compressed ? compressed(bytes) : bytes;
    m_html.squeeze();
    m_sharedHtml.clear();
    m_finish = finish;
    m_holdsHtml = true;
}

void PrinterItem::setSharedHtml(const QString &html, Finish finish)
{
    m_attributedString = QTextDocumentFragment();
    m_html.clear();
    m_compressed = false;
    m_pieces.reset();
    m_texts.clear();
    m_sharedHtml = html;
    m_finish = finish;
    m_holdsHtml = true;
}

void PrinterItem::setHtml(std::shared_ptr<const HtmlPieces> pieces, const QStringList &texts,
                          Finish finish)
{
    const bool joinable = std::none_of(texts.cbegin(), texts.cend(), [](const QString &text) {
        return text.contains(QChar(0));
    });
    if (!pieces || !joinable) {
        setHtml(pieces ? HtmlTemplates::html(*pieces, texts) : QString(), finish);
        return;
    }
    m_attributedString = QTextDocumentFragment();
    m_html.clear();
    m_compressed = false;
    m_sharedHtml.clear();
    m_pieces = std::move(pieces);
    qsizetype size = texts.size();
    for (const QString &text : texts)
        size += text.size();
    m_texts.clear();
    m_texts.reserve(size);
    for (const QString &text : texts) {
        m_texts += text;
        m_texts += QChar(0);
    }
    m_finish = finish;
    m_holdsHtml = true;
}

QStringList PrinterItem::texts() const
{
    QStringList texts;
    qsizetype start = 0;
    for (qsizetype end; (end = m_texts.indexOf(QChar(0), start)) >= 0; start = end + 1)
        texts << m_texts.sliced(start, end - start);
    return texts;
}

QString PrinterItem::html() const
{
    if (!m_holdsHtml)
        return QString();
    if (m_pieces)
        return HtmlTemplates::html(*m_pieces, texts());
    if (!m_sharedHtml.isNull())
        return m_sharedHtml;
    return QString::fromUtf8(m_compressed ? qUncompress(m_html) : m_html);
}

void PrinterItem::writeText(QTextDocument *document) const
{
    if (!m_holdsHtml) {
        QTextCursor(document).insertFragment(m_attributedString);
        return;
    }
    if (m_pieces)
        HtmlTemplates::read(*m_pieces, texts(), document, m_finish);
    else
        HtmlTemplates::read(html(), document, m_finish);
}

std::shared_ptr<SharedLayout> PrinterItem::writePrintedText(QTextDocument *document) const
{
    if (!m_holdsHtml) {
        if (!document->isEmpty()) {
            document->clear();
            PrintMetrics::prepare(document);
        }
        QTextCursor(document).insertFragment(m_attributedString);
        FontSubstitutes::apply(document);
        return nullptr;
    }
    if (m_pieces)
        return HtmlTemplates::read(*m_pieces, texts(), document, m_finish, true);
    return HtmlTemplates::read(html(), document, m_finish, true);
}
