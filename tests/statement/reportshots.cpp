// Screenshot driver for the VAT return, the print sheet, the year reports, the custom reports
// and the print preferences: builds a small book in memory, opens each window named on the
// command line in turn, grabs the whole screen (with the window manager's frame) and writes the
// documents' PDFs beside the pictures. Run through scripts/shots-reports.

#include "app/controllertree.h"
#include "app/kolvarappdelegate.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "journal/reportrendering.h"
#include "journal/yearreports.h"
#include "model/account.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "controls/reportpreviewwindow.h"
#include "platform/localization.h"
#include "platform/longwork.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "reports/customreport.h"
#include "reports/reportswindowcontroller.h"
#include "shell/preferencepanel.h"
#include "controls/windowgeometry.h"
#include "statement/overviewdocument.h"
#include "statement/periodprintsheet.h"
#include "statement/printjob.h"
#include "statement/statementcontroller.h"
#include "statement/statementdocument.h"
#include "statement/statementfiles.h"
#include "statement/voranmeldungwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Builds one entry whose direction comes from the sign of gross: below zero is an expense, zero or
// more an income. The VAT is passed as a positive number either way and moves the gross towards
// zero to give the net, so -53.5 with 3.5 becomes -50 and 2225.30 with 355.30 becomes 1870. The
// income and expense amounts are both written, with 0 on the side that doesn't apply, and the open
// amounts repeat gross and net only when unpaid is set.
ItemPtr entry(const QString &title, const QDate &date, double gross, double vat, int tag,
              const QString &number, const QString &account, bool unpaid = false)
{
    auto item = std::make_shared<Item>();
    const bool expense = gross < 0;
    const float g = float(gross);
    const float net = expense ? g + float(vat) : g - float(vat);
    // Narrows each amount to float before it is stored, so the entry carries single precision even
    // where the caller computed in double.
    const auto set = [&](const QString &key, float value) {
        item->setValue(key, Value::fromFloat(value));
    };
    item->setValue(ItemKey::title, Value::text(title));
    item->setValue(ItemKey::date, Value::date(QDateTime(date, QTime(12, 0))));
    item->setValue(ItemKey::kind, Value::fromInt(expense ? 1 : 2));
    item->setValue(ItemKey::taxBool, Value::fromBool(vat != 0));
    // An entry without VAT gets tag 0 whatever the caller passed, and its rate is 0 as well. With
    // VAT, tag 2 means 7 % and any other tag 19 %.
    item->setValue(ItemKey::taxTag, Value::fromInt(vat != 0 ? tag : 0));
    item->setValue(ItemKey::number, Value::text(number));
    item->setValue(ItemKey::misc1, Value::text(QStringLiteral("B-%1").arg(date.day())));
    item->setValue(ItemKey::account, Value::text(account));
    item->setValue(ItemKey::group, Value::text(QStringLiteral("Büro")));
    item->setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
    set(ItemKey::taxPerecent, vat != 0 ? (tag == 2 ? 7 : 19) : 0);
    set(ItemKey::taxFeeGet, expense ? float(vat) : 0);
    set(ItemKey::taxFeePay, expense ? 0 : float(vat));
    set(ItemKey::finalAmount, g);
    set(ItemKey::finalAmountWith, g);
    set(ItemKey::finalAmountWithout, net);
    set(ItemKey::expenseWith, expense ? g : 0);
    set(ItemKey::expenseWithout, expense ? net : 0);
    set(ItemKey::incomeWith, expense ? 0 : g);
    set(ItemKey::incomeWithout, expense ? 0 : net);
    set(ItemKey::openWith, unpaid ? g : 0);
    set(ItemKey::openWithout, unpaid ? net : 0);
    return item;
}

// Makes one period of 2026 with 28 entries, an income and an expense on each of 14 days. Month
// must be 1 to 12, because it goes straight into the dates.
ThelistPtr period(const QString &title, int month, bool filed)
{
    auto list = std::make_shared<Thelist>();
    list->setValue(ThelistKey::title, Value::text(title));
    list->setValue(ThelistKey::taxBool, Value::fromBool(filed));
    list->setValue(ThelistKey::date, Value::date(QDateTime(QDate(2026, month, 28), QTime(9, 0))));
    list->setValue(ThelistKey::payment, Value::fromFloat(1234.56f));
    QList<ItemPtr> items;
    for (int i = 0; i < 14; ++i) {
        // Every second day from the 1st: i = 13 gives the 27th, so the dates exist in February
        // too.
        const QDate date(2026, month, 1 + i * 2);
        // Gross rises by 10 and VAT by 1 per step, so the nets run 1870, 1879, 1888 and so on. The
        // number joins month and index, as in RE-2026-100 for the first income of January and
        // RE-2026-313 for the last of March, which keeps it unique across periods. The income at i
        // == 3 is the one unpaid entry of the period.
        items << entry(QStringLiteral("Honorar Beratung Projekt %1").arg(i + 1), date,
                       2225.30 + i * 10, 355.30 + i, 1,
                       QStringLiteral("RE-2026-%1").arg(month * 100 + i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("Erlöse 19 %"), i == 3)
              << entry(QStringLiteral("Fachliteratur"), date, -53.5, 3.5, 2,
                       QStringLiteral("%1").arg(i), QStringLiteral("Bücher"));
    }
    list->setItems(makeList<Item>(items));
    return list;
}

// Waits in a nested event loop, so painting, timers and queued signals go on while the caller
// stands still. The first timeout ends the loop. It needs the QApplication to exist, and slots may
// run before it returns.
void settle(int ms = 700)
{
    QTimer timer;
    timer.start(ms);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
}

void grab(const QString &dir, const QString &name)
{
    // A window just shown or changed is painted only once events are processed, so the wait has to
    // come before the picture is taken.
    settle();
    // Window id 0 stands for the whole screen, so anything still open from an earlier step would
    // be in the picture too. This is why the branches in main close or destroy their windows.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    std::printf("%s\n", qPrintable(name));
}

// Replaces a file that is already there. If the path can't be opened, nothing is written and the
// run goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own texts in German, as the program has them.
    Localization::installTranslator();
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kolvar_reportshots <out-dir> [window...]\n");
        return 2;
    }
    const QString out = args.first();
    QDir().mkpath(out);
    QStringList windows = args.mid(1);
    // With only the output folder given, every window is taken in this order. A name that matches
    // no branch in the loop below is passed over without a message.
    if (windows.isEmpty()) {
        windows = {QStringLiteral("voranmeldung"), QStringLiteral("abrechnung-drucken"),
                   QStringLiteral("jahresberichte"), QStringLiteral("eigene-berichte"),
                   QStringLiteral("einstellungen"), QStringLiteral("pdf")};
    }

    // Declared ahead of the controllers and windows, so these two are destroyed after them.
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    // The one settings object is handed to all controllers below. The values are set before any of
    // them is constructed, so they hold from the start.
    Settings &settings = Settings::shared();
    settings.setBool(EntrySettings::firstStepsDone, true);
    settings.setBool(JournalSettings::patience, true);
    settings.setBool(QStringLiteral("prefsPrintCurrency"), true);
    settings.setBool(QStringLiteral("showUnpaidOption"), true);
    settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster Beratung GmbH"));
    settings.setString(QStringLiteral("prefsTaxID"), QStringLiteral("12/345/67890"));
    settings.setDouble(QStringLiteral("prefs1Rate"), 19);
    settings.setDouble(QStringLiteral("prefs2Rate"), 7);
    settings.setString(QStringLiteral("prefs1RateTitle"), QStringLiteral("Regelsteuersatz"));
    settings.setString(QStringLiteral("prefs2RateTitle"), QStringLiteral("Ermäßigter Steuersatz"));

    ControllerTree tree(settings);
    auto client = std::make_shared<Client>();
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    // January and March are filed, February is not, so both states occur in the year.
    year->setThelists(makeList<Thelist>({period(QStringLiteral("Januar"), 1, true),
                                         period(QStringLiteral("Februar"), 2, false),
                                         period(QStringLiteral("März"), 3, true)}));
    client->setTheYears(makeList<Year>({year}));
    auto account = std::make_shared<Account>();
    account->setValue(AccountKey::number, Value::text(QStringLiteral("8400")));
    account->setValue(AccountKey::title, Value::text(QStringLiteral("Erlöse 19 %")));
    client->setAccounts(makeList<Account>({account}));
    // The book is filled from the inside out, and the tree gets the client only when its year and
    // accounts are complete. The selection follows, since index 0 needs content to point at.
    tree.clients()->setContent(makeList<Client>({client}));
    tree.years()->setSelectionIndex(0);

    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Kolvar"));
    mainWindow.resize(900, 600);
    mainWindow.show();

    // Shared by all windows of the run, so selections and settings changed for one window stay in
    // force for the next. The main window is declared earlier and therefore outlives it.
    StatementController statement(tree, settings, &mainWindow);
    for (const QString &window : windows) {
        if (window == QLatin1String("voranmeldung")) {
            statement.action(QStringLiteral("voranmeldungButton"))->trigger();
            // Fetched after the action has been triggered, because that is what opens the window.
            VoranmeldungWindow *w = statement.voranmeldungWindow();
            grab(out, QStringLiteral("voranmeldung-kennzahlen"));
            w->taxHelpButton->setChecked(true);
            grab(out, QStringLiteral("voranmeldung-hilfe"));
            w->tabs->setCurrentIndex(1);
            grab(out, QStringLiteral("voranmeldung-abrechnung"));
            w->close();
        } else if (window == QLatin1String("abrechnung-drucken")) {
            statement.action(QStringLiteral("printButton"))->trigger();
            grab(out, QStringLiteral("abrechnung-drucken"));
            statement.printSheet()->close();
        } else if (window == QLatin1String("jahresberichte")) {
            // Lives only for this branch, so each run through it starts with a fresh controller.
            JournalController journal(tree, settings, &mainWindow);
            journal.openJournalWindow();
            grab(out, QStringLiteral("jahresberichte"));
            // The preview of the periods overview, its pages and their pictures.
            journal.journalWindow()->kindButton(YearReports::PeriodsOverview)->click();
            journal.journalWindow()->previewButton()->click();
            // Polls in short steps and lets events run in between, so work that reports its end
            // through the event loop can finish. A blocking sleep here would hold it up.
            while (LongWork::current().busy())
                settle(50);
            grab(out, QStringLiteral("jahresberichte-vorschau"));
            journal.previewWindow()->close();
            journal.journalWindow()->close();
        } else if (window == QLatin1String("eigene-berichte")) {
            // The main window as parent would delete it only at the end of main, hence the
            // explicit delete after the last picture, which takes it off the screen for the
            // windows that follow.
            auto *reports = new ReportsWindowController(settings, [] {}, &mainWindow);
            QList<ItemPtr> all;
            for (const ThelistPtr &p : *year->thelists())
                all << *p->items();
            // Spans all three periods, whose entries run from 1 January to 27 March.
            reports->setBeginDate(QDate(2026, 1, 1), QDate(2026, 3, 31));
            // The account title has to be spelled as the incomes carry it. The expenses are booked
            // to "Bücher", which is not in the list, while the group "Büro" is on every entry.
            reports->setArray(all, {QStringLiteral("Erlöse 19 %")}, {QStringLiteral("Büro")});
            WindowGeometry::centreAndShow(reports);
            grab(out, QStringLiteral("eigene-berichte"));
            // With the chart and its figures, as after "Filter anwenden".
            reports->setFilter();
            while (reports->isBusy())
                settle(50);
            grab(out, QStringLiteral("eigene-berichte-gefiltert"));
            // Clicked only after the filter run has ended, and waited for in the same way.
            reports->previewButton()->click();
            while (reports->isBusy())
                settle(50);
            grab(out, QStringLiteral("eigene-berichte-vorschau"));
            delete reports;
        } else if (window == QLatin1String("einstellungen")) {
            KolvarAppDelegate delegate(settings);
            // Takes a pointer to the delegate, which must stay alive longer and is therefore
            // declared first.
            QXPreferencePanel prefs(&delegate, &mainWindow);
            prefs.showPrefs();
            grab(out, QStringLiteral("einstellungen-allgemein"));
            prefs.changePanes(QXPreferencePanel::Taxes);
            grab(out, QStringLiteral("einstellungen-steuern"));
            prefs.changePanes(QXPreferencePanel::Templates);
            grab(out, QStringLiteral("einstellungen-vorlagen"));
        } else if (window == QLatin1String("pdf")) {
            // Picks January, the first period, as the one to be printed.
            tree.lists()->setSelectionIndex(0);
            // As the print sheet makes them: the statement and the overview with its list.
            settings.setBool(OverviewDocument::withListKey(), true);
            statement.action(QStringLiteral("printButton"))->trigger();
            // The test for a missing sheet must stand before isBusy(), which would otherwise be
            // called on a null pointer. The PDFs are read only when neither the shared work nor
            // the sheet is busy.
            while (LongWork::current().busy() || !statement.printSheet() ||
                   statement.printSheet()->isBusy())
                settle(50);
            write(out + QStringLiteral("/abrechnung.pdf"), statement.currentPDF());
            // The overview is taken from the file at this path, unlike the statement, which the
            // controller returns as bytes. If it can't be opened, uebersicht.pdf is not written.
            QFile overview(StatementFiles::overviewPdfPath());
            if (overview.open(QIODevice::ReadOnly))
                write(out + QStringLiteral("/uebersicht.pdf"), overview.readAll());
            statement.printSheet()->close();
            const YearReports::Input in = ReportRendering::input(
                settings, year, *year->thelists(),
                {account}, QStringLiteral("€"), QDate::currentDate());
            // The same input serves all four kinds, giving bericht1.pdf to bericht4.pdf.
            for (int kind = 1; kind <= 4; ++kind) {
                write(out + QStringLiteral("/bericht%1.pdf").arg(kind),
                      ReportRendering::pdf(
                          YearReports::generate(kind, in, ReportRendering::texts(settings))));
            }
            // Starts from the settings and then fills in title, range and entries by hand. The
            // currency is "Fr." here, where the year reports above use "€".
            CustomReport::ReportInput custom = CustomReport::ReportInput::fromSettings(
                settings, QStringLiteral("Fr."));
            custom.reportTitle = QStringLiteral("Q1/2026");
            custom.begin = QDate(2026, 1, 1);
            custom.end = QDate(2026, 3, 31);
            custom.withItems = true;
            for (const ThelistPtr &p : *year->thelists())
                custom.entries << *p->items();
            write(out + QStringLiteral("/eigener-bericht.pdf"), CustomReport::reportPdf(custom));
        }
    }
    return 0;
}
