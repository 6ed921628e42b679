#include "entries/entrydrawers.h"

#include "controls/windowgeometry.h"
#include "platform/boundvalue.h"
#include "platform/listcontroller.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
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
    window->installEventFilter(this);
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
        && frameGeometry().size() != m_placedFrame)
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
    for (Drawer *drawer : open) {
        drawer->m_placedFrame = drawer->frameGeometry().size();
        QSize frame = drawer->m_placedFrame;
        if (frame == drawer->size() && QGuiApplication::platformName() == QLatin1String("xcb"))
            frame += QSize(2, 2);
        sizes.append({frame, drawer->m_edge});
    }
    const QScreen *screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const DrawerGeometry::Placement placement =
        DrawerGeometry::arrange(window->frameGeometry(), available, sizes, mayShift);
    if (!placement.windowShift.isNull()) {
        // The drawers are placed with it; its move event only finds them there.
        for (qsizetype i = 0; i < open.size(); ++i)
            open.at(i)->move(placement.drawers.at(i).topLeft());
        WindowGeometry::moveFrameBy(window, placement.windowShift);
        return;
    }
    for (qsizetype i = 0; i < open.size(); ++i)
        open.at(i)->move(placement.drawers.at(i).topLeft());
}

QLabel *helpText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setFixedWidth(240);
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
