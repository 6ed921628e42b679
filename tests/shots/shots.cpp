// The screenshot driver of scripts/shots: starts the program's windows as main() does, on a
// book with a few entries, opens the windows named on the command line one after the other and
// saves the whole screen (window frames of the window manager included) as <dir>/<name>.png.
// Names: main, entry-new, entry-edit.
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "entries/addcontroller.h"
#include "entries/entriesfeature.h"
#include "entries/entrywindow.h"
#include "entries/vatcalculation.h"
#include "model/recordkeys.h"
#include "platform/localization.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"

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
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    installShell(window, delegate, *entries);
    installEntriesFeature(window, *entries);
    alerts.answer(0); // the disclaimer of the first start
    if (!delegate.awakeFromNib(&window))
        return 1;
    if (!QTest::qWaitFor([&] { return settings.boolForKey(Migration::doneKey); }, 10000))
        return 1;
    settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
    settings.setBool(QStringLiteral("firstStepsDone"), true);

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
        } else {
            std::fprintf(stderr, "unknown window: %s\n", qPrintable(name));
            ++failures;
        }
    }
    // Nothing of this book is kept.
    return failures;
}
