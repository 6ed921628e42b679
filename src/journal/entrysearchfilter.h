#pragma once

#include <QSortFilterProxyModel>

// The search over a list of entries: a row stays when its title, comment, entry number, receipt
// number, category or account (title or number) holds the search text, without regard to case.
class EntrySearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit EntrySearchFilter(QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_searchText;
};
