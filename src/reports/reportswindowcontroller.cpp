/*
 * Runs the custom reports window: filters the gathered entries, charts their sums and makes the
 * PDF report or the Excel workbook from the result. The three commands take a like path: pending
 * deletions are dropped, SlicedSnapshot copies the entries over turns of the event loop, and a
 * LongJob works on the copies and hands its outcome to a done handler, which updates the widgets.
 * m_array holds the entries to choose from; m_filtered and m_chartTotals hold the last result,
 * which preview and export start from. m_closings marks copying begun before a close as outdated,
 * and m_jobsRunning keeps the buttons disabled while a run is going.
 */
#include "reports/reportswindowcontroller.h"

#include "controls/pdfpagesview.h"
#include "controls/kbtextfieldcell.h"
#include "controls/qxroundeddatepickercell.h"

#include "controls/reportpreviewwindow.h"
#include "platform/alerts.h"
#include "platform/checkedwrite.h"
#include "platform/longwork.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/record.h"
#include "platform/settings.h"
#include "platform/slicedsnapshot.h"
#include "print/printthread.h"
#include "reports/customreport.h"
#include "controls/windowgeometry.h"
#include "statement/amounttext.h"
#include "statement/pdfprinting.h"
#include "statement/reportsettings.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString withItemsKey = QStringLiteral("prefsPrintCustomReportsWithItems");
const QString alwaysShowHelpKey = QStringLiteral("prefsAlwaysShowReportsHelp");

QDateEdit *dateEdit(QWidget *parent)
{
    auto *edit = new QXRoundedDatePickerCell(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

} // namespace

ReportsWindowController::ReportsWindowController(Settings &settings,
                                                 std::function<void()> showManual,
                                                 QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_settings(settings)
    , m_showManual(std::move(showManual))
{
    setWindowTitle(QStringLiteral("Eigene Berichte"));
    // Closing merely hides the window, so its fields and last result are still there for done
    // handlers that come later; the owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The preview file lies in this folder, so the folder has to exist before the first report is
    // written.
    QDir().mkpath(Paths::applicationSupportFolder());
    m_pdfPath = Paths::applicationSupportFolder() + QStringLiteral("/Bericht.pdf");

    m_beginEdit = dateEdit(this);
    m_endEdit = dateEdit(this);
    m_accountCheck = new QCheckBox(QStringLiteral("Konto"), this);
    m_accountCombo = new QComboBox(this);
    m_categoryCheck = new QCheckBox(QStringLiteral("Kategorie"), this);
    m_categoryCombo = new QComboBox(this);
    m_customCheck = new QCheckBox(QStringLiteral("Kommentar enthält"), this);
    m_searchEdit = new KBTextFieldCell(this);
    m_filterButton = new QPushButton(QStringLiteral("Filter anwenden"), this);
    m_filterButton->setDefault(true);
    m_titleEdit = new QLineEdit(QStringLiteral("Bericht"), this);
    m_reportDateEdit = dateEdit(this);
    m_reportDateEdit->setDate(QDate::currentDate());
    m_previewButton = new QPushButton(QStringLiteral("Vorschau"), this);
    m_printButton = new QPushButton(QStringLiteral("Drucken …"), this);
    m_exportButton = new QPushButton(QStringLiteral("Excel Export …"), this);
    m_helpButton = new QPushButton(QStringLiteral("?"), this);
    m_settingsButton = new QPushButton(QStringLiteral("Einstellungen"), this);
    auto *manualButton = new QPushButton(QStringLiteral("Handbuch"), this);
    // Built with the window and not on first opening, because preview reads the currency from
    // m_currencyPopup even if the settings were never opened.
    buildPopovers();

    // Five rows, so the window with its chart and figures fits a 1024×700 screen.
    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Von"), this), 0, 0);
    filters->addWidget(m_beginEdit, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Bis"), this), 0, 2);
    filters->addWidget(m_endEdit, 0, 3);
    filters->addWidget(m_accountCheck, 1, 0);
    filters->addWidget(m_accountCombo, 1, 1, 1, 3);
    filters->addWidget(m_categoryCheck, 2, 0);
    filters->addWidget(m_categoryCombo, 2, 1, 1, 3);
    filters->addWidget(m_customCheck, 3, 0);
    filters->addWidget(m_searchEdit, 3, 1, 1, 2);
    filters->addWidget(m_filterButton, 3, 3);
    filters->addWidget(new QLabel(QStringLiteral("Titel"), this), 4, 0);
    filters->addWidget(m_titleEdit, 4, 1);
    filters->addWidget(new QLabel(QStringLiteral("Datum"), this), 4, 2);
    filters->addWidget(m_reportDateEdit, 4, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addWidget(manualButton);
    buttons->addWidget(m_settingsButton);
    buttons->addStretch();
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_previewButton);

    m_progress = new QProgressBar(this);
    // An empty range makes Qt show a moving bar without a percentage.
    m_progress->setRange(0, 0);
    m_progress->hide();
    m_resultArea = buildChart();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_resultArea, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    // There is no result to show, print or export yet; setJobRunning enables these once a filter
    // has finished and set m_buttonsEnabled.
    for (QPushButton *button : {m_previewButton, m_printButton, m_exportButton})
        button->setEnabled(false);
    connect(m_filterButton, &QPushButton::clicked, this, &ReportsWindowController::setFilter);
    // Return works here even while the filter button is disabled, which is one way for two runs to
    // overlap; m_jobsRunning is a count for that reason.
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &ReportsWindowController::setFilter);
    // Tag 1 stops at the preview, tag 2 goes on to the printer after it.
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(1); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { preview(2); });
    connect(m_exportButton, &QPushButton::clicked, this,
            &ReportsWindowController::exportWorkbook);
    connect(m_helpButton, &QPushButton::clicked, this, [this] { showPopover(1); });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { showPopover(2); });
    connect(manualButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a window without a manual callback
        // ignores the click.
        if (m_showManual)
            m_showManual();
    });
    // With the window manager's title bar within a 1024×700 screen; centring shrinks it on a
    // smaller one.
    resize(760, 640);

    // A deletion anywhere (an entry, a period, a year, another folder) changes some list.
    connect(&RecordEvents::instance(), &RecordEvents::contentsChanged, this,
            &ReportsWindowController::booksChanged);
    connect(&RecordEvents::instance(), &RecordEvents::listReplaced, this,
            &ReportsWindowController::booksChanged);
}

// Before this call deletions pass unnoticed, as booksChanged returns early without a callback. The
// immediate drop catches up on them.
void ReportsWindowController::setBooks(BooksEntries entriesInBooks)
{
    m_entriesInBooks = std::move(entriesInBooks);
    dropDeleted();
}

void ReportsWindowController::booksChanged()
{
    if (!m_entriesInBooks || m_dropPending)
        return;
    // Once per burst of changes: a deletion of many entries tells each list once.
    m_dropPending = true;
    // A filter, preview or export may call dropDeleted itself before the timer fires. That clears
    // the flag, and the books are not walked a second time.
    QTimer::singleShot(0, this, [this] {
        if (m_dropPending)
            dropDeleted();
    });
}

// Compares both lists with the entries the books hold now and takes out what is no longer there.
// The callback walks all books, so this runs once per burst of changes and not for each deleted
// entry.
void ReportsWindowController::dropDeleted()
{
    m_dropPending = false;
    if (!m_entriesInBooks)
        return;
    const QSet<const Item *> books = m_entriesInBooks();
    // The address is enough to tell entries apart: the lists here hold shared pointers, so the
    // address of a deleted entry is not given to a new one while it is still listed.
    const auto gone = [&books](const ItemPtr &item) {
        return !item || !books.contains(item.get());
    };
    m_array.removeIf(gone);
    // removeIf has to stand first in the condition: behind m_buttonsEnabled it would be skipped
    // before the first result. The sums are worked out again only if the result lost an entry.
    if (m_filtered.removeIf(gone) > 0 && m_buttonsEnabled) {
        m_chartTotals = CustomReport::totals(m_filtered);
        generateChart();
    }
}

ReportsWindowController::~ReportsWindowController()
{
    // The preview lets go of its document before the document goes.
    if (m_pdfView)
        m_pdfView->setDocument(nullptr);
}

QWidget *ReportsWindowController::buildChart()
{
    auto *area = new QWidget(this);
    m_countLabel = new QLabel(area);
    m_figuresLabel = new QLabel(area);
    m_figuresLabel->setTextFormat(Qt::RichText);
    m_openLabel = new QLabel(area);
    m_openLabel->setTextFormat(Qt::RichText);

    m_expenseBars = new QBarSet(QStringLiteral("Ausgaben"));
    m_incomeBars = new QBarSet(QStringLiteral("Einnahmen"));
    m_totalBars = new QBarSet(QStringLiteral("Saldo"));
    m_expenseBars->setColor(QColor(181, 134, 182));
    m_incomeBars->setColor(QColor(120, 170, 120));
    m_totalBars->setColor(QColor(153, 153, 153));
    // Index 0 is with taxes, index 1 without, matching the categories below. Both values must
    // exist from the start because generateChart uses replace, which changes a value but adds
    // none.
    for (QBarSet *set : {m_expenseBars, m_incomeBars, m_totalBars})
        set->append({0.0, 0.0});
    auto *series = new QBarSeries;
    // Appending passes the sets to the series, as the series then goes to the chart and the chart
    // to the view. The three member pointers therefore stay good as long as m_chartView lives.
    series->append({m_expenseBars, m_incomeBars, m_totalBars});
    auto *chart = new QChart;
    // The series must be in the chart before attachAxis, which fails for a series without a chart.
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append({QStringLiteral("mit Steuern"), QStringLiteral("ohne Steuern")});
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *values = new QValueAxis;
    // Axis labels as every amount of the window reads: "2.225,30".
    values->setLabelFormat(QStringLiteral("%.2f"));
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_chartView = new QChartView(chart, area);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The chart takes the room there is; small screens keep the figures under it in view.
    m_chartView->setMinimumHeight(180);

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_countLabel);
    layout->addWidget(m_chartView, 1);
    layout->addWidget(m_figuresLabel);
    layout->addWidget(m_openLabel);
    return area;
}

void ReportsWindowController::setBeginDate(const QDate &begin, const QDate &end)
{
    // QDateEdit ignores an invalid date and would go on showing its former one, so today stands in
    // when there is no earliest date.
    m_beginEdit->setDate(begin.isValid() ? begin : QDate::currentDate());
    m_endEdit->setDate(end);
}

// Fills the window but runs no filter: chart and result stay as they are until the filter is
// applied. Clearing the lists first keeps a second call from doubling their titles.
void ReportsWindowController::setArray(const QList<ItemPtr> &entries, const QStringList &accounts,
                                       const QStringList &categories)
{
    m_array = entries;
    m_accountCombo->clear();
    m_accountCombo->addItems(accounts);
    m_categoryCombo->clear();
    m_categoryCombo->addItems(categories);
    // showPopover places the help by the button's position on screen, and the window is shown only
    // after this call, so the help waits a moment.
    if (m_settings.boolForKey(alwaysShowHelpKey))
        QTimer::singleShot(300, this, &ReportsWindowController::showHelp);
}

// Copies the fields by value, so typing while a run is going does not change what that run looks
// for.
CustomReport::Filter ReportsWindowController::filter() const
{
    CustomReport::Filter f;
    f.begin = m_beginEdit->date();
    f.end = m_endEdit->date();
    f.filterAccount = m_accountCheck->isChecked();
    f.account = m_accountCombo->currentText();
    f.filterCategory = m_categoryCheck->isChecked();
    f.category = m_categoryCombo->currentText();
    f.filterCustom = m_customCheck->isChecked();
    f.searchString = m_searchEdit->text();
    return f;
}

QString ReportsWindowController::reportTitle() const
{
    return m_titleEdit->text();
}

// Asks isHidden and not isVisible, because isVisible is also false for a result area whose window
// is closed, and a closed window would then count as busy.
bool ReportsWindowController::isBusy() const
{
    return m_resultArea->isHidden();
}

void ReportsWindowController::setBusy(bool busy)
{
    m_resultArea->setVisible(!busy);
    m_progress->setVisible(busy);
}

void ReportsWindowController::setFilter()
{
    doTheFilter();
}

// Starts a filter run over m_array with the fields as they are now. Deletions still waiting for
// their timer are dropped first, so no copies are made of entries already gone.
void ReportsWindowController::doTheFilter()
{
    if (m_dropPending)
        dropDeleted();
    setBusy(true);
    setJobRunning(true);
    // The job reads copies of the entries, taken here a slice per turn of the event loop.
    const quint64 opening = m_closings;
    QPointer<ReportsWindowController> self(this);
    // The source list is captured along with the filter because the job answers with indices.
    // m_array can shrink in the meantime through dropDeleted, while this list keeps the length and
    // order the copies were made from.
    SlicedSnapshot::take(m_array, this,
                         [self, opening, filter = filter(),
                          source = m_array](std::vector<RecordTreeSnapshot> copies) {
                             // A close during the copying has raised m_closings: begun at 2 and
                             // closed once, it is 3, and the copies are dropped.
                             if (self && opening == self->m_closings)
                                 self->startFilterJob(filter, source, std::move(copies));
                             else if (self) {
                                 // No job follows here, so its done handler cannot do this;
                                 // without it the buttons would stay disabled when the window is
                                 // shown again.
                                 self->setBusy(false);
                                 self->jobEnded();
                             }
                         });
}

// Works on the copies but gives back the originals: the job records the index of each copy that
// passes, and the done handler picks the entries at those indices from source. m_filtered thus
// holds the same objects as the books, which dropDeleted needs to recognise them.
void ReportsWindowController::startFilterJob(const CustomReport::Filter &filter,
                                             const QList<ItemPtr> &source,
                                             std::vector<RecordTreeSnapshot> copies)
{
    struct Outcome
    {
        std::vector<qsizetype> passed; // the indices in the source list
        CustomReport::Totals totals;
    };
    auto outcome = std::make_shared<Outcome>();
    LongJob job;
    job.name = UiText::verbatim(jobName());
    job.window = this;
    job.work = [filter, copies = std::move(copies), outcome](JobControl &control) {
        // Block by block: the copies of a block are made, filtered and dropped but for the
        // entries that pass, whose totals follow.
        constexpr qsizetype block = 2000;
        // With no copies the loop below does not run, so there is no division by zero, and the
        // result is an empty list with its sums.
        const qsizetype count = qsizetype(copies.size());
        QList<ItemPtr> passed;
        QList<ItemPtr> made;
        for (qsizetype first = 0; first < count; first += block) {
            // Filtering takes the first nine tenths of the progress. With 5000 entries the blocks
            // begin at 0, 2000 and 4000 and report 0, 0.36 and 0.72; a false answer means stop.
            if (!control.progress(0.9 * double(first) / double(count)))
                return;
            const qsizetype end = std::min(count, first + block);
            made.clear();
            for (qsizetype i = first; i < end; ++i)
                made.append(std::static_pointer_cast<Item>(copies[size_t(i)].build()));
            const QList<ItemPtr> accepted = CustomReport::apply(filter, made);
            // The accepted copies come in the order of the block.
            qsizetype next = 0;
            // One walk through both lists finds the indices. If the block starting at 2000 holds
            // A, B, C, D and B and D are accepted, next moves on at i = 1 and i = 3, giving 2001
            // and 2003. An accepted list in another order would lose entries here.
            for (qsizetype i = 0; i < made.size() && next < accepted.size(); ++i) {
                if (made.at(i) == accepted.at(next)) {
                    outcome->passed.push_back(first + i);
                    passed.append(accepted.at(next));
                    ++next;
                }
            }
        }
        if (!control.progress(0.9))
            return;
        outcome->totals = CustomReport::totals(passed);
    };
    QPointer<ReportsWindowController> self(this);
    job.done = [self, outcome, source](bool finished) {
        if (!self)
            return;
        if (finished) {
            QList<ItemPtr> filtered;
            filtered.reserve(qsizetype(outcome->passed.size()));
            for (const qsizetype index : outcome->passed)
                filtered.append(source.at(index));
            self->m_filtered = std::move(filtered);
            self->m_chartTotals = outcome->totals;
            // Must come before dropDeleted, which renews the sums only when this is set. Otherwise
            // a first result would still count entries deleted during the job.
            self->m_buttonsEnabled = true;
            // What was deleted while the job ran leaves the result and its sums now.
            self->dropDeleted();
            self->generateChart();
        }
        // Cancelled: the chart and the list of the last filter stay.
        self->setBusy(false);
        self->jobEnded();
    };
    LongWork::current().start(std::move(job));
}

QString ReportsWindowController::jobName() const
{
    // A title of blanks alone counts as empty, so the job is not left without a readable name.
    const QString title = reportTitle().trimmed();
    return title.isEmpty() ? QStringLiteral("Bericht") : title;
}

// Called with true it counts a new run. Called with false it changes no count and only brings the
// buttons up to date, since jobEnded has already taken the run off. With two runs going the first
// end leaves 1 and the buttons stay disabled; the second leaves 0 and frees them.
void ReportsWindowController::setJobRunning(bool running)
{
    m_jobsRunning += running ? 1 : 0;
    const bool idle = m_jobsRunning == 0;
    m_filterButton->setEnabled(idle);
    for (QPushButton *button : {m_previewButton, m_printButton, m_exportButton})
        button->setEnabled(idle && m_buttonsEnabled);
}

void ReportsWindowController::jobEnded()
{
    // Kept from falling below zero: at -1 the next start would count up to 0 and enable the
    // buttons in the middle of its run.
    m_jobsRunning = std::max(0, m_jobsRunning - 1);
    setJobRunning(false);
}

// A count and not a flag, because the window can be shown again: copying begun before the close
// stays outdated even then, while a run started afterwards is current.
void ReportsWindowController::closeEvent(QCloseEvent *event)
{
    // Copies still being taken for a job are not handed on; a running job stops by itself.
    ++m_closings;
    QWidget::closeEvent(event);
}

void ReportsWindowController::hideEvent(QHideEvent *event)
{
    // The popovers are windows of their own: they would stay on screen without the window.
    for (QFrame *popover : {m_helpView, m_settingsView}) {
        if (popover)
            popover->hide();
    }
    QWidget::hideEvent(event);
}

QString ReportsWindowController::currencySign() const
{
    return CustomReport::chartCurrency(m_settings);
}

// Draws bars, axis and figures from m_chartTotals alone, so whoever changes the result has to
// renew the sums before calling this.
void ReportsWindowController::generateChart()
{
    const CustomReport::Totals t = m_chartTotals;
    // Expenses as positive bars, so the three bars of a group compare by height.
    m_expenseBars->replace(0, -t.expenseWith);
    m_expenseBars->replace(1, -t.expenseWithout);
    m_incomeBars->replace(0, t.incomeWith);
    m_incomeBars->replace(1, t.incomeWithout);
    m_totalBars->replace(0, t.finalAmountWith);
    m_totalBars->replace(1, t.finalAmountWithout);
    // The range takes in all bars and the zero line, with a tenth to spare. Expenses of -200,
    // income of 150 and a balance of -50 give an axis from -55 to 220. The 1.0 keeps some height
    // when all sums are zero: 0 to 1.1.
    const double top = std::max({1.0, -t.expenseWith, -t.expenseWithout, t.incomeWith,
                                 t.incomeWithout, t.finalAmountWith, t.finalAmountWithout});
    const double bottom = std::min({0.0, t.finalAmountWith, t.finalAmountWithout});
    const auto axes = m_chartView->chart()->axes(Qt::Vertical);
    if (!axes.isEmpty())
        axes.first()->setRange(bottom * 1.1, top * 1.1);

    // The sign goes into a rich text label, where a character such as < would be read as markup.
    const QString sign = currencySign().toHtmlEscaped();
    const auto amount = [&](double value) {
        return QStringLiteral("%1 %2").arg(AmountText::commaStringFromNumber(value), sign);
    };
    m_countLabel->setText(QStringLiteral("Posten: %1").arg(t.count));
    // One arg call fills in all six texts in a single pass, so a percent sign inside a value is
    // not taken for a placeholder.
    m_figuresLabel->setText(
        QStringLiteral("<table cellpadding=\"3\"><tr><td></td><td align=\"right\"><b>Ausgaben</b>"
                       "</td><td align=\"right\"><b>Einnahmen</b></td><td align=\"right\">"
                       "<b>Saldo</b></td></tr>"
                       "<tr><td>mit Steuern</td><td align=\"right\">%1</td><td align=\"right\">"
                       "%2</td><td align=\"right\">%3</td></tr>"
                       "<tr><td>ohne Steuern</td><td align=\"right\">%4</td><td align=\"right\">"
                       "%5</td><td align=\"right\">%6</td></tr></table>")
            .arg(amount(t.expenseWith), amount(t.incomeWith), amount(t.finalAmountWith),
                 amount(t.expenseWithout), amount(t.incomeWithout),
                 amount(t.finalAmountWithout)));
    const QString open = CustomReport::openInfo(t, currencySign(),
                                                m_settings.boolForKey(ReportSettings::showUnpaid));
    m_openLabel->setText(open);
    // An empty label would still take its row in the layout; hidden, it leaves the room to the
    // chart.
    m_openLabel->setVisible(!open.isEmpty());
}

// Gives six texts set by set: expenses with and without taxes, then income, then balance. Expenses
// read as positive here, because generateChart turned their sign for the bars.
QStringList ReportsWindowController::chartBars() const
{
    QStringList bars;
    for (const QBarSet *set : {m_expenseBars, m_incomeBars, m_totalBars}) {
        for (int i = 0; i < set->count(); ++i)
            bars << CustomReport::stringFromNumberWithoutComma(set->at(i));
    }
    return bars;
}

// The figures, and the open sums if there are some, come with their HTML markup, as that is what
// the labels hold.
QString ReportsWindowController::chartText() const
{
    return m_countLabel->text() + QLatin1Char('\n') + m_figuresLabel->text() + QLatin1Char('\n')
           + m_openLabel->text();
}

void ReportsWindowController::showHelp()
{
    showPopover(1);
}

void ReportsWindowController::showPopover(int tag)
{
    // Tag 1 is the help, tag 2 the settings; another tag opens nothing.
    QFrame *popover = tag == 1 ? m_helpView : tag == 2 ? m_settingsView : nullptr;
    if (!popover)
        return;
    QPushButton *anchor = tag == 1 ? m_helpButton : m_settingsButton;
    m_popover = popover;
    // The height is needed to place the popover, so it must be settled before the move: for a
    // button at y = 600 and a height of 150 it goes to y = 450.
    popover->adjustSize();
    // Above the button that opened it.
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    popover->move(topLeft.x(), topLeft.y() - popover->height());
    popover->show();
}

void ReportsWindowController::buildPopovers()
{
    // A Qt::Popup closes on a click outside it, so neither popover needs a button for that.
    m_helpView = new QFrame(this, Qt::Popup);
    m_helpView->setFrameShape(QFrame::StyledPanel);
    auto *help = new QVBoxLayout(m_helpView);
    auto *text = new QLabel(
        QStringLiteral("<b>Eigene Berichte</b><br>Wähle den Zeitraum und, wenn du willst, "
                       "Konto, Kategorie oder einen Text im Kommentar. „Filter anwenden“ "
                       "zeigt die Summen der gefundenen Posten.<br>Danach kannst du den "
                       "Bericht ansehen, drucken oder als Excel-Datei sichern."),
        m_helpView);
    text->setWordWrap(true);
    text->setFixedWidth(320);
    help->addWidget(text);

    m_settingsView = new QFrame(this, Qt::Popup);
    m_settingsView->setFrameShape(QFrame::StyledPanel);
    m_currencyPopup = new QComboBox(m_settingsView);
    m_currencyPopup->addItems(AmountText::currencySigns());
    // A stored index outside the list is brought back into it: with four signs, 9 becomes 3 and -1
    // becomes 0. The value is set before the signal is connected, so building the popover does not
    // write the setting back.
    m_currencyPopup->setCurrentIndex(
        int(std::clamp<qint64>(m_settings.integerForKey(ReportSettings::currency), 0,
                               m_currencyPopup->count() - 1)));
    // Only stores the choice. The figures under the chart take the new sign the next time
    // generateChart runs.
    connect(m_currencyPopup, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_settings.setInteger(ReportSettings::currency, index); });
    m_withItemsCheck = new QCheckBox(QStringLiteral("Posten im Bericht drucken"), m_settingsView);
    m_withItemsCheck->setChecked(m_settings.boolForKey(withItemsKey));
    connect(m_withItemsCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setBool(withItemsKey, on); });
    auto *settings = new QVBoxLayout(m_settingsView);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Währung im Bericht"), m_settingsView));
    row->addWidget(m_currencyPopup);
    settings->addLayout(row);
    settings->addWidget(m_withItemsCheck);
}

// Makes the report of the last filter result. All that comes from widgets and settings is read
// into the input here, on the window's thread, since the job must not touch them; the entries
// follow inside the job.
void ReportsWindowController::preview(int tag)
{
    if (m_dropPending)
        dropDeleted();
    setBusy(true);
    setJobRunning(true);
    // Removes the report of the run before, so a run that is stopped or fails does not leave an
    // older one under this name.
    QFile::remove(m_pdfPath);
    CustomReport::ReportInput in =
        CustomReport::ReportInput::fromSettings(m_settings, m_currencyPopup->currentText());
    in.reportDate = m_reportDateEdit->date();
    in.reportTitle = reportTitle();
    in.begin = m_beginEdit->date();
    in.end = m_endEdit->date();
    // The jobs read copies of the entries, taken here a slice per turn of the event loop; the
    // printout reads the same ones.
    const quint64 opening = m_closings;
    QPointer<ReportsWindowController> self(this);
    SlicedSnapshot::take(m_filtered, this,
                         [self, opening, tag, in](std::vector<RecordTreeSnapshot> copies) {
                             if (!self)
                                 return;
                             // The window was closed during the copying: no job starts, so the
                             // busy state and the count are taken back here.
                             if (opening != self->m_closings) {
                                 self->setBusy(false);
                                 self->jobEnded();
                                 return;
                             }
                             self->startPreviewJob(
                                 tag, in,
                                 std::make_shared<const std::vector<RecordTreeSnapshot>>(
                                     std::move(copies)));
                         });
}

// The copies are shared and const because two users read them at different times, the job for the
// PDF and later the printout. Each builds its own entries from them.
void ReportsWindowController::startPreviewJob(
    int tag, CustomReport::ReportInput in,
    std::shared_ptr<const std::vector<RecordTreeSnapshot>> entries)
{
    struct Outcome
    {
        QByteArray pdf;
        bool written = false;
        QString reason; // why it was not written
        // The report's blocks, kept to draw them onto a printer.
        PrinterItems items;
        // The file written, opened with its page sizes read for the preview.
        ReportPreviewWindow::OpenedDocument opened;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString path = m_pdfPath;
    LongJob job;
    job.name = UiText::verbatim(in.reportTitle.isEmpty() ? QStringLiteral("Bericht")
                                                         : in.reportTitle);
    job.window = this;
    QPointer<ReportsWindowController> self(this);
    // The job fills the entries of its own copy of the input; the copy held by the done handler is
    // a separate one and is not touched.
    job.work = [in, entries, outcome, path](JobControl &control) mutable {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        for (const RecordTreeSnapshot &entry : *entries)
            in.entries.append(std::static_pointer_cast<Item>(entry.build()));
        outcome->pdf = CustomReport::reportPdf(in);
        // After a stop the PDF may be cut short, so it does not get as far as the file.
        if (control.cancelled())
            return;
        const Result<void> written = CheckedWrite::write(
            path,
            [&](QIODevice &file) {
                // Fewer bytes written than the report has counts as a failure, and so does a stop
                // during the writing.
                return file.write(outcome->pdf) == outcome->pdf.size() && !control.cancelled();
            },
            CheckedWrite::Mode::OwnerOnly);
        // The outcome is only noted here; the alert has to wait for the done handler on the
        // window's thread.
        outcome->written = written.ok();
        outcome->reason = written.error;
        // Reading thousands of pages' sizes is done here, not on the window's thread.
        if (outcome->written && !control.cancelled())
            outcome->opened = ReportPreviewWindow::openFile(path);
    };
    job.done = [self, outcome, tag, in, entries](bool finished) mutable {
        if (!self)
            return;
        // Taken back before the preview is shown, because showPreview starts a filter run that
        // sets both again.
        self->setBusy(false);
        self->jobEnded();
        if (!finished)
            return;
        // The report is shown before a failed write is told: without a file, opened is empty and
        // showPreview falls back to the bytes in memory. Printing is left out in that case.
        self->showPreview(outcome->pdf, std::move(outcome->opened));
        if (!outcome->written) {
            Alerts::current().run(UiText::verbatim(QStringLiteral("Fehler!")),
                                  UiText::verbatim(QStringLiteral(
                                      "Der Bericht konnte nicht als „%1“ gesichert werden. %2")
                                                       .arg(self->m_pdfPath, outcome->reason)));
            return;
        }
        if (tag != 2)
            return;
        // The printout is the document shown, its pages drawn onto the printer as vectors
        // from the copies the preview was made of.
        in.entries.clear();
        PdfPrinting::printDocument(
            in.reportTitle.isEmpty() ? QStringLiteral("Bericht") : in.reportTitle, self,
            [in, entries](QPagedPaintDevice &printer) mutable {
                for (const RecordTreeSnapshot &entry : *entries)
                    in.entries.append(std::static_pointer_cast<Item>(entry.build()));
                return CustomReport::printReport(in, printer);
            });
    };
    LongWork::current().start(std::move(job));
}

void ReportsWindowController::showPreview(const QByteArray &pdf,
                                          ReportPreviewWindow::OpenedDocument opened)
{
    m_currentPdf = pdf;
    buildPreviewPanel();
    if (opened) {
        // The view gets the new document before the old one is deleted, so it does not point to a
        // dead document at any moment. After release nobody owns the new one until setParent gives
        // it to the panel.
        QPdfDocument *old = m_pdfDocument;
        m_pdfDocument = opened.release();
        m_pdfDocument->setParent(m_previewPanel);
        m_pdfView->setDocument(m_pdfDocument);
        delete old;
    } else {
        // The file could not be written: shown from memory.
        m_pdfDocument->close();
        // QPdfDocument reads from the device as pages are needed, after load has returned, so the
        // buffer is a child of the document and lives as long as it does.
        auto *buffer = new QBuffer(m_pdfDocument);
        buffer->setData(m_currentPdf);
        buffer->open(QIODevice::ReadOnly);
        m_pdfDocument->load(buffer);
    }
    ReportPreviewWindow::showThumbnails(m_thumbnails, m_pdfDocument, 120);
    WindowGeometry::centreAndShow(m_previewPanel);
    // Filters again with the fields as they are now, so the chart behind the preview follows
    // changes made since the last run. A printout under way is not affected, as it reads its own
    // copies.
    doTheFilter();
}

// The panel is built on the first preview and then kept; later ones exchange only the document and
// the thumbnails.
void ReportsWindowController::buildPreviewPanel()
{
    if (m_previewPanel)
        return;
    m_previewPanel = new QDialog(this);
    m_previewPanel->setWindowTitle(QStringLiteral("Vorschau"));
    // Starts out empty, so that showPreview has a document to close and load into when there is no
    // file.
    m_pdfDocument = new QPdfDocument(m_previewPanel);
    m_pdfView = new PdfPagesView(m_previewPanel);
    m_pdfView->setDocument(m_pdfDocument);
    m_thumbnails = new QListWidget(m_previewPanel);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setIconSize(QSize(120, 170));
    m_thumbnails->setFixedWidth(160);
    m_thumbnails->setStyleSheet(QStringLiteral("background: rgb(223, 223, 223);"));
    // The row is -1 when the list has no current entry, for example after it was cleared, and
    // there is no page to show for that.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_pdfView->showPage(row);
    });
    auto *layout = new QHBoxLayout(m_previewPanel);
    layout->addWidget(m_thumbnails);
    layout->addWidget(m_pdfView, 1);
    m_previewPanel->resize(820, 900);
}

// Asks for the file first and copies the entries only once there is a path, so a cancelled panel
// costs no work.
void ReportsWindowController::exportWorkbook()
{
    if (m_dropPending)
        dropDeleted();
    setBusy(true);
    SavePanel panel;
    panel.title = UiText::verbatim(QStringLiteral("Excel Datei Exportieren"));
    // A "/" would name a folder ("Q1/2024"); the title cell and the sheet keep it.
    panel.proposedName = CustomReport::proposedFileName(reportTitle());
    panel.allowedExtension = QStringLiteral("xlsx");
    panel.canCreateDirectories = true;
    const QString path = Panels::current().save(panel);
    // The run is not counted yet at this point, so only the busy state has to be taken back.
    if (path.isEmpty()) {
        setBusy(false);
        return;
    }
    setJobRunning(true);
    const quint64 opening = m_closings;
    QPointer<ReportsWindowController> self(this);
    // Title and open sums are read now and passed along by value: the job must not ask the
    // widgets, and what is typed during the copying does not get into the workbook.
    SlicedSnapshot::take(
        m_filtered, this,
        [self, opening, path, title = reportTitle(),
         openSums = m_settings.boolForKey(ReportSettings::showUnpaid)](
            std::vector<RecordTreeSnapshot> copies) {
            if (!self)
                return;
            if (opening != self->m_closings) {
                self->setBusy(false);
                self->jobEnded();
                return;
            }
            self->startWorkbookJob(path, title, openSums, std::move(copies));
        });
}

void ReportsWindowController::startWorkbookJob(const QString &path, const QString &title,
                                               bool openSums,
                                               std::vector<RecordTreeSnapshot> copies)
{
    // Shared by job and done handler; an empty text means there is nothing to report.
    auto error = std::make_shared<QString>();
    LongJob job;
    job.name = UiText::verbatim(jobName());
    job.window = this;
    job.work = [path, title, openSums, copies = std::move(copies), error](JobControl &control) {
        QList<ItemPtr> entries;
        entries.reserve(qsizetype(copies.size()));
        const size_t count = copies.size();
        for (size_t i = 0; i < count; ++i) {
            // Building the entries takes the first three tenths of the progress, asked every 2000
            // entries: 5000 of them report 0, 0.12 and 0.24. The division is reached only inside
            // the loop, so count is not zero there.
            if (i % 2000 == 0 && !control.progress(0.3 * double(i) / double(count)))
                return;
            entries.append(std::static_pointer_cast<Item>(copies[i].build()));
        }
        // The file is replaced only by a whole workbook: a stop on the way leaves it as it was.
        *error = CustomReport::writeWorkbook(path, title, entries, openSums,
                                             [&control] { return control.cancelled(); });
    };
    QPointer<ReportsWindowController> self(this);
    job.done = [self, error](bool finished) {
        if (!self)
            return;
        self->setBusy(false);
        self->jobEnded();
        // A stopped export ends without an alert, as the stop was the user's own doing; an error
        // is shown only for a job that ran to its end.
        if (finished && !error->isEmpty())
            Alerts::current().run(UiText::verbatim(QStringLiteral("Fehler!")),
                                  UiText::verbatim(*error));
    };
    LongWork::current().start(std::move(job));
}
