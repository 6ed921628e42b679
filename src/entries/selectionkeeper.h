#pragma once

#include <QObject>

class QAbstractItemView;

// Keeps a list's selection against clicks that would empty it: a click into the empty part of
// the view, or Ctrl with a click on the selected row, while the list holds rows. The years and
// periods lists need a selection for everything below them (the entries, "Neuer Posten").
class SelectionKeeper : public QObject
{
    Q_OBJECT

public:
    static SelectionKeeper *install(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SelectionKeeper(QAbstractItemView *view);

    QAbstractItemView *m_view;
};
