#pragma once

#include "entries/centshift.h"
#include "import/invoiceimport.h"
#include "import/pdfdownloader.h"
#include "model/client.h"
#include "platform/result.h"

#include <QObject>
#include <QPointer>

class ListController;
class Settings;

// One run of a preview import (GrandTotal, Lumo or MoneyMoney): the file read and checked, the
// preview entries, the date source, account and category chosen for all rows, the invoice PDFs
// of GrandTotal, and the import step that appends the entries to the selected period.
class ImportSession : public QObject
{
    Q_OBJECT

public:
    enum class Program { GrandTotal, Lumo, MoneyMoney };

    static inline const QString gtDateTagKey = QStringLiteral("selectedGTImportDateTag");
    static inline const QString lumoDateTagKey = QStringLiteral("selectedLumoImportDateTag");
    static inline const QString lumoAccountKey = QStringLiteral("selectedLumoImportAccountValue");
    static inline const QString lumoCategoryKey = QStringLiteral("selectedLumoImportCategoryValue");
    static inline const QString mmDateTagKey = QStringLiteral("selectedMMImportDateTag");
    static inline const QString mmAccountKey = QStringLiteral("selectedMMImportAccountValue");
    static inline const QString mmCategoryKey = QStringLiteral("selectedMMImportCategoryValue");

    struct Outcome
    {
        int appended = 0;
        int skipped = 0; // already in the period (GrandTotal)
        int total = 0;
        // The entries appended whose amount is stored a cent off what the file holds.
        QList<CentShift::Row> shifts;
    };

    ImportSession(Program program, Settings &settings, QObject *parent = nullptr);
    ~ImportSession() override;

    Program program() const { return m_program; }
    QString programName() const;

    // Reads and checks the file and builds the preview; a GrandTotal import per invoice starts
    // its PDF downloads. On failure nothing is built.
    Result<void> open(const QString &path,
                      InvoiceImport::GrandTotalKind kind = InvoiceImport::GrandTotalKind::PerInvoice);
    // The "Achtung!" text when the documents folder is unusable (GrandTotal: preview left empty).
    QString folderWarning() const { return m_folderWarning; }

    const QList<ItemPtr> &preview() const { return m_preview; }

    // The date source for all rows. GrandTotal takes one source per preview; Lumo and MoneyMoney
    // may change it. A refused choice changes no date.
    Result<void> applyDate(int source);
    bool dateApplied() const { return m_dateApplied; }
    bool canChooseDate() const { return !(m_program == Program::GrandTotal && m_dateApplied); }

    // The VAT rates configured now.
    ConfiguredRates rates() const;

    void setAccountForAll(const QString &title);
    void setCategoryForAll(const QString &title);
    // The account and category the invoice imports remember and wrote into every row at
    // open(); MoneyMoney starts without, as it resets its own.
    QString rememberedAccount() const;
    QString rememberedCategory() const;

    PdfDownloader &downloads() { return m_downloads; }
    // A date source is applied and every PDF has been dealt with.
    bool canImport() const { return m_dateApplied && m_downloads.isFinished(); }

    // Appends the preview to the period `items` shows. Accounts come from the client.
    Result<Outcome> importInto(ListController &items, const ClientPtr &client);
    // The sheet was cancelled: the PDFs downloaded for it go again.
    void cancel();

    // The message about entries left out because the period held them.
    static QString skippedText(int skipped, int total);

Q_SIGNALS:
    void changed();

private:
    Program m_program;
    Settings &m_settings;
    QList<ItemPtr> m_preview;
    CentShift::Sources m_shifted; // what the file held for preview entries stored a cent off
    PdfDownloader m_downloads;
    QString m_folderWarning;
    bool m_dateApplied = false;
    bool m_imported = false;
};
