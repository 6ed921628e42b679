#pragma once

#include <QRectF>
#include <QVariantMap>

#include <memory>
#include <vector>

class QPainter;

// A rectangle on a printed page that holds further views; the page surface and the base of
// everything placed on it. Coordinates are points with the origin at the top left, y growing
// downwards; a view's frame is in its parent's coordinates, and drawing is clipped to it.
// A plain view draws nothing itself. Not a widget: pages are painted, never shown.
class PrinterView
{
public:
    explicit PrinterView(const QRectF &frame = QRectF());
    virtual ~PrinterView();

    PrinterView(const PrinterView &) = delete;
    PrinterView &operator=(const PrinterView &) = delete;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    // (0, 0, width, height): the view's own coordinates.
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }

    void addSubview(std::unique_ptr<PrinterView> view);
    // Puts the view before the subview at the index (after the last one past the end).
    void insertSubview(size_t index, std::unique_ptr<PrinterView> view);
    const std::vector<std::unique_ptr<PrinterView>> &subviews() const { return m_subviews; }

    // A deep copy with copies of all subviews: every page gets header and footer of its own.
    virtual std::unique_ptr<PrinterView> clone() const;

    // Page variables (name → text); views without text ignore them.
    virtual void substituteVariables(const QVariantMap &variables);
    // Whether the view or one of its subviews holds the placeholder of the variable.
    virtual bool namesVariable(const QString &name) const;

    // Draws the view and its subviews; the painter works in the parent's coordinates.
    void display(QPainter *painter) const;

protected:
    // Draws the view's own content in its own coordinates.
    virtual void drawRect(QPainter *painter) const;
    // Copies the subviews of this view into another (for clone()).
    void cloneSubviewsInto(PrinterView &copy) const;

private:
    QRectF m_frame;
    std::vector<std::unique_ptr<PrinterView>> m_subviews;
};
