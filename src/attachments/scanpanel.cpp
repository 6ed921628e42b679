/*
 * Runs the scan popover by chaining requests to the scanner helper. Showing the panel requests the
 * device list, the list leads to a request for one scanner's options, and their arrival enables
 * "Scannen". That button passes the chosen settings to the session, whose `finished` signal frees
 * the controls again. Answers come as signals, so an options answer is matched against the current
 * choice, and hiding the panel only asks for a cancel and leaves the helper running until the scan
 * has ended.
 */
#include "attachments/scanpanel.h"

#include "attachments/scansession.h"
#include "controls/windowgeometry.h"
#include "platform/alerts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ScanPanel::ScanPanel(MyObjectDatei *attachments, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_sane(new SaneScanner(this))
    , m_session(new ScanSession(m_sane, attachments, this))
    , m_scanner(new QComboBox(this))
    , m_mode(new QComboBox(this))
    , m_resolution(new QComboBox(this))
    , m_source(new QComboBox(this))
    , m_spinnerText(new QLabel(tr("Suche nach Scannern …"), this))
    , m_spinner(new QProgressBar(this))
    , m_progress(new QProgressBar(this))
    , m_scan(new QPushButton(tr("Scannen"), this))
    , m_cancel(new QPushButton(tr("Abbrechen"), this))
{
    setObjectName(QStringLiteral("scanPopover"));
    setFrameShape(QFrame::StyledPanel);
    m_scanner->setObjectName(QStringLiteral("scannerChoice"));
    m_spinner->setObjectName(QStringLiteral("spinner"));
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a value.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);

    auto *form = new QFormLayout;
    form->addRow(tr("Scanner:"), m_scanner);
    form->addRow(tr("Modus:"), m_mode);
    form->addRow(tr("Auflösung:"), m_resolution);
    form->addRow(tr("Quelle:"), m_source);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_scan);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_spinnerText);
    layout->addWidget(m_spinner);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_scan->setDefault(true);

    connect(m_sane, &SaneScanner::devicesListed, this, &ScanPanel::devicesListed);
    connect(m_sane, &SaneScanner::optionsRead, this, &ScanPanel::optionsRead);
    // The bar counts in thousandths, so a fraction of 0.25 is shown as 250. A negative fraction
    // means the page height is unknown and switches to the busy animation. The next known fraction
    // has to restore the range before it sets the value.
    connect(m_sane, &SaneScanner::progress, this, [this](double fraction) {
        if (fraction < 0) {
            m_progress->setRange(0, 0);
        } else {
            m_progress->setRange(0, 1000);
            m_progress->setValue(qRound(fraction * 1000));
        }
    });
    connect(m_scanner, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_sane->readOptions(m_scanner->itemData(index).toString());
    });
    connect(m_scan, &QPushButton::clicked, this, &ScanPanel::startScan);
    connect(m_cancel, &QPushButton::clicked, m_session, &ScanSession::cancel);
    // A scan that was not stored leaves a visible panel open for another try. If the panel was
    // hidden while the scan was still ending, hideEvent() skipped closing the helper, so it is
    // closed here.
    connect(m_session, &ScanSession::finished, this, [this](bool stored) {
        setBusy(false);
        if (stored)
            hide();
        else if (!isVisible())
            m_sane->close();
    });
}

ScanPanel::~ScanPanel()
{
    // Torn down with its window: no answer of the helper can be waited for any more.
    m_session->abandon();
    // Still needed after abandon(), which returns early when no scan runs: a listing or options
    // request may be under way.
    m_sane->close();
}

void ScanPanel::endScan()
{
    m_session->abandon();
    // abandon() sends no `finished`, so the controls have to be freed here. The hideEvent() that
    // follows then finds no running scan to cancel.
    setBusy(false);
    hide();
    m_sane->close();
}

void ScanPanel::showAt(QWidget *anchor)
{
    m_scanner->blockSignals(true);
    m_scanner->clear();
    m_scanner->blockSignals(false);
    for (QComboBox *box : {m_mode, m_resolution, m_source})
        box->clear();
    m_spinner->show();
    m_spinnerText->show();
    m_progress->setValue(0);
    setBusy(false);
    // Must follow setBusy(false), which enables this button too. It stays off until optionsRead()
    // has filled the choices.
    m_scan->setEnabled(false);
    if (anchor) {
        WindowGeometry::showPopup(this, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
    } else {
        adjustSize();
        show();
    }
    m_sane->open();
}

void ScanPanel::devicesListed(const QList<ScannerDevice> &devices, const QString &error)
{
    m_spinner->hide();
    m_spinnerText->hide();
    // An empty list with an error is a failure, without one it just means that no scanner was
    // found. An error that comes along with devices is not shown.
    if (devices.isEmpty()) {
        hide();
        if (!error.isEmpty())
            Alerts::current().run("Fehler!", UiText::verbatim(SaneScanner::failureText(error)));
        else
            Alerts::current().run("Hinweis!", "Es wurde kein Scanner gefunden.");
        return;
    }
    // The first item added to an empty combo box becomes current and would signal a change,
    // requesting the options of a scanner that may not be the one offered.
    m_scanner->blockSignals(true);
    m_scanner->clear();
    // The user sees the label, or the device name if there is none. The item data holds the device
    // name, which the requests and the check in optionsRead() rely on.
    for (const ScannerDevice &device : devices)
        m_scanner->addItem(device.label.isEmpty() ? device.name : device.label, device.name);
    m_scanner->blockSignals(false);
    // The scanner listed last is the one offered, as the newest one attached.
    m_scanner->setCurrentIndex(m_scanner->count() - 1);
    // With a single scanner the index is already 0, so setCurrentIndex() signals no change and
    // this call is what requests the options.
    m_sane->readOptions(m_scanner->currentData().toString());
}

void ScanPanel::optionsRead(const QString &device, const ScannerOptions &options)
{
    // Drops a late answer: if the user moves from scanner A to B before A's options arrive, they
    // must not fill the boxes for B.
    if (device != m_scanner->currentData().toString())
        return;
    m_mode->clear();
    m_mode->addItems(options.modes);
    // The box is not editable, so a mode missing from the list leaves the first entry selected.
    m_mode->setCurrentText(options.mode);
    m_mode->setEnabled(!options.modes.isEmpty());
    m_resolution->clear();
    for (int dpi : options.resolutions)
        m_resolution->addItem(tr("%1 dpi").arg(dpi), dpi);
    // With 150, 300 and 600 on offer and 300 current, the index is 1. A resolution that is not
    // listed gives -1, hence no selection; startScan() then reads 0, which stands for the device's
    // own resolution.
    m_resolution->setCurrentIndex(int(options.resolutions.indexOf(options.resolution)));
    m_resolution->setEnabled(!options.resolutions.isEmpty());
    m_source->clear();
    m_source->addItems(options.sources);
    m_source->setCurrentText(options.source);
    m_source->setEnabled(!options.sources.isEmpty());
    m_scan->setEnabled(true);
    adjustSize();
}

void ScanPanel::startScan()
{
    ScanSettings settings;
    settings.device = m_scanner->currentData().toString();
    if (settings.device.isEmpty())
        return;
    // An empty box yields an empty text, which ScanSettings takes as the device's own choice.
    settings.mode = m_mode->currentText();
    settings.resolution = m_resolution->currentData().toInt();
    settings.source = m_source->currentText();
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    // When the session refuses to start, for instance because no entry is selected, the controls
    // stay usable.
    if (m_session->start(settings))
        setBusy(true);
}

void ScanPanel::setBusy(bool busy)
{
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QWidget *widget : {static_cast<QWidget *>(m_scanner), static_cast<QWidget *>(m_mode),
                            static_cast<QWidget *>(m_resolution), static_cast<QWidget *>(m_source),
                            static_cast<QWidget *>(m_scan)})
        widget->setEnabled(!busy);
    m_cancel->setEnabled(busy);
}

void ScanPanel::mousePressEvent(QMouseEvent *event)
{
    // A click beside the panel would close it and with it a scan under way: only "Abbrechen"
    // ends a scan.
    if (m_session->isRunning() && !rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ScanPanel::keyPressEvent(QKeyEvent *event)
{
    // QWidget closes a popup on the cancel key, usually Escape, so the key is swallowed during a
    // scan just like the click outside.
    if (m_session->isRunning() && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ScanPanel::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Does nothing unless a scan is running, so it is harmless on the hides that follow a finished
    // or abandoned scan.
    m_session->cancel();
    // The scan ends on its thread; SANE is ended once its answer is in.
    QTimer::singleShot(0, this, [this] {
        // Checked again once control is back in the event loop: the panel may have been reopened,
        // and closing would then drop its new listing request. If the scan is still running, the
        // `finished` handler does the closing.
        if (!isVisible() && !m_session->isRunning())
            m_sane->close();
    });
}
