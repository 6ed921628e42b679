/*
 * Builds a small dialog that offers labels in a pop-up and turns what the user does there into
 * signals; it changes no record itself. setLabels() fills the pop-up silently, so labelChosen
 * stands for a choice made by hand, while okRequested carries the text shown at that moment.
 * Pressing "OK" does not close the dialog here; reject() is the way out that reports the window as
 * left.
 */
#include "entries/labelwindow.h"

#include "entries/entrydrawers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// The name decides the object names of the inner widgets: "yearWindow" gives the year names, other
// names the list and tab ones.
LabelWindow::LabelWindow(const QString &name, const QString &title, const QString &prompt,
                         const QString &help, QWidget *parent)
    : QDialog(parent)
    , m_popUp(new QComboBox)
    , m_ok(new QPushButton(QStringLiteral("OK")))
    , m_note(new QPushButton(tr("Notiz …")))
    , m_helpButton(new QToolButton)
{
    setObjectName(name);
    setWindowTitle(title);
    m_popUp->setObjectName(name == QLatin1String("yearWindow") ? QStringLiteral("yearPopUp")
                                                                : QStringLiteral("listPopUp"));
    m_popUp->setMinimumContentsLength(22);
    m_popUp->setMaxVisibleItems(20);
    m_ok->setDefault(true);
    // Enter belongs to "OK" wherever the focus is.
    m_note->setAutoDefault(false);
    m_note->setObjectName(QStringLiteral("noteButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setToolTip(tr("Hilfe ein- oder ausblenden"));
    m_helpButton->setCheckable(true);
    m_helpButton->setObjectName(name == QLatin1String("yearWindow")
                                    ? QStringLiteral("yearHelpButton")
                                    : QStringLiteral("tabHelpButton"));
    m_helpDrawer = new Drawer(this, DrawerGeometry::Edge::Right, helpText(help),
                              name == QLatin1String("yearWindow") ? QStringLiteral("yearDrawer")
                                                                  : QStringLiteral("tabDrawer"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(prompt));
    row->addWidget(m_popUp, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_note);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    // The widgets were made without a parent; this layout makes them children of the dialog, which
    // then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this,
            [this] { Q_EMIT okRequested(m_popUp->currentText()); });
    // activated follows the user's choice only, and also comes when the item already shown is
    // picked again.
    connect(m_popUp, &QComboBox::activated, this,
            [this](int index) { Q_EMIT labelChosen(m_popUp->itemText(index)); });
    connect(m_note, &QPushButton::clicked, this, [this] { Q_EMIT noteRequested(m_note); });
    connect(m_helpButton, &QToolButton::clicked, m_helpDrawer, &Drawer::toggle);
    // The button's mark follows the drawer, so it stays right when the drawer is opened or closed
    // by other means.
    connect(m_helpDrawer, &Drawer::openChanged, m_helpButton, &QToolButton::setChecked);
}

void LabelWindow::setLabels(const QStringList &labels, const QString &current)
{
    const QSignalBlocker blocker(m_popUp);
    m_popUp->clear();
    m_popUp->addItem(QString());
    m_popUp->addItems(labels);
    // The blank item sits at 0, so with "2023" and "2024" offered, "2024" is found at 2. An
    // unknown label gives -1, which becomes 0, the blank.
    m_popUp->setCurrentIndex(std::max(0, m_popUp->findText(current)));
}

void LabelWindow::reject()
{
    // Sent before the base class hides the dialog, and not at all when it is already hidden, so
    // one leaving is reported once.
    if (isVisible())
        Q_EMIT left();
    QDialog::reject();
}
