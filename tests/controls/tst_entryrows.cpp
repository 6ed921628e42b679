/*
 * Checks how an entries table paints its rows and what a click on the buttons in its first column
 * sets off. The Table fixture joins a ListController, a QTableView and a
 * NotificationTableCellView; the tests then grab the viewport as an image and compare pixels, or
 * send a click and listen at the notification centre. The settings are shared by the whole
 * process, so they are moved to a temporary file before the first test, and the colouring key is
 * removed again before each one.
 */
#include "controls/entryrowcolumns.h"
#include "controls/entryrowstyle.h"
#include "controls/notificationtablecellview.h"
#include "model/item.h"
#include "platform/listcontroller.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"
#include "controls/pixeltesthelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using PixelTest::describe;
using PixelTest::near;

namespace {

const QString kTitle = QStringLiteral("title");

// The tests call kind 1 an expense and kind 2 an income; kind 0 is neither and gets no tint.
// filePath is set even when it is empty.
ItemPtr entry(int kind, float amount, const QString &filePath = QString())
{
    auto item = std::make_shared<Item>();
    item->setValue(QStringLiteral("kind"), Value::fromInt(kind));
    item->setValue(QStringLiteral("finalAmountWith"), Value::fromFloat(amount));
    item->setValue(kTitle, Value::text(QStringLiteral("Büromaterial")));
    item->setValue(QStringLiteral("filePath"), Value::text(filePath));
    return item;
}

// An entries table as the main window has it: the button column, a title and an empty column.
struct Table
{
    // setModel() gives the view a selection model of its own, so the controller's has to be set
    // after it or it would be replaced. The header has sections to resize once the model is in
    // place, which is why the widths come late.
    Table()
    {
        controller.setObjectClass<Item>();
        // An empty selection has to be allowed here and is then set below: a selected row is
        // painted in the selection's colour, and its tint could not be read.
        controller.setAvoidsEmptySelection(false);
        controller.setColumns({EntryRowColumns::attachmentColumn(),
                               ListController::Column(kTitle, QStringLiteral("Bezeichnung")),
                               ListController::Column(QStringLiteral("comment"), QString())});
        // Rows 0 to 3: an expense with a file, an income, an entry of kind 0 and a second expense.
        // The tests address them by these numbers.
        controller.addObjects({entry(1, -10, QStringLiteral("/tmp/beleg.pdf")), entry(2, 20),
                               entry(0, 0), entry(1, -5)});
        controller.setSelectionIndexes({});
        view.setModel(&controller);
        view.setSelectionModel(controller.selectionModel());
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.verticalHeader()->hide();
        view.setShowGrid(false);
        QPalette palette = view.palette();
        // Untinted rows are expected to be pure white, so the base colour must not depend on the
        // desktop's theme.
        palette.setColor(QPalette::Base, Qt::white);
        view.setPalette(palette);
        // The view deletes the delegate as its parent; setItemDelegate() does not take ownership.
        delegate = new NotificationTableCellView(&view);
        // The place in this list is the button number buttonCenter() takes, not the tag: button 0
        // has tag 1, button 1 has tag 2 and button 2 has tag 0 and no image.
        delegate->setButtons({QXTableViewActionButton(1, &EntryRowColumns::infoImage),
                              QXTableViewActionButton(2, &EntryRowColumns::attachmentImage, true),
                              QXTableViewActionButton(0)});
        view.setItemDelegate(delegate);
        view.horizontalHeader()->resizeSection(0, 80);
        view.horizontalHeader()->resizeSection(1, 150);
        view.resize(500, 200);
    }

    // A pixel of the empty last column of a row, in the viewport.
    QRgb emptyCellPixel(int row)
    {
        // visualRect() answers in viewport coordinates, so the viewport is grabbed and not the
        // whole view, where the header would shift the rows.
        const QRect cell = view.visualRect(controller.index(row, 2));
        return view.viewport()->grab().toImage().pixel(cell.center());
    }

    // The centre of a button, counted from 0, for square buttons of at most 18 with 4 in front of
    // each. In a row 30 high the side is min(18, 26) = 18, so button 1 is centred 4 + 22 + 9 = 35
    // from the cell's left edge and button 2 at 57. These numbers must agree with the delegate's
    // layout, or the clicks miss.
    QPoint buttonCenter(int row, int button)
    {
        const QRect cell = view.visualRect(controller.index(row, 0));
        const int side = qMin(18, cell.height() - 4);
        return QPoint(cell.x() + 4 + button * (side + 4) + side / 2, cell.center().y());
    }

    // Declared before the view, so the view is destroyed first, while its model still exists.
    ListController controller;
    QTableView view;
    NotificationTableCellView *delegate = nullptr;
};

} // namespace

class TestEntryRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void tint_data();
    void tint();
    void colouringSwitchRepaints();
    void buttonsSelectThenPost_data();
    void buttonsSelectThenPost();
    void selectedTextFollowsFocus();
    void blankedFirstCell();

private:
    QTemporaryDir m_home;
};

void TestEntryRows::initTestCase()
{
    QVERIFY(m_home.isValid());
    Settings::resetShared(m_home.filePath(QStringLiteral("Kolvar.conf")));
}

// QTest calls this before each data row too, so a key set by one row cannot affect the next.
void TestEntryRows::init()
{
    Settings::shared().remove(EntryRowStyle::hideUglinessKey);
}

void TestEntryRows::tint_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("hideUgliness");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("expense") << 0 << false << qRgb(254, 244, 244);
    QTest::newRow("income") << 1 << false << qRgb(242, 249, 238);
    QTest::newRow("kind 0") << 2 << false << qRgb(255, 255, 255);
    QTest::newRow("expense, colouring off") << 0 << true << qRgb(255, 255, 255);
    QTest::newRow("income, colouring off") << 1 << true << qRgb(255, 255, 255);
}

void TestEntryRows::tint()
{
    QFETCH(int, row);
    QFETCH(bool, hideUgliness);
    QFETCH(QRgb, expected);
    // Written before the Table exists: this covers the value found at the start,
    // colouringSwitchRepaints() a change while the table is shown.
    Settings::shared().setBool(EntryRowStyle::hideUglinessKey, hideUgliness);
    Table table;
    table.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    const QRgb pixel = table.emptyCellPixel(row);
    QVERIFY2(near(pixel, expected), describe(pixel).constData());
}

void TestEntryRows::colouringSwitchRepaints()
{
    Table table;
    table.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    QVERIFY(near(table.emptyCellPixel(0), qRgb(254, 244, 244)));
    // The view itself is told; nothing else repaints it.
    Settings::shared().setBool(EntryRowStyle::hideUglinessKey, true);
    QVERIFY(near(table.emptyCellPixel(0), qRgb(255, 255, 255)));
    Settings::shared().setBool(EntryRowStyle::hideUglinessKey, false);
    QVERIFY(near(table.emptyCellPixel(0), qRgb(254, 244, 244)));
}

void TestEntryRows::buttonsSelectThenPost_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("notification");

    QTest::newRow("info") << 0 << SHOWTABLEINFONF;
    QTest::newRow("attachment") << 1 << SHOWTABLEATTACHMENTNF;
    QTest::newRow("tag 0 only selects") << 2 << QString();
}

void TestEntryRows::buttonsSelectThenPost()
{
    QFETCH(int, button);
    QFETCH(QString, notification);
    Table table;
    // Starts on another row, so that selection 1 afterwards must come from the click.
    table.controller.setSelectionIndex(3);
    table.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));

    // What the main window's observer would find: the selected entry when the post arrives.
    QStringList posted;
    QList<qsizetype> selectedThen;
    // Declared after the table and the lists, so it is destroyed before the things the callback
    // refers to.
    QObject observer;
    for (const QString &name : {SHOWTABLEINFONF, SHOWTABLEATTACHMENTNF}) {
        NotificationCenter::defaultCenter().addObserver(
            &observer, name, nullptr, [&](const Notification &n) {
                posted.append(n.name);
                selectedThen.append(table.controller.selectionIndex());
            });
    }

    // Row 1 has an empty filePath, and its attachment button is still expected to post.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.buttonCenter(1, button));
    QCOMPARE(table.controller.selectionIndex(), qsizetype(1));
    QVERIFY(posted.isEmpty()); // not before the selection has settled
    if (notification.isEmpty()) {
        QTest::qWait(250);
        QVERIFY(posted.isEmpty());
        return;
    }
    QTRY_COMPARE(posted, QStringList{notification});
    // A single element: one post, and by then the selection had already moved from 3 to 1.
    QCOMPARE(selectedThen, QList<qsizetype>{1});
    QCOMPARE(table.controller.selectedObject(), table.controller.arrangedObjects().at(1));
}

void TestEntryRows::selectedTextFollowsFocus()
{
    // Declared before its children on the stack. They are destroyed first and leave the window,
    // which would otherwise delete them itself.
    QWidget window;
    Table table;
    table.view.setParent(&window);
    QLineEdit other(&window);
    other.move(0, 210);
    window.resize(500, 240);
    table.controller.setSelectionIndex(0);
    window.show();
    // A widget has focus only in an active window, so waiting for exposure is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The lowest grey in the title cell, 0 for black and 255 for white. Text covers few pixels, so
    // the minimum shows its colour where an average would mostly show the background.
    const auto darkestInTitle = [&table] {
        const QImage image = table.view.viewport()->grab().toImage();
        const QRect cell = table.view.visualRect(table.controller.index(0, 1));
        int darkest = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    table.view.setFocus();
    QTRY_VERIFY(table.view.hasFocus());
    QVERIFY2(darkestInTitle() > 90, "white text on the focused selection");
    // Row 0 is selected, so this pixel shows the selection's colour instead of the expense tint.
    const int focusedHighlight = qGray(table.emptyCellPixel(0));
    other.setFocus();
    QTRY_VERIFY(!table.view.hasFocus());
    QVERIFY2(darkestInTitle() < 60, "black text over the selection of a table without focus");
    // That selection is a light one, so the greys of the fields stay readable on it.
    QVERIFY(qGray(table.emptyCellPixel(0)) > focusedHighlight + 40);
}

void TestEntryRows::blankedFirstCell()
{
    Table table;
    table.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    table.controller.selectionModel()->clearCurrentIndex(); // no focus frame in the cell
    const QRect cell = table.view.visualRect(table.controller.index(0, 0));
    const auto distinctColours = [&] {
        const QImage image = table.view.viewport()->grab().toImage().copy(cell);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    QVERIFY(distinctColours() > 2); // the buttons' images
    // The index is of column 1 while the cell looked at is in column 0: the index stands for its
    // row.
    table.delegate->setFirstCellBlanked(table.controller.index(0, 1), true);
    QCOMPARE(distinctColours(), 1); // the tint alone
    table.delegate->setFirstCellBlanked(table.controller.index(0, 1), false);
    QVERIFY(distinctColours() > 2);
}

QTEST_MAIN(TestEntryRows)
#include "tst_entryrows.moc"
