/*
 * Binds real widgets to a list controller or a settings store, edits them as a user would and
 * checks what was stored. In the record tests data runs both ways: an edit goes through the
 * binding into the selected record with the declared kind, and a change of selection or value
 * refills the widget. Much of the checking is about the second way not setting off the first,
 * since a widget often cannot hold a value exactly. The makeWidget() and edit() helpers work from
 * a type name and an input string, so one test body serves many data rows. The table view test
 * covers a selection model shared by view and controller.
 */
#include "barerecord.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kKey = QStringLiteral("k");
const QString kTitle = QStringLiteral("title");

// Sets the title only. The value under kKey stays absent until a test sets it, which the rows
// starting from an empty Value rely on.
RecordPtr rec(const QString &title)
{
    auto record = std::make_shared<Rec>();
    record->setValue(kTitle, Value::text(title));
    return record;
}

Value localDate(int y, int m, int d, int h = 0, int min = 0)
{
    return Value::date(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Makes the widget of a test row and performs the user's edit on it.
std::unique_ptr<QWidget> makeWidget(const QString &type)
{
    if (type == QLatin1String("line"))
        return std::make_unique<QLineEdit>();
    if (type == QLatin1String("plain"))
        return std::make_unique<QPlainTextEdit>();
    if (type == QLatin1String("check"))
        return std::make_unique<QCheckBox>();
    if (type == QLatin1String("combo") || type == QLatin1String("editable combo")) {
        auto box = std::make_unique<QComboBox>();
        // Adding items to an empty box makes the first one current, so an untouched box already
        // shows "Januar".
        box->addItems({QStringLiteral("Januar"), QStringLiteral("Februar")});
        box->setEditable(type == QLatin1String("editable combo"));
        return box;
    }
    if (type == QLatin1String("spin")) {
        auto box = std::make_unique<QSpinBox>();
        // A spin box goes from 0 to 99 by default and would turn the -7 of a test row into 0. The
        // upper end stays below the 5000 that showingNeverWrites() uses as a value out of range.
        box->setRange(-1000, 1000);
        return box;
    }
    if (type == QLatin1String("double spin"))
        return std::make_unique<QDoubleSpinBox>();
    if (type == QLatin1String("date"))
        return std::make_unique<QDateEdit>();
    // An unknown type name gives null; writesDeclaredKind() checks for it before binding.
    return nullptr;
}

// Types the text key by key; QTest's own key clicks take ASCII only.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // For ASCII letters and digits the Qt key code equals the upper-case character: 'e' (0x65)
        // becomes 0x45, Qt::Key_E. Anything else, such as 'ä' or a comma, is sent as an unknown
        // key, and the widget takes the character from the event's text.
        const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128
                                ? Qt::Key(c.toUpper().unicode())
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

// Changes the widget the way its type allows. Text goes in key by key, so a binding sees each
// intermediate text; spin boxes, date edits and fixed combo boxes are set in one step, which emits
// their change signals just the same. A widget of another type is left alone.
void edit(QWidget *widget, const QString &input)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        // With everything selected the first key replaces the shown value, so "alt" becomes "Miete
        // März" and not a mixture of both.
        line->selectAll();
        type(line, input);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->selectAll();
        type(plain, input);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        // A click toggles the box and the input string is not used, which is why the check box
        // rows leave it empty.
        QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable()) {
            combo->lineEdit()->selectAll();
            type(combo->lineEdit(), input);
        } else {
            combo->setCurrentIndex(combo->findText(input));
        }
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        spin->setValue(input.toInt());
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget)) {
        spin->setValue(input.toDouble());
    } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        date->setDate(QDate::fromString(input, Qt::ISODate));
    }
}

} // namespace

class TestBinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesDeclaredKind_data();
    void writesDeclaredKind();
    void followsSelectionAndRecord();
    void showingNeverWrites_data();
    void showingNeverWrites();
    void typedTextStaysAsTyped();
    void settingBinding_data();
    void settingBinding();
    void tableViewSharesSelection();

private:
    QTemporaryDir m_dir;
};

void TestBinder::initTestCase()
{
    // The decimal comma in inputs such as "1234,56" and in the expected texts depends on this
    // locale. It is set before the first widget exists, because widgets take the default locale
    // when they are made.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(m_dir.isValid());
}

void TestBinder::writesDeclaredKind_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("before");
    QTest::addColumn<QString>("input");
    QTest::addColumn<Value>("after");

    // The kind travels through the data table as an int and is cast back in the test.
    auto k = [](Value::Kind kind) {
        return int(kind);
    };
    QTest::newRow("line edit, text") << "line" << k(Value::Kind::Text) << Value::text("alt")
                                     << "Miete März" << Value::text("Miete März");
    QTest::newRow("line edit, German float") << "line" << k(Value::Kind::Float) << Value::text("")
                                             << "1234,56" << Value::fromFloat(1234.56f);
    QTest::newRow("line edit, int")
        << "line" << k(Value::Kind::Int) << Value() << "42" << Value::fromInt(42);
    // 9000000000 is above 2147483647, the largest 32-bit int, so this row fails if the number
    // passes through one on its way to the record.
    QTest::newRow("line edit, integer") << "line" << k(Value::Kind::Integer) << Value::fromInt(1)
                                        << "9000000000" << Value::fromInteger(9000000000LL);
    // None of the texts on the way ("a", "ab", "abc") is a number, so the record has to keep its 5
    // through every key.
    QTest::newRow("line edit, word in a float field keeps the number")
        << "line" << k(Value::Kind::Float) << Value::fromFloat(5) << "abc" << Value::fromFloat(5);
    QTest::newRow("plain text") << "plain" << k(Value::Kind::Text) << Value() << "Notiz"
                                << Value::text("Notiz");
    QTest::newRow("check box, bool")
        << "check" << k(Value::Kind::Bool) << Value::fromBool(false) << "" << Value::fromBool(true);
    // The same click as in the row above, but the declared kind turns it into the number 1 and not
    // into true.
    QTest::newRow("check box, int")
        << "check" << k(Value::Kind::Int) << Value::fromInt(0) << "" << Value::fromInt(1);
    QTest::newRow("combo box, item text")
        << "combo" << k(Value::Kind::Text) << Value::text("Januar") << "Februar"
        << Value::text("Februar");
    QTest::newRow("editable combo box")
        << "editable combo" << k(Value::Kind::Text) << Value() << "Büro" << Value::text("Büro");
    QTest::newRow("spin box, int")
        << "spin" << k(Value::Kind::Int) << Value::fromInt(1) << "-7" << Value::fromInt(-7);
    QTest::newRow("spin box, integer")
        << "spin" << k(Value::Kind::Integer) << Value() << "12" << Value::fromInteger(12);
    // The record starts with the text "3". After the edit it holds a Float, so the declared kind
    // wins over the kind found in the record.
    QTest::newRow("double spin box, float") << "double spin" << k(Value::Kind::Float)
                                            << Value::text("3") << "2.5" << Value::fromFloat(2.5f);
    // The date edit works on the day only. The 14:30 has to come from the old value when 5 March
    // becomes 1 April.
    QTest::newRow("date edit keeps the time of day")
        << "date" << k(Value::Kind::Date) << localDate(2024, 3, 5, 14, 30) << "2024-04-01"
        << localDate(2024, 4, 1, 14, 30);
}

void TestBinder::writesDeclaredKind()
{
    QFETCH(QString, widget);
    QFETCH(int, kind);
    QFETCH(Value, before);
    QFETCH(QString, input);
    QFETCH(Value, after);

    auto list = makeList<Record>({rec("A")});
    // Set before the binding is made, so the widget starts out showing this value.
    list->first()->setValue(kKey, before);
    ListController controller;
    controller.setContent(list);
    auto w = makeWidget(widget);
    QVERIFY(w);
    QVERIFY(Binder::bind(w.get(), &controller, kKey, Value::Kind(kind)));
    w->show();
    // The mouse click and the keys in edit() are sent to a widget that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // No selection was made here: setting the content selects the first record, and a bound widget
    // is enabled only while there is a selection.
    QVERIFY(w->isEnabled());

    edit(w.get(), input);
    const Value stored = list->first()->value(kKey);
    // The kind is compared on its own, so the test does not depend on how the equality of two
    // values treats different kinds.
    QCOMPARE(int(stored.kind()), int(after.kind()));
    QCOMPARE(stored, after);
}

void TestBinder::followsSelectionAndRecord()
{
    auto list = makeList<Record>({rec("Alpha"), rec("Beta")});
    ListController controller;
    controller.setContent(list);
    QLineEdit field;
    QLineEdit twin;
    Binder::bind(&field, &controller, kTitle, Value::Kind::Text);
    Binder::bind(&twin, &controller, kTitle, Value::Kind::Text);
    QCOMPARE(field.text(), QStringLiteral("Alpha"));

    controller.setSelectionIndex(1);
    QCOMPARE(field.text(), QStringLiteral("Beta"));

    // Typing edits the selected record at once; other fields on the key follow.
    field.setCursorPosition(4);
    // The cursor stands behind the four letters of "Beta", so the key appends. Nothing commits the
    // edit: no Return key and no change of focus.
    type(&field, QStringLiteral("!"));
    QCOMPARE(list->at(1)->text(kTitle), QStringLiteral("Beta!"));
    QCOMPARE(twin.text(), QStringLiteral("Beta!"));
    QCOMPARE(list->at(0)->text(kTitle), QStringLiteral("Alpha"));

    // A change made through the controller from elsewhere shows.
    controller.setValue(list->at(1), kTitle, Value::text("Gamma"));
    QCOMPARE(field.text(), QStringLiteral("Gamma"));
    // So does one made on the record directly once the controller is told.
    list->at(1)->setValue(kTitle, Value::text("Delta"));
    controller.refresh(list->at(1));
    QCOMPARE(twin.text(), QStringLiteral("Delta"));

    // Without a selection the field is empty and cannot be typed in.
    controller.setSelectionIndexes({});
    // The field is cleared as well as disabled, so it does not go on showing the last record's
    // title.
    QCOMPARE(field.text(), QString());
    QVERIFY(!field.isEnabled());
    controller.setSelectionIndex(0);
    QVERIFY(field.isEnabled());
    QCOMPARE(field.text(), QStringLiteral("Alpha"));
}

void TestBinder::showingNeverWrites_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("value");

    // The box offers "Januar" and "Februar" only and cannot show this text. A write-back would
    // replace it with an item's text or an empty one.
    QTest::newRow("combo box without the record's text")
        << "combo" << int(Value::Kind::Text) << Value::text("Sonderposten");
    // The box ends at 1000, so it shows 5000 as 1000; writing that back would change the record
    // merely by selecting it.
    QTest::newRow("spin box beyond its range")
        << "spin" << int(Value::Kind::Int) << Value::fromInt(5000);
    QTest::newRow("numeric text in an int field")
        << "line" << int(Value::Kind::Int) << Value::text("12 Stück");
    // Here the kind is at risk: the field shows the number as text, and a write-back would store
    // that text in place of the Float.
    QTest::newRow("float in a text field")
        << "line" << int(Value::Kind::Text) << Value::fromFloat(0.1f);
    // A date edit has no empty state and shows some date even for an absent value. That date must
    // not reach the record.
    QTest::newRow("absent date") << "date" << int(Value::Kind::Date) << Value();
}

// Filling a widget must not write back what the widget made of the value.
void TestBinder::showingNeverWrites()
{
    QFETCH(QString, widget);
    QFETCH(int, kind);
    QFETCH(Value, value);

    auto list = makeList<Record>({rec("A"), rec("B")});
    // The other record holds something different, so each change of selection really alters what
    // the widget has to show.
    list->at(0)->setValue(kKey, Value::text("Januar"));
    list->at(1)->setValue(kKey, value);
    ListController controller;
    controller.setContent(list);
    auto w = makeWidget(widget);
    Binder::bind(w.get(), &controller, kKey, Value::Kind(kind));
    // The binding starts on record 0. Going to 1, back to 0 and to 1 again fills the widget with
    // the awkward value twice and leaves it once, so a write on either occasion would be noticed.
    controller.setSelectionIndex(1);
    controller.setSelectionIndex(0);
    controller.setSelectionIndex(1);

    const Value stored = list->at(1)->value(kKey);
    QCOMPARE(int(stored.kind()), int(value.kind()));
    QCOMPARE(stored, value);
    QCOMPARE(list->at(0)->value(kKey), Value::text("Januar"));
}

void TestBinder::typedTextStaysAsTyped()
{
    auto list = makeList<Record>({rec("A")});
    ListController controller;
    controller.setContent(list);
    QLineEdit field;
    Binder::bind(&field, &controller, kKey, Value::Kind::Float);

    // The value is written at every key, but the field is not refilled under the user's hands.
    type(&field, QStringLiteral("12,50"));
    QCOMPARE(field.text(), QStringLiteral("12,50"));
    QCOMPARE(list->first()->value(kKey), Value::fromFloat(12.5f));

    // Shown afresh (another selection), the number reads in the locale's form.
    controller.setSelectionIndexes({});
    // Clearing the selection first matters: index 0 was selected already, and choosing it again
    // would be no change.
    controller.setSelectionIndex(0);
    QCOMPARE(field.text(), QStringLiteral("12,5"));
}

void TestBinder::settingBinding_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("fromOutside"); // written to the store; the widget follows
    QTest::addColumn<QString>("shown");

    QTest::newRow("check box") << "check" << int(Value::Kind::Bool) << "" << QVariant(true)
                               << QVariant(false) << "false";
    QTest::newRow("line edit, float") << "line" << int(Value::Kind::Float) << "1,5"
                                      << QVariant(1.5f) << QVariant(2.25f) << "2,25";
    QTest::newRow("line edit, text")
        << "line" << int(Value::Kind::Text) << "Kolvar GmbH"
        << QVariant(QStringLiteral("Kolvar GmbH")) << QVariant(QStringLiteral("Neu")) << "Neu";
    // An Integer setting is stored as a qlonglong, where the float row above stores a float; the
    // test checks the stored type too.
    QTest::newRow("spin box, integer") << "spin" << int(Value::Kind::Integer) << "13"
                                       << QVariant(qlonglong(13)) << QVariant(qlonglong(5)) << "5";
}

void TestBinder::settingBinding()
{
    QFETCH(QString, widget);
    QFETCH(int, kind);
    QFETCH(QString, input);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, fromOutside);
    QFETCH(QString, shown);

    // The row's name becomes the file name, so each row starts with an empty store. The check box
    // row needs that: its single click must lead from unchecked to checked.
    Settings settings(m_dir.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag())));
    const QString key = QStringLiteral("someKey");
    auto w = makeWidget(widget);
    QVERIFY(Binder::bindSetting(w.get(), key, Value::Kind(kind), &settings));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    edit(w.get(), input);
    const QVariant value = settings.valueForKey(key);
    // The type is compared separately because QVariant compares numbers across types: an int 13
    // equals a qlonglong 13.
    QCOMPARE(value.typeId(), stored.typeId());
    QCOMPARE(value, stored);

    // Written straight to the store, past the widget, which has to follow without being bound
    // again.
    settings.setValue(key, fromOutside);
    // Every widget's state is brought into text, so that one column can hold the expected result
    // for all of them.
    QString text;
    if (auto *box = qobject_cast<QCheckBox *>(w.get()))
        text = box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    else if (auto *line = qobject_cast<QLineEdit *>(w.get()))
        text = line->text();
    else if (auto *spin = qobject_cast<QSpinBox *>(w.get()))
        text = QString::number(spin->value());
    QCOMPARE(text, shown);
}

void TestBinder::tableViewSharesSelection()
{
    auto list = makeList<Record>({rec("A"), rec("B"), rec("C"), rec("D")});
    ListController controller;
    controller.setColumns({{kTitle, QStringLiteral("Titel")}});
    controller.setContent(list);
    QTableView view;
    // Whole rows are selected because selectedRows(), used below, reports a row only if it is
    // selected across all columns.
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    Binder::attachView(&view, &controller);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view uses the controller's own selection model and not a copy kept in step, so a
    // selection made on either side is at once the other's.
    QCOMPARE(view.selectionModel(), controller.selectionModel());

    // A click on a row selects its record.
    const QRect row2 = view.visualRect(controller.index(2, 0));
    // The click goes to the viewport because visualRect() gives viewport coordinates; the view
    // itself also includes the headers.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row2.center());
    QCOMPARE(controller.selectionIndex(), 2);

    // The arrow key moves the selection in the controller as well.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(controller.selectionIndex(), 3);

    // The controller's steps and removals show in the view.
    controller.selectPrevious();
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().first().row(), 2);
    controller.remove();
    QCOMPARE(view.model()->rowCount(), 3);
    // Row 2 was "C". With A, B and D left, the selection stays at row 2, which is now "D".
    QCOMPARE(view.selectionModel()->selectedRows().first().row(), 2);
    QCOMPARE(controller.selectedObject()->text(kTitle), QStringLiteral("D"));

    // A re-sort keeps the view on the selected record.
    controller.setSortDescriptors({{kTitle, false}});
    // Sorting descending gives D, B, A, so the selected record moves from row 2 to row 0 and the
    // selection goes with it.
    QCOMPARE(view.selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(view.model()->data(view.currentIndex()).toString(), QStringLiteral("D"));
}

// Widgets need a full application object, which this macro creates.
QTEST_MAIN(TestBinder)
#include "tst_binder.moc"
