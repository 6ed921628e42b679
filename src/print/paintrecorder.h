#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <memory>

// A paint device that draws nothing and writes down what was drawn on it: each run of text
// with where it stands on the device, its font and pen, and every other shape as an operation
// of its own kind. Two drawings that record the same put the same marks into a PDF.
class PaintRecorder : public QPaintDevice
{
public:
    struct Operation
    {
        enum Kind { Text, Other };
        Kind kind = Other;
        // The first point of the operation in device coordinates (the baseline start of a text).
        QPointF at;
        QString text;
        QString font;
        QRgb pen = 0;

        bool operator==(const Operation &other) const;
    };

    PaintRecorder();
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;
    const QList<Operation> &operations() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};
