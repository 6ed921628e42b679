#pragma once

#include "controls/qxcustombuttonwindow.h"

#include <functional>

class ClientDialog;
class KolvarAppDelegate;
class QComboBox;
class QListView;
class QTableView;

// The main window: the client, its years and periods, and the period's entries.
class MainWindow : public QXCustomButtonWindow
{
    Q_OBJECT

public:
    explicit MainWindow(KolvarAppDelegate *delegate, QWidget *parent = nullptr);

    QComboBox *clientChooser() const { return m_clientChooser; }
    QListView *yearsView() const { return m_years; }
    QListView *periodsView() const { return m_periods; }
    QTableView *entriesView() const { return m_entries; }
    ClientDialog *clientDialog() const { return m_clientDialog; }

    // A menu of feature actions made beside the window; the actions named in `toolbarNames`
    // also stand in the toolbar. A null action in the list is a separator.
    void addFeatureMenu(const QString &title, const QList<QAction *> &actions,
                        const QStringList &toolbarNames = {});

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();

    KolvarAppDelegate *m_delegate;
    QComboBox *m_clientChooser;
    QListView *m_years;
    QListView *m_periods;
    QTableView *m_entries;
    ClientDialog *m_clientDialog;
};
