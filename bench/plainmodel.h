#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The display texts of a model, made beforehand: what a plain delegate paints against.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(const QAbstractItemModel &source)
        : m_columns(source.columnCount())
    {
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
