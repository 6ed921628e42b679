/*
 * Shows the yearly overview as a window-modal dialog with twelve month boxes and a row of yearly
 * totals. Triggering the action runs generateUebersicht, which stops with an alert when there is
 * no period, builds the widgets on first use, resets the totals, opens the sheet and then lets
 * generate fill it. The figures come from YearlyOverview; the code here turns them into text,
 * colours and bar lengths. Closing hides the dialog without destroying it, so the widgets are
 * reused and old values have to be overwritten on the next run.
 */
#include "ledgers/uebersichtcontroller.h"

#include "app/controllertree.h"
#include "controls/qxfloattocolortransformer.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A result reads red for a loss, green otherwise.
void showResult(QLabel *label, double result)
{
    label->setText(YearlyOverview::sumText(result));
    QPalette palette = label->palette();
    // Only the text colour is replaced in a copy of the label's palette, so its other colours
    // stay. The colour follows the raw number, not the formatted text.
    palette.setColor(QPalette::WindowText,
                     QXFloatToColorTransformer::transformedValue(Value::fromDouble(result)));
    label->setPalette(palette);
}

} // namespace

// The controller is a child of the main window and is deleted with it, as is the action. The
// controller tree is held by reference and has to outlive this object.
UebersichtController::UebersichtController(ControllerTree &controllers, QWidget *mainWindow)
    : QObject(mainWindow)
    , m_controllers(controllers)
    , m_mainWindow(mainWindow)
    , m_openAction(new QAction(tr("Übersicht"), this))
{
    m_openAction->setObjectName(QStringLiteral("uebersichtBuchButton"));
    connect(m_openAction, &QAction::triggered, this, &UebersichtController::generateUebersicht);
}

UebersichtController::~UebersichtController() = default;

// Widgets are created without a parent and get one when their layout is installed, so the raw
// pointers kept in the members stay valid only as long as the sheet does.
void UebersichtController::buildSheet()
{
    if (m_sheet)
        return;
    m_sheet = new QDialog(m_mainWindow);
    m_sheet->setObjectName(QStringLiteral("uebersichtSheet"));
    m_sheet->setWindowTitle(tr("Übersicht"));
    m_sheet->setWindowModality(Qt::WindowModal);
    auto *grid = new QGridLayout;
    // A fixed German locale keeps the month names German whatever the system language is.
    const QLocale german(QLocale::German, QLocale::Germany);
    for (int m = 1; m <= 12; ++m) {
        // Months count from 1 for the locale and the object names but from 0 in the array: m = 1
        // fills m_months[0] and names its box "box1".
        MonthWidgets &w = m_months[m - 1];
        w.box = new QGroupBox(german.standaloneMonthName(m));
        w.box->setObjectName(QStringLiteral("box%1").arg(m));
        w.income = new QLabel;
        w.income->setObjectName(QStringLiteral("tfE%1").arg(m));
        w.expense = new QLabel;
        w.expense->setObjectName(QStringLiteral("tfA%1").arg(m));
        w.result = new QLabel;
        w.result->setObjectName(QStringLiteral("tfG%1").arg(m));
        w.incomeShare = new QProgressBar;
        w.incomeShare->setObjectName(QStringLiteral("liE%1").arg(m));
        w.expenseShare = new QProgressBar;
        w.expenseShare->setObjectName(QStringLiteral("liA%1").arg(m));
        for (QProgressBar *bar : {w.incomeShare, w.expenseShare}) {
            // The range matches the percentages that barValue returns.
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            bar->setMaximumHeight(10);
        }
        for (QLabel *label : {w.income, w.expense, w.result})
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *form = new QGridLayout(w.box);
        form->addWidget(new QLabel(tr("Einnahmen:")), 0, 0);
        form->addWidget(w.income, 0, 1);
        form->addWidget(w.incomeShare, 1, 0, 1, 2);
        form->addWidget(new QLabel(tr("Ausgaben:")), 2, 0);
        form->addWidget(w.expense, 2, 1);
        form->addWidget(w.expenseShare, 3, 0, 1, 2);
        form->addWidget(new QLabel(tr("Ergebnis:")), 4, 0);
        form->addWidget(w.result, 4, 1);
        // Four boxes to a row: m = 7 gives 6 / 4 = 1 and 6 % 4 = 2, the second row and third
        // column.
        grid->addWidget(w.box, (m - 1) / 4, (m - 1) % 4);
    }
    m_sumE = new QLabel;
    m_sumE->setObjectName(QStringLiteral("sumE"));
    m_sumA = new QLabel;
    m_sumA->setObjectName(QStringLiteral("sumA"));
    m_sumG = new QLabel;
    m_sumG->setObjectName(QStringLiteral("sumG"));
    auto *sums = new QGroupBox(tr("Jahr"));
    auto *sumsLayout = new QGridLayout(sums);
    sumsLayout->addWidget(new QLabel(tr("Einnahmen:")), 0, 0);
    sumsLayout->addWidget(m_sumE, 0, 1);
    sumsLayout->addWidget(new QLabel(tr("Ausgaben:")), 0, 2);
    sumsLayout->addWidget(m_sumA, 0, 3);
    sumsLayout->addWidget(new QLabel(tr("Ergebnis:")), 0, 4);
    sumsLayout->addWidget(m_sumG, 0, 5);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressIndicator"));
    // With minimum and maximum both 0, Qt draws a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Schließen"));
    // A Close button has the reject role, so the button box reports it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &UebersichtController::closeUebersicht);
    auto *layout = new QVBoxLayout(m_sheet);
    layout->addLayout(grid);
    layout->addWidget(sums);
    layout->addWidget(m_progress);
    layout->addWidget(buttons);
}

void UebersichtController::generateUebersicht()
{
    // Checked before buildSheet, so no dialog is created while there are no periods.
    if (m_controllers.lists()->count() == 0) {
        Alerts::current().run(YearlyOverview::Messages::error, YearlyOverview::Messages::noPeriods,
                              {UiText("OK")});
        return;
    }
    buildSheet();
    // A reused sheet still holds the figures of the previous run, so the boxes are hidden and the
    // sums set to zero before it opens.
    for (MonthWidgets &w : m_months)
        w.box->hide();
    m_progress->show();
    for (QLabel *sum : {m_sumE, m_sumA})
        sum->setText(YearlyOverview::sumText(0));
    showResult(m_sumG, 0);
    // Unlike exec(), open() returns at once, so the filling below runs with the sheet already
    // open.
    m_sheet->open();
    generate();
}

// Needs the widgets from buildSheet, since the pointers are used without a check.
void UebersichtController::generate()
{
    using namespace YearlyOverview;
    // The qualification is required: inside this class the plain name generate finds the member
    // function, not the one in the namespace.
    const Overview overview = YearlyOverview::generate(m_controllers.lists()->arrangedObjects());
    m_sumE->setText(sumText(overview.income));
    m_sumA->setText(sumText(overview.expense));
    showResult(m_sumG, overview.result());
    for (int m = 0; m < 12; ++m) {
        const Month &month = overview.months[m];
        MonthWidgets &w = m_months[m];
        w.income->setText(sumText(month.income));
        w.expense->setText(sumText(month.expense));
        showResult(w.result, month.result());
        // A share that is no number (a year without income, say) leaves its bar empty.
        const int incomeShare = barValue(month.income, overview.income);
        const int expenseShare = barValue(month.expense, overview.expense);
        // QProgressBar ignores values outside its range, so passing -1 on would leave the previous
        // run's bar standing; 0 clears it.
        w.incomeShare->setValue(incomeShare < 0 ? 0 : incomeShare);
        w.expenseShare->setValue(expenseShare < 0 ? 0 : expenseShare);
        w.box->setVisible(month.hasEntries);
    }
    m_progress->hide();
}

// Does nothing if the sheet was never built.
void UebersichtController::closeUebersicht()
{
    if (m_sheet)
        m_sheet->accept();
}
