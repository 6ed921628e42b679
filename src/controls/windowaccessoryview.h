#pragma once

class QMainWindow;
class QWidget;

// Puts a small view into a window's top edge: the menu bar's corner when the window has a menu
// bar, else a strip above its content. The title bar itself belongs to the window manager.
class WindowAccessoryView
{
public:
    // Right-hand corner (staying at the right edge as the window grows) when `x` lies beyond
    // half the window's width, else left-hand.
    static void addViewToTitleBar(QMainWindow *window, QWidget *view, double x);
};
