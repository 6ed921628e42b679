#pragma once

#include <QWidget>

class MATrackingArea;
class QPropertyAnimation;
class Settings;

// A side view that is dim while the pointer is elsewhere and brightens while the pointer is
// over it, fading in 0.175 s either way; always fully opaque while `alwaysShowProView` is set.
// What it shows are its children, dimmed by a veil of the ground laid over them.
class MATrackingViewSidebar : public QWidget
{
    Q_OBJECT

public:
    // Setting (bool): keep the side view fully opaque.
    static inline const QString alwaysShowProViewKey = QStringLiteral("alwaysShowProView");

    explicit MATrackingViewSidebar(QWidget *parent = nullptr);
    ~MATrackingViewSidebar() override;

    // The store `alwaysShowProView` is read from; the program's own by default.
    void setSettings(Settings *settings) { m_settings = settings; }

    bool isInside() const { return m_inside; }
    MATrackingArea *trackingArea() const { return m_trackingArea; }

    qreal alphaValue() const;
    // Sets the opacity at once, ending any fade.
    void setAlphaValue(qreal alpha);
    // Applies the opacity rule now: fades toward the look of the pointer's place.
    void setNeedsDisplay();

protected:
    bool event(QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void mouseEntered();
    void mouseExited();
    void applyOpacityRule();

    // First: children added while the others are made look at it.
    class Veil;
    Veil *m_veil = nullptr;
    MATrackingArea *m_trackingArea;
    bool m_inside = false;
    QPropertyAnimation *m_fade = nullptr;
    Settings *m_settings = nullptr;
};
