#pragma once

#include <QTableView>

class ArrayControllerItem;
class ControllerTree;
class NotificationTableCellView;
class QAction;
class QMenu;
class QTimer;
class Settings;

// The entries table of the main window: the selected period's entries, tinted by kind, with
// the row buttons; rows are dragged onto other periods and files dropped on an entry become its
// attachment (the row blinks). Its sort menu and colouring switch act through the controller.
class EntriesTable : public QTableView
{
    Q_OBJECT

public:
    EntriesTable(ControllerTree &controllers, Settings &settings, QWidget *parent = nullptr);

    ArrayControllerItem *controller() const { return m_controller; }
    NotificationTableCellView *rowView() const { return m_rowView; }
    // A heading and a separator, then the seven orders (checkable, tags 1 to 7).
    QMenu *sortMenu() const { return m_sortMenu; }
    // Titled after the setting `uglyMenuTitle`: the change it would make.
    QAction *colouringAction() const { return m_colouring; }

    // Blanks and shows the first cell of the row in turn, ending shown.
    void blink(int row);
    bool isBlinking() const;

    // The title column's width while there is room for it; beside a narrow window the title
    // gives way first, then the category, the account and the receipt number, so the date, the
    // amount and the tax mark stay whole in view.
    static constexpr int titleMinimum = 160;
    // The least width a column that gives way keeps while the room allows: "…" at least.
    int givingWayFloor() const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void chooseSort(QAction *action);
    void showColouringTitle();
    // The columns at their widths in the viewport's width: the title takes the width to spare;
    // where there is too little, the columns give way in their order.
    void fitColumns();

    Settings &m_settings;
    ArrayControllerItem *m_controller;
    NotificationTableCellView *m_rowView;
    QMenu *m_sortMenu;
    QAction *m_colouring;
    int m_titleColumn = -1;
    // Each column's width as set by the program or dragged by the user.
    QList<int> m_wanted;
    // The columns that give way, in their order.
    QList<int> m_givingWay;
    bool m_fitting = false;
    bool m_refit = false;
    QTimer *m_blinkTimer;
    int m_blinkRow = -1;
    int m_blinkStep = 0;
};
