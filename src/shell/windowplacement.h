#pragma once

class QWidget;

// Where feature windows open: centred on the screen of the main window (the window's parent),
// within its available area, so a window larger than a small screen still shows whole.
namespace WindowPlacement {

// Shrinks the window to the available area when it is larger, then centres it there.
void centre(QWidget *window);
// The same, then shows the window in front.
void centreAndShow(QWidget *window);

} // namespace WindowPlacement
