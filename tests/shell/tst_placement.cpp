/*
 * Checks that the custom controls sit in their windows, keep their size limits and show stored
 * values in the right form. One complete program is started for the whole run and shared by all
 * tests, so windows opened for one row are still there for the next. The placement rows name a
 * window, a widget and a class: window() finds or opens the first, and isOfClass() judges the
 * last. The value and overlay tests need data, which makeBooks() enters once, on first use, before
 * it opens the windows that show it.
 */
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "controls/qxbigbottombarwindow.h"
#include "controls/qxbluebox.h"
#include "controls/qxbluegradientbox.h"
#include "controls/qxboldbluebutton.h"
#include "controls/qxgraynormalbutton.h"
#include "controls/qxgreennormalbutton.h"
#include "controls/qxlightbackgroundbox.h"
#include "controls/qxnewview.h"
#include "controls/qxrednormalbutton.h"
#include "controls/qxregularbottombarwindow.h"
#include "controls/qxsidebarbox.h"
#include "controls/qxsmallbottombarwindow.h"
#include "controls/qxsplitview.h"
#include "controls/controlimages.h"
#include "controls/qxdarkmonosidebarbox.h"
#include "controls/qxpopoverbackgroundview.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "reports/reportswindowcontroller.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/programinstall.h"
#include "entries/addcontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"
#include "shell/guicontroller.h"
#include "shell/ibookcontroller.h"
#include "shell/welcomesheet.h"

#include <QDialog>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDockWidget>
#include <QMenuBar>
#include <QTest>

// The custom controls where they belong: a row per control, its window, the widget and the
// class it must be.
class TestPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void controlsInTheirWindows_data();
    void controlsInTheirWindows();
    void splitViewsKeepTheirLimits();
    void transformedValuesShown_data();
    void transformedValuesShown();
    void overlayCoversTheContent();

private:
    // Turns the short name used in the data rows into a window. For several names this opens the
    // window as a side effect; an unknown name is tried as an object name and may give null.
    QWidget *window(const QString &name);
    QAction *action(const QString &name) const;
    // Called by every test that needs data; only the first call does anything.
    void makeBooks();

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    // The window is built with a plain pointer to the delegate, so the delegate is declared before
    // it and must outlive it.
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<IBookController> m_manual;
    // Set before the data is entered. The program lives through the whole run, so a second filling
    // would replace the client's records while windows show them.
    bool m_booksMade = false;
};

namespace {

// Any widget of the program by its object name: windows of their own included.
template<class T> T *widgetNamed(const QString &name)
{
    // The order of this list is not defined, so a name should be unique for its type. A widget
    // with the right name but the wrong type does not end the search.
    const QList<QWidget *> all = QApplication::allWidgets();
    for (QWidget *widget : all)
        if (widget->objectName() == name)
            if (auto *typed = qobject_cast<T *>(widget))
                return typed;
    return nullptr;
}

// The drawn boxes declare no meta-object of their own: their C++ type tells.
template<typename T>
bool isA(const QObject *object)
{
    // Works on the C++ type alone and therefore needs no Q_OBJECT in T, only a polymorphic base,
    // which QObject is.
    return dynamic_cast<const T *>(object) != nullptr;
}

// Tests the class in three stages: direct casts, a table of casts, and at last inherits(). The
// casts are needed because inherits() knows only classes with a meta-object; a control without one
// would answer with the name of its base class.
bool isOfClass(const QObject *object, const QString &className)
{
    if (className == QLatin1String("QXSidebarBox"))
        return dynamic_cast<const QXSidebarBox *>(object);
    if (className == QLatin1String("QXPopoverBackgroundView"))
        return dynamic_cast<const QXPopoverBackgroundView *>(object);
    if (className == QLatin1String("QXDarkMonoSidebarBox"))
        return dynamic_cast<const QXDarkMonoSidebarBox *>(object);
    // The drawn boxes, coloured buttons and bar windows declare no meta-object of their own:
    // their C++ type tells.
    static const QHash<QString, bool (*)(const QObject *)> casts = {
        {QStringLiteral("QXBlueGradientBox"), &isA<QXBlueGradientBox>},
        {QStringLiteral("QXLightBackgroundBox"), &isA<QXLightBackgroundBox>},
        {QStringLiteral("QXBlueBox"), &isA<QXBlueBox>},
        {QStringLiteral("QXNewView"), &isA<QXNewView>},
        {QStringLiteral("QXBoldBlueButton"), &isA<QXBoldBlueButton>},
        {QStringLiteral("QXGreenNormalButton"), &isA<QXGreenNormalButton>},
        {QStringLiteral("QXRedNormalButton"), &isA<QXRedNormalButton>},
        {QStringLiteral("QXGrayNormalButton"), &isA<QXGrayNormalButton>},
        {QStringLiteral("QXBigBottomBarWindow"), &isA<QXBigBottomBarWindow>},
        {QStringLiteral("QXRegularBottomBarWindow"), &isA<QXRegularBottomBarWindow>},
        {QStringLiteral("QXSmallBottomBarWindow"), &isA<QXSmallBottomBarWindow>},
    };
    // A class without a meta-object has to be entered in the table above, or its name falls
    // through to inherits() and is not recognised.
    if (const auto cast = casts.constFind(className); cast != casts.cend())
        return (*cast)(object);
    // Accepts subclasses too, so a row may name a base class such as QToolButton.
    return object->inherits(className.toLatin1().constData());
}

// Counts back from the present, so that the ages expected in the rows stay right whenever the test
// is run.
QDateTime daysAgo(int days)
{
    return QDateTime::currentDateTime().addDays(-days);
}

} // namespace

// Starts the full program once, with every feature installed, and waits until it is ready. The
// settings and the answer to the start's question have to be in place before the steps that use
// them.
void TestPlacement::initTestCase()
{
    // Must come before the next line: test mode redirects the standard locations, and without it
    // the removal would hit the user's real data folder.
    QStandardPaths::setTestModeEnabled(true);
    // Clears what an earlier run left, so that the program starts without old records.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    Settings::resetShared(m_dir.filePath(QStringLiteral("placement.conf")));
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
    m_window = std::make_unique<MainWindow>(m_delegate.get());
    installProgram(*m_window, *m_delegate, Settings::shared());
    // Queued before awakeFromNib(), since a question put during the start has nobody to click it.
    m_alerts->answer(0);
    QVERIFY(m_delegate->awakeFromNib(m_window.get()));
    // The migration is finished only after awakeFromNib() has returned. Its key in the settings
    // marks the end; ten seconds without it fail the start.
    QVERIFY(
        QTest::qWaitFor([] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
    // These windows are made when first opened. window() merely looks up the about window and the
    // first-steps panel, so they have to exist before the rows run.
    m_window->guiController()->showAbout();
    m_window->guiController()->showFeedback();
    m_window->guiController()->openNewsletter();
    m_window->guiController()->showFirstPanel();
    // Opened without a document: the rows ask only for the controls, not for any page.
    m_manual = std::make_unique<IBookController>();
}

void TestPlacement::cleanupTestCase()
{
    // Taken down from the user to the used: the window refers to the delegate, and the alerts stay
    // until both are gone.
    m_manual.reset();
    m_window.reset();
    m_delegate.reset();
    m_alerts.reset();
}

QAction *TestPlacement::action(const QString &name) const
{
    return m_window->findChild<QAction *>(name);
}

QWidget *TestPlacement::window(const QString &name)
{
    GUIController *gui = m_window->guiController();
    if (name == QLatin1String("main"))
        return m_window.get();
    if (name == QLatin1String("about"))
        return gui->aboutWindow();
    if (name == QLatin1String("manual"))
        return m_manual.get();
    if (name == QLatin1String("welcome"))
        return gui->welcomeSheet();
    if (name == QLatin1String("first steps"))
        return m_window->findChild<QDialog *>(QStringLiteral("firstPanel"));
    if (name == QLatin1String("help"))
        return gui->helpWindow();
    // Opened anew for each row and fetched at once, because openPopover() returns only the one
    // open at the moment.
    if (name == QLatin1String("search popover")) {
        gui->showSearchPopover();
        return gui->openPopover();
    }
    if (name == QLatin1String("search sheet")) {
        // The sheet is looked up among all widgets of the program, so it is found whether or not
        // it is a child of the main window.
        action(QStringLiteral("searchButton"))->trigger();
        return widgetNamed<QWidget>(QStringLiteral("searchWindow"));
    }
    // Gives the help drawer rather than the panel itself, and without opening it; the row for it
    // looks for a box inside the drawer.
    if (name == QLatin1String("preferences"))
        return widgetNamed<QWidget>(QStringLiteral("helpDrawer"));
    if (name == QLatin1String("period files")) {
        action(QStringLiteral("periodFilesButton"))->trigger();
        return widgetNamed<QWidget>(QStringLiteral("periodFilesWindow"));
    }
    if (name == QLatin1String("feedback")) {
        gui->showFeedback();
        return gui->feedbackController();
    }
    if (name == QLatin1String("newsletter")) {
        gui->openNewsletter();
        return widgetNamed<QWidget>(QStringLiteral("NewsletterControllerWindowController"));
    }
    if (name == QLatin1String("reports")) {
        action(QStringLiteral("customReportsButton"))->trigger();
        // The window opens once the entries of every year are gathered.
        (void)QTest::qWaitFor([this] {
            return !m_window->findChildren<ReportsWindowController *>().isEmpty();
        }, 10000);
        const auto windows = m_window->findChildren<ReportsWindowController *>();
        // Several rows ask for this window, and each time the action is triggered again. The last
        // of the list is taken in case more than one exists by now.
        return windows.isEmpty() ? nullptr : windows.last();
    }
    // The attachment windows by their names.
    return m_window->findChild<QWidget *>(name);
}

void TestPlacement::controlsInTheirWindows_data()
{
    // An empty widget name means any widget of the class in that window. It serves for controls
    // that have no object name of their own.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("className");
    QTest::newRow("left pane") << "main" << "sidebarBox" << "QXSidebarBox";
    QTest::newRow("first-steps image") << "main" << "jaImageView" << "QToolButton";
    QTest::newRow("blurred overlay") << "main" << "blurredView" << "RMBlurredView";
    QTest::newRow("newsletter view") << "main" << "newsletterView" << "QXKeyWindowButton";
    QTest::newRow("attachment dock") << "main" << "grayBox" << "QXGrayBox";
    QTest::newRow("pane titles") << "main" << "" << "QXShadowTextField";
    QTest::newRow("header separator") << "main" << "" << "QXSmallLine";
    QTest::newRow("years above periods") << "main" << "" << "QXSplitView";
    QTest::newRow("acknowledgements") << "about" << "openACK" << "QXLinkButton";
    QTest::newRow("manual zoom") << "manual" << "zoomSlider" << "QXTexturedSlider";
    QTest::newRow("pane button")
        << "main" << "splitViewAnimationButton" << "RPBorderlessSegmentedControl";
    QTest::newRow("welcome page") << "welcome" << "welcomeView" << "QXBlueGradientBox";
    QTest::newRow("welcome text") << "welcome" << "welcomeTextBox" << "QXLightBackgroundBox";
    QTest::newRow("assistant page") << "welcome" << "assiView" << "QXBlueBox";
    QTest::newRow("start the assistant") << "welcome" << "selectAssi" << "QXBoldBlueButton";
    QTest::newRow("assistant done") << "welcome" << "finishAssi" << "QXGreenNormalButton";
    QTest::newRow("quit") << "welcome" << "quitApp" << "QXRedNormalButton";
    QTest::newRow("start without assistant")
        << "welcome" << "closeWelcomeSheet" << "QXGrayNormalButton";
    QTest::newRow("add account") << "welcome" << "addAccountSetup" << "QXGrayNormalButton";
    QTest::newRow("add category") << "welcome" << "addGroupSetup" << "QXGrayNormalButton";
    QTest::newRow("first-steps panel") << "first steps" << "firstStepsView" << "QXNewView";
    // The widget named here is the window itself, which is why the search includes the top widget
    // and not only its children.
    QTest::newRow("help pages beside the page") << "help" << "helpWindow" << "QXSplitView";
    QTest::newRow("help web pages") << "help" << "helpLink /hilfe/" << "QXLinkButton";
    QTest::newRow("feedback bar") << "feedback" << "Feedbacker" << "QXBigBottomBarWindow";
    QTest::newRow("feedback web pages") << "feedback" << "openKurzanleitung" << "QXLinkButton";
    QTest::newRow("newsletter bar")
        << "newsletter" << "NewsletterControllerWindowController" << "QXSmallBottomBarWindow";
    QTest::newRow("period attachments bar")
        << "periodFilesWindow" << "periodFilesWindow" << "QXRegularBottomBarWindow";
    QTest::newRow("year attachments bar")
        << "yearFilesWindow" << "yearFilesWindow" << "QXRegularBottomBarWindow";
    // A widget "view@n" names the delegate of column n of that view.
    QTest::newRow("title filter field") << "search popover" << "searchField" << "KBTextFieldCell";
    QTest::newRow("popover background")
        << "search popover" << "popoverBackground" << "QXPopoverBackgroundView";
    // The field has the same object name as the one in the popover above; only the window tells
    // the two apart.
    QTest::newRow("search sheet field") << "search sheet" << "searchField" << "KBTextFieldCell";
    QTest::newRow("comment filter field") << "reports" << "" << "KBTextFieldCell";
    QTest::newRow("report dates") << "reports" << "" << "QXRoundedDatePickerCell";
    QTest::newRow("feedback address") << "feedback" << "absender" << "QXRoundedTextFieldCell";
    QTest::newRow("newsletter address")
        << "newsletter" << "assiSubscribeField" << "QXRoundedTextFieldCell";
    QTest::newRow("entry drop preview") << "main" << "imageView" << "QXNonResponderImageView";
    QTest::newRow("big preview") << "main" << "imageViewBIG" << "QXNonResponderImageView";
    QTest::newRow("behind the big preview") << "main" << "bigPreviewBox" << "QXBlackBox";
    QTest::newRow("period drop preview")
        << "period files" << "imageView" << "QXNonResponderImageView";
    QTest::newRow("attachment icons")
        << "period files" << "tableView@0" << "QXNonResponderImageCell";
    QTest::newRow("attachment rows")
        << "period files" << "tableView@1" << "QXSimpleTableViewCell";
    QTest::newRow("preferences help drawer")
        << "preferences" << "helpDrawerBox" << "QXDarkMonoSidebarBox";
}

// Looks in the window for a widget that has both the name and the class. Names with an @ are
// handled first, because a delegate is not a widget and would not be among the children.
void TestPlacement::controlsInTheirWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QString, className);
    // The fetched column has the same name as the method and hides it, hence the explicit this.
    QWidget *top = this->window(window);
    QVERIFY(top);
    const qsizetype at = widget.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        // For tableView@1 the sign is at 9: the part before it names the view, and the part after
        // it, 1, is the column.
        auto *view = top->findChild<QAbstractItemView *>(widget.left(at));
        QVERIFY2(view, qPrintable(widget));
        QAbstractItemDelegate *delegate = view->itemDelegateForColumn(widget.mid(at + 1).toInt());
        // A column without a delegate of its own gives null, which is tested before the class is.
        QVERIFY2(delegate && isOfClass(delegate, className), qPrintable(className));
        return;
    }
    QWidget *found = nullptr;
    // The window itself may be the control.
    QList<QWidget *> candidates{top};
    // Searches through all levels, so a control may lie deep inside nested layouts.
    candidates += top->findChildren<QWidget *>();
    for (QWidget *child : candidates) {
        // Both conditions hold for the same widget: one with the right name and another class is
        // passed over, and the search goes on.
        if ((widget.isEmpty() || child->objectName() == widget) && isOfClass(child, className)) {
            found = child;
            break;
        }
    }
    QVERIFY2(found, qPrintable(className + QStringLiteral(" ") + widget));
}

void TestPlacement::splitViewsKeepTheirLimits()
{
    // The help window's page list stays 184 wide, wherever its divider is dragged.
    auto *help = qobject_cast<QXSplitView *>(m_window->guiController()->helpWindow());
    QVERIFY(help);
    // Wide enough that the limit of 184 is not merely a lack of space.
    help->resize(900, 560);
    QVERIFY(help->controller());
    QCOMPARE(help->controller()->simpleVerticalSplitView(), help);
    // One position below the limit, one on it and one above: all three come back as 184, so
    // minimum and maximum are the same. Index 1 is the divider between the first and the second
    // pane, as QSplitter counts.
    for (const int dragged : {40, 184, 600})
        QCOMPARE(help->constrainedPosition(dragged, 1), 184);

    // Years above periods: the years keep 135, the periods what the window's height above 417
    // leaves.
    QXSplitView *side = nullptr;
    // Looks for the splitter whose panes lie one above the other, which Qt calls vertical. The
    // controller names the same view after its horizontal divider, as the comparison below shows.
    for (auto *split : m_window->findChildren<QXSplitView *>())
        if (split->orientation() == Qt::Vertical)
            side = split;
    QVERIFY(side);
    QCOMPARE(side->controller()->simpleHorizontalSplitView(), side);
    // A height of 700 is 283 above 417, so the periods are due a share and the divider must stop
    // before the bottom edge.
    m_window->resize(1024, 700);
    m_window->show();
    // The constraint is worked out from real heights, which exist only after the window has been
    // laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(side->constrainedPosition(10, 1), 135);
    QVERIFY(side->constrainedPosition(side->height(), 1) < side->height());
}

// One client with a year of two periods, a cash book, an inventory and three templates.
void TestPlacement::makeBooks()
{
    if (m_booksMade)
        return;
    m_booksMade = true;
    // An earlier step may already have made a client; a second one would not be the one the
    // windows show.
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    const ClientPtr client = m_delegate->currentClient();
    QVERIFY(client);
    // Expenses have a negative gross amount and a positive tax, so the net amount moves towards
    // zero in both cases: -119 with 19 gives -100, and 7734.5 with 1234.5 gives 6500. The sign
    // also picks the field the net amount goes into.
    const auto entry = [](const QString &title, const QDate &day, double gross, double vat) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(title));
        // Noon leaves room on both sides, so that a shift of a few hours does not move the entry
        // to another day.
        item->setValue(ItemKey::date, Value::date(QDateTime(day, QTime(12, 0))));
        item->setValue(ItemKey::finalAmountWith, Value::fromFloat(float(gross)));
        item->setValue(ItemKey::taxFee, Value::fromFloat(float(vat)));
        item->setValue(gross < 0 ? ItemKey::expenseWithout : ItemKey::incomeWithout,
                       Value::fromFloat(float(gross < 0 ? gross + vat : gross - vat)));
        return item;
    };
    const ItemPtr paper = entry(QStringLiteral("Papier"), QDate(2026, 1, 10), -119, 19);
    // Makes this entry the open item of the rows below; the other entry stays without the mark and
    // must be shown in black.
    paper->setValue(ItemKey::unpaidBool, Value::fromBool(true));
    // This marker is shown as Kassenbucheintrag, whereas the abc of the other entry must give an
    // empty cell.
    paper->setValue(ItemKey::misc9, Value::text(QStringLiteral("isKassenbuch")));
    const ItemPtr fee = entry(QStringLiteral("Honorar"), QDate(2026, 2, 3), 7734.5, 1234.5);
    fee->setValue(ItemKey::misc9, Value::text(QStringLiteral("abc")));
    auto january = std::make_shared<Thelist>();
    january->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    // January holds only the expense and February only the income, so one month ends with a loss
    // and the other with a gain. The month labels in the overview take their colours from that.
    january->setItems(makeList<Item>({paper}));
    auto february = std::make_shared<Thelist>();
    february->setValue(ThelistKey::title, Value::text(QStringLiteral("Februar")));
    february->setItems(makeList<Item>({fee}));
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({january, february}));
    client->setTheYears(makeList<Year>({year}));

    namespace K = CashBookItemKey;
    const auto cash = [](const QString &number, const QString &text, double in, double out) {
        auto item = std::make_shared<CashBookItem>();
        item->setValue(K::nummer, Value::text(number));
        item->setValue(K::vorfall, Value::text(text));
        item->setValue(K::sumEinnahme, Value::fromFloat(float(in)));
        item->setValue(K::sumAusgabe, Value::fromFloat(float(out)));
        return item;
    };
    auto book = std::make_shared<Cashbook>();
    book->setValue(CashbookKey::title, Value::text(QStringLiteral("Kasse")));
    // One item for each colour: 0 in and 50 out is red, 50 in and 50 out is green because money
    // coming in decides, and 0 on both sides is black.
    book->setItems(makeList<CashBookItem>(
        {cash(QStringLiteral("1"), QStringLiteral("Briefmarken"), 0, 50),
         cash(QStringLiteral("2"), QStringLiteral("Einlage"), 50, 50),
         cash(QStringLiteral("3"), QStringLiteral("Nullsumme"), 0, 0)}));
    client->setCashbooks(makeList<Cashbook>({book}));

    const auto owned = [](const QString &title, const QDateTime &date) {
        auto item = std::make_shared<InventoryItem>();
        item->setValue(InventoryItemKey::title, Value::text(title));
        item->setValue(InventoryItemKey::date, Value::date(date));
        return item;
    };
    // The laptop is 3 * 366 + 10 = 1108 days old, which is past three years with any leap day and
    // well short of four. The chair's 100 days are expected to show as 1 Jahr, so the count does
    // not start at 0.
    client->setInventorys(makeList<InventoryItem>(
        {owned(QStringLiteral("Laptop"), daysAgo(3 * 366 + 10)),
         owned(QStringLiteral("Stuhl"), daysAgo(100))}));

    const auto templ = [](const QString &title, int kind, const QString &number,
                          const QString &account) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(title));
        item->setValue(ItemKey::kind, Value::fromInt(kind));
        item->setValue(ItemKey::accountNumber, Value::text(number));
        item->setValue(ItemKey::account, Value::text(account));
        return item;
    };
    // Kind 1 is expected as an expense, 2 as income and 0 as neither. Number and account of the
    // first template are shown together as 4670 Reisekosten; the last one has neither.
    client->setItems(makeList<Item>(
        {templ(QStringLiteral("Reise"), 1, QStringLiteral("4670"), QStringLiteral("Reisekosten")),
         templ(QStringLiteral("Vortrag"), 2, QStringLiteral("8400"), QStringLiteral("Erlöse")),
         templ(QStringLiteral("Sonstiges"), 0, QString(), QString())}));

    // The windows that show them, each opened as a user opens it.
    action(QStringLiteral("kassenBuchButton"))->trigger();
    action(QStringLiteral("inventoryButton"))->trigger();
    action(QStringLiteral("uebersichtBuchButton"))->trigger();
    // The search sheet may still be open from a placement row, filled before these records
    // existed. Closing it first makes the action open it afresh with the new entries.
    if (auto *search = widgetNamed<QWidget>(QStringLiteral("searchWindow")))
        if (search->isVisible())
            search->close();
    action(QStringLiteral("searchButton"))->trigger();
}

// What the tables and fields show of a stored value, on the windows a user opens. A view's
// row is the one with `rowText` in one of its cells; a label ("tfG1") stands alone.
void TestPlacement::transformedValuesShown_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    // Kept as int because the column is declared as int; Qt Test insists that the streamed type
    // matches the column's.
    const int text = Qt::DisplayRole;
    const int colour = Qt::ForegroundRole;
    const int image = Qt::DecorationRole;
    const int background = Qt::BackgroundRole;
    // Shared by the cash book rows and the month labels, so a change of either colour shows up in
    // both places.
    const QColor red = QColor::fromRgbF(0.978f, 0.248f, 0.251f);
    const QColor green = QColor::fromRgbF(0.133f, 0.769f, 0.132f);
    const auto named = [](const char *name) {
        // Wrapped as a QImage, which is what the test later uses to choose the comparison for
        // pictures.
        return QVariant(ControlImages::named(QString::fromLatin1(name)));
    };
    QTest::newRow("year icon") << "years" << "2026" << "Jahr" << image << named("miniYearTemplate");
    QTest::newRow("period icon")
        << "periods" << "Januar" << "Abrechnung" << image << named("miniTabTemplate");
    QTest::newRow("cash paid out")
        << "cashBookItems" << "Briefmarken" << "Geschäftsvorfall" << colour << QVariant(red);
    QTest::newRow("cash in and out")
        << "cashBookItems" << "Einlage" << "Kasse" << colour << QVariant(green);
    QTest::newRow("cash nothing")
        << "cashBookItems" << "Nullsumme" << "Nr." << colour << QVariant(QColor(Qt::black));
    QTest::newRow("owned for years")
        << "inventorys" << "Laptop" << "Alter" << text << QVariant(QStringLiteral("3 Jahre"));
    QTest::newRow("owned for months")
        << "inventorys" << "Stuhl" << "Alter" << text << QVariant(QStringLiteral("1 Jahr"));
    QTest::newRow("expense template") << "templateTable" << "Reise" << "Art" << background
                                      << QVariant(QColor::fromRgbF(1.0f, 0.3f, 0.3f, 0.75f));
    QTest::newRow("income template")
        << "templateTable" << "Vortrag" << "Art" << background
        << QVariant(QColor::fromRgbF(0.294f, 0.98f, 0.431f, 0.75f));
    QTest::newRow("template of no kind") << "templateTable" << "Sonstiges" << "Art" << background
                                         << QVariant(QColor(Qt::transparent));
    QTest::newRow("template account") << "templateTable" << "Reise" << "Buchungskonto" << text
                                      << QVariant(QStringLiteral("4670 Reisekosten"));
    // An empty header stands for the column without a title, here the one with the arrow picture.
    QTest::newRow("found expense")
        << "searchTableView" << "Papier" << "" << image << named("tableRedImage");
    QTest::newRow("found income")
        << "searchTableView" << "Honorar" << "" << image << named("tableGreenImage");
    QTest::newRow("open item") << "searchTableView" << "Papier" << "Bezeichnung" << colour
                               << QVariant(QColor::fromRgbF(0.751f, 0.471f, 0.108f));
    QTest::newRow("paid item") << "searchTableView" << "Honorar" << "Bezeichnung" << colour
                               << QVariant(QColor(Qt::black));
    // 1234.5 of tax appears with a thousands point, two decimals and parentheses.
    QTest::newRow("VAT in parentheses") << "searchTableView" << "Honorar" << "USt." << text
                                        << QVariant(QStringLiteral("(1.234,50)"));
    QTest::newRow("taken into the cash book")
        << "searchTableView" << "Papier" << "Kassenbuch" << text
        << QVariant(QStringLiteral("Kassenbucheintrag"));
    QTest::newRow("short marker")
        << "searchTableView" << "Honorar" << "Kassenbuch" << text << QVariant(QString());
    // A label needs neither row nor column, so both stay empty; the test returns before it would
    // look at them.
    QTest::newRow("month lost") << "tfG1" << "" << "" << colour << QVariant(red);
    QTest::newRow("month won") << "tfG2" << "" << "" << colour << QVariant(green);
}

// Reads one value from a label or from a model and compares it by the type of the expected value.
// The value is asked from the view's model, so colours set by a delegate while painting would not
// be seen.
void TestPlacement::transformedValuesShown()
{
    QFETCH(QString, view);
    QFETCH(QString, rowText);
    QFETCH(QString, header);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    makeBooks();

    // Tried first for every row; for the name of a table no QLabel is found and the test goes on
    // to the views.
    if (auto *label = widgetNamed<QLabel>(view)) {
        QVERIFY(label->isVisibleTo(label->window()));
        QCOMPARE(label->palette().color(QPalette::WindowText), expected.value<QColor>());
        return;
    }
    // The lists of years and periods are taken from the main window itself, the remaining views by
    // object name.
    QAbstractItemView *shown = view == QLatin1String("years")     ? m_window->yearsView()
                               : view == QLatin1String("periods") ? m_window->periodsView()
                                                                  : widgetNamed<QAbstractItemView>(view);
    QVERIFY2(shown, qPrintable(view));
    const QAbstractItemModel *model = shown->model();
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == header)
            column = c;
    QVERIFY2(column >= 0, qPrintable(header));
    int row = -1;
    // Stops at the first row with the text in any of its cells. Only the displayed text is
    // compared, so it must be given as the table shows it.
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == rowText)
                row = r;
    QVERIFY2(row >= 0, qPrintable(rowText));
    const QVariant value = model->index(row, column).data(role);
    if (expected.metaType() == QMetaType::fromType<QImage>()) {
        // Two null images are equal, so a picture that could not be loaded would otherwise match a
        // cell without one.
        QVERIFY(!expected.value<QImage>().isNull());
        QCOMPARE(value.value<QImage>(), expected.value<QImage>());
    } else if (expected.metaType() == QMetaType::fromType<QColor>()) {
        // Compared as 8-bit channels, since QColor's own comparison also looks at how a colour was
        // specified. A cell that sets no colour gives an invalid QColor, whose rgba() is opaque
        // black, and so agrees with the rows that expect black.
        QCOMPARE(value.value<QColor>().rgba(), expected.value<QColor>().rgba());
    } else {
        QCOMPARE(value.toString(), expected.toString());
    }
}

// The frosted glass lies over the whole of the main window's content while the entry window is
// open, the attachment panel and the toolbars included; only the menu bar stays free. It is gone
// once the entry window closes.
void TestPlacement::overlayCoversTheContent()
{
    // An entry can be added only to an existing period, so the books have to be there before the
    // action is triggered.
    makeBooks();
    // Large enough for the attachment panel and the content side by side, so that the centre of
    // each is really visible.
    m_window->resize(1600, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *dock = m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"));
    QVERIFY(dock);
    dock->show();
    auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("blurredView"));
    QVERIFY(overlay);
    // Checked before the entry window opens, so that the later check proves a change.
    QVERIFY(!overlay->isVisible());
    action(QStringLiteral("addItem"))->trigger();
    // The entry window is a window of its own, hence the search through all widgets.
    QWidget *entryWindow = widgetNamed<QWidget>(QStringLiteral("itemWindow"));
    QVERIFY(entryWindow);
    QTRY_VERIFY(entryWindow->isVisible());
    QVERIFY(overlay->isVisible());
    const QWidget *content = m_window->centralWidget();
    QVERIFY(content->width() > 500);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a menu bar 25 high
    // at the top, bottom() is 24: the overlay begins at 25 and is 1000 - 24 - 1 = 975 high.
    QCOMPARE(overlay->geometry(),
             QRect(0, m_window->menuBar()->geometry().bottom() + 1, m_window->width(),
                   m_window->height() - m_window->menuBar()->geometry().bottom() - 1));
    // Nothing of the content shows through unfrosted: the overlay is the topmost widget there,
    // over the entries and over the attachment panel alike; the menus stay within reach.
    QCOMPARE(m_window->childAt(content->geometry().center()), overlay);
    // A hidden panel would make the next comparison meaningless, as its place could then belong to
    // something else. childAt() returns the topmost visible child at the point.
    QVERIFY(dock->isVisible());
    QCOMPARE(m_window->childAt(dock->geometry().center()), overlay);
    QVERIFY(m_window->childAt(m_window->menuBar()->geometry().center()) != overlay);
    entryWindow->close();
    // Closing the entry window may take the overlay away only once events have run, so this is
    // waited for.
    QTRY_VERIFY(!overlay->isVisible());
}

// Creates the QApplication that the widgets need and runs the slots in the order of their
// declaration, which also decides which test fills the books.
QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
