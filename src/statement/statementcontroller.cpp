#include "statement/statementcontroller.h"

#include "app/controllertree.h"
#include "app/featurehost.h"
#include "app/kolvarappdelegate.h"
#include "app/startupdefaults.h"
#include "app/entrysettings.h"
#include "controls/pdfpagesview.h"
#include "controls/reportpreviewwindow.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/longwork.h"
#include "platform/listcontroller.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "statement/amounttext.h"
#include "statement/elsterhandoff.h"
#include "statement/overviewdocument.h"
#include "statement/pdfprinting.h"
#include "statement/periodprintsheet.h"
#include "statement/printjob.h"
#include "statement/reportsettings.h"
#include "statement/statementdocument.h"
#include "statement/statementfiles.h"
#include "statement/statementsettings.h"
#include "statement/voranmeldungwindow.h"
#include "app/weblinks.h"
#include "controls/windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPdfDocument>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcStatement, "kolvar.statement")

namespace {

const char kNoPeriod[] = "Du musst erst eine Abrechnung und zugehörige Posten anlegen.";

// Where the buttons of the ELSTER box lead. The page about the ELSTER client lies under the
// program's own web address (preferences, "Allgemein"), like every page of ours.
const QString kWinstonPagePath = QStringLiteral("/winston/");
const QUrl kTaxNumberPage(QStringLiteral("https://de.wikipedia.org/wiki/Steuernummer"));

const char kWinstonHint[] =
    "Sofern Winston auf deinem Rechner installiert ist - generiert Kolvar jetzt direkt passend "
    "die nötigen Daten und öffnet Winston mit eben diesen fein säuberlich im Ausgangskorb "
    "abgelegt und du kannst sie direkt in Winston weiter bearbeiten bzw. gleich versenden.\n\n"
    "Winston ist Shareware: Wenn du es regelmäßig nutzt, bezahle bitte seinen Hersteller dafür "
    "(mehr über Winston unter „Winston-Webseite“).\n\n"
    "Bitte bachte, dass du dazu deine ELSTER Nummer in den Kolvar Einstellungen richtig "
    "angegeben haben musst und der Ausgangskorb in Winston aktiviert ist.";

const char kDatevHint[] =
    "\nKOLVAR UND DATEV SIND WIE BADEWANNEN UND KATZEN: EIGENTLICH NICHT FÜREINANDER GEDACHT!\n\n"
    "DATEV GEHT IMMER, IMMER, IMMER VON EINER DOPPELTEN BUCHFÜHRUNG AUS UND DU BENUTZT KOLVAR "
    "GERADE DESWEGEN, WEIL DU DIES NICHT TUN MUSST!\n\n"
    "DATEV VERLANGT ZWINGENDEN NACH EINEM  GEGENKONTO UND DEM PASSENDEN BUCHUNGSSCHLÜSSEL. BEIM "
    "EXPORT VERSUCHT KOLVAR DIES AUS DEN VORHANDENEN DATEN ZU ERSTELLEN, BZW. ZU 'FAKEN' UND DIES "
    "BEDEUTET, DASS DU UND/ODER DER STEUERBERATER GEGEBENENFALLS BEI EINZELNEN POSTEN NOCH EINMAL "
    "HAND ANLEGEN MÜSSEN.\n\n"
    "SPRICH DIES AM BESTEN VORHER MIT IHM AB!\n\n"
    "DU KANNST JEDERZEIT IM 'POSTENFENSTER' JEDEM POSTEN INDIVIDUELL EIN EIGENES GEGENKONTO UND "
    "DEN PASSENDEN BUCHUNGSSCHLÜSSEL ZUWEISEN.\n\n"
    "KOLVAR EXPORTIERT VALIDE (!) UND VOR ALLEM 'RICHTIGE' DATEV DATEIEN UND KEINE ALTEN UND "
    "ÜBERHOLTEN POSTAUSTAUSCHDATEN. MANCHE STEUERBERATER MÜSSEN DARAUF HINGEWIESEN WERDEN. JEDES "
    "AKTUELLE VON STEUERBERATERN VERWENDETE PROGRAMM IST IN DER LAGE, DIESE AUCH ZU IMPORTIEREN!"
    "\n\n"
    "NATÜRLICH KANN KOLVAR DEN INHALT DEINER EXPORTIERTEN DATEIEN NICHT AUF RICHTIGKEIT UND "
    "SINNIGKEIT ÜBERPRÜFEN! DAFÜR BIST AUSSCHLIESSLICH DU ZUSTÄNDIG!\n\n"
    "FEEDBACK UND VERBESSERUNGSVORSCHLÄGE SIND NATÜRLICH, WIE IMMER, JEDERZEIT WILLKOMMEN!\n";

const char kNonTaxableHint[] =
    "Du hast 'Nicht steuerbare Umsätze' verbucht - möglicherweise bedeutet dies, dass du noch "
    "eine 'Zusammenfassende Meldung' abgeben musst.\n\n"
    "Momentan geht dies zuverlässig nur über die ELSTER. Mittels der Suchfunktion oder den "
    "eigenen Berichten könntest du diese Posten filtern und dir ausgeben lassen. Dazu könntest "
    "du das Kommentarfeld benützen.\n\n"
    "Bitte denke daran.\nGeduld oder gar Humor zählt nicht zu deren Stärken.";

const char kReminder[] =
    "Vergiss bitte das Buchen im Anschluss an das Einpflegen der Zahlen nicht, damit der Steuer "
    "Bericht am Jahresende auch stimmt. Solltest du deine Erklärung und EÜR selber verbrechen, "
    "dann denke bitte auch daran, Erstattungen and Zahlungen dementsprechend richtig in der "
    "passenden Abrechnung zu verbuchen.";

void fail(const QString &text)
{
    Alerts::current().run("Fehler!", UiText(text));
}

// A period as a job reads it: its own values and its entries' values, taken at once. The
// dictionaries stay shared with the records until either side changes one, so the copy costs a
// count per entry, and a change made afterwards never reaches the job.
struct PeriodCopy
{
    Properties properties;
    std::vector<Properties> entries;

    static constexpr qsizetype parallelFrom = 20000;

    static void copyRange(const QList<ItemPtr> &list, std::vector<Properties> &entries,
                          qsizetype from, qsizetype to)
    {
        constexpr qsizetype entriesAhead = 24, blocksAhead = 12;
        for (qsizetype i = from; i < to; ++i) {
            if (i + entriesAhead < to && list[i + entriesAhead])
                __builtin_prefetch(&list[i + entriesAhead]->properties());
            if (i + blocksAhead < to && list[i + blocksAhead]) {
                const Properties &ahead = list[i + blocksAhead]->properties();
                __builtin_prefetch(ahead.entriesBlock(), 1);
                __builtin_prefetch(ahead.tableBlock(), 1);
            }
            if (const ItemPtr &item = list[i])
                entries[size_t(i)] = item->properties();
        }
    }

    PeriodCopy() = default;
    explicit PeriodCopy(const Thelist &period)
        : properties(period.properties())
    {
        const RecordList<Item> &items = period.items();
        if (!items)
            return;
        const QList<ItemPtr> &list = *items;
        const qsizetype count = list.size();
        entries.resize(size_t(count));
        // A long period is copied by helpers while this thread waits: each copy counts in two
        // blocks that lie all over memory, so the time goes in waiting for memory, which
        // helpers do side by side. Nothing changes the entries meanwhile, since they change
        // only on this thread. (Their copies are also noted as changed on the helpers' threads,
        // not here, where the lists keep their sort keys by what this thread changed.)
        const unsigned cores = std::thread::hardware_concurrency();
        const qsizetype parts = count >= parallelFrom ? qsizetype(std::clamp(cores, 2u, 4u)) : 0;
        bool copied = false;
        if (parts > 0) {
            std::vector<std::thread> helpers;
            helpers.reserve(size_t(parts));
            try {
                for (qsizetype part = 0; part < parts; ++part)
                    helpers.emplace_back(copyRange, std::cref(list), std::ref(entries),
                                         count * part / parts, count * (part + 1) / parts);
                copied = true;
            } catch (const std::system_error &) {
                // No thread to be had: the copy is made here once the helpers started are done.
            }
            for (std::thread &helper : helpers)
                helper.join();
        }
        if (!copied)
            copyRange(list, entries, 0, count);
        // An empty place in the list is no entry.
        if (std::any_of(list.cbegin(), list.cend(), [](const ItemPtr &item) { return !item; })) {
            std::vector<Properties> present;
            present.reserve(entries.size());
            for (qsizetype i = 0; i < count; ++i) {
                if (list[i])
                    present.push_back(std::move(entries[size_t(i)]));
            }
            entries = std::move(present);
        }
    }

    // Builds the period and its entries on the job's thread.
    ThelistPtr build() const
    {
        auto period = std::make_shared<Thelist>();
        period->setProperties(properties);
        QList<ItemPtr> items;
        items.reserve(qsizetype(entries.size()));
        for (const Properties &entry : entries) {
            auto item = std::make_shared<Item>(Item::Empty{});
            item->setProperties(entry);
            items << std::move(item);
        }
        period->setItems(makeList<Item>(items));
        return period;
    }
};

} // namespace

struct StatementController::StatementPrint
{
    QString name;
    // The settings as the job read them, without the period, which is built from the copy.
    PeriodPrintInput input;
    std::shared_ptr<const PeriodCopy> copy;
};

StatementController::StatementController(ControllerTree &controllers, Settings &settings,
                                         QWidget *window)
    : QObject(window)
    , m_controllers(controllers)
    , m_settings(settings)
    , m_window(window)
{
    auto *voranmeldung = new QAction(tr("Voranmeldung …"), this);
    voranmeldung->setObjectName(QStringLiteral("voranmeldungButton"));
    connect(voranmeldung, &QAction::triggered, this, &StatementController::openVoranmeldungsWindow);
    auto *print = new QAction(tr("Übersicht drucken …"), this);
    print->setObjectName(QStringLiteral("printButton"));
    connect(print, &QAction::triggered, this, &StatementController::openTabJournalPrint);
    m_actions = {voranmeldung, print};
}

StatementController::~StatementController()
{
    // The view renders on another thread: it lets go of the document before the document goes.
    if (m_voranmeldung)
        m_voranmeldung->tabPDFView->setDocument(nullptr);
    delete m_pdfDocument;
}

QAction *StatementController::action(const QString &name) const
{
    for (QAction *action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

ThelistPtr StatementController::selectedPeriod() const
{
    return std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
}

QString StatementController::yearLabel() const
{
    const RecordPtr year = m_controllers.years()->selectedObject();
    return year ? year->text(YearKey::dateValue) : QString();
}

QString StatementController::currencySign() const
{
    if (m_voranmeldung)
        return m_voranmeldung->currencyPopUp->currentText();
    return AmountText::currencySign(m_settings.integerForKey(ReportSettings::currency));
}

PeriodPrintInput StatementController::printInput() const
{
    return PeriodPrintInput::fromSettings(m_settings, selectedPeriod(), yearLabel(),
                                          currencySign());
}

VoranmeldungWindow *StatementController::voranmeldungWindow()
{
    if (!m_voranmeldung) {
        m_voranmeldung = new VoranmeldungWindow(m_controllers.lists(), &m_settings, m_window);
        VoranmeldungWindow *w = m_voranmeldung;
        // The sign follows the preferences while the window lives, as their pop-up does; the
        // statement shown is made again with it.
        const auto showCurrency = [this, w] {
            w->currencyPopUp->setCurrentIndex(
                int(std::clamp<qint64>(m_settings.integerForKey(ReportSettings::currency), 0, 5)));
        };
        showCurrency();
        connect(&m_settings, &Settings::changed, w, [showCurrency](const QString &key) {
            if (key == ReportSettings::currency)
                showCurrency();
        });
        connect(w->currencyPopUp, &QComboBox::currentIndexChanged, this,
                [this] { requestRefresh(false); });
        for (QLineEdit *field :
             {w->tabPaymentField, w->tabAdditionalPayField, w->tabRepaymentField}) {
            connect(field, &QLineEdit::editingFinished, this, &StatementController::calculateTab);
        }
        connect(w->calculateButton, &QPushButton::clicked, this,
                &StatementController::changeAlLCalculates);
        connect(w->bookButton, &QPushButton::clicked, this, &StatementController::meldungBuchen);
        connect(w->printAbrechnungButton, &QPushButton::clicked, this,
                &StatementController::printAbrechnung);
        connect(w->winstonButton, &QPushButton::clicked, this, &StatementController::doTheWinston);
        connect(w->winstonPageButton, &QPushButton::clicked, this,
                &StatementController::winstonWebseite);
        connect(w->elsterNumberButton, &QPushButton::clicked, this,
                &StatementController::elsterNummer);
        connect(w->tabs, &QTabWidget::currentChanged, this, [this](int index) {
            m_settings.setInteger(StatementSettings::selectedTabIndex, index);
        });
        // The open window shows the selected period as it is now: another period, an entry
        // changed, the filed flag ticked or a payment typed all renew figures and statement.
        m_refreshTimer.setSingleShot(true);
        m_refreshTimer.setInterval(0);
        connect(&m_refreshTimer, &QTimer::timeout, this, &StatementController::refreshWindow);
        ListController *periods = m_controllers.lists();
        // Another period is renewed at once, before the entries list follows it: the job
        // copies the period itself and computes its figures while that list sorts its entries.
        // What the list then reports is the same change.
        connect(periods, &ListController::selectionTaken, this, [this] {
            if (!m_voranmeldung || !m_voranmeldung->isVisible())
                return;
            m_followingPeriod = true;
            refresh(true, true);
        });
        connect(periods, &ListController::selectionChanged, this, [this] {
            if (!std::exchange(m_followingPeriod, false))
                requestRefresh(true);
        });
        // The period's own values (payments, the filed flag) leave the figures as they are.
        connect(periods, &ListController::objectChanged, this, [this](const RecordPtr &record) {
            if (!record || record == selectedPeriod())
                requestRefresh(!record);
        });
        ListController *entries = m_controllers.items();
        connect(entries, &ListController::contentChanged, this, [this] {
            if (!m_followingPeriod)
                requestRefresh(true);
        });
        connect(entries, &ListController::objectChanged, this, [this] {
            if (!m_followingPeriod)
                requestRefresh(true);
        });
    }
    return m_voranmeldung;
}

bool StatementController::guardFirstSteps(const char *text)
{
    if (m_settings.boolForKey(EntrySettings::firstStepsDone))
        return true;
    Alerts::current().run("Hinweis!", UiText(text));
    return false;
}

void StatementController::openVoranmeldungsWindow()
{
    if (!guardFirstSteps("Das Vorbereiten und Verwalten von Voranmeldungen steht erst zur "
                         "Verfügung, nachdem du den ersten Posten erfolgreich angelegt hast."))
        return;
    const ThelistPtr period = selectedPeriod();
    if (!period) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    if (period->items()->isEmpty() &&
        Alerts::current().run("Hinweis!", "Diese Abrechnung enthält keinerlei Posten.",
                              {"Abbrechen", "Fortfahren"}) != Alerts::SecondButton) {
        return;
    }
    VoranmeldungWindow *w = voranmeldungWindow();
    w->setPeriodTitle(period->text(ThelistKey::title), yearLabel());
    m_settings.setInteger(StatementSettings::selectedTabIndex, 0);
    w->tabs->setCurrentIndex(0);

    // The figures, the open items and the statement come with the window's job.
    w->setBusy(true);
    // Placed with its help panel already open, which widens it.
    if (m_settings.boolForKey(StatementSettings::alwaysShowHelp))
        w->taxHelpButton->setChecked(true);
    WindowGeometry::centreAndShow(w);
    calculateTabVoid();
    refresh(true, true);
}

bool StatementController::isRefreshing() const
{
    return m_refreshTimer.isActive() || m_refreshRunning || m_aftersQueued > 0;
}

void StatementController::requestRefresh(bool figuresChanged)
{
    if (!m_voranmeldung || !m_voranmeldung->isVisible())
        return;
    m_refreshBusy = m_refreshBusy || figuresChanged;
    // What waits or runs was made before the change: stopped now, not a turn later, so that it
    // writes no statement of a period no longer selected.
    if (m_refreshControl)
        dropRefreshUnderWay();
    // Figures of the period before are not shown under the change.
    if (figuresChanged)
        m_voranmeldung->setBusy(true);
    // Changes made in one go (a payment and the balance from it) are shown by one job.
    m_refreshTimer.start();
}

void StatementController::dropRefreshUnderWay()
{
    ++m_refreshGeneration;
    if (m_refreshControl)
        m_refreshControl->cancel();
    m_refreshControl.reset();
}

void StatementController::refreshWindow()
{
    const bool busy = std::exchange(m_refreshBusy, false);
    if (m_voranmeldung && m_voranmeldung->isVisible())
        refresh(busy, true);
}

void StatementController::refresh(bool busy, bool withStatement,
                                  std::function<void(bool shown)> after)
{
    m_refreshTimer.stop();
    busy = busy || std::exchange(m_refreshBusy, false);
    VoranmeldungWindow *w = voranmeldungWindow();
    // What waits or runs was made from an older state.
    dropRefreshUnderWay();
    const quint64 generation = m_refreshGeneration;
    if (after)
        m_afterRefresh.push_back(std::move(after));

    const ThelistPtr period = selectedPeriod();
    if (!period) {
        // No period left (deleted or deselected): nothing to show, no statement written.
        m_refreshRunning = false;
        m_shownPeriod.reset();
        w->setPeriodTitle(QString(), yearLabel());
        w->clearFigures();
        w->setOpenItems(false);
        w->tabPDFView->setDocument(nullptr);
        w->setBusy(false);
        runAfterRefresh(false);
        return;
    }
    m_refreshRunning = true;
    if (busy) {
        w->setBusy(true);
        // Another period's statement is not shown meanwhile.
        w->tabPDFView->setDocument(nullptr);
    }

    StatementFiles::removeOverviewFiles();
    PeriodPrintInput input = printInput();
    m_settings.setString(ReportSettings::printFooter, StatementDocument::printFooter(input));
    input.period.reset();
    if (!w->isVisible()) {
        // A closed window gets no job.
        m_refreshRunning = false;
        w->setBusy(false);
        runAfterRefresh(false);
        return;
    }
    const QString title = period->text(ThelistKey::title);
    const std::weak_ptr<Thelist> named(period);
    QPointer<StatementController> self(this);

    struct Outcome
    {
        VatFigures figures;
        QByteArray statement;
        ReportPreviewWindow::OpenedDocument document;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    // The figures are shown as soon as the job has them; the statement follows.
    std::function<void(VatFigures)> showFigures = [self, generation, title,
                                                   named](const VatFigures &figures) {
        if (!self || generation != self->m_refreshGeneration)
            return;
        self->m_figures = figures;
        self->m_figures.publish(self->m_settings);
        self->m_shownPeriod = named;
        if (VoranmeldungWindow *w = self->m_voranmeldung) {
            w->setPeriodTitle(title, self->yearLabel());
            w->showFigures(figures);
            w->setOpenItems(figures.openWithout() != 0.0);
            w->setBusy(false);
        }
    };
    LongJob job;
    job.name =
        UiText::verbatim(UiText("Abrechnung %1 %2").shown().arg(title, input.yearLabel).trimmed());
    job.window = w;
    job.work = [input = std::move(input), copy = PeriodCopy(*period), withStatement, outcome,
                showFigures = std::move(showFigures),
                made = m_statementsMade](JobControl &control) mutable {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        // The figures straight from the copied values: they are what the window waits for.
        outcome->figures = VatFigures::computeValues(copy.entries);
        if (!control.progress(0.05))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [showFigures, figures = outcome->figures] { showFigures(figures); },
            Qt::QueuedConnection);
        if (!withStatement)
            return;
        input.period = copy.build();
        copy = PeriodCopy();
        outcome->statement = StatementDocument::pdf(input, outcome->figures);
        // A replaced or cancelled job writes nothing: the file stays whole.
        if (control.cancelled())
            return;
        ++*made;
        const Result<void> written =
            StatementFiles::write(StatementFiles::statementPath(), outcome->statement);
        if (!written.ok())
            outcome->error = written.error;
        // Reading every page's size is what holds a view of many pages: done here.
        outcome->document = ReportPreviewWindow::openData(outcome->statement);
    };
    job.done = [self, generation, outcome, withStatement](bool finished) {
        // A document not shown is closed elsewhere, whoever lets go of the outcome last.
        auto dropDocument = qScopeGuard(
            [outcome] { MeasuredPdfDocument::deleteElsewhere(outcome->document.release()); });
        if (!self || generation != self->m_refreshGeneration)
            return; // replaced by a newer refresh
        self->m_refreshControl.reset();
        self->m_refreshRunning = false;
        VoranmeldungWindow *w = self->m_voranmeldung;
        if (!finished) {
            if (w)
                w->setBusy(false);
            self->runAfterRefresh(false);
            return;
        }
        // The figures were posted before this end: they are shown already.
        if (withStatement) {
            self->m_currentPdf = outcome->statement;
            ++self->m_statementGeneration;
        }
        if (w) {
            if (withStatement && outcome->document)
                self->showDocument(std::move(outcome->document));
            w->setBusy(false);
        }
        if (!outcome->error.isEmpty()) {
            // Told after this turn: the alert's own event loop is not run inside the job's
            // end.
            QTimer::singleShot(0, self, [error = outcome->error] { fail(error); });
        }
        self->runAfterRefresh(outcome->error.isEmpty());
    };
    m_refreshControl = LongWork::current().start(std::move(job));
}

void StatementController::runAfterRefresh(bool shown)
{
    std::vector<std::function<void(bool)>> afters = std::move(m_afterRefresh);
    m_afterRefresh.clear();
    if (afters.empty())
        return;
    // In a turn of their own: what follows may ask the user or start a job of its own.
    ++m_aftersQueued;
    QTimer::singleShot(0, this, [this, afters = std::move(afters), shown] {
        for (const auto &after : afters)
            after(shown);
        --m_aftersQueued;
    });
}

void StatementController::calculateTab()
{
    calculateTabVoid();
}

void StatementController::calculateTabVoid()
{
    const ThelistPtr period = selectedPeriod();
    if (!period)
        return;
    // The fields are bound to the period, so its values are what the fields show. Added in
    // whole cents as the fields show them: the balance is what they add up to, and stays
    // finite whatever a stored file holds.
    const auto cents = [&period](const QString &key) {
        return CentSum::cents(float(period->floatValue(key)));
    };
    const float balance = float(CentSum::fromCents(cents(ThelistKey::payment) +
                                                   cents(ThelistKey::additionalPayment) -
                                                   cents(ThelistKey::rePayment)));
    m_controllers.lists()->setValue(period, ThelistKey::balance, Value::fromFloat(balance));
}

void StatementController::storeTypedPayments()
{
    if (m_voranmeldung)
        m_voranmeldung->storeTypedPayments();
}

void StatementController::changeAlLCalculates()
{
    if (m_settings.integerForKey(StatementSettings::selectedExportTab) ==
            StatementSettings::datevExportKind &&
        !m_settings.boolForKey(StatementSettings::dontShowDatevHint)) {
        const int answer =
            Alerts::current().run("ACHTUNG! ACHTUNG! ACHTUNG!", UiText(kDatevHint),
                                  {"OK, Ich habe verstanden", "OK, bitte nicht erneut anzeigen"});
        if (answer == Alerts::SecondButton)
            m_settings.setBool(StatementSettings::dontShowDatevHint, true);
    }
    voranmeldungWindow();
    calculateTabVoid();
    refresh(true, true);
}

void StatementController::makeDocuments(bool withOverview, std::function<void(bool)> after,
                                        QWidget *jobWindow, const QString &overviewCopyPath)
{
    runDocuments(withOverview, jobWindow, overviewCopyPath,
                 [after = std::move(after)](const DocumentsMade &made) {
                     if (after)
                         after(made.finished && made.written);
                 });
}

void StatementController::runDocuments(bool withOverview, QWidget *jobWindow,
                                       const QString &overviewCopyPath,
                                       std::function<void(const DocumentsMade &)> after)
{
    const ThelistPtr period = selectedPeriod();
    if (!period) {
        if (after)
            after(DocumentsMade{});
        return;
    }
    StatementFiles::removeOverviewFiles();
    PeriodPrintInput input = printInput();
    m_settings.setString(ReportSettings::printFooter, StatementDocument::printFooter(input));
    QString overviewFooter;
    if (withOverview) {
        overviewFooter = OverviewDocument::printFooter(input);
        m_settings.setString(ReportSettings::printFooter, overviewFooter);
    }
    const OverviewDocument::Options options = OverviewDocument::optionsFromSettings(m_settings);
    input.period.reset();

    struct Outcome
    {
        VatFigures figures;
        QByteArray statement;
        ReportPreviewWindow::OpenedDocument document;
        QByteArray overview;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString name = UiText("Abrechnung %1 %2")
                             .shown()
                             .arg(period->text(ThelistKey::title), yearLabel())
                             .trimmed();
    LongJob job;
    job.name = UiText::verbatim(
        UiText(withOverview ? "Übersicht %1 %2" : "Abrechnung %1 %2")
            .shown()
            .arg(period->text(ThelistKey::title), yearLabel())
            .trimmed());
    QWidget *window = jobWindow                    ? jobWindow
                      : withOverview && m_printSheet ? static_cast<QWidget *>(m_printSheet)
                      : m_voranmeldung               ? static_cast<QWidget *>(m_voranmeldung)
                                                     : m_window;
    job.window = window;
    // The copy stays with the outcome: what the print sheet shows is printed from it.
    auto copy = std::make_shared<const PeriodCopy>(*period);
    job.work = [input, copy, withOverview, options, overviewFooter, overviewCopyPath,
                outcome](JobControl &control) mutable {
        // The statement takes the first part of the bar, the overview the rest.
        const double statementShare = withOverview ? 0.25 : 0.95;
        input.period = copy->build();
        {
            PrintThread::ProgressScope scope([&control, statementShare](double share) {
                return control.progress(share < 0 ? share : statementShare * share);
            });
            outcome->figures = VatFigures::computeValues(copy->entries);
            outcome->statement = StatementDocument::pdf(input, outcome->figures);
        }
        if (!control.progress(statementShare))
            return;
        QString html;
        if (withOverview) {
            // The file and the export keep the overview as one HTML; it is printed in parts.
            OverviewDocument::Printed printed;
            {
                PrintThread::ProgressScope list([&control, statementShare](double share) {
                    return control.progress(share < 0 ? share : statementShare + 0.02 * share);
                });
                printed = OverviewDocument::printed(input, options);
                html = std::move(printed.html);
            }
            if (!control.progress(statementShare + 0.02))
                return;
            PrintThread::ProgressScope rest([&control, statementShare](double share) {
                const double from = statementShare + 0.02;
                return control.progress(share < 0 ? share : from + (0.97 - from) * share);
            });
            outcome->overview = PrintJob::printedPdfFromParts(printed.parts, overviewFooter,
                                                              printed.continuedFrom, printed.seam);
        }
        // Nothing is written for a cancelled job: each file is whole or not there.
        if (control.cancelled())
            return;
        Result<void> written =
            StatementFiles::write(StatementFiles::statementPath(), outcome->statement);
        if (written.ok() && withOverview) {
            const Result<void> htmlWritten =
                StatementFiles::write(StatementFiles::overviewHtmlPath(), html.toUtf8());
            if (!htmlWritten.ok())
                qCWarning(lcStatement) << htmlWritten.error;
            written = StatementFiles::write(StatementFiles::overviewPdfPath(), outcome->overview);
            if (written.ok() && !overviewCopyPath.isEmpty())
                written = StatementFiles::write(overviewCopyPath, outcome->overview);
        }
        // The files are whole; what is left is reading the statement's pages for the window.
        control.progress(0.98);
        if (!written.ok())
            outcome->error = written.error;
        else if (!control.cancelled())
            outcome->document = ReportPreviewWindow::openData(outcome->statement);
    };
    QPointer<StatementController> self(this);
    const quint64 generation = ++m_statementGeneration;
    const quint64 refreshes = m_refreshGeneration;
    job.done = [self, outcome, generation, refreshes, copy, input, name,
                after = std::move(after)](bool finished) {
        auto dropDocument = qScopeGuard(
            [outcome] { MeasuredPdfDocument::deleteElsewhere(outcome->document.release()); });
        if (!self)
            return;
        // The window shows this statement unless a newer one was asked for meanwhile (the
        // files hold the newest, since jobs run in the order they were started).
        if (finished && generation == self->m_statementGeneration &&
            refreshes == self->m_refreshGeneration) {
            self->m_figures = outcome->figures;
            self->m_figures.publish(self->m_settings);
            self->m_currentPdf = outcome->statement;
            if (self->m_voranmeldung) {
                self->m_voranmeldung->showFigures(self->m_figures);
                if (outcome->document)
                    self->showDocument(std::move(outcome->document));
            }
        }
        const bool written = finished && outcome->error.isEmpty();
        if (finished && !written)
            fail(outcome->error);
        if (after) {
            DocumentsMade made;
            made.finished = finished;
            made.written = written;
            if (finished) {
                made.statement = outcome->statement;
                made.overview = outcome->overview;
                made.printed = std::make_shared<StatementPrint>(StatementPrint{name, input, copy});
            }
            after(made);
        }
    };
    LongWork::current().start(std::move(job));
}

void StatementController::showStatement()
{
    if (!m_voranmeldung)
        return;
    auto *document = new MeasuredPdfDocument(this);
    auto *buffer = new QBuffer(document);
    buffer->setData(m_currentPdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    document->measure();
    m_voranmeldung->tabPDFView->setDocument(document);
    MeasuredPdfDocument::deleteElsewhere(std::exchange(m_pdfDocument, document));
}

void StatementController::showDocument(ReportPreviewWindow::OpenedDocument document)
{
    QPdfDocument *shown = document.release();
    shown->setParent(this);
    // The view lets go of the one shown before, which is then closed elsewhere.
    m_voranmeldung->tabPDFView->setDocument(shown);
    MeasuredPdfDocument::deleteElsewhere(std::exchange(m_pdfDocument, shown));
}

void StatementController::printAbrechnung()
{
    if (!selectedPeriod()) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    m_settings.setBool(OverviewDocument::withListKey(), true);
    VoranmeldungWindow *w = voranmeldungWindow();
    w->printAbrechnungButton->hide();
    w->printAbrechnungIndicator->show();
    calculateTabVoid();
    QPointer<VoranmeldungWindow> shown(w);
    refresh(false, true, [this, shown](bool written) {
        if (shown) {
            shown->printAbrechnungIndicator->hide();
            shown->printAbrechnungButton->show();
        }
        if (written)
            printJournal();
    });
}

void StatementController::meldungBuchen()
{
    const ThelistPtr period = selectedPeriod();
    if (!period) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    // The figures first, from a copy of the period; the statement follows the booking, which
    // changes what it says.
    refresh(true, false, [this](bool shown) {
        if (shown)
            book();
    });
}

void StatementController::book()
{
    const ThelistPtr period = selectedPeriod();
    // Booked only with the figures of the period selected now.
    if (!period || period != m_shownPeriod.lock())
        return;
    VoranmeldungWindow *w = voranmeldungWindow();
    const int answer = Alerts::current().run(
        "Voranmeldung als erstellt markieren",
        "Möchtest du die von Kolvar errechneten Zahlen direkt übernehmen oder eigene eingeben?",
        {"Übernehmen", "Eigene"});
    ListController *periods = m_controllers.lists();
    periods->setValue(period, ThelistKey::date, Value::now());
    // Booked means filed, whichever figures were taken; only the user clears the flag.
    periods->setValue(period, ThelistKey::taxBool, Value::fromBool(true));
    if (answer == Alerts::FirstButton) {
        // The figures as the window shows them; the payment adds the three shown above it.
        const float repayment = float(m_figures.figure(VatFigures::AbziehbareBetraegeSteuerAmount));
        const float payment = float(CentSum::fromCents(m_figures.figureCents(VatFigures::Tax1Amount) +
                                                       m_figures.figureCents(VatFigures::Tax2Amount) +
                                                       m_figures.figureCents(VatFigures::Tax3Amount)));
        const float balance = float(m_figures.figure(VatFigures::Saldo));
        w->erstattungFieldBuchung->setText(AmountText::commaStringFromNumber(repayment));
        w->zahlungFieldBuchung->setText(AmountText::commaStringFromNumber(payment));
        w->saldoFieldBuchung->setText(AmountText::commaStringFromNumber(balance));
        periods->setValue(period, ThelistKey::rePayment, Value::fromFloat(repayment));
        periods->setValue(period, ThelistKey::payment, Value::fromFloat(payment));
        periods->setValue(period, ThelistKey::balance, Value::fromFloat(balance));
    } else {
        const QString zero = AmountText::commaStringFromNumber(0);
        for (QLineEdit *field :
             {w->erstattungFieldBuchung, w->zahlungFieldBuchung, w->saldoFieldBuchung})
            field->setText(zero);
    }
    const bool nonTaxable = m_figures.figure(VatFigures::NichtSteuerbar) > 0;
    Alerts::current().run("Eine nette kleine Erinnerung", UiText(kReminder), {UiText("OK")});
    // A timer started before would fire inside the reminder's own event loop.
    if (nonTaxable)
        QTimer::singleShot(600, this, &StatementController::nichtSteuerbarAlert);
}

void StatementController::nichtSteuerbarAlert()
{
    Alerts::current().run("Hinweis!", UiText(kNonTaxableHint), {UiText("OK")});
}

void StatementController::doTheWinston()
{
    const ThelistPtr period = selectedPeriod();
    if (!period) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    const QString title = period->text(ThelistKey::title);
    const std::optional<QString> code = ElsterHandoff::periodCode(title);
    if (!code) {
        fail(UiText("„%1“ ist kein Monat, kein Kalendervierteljahr und nicht „Jahr“.")
                 .shown()
                 .arg(title));
        return;
    }
    // The figures of the period named now, not of whichever period was computed last: the
    // selection may have moved since.
    m_figures = VatFigures::compute(*period->items());
    m_figures.publish(m_settings);
    if (m_voranmeldung)
        m_voranmeldung->showFigures(m_figures);
    const QString year = yearLabel();
    const Result<QByteArray> xml =
        ElsterHandoff::outboxXml(m_settings.stringForKey(StartupDefaults::elsterIdKey), year, *code,
                                 m_figures);
    if (!xml.ok()) {
        fail(xml.error);
        return;
    }

    QStringList fieldTexts;
    for (VatFigures::Figure figure :
         {VatFigures::Tax1Sum, VatFigures::Tax2Sum, VatFigures::Tax3Sum, VatFigures::Tax3Amount,
          VatFigures::NichtSteuerbar, VatFigures::AbziehbareBetraegeSteuerAmount,
          VatFigures::Saldo}) {
        fieldTexts << (m_voranmeldung
                           ? m_voranmeldung->figureField(figure)->text()
                           : AmountText::commaStringFromNumber(m_figures.figure(figure)));
    }
    QGuiApplication::clipboard()->setText(ElsterHandoff::clipboardText(
        m_settings.stringForKey(StartupDefaults::companyKey),
        m_settings.stringForKey(StartupDefaults::taxIdKey), year, title, fieldTexts));

    // The client makes its outbox; a missing one means it is not set up, so nothing is written
    // and the figures can only be pasted.
    const QString outbox = Paths::elsterOutboxFolder();
    if (!QFileInfo(outbox).isDir()) {
        Alerts::current().run(
            "Hinweis!",
            UiText("Der Ausgangskorb „%1“ fehlt; die Kennzahlen sind nur in der Zwischenablage.")
                .shown()
                .arg(QDir::toNativeSeparators(outbox)));
        return;
    }
    const QString path = outbox + ElsterHandoff::fileName(*code, year);
    const Result<void> written = PrintJob::writeFile(path, xml.value);
    if (!written.ok()) {
        fail(written.error);
        return;
    }
    if (!m_settings.boolForKey(ElsterHandoff::hintShownKey)) {
        Alerts::current().run("Hinweis!", UiText(kWinstonHint), {UiText("OK")});
        m_settings.setBool(ElsterHandoff::hintShownKey, true);
    }

    const QStringList command =
        QProcess::splitCommand(m_settings.stringForKey(ElsterHandoff::clientCommandKey));
    if (command.isEmpty()) {
        Alerts::current().run(
            "Hinweis!",
            UiText("Die Voranmeldung liegt in „%1“; die Kennzahlen sind in der Zwischenablage.")
                .shown()
                .arg(path));
        return;
    }
    if (!QProcess::startDetached(command.first(), command.mid(1))) {
        fail(
            QStringLiteral("Winston konnte nicht erfolgreich geöffnet werden. Bitte sicherstellen, "
                           "dass Winston ordentlich auf deinem Rechner installiert und "
                           "eingerichtet ist."));
    }
}

void StatementController::winstonWebseite()
{
    WebLinks::openPage(m_settings, kWinstonPagePath);
}

void StatementController::elsterNummer()
{
    QDesktopServices::openUrl(kTaxNumberPage);
}

void StatementController::openTabJournalPrint()
{
    if (!guardFirstSteps("Voranmeldungen vorbereiten und verwalten steht erst zur Verfügung "
                         "nachdem du den ersten Posten erfolgreich angelegt hast."))
        return;
    const ThelistPtr period = selectedPeriod();
    if (!period || period->items()->isEmpty()) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    if (!m_printSheet) {
        m_printSheet = new PeriodPrintSheet(m_window);
        connect(m_printSheet->previewButton, &QPushButton::clicked, this,
                &StatementController::previewJournal);
        connect(m_printSheet->printButton, &QPushButton::clicked, this,
                &StatementController::printJournal);
        connect(m_printSheet->closeButton, &QPushButton::clicked, this,
                &StatementController::closeTabJournalPrint);
    }
    WindowGeometry::centreAndShow(m_printSheet);
    generateTabJournal();
}

void StatementController::closeTabJournalPrint()
{
    if (m_printSheet) {
        // Hidden, the sheet's job is cancelled (the long work watches its window).
        m_printSheet->setBusy(false);
        m_printSheet->hide();
        m_printSheet->showPdf({});
    }
    ++m_sheetGeneration;
    m_sheetStatement.clear();
    m_sheetPrint.reset();
}

void StatementController::generateTabJournal()
{
    if (!m_printSheet) {
        makeDocuments(true, {});
        return;
    }
    // The sheet shows nothing of a period before until its own job has made the documents.
    PeriodPrintSheet *sheet = m_printSheet;
    sheet->showPdf({});
    m_sheetStatement.clear();
    m_sheetPrint.reset();
    sheet->setBusy(true);
    const quint64 generation = ++m_sheetGeneration;
    QPointer<StatementController> self(this);
    QPointer<PeriodPrintSheet> shown(sheet);
    runDocuments(true, sheet, {}, [self, shown, generation](const DocumentsMade &made) {
        // A job the sheet no longer waits for (closed and opened again) changes nothing.
        if (!self || !shown || generation != self->m_sheetGeneration)
            return;
        if (!made.finished) {
            // Stopped ("Abbrechen"): the sheet goes, as the export sheet does.
            self->closeTabJournalPrint();
            return;
        }
        self->m_sheetStatement = made.statement;
        self->m_sheetPrint = made.printed;
        shown->showPdf(made.overview);
        shown->setBusy(false);
    });
}

void StatementController::previewJournal()
{
    // The pages are read on the job's thread; the window takes the document ready to show.
    // The preview keeps its own copy, so a new statement does not pull it away.
    const bool fromSheet = m_printSheet && m_printSheet->isVisible();
    // The sheet previews the statement of its own job, and nothing while that job runs.
    if (fromSheet && m_printSheet->isBusy())
        return;
    QWidget *owner = fromSheet ? static_cast<QWidget *>(m_printSheet) : m_window;
    auto opened = std::make_shared<ReportPreviewWindow::OpenedDocument>();
    LongJob job;
    job.name = UiText::verbatim(tr("Vorschau der Abrechnung"));
    job.window = owner;
    job.work = [pdf = fromSheet ? m_sheetStatement : m_currentPdf, opened](JobControl &) {
        if (!pdf.isEmpty())
            *opened = ReportPreviewWindow::openData(pdf);
    };
    QPointer<StatementController> self(this);
    QPointer<QWidget> guard(owner);
    job.done = [self, guard, opened](bool finished) {
        if (!self || !guard || !finished)
            return;
        QTimer::singleShot(100, self, [self, guard, opened] {
            if (self && guard)
                self->showPreview(guard, std::move(*opened));
        });
    };
    LongWork::current().start(std::move(job));
}

void StatementController::showPreview(QWidget *owner, ReportPreviewWindow::OpenedDocument opened)
{
    // A window of the print sheet's own: the sheet is modal to the main window, and a window of
    // the main window would open behind it, blocked.
    if (m_preview && m_preview->parentWidget() != owner)
        delete m_preview;
    if (!m_preview) {
        auto *window = new QWidget(owner, Qt::Window);
        window->setObjectName(QStringLiteral("previewWindow"));
        window->setWindowTitle(tr("Vorschau der Abrechnung"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *view = new PdfPagesView(window);
        view->setObjectName(QStringLiteral("pdfViewPreview"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->resize(700, 860);
        m_preview = window;
    }
    auto *view = m_preview->findChild<PdfPagesView *>();
    QPdfDocument *old = view->document();
    QPdfDocument *document = opened ? opened.release() : new QPdfDocument;
    document->setParent(m_preview);
    view->setDocument(document);
    delete old;
    WindowGeometry::centreAndShow(m_preview);
}

void StatementController::printJournal()
{
    const bool fromSheet = m_printSheet && m_printSheet->isVisible();
    if (fromSheet) {
        // The sheet prints what it shows, the statement its own job made.
        if (m_sheetPrint)
            printStatement(*m_sheetPrint, m_printSheet);
        return;
    }
    QWidget *parent =
        m_voranmeldung && m_voranmeldung->isVisible() ? static_cast<QWidget *>(m_voranmeldung)
                                                      : m_window;
    const ThelistPtr period = selectedPeriod();
    if (!period) {
        fail(QString::fromUtf8(kNoPeriod));
        return;
    }
    PeriodPrintInput input = printInput();
    input.period.reset();
    const QString name = UiText("Abrechnung %1 %2")
                             .shown()
                             .arg(period->text(ThelistKey::title), yearLabel())
                             .trimmed();
    printStatement(StatementPrint{name, input, std::make_shared<const PeriodCopy>(*period)},
                   parent);
}

void StatementController::printStatement(const StatementPrint &printed, QWidget *parent)
{
    // The statement's pages are drawn onto the printer as vectors, from a copy of the period.
    PdfPrinting::printDocument(printed.name, parent,
                               [input = printed.input,
                                copy = printed.copy](QPagedPaintDevice &printer) mutable {
                                   const VatFigures figures =
                                       VatFigures::computeValues(copy->entries);
                                   input.period = copy->build();
                                   return StatementDocument::print(input, figures, printer);
                               });
}

StatementController *installStatementFeature(FeatureHost &host, KolvarAppDelegate &delegate)
{
    auto *controller =
        new StatementController(delegate.controllers(), Settings::shared(), host.mainWidget());
    // The main window's toolbar item and "Ablage" menu start the window and the print sheet.
    for (QAction *action : controller->actions())
        host.adoptAction(action);
    // A payment typed and not yet left is kept by every ending, as leaving its field keeps it.
    delegate.addQuitStep([open = QPointer<StatementController>(controller)] {
        if (open)
            open->storeTypedPayments();
    });
    return controller;
}
