#include "print/sharedlayout.h"

#include "print/paintrecorder.h"
#include "print/printmetrics.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextTable>

#include <atomic>
#include <cstring>
#include <optional>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

namespace {

// Qt rounds a column to whole points: a text this close to its cell's width may widen it.
constexpr qreal kSlack = 2.0;
// Lengths Qt computes in 1/64 point.
constexpr qreal kExact = 1e-6;
// Copies checked against Qt before the geometry is trusted, and how often after that.
constexpr int kFirstChecks = 2;
constexpr qsizetype kCheckEvery = 256;
// Geometries kept per width: copies differing in more ways are laid out by Qt. A cash book of
// 100,000 entries has about a hundred (the widths of its numbers, dates and balances, kerned);
// with 64, most of its later entries were laid out by Qt, each several times the cost.
constexpr size_t kVariants = 512;

std::atomic<qsizetype> g_shared{0};
std::atomic<qsizetype> g_recorded{0};

bool same(qreal a, qreal b)
{
    return std::abs(a - b) < kExact;
}

struct LineShape
{
    QPointF position;
    qreal width = 0;
    qreal height = 0;
    qreal ascent = 0;
    qreal descent = 0;
    bool leadingIncluded = false;
};

struct BlockShape
{
    QPointF position;
    // Where the document's layout draws the paragraph from: its frame and cell.
    QPointF offset;
    QTextOption option;
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;
    // The table column it stands in (numbered through the document), or none.
    int column = -1;
    // Its widest word or unwrapped line, and whether that came close to the width of its
    // column (or widened it).
    qreal minimumWidth = 0;
    bool tight = false;
    // A paragraph without text (an empty cell): the same in every copy, as the marks of the
    // texts stand in paragraphs of their own text. It is neither laid out again nor drawn.
    bool empty = false;
};

// The widest words of the paragraphs that decide which geometry a copy takes.
using Widths = QList<qreal>;

} // namespace

class SharedLayout::Geometry
{
public:
    qreal height = 0;
    QList<BlockShape> blocks;
    QList<LineShape> lines;
    int checks = 0;
    qsizetype uses = 0;
};

// The geometries learnt for the copies at one width: one for each set of widths of the
// columns their texts fill.
struct SharedLayout::Shapes
{
    std::vector<std::unique_ptr<Geometry>> variants;
    // Paragraphs in columns some copy filled: their widest words choose the geometry.
    QList<qsizetype> deciding;
    // The widest words of deciding paragraphs by their text, for paragraphs of one run: the
    // copies' paragraph at an index takes its formats from the template, so one run of the same
    // text lays out alike in every copy (an empty spacer cell, a date, a mark that recurs).
    std::map<qsizetype, QHash<QString, qreal>> knownWidths;
    qsizetype last = 0;
    // Not to be shared: a document of a kind not known here, or one that did not match Qt.
    bool broken = false;
};

namespace {

// What Qt reads of a paragraph in a cell to size the cell's column: its widest word, or its
// widest line where lines are not wrapped.
qreal minimumWidth(const QTextLayout &layout, const QTextOption &option)
{
    qreal width = layout.minimumWidth();
    const QTextOption::WrapMode wrap = option.wrapMode();
    if (wrap == QTextOption::NoWrap || wrap == QTextOption::ManualWrap) {
        for (int i = 0; i < layout.lineCount(); ++i)
            width = std::max(width, layout.lineAt(i).naturalTextWidth());
    }
    return width;
}

// Whether a paragraph in a cell leaves its column as wide as it was for the copy the geometry was
// learnt from: Qt widens a column to the widest word (or unwrapped line) of its cells. A column
// that some copy's texts came close to filling (a deciding one) keeps its width only for texts
// exactly as wide.
bool keepsColumn(const QTextLayout &layout, const BlockShape &block, bool deciding)
{
    if (block.column < 0)
        return true;
    const qreal width = minimumWidth(layout, block.option);
    if (deciding)
        return width == block.minimumWidth;
    return layout.lineCount() > 0 && width <= layout.lineAt(0).width() - kSlack;
}

// The tables of a document whose geometry follows only from their formats: fixed column
// widths, no cell spanning others, nothing nested.
bool sharableFrames(const QTextDocument &document)
{
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || !table->childFrames().isEmpty())
            return false;
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        if (widths.size() != table->columns())
            return false;
        for (const QTextLength &width : widths) {
            if (width.type() != QTextLength::FixedLength)
                return false;
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                    return false;
            }
        }
    }
    return true;
}

// The geometry Qt gave a document; none for a document of a kind not shared.
std::unique_ptr<SharedLayout::Geometry> geometryOf(const QTextDocument &document)
{
    if (!sharableFrames(document))
        return nullptr;
    auto geometry = std::make_unique<SharedLayout::Geometry>();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    geometry->height = layout->documentSize().height();
    const QTextFrame *root = document.rootFrame();
    const QList<QTextFrame *> tables = root->childFrames();
    QSet<int> tightColumns;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        QTextFrame *frame = document.frameAt(block.position());
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!block.isVisible() || !lines || lines->lineCount() == 0 || (frame != root && !table))
            return nullptr;
        BlockShape shape;
        shape.position = lines->position();
        shape.offset = layout->blockBoundingRect(block).topLeft() - lines->position();
        shape.option = lines->textOption();
        shape.firstLine = geometry->lines.size();
        shape.lineCount = lines->lineCount();
        shape.empty = block.length() == 1 && shape.lineCount == 1;
        if (table) {
            constexpr int kColumnsPerTable = 1 << 16;
            shape.column = int(tables.indexOf(frame)) * kColumnsPerTable +
                           table->cellAt(block.position()).column();
            shape.minimumWidth = minimumWidth(*lines, shape.option);
            if (shape.minimumWidth > lines->lineAt(0).width() - kSlack)
                tightColumns.insert(shape.column);
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            geometry->lines.append({line.position(), line.width(), line.height(), line.ascent(),
                                    line.descent(), line.leadingIncluded()});
        }
        geometry->blocks.append(shape);
    }
    for (BlockShape &shape : geometry->blocks)
        shape.tight = shape.column >= 0 && tightColumns.contains(shape.column);
    return geometry;
}

// Lays each paragraph out where the geometry has it; false as soon as one breaks otherwise.
bool layOutLike(QTextDocument *document, const SharedLayout::Geometry &geometry,
                const QList<qsizetype> &deciding)
{
    if (document->blockCount() != geometry.blocks.size())
        return false;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (layout->paintDevice() != PrintMetrics::layoutDevice())
        layout->setPaintDevice(PrintMetrics::layoutDevice());
    qsizetype index = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++index) {
        const BlockShape &shape = geometry.blocks.at(index);
        if (!block.isVisible())
            return false;
        // Most cells of a ledger's rows are empty: their lines would take the place and height
        // they have in the geometry, and draw nothing.
        if (shape.empty) {
            if (block.length() != 1)
                return false;
            continue;
        }
        QTextLayout *lines = block.layout();
        lines->setCacheEnabled(true);
        lines->setTextOption(shape.option);
        lines->beginLayout();
        bool alike = true;
        for (qsizetype i = 0; alike && i < shape.lineCount; ++i) {
            const LineShape &model = geometry.lines.at(shape.firstLine + i);
            QTextLine line = lines->createLine();
            if (!line.isValid()) {
                alike = false;
                break;
            }
            line.setLeadingIncluded(model.leadingIncluded);
            line.setLineWidth(model.width);
            line.setPosition(model.position);
            alike = same(line.height(), model.height) && same(line.ascent(), model.ascent) &&
                    same(line.descent(), model.descent);
        }
        if (alike && lines->createLine().isValid())
            alike = false;
        lines->endLayout();
        if (!alike || !keepsColumn(*lines, shape, deciding.contains(index)))
            return false;
        lines->setPosition(shape.position);
    }
    return true;
}

// The same places and lines, and the same widest words where those decide the geometry.
bool sameGeometry(const SharedLayout::Geometry &actual, const SharedLayout::Geometry &geometry,
                  const QList<qsizetype> &deciding)
{
    if (!same(actual.height, geometry.height) || actual.blocks.size() != geometry.blocks.size() ||
        actual.lines.size() != geometry.lines.size()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.blocks.size(); ++i) {
        const BlockShape &a = actual.blocks.at(i);
        const BlockShape &b = geometry.blocks.at(i);
        if (a.position != b.position || a.offset != b.offset || a.lineCount != b.lineCount)
            return false;
    }
    for (const qsizetype i : deciding) {
        if (actual.blocks.at(i).minimumWidth != geometry.blocks.at(i).minimumWidth)
            return false;
    }
    for (qsizetype i = 0; i < actual.lines.size(); ++i) {
        const LineShape &a = actual.lines.at(i);
        const LineShape &b = geometry.lines.at(i);
        if (a.position != b.position || !same(a.width, b.width) || !same(a.height, b.height))
            return false;
    }
    return true;
}

} // namespace

// The widest words of the deciding paragraphs of a copy, each laid out on an unbounded line
// with the options of the first geometry.
Widths decidingWidths(QTextDocument *document, const SharedLayout::Geometry &first,
                      const QList<qsizetype> &deciding,
                      std::map<qsizetype, QHash<QString, qreal>> &knownWidths)
{
    constexpr qreal kUnbounded = 1e6;
    // Texts remembered per paragraph: running numbers never recur.
    constexpr qsizetype kKnownTexts = 1024;
    Widths widths;
    widths.reserve(deciding.size());
    for (const qsizetype index : deciding) {
        const QTextBlock block = document->findBlockByNumber(int(index));
        QTextBlock::iterator runs = block.begin();
        const bool oneRun = runs.atEnd() || (++runs).atEnd();
        QHash<QString, qreal> *known = nullptr;
        QString text;
        if (oneRun) {
            known = &knownWidths[index];
            text = block.text();
            if (const auto it = known->constFind(text); it != known->cend()) {
                widths.append(*it);
                continue;
            }
        }
        const QTextOption &option = first.blocks.at(index).option;
        QTextLayout *lines = block.layout();
        lines->setTextOption(option);
        lines->beginLayout();
        for (QTextLine line = lines->createLine(); line.isValid(); line = lines->createLine())
            line.setLineWidth(kUnbounded);
        lines->endLayout();
        widths.append(minimumWidth(*lines, option));
        if (known && known->size() < kKnownTexts)
            known->insert(text, widths.last());
    }
    return widths;
}

SharedLayout::SharedLayout() = default;
SharedLayout::~SharedLayout() = default;

SharedLayout::Geometry *SharedLayout::choose(Shapes &shapes, QTextDocument *document)
{
    if (shapes.deciding.isEmpty() || shapes.variants.size() == 1)
        return shapes.variants.front().get();
    const Widths widths =
        decidingWidths(document, *shapes.variants.front(), shapes.deciding, shapes.knownWidths);
    const qsizetype count = qsizetype(shapes.variants.size());
    // The geometry of the copy before is the likeliest.
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype i = (shapes.last + n) % count;
        const Geometry &geometry = *shapes.variants[size_t(i)];
        bool alike = true;
        for (qsizetype k = 0; alike && k < shapes.deciding.size(); ++k)
            alike = geometry.blocks.at(shapes.deciding.at(k)).minimumWidth == widths.at(k);
        if (alike) {
            shapes.last = i;
            return shapes.variants[size_t(i)].get();
        }
    }
    return nullptr;
}

const SharedLayout::Geometry *SharedLayout::layOut(QTextDocument *document, qreal width)
{
    const auto found = m_shapes.find(width);
    if (found == m_shapes.end() || found->second->broken || found->second->variants.empty())
        return nullptr;
    Shapes &shapes = *found->second;
    // The geometry of the copy before is tried first, its deciding paragraphs compared as they
    // are laid out in it: the copies of a long list mostly take it, and then no paragraph is laid
    // out twice (choosing measures the deciding ones on a line of their own first).
    Geometry *chosen = nullptr;
    if (!shapes.deciding.isEmpty() && shapes.variants.size() > 1) {
        Geometry *last = shapes.variants[size_t(shapes.last)].get();
        if (layOutLike(document, *last, shapes.deciding))
            chosen = last;
    }
    if (!chosen) {
        chosen = choose(shapes, document);
        if (!chosen || !layOutLike(document, *chosen, shapes.deciding))
            return nullptr;
    }
    Geometry &geometry = *chosen;
    if (geometry.checks >= kFirstChecks && ++geometry.uses % kCheckEvery != 0) {
        ++g_shared;
        return &geometry;
    }

    // Checked against Qt: the same layout, and the same marks drawn.
    PaintRecorder shared;
    {
        QPainter painter(&shared);
        draw(geometry, document, &painter, {});
    }
    PrintMetrics::layOut(document, width);
    PaintRecorder qt;
    {
        QPainter painter(&qt);
        document->documentLayout()->draw(&painter, {});
    }
    const auto actual = geometryOf(*document);
    if (actual && sameGeometry(*actual, geometry, shapes.deciding) &&
        shared.operations() == qt.operations()) {
        ++geometry.checks;
    } else {
        qCDebug(lcPrint) << "copies of a template laid out unlike Qt; their layout is not shared";
        shapes.broken = true;
    }
    return nullptr;
}

void SharedLayout::learn(const QTextDocument *document, qreal width)
{
    std::unique_ptr<Shapes> &slot = m_shapes[width];
    if (!slot)
        slot = std::make_unique<Shapes>();
    Shapes &shapes = *slot;
    if (shapes.broken || shapes.variants.size() >= kVariants)
        return;
    auto geometry = geometryOf(*document);
    if (!geometry) {
        shapes.broken = shapes.variants.empty();
        return;
    }
    // Copies of one template have the same paragraphs.
    if (!shapes.variants.empty() &&
        geometry->blocks.size() != shapes.variants.front()->blocks.size()) {
        return;
    }
    for (qsizetype i = 0; i < geometry->blocks.size(); ++i) {
        // An empty paragraph is as wide in every copy.
        const BlockShape &block = geometry->blocks.at(i);
        if (block.tight && !block.empty && !shapes.deciding.contains(i))
            shapes.deciding.append(i);
    }
    std::sort(shapes.deciding.begin(), shapes.deciding.end());
    for (const auto &known : shapes.variants) {
        if (sameGeometry(*geometry, *known, shapes.deciding))
            return;
    }
    shapes.last = qsizetype(shapes.variants.size());
    shapes.variants.push_back(std::move(geometry));
}

qreal SharedLayout::height(const Geometry &geometry)
{
    return geometry.height;
}

void SharedLayout::draw(const Geometry &geometry, const QTextDocument *document,
                        QPainter *painter, const QAbstractTextDocumentLayout::PaintContext &context)
{
    const QRectF &clip = context.clip;
    qsizetype index = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++index) {
        const BlockShape &shape = geometry.blocks.at(index);
        if (shape.empty)
            continue;
        const QTextLayout *lines = block.layout();
        const QRectF bounds = lines->boundingRect().translated(shape.offset + lines->position());
        // Paragraphs wholly outside the band are left out, as the document's layout does.
        if (clip.isValid() && (bounds.bottom() < clip.y() || bounds.top() > clip.bottom()))
            continue;
        const QPen pen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        lines->draw(painter, shape.offset, {}, clip);
        painter->setPen(pen);
    }
}

// A drawing in its block: a header, the runs, then each run's glyphs (16 bits each, padded to
// 4 bytes) and the places of its glyphs from its first, as floats: x, and y unless the run
// stands on one line. Places are steps of 1/64 point, which floats hold exactly; a run whose
// places would not come back exactly is not kept.
struct SharedLayout::Drawing
{
    quint32 runCount;
    quint32 size; // bytes, header included
};

namespace {

struct RunRecord
{
    QPointF origin;
    quint16 font;
    quint16 pen; // 0: the paragraph's pen
    quint16 glyphCount;
    quint8 flags;
    quint8 flat;
};

constexpr size_t kBlockSize = size_t(32) << 20;

size_t aligned(size_t bytes)
{
    return (bytes + 7) & ~size_t(7);
}

} // namespace

struct SharedLayout::Drawings::Store
{
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    size_t used = kBlockSize;
    QList<QRawFont> fonts;
    QList<QPen> pens{QPen()};
    // The drawing being recorded.
    QByteArray scratch;

    quint16 fontIndex(const QRawFont &font)
    {
        qsizetype at = fonts.indexOf(font);
        if (at < 0) {
            at = fonts.size();
            fonts.append(font);
        }
        return quint16(at);
    }
    quint16 penIndex(const QPen &pen)
    {
        qsizetype at = pens.indexOf(pen, 1);
        if (at < 0) {
            at = pens.size();
            pens.append(pen);
        }
        return quint16(at);
    }
    const Drawing *keep(const QByteArray &bytes)
    {
        const size_t size = aligned(size_t(bytes.size()));
        if (size > kBlockSize)
            return nullptr;
        if (used + size > kBlockSize) {
            blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
            used = 0;
        }
        std::byte *at = blocks.back().get() + used;
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        used += size;
        return reinterpret_cast<const Drawing *>(at);
    }
};

SharedLayout::Drawings::Drawings()
    : m_store(std::make_unique<Store>())
{}

SharedLayout::Drawings::~Drawings() = default;

namespace {

// QFixed, as Qt's layout counts: 1/64 point, real values cut towards zero.
qint64 fixed(qreal value)
{
    return qint64(int(value * 64));
}

// The lines QTextLayout::draw() draws for the clip, counted as it counts them: from the last
// line that ends above the clip (it is drawn too, and clipped away) to the last that starts
// inside it.
std::pair<int, int> linesDrawn(const QTextLayout &layout, const QPointF &position,
                               const QRectF &clip)
{
    int first = 0;
    int last = layout.lineCount();
    if (!clip.isValid())
        return {first, last};
    const qint64 top = fixed(clip.y() - position.y());
    const qint64 bottom = top + fixed(clip.height());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qint64 y = fixed(line.y());
        qint64 height = fixed(line.ascent()) + fixed(line.descent());
        if (line.leadingIncluded())
            height += std::max<qint64>(0, fixed(line.leading()));
        if (y > bottom) {
            last = i;
            break;
        }
        if (y + height < top)
            first = i;
    }
    return {first, last};
}

// Formats whose text glyph runs draw as QTextLine::draw() does: colour and font only.
bool plainFormat(const QTextCharFormat &format)
{
    if (format.background().style() != Qt::NoBrush || format.isAnchor() ||
        format.hasProperty(QTextFormat::TextOutline) || format.fontUnderline() ||
        format.fontOverline() || format.fontStrikeOut() ||
        format.underlineStyle() != QTextCharFormat::NoUnderline ||
        format.verticalAlignment() != QTextCharFormat::AlignNormal || format.isImageFormat() ||
        format.objectType() != QTextFormat::NoObject) {
        return false;
    }
    const QBrush brush = format.foreground();
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

template<typename T> void append(QByteArray &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

template<typename T> T read(const std::byte *&at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

} // namespace

const SharedLayout::Drawing *
SharedLayout::record(const Geometry &geometry, const QTextDocument *document,
                     const QAbstractTextDocumentLayout::PaintContext &context, Drawings &drawings)
{
    Drawings::Store &store = *drawings.m_store;
    struct Run
    {
        RunRecord record;
        QList<quint32> glyphs;
        QList<float> places;
    };
    QList<Run> runs;
    const QRectF &clip = context.clip;
    qsizetype index = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++index) {
        const BlockShape &shape = geometry.blocks.at(index);
        const QTextLayout *lines = block.layout();
        const QRectF bounds = lines->boundingRect().translated(shape.offset + lines->position());
        // As draw() leaves them out.
        if (clip.isValid() && (bounds.bottom() < clip.y() || bounds.top() > clip.bottom()))
            continue;
        if (block.text().contains(QChar::ObjectReplacementCharacter))
            return nullptr;
        const QPointF position = shape.offset + lines->position();
        const auto [first, last] = linesDrawn(*lines, position, clip);
        for (int i = first; i < last; ++i) {
            const QTextLine line = lines->lineAt(i);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = fragment.position() - block.position();
                const int from = std::max(start, line.textStart());
                const int to = std::min(start + fragment.length(),
                                        line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                if (!plainFormat(format))
                    return nullptr;
                const quint16 pen = format.foreground().style() == Qt::NoBrush
                                        ? 0
                                        : store.penIndex(QPen(format.foreground(), 0));
                const QList<QGlyphRun> glyphRuns = line.glyphRuns(from, to - from);
                for (const QGlyphRun &glyphRun : glyphRuns) {
                    const QList<quint32> glyphs = glyphRun.glyphIndexes();
                    const QList<QPointF> places = glyphRun.positions();
                    if (glyphs.isEmpty() || glyphs.size() != places.size() ||
                        glyphs.size() > 0xffff || store.fonts.size() >= 0xffff ||
                        store.pens.size() >= 0xffff) {
                        return nullptr;
                    }
                    Run run;
                    run.record = {places.first() + position,
                                  store.fontIndex(glyphRun.rawFont()),
                                  pen,
                                  quint16(glyphs.size()),
                                  quint8(glyphRun.flags().toInt()),
                                  1};
                    const QPointF origin = run.record.origin;
                    for (qsizetype g = 0; g < glyphs.size(); ++g) {
                        const QPointF at = places.at(g) + position;
                        const float dx = float(at.x() - origin.x());
                        const float dy = float(at.y() - origin.y());
                        if (glyphs.at(g) > 0xffff || origin + QPointF(dx, dy) != at)
                            return nullptr;
                        if (at.y() != origin.y())
                            run.record.flat = 0;
                        run.places << dx << dy;
                    }
                    run.glyphs = glyphs;
                    runs.append(std::move(run));
                }
            }
        }
    }

    QByteArray &bytes = store.scratch;
    bytes.clear();
    append(bytes, Drawing{quint32(runs.size()), 0});
    for (const Run &run : std::as_const(runs))
        append(bytes, run.record);
    for (const Run &run : std::as_const(runs)) {
        for (const quint32 glyph : run.glyphs)
            append(bytes, quint16(glyph));
        if (run.glyphs.size() % 2)
            append(bytes, quint16(0));
        for (qsizetype g = 0; g < run.glyphs.size(); ++g)
            append(bytes, run.places.at(2 * g));
        if (!run.record.flat) {
            for (qsizetype g = 0; g < run.glyphs.size(); ++g)
                append(bytes, run.places.at(2 * g + 1));
        }
    }
    const quint32 size = quint32(bytes.size());
    std::memcpy(bytes.data() + offsetof(Drawing, size), &size, sizeof(size));
    const Drawing *kept = store.keep(bytes);
    if (kept)
        ++g_recorded;
    return kept;
}

void SharedLayout::draw(const Drawings &drawings, const Drawing *drawing, QPainter *painter,
                        const QAbstractTextDocumentLayout::PaintContext &context)
{
    const Drawings::Store &store = *drawings.m_store;
    const QPen saved = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    const QPen paragraphPen = painter->pen();
    const auto *base = reinterpret_cast<const std::byte *>(drawing);
    const std::byte *runAt = base + sizeof(Drawing);
    const std::byte *dataAt = runAt + sizeof(RunRecord) * drawing->runCount;
    for (quint32 r = 0; r < drawing->runCount; ++r) {
        const auto run = read<RunRecord>(runAt);
        QList<quint32> glyphs(run.glyphCount);
        QList<QPointF> places(run.glyphCount);
        for (qsizetype g = 0; g < run.glyphCount; ++g)
            glyphs[g] = read<quint16>(dataAt);
        if (run.glyphCount % 2)
            dataAt += sizeof(quint16);
        for (qsizetype g = 0; g < run.glyphCount; ++g)
            places[g] = QPointF(read<float>(dataAt), 0);
        if (!run.flat) {
            for (qsizetype g = 0; g < run.glyphCount; ++g)
                places[g].setY(read<float>(dataAt));
        }
        for (QPointF &place : places)
            place = run.origin + place;
        painter->setPen(run.pen ? store.pens.at(run.pen) : paragraphPen);
        QGlyphRun glyphRun;
        glyphRun.setRawFont(store.fonts.at(run.font));
        glyphRun.setFlags(QGlyphRun::GlyphRunFlags::fromInt(run.flags));
        glyphRun.setGlyphIndexes(glyphs);
        glyphRun.setPositions(places);
        painter->drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    painter->setPen(saved);
}

qsizetype SharedLayout::sharedLayouts()
{
    return g_shared;
}

qsizetype SharedLayout::recordings()
{
    return g_recorded;
}
