#pragma once

#include <QString>
#include <QStringList>

// Handing the package to the mail program: the folder is packed into one zip file, which
// xdg-email attaches to a new message of the default mail client, when that client takes
// attachments that way.
namespace PackageMail {

inline const QString bodyText = QStringLiteral("Nivra Kolvar Anhang ");
inline const QString fallbackText = QStringLiteral(
    "Kolvar konnte keine E-Mail mit Anhang vorbereiten. Der Ordner „Kolvar Jahresberichte“ ist "
    "geöffnet – bitte hänge die Dateien selbst an.");

// "<application support>/Kolvar Jahresberichte.zip"
QString archivePath();
// Packs `folder` into `archive`; the German error text, or the empty text on success. Blocks.
QString packFolder(const QString &folder, const QString &archive);
// The desktop file of the default mail client ("thunderbird.desktop"), or the empty text.
QString defaultMailClient();
// Whether xdg-email passes attachments to this client.
bool takesAttachments(const QString &desktopFile);
// The arguments of xdg-email for a message carrying `archive`.
QStringList emailArguments(const QString &archive);

} // namespace PackageMail
