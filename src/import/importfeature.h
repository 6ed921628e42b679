#pragma once

#include "import/csvimportsheet.h"
#include "import/importpreviewsheet.h"
#include "import/importsession.h"

#include <QObject>
#include <QPointer>

class ControllerTree;
class FeatureHost;
class FileOpenDispatcher;
class ImporterRegistry;
class QAction;
class Settings;

// The imports in the running program: the submenu "Datei → Importieren" with "Posten importieren
// …" for CSV files and one item each for GrandTotal, Lumo and MoneyMoney files, which are also
// handed over from the desktop.
class ImportFeature : public QObject
{
    Q_OBJECT

public:
    static inline const QString firstCsvKey = QStringLiteral("firstCSVBOOL");

    // The rows go into the lists of `controllers`; a file chosen from the menu takes the road of
    // `fileOpener`, where `importers` (which this feature fills) read it.
    ImportFeature(QWidget *window, ControllerTree &controllers, FileOpenDispatcher &fileOpener,
                  ImporterRegistry &importers, Settings &settings);

    QAction *csvAction() const { return m_csvAction; }
    // "GrandTotal-Rechnungen …", "Lumo-Rechnungen …", "MoneyMoney-Umsätze …": each asks for a
    // file of its ending and opens it as the file manager would.
    QList<QAction *> programActions() const { return m_programActions; }

    // The CSV import sheet, after the hint of the first use.
    void openCSVImport();
    // Reads and imports a CSV file into the selected period, all rows or none.
    void importCsvFile(const QString &path);
    // The preview import of a file of another program.
    void importFile(ImportSession::Program program, const QString &path);

    CsvImportSheet *csvSheet() const { return m_csvSheet; }
    ImportPreviewSheet *previewSheet() const { return m_previewSheet; }

    // The text of the "Fehler!" alert that refuses an import file for `reason`.
    static QString refusalText(const QString &path, const QString &reason);

private:
    void chooseFile(const QString &title, const QString &extension);
    bool periodSelected();
    void refuseFile(const QString &path, const QString &reason);

    QWidget *m_window;
    ControllerTree &m_controllers;
    FileOpenDispatcher &m_fileOpener;
    Settings &m_settings;
    QAction *m_csvAction;
    QList<QAction *> m_programActions;
    QPointer<CsvImportSheet> m_csvSheet;
    QPointer<ImportPreviewSheet> m_previewSheet;
};

// Puts the imports into the program: the menu item and the importers of the desktop hand-off.
ImportFeature *installImportFeature(FeatureHost &host, ControllerTree &controllers,
                                   FileOpenDispatcher &fileOpener, ImporterRegistry &importers);
