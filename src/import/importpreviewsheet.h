#pragma once

#include "entries/periodspan.h"
#include "import/importsession.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class ListController;

// The sheet of a GrandTotal, Lumo or MoneyMoney import: the preview, one date source, account and
// category for all rows, the PDFs' progress, and the import into the selected period.
class ImportPreviewSheet : public QDialog
{
    Q_OBJECT

public:
    // Takes the session (opened) as a child. Rows dated outside `span`, the months of the period
    // the entries go into, are marked.
    ImportPreviewSheet(ImportSession *session, ListController &items, ClientPtr client,
                       QWidget *parent, std::optional<PeriodSpan> span = std::nullopt);

    ImportSession &session() { return *m_session; }
    QComboBox *dateChoice() const { return m_date; }
    QComboBox *accountChoice() const { return m_account; }
    QComboBox *categoryChoice() const { return m_category; }
    QTableWidget *table() const { return m_table; }
    QPushButton *importButton() const { return m_import; }
    QLabel *progressLabel() const { return m_progress; }
    // The line under the table saying what the marked dates mean; hidden when none is marked.
    QLabel *outsideNote() const { return m_outsideNote; }

    void doTheImport();
    void showHint();
    // Cancelling: nothing is appended and the PDFs fetched for the sheet go again.
    void reject() override;

private:
    void applyDate(int index);
    void fillTable();
    void updateState();
    void downloadsFinished();

    ImportSession *m_session;
    ListController &m_items;
    ClientPtr m_client;
    QComboBox *m_date;
    QComboBox *m_account;
    QComboBox *m_category;
    QTableWidget *m_table;
    QLabel *m_progress;
    QLabel *m_outsideNote;
    QPushButton *m_import;
    std::optional<PeriodSpan> m_span;
    bool m_filling = false;
};
