#pragma once

#include <QObject>

class ControllerTree;
class Settings;

// The charts of accounts of the current client: loading one (1 SK03, 2 SK04, 3 SK07, anything
// else the minimal chart) and the accounts as CSV in the order the accounts table shows them.
class ChartCommands : public QObject
{
    Q_OBJECT

public:
    ChartCommands(Settings &settings, ControllerTree &controllers, QObject *parent = nullptr);

    // From the preferences: asks before the accounts are replaced.
    void loadAccountsPreferences(int tag);
    // From the set-up assistant: replaces without asking.
    void loadAccountsSetup(int tag);
    void exportAccountsCSV();

private:
    Settings &m_settings;
    ControllerTree &m_controllers;
};
