#pragma once

#include <QWidget>

// A separator: grey with a white highlight row at its bottom. The grey is darker when exactly
// one point of height is redrawn. On a high-resolution device only two pixel rows are drawn.
class QXSmallLine : public QWidget
{
    Q_OBJECT

public:
    explicit QXSmallLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
