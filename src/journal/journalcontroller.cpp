/*
 * Runs the yearly reports and exports and the search over all entries. A chosen kind is stored in
 * the settings; preview, print and PDF export read it back, snapshot the periods in slices and
 * hand a job to LongWork, whose end frees the buttons and runs the follow-up step. Other exports
 * skip the report and write their file from such snapshots in a second kind of job. Jobs work on
 * copies of the periods, while widgets and settings are touched only outside the work functions.
 * The search has its own list, filled on opening and emptied on closing.
 */
#include "journal/journalcontroller.h"

#include "app/firststeps.h"
#include "controls/controlimages.h"
#include "controls/entryrowstyle.h"
#include "controls/openitemcolortransformer.h"
#include "controls/qxiskassenbuchtransformer.h"
#include "controls/qxitemtokindcolortransfomer.h"
#include "controls/qxstringinparanthesestransformer.h"
#include "controls/windowgeometry.h"

#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "app/storagepaths.h"
#include "attachments/attachmentpath.h"
#include "app/entrysettings.h"
#include "journal/journalsettings.h"
#include "journal/journalpdf.h"
#include "journal/journalwindow.h"
#include "controls/reportpreviewwindow.h"
#include "journal/reportrendering.h"
#include "journal/searchdialog.h"
#include "journal/yearentries.h"
#include "journal/yearexport.h"
#include "journal/yearfiles.h"
#include "journal/yearreports.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/longwork.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/slicedsnapshot.h"
#include "platform/workspace.h"
#include "print/printthread.h"
#include "statement/pdfprinting.h"
#include "statement/reportsettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcJournal, "kolvar.journal")

namespace {

const QString datevHint = QStringLiteral(
    "\nKOLVAR UND DATEV SIND WIE BADEWANNEN UND KATZEN: EIGENTLICH NICHT FÜREINANDER GEDACHT!\n\n"
    "DATEV GEHT IMMER, IMMER, IMMER VON EINER DOPPELTEN BUCHFÜHRUNG AUS UND DU BENUTZT KOLVAR "
    "GERADE DESWEGEN, WEIL DU DIES NICHT TUN MUSST!\n\nDATEV VERLANGT ZWINGENDEN NACH EINEM  "
    "GEGENKONTO UND DEM PASSENDEN BUCHUNGSSCHLÜSSEL. BEIM EXPORT VERSUCHT KOLVAR DIES AUS DEN "
    "VORHANDENEN DATEN ZU ERSTELLEN, BZW. ZU 'FAKEN' UND DIES BEDEUTET, DASS DU UND/ODER DER "
    "STEUERBERATER GEGEBENENFALLS BEI EINZELNEN POSTEN NOCH EINMAL HAND ANLEGEN MÜSSEN.\n\n"
    "SPRICH DIES AM BESTEN VORHER MIT IHM AB!\n\nDU KANNST JEDERZEIT IM 'POSTENFENSTER' JEDEM "
    "POSTEN INDIVIDUELL EIN EIGENES GEGENKONTO UND DEN PASSENDEN BUCHUNGSSCHLÜSSEL ZUWEISEN.\n\n"
    "KOLVAR EXPORTIERT VALIDE (!) UND VOR ALLEM 'RICHTIGE' DATEV DATEIEN UND KEINE ALTEN UND "
    "ÜBERHOLTEN POSTAUSTAUSCHDATEN. MANCHE STEUERBERATER MÜSSEN DARAUF HINGEWIESEN WERDEN. "
    "JEDES AKTUELLE VON STEUERBERATERN VERWENDETE PROGRAMM IST IN DER LAGE, DIESE AUCH ZU "
    "IMPORTIEREN!\n\nNATÜRLICH KANN KOLVAR DEN INHALT DEINER EXPORTIERTEN DATEIEN NICHT AUF "
    "RICHTIGKEIT UND SINNIGKEIT ÜBERPRÜFEN! DAFÜR BIST AUSSCHLIESSLICH DU ZUSTÄNDIG!\n\n"
    "FEEDBACK UND VERBESSERUNGSVORSCHLÄGE SIND NATÜRLICH, WIE IMMER, JEDERZEIT WILLKOMMEN!\n");

// Shown at each opening of the journal window for as long as JournalSettings::patience is false.
const QString patienceText = QStringLiteral(
    "Bitte beachte, dass das Erstellen von Berichten etwas Zeit in Anspruch nehmen kann. Je nach "
    "Alter deines Rechners und Umfang deiner Abrechnungen hat dein Rechenknecht jetzt eine Menge zu "
    "tun. Kolvar rödelt jetzt gewaltig im Hintergrund und auch wenn es für dich vielleicht so "
    "aussieht als würde nichts passieren oder gar, als ob das Programm sich aufgehängt hätte - es "
    "ist alles in Ordnung.\n\nDu kannst diesen nervigen Hinweis übrigens auch in den "
    "Einstellungen abstellen.");

void centreAndRaise(QWidget *window)
{
    WindowGeometry::centreAndShow(window);
}

void showError(const QString &text)
{
    Alerts::current().run(UiText(QStringLiteral("Fehler!")), UiText(text));
}

// Takes the result of calls that return an empty text on success, so it can be wrapped around them
// directly.
void showErrorIfAny(const QString &text)
{
    if (!text.isEmpty())
        showError(text);
}

} // namespace

// Sets up the search list, its columns and the two actions; the windows are built only when first
// asked for.
JournalController::JournalController(ControllerTree &controllers, Settings &settings,
                                     QWidget *mainWindow)
    : QObject(mainWindow)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
    , m_tempItems(new ListController(this))
    , m_searchEntries(makeList<Item>())
{
    // This one list stays the content for good: openSearchSheet() and closeSearchSheet() change it
    // in place and then announce the change, instead of setting a new list.
    m_tempItems->setContent(m_searchEntries);
    m_tempItems->setSortDescriptors({ListController::SortDescriptor(ItemKey::date)});
    // No row needs to be selected, so openDetailSheet() and selectedFilePath() both have to cope
    // with a null selection.
    m_tempItems->setAvoidsEmptySelection(false);
    // The kind mark of the row: red for an expense, green for income, blank while the
    // colouring is off.
    ListController::Column kind(ItemKey::finalAmountWith, QString());
    kind.text = [](const Record &) { return QString(); };
    // The setting is read through a reference at each call, so `settings` must outlive this
    // column, and a change counts from the next time the image is asked for.
    kind.image = [&settings](const Record &record) {
        return ControlImages::named(QXItemToKindColorTransfomer::transformedValue(
            record.value(ItemKey::finalAmountWith), settings.boolForKey(EntryRowStyle::hideUglinessKey)));
    };
    // An open item's title reads orange.
    ListController::Column title(ItemKey::title, tr("Bezeichnung"));
    title.color = [](const Record &record) {
        return OpenItemColorTransformer::transformedValue(record.value(ItemKey::unpaidBool));
    };
    ListController::Column vat(ItemKey::taxFee, tr("USt."), Value::Kind::Float,
                               [](const Value &v) {
                                   return QXStringInParanthesesTransformer::transformedValue(v);
                               });
    vat.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Two decimals in the user's locale: 1234.5 reads "1.234,50" in German.
    ListController::Column sum(ItemKey::finalAmountWith, tr("Summe"), Value::Kind::Float,
                               [](const Value &v) { return QLocale().toString(v.floatValue(), 'f', 2); });
    sum.alignment = vat.alignment;
    ListController::Column cashBook(ItemKey::misc9, tr("Kassenbuch"), Value::Kind::Text,
                                    [](const Value &v) {
                                        return QXIsKassenbuchTransformer::transformedValue(v);
                                    });
    m_tempItems->setColumns({
        kind,
        ListController::Column(ItemKey::date, tr("Datum"), Value::Kind::Date,
                               [](const Value &v) {
                                   // Converted to local time before the day is cut out: 23:30 UTC
                                   // on 31 December is already 1 January in Germany.
                                   return QLocale().toString(v.toDateTime().toLocalTime().date(),
                                                             QLocale::ShortFormat);
                               }),
        title,
        sum,
        vat,
        ListController::Column(ItemKey::number, tr("Nummer")),
        ListController::Column(ItemKey::misc1, tr("Beleg")),
        ListController::Column(ItemKey::group, tr("Kategorie")),
        ListController::Column(ItemKey::account, tr("Konto")),
        ListController::Column(ItemKey::comment, tr("Kommentar")),
        cashBook,
    });

    // Named as the main window's buttons that lead here.
    auto *journal = new QAction(tr("Jahresberichte …"), this);
    journal->setObjectName(QStringLiteral("journalButton"));
    connect(journal, &QAction::triggered, this, &JournalController::openJournalWindow);
    auto *search = new QAction(tr("Suche …"), this);
    search->setObjectName(QStringLiteral("searchButton"));
    connect(search, &QAction::triggered, this, &JournalController::openSearchSheet);
    m_actions = {journal, search};
}

// Both windows are created without a parent, so they are deleted here; one that was never opened
// is null, which delete accepts. The search dialog is not deleted here, as it was handed the main
// window.
JournalController::~JournalController()
{
    delete m_window;
    delete m_preview;
}

// Finds an action by the object name the constructor gave it, so renaming one there breaks the
// lookup. An unknown name yields null, which the caller has to check.
QAction *JournalController::action(const QString &name) const
{
    for (QAction *action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Builds and wires the window at the first call and returns the same one afterwards. Code that
// must not bring the window into being, such as endGenerating() and setPackageRunning(), tests
// m_window instead of calling this.
JournalWindow *JournalController::journalWindow()
{
    if (!m_window) {
        m_window = new JournalWindow;
        connect(m_window, &JournalWindow::kindClicked, this, &JournalController::journalButtonTagAction);
        connect(m_window, &JournalWindow::exportKindChosen, this, [this](qint64 kind) {
            // Stored before the hint reads it.
            m_settings.setInteger(JournalSettings::exportKind, kind);
            journalTagKindAction();
        });
        connect(m_window->previewButton(), &QPushButton::clicked, this, &JournalController::previewJournal);
        connect(m_window->printButton(), &QPushButton::clicked, this, &JournalController::printJournal);
        connect(m_window->exportButton(), &QPushButton::clicked, this, &JournalController::exportJournal);
        connect(m_window->steuerberaterButton(), &QPushButton::clicked, this, [this] {
            // Without a package action the button does nothing.
            if (m_packageAction)
                m_packageAction->trigger();
        });
        // setPackageRunning() may have been called before the window existed; the state it
        // remembered is handed over now.
        m_window->setPackageRunning(m_packageRunning);
        // The sign follows the preferences while the window lives, as their pop-up does.
        const auto showCurrency = [this] {
            // The stored number is used as an index into the pop-up and is forced into 0 to 5
            // first: a stored 7 selects entry 5, a stored -1 entry 0.
            m_window->currencyPopUp()->setCurrentIndex(
                int(std::clamp<qint64>(m_settings.integerForKey(ReportSettings::currency), 0, 5)));
        };
        showCurrency();
        // The window is the context of the connection, so the connection ends with it and the
        // lambda does not run for a window already destroyed.
        connect(&m_settings, &Settings::changed, m_window, [showCurrency](const QString &key) {
            if (key == ReportSettings::currency)
                showCurrency();
        });
    }
    return m_window;
}

ReportPreviewWindow *JournalController::previewWindow()
{
    if (!m_preview)
        m_preview = new ReportPreviewWindow;
    return m_preview;
}

SearchDialog *JournalController::searchWindow()
{
    if (!m_search) {
        m_search = new SearchDialog(m_tempItems, m_mainWindow);
        connect(m_search->searchTableView(), &QAbstractItemView::doubleClicked, this,
                &JournalController::openDetailSheet);
        connect(m_search->closeButton(), &QPushButton::clicked, this, &JournalController::closeSearchSheet);
        // Leaving by Escape rejects the dialog without the close button being clicked; both ways
        // must reach closeSearchSheet(), which empties the list.
        connect(m_search, &QDialog::rejected, this, &JournalController::closeSearchSheet);
        connect(m_search->revealButton(), &QPushButton::clicked, this, &JournalController::revealFile);
        connect(m_search->openButton(), &QPushButton::clicked, this, &JournalController::openFile);
        // Back where it was left: a dialog centres itself anew on every opening, each time by
        // another guess of the title bar.
        WindowGeometry::remember(m_search, QStringLiteral("search"), m_search->size());
    }
    return m_search;
}

// Each kind maps to one file name in the application support folder, so a new report replaces the
// earlier one of its kind. Writing, previewing and copying for the export must all take the path
// from here to meet the same file.
QString JournalController::pdfPath(qint64 kind) const
{
    return Paths::applicationSupportFolder() + QLatin1Char('/') + YearReports::fileName(kind);
}

// Null when nothing is selected or the selected object is not a Year; every caller has to allow
// for that.
YearPtr JournalController::selectedYear() const
{
    return std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
}

// Opens the journal window in its starting state, with no kind chosen. It stops with a notice when
// the first steps are not done or there are no periods to report on; the patience text only delays
// it.
void JournalController::openJournalWindow()
{
    m_settings.setBool(JournalSettings::buttonsHidden, true);
    // Books begun by an import hold entries before one was ever typed.
    if (!FirstSteps::done(m_settings, m_controllers)) {
        Alerts::current().run(UiText(QStringLiteral("Hinweis!")),
                              UiText(QStringLiteral(
                                  "Das Erstellen von Jahresberichten steht erst zur Verfügung, "
                                  "nachdem du den ersten Posten erfolgreich angelegt hast.")),
                              {UiText(QStringLiteral("OK"))});
        return;
    }
    if (m_controllers.lists()->arrangedObjects().isEmpty()) {
        Alerts::current().run(UiText(QStringLiteral("Fehler!")),
                              UiText(QStringLiteral("Du hast keinerlei Abrechnungen angelegt.")),
                              {UiText(QStringLiteral("OK"))});
        return;
    }
    if (!m_settings.boolForKey(JournalSettings::patience)) {
        Alerts::current().run(UiText(QStringLiteral("Geduld!")), UiText(patienceText),
                              {UiText(QStringLiteral("OK"))}, AlertStyle::Informational);
    }
    JournalWindow *window = journalWindow();
    // These three stay disabled until journalButtonTagAction() reports a choice, because a report
    // needs a kind.
    window->previewButton()->setEnabled(false);
    window->printButton()->setEnabled(false);
    window->exportButton()->setEnabled(false);
    window->showExportKind(m_settings.integerForKey(JournalSettings::exportKind));
    centreAndRaise(window);
    window->setBusy(false);
    for (int kind = 1; kind <= 4; ++kind)
        window->kindButton(kind)->setChecked(false);
    // 0 belongs to none of the buttons 1 to 4 unchecked above, so the choice of an earlier opening
    // is not carried over.
    m_settings.setInteger(JournalSettings::selectedTag, 0);
    m_settings.setInteger(JournalSettings::selectedTabTag, 0);
}

// Stores the clicked kind, from where generateChosenInBackground() and endGenerating() read it
// later. A tag that is no report kind changes neither the stored one nor the checked button.
void JournalController::journalButtonTagAction(int tag)
{
    m_settings.setBool(JournalSettings::buttonsHidden, false);
    JournalWindow *window = journalWindow();
    if (YearReports::isKind(tag)) {
        // Makes the buttons exclude one another: tag 3 checks button 3 and unchecks 1, 2 and 4.
        for (int kind = 1; kind <= 4; ++kind)
            window->kindButton(kind)->setChecked(kind == tag);
        m_settings.setInteger(JournalSettings::selectedTag, tag);
    }
    window->previewButton()->setEnabled(true);
    window->printButton()->setEnabled(true);
    window->exportButton()->setEnabled(true);
}

// Shows the DATEV hint according to the stored export kind, not an argument. Only the second
// button silences it for good; after the first it comes back with the next choice of DATEV.
void JournalController::journalTagKindAction()
{
    if (m_settings.integerForKey(JournalSettings::exportKind) != YearExport::datevKind
        || m_settings.boolForKey(JournalSettings::dontShowDatevHint))
        return;
    const int choice = Alerts::current().run(
        UiText(QStringLiteral("ACHTUNG! ACHTUNG! ACHTUNG!")), UiText(datevHint),
        {UiText(QStringLiteral("OK, Ich habe verstanden")),
         UiText(QStringLiteral("OK, bitte nicht erneut anzeigen"))});
    if (choice == Alerts::SecondButton)
        m_settings.setBool(JournalSettings::dontShowDatevHint, true);
}

// Notes what the coming report is for and blocks the buttons. m_actionKind decides in accept() and
// startReportJob() whether the preview is filled; loadAndExportDelayAction() reads the preview and
// export flags. Whoever calls this must see to it that endGenerating() follows on every path, or
// the window stays busy.
void JournalController::startAction(ActionKind kind, bool preview, bool print, bool exporting)
{
    m_actionKind = kind;
    m_settings.setBool(JournalSettings::showPreview, preview);
    m_settings.setBool(JournalSettings::isPrintAction, print);
    m_settings.setBool(JournalSettings::doExport, exporting);
    m_settings.setBool(JournalSettings::notTaxAdviser, true);
    JournalWindow *window = journalWindow();
    window->setBusy(true);
    // One report at a time: the buttons come back when it is over.
    window->previewButton()->setEnabled(false);
    window->printButton()->setEnabled(false);
    window->exportButton()->setEnabled(false);
}

void JournalController::previewJournal()
{
    // Emptied first, so that the pages of the previous report are not taken for the new one while
    // it is being made.
    previewWindow()->clear();
    startAction(Preview, true, false, false);
    // The callback runs after the job and a timer, by which time the controller may be gone; the
    // guarded pointer is null then.
    QPointer<JournalController> self(this);
    // The window is shown a turn after the pages are handed to it: each alone is short enough
    // for the window to stay answering, the two together were not. A timer, not a posted call:
    // calls posted meanwhile all run in one go.
    const auto show = [self] {
        QTimer::singleShot(1, self, [self] { centreAndRaise(self->previewWindow()); });
    };
    if (!generateChosenInBackground(show))
        endGenerating();
}

// print() runs only after a report was made and written; after a cancelled or failed job the
// callback is skipped and nothing is printed.
void JournalController::printJournal()
{
    startAction(Print, false, true, false);
    if (!generateChosenInBackground([this] { print(); }))
        endGenerating();
}

// Only the PDF kind needs a report first, which exportYear() then copies to the chosen place. The
// other kinds are written from the entries, so they go to exportYear() at once.
void JournalController::exportJournal()
{
    const YearPtr year = selectedYear();
    if (!year) {
        QApplication::beep();
        return;
    }
    startAction(Export, false, false, true);
    const qint64 exportKind = m_settings.integerForKey(JournalSettings::exportKind);
    // Taken at the click and captured below, so a PDF export keeps this label in its title even if
    // another year is selected while the report is being made.
    QString title = year->text(YearKey::dateValue);
    if (exportKind == YearExport::pdfKind) {
        const bool started = generateChosenInBackground([this, title] {
            // The suffix has to be fetched in the callback: m_reportKind is set by reportInput(),
            // which has not run for this report when exportJournal() is entered.
            m_settings.setString(JournalSettings::exportTitle,
                                 title + YearReports::exportTitleSuffix(m_reportKind));
            exportYear();
        });
        if (!started)
            endGenerating();
        return;
    }
    m_settings.setString(JournalSettings::exportTitle, title);
    exportYear();
}

// Counterpart of startAction(), reached after success, error and cancelling alike. It only sets
// states from the stored tag, so a second call does no harm: print() and exportYear() call it
// again after the job has done so. With no valid kind stored the buttons remain disabled.
void JournalController::endGenerating()
{
    if (m_window) {
        m_window->setBusy(false);
        const bool chosen =
            YearReports::isKind(m_settings.integerForKey(JournalSettings::selectedTag));
        m_window->previewButton()->setEnabled(chosen);
        m_window->printButton()->setEnabled(chosen);
        m_window->exportButton()->setEnabled(chosen);
    }
    // The search keeps its own list, which only the search sheet fills and empties.
}

void JournalController::setPackageRunning(bool running)
{
    // Remembered even without a window, for journalWindow() to pass on when it builds one.
    m_packageRunning = running;
    if (m_window)
        m_window->setPackageRunning(running);
}

// Goes by m_reportKind, the kind last given to reportInput(). In generateChosenInBackground() that
// is still the previous report's kind, since the new one is set only afterwards.
void JournalController::deleteFiles()
{
    const QString path = pdfPath(m_reportKind);
    if (QFile::exists(path))
        QFile::remove(path);
}

// Collects what a report is made from, on the caller's thread, since it reads controllers and a
// widget. It also sets m_reportKind, on which the export's title suffix and source file depend,
// and does so even when there is no year and it returns nothing.
std::optional<YearReports::Input> JournalController::reportInput(int kind)
{
    m_reportKind = unsigned(kind);
    const YearPtr year = m_sourceYear ? m_sourceYear : selectedYear();
    if (!year) {
        QApplication::beep();
        return std::nullopt;
    }
    // A set m_sourceYear brings its own periods; only without one are those of the list controller
    // used, in the order arranged there. Year and periods thus come from the same source.
    QList<ThelistPtr> periods = m_sourcePeriods;
    if (!m_sourceYear) {
        for (const RecordPtr &record : m_controllers.lists()->arrangedObjects()) {
            if (auto period = std::dynamic_pointer_cast<Thelist>(record))
                periods << period;
        }
    }
    QList<AccountPtr> accounts;
    for (const RecordPtr &record : m_controllers.accounts()->arrangedObjects()) {
        if (auto account = std::dynamic_pointer_cast<Account>(record))
            accounts << account;
    }
    // The sign comes from the pop-up, not from the settings, so this call builds the journal
    // window if there is none yet.
    const QString sign = journalWindow()->currencyPopUp()->currentText();
    return ReportRendering::input(m_settings, year, periods, accounts,
                                  ReportRendering::currencyHtml(sign), QDate::currentDate());
}

// Builds the report at once on the calling thread, for generate(). The background path has the
// same steps spread over generateInBackground() and startReportJob(), so a change here usually
// concerns those too.
std::optional<YearReports::Report> JournalController::buildReport(int kind)
{
    const std::optional<YearReports::Input> input = reportInput(kind);
    if (!input)
        return std::nullopt;
    YearReports::Report report =
        YearReports::generate(kind, *input, ReportRendering::texts(m_settings));
    // An empty footer leaves the stored one as it is.
    if (!report.printFooter.isEmpty())
        m_settings.setString(ReportSettings::printFooter, report.printFooter);
    return report;
}

// Takes over a finished PDF. `opened` is the document the job has already loaded; without one, as
// when generate() calls, the preview reads the file, which therefore must be written before this.
// For the tax adviser's package the PDF is only kept and the preview left alone.
void JournalController::accept(int kind, const QByteArray &pdf,
                               ReportPreviewWindow::OpenedDocument opened)
{
    m_documents.insert(kind, pdf);
    if (m_actionKind != TaxAdviser) {
        if (opened)
            previewWindow()->showDocument(std::move(opened));
        else
            previewWindow()->showFile(pdfPath(kind));
        journalWindow()->setBusy(false);
    }
}

// The blocking way to a report: it is built, laid out, written and accepted before the call
// returns. False means there was no year or no file could be produced; an error has then already
// been shown.
bool JournalController::generate(int kind)
{
    const std::optional<YearReports::Report> report = buildReport(kind);
    if (!report)
        return false;
    const QByteArray pdf = ReportRendering::pdf(*report);
    const QString path = pdfPath(kind);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty PDF counts as a failed layout and is not written, so `error` is empty only if the
    // file is in place.
    const QString error = pdf.isEmpty()
                              ? tr("Der Bericht „%1“ konnte nicht erstellt werden.")
                                    .arg(YearReports::reportName(kind))
                              : ExchangeArchives::writeOwnerFile(path, pdf);
    if (!error.isEmpty()) {
        endGenerating();
        showError(error);
        return false;
    }
    accept(kind, pdf);
    return true;
}

// First half of a background report: gathers the input and takes the snapshots, then leaves the
// rest to startReportJob(). It returns before the report exists; what depends on the result
// belongs in `after`, which is dropped when there is no year.
void JournalController::generateInBackground(int kind, std::function<void()> after)
{
    std::optional<YearReports::Input> input = reportInput(kind);
    if (!input) {
        endGenerating();
        return;
    }
    // The job reads copies of the periods and accounts, made on its own thread from what is
    // captured here, so editing meanwhile touches nothing it reads. The periods are captured a
    // few thousand entries per turn of the event loop.
    std::vector<RecordTreeSnapshot> accounts;
    for (const AccountPtr &account : std::as_const(input->accounts))
        accounts.emplace_back(account);
    const QList<ThelistPtr> periods = input->periods;
    // The live periods and accounts are taken out of the input, so none of them travels to the
    // job; the work function fills both lists again with its own copies.
    input->periods.clear();
    input->accounts.clear();
    QPointer<JournalController> self(this);
    // Remembered now, so that stillWanted() can tell a window closed during the copying from one
    // that was not open to begin with.
    const bool windowShown = m_window && m_window->isVisible();
    auto start = [self, kind, input = std::move(*input), accounts = std::move(accounts),
                  after = std::move(after),
                  windowShown](std::vector<RecordTreeSnapshot> periods) mutable {
        // Turns of the event loop have passed since the call, so both the controller and the wish
        // for a report are checked again.
        if (!self || !self->stillWanted(windowShown))
            return;
        self->startReportJob(kind, std::move(input), std::move(periods), std::move(accounts),
                             std::move(after));
    };
    SlicedSnapshot::take<Thelist>(periods, this, std::move(start), SlicedSnapshot::defaultSlice,
                                  [](const Thelist &period) {
                                      // A period weighs as much as it has entries, so one large
                                      // period counts for more than several small ones; one
                                      // without a list weighs 0.
                                      return period.items() ? period.items()->size() : 0;
                                  });
}

// Decides whether to go on after the copying. Only a window that was visible at the start and is
// not any more stops the job; with `windowShown` false the answer is always true, so a report
// begun without a visible window is still made.
bool JournalController::stillWanted(bool windowShown)
{
    // Closed while the copies were taken: nothing is started, and the buttons come back.
    if (windowShown && !(m_window && m_window->isVisible())) {
        endGenerating();
        return false;
    }
    return true;
}

// Second half: sets up the LongJob. Everything the work needs from the controller, such as texts,
// path and the preview decision, is read here and captured by value, so the work function itself
// does not touch `this`, the settings or a widget.
void JournalController::startReportJob(int kind, YearReports::Input input,
                                       std::vector<RecordTreeSnapshot> periods,
                                       std::vector<RecordTreeSnapshot> accounts,
                                       std::function<void()> after)
{
    const QString path = pdfPath(kind);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Carries the results from job.work, which fills it, to job.done, which reads it. Both hold it
    // through a shared pointer, so it lives as long as either needs it.
    struct Outcome
    {
        std::shared_ptr<const YearReports::Report> report;
        QByteArray pdf;
        QString error;
        ReportPreviewWindow::OpenedDocument opened;
    };
    auto outcome = std::make_shared<Outcome>();
    LongJob job;
    job.name = UiText::verbatim(jobName(kind));
    job.window = m_window;
    job.work = [input = std::move(input), periods = std::move(periods),
                accounts = std::move(accounts), texts = ReportRendering::texts(m_settings), path,
                outcome, kind,
                opensPreview = m_actionKind != TaxAdviser](JobControl &control) mutable {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        // The cast needs no check, because these snapshots were taken from Thelist records only.
        for (const RecordTreeSnapshot &period : periods)
            input.periods.append(std::static_pointer_cast<Thelist>(period.build()));
        for (const RecordTreeSnapshot &account : accounts)
            input.accounts.append(std::static_pointer_cast<Account>(account.build()));
        // A false answer asks the work to stop. Returning here leaves the outcome half filled,
        // which job.done must not read.
        if (!control.progress(0.05))
            return;
        auto report = std::make_shared<YearReports::Report>(
            YearReports::generate(kind, input, texts));
        outcome->report = report;
        if (!control.progress(0.1))
            return;
        {
            // Laying out and drawing: the rest of the way.
            PrintThread::ProgressScope rest([&control](double share) {
                // Laying out has its own scale from 0 to 1, which is fitted into the part left
                // after the first tenth: 0.5 becomes 0.1 + 0.9 * 0.5 = 0.55. A negative share is
                // passed on as it is, since scaling would turn it into an ordinary position.
                return control.progress(share < 0 ? share : 0.1 + 0.9 * share);
            });
            outcome->pdf = ReportRendering::pdf(*report);
        }
        // The last exit before the file is touched: a job cancelled during the layout writes
        // nothing.
        if (control.cancelled())
            return;
        outcome->error = outcome->pdf.isEmpty()
                             ? tr("Der Bericht „%1“ konnte nicht erstellt werden.")
                                   .arg(YearReports::reportName(kind))
                             : ExchangeArchives::writeOwnerFile(path, outcome->pdf);
        // Opening thousands of pages for the preview held the window for a second: done here.
        if (opensPreview && outcome->error.isEmpty() && !control.cancelled())
            outcome->opened = ReportPreviewWindow::openFile(path);
    };
    QPointer<JournalController> self(this);
    job.done = [self, kind, outcome, after = std::move(after)](bool finished) {
        if (!self)
            return;
        // Comes before all the returns below, so that the buttons are freed after a cancelled or
        // failed job too.
        self->endGenerating();
        // An unfinished job may have left `report` null, and it is dereferenced further down.
        if (!finished)
            return;
        if (!outcome->error.isEmpty()) {
            showError(outcome->error);
            return;
        }
        // The setting is written here and not in the work, which leaves the settings alone.
        if (!outcome->report->printFooter.isEmpty())
            self->m_settings.setString(ReportSettings::printFooter, outcome->report->printFooter);
        // Must be set before `after` runs: print() draws from m_lastReport. In the same way
        // accept() comes first, so that the preview has its pages before it is shown.
        self->m_lastReport = outcome->report;
        self->accept(kind, outcome->pdf, std::move(outcome->opened));
        if (after)
            after();
    };
    LongWork::current().start(std::move(job));
}

// Starts the report whose kind journalButtonTagAction() stored. False means that no valid kind is
// stored: nothing was started and `after` will never run, so the caller has to undo startAction()
// by endGenerating(). After true that is the job's task.
bool JournalController::generateChosenInBackground(std::function<void()> after)
{
    const qint64 tag = m_settings.integerForKey(JournalSettings::selectedTag);
    if (!YearReports::isKind(tag))
        return false;
    deleteFiles();
    generateInBackground(int(tag), std::move(after));
    return true;
}

// Like the three methods below, it makes one fixed kind through the blocking generate(), whatever
// kind is chosen in the window, and passes no result on.
void JournalController::generateKolvar()
{
    generate(YearReports::Turnover);
}

void JournalController::generateMonate()
{
    generate(YearReports::PeriodsOverview);
}

void JournalController::generateSteuern()
{
    generate(YearReports::Taxes);
}

void JournalController::generateGewinne()
{
    generate(YearReports::ProfitDetermination);
}

// The report's name followed by the label of the selected year, as in a name ending in " 2024";
// without a selected year the name stands alone. It labels both the background job and the print
// document.
QString JournalController::jobName(int kind) const
{
    const YearPtr year = selectedYear();
    const QString name = YearReports::reportName(kind);
    return year ? name + QLatin1Char(' ') + year->text(YearKey::dateValue) : name;
}

void JournalController::print()
{
    endGenerating();
    // A reference of its own, also captured below, keeps the report alive while it is printed,
    // even if m_lastReport is replaced meanwhile.
    const std::shared_ptr<const YearReports::Report> report = m_lastReport;
    if (!report) {
        QApplication::beep();
        return;
    }
    // The pages are drawn onto the printer from the report itself, as vectors.
    PdfPrinting::printDocument(jobName(report->kind), m_window,
                               [report](QPagedPaintDevice &printer) {
                                   return ReportRendering::print(*report, printer);
                               });
}

// Asks for a target and writes the chosen export there. Export kind and title must already be in
// the settings, and for the PDF kind the report must exist. The buttons are freed first, so each
// early return leaves a usable window; writeYearFile() blocks them again for its job.
void JournalController::exportYear()
{
    endGenerating();
    if (!selectedYear()) {
        QApplication::beep();
        return;
    }
    const qint64 kind = m_settings.integerForKey(JournalSettings::exportKind);
    // The DATEV numbers are those of the moment the panel opens.
    const DatevSettings datevAtOpening = DatevSettings::fromSettings(m_settings);
    if (kind == YearExport::datevKind && !datevAtOpening.hasNumbers()) {
        Alerts::current().run(UiText(QStringLiteral("Fehler!")),
                              UiText(DatevBatch::missingNumbersText()),
                              {UiText(QStringLiteral("OK"))});
        return;
    }
    if (kind == YearExport::datevKind) {
        // The parts hold plain pointers to the entry lists. `periods` keeps those lists alive, so
        // the parts must not be used outside this block.
        QList<DatevBatch::NamedPart> parts;
        const YearPtr year = selectedYear();
        const QList<ThelistPtr> periods = YearEntries::periodsOf(*year);
        for (const ThelistPtr &period : periods) {
            if (period && period->items())
                parts.append({period->text(ThelistKey::title), period->items().get()});
        }
        // The entries are checked before the panel opens; if the result is not confirmed, no file
        // name is asked for.
        if (!DatevBatch::confirmCheck(DatevBatch::check(parts, year->text(YearKey::dateValue),
                                                        datevAtOpening,
                                                        QDateTime::currentDateTime())))
            return;
    }
    const YearExport::Panel panel = YearExport::panelFor(kind);
    // The save panel is modal: the flags it would have set while open are set before it opens.
    m_settings.setBool(JournalSettings::showPreview, false);
    m_settings.setBool(JournalSettings::isPrintAction, false);
    m_settings.setBool(JournalSettings::doExport, true);
    SavePanel save;
    save.title = UiText(panel.title);
    save.allowedExtension = panel.extension;
    save.canCreateDirectories = true;
    save.proposedName = YearExport::proposedName(m_settings.stringForKey(JournalSettings::exportTitle));
    const QString path = Panels::current().save(save);
    // The year of the moment the panel is confirmed.
    const YearPtr year = selectedYear();
    // An empty path means the panel was left without a choice. The year is tested anew, as the
    // selection may have changed while the panel was open.
    if (path.isEmpty() || !year)
        return;
    // The panel asked about the chosen name; the batch goes beside it under another one.
    if (kind == YearExport::datevKind && !DatevBatch::mayReplace(DatevBatch::targetPath(path)))
        return;
    // The finished PDF is copied as it lies under pdfPath(), without a job; m_reportKind must
    // still be the kind exportJournal() had made.
    if (YearExport::copiesReport(kind)) {
        showErrorIfAny(YearExport::copyReport(pdfPath(m_reportKind), path));
        return;
    }
    YearFiles::Input input;
    input.yearLabel = year->text(YearKey::dateValue);
    input.title = m_settings.stringForKey(JournalSettings::exportTitle);
    input.datev = DatevSettings::fromSettings(m_settings);
    // The other DATEV settings are read afresh, but these two numbers are put back to those that
    // passed hasNumbers() above. Without this, numbers cleared while the panel was open would
    // reach the file unchecked.
    input.datev.consultantNumber = datevAtOpening.consultantNumber;
    input.datev.clientNumber = datevAtOpening.clientNumber;
    input.openSums = m_settings.boolForKey(ReportSettings::showUnpaid);
    // Fixed once here, so the whole job works with a single point in time.
    input.now = QDateTime::currentDateTime();
    writeYearFile(kind, path, year, std::move(input));
}

// First half of an export job, built like generateInBackground(): block the buttons, copy the
// records, then start the job unless the window was closed meanwhile. The archive needs one
// snapshot of the year, the other kinds one for each period.
void JournalController::writeYearFile(qint64 kind, const QString &path, const YearPtr &year,
                                      YearFiles::Input input)
{
    // One job of the window at a time: the buttons come back when it is over.
    if (m_window) {
        m_window->setBusy(true);
        m_window->previewButton()->setEnabled(false);
        m_window->printButton()->setEnabled(false);
        m_window->exportButton()->setEnabled(false);
    }
    const bool windowShown = m_window && m_window->isVisible();
    // The DATEV batch is written under another name than the one picked, and the job is to show
    // the name of the real file.
    const QString name =
        QFileInfo(kind == YearExport::datevKind ? DatevBatch::targetPath(path) : path).fileName();
    QPointer<JournalController> self(this);
    // It moves `input` out when it runs and so may run only once; the archive branch returns after
    // calling it for that reason.
    auto start = [self, kind, path, name, input = std::move(input),
                  windowShown](std::vector<RecordTreeSnapshot> copies) mutable {
        if (!self || !self->stillWanted(windowShown))
            return;
        self->startYearFileJob(kind, path, name, std::move(input), std::move(copies));
    };
    if (kind == YearExport::archiveKind) {
        // The archive holds the whole year, its lists beside the periods too.
        std::vector<RecordTreeSnapshot> copies;
        copies.emplace_back(year);
        start(std::move(copies));
        return;
    }
    // The periods are copied a few thousand entries per turn of the event loop.
    SlicedSnapshot::take<Thelist>(YearEntries::periodsOf(*year), this, std::move(start),
                                  SlicedSnapshot::defaultSlice, [](const Thelist &period) {
                                      return period.items() ? period.items()->size() : 0;
                                  });
}

// Second half of an export job. What `copies` holds depends on `kind`: for the archive exactly one
// snapshot, that of the year, otherwise those of the periods. The casts below rely on this, and
// the archive branch also on the list not being empty.
void JournalController::startYearFileJob(qint64 kind, const QString &path, const QString &name,
                                         YearFiles::Input input,
                                         std::vector<RecordTreeSnapshot> copies)
{
    auto outcome = std::make_shared<YearFiles::Outcome>();
    LongJob job;
    job.name = UiText::verbatim(name);
    job.window = m_window;
    job.work = [kind, path, input = std::move(input), copies = std::move(copies),
                outcome](JobControl &control) mutable {
        if (kind == YearExport::archiveKind) {
            const auto year = std::static_pointer_cast<Year>(copies.front().build());
            // The archive is written as a whole or not at all.
            if (!control.progress(0.5))
                return;
            outcome->error = YearExport::writeArchive(year, path);
            return;
        }
        // Copying fills the first fifth of the progress in equal steps: with four periods it
        // reports 0, 0.05, 0.1 and 0.15.
        const double count = double(std::max<size_t>(1, copies.size()));
        for (size_t i = 0; i < copies.size(); ++i) {
            if (!control.progress(0.2 * double(i) / count))
                return;
            input.periods.append(std::static_pointer_cast<Thelist>(copies[i].build()));
        }
        // Writing takes the remaining four fifths, so a share of 0.5 is reported as 0.2 + 0.8 *
        // 0.5 = 0.6. Negative shares pass through unscaled.
        input.progress = [&control](double share) {
            return control.progress(share < 0 ? share : 0.2 + 0.8 * share);
        };
        *outcome = YearFiles::write(kind, path, input);
        // The function refers to `control`, while `input` lives on in the work function after this
        // call; it is cleared so that no dangling reference stays behind.
        input.progress = nullptr;
    };
    QPointer<JournalController> self(this);
    job.done = [self, outcome](bool finished) {
        if (!self)
            return;
        self->endGenerating();
        if (!finished)
            return;
        // Error and notice are independent of each other: a file can be written and still need a
        // remark, and if both are set both are shown, the error first.
        showErrorIfAny(outcome->error);
        if (!outcome->notice.isEmpty()) {
            Alerts::current().run(UiText(QStringLiteral("Hinweis!")), UiText(outcome->notice),
                                  {UiText(QStringLiteral("OK"))}, AlertStyle::Informational);
        }
    };
    LongWork::current().start(std::move(job));
}

// Shows the dialog at once with its indicator and only then gathers the entries, which happens on
// this thread.
void JournalController::openSearchSheet()
{
    SearchDialog *dialog = searchWindow();
    dialog->searchTableView()->hide();
    dialog->searchIndicator()->show();
    dialog->open();
    dialog->searchField()->setFocus();
    // Lets the dialog and its indicator be painted before the gathering holds up the event loop.
    // Clicks and keys are kept out, so the user cannot close the sheet or open it again in the
    // middle of this method.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    *m_searchEntries = YearEntries::everyEntry(m_controllers.currentYears());
    // The list was replaced behind the controller's back, so the change is announced before the
    // rows are arranged anew.
    RecordEvents::listChanged(m_searchEntries);
    m_tempItems->rearrangeObjects();
    // Done after the rearranging, so that the sheet starts with no entry selected.
    m_tempItems->setSelectionIndexes({});
    dialog->searchIndicator()->hide();
    dialog->searchTableView()->show();
    // Only now are the rows there by which the widths can be measured.
    dialog->searchTableView()->resizeColumnsToContents();
}

// Ends the search however the dialog was left. The list is emptied so that it does not hold on to
// entries while no search is open; the next opening gathers them anew.
void JournalController::closeSearchSheet()
{
    if (m_search) {
        m_search->detailWindow()->hide();
        m_search->hide();
    }
    m_searchEntries->clear();
    RecordEvents::listChanged(m_searchEntries);
    m_tempItems->rearrangeObjects();
}

// Needs a selected entry and beeps without one, since a double click is not the only way the
// selection can stand.
void JournalController::openDetailSheet()
{
    if (!m_tempItems->selectedObject()) {
        QApplication::beep();
        return;
    }
    SearchDialog *dialog = searchWindow();
    dialog->showDetails();
    dialog->detailWindow()->open();
}

void JournalController::closeDetailSheet()
{
    if (m_search)
        m_search->detailWindow()->hide();
}

// Gives the path of the selected entry's document in a form that may be opened, or an empty text,
// on which revealFile() and openFile() do nothing. That covers an entry without a path as well as
// one leading outside the documents folders, which is only logged.
QString JournalController::selectedFilePath() const
{
    const RecordPtr record = m_tempItems->selectedObject();
    const QString path = record ? record->text(ItemKey::filePath) : QString();
    // A path from data that leads out of the documents folder is not handed to the desktop.
    const AttachmentPath::Checked checked = AttachmentPath::check(
        path, StoragePaths::documentsFolders(m_settings), AttachmentPath::Allow::FilesAndFolders);
    switch (checked.verdict) {
    case AttachmentPath::Verdict::Inside:
        return checked.resolved;
    // Handed on as stored, not resolved; with no entry selected this text is itself empty.
    case AttachmentPath::Verdict::Missing:
        return path;
    case AttachmentPath::Verdict::Outside:
        qCWarning(lcJournal) << "attachment outside the documents folder left alone" << path;
        break;
    }
    return QString();
}

// Opens the folder around the document, not the document: for /a/b/c.pdf that is /a/b.
void JournalController::revealFile()
{
    const QString path = selectedFilePath();
    if (!path.isEmpty())
        Workspace::current().openFile(QFileInfo(path).absolutePath());
}

void JournalController::openFile()
{
    const QString path = selectedFilePath();
    if (!path.isEmpty())
        Workspace::current().openFile(path);
}

// First link of a chain of single-shot timers: after a second the HTML is printed to PDF, and a
// second after that loadAndExportDelayAction() shows or exports it. The controller is the timer's
// context, so the chain ends if it is destroyed.
void JournalController::generateRTF()
{
    QTimer::singleShot(1000, this, &JournalController::generateRTFDelayAction);
}

void JournalController::generateRTFDelayAction()
{
    const QString error = JournalPdf::print(JournalPdf::htmlPath(), JournalPdf::pdfPath(),
                                            m_settings.stringForKey(ReportSettings::printFooter));
    // A failure ends the chain before the next timer is set. The exact reason goes to the log,
    // while the user reads a general text.
    if (!error.isEmpty()) {
        qCWarning(lcJournal) << error;
        Alerts::current().run(
            UiText(QStringLiteral("Mist!")),
            UiText(QStringLiteral(
                "Fehler beim Erstellen des Berichtes. Sollte dies wiederholt vorkommen bitte den "
                "Nivra Support kontaktieren. Eventuell ist dein Rechner einfach zu schwach auf der "
                "Brust. Wenn möglich bitte auf einem etwas schnelleren Rechner probieren.")),
            {UiText(QStringLiteral("OK"))});
        return;
    }
    QTimer::singleShot(1000, this, &JournalController::loadAndExportDelayAction);
}

// The printing step alone, done at once: no timer follows, and neither preview nor export is
// started.
void JournalController::generateRTFExport()
{
    JournalPdf::print(JournalPdf::htmlPath(), JournalPdf::pdfPath(),
                      m_settings.stringForKey(ReportSettings::printFooter));
}

// Last link of the chain, steered by the flags startAction() stored. The two steps do not exclude
// each other; with both flags set the PDF is shown before the save panel opens.
void JournalController::loadAndExportDelayAction()
{
    // Both read first: showing the PDF clears the flags.
    const bool show = m_settings.boolForKey(JournalSettings::showPreview);
    const bool exporting = m_settings.boolForKey(JournalSettings::doExport);
    if (show)
        loadPDF();
    if (exporting)
        exportYear();
}

// Shows the printed PDF, either through the desktop or in the preview window, depending on the
// setting.
void JournalController::loadPDF()
{
    if (m_settings.boolForKey(JournalSettings::loadInPreview)) {
        Workspace::current().openFile(JournalPdf::pdfPath());
    } else {
        previewWindow()->showFile(JournalPdf::pdfPath());
        centreAndRaise(previewWindow());
    }
    endGenerating();
    // The flags are used up: cleared, they cannot make a later loadAndExportDelayAction() repeat
    // this showing or export.
    m_settings.setBool(JournalSettings::showPreview, false);
    m_settings.setBool(JournalSettings::isPrintAction, false);
    m_settings.setBool(JournalSettings::doExport, false);
}
