#pragma once

#include <QMainWindow>
#include <QPointF>

#include <optional>

// The main window's class: white, and movable by dragging its background. Its title bar and
// window buttons belong to the window manager, which places them itself.
class QXCustomButtonWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit QXCustomButtonWindow(QWidget *parent = nullptr);

    // The window manager owns the title bar's buttons: nothing to place here.
    void moveWindowButtons() {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Whether the left button is held at this moment, by the display server's word where there
    // is one.
    bool leftButtonDownNow() const;

    // Where the left button went down on the background, while it is held and the window has
    // not been handed to the window manager yet.
    std::optional<QPointF> m_pressedAt;
};
