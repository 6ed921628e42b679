/*
 * Lets a delegate's painting be timed without the cost of making the texts. PlainModel asks the
 * source for its cells once, in the constructor, and then answers from its own list, so later
 * changes to the source do not show. paintRows() drives a delegate over a range of rows of the
 * model it is given and returns the processor time spent.
 */
#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QTableView>

#include <ctime>

// The display texts of a model, made beforehand: what a plain delegate paints against.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(const QAbstractItemModel &source)
        : m_columns(source.columnCount())
    {
        // Stored row by row, which rowCount() and data() rely on: with 4 columns, cell (2, 1) is
        // entry 9.
        m_cells.reserve(qsizetype(source.rowCount()) * m_columns);
        for (int r = 0; r < source.rowCount(); ++r)
            for (int c = 0; c < m_columns; ++c)
                m_cells.append(source.data(source.index(r, c)).toString());
    }
    int rowCount(const QModelIndex & = QModelIndex()) const override
    {
        return int(m_cells.size() / m_columns);
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return m_cells.at(qsizetype(index.row()) * m_columns + index.column());
    }

private:
    int m_columns;
    QList<QString> m_cells;
};

namespace PlainRows {

inline double threadMilliseconds()
{
    // Counts this thread's processor time only, so waiting and other threads' work stay out of the
    // figure.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds to paint every cell of the rows [first, end) of `model`, a row at a time into one
// image, the columns `widths` wide.
inline double paintRows(QAbstractItemDelegate &delegate, const QAbstractItemModel &model,
                        const QTableView &view, int first, int end, const QList<int> &widths,
                        int rowHeight = 24)
{
    int total = 0;
    for (int width : widths)
        total += width;
    QImage image(total, rowHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.state |= QStyle::State_Active | QStyle::State_Enabled;
    // Starts after the image and painter exist; the row fills are counted along with the painting.
    const double start = threadMilliseconds();
    for (int r = first; r < end; ++r) {
        image.fill(Qt::white);
        int x = 0;
        // Stops at the shorter of the two, so a column without a width is not painted.
        for (int c = 0; c < model.columnCount() && c < widths.size(); ++c) {
            option.rect = QRect(x, 0, widths.at(c), rowHeight);
            delegate.paint(&painter, option, model.index(r, c));
            x += widths.at(c);
        }
    }
    return threadMilliseconds() - start;
}

} // namespace PlainRows
