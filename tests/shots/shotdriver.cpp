// Opens the windows named on the command line one after the other over a made-up client and
// saves a picture of the whole screen for each, for scripts/shots. Not a test: a developer looks
// at the pictures.
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "entries/addcontroller.h"
#include "entries/entriesfeature.h"
#include "entries/entrydrawers.h"
#include "entries/entrypanes.h"
#include "entries/entrywindow.h"
#include "entries/labelwindow.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"
#include "shell/shellinstall.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Keeps the event loop running for at least ms milliseconds, so that painting, timers and queued
// calls go on, which a sleep would stop. The slices of 20 ms bring the clock check round again
// even when many events are waiting.
void settle(int ms = 700)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits the default 700 ms for the windows to be painted and then grabs window 0, which is the
// whole screen, so drawers and popovers that are windows of their own are in the picture too.
void shoot(const QString &dir, const QString &name)
{
    settle();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    screen.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Goes the way a user would: trigger the action, choose text in the pop-up, press OK. The caller
// must pass the LabelWindow that belongs to the action, and text must be in its list, as
// findText() gives -1 for anything else and that clears the choice.
void label(AddController &entries, const char *action, QWidget *window, const QString &text)
{
    entries.action(QString::fromLatin1(action))->trigger();
    auto *labels = qobject_cast<LabelWindow *>(window);
    labels->popUp()->setCurrentIndex(labels->popUp()->findText(text));
    labels->okButton()->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's name counts as the first argument, so three are the least: name, folder and
    // one scene.
    if (args.size() < 3) {
        qWarning("usage: shotdriver <folder> <scene>...");
        return 2;
    }
    const QString dir = args.at(1);
    ScriptedAlerts alerts;
    // Laid down before the delegate starts, so that a question asked during the start finds its
    // answer waiting.
    alerts.answer(0);
    Settings &settings = Settings::shared();
    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    installShell(window, delegate, *entries);
    installEntriesFeature(window, delegate, *entries);
    if (!delegate.awakeFromNib(&window))
        return 1;
    // The scenes need the migration finished. Its key is looked at every 100 ms or so, and
    // settle() runs the events in between that work started on the event loop depends on.
    while (!settings.boolForKey(Migration::doneKey))
        settle(100);
    settle(500);
    // Hidden before the main window is shown, otherwise it would lie over the pictures.
    window.guiController()->welcomeSheet()->hide();
    window.show();
    settings.setFloat(QStringLiteral("prefs1Rate"), 19);
    settings.setFloat(QStringLiteral("prefs2Rate"), 7);

    // A year, a period, an income and a template.
    label(*entries, "addYear", entries->yearWindow(), QStringLiteral("2026"));
    // Comes after the year, because a period is kept inside one.
    label(*entries, "addList", entries->listWindow(), QStringLiteral("Januar"));
    ListController *templates = delegate.controllers().templates();
    // The two templates differ in kind (1 and 2) and in taxTag (2 and 1), so the list shows one of
    // each sort.
    const RecordPtr train = templates->add();
    train->setValue(ItemKey::title, Value::text(QStringLiteral("Bahnfahrt Berlin")));
    train->setValue(ItemKey::kind, Value::fromInt(1));
    train->setValue(ItemKey::amount, Value::fromFloat(89.9f));
    train->setValue(ItemKey::taxBool, Value::fromBool(true));
    train->setValue(ItemKey::taxTag, Value::fromInt(2));
    const RecordPtr advice = templates->add();
    advice->setValue(ItemKey::title, Value::text(QStringLiteral("Beratung")));
    advice->setValue(ItemKey::kind, Value::fromInt(2));
    advice->setValue(ItemKey::amount, Value::fromFloat(1190));
    advice->setValue(ItemKey::taxBool, Value::fromBool(true));
    advice->setValue(ItemKey::taxTag, Value::fromInt(1));

    for (const QString &scene : args.mid(2)) {
        EntryPanes *panes = entries->entryPanes();
        EntryWindow *entry = entries->entryWindow();
        // Parts of the scene's name add up: "entry-inspector-datev" opens the inspector and
        // presses the DATEV button before one picture is taken, saved under that full name.
        if (scene.startsWith(QLatin1String("entry"))) {
            entries->action(QStringLiteral("addItem"))->trigger();
            entry->titleField()->setText(QStringLiteral("Druckerpapier"));
            if (scene.contains(QLatin1String("inspector")))
                panes->toggleInspector();
            if (scene.contains(QLatin1String("pane")))
                panes->animateItemSplitView();
            if (scene.contains(QLatin1String("drawers"))) {
                panes->dateDrawer()->open();
                panes->itemHelpDrawer()->open();
            }
            if (scene.contains(QLatin1String("datev")))
                panes->datevButton()->click();
            shoot(dir, scene);
            if (QWidget *popover = window.guiController()->openPopover())
                popover->close();
            // These calls are toggles, so the same tests as above run a second time to bring the
            // panes back. Without them the next entry scene would start with the inspector open
            // and its own toggle would close it.
            if (scene.contains(QLatin1String("inspector")))
                panes->toggleInspector();
            if (scene.contains(QLatin1String("pane")))
                panes->animateItemSplitView();
            entries->cancelItemSheet();
        } else if (scene == QLatin1String("year") || scene == QLatin1String("period")) {
            // Both scenes use the same kind of window and differ in the action and the window
            // asked for, so one flag picks the pair. reject() then leaves without taking over a
            // change.
            const bool year = scene == QLatin1String("year");
            entries->action(QString::fromLatin1(year ? "editYear" : "editList"))->trigger();
            auto *labels = qobject_cast<LabelWindow *>(year ? entries->yearWindow()
                                                            : entries->listWindow());
            labels->helpDrawer()->open();
            shoot(dir, scene);
            labels->reject();
        } else if (scene == QLatin1String("templates")) {
            QXPreferencePanel *prefs = window.preferences();
            prefs->selectTab4();
            shoot(dir, scene);
            prefs->hide();
        } else if (scene == QLatin1String("main")) {
            shoot(dir, scene);
        }
    }
    // Written before return, because the window and the delegate are destroyed after it and could
    // still look at the setting then.
    settings.setBool(QStringLiteral("isSaveAllowed"), false);
    return 0;
}
