/*
 * Assembles the attachment feature in the main window: three controllers, the actions, the dock
 * with the entry panel, the scan panel and two list windows. The same actions serve the menu and
 * the panel's buttons, and lead to the controllers or open the widgets. The dock's open state is
 * read from the settings once at the start and written back when the window is left or the program
 * quits. The controllers are returned to the caller at the end.
 */
#include "attachments/attachmentsfeature.h"

#include "app/featurehost.h"
#include "app/kolvarappdelegate.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentpanels.h"
#include "attachments/scanpanel.h"
#include "controls/qxgraybox.h"
#include "controls/qxregularbottombarwindow.h"
#include "controls/windowgeometry.h"
#include "platform/settings.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QAction *namedAction(QObject *parent, const char *name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A window of its own for the attachments of the selected period or year; its title names the
// period or year the list belongs to and follows the selection.
QWidget *listWindow(MyObjectFile *controller, ListController *owners, const QString &title,
                    const char *name, QWidget *parent)
{
    // With the bar of the program's list windows along its foot.
    auto *window = new QXRegularBottomBarWindow(parent);
    window->setObjectName(QString::fromLatin1(name));
    auto *panel = new ListAttachmentPanel(controller, window->contentView());
    auto *layout = new QVBoxLayout(window->contentView());
    layout->addWidget(panel);
    // With the title "Anhänge des Jahres" and a selected row reading "2023", the window is called
    // Anhänge des Jahres „2023“. With no valid row, or a blank name, the plain title stands alone.
    // Both texts go into one arg() call, so a "%1" inside a name is left as it is.
    auto retitle = [window, owners, title] {
        const qsizetype row = owners->selectionIndex();
        const QString owner =
            row >= 0 && row < owners->rowCount()
                ? owners->data(owners->index(int(row), 0), Qt::DisplayRole).toString().trimmed()
                : QString();
        window->setWindowTitle(owner.isEmpty() ? title
                                               : QStringLiteral("%1 „%2“").arg(title, owner));
    };
    retitle();
    // The title depends on which row is selected and on what that row says, so changes of either
    // kind lead here. With the window as context the connections end when it is destroyed.
    QObject::connect(owners, &ListController::selectionChanged, window, retitle);
    QObject::connect(owners, &ListController::contentChanged, window, retitle);
    QObject::connect(owners, &ListController::objectChanged, window, retitle);
    WindowGeometry::remember(window, QString::fromLatin1(name), QSize(760, 440));
    WindowGeometry::closeOnEscape(window);
    return window;
}

} // namespace

AttachmentsFeature installAttachmentsFeature(FeatureHost &host, KolvarAppDelegate &delegate)
{
    QWidget &window = *host.mainWidget();
    auto *entry = new MyObjectDatei(delegate.itemsController(), &window);
    auto *periodFiles = new MyObjectFile(delegate.listController(), &window);
    auto *yearFiles = new MyObjectFileYear(delegate.yearController(), &window);

    // EntryAttachmentPanel finds its actions by these object names; a name changed here alone
    // would silently drop the button there.
    QAction *select = namedAction(&window, "selectFile", QObject::tr("Datei anhängen …"));
    QAction *reveal = namedAction(&window, "revealFile", QObject::tr("Im Dateimanager zeigen"));
    QAction *open = namedAction(&window, "openFile", QObject::tr("Anhang öffnen"));
    QAction *info = namedAction(&window, "infoButton", QObject::tr("Informationen zum Anhang"));
    QAction *scan = namedAction(&window, "scanButton", QObject::tr("Scannen …"));
    QAction *periodWindow =
        namedAction(&window, "periodFilesButton", QObject::tr("Anhänge des Zeitraums …"));
    QAction *yearWindow =
        namedAction(&window, "yearFilesButton", QObject::tr("Anhänge des Jahres …"));
    // The signal reports changes only, so the present value is taken over first.
    info->setEnabled(entry->infoButtonEnabled());
    QObject::connect(entry, &MyObjectDatei::infoButtonEnabledChanged, info, &QAction::setEnabled);

    auto *panel = new EntryAttachmentPanel(entry, {select, reveal, open, info, scan});
    auto *dock = new QDockWidget(QObject::tr("Anhang"), &window);
    dock->setObjectName(QStringLiteral("attachmentDock"));
    auto *box = new QXGrayBox;
    box->setObjectName(QStringLiteral("grayBox"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(panel);
    dock->setWidget(box);
    host.addSidePanel(dock);
    // The dock's own action stays in step with its visibility but bears the dock's title, so it
    // gets a text of its own for the menu.
    QAction *showDock = dock->toggleViewAction();
    showDock->setObjectName(QStringLiteral("attachmentPanel"));
    showDock->setText(QObject::tr("Anhangsbereich"));

    auto *scanPanel = new ScanPanel(entry, panel);
    // The panel as it was left; the very first time out of the way of the entries until an
    // attachment is asked for.
    dock->setVisible(Settings::shared().boolForKey(attachmentPanelShownKey));
    // Whether the panel is open is stored beside the main window's frame as the window goes,
    // and on every end of the program before the settings are written for the last time (a stop
    // signal closes no window); a scan under way ends then as "Abbrechen" ends it.
    const auto storePanelState = [dock] {
        // isHidden() tells whether the dock itself was closed. isVisible() would also be false for
        // an open dock whose window is already gone from the screen, and the panel would be stored
        // as closed.
        Settings::shared().setBool(attachmentPanelShownKey, !dock->isHidden());
    };
    WindowGeometry::whenLeft(&window, dock, storePanelState);
    // The quit step may run after the window and its children are destroyed; the guarded pointers
    // are null then. storePanelState holds the plain dock pointer, so it must not be called
    // without this check.
    delegate.addQuitStep([dock = QPointer<QDockWidget>(dock),
                          scanPanel = QPointer<ScanPanel>(scanPanel), storePanelState] {
        if (scanPanel)
            scanPanel->endScan();
        if (dock)
            storePanelState();
    });
    // The dock comes up first, so that the user sees where the chosen file will appear.
    QObject::connect(select, &QAction::triggered, entry, [entry, dock] {
        dock->show();
        entry->selectFile();
    });
    QObject::connect(reveal, &QAction::triggered, entry, &MyObjectDatei::revealFile);
    QObject::connect(open, &QAction::triggered, entry, &MyObjectDatei::openFile);
    // The popover takes its place from the information button's position on screen, so the dock
    // has to be shown before it.
    QObject::connect(info, &QAction::triggered, panel, [panel, dock] {
        dock->show();
        panel->showPopover();
    });
    // The same order as for the popover, as the scan panel is shown at a button inside the dock.
    // The button exists, since the scan action was passed to the panel above.
    QObject::connect(scan, &QAction::triggered, scanPanel, [scanPanel, panel, dock] {
        dock->show();
        scanPanel->showAt(panel->scanButton());
    });

    // Both windows are built once and reused, each retitled by the controller whose selection its
    // list follows.
    QWidget *periodFilesWindow =
        listWindow(periodFiles, delegate.listController(), QObject::tr("Anhänge des Zeitraums"),
                   "periodFilesWindow", &window);
    QWidget *yearFilesWindow =
        listWindow(yearFiles, delegate.yearController(), QObject::tr("Anhänge des Jahres"),
                   "yearFilesWindow", &window);
    QObject::connect(periodWindow, &QAction::triggered, periodFilesWindow, [periodFilesWindow] {
        // show() does nothing for a window that is already open; raise() then brings it in front
        // of the others.
        periodFilesWindow->show();
        periodFilesWindow->raise();
    });
    QObject::connect(yearWindow, &QAction::triggered, yearFilesWindow, [yearFilesWindow] {
        yearFilesWindow->show();
        yearFilesWindow->raise();
    });

    // Because the buttons carry these very actions, disabling the information action greys out the
    // menu entry and the button together.
    host.addFeatureMenu(QObject::tr("Anhänge"), {select, scan, reveal, open, info, nullptr,
                                                 periodWindow, yearWindow, nullptr, showDock});
    return {entry, periodFiles, yearFiles};
}
