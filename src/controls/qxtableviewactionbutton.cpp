#include "controls/qxtableviewactionbutton.h"

#include "platform/notificationcenter.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTimer>

QXTableViewActionButton::QXTableViewActionButton(int tag, ImageFunction image, bool templateImage)
    : m_tag(tag)
    , m_image(std::move(image))
    , m_templateImage(templateImage)
{}

QImage QXTableViewActionButton::image(const Record &entry) const
{
    return m_image ? m_image(entry) : QImage();
}

void QXTableViewActionButton::mouseDown(QAbstractItemView *view, const QModelIndex &index) const
{
    if (!view || !index.isValid() || !view->selectionModel())
        return;
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The observer reads the table's selection, so the post waits for it to settle. Both
    // buttons select first: the attachment popover belongs to the clicked entry too.
    switch (m_tag) {
    case 1:
        QTimer::singleShot(100, view, &QXTableViewActionButton::delayedNotification1);
        break;
    case 2:
        QTimer::singleShot(100, view, &QXTableViewActionButton::delayedNotification2);
        break;
    default:
        break;
    }
}

void QXTableViewActionButton::delayedNotification1()
{
    NotificationCenter::defaultCenter().post(SHOWTABLEINFONF);
}

void QXTableViewActionButton::delayedNotification2()
{
    NotificationCenter::defaultCenter().post(SHOWTABLEATTACHMENTNF);
}
