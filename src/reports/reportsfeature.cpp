/*
 * Puts the custom reports action into the main window and opens the reports window in two stages,
 * so the event loop keeps turning meanwhile. openCustomReports turns each period of the current
 * years into a GatherRun, a slice per turn; startGatheringJob then joins the runs in a long job
 * and builds the window in its done handler. Both stages share one CustomReportsOpening, a child
 * of the main window: its flag holds off a second gathering, its pointer lets the next opening
 * delete the window before. Controllers and settings are captured by reference, so they must
 * outlive these callbacks.
 */
#include "reports/reportsfeature.h"

#include "app/controllertree.h"
#include "app/featurehost.h"
#include "model/recordkeys.h"
#include "platform/longwork.h"
#include "platform/settings.h"
#include "platform/slicedsnapshot.h"
#include "reports/customreport.h"
#include "reports/reportswindowcontroller.h"
#include "controls/windowgeometry.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

// Null records are left out, so a position in the result need not match the one in
// arrangedObjects.
QStringList titles(const ListController *controller, const QString &key)
{
    QStringList out;
    for (const RecordPtr &record : controller->arrangedObjects()) {
        if (record)
            out << record->text(key);
    }
    return out;
}

// Every entry the books hold now, of every client: switching to another client leaves the
// window's entries in the books, so only a deletion (or another database) takes them away.
QSet<const Item *> entriesInBooks(ControllerTree &controllers)
{
    // Bare addresses, for comparison only: the set owns no entry, so it is built anew for each use
    // and not kept.
    QSet<const Item *> entries;
    const RecordListRef clients = controllers.clients()->content();
    for (qsizetype c = 0; c < clients.size(); ++c) {
        const auto client = std::dynamic_pointer_cast<Client>(clients.at(c));
        if (!client || !client->theYears())
            continue;
        for (const YearPtr &year : *client->theYears()) {
            if (!year || !year->thelists())
                continue;
            for (const ThelistPtr &period : *year->thelists()) {
                if (!period || !period->items())
                    continue;
                for (const ItemPtr &item : *period->items())
                    entries.insert(item.get());
            }
        }
    }
    return entries;
}

// Beside the main window: the custom reports window opened last and whether a gathering runs.
class CustomReportsOpening : public QObject
{
public:
    explicit CustomReportsOpening(QObject *parent)
        : QObject(parent)
    {
        // openingOf finds the object again by this name, so the two strings must stay the same.
        setObjectName(QStringLiteral("customReportsOpening"));
    }

    // Becomes null by itself when the window is destroyed, so deleting through it at the next
    // opening cannot hit a dead window.
    QPointer<ReportsWindowController> current;
    bool gathering = false;
};

// Finds the main window's opening or makes it on first use. The class has no Q_OBJECT macro, so it
// is looked up as a plain QObject by name and then told apart by dynamic_cast.
CustomReportsOpening *openingOf(QWidget *mainWindow)
{
    auto *opening = dynamic_cast<CustomReportsOpening *>(mainWindow->findChild<QObject *>(
        QStringLiteral("customReportsOpening"), Qt::FindDirectChildrenOnly));
    return opening ? opening : new CustomReportsOpening(mainWindow);
}

void startGatheringJob(QWidget *mainWindow, ControllerTree &controllers, Settings &settings,
                       std::function<void()> showManual,
                       std::vector<CustomReport::GatherRun> runs)
{
    struct Outcome
    {
        std::vector<CustomReport::GatherRun> runs; // let go on the main thread
        CustomReport::Gathered gathered;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->runs = std::move(runs);
    LongJob job;
    // The title a new window starts with names the job.
    job.name = UiText::verbatim(QStringLiteral("Bericht"));
    job.window = mainWindow;
    job.work = [outcome](JobControl &control) {
        outcome->gathered = CustomReport::joinRuns(
            outcome->runs, [&control](double share) { return control.progress(share); });
    };
    QPointer<QWidget> window(mainWindow);
    job.done = [window, &controllers, &settings, showManual = std::move(showManual),
                outcome](bool finished) {
        // The entries and runs are let go before the checks below, so this also happens when the
        // window is gone or the job was stopped.
        const CustomReport::Gathered gathered = std::move(outcome->gathered);
        outcome->gathered = {};
        outcome->runs.clear();
        if (!window)
            return;
        CustomReportsOpening *opening = openingOf(window);
        // Cleared before the look at finished: after a stopped gathering the action must work
        // again.
        opening->gathering = false;
        if (!finished)
            return;
        auto *reports = new ReportsWindowController(settings, showManual, window);
        opening->current = reports;
        // The order matters from here: setBooks comes after setArray because it at once removes
        // from that array what was deleted during the gathering.
        reports->setBeginDate(gathered.earliest, QDate::currentDate());
        reports->setArray(gathered.entries, titles(controllers.accounts(), AccountKey::title),
                          titles(controllers.groups(), GroupKey::title));
        reports->setBooks([&controllers] { return entriesInBooks(controllers); });
        WindowGeometry::centreAndShow(reports);
    };
    LongWork::current().start(std::move(job));
}

} // namespace

void openCustomReports(QWidget *mainWindow, ControllerTree &controllers, Settings &settings,
                       std::function<void()> showManual)
{
    CustomReportsOpening *opening = openingOf(mainWindow);
    if (opening->gathering)
        return;
    // Set before the first slice, since the action can be triggered again while the slices wait
    // for their next turn.
    opening->gathering = true;
    // Every opening starts with fresh filters and title.
    delete opening->current.data();

    struct State
    {
        // A list of its own, so years or periods changed between two turns do not shift what next
        // points at.
        QList<ThelistPtr> periods;
        qsizetype next = 0;
        std::vector<CustomReport::GatherRun> runs;
    };
    auto state = std::make_shared<State>();
    for (const YearPtr &year : controllers.currentYears()) {
        if (year && year->thelists())
            state->periods.append(*year->thelists());
    }
    state->runs.reserve(size_t(state->periods.size()));
    QPointer<QWidget> window(mainWindow);
    // The function holds itself only weakly, as a strong pointer would be a cycle that keeps it
    // and the state for good.
    auto step = std::make_shared<std::function<void()>>();
    *step = [state, window, &controllers, &settings, showManual = std::move(showManual),
             weakStep = std::weak_ptr<std::function<void()>>(step)] {
        if (!window)
            return;
        // The dates of a few thousand entries per turn; the periods' lists are kept as they are.
        qsizetype taken = 0;
        // The limit is checked before a period, not within it, so a turn can overshoot: with a
        // slice of 4000, two periods of 3000 entries both go into one turn.
        while (state->next < state->periods.size() && taken < SlicedSnapshot::defaultSlice) {
            const ThelistPtr &period = state->periods.at(state->next++);
            if (!period || !period->items())
                continue;
            state->runs.push_back(CustomReport::gatherRun(*period));
            // An empty period counts as one, so a long row of empty periods ends the turn as well.
            taken += std::max<qsizetype>(1, period->items()->size());
        }
        if (state->next < state->periods.size()) {
            // The waiting timer owns the function until the next turn; after the last slice no
            // timer does, and the state goes with it.
            if (auto again = weakStep.lock())
                QTimer::singleShot(0, window, [again] { (*again)(); });
            return;
        }
        startGatheringJob(window, controllers, settings, showManual, std::move(state->runs));
    };
    (*step)();
}

void installReportsFeature(FeatureHost &host, ControllerTree &controllers, Settings &settings)
{
    QWidget *window = host.mainWidget();
    auto *action = new QAction(QStringLiteral("Eigene Berichte …"), window);
    action->setObjectName(QStringLiteral("customReportsButton"));
    // Only the newest window is kept: every opening starts with fresh filters and title.
    QObject::connect(action, &QAction::triggered, window, [&host, window, &controllers, &settings] {
        openCustomReports(window, controllers, settings, [&host] { host.showManual(); });
    });
    host.adoptAction(action);
}
