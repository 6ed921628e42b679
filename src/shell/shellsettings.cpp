/*
 * Turns the stored first-steps number into an image name and writes the one-time defaults of the
 * main window's set-up. Each flag is read before its group and set after it, so a later call with
 * the same settings changes nothing and returns both steps as false.
 */
#include "shell/shellsettings.h"

#include "platform/settings.h"

namespace ShellSettings {

QString firstStepImageName(const Settings &settings)
{
    if (settings.boolForKey(firstStepsDone))
        return QString();
    // A number outside 2 to 5 falls to the first image: 0, 1 and 9 all give "ja1".
    switch (settings.integerForKey(firstStepImage)) {
    case 2:
        return QStringLiteral("ja2");
    case 3:
        return QStringLiteral("ja3");
    case 4:
        return QStringLiteral("ja4");
    case 5:
        return QString();
    default:
        return QStringLiteral("ja1");
    }
}

SetupSteps applyMainWindowDefaults(Settings &s)
{
    SetupSteps steps;
    if (!s.boolForKey(update5FirstStart))
        s.setBool(update5FirstStart, true);
    if (!s.boolForKey(veryFirst50Start)) {
        steps.firstOfVersion = true;
        s.setBool(itemInspectorVisible, false);
        s.setBool(veryFirst50Start, true);
    }
    // Tested apart from the version's flag: settings that hold only that one still get the tax
    // defaults here.
    if (!s.boolForKey(firstStartEver)) {
        steps.firstEver = true;
        s.setInteger(QStringLiteral("prefsCurrency"), 0);
        s.setInteger(QStringLiteral("prefsUseTaxesGlobal"), 1);
        s.setInteger(QStringLiteral("prefs1Rate"), 19);
        s.setInteger(QStringLiteral("prefs2Rate"), 7);
        s.setString(QStringLiteral("prefs1RateTitle"), QStringLiteral("Regelsteuersatz"));
        s.setString(QStringLiteral("prefs2RateTitle"), QStringLiteral("Ermäßigter Steuersatz"));
        s.setBool(firstStartEver, true);
    }
    return steps;
}

} // namespace ShellSettings
