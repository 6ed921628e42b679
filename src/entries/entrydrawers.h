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

    // A content that reflows (a text) names its width beside the window in this property.
    static constexpr const char *columnWidthProperty = "drawerColumnWidth";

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

    // The room around the content: the layout's margins and the frame.
    QSize chrome() const;
    // The drawer's size with its content `contentWidth` wide.
    QSize sizeFor(int contentWidth) const;

    QPointer<QWidget> m_window;
    DrawerGeometry::Edge m_edge;
    QWidget *m_content;
    quint64 m_openedAt = 0; // opening order among the window's drawers
    QSize m_placedBorder;   // the window manager's border the last arrangement counted with
    int m_columnWidth = 0;  // the width of a text that reflows under the window; 0: none
};

// The text of a help drawer: word-wrapped, at a readable width.
QLabel *helpText(const QString &text);

// The date drawer's calendar: shows the date of the selected entry and writes the day clicked
// into it (its time of day kept).
QCalendarWidget *entryCalendar(ListController *items, const QString &key);
