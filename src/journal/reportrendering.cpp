#include "journal/reportrendering.h"

#include "entries/entrysettings.h"
#include "journal/journalsettings.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <QFile>

namespace ReportRendering {

namespace {

const QString printCurrencyKey = QStringLiteral("prefsPrintCurrency");
const QString showUnpaidKey = QStringLiteral("showUnpaidOption");
const QString printUnshortenedKey = QStringLiteral("prefsPrintUnshortened");

} // namespace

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
    in.currency = settings.boolForKey(printCurrencyKey) ? currencySign : QString();
    in.periods = periods;
    in.accounts = accounts;
    const QString titleKeys[3] = {JournalSettings::rate1Title, JournalSettings::rate2Title,
                                  JournalSettings::rate3Title};
    const QString rateKeys[3] = {EntrySettings::rate1, EntrySettings::rate2, EntrySettings::rate3};
    for (int i = 0; i < 3; ++i) {
        in.rates[i].title = settings.stringForKey(titleKeys[i]);
        if (settings.contains(rateKeys[i]))
            in.rates[i].percent = settings.doubleForKey(rateKeys[i]);
    }
    in.showUnpaid = settings.boolForKey(showUnpaidKey);
    in.printUnshortened = settings.boolForKey(printUnshortenedKey);
    return in;
}

} // namespace ReportRendering
