#pragma once

#include "controls/texturedgradientbox.h"

// A flat very light grey panel. Its `opacity` is kept for whoever sets it; a value below 0.1
// (never set counts as 0) becomes 0.7 when the box is drawn. It does not change the look.
class QXGrayBox : public TexturedGradientBox
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    explicit QXGrayBox(QWidget *parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_opacity = 0;
};
