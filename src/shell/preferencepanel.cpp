/*
 * Builds the settings window: a stack of panes picked from a toolbar, with a help drawer at the
 * right. A pane's tag is also its index in the pane list, the stored sizes, the stack and the
 * action group, so all of these must keep the same order. Switching panes, opening the drawer and
 * a growing template column all lead to showPane(), which derives a fixed window size from pane,
 * toolbar and drawer. placeOnScreen() then keeps that window within the free screen area before it
 * is shown. The controls made here write to the shared settings as they are used, so there is no
 * apply step.
 */
#include "shell/preferencepanel.h"

#include "controls/qxdarkmonosidebarbox.h"
#include "controls/screenfit.h"
#include "controls/windowgeometry.h"

#include "app/kolvarappdelegate.h"
#include "entries/listpanes.h"
#include "export/datevbatch.h"
#include "export/datevinput.h"
#include "journal/journalsettings.h"
#include "platform/binder.h"
#include "platform/settings.h"
#include "shell/clientpane.h"
#include "controls/shellgeometry.h"
#include "shell/shellsettings.h"
#include "shell/shellviews.h"
#include "statement/amounttext.h"
#include "statement/overviewdocument.h"
#include "statement/reportsettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// The text of one toolbar item, kept untranslated: label and toolTip pass through tr() only when
// they are used. The identifier becomes the action's object name and is never translated.
struct PaneItem
{
    const char *identifier;
    const char *label;
    const char *toolTip;
};

// In tag order.
const PaneItem paneItems[] = {
    {"GeneralItemIdentifier", "Allgemein",
     "Hier klicken um Änderungen an den allgemeinen Einstellungen vorzunehmen"},
    {"DataItemIdentifier", "Daten",
     "Hier klicken um Änderungen an den Daten Einstellungen vorzunehmen"},
    {"CategoriesItemIdentifier", "Kategorien",
     "Hier klicken um Kategorien anzulegen und zu bearbeiten"},
    {"AccountsItemIdentifier", "Konten", "Hier klicken um Konten anzulegen und zu bearbeiten"},
    {"TemplatesItemIdentifier", "Vorlagen", "Hier klicken um Vorlagen anzulegen und zu bearbeiten"},
    {"AccountItemIdentifier", "Benutzer",
     "Hier klicken um Änderungen an den Benutzer Einstellungen vorzunehmen"},
    {"DatevItemIdentifier", "Steuern",
     "Hier klicken um Änderungen an den Steuer Einstellungen vorzunehmen"},
    {"DatevIdentifier", "DATEV",
     "Hier klicken um Änderungen an den DATEV Einstellungen vorzunehmen"},
};
// The toolbar's order.
const int toolbarOrder[] = {0, 6, 5, 1, 2, 3, 4, 7};

// A check box labelled by its effect for a key that means the opposite ("skip the sheet").
QCheckBox *invertedCheckBox(const QString &label, const QString &key)
{
    // A stored true shows as an empty box: ticking the box stores false, clearing it stores true.
    // The first state is set before toggled() is connected, so building the box writes nothing to
    // the settings.
    auto *box = new QCheckBox(label);
    box->setObjectName(key);
    Settings &settings = Settings::shared();
    box->setChecked(!settings.boolForKey(key));
    QObject::connect(box, &QCheckBox::toggled, box,
                     [key](bool on) { Settings::shared().setBool(key, !on); });
    // Follows changes of the key made elsewhere. A change that came from this box ends here, since
    // setChecked() with the state the box already has emits no second toggled(). With the box as
    // context the connection ends when the box is deleted, although the settings live on.
    QObject::connect(&settings, &Settings::changed, box, [box, key](const QString &changed) {
        if (changed == key)
            box->setChecked(!Settings::shared().boolForKey(key));
    });
    return box;
}

// The key is also the object name, so a box can be found by the setting it stands for.
QCheckBox *checkBox(const QString &label, const QString &key)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(key);
    Binder::bindSetting(box, key, Value::Kind::Bool);
    return box;
}

QLineEdit *lineEdit(const QString &key, Value::Kind kind = Value::Kind::Text)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(key);
    Binder::bindSetting(edit, key, kind);
    return edit;
}

// Stacks the widgets from top to bottom in the given order; the layout makes them children of the
// box, which then owns them. makeTaxesPane() casts this layout back to QVBoxLayout to append a
// row, so its type must not change without that caller.
QGroupBox *group(const QString &title, const QList<QWidget *> &widgets)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

} // namespace

// Stack and client pane start without a parent. The client pane gets one when it is added to the
// stack, the stack when it is put into the scroll area, and the scroll area as central widget.
// CustomizeWindowHint drops the default window buttons, so only the title and the close button are
// asked for.
QXPreferencePanel::QXPreferencePanel(KolvarAppDelegate *delegate, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::CustomizeWindowHint)
    , m_stack(new QStackedWidget)
    , m_items(new QActionGroup(this))
    , m_clientPane(new ClientPane(delegate))
    , m_helpDrawer(new QDockWidget(tr("Hilfe"), this))
{
    setObjectName(QStringLiteral("prefs"));
    setWindowTitle(tr("Einstellungen"));
    WindowGeometry::closeOnEscape(this);
    // The position in this list is the pane's tag and must match paneItems: the client pane, for
    // instance, stands at index 5, where paneItems has "Benutzer". A pane inserted here without
    // its entry there would shift the labels of all that follow.
    m_panes = {makeGeneralPane(),
               makeDataPane(delegate),
               ShellViews::createCategoriesPane(*delegate),
               makeAccountsPane(delegate),
               ShellViews::createTemplatesPane(*delegate),
               m_clientPane,
               makeTaxesPane(),
               makeDatevPane()};
    for (QWidget *pane : m_panes) {
        // Taken before the pane enters the stack, because from then on the stack decides the
        // pane's size. Each make function resizes its pane to the size it would like; showPane()
        // uses the larger of that and the hint as a lower bound.
        m_paneSizes.append(pane->size().expandedTo(pane->sizeHint()));
        m_stack->addWidget(pane);
    }
    // A pane taller or wider than a small screen's free area scrolls inside the window.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("paneScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(m_stack);
    setCentralWidget(scroller);

    auto *toolbar = addToolBar(QStringLiteral("Kolvar.qxpreferencepanel.toolbar"));
    toolbar->setObjectName(QStringLiteral("Kolvar.qxpreferencepanel.toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // The toolbar is the way from pane to pane, so the entry that could hide it is made invisible,
    // and the window's own context menu, which would list toolbar and drawer, is switched off.
    toolbar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // This expanding empty widget and its twin behind the last item share the spare width and so
    // keep the items centred.
    auto *left = new QWidget;
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(left);
    m_items->setExclusive(true);
    // The actions are made in tag order, and having the group as parent also enters them into it
    // in that order; showPane() relies on this when it looks up an action by tag. The toolbar gets
    // them separately, in the order of toolbarOrder, so its second item is tag 6, "Steuern".
    QList<QAction *> byTag(PaneCount, nullptr);
    for (int tag = 0; tag < PaneCount; ++tag) {
        auto *action = new QAction(tr(paneItems[tag].label), m_items);
        action->setObjectName(QString::fromLatin1(paneItems[tag].identifier));
        action->setToolTip(tr(paneItems[tag].toolTip));
        action->setCheckable(true);
        action->setData(tag);
        // Bound to triggered(), which setChecked() does not emit: showPane() can check an item
        // without being called again through here.
        connect(action, &QAction::triggered, this, [this, tag] { changePanes(tag); });
        byTag[tag] = action;
    }
    for (int tag : toolbarOrder)
        toolbar->addAction(byTag[tag]);
    auto *right = new QWidget;
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(right);
    // firstPane() at the end of the constructor shows the pane without touching the items, so the
    // matching item is checked here.
    byTag[General]->setChecked(true);

    auto *help = new QTextBrowser;
    help->setHtml(tr("<p><b>Einstellungen</b></p><p>Wähle oben einen Bereich. Jede Änderung "
                     "gilt sofort; es gibt nichts zu sichern.</p><p>Unter <i>Benutzer</i> legst "
                     "du deine Firmen an, unter <i>Steuern</i> die Steuersätze, unter "
                     "<i>Daten</i> die Ordner der Datenbank, der Backups und der Dokumente.</p>"));
    m_helpDrawer->setObjectName(QStringLiteral("helpDrawer"));
    // The help text lies on the drawer's flat grey box.
    help->setFrameShape(QFrame::NoFrame);
    // The viewport fills its own background apart from the frame, so both this and the style sheet
    // are needed for the grey box to show through.
    help->viewport()->setAutoFillBackground(false);
    help->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    auto *helpBox = new QXDarkMonoSidebarBox;
    helpBox->setObjectName(QStringLiteral("helpDrawerBox"));
    auto *helpLayout = new QVBoxLayout(helpBox);
    helpLayout->setContentsMargins(8, 8, 8, 8);
    helpLayout->addWidget(help);
    m_helpDrawer->setWidget(helpBox);
    m_helpDrawer->setMinimumWidth(220);
    m_helpDrawer->setFeatures(QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::RightDockWidgetArea, m_helpDrawer);
    m_helpDrawer->hide();
    // However the drawer comes or goes, the pane keeps its room beside it.
    connect(m_helpDrawer, &QDockWidget::visibilityChanged, this, [this] {
        // Nothing is fitted while the window itself is hidden; showPrefs() opens the drawer in
        // that state and calls showPane() on its own. Passing false leaves the checked toolbar
        // item as it is.
        if (isVisible())
            showPane(currentPane(), false);
    });

    // A template added or edited while its pane is shown may widen the pane's columns: the
    // window grows with them, as far as the screen lets it, rather than the pane scrolling.
    if (auto *templates = m_panes.at(Templates)->findChild<TemplatesPane *>()) {
        // Queued, so that the pane is measured after the header has finished handling the resize
        // and not in the middle of it. A change of several columns queues several calls; once the
        // first has made room, the later ones find nothing to do.
        connect(templates->table()->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this] { refitShownPane(Templates); }, Qt::QueuedConnection);
    }

    // Must come last: showPane() reads the panes, their stored sizes, the toolbar and the drawer
    // made above.
    firstPane();
}

// Compares the pane's wish with the room the stack has now. With a stack 620 wide, a pane that
// asks for 700 is fitted again, while one that asks for 620 or less changes nothing. A pane that
// is not shown needs no call, as showPane() measures it afresh when it is chosen.
void QXPreferencePanel::refitShownPane(int tag)
{
    // Only a pane that outgrew its room: a window the user widened keeps its width.
    if (isVisible() && currentPane() == tag &&
        m_panes.at(tag)->sizeHint().width() > m_stack->width())
        showPane(tag, false);
}

// closed() is emitted for every hide, whether by the close button or by a call to hide(). It does
// not mean that the panel is destroyed: it can be shown again.
void QXPreferencePanel::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    Q_EMIT closed();
}

int QXPreferencePanel::currentPane() const
{
    return m_stack->currentIndex();
}

QString QXPreferencePanel::currentPaneTitle() const
{
    return tr(paneItems[currentPane()].label);
}

// Null for a tag outside the list, as value() falls back to a default where at() would not.
QWidget *QXPreferencePanel::pane(int tag) const
{
    return m_panes.value(tag);
}

// Ignores a tag out of range, because showPane() indexes its lists with at() and needs a valid
// one.
void QXPreferencePanel::changePanes(int tag)
{
    if (tag < 0 || tag >= PaneCount)
        return;
    showPane(tag, true);
}

void QXPreferencePanel::firstPane()
{
    showPane(General, false);
}

// Measures the pane, adds toolbar and drawer, makes the other panes stop counting, and fixes the
// window to the result. The drawer is asked isHidden() and not isVisible(), so one opened while
// the window is still hidden already gets its room. With selectItem false the toolbar keeps its
// checked item, as fits a mere refit of the current pane.
void QXPreferencePanel::showPane(int tag, bool selectItem)
{
    // The pane's own wish is known only once its style and fonts are applied: measured before,
    // a pane came out too small and scrolled where the screen had room.
    QWidget *shown = m_panes.at(tag);
    shown->ensurePolished();
    // Recomputes a layout with pending changes at once instead of in a later event, so the hints
    // read below are current.
    if (QLayout *layout = shown->layout())
        layout->activate();
    // The largest width and the largest height are taken separately: a stored 620 x 240 and a hint
    // of 580 x 300 give 620 x 300. If the toolbar then asks for 700, the pane becomes 700 x 300,
    // and a drawer 220 wide with a separator of 6 makes that 926 x 300.
    QSize paneSize = m_paneSizes.at(tag)
                         .expandedTo(shown->sizeHint())
                         .expandedTo(shown->minimumSizeHint())
                         .expandedTo(shown->minimumSize());
    // Toolbar heights are summed apart from the pane's size and handed to frameForPane() as a
    // value of their own, whereas the drawer's width is added to the pane size directly.
    int chrome = 0;
    for (QWidget *bar : findChildren<QToolBar *>()) {
        chrome += bar->sizeHint().height();
        // A narrow pane would push the last items of the toolbar into its overflow menu.
        paneSize.setWidth(std::max(paneSize.width(), bar->sizeHint().width()));
    }
    // The drawer at the width it takes beside the pane, with its separator.
    const int drawer =
        m_helpDrawer->isHidden()
            ? 0
            : std::max(m_helpDrawer->minimumWidth(), m_helpDrawer->sizeHint().width()) +
                  style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    // The stack takes the size of the pane shown, not of its largest pane.
    for (QWidget *pane : m_panes) {
        // A stacked layout takes the largest hint of its pages but counts a page with an Ignored
        // policy as nothing. The policies are set anew on every call, since the pane shown last
        // time has to be ignored now.
        const QSizePolicy::Policy policy =
            pane == m_panes.at(tag) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pane->setSizePolicy(policy, policy);
    }
    m_stack->setCurrentIndex(tag);
    // The rectangle that goes in and the one that comes out describe the window without its frame;
    // the move below therefore converts to the outer corner that move() expects.
    const QRect frame =
        ShellGeometry::frameForPane(geometry(), paneSize + QSize(drawer, 0), chrome, freeArea());
    // The pane sets the window's size, as the user cannot: the window manager offers no
    // maximising and no resizing of it.
    setFixedSize(frame.size());
    // Wayland leaves a shown window where its compositor put it.
    if (!isVisible() || QGuiApplication::platformName() != QLatin1String("wayland"))
        move(frame.topLeft() - (geometry().topLeft() - pos()));
    // Needed when the pane was chosen by code, as a click has already checked its item. The
    // exclusive group clears the item checked before.
    if (selectItem)
        m_items->actions().at(tag)->setChecked(true);
}

// The pane comes first, because placeOnScreen() checks the size that showPane() has just fixed.
// Raising and activating come after show(), as they are meant for a window that is on screen.
void QXPreferencePanel::selectAndShow(int tag)
{
    showPane(tag, true);
    placeOnScreen();
    show();
    raise();
    activateWindow();
}

void QXPreferencePanel::selectTab1()
{
    selectAndShow(General);
}
// These tab numbers are not pane tags: tab 2 opens the categories, while tag 1 is the data pane,
// which has no tab function here.
void QXPreferencePanel::selectTab2()
{
    selectAndShow(Categories);
}
void QXPreferencePanel::selectTab3()
{
    selectAndShow(Accounts);
}
void QXPreferencePanel::selectTab4()
{
    selectAndShow(Templates);
}
// Unlike the tab functions, this only switches the pane. A caller that wants the window on screen
// has to show it as well, for example with showPrefs().
void QXPreferencePanel::selectBenutzer()
{
    showPane(Account, true);
}

// Opens the window on the pane that was current last. The setting can open the drawer here but
// never closes it, so a drawer left open stays open with the setting off.
void QXPreferencePanel::showPrefs()
{
    if (Settings::shared().boolForKey(ShellSettings::alwaysShowPrefsHelpDrawer) &&
        m_helpDrawer->isHidden()) {
        m_helpDrawer->show();
        // The visibility handler of the drawer does nothing while the window is hidden, so the
        // extra width is worked out here, before the window is placed.
        showPane(currentPane(), false);
    }
    placeOnScreen();
    show();
    raise();
    activateWindow();
}

// The stored place is restored only while the window is hidden; an open window asked for again
// stays where the user moved it. The check against the screen's edge runs in both cases.
void QXPreferencePanel::placeOnScreen()
{
    // Back where it was left, on a screen there is now.
    if (!isVisible())
        WindowGeometry::restorePlace(this, QStringLiteral("preferences"));
    // A place stored beside a smaller pane, or on a larger screen, would put it past the edge.
    const QRect frame = ScreenFit::keptInside(geometry(), freeArea());
    // The size is fixed, with minimum and maximum equal, so a plain resize() would have no effect;
    // a smaller screen needs a new fixed size.
    if (frame.size() != size())
        setFixedSize(frame.size());
    // The frame here is the area inside the window border, while move() sets the outer corner, so
    // the border's offset is taken off. With the inner top at 130 and the outer at 100, a wanted
    // inner top of 80 becomes a move to 50.
    if (frame.topLeft() != geometry().topLeft())
        move(frame.topLeft() - (geometry().topLeft() - pos()));
}

QRect QXPreferencePanel::freeArea() const
{
    // Before it is first shown its window frame is not known: taken to be the main window's.
    const QWidget *framed = this;
    // Equal rectangles mean that no border is known yet. The parent's window then lends its two
    // rectangles, from which the border can be told; without a parent the panel counts as having
    // none.
    if (frameGeometry() == geometry() && parentWidget())
        framed = parentWidget()->window();
    return ScreenFit::innerArea(WindowGeometry::availableAt(geometry().center()),
                                framed->geometry(), framed->frameGeometry());
}

QWidget *QXPreferencePanel::makeGeneralPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("generalView"));
    // The box and the stored key say opposite things, whatever the key is called: a true value of
    // alwaysShowWelcomeSheet leaves "Willkommensfenster zeigen" unticked.
    auto *start = group(
        tr("Beim Start"),
        {invertedCheckBox(tr("Willkommensfenster zeigen"), ShellSettings::alwaysShowWelcomeSheet),
         invertedCheckBox(tr("Menü „Erste Schritte“ öffnen"),
                          ShellSettings::alwaysShowFirstStepsMenu),
         invertedCheckBox(tr("Newsletter-Anmeldung anbieten"), ShellSettings::isWelcomeerShown)});
    // These keys are the names the settings are stored under, so their spelling has to stay,
    // "Dawer" included: a corrected key would be a different setting, and the user's earlier
    // choice would no longer be found.
    auto *drawers =
        group(tr("Hilfe-Schubladen immer zeigen"),
              {checkBox(tr("Posten"), QStringLiteral("prefsAlwaysShowItemHelpDawer")),
               checkBox(tr("Jahre"), QStringLiteral("prefsAlwaysShowYearHelpDawer")),
               checkBox(tr("Abrechnungen"), QStringLiteral("prefsAlwaysShowTabHelpDawer")),
               checkBox(tr("Voranmeldung"), QStringLiteral("prefsAlwaysShowVoranmeldungHelpDawer")),
               checkBox(tr("Einstellungen"), ShellSettings::alwaysShowPrefsHelpDrawer),
               checkBox(tr("Berichte"), QStringLiteral("prefsAlwaysShowReportsHelp"))});
    auto *reports = group(tr("Jahresberichte"),
                          {invertedCheckBox(tr("Hinweis „Geduld!“ vor Jahresberichten zeigen"),
                                            JournalSettings::patience)});
    auto *entry = group(
        tr("Postenfenster"),
        {checkBox(tr("Immer die letzten Einstellungen übernehmen"),
                  QStringLiteral("prefsAlwaysRememberLastSettings")),
         checkBox(tr("Das letzte Datum übernehmen"), QStringLiteral("prefsRememberDate")),
         checkBox(tr("Datumsschublade immer zeigen"), QStringLiteral("prefsAlwaysShowDateDawer")),
         checkBox(tr("Erweiterte Ansicht zeigen"), QStringLiteral("alwaysShowProView"))});

    // The week starts on the day the stored name gives; the names are the stored ones.
    auto *week = new QComboBox;
    week->setObjectName(QStringLiteral("weekStart"));
    const std::pair<const char *, const char *> days[] = {
        {"", "Wie im System"},     {"monday", "Montag"},       {"thuesday", "Dienstag"},
        {"wednesday", "Mittwoch"}, {"thursday", "Donnerstag"}, {"friday", "Freitag"},
        {"saturday", "Samstag"},   {"sunday", "Sonntag"}};
    for (const auto &[stored, shown] : days)
        week->addItem(tr(shown), QString::fromLatin1(stored));
    // findData() gives -1 for a name that is not in the list, and max() turns this into row 0,
    // "Wie im System". A stored "friday" gives row 5.
    week->setCurrentIndex(
        std::max(0, week->findData(Settings::shared().stringForKey(QStringLiteral("weekStart")))));
    // activated() reports only a choice by the user, so setting the row above stores nothing.
    // Choosing the system's day removes the key rather than storing an empty name, which leaves no
    // trace of an earlier choice.
    connect(week, &QComboBox::activated, week, [week](int index) {
        const QString stored = week->itemData(index).toString();
        if (stored.isEmpty())
            Settings::shared().remove(QStringLiteral("weekStart"));
        else
            Settings::shared().setString(QStringLiteral("weekStart"), stored);
    });

    auto *form = new QFormLayout;
    form->addRow(tr("Woche beginnt am:"), week);
    QLineEdit *web = lineEdit(ShellSettings::webBaseURL);
    web->setPlaceholderText(QStringLiteral("https://…"));
    form->addRow(tr("Web-Adresse für Hilfe und Feedback:"), web);
    QLineEdit *calculator = lineEdit(ShellSettings::calculatorCommand);
    calculator->setPlaceholderText(tr("automatisch"));
    form->addRow(tr("Taschenrechner-Befehl:"), calculator);

    auto *columns = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(start);
    leftColumn->addWidget(entry);
    leftColumn->addWidget(reports);
    leftColumn->addStretch();
    columns->addLayout(leftColumn);
    columns->addWidget(drawers, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(columns);
    layout->addLayout(form);
    layout->addStretch();
    // Sets the wish that the constructor records: at least 600 wide, as high as the contents need.
    // A hint of 540 x 430 becomes 600 x 430.
    pane->resize(pane->sizeHint().expandedTo(QSize(600, 0)));
    return pane;
}

QWidget *QXPreferencePanel::makeDataPane(KolvarAppDelegate *delegate)
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("dataView"));
    auto *form = new QFormLayout;
    // Adds one row of path field and button. The lambda holds the form and this method's variables
    // by reference, which works because it is called only before the method returns; the lasting
    // connection goes straight to the delegate's slot.
    auto chooser = [&](const QString &label, const QString &key, const char *name,
                       void (KolvarAppDelegate::*slot)()) {
        auto *path = new QLineEdit;
        // The path cannot be typed: the button hands the choice to the delegate, and the field is
        // bound to the setting to display it.
        path->setReadOnly(true);
        path->setObjectName(key);
        Binder::bindSetting(path, key, Value::Kind::Text);
        auto *button = new QPushButton(tr("Auswählen …"));
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, delegate, slot);
        auto *row = new QHBoxLayout;
        row->addWidget(path, 1);
        row->addWidget(button);
        form->addRow(label, row);
    };
    chooser(tr("Speicherort der Datenbank:"), QStringLiteral("customLocationPath"),
            "setLibraryPath", &KolvarAppDelegate::setLibraryPath);
    chooser(tr("Ordner für Backups:"), QStringLiteral("prefsBackupPath"), "setBackupPath",
            &KolvarAppDelegate::setBackupPath);
    chooser(tr("Ordner für Dokumente:"), QStringLiteral("prefsDocPath"), "setDocumentsPath",
            &KolvarAppDelegate::setDocumentsPath);
    // Turning the switch may be answered by putting the setting back (another database in the
    // folder, not to be replaced): the switch then shows what is set.
    QCheckBox *useCustom = checkBox(tr("Eigenen Speicherort für die Datenbank benutzen"),
                                    QStringLiteral("useCustomLocation"));
    // The comparison relies on the setting having been written by now. checkBox() binds the box
    // before this connection is made, and Qt calls the slots of one signal in the order they were
    // connected.
    connect(useCustom, &QCheckBox::toggled, useCustom, [useCustom] {
        const bool set = Settings::shared().boolForKey(QStringLiteral("useCustomLocation"));
        if (useCustom->isChecked() != set) {
            // Without the blocker, putting the switch back would emit toggled() again and run
            // through the connected slots as if the user had turned it.
            const QSignalBlocker quiet(useCustom);
            useCustom->setChecked(set);
        }
    });
    auto *layout = new QVBoxLayout(pane);
    layout->addWidget(useCustom);
    layout->addWidget(
        checkBox(tr("Beim Start ein Backup anlegen"), QStringLiteral("prefsMakeBackup")));
    layout->addLayout(form);
    layout->addStretch();
    pane->resize(620, 240);
    return pane;
}

QWidget *QXPreferencePanel::makeAccountsPane(KolvarAppDelegate *delegate)
{
    QWidget *list = ShellViews::createAccountsPane(*delegate);
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("accountsView"));
    auto *charts = new QComboBox;
    charts->setObjectName(QStringLiteral("chartChooser"));
    // Row 0 is only a caption, and its -1 marks it as no chart. The rows after it carry the
    // chart's tag, which is one less than the row: "SKR 03" is row 2 with tag 1.
    charts->addItem(tr("Kontenrahmen laden …"), -1);
    const std::pair<const char *, int> chartTags[] = {
        {"Minimal", 0}, {"SKR 03", 1}, {"SKR 04", 2}, {"SKR 07", 3}};
    for (const auto &[name, tag] : chartTags)
        charts->addItem(QString::fromLatin1(name), tag);
    // The box works like a menu: it returns to its caption after each choice, so the same chart
    // can be picked again. The tag is read before the reset and the loading comes last; choosing
    // the caption itself does nothing.
    connect(charts, &QComboBox::activated, delegate, [delegate, charts](int index) {
        const int tag = charts->itemData(index).toInt();
        charts->setCurrentIndex(0);
        if (tag >= 0)
            delegate->charts().loadAccountsPreferences(tag);
    });
    auto *csv = new QPushButton(tr("Konten als CSV exportieren …"));
    csv->setObjectName(QStringLiteral("exportAccountsCSV"));
    connect(csv, &QPushButton::clicked, &delegate->charts(), &ChartCommands::exportAccountsCSV);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(charts);
    buttons->addStretch();
    buttons->addWidget(csv);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    // The list brings its own size; the extra 40 make room for the row of buttons below it.
    pane->resize(list->size().width(), list->size().height() + 40);
    return pane;
}

QWidget *QXPreferencePanel::makeTaxesPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("datevView"));
    auto *form = new QFormLayout;
    // The number is part of the key: for i = 2 the title is stored under prefs2RateTitle, and the
    // rate field gets the same number.
    for (int i = 1; i <= 3; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(lineEdit(QStringLiteral("prefs%1RateTitle").arg(i)), 2);
        // As in "Steuersätze …": an emptied rate is no rate, not 0 %.
        row->addWidget(RatesPane::rateField(Settings::shared(), i), 1);
        row->addWidget(new QLabel(QStringLiteral("%")));
        form->addRow(tr("Steuersatz %1:").arg(i), row);
    }
    // The items are the signs the reports print, one for one, in the setting's order.
    auto *currency = new QComboBox;
    currency->setObjectName(ReportSettings::currency);
    currency->addItems(AmountText::currencyTitles());
    // A stored index outside the list shows the first sign but is not corrected in the settings.
    // The range is checked on the 64-bit value, before it is narrowed to int.
    const auto showCurrency = [currency] {
        const qint64 index = Settings::shared().integerForKey(ReportSettings::currency);
        currency->setCurrentIndex(index >= 0 && index < currency->count() ? int(index) : 0);
    };
    showCurrency();
    connect(currency, &QComboBox::activated, currency, [](int index) {
        Settings::shared().setInteger(ReportSettings::currency, index);
    });
    // Follows a change of the currency made elsewhere. This cannot loop, because setCurrentIndex()
    // emits no activated() and so nothing is written back.
    connect(&Settings::shared(), &Settings::changed, currency,
            [showCurrency](const QString &key) {
                if (key == ReportSettings::currency)
                    showCurrency();
            });
    form->addRow(tr("Währung:"), currency);

    auto *sortOrder = new QComboBox;
    sortOrder->setObjectName(OverviewDocument::sortOrderKey());
    sortOrder->addItems({tr("Datum"), tr("Belegnummer")});
    // Only a stored 0 means sorting by date; any other value shows as "Belegnummer", so the row is
    // valid whatever is stored.
    sortOrder->setCurrentIndex(
        Settings::shared().integerForKey(OverviewDocument::sortOrderKey()) == 0 ? 0 : 1);
    connect(sortOrder, &QComboBox::activated, sortOrder, [](int index) {
        Settings::shared().setInteger(OverviewDocument::sortOrderKey(), index);
    });
    auto *sortRow = new QFormLayout;
    sortRow->addRow(tr("Übersicht sortieren nach:"), sortOrder);
    auto *print = group(
        tr("Drucken"),
        {checkBox(tr("Währungszeichen drucken"), ReportSettings::printCurrency),
         checkBox(tr("Offene Posten ausweisen"), ReportSettings::showUnpaid),
         checkBox(tr("Kommentar unter der Bezeichnung drucken"), ReportSettings::printWithComment),
         checkBox(tr("Texte ungekürzt drucken"), ReportSettings::printUnshortened)});
    // Puts the sort order below the check boxes in the same group. The cast holds because group()
    // always gives its box a QVBoxLayout.
    qobject_cast<QVBoxLayout *>(print->layout())->addLayout(sortRow);

    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(form);
    layout->addWidget(
        checkBox(tr("Steuersatz automatisch setzen"), QStringLiteral("setTaxAutomatically")));
    layout->addWidget(checkBox(tr("Umsatzsteuer automatisch setzen"),
                               QStringLiteral("setKolvarsteuerAutomatically")));
    layout->addWidget(print);
    layout->addStretch();
    pane->resize(pane->sizeHint().expandedTo(QSize(520, 0)));
    return pane;
}

QWidget *QXPreferencePanel::makeDatevPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("datev"));
    auto *form = new QFormLayout;
    // Digits only: DATEV refuses a batch over a letter in any of these.
    const auto digitsEdit = [](const QString &key, QValidator *(*validator)(QObject *)) {
        // The validator is passed as a factory function and made with the field as its parent, so
        // each field owns one and deletes it along with itself.
        QLineEdit *edit = lineEdit(key);
        edit->setValidator(validator(edit));
        return edit;
    };
    form->addRow(tr("Standard-Gegenkonto:"),
                 digitsEdit(DatevSettingsKey::defaultAccount, DatevInput::accountValidator));
    form->addRow(tr("Länge der Kontonummern:"),
                 digitsEdit(DatevSettingsKey::accountLength, DatevInput::lengthValidator));
    const QString keys[] = {DatevSettingsKey::key1, DatevSettingsKey::key2, DatevSettingsKey::key3,
                            DatevSettingsKey::key4, DatevSettingsKey::key5, DatevSettingsKey::key6};
    // Labels count from 1 and the array from 0: i = 0 pairs "Steuerschlüssel 1" with key1. The
    // order of the array therefore decides which key a label edits.
    for (int i = 0; i < 6; ++i)
        form->addRow(tr("Steuerschlüssel %1:").arg(i + 1),
                     digitsEdit(keys[i], DatevInput::keyValidator));
    const QString expenseKeys[] = {DatevSettingsKey::key1Expense, DatevSettingsKey::key2Expense,
                                   DatevSettingsKey::key3Expense};
    for (int i = 0; i < 3; ++i)
        form->addRow(tr("Steuerschlüssel %1 (Ausgaben):").arg(i + 1),
                     digitsEdit(expenseKeys[i], DatevInput::keyValidator));
    auto *layout = new QVBoxLayout(pane);
    layout->addLayout(form);
    layout->addStretch();
    // Only a starting size: the constructor still widens it to the hint if the form needs more
    // than 480.
    pane->resize(480, pane->sizeHint().height());
    return pane;
}
