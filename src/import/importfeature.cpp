/*
 * Puts the imports into the menus and leads each from the click to the entries. For CSV,
 * openCSVImport() opens a sheet whose signal starts importCsvFile(), which reads, converts and
 * appends in one go. For the other programs a menu action hands the chosen path to the file
 * opener, and the importers registered by the constructor lead into importFile(), which ends in a
 * preview sheet instead of appending directly. Both ways first require a selected period and
 * report an unusable file through refuseFile().
 */
#include "import/importfeature.h"

#include "app/controllertree.h"
#include "app/featurehost.h"
#include "app/fileopendispatcher.h"
#include "app/firststeps.h"
#include "app/importerregistry.h"
#include "import/csvimport.h"
#include "import/csvimportsheet.h"
#include "import/importnotices.h"
#include "import/importpreviewsheet.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/panels.h"
#include "platform/settings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// An import of the desktop hand-off that opens its preview sheet.
class SheetImporter : public Importer
{
public:
    SheetImporter(ImportFeature &feature, ImportSession::Program program, const QString &name,
                  const QString &extension)
        : m_feature(feature)
        , m_program(program)
        , m_name(name)
        , m_extension(extension)
    {}
    QString programName() const override { return m_name; }
    QStringList extensions() const override { return {m_extension}; }
    void importFile(const QString &path) override { m_feature.importFile(m_program, path); }

private:
    // The importers in the registry refer back to the feature, so it has to exist for as long as
    // one of them can be called.
    ImportFeature &m_feature;
    ImportSession::Program m_program;
    QString m_name;
    QString m_extension;
};

} // namespace

ImportFeature::ImportFeature(QWidget *window, ControllerTree &controllers,
                             FileOpenDispatcher &fileOpener, ImporterRegistry &importers,
                             Settings &settings)
    : QObject(window)
    , m_window(window)
    , m_controllers(controllers)
    , m_fileOpener(fileOpener)
    , m_settings(settings)
{
    m_csvAction = new QAction(tr("Posten importieren …"), this);
    m_csvAction->setObjectName(QStringLiteral("openCSVImport"));
    connect(m_csvAction, &QAction::triggered, this, &ImportFeature::openCSVImport);
    // Title and extension are captured by value, since the connection outlives this constructor.
    // The action does not know its program; only the path goes to the file opener, so the
    // extension has to match the one registered with the importer below.
    const auto fileAction = [this](const QString &text, const char *name, const QString &title,
                                   const QString &extension) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, title, extension] { chooseFile(title, extension); });
        return action;
    };
    m_programActions = {
        fileAction(tr("GrandTotal-Rechnungen …"), "openGrandTotalImport",
                   tr("GrandTotal-Rechnungen importieren"), QStringLiteral("kolpro")),
        fileAction(tr("Lumo-Rechnungen …"), "openLumoImport", tr("Lumo-Rechnungen importieren"),
                   QStringLiteral("kollumo")),
        fileAction(tr("MoneyMoney-Umsätze …"), "openMoneyMoneyImport",
                   tr("MoneyMoney-Umsätze importieren"), QStringLiteral("kolmm")),
    };
    importers.replace(std::make_unique<SheetImporter>(*this, ImportSession::Program::GrandTotal,
                                                      QStringLiteral("GrandTotal"),
                                                      QStringLiteral("kolpro")));
    importers.replace(std::make_unique<SheetImporter>(*this, ImportSession::Program::MoneyMoney,
                                                      QStringLiteral("MoneyMoney"),
                                                      QStringLiteral("kolmm")));
    importers.replace(std::make_unique<SheetImporter>(*this, ImportSession::Program::Lumo,
                                                      QStringLiteral("Lumo"),
                                                      QStringLiteral("kollumo")));
}

void ImportFeature::chooseFile(const QString &title, const QString &extension)
{
    OpenPanel panel;
    panel.title = UiText::verbatim(title);
    panel.allowedExtensions = {extension};
    const QStringList paths = Panels::current().open(panel);
    // The same road as a file opened from the file manager, with the same guards.
    if (!paths.isEmpty())
        m_fileOpener.requestOpen(paths.first());
}

// Tells the user itself when no period can take entries; callers just stop on false.
bool ImportFeature::periodSelected()
{
    if (m_controllers.items()->canInsert())
        return true;
    Alerts::current().run("Hinweis!", "Bitte wähle zuerst eine Abrechnung aus.", {"OK"});
    return false;
}

QString ImportFeature::refusalText(const QString &path, const QString &reason)
{
    // Only the fixed sentence goes through the table; the name and the reason come from the file
    // and are quoted short, each line of the reason too, so no cell can make the alert huge.
    QStringList lines;
    // Each line is shortened by itself, so the line breaks between the reasons survive. Twelve
    // faulty rows from buildEntries() come as ten named rows and one line for the other two, which
    // stays below the limit of 20.
    const QList<QStringView> reasonLines = QStringView(reason).split(QLatin1Char('\n'));
    for (const QStringView line : reasonLines.first(std::min<qsizetype>(reasonLines.size(), 20)))
        lines << Alerts::quoted(line);
    return UiText(CsvImport::refusedFileText()).shown() + QStringLiteral("\n\n") +
           Alerts::quoted(QFileInfo(path).fileName()) + QStringLiteral(":\n") +
           lines.join(QLatin1Char('\n'));
}

void ImportFeature::refuseFile(const QString &path, const QString &reason)
{
    Alerts::current().run("Fehler!", UiText::verbatim(refusalText(path, reason)), {"OK"});
}

void ImportFeature::openCSVImport()
{
    if (!periodSelected())
        return;
    if (!m_settings.boolForKey(firstCsvKey)) {
        Alerts::current().run(
            "Hinweis!",
            "Dies ist das erste mal, dass du eine CSV Datei importierst. Ich empfehle dir dringend "
            "- dies erst einmal an einer extra dafür neu angelegten und leeren Abrechnung zu "
            "testen.\n\nBitte denke auch daran, dass du gewisse Regeln dabei beachten musst und "
            "ich nicht jedes CSV-exportierende Programm und jede noch so mögliche oder unmögliche "
            "Form der Abrechnung berücksichtigen kann.",
            {"OK"});
        // Kept in the settings, so the advice comes up once and not at each import.
        m_settings.setBool(firstCsvKey, true);
    }
    // Has to come before the sheet is made: its constructor reads these keys, and so each sheet
    // starts with four empty boxes.
    for (int i = 1; i <= 4; ++i)
        m_settings.setBool(QStringLiteral("csv%1Check").arg(i), false);
    if (m_csvSheet)
        m_csvSheet->deleteLater();
    m_csvSheet = new CsvImportSheet(m_settings, m_window);
    m_csvSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_csvSheet, &CsvImportSheet::fileChosen, this, &ImportFeature::importCsvFile);
    m_csvSheet->open();
}

void ImportFeature::importCsvFile(const QString &path)
{
    ListController &items = *m_controllers.items();
    // Asked again, because the check in openCSVImport() was made before the sheet opened.
    if (!periodSelected())
        return;
    const auto rows = CsvImport::readFile(path);
    if (!rows.ok()) {
        refuseFile(path, rows.error);
        return;
    }
    QList<CentShift::Row> shifts;
    // All rows are converted before the first is appended, so a single faulty row leaves the
    // period unchanged: of 50 rows with one invalid date, the 49 good ones are not taken either.
    const auto entries =
        CsvImport::buildEntries(rows.value, ConfiguredRates::fromSettings(m_settings), &shifts);
    if (!entries.ok()) {
        refuseFile(path, entries.error);
        return;
    }
    if (CsvImport::appendEntries(items, entries.value)) {
        // Imported entries open what waits for the first entry, as a typed one does.
        FirstSteps::noteImported(m_settings, int(entries.value.size()));
        // Shown only after the entries are in; a refused import has stored no amount to report on.
        ImportNotices::showCentShifts(shifts);
    }
}

void ImportFeature::importFile(ImportSession::Program program, const QString &path)
{
    if (!periodSelected())
        return;
    // An open preview is given up before anything is asked, so it is gone even when the question
    // below is dismissed or the new file is refused.
    if (m_previewSheet) {
        m_previewSheet->reject();
        m_previewSheet->deleteLater();
    }
    // Only GrandTotal asks; the other programs pass this default on to open() as well.
    auto kind = InvoiceImport::GrandTotalKind::PerInvoice;
    if (program == ImportSession::Program::GrandTotal) {
        const int answer = Alerts::current().run(
            "Wie soll Kolvar mit deinen GrandTotal Daten umgehen?",
            "Soll Kolvar pro Rechnung einen einzigen Posten anlegen oder soll Kolvar für jeden "
            "einzelnen Posten auf einer Rechnung einen einzelnen Posten in Kolvar anlegen?",
            {"Eine Rechnung anlegen …", "Einzelne Posten anlegen …"}, AlertStyle::Informational);
        // Dismissed without a choice: no file is opened. Otherwise the first button means one
        // entry per invoice, the second one entry per invoice line.
        if (answer == Alerts::NoButton)
            return;
        kind = answer == Alerts::FirstButton ? InvoiceImport::GrandTotalKind::PerInvoice
                                             : InvoiceImport::GrandTotalKind::PerLine;
    }
    // The session gets no parent here, so the failing path has to delete it itself; on success the
    // pointer goes to the preview sheet.
    auto *session = new ImportSession(program, m_settings);
    const Result<void> opened = session->open(path, kind);
    if (!opened.ok()) {
        delete session;
        refuseFile(path, opened.error);
        return;
    }
    if (!session->folderWarning().isEmpty())
        Alerts::current().run(UiText(QStringLiteral("Achtung!")), UiText(session->folderWarning()),
                              {"OK"});
    // The rows go into the selected period: dates outside its months are marked.
    const auto period =
        std::dynamic_pointer_cast<Thelist>(m_controllers.lists()->selectedObject());
    // Like the period above, null when nothing or an object of another type is selected;
    // PeriodSpan::of() is then given the null pointer. Both shared pointers keep their objects
    // alive during that call.
    const auto year =
        std::dynamic_pointer_cast<Year>(m_controllers.years()->selectedObject());
    m_previewSheet =
        new ImportPreviewSheet(session, *m_controllers.items(), m_controllers.currentClient(),
                               m_window, PeriodSpan::of(period.get(), year.get()));
    m_previewSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_previewSheet->open();
}

ImportFeature *installImportFeature(FeatureHost &host, ControllerTree &controllers,
                                   FileOpenDispatcher &fileOpener, ImporterRegistry &importers)
{
    // The main widget becomes the parent and deletes the feature together with its actions, so the
    // caller must not delete the returned pointer.
    auto *feature =
        new ImportFeature(host.mainWidget(), controllers, fileOpener, importers, Settings::shared());
    const QList<QAction *> actions = QList<QAction *>{feature->csvAction()}
                                     + feature->programActions();
    // "Importieren" in the File menu, before the program's own archives.
    if (QMenu *file = host.menu(QObject::tr("&Datei"))) {
        auto *imports = new QMenu(QObject::tr("Importieren"), file);
        imports->setObjectName(QStringLiteral("importMenu"));
        imports->addAction(feature->csvAction());
        imports->addSeparator();
        imports->addActions(feature->programActions());
        // Read before the insertion, so that position 2 counts the menu's own actions. With A, B,
        // C the menu becomes A, B, Importieren, separator, C, as both insertions go directly
        // before C. With two actions or fewer there is no such place, and Qt appends at the end
        // for a null action.
        const QList<QAction *> entries = file->actions();
        QAction *before = entries.size() > 2 ? entries.at(2) : nullptr;
        file->insertMenu(before, imports);
        file->insertSeparator(before);
    } else {
        host.addFeatureMenu(QObject::tr("Import"), actions);
    }
    return feature;
}
