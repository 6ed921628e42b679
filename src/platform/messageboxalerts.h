#pragma once

#include "platform/alerts.h"

class QMessageBox;

// Alerts as modal message boxes over the active window: the title in the window's title bar, the
// text in the box, the buttons left to right in the order given with the first one as default
// (Return), and "Abbrechen" (or a single button) answering Escape.
class MessageBoxAlerts final : public Alerts
{
public:
    // Builds the box for an alert without showing it (also for tests that inspect it).
    static QMessageBox *createMessageBox(const ShownAlert &alert);

protected:
    int present(const ShownAlert &alert) override;
};
