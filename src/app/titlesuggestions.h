#pragma once

#include "model/year.h"

#include <QAbstractListModel>
#include <QSet>

// The titles of earlier entries, offered while an entry is written: one row per distinct title
// (exact, case-sensitive), sorted case-sensitively.
class TitleSuggestions : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TitleSuggestions(QObject *parent = nullptr);

    // Gathers the titles of the entries of the given years. The attribute dictionaries are
    // snapshotted here; the distinct titles are found on a worker, and those not yet offered are
    // added on this thread in one step (gathered() follows).
    void getTitles(const QList<YearPtr> &years);
    // Adds the "title" of a new-title notification's user info when it is new and not empty, as
    // one inserted row at its place in the order.
    void addNewTitle(const QVariantMap &userInfo);
    // Empties the rows and the known titles (before the whole database is replaced).
    void clear();

    QStringList titles() const { return m_rows; }
    bool isGathering() const { return m_gathering > 0; }

    // The distinct titles of the entries, in order of first appearance; entries without a title
    // contribute nothing, the empty title counts once.
    static QStringList distinctTitles(const QList<Properties> &entries);
    // The order of the rows: the platform's plain text order, case-sensitive.
    static bool isBefore(const QString &a, const QString &b);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void gathered();

private:
    void addTitles(const QStringList &titles);

    QSet<QString> m_titleArray; // every title already offered
    QStringList m_rows;
    int m_gathering = 0;
};
