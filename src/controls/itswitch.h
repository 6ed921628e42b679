#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A two-state switch: a rounded track, red when off and green when on, with a white knob at its
// left or right end. A click toggles it; a drag puts it in the half where the mouse is let go.
// It takes the focus by Tab as well; Space then toggles it.
// The knob widens while pressed. Changes of look animate over 0.35 s, overshooting a little
// unless dragged.
class ITSwitch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY isOnChanged)
    Q_PROPERTY(QColor tintColor READ tintColor WRITE setTintColor)

public:
    explicit ITSwitch(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    // Tells `isOnChanged` only of a real change; never sends `triggered`.
    void setOn(bool on);

    // The track's border in the on look; the default green while none is set.
    QColor tintColor() const;
    // An invalid colour brings the default back.
    void setTintColor(const QColor &color);

    QSize sizeHint() const override { return QSize(40, 22); }

Q_SIGNALS:
    void isOnChanged(bool on);
    // The user changed the state: once per click or drag that changed it, after `isOn` already
    // reads the new state.
    void triggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Everything that animates.
    struct Look
    {
        double knobX = 0;
        double knobWidth = 0;
        QColor fill;
        QColor border;
        double opacity = 1;
    };

    bool showsOnLook() const;
    Look targetLook() const;
    static Look interpolated(const Look &from, const Look &to, double progress);
    // Animates to the look of the current state.
    void reloadLayer();
    // Jumps to it (after a resize).
    void reloadLayerSize();

    bool m_on = false;
    bool m_active = false;
    bool m_dragged = false;
    bool m_towardsOn = false;
    QColor m_tintColor;
    QVariantAnimation m_animation;
    Look m_from;
    Look m_to;
    Look m_shown;
};
