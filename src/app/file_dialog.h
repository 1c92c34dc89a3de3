#pragma once
// The file dialogs of the desktop program: open dialogs require the chosen file
// to exist, save dialogs ask before replacing a file and require its folder.

#include <QString>

class QFileDialog;
class QWidget;

namespace app {

struct TFileDialogSetup {
    QString Title;
    QString Filter;          // "RAV Data Files (*.dxt)"
    QString DefaultSuffix;   // without the dot
    bool Save = false;
};

// Sets up `dialog` as `setup` says (title, filter, suffix, open or save).
void ConfigureFileDialog(QFileDialog &dialog, const TFileDialogSetup &setup);
// Shows `dialog` modally; the chosen file, or empty when cancelled.
QString RunFileDialog(QFileDialog &dialog);
// A dialog of its own, starting in `folder` with `fileName` proposed.
QString ChooseFile(QWidget *parent, const TFileDialogSetup &setup, const QString &folder,
                   const QString &fileName = QString());

} // namespace app
