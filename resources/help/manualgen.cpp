// Makes the manual's PDF from the help pages, in their order, one chapter per page break.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Has to precede the QGuiApplication, which picks its platform plugin when constructed;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kolvar_manualgen output.pdf page.html …\n");
        return 2;
    }
    QString html;
    // Pages start at argument 2, after the output path. An unreadable one ends the run before the
    // PDF writer is created.
    for (int i = 2; i < args.size(); ++i) {
        QFile page(args.at(i));
        if (!page.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        QString text = QString::fromUtf8(page.readAll());
        // The 6 below is the length of "<body>". A page without exactly this tag, for instance
        // with attributes in it, is taken whole.
        const qsizetype start = text.indexOf(QLatin1String("<body>"));
        const qsizetype end = text.lastIndexOf(QLatin1String("</body>"));
        if (start >= 0 && end > start)
            text = text.mid(start + 6, end - start - 6);
        // The first page gets no break, which would put an empty sheet in front.
        if (i > 2)
            html += QStringLiteral("<div style=\"page-break-before: always\"></div>");
        html += text;
    }
    QPdfWriter writer(args.at(1));
    writer.setTitle(QStringLiteral("Kolvar Handbuch"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
    document.setHtml(html);
    document.print(&writer);
    return 0;
}
