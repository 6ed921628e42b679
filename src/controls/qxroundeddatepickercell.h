#pragma once

#include <QDateEdit>

// A date field with corners rounded at radius 3; when bezeled it has a grey outline and a white
// background, otherwise the background its palette gives.
class QXRoundedDatePickerCell : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(bool bezeled READ isBezeled WRITE setBezeled)

public:
    explicit QXRoundedDatePickerCell(QWidget *parent = nullptr);

    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_field;
    bool m_bezeled = true;
};
