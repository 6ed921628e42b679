#pragma once

#include <QLabel>

// An image that takes neither the keyboard focus nor the mouse: clicks and drags on it end
// there, neither starting a drag of the image nor reaching the widgets beneath.
class QXNonResponderImageView : public QLabel
{
    Q_OBJECT

public:
    explicit QXNonResponderImageView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
