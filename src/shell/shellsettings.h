#pragma once

#include <QString>

class Settings;

// The settings the main window and its shell own, and the one-time groups its set-up writes.
namespace ShellSettings {

inline const QString firstStartEver = QStringLiteral("firstStartEver");
inline const QString veryFirst50Start = QStringLiteral("veryFirst5.0Start");
inline const QString update5FirstStart = QStringLiteral("update5FirstStart");
inline const QString itemInspectorVisible = QStringLiteral("itemInspectorVisible");
inline const QString isResizeAllowed = QStringLiteral("isResizeAllowed");
inline const QString isSetupDone = QStringLiteral("isSetupDone");
inline const QString firstStepImage = QStringLiteral("jaImage");
inline const QString isIbookAlertShown = QStringLiteral("isIbookAlertShown");
inline const QString isWelcomeerShown = QStringLiteral("isWelcomeerShown");
inline const QString alwaysShowWelcomeSheet = QStringLiteral("prefsAlwaysShowWelcomeSheet");
inline const QString alwaysShowFirstStepsMenu = QStringLiteral("prefsAlwaysShowFirstStpesMenu");
inline const QString alwaysShowPrefsHelpDrawer = QStringLiteral("prefsAlwaysShowPrefsHelpDawer");
// Where the product's web pages live (scheme and host); unset, no page and no request is made.
inline const QString webBaseURL = QStringLiteral("webBaseURL");
// The width of the main window's left pane as it was left.
inline const QString mainPaneWidth = QStringLiteral("mainPaneWidth");
// The calculator program; unset, the first known calculator found on PATH.
inline const QString calculatorCommand = QStringLiteral("calculatorCommand");

struct SetupSteps
{
    // The first start of this version: the entry window's pane collapses, the inspector hides.
    bool firstOfVersion = false;
    // The first start ever: the windows are centred.
    bool firstEver = false;
};

// Set by the entry window once the first entry is stored; the first-steps image goes then.
inline const QString firstStepsDone = QStringLiteral("firstStepsDone");
// The first-steps image naming the next step for `jaImage` ("ja1" … "ja4"), or nothing once
// `firstStepsDone` is set or at step 5.
QString firstStepImageName(const Settings &settings);

// The groups of the main window's set-up, each behind its flag, the flag written last.
SetupSteps applyMainWindowDefaults(Settings &settings);

} // namespace ShellSettings
