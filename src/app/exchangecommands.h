#pragma once

#include "model/client.h"
#include "platform/result.h"

#include <QObject>
#include <functional>

class ControllerTree;
class Database;
class Settings;
class TitleSuggestions;

// The commands of "Datei → Kolvar Daten": the program's own archives of a client, the whole
// database, a year, a period and the accounts, exported from and imported into the selection.
// Appending imports add through the controllers; replacing imports keep a safety copy of the
// database beside the archive first and refuse when it cannot be written.
class ExchangeCommands : public QObject
{
    Q_OBJECT

public:
    ExchangeCommands(Settings &settings, Database &database, ControllerTree &controllers,
                     TitleSuggestions &titles, QObject *parent = nullptr);

    void exportClient();
    void importClient();
    void exportDatabase();
    void importDatabase();
    // A database archive of the older layout ("kvdb4").
    void migrateFrom2014();
    // The database of the sibling edition, chosen by the user.
    void importSiblingDatabase();
    void exportYear();
    void importYear();
    void exportTab();
    void importTab();
    void exportAccounts();
    void importAccounts();

    // Asked before a replacing import (the database or the accounts) keeps its safety copy: the
    // windows end what they have open (a question may let the user stay; false then, and nothing
    // is copied or replaced).
    std::function<bool()> endOpenWork;

private:
    bool confirmReplaceDatabase();
    // Writes the database in memory beside the archive; the German error text on failure.
    QString writeSafetyCopy();
    // Replaces the whole client list after a safety copy of the current one.
    void replaceDatabase(const QList<ClientPtr> &clients);
    void writeExport(const QString &path, const QByteArray &data);
    // Shows the error of a write, if there was one.
    void reportWrite(const QString &error);
    // A replacing import: confirmation, the open panel, the file read by `read`, the safety
    // copy. With `missingText` a file that does not exist is reported with it.
    void replaceFromFile(const char *title, const QString &extension,
                         Result<QList<ClientPtr>> (*read)(const QString &),
                         const QString &missingText = QString());

    Settings &m_settings;
    Database &m_database;
    ControllerTree &m_controllers;
    TitleSuggestions &m_titles;
};
