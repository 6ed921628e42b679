/*
 * Carries a year report from the settings and the chosen records to PDF bytes or onto a printer.
 * input collects the data a report reads, and texts supplies the functions that format its values;
 * printerItems then turns the blocks of the finished report into items of the print engine. Both
 * pdf and both print overloads end in the same render, so PDF and paper share margins and footer.
 * render is run through PrintThread, while the items are made beforehand by the caller.
 */
#include "journal/reportrendering.h"

#include "app/entrysettings.h"
#include "journal/journalsettings.h"
#include "model/recordkeys.h"
#include "platform/settings.h"
#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "print/printthread.h"
#include "statement/amounttext.h"
#include "statement/entryhtml.h"
#include "statement/reportitems.h"
#include "statement/reportsettings.h"

#include <QFile>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace ReportRendering {

// Reads the HTML from a Qt resource at each call. A resource that cannot be opened gives an empty
// string and no error, so the report's input then simply has an empty prologue.
QString prologue()
{
    QFile file(QStringLiteral(":/journal/prologue.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

YearReports::Input input(const Settings &settings, const YearPtr &year,
                         const QList<ThelistPtr> &periods, const QList<AccountPtr> &accounts,
                         const QString &currencySign, const QDate &today)
{
    YearReports::Input in;
    in.yearLabel = year ? year->text(YearKey::dateValue) : QString();
    in.company = settings.stringForKey(JournalSettings::company);
    in.taxNumber = settings.stringForKey(JournalSettings::taxNumber);
    in.reportDate = YearReports::mediumDate(today);
    in.prologue = prologue();
    // The sign chosen in the window counts only while printCurrency is set; otherwise the report
    // gets an empty one.
    in.currency = settings.boolForKey(ReportSettings::printCurrency) ? currencySign : QString();
    in.periods = periods;
    in.accounts = accounts;
    const QString titleKeys[3] = {JournalSettings::rate1Title, JournalSettings::rate2Title,
                                  JournalSettings::rate3Title};
    // Titles and rates are paired by position, so both key arrays have to keep the same order.
    const QString rateKeys[3] = {EntrySettings::rate1, EntrySettings::rate2, EntrySettings::rate3};
    for (int i = 0; i < 3; ++i) {
        in.rates[i].title = settings.stringForKey(titleKeys[i]);
        // A rate that was not stored leaves the percent as Input initialised it, so a missing
        // setting is not taken for a stored value.
        if (settings.contains(rateKeys[i]))
            in.rates[i].percent = settings.doubleForKey(rateKeys[i]);
    }
    in.showUnpaid = settings.boolForKey(ReportSettings::showUnpaid);
    in.printUnshortened = settings.boolForKey(ReportSettings::printUnshortened);
    return in;
}

QString currencyHtml(const QString &sign)
{
    return AmountText::currencyEntity(sign);
}

YearReports::Texts texts(const Settings &settings)
{
    YearReports::Texts t;
    t.signedRule = [](double value) { return AmountText::signedRule(value); };
    t.absoluteRule = [](double value) { return AmountText::absoluteRule(value); };
    t.commaString = [](double value) { return AmountText::commaStringFromNumber(value); };
    t.percent = [](double value) { return AmountText::percentText(value); };
    // The options are read from the settings once and kept by value inside the function, so they
    // are not gathered again for each entry of a long report.
    t.entryBlock = [options = EntryHtml::Options::fromSettings(settings)](const Item &item,
                                                                          qint64 number) {
        return EntryHtml::printedEntryBlock(item, number, options);
    };
    return t;
}

// Makes one item per block in the report's order, which setKeepWithNext depends on, since it ties
// a block to the one after it. A block with pieces set becomes a pieced item; any other uses its
// html.
PrinterItems printerItems(const YearReports::Report &report)
{
    PrinterItems items;
    items.reserve(report.blocks.size());
    for (const YearReports::Block &block : report.blocks) {
        // The report keeps its blocks (to print them again): the items share their HTML.
        PrinterItemPtr item = block.pieced.pieces ? ReportItems::piecedHtmlItem(block.pieced)
                                                  : ReportItems::sharedHtmlItem(block.html);
        item->setLeftMargin(block.leftMargin);
        item->setRightMargin(block.rightMargin);
        item->setTopMargin(block.topMargin);
        item->setBottomMargin(block.bottomMargin);
        item->setVerticalInset(block.verticalInset);
        item->setKeepWithNext(block.keepWithNext);
        // Blocks that are not shaded get no background colour set at all, rather than white.
        if (block.shaded)
            item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
        items.append(item);
    }
    return items;
}

namespace {

// The report as PDF, or onto `printer` when given (then no bytes).
QByteArray render(const PrinterItems &items, const QString &footerText,
                  QPagedPaintDevice *printer = nullptr, bool *printed = nullptr)
{
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    // The text starts at 40 as before; the frame starts 2 points earlier so the first glyph's
    // overhang ("S") is not cut off.
    auto footer = std::make_shared<PrinterTextView>(QRectF(38, 0, 586, 40));
    // The inset makes up for the earlier frame: 38 + 2 = 40.
    footer->setTextContainerInset(QSizeF(2, 0));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    QTextCursor(footer->textStorage()).insertText(footerText, format);
    document.setFooterView(footer);
    // A caller that passes printer has to pass printed too, because the outcome is written through
    // that pointer.
    if (printer) {
        *printed = document.print(*printer);
        return {};
    }
    return document.PDFDocument();
}

} // namespace

QByteArray pdf(const PrinterItems &items, const QString &footerText)
{
    // The blocks were made on this thread: the print thread's heap then holds nothing but the
    // layout's short-lived objects.
    QByteArray bytes;
    // The lambda fills a local variable by reference and the value is returned right after, so
    // this relies on run coming back only when the work is done.
    PrintThread::run([&] { bytes = render(items, footerText); });
    return bytes;
}

QByteArray pdf(const YearReports::Report &report)
{
    return pdf(printerItems(report), report.footerText);
}

bool print(const PrinterItems &items, const QString &footerText, QPagedPaintDevice &printer)
{
    // Starts as false so that a job which never gets as far as document.print counts as failed.
    bool printed = false;
    PrintThread::run([&] { render(items, footerText, &printer, &printed); });
    return printed;
}

bool print(const YearReports::Report &report, QPagedPaintDevice &printer)
{
    return print(printerItems(report), report.footerText, printer);
}

} // namespace ReportRendering
