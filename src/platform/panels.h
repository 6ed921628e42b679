#pragma once

#include "platform/uitext.h"

#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// An open panel: choose one or more existing files (or folders).
struct OpenPanel
{
    UiText title;
    QStringList allowedExtensions; // without the dot; empty allows every file
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool canCreateDirectories = false;
    QString directory; // folder shown first; empty: the last one used, else the documents folder
};

// A save panel: choose the path of a file to write.
struct SavePanel
{
    UiText title;
    QString proposedName;     // file name offered in the name field
    QString allowedExtension; // without the dot; added to a typed name that lacks it
    bool canCreateDirectories = true;
    QString directory;
};

// What a panel was asked to show, with its title as the user sees it.
struct ShownPanel
{
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QStringList allowedExtensions;
    QString proposedName;
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool canCreateDirectories = false;
    QString directory;
};

// The file panel service. The program installs one implementation at start (file dialogs);
// tests install a scripted one. Panels run modally on the main thread; an empty answer means the
// user cancelled.
class Panels
{
public:
    Panels() = default;
    Panels(const Panels &) = delete;
    Panels &operator=(const Panels &) = delete;
    virtual ~Panels();

    // The installed service; without one every panel is cancelled (and logged).
    static Panels &current();
    // Installs `panels` (not owned; nullptr uninstalls) and returns the one it replaces.
    static Panels *setCurrent(Panels *panels);

    // The chosen paths. A file without an allowed extension is refused with an alert that names
    // the endings the panel takes, and the panel is shown again; cancelling gives nothing.
    QStringList open(const OpenPanel &panel);
    // The chosen path, with the allowed extension added when the typed name lacks it.
    QString save(const SavePanel &panel);
    // One folder, which may be created in the panel.
    QString chooseFolder(const UiText &title, const QString &directory = QString());
    // The print dialog for `printer` (a QPrinter the caller has set up), which the user's
    // choices set; false when cancelled.
    bool print(QPagedPaintDevice &printer, const UiText &title);

    // `path` ending in ".extension" (compared without regard to case); empty extension: as is.
    static QString withExtension(const QString &path, const QString &extension);
    // Whether `path` may be chosen in an open panel with these extensions.
    static bool hasAllowedExtension(const QString &path, const QStringList &extensions);

protected:
    // Runs the panel and returns the chosen paths (save: at most one); empty when cancelled.
    virtual QStringList present(const ShownPanel &panel) = 0;
    // Runs the print dialog; false when cancelled. Without an implementation every print is.
    virtual bool presentPrint(QPagedPaintDevice &printer, const QString &title);
};
