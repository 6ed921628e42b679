#pragma once

#include <QString>

// The short system profile the feedback carries: the user's language and the system's version.
// No hardware values.
namespace SystemProfile {

// PRETTY_NAME of an os-release text, unquoted; empty when it has none.
QString prettyName(const QString &osRelease);
// "major.minor.patch" of a kernel release ("6.1.0-18-amd64" → "6.1.0"); missing parts read 0.
QString kernelVersion(const QString &release);
// The system's name and kernel version ("Debian GNU/Linux 12 (bookworm) 6.1.0"), the kernel
// version alone without a name.
QString osVersion(const QString &osRelease, const QString &kernelRelease);
// The profile as the message shows it.
QString profileText(const QString &language, const QString &version);

// The same of the running system.
QString currentOsVersion();
QString currentLanguage();
QString currentProfile();

} // namespace SystemProfile
