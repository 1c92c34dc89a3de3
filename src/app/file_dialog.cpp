/*
 * Sets up and runs QFileDialog objects from a TFileDialogSetup: ConfigureFileDialog applies it,
 * RunFileDialog returns one chosen path, and ChooseFile does both on a fresh dialog.
 */
#include "app/file_dialog.h"

#include <QFileDialog>

namespace app {

void ConfigureFileDialog(QFileDialog &dialog, const TFileDialogSetup &setup) {
    dialog.setWindowTitle(setup.Title);
    dialog.setNameFilter(setup.Filter);
    dialog.setDefaultSuffix(setup.DefaultSuffix);
    dialog.setAcceptMode(setup.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Clearing this option keeps the overwrite question of save dialogs on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
}

QString RunFileDialog(QFileDialog &dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selection also gives an empty string.
    return files.isEmpty() ? QString() : files.first();
}

QString ChooseFile(QWidget *parent, const TFileDialogSetup &setup, const QString &folder, const QString &fileName) {
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, setup);
    // An empty folder or file name leaves the dialog's own starting point.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return RunFileDialog(dialog);
}

} // namespace app
