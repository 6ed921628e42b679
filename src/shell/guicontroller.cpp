/*
 * Runs what surrounds the main window: popovers for the selected record, the title filter, the
 * welcome and help sheets, the help menu and the secondary windows. Requests arrive as
 * notifications, as signals of the entry controller or from menus and buttons. Record popovers are
 * rebuilt for each request and share the m_popover slot, while the larger windows are built on
 * first use, kept in a member and brought to the front again. Controls that need a web address
 * register through addWebItem(), and updateWebItems() switches them together.
 */
#include "shell/guicontroller.h"
#include "controls/kbtextfieldcell.h"

#include "attachments/attachmentpath.h"
#include "attachments/attachmentpreview.h"
#include "controls/qxlinkbutton.h"
#include "controls/qxnewview.h"
#include "controls/qxsmallbottombarwindow.h"
#include "controls/qxsplitview.h"
#include "controls/qxsplitviewcontroller.h"
#include "controls/tableviewimageview.h"
#include "controls/windowgeometry.h"

#include "app/kolvarappdelegate.h"
#include "entries/addcontroller.h"
#include "entries/vatcalculation.h"
#include "export/datevinput.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "shell/feedbackcontroller.h"
#include "shell/ibookcontroller.h"
#include "shell/mainwindow.h"
#include "shell/manualbook.h"
#include "shell/shellsettings.h"
#include "shell/subscribeform.h"
#include "app/weblinks.h"
#include "shell/welcomesheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void centre(QWidget *window)
{
    // Subtracting the window's own centre turns the screen's centre into a top-left corner. On a
    // free area of 1920 by 1080 at the origin, a 360 by 200 window goes to 959 - 179 = 780 and 539
    // - 99 = 440. Without a screen the window stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void bringToFront(QWidget *window)
{
    // show() does nothing for a window that is already open, so raising and activating are needed
    // to fetch one from behind others.
    window->show();
    window->raise();
    window->activateWindow();
}

// The preview of an attached file: a PDF's first page, a picture upright, else the file type's
// icon.
QImage previewImage(const QString &path)
{
    const QImage preview = AttachmentPreview::render(path, 1024);
    if (!preview.isNull())
        return preview;
    // The icon is at most 128 pixels wide and high; showAttachmentPopover() then scales it like a
    // real preview.
    return QFileIconProvider().icon(QFileInfo(path)).pixmap(128, 128).toImage();
}

// One row of a popover form. The label is kept untranslated and goes through tr() when the row is
// built; the key is a pointer to the shared constant, which has to outlive the table.
struct PopoverField
{
    const char *label;
    const QString *key;
    Value::Kind kind;
};

// Makes a browser for the built-in help pages. It has no parent yet, so the caller must put it in
// a layout or give it one.
QTextBrowser *helpBrowser(const QString &page)
{
    auto *browser = new QTextBrowser;
    browser->setOpenLinks(true);
    browser->setSearchPaths({QStringLiteral(":/help")});
    browser->setSource(QUrl(QStringLiteral("qrc:/help/") + page));
    return browser;
}

} // namespace

// The main window is the parent, so this object and its menu go with it. The search field starts
// without a parent and gets one when showSearchPopover() first places it.
GUIController::GUIController(MainWindow *window)
    : QObject(window)
    , m_window(window)
    , m_welcome(new WelcomeSheet(window->delegate(), window))
    , m_stepsButton(new QToolButton)
    , m_stepsMenu(new QMenu(window))
    , m_searchButton(new QToolButton)
    , m_searchField(new KBTextFieldCell)
{
    connect(m_welcome, &WelcomeSheet::quitRequested, this, &GUIController::quitApp);
    m_stepsButton->setObjectName(QStringLiteral("stepsButton"));
    m_stepsButton->setText(tr("Erste Schritte"));
    // A click opens the menu at once; the button has no action of its own.
    m_stepsButton->setPopupMode(QToolButton::InstantPopup);
    m_stepsButton->setMenu(m_stepsMenu);
    m_stepsMenu->setObjectName(QStringLiteral("firstStepsMenu"));
    // The second string is the name openSheet() looks up; one it doesn't know would make the menu
    // item do nothing.
    const std::pair<const char *, const char *> steps[] = {
        {"Erste Schritte", "first"},
        {"Einrichtung", "assi"},
        {"Konten und Einstellungen", "account"},
        {"Posten erfassen", "entry"}};
    for (const auto &[text, sheet] : steps) {
        const QString name = QString::fromLatin1(sheet);
        m_stepsMenu->addAction(tr(text), this, [this, name] { openSheet(name); });
    }
    m_searchButton->setObjectName(QStringLiteral("searchPopoverButton"));
    m_searchButton->setText(tr("Filtern"));
    m_searchButton->setToolTip(tr("Posten der Abrechnung filtern"));
    connect(m_searchButton, &QToolButton::clicked, this, &GUIController::showSearchPopover);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Titel enthält …"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, &GUIController::searchTextChanged);
    // An entry added takes the filter away (it has to be seen); the field follows.
    connect(window->delegate()->itemsController(), &ListController::contentChanged, this, [this] {
        // Text in the field while the controller has no predicate means the filter was removed
        // from outside, not by typing.
        if (!m_searchField->text().isEmpty() &&
            !m_window->delegate()->itemsController()->filterPredicate()) {
            // Without the blocker, clearing would run searchTextChanged() and set the predicate
            // again from within the controller's own signal. Because that slot is skipped, the
            // button text is reset by hand below.
            const QSignalBlocker blocker(m_searchField);
            m_searchField->clear();
            m_searchButton->setText(tr("Filtern"));
        }
    });

    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, SHOWTABLEINFONF, nullptr,
                       [this](const Notification &) { showInfoPopover(); });
    center.addObserver(this, SHOWTABLEATTACHMENTNF, nullptr,
                       [this](const Notification &) { showAttachmentPopover(); });
    center.addObserver(this, CLOSEMULTIPOPOVERNF, nullptr, [this](const Notification &) {
        // The slot may hold the info or attachment popover instead; this notification leaves those
        // open.
        if (m_popover && m_popover->objectName() == QLatin1String("itemWindowMultiPopover"))
            m_popover->close();
    });
    // Follows the address while the program runs, so the web items switch on or off without a
    // restart.
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString &key) {
        if (key == ShellSettings::webBaseURL)
            updateWebItems();
    });
}

// Registers the item and refreshes at once, so that it starts in the right state rather than
// waiting for the next change of the setting.
void GUIController::addWebItem(QAction *action)
{
    m_webItems.append(action);
    updateWebItems();
}

void GUIController::addWebItem(QWidget *button)
{
    m_webItems.append(button);
    updateWebItems();
}

void GUIController::addWebLink(QXLinkButton *link, const QString &path)
{
    // Set before the item is registered, because the refresh in addWebItem() reads this path to
    // fill the tooltip, and the link opens what the tooltip holds.
    link->setProperty("webPath", path);
    addWebItem(link);
}

void GUIController::updateWebItems()
{
    // One test decides for all registered items, so they cannot disagree.
    const bool usable = WebLinks::baseUrl(Settings::shared()).isValid();
    const QString why =
        usable ? QString()
               : tr("Dafür fehlt eine Web-Adresse (http oder https) in den Einstellungen unter "
                    "„Allgemein“.");
    // Items are held weakly: one deleted since it was registered is null here, fails both casts
    // and is skipped.
    for (const QPointer<QObject> &item : std::as_const(m_webItems)) {
        if (auto *action = qobject_cast<QAction *>(item.data())) {
            action->setEnabled(usable);
            // The tooltip repeats the text without its mnemonic marks, so "&Hilfe" shows as
            // "Hilfe".
            action->setToolTip(usable ? action->text().remove(u'&') : why);
        } else if (auto *widget = qobject_cast<QWidget *>(item.data())) {
            widget->setEnabled(usable);
            // A link opens the address its tooltip holds.
            const QString path = widget->property("webPath").toString();
            // A widget with a path gets its full address. One without a path gets an empty tooltip
            // while the address is usable, since the reason is empty then.
            widget->setToolTip(usable && !path.isEmpty()
                                   ? WebLinks::pageUrl(Settings::shared(), path).toString()
                                   : why);
        }
    }
}

GUIController::~GUIController()
{
    // The observers' callbacks hold this pointer, so a notification posted later would reach a
    // destroyed object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void GUIController::awakeFromNib()
{
    // Applying the defaults also reports whether this is the very first start; on later starts the
    // window is not moved here.
    const ShellSettings::SetupSteps steps =
        ShellSettings::applyMainWindowDefaults(Settings::shared());
    if (steps.firstEver)
        centre(m_window);
}

void GUIController::setEntryController(AddController *entries)
{
    // Drops the connections to the previous controller, so its signals no longer open anything
    // here. Setting the same controller twice therefore still leaves one set of connections, and
    // null simply detaches.
    if (m_entries)
        disconnect(m_entries, nullptr, this, nullptr);
    m_entries = entries;
    if (!entries)
        return;
    // The main window comes forward first, so the sheet appears over a window the user can see.
    connect(entries, &AddController::welcomeSheetRequested, this, [this] {
        bringToFront(m_window);
        showWelcome();
    });
    connect(entries, &AddController::firstStepsMenuRequested, this,
            &GUIController::showFirstStepsMenu);
    connect(entries, &AddController::multiPopoverRequested, this,
            &GUIController::showMultiPopOver);
}

// Opens the sheet without conditions, unlike showWelcomeAtStart(), which leaves the decision to
// the entry controller and does nothing while none is set.
void GUIController::showWelcome()
{
    m_welcome->showWelcome();
}

void GUIController::showWelcomeAtStart()
{
    // The entry controller decides and asks back through its signals.
    if (m_entries)
        m_entries->showWelcome();
}

void GUIController::showFirstStepsMenu()
{
    // Not over the welcome sheet, and only once at a time.
    if (m_welcome->isVisible() || m_stepsMenu->isVisible())
        return;
    // The menu hangs from the button's lower left corner. If the button is not on screen, a point
    // 40 pixels into the window stands in, since a hidden button has no useful position.
    const QPoint below = m_stepsButton->isVisible()
                             ? m_stepsButton->mapToGlobal(QPoint(0, m_stepsButton->height()))
                             : m_window->mapToGlobal(QPoint(40, 40));
    // popup() returns at once, so the caller goes on while the menu is open.
    m_stepsMenu->popup(below);
}

void GUIController::quitApp()
{
    // Closing the window, rather than ending the application directly, lets the window's own close
    // handling run first.
    m_window->close();
}

// The popover now on screen, or null. The record popover is asked before the search popover; one
// that exists but is hidden does not count.
QWidget *GUIController::openPopover() const
{
    if (m_popover && m_popover->isVisible())
        return m_popover;
    if (m_searchPopover && m_searchPopover->isVisible())
        return m_searchPopover;
    return nullptr;
}

// Creates an empty popover and makes it the current one. The caller fills it and then shows it
// through showPopoverAt().
QFrame *GUIController::newPopover(const QString &name)
{
    // Deleted later and not at once, as the request may come from a widget inside the old popover
    // that is still handling its event.
    if (m_popover)
        m_popover->deleteLater();
    auto *popover = new QFrame(m_window, Qt::Popup);
    popover->setObjectName(name);
    // Closing destroys the popover, so the editors and connections made for it end there and the
    // next request starts afresh.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    m_popover = popover;
    return popover;
}

// The anchor is in global coordinates; callers map their widget or row before the call.
void GUIController::showPopoverAt(QFrame *popover, const QRect &anchor)
{
    WindowGeometry::showPopup(popover, anchor);
}

void GUIController::showInfoPopover()
{
    ListController *items = m_window->delegate()->itemsController();
    // With no entry selected there is nothing to describe: a beep, and an open popover is left as
    // it is.
    if (!items->selectedObject()) {
        QApplication::beep();
        return;
    }
    QFrame *popover = newPopover(QStringLiteral("infoPopover"));
    auto *form = new QFormLayout(popover);
    // Table of the plain rows. The notes are added after the loop because they need a larger
    // editor and, unlike these, can be changed.
    const PopoverField fields[] = {
        {"Titel:", &ItemKey::title, Value::Kind::Text},
        {"Kategorie:", &ItemKey::group, Value::Kind::Text},
        {"Konto:", &ItemKey::account, Value::Kind::Text},
        {"Kontonummer:", &ItemKey::accountNumber, Value::Kind::Text},
        {"Betrag:", &ItemKey::amount, Value::Kind::Float},
        {"Nummer:", &ItemKey::number, Value::Kind::Text},
    };
    for (const PopoverField &field : fields) {
        auto *edit = new QLineEdit;
        edit->setObjectName(*field.key);
        edit->setMinimumWidth(220);
        // Amounts and accounts change only in the entry window, which recalculates the entry.
        edit->setReadOnly(true);
        if (*field.key == ItemKey::amount) {
            // In euros and cents, as the sum field and the list show it.
            const auto show = [edit, items] {
                const RecordPtr entry = items->selectedObject();
                edit->setText(entry ? VatCalculation::sumText(entry->value(ItemKey::amount))
                                    : QString());
            };
            // The signals report changes only, so the first value has to be set by hand.
            show();
            // The line edit is the context of both connections; they end when the popover deletes
            // it.
            connect(items, &ListController::selectionChanged, edit, show);
            connect(items, &ListController::objectChanged, edit, show);
        } else {
            Binder::bind(edit, items, *field.key, field.kind);
        }
        form->addRow(tr(field.label), edit);
    }
    auto *comment = new QPlainTextEdit;
    comment->setObjectName(ItemKey::comment);
    comment->setFixedHeight(70);
    // The notes are the one field here that writes back to the entry.
    Binder::bind(comment, items, ItemKey::comment, Value::Kind::Text);
    form->addRow(tr("Notiz:"), comment);

    // Beside the selected row, its right edge a little into the row.
    QTableView *table = m_window->entriesView();
    const int row = int(items->selectionIndex());
    // A missing row index (-1) falls back to row 0. The rectangle is relative to the viewport, so
    // the viewport maps it to the screen; mapping through the table itself would be off by the
    // header's height.
    const QRect rowRect = table->visualRect(table->model()->index(std::max(row, 0), 0));
    showPopoverAt(popover, QRect(table->viewport()->mapToGlobal(rowRect.topLeft()),
                                 rowRect.size() + QSize(0, 3)));
}

void GUIController::showAttachmentPopover()
{
    RecordPtr item = m_window->delegate()->itemsController()->selectedObject();
    // Only a file inside the documents folder is read for the preview.
    const AttachmentPath::Checked checked =
        AttachmentPath::check(item ? item->text(ItemKey::filePath) : QString());
    // From here on the resolved path is used and not the record's text, so the file read is the
    // one that was checked.
    const QString path = checked.resolved;
    if (checked.verdict != AttachmentPath::Verdict::Inside) {
        QApplication::beep();
        return;
    }
    QFrame *popover = newPopover(QStringLiteral("attachmentPopover"));
    // The preview in its light rounded frame, up to 360 points on its longer side.
    auto *image = new TableViewImageView;
    image->setObjectName(QStringLiteral("attachmentImageView"));
    // Scaled to fit a 360 square with its proportions kept: 1024 by 512 becomes 360 by 180.
    // Smaller images are enlarged the same way.
    const QImage preview =
        previewImage(path).scaled(QSize(360, 360), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setImage(preview);
    // Four pixels are added for the frame, so 360 by 180 gives a 364 by 184 widget. A null image
    // has no size and would leave a tiny frame, so it gets the full square.
    image->setFixedSize((preview.isNull() ? QSize(360, 360) : preview.size()) + QSize(4, 4));
    auto *name = new QLabel(QFileInfo(path).fileName());
    auto *layout = new QVBoxLayout(popover);
    layout->addWidget(image);
    layout->addWidget(name);
    QTableView *table = m_window->entriesView();
    const int row = int(m_window->delegate()->itemsController()->selectionIndex());
    const QRect rowRect = table->visualRect(table->model()->index(std::max(row, 0), 0));
    showPopoverAt(popover, QRect(table->viewport()->mapToGlobal(rowRect.topLeft()),
                                 rowRect.size()));
}

// Shows the small page belonging to a tag beside the control that asked for it. The table below
// gives its fields or help text, the tag decides which controller supplies the record, and one
// loop builds the editors. A null anchor is allowed.
void GUIController::showMultiPopOver(int tag, QWidget *anchor)
{
    ListController *items = m_window->delegate()->itemsController();
    struct View
    {
        int tag;
        const char *name;
        QList<PopoverField> fields;
        const char *help;
    };
    // Built once, on the first call. A page has fields, a help text or both; its name becomes the
    // content widget's object name.
    static const QList<View> views = {
        {1, "multiPopoverDateView", {{"Datum:", &ItemKey::date, Value::Kind::Date}}, nullptr},
        {2,
         "multiPopoverCalculateView",
         {},
         "Der Rechner teilt den Betrag oder rechnet ihn von "
         "netto nach brutto."},
        {3,
         "multiPopoverAccountsView",
         {{"Konto:", &ItemKey::account, Value::Kind::Text},
          {"Kontonummer:", &ItemKey::accountNumber, Value::Kind::Text}},
         nullptr},
        {4,
         "multiPopoverCategoriesView",
         {{"Kategorie:", &ItemKey::group, Value::Kind::Text}},
         nullptr},
        {5, "multiPopoverTemplatesView", {{"Titel:", &ItemKey::title, Value::Kind::Text}}, nullptr},
        {6,
         "multiPopoverSettingsView",
         {{"Nummer:", &ItemKey::number, Value::Kind::Text}},
         nullptr},
        {7,
         "multiPopoverHelpView",
         {},
         "Erfasse Datum, Titel und Betrag; Kolvar rechnet Netto, "
         "Umsatzsteuer und Brutto."},
        {8,
         "multiPopoverSettingsViewTax",
         {{"Umsatzsteuer berechnen", &ItemKey::taxBool, Value::Kind::Bool}},
         nullptr},
        {9,
         "multiPopoverHelpViewTax",
         {},
         "Der Steuersatz kommt aus den Einstellungen "
         "„Steuern“ oder vom gewählten Konto."},
        {10,
         "multiPopoverCommentViewTax",
         {{"Notiz:", &ItemKey::comment, Value::Kind::Text}},
         nullptr},
        {11,
         "multiPopoverHelpViewYear",
         {},
         "Ein Jahr fasst die Abrechnungen eines "
         "Geschäftsjahres zusammen."},
        {12, "multiPopoverCommentViewYear", {{"Notiz:", &YearKey::comment, Value::Kind::Text}},
         nullptr},
        {13,
         "multiPopoverHelpViewTab",
         {},
         "Eine Abrechnung ist ein Zeitraum, etwa ein Monat "
         "oder ein Quartal."},
        {14,
         "multiPopoverCommentViewTab",
         {{"Notiz:", &ThelistKey::comment, Value::Kind::Text}},
         nullptr},
        {47,
         "multiPopoverViewDatev",
         {{"Eigene DATEV-Daten", &ItemKey::customDatevData, Value::Kind::Bool},
          {"Gegenkonto:", &ItemKey::customDatevAccount, Value::Kind::Text},
          {"BU-Schlüssel:", &ItemKey::customDatevKey, Value::Kind::Text}},
         nullptr},
    };
    // Points into the static table, so it stays valid; null means that no page has this tag.
    const View *chosen = nullptr;
    for (const View &view : views)
        if (view.tag == tag)
            chosen = &view;
    // The notes of the year and the period are theirs, the rest the entry's.
    KolvarAppDelegate *delegate = m_window->delegate();
    // Tag 12 reads the selected year and tag 14 the selected period. A year's notes can therefore
    // be opened while no entry is selected.
    ListController *source = tag == 12   ? delegate->yearController()
                             : tag == 14 ? delegate->listController()
                                         : items;
    // Tags without a view (also 99, whose open taxes come with the statements) show nothing.
    if (!chosen || !source->selectedObject()) {
        QApplication::beep();
        return;
    }
    // Posted after the checks, so a refused page does not start a split.
    if (tag == 2)
        NotificationCenter::defaultCenter().post(SPLITACTIONNF);
    // The observer for CLOSEMULTIPOPOVERNF recognises this popover by its name; the two must stay
    // the same.
    QFrame *popover = newPopover(QStringLiteral("itemWindowMultiPopover"));
    auto *content = new QWidget;
    content->setObjectName(QString::fromLatin1(chosen->name));
    auto *form = new QFormLayout(content);
    for (const PopoverField &field : chosen->fields) {
        // Only notes and the DATEV data are written here; what the entry's amounts follow from
        // changes in the entry window, which recalculates the entry.
        const bool note = *field.key == ItemKey::comment || tag == 12 || tag == 14 || tag == 47 ||
                          field.kind == Value::Kind::Date;
        QWidget *editor = nullptr;
        // The kind is tested before the key, and whatever matches no case gets a single line.
        if (field.kind == Value::Kind::Date)
            editor = new QDateEdit;
        else if (field.kind == Value::Kind::Bool)
            editor = new QCheckBox(note ? tr(field.label) : QString());
        else if (*field.key == ItemKey::comment)
            editor = new QPlainTextEdit;
        else
            editor = new QLineEdit;
        editor->setObjectName(*field.key);
        Binder::bind(editor, source, *field.key, field.kind);
        // A read-only line still follows the record, so a choice made in the search list below can
        // show up in it.
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setReadOnly(!note);
            // As in the entry window: DATEV takes digits only.
            if (*field.key == ItemKey::customDatevAccount)
                line->setValidator(DatevInput::accountValidator(line));
            else if (*field.key == ItemKey::customDatevKey)
                line->setValidator(DatevInput::keyValidator(line));
        }
        if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
            // Tab moves on to the next control instead of being typed into the notes.
            text->setTabChangesFocus(true);
            text->setFixedHeight(90);
            text->setMinimumWidth(260);
        }
        auto *box = qobject_cast<QCheckBox *>(editor);
        // A check box has no read-only mode. Shutting out mouse and keyboard keeps it from being
        // switched while it still shows the bound value without the greyed look of a disabled one.
        if (box && !note) {
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
        }
        // A writable box carries its label itself and takes the whole row; a read-only one was
        // made without text and needs the label column.
        if (box && note)
            form->addRow(editor);
        else
            form->addRow(tr(field.label), editor);
    }
    if (chosen->help) {
        auto *help = new QLabel(tr(chosen->help));
        help->setWordWrap(true);
        help->setMinimumWidth(240);
        form->addRow(help);
    }
    // The accounts, categories and templates pages choose from their search lists.
    QWidget *search = nullptr;
    // Without an entry controller these pages show just their read-only fields.
    if (m_entries && tag >= 3 && tag <= 5) {
        search = m_entries->makeSearchList(tag == 3   ? AddController::List::Accounts
                                           : tag == 4 ? AddController::List::Groups
                                                      : AddController::List::Templates);
        form->addRow(search);
    }
    auto *layout = new QVBoxLayout(popover);
    layout->addWidget(content);
    // Without an anchor a single pixel near the window's top-left corner serves as one.
    const QRect place = anchor ? QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size())
                               : QRect(m_window->mapToGlobal(QPoint(40, 40)), QSize(1, 1));
    showPopoverAt(popover, place);
    // Focus is given after the popover is on screen, so that typing goes straight into the list.
    if (search)
        search->setFocus();
}

void GUIController::showSearchPopover()
{
    // Built once and not deleted on closing, because the field inside holds the text of the active
    // filter. It also stays out of the m_popover slot, where newPopover() would delete it.
    if (!m_searchPopover) {
        m_searchPopover = new QFrame(m_window, Qt::Popup);
        m_searchPopover->setObjectName(QStringLiteral("searchPopover"));
        m_searchPopover->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_searchPopover);
        m_searchField->setMinimumWidth(240);
        layout->addWidget(m_searchField);
    }
    WindowGeometry::showPopup(
        m_searchPopover, QRect(m_searchButton->mapToGlobal(QPoint(0, 0)), m_searchButton->size()));
    m_searchField->setFocus();
}

void GUIController::searchTextChanged(const QString &text)
{
    // The button shows that a filter is on.
    m_searchButton->setText(text.isEmpty() ? tr("Filtern") : tr("Gefiltert"));
    ListController *items = m_window->delegate()->itemsController();
    if (text.isEmpty()) {
        // An empty predicate is what the constructor's contentChanged handler takes as "no
        // filter".
        items->setFilterPredicate({});
        return;
    }
    // The text is copied into the predicate, which the controller goes on using after this call.
    // Case is ignored: "miete" finds "Büromiete".
    items->setFilterPredicate([text](const RecordPtr &record) {
        return record->text(ItemKey::title).contains(text, Qt::CaseInsensitive);
    });
}

void GUIController::showAbout()
{
    // Built on the first request and reused; the link inside is therefore registered as a web item
    // once.
    if (!m_about) {
        auto *about = new QDialog(m_window);
        about->setObjectName(QStringLiteral("About"));
        about->setWindowTitle(tr("Über Kolvar"));
        auto *layout = new QVBoxLayout(about);
        auto *title = new QLabel(QStringLiteral("<h2>Kolvar</h2>"));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto *version = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()));
        version->setAlignment(Qt::AlignCenter);
        layout->addWidget(version);
        auto *text = new QLabel(tr("Buchhaltung für Freiberufler und kleine Firmen."));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        auto *ack = new QXLinkButton(tr("Danksagungen"));
        // The help role keeps the link apart from closing: pressing it does not make the box emit
        // rejected().
        buttons->addButton(ack, QDialogButtonBox::HelpRole);
        ack->setObjectName(QStringLiteral("openACK"));
        addWebLink(ack, QStringLiteral("/acknowledgment.html"));
        connect(buttons, &QDialogButtonBox::rejected, about, &QDialog::close);
        layout->addWidget(buttons);
        about->resize(360, 200);
        m_about = about;
    }
    // Centred again on each request, so a window the user moved does not reopen at the edge.
    centre(m_about);
    bringToFront(m_about);
}

// Builds the window on first use and returns it without showing it; toggleHelp() and
// openManualSafari() decide about that.
QWidget *GUIController::helpWindow()
{
    if (!m_helpWindow) {
        // The pages on the left, the page on the right; the list keeps its width.
        auto *window = new QXSplitView(Qt::Horizontal, m_window);
        // With a parent the split view would be drawn inside the main window; the flag makes it a
        // window of its own that still belongs to it.
        window->setWindowFlag(Qt::Window);
        window->setObjectName(QStringLiteral("helpWindow"));
        window->setWindowTitle(tr("Kolvar Hilfe"));
        auto *limits = new QXSplitViewController(window);
        limits->setSimpleVerticalSplitView(window);
        window->setController(limits);

        auto *pane = new QWidget;
        pane->setObjectName(QStringLiteral("helpPages"));
        auto *pages = new QListWidget;
        pages->setObjectName(QStringLiteral("helpPageList"));
        // Long titles wrap within the narrow list rather than scroll.
        pages->setWordWrap(true);
        pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pages->setResizeMode(QListView::Adjust);
        const std::pair<const char *, const char *> titles[] = {
            {"Übersicht", "index.html"},
            {"Erste Schritte", "erste-schritte.html"},
            {"Posten erfassen", "posten.html"},
            {"Einstellungen", "einstellungen.html"},
            {"Daten, Backups und Archive", "daten.html"}};
        for (const auto &[title, file] : titles) {
            auto *item = new QListWidgetItem(tr(title), pages);
            // The file name is the page's identity, since the title changes with the language.
            item->setData(Qt::UserRole, QString::fromLatin1(file));
        }
        QTextBrowser *browser = helpBrowser(QStringLiteral("index.html"));
        browser->setObjectName(QStringLiteral("helpBrowser"));
        connect(pages, &QListWidget::currentItemChanged, browser, [browser](QListWidgetItem *item) {
            // The current item can become null, for instance when the list is emptied; the page
            // then stays.
            if (item)
                browser->setSource(
                    QUrl(QStringLiteral("qrc:/help/") + item->data(Qt::UserRole).toString()));
        });
        // A link followed in the page selects its page in the list.
        connect(browser, &QTextBrowser::sourceChanged, pages, [pages](const QUrl &source) {
            // fileName() leaves out the folder and the fragment, so posten.html#steuer matches the
            // row of posten.html. A page that is not in the list leaves the selection alone.
            const QString file = source.fileName();
            for (int row = 0; row < pages->count(); ++row)
                if (pages->item(row)->data(Qt::UserRole).toString() == file) {
                    // Selecting the row would otherwise load its page again without the fragment,
                    // and the reader would lose the place the link led to.
                    const QSignalBlocker blocker(pages);
                    pages->setCurrentRow(row);
                }
        });
        // Done after both connections are made, so the first selection takes the same route as a
        // later one.
        pages->setCurrentRow(0);

        // The pages on the web, for those who have an address of ours.
        auto *paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(6, 6, 6, 6);
        paneLayout->addWidget(pages, 1);
        paneLayout->addWidget(new QLabel(tr("Im Netz:")));
        const std::pair<const char *, const char *> links[] = {
            {"Kurzanleitung im Netz", "/kurzanleitung/"},
            {"Erklärungsvideos", "/videos/"},
            {"Hilfe im Netz", "/hilfe/"},
            {"Support", "/support/"}};
        for (const auto &[title, path] : links) {
            auto *link = new QXLinkButton(tr(title));
            link->setObjectName(QStringLiteral("helpLink ") + QString::fromLatin1(path));
            // These links follow the address setting as the menu items do and stay disabled
            // without one.
            addWebLink(link, QString::fromLatin1(path));
            paneLayout->addWidget(link, 0, Qt::AlignLeft);
        }
        window->addWidget(pane);
        window->addWidget(browser);
        // Index 1 is the browser because the pane was added before it; extra width goes to the
        // page.
        window->setStretchFactor(1, 1);
        window->setChildrenCollapsible(false);
        // The divider's limits are the split view controller's: 184 from the left edge.
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The two sizes add up to 640, the default width given to the window just below.
        window->setSizes({paneWidth, 640 - paneWidth});
        WindowGeometry::remember(window, QStringLiteral("help"), QSize(640, 560));
        WindowGeometry::closeOnEscape(window);
        m_helpWindow = window;
    }
    return m_helpWindow;
}

QWidget *GUIController::docWindow()
{
    if (!m_docWindow) {
        QTextBrowser *browser = helpBrowser(QStringLiteral("erste-schritte.html"));
        // helpBrowser() returns it without a parent. This call gives it an owner and, through the
        // flag, makes it a separate window instead of a child drawn inside the main one.
        browser->setParent(m_window, Qt::Window);
        browser->setObjectName(QStringLiteral("docWindow"));
        browser->setWindowTitle(tr("Kolvar Dokumente"));
        WindowGeometry::remember(browser, QStringLiteral("documents"), QSize(640, 560));
        WindowGeometry::closeOnEscape(browser);
        m_docWindow = browser;
    }
    return m_docWindow;
}

void GUIController::toggleHelp()
{
    QWidget *window = helpWindow();
    // Visible means shown, even if other windows cover it; the call hides it then. toggleDocs()
    // works the same way.
    if (window->isVisible())
        window->hide();
    else
        bringToFront(window);
}

void GUIController::toggleDocs()
{
    QWidget *window = docWindow();
    if (window->isVisible())
        window->hide();
    else
        bringToFront(window);
}

void GUIController::showFeedback()
{
    // Created once; the form hides the window after sending instead of destroying it, so this
    // pointer can be reused.
    if (!m_feedback) {
        m_feedback = new FeedbackController(m_window);
        connect(m_feedback, &FeedbackController::manualRequested, this,
                &GUIController::showIBookWindow);
        // The addresses are attached here because the link registry lives in this class. From then
        // on both links are switched along with the menu items.
        addWebLink(m_feedback->quickStartLink(), QStringLiteral("/kurzanleitung/"));
        addWebLink(m_feedback->helpLink(), QStringLiteral("/hilfe/"));
        // The default size is the one the window's constructor has just set, 520 by 460.
        WindowGeometry::remember(m_feedback, QStringLiteral("feedback"), m_feedback->size());
        WindowGeometry::closeOnEscape(m_feedback);
    }
    bringToFront(m_feedback);
}

void GUIController::openNewsletter()
{
    if (!m_newsletter) {
        // A small bar along the foot of the window.
        auto *window = new QXSmallBottomBarWindow(m_window);
        window->setObjectName(QStringLiteral("NewsletterControllerWindowController"));
        window->setWindowTitle(tr("Nivra News"));
        window->contentView()->setObjectName(QStringLiteral("newsletterContent"));
        // The rule names the widget, so the background is not passed on to the labels and fields
        // inside.
        window->contentView()->setStyleSheet(
            QStringLiteral("QWidget#newsletterContent { background: rgb(250, 250, 250); }"));
        // A plain widget ignores a style sheet background unless this attribute is set.
        window->contentView()->setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(window->contentView());
        auto *text = new QLabel(tr("Melde dich für die Nivra News an: Neuigkeiten, Tipps und "
                                   "Hinweise zu neuen Versionen, ein paar Mal im Jahr."));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto *form = new SubscribeForm;
        layout->addWidget(form);
        m_newsletter = window;
        WindowGeometry::remember(window, QStringLiteral("newsletter"), QSize(440, 140));
        WindowGeometry::closeOnEscape(window);
    }
    bringToFront(m_newsletter);
    // Looked up by type, because after the first call the window is kept but not the form. The
    // window is shown first so that the field can take the focus.
    if (auto *form = m_newsletter->findChild<SubscribeForm *>())
        form->addressField()->setFocus();
}

void GUIController::showSubscribePanel()
{
    // This panel comes unasked, so without a usable address it stays away silently instead of
    // alerting.
    if (!WebLinks::baseUrl(Settings::shared()).isValid())
        return;
    // Asked for while the program starts, before the main window is on screen: shown once it is,
    // so that the panel comes up in front of it and belongs to it.
    if (m_window && !m_window->isVisible()) {
        // Waits until the event loop runs again and tries once more. If the window is still hidden
        // then, the attempt ends there, so this cannot loop.
        QTimer::singleShot(0, this, [this] {
            if (m_window && m_window->isVisible())
                showSubscribePanel();
        });
        return;
    }
    if (!m_subscribePanel) {
        auto *panel = new QDialog(m_window);
        panel->setObjectName(QStringLiteral("subscribePanel"));
        panel->setWindowTitle(tr("Nivra News"));
        auto *layout = new QVBoxLayout(panel);
        auto *text = new QLabel(tr("Möchtest du die Nivra News bekommen? Trag deine "
                                   "E-Mail-Adresse ein."));
        text->setWordWrap(true);
        layout->addWidget(text);
        layout->addWidget(new SubscribeForm);
        auto *never = new QCheckBox(tr("Nicht mehr fragen"));
        never->setObjectName(ShellSettings::isWelcomeerShown);
        // Ticking the box stores the answer at once; no confirmation or closing of the panel is
        // needed. Its object name is the key of the setting.
        Binder::bindSetting(never, ShellSettings::isWelcomeerShown, Value::Kind::Bool);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, panel, &QDialog::close);
        layout->addWidget(never);
        layout->addWidget(buttons);
        panel->resize(440, 170);
        m_subscribePanel = panel;
    }
    centre(m_subscribePanel);
    bringToFront(m_subscribePanel);
    if (auto *form = m_subscribePanel->findChild<SubscribeForm *>()) {
        form->addressField()->setFocus();
        // An address left from an earlier showing is selected, so typing replaces it.
        form->addressField()->selectAll();
    }
}

void GUIController::showIBookWindow()
{
    ManualWindow::showIBookWindow(Settings::shared(), ManualBook::pdfPath(), m_window);
}

void GUIController::openManualSafari()
{
    // The installed help pages in the desktop's browser; without them, in the help window.
    const QString folder = ManualBook::helpFolder();
    // The folder is tested first, since with an empty one the path would be /index.html at the
    // root of the file system. A file that cannot be opened takes the same way out as a missing
    // folder.
    if (folder.isEmpty() ||
        !Workspace::current().openFile(folder + QStringLiteral("/index.html"))) {
        QWidget *window = helpWindow();
        bringToFront(window);
    }
}

void GUIController::openSheet(const QString &name)
{
    // Maps the names used by menus and callers to pages. The names do not follow the files: "assi"
    // opens index.html.
    static const std::pair<const char *, const char *> pages[] = {{"first", "erste-schritte.html"},
                                                                  {"assi", "index.html"},
                                                                  {"account", "einstellungen.html"},
                                                                  {"entry", "posten.html"}};
    QString page;
    for (const auto &[sheet, file] : pages)
        if (name == QLatin1String(sheet))
            page = QString::fromLatin1(file);
    // Leaves before closeSheet(), so an unknown name does not take away the sheet that is open.
    if (page.isEmpty())
        return;
    // One sheet at a time: the old one closes before the new one takes over m_sheet.
    closeSheet();
    auto *sheet = new QDialog(m_window);
    // The name gives the object name, so "first" becomes firstPanel.
    sheet->setObjectName(name + QStringLiteral("Panel"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the main window but leaves separate windows, such as the help, usable.
    sheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(sheet);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::close);
    if (name == QLatin1String("first")) {
        // The first steps lie on a grey panel of their own.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QXNewView;
        panel->setObjectName(QStringLiteral("firstStepsView"));
        auto *panelLayout = new QVBoxLayout(panel);
        panelLayout->addWidget(helpBrowser(page));
        panelLayout->addWidget(buttons);
        layout->addWidget(panel);
    } else {
        layout->addWidget(helpBrowser(page));
        layout->addWidget(buttons);
    }
    sheet->resize(520, 420);
    m_sheet = sheet;
    // open() returns at once instead of waiting for the sheet to close; showFirstPanel() depends
    // on that to position it afterwards.
    sheet->open();
}

void GUIController::showFirstPanel()
{
    openSheet(QStringLiteral("first"));
    // Tested because openSheet() may return without opening one.
    if (m_sheet) {
        WindowGeometry::centre(m_sheet);
        m_sheet->raise();
        m_sheet->activateWindow();
    }
}

void GUIController::closeSheet()
{
    // Closing also deletes the sheet, as openSheet() set it to be deleted on close. Without an
    // open sheet nothing happens.
    if (m_sheet)
        m_sheet->close();
}

// Fills the given menu from local pages, web pages and the two forms. The items that depend on a
// web address are passed on to addWebItem(), so this must not run twice for the same menu.
void GUIController::buildHelpMenu(QMenu *menu)
{
    // Returns the action, so a caller can add a shortcut or register it as a web item in the same
    // statement. The slot may be a method or a lambda.
    auto add = [this, menu](const QString &text, const char *name, auto slot) {
        QAction *action = menu->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    add(tr("Kolvar Hilfe"), "toggleHelp", &GUIController::toggleHelp)
        ->setShortcut(QKeySequence::HelpContents);
    add(tr("Erste Schritte"), "openSheetFirst", [this] { openSheet(QStringLiteral("first")); });
    add(tr("Einrichtung"), "openSheetAssi", [this] { openSheet(QStringLiteral("assi")); });
    add(tr("Konten und Einstellungen"), "openSheetAccount",
        [this] { openSheet(QStringLiteral("account")); });
    add(tr("Posten erfassen"), "openSheetEntry", [this] { openSheet(QStringLiteral("entry")); });
    add(tr("Dokumente"), "toggleDocs", &GUIController::toggleDocs);
    add(tr("Handbuch"), "showIBookWindow", &GUIController::showIBookWindow);
    add(tr("Handbuch im Browser"), "openManualSafari", &GUIController::openManualSafari);
    menu->addSeparator();
    // The web items wait for an address; their tooltips say why they are off.
    menu->setToolTipsVisible(true);
    const std::pair<const char *, const char *> pages[] = {
        {"openKurzanleitung", "/kurzanleitung/"}, {"openVideos", "/videos/"},
        {"openManual", "/hilfe/"},                 {"openKolvar", "/"},
        {"openSupport", "/support/"},              {"openFeedback", "/kontakt/kontakt.php"}};
    // Paired with pages by position: index 2 joins openManual and /hilfe/ with "Hilfe im Netz". An
    // added page needs its title at the same place and a higher loop limit.
    const char *titles[] = {"Kurzanleitung im Netz", "Erklärungsvideos", "Hilfe im Netz",
                            "Kolvar im Netz",        "Support",          "Kontaktformular im Netz"};
    for (int i = 0; i < 6; ++i) {
        const QString path = QString::fromLatin1(pages[i].second);
        // Registered as an action, so its tooltip shows the title and not the address. The path is
        // captured by value, since the tables end with this call.
        addWebItem(add(tr(titles[i]), pages[i].first,
                       [path] { WebLinks::openPage(Settings::shared(), path); }));
    }
    menu->addSeparator();
    // Both forms open local windows but send to the web service, so they wait for the address too.
    addWebItem(add(tr("Feedback senden …"), "showFeedback", &GUIController::showFeedback));
    addWebItem(add(tr("Nivra News abonnieren …"), "openNewsletter", &GUIController::openNewsletter));
    menu->addSeparator();
    QAction *about = add(tr("Über Kolvar"), "showAbout", &GUIController::showAbout);
    // On macOS the role moves the item into the application menu; elsewhere it stays here.
    about->setMenuRole(QAction::AboutRole);
}
