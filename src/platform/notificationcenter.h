#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

// Names of the notifications the parts of the program send each other.
inline const QString ADDNEWTITLENF = QStringLiteral("ADDNEWTITLENF");
inline const QString SAVEDATANF = QStringLiteral("SAVEDATANF");
inline const QString LOADCATEGORIESNF = QStringLiteral("LOADCATEGORIESNF");
inline const QString SHOWTABLEINFONF = QStringLiteral("SHOWTABLEINFONF");
inline const QString SHOWTABLEATTACHMENTNF = QStringLiteral("SHOWTABLEATTACHMENTNF");
inline const QString SPLITACTIONNF = QStringLiteral("SPLITACTIONNF");
inline const QString CLOSEMULTIPOPOVERNF = QStringLiteral("CLOSEMULTIPOPOVERNF");
inline const QString GTKOLPRONF = QStringLiteral("GTKOLPRONF");
inline const QString KOLLUMOIMPORTNF = QStringLiteral("KOLLUMOIMPORTNF");

struct Notification
{
    QString name;
    QObject *object = nullptr; // the sender the poster named, if any
    QVariantMap userInfo;
};

// Delivers named notifications to the observers registered for them, synchronously and in the
// order of registration, on the main thread. An observer registered for an object hears only
// posts that name that object. Observers may remove themselves or others while a notification is
// being delivered; a removed observer hears nothing more, not even the rest of that post.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;
    using Token = quint64;

    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // Registers `handler` for `name` (empty: every name) and `object` (nullptr: any sender).
    // With an `observer`, the registration ends by itself when the observer is destroyed.
    // The handler runs on the main thread.
    Token addObserver(QObject *observer, const QString &name, QObject *object, Handler handler);
    Token addObserver(const QString &name, QObject *object, Handler handler)
    {
        return addObserver(nullptr, name, object, std::move(handler));
    }

    void removeObserver(Token token);
    // Every registration of `observer`; or only those for `name` (and `object`, when given).
    void removeObserver(QObject *observer);
    void removeObserver(QObject *observer, const QString &name, QObject *object = nullptr);

    // Delivers at once when called on the main thread; from another thread the notification is
    // handed to the main thread and delivered there.
    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});
    void post(const Notification &notification);

    int observerCount() const;

private:
    struct Registration
    {
        Token token = 0;
        QString name;
        QPointer<QObject> observer;
        bool hasObserver = false;
        QPointer<QObject> object;
        bool hasObject = false;
        Handler handler;
        QMetaObject::Connection observerWatch;
        bool removed = false;
    };

    void deliver(const Notification &notification);
    void removeWhere(const std::function<bool(const Registration &)> &matches);

    mutable QMutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
    Token m_nextToken = 1;
};
