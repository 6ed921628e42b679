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
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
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

private:
    QWidget *window(const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<IBookController> m_manual;
};

void TestPlacement::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    Settings::resetShared(m_dir.filePath(QStringLiteral("placement.conf")));
    m_alerts = std::make_unique<ScriptedAlerts>();
    m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
    m_window = std::make_unique<MainWindow>(m_delegate.get());
    installProgram(*m_window, *m_delegate, Settings::shared());
    m_alerts->answer(0);
    QVERIFY(m_delegate->awakeFromNib(m_window.get()));
    QVERIFY(
        QTest::qWaitFor([] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
    m_window->guiController()->showAbout();
    m_window->guiController()->showFeedback();
    m_window->guiController()->openNewsletter();
    m_window->guiController()->showFirstPanel();
    m_manual = std::make_unique<IBookController>();
}

void TestPlacement::cleanupTestCase()
{
    m_manual.reset();
    m_window.reset();
    m_delegate.reset();
    m_alerts.reset();
}

QWidget *TestPlacement::window(const QString &name)
{
    if (name == QLatin1String("main"))
        return m_window.get();
    if (name == QLatin1String("about"))
        return m_window->guiController()->aboutWindow();
    if (name == QLatin1String("manual"))
        return m_manual.get();
    GUIController *gui = m_window->guiController();
    if (name == QLatin1String("welcome"))
        return gui->welcomeSheet();
    if (name == QLatin1String("first steps"))
        return m_window->findChild<QDialog *>(QStringLiteral("firstPanel"));
    if (name == QLatin1String("help"))
        return gui->helpWindow();
    if (name == QLatin1String("feedback"))
        return gui->feedbackController();
    if (name == QLatin1String("newsletter"))
        return gui->newsletterWindow();
    // The attachment windows by their names.
    return m_window->findChild<QWidget *>(name);
}

namespace {

template<typename T>
bool isA(QWidget *widget)
{
    return dynamic_cast<T *>(widget) != nullptr;
}

const QHash<QString, bool (*)(QWidget *)> &casts()
{
    static const QHash<QString, bool (*)(QWidget *)> table = {
        {QStringLiteral("QXSidebarBox"), &isA<QXSidebarBox>},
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
    return table;
}

} // namespace

void TestPlacement::controlsInTheirWindows_data()
{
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
}

void TestPlacement::controlsInTheirWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QString, className);
    QWidget *top = this->window(window);
    QVERIFY(top);
    QWidget *found = nullptr;
    // The window itself may be the control.
    QList<QWidget *> candidates{top};
    candidates += top->findChildren<QWidget *>();
    for (QWidget *child : candidates) {
        // The drawn boxes, coloured buttons and bar windows declare no meta-object of their own:
        // their C++ type tells.
        const auto cast = casts().constFind(className);
        const bool isClass = cast != casts().cend()
                                 ? (*cast)(child)
                                 : child->inherits(className.toLatin1().constData());
        if ((widget.isEmpty() || child->objectName() == widget) && isClass) {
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
    help->resize(900, 560);
    QVERIFY(help->controller());
    QCOMPARE(help->controller()->simpleVerticalSplitView(), help);
    for (const int dragged : {40, 184, 600})
        QCOMPARE(help->constrainedPosition(dragged, 1), 184);

    // Years above periods: the years keep 135, the periods what the window's height above 417
    // leaves.
    QXSplitView *side = nullptr;
    for (auto *split : m_window->findChildren<QXSplitView *>())
        if (split->orientation() == Qt::Vertical)
            side = split;
    QVERIFY(side);
    QCOMPARE(side->controller()->simpleHorizontalSplitView(), side);
    m_window->resize(1024, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(side->constrainedPosition(10, 1), 135);
    QVERIFY(side->constrainedPosition(side->height(), 1) < side->height());
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
