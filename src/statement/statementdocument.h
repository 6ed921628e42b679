#pragma once

#include "model/item.h"
#include "model/thelist.h"
#include "print/printeritem.h"
#include "statement/entryhtml.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

#include <array>

class Settings;
class VatFigures;

// What a printed period document (statement or overview) is made of besides the entries: the
// period, its year, the firm and the print settings. Texts are plain; the documents escape them.
class QPagedPaintDevice;

struct PeriodPrintInput
{
    ThelistPtr period;
    QString yearLabel;
    QString company;
    QString taxId;
    // The text behind every amount (AmountText::currencyText).
    QString currencyText;
    // The three configured rates as "19,00 %", empty where unset.
    std::array<QString, 3> rateTexts;
    bool showUnpaid = false;
    EntryHtml::Options entryOptions;
    QDate today;
    QLocale locale;

    // The settings the documents read: firm, rates, currency and entry options. `currencySign`
    // is the sign chosen in the window.
    static PeriodPrintInput fromSettings(const Settings &settings, ThelistPtr period,
                                         const QString &yearLabel, const QString &currencySign);
};

// The period statement ("Abrechnung"): a first page with the firm, the state of the VAT
// advance return and its payments, the totals, the open items and the turnover per rate; from
// the second page on every entry of the period in date order.
namespace StatementDocument {

// Opens the HTML of the first page: a font of constant face and size.
QString sourceText();

// The period's entries by date; entries of the same date keep their stored order.
QList<ItemPtr> entriesByDate(const QList<ItemPtr> &items);

// Medium date style of the locale ("03.03.2015").
QString mediumDate(const QDate &date, const QLocale &locale);

QString headHtml(const PeriodPrintInput &input, const VatFigures &figures);
// The footer of every page, with the page variables.
QString footerText(const PeriodPrintInput &input);
// The footer a save-to-file print job of the period draws ("… · Abrechnung … · Seite ").
QString printFooter(const PeriodPrintInput &input);

// The blocks of the statement: head, list heading (on a new page), column header, rule, one
// block per entry.
PrinterItems items(const PeriodPrintInput &input, const VatFigures &figures);

// The statement as PDF.
QByteArray pdf(const PeriodPrintInput &input, const VatFigures &figures);
// The same pages drawn onto a printer as vectors; false when it failed or was stopped.
bool print(const PeriodPrintInput &input, const VatFigures &figures, QPagedPaintDevice &printer);

} // namespace StatementDocument
