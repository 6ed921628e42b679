/*
 * Turns drags over the widget into one signal with the dropped local paths. The enter, move and
 * drop handlers all go through the same test, which decides on acceptance and also writes the
 * chosen drop action into the event. A single flag carries the highlight from these handlers to
 * painting.
 */
#include "attachments/myviewdatei.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

MyViewDatei::MyViewDatei(QWidget *parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
}

QStringList MyViewDatei::localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool MyViewDatei::acceptAction(QDropEvent *event) const
{
    if (localPaths(event->mimeData()).isEmpty())
        return false;
    const Qt::DropActions offered = event->possibleActions();
    // Link wins when the source offers both. A source that offers neither, such as one that can
    // only move, is refused.
    if (offered & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else if (offered & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else
        return false;
    return true;
}

void MyViewDatei::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptAction(event)) {
        event->ignore();
        return;
    }
    // A drag that began in this very view is not lit.
    QObject *source = event->source();
    const bool own = source && (source == this || isAncestorOf(qobject_cast<QWidget *>(source)));
    setHighlighted(!own);
    // Plain accept() keeps the action set by acceptAction(); acceptProposedAction() would put the
    // proposed one back.
    event->accept();
}

void MyViewDatei::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptAction(event))
        event->accept();
    else
        event->ignore();
}

void MyViewDatei::dragLeaveEvent(QDragLeaveEvent *event)
{
    setHighlighted(false);
    event->accept();
}

void MyViewDatei::dropEvent(QDropEvent *event)
{
    setHighlighted(false);
    if (!acceptAction(event)) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT receivedDroppedFiles(localPaths(event->mimeData()));
}

void MyViewDatei::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

void MyViewDatei::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0.749f, 0.875f, 0.988f, 1.0f), 3.5));
    painter.setBrush(Qt::NoBrush);
    // The inset leaves room for the pen: 3.5 wide, it reaches 1.75 beyond the path, so the stroke
    // starts 4.25 from the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 6, 6);
}
