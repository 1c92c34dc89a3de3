#include "app/file_dialog.h"

#include <QFileDialog>

namespace app {

void ConfigureFileDialog(QFileDialog &dialog, const TFileDialogSpec &spec) {
    dialog.setWindowTitle(spec.Title);
    dialog.setNameFilter(spec.Filter);
    dialog.setDefaultSuffix(spec.DefaultSuffix);
    dialog.setAcceptMode(spec.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
}

QString RunFileDialog(QFileDialog &dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString ChooseFile(QWidget *parent, const TFileDialogSpec &spec, const QString &folder, const QString &fileName) {
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, spec);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return RunFileDialog(dialog);
}

} // namespace app
