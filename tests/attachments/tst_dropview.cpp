/*
 * Sends hand-made drag events to a view widget and checks which offers it takes. Each data row
 * pairs URLs and offered actions with the expected answer and paths. The test sends an enter event
 * first; rows expecting a refusal stop there, while the others go on to a drop, then a second
 * enter and a leave, with the highlight checked along the way.
 */
#include "attachments/myviewdatei.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

class TestDropView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drag_data();
    void drag();
};

void TestDropView::drag_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::DropAction>("answer"); // IgnoreAction: refused
    QTest::addColumn<QStringList>("paths");

    // Neither sorted nor grouped by folder: a view that sorted the paths would put "/a/drei" first
    // and fail the ordered comparison.
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/a/eins.pdf")),
                               QUrl::fromLocalFile(QStringLiteral("/b/zwei.jpg")),
                               QUrl::fromLocalFile(QStringLiteral("/a/drei"))};
    const QStringList paths = {QStringLiteral("/a/eins.pdf"), QStringLiteral("/b/zwei.jpg"),
                               QStringLiteral("/a/drei")};
    // With all three actions on offer, link has to win over copy and move.
    QTest::newRow("file manager: link")
        << files << Qt::DropActions(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction)
        << Qt::LinkAction << paths;
    QTest::newRow("copy") << files << Qt::DropActions(Qt::CopyAction | Qt::MoveAction)
                          << Qt::CopyAction << paths;
    QTest::newRow("move only") << files << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction
                               << QStringList();
    QTest::newRow("web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/r.pdf"))}
                                 << Qt::DropActions(Qt::CopyAction) << Qt::IgnoreAction
                                 << QStringList();
    // One remote URL does not spoil the drag: two URLs go in, one path comes out.
    QTest::newRow("web and local: local only")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/r.pdf")), files.first()}
        << Qt::DropActions(Qt::CopyAction) << Qt::CopyAction << QStringList{paths.first()};
}

void TestDropView::drag()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::DropAction, answer);
    QFETCH(QStringList, paths);

    MyViewDatei view;
    view.resize(200, 200);
    QSignalSpy dropped(&view, &MyViewDatei::receivedDroppedFiles);
    QMimeData data;
    data.setUrls(urls);

    QDragEnterEvent enter(QPoint(50, 50), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QCOMPARE(enter.isAccepted(), answer != Qt::IgnoreAction);
    QCOMPARE(view.isHighlighted(), answer != Qt::IgnoreAction);
    // Qt sends no drop to a widget that refused the drag, so these rows are finished.
    if (answer == Qt::IgnoreAction)
        return;
    QCOMPARE(enter.dropAction(), answer);

    QDropEvent drop(QPointF(50, 50), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    QCOMPARE(drop.dropAction(), answer);
    QVERIFY(!view.isHighlighted());
    // One signal carries the whole list, even for three files.
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().at(0).toStringList(), paths);

    // A drag that leaves takes the light with it.
    QApplication::sendEvent(&view, &enter);
    // The drop cleared the highlight, so it must be lit again for the leave check to mean
    // anything.
    QVERIFY(view.isHighlighted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    QVERIFY(!view.isHighlighted());
}

QTEST_MAIN(TestDropView)
#include "tst_dropview.moc"
