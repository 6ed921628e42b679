/*
 * Shows the rules of the CSV file as a text and four boxes, and turns the user's choice of a file
 * into the signal fileChosen. Nothing is read or imported here; whoever opens the sheet connects
 * the signal and does the work. The boxes only remind: their state goes to the settings, and a
 * file can be chosen whether they are ticked or not. The example table is built on first use and
 * kept for the life of the sheet.
 */
#include "import/csvimportsheet.h"

#include "platform/panels.h"
#include "platform/settings.h"
#include "app/weblinks.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

CsvImportSheet::CsvImportSheet(Settings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(tr("Posten importieren"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        tr("Kolvar legt aus jeder Zeile einer CSV-Datei einen Posten in der ausgewählten "
           "Abrechnung an. Die Datei hat keine Kopfzeile und neun Spalten in dieser Reihenfolge: "
           "Datum, Belegnummer, Bezeichnung, Rechnungsnummer, Kategorie, Kontonummer, "
           "Kontobezeichnung, Steuersatz in Prozent und Summe (Ausgaben negativ)."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    const QStringList checks{tr("Die Datei ist in UTF-8 oder Windows-1252 gespeichert."),
                             tr("Die Spalten sind durch Komma, Semikolon oder Tabulator getrennt."),
                             tr("Jede Zeile hat neun Spalten, die erste Zeile enthält schon Posten."),
                             tr("Die Steuersätze sind in den Einstellungen eingerichtet.")};
    for (int i = 0; i < checks.size(); ++i) {
        auto *box = new QCheckBox(checks[i], this);
        // Counted from one, "csv1Check" to "csv4Check". ImportFeature::openCSVImport() clears the
        // same four keys before it makes a sheet, so a fifth box needs its loop extended too.
        const QString key = QStringLiteral("csv%1Check").arg(i + 1);
        box->setObjectName(key);
        // Set before the connection, so showing the stored state does not write it back.
        box->setChecked(m_settings.boolForKey(key));
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setBool(key, on); });
        layout->addWidget(box);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *manual = buttons->addButton(tr("Anleitung"), QDialogButtonBox::HelpRole);
    QPushButton *example = buttons->addButton(tr("Beispiel"), QDialogButtonBox::HelpRole);
    QPushButton *cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    // The button box's own accepted() signal is not connected: a click runs loadCSV(), and the
    // sheet stays open when the file panel is cancelled.
    QPushButton *choose = buttons->addButton(tr("Datei auswählen …"), QDialogButtonBox::AcceptRole);
    manual->setObjectName(QStringLiteral("openManual"));
    example->setObjectName(QStringLiteral("openExample"));
    cancel->setObjectName(QStringLiteral("cancelCSVImport"));
    choose->setObjectName(QStringLiteral("loadCSV"));
    choose->setDefault(true);
    connect(manual, &QPushButton::clicked, this, &CsvImportSheet::openManual);
    connect(example, &QPushButton::clicked, this, &CsvImportSheet::openExample);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &CsvImportSheet::loadCSV);
    layout->addWidget(buttons);
}

void CsvImportSheet::loadCSV()
{
    OpenPanel panel;
    panel.title = tr("CSV-Datei importieren");
    // Banks hand out their CSV files as ".txt" as often as ".csv"; the reader takes both.
    panel.allowedExtensions = {QStringLiteral("csv"), QStringLiteral("txt")};
    const QStringList chosen = Panels::current().open(panel);
    if (chosen.isEmpty())
        return;
    // Closed first, so that alerts of the import do not come up over an open sheet. With
    // delete-on-close set, Qt deletes the sheet only later from the event loop, so the signal can
    // still be sent from it.
    accept();
    Q_EMIT fileChosen(chosen.first());
}

void CsvImportSheet::openExample()
{
    if (!m_example) {
        auto *table = new QTableWidget(3, 9, nullptr);
        table->setAttribute(Qt::WA_DeleteOnClose, false);
        table->setWindowTitle(tr("Beispiel einer CSV-Datei"));
        table->setHorizontalHeaderLabels({tr("Datum"), tr("Beleg"), tr("Bezeichnung"),
                                          tr("Rechnung"), tr("Kategorie"), tr("Konto"),
                                          tr("Kontobezeichnung"), tr("Steuersatz"), tr("Summe")});
        const QList<QStringList> rows{
            {"31.12.2015", "R1", "Druckerpapier", "", "Büro", "4930", "Bürobedarf", "19", "-119,00"},
            {"02.01.2016", "R2", "Webseite Muster GmbH", "RE-7", "Kunden", "8400", "Erlöse", "19", "1.190,00"},
            {"05.01.2016", "R3", "Fachbuch", "", "Literatur", "4940", "Zeitschriften, Bücher", "7", "-21,40"}};
        // The loops rely on the 3 and 9 given to the table's constructor; another example row
        // needs the 3 raised as well.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 9; ++c)
                table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table->resize(900, 160);
        // The window flag keeps the table a window of its own, while the sheet as its parent
        // deletes it with itself.
        table->setParent(this, Qt::Window);
        m_example = table;
    }
    m_example->show();
    m_example->raise();
    m_example->activateWindow();
}

void CsvImportSheet::openManual()
{
    WebLinks::openPage(m_settings, manualPath);
}
