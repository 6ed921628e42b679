#pragma once

#include <QString>

class ControllerTree;
class Settings;

// What the export sheet takes from the period statement and the period overview: running them
// for the selected period writes the statement "Abrechnung.pdf" and the overview
// "PDFPreviewTab.html" into the application-support folder. Returns the overview's HTML for the
// sheet's preview (empty when none could be made).
QString runStatementForExport(ControllerTree &controllers, Settings &settings);
