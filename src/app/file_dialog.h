#pragma once
// The file dialogs of the desktop program: open dialogs require the chosen file
// to exist, save dialogs ask before replacing a file and require its folder.

#include <QString>

class QFileDialog;
class QWidget;

namespace app {

struct TFileDialogSpec {
    QString Title;
    QString Filter;          // "RAV Data Files (*.dxt)"
    QString DefaultSuffix;   // without the dot
    bool Save = false;
};

// Sets up `dialog` as `spec` says (title, filter, suffix, open or save).
void ConfigureFileDialog(QFileDialog &dialog, const TFileDialogSpec &spec);
// Shows `dialog` modally; the chosen file, or empty when cancelled.
QString RunFileDialog(QFileDialog &dialog);
// A dialog of its own, starting in `folder` with `fileName` proposed.
QString ChooseFile(QWidget *parent, const TFileDialogSpec &spec, const QString &folder,
                   const QString &fileName = QString());

} // namespace app
