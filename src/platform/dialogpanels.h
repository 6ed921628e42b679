#pragma once

#include "platform/panels.h"

class QFileDialog;

// Panels as modal file dialogs (the desktop's own where the platform offers one). A panel opens
// in the folder it is given, else in the one used last in this run, else in the documents folder.
class DialogPanels final : public Panels
{
public:
    // Builds the dialog for a panel without showing it (also for tests that drive it).
    static QFileDialog *createDialog(const ShownPanel &panel);
    // What an accepted dialog hands back: for a folder, the one typed into its name field
    // (resolved against the folder shown), else its selection.
    static QStringList chosenPaths(const QFileDialog &dialog);

protected:
    QStringList present(const ShownPanel &panel) override;
    bool presentPrint(QPagedPaintDevice &printer, const QString &title) override;
};
