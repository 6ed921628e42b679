#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "controls/qxsidebarbox.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/programinstall.h"
#include "entries/addcontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"
#include "shell/guicontroller.h"
#include "shell/ibookcontroller.h"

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
    return nullptr;
}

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
}

void TestPlacement::controlsInTheirWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QString, className);
    QWidget *top = this->window(window);
    QVERIFY(top);
    QWidget *found = nullptr;
    for (QWidget *child : top->findChildren<QWidget *>()) {
        // The drawn boxes declare no meta-object of their own: their C++ type tells.
        const bool isClass = className == QLatin1String("QXSidebarBox")
                                 ? dynamic_cast<QXSidebarBox *>(child) != nullptr
                                 : child->inherits(className.toLatin1().constData());
        if ((widget.isEmpty() || child->objectName() == widget) && isClass) {
            found = child;
            break;
        }
    }
    QVERIFY2(found, qPrintable(className + QStringLiteral(" ") + widget));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
