#include "shell/mainwindow.h"

#include "app/kolvarappdelegate.h"
#include "controls/qxkeywindowbutton.h"
#include "controls/qxshadowtextfield.h"
#include "controls/qxsidebarbox.h"
#include "controls/qxsmallline.h"
#include "controls/qxsplitview.h"
#include "controls/qxsplitviewcontroller.h"
#include "controls/rpborderlesssegmentedcontrol.h"
#include "controls/windowgeometry.h"
#include "platform/settings.h"
#include "shell/calculatorlauncher.h"
#include "shell/clientpane.h"
#include "shell/featureactions.h"
#include "shell/guicontroller.h"
#include "shell/headerlayout.h"
#include "shell/preferencepanel.h"
#include "controls/shellgeometry.h"
#include "shell/shellsettings.h"
#include "shell/shellviews.h"
#include "shell/toolbarcontroller.h"
#include "app/weblinks.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

QWidget *titled(const QString &title, QWidget *content)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QXShadowTextField(title);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    layout->addWidget(content);
    return box;
}

// A segment of the header: never narrower than its title.
class SegmentButton : public QToolButton
{
public:
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The picture of the pane button: a window with its left pane, drawn as a template.
QImage paneImage()
{
    QImage image(18, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawRoundedRect(QRectF(0.75, 0.75, 16.5, 12.5), 2, 2);
    painter.fillRect(QRectF(1.5, 1.5, 5, 11), Qt::black);
    return image;
}

} // namespace

MainWindow::MainWindow(KolvarAppDelegate *delegate, QWidget *parent)
    : QXCustomButtonWindow(parent)
    , m_delegate(delegate)
    , m_clientChooser(new QComboBox)
    , m_years(ShellViews::createYearsView(*delegate))
    , m_periods(ShellViews::createPeriodsView(*delegate))
    , m_entries(ShellViews::createEntriesView(*delegate))
    , m_features(new FeatureActions(this))
    , m_prefs(new QXPreferencePanel(delegate, this))
    , m_gui(nullptr)
    , m_toolbar(nullptr)
{
    setWindowTitle(QStringLiteral("Kolvar"));
    setObjectName(QStringLiteral("window"));
    // The title says when nothing is saved: read-only, or the last save failed.
    Database *database = &delegate->database();
    connect(database, &Database::saveStateChanged, this, [this, database] {
        setWindowTitle(QStringLiteral("Kolvar") + database->titleMark());
    });
    m_gui = new GUIController(this);
    m_toolbar = new ToolbarController(this, m_features, Settings::shared());

    // The client chooser follows the client controller and selects through it.
    ListController *clients = delegate->clientController();
    m_clientChooser->setModel(clients);
    // The chooser gives way on a narrow window before the segments do.
    m_clientChooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_clientChooser->setMinimumContentsLength(12);
    connect(m_clientChooser, &QComboBox::activated, clients,
            [clients](int index) { clients->setSelectionIndex(index); });
    auto syncChooser = [this, clients] {
        m_clientChooser->setCurrentIndex(int(clients->selectionIndex()));
    };
    connect(clients, &ListController::selectionChanged, this, syncChooser);
    connect(clients, &ListController::contentChanged, this, syncChooser);

    // The client commands show the client pane of the preferences with the name to type over.
    connect(delegate, &KolvarAppDelegate::editClientRequested, this, [this] {
        m_prefs->selectBenutzer();
        m_prefs->showPrefs();
        clientPane()->focusCompany();
    });
    connect(m_prefs, &QXPreferencePanel::closed, delegate, &KolvarAppDelegate::changeCurrentClient);

    m_features->connectFeature(QStringLiteral("calculatorButton"),
                               [] { CalculatorLauncher::launch(Settings::shared()); });

    setCentralWidget(buildCentralArea());
    // The left pane as it was left.
    if (Settings::shared().contains(ShellSettings::mainPaneWidth) &&
        !ShellGeometry::isPaneExpanded(
            double(Settings::shared().integerForKey(ShellSettings::mainPaneWidth))))
        animateSplitView();
    buildMenus();
    // Where it was left; the very first time a size that fits the screen, centred.
    WindowGeometry::remember(this, QStringLiteral("main"), QSize(1100, 700));
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString &key) {
        if (key == ShellSettings::isResizeAllowed)
            applyResizeRule();
        else if (key == ShellSettings::firstStepImage || key == ShellSettings::firstStepsDone)
            showFirstStepImage();
        else if (key == ShellSettings::webBaseURL && !isFullScreen())
            m_newsletterView->setVisible(WebLinks::baseUrl(Settings::shared()).isValid());
    });
    // The entries' "new template" opens the templates pane through this hidden button.
    auto *templatesPane = new QAction(this);
    templatesPane->setObjectName(QStringLiteral("selectTemplatesPrefsButton"));
    connect(templatesPane, &QAction::triggered, m_prefs, &QXPreferencePanel::selectTab4);
    addAction(templatesPane);
    applyResizeRule();
}

MainWindow::~MainWindow() = default;

ClientPane *MainWindow::clientPane() const
{
    return m_prefs->clientPane();
}

QWidget *MainWindow::buildCentralArea()
{
    auto *side = new QXSplitView(Qt::Vertical);
    side->addWidget(titled(tr("Jahre"), m_years));
    side->addWidget(titled(tr("Abrechnungen"), m_periods));
    // The next first step, at the foot of the pane; a click explains the first steps.
    auto *firstStep = new QToolButton;
    firstStep->setObjectName(QStringLiteral("jaImageView"));
    firstStep->setAutoRaise(true);
    firstStep->setIconSize(QSize(190, 96));
    firstStep->setToolTip(tr("Erste Schritte"));
    firstStep->setCursor(Qt::PointingHandCursor);
    connect(firstStep, &QToolButton::clicked, this, [this] { m_gui->showFirstPanel(); });
    m_jaImageView = firstStep;
    // Years above periods: the divider within the limits of the split view controller.
    auto *limits = new QXSplitViewController(this);
    limits->setSimpleHorizontalSplitView(side);
    side->setController(limits);
    auto *leftPane = new QXSidebarBox;
    leftPane->setObjectName(QStringLiteral("sidebarBox"));
    auto *leftLayout = new QVBoxLayout(leftPane);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(side, 1);
    leftLayout->addWidget(firstStep, 0, Qt::AlignHCenter);
    showFirstStepImage();
    m_leftPane = leftPane;
    m_leftPane->setFixedWidth(ShellGeometry::paneExpanded);

    // The header above the entries: the pane button, the client, the segments.
    // Its one segment is selected while the pane is open.
    m_splitViewButton = new RPBorderlessSegmentedControl;
    m_splitViewButton->setObjectName(QStringLiteral("splitViewAnimationButton"));
    m_splitViewButton->setSegmentCount(1);
    m_splitViewButton->setImage(paneImage(), 0);
    m_splitViewButton->setFixedSize(28, 22);
    m_splitViewButton->setToolTip(tr("Jahre und Abrechnungen ein- oder ausblenden"));
    m_splitViewButton->setCursor(Qt::PointingHandCursor);
    connect(m_splitViewButton, &RPBorderlessSegmentedControl::activated, this,
            &MainWindow::animateSplitView);

    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    auto *segmentBox = new QWidget;
    segmentBox->setObjectName(QStringLiteral("segmentedControl"));
    auto *segmentLayout = new QHBoxLayout(segmentBox);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    const char *segmentTitles[] = {"Kassenbuch", "Inventar", "Abschreibungen", "Berichte",
                                   "Übersicht"};
    for (int segment = 0; segment < 5; ++segment) {
        auto *button = new SegmentButton;
        button->setText(tr(segmentTitles[segment]));
        button->setCheckable(true);
        button->setAutoRaise(false);
        m_segments->addButton(button, segment);
        segmentLayout->addWidget(button);
    }
    connect(m_segments, &QButtonGroup::idClicked, m_features, &FeatureActions::segmentedAction);

    // Three groups that move into rows of their own on a narrow window, never cut.
    auto *clientBox = new QWidget;
    clientBox->setObjectName(QStringLiteral("clientGroup"));
    auto *clientLayout = new QHBoxLayout(clientBox);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_splitViewButton);
    clientLayout->addWidget(new QLabel(tr("Benutzer:")));
    clientLayout->addWidget(m_clientChooser);
    auto *helpBox = new QWidget;
    helpBox->setObjectName(QStringLiteral("helpGroup"));
    auto *helpLayout = new QHBoxLayout(helpBox);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addWidget(m_gui->stepsButton());
    helpLayout->addWidget(m_gui->searchButton());
    auto *header = new HeaderLayout;
    header->setObjectName(QStringLiteral("headerLayout"));
    header->addWidget(clientBox);
    header->addWidget(segmentBox);
    header->addWidget(helpBox);

    auto *entriesArea = new QWidget;
    auto *entriesLayout = new QVBoxLayout(entriesArea);
    entriesLayout->setContentsMargins(0, 0, 0, 0);
    entriesLayout->addLayout(header);
    entriesLayout->addWidget(new QXSmallLine);
    entriesLayout->addWidget(titled(tr("Posten"), m_entries), 1);

    m_splitView = new QSplitter(Qt::Horizontal);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_splitView->addWidget(m_leftPane);
    m_splitView->addWidget(entriesArea);
    // The divider is hidden and cannot be dragged; only the pane button moves it.
    m_splitView->setHandleWidth(1);
    m_splitView->handle(1)->setEnabled(false);
    m_splitView->setChildrenCollapsible(false);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setContentsMargins(8, 8, 8, 8);
    m_splitView->installEventFilter(this);
    setSplitViewButtonState();

    // The title-bar view offering the newsletter; hidden while no web address is set up.
    auto *newsletter = new QXKeyWindowButton(tr("Nivra News abonnieren …"));
    newsletter->setObjectName(QStringLiteral("newsletterView"));
    newsletter->setFlat(true);
    connect(newsletter, &QPushButton::clicked, m_gui, &GUIController::openNewsletter);
    m_newsletterView = newsletter;
    m_newsletterView->setVisible(WebLinks::baseUrl(Settings::shared()).isValid());
    helpLayout->addWidget(m_newsletterView);
    // The split view in a container of its own: a widget laid over the content (the entry
    // window's frosted glass) would otherwise become a third pane of the split view.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_splitView);
    return content;
}

void MainWindow::showFirstStepImage()
{
    const QString image = ShellSettings::firstStepImageName(Settings::shared());
    m_jaImageView->setIcon(image.isEmpty() ? QIcon()
                                           : QIcon(QStringLiteral(":/firststeps/%1.svg").arg(image)));
    m_jaImageView->setProperty("firstStepImage", image);
    m_jaImageView->setVisible(!image.isEmpty());
}

void MainWindow::animateSplitView()
{
    const int width = ShellGeometry::toggledPaneWidth(m_paneWidth);
    m_paneWidth = width;
    m_leftPane->setFixedWidth(width);
    m_leftPane->setVisible(width > ShellGeometry::paneCollapsed);
    setSplitViewButtonState();
    keepPaneWidth();
    Settings::shared().setInteger(ShellSettings::mainPaneWidth, width);
}

void MainWindow::keepPaneWidth()
{
    const int width = m_splitView->contentsRect().width() - m_splitView->handleWidth();
    m_splitView->setSizes({m_paneWidth, std::max(0, width - m_paneWidth)});
}

void MainWindow::setSplitViewButtonState()
{
    m_splitViewButton->setSelectedSegment(ShellGeometry::isPaneExpanded(m_paneWidth) ? 0 : -1);
}

void MainWindow::applyResizeRule()
{
    if (Settings::shared().boolForKey(ShellSettings::isResizeAllowed)) {
        // No narrower than the layout allows, so that the header and the panes keep their
        // titles whole.
        setMinimumSize(0, 400);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // A window of fixed size is neither resized nor maximised by the window manager; its
        // flags stay as they are, since changing them on screen remaps the window.
        setFixedSize(size());
    }
}

void MainWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void MainWindow::changeEvent(QEvent *event)
{
    QXCustomButtonWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Full screen has no title bar to hold the newsletter view; it comes back afterwards
    // (when there is a web address to subscribe at).
    if (isFullScreen())
        m_newsletterView->hide();
    else if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowFullScreen)
        m_newsletterView->setVisible(WebLinks::baseUrl(Settings::shared()).isValid());
}

QWidget *MainWindow::mainWidget() const
{
    return const_cast<MainWindow *>(this);
}

bool MainWindow::adoptAction(QAction *feature)
{
    return m_features->adopt(feature);
}

void MainWindow::addSidePanel(QDockWidget *panel)
{
    addDockWidget(Qt::RightDockWidgetArea, panel);
}

QAbstractItemView *MainWindow::clientsView() const
{
    ClientPane *pane = clientPane();
    return pane ? pane->clientsView() : nullptr;
}

QWidget *MainWindow::showPreferencePane(PreferencePane pane)
{
    if (!m_prefs)
        return nullptr;
    switch (pane) {
    case PreferencePane::Categories:
        m_prefs->selectTab2();
        return m_prefs->pane(QXPreferencePanel::Categories);
    case PreferencePane::Accounts:
        m_prefs->selectTab3();
        return m_prefs->pane(QXPreferencePanel::Accounts);
    case PreferencePane::Templates:
        m_prefs->selectTab4();
        return m_prefs->pane(QXPreferencePanel::Templates);
    }
    return nullptr;
}

void MainWindow::showManual()
{
    m_gui->showIBookWindow();
}

void MainWindow::whenTerminating(QObject *context, std::function<void()> slot)
{
    connect(m_delegate, &KolvarAppDelegate::willTerminate, context, std::move(slot));
}

QMenu *MainWindow::menu(const QString &title) const
{
    for (QAction *action : menuBar()->actions())
        // Titles are compared without their mnemonic marks ("&Datei" is "Datei").
        if (action->menu() && QString(action->text()).remove(u'&') == QString(title).remove(u'&'))
            return action->menu();
    return nullptr;
}

void MainWindow::addFeatureMenu(const QString &title, const QList<QAction *> &actions,
                                const QStringList &toolbarNames)
{
    // Before the "Fenster" and "Hilfe" menus, which stay last.
    QMenu *menu = new QMenu(title, this);
    const QList<QAction *> menus = menuBar()->actions();
    menuBar()->insertMenu(menus.size() > 2 ? menus.at(menus.size() - 2) : nullptr, menu);
    QToolBar *toolbar = nullptr;
    for (QAction *action : actions) {
        if (!action) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(action);
        // An action named by a hidden button is that button's feature from now on.
        m_features->adopt(action);
        if (toolbarNames.contains(action->objectName())) {
            if (!toolbar) {
                addToolBarBreak();
                toolbar = addToolBar(title);
                toolbar->setObjectName(title);
                toolbar->setMovable(false);
            }
            toolbar->addAction(action);
        }
    }
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&Datei"));
    QAction *save = file->addAction(tr("&Sichern"), m_delegate, &KolvarAppDelegate::saveDataToDisk);
    save->setShortcut(QKeySequence::Save);
    save->setObjectName(QStringLiteral("save"));
    file->addSeparator();

    // The program's own archives: clients, the whole database, years, periods and accounts.
    QMenu *data = file->addMenu(tr("Kolvar Daten"));
    ExchangeCommands *exchange = &m_delegate->exchange();
    auto add = [exchange](QMenu *menu, const QString &text, void (ExchangeCommands::*slot)(),
                          const char *name) {
        QAction *action = menu->addAction(text, exchange, slot);
        action->setObjectName(QString::fromLatin1(name));
    };
    add(data, tr("Benutzer exportieren …"), &ExchangeCommands::exportClient, "exportClient");
    add(data, tr("Benutzer importieren …"), &ExchangeCommands::importClient, "importClient");
    data->addSeparator();
    add(data, tr("Datenbank exportieren …"), &ExchangeCommands::exportDatabase, "exportDatabase");
    add(data, tr("Datenbank importieren …"), &ExchangeCommands::importDatabase, "importDatabase");
    add(data, tr("Ältere Datenbank importieren …"), &ExchangeCommands::migrateFrom2014,
        "migrateFrom2014");
    add(data, tr("Kolvar Pikko Daten übernehmen …"), &ExchangeCommands::importSiblingDatabase,
        "importSiblingDatabase");
    data->addSeparator();
    add(data, tr("Jahr exportieren …"), &ExchangeCommands::exportYear, "exportYear");
    add(data, tr("Jahr importieren …"), &ExchangeCommands::importYear, "importYear");
    add(data, tr("Abrechnung exportieren …"), &ExchangeCommands::exportTab, "exportTab");
    add(data, tr("Abrechnung importieren …"), &ExchangeCommands::importTab, "importTab");
    data->addSeparator();
    add(data, tr("Konten exportieren …"), &ExchangeCommands::exportAccounts, "exportAccounts");
    add(data, tr("Konten importieren …"), &ExchangeCommands::importAccounts, "importAccounts");

    MigrationCommands *migrationCommands = &m_delegate->migration();
    QMenu *migration = file->addMenu(tr("Datenbank migrieren"));
    migration->addAction(tr("Alte Kolvar Datenbank migrieren …"), migrationCommands,
                         [migrationCommands] { migrationCommands->migrateWithTag(1); });
    migration->addAction(tr("Alte Datenbank der früheren Ausgabe migrieren …"), migrationCommands,
                         [migrationCommands] { migrationCommands->migrateWithTag(5); });
    migration->addAction(tr("Datenbank auswählen …"), migrationCommands,
                         &MigrationCommands::doTheManualMigration);
    migration->addSeparator();
    migration->setToolTipsVisible(true);
    QAction *migrationHelp = migration->addAction(tr("Hilfe zur Datenbank Migration"), this, [] {
        WebLinks::openPage(Settings::shared(), QStringLiteral("/migration/"));
    });
    migrationHelp->setObjectName(QStringLiteral("openMigrationHelp"));
    m_gui->addWebItem(migrationHelp);
    file->addSeparator();
    QAction *prefs = file->addAction(tr("Einstellungen …"), m_prefs, &QXPreferencePanel::showPrefs);
    prefs->setObjectName(QStringLiteral("showPrefs"));
    // The desktop's own key for preferences is empty on X11.
    prefs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    prefs->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction *quit = file->addAction(tr("&Beenden"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("quitApp"));
    // Strg+Q whatever the desktop's scheme names (Windows' has none), and from the program's
    // other windows too (the entry window in front), not only while the main window has the focus.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    quit->setMenuRole(QAction::QuitRole);

    // The features every toolbar item and segment reaches, in the menu as well.
    QMenu *features = menuBar()->addMenu(tr("&Aktionen"));
    const std::pair<const char *, const char *> featureTitles[] = {
        {"yearButton", "Neues Jahr"},
        {"listButton", "Neue Abrechnung"},
        {"addItemButton", "Neuer Posten"},
        {"deleteItemButton", "Posten löschen"},
        {nullptr, nullptr},
        {"printButton", "Übersicht drucken …"},
        {"exportButton", "Übersicht exportieren …"},
        {"voranmeldungButton", "Voranmeldung …"},
        {nullptr, nullptr},
        {"searchButton", "Suche …"},
        {"journalButton", "Berichte …"},
        {"steuerberaterButton", "Steuerberater-Paket …"},
        {"customReportsButton", "Eigene Berichte …"},
        {nullptr, nullptr},
        {"kassenBuchButton", "Kassenbuch …"},
        {"inventoryButton", "Inventar …"},
        {"allowanceButton", "Abschreibungen …"},
        {"uebersichtBuchButton", "Jahresübersicht …"},
        {nullptr, nullptr},
        {"calculatorButton", "Rechner"}};
    for (const auto &[name, title] : featureTitles) {
        if (!name) {
            features->addSeparator();
            continue;
        }
        QAction *action = m_features->action(QString::fromLatin1(name));
        action->setText(tr(title));
        features->addAction(action);
    }
    m_features->action(QStringLiteral("searchButton"))->setShortcut(QKeySequence::Find);
    m_features->action(QStringLiteral("printButton"))->setShortcut(QKeySequence::Print);
    // "Entf" deletes the entry only where the entries have the focus; elsewhere it edits text.
    auto *deleteKey = new QAction(m_entries);
    deleteKey->setObjectName(QStringLiteral("deleteItemKey"));
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    QAction *deleteItem = m_features->action(QStringLiteral("deleteItemButton"));
    connect(deleteKey, &QAction::triggered, deleteItem, &QAction::trigger);
    m_entries->addAction(deleteKey);
    // Strg+W closes whichever other window is in front, whoever made it; the main window stays.
    qApp->installEventFilter(this);

    QMenu *window = menuBar()->addMenu(tr("&Fenster"));
    QAction *fullScreen = window->addAction(tr("Vollbild"), this, &MainWindow::toggleFullScreen);
    fullScreen->setObjectName(QStringLiteral("toggleFullScreen"));
    fullScreen->setShortcut(QKeySequence::FullScreen);
    QAction *pane = window->addAction(tr("Jahre und Abrechnungen ein-/ausblenden"), this,
                                      &MainWindow::animateSplitView);
    pane->setObjectName(QStringLiteral("animateSplitView"));
    QAction *customize =
        window->addAction(tr("Symbolleiste anpassen …"), m_toolbar, &ToolbarController::customize);
    customize->setObjectName(QStringLiteral("customizeToolbar"));
    window->addSeparator();
    // The main window by its name, back in front of the others.
    QAction *mainWindow = window->addAction(tr("Kolvar 2015"), this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    mainWindow->setObjectName(QStringLiteral("showMainWindow"));
    QAction *welcome = window->addAction(tr("Willkommen …"), m_gui, &GUIController::showWelcome);
    welcome->setObjectName(QStringLiteral("showWelcome"));

    m_gui->buildHelpMenu(menuBar()->addMenu(tr("&Hilfe")));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The split view would hand a share of a wider window to the pane of fixed width, leaving a
    // gap beside it: the entries take all of it.
    if (watched == m_splitView && event->type() == QEvent::Resize)
        keepPaneWidth();
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->keyCombination() ==
            QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        QWidget *front = QApplication::activeWindow();
        if (front && front != this && front->windowType() != Qt::Popup &&
            !QApplication::activePopupWidget()) {
            front->close();
            return true;
        }
    }
    return QXCustomButtonWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Nothing reopens a closed main window here, so closing it ends the program: with the
    // checked save of the quit, which may keep it open.
    if (!m_delegate->applicationShouldTerminate()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}
