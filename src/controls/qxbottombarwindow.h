#pragma once

#include <QWidget>

// A window with a bar of fixed height along its bottom edge, below its content.
class QXBottomBarWindow : public QWidget
{
    Q_OBJECT

public:
    QXBottomBarWindow(int barHeight, QWidget *parent = nullptr);

    // Where the window's own widgets go.
    QWidget *contentView() const { return m_content; }
    QWidget *bottomBar() const { return m_bar; }

private:
    QWidget *m_content;
    QWidget *m_bar;
};
