#pragma once

#include "controls/qxsplitviewcontroller.h"

#include <QPointer>
#include <QSplitter>

// A split view whose dividers are plain light-grey lines (with a wider grip). A divider dragged
// by the mouse stays within the limits its controller gives, or within the splitter's own range.
class QXSplitView : public QSplitter
{
    Q_OBJECT

public:
    explicit QXSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QXSplitViewController *controller() const { return m_controller; }
    void setController(QXSplitViewController *controller) { m_controller = controller; }

    // Where the divider `index` may go when dragged to `position`: the splitter's range narrowed
    // by the controller; where those limits cross, their minimum.
    int constrainedPosition(int position, int index) const;

protected:
    QSplitterHandle *createHandle() override;

private:
    class Handle;
    QPointer<QXSplitViewController> m_controller;
};
