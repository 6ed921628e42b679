#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Frosted glass over the widget beneath: shows what its parent draws behind it, with stronger
// colours, blurred, under a light tint. The picture behind is taken when the view is shown or
// resized and by `resetFilters()`.
class RMBlurredView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor tintColor READ tintColor WRITE setTintColor)
    Q_PROPERTY(float saturationFactor READ saturationFactor WRITE setSaturationFactor)
    Q_PROPERTY(float blurRadius READ blurRadius WRITE setBlurRadius)

public:
    explicit RMBlurredView(QWidget *parent = nullptr);

    QColor tintColor() const { return m_tintColor; }
    // An invalid colour leaves the tint shown as it was.
    void setTintColor(const QColor &color);
    float saturationFactor() const { return m_saturationFactor; }
    void setSaturationFactor(float factor);
    void setSaturationFactorNumber(double factor) { setSaturationFactor(float(factor)); }
    // The blur's standard deviation in points; 0 leaves the picture sharp.
    float blurRadius() const { return m_blurRadius; }
    void setBlurRadius(float radius);
    void setBlurRadiusNumber(double radius) { setBlurRadius(float(radius)); }

public Q_SLOTS:
    // Takes the picture behind the view anew and filters it with the current settings.
    void resetFilters();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_tintColor;
    QColor m_shownTint;
    float m_saturationFactor = 2.0f;
    float m_blurRadius = 30.0f;
    QImage m_backdrop;
    bool m_grabbing = false;
};
