#include "controls/qxcustombuttonwindow.h"

#include <QMouseEvent>
#include <QWindow>

QXCustomButtonWindow::QXCustomButtonWindow(QWidget *parent)
    : QMainWindow(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void QXCustomButtonWindow::mousePressEvent(QMouseEvent *event)
{
    // A press that no control took lands on the background: it moves the window.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}
