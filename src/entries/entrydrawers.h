#pragma once

#include "entries/drawergeometry.h"

#include <QFrame>
#include <QPointer>

class ListController;
class QCalendarWidget;
class QLabel;

// A drawer: a panel that slides out of one edge of its window and goes with it, placed by
// DrawerGeometry (another edge, or the window moved, where the screen has no room). It closes
// when its window is hidden.
class Drawer : public QFrame
{
    Q_OBJECT

public:
    Drawer(QWidget *window, DrawerGeometry::Edge edge, QWidget *content, const QString &name);

    bool isOpen() const { return isVisible(); }
    DrawerGeometry::Edge edge() const { return m_edge; }
    QWidget *content() const { return m_content; }

public Q_SLOTS:
    void open();
    void close();
    void toggle();

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places every open drawer of the window; `mayShift` lets the window move onto the screen.
    static void arrange(QWidget *window, bool mayShift);

    QPointer<QWidget> m_window;
    DrawerGeometry::Edge m_edge;
    QWidget *m_content;
    quint64 m_openedAt = 0; // opening order among the window's drawers
    QSize m_placedFrame;    // the frame size the last arrangement counted with
};

// The text of a help drawer: word-wrapped, at a readable width.
QLabel *helpText(const QString &text);

// The date drawer's calendar: shows the date of the selected entry and writes the day clicked
// into it (its time of day kept).
QCalendarWidget *entryCalendar(ListController *items, const QString &key);
