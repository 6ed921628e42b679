#pragma once

#include "platform/uitext.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class AlertStyle { Informational, Warning, Critical };

// One modal message as the code asks for it. Buttons are listed in order; the first is the
// default button (Return). Without buttons the alert shows a single "OK".
struct Alert
{
    UiText title;
    UiText text;
    QList<UiText> buttons;
    AlertStyle style = AlertStyle::Warning;
};

// The same message with every text as the user sees it (after the localisation table).
struct ShownAlert
{
    QString title;
    QString text;
    QStringList buttons;
    AlertStyle style = AlertStyle::Warning;
};

// The alert service. The program installs one implementation at start (message boxes); tests
// install a scripted one. Alerts run on the main thread.
class Alerts
{
public:
    // Answer when no button was chosen (no service installed, or the box was closed otherwise).
    static constexpr int NoButton = -1;
    static constexpr int FirstButton = 0;
    static constexpr int SecondButton = 1;
    static constexpr int ThirdButton = 2;

    Alerts() = default;
    Alerts(const Alerts &) = delete;
    Alerts &operator=(const Alerts &) = delete;
    virtual ~Alerts();

    // The installed service. Without one, alerts are logged and answered with NoButton, so an
    // unattended run never takes the default (often destructive) choice.
    static Alerts &current();
    // Installs `alerts` (not owned; nullptr uninstalls) and returns the one it replaces.
    // A service that is destroyed while installed uninstalls itself.
    static Alerts *setCurrent(Alerts *alerts);

    // Shows the alert and returns the index of the chosen button (0 = default) or NoButton.
    int run(const Alert &alert);
    int run(const UiText &title, const UiText &text, const QList<UiText> &buttons = {},
            AlertStyle style = AlertStyle::Warning);

    // The texts of an alert as shown: looked up, and "OK" supplied when no button is given.
    static ShownAlert shownAlert(const Alert &alert);

    // Input quoted in an alert (a cell, a name, a path from a file): at most `maximum`
    // characters, cut at a whole character and ended with "…", so that no file can make an
    // alert as big as itself.
    static constexpr int quoteLimit = 200;
    static QString quoted(QStringView text, int maximum = quoteLimit);

protected:
    // Shows the alert and returns the chosen button's index or NoButton.
    virtual int present(const ShownAlert &alert) = 0;
};
