/*
 * Lays out the calculator's fields and buttons, fills the choosers from the stored settings and
 * writes later changes of mode, share and own share straight back. It calculates nothing itself;
 * the fields and buttons are reached through the getters. The stored values go in before the
 * signals are connected, so building the popup writes no setting.
 */
#include "entries/calculatorpopup.h"

#include "entries/amountsplit.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CalculatorPopup::CalculatorPopup(Settings &settings, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_mode(new QComboBox)
    , m_share(new QComboBox)
    , m_custom(new QLineEdit)
    , m_sign(new QLabel)
    , m_net(new QLineEdit)
    , m_apply(new QPushButton(tr("Übernehmen")))
    , m_today(new QPushButton(tr("Datum: heute")))
{
    setObjectName(QStringLiteral("calculatorPopup"));
    setFrameShape(QFrame::StyledPanel);
    m_mode->addItems({tr("Anteil der Summe"), tr("Netto zu Brutto")});
    m_share->addItems({tr("25 %"), tr("50 %"), tr("eigener Anteil (%)")});
    m_mode->setCurrentIndex(settings.integerForKey(AmountSplit::modeKey) == 0 ? 0 : 1);
    const qint64 share = settings.integerForKey(AmountSplit::shareChoiceKey);
    // The range is checked on the 64-bit value before it is narrowed: a stored 3 or -1 falls back
    // to the first entry, 25 %.
    m_share->setCurrentIndex(share >= 0 && share <= 2 ? int(share) : 0);
    m_custom->setText(settings.stringForKey(AmountSplit::customShareKey));

    connect(m_mode, &QComboBox::currentIndexChanged, this,
            [&settings](int index) { settings.setInteger(AmountSplit::modeKey, index); });
    connect(m_share, &QComboBox::currentIndexChanged, this,
            [&settings](int index) { settings.setInteger(AmountSplit::shareChoiceKey, index); });
    // textEdited reports the user's typing only, not setText.
    connect(m_custom, &QLineEdit::textEdited, this, [&settings](const QString &text) {
        settings.setString(AmountSplit::customShareKey, text);
    });

    auto *netRow = new QHBoxLayout;
    m_sign->setFixedWidth(12);
    netRow->addWidget(m_sign);
    netRow->addWidget(m_net);
    // The widgets were created without a parent; this layout makes them children of the frame,
    // those in the net row included.
    auto *form = new QFormLayout(this);
    form->addRow(tr("Rechnen"), m_mode);
    form->addRow(tr("Anteil"), m_share);
    form->addRow(tr("Eigener Anteil"), m_custom);
    form->addRow(tr("Nettobetrag"), netRow);
    form->addRow(QString(), m_apply);
    form->addRow(QString(), m_today);
}
