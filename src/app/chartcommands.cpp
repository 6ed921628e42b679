/*
 * Connects the chart and CSV commands to ChartsOfAccounts, with the client and its accounts taken
 * from the controller tree. Loading goes from a tag to a decoded chart and then into the current
 * client; the preferences route adds a selection check and a confirmation before joining the
 * set-up route. Exporting goes from the accounts controller through a save panel to the CSV
 * writer. Settings and controllers are references that must outlive this object.
 */
#include "app/chartcommands.h"

#include "app/chartsofaccounts.h"
#include "app/commandsupport.h"
#include "app/controllertree.h"
#include "app/startupdefaults.h"
#include "model/account.h"
#include "platform/alerts.h"
#include "platform/panels.h"
#include "platform/settings.h"

using namespace CommandSupport;

namespace {
const char *const kSelectClient = "Bitte wähle zuerst einen Benutzer aus.";
}

ChartCommands::ChartCommands(Settings &settings, ControllerTree &controllers, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_controllers(controllers)
{}

void ChartCommands::loadAccountsPreferences(int tag)
{
    if (refuseWithoutSelection(m_controllers.currentClient(), kSelectClient))
        return;
    const int answer = Alerts::current().run(
        "Kontenrahmen laden",
        "Du bist dabei etwaige vorhandene Konten mit einem neuen Kontenrahmen zu ersetzen. Diese "
        "Aktion kann nicht rückgängig gemacht werden.\n\nBestehende Zuordnung in vorhandenen "
        "Abrechnungen bleiben davon unberührt. Bitte denke daran, dass diese Aktion auswirkung auf "
        "die Berichte (Gewinnermittlung) hat und deswegen NUR erfolgen sollte, wenn alle "
        "benötigten Berichte mit dem alten Kontenrahmen bereits erstellt wurden.\n\nMöchtest du "
        "wirklich den neuen Kontenrahmen laden?",
        {"Kontenrahmen laden", "Abbrechen"}, AlertStyle::Warning);
    // Only the first button, "Kontenrahmen laden", goes on; the client is looked up again there,
    // after the question has been answered.
    if (answer == Alerts::FirstButton)
        loadAccountsSetup(tag);
}

void ChartCommands::loadAccountsSetup(int tag)
{
    // Without a client this route ends silently, where the preferences route shows a hint.
    const ClientPtr client = m_controllers.currentClient();
    if (!client)
        return;
    // Loading does not touch the client. Tag 2, for example, reads ":/charts/SK04.kmdb", and if
    // that fails applyChart() returns false, leaving the old accounts in place while the error is
    // shown.
    const ChartsOfAccounts::Loaded chart = ChartsOfAccounts::loadChart(tag);
    if (!ChartsOfAccounts::applyChart(*client, chart))
        showError(chart.error);
}

void ChartCommands::exportAccountsCSV()
{
    if (refuseWithoutSelection(m_controllers.currentClient(), kSelectClient))
        return;
    QList<AccountPtr> accounts;
    // The cast is unchecked, so the accounts controller must hold nothing but Account records.
    for (const RecordPtr &account : m_controllers.accounts()->arrangedObjects())
        accounts.append(std::static_pointer_cast<Account>(account));
    SavePanel panel;
    panel.title = UiText(QStringLiteral("CSV Datei Exportieren"));
    panel.allowedExtension = QStringLiteral("csv");
    panel.proposedName =
        QStringLiteral("Kontenrahmen %1").arg(m_settings.stringForKey(StartupDefaults::companyKey));
    const QString path = Panels::current().save(panel);
    // An empty path means that no file was chosen, which is not an error.
    if (path.isEmpty())
        return;
    const ChartsOfAccounts::WriteResult result = ChartsOfAccounts::writeAccountsCSV(accounts, path);
    if (!result.ok())
        showError(result.detail.isEmpty() ? result.error
                                          : result.error + QLatin1Char(' ') + result.detail);
}
