#pragma once

#include <QMainWindow>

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
};
