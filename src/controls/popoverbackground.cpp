/*
 * Lays a background widget beneath a popup's other children and keeps it there with an event
 * filter. install() first looks for a direct child of the known name, so repeated calls return the
 * same widget and add no second filter. The filter object is a child of the background and is
 * destroyed with it.
 */
#include "controls/popoverbackground.h"

#include "controls/qxpopoverbackgroundview.h"

#include <QEvent>
#include <QFrame>

namespace {

QRect backgroundRect(const QWidget *popup)
{
    // Inside a frame, so the popover keeps its edge.
    if (const auto *frame = qobject_cast<const QFrame *>(popup))
        return frame->contentsRect();
    return popup->rect();
}

// Follows the popup's size; the background is not in the popup's layout.
class BackgroundKeeper : public QObject
{
public:
    BackgroundKeeper(QWidget *popup, QWidget *background)
        : QObject(background)
        , m_background(background)
    {
        popup->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // The cast holds because the filter is installed on the popup alone.
            m_background->setGeometry(backgroundRect(static_cast<QWidget *>(watched)));
            m_background->lower();
        }
        // The popup still has to handle the event itself.
        return false;
    }

private:
    QWidget *m_background;
};

} // namespace

namespace PopoverBackground {

QXPopoverBackgroundView *install(QWidget *popup)
{
    const QString name = QStringLiteral("popoverBackground");
    if (auto *existing = popup->findChild<QXPopoverBackgroundView *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto *background = new QXPopoverBackgroundView(popup);
    background->setObjectName(name);
    background->setGeometry(backgroundRect(popup));
    background->lower();
    // A child added to a popup already on screen stays hidden until it is shown.
    background->show();
    new BackgroundKeeper(popup, background);
    return background;
}

} // namespace PopoverBackground
