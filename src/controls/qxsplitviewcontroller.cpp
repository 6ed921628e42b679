/*
 * Recognises a split view by comparing it with the two registered ones, and passes the matching
 * kind, the proposed range and the window's size to ControlGeometry::splitViewLimits. The two
 * constrain methods each return one end of that same result, so a change to the limits reaches
 * both.
 */
#include "controls/qxsplitviewcontroller.h"

#include <QSplitter>

using ControlGeometry::DividerRange;
using ControlGeometry::SplitLimits;

QXSplitViewController::QXSplitViewController(QObject *parent)
    : QObject(parent)
{}

DividerRange QXSplitViewController::limits(const QSplitter *splitView,
                                           const DividerRange &proposed) const
{
    SplitLimits kind = SplitLimits::Platform;
    // Without the null test, a null `splitView` would match a split view that was never registered
    // or has been deleted.
    if (splitView && splitView == m_horizontal)
        kind = SplitLimits::SimpleHorizontal;
    else if (splitView && splitView == m_vertical)
        kind = SplitLimits::SimpleVertical;
    // The frame geometry includes the window's title bar and borders, so they count towards its
    // width and height.
    const QSizeF window = splitView ? QSizeF(splitView->window()->frameGeometry().size()) : QSizeF();
    return ControlGeometry::splitViewLimits(kind, proposed, window);
}

double QXSplitViewController::constrainMinCoordinate(const QSplitter *splitView,
                                                     double proposedMinimum,
                                                     double proposedMaximum) const
{
    return limits(splitView, {proposedMinimum, proposedMaximum}).minimum;
}

double QXSplitViewController::constrainMaxCoordinate(const QSplitter *splitView,
                                                     double proposedMinimum,
                                                     double proposedMaximum) const
{
    return limits(splitView, {proposedMinimum, proposedMaximum}).maximum;
}
