#pragma once

#include <QString>

class AddController;
class KolvarAppDelegate;
class MainWindow;

// Setting (bool): the attachment panel was open when the main window was last closed.
inline const QString attachmentPanelShownKey = QStringLiteral("attachmentPanelShown");

// Puts the attachments into the program: the panel of the selected entry beside the main
// window, the attachment windows of the selected period and year, scanning, and their menu. The
// year and period windows of `entries` refresh the lists through its hidden refresh actions.
void installAttachmentsFeature(MainWindow &window, KolvarAppDelegate &delegate,
                               AddController &entries);
