#pragma once

#include <QLineEdit>

// A white text field with corners rounded at radius 4 and a thin grey edge, in every state; its
// focus ring follows the same rounded shape. The text is centred vertically.
class KBTextFieldCell : public QLineEdit
{
    Q_OBJECT

public:
    explicit KBTextFieldCell(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
