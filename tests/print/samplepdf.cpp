// Writes sample prints for looking at by eye: "sample.pdf" (blocks, page break, a block taller
// than a page, footer with page variables) and "sample-printable.pdf" (a whole text printed with
// the footer of the printable text view). Usage: print_samplepdf [output folder]

#include "print/jcprintabletextview.h"
#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printertextview.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Writes two sample PDFs into a folder and reports through the exit code whether both were saved.
// For the first one, HTML snippets become print items with side margins of 40, which are collected
// in order and handed to a document together with a footer view; the second prints one long text
// through the printable text view. Each PDF is made in memory as bytes and then saved, and a
// failed save of the first ends the run before the second is made.
PrinterItemPtr item(const QString &html, double top, double bottom)
{
    auto result = std::make_shared<PrinterItem>();
    // The division gives the font and size for markup that sets none of its own, such as the tall
    // block; inner styles like the 9pt of the tables still win.
    result->setAttributedString(QTextDocumentFragment::fromHtml(
        QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 12pt\">%1</div>")
            .arg(html)));
    result->setLeftMargin(40);
    result->setRightMargin(40);
    result->setTopMargin(top);
    result->setBottomMargin(bottom);
    return result;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A file that can't be opened, for instance because its folder doesn't exist, and a short
    // write both count as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object exists, since the platform plugin is chosen
    // while that is constructed. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Read after the application object has taken the Qt options it knows out of argc and argv, so
    // the first argument left is the folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    PrinterItems items;
    items << item(
        QStringLiteral("<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">Muster GmbH</span>"
                       "</h2><h3><small>Steuernummer: 12/345/67890</small></h3>"
                       "<small><span style=\"font-family: 'HelveticaNeue-Light';\">Datum: "
                       "01.02.2024</span></small><br><br><h3><b>Abrechnung Januar 2024</b></h3>"),
        40, 40);
    for (int i = 1; i <= 40; ++i) {
        // The first arg() fills both places of %1, the second fills %2: i = 3 gives "3", "Posten
        // 3" and "37,50 €".
        auto entry = item(QStringLiteral("<table width=\"500\" style=\"font-size: 9pt\"><tr>"
                                         "<td width=\"40\">%1</td><td width=\"260\"><b>Posten "
                                         "%1</b><br><i>Büromaterial, Konto 4930</i></td>"
                                         "<td width=\"100\" align=\"right\">%2 &euro;</td>"
                                         "</tr></table>")
                              .arg(i)
                              .arg(QLocale(QLocale::German).toString(i * 12.5, 'f', 2)),
                          0, -6);
        entry->setVerticalInset(3);
        if (i % 2 == 0)
            entry->setBackgroundColor(QColor::fromRgbF(0.9, 0.9, 0.9));
        items << entry;
    }
    QString tall;
    for (int i = 1; i <= 90; ++i)
        tall += QStringLiteral("Zeile %1 eines Blocks, der länger ist als eine Seite.<br>").arg(i);
    // 90 lines of 12pt need at least 1080 points, more than the 842 of an A4 page.
    auto longBlock = item(tall, 20, 0);
    longBlock->setPageBreakBefore(true);
    items << longBlock;
    // The page variable is escaped here, as the HTML reader would otherwise take it for a tag and
    // drop it from the text.
    items << item(QStringLiteral("<p>Letzter Block auf Seite <b>&lt;pageNumber/&gt;</b>.</p>"), 20,
                  0);

    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    auto footer = std::make_shared<PrinterTextView>(QRectF(40, 0, 584, 40));
    QTextCharFormat footerFormat;
    footerFormat.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    footerFormat.setFontPointSize(6);
    // Inserted as plain text, so the page variables stay in the footer as they are written,
    // without escaping.
    QTextCursor(footer->textStorage())
        .insertText(QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Muster GmbH  |  "
                                   "Kolvar  |  2024"),
                    footerFormat);
    document.setFooterView(footer);
    if (!write(folder + QStringLiteral("/sample.pdf"), document.PDFDocument()))
        return 1;

    JCPrintableTextView printable(QRectF(0, 0, 495, 10));
    QString overview;
    for (int i = 1; i <= 120; ++i)
        overview += QStringLiteral("<p>Übersicht, Zeile %1</p>").arg(i);
    printable.setAttributedString(QTextDocumentFragment::fromHtml(overview));
    // The footer text ends in a blank because the page number is set directly behind it.
    const QByteArray printed = printable.print(JCPrintableTextView::PrintInfo(),
                                               QStringLiteral("Muster GmbH · Übersicht Januar "
                                                              "2024 · Seite "));
    return write(folder + QStringLiteral("/sample-printable.pdf"), printed) ? 0 : 1;
}
