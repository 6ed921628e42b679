#pragma once

#include "statement/vatfigures.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class ListController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class PdfPagesView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class Settings;

// The VAT advance return window: the eleven figures of the period, its payments, the booking,
// the hand-off to the ELSTER client and the statement PDF. Widgets only; the statement
// controller does the work.
class VoranmeldungWindow : public QDialog
{
    Q_OBJECT

public:
    // The payment fields follow the selected period of `periods`; the ELSTER command is kept in
    // `settings`.
    VoranmeldungWindow(ListController *periods, Settings *settings, QWidget *parent = nullptr);

    QLineEdit *figureField(VatFigures::Figure figure) const { return m_figures.at(figure); }
    QLineEdit *tabPaymentField = nullptr;
    QLineEdit *tabAdditionalPayField = nullptr;
    QLineEdit *tabRepaymentField = nullptr;
    QLineEdit *tabBalanceField = nullptr;
    QLineEdit *zahlungFieldBuchung = nullptr;
    QLineEdit *erstattungFieldBuchung = nullptr;
    QLineEdit *saldoFieldBuchung = nullptr;
    QCheckBox *filedBox = nullptr;
    QLineEdit *elsterCommandField = nullptr;
    QComboBox *currencyPopUp = nullptr;
    QPushButton *tabOpenButton = nullptr;
    QPushButton *taxHelpButton = nullptr;
    QPushButton *calculateButton = nullptr;
    QPushButton *bookButton = nullptr;
    QPushButton *printAbrechnungButton = nullptr;
    QProgressBar *printAbrechnungIndicator = nullptr;
    QPushButton *winstonButton = nullptr;
    QPushButton *winstonPageButton = nullptr;
    QPushButton *elsterNumberButton = nullptr;
    QTabWidget *tabs = nullptr;
    PdfPagesView *tabPDFView = nullptr;
    QTextBrowser *helpPanel = nullptr;

    // Shows the figures as the fields display them.
    void showFigures(const VatFigures &figures);
    // Stores the payments typed and not yet left as leaving their fields does; what is no
    // amount is dropped without a word. Every ending of the program runs it.
    void storeTypedPayments();
    // Empties the figure fields (no period to show).
    void clearFigures();
    // "Voranmeldung <period> <year>".
    void setPeriodTitle(const QString &period, const QString &year);
    // The content hidden behind a busy bar while the figures are computed.
    void setBusy(bool busy);
    bool isBusy() const;
    // The open-items indicator: the open colour while the period has unpaid entries.
    void setOpenItems(bool open);
    bool showsOpenItems() const { return m_openItems; }

private:
    std::array<QLineEdit *, VatFigures::FigureCount> m_figures{};
    std::vector<std::function<void(bool)>> m_paymentStores;
    QStackedWidget *m_stack = nullptr;
    bool m_openItems = false;
    // The window's width without the help panel, as large as its content wants it.
    int m_contentWidth = 0;
};
