/*
 * Records a drawing as a list of operations that can be compared. A painter opened on the recorder
 * sends its primitives to the engine, which appends an entry for each text item, rectangle, line
 * or other shape in the order drawn, and operations() hands out that list. Text keeps its string,
 * font key and pen colour, while other shapes keep just a point. The list is not cleared between
 * drawings, so a second one on the same recorder follows the first.
 */
#include "print/paintrecorder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

namespace {

// Positions are compared to well under a PDF's precision.
constexpr qreal kTolerance = 1e-4;

} // namespace

bool PaintRecorder::Operation::operator==(const Operation &other) const
{
    // The tolerance holds for each axis alone: x values of 10 and 10.00005 match, 10 and 10.0002
    // do not. Text, font key and colour must match exactly.
    return kind == other.kind && std::abs(at.x() - other.at.x()) < kTolerance &&
           std::abs(at.y() - other.at.y()) < kTolerance && text == other.text &&
           font == other.font && pen == other.pen;
}

class PaintRecorder::Engine : public QPaintEngine
{
public:
    // With every feature claimed, the painter has no need to emulate any, and shapes arrive in
    // logical coordinates. The draw methods therefore map them to the device themselves.
    Engine()
        : QPaintEngine(AllFeatures)
    {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here, because pen and transform are read from the painter at each draw
    // call.
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return User; }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        Operation operation;
        operation.kind = Operation::Text;
        operation.at = painter()->combinedTransform().map(p);
        operation.text = item.text();
        operation.font = item.font().key();
        operation.pen = painter()->pen().color().rgba();
        m_operations.append(operation);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            other(rects[i].topLeft());
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            other(lines[i].p1());
    }
    void drawEllipse(const QRectF &rect) override { other(rect.topLeft()); }
    void drawPath(const QPainterPath &path) override
    {
        other(path.boundingRect().topLeft());
    }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            other(points[i]);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        // A polygon without points is still recorded, at the mapped origin.
        other(count > 0 ? points[0] : QPointF());
    }
    void drawPixmap(const QRectF &rect, const QPixmap &, const QRectF &) override
    {
        other(rect.topLeft());
    }
    void drawImage(const QRectF &rect, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        other(rect.topLeft());
    }
    void drawTiledPixmap(const QRectF &rect, const QPixmap &, const QPointF &) override
    {
        other(rect.topLeft());
    }

    QList<Operation> m_operations;

private:
    void other(const QPointF &at)
    {
        Operation operation;
        operation.at = painter()->combinedTransform().map(at);
        m_operations.append(operation);
    }
};

PaintRecorder::PaintRecorder()
    : m_engine(std::make_unique<Engine>())
{}

// Defined here because unique_ptr needs the complete Engine to delete it.
PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

const QList<PaintRecorder::Operation> &PaintRecorder::operations() const
{
    return m_engine->m_operations;
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    // Points, as the engine lays out and the PDF writer draws.
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return 100000;
    case PdmWidthMM:
    case PdmHeightMM:
        // 100000 points at 72 to the inch come to 35277 mm, which agrees with the resolution
        // below.
        return int(100000 * 25.4 / 72);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
