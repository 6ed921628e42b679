#pragma once

#include "platform/record.h"
#include "print/htmltemplates.h"
#include "print/printeritem.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QString>
#include <memory>

class PrinterDocument;

// The print blocks shared by the three side-ledger lists: the head, the column header, the rule,
// one block per row, and the paginated document with its footer.
class QPagedPaintDevice;

namespace LedgerPrint {

// What the heads are preceded by: it opens the font element that every head closes.
inline const QString tabSourceView = QStringLiteral("<font face=\"Helvetica Neue\">");

// The rule under the column header.
QString separatorHtml();

// One table cell: width in pixels, "left"/"right", a font family or none, and its HTML.
QString cell(int width, const char *align, const char *font, const QString &content);
// The table of a row block around its three rows of cells.
QString table(const QString &row1, const QString &row2, const QString &row3);

// The row table of the asset and inventory lists, thirteen cells: number, date, title,
// comment, amount, its note, begin, end (first row); date, description, total (second row);
// two light cells (third row). `spaceAfterComment` puts a non-breaking space after the comment.
QString listRowTable(const QStringList &cells, bool spaceAfterComment);

// The head of a list: company, tax number, today's date and the list's title (HTML), then
// `after` (HTML) before the font element closes.
QString headHtml(const QString &company, const QString &taxID, const QDate &today,
                 const QString &titleHtml, const QString &after = QString());

// The list of blocks a print starts with: the head, margins 40 left, right and top, 80 below.
PrinterItems printItemArrayWithTitle(const QString &html);

// The kinds of the blocks that follow the head.
enum class Block { ColumnHeader, Separator, OddRow, EvenRow };
// One block of the list, its margins, inset and shading by its kind.
PrinterItemPtr block(const QString &html, Block kind);

// The same block of a row made of the markup all rows share and the row's texts: it keeps
// only the row's texts.
PrinterItemPtr block(const PiecedHtml &html, Block kind);

// Appends the column header, the rule and one row block per record of type T (others are
// skipped), numbered from 1, every second one shaded.
template <typename T, typename RowHtml>
void appendRows(PrinterItems &items, const QString &columnHeaderHtml,
                const QList<RecordPtr> &records, RowHtml rowHtml)
{
    items.append(block(columnHeaderHtml, Block::ColumnHeader));
    items.append(block(separatorHtml(), Block::Separator));
    qint64 number = 0;
    for (const RecordPtr &record : records) {
        const auto *row = dynamic_cast<const T *>(record.get());
        if (!row)
            continue;
        ++number;
        items.append(
            block(rowHtml(*row, number), number % 2 == 0 ? Block::EvenRow : Block::OddRow));
    }
}

// A whole list ready to print: its blocks and the text of its page footer (with the page
// variables still in it).
struct Report
{
    PrinterItems items;
    QString footer;
};

// The paginated document of a report: A4, page margins 40 above and 60 below, the footer in
// small light type at the bottom of every page.
std::unique_ptr<PrinterDocument> document(const Report &report);
// The PDF of a report.
QByteArray pdf(const Report &report);
// The same pages drawn onto a printer as vectors, a page at a time; false when the printer
// failed or the work was stopped.
bool print(const Report &report, QPagedPaintDevice &printer);

} // namespace LedgerPrint
