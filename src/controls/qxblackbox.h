/*
 * Holds the look of a painted panel as properties, which Qt's property system can also set by
 * name. The setters go through two small helpers that store the value and ask for a repaint, so
 * changes made in a row can share one paint. Flags decide which parts are drawn, colours and
 * alphas how they look; a colour may therefore be set before its flag is turned on.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A panel filled with a vertical gradient or a plain colour, with optional border lines and
// white highlight lines one device pixel thick along its top and bottom edges. A new box draws
// as a plain black rectangle.
class QXBlackBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor fillStartingColor READ fillStartingColor WRITE setFillStartingColor)
    Q_PROPERTY(QColor fillEndingColor READ fillEndingColor WRITE setFillEndingColor)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QColor topBorderColor READ topBorderColor WRITE setTopBorderColor)
    Q_PROPERTY(QColor bottomBorderColor READ bottomBorderColor WRITE setBottomBorderColor)
    Q_PROPERTY(float topInsetAlpha READ topInsetAlpha WRITE setTopInsetAlpha)
    Q_PROPERTY(float bottomInsetAlpha READ bottomInsetAlpha WRITE setBottomInsetAlpha)
    Q_PROPERTY(bool hasTopBorder READ hasTopBorder WRITE setHasTopBorder)
    Q_PROPERTY(bool hasBottomBorder READ hasBottomBorder WRITE setHasBottomBorder)
    Q_PROPERTY(bool hasGradient READ hasGradient WRITE setHasGradient)
    Q_PROPERTY(bool hasFillColor READ hasFillColor WRITE setHasFillColor)

public:
    explicit QXBlackBox(QWidget *parent = nullptr);

    QColor fillStartingColor() const { return m_fillStartingColor; }
    // The colour at the top edge, seen only while the gradient is on.
    void setFillStartingColor(const QColor &color) { setColor(m_fillStartingColor, color); }
    QColor fillEndingColor() const { return m_fillEndingColor; }
    void setFillEndingColor(const QColor &color) { setColor(m_fillEndingColor, color); }
    QColor fillColor() const { return m_fillColor; }
    // Seen only while the gradient is off and hasFillColor is on.
    void setFillColor(const QColor &color) { setColor(m_fillColor, color); }
    QColor topBorderColor() const { return m_topBorderColor; }
    void setTopBorderColor(const QColor &color) { setColor(m_topBorderColor, color); }
    QColor bottomBorderColor() const { return m_bottomBorderColor; }
    void setBottomBorderColor(const QColor &color) { setColor(m_bottomBorderColor, color); }

    float topInsetAlpha() const { return m_topInsetAlpha; }
    // The opacity of the white line. The value is stored as given and clamped only when painted:
    // 1.5 reads back as 1.5 but draws as 1.
    void setTopInsetAlpha(float alpha) { setValue(m_topInsetAlpha, alpha); }
    float bottomInsetAlpha() const { return m_bottomInsetAlpha; }
    void setBottomInsetAlpha(float alpha) { setValue(m_bottomInsetAlpha, alpha); }
    bool hasTopBorder() const { return m_hasTopBorder; }
    // Turning this on also moves the top highlight one device pixel inward, below the border.
    void setHasTopBorder(bool on) { setValue(m_hasTopBorder, on); }
    bool hasBottomBorder() const { return m_hasBottomBorder; }
    void setHasBottomBorder(bool on) { setValue(m_hasBottomBorder, on); }
    // The gradient wins over the plain colour.
    bool hasGradient() const { return m_hasGradient; }
    void setHasGradient(bool on) { setValue(m_hasGradient, on); }
    bool hasFillColor() const { return m_hasFillColor; }
    void setHasFillColor(bool on) { setValue(m_hasFillColor, on); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Skips the repaint when the colour is unchanged, which setValue() does not.
    void setColor(QColor &field, const QColor &color);
    // T is deduced from both arguments, so the value must have exactly the field's type.
    template<typename T> void setValue(T &field, T value)
    {
        field = value;
        update();
    }

    QColor m_fillStartingColor;
    QColor m_fillEndingColor;
    QColor m_fillColor;
    QColor m_topBorderColor;
    QColor m_bottomBorderColor;
    // At zero the highlight is fully transparent, so a new box shows no line.
    float m_topInsetAlpha = 0;
    float m_bottomInsetAlpha = 0;
    bool m_hasTopBorder = false;
    bool m_hasBottomBorder = false;
    bool m_hasGradient = false;
    // The one flag on from the start; turning the gradient off again brings this fill back.
    bool m_hasFillColor = true;
};
