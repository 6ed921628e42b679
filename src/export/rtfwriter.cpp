/*
 * Walks a Qt rich text document and writes it as RTF bytes. From the root frame, frame() goes down
 * through nested frames, hands tables to table() and paragraphs to blockText(), which writes each
 * stretch of equal formatting with run(). Fonts and colours are collected in shared lists on the
 * way, and their numbers go straight into the text, so the body has to be made before the tables
 * that stand ahead of it in the file. The lists are never cleared, which is why fromDocument()
 * takes a fresh Writer for each document.
 */
#include "export/rtfwriter.h"

#include "platform/encodings.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace {

class Writer
{
public:
    QByteArray document(const QTextDocument &doc)
    {
        QByteArray body;
        frame(body, doc.rootFrame());
        // The code page named here tells readers how to take the \' bytes that escape() writes,
        // and \deff0 makes the first collected font the default.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fswiss ";
            escape(out, m_fonts.at(i));
            out += ";}";
        }
        // The lone semicolon closes the empty entry 0. The first collected colour thus becomes
        // \cf1, which matches the list size that colorIndex() returns after appending it.
        out += "}\n{\\colortbl;";
        for (const QColor &color : m_colors)
            out += "\\red" + QByteArray::number(color.red()) + "\\green"
                + QByteArray::number(color.green()) + "\\blue" + QByteArray::number(color.blue())
                + ';';
        out += "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    int fontIndex(const QString &family)
    {
        const QString name = family.isEmpty() ? QStringLiteral("Helvetica") : family;
        const int index = int(m_fonts.indexOf(name));
        if (index >= 0)
            return index;
        m_fonts.append(name);
        return int(m_fonts.size() - 1);
    }

    // 0 is the default colour; the table lists the others from 1.
    int colorIndex(const QColor &color)
    {
        const QColor rgb = color.toRgb();
        // rgb() leaves out the alpha value, so colours that differ only in transparency share one
        // entry.
        const QRgb key = rgb.rgb();
        auto it = m_colorIndex.constFind(key);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors.append(rgb);
        const int index = int(m_colors.size());
        m_colorIndex.insert(key, index);
        return index;
    }

    static void escape(QByteArray &out, const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            // These three are RTF's own signs and must be caught before the plain ASCII case, or
            // text could open or close groups.
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == 0x2028) {
                // The blank ends the control word and is not shown; without it, letters that
                // follow would be read as part of the word.
                out += "\\line ";
            } else if (u == u'\t') {
                out += "\\tab ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20 || u == 0xfffc) {
                continue; // control characters and object anchors carry no text
            } else if (const auto byte =
                           Encodings::encode(QString(QChar(u)), Encodings::Encoding::Windows1252)) {
                static const char hex[] = "0123456789abcdef";
                // Unsigned, because a byte above 0x7f could be negative as char and index outside
                // the table. The byte 0xe4 for "ä" gives \'e4.
                const auto b = static_cast<unsigned char>(byte->at(0));
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                // RTF takes the code unit as a signed 16-bit number, with "?" for readers that
                // know no Unicode.
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }

    // Each run is a group in braces, so its font, size and colour end with the closing brace and
    // never have to be switched off.
    void run(QByteArray &out, const QTextFragment &fragment)
    {
        const QTextCharFormat format = fragment.charFormat();
        out += "{\\f" + QByteArray::number(fontIndex(format.fontFamilies().toStringList().value(0)));
        // RTF counts in half points, so 10.5 points become \fs21. Text with no point size of its
        // own gets 12 points.
        const double size = format.fontPointSize() > 0 ? format.fontPointSize() : 12.0;
        out += "\\fs" + QByteArray::number(qRound(size * 2));
        if (format.fontWeight() >= QFont::Bold)
            out += "\\b";
        if (format.fontItalic())
            out += "\\i";
        if (format.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(format.foreground().color()));
        out += ' ';
        escape(out, fragment.text());
        out += '}';
    }

    // Left alignment is not written: it relies on the \pard that callers put in front, which
    // clears the alignment of the paragraph before.
    void blockText(QByteArray &out, const QTextBlock &block)
    {
        const Qt::Alignment align = block.blockFormat().alignment();
        if (align & Qt::AlignRight)
            out += "\\qr ";
        else if (align & Qt::AlignHCenter)
            out += "\\qc ";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid())
                run(out, it.fragment());
        }
    }

    void table(QByteArray &out, QTextTable *table)
    {
        const int columns = table->columns();
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QList<int> right;
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            // \cellx takes the right edge of a cell, so widths are added up. By default the
            // columns share 9000 twips, and three of them end at 3000, 6000 and 9000. A fixed
            // width counts 15 twips per unit, so 100 becomes 1500; other width types keep the even
            // share.
            int twips = 9000 / qMax(1, columns);
            if (c < widths.size() && widths.at(c).type() == QTextLength::FixedLength)
                twips = qMax(1, qRound(widths.at(c).rawValue() * 15));
            x += twips;
            right.append(x);
        }
        for (int r = 0; r < table->rows(); ++r) {
            out += "\\trowd\\trgaph60";
            for (int c = 0; c < columns; ++c)
                out += "\\cellx" + QByteArray::number(right.at(c));
            out += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A position covered by a span still gets an empty cell, because a row needs as
                // many \cell marks as it has \cellx edges.
                out += "\\pard\\intbl ";
                // A spanned cell's text stands in its first row and column only.
                if (cell.row() == r && cell.column() == c) {
                    bool first = true;
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        const QTextBlock block = it.currentBlock();
                        if (!block.isValid())
                            continue;
                        if (!first)
                            out += "\\line ";
                        first = false;
                        blockText(out, block);
                    }
                }
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        // Clears \intbl, so that the text after the table is not taken as part of it.
        out += "\\pard\n";
    }

    void frame(QByteArray &out, QTextFrame *frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                // A table is a frame as well, so it is tried first; walked as a plain frame it
                // would lose its rows and cells.
                if (auto *t = qobject_cast<QTextTable *>(child))
                    table(out, t);
                else
                    this->frame(out, child);
            } else if (it.currentBlock().isValid()) {
                out += "\\pard ";
                blockText(out, it.currentBlock());
                out += "\\par\n";
            }
        }
    }

    // Positions in both lists are already written into the body, so entries may only be appended,
    // never sorted or removed.
    QStringList m_fonts;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
};

} // namespace

namespace RtfWriter {

QByteArray fromDocument(const QTextDocument &document)
{
    return Writer().document(document);
}

} // namespace RtfWriter
