/*
 * Accepts the four kinds of mouse event in the label itself, because Qt hands an ignored mouse
 * event on to the parent widget. The focus policy set in the constructor keeps both clicks and the
 * Tab key from focusing it.
 */
#include "controls/qxnonresponderimageview.h"

#include "controls/controlslog.h"

#include <QMouseEvent>

QXNonResponderImageView::QXNonResponderImageView(QWidget *parent)
    : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
}

void QXNonResponderImageView::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcControls) << "link mouse down";
    event->accept();
}

void QXNonResponderImageView::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcControls) << "link mouse up";
    event->accept();
}

void QXNonResponderImageView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void QXNonResponderImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
