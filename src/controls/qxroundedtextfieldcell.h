#pragma once

#include <QLineEdit>

// A text field with corners rounded at radius 3 and, when bezeled, a grey outline.
class QXRoundedTextFieldCell : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool bezeled READ isBezeled WRITE setBezeled)

public:
    explicit QXRoundedTextFieldCell(QWidget *parent = nullptr);

    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_field;
    bool m_bezeled = true;
};
