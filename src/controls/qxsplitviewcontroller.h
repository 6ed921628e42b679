#pragma once

#include "controls/controlgeometry.h"

#include <QObject>
#include <QPointer>

class QSplitter;

// Keeps the dividers of two particular split views within fixed limits: the one with a
// horizontal divider (panes stacked) at least 135 points from its top and 417 points less the
// window's height from its bottom limit; the one with a vertical divider (panes side by side) at
// least 184 points from its left and the window's width less 184 from its right limit. Other
// split views keep their own limits.
class QXSplitViewController : public QObject
{
    Q_OBJECT

public:
    explicit QXSplitViewController(QObject *parent = nullptr);

    QSplitter *simpleHorizontalSplitView() const { return m_horizontal; }
    void setSimpleHorizontalSplitView(QSplitter *splitView) { m_horizontal = splitView; }
    QSplitter *simpleVerticalSplitView() const { return m_vertical; }
    void setSimpleVerticalSplitView(QSplitter *splitView) { m_vertical = splitView; }

    // The limits of `splitView`'s divider from the proposed ones (its own range).
    ControlGeometry::DividerRange limits(const QSplitter *splitView,
                                         const ControlGeometry::DividerRange &proposed) const;
    double constrainMinCoordinate(const QSplitter *splitView, double proposedMinimum,
                                  double proposedMaximum) const;
    double constrainMaxCoordinate(const QSplitter *splitView, double proposedMinimum,
                                  double proposedMaximum) const;

private:
    QPointer<QSplitter> m_horizontal;
    QPointer<QSplitter> m_vertical;
};
