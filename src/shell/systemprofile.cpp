/*
 * Gathers the language and the system's version and sets them as a short piece of HTML. The
 * functions that take text only parse or format, so they can be tried with made-up input; the
 * three "current" ones read the running system and pass the results through them.
 */
#include "shell/systemprofile.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <sys/utsname.h>

namespace SystemProfile {

QString prettyName(const QString &osRelease)
{
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
            continue;
        // 12 is the length of "PRETTY_NAME=". The first such line decides, even if its value is
        // empty.
        QString value = line.mid(12).trimmed();
        // The size is tested first so that a lone quote, being its own start and end, stays as it
        // is. Quotes go only as a matching pair: "Debian" in double quotes loses both, a mixed
        // pair stays.
        if (value.size() >= 2 &&
            (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

// Reads up to three numbers and stops at the first other character: "6.1-rc2" gives 6 and 1, ends
// at the hyphen and returns "6.1.0". A third dot ends it too; empty text gives "0.0.0".
QString kernelVersion(const QString &release)
{
    int parts[3] = {0, 0, 0};
    int index = 0;
    for (const QChar c : release.trimmed()) {
        if (c.isDigit() && c.unicode() < 128) {
            parts[index] = parts[index] * 10 + (c.unicode() - '0');
            // Stops once a part has reached six digits, long before another multiplication by 10
            // could overflow the int.
            if (parts[index] > 99999)
                break;
        } else if (c == QLatin1Char('.') && index < 2) {
            ++index;
        } else {
            break;
        }
    }
    return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
}

QString osVersion(const QString &osRelease, const QString &kernelRelease)
{
    const QString name = prettyName(osRelease);
    const QString kernel = kernelVersion(kernelRelease);
    return name.isEmpty() ? kernel : name + QLatin1Char(' ') + kernel;
}

QString profileText(const QString &language, const QString &version)
{
    // HTML folds plain spaces into one, so the gaps after the labels are made of non-breaking
    // ones.
    const QString space = QStringLiteral("&nbsp;");
    return QStringLiteral("Language:") + space.repeated(24) + language +
           QStringLiteral("<br>OS Version:") + space.repeated(17) + version +
           QStringLiteral("<br>\n");
}

QString currentOsVersion()
{
    QString osRelease;
    QFile file(QStringLiteral("/etc/os-release"));
    if (file.open(QIODevice::ReadOnly))
        osRelease = QString::fromUtf8(file.readAll());
    QString release;
    struct utsname names;
    if (uname(&names) == 0) {
        release = QString::fromLocal8Bit(names.release);
    } else {
        // Read only when uname fails. The line break at the end of the file's text is trimmed in
        // kernelVersion.
        QFile proc(QStringLiteral("/proc/sys/kernel/osrelease"));
        if (proc.open(QIODevice::ReadOnly))
            release = QString::fromLatin1(proc.readAll());
    }
    return osVersion(osRelease, release);
}

QString currentLanguage()
{
    // value(0) gives an empty string when the system names no language, where at(0) would need a
    // filled list.
    return QLocale::system().uiLanguages().value(0);
}

QString currentProfile()
{
    return profileText(currentLanguage(), currentOsVersion());
}

} // namespace SystemProfile
