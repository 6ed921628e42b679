#pragma once

#include <QImage>
#include <QWidget>

// An image in a light rounded frame, scaled down to fit inside it when it is larger.
class TableViewImageView : public QWidget
{
    Q_OBJECT

public:
    explicit TableViewImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
