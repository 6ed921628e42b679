/*
 * Builds the window's toolbar from a list of identifiers and suits its button style to the
 * window's width. The constructor reads the list from the settings; customize edits a copy in a
 * dialog, and setIdentifiers stores the result and rebuilds the buttons. Events of the window and
 * the toolbar reach eventFilter, which refits the style or drops the measured widths. Those widths
 * are kept for each style and hold only for the present items, font and look.
 */
#include "shell/toolbarcontroller.h"

#include "platform/settings.h"
#include "shell/featureactions.h"
#include "shell/toolbaritems.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

QString shownName(const QString &identifier)
{
    if (identifier == ToolbarItems::space)
        return QObject::tr("Abstand");
    if (identifier == ToolbarItems::flexibleSpace)
        return QObject::tr("Flexibler Abstand");
    if (identifier == ToolbarItems::separator)
        return QObject::tr("Trennlinie");
    // An identifier without an entry in the item table is shown as it stands, so its row never
    // comes out blank.
    const ToolbarItems::Item *item = ToolbarItems::item(identifier);
    return item ? QObject::tr(qPrintable(item->label)) : identifier;
}

QListWidgetItem *listItem(const QString &identifier)
{
    auto *item = new QListWidgetItem(shownName(identifier));
    // The row shows a translated label; the identifier travels beside it, and customize reads that
    // back when the dialog is accepted.
    item->setData(Qt::UserRole, identifier);
    return item;
}

} // namespace

ToolbarController::ToolbarController(QMainWindow *window, FeatureActions *features,
                                     Settings &settings)
    : QObject(window)
    , m_toolbar(new QToolBar(tr("Symbolleiste"), window))
    , m_features(features)
    , m_settings(settings)
    , m_identifiers(
          ToolbarItems::identifiersFromStored(settings.valueForKey(ToolbarItems::storageKey)))
{
    m_toolbar->setObjectName(ToolbarItems::storageKey);
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_toolbar, &QWidget::customContextMenuRequested, this, &ToolbarController::customize);
    window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    window->installEventFilter(this);
    m_toolbar->installEventFilter(this);
    rebuild();
}

bool ToolbarController::eventFilter(QObject *watched, QEvent *event)
{
    // A new font or style only makes the kept widths stale. Nothing is refitted here; the next
    // fitToWindow measures again.
    if (watched == m_toolbar &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_widths.clear();
    if (watched == m_toolbar->parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Measured anew once the window is polished and shown.
        if (event->type() == QEvent::Show)
            m_widths.clear();
        fitToWindow();
    }
    return QObject::eventFilter(watched, event);
}

// Measures by trying the style on: the toolbar takes it for a moment, gives its hint and gets its
// former style back. The result is kept, so a run of resize events doesn't switch styles back and
// forth each time.
int ToolbarController::widthFor(Qt::ToolButtonStyle style)
{
    const auto known = m_widths.constFind(int(style));
    if (known != m_widths.cend())
        return *known;
    const Qt::ToolButtonStyle shown = m_toolbar->toolButtonStyle();
    m_toolbar->setToolButtonStyle(style);
    // The toolbar's hint is the width of all its items side by side. Buttons not laid out yet
    // keep their new style to themselves: the hint is asked for anew.
    if (QLayout *layout = m_toolbar->layout())
        layout->invalidate();
    const int width = m_toolbar->sizeHint().width();
    m_toolbar->setToolButtonStyle(shown);
    if (QLayout *layout = m_toolbar->layout())
        layout->invalidate();
    m_widths.insert(int(style), width);
    return width;
}

// Takes the first style whose full width fits, from text beside the icons to text below them, and
// falls back to icons alone. With widths of 1000 and 700, a window of 900 gets the text below, one
// of 600 only icons. The order matters: text below tried first would win wherever it fits, though
// there may be room for text beside.
void ToolbarController::fitToWindow()
{
    const QWidget *window = m_toolbar->parentWidget();
    if (!window)
        return;
    const int available = window->width();
    Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    for (const Qt::ToolButtonStyle wider :
         {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextUnderIcon}) {
        if (widthFor(wider) <= available) {
            style = wider;
            break;
        }
    }
    if (m_toolbar->toolButtonStyle() != style)
        m_toolbar->setToolButtonStyle(style);
}

// The new list passes through the same reading as the stored one at start-up, and what comes out
// is both shown and stored. So the toolbar now and the one after the next start are made from the
// same list.
void ToolbarController::setIdentifiers(const QStringList &identifiers)
{
    m_identifiers = ToolbarItems::identifiersFromStored(QVariant(identifiers));
    m_settings.setValue(ToolbarItems::storageKey, QVariant(m_identifiers));
    rebuild();
}

// Empties the toolbar and fills it in the order of the list. An identifier that is neither a gap,
// a separator nor a known item adds nothing.
void ToolbarController::rebuild()
{
    m_toolbar->clear();
    for (const QString &identifier : m_identifiers) {
        if (identifier == ToolbarItems::separator) {
            m_toolbar->addSeparator();
        } else if (identifier == ToolbarItems::space || identifier == ToolbarItems::flexibleSpace) {
            // A toolbar has no gap of its own, so an empty widget stands in: 16 pixels wide, or
            // expanding to push what follows to the far end.
            auto *space = new QWidget;
            if (identifier == ToolbarItems::flexibleSpace)
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                space->setFixedWidth(16);
            m_toolbar->addWidget(space);
        } else if (const ToolbarItems::Item *item = ToolbarItems::item(identifier)) {
            // One button per item; it triggers the feature action the menus share.
            auto *action = new QAction(tr(qPrintable(item->label)), m_toolbar);
            action->setObjectName(identifier);
            action->setToolTip(tr(qPrintable(item->toolTip)));
            // The desktop's icon where its theme has one, else the picture that comes along.
            action->setIcon(QIcon::fromTheme(ToolbarItems::themeIconName(item->image),
                                             QIcon(ToolbarItems::bundledIconPath(item->image))));
            QAction *feature = m_features->action(item->action);
            // With the feature action as the connection's context, Qt drops the connection when
            // that action is destroyed, and the captured pointer isn't used afterwards.
            connect(action, &QAction::triggered, feature, [feature] { feature->trigger(); });
            m_toolbar->addAction(action);
        }
    }
    // The kept widths belong to the former items and would choose a style for the wrong buttons.
    m_widths.clear();
    fitToWindow();
    // Measured again once the new buttons are laid out and polished.
    QTimer::singleShot(0, this, [this] {
        // The call just before has filled the widths again, from buttons perhaps not polished yet;
        // without this they would simply be reused.
        m_widths.clear();
        fitToWindow();
    });
}

// Works on copies in the dialog's lists; m_identifiers stays untouched until the dialog is
// accepted, so cancelling needs no undoing. The dialog lives on the stack and takes its widgets
// with it, which is why the choice is read out before the end.
void ToolbarController::customize()
{
    QDialog dialog(m_toolbar->window());
    dialog.setWindowTitle(tr("Symbolleiste anpassen"));
    auto *current = new QListWidget;
    current->setObjectName(QStringLiteral("currentItems"));
    auto *palette = new QListWidget;
    palette->setObjectName(QStringLiteral("paletteItems"));
    for (const QString &identifier : m_identifiers)
        current->addItem(listItem(identifier));
    for (const QString &identifier : ToolbarItems::allowedIdentifiers())
        palette->addItem(listItem(identifier));

    auto *add = new QPushButton(tr("← Hinzufügen"));
    auto *remove = new QPushButton(tr("Entfernen"));
    auto *up = new QPushButton(tr("Nach oben"));
    auto *down = new QPushButton(tr("Nach unten"));
    auto *reset = new QPushButton(tr("Standard"));
    connect(add, &QPushButton::clicked, &dialog, [current, palette] {
        // Inserts below the selected row, or at the end when none is selected. The new row becomes
        // the current one, so several additions in turn keep their order. An item already in the
        // toolbar can be added again.
        if (QListWidgetItem *chosen = palette->currentItem()) {
            const int row =
                current->currentRow() < 0 ? current->count() : current->currentRow() + 1;
            current->insertItem(row, listItem(chosen->data(Qt::UserRole).toString()));
            current->setCurrentRow(row);
        }
    });
    // takeItem hands the item over to the caller, hence the delete. With no row selected it
    // returns null, and deleting null does nothing.
    connect(remove, &QPushButton::clicked, &dialog,
            [current] { delete current->takeItem(current->currentRow()); });
    auto move = [current](int by) {
        const int row = current->currentRow();
        const int target = row + by;
        if (row < 0 || target < 0 || target >= current->count())
            return;
        // The row is taken out before the insertion, so the target counts in the shortened list.
        // Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
        current->insertItem(target, current->takeItem(row));
        current->setCurrentRow(target);
    };
    connect(up, &QPushButton::clicked, &dialog, [move] { move(-1); });
    connect(down, &QPushButton::clicked, &dialog, [move] { move(1); });
    // Refills only the dialog's list; the default set reaches the toolbar and the settings through
    // OK like any other change.
    connect(reset, &QPushButton::clicked, &dialog, [current] {
        current->clear();
        for (const QString &identifier : ToolbarItems::defaultIdentifiers())
            current->addItem(listItem(identifier));
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(tr("Symbolleiste:")), 0, 0);
    layout->addWidget(new QLabel(tr("Verfügbare Symbole:")), 0, 2);
    layout->addWidget(current, 1, 0, 6, 1);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(up, 3, 1);
    layout->addWidget(down, 4, 1);
    layout->addWidget(reset, 5, 1);
    layout->addWidget(palette, 1, 2, 6, 1);
    layout->addWidget(buttons, 7, 0, 1, 3);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    for (int row = 0; row < current->count(); ++row)
        chosen.append(current->item(row)->data(Qt::UserRole).toString());
    setIdentifiers(chosen);
}
