#include "entries/entrydrawers.h"

#include "controls/windowgeometry.h"
#include "platform/boundvalue.h"
#include "platform/listcontroller.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

quint64 nextOpening = 0;

} // namespace

Drawer::Drawer(QWidget *window, DrawerGeometry::Edge edge, QWidget *content, const QString &name)
    : QFrame(window, Qt::Tool | Qt::FramelessWindowHint)
    , m_window(window)
    , m_edge(edge)
    , m_content(content)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(content);
    // A text set in a column of its own width reflows when the drawer hangs under its window.
    if (content->hasHeightForWidth())
        m_columnWidth = content->property(columnWidthProperty).toInt();
    window->installEventFilter(this);
}

QSize Drawer::chrome() const
{
    const QMargins margins = layout()->contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom()) +
           2 * QSize(frameWidth(), frameWidth());
}

QSize Drawer::sizeFor(int contentWidth) const
{
    return QSize(contentWidth, m_content->heightForWidth(contentWidth)) + chrome();
}

void Drawer::open()
{
    if (isOpen() || !m_window)
        return;
    m_openedAt = ++nextOpening;
    adjustSize();
    show();
    arrange(m_window, true);
    Q_EMIT openChanged(true);
}

void Drawer::close()
{
    if (!isOpen())
        return;
    hide();
    if (m_window)
        arrange(m_window, false);
    Q_EMIT openChanged(false);
}

void Drawer::toggle()
{
    isOpen() ? close() : open();
}

bool Drawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            close();
            break;
        case QEvent::Show:
            // The window manager may still put the window where it first asked to be; once it
            // has, its drawers may move it onto the screen.
            QTimer::singleShot(250, this, [this] {
                if (isOpen() && m_window)
                    arrange(m_window, true);
            });
            break;
        case QEvent::Move:
            // Moved by the user: the drawers follow, the window stays where it was put.
            if (isOpen())
                arrange(m_window, false);
            break;
        case QEvent::Resize:
            if (isOpen())
                arrange(m_window, true);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool Drawer::event(QEvent *event)
{
    // The border comes once the window manager has framed the drawer: place it again with it.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isOpen() && m_window
        && frameGeometry().size() - size() != m_placedBorder)
        arrange(m_window, true);
    return QFrame::event(event);
}

void Drawer::arrange(QWidget *window, bool mayShift)
{
    QList<Drawer *> open;
    for (Drawer *drawer : window->findChildren<Drawer *>(Qt::FindDirectChildrenOnly))
        if (drawer->isOpen())
            open.append(drawer);
    if (open.isEmpty())
        return;
    std::sort(open.begin(), open.end(),
              [](const Drawer *a, const Drawer *b) { return a->m_openedAt < b->m_openedAt; });
    QList<DrawerGeometry::Drawer> sizes;
    // The window manager may give even a frameless drawer a border: its whole frame is placed.
    // Its border is known only once framed, and not always reported then: until it is, a
    // border of one pixel is counted, as the common window managers draw one.
    const QRect windowFrame = window->frameGeometry();
    QList<QSize> borders;
    for (Drawer *drawer : open) {
        QSize border = drawer->frameGeometry().size() - drawer->size();
        if (border.isNull() && QGuiApplication::platformName() == QLatin1String("xcb"))
            border = QSize(2, 2);
        borders.append(border);
        DrawerGeometry::Drawer wish{drawer->frameGeometry().size(), drawer->m_edge, QSize()};
        if (wish.size == drawer->size())
            wish.size += border;
        if (drawer->m_columnWidth > 0) {
            // Its column beside the window, its text across the window's width under it.
            wish.size = drawer->sizeFor(drawer->m_columnWidth) + border;
            const int across = windowFrame.width() - 2 * DrawerGeometry::inset -
                               drawer->chrome().width() - border.width();
            if (across > drawer->m_columnWidth)
                wish.below = drawer->sizeFor(across) + border;
        }
        sizes.append(wish);
    }
    const QScreen *screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // The main window's menu stays in reach: the window and its drawers keep below it where
    // they fit there, and take the whole screen only where they do not.
    QRect underMenu = available;
    if (const auto *main = qobject_cast<const QMainWindow *>(
            window->parentWidget() ? window->parentWidget()->window() : nullptr)) {
        if (const QWidget *menu = main->menuWidget(); menu && menu->isVisible()) {
            const int below = menu->mapToGlobal(QPoint(0, menu->height())).y();
            if (below > underMenu.top() && below < underMenu.bottom())
                underMenu.setTop(below);
        }
    }
    const auto fits = [](const DrawerGeometry::Placement &placement, const QRect &window,
                         const QRect &area) {
        if (!area.contains(window.translated(placement.windowShift)))
            return false;
        return std::all_of(placement.drawers.begin(), placement.drawers.end(),
                           [&area](const QRect &drawer) { return area.contains(drawer); });
    };
    DrawerGeometry::Placement placement =
        DrawerGeometry::arrange(windowFrame, underMenu, sizes, mayShift);
    if (underMenu != available && !fits(placement, windowFrame, underMenu))
        placement = DrawerGeometry::arrange(windowFrame, available, sizes, mayShift);
    for (qsizetype i = 0; i < open.size(); ++i) {
        Drawer *drawer = open.at(i);
        const QRect frame = placement.drawers.at(i);
        if (frame.size() - borders.at(i) != drawer->size())
            drawer->resize(frame.size() - borders.at(i));
        // Its border as known now (none when not yet framed): a border that comes later
        // places the drawers again, a size of their own making does not.
        drawer->m_placedBorder = drawer->frameGeometry().size() - drawer->size();
        drawer->move(frame.topLeft());
    }
    // The drawers are placed with the window; its move event only finds them there.
    if (!placement.windowShift.isNull())
        WindowGeometry::moveFrameBy(window, placement.windowShift);
}

QLabel *helpText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Beside its window a column of this width; under it, as wide as the window.
    label->setProperty(Drawer::columnWidthProperty, 240);
    label->setMinimumWidth(120);
    label->resize(240, label->heightForWidth(240));
    return label;
}

QCalendarWidget *entryCalendar(ListController *items, const QString &key)
{
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("dateDrawerCalendar"));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const auto show = [calendar, items, key] {
        const RecordPtr entry = items->selectedObject();
        calendar->setEnabled(bool(entry));
        const QDateTime date = entry ? entry->value(key).toDateTime() : QDateTime();
        if (date.isValid()) {
            const QSignalBlocker blocker(calendar);
            calendar->setSelectedDate(date.toLocalTime().date());
        }
    };
    QObject::connect(items, &ListController::selectionChanged, calendar, show);
    QObject::connect(items, &ListController::objectChanged, calendar,
                     [show, key](const RecordPtr &, const QString &changed) {
                         if (changed.isEmpty() || changed == key)
                             show();
                     });
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [items, key](QDate day) {
        const RecordPtr entry = items->selectedObject();
        if (!entry)
            return;
        if (const auto value = BoundValue::fromVariant(day, Value::Kind::Date, entry->value(key)))
            items->setValue(entry, key, *value);
    });
    show();
    return calendar;
}
