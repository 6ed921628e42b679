#include "export/exportsheet.h"

#include "controls/screenfit.h"
#include "controls/windowgeometry.h"
#include "export/periodexport.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportSheet::ExportSheet(Settings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_kinds(new QComboBox(this))
    , m_view(new QPdfView(this))
    , m_document(new QPdfDocument(this))
    , m_busy(new QProgressBar(this))
    , m_cancel(new QPushButton(tr("Abbrechen"), this))
    , m_export(new QPushButton(tr("Exportieren"), this))
{
    setObjectName(QStringLiteral("tabJournalExportWindow"));
    setWindowTitle(tr("Exportieren"));
    setWindowModality(Qt::WindowModal);
    resize(640, 760);

    m_view->setObjectName(QStringLiteral("tabPDFViewExport"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_busy->setObjectName(QStringLiteral("tabPDFViewIndicatorExport"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->hide();

    const QList<std::pair<QString, int>> kinds = {
        {tr("PDF"), PeriodExport::Pdf},        {tr("RTF"), PeriodExport::Rtf},
        {tr("CSV"), PeriodExport::Csv},        {tr("CSV Mac"), PeriodExport::CsvMac},
        {tr("XML"), PeriodExport::Xml},        {tr("Kolvar"), PeriodExport::Archive},
        {tr("Excel"), PeriodExport::Workbook}, {tr("DATEV"), PeriodExport::Datev},
    };
    for (const auto &[title, kind] : kinds)
        m_kinds->addItem(title, kind);
    // A stored kind the chooser does not list shows no choice; the export then writes CSV.
    m_kinds->setCurrentIndex(
        m_kinds->findData(int(m_settings.integerForKey(PeriodExport::selectedKindKey))));
    connect(m_kinds, &QComboBox::activated, this, [this](int index) {
        m_settings.setInteger(PeriodExport::selectedKindKey, m_kinds->itemData(index).toInt());
    });

    // The controller ends the sheet from its buttons and runs the export.
    m_export->setDefault(true);

    auto *chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel(tr("Format:"), this));
    chooserRow->addWidget(m_kinds, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_busy, 1);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(chooserRow);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    // Over the window it belongs to and within its screen's free area, so its buttons are on
    // screen on a small one; the preview scrolls.
    // Not shown yet, its window frame is taken to be its parent's.
    const QWidget *owner = parent ? parent->window() : nullptr;
    const QRect over = owner ? owner->frameGeometry() : QRect();
    const QRect inner = owner ? owner->geometry() : QRect();
    const QRect area = WindowGeometry::availableAt(over.isValid() ? over.center() : QPoint());
    const QRect frame =
        ScreenFit::centredOver(size(), over, ScreenFit::innerArea(area, inner, over));
    resize(frame.size());
    move(frame.topLeft() - (inner.topLeft() - over.topLeft()));
}

ExportSheet::~ExportSheet() = default;

void ExportSheet::startBusy()
{
    m_view->hide();
    m_busy->show();
}

void ExportSheet::loadPDFTabExport(const QString &path)
{
    m_document->load(path);
    m_view->show();
    m_busy->hide();
}
