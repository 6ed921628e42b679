#pragma once

#include <QLayout>
#include <QList>

// The layout of the main window's header: three groups (client, segments, help and search) in
// one row where they fit, else in two or three rows, each group at its wanted size so that no
// title is ever cut.
class HeaderLayout : public QLayout
{
public:
    explicit HeaderLayout(QWidget *parent = nullptr);
    ~HeaderLayout() override;

    // The groups in their order: left, centre, right.
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // How many rows the last placement used.
    int rows() const { return m_rows; }

private:
    QSize wanted(int index) const;

    QList<QLayoutItem *> m_items;
    int m_rows = 1;
};
