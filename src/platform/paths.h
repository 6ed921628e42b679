#pragma once

#include <QString>

// The one place that maps the program's well-known folders onto the XDG layout.
namespace Paths {

// "~/.local/share/Kolvar/": the default data folder, temporary prints and drag files.
QString applicationSupportFolder();
// "~/.local/share/Winston/Ausgang/": the outbox the ELSTER client takes returns from. Not
// created here: the client makes it when its outbox is switched on.
QString elsterOutboxFolder();
// The user's documents folder ("~/Documents").
QString documentsFolder();
// The user's desktop folder ("~/Desktop").
QString desktopFolder();
// The user's home folder.
QString homeFolder();
// "~" at the start of a path becomes the home folder.
QString expandTilde(const QString &path);
// Cleaned, absolute form used to compare folders ("a/b/" and "a//b" are the same folder).
QString canonicalFolder(const QString &path);

} // namespace Paths
