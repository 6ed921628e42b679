// The screenshot driver of scripts/shots: starts the program's windows as main() does, on a
// book with a few entries, opens the windows named on the command line one after the other and
// saves the whole screen (window frames of the window manager included) as <dir>/<name>.png.
// Names: main, main-dock, entry-new, entry-edit, welcome, assistant, first-steps, help, about,
// feedback, newsletter, period-files.
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "entries/addcontroller.h"
#include "entries/entrywindow.h"
#include "entries/vatcalculation.h"
#include "model/recordkeys.h"
#include "platform/localization.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool shoot(const QString &dir, const QString &name)
{
    settle(700);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool saved = screen.save(path);
    std::printf("%s: %s\n", qPrintable(name), saved ? qPrintable(path) : "not saved");
    return saved;
}

ItemPtr entry(const char *title, const char *receipt, int day, int kind, float sum, bool vat)
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(QString::fromUtf8(title)));
    item->setValue(ItemKey::misc1, Value::text(QString::fromUtf8(receipt)));
    item->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, day), QTime(12, 0))));
    item->setValue(ItemKey::kind, Value::fromInt(kind));
    item->setValue(ItemKey::taxBool, Value::fromBool(vat));
    item->setValue(ItemKey::taxTag, Value::fromInt(vat ? 1 : 0));
    item->setValue(ItemKey::amount, Value::fromFloat(sum));
    item->setValue(ItemKey::group, Value::text(QStringLiteral("Allgemein")));
    VatCalculation::calculate(*item, sum, VatRates{19.0f, 7.0f, std::nullopt});
    return item;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Localization::installTranslator();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kolvar_shots <folder> <window>...\n");
        return 2;
    }
    const QString dir = args.first();
    QDir().mkpath(dir);

    ScriptedAlerts alerts;
    Settings &settings = Settings::shared();
    settings.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), true);
    settings.setBool(QStringLiteral("prefsAlwaysShowFirstStpesMenu"), true);
    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    AddController *entries = installProgram(window, delegate, settings);
    alerts.answer(0); // the disclaimer of the first start
    if (!delegate.awakeFromNib(&window))
        return 1;
    if (!QTest::qWaitFor([&] { return settings.boolForKey(Migration::doneKey); }, 10000))
        return 1;
    settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
    settings.setBool(QStringLiteral("firstStepsDone"), true);
    // The web items and the newsletter need an address to be shown as users with one see them.
    settings.setString(QStringLiteral("webBaseURL"), QStringLiteral("https://example.org"));

    if (!delegate.currentClient())
        delegate.createClient();
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    period->setItems(makeList<Item>({
        entry("Honorar Webseite Müller GmbH", "RE-2026-001", 15, 2, 1190.0f, true),
        entry("Büromaterial", "B-17", 3, 1, 23.8f, true),
        entry("Miete Büro Januar", "M-01", 9, 1, 650.0f, false),
        entry("Beratung", "RE-2026-002", 28, 2, 123456.78f, true),
    }));
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({period}));
    delegate.currentClient()->setTheYears(makeList<Year>({year}));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &window)
            top->hide();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.resize(std::min(1280, screen.width() - 40), std::min(800, screen.height() - 60));
    window.move(screen.topLeft() + QPoint(10, 10));
    window.show();
    window.raise();
    window.activateWindow();
    int failures = 0;
    for (const QString &name : args.mid(1)) {
        if (name == QLatin1String("main")) {
            failures += !shoot(dir, name);
        } else if (name == QLatin1String("entry-new")) {
            entries->action(QStringLiteral("addItem"))->trigger();
            EntryWindow *w = entries->entryWindow();
            QTest::keyClicks(w->titleField(), QStringLiteral("Fahrtkosten"));
            QTest::mouseClick(w->expenseButton(), Qt::LeftButton);
            QTest::keyClicks(w->sumField(), QStringLiteral("42,50"));
            failures += !shoot(dir, name);
            w->close();
        } else if (name == QLatin1String("entry-edit")) {
            delegate.itemsController()->setSelectionIndex(0);
            entries->action(QStringLiteral("editItem"))->trigger();
            failures += !shoot(dir, name);
            entries->entryWindow()->close();
        } else if (name == QLatin1String("main-dock")) {
            window.findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
            failures += !shoot(dir, name);
            window.findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
        } else if (name == QLatin1String("welcome") || name == QLatin1String("assistant")) {
            GUIController *gui = window.guiController();
            gui->showWelcome();
            if (name == QLatin1String("assistant"))
                gui->welcomeSheet()->selectAssi();
            failures += !shoot(dir, name);
            gui->welcomeSheet()->closeWelcomeSheet();
        } else if (name == QLatin1String("first-steps")) {
            window.guiController()->showFirstPanel();
            failures += !shoot(dir, name);
            window.guiController()->closeSheet();
        } else if (name == QLatin1String("help")) {
            window.guiController()->toggleHelp();
            failures += !shoot(dir, name);
            window.guiController()->helpWindow()->close();
        } else if (name == QLatin1String("about")) {
            window.guiController()->showAbout();
            failures += !shoot(dir, name);
            window.guiController()->aboutWindow()->close();
        } else if (name == QLatin1String("feedback")) {
            window.guiController()->showFeedback();
            failures += !shoot(dir, name);
            window.guiController()->feedbackController()->close();
        } else if (name == QLatin1String("newsletter")) {
            window.guiController()->openNewsletter();
            failures += !shoot(dir, name);
            window.guiController()->newsletterWindow()->close();
        } else if (name == QLatin1String("period-files")) {
            window.findChild<QAction *>(QStringLiteral("periodFilesButton"))->trigger();
            failures += !shoot(dir, name);
            window.findChild<QWidget *>(QStringLiteral("periodFilesWindow"))->close();
        } else {
            std::fprintf(stderr, "unknown window: %s\n", qPrintable(name));
            ++failures;
        }
    }
    // Nothing of this book is kept.
    return failures;
}
