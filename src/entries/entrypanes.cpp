/*
 * Rebuilds a finished entry window around its fields: the old layout goes into the right side of a
 * splitter, the template list into the left, and an inspector stands beside both. A click on the
 * pane or inspector button picks a target width, an animation feeds the widths in between to the
 * setters, and its end brings the button in line. The left pane's state is m_paneWidth, the
 * inspector's is the width of the window itself. Drawers asked for while the window is hidden wait
 * in two flags until its Show event.
 */
#include "entries/entrypanes.h"

#include "controls/matrackingviewsidebar.h"
#include "controls/qxsplitview.h"
#include "entries/entrydrawers.h"
#include "entries/entrywindow.h"
#include "entries/searchlist.h"
#include "export/datevinput.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/settings.h"
#include "controls/shellgeometry.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

#include <utility>

namespace {

// Only marked for translation here; tr(entryHelp) in the constructor looks it up. The context
// "EntryPanes" has to stay the class name, or that lookup finds nothing.
const char *const entryHelp = QT_TRANSLATE_NOOP(
    "EntryPanes",
    "<p>Wähle zuerst, ob der Posten eine <b>Ausgabe</b> oder eine <b>Einnahme</b> ist. Dann "
    "gibst du die Summe (brutto) ein; Kolvar rechnet Netto und Umsatzsteuer nach dem gewählten "
    "Steuersatz.</p>"
    "<p>Eine Kontonummer übernimmt die Vorgaben des Kontos: Steuersatz, Art und DATEV-Daten. "
    "„Konten …“ und „Kategorien …“ öffnen die Listen zum Suchen.</p>"
    "<p>„Vorlagen“ zeigt links die Vorlagen: ein Doppelklick füllt einen neuen Posten. Der "
    "Knopf „Kalender“ neben dem Datum öffnet einen Kalender.</p>"
    "<p>„Inspektor“ zeigt rechts die Notiz und die eigenen DATEV-Daten des Postens; dieselben "
    "Daten erreichst du über „DATEV …“.</p>"
    "<p>„Sichern“ speichert den Posten. Einen neuen Posten verwirft „Abbrechen“.</p>");

QToolButton *toolButton(const QString &text, const QString &name, const QString &tip)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    // A click flips the check mark by itself, before anything has moved. The mark is therefore set
    // again from the real state once a pane stands or a drawer reports its change.
    button->setCheckable(true);
    // Window controls, as in a toolbar: the fields keep the keyboard's way through the window.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Moves everything of `from` into `to`, sub-layouts and widgets with their stretch.
void moveLayout(QLayout *from, QBoxLayout *to)
{
    auto *box = qobject_cast<QBoxLayout *>(from);
    // takeAt(0) shortens the layout, so index 0 is the next item each time. The stretch is read
    // first because the box drops it together with the item.
    while (from->count() > 0) {
        const int stretch = box ? box->stretch(0) : 0;
        QLayoutItem *item = from->takeAt(0);
        if (QLayout *layout = item->layout()) {
            // addLayout refuses a layout that still has a parent. A nested layout is its own item,
            // so nothing is deleted in this branch.
            layout->setParent(nullptr);
            to->addLayout(layout, stretch);
        } else if (QWidget *widget = item->widget()) {
            // The item is only a wrapper: deleting it leaves the widget alive, and addWidget makes
            // a new one. The alignment lives in the wrapper and has to be read before.
            const Qt::Alignment alignment = item->alignment();
            delete item;
            to->addWidget(widget, stretch, alignment);
        } else {
            to->addItem(item);
        }
    }
}

} // namespace

// Needs a window whose fields and layout are already built, since both are rearranged here. The
// object is a child of the window and goes with it; `settings` is kept by reference and must
// outlive it.
EntryPanes::EntryPanes(EntryWindow *window, ListController *items, Settings &settings,
                       QWidget *templateList)
    : QObject(window)
    , m_window(window)
    , m_items(items)
    , m_settings(settings)
    , m_templateList(templateList)
    , m_splitView(new QXSplitView(Qt::Horizontal))
    , m_trackingView(new MATrackingViewSidebar)
    , m_inspector(new QWidget)
    , m_paneButton(toolButton(tr("Vorlagen"), QStringLiteral("itemSplitViewAnimationButton"),
                              tr("Vorlagen links ein- oder ausblenden")))
    , m_inspectorButton(toolButton(tr("Inspektor"), QStringLiteral("inspectorButton"),
                                   tr("Notiz und DATEV-Daten rechts ein- oder ausblenden")))
    , m_helpButton(toolButton(QStringLiteral("?"), QStringLiteral("itemHelpButton"),
                              tr("Hilfe ein- oder ausblenden")))
    , m_dateButton(toolButton(tr("Kalender"), QStringLiteral("dateDrawerButton"),
                              tr("Kalender ein- oder ausblenden")))
    , m_datevButton(new QPushButton(tr("DATEV …")))
    , m_paneWidth(ShellGeometry::paneCollapsed)
    , m_paneMove(new QVariantAnimation(this))
    , m_inspectorMove(new QVariantAnimation(this))
{
    m_trackingView->setSettings(&settings);
    // Both drawers get the window as their parent. Drawer::arrange depends on that: it looks for
    // open drawers among the window's direct children.
    m_dateDrawer = new Drawer(window, DrawerGeometry::Edge::Left,
                              entryCalendar(items, ItemKey::date), QStringLiteral("dateDrawer"));
    m_helpDrawer = new Drawer(window, DrawerGeometry::Edge::Right, helpText(tr(entryHelp)),
                              QStringLiteral("itemHelpDrawer"));

    // The left pane: the templates, to fill a new entry with a double click.
    m_trackingView->setObjectName(QStringLiteral("trackingView"));
    auto *sideLayout = new QVBoxLayout(m_trackingView);
    sideLayout->setContentsMargins(8, 8, 0, 8);
    sideLayout->addWidget(new QLabel(tr("Vorlagen")));
    sideLayout->addWidget(templateList, 1);
    m_trackingView->setAutoFillBackground(true);
    m_trackingView->setFixedWidth(ShellGeometry::paneExpanded);
    // Hidden explicitly, so that showing the window does not bring the pane up with it. This
    // agrees with m_paneWidth, which starts collapsed.
    m_trackingView->hide();

    // The inspector: what the fields of the window leave out.
    m_inspector->setObjectName(QStringLiteral("itemInspector"));
    // The difference of the two window widths: 900 with the inspector and 684 without leave 216
    // for it.
    m_inspector->setFixedWidth(ShellGeometry::inspectorShown - ShellGeometry::inspectorHidden);
    auto *comment = new QPlainTextEdit;
    comment->setObjectName(QStringLiteral("inspectorComment"));
    // Otherwise Tab would type a tab into the note and the keyboard could not leave the field that
    // way.
    comment->setTabChangesFocus(true);
    Binder::bind(comment, items, ItemKey::comment, Value::Kind::Text);
    auto *own = new QCheckBox(tr("Eigene DATEV-Daten"));
    own->setObjectName(QStringLiteral("inspectorCustomDatevData"));
    Binder::bind(own, items, ItemKey::customDatevData, Value::Kind::Bool);
    auto *contra = new QLineEdit;
    contra->setObjectName(QStringLiteral("inspectorCustomDatevAccount"));
    contra->setValidator(DatevInput::accountValidator(contra));
    Binder::bind(contra, items, ItemKey::customDatevAccount, Value::Kind::Text);
    auto *key = new QLineEdit;
    key->setObjectName(QStringLiteral("inspectorCustomDatevKey"));
    key->setValidator(DatevInput::keyValidator(key));
    Binder::bind(key, items, ItemKey::customDatevKey, Value::Kind::Text);
    auto *datev = new QGroupBox(tr("DATEV"));
    auto *datevForm = new QFormLayout(datev);
    datevForm->addRow(own);
    datevForm->addRow(tr("Gegenkonto:"), contra);
    datevForm->addRow(tr("BU-Schlüssel:"), key);
    auto *inspectorLayout = new QVBoxLayout(m_inspector);
    inspectorLayout->setContentsMargins(0, 8, 8, 8);
    inspectorLayout->addWidget(new QLabel(tr("Notiz")));
    inspectorLayout->addWidget(comment, 1);
    inspectorLayout->addWidget(datev);

    // The window's own layout becomes the right side of the split view, under a row of the
    // buttons that show the panes.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("itemFormView"));
    auto *formLayout = new QVBoxLayout(form);
    auto *header = new QHBoxLayout;
    header->addWidget(m_paneButton);
    header->addStretch();
    m_datevButton->setObjectName(QStringLiteral("datevButton"));
    m_datevButton->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_datevButton);
    header->addWidget(m_helpButton);
    header->addWidget(m_inspectorButton);
    formLayout->addLayout(header);
    // A widget takes only one layout, so the old one has to be gone before `top` is installed
    // below. It is emptied first; adding its contents to formLayout also makes `form` the parent
    // of the field widgets.
    if (QLayout *old = window->layout()) {
        formLayout->setContentsMargins(old->contentsMargins());
        formLayout->setSpacing(old->spacing());
        moveLayout(old, formLayout);
        delete old;
    }
    m_splitView->setObjectName(QStringLiteral("itemSplitView"));
    // The ground the dimmed side view is seen against.
    m_splitView->setAutoFillBackground(true);
    m_splitView->addWidget(m_trackingView);
    m_splitView->addWidget(form);
    // Only the pane button moves the divider.
    m_splitView->setChildrenCollapsible(false);
    // Width to spare goes to the form at index 1, not to the templates at index 0. Handle 1 is the
    // divider between these two.
    m_splitView->setStretchFactor(1, 1);
    m_splitView->handle(1)->setEnabled(false);
    auto *top = new QHBoxLayout(window);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_splitView, 1);
    top->addWidget(m_inspector);
    // Has to follow the installation of the split view: the search runs through the window's
    // children, and the form is one of them only from here on.
    placeDateButton();

    // Connected to clicked, which setChecked does not emit: correcting a button's mark from code
    // starts no further move.
    connect(m_paneButton, &QToolButton::clicked, this, &EntryPanes::animateItemSplitView);
    connect(m_inspectorButton, &QToolButton::clicked, this, &EntryPanes::toggleInspector);
    connect(m_helpButton, &QToolButton::clicked, m_helpDrawer, &Drawer::toggle);
    connect(m_dateButton, &QToolButton::clicked, m_dateDrawer, &Drawer::toggle);
    // The mark follows the drawer, not the click, because a drawer also closes without its button,
    // for instance when the window is hidden.
    connect(m_helpDrawer, &Drawer::openChanged, m_helpButton, &QToolButton::setChecked);
    connect(m_dateDrawer, &Drawer::openChanged, m_dateButton, &QToolButton::setChecked);
    connect(m_datevButton, &QPushButton::clicked, this,
            [this] { Q_EMIT multiPopoverRequested(datevPage, m_datevButton); });
    window->installEventFilter(this);

    // The pane and the inspector slide; their buttons and the focus follow once they stand.
    for (QVariantAnimation *move : {m_paneMove, m_inspectorMove}) {
        move->setDuration(moveMilliseconds);
        move->setEasingCurve(QEasingCurve::InOutQuad);
    }
    connect(m_paneMove, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) { setPaneWidth(width.toInt()); });
    // finished comes only when a run reaches its end. A run stopped half way by another click
    // moves no focus and sets no button; the run that replaces it does.
    connect(m_paneMove, &QVariantAnimation::finished, this, &EntryPanes::paneMoved);
    connect(m_inspectorMove, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) { setWindowWidth(width.toInt()); });
    connect(m_inspectorMove, &QVariantAnimation::finished, this,
            &EntryPanes::animateInspectorButton);

    // The inspector as it was left at the last run.
    applyWidth(settings.boolForKey(itemInspectorVisibleKey) ? ShellGeometry::inspectorShown
                                                            : ShellGeometry::inspectorHidden);
    setItemSplitViewButtonState();
}

// Finds the row by its label text, so a label that no longer starts with the translated "Datum"
// sends the button to the header. The first matching row is used and ends the search.
void EntryPanes::placeDateButton()
{
    // Beside the date field, in the row labelled "Datum".
    for (QFormLayout *form : m_window->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            if (!label || !field || !label->text().startsWith(tr("Datum")))
                continue;
            // removeItem keeps the row but empties its field cell and leaves the item to the
            // caller. The cell has to be empty, as setLayout below refuses an occupied one. Each
            // branch then rehouses the field: a widget loses its old wrapper, a layout its parent,
            // and another item goes over as it is.
            form->removeItem(field);
            auto *box = new QHBoxLayout;
            if (QWidget *widget = field->widget()) {
                delete field;
                box->addWidget(widget);
            } else if (QLayout *layout = field->layout()) {
                layout->setParent(nullptr);
                box->addLayout(layout);
            } else {
                box->addItem(field);
            }
            box->addWidget(m_dateButton);
            // Takes up the rest of the row, so that the button stays next to the field.
            box->addStretch();
            form->setLayout(row, QFormLayout::FieldRole, box);
            return;
        }
    }
    // Without a date row the button stands with the others.
    if (auto *header = m_paneButton->parentWidget()->findChild<QHBoxLayout *>())
        header->insertWidget(1, m_dateButton);
}

// The way without animation: no finished signal follows, so the button is set here.
void EntryPanes::applyWidth(int width)
{
    setWindowWidth(width);
    animateInspectorButton();
}

void EntryPanes::setWindowWidth(int width)
{
    if (!m_window)
        return;
    // The fields keep their width: the inspector takes what the window has beyond it.
    const int inspectorWidth = width - ShellGeometry::inspectorHidden;
    if (inspectorWidth > 0)
        m_inspector->setFixedWidth(inspectorWidth);
    // Half way through a move, at a window width of 792, the inspector gets 792 - 684 = 108. At
    // 684 nothing is left: it is hidden, which takes it out of the layout, and it keeps its last
    // fixed width.
    m_inspector->setVisible(inspectorWidth > 0);
    // Sets minimum and maximum together, so the user cannot drag the window wider; its width
    // therefore tells reliably whether the inspector is shown.
    m_window->setFixedWidth(width);
}

void EntryPanes::toggleInspector()
{
    if (!m_window)
        return;
    // Decided by the width the window has now, also half way through a move.
    const ShellGeometry::InspectorState state = ShellGeometry::toggledInspector(m_window->width());
    // Stored as soon as the button is clicked, with the state aimed at, so a move that is cut
    // short still leaves the user's choice in the settings.
    m_settings.setBool(itemInspectorVisibleKey, state.visible);
    m_inspectorMove->stop();
    if (!m_window->isVisible()) {
        applyWidth(state.width); // nothing to watch
        return;
    }
    // Starts from the width reached, so a click during a move changes course without a jump. The
    // duration stays the same even if the way left is shorter.
    m_inspectorMove->setStartValue(m_window->width());
    m_inspectorMove->setEndValue(state.width);
    m_inspectorMove->start();
}

// Reads the window's width, not the stored setting, which already holds the new state while the
// window is still moving.
void EntryPanes::animateInspectorButton()
{
    if (m_window)
        m_inspectorButton->setChecked(ShellGeometry::isInspectorShown(m_window->width()));
}

void EntryPanes::animateItemSplitView()
{
    const int target = ShellGeometry::toggledPaneWidth(m_paneWidth);
    m_paneMove->stop();
    // When the pane is about to open, its opacity is set before its first visible frame.
    if (ShellGeometry::isPaneExpanded(target))
        toggleTrackingViewAlpha();
    // A hidden window gets the end state at once. paneMoved has to be called by hand, because
    // without a run no finished signal calls it.
    if (!m_window || !m_window->isVisible()) {
        setPaneWidth(target);
        paneMoved();
        return;
    }
    m_paneMove->setStartValue(m_paneWidth);
    m_paneMove->setEndValue(target);
    m_paneMove->start();
}

// Called for each step of the move and directly for a hidden window. m_paneWidth is updated first,
// as the next click picks its target from it.
void EntryPanes::setPaneWidth(int width)
{
    m_paneWidth = width;
    m_trackingView->setFixedWidth(width);
    // The collapsed width is 1, not 0, so the pane disappears at that value and shows from 2 on.
    m_trackingView->setVisible(width > ShellGeometry::paneCollapsed);
    // The splitter keeps the share it last gave the pane: it is told the new one, so that the
    // fields follow the pane's edge.
    if (m_trackingView->isVisibleTo(m_splitView))
        m_splitView->setSizes({width, qMax(0, m_splitView->width() - width)});
}

void EntryPanes::paneMoved()
{
    if (ShellGeometry::isPaneExpanded(m_paneWidth)) {
        // The list arrives as a plain QWidget. If it is no SearchList, the focus stays where it
        // is.
        if (auto *search = qobject_cast<SearchList *>(m_templateList)) {
            search->searchField()->setFocus();
            search->searchField()->selectAll();
        }
    } else if (m_window) {
        m_window->accountField()->setFocus();
        m_window->accountField()->selectAll();
    }
    setItemSplitViewButtonState();
}

void EntryPanes::setItemSplitViewButtonState()
{
    m_paneButton->setChecked(ShellGeometry::isPaneExpanded(m_paneWidth));
}

// Flips nothing: the opacity is worked out from the setting each time, so repeated calls are
// harmless and a changed setting shows at the next call.
void EntryPanes::toggleTrackingViewAlpha()
{
    m_trackingView->setAlphaValue(m_settings.boolForKey(alwaysShowProViewKey) ? 1.0 : 0.3);
    m_trackingView->setNeedsDisplay();
}

void EntryPanes::entryOpened(bool isNew, bool withHelp)
{
    toggleTrackingViewAlpha();
    const bool date = isNew && m_settings.boolForKey(alwaysShowDateDrawerKey);
    const bool help = withHelp && m_settings.boolForKey(alwaysShowHelpDrawerKey);
    if (!m_window || !m_window->isVisible()) {
        // Opened with the window, beside it.
        m_pendingDate = date;
        m_pendingHelp = help;
        return;
    }
    // Only opens: a drawer that already stands open stays so, also when the next entry does not
    // ask for it.
    if (date)
        m_dateDrawer->open();
    if (help)
        m_helpDrawer->open();
}

void EntryPanes::closeDrawers()
{
    // A drawer that is closed ignores this; one that was open reports openChanged, which clears
    // its button.
    m_dateDrawer->close();
    m_helpDrawer->close();
}

bool EntryPanes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // Reads the opacity setting again whenever the window becomes active, so a change made
        // meanwhile takes effect.
        if (event->type() == QEvent::WindowActivate) {
            toggleTrackingViewAlpha();
        } else if (event->type() == QEvent::Show) {
            // The flag is cleared as it is read, so one request serves one Show event; later ones,
            // as after minimizing, open nothing by themselves.
            if (std::exchange(m_pendingDate, false))
                m_dateDrawer->open();
            if (std::exchange(m_pendingHelp, false))
                m_helpDrawer->open();
        }
    }
    // The base class returns false, so the window still handles these events itself.
    return QObject::eventFilter(watched, event);
}
