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
#include <QTextTable>

#include <atomic>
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
// Geometries kept per width: copies differing in more ways are laid out by Qt.
constexpr size_t kVariants = 64;

std::atomic<qsizetype> g_shared{0};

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
    Geometry *chosen = choose(shapes, document);
    if (!chosen || !layOutLike(document, *chosen, shapes.deciding))
        return nullptr;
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
        if (geometry->blocks.at(i).tight && !shapes.deciding.contains(i))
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

qsizetype SharedLayout::sharedLayouts()
{
    return g_shared;
}
