#include "statement/voranmeldungwindow.h"

#include "controls/screenfit.h"
#include "controls/windowgeometry.h"
#include "controls/pdfpagesview.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/boundvalue.h"
#include "platform/listcontroller.h"
#include "statement/amounttext.h"
#include "statement/elsterhandoff.h"
#include "foundation/amountreader.h"
#include "platform/alerts.h"
#include "platform/uitext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

QLineEdit *readOnlyField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(120);
    return field;
}

QLineEdit *amountField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setAlignment(Qt::AlignRight);
    // Wide enough for millions, as the figures are.
    field->setMinimumWidth(120);
    return field;
}

QPushButton *button(const QString &name, const QString &text)
{
    auto *result = new QPushButton(text);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

// A payment as typed: the amount it stands for, or nothing when it is no number, not finite or
// beyond the largest amount Kolvar takes (9.999.999,99 €, to the cent, as every amount field).
std::optional<double> paymentAmount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const AmountReader::Reading reading = AmountReader::read(text);
    if (!reading.amount)
        return std::nullopt;
    // Stored as the database keeps every amount.
    return double(float(*reading.amount));
}

// Ties an amount field to a key of the selected period: it shows the stored amount with two
// decimals ("1.234,56") and stores what was typed when the field is left. A text that is no
// amount is refused with an alert naming the field and is not stored; the field then shows the
// stored amount again. Returns the step that stores what the field holds as leaving it does,
// for an ending that does not leave it; it tells of a refusal only when asked to.
std::function<void(bool)> bindAmount(QLineEdit *field, ListController *periods, const QString &key,
                                     const QString &label)
{
    const QPointer<ListController> controller(periods);
    auto show = [field, controller, key] {
        const RecordPtr period = controller ? controller->selectedObject() : RecordPtr();
        field->setEnabled(bool(period));
        const QString text =
            period ? AmountText::commaStringFromNumber(float(period->floatValue(key))) : QString();
        if (field->text() != text)
            field->setText(text);
    };
    auto store = [field, controller, key, label, show](bool tell) {
        const RecordPtr period = controller ? controller->selectedObject() : RecordPtr();
        if (!period || !field->isModified()) {
            show();
            return;
        }
        const std::optional<double> amount = paymentAmount(field->text());
        // Taken or refused, the typed text is done with before an alert could end the editing
        // a second time.
        field->setModified(false);
        if (amount)
            controller->setValue(period, key, Value::fromFloat(float(*amount)));
        show();
        if (!amount && tell) {
            Alerts::current().run(
                "Fehler!",
                UiText("„%1“ ist kein gültiger Betrag. Kolvar nimmt Beträge bis "
                       "9.999.999,99 € an; gespeichert bleibt der bisherige Betrag.")
                    .shown()
                    .arg(label));
        }
    };
    QObject::connect(field, &QLineEdit::editingFinished, field, [store] { store(true); });
    QObject::connect(periods, &ListController::selectionChanged, field, show);
    QObject::connect(periods, &ListController::contentChanged, field, show);
    QObject::connect(periods, &ListController::objectChanged, field,
                     [field, controller, key, show](const RecordPtr &record, const QString &changed) {
                         // What is being typed stays until the field is left.
                         if (field->isModified())
                             return;
                         if ((changed.isEmpty() || changed == key) &&
                             (!record || !controller || record == controller->selectedObject()))
                             show();
                     });
    show();
    return store;
}

// Ties the booking fields to their keys of the selected period: the amounts as booked, shown
// only once the period's return is booked (filed, as the tax report counts it), so another
// period's booking never shows. Every period carries a date from its creation on, so the date
// tells nothing. The fields are renewed together, so they always show one state of the period,
// never one field of it beside the others of an earlier one.
void bindBookings(const std::array<std::pair<QLineEdit *, QString>, 3> &bound,
                  ListController *periods)
{
    const QPointer<ListController> controller(periods);
    auto show = [bound, controller] {
        const RecordPtr period = controller ? controller->selectedObject() : RecordPtr();
        const bool booked = period && period->boolValue(ThelistKey::taxBool);
        for (const auto &[field, key] : bound) {
            field->setText(booked
                               ? AmountText::commaStringFromNumber(float(period->floatValue(key)))
                               : QString());
        }
    };
    QLineEdit *anchor = bound.front().first;
    QObject::connect(periods, &ListController::selectionChanged, anchor, show);
    QObject::connect(periods, &ListController::contentChanged, anchor, show);
    QObject::connect(periods, &ListController::objectChanged, anchor,
                     [bound, controller, show](const RecordPtr &record, const QString &changed) {
                         const bool ours =
                             changed.isEmpty() || changed == ThelistKey::taxBool ||
                             std::any_of(bound.cbegin(), bound.cend(),
                                         [&changed](const auto &field) {
                                             return field.second == changed;
                                         });
                         if (ours &&
                             (!record || !controller || record == controller->selectedObject()))
                             show();
                     });
    show();
}

} // namespace

VoranmeldungWindow::VoranmeldungWindow(ListController *periods, Settings *settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("voranmeldungWindow"));
    setWindowTitle(tr("Voranmeldung"));
    setModal(false);

    // The figures, as the form of the advance return numbers them.
    const std::array<std::pair<VatFigures::Figure, const char *>, VatFigures::FigureCount> labels{
        {{VatFigures::SteuerfreieUmsaetze, "Steuerfreie Umsätze (48)"},
         {VatFigures::Tax1Sum, "Umsätze Steuersatz 1 (81)"},
         {VatFigures::Tax2Sum, "Umsätze Steuersatz 2 (86)"},
         {VatFigures::Tax3Sum, "Umsätze Steuersatz 3 (35)"},
         {VatFigures::Tax1Amount, "Steuer Steuersatz 1"},
         {VatFigures::Tax2Amount, "Steuer Steuersatz 2"},
         {VatFigures::Tax3Amount, "Steuer Steuersatz 3 (36)"},
         {VatFigures::NichtSteuerbar, "Nicht steuerbare Umsätze (45)"},
         {VatFigures::AbziehbareBetraege, "Abziehbare Beträge"},
         {VatFigures::AbziehbareBetraegeSteuerAmount, "Abziehbare Vorsteuer (66)"},
         {VatFigures::Saldo, "Umsatzsteuer-Vorauszahlung (83)"}}};
    auto *figureBox = new QGroupBox(tr("Kennzahlen"));
    auto *figureForm = new QFormLayout(figureBox);
    for (const auto &[figure, label] : labels) {
        m_figures[figure] = readOnlyField(VatFigures::fieldName(figure));
        figureForm->addRow(tr(label), m_figures[figure]);
    }

    auto *paymentBox = new QGroupBox(tr("Zahlungen"));
    auto *paymentForm = new QFormLayout(paymentBox);
    tabPaymentField = amountField(QStringLiteral("tabPaymentField"));
    tabAdditionalPayField = amountField(QStringLiteral("tabAdditionalPayField"));
    tabRepaymentField = amountField(QStringLiteral("tabRepaymentField"));
    tabBalanceField = readOnlyField(QStringLiteral("tabBalanceField"));
    paymentForm->addRow(tr("Zahlung:"), tabPaymentField);
    paymentForm->addRow(tr("Nachzahlung:"), tabAdditionalPayField);
    paymentForm->addRow(tr("Erstattung:"), tabRepaymentField);
    paymentForm->addRow(tr("Saldo:"), tabBalanceField);
    m_paymentStores = {
        bindAmount(tabPaymentField, periods, ThelistKey::payment, tr("Zahlung")),
        bindAmount(tabAdditionalPayField, periods, ThelistKey::additionalPayment,
                   tr("Nachzahlung")),
        bindAmount(tabRepaymentField, periods, ThelistKey::rePayment, tr("Erstattung")),
        bindAmount(tabBalanceField, periods, ThelistKey::balance, tr("Saldo"))};

    auto *bookingBox = new QGroupBox(tr("Gebucht"));
    auto *bookingForm = new QFormLayout(bookingBox);
    zahlungFieldBuchung = readOnlyField(QStringLiteral("zahlungFieldBuchung"));
    erstattungFieldBuchung = readOnlyField(QStringLiteral("erstattungFieldBuchung"));
    saldoFieldBuchung = readOnlyField(QStringLiteral("saldoFieldBuchung"));
    bookingForm->addRow(tr("Zahlung:"), zahlungFieldBuchung);
    bookingForm->addRow(tr("Erstattung:"), erstattungFieldBuchung);
    bookingForm->addRow(tr("Saldo:"), saldoFieldBuchung);
    bindBookings({{{zahlungFieldBuchung, ThelistKey::payment},
                   {erstattungFieldBuchung, ThelistKey::rePayment},
                   {saldoFieldBuchung, ThelistKey::balance}}},
                 periods);
    // The filed flag of the period: booking sets it, only the user clears it.
    filedBox = new QCheckBox(tr("Voranmeldung erstellt"));
    filedBox->setObjectName(QStringLiteral("taxBoolCheckBox"));
    Binder::bind(filedBox, periods, ThelistKey::taxBool, Value::Kind::Bool);
    bookingForm->addRow(filedBox);
    bookButton = button(QStringLiteral("meldungBuchenButton"), tr("Voranmeldung buchen …"));
    bookingForm->addRow(bookButton);

    auto *elsterBox = new QGroupBox(tr("ELSTER"));
    auto *elsterForm = new QFormLayout(elsterBox);
    elsterCommandField = new QLineEdit;
    elsterCommandField->setObjectName(QStringLiteral("elsterClientCommandField"));
    elsterCommandField->setPlaceholderText(tr("Befehl, der das ELSTER-Programm startet"));
    Binder::bindSetting(elsterCommandField, ElsterHandoff::clientCommandKey, Value::Kind::Text,
                        settings);
    elsterForm->addRow(tr("ELSTER-Programm:"), elsterCommandField);
    winstonButton = button(QStringLiteral("winstonButton"), tr("An ELSTER-Programm übergeben"));
    winstonPageButton = button(QStringLiteral("winstonWebseiteButton"), tr("Winston-Webseite"));
    elsterNumberButton =
        button(QStringLiteral("elsterNummerButton"), tr("Was ist die Steuernummer?"));
    auto *elsterButtons = new QHBoxLayout;
    elsterButtons->addWidget(winstonButton);
    elsterButtons->addWidget(winstonPageButton);
    elsterButtons->addWidget(elsterNumberButton);
    elsterForm->addRow(elsterButtons);

    currencyPopUp = new QComboBox;
    currencyPopUp->setObjectName(QStringLiteral("currencyPopUp"));
    currencyPopUp->addItems(AmountText::currencySigns());
    calculateButton = button(QStringLiteral("changeAlLCalculatesButton"), tr("Neu berechnen"));
    printAbrechnungButton =
        button(QStringLiteral("printAbrechnungButton"), tr("Abrechnung drucken …"));
    printAbrechnungIndicator = new QProgressBar;
    printAbrechnungIndicator->setObjectName(QStringLiteral("printAbrechnungIndicator"));
    printAbrechnungIndicator->setRange(0, 0);
    printAbrechnungIndicator->setMaximumWidth(120);
    printAbrechnungIndicator->hide();
    tabOpenButton = button(QStringLiteral("tabOpenButton"), tr("Offene Posten"));
    tabOpenButton->setFlat(true);
    tabOpenButton->setFocusPolicy(Qt::NoFocus);
    taxHelpButton = button(QStringLiteral("taxHelpButton"), tr("Hilfe"));
    taxHelpButton->setCheckable(true);

    // The ELSTER row of buttons is the widest part: below both columns it leaves them narrow
    // enough to sit beside the help panel on a 1024-point screen without scrolling sideways,
    // which would hide the right-aligned amounts.
    auto *figuresPage = new QWidget;
    auto *grid = new QGridLayout(figuresPage);
    grid->addWidget(figureBox, 0, 0, 2, 1);
    grid->addWidget(paymentBox, 0, 1);
    grid->addWidget(bookingBox, 1, 1);
    grid->addWidget(elsterBox, 2, 0, 1, 2);
    // Room to spare stays below the boxes.
    grid->setRowStretch(3, 1);

    // Lays out thousands of pages at once and renders only those in view, off this thread.
    tabPDFView = new PdfPagesView;
    tabPDFView->setObjectName(QStringLiteral("tabPDFView"));

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("voranmeldungTabs"));
    // On a small screen the figures scroll; the buttons below stay in view.
    auto *figuresScroller = new QScrollArea;
    figuresScroller->setObjectName(QStringLiteral("figuresScroller"));
    figuresScroller->setFrameShape(QFrame::NoFrame);
    figuresScroller->setWidgetResizable(true);
    figuresScroller->setWidget(figuresPage);
    tabs->addTab(figuresScroller, tr("Voranmeldung"));
    tabs->addTab(tabPDFView, tr("Abrechnung"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(tabOpenButton);
    bar->addStretch();
    bar->addWidget(new QLabel(tr("Währung:")));
    bar->addWidget(currencyPopUp);
    bar->addWidget(calculateButton);
    bar->addWidget(printAbrechnungIndicator);
    bar->addWidget(printAbrechnungButton);
    bar->addWidget(taxHelpButton);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(tabs);
    contentLayout->addLayout(bar);

    auto *busy = new QWidget;
    auto *busyLayout = new QVBoxLayout(busy);
    auto *busyBar = new QProgressBar;
    busyBar->setObjectName(QStringLiteral("voranmeldungContentIndicator"));
    busyBar->setRange(0, 0);
    busyLayout->addStretch();
    busyLayout->addWidget(busyBar);
    busyLayout->addStretch();

    m_stack = new QStackedWidget;
    m_stack->addWidget(content);
    m_stack->addWidget(busy);

    helpPanel = new QTextBrowser;
    helpPanel->setObjectName(QStringLiteral("voranmeldungHelp"));
    helpPanel->setFixedWidth(250);
    helpPanel->setHtml(tr(
        "<h3>Voranmeldung</h3><p>Die Kennzahlen werden aus allen Posten der gewählten Abrechnung "
        "errechnet. Trage die Zahlungen ein; der Saldo ergibt sich aus Zahlung + Nachzahlung − "
        "Erstattung.</p><p><b>Voranmeldung buchen</b> übernimmt die errechneten Zahlen oder "
        "lässt dich eigene eingeben.</p><p><b>An ELSTER-Programm übergeben</b> legt die "
        "Kennzahlen in die Zwischenablage, schreibt die Voranmeldung in den Ausgangskorb und "
        "startet das eingetragene Programm.</p>"));
    helpPanel->hide();
    // The panel opens beside the content, widening the window rather than squeezing either.
    // Closed, it gives its room back to the content first: the window narrows only as far as
    // the content is wider than it wants to be.
    connect(taxHelpButton, &QPushButton::toggled, this, [this](bool shown) {
        if (shown == helpPanel->isVisible())
            return;
        helpPanel->setVisible(shown);
        const int change = (shown ? 1 : -1) * (helpPanel->width() + layout()->spacing());
        const int newWidth =
            shown ? width() + change : std::max(width() + change, std::min(width(), m_contentWidth));
        const QRect wanted(geometry().topLeft(), QSize(newWidth, height()));
        if (!isVisible()) {
            resize(wanted.size());
            return;
        }
        // Open, the window stays within its screen's free area: moved left or cut, the
        // figures then scroll.
        const QRect inner = geometry();
        const QRect frame = ScreenFit::keptInside(
            wanted, ScreenFit::innerArea(WindowGeometry::availableAt(inner.center()), inner,
                                         frameGeometry()));
        resize(frame.size());
        move(frame.topLeft() - (inner.topLeft() - pos()));
    });

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addWidget(helpPanel);
    // As large as the figures want; placed on a small screen it is cut, and they scroll.
    const QSize around = sizeHint() - figuresScroller->sizeHint();
    const QSize wanted = (figuresPage->sizeHint() + around).expandedTo(QSize(980, 640));
    m_contentWidth = wanted.width();
    resize(wanted);
}

void VoranmeldungWindow::showFigures(const VatFigures &figures)
{
    for (int figure = 0; figure < VatFigures::FigureCount; ++figure) {
        m_figures[figure]->setText(
            AmountText::commaStringFromNumber(figures.figure(VatFigures::Figure(figure))));
    }
}

void VoranmeldungWindow::storeTypedPayments()
{
    // No alert at an ending: a text that is no amount is dropped as its cancel.
    for (const auto &store : m_paymentStores)
        store(false);
}

void VoranmeldungWindow::clearFigures()
{
    for (QLineEdit *field : m_figures)
        field->clear();
}

void VoranmeldungWindow::setPeriodTitle(const QString &period, const QString &year)
{
    // Without a period the title names the year alone.
    QStringList parts{tr("Voranmeldung")};
    for (const QString &part : {period.trimmed(), year.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    setWindowTitle(parts.join(QLatin1Char(' ')));
}

void VoranmeldungWindow::setBusy(bool busy)
{
    m_stack->setCurrentIndex(busy ? 1 : 0);
    if (busy && isVisible())
        m_stack->repaint();
}

bool VoranmeldungWindow::isBusy() const
{
    return m_stack->currentIndex() == 1;
}

void VoranmeldungWindow::setOpenItems(bool open)
{
    m_openItems = open;
    QPalette palette = tabOpenButton->palette();
    palette.setColor(QPalette::ButtonText,
                     open ? QColor::fromRgbF(0.796f, 0.541f, 0.191f, 1.0f) : QColor(Qt::black));
    tabOpenButton->setPalette(palette);
    tabOpenButton->setToolTip(open ? tr("Diese Abrechnung enthält offene Posten.")
                                   : tr("Keine offenen Posten."));
}
