/*
 * Builds a dialog of two pages, a greeting and a set-up assistant, and carries out what their
 * buttons ask for. The constructor makes both pages once and stacks them; the handlers move
 * between them by index. The assistant's accounts list works on the delegate's account controller,
 * its categories list on a controller of the sheet's own that takes its content from the
 * delegate's client controller. Finishing the assistant records the set-up as done and leads back
 * to the greeting, where the start and quit buttons close the sheet.
 */
#include "shell/welcomesheet.h"

#include "app/kolvarappdelegate.h"
#include "controls/qxbluebox.h"
#include "controls/qxbluegradientbox.h"
#include "controls/qxboldbluebutton.h"
#include "controls/qxgraynormalbutton.h"
#include "controls/qxgreennormalbutton.h"
#include "controls/qxlightbackgroundbox.h"
#include "controls/qxrednormalbutton.h"
#include "entries/listcommands.h"
#include "entries/listpanes.h"
#include "model/client.h"
#include "model/group.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "shell/shellsettings.h"
#include "app/weblinks.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    // Scaled from the label's own font, so headings follow the font in use: 10 points become 16.
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *paragraph(const QString &text)
{
    // The text format stays at QLabel's automatic detection, which lets the numbered list in the
    // welcome text show as HTML.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QTableView *listTable(ListController *controller, const QString &name)
{
    // Created without a parent; the layout the table is added to later hands it to its page.
    auto *table = new QTableView;
    table->setObjectName(name);
    Binder::attachView(table, controller);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// A push button of one of the coloured kinds with its title.
template<typename Button>
Button *titled(const QString &title, const QString &name)
{
    // No parent yet here either, the button row's layout supplies it. The object name is more than
    // a label: showWelcome looks up its button by it.
    auto *button = new Button;
    button->setText(title);
    button->setObjectName(name);
    return button;
}

} // namespace

WelcomeSheet::WelcomeSheet(KolvarAppDelegate *delegate, QWidget *mainWindow)
    : QDialog(mainWindow)
    , m_delegate(delegate)
    , m_pages(new QStackedWidget)
    , m_groups(new ListController(this))
{
    setObjectName(QStringLiteral("welcomeWindow"));
    setWindowTitle(tr("Willkommen bei Kolvar"));
    setWindowModality(Qt::WindowModal);
    // The group controller is set up before the pages are made, since makeAssistantPage attaches
    // the categories view to it.
    m_groups->setObjectClass<Group>();
    m_groups->setContentFromParent(delegate->clientController(), &Client::groups);
    // Named in place, as in the preferences.
    m_groups->setColumns(
        {ListController::Column(GroupKey::title, tr("Kategorie"), Value::Kind::Text, {}, true)});
    m_groups->setSelectsInsertedObjects(true);

    // The order of these two calls fixes the page numbers used throughout: 0 is the welcome page,
    // 1 the assistant.
    m_pages->addWidget(makeWelcomePage());
    m_pages->addWidget(makeAssistantPage());
    // The pages' own backgrounds reach the sheet's edges.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    resize(620, 400);
}

QWidget *WelcomeSheet::makeWelcomePage()
{
    auto *page = new QXBlueGradientBox;
    page->setObjectName(QStringLiteral("welcomeView"));
    auto *assistant =
        titled<QXBoldBlueButton>(tr("Einrichtungsassistent starten"), QStringLiteral("selectAssi"));
    assistant->setDefault(true);
    connect(assistant, &QPushButton::clicked, this, &WelcomeSheet::selectAssi);
    auto *start = titled<QXGrayNormalButton>(tr("Los geht's"), QStringLiteral("closeWelcomeSheet"));
    connect(start, &QPushButton::clicked, this, &WelcomeSheet::closeWelcomeSheet);
    auto *quit = titled<QXRedNormalButton>(tr("Kolvar beenden"), QStringLiteral("quitApp"));
    // The sheet is closed before the signal goes out, so whoever handles quitRequested no longer
    // finds it open over the main window.
    connect(quit, &QPushButton::clicked, this, [this] {
        done(QDialog::Rejected);
        Q_EMIT quitRequested();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(quit);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(assistant);

    // The text on a lighter panel over the page's gradient.
    auto *text = new QXLightBackgroundBox;
    text->setObjectName(QStringLiteral("welcomeTextBox"));
    auto *textLayout = new QVBoxLayout(text);
    textLayout->setContentsMargins(16, 12, 16, 12);
    textLayout->addWidget(
        paragraph(tr("Kolvar führt deine Bücher: Posten mit Umsatzsteuer, Abrechnungszeiträume und "
                     "Jahre, Voranmeldung, Kassenbuch, Inventar, Abschreibungen und Berichte.")));
    textLayout->addWidget(paragraph(
        tr("So fängst du an:<ol><li>Lege ein Jahr an („Neues Jahr“).</li>"
           "<li>Lege darin eine Abrechnung an, etwa einen Monat („Neue Abrechnung“).</li>"
           "<li>Erfasse deine Einnahmen und Ausgaben als Posten („Neuer Posten“).</li></ol>")));
    textLayout->addWidget(paragraph(
        tr("Der Einrichtungsassistent lädt einen Kontenrahmen und legt deine ersten Konten "
           "und Kategorien an. Du kannst alles später in den Einstellungen ändern.")));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(heading(tr("Willkommen bei Kolvar")));
    layout->addWidget(text);
    // Takes up the spare height, which keeps the buttons at the bottom edge when the sheet grows.
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget *WelcomeSheet::makeAssistantPage()
{
    auto *page = new QXBlueBox;
    page->setObjectName(QStringLiteral("assiView"));
    m_charts = new QComboBox;
    m_charts->setObjectName(QStringLiteral("loadAccountsSetup"));
    // The prompt is an ordinary entry marked with -1, which the handler below ignores.
    m_charts->addItem(tr("Kontenrahmen wählen …"), -1);
    // The numbers travel as item data and are what loadAccountsSetup receives. Because of the
    // prompt they lag one behind the position: "SKR 03" sits at index 2 and carries 1.
    const std::pair<const char *, int> chartTags[] = {
        {"Minimal", 0}, {"SKR 03", 1}, {"SKR 04", 2}, {"SKR 07", 3}};
    for (const auto &[name, tag] : chartTags)
        m_charts->addItem(QString::fromLatin1(name), tag);
    // The activated signal comes from a choice by the user, not from setting the index in code,
    // and it also comes when the same entry is picked again, which then loads that chart once
    // more.
    connect(m_charts, &QComboBox::activated, this, [this](int index) {
        const int tag = m_charts->itemData(index).toInt();
        if (tag >= 0)
            loadAccountsSetup(tag);
    });

    m_accounts = listTable(m_delegate->accountController(), QStringLiteral("assiAccountsView"));
    // A single click just selects a row; editing takes a double click or the platform's edit key.
    m_accounts->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    m_categories = listTable(m_groups, QStringLiteral("assiCategoriesView"));
    m_categories->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    auto *addAccount =
        titled<QXGrayNormalButton>(tr("Konto hinzufügen"), QStringLiteral("addAccountSetup"));
    connect(addAccount, &QPushButton::clicked, this, &WelcomeSheet::addAccountSetup);
    auto *addGroup =
        titled<QXGrayNormalButton>(tr("Kategorie hinzufügen"), QStringLiteral("addGroupSetup"));
    connect(addGroup, &QPushButton::clicked, this, &WelcomeSheet::addGroupSetup);
    auto *finish = titled<QXGreenNormalButton>(tr("Fertig"), QStringLiteral("finishAssi"));
    finish->setDefault(true);
    connect(finish, &QPushButton::clicked, this, &WelcomeSheet::finishAssi);

    auto *chartRow = new QHBoxLayout;
    chartRow->addWidget(new QLabel(tr("Kontenrahmen:")));
    chartRow->addWidget(m_charts);
    chartRow->addStretch();
    auto *lists = new QHBoxLayout;
    auto *accountsColumn = new QVBoxLayout;
    accountsColumn->addWidget(new QLabel(tr("Konten")));
    accountsColumn->addWidget(m_accounts, 1);
    accountsColumn->addWidget(addAccount);
    auto *groupsColumn = new QVBoxLayout;
    groupsColumn->addWidget(new QLabel(tr("Kategorien")));
    groupsColumn->addWidget(m_categories, 1);
    groupsColumn->addWidget(addGroup);
    // Accounts and categories share the width 3 to 2, so of 500 pixels about 300 go to the
    // accounts.
    lists->addLayout(accountsColumn, 3);
    lists->addLayout(groupsColumn, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(finish);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(heading(tr("Einrichtungsassistent")));
    layout->addWidget(paragraph(tr("Wähle den Kontenrahmen, den dein Steuerberater benutzt, "
                                   "oder fang mit dem minimalen an. Konten und Kategorien "
                                   "kannst du hier gleich ergänzen.")));
    layout->addLayout(chartRow);
    // The lists are the one part with a stretch factor, so extra height goes to them and not to
    // the texts or buttons.
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    return page;
}

bool WelcomeSheet::isOnAssistant() const
{
    return m_pages->currentIndex() == 1;
}

void WelcomeSheet::showWelcome()
{
    // Reset on each opening, as the sheet may have been left on the assistant page. open() returns
    // at once instead of waiting for the sheet to close, so the focus can be set right after it.
    m_pages->setCurrentIndex(0);
    open();
    // With the focus on this button, Return starts the assistant. A changed object name in
    // makeWelcomePage would silently skip this step.
    if (auto *assistant = findChild<QPushButton *>(QStringLiteral("selectAssi")))
        assistant->setFocus();
}

void WelcomeSheet::selectAssi()
{
    m_pages->setCurrentIndex(1);
}

void WelcomeSheet::finishAssi()
{
    Settings &settings = Settings::shared();
    // Turned back before the question is asked, so the welcome page is what stands behind it. The
    // sheet itself stays open.
    m_pages->setCurrentIndex(0);
    // Recorded before the question, whatever the answer.
    settings.setBool(ShellSettings::isSetupDone, true);
    settings.setInteger(ShellSettings::firstStepImage, 2);
    // Without a web address there are no videos to offer.
    if (!WebLinks::baseUrl(settings).isValid())
        return;
    const int answer = Alerts::current().run(
        "Erklärungsvideos",
        "Möchtest du jetzt zunächst die Kolvar Erklärungsvideos (ja, ist ein selten doofes Wort) "
        "anschauen, um einen schnellen Überblick über Kolvar und seine Funktionen zu erhalten und "
        "ein paar Tricks zum schnelleren Arbeiten mit Kolvar zu erlernen?",
        {"Ja, bitte!", "Nein, ich leide lieber leise vor mich hin …"}, AlertStyle::Informational);
    // Any answer but the first leaves it at the settings stored above.
    if (answer == Alerts::FirstButton)
        WebLinks::openPage(settings, QStringLiteral("/videos/"));
}

void WelcomeSheet::closeWelcomeSheet()
{
    // Quitting ends with Rejected instead. Escape does so too in a QDialog, but without
    // quitRequested, so the signal and not the result tells that the user wants to quit.
    done(QDialog::Accepted);
}

void WelcomeSheet::loadAccountsSetup(int tag)
{
    // The prompt's -1 is filtered in the chooser's handler, not here, so a direct caller has to
    // pass a real chart number.
    m_delegate->charts().loadAccountsSetup(tag);
}

void WelcomeSheet::addAccountSetup()
{
    ListController *accounts = m_delegate->accountController();
    const RecordPtr account =
        ListCommands::addRecord(*accounts, false, QDateTime::currentSecsSinceEpoch());
    // Without a new record there is no row to edit, and the lists stay as they are.
    if (!account)
        return;
    // Named at once: the number is selected for typing over.
    ListPane::startEditing(m_accounts, accounts, account);
}

void WelcomeSheet::addGroupSetup()
{
    // Works like addAccountSetup, but on the sheet's own group controller, the one the categories
    // view shows.
    const RecordPtr group =
        ListCommands::addRecord(*m_groups, false, QDateTime::currentSecsSinceEpoch());
    if (!group)
        return;
    ListPane::startEditing(m_categories, m_groups, group);
}
