/*
 * Checks how text and date fields, a table delegate and two image classes draw and how they react
 * to mouse and keyboard. The fields are placed on a red Ground and probed at a corner, the middle
 * and the top edge, so that rounding, fill and outline can be told apart. The table and image
 * tests show real windows, because focus, tabbing and editing depend on them, and they poll where
 * focus arrives late.
 */
#include "controls/kbtextfieldcell.h"
#include "controls/qxnonresponderimagecell.h"
#include "controls/qxnonresponderimageview.h"
#include "controls/qxroundeddatepickercell.h"
#include "controls/qxroundedtextfieldcell.h"
#include "controls/qxsimpletableviewcell.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A red ground, so that what a field leaves undrawn shows.
struct Ground
{
    // Takes ownership of the field by making it a child, so the field must come from new and must
    // not be deleted by the test. It covers x 10 to 129 and y 10 to 33: (10, 10) is its corner,
    // (70, 10) the middle of its top edge and (70, 22) its centre.
    explicit Ground(QWidget *field)
    {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, Qt::red);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
        field->setParent(&widget);
        field->setGeometry(10, 10, 120, 24);
        widget.resize(140, 44);
    }
    QImage image() { return widget.grab().toImage(); }

    QWidget widget;
};

bool isRed(const QColor &c)
{
    // The limits leave room for a corner pixel slightly mixed with the field's colour; white fails
    // on green and blue.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Whether a mouse press reached the widget.
class PressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    // A plain QWidget ignores presses, which then go on to its parent. Used as that parent, this
    // class counts what a child lets through, double clicks included, as QWidget's default double
    // click handler calls mousePressEvent().
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundedTextField();
    void roundedDatePicker();
    void kbTextField();
    void simpleTableViewCell();
    void nonResponderImageView();
    void nonResponderImageCell();
};

void TestCells::roundedTextField()
{
    auto *field = new QXRoundedTextFieldCell;
    Ground ground(field);
    QImage image = ground.image();
    QVERIFY(isRed(image.pixelColor(10, 10)));                  // a rounded corner
    QCOMPARE(image.pixelColor(70, 22), QColor(Qt::white));     // the field
    const QColor edge = image.pixelColor(70, 10);              // the outline, grey
    QVERIFY2(edge.red() < 220 && qAbs(edge.red() - edge.blue()) < 10, qPrintable(edge.name()));

    // Without the bezel only the outline goes: the corner stays rounded and the top edge turns
    // white like the fill.
    field->setBezeled(false);
    image = ground.image();
    QVERIFY(isRed(image.pixelColor(10, 10)));
    QCOMPARE(image.pixelColor(70, 10), QColor(Qt::white));
}

void TestCells::roundedDatePicker()
{
    auto *field = new QXRoundedDatePickerCell;
    field->setBezeled(false);
    QPalette palette = field->palette();
    // Yellow differs from both the red ground and the white of the bezeled look, so each probe
    // shows which of the three was drawn.
    palette.setColor(QPalette::Base, Qt::yellow);
    field->setPalette(palette);
    Ground ground(field);
    // Not bezeled: the background it was given.
    QImage image = ground.image();
    QCOMPARE(image.pixelColor(100, 13), QColor(Qt::yellow));
    QVERIFY(isRed(image.pixelColor(10, 10)));
    // Bezeled: white, with an outline.
    field->setBezeled(true);
    image = ground.image();
    QCOMPARE(image.pixelColor(100, 13), QColor(Qt::white));
    // Red below 230 rules out white, yellow and the red ground alike, as all three have 255 there.
    QVERIFY(image.pixelColor(40, 10).red() < 230);
}

void TestCells::kbTextField()
{
    auto *field = new KBTextFieldCell;
    Ground ground(field);
    const QImage image = ground.image();
    QVERIFY(isRed(image.pixelColor(10, 10)));
    QCOMPARE(image.pixelColor(70, 22), QColor(Qt::white));
    const QColor edge = image.pixelColor(70, 10);
    // Between 200 and 250 the edge is darker than the white fill and than the ground's full red.
    // Only green and blue must agree, since red shining through a grey line lifts the red channel
    // alone.
    QVERIFY2(edge.red() > 200 && edge.red() < 250 && edge.green() == edge.blue(),
             qPrintable(edge.name()));
}

void TestCells::simpleTableViewCell()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QTableView;
    auto *other = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(other);
    QStandardItemModel model(2, 1);
    for (int row = 0; row < 2; ++row) {
        auto *item = new QStandardItem(QStringLiteral("Rechnung Mai"));
        item->setData(QStringLiteral("Beispiel GmbH"), Qt::UserRole + 1);
        item->setData(QStringLiteral("12.05.2024"), Qt::UserRole + 2);
        model.setItem(row, 0, item);
    }
    view->setModel(&model);
    // A view does not own its delegate; the parent passed here is what deletes it.
    auto *cell = new QXSimpleTableViewCell(view);
    view->setItemDelegate(cell);
    // Makes the header take row heights from the delegate's size hint; without it the rows would
    // keep the default height and the check for three text lines would say nothing about the
    // delegate.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    view->selectRow(0);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const int lineHeight = view->fontMetrics().height();
    QVERIFY(view->visualRect(model.index(0, 0)).height() >= 3 * lineHeight);

    const auto darkestText = [&] {
        // visualRect() is in viewport coordinates, so the viewport is grabbed and not the whole
        // view, whose headers would shift the pixels.
        const QImage image = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(model.index(0, 0));
        int darkest = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // No pixel of the selected row may be dark, neither text nor selection colour. Once focus
    // moves away, at least one has to be, which the grey text provides.
    QVERIFY2(darkestText() > 90, "white on the focused selection");
    other->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QVERIFY2(darkestText() < 110, "greys on the selection of a table without focus");
}

void TestCells::nonResponderImageView()
{
    PressRecorder window;
    // The tab order follows the order of creation, which puts the image between the two line
    // edits. Tab would land on it if it took focus.
    auto *before = new QLineEdit(&window);
    auto *image = new QXNonResponderImageView(&window);
    auto *after = new QLineEdit(&window);
    before->setGeometry(0, 0, 100, 20);
    image->setGeometry(0, 30, 100, 40);
    after->setGeometry(0, 80, 100, 20);
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(image, Qt::LeftButton);
    QTest::mouseDClick(image, Qt::LeftButton);
    QCOMPARE(window.presses, 0); // the clicks end at the image
    QVERIFY(!image->hasFocus());

    before->setFocus();
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(after->hasFocus()); // tabbing skips the image
}

void TestCells::nonResponderImageCell()
{
    QStandardItemModel model(1, 2);
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int column = 0; column < 2; ++column) {
        auto *item = new QStandardItem(QStringLiteral("Beleg"));
        item->setData(picture, Qt::DecorationRole);
        model.setItem(0, column, item);
    }
    QTableView view;
    view.setModel(&model);
    view.setItemDelegateForColumn(0, new QXNonResponderImageCell(&view));
    // Single clicks do not start editing, so an editor can only come from the double click.
    view.setEditTriggers(QAbstractItemView::DoubleClicked);
    view.resize(300, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const auto doubleClick = [&](int column) {
        const QPoint center = view.visualRect(model.index(0, column)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, center);
        // The default editor for a text is a QLineEdit inside the viewport. The search covers the
        // whole viewport, not just the clicked cell, so column 0 has to be tried before column 1
        // opens an editor.
        const QLineEdit *editor = view.viewport()->findChild<QLineEdit *>();
        return editor && editor->isVisible();
    };
    QVERIFY(!doubleClick(0));
    QVERIFY(doubleClick(1)); // an ordinary cell would be edited
}

QTEST_MAIN(TestCells)
#include "tst_cells.moc"
