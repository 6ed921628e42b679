#pragma once

#include "app/storagepaths.h"

#include <QObject>
#include <QString>

class KolvarAppDelegate;

// The data folder in the settings changed (the switch, the chooser, a refused folder): a folder
// holding another database is neither written over nor opened unasked. The question offers to
// open it or replace it by ours; the folder in use stays set until the answer.
class FolderSwitch : public QObject
{
    Q_OBJECT

public:
    explicit FolderSwitch(KolvarAppDelegate &delegate);

    // From the end of the start's load on, changes of the data folder are checked.
    void watch();

private:
    void dataFolderChanged();
    // Saves ours where it is, then sets the chosen data folder and opens the database found there.
    void openFoundDatabase(bool useCustom, const QString &customPath);
    // Sets the chosen data folder and replaces the database found there by ours, after a copy.
    void replaceFoundDatabase(bool useCustom, const QString &customPath,
                              const StoragePaths::DataPath &path);
    // The data folder settings last in use, and putting them back.
    void rememberFolderSettings();
    void restoreFolderSettings();
    // Writes the data folder settings without handling them as a change.
    void applyFolderSettings(bool useCustom, const QString &customPath);

    KolvarAppDelegate &m_delegate;
    bool m_watchFolder = false;    // the load is done: changes of the data folder are checked
    bool m_checkingFolder = false; // a change of the data folder is being handled
    bool m_folderUseCustom = false;
    QString m_folderCustomPath;
};
