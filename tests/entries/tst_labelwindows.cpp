/*
 * Tests the two small windows in which a year or a period gets its label, both through the same
 * steps, with a bool choosing the kind. A test builds a Fixture, triggers an add or edit action,
 * picks a label in the pop-up, then confirms or leaves. Results are read from three places: the
 * records in memory by way of labels(), the alerts counted by ScriptedAlerts, and the window's own
 * visibility. Confirming has to keep exactly one new record, while leaving has to restore the
 * labels found before opening.
 */
#include "app/controllertree.h"
#include "entries/addcontroller.h"
#include "entries/entrydrawers.h"
#include "entries/labelwindow.h"
#include "entries/yearsandperiods.h"
#include "entrytesthelpers.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// One client with the years 2012 and 2013, each with the period "Januar"; 2012 is selected.
struct Fixture
{
    explicit Fixture(const QString &path)
        : settings(path)
        , tree(settings)
    {
        auto client = std::make_shared<Client>();
        QList<YearPtr> years;
        for (const char *label : {"2012", "2013"}) {
            auto year = std::make_shared<Year>();
            year->setValue(YearKey::dateValue, Value::text(QString::fromLatin1(label)));
            auto period = std::make_shared<Thelist>();
            period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
            period->setItems(makeList<Item>());
            year->setThelists(makeList<Thelist>({period}));
            years.append(year);
        }
        client->setTheYears(makeList<Year>(years));
        // Kept as a member so that labels() reads the records themselves and not a controller's
        // selection or arrangement of them.
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        mainWindow.show();
    }

    // The cast gives null if the controller's window is of another type, and callers use the
    // result unchecked.
    LabelWindow *window(bool year)
    {
        return qobject_cast<LabelWindow *>(year ? controller.yearWindow()
                                                : controller.listWindow());
    }
    // Flattens the books into comparable strings: "2012", "2013" for years, "2012/Januar",
    // "2013/Januar" for periods. The year prefix shows which year a period belongs to, so a change
    // in the wrong year is noticed even where titles are alike.
    QStringList labels(bool year) const
    {
        QStringList result;
        if (year) {
            for (const YearPtr &each : *clients->first()->theYears())
                result.append(each->text(YearKey::dateValue));
        } else {
            for (const YearPtr &each : *clients->first()->theYears())
                for (const ThelistPtr &period : *each->thelists())
                    result.append(each->text(YearKey::dateValue) + QLatin1Char('/') +
                                  period->text(ThelistKey::title));
        }
        return result;
    }
    void open(bool year, bool isNew)
    {
        const char *name = year ? (isNew ? "addYear" : "editYear") : (isNew ? "addList" : "editList");
        controller.action(QString::fromLatin1(name))->trigger();
    }
    // Chooses a label in the pop-up by typing it, as a user does.
    void choose(bool year, const QString &label)
    {
        // A failed QCOMPARE here returns from this helper only. The calling test runs on, though
        // it is already marked as failed.
        QComboBox *popUp = window(year)->popUp();
        popUp->setFocus();
        QTest::keyClicks(popUp, label);
        QCOMPARE(popUp->currentText(), label);
    }

    // Members are built in this order and destroyed in reverse. The tree takes the settings, and
    // the controller takes tree, settings and main window, so it must stay last: built after them
    // and gone before them.
    Settings settings;
    ControllerTree tree;
    RecordList<Client> clients;
    ScriptedAlerts alerts;
    QWidget mainWindow;
    AddController controller{tree, settings, &mainWindow};
};

enum class Way { Escape, CloseButton, Quit };

} // namespace

// Lets Way travel through addColumn and QFETCH, which work with Qt's meta types. The macro belongs
// at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestLabelWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leaving_data();
    void leaving();
    void enter_data();
    void enter();
    void olderYearShowsItsLabel();
    void helpAndNote_data();
    void helpAndNote();

private:
    // The directory lasts for the whole run, so each Fixture gets the same settings path. A test
    // that depends on a setting has to write it itself, as helpAndNote does for both values.
    QString conf() const { return settingsPath(m_dir); }
    QTemporaryDir m_dir;
};

void TestLabelWindows::leaving_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("otherSelected");

    // Gives nine rows for each kind, 18 in all: three ways for new and edited records, then three
    // with the selection moved. Values must be streamed in the order of the columns above.
    for (bool year : {true, false}) {
        const QString what = year ? QStringLiteral("year") : QStringLiteral("period");
        const std::pair<const char *, Way> ways[] = {
            {"Esc", Way::Escape}, {"close button", Way::CloseButton}, {"quit", Way::Quit}};
        for (const auto &[name, way] : ways) {
            QTest::addRow("new %s, %s", qPrintable(what), name) << year << true << way << false;
            QTest::addRow("edited %s, %s", qPrintable(what), name) << year << false << way << false;
        }
        // The selection moved on before the window was left: still that record, no other.
        QTest::addRow("new %s, another selected, Esc", qPrintable(what))
            << year << true << Way::Escape << true;
        QTest::addRow("new %s, another selected, close button", qPrintable(what))
            << year << true << Way::CloseButton << true;
        QTest::addRow("edited %s, another selected, Esc", qPrintable(what))
            << year << false << Way::Escape << true;
    }
}

void TestLabelWindows::leaving()
{
    QFETCH(bool, year);
    QFETCH(bool, isNew);
    QFETCH(Way, way);
    QFETCH(bool, otherSelected);

    Fixture f(conf());
    // Taken before the window opens, so that a record added by opening counts as a difference if
    // it is left behind.
    const QStringList before = f.labels(year);
    f.open(year, isNew);
    LabelWindow *window = f.window(year);
    QVERIFY(window->isVisible());
    // A label chosen but never confirmed.
    f.choose(year, year ? QStringLiteral("2020") : QStringLiteral("Mai"));
    if (otherSelected) {
        // The other year; for a period, the other year's period.
        f.tree.years()->setSelectionIndex(1);
        if (!year)
            f.tree.lists()->setSelectionIndex(0);
    }
    switch (way) {
    case Way::Escape:
        QTest::keyClick(window->popUp(), Qt::Key_Escape);
        break;
    case Way::CloseButton:
        // close() returns false when a window rejects its close event, so this also checks that
        // leaving is not held up.
        QVERIFY(window->close());
        break;
    case Way::Quit:
        f.controller.leaveLabelWindows();
        break;
    }
    QVERIFY(!window->isVisible());
    // Comparing the whole list catches a leftover record, a missing one and a label written to the
    // wrong one. If 2020 had reached the second year, the list would be "2012", "2020".
    QCOMPARE(f.labels(year), before);
    QCOMPARE(f.alerts.count(), 0);
}

void TestLabelWindows::enter_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("refusal");

    // An empty refusal marks a row that must be accepted. An empty label means nothing is chosen
    // before Return is pressed.
    QTest::newRow("year") << true << "2026" << "";
    QTest::newRow("year without label") << true << "" << "Es ist kein Jahr ausgewählt.";
    QTest::newRow("period") << false << "1. Kalendervierteljahr" << "";
    QTest::newRow("period without title") << false << "" << "Es ist kein Zeitraum ausgewählt.";
}

void TestLabelWindows::enter()
{
    QFETCH(bool, year);
    QFETCH(QString, label);
    QFETCH(QString, refusal);

    Fixture f(conf());
    const qsizetype count = f.labels(year).size();
    f.open(year, true);
    LabelWindow *window = f.window(year);
    if (!label.isEmpty())
        f.choose(year, label);
    QTest::keyClick(window->popUp(), Qt::Key_Return);
    if (refusal.isEmpty()) {
        QVERIFY(!window->isVisible());
        QCOMPARE(f.alerts.count(), 0);
        const QStringList labels = f.labels(year);
        QCOMPARE(labels.size(), count + 1);
        // filter() matches parts of strings, which is needed for periods: the label is found
        // inside "2012/1. Kalendervierteljahr". One match among the three entries means that no
        // other record took the label.
        QCOMPARE(labels.filter(label).size(), 1);
        return;
    }
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().text, refusal);
    // A refusal keeps the window open, so the user can still choose a label or leave.
    QVERIFY(window->isVisible());
    // Esc after the refusal still takes the new record away.
    QTest::keyClick(window->popUp(), Qt::Key_Escape);
    QCOMPARE(f.labels(year).size(), count);
}

void TestLabelWindows::olderYearShowsItsLabel()
{
    // A year older than the pop-up's own range shows its label and closes with "OK".
    Fixture f(conf());
    f.tree.years()->setSelectionIndex(0);
    f.open(true, false);
    LabelWindow *window = f.window(true);
    QCOMPARE(window->popUp()->currentText(), QStringLiteral("2012"));
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    QCOMPARE(f.alerts.count(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(f.labels(true), QStringList({"2012", "2013"}));
    // A period of a title of its own keeps it offered.
    f.clients->first()->theYears()->first()->thelists()->first()->setValue(
        ThelistKey::title, Value::text(QStringLiteral("Sonderzeitraum")));
    // The title was written straight to the record, so the list controller is told to arrange its
    // objects again before the period is opened.
    f.tree.lists()->rearrangeObjects();
    f.open(false, false);
    QCOMPARE(f.window(false)->popUp()->currentText(), QStringLiteral("Sonderzeitraum"));
    // Key_Enter is the keypad key, a different code from the Key_Return sent in enter(). Both must
    // confirm.
    QTest::keyClick(f.window(false)->popUp(), Qt::Key_Enter);
    QVERIFY(!f.window(false)->isVisible());
}

void TestLabelWindows::helpAndNote_data()
{
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("always");

    QTest::newRow("year, drawer set") << true << true;
    QTest::newRow("year, drawer not set") << true << false;
    QTest::newRow("period, drawer set") << false << true;
    QTest::newRow("period, drawer not set") << false << false;
}

void TestLabelWindows::helpAndNote()
{
    QFETCH(bool, year);
    QFETCH(bool, always);

    Fixture f(conf());
    // Written before opening, because the drawer's state is compared before any click.
    f.settings.setBool(year ? YearsAndPeriods::yearHelpDrawerKey
                            : YearsAndPeriods::tabHelpDrawerKey,
                       always);
    f.open(year, false);
    LabelWindow *window = f.window(year);
    QCOMPARE(window->helpDrawer()->isOpen(), always);
    QCOMPARE(window->helpButton()->isChecked(), always);
    // The help button opens and closes it.
    QTest::mouseClick(window->helpButton(), Qt::LeftButton);
    // Two clicks lead back to the start: open, closed, open when the setting is on, and the
    // reverse when it is off.
    QCOMPARE(window->helpDrawer()->isOpen(), !always);
    QTest::mouseClick(window->helpButton(), Qt::LeftButton);
    QCOMPARE(window->helpDrawer()->isOpen(), always);
    // "Notiz …" asks for the record's note page.
    QSignalSpy pages(&f.controller, &AddController::multiPopoverRequested);
    QTest::mouseClick(window->noteButton(), Qt::LeftButton);
    QCOMPARE(pages.size(), 1);
    // The signal's first argument is the page number, which differs between year and period.
    QCOMPARE(pages.first().first().toInt(), year ? 12 : 14);
    // Leaving closes the drawer with the window.
    QTest::keyClick(window->popUp(), Qt::Key_Escape);
    // This tells most in the rows with the setting on, where the drawer is still open when Esc is
    // pressed.
    QVERIFY(!window->helpDrawer()->isOpen());
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLabelWindows)
#include "tst_labelwindows.moc"
