#include "journal/journalpending.h"

#include <QObject>

namespace JournalPending {

QString currencyHtml(const QString &sign)
{
    return sign.toHtmlEscaped();
}

YearReports::Texts texts(const Settings &)
{
    return YearReports::Texts();
}

QByteArray pdf(const YearReports::Report &)
{
    return QByteArray();
}

void printFile(const QString &, QWidget *)
{
}

QString writeYearFile(qint64, const YearPtr &, const QString &, Settings &)
{
    return QObject::tr("Dieses Exportformat ist in dieser Version noch nicht verfügbar.");
}

void revealFile(const QString &)
{
}

void openFile(const QString &)
{
}

} // namespace JournalPending
