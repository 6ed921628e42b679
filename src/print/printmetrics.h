#pragma once

#include <QSizeF>

class QPaintDevice;
class QPdfWriter;
class QTextDocument;

// Printed pages are measured in typographic points (1/72 inch) with the origin at the top left.
// Text is laid out against a 72-dpi device with design metrics, so a 12-point font is 12 units
// high and a layout measured here draws the same on a PDF page as on any other device.
class PrintMetrics
{
public:
    // The size of every page of the engine: A4 portrait.
    static constexpr QSizeF a4PageSize() { return QSizeF(595, 842); }

    // A paint device of 72 dots per inch that text documents lay out against.
    static QPaintDevice *layoutDevice();

    // Sets a text document up for point layout: no document margin, design metrics, and
    // Helvetica 12 (through the font substitutes) as its default font. It is not laid out
    // before layOut(), so a document filled after this is laid out once, not at every edit.
    static void prepare(QTextDocument *document);

    // Lays a prepared document out against the layout device at the given text width, unless
    // it is laid out so already.
    static void layOut(QTextDocument *document, qreal width);

    // A PDF writer whose painter works in points on pages of the given size, without margins.
    static void prepare(QPdfWriter &writer, const QSizeF &pageSize);
};
