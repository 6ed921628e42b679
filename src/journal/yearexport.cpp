/*
 * Serves the year exports that need only the year or the finished report: it describes the save
 * panel, makes a file name from a title, copies the PDF and writes the archive. copiesReport tells
 * a caller whether a kind is the copied PDF. Both writers end in ExchangeArchives and pass its
 * answer on.
 */
#include "journal/yearexport.h"

#include "app/exchangearchives.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QObject>

namespace YearExport {

Panel panelFor(qint64 kind)
{
    switch (kind) {
    case csvKind:
    case csvMacKind:
        return {QStringLiteral("CSV Datei Exportieren"), QStringLiteral("csv")};
    case xmlKind:
        return {QStringLiteral("XML Datei Exportieren"), QStringLiteral("xml")};
    case archiveKind:
        return {QStringLiteral("Kolvar Datei Exportieren"), QStringLiteral("kvdby")};
    case workbookKind:
        return {QStringLiteral("Excel Datei Exportieren"), QStringLiteral("xlsx")};
    case datevKind:
        return {QStringLiteral("DATEV Datei Exportieren"), QStringLiteral("csv")};
    }
    // The PDF kind and every kind not listed end here, as in copiesReport, so a new kind with its
    // own writer needs a case in both switches.
    return {QStringLiteral("PDF Datei Exportieren"), QStringLiteral("pdf")};
}

bool copiesReport(qint64 kind)
{
    switch (kind) {
    case csvKind:
    case xmlKind:
    case archiveKind:
    case workbookKind:
    case csvMacKind:
    case datevKind:
        return false;
    }
    return true;
}

QString proposedName(const QString &title)
{
    // "2015/16" becomes "2015-16".
    QString name = title;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString copyReport(const QString &reportPath, const QString &target)
{
    QFile report(reportPath);
    // Asked before opening, so that a missing report tells the user to create it first.
    if (!report.exists()) {
        return QObject::tr("Der Bericht „%1“ ist nicht vorhanden. Bitte erstelle ihn zuerst.")
            .arg(QDir::toNativeSeparators(reportPath));
    }
    if (!report.open(QIODevice::ReadOnly)) {
        return QObject::tr("Der Bericht „%1“ konnte nicht gelesen werden (%2).")
            .arg(QDir::toNativeSeparators(reportPath), FileErrors::reason(report));
    }
    return ExchangeArchives::writeFile(target, report.readAll());
}

QString writeArchive(const YearPtr &year, const QString &target)
{
    return ExchangeArchives::writeYear(target, year);
}

} // namespace YearExport
