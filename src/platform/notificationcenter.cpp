/*
 * Keeps a list of handlers, each with an optional name and sender filter, and calls the matching
 * ones for a posted notification. A post from another thread is queued to the application's
 * thread; deliver() then collects the matching registrations under the mutex and calls their
 * handlers with the mutex released. Removals go through removeWhere(), which marks a registration
 * before erasing it, so a delivery that still holds it can skip it. The mutex guards the list, the
 * token counter and the `removed` marks.
 */
#include "platform/notificationcenter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcNotifications, "kolvar.notifications")

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter()
{
    removeWhere([](const Registration &) { return true; });
}

NotificationCenter::Token NotificationCenter::addObserver(QObject *observer, const QString &name,
                                                          QObject *object, Handler handler)
{
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->observer = observer;
    // A QPointer turns null when its object dies, so this flag and `hasObject` tell "none was
    // given" from "given, but gone". Without `hasObject`, a registration for a dead sender would
    // start to hear every sender.
    registration->hasObserver = observer != nullptr;
    registration->object = object;
    registration->hasObject = object != nullptr;
    registration->handler = std::move(handler);

    QMutexLocker locker(&m_mutex);
    const Token token = m_nextToken++;
    registration->token = token;
    // The watch removes by token because QPointers to the observer are already null when
    // destroyed() is emitted; a search by pointer would find nothing.
    if (observer) {
        // The observer's destruction ends its registration; the watch is cut when the
        // registration ends first, so it never calls into a centre that is gone.
        registration->observerWatch = QObject::connect(observer, &QObject::destroyed,
                                                       [this, token] { removeObserver(token); });
    }
    m_registrations.push_back(registration);
    return token;
}

void NotificationCenter::removeWhere(const std::function<bool(const Registration &)> &matches)
{
    // Connections are collected under the lock and cut after its release. A registration without
    // an observer contributes an empty connection, for which disconnect() does nothing.
    std::vector<QMetaObject::Connection> watches;
    {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_registrations.begin(); it != m_registrations.end();) {
            if (matches(**it)) {
                (*it)->removed = true; // a delivery in progress skips it from now on
                watches.push_back((*it)->observerWatch);
                it = m_registrations.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);
}

void NotificationCenter::removeObserver(Token token)
{
    removeWhere([token](const Registration &r) { return r.token == token; });
}

void NotificationCenter::removeObserver(QObject *observer)
{
    if (!observer)
        return;
    removeWhere([observer](const Registration &r) {
        return r.hasObserver && r.observer.data() == observer;
    });
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name, QObject *object)
{
    if (!observer)
        return;
    // An empty name or a null object widens the match. A given object matches only registrations
    // made for it, not those that listen to any sender.
    removeWhere([observer, &name, object](const Registration &r) {
        return r.hasObserver && r.observer.data() == observer &&
               (name.isEmpty() || r.name == name) &&
               (!object || (r.hasObject && r.object.data() == object));
    });
}

int NotificationCenter::observerCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_registrations.size());
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification &notification)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object the post is delivered on the calling thread.
    if (app && QThread::currentThread() != app->thread()) {
        // Observers touch the interface and records; they only ever run on the main thread.
        QMetaObject::invokeMethod(
            app, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification &notification)
{
    // The shared pointers keep a registration and its handler alive even when that handler removes
    // itself. Since the loop below runs over this copy, handlers may change m_registrations; an
    // observer added during the delivery does not hear this post.
    std::vector<std::shared_ptr<Registration>> targets;
    {
        QMutexLocker locker(&m_mutex);
        for (const auto &registration : m_registrations) {
            if (!registration->name.isEmpty() && registration->name != notification.name)
                continue;
            if (registration->hasObject &&
                (!registration->object || registration->object.data() != notification.object))
                continue; // includes an object that no longer exists
            targets.push_back(registration);
        }
    }
    qCDebug(lcNotifications) << "post" << notification.name << "to" << targets.size();
    for (const auto &registration : targets) {
        {
            // The lock covers only the check. QMutex is not recursive here, so holding it during
            // the call would deadlock a handler that adds or removes observers or posts again.
            QMutexLocker locker(&m_mutex);
            if (registration->removed)
                continue;
        }
        registration->handler(notification);
    }
}
