/*
 * Builds the year journal window and reports the choice of a report kind or an export kind as a
 * signal, leaving the reaction to whoever is connected. The content and the busy bar are siblings
 * in the outer layout and take turns being visible; the package button and its bar do the same
 * within the action row. The preview, print, export and package buttons and the currency list get
 * no connection here and are reached through the accessors.
 */
#include "journal/journalwindow.h"

#include "statement/amounttext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

JournalWindow::JournalWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(tr("Jahresberichte"));
    auto *outer = new QVBoxLayout(this);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("journalContentView"));
    outer->addWidget(m_content);
    m_indicator = new QProgressBar(this);
    m_indicator->setObjectName(QStringLiteral("indicatorJournal"));
    m_indicator->setRange(0, 0); // indeterminate
    m_indicator->setTextVisible(false);
    m_indicator->hide();
    outer->addWidget(m_indicator);

    auto *layout = new QVBoxLayout(m_content);
    layout->addWidget(new QLabel(tr("Bericht"), m_content));
    auto *kinds = new QGridLayout;
    const char *names[4] = {"kolvarButton", "monatsButton", "steuerButton", "gewinnButton"};
    const QString titles[4] = {tr("Kolvar – Umsätze"), tr("Übersicht Abrechnungen"), tr("Übersicht Steuern"),
                               tr("Grundlage Gewinnermittlung")};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(titles[i], m_content);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setCheckable(true);
        button->setMinimumHeight(48);
        const int tag = i + 1;
        // The controller decides the states; a click only reports the tag.
        connect(button, &QPushButton::clicked, this, [this, button, tag] {
            // A checkable button has already flipped itself when clicked arrives, so flipping it
            // back restores the state from before the click. setChecked does not emit clicked, so
            // the handler does not call itself.
            button->setChecked(!button->isChecked());
            Q_EMIT kindClicked(tag);
        });
        // Fills a grid of two by two row by row: i = 2, which has tag 3, lands in row 1, column 0.
        kinds->addWidget(button, i / 2, i % 2);
        m_kindButtons[i] = button;
    }
    layout->addLayout(kinds);

    auto *form = new QFormLayout;
    m_exportKind = new QComboBox(m_content);
    m_exportKind->setObjectName(QStringLiteral("exportKindChooser"));
    // The PDF item has to stay first, because showExportKind falls back to index 0. The kinds
    // travel as item data, so the order of the other items is free.
    const QList<std::pair<QString, qint64>> exportKinds = {
        {tr("PDF des Berichts"), 0}, {tr("CSV"), 2},      {tr("CSV Mac"), 9},
        {tr("XML"), 3},              {tr("Excel (xlsx)"), 5}, {tr("Kolvar Jahr"), 4},
        {tr("DATEV"), 99}};
    for (const auto &[title, kind] : exportKinds)
        m_exportKind->addItem(title, kind);
    // activated fires for a choice made by the user and not for setCurrentIndex, so showExportKind
    // can move the selection without sending exportKindChosen back.
    connect(m_exportKind, &QComboBox::activated, this, [this](int index) {
        Q_EMIT exportKindChosen(m_exportKind->itemData(index).toLongLong());
    });
    form->addRow(tr("Exportieren als:"), m_exportKind);
    m_currency = new QComboBox(m_content);
    m_currency->setObjectName(QStringLiteral("currencyPopUp"));
    m_currency->addItems(AmountText::currencySigns());
    form->addRow(tr("Währung:"), m_currency);
    layout->addLayout(form);

    auto *actions = new QHBoxLayout;
    m_previewButton = new QPushButton(tr("Vorschau"), m_content);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_printButton = new QPushButton(tr("Drucken"), m_content);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_exportButton = new QPushButton(tr("Exportieren"), m_content);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_packageButton = new QPushButton(tr("Steuerberater-Paket …"), m_content);
    m_packageButton->setObjectName(QStringLiteral("steuerberaterButton"));
    m_packageIndicator = new QProgressBar(m_content);
    m_packageIndicator->setObjectName(QStringLiteral("steuerberaterIndicator"));
    m_packageIndicator->setRange(0, 0); // indeterminate
    m_packageIndicator->setTextVisible(false);
    // Without this cap the bar could spread along the row when it takes the button's place. The
    // button's text has to be set before its size hint is read.
    m_packageIndicator->setMaximumWidth(m_packageButton->sizeHint().width());
    m_packageIndicator->hide();
    actions->addWidget(m_packageButton);
    actions->addWidget(m_packageIndicator);
    actions->addStretch();
    actions->addWidget(m_previewButton);
    actions->addWidget(m_printButton);
    actions->addWidget(m_exportButton);
    layout->addLayout(actions);
}

QPushButton *JournalWindow::kindButton(int kind) const
{
    // Kinds count from 1 and the array from 0, so kind 4 reads index 3; 0, the setting's value for
    // no choice, gives null.
    return kind >= 1 && kind <= 4 ? m_kindButtons[kind - 1] : nullptr;
}

void JournalWindow::showExportKind(qint64 kind)
{
    // findData returns -1 for a kind without an item, for example 1, and the index then becomes 0.
    const int index = m_exportKind->findData(kind);
    m_exportKind->setCurrentIndex(index >= 0 ? index : 0);
}

namespace {

// What goes is hidden before what comes is shown: showing a widget lays its window out at once,
// and with both shown for that moment the window grew by the other's size at every switch.
void exchange(QWidget *going, QWidget *coming)
{
    going->hide();
    coming->show();
}

} // namespace

void JournalWindow::setBusy(bool busy)
{
    if (busy)
        exchange(m_content, m_indicator);
    else
        exchange(m_indicator, m_content);
}

void JournalWindow::setPackageRunning(bool running)
{
    // A hidden button cannot start a second run.
    if (running)
        exchange(m_packageButton, m_packageIndicator);
    else
        exchange(m_packageIndicator, m_packageButton);
}
