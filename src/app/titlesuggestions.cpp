#include "app/titlesuggestions.h"

#include "model/item.h"
#include "model/thelist.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <iterator>

namespace {
const QString kTitle = QStringLiteral("title");
}

TitleSuggestions::TitleSuggestions(QObject *parent)
    : QAbstractListModel(parent)
{
    m_titleArray.reserve(1000);
}

QStringList TitleSuggestions::distinctTitles(const QList<Properties> &entries)
{
    QStringList titles;
    QSet<QString> seen;
    for (const Properties &properties : entries) {
        const Value title = properties.value(kTitle);
        if (title.isNull())
            continue;
        const QString text = title.toString();
        if (!seen.contains(text)) {
            seen.insert(text);
            titles.append(text);
        }
    }
    return titles;
}

void TitleSuggestions::getTitles(const QList<YearPtr> &years)
{
    // Copies of the dictionaries share their data, so this pass is cheap; the worker never sees
    // the live records.
    QList<Properties> entries;
    for (const YearPtr &year : years) {
        if (!year || !year->thelists())
            continue;
        for (const ThelistPtr &period : *year->thelists()) {
            if (!period || !period->items())
                continue;
            for (const ItemPtr &item : *period->items())
                entries.append(item->properties());
        }
    }
    ++m_gathering;
    // A watcher reports a run that finished before it was attached as well.
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        --m_gathering;
        addTitles(watcher->result());
        Q_EMIT gathered();
    });
    watcher->setFuture(QtConcurrent::run(&TitleSuggestions::distinctTitles, entries));
}

void TitleSuggestions::addNewTitle(const QVariantMap &userInfo)
{
    const auto it = userInfo.constFind(kTitle);
    if (it == userInfo.constEnd() || !it->isValid())
        return;
    // An entry stored without a title has nothing to offer.
    const QString title = it->toString();
    if (title.isEmpty() || m_titleArray.contains(title))
        return;
    m_titleArray.insert(title);
    // At its place in the order, so that neither the list nor a sorted view of it is sorted
    // again: one stored entry costs a search and a move, not a sort of every title.
    const auto place = std::lower_bound(m_rows.cbegin(), m_rows.cend(), title, isBefore);
    const int row = int(place - m_rows.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, title);
    endInsertRows();
}

bool TitleSuggestions::isBefore(const QString &a, const QString &b)
{
    return a.compare(b) < 0;
}

void TitleSuggestions::addTitles(const QStringList &titles)
{
    QStringList fresh;
    for (const QString &title : titles) {
        if (!m_titleArray.contains(title)) {
            m_titleArray.insert(title);
            fresh.append(title);
        }
    }
    if (fresh.isEmpty())
        return;
    std::sort(fresh.begin(), fresh.end(), isBefore);
    if (m_rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(fresh.size()) - 1);
        m_rows = std::move(fresh);
        endInsertRows();
        return;
    }
    // A second gathering into a list in use: merged in one step.
    beginResetModel();
    QStringList merged;
    merged.reserve(m_rows.size() + fresh.size());
    std::merge(m_rows.cbegin(), m_rows.cend(), fresh.cbegin(), fresh.cend(),
               std::back_inserter(merged), isBefore);
    m_rows = std::move(merged);
    endResetModel();
}

void TitleSuggestions::clear()
{
    beginResetModel();
    m_rows.clear();
    m_titleArray.clear();
    endResetModel();
}

int TitleSuggestions::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TitleSuggestions::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row());
    return QVariant();
}
