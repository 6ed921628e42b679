/*
 * Turns the description of a panel into a modal Qt file dialog, runs it and hands back the chosen
 * paths. present() builds the dialog, and only after it was accepted reads the paths and the
 * folder from it, both before it is deleted. That folder is shared by the panels of a run and is
 * where one without a folder of its own opens. Printing goes another way: its dialog works
 * directly on the caller's printer.
 */
#include "platform/dialogpanels.h"

#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

// Extensions "csv" and "txt" give "CSV, TXT (*.csv *.txt)"; Qt takes the patterns from the
// parentheses.
QString nameFilter(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("%1 (%2)").arg(extensions.join(QStringLiteral(", ")).toUpper(),
                                         patterns.join(QLatin1Char(' ')));
}

} // namespace

QFileDialog *DialogPanels::createDialog(const ShownPanel &panel)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), panel.title);
    dialog->setWindowModality(Qt::ApplicationModal);

    QString folder = panel.directory;
    if (folder.isEmpty())
        folder = lastFolder();
    // A given or remembered folder may be gone by now. A given one that is missing leads straight
    // to the documents folder, not to the last one used.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Paths::documentsFolder();
    dialog->setDirectory(folder);

    if (!panel.allowedExtensions.isEmpty())
        dialog->setNameFilter(nameFilter(panel.allowedExtensions));
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories);

    if (panel.kind == ShownPanel::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Added to a name typed without an extension: with "csv" first in the list, "liste"
        // becomes "liste.csv".
        if (!panel.allowedExtensions.isEmpty())
            dialog->setDefaultSuffix(panel.allowedExtensions.constFirst());
        if (!panel.proposedName.isEmpty())
            dialog->selectFile(panel.proposedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Folder mode comes first: allowsMultipleSelection counts only when files can be chosen.
        if (!panel.canChooseFiles) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
        } else {
            dialog->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
        }
    }
    return dialog;
}

QStringList DialogPanels::chosenPaths(const QFileDialog &dialog)
{
    if (dialog.fileMode() == QFileDialog::Directory) {
        // The folder typed into the name field is the one chosen: the dialog would name a row
        // still selected in its list, or the folder it shows, before the text.
        const auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without such a field the text stays empty and the dialog's own selection decides.
        const QString typed = name ? name->text() : QString();
        if (!typed.isEmpty() && !typed.contains(QLatin1Char('"'))) {
            // The tilde goes first: "~/x" would otherwise count as relative and be joined to the
            // folder shown.
            QString path = Paths::expandTilde(typed);
            if (QDir::isRelativePath(path))
                path = dialog.directory().absoluteFilePath(path);
            // With /home/a shown, "../b" becomes /home/a/../b and then /home/b. A result that is
            // no existing folder falls through to the selection.
            path = QDir::cleanPath(path);
            if (QFileInfo(path).isDir())
                return {path};
        }
    }
    return dialog.selectedFiles();
}

QStringList DialogPanels::present(const ShownPanel &panel)
{
    QFileDialog *dialog = createDialog(panel);
    QStringList chosen;
    if (dialog->exec() == QDialog::Accepted) {
        chosen = chosenPaths(*dialog);
        // A cancelled dialog leaves the remembered folder as it was.
        lastFolder() = dialog->directory().absolutePath();
    }
    delete dialog;
    return chosen;
}

bool DialogPanels::presentPrint(QPagedPaintDevice &device, const QString &title)
{
    // Only a QPrinter can be set up by the print dialog; another paged device, such as a PDF
    // writer, gives false, the same answer as a cancelled dialog.
    auto *printer = dynamic_cast<QPrinter *>(&device);
    if (!printer)
        return false;
    QPrintDialog dialog(printer, QApplication::activeWindow());
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}
