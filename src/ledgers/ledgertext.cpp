#include "ledgers/ledgertext.h"

#include "entries/vatcalculation.h"
#include "app/textcleaning.h"
#include "platform/alerts.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace LedgerText {

QString amount(double value, bool grouped)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const double cents = std::round(std::fabs(value) * 100.0);
    if (cents > 9.0e17) // beyond what a whole number of cents holds exactly
        return QString::number(value, 'f', 2);
    const qint64 whole = qint64(cents) / 100;
    const int fraction = int(qint64(cents) % 100);
    const QString digits = QString::number(whole);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 5);
    if (value < 0 && cents > 0)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char('.');
        text += digits.at(i);
    }
    text += QLatin1Char(',');
    text += QLatin1Char(char('0' + fraction / 10));
    text += QLatin1Char(char('0' + fraction % 10));
    return text;
}

static QString dayText(const Value &date, QStringView format)
{
    const QDateTime time = date.toDateTime();
    return time.isValid() ? time.toLocalTime().date().toString(format) : QString();
}

QString shortDate(const Value &date)
{
    return dayText(date, u"dd.MM.yy");
}

QString mediumDate(const Value &date)
{
    return dayText(date, u"dd.MM.yyyy");
}

QString mediumDate(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy");
}

QString printText(const QString &text, int limit, bool unshortened)
{
    if (!unshortened && text.size() > limit)
        return text.left(limit - 1).toHtmlEscaped() + QStringLiteral(" &hellip;");
    return text.toHtmlEscaped();
}

QString csvField(const QString &text, bool doubleQuotes)
{
    QString field;
    field.reserve(text.size() + 3);
    field += QLatin1Char('"');
    if (doubleQuotes && text.contains(QLatin1Char('"')))
        field += QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\""));
    else
        field += text;
    field += QStringLiteral("\";");
    return field;
}

std::optional<float> typedSum(const QString &text)
{
    return VatCalculation::parseSum(text);
}

std::optional<float> typedSum(const Settings &settings, const QString &key)
{
    const QVariant stored = settings.valueForKey(key);
    if (!stored.isValid())
        return 0.0f;
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray)
        return typedSum(stored.toString());
    bool ok = false;
    const double number = stored.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return float(number);
}

QString writeFailedText(const QString &path)
{
    return QStringLiteral("Die Datei „%1“ konnte nicht gesichert werden.")
        .arg(QFileInfo(path).fileName());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    written = written ? file.commit() : (file.cancelWriting(), false);
    if (!written)
        Alerts::current().run("Fehler!", UiText(writeFailedText(path)), {UiText("OK")});
    return written;
}

bool exportCsv(const QString &text, const QString &proposedName)
{
    SavePanel panel;
    panel.title = UiText("CSV Datei Exportieren");
    panel.proposedName = proposedName;
    panel.allowedExtension = QStringLiteral("csv");
    panel.canCreateDirectories = true;
    const QString path = Panels::current().save(panel);
    if (path.isEmpty())
        return false;
    return writeFile(path, TextCleaning::zapGremlinsInString(text).toUtf8());
}

QString pdfPath(const QString &fileName)
{
    const QString folder = Paths::applicationSupportFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

} // namespace LedgerText
