/*
 * Builds the main window and wires it to the delegate, which supplies the controllers and command
 * objects. The constructor links the client chooser with its controller in both directions, binds
 * the two lists and then calls buildMenus(). Menu and toolbar actions call into the delegate or
 * its command objects. Menus added later through addFeatureMenu() find their place by those that
 * buildMenus() has made. The window's close button and the quit action both lead to closeEvent(),
 * where the delegate decides.
 */
#include "app/mainwindow.h"

#include "app/clientdialog.h"
#include "app/kolvarappdelegate.h"
#include "controls/qxsplitview.h"
#include "entries/entriestable.h"
#include "platform/binder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The returned box has no parent yet and takes over `content` through its layout, so deleting the
// box deletes both. The caller must put the box into a parent.
QWidget *titled(const QString &title, QWidget *content)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    layout->addWidget(content);
    return box;
}

} // namespace

// The delegate is only pointed to and must outlive the window. The chooser, the lists and the
// table start without a parent and get one when they are placed below; the dialog belongs to the
// window from the start.
MainWindow::MainWindow(KolvarAppDelegate *delegate, QWidget *parent)
    : QXCustomButtonWindow(parent)
    , m_delegate(delegate)
    , m_clientChooser(new QComboBox)
    , m_years(new QListView)
    , m_periods(new QListView)
    , m_entries(new EntriesTable(delegate->controllers(), delegate->settings()))
    , m_clientDialog(new ClientDialog(delegate, this))
{
    setWindowTitle(QStringLiteral("Kolvar"));
    setObjectName(QStringLiteral("window"));

    // The client chooser follows the client controller and selects through it.
    ListController *clients = delegate->clientController();
    m_clientChooser->setModel(clients);
    m_clientChooser->setMinimumContentsLength(24);
    // activated() comes only from a choice by the user, not from setCurrentIndex(), so syncChooser
    // below does not send the index back to the controller.
    connect(m_clientChooser, &QComboBox::activated, clients,
            [clients](int index) { clients->setSelectionIndex(index); });
    auto syncChooser = [this, clients] {
        m_clientChooser->setCurrentIndex(int(clients->selectionIndex()));
    };
    connect(clients, &ListController::selectionChanged, this, syncChooser);
    // A change of content can shift the selected client to another row, so the index is read again
    // then as well.
    connect(clients, &ListController::contentChanged, this, syncChooser);

    auto *toolbar = addToolBar(tr("Mandant"));
    toolbar->setObjectName(QStringLiteral("clientToolbar"));
    toolbar->setMovable(false);
    toolbar->addWidget(new QLabel(tr("Mandant: ")));
    toolbar->addWidget(m_clientChooser);
    QAction *create =
        toolbar->addAction(tr("Neuer Mandant"), delegate, &KolvarAppDelegate::createClient);
    create->setObjectName(QStringLiteral("createClient"));
    QAction *edit =
        toolbar->addAction(tr("Mandant bearbeiten …"), delegate, &KolvarAppDelegate::editClient);
    edit->setObjectName(QStringLiteral("editClient"));
    QAction *remove =
        toolbar->addAction(tr("Mandant löschen …"), delegate, &KolvarAppDelegate::deleteClient);
    remove->setObjectName(QStringLiteral("deleteClient"));
    // The edit action does not open the dialog itself; the dialog shows when the delegate emits
    // this signal.
    connect(delegate, &KolvarAppDelegate::editClientRequested, m_clientDialog,
            &ClientDialog::showForEditing);

    Binder::attachView(m_years, delegate->yearController());
    Binder::attachView(m_periods, delegate->listController());
    // Without this, the views' default triggers, such as a double click, would open a text editor
    // on rows the model allows to be edited.
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_years), static_cast<QAbstractItemView *>(m_periods)})
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *side = new QXSplitView(Qt::Vertical);
    side->addWidget(titled(tr("Jahre"), m_years));
    side->addWidget(titled(tr("Abrechnungen"), m_periods));
    auto *main = new QXSplitView(Qt::Horizontal);
    main->addWidget(side);
    main->addWidget(titled(tr("Posten"), m_entries));
    // Index 1 is the entries pane, since the side column was added first; the pane gets the larger
    // share when the window grows.
    main->setStretchFactor(1, 3);
    main->setContentsMargins(8, 8, 8, 8);
    setCentralWidget(main);

    buildMenus();
    resize(1100, 700);
}

void MainWindow::addFeatureMenu(const QString &title, const QList<QAction *> &actions,
                                const QStringList &toolbarNames)
{
    // Before the "Einstellungen" menu, which stays last but one.
    QMenu *menu = new QMenu(title, this);
    // After buildMenus() the bar holds Datei and Einstellungen, so at(1) is Einstellungen and the
    // new menu goes between them. A further call again inserts right after Datei, in front of the
    // menu added before. With fewer than two menus the null position appends.
    const QList<QAction *> menus = menuBar()->actions();
    menuBar()->insertMenu(menus.size() > 1 ? menus.at(1) : nullptr, menu);
    QToolBar *toolbar = nullptr;
    for (QAction *action : actions) {
        if (!action) {
            menu->addSeparator();
            continue;
        }
        // Menu and toolbar share one QAction, so disabling or renaming it shows in both. Neither
        // takes ownership; the action must be kept alive elsewhere.
        menu->addAction(action);
        // Matching goes by object name, so the actions must be named before this call. The toolbar
        // is made at the first hit, so a menu without hits leaves no empty toolbar.
        if (toolbarNames.contains(action->objectName())) {
            if (!toolbar) {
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
    // The lambda only fixes the tag. With migrationCommands as context, Qt drops the connection
    // when that object is destroyed, so the captured pointer is not used afterwards.
    migration->addAction(tr("Alte Kolvar Datenbank migrieren …"), migrationCommands,
                         [migrationCommands] { migrationCommands->migrateWithTag(1); });
    migration->addAction(tr("Alte Datenbank der früheren Ausgabe migrieren …"), migrationCommands,
                         [migrationCommands] { migrationCommands->migrateWithTag(5); });
    migration->addAction(tr("Datenbank auswählen …"), migrationCommands,
                         &MigrationCommands::doTheManualMigration);
    file->addSeparator();
    // Closes the window instead of ending the event loop directly, so closeEvent() can still
    // refuse.
    QAction *quit = file->addAction(tr("&Beenden"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    QMenu *settings = menuBar()->addMenu(tr("&Einstellungen"));
    settings->addAction(tr("Speicherort der Datenbank …"), m_delegate,
                        &KolvarAppDelegate::setLibraryPath);
    settings->addAction(tr("Ordner für Backups …"), m_delegate, &KolvarAppDelegate::setBackupPath);
    settings->addAction(tr("Ordner für Dokumente …"), m_delegate,
                        &KolvarAppDelegate::setDocumentsPath);
    settings->addSeparator();
    QMenu *charts = settings->addMenu(tr("Kontenrahmen laden"));
    const std::pair<const char *, int> chartTags[] = {
        {"Minimal", 0}, {"SKR 03", 1}, {"SKR 04", 2}, {"SKR 07", 3}};
    // `tag = tag` copies the number into each lambda, since a structured binding cannot be
    // captured by its plain name before C++20 and a reference would dangle after the loop. Picking
    // "SKR 04" thus calls loadAccountsPreferences(2).
    for (const auto &[name, tag] : chartTags)
        charts->addAction(QString::fromLatin1(name), &m_delegate->charts(),
                          [this, tag = tag] { m_delegate->charts().loadAccountsPreferences(tag); });
    settings->addAction(tr("Konten als CSV exportieren …"), &m_delegate->charts(),
                        &ChartCommands::exportAccountsCSV);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A refusal by the delegate leaves the window open and the program running.
    if (m_delegate->applicationShouldTerminate())
        event->accept();
    else
        event->ignore();
}
