/*
 * Exercises a notification centre through its public calls: observers are lambdas that write to a
 * local list or counter, and each test compares what they heard after posting. A registration can
 * be ended by its token, by its owning QObject, or by the destruction of that owner or of the
 * sender it is bound to. The lambdas capture locals by reference, so the locals and the centre
 * share one test function. Posts on the test's own thread have to be delivered before post
 * returns, while one from a worker arrives once the main event loop turns.
 */
#include "platform/notificationcenter.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversInOrderToMatchingObservers();
    void removalDuringDelivery();
    void destroyedObserversAndObjects();
    void postFromAnotherThreadArrivesOnMainThread();
    void centreGoneBeforeObserver();
};

void TestNotificationCenter::deliversInOrderToMatchingObservers()
{
    NotificationCenter center;
    QObject sender, otherSender;
    QStringList heard;
    // A null object as filter accepts posts from any sender. The entry carries the title, so a
    // post without user info leaves a bare "any:" in the list.
    center.addObserver(ADDNEWTITLENF, nullptr, [&](const Notification &n) {
        heard << QStringLiteral("any:") + n.userInfo.value(QStringLiteral("title")).toString();
        QCOMPARE(n.name, ADDNEWTITLENF);
    });
    center.addObserver(ADDNEWTITLENF, &sender, [&](const Notification &n) {
        QCOMPARE(n.object, &sender);
        heard << QStringLiteral("sender");
    });
    center.addObserver(SAVEDATANF, nullptr,
                       [&](const Notification &) { heard << QStringLiteral("save"); });
    // An empty name with a null object hears everything, and being registered last it has to come
    // last for each post.
    center.addObserver(QString(), nullptr,
                       [&](const Notification &n) { heard << QStringLiteral("all:") + n.name; });

    center.post(ADDNEWTITLENF, &sender, {{QStringLiteral("title"), QStringLiteral("Miete")}});
    QCOMPARE(heard, QStringList({QStringLiteral("any:Miete"), QStringLiteral("sender"),
                                 QStringLiteral("all:ADDNEWTITLENF")}));
    heard.clear();
    center.post(ADDNEWTITLENF, &otherSender);
    center.post(ADDNEWTITLENF); // no sender: only observers for any object hear it
    center.post(LOADCATEGORIESNF);
    // Three posts give five entries: the first two reach the "any" and "all" observers but not the
    // one bound to sender, the third only the observer without a name.
    QCOMPARE(heard, QStringList({QStringLiteral("any:"), QStringLiteral("all:ADDNEWTITLENF"),
                                 QStringLiteral("any:"), QStringLiteral("all:ADDNEWTITLENF"),
                                 QStringLiteral("all:LOADCATEGORIESNF")}));
}

void TestNotificationCenter::removalDuringDelivery()
{
    NotificationCenter center;
    QStringList heard;
    // Declared ahead of the lambda that captures it by reference. Both tokens have their real
    // values by the time of the first post, which is when the lambda reads them.
    NotificationCenter::Token second = 0;
    NotificationCenter::Token first =
        center.addObserver(CLOSEMULTIPOPOVERNF, nullptr, [&](const Notification &) {
            heard << QStringLiteral("first");
            center.removeObserver(first);  // itself
            center.removeObserver(second); // one not yet reached
            // An observer added during a delivery has to wait for the next post, and then comes
            // after "third", which was registered earlier.
            center.addObserver(CLOSEMULTIPOPOVERNF, nullptr,
                               [&](const Notification &) { heard << QStringLiteral("added"); });
        });
    second = center.addObserver(CLOSEMULTIPOPOVERNF, nullptr,
                                [&](const Notification &) { heard << QStringLiteral("second"); });
    center.addObserver(CLOSEMULTIPOPOVERNF, nullptr,
                       [&](const Notification &) { heard << QStringLiteral("third"); });

    center.post(CLOSEMULTIPOPOVERNF);
    QCOMPARE(heard, QStringList({QStringLiteral("first"), QStringLiteral("third")}));
    heard.clear();
    center.post(CLOSEMULTIPOPOVERNF);
    QCOMPARE(heard, QStringList({QStringLiteral("third"), QStringLiteral("added")}));
    // Four registrations were made and two removed. The first observer is gone before the second
    // post, so "added" exists only once.
    QCOMPARE(center.observerCount(), 2);
}

void TestNotificationCenter::destroyedObserversAndObjects()
{
    NotificationCenter center;
    int heard = 0;
    auto *observer = new QObject;
    center.addObserver(observer, SHOWTABLEINFONF, nullptr, [&](const Notification &) { ++heard; });
    center.addObserver(observer, SHOWTABLEATTACHMENTNF, nullptr,
                       [&](const Notification &) { ++heard; });
    QObject keeper;
    // Counts in tens so that the sum tells who heard: 11 means both observers, and 21 after the
    // deletion means only this one heard again.
    center.addObserver(&keeper, SHOWTABLEINFONF, nullptr,
                       [&](const Notification &) { heard += 10; });

    // Owner and name together remove one registration; the owner's other one, for SHOWTABLEINFONF,
    // has to stay.
    center.removeObserver(observer, SHOWTABLEATTACHMENTNF);
    center.post(SHOWTABLEATTACHMENTNF);
    QCOMPARE(heard, 0);
    center.post(SHOWTABLEINFONF);
    QCOMPARE(heard, 11);
    delete observer; // its registrations end with it
    center.post(SHOWTABLEINFONF);
    QCOMPARE(heard, 21);
    QCOMPARE(center.observerCount(), 1);

    // An observer bound to a sender that is gone hears nothing more, not even posts without one.
    auto *sender = new QObject;
    int forSender = 0;
    center.addObserver(SPLITACTIONNF, sender, [&](const Notification &) { ++forSender; });
    center.post(SPLITACTIONNF, sender);
    delete sender;
    // If the destroyed sender merely turned into a null filter, the registration would now accept
    // any sender and the count would be 2.
    center.post(SPLITACTIONNF);
    QCOMPARE(forSender, 1);

    center.removeObserver(&keeper);
    center.post(SHOWTABLEINFONF);
    QCOMPARE(heard, 21);
}

void TestNotificationCenter::postFromAnotherThreadArrivesOnMainThread()
{
    NotificationCenter center;
    QThread *deliveredOn = nullptr;
    center.addObserver(GTKOLPRONF, nullptr, [&](const Notification &n) {
        deliveredOn = QThread::currentThread();
        QCOMPARE(n.userInfo.value(QStringLiteral("path")).toString(), QStringLiteral("a.kolpro"));
    });
    QThread *worker = QThread::create([&center] {
        center.post(GTKOLPRONF, nullptr, {{QStringLiteral("path"), QStringLiteral("a.kolpro")}});
    });
    worker->start();
    // Waiting here blocks the main thread without turning its event loop, so the notification has
    // to outlast the worker that posted it.
    QVERIFY(worker->wait(5000));
    delete worker;
    QTRY_COMPARE(deliveredOn, QCoreApplication::instance()->thread());
}

void TestNotificationCenter::centreGoneBeforeObserver()
{
    QObject observer;
    {
        NotificationCenter center;
        // Names an owner that outlives the centre. When the block ends the centre must have
        // dropped its connection to the owner's destroyed signal, so the disconnect below finds
        // nothing and returns false.
        center.addObserver(&observer, KOLLUMOIMPORTNF, nullptr, [](const Notification &) {});
    }
    // Destroying the observer afterwards must not reach into the destroyed centre.
    QVERIFY(QObject::disconnect(&observer, &QObject::destroyed, nullptr, nullptr) == false);
}

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
