#include "entries/drawergeometry.h"

#include <QTest>

using DrawerGeometry::Edge;

Q_DECLARE_METATYPE(QList<Edge>)

class TestDrawerGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrange_data();
    void arrange();
    void stayingPut();
    void reflowedBelow();
};

void TestDrawerGeometry::arrange_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QList<Edge>>("edges");
    QTest::addColumn<QList<Edge>>("placed");
    QTest::addColumn<QPoint>("shift");

    const QRect wide(0, 0, 1600, 1000);
    const QRect small(0, 0, 1024, 700);
    const QSize entry(684, 460);
    // The entry window centred: both drawers beside it, nothing moves.
    QTest::newRow("wide, both beside") << wide << QRect(QPoint(458, 270), entry)
                                       << QList<Edge>{Edge::Left, Edge::Right}
                                       << QList<Edge>{Edge::Left, Edge::Right} << QPoint();
    // Near the left edge: the drawer still goes left, the window moves right to make room.
    QTest::newRow("wide, window at the edge") << wide << QRect(QPoint(10, 270), entry)
                                              << QList<Edge>{Edge::Left}
                                              << QList<Edge>{Edge::Left} << QPoint(250, 0);
    // 684 + 260 fits into 1024 beside; a second one does not and goes below.
    QTest::newRow("small, second below") << small << QRect(QPoint(170, 120), entry)
                                         << QList<Edge>{Edge::Left, Edge::Right}
                                         << QList<Edge>{Edge::Left, Edge::Bottom} << QPoint(90, -100);
    // The inspector's 900 leave no room beside: below, the window moved up to show it.
    QTest::newRow("small, inspector") << small << QRect(QPoint(62, 120), QSize(900, 460))
                                      << QList<Edge>{Edge::Right} << QList<Edge>{Edge::Bottom}
                                      << QPoint(0, -100);
}

void TestDrawerGeometry::arrange()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, window);
    QFETCH(QList<Edge>, edges);
    QFETCH(QList<Edge>, placed);
    QFETCH(QPoint, shift);

    QList<DrawerGeometry::Drawer> drawers;
    for (Edge edge : edges)
        drawers.append({QSize(260, 220), edge, {}});
    const DrawerGeometry::Placement placement = DrawerGeometry::arrange(window, screen, drawers);
    QCOMPARE(placement.edges, placed);
    QCOMPARE(placement.windowShift, shift);
    // Everything on the screen, no drawer over the window or another drawer.
    const QRect moved = window.translated(placement.windowShift);
    QVERIFY(screen.contains(moved));
    for (qsizetype i = 0; i < placement.drawers.size(); ++i) {
        const QRect drawer = placement.drawers.at(i);
        QVERIFY2(screen.contains(drawer), qPrintable(QStringLiteral("drawer %1").arg(i)));
        QVERIFY(!drawer.intersects(moved));
        for (qsizetype j = 0; j < i; ++j)
            QVERIFY(!drawer.intersects(placement.drawers.at(j)));
    }
}

void TestDrawerGeometry::stayingPut()
{
    // A window the user moved stays where it is; its drawer takes the other side rather than
    // hang off the screen.
    const DrawerGeometry::Placement placement = DrawerGeometry::arrange(
        QRect(0, 100, 684, 460), QRect(0, 0, 1600, 1000), {{QSize(260, 220), Edge::Left, {}}}, false);
    QCOMPARE(placement.windowShift, QPoint());
    QCOMPARE(placement.drawers.first(), QRect(684, 100 + DrawerGeometry::inset, 260, 220));
}

// The inspector's 900 at 1024×700 leave no room beside: the help text hung under the window
// takes its width and so its few lines, and window and drawer fit under the top 60 pixels (the
// main window's menu) without the drawer's tall column running off the screen.
void TestDrawerGeometry::reflowedBelow()
{
    const QRect underMenu(0, 60, 1024, 640);
    const QRect window(QPoint(62, 120), QSize(900, 460));
    const QSize column(262, 380);
    const QSize reflowed(900 - 2 * DrawerGeometry::inset, 120);

    // A drawer that cannot reflow needs 840 pixels: the window moves to the top, the drawer
    // still runs off.
    DrawerGeometry::Placement placement =
        DrawerGeometry::arrange(window, underMenu, {{column, Edge::Right, {}}});
    QCOMPARE(placement.edges, QList<Edge>{Edge::Bottom});
    QVERIFY(!underMenu.contains(placement.drawers.first()));

    placement = DrawerGeometry::arrange(window, underMenu, {{column, Edge::Right, reflowed}});
    QCOMPARE(placement.edges, QList<Edge>{Edge::Bottom});
    const QRect moved = window.translated(placement.windowShift);
    QVERIFY(underMenu.contains(moved));
    QCOMPARE(placement.drawers.first().size(), reflowed);
    QVERIFY(underMenu.contains(placement.drawers.first()));
    QVERIFY(!placement.drawers.first().intersects(moved));

    // Where it fits beside, a drawer keeps its column.
    placement = DrawerGeometry::arrange(QRect(QPoint(458, 270), QSize(684, 460)),
                                        QRect(0, 0, 1600, 1000), {{column, Edge::Right, reflowed}});
    QCOMPARE(placement.edges, QList<Edge>{Edge::Right});
    QCOMPARE(placement.drawers.first().size(), column);
}

QTEST_GUILESS_MAIN(TestDrawerGeometry)
#include "tst_drawergeometry.moc"
