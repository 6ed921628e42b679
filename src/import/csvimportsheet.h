#pragma once

#include <QDialog>

class QCheckBox;
class Settings;

// The sheet of the CSV import: the rules of the file, the manual and an example, and the choice
// of the file. Choosing a file closes the sheet and asks for the import (fileChosen).
class CsvImportSheet : public QDialog
{
    Q_OBJECT

public:
    // The manual's page under the program's web address.
    static inline const QString manualPath = QStringLiteral("/hilfe/");

    CsvImportSheet(Settings &settings, QWidget *parent);

    // The file panel; a chosen file closes the sheet and is announced. Cancelled: the sheet stays.
    void loadCSV();
    void openExample();
    void openManual();

Q_SIGNALS:
    void fileChosen(const QString &path);

private:
    Settings &m_settings;
    QWidget *m_example = nullptr;
};
