#pragma once

#include <QString>

class Settings;

// The manual: its pages ship as HTML help pages, its PDF is made from them when the program is
// built. Every window that offers the manual goes through showHintOnce() first.
namespace ManualBook {

inline const QString webPath = QStringLiteral("/ibook/");
inline const QString pdfName = QStringLiteral("Kolvar-Handbuch.pdf");

// The hint about the manual's two parts, at most once per user across all windows.
void showHintOnce(Settings &settings);
// The installed manual PDF; empty when it is not there.
QString pdfPath();
// The folder of the HTML help pages beside the program; empty when not installed.
QString helpFolder();

} // namespace ManualBook
