#pragma once

#include <QObject>

class ControllerTree;

// The migration of an older database by hand: tags 1 to 4 look in the program's own folder,
// 5 in the folder of the older edition; the user may also choose the file.
class MigrationCommands : public QObject
{
    Q_OBJECT

public:
    explicit MigrationCommands(ControllerTree &controllers, QObject *parent = nullptr);

    void migrateWithTag(int tag);
    void doTheManualMigration();

private:
    ControllerTree &m_controllers;
};
