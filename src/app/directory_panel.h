#pragma once
// The main window's directory panel (FileView): a folder tree (FolderList)
// above a list of the selected folder's files (FileList), split by a splitter,
// and at the bottom a filter box (FileFilter) whose entries are "ZAN Data Files
// (*.dxt)" and "Legacy Data Files (*.dat)". The list shows the folder's
// sub-folders and the files that match the filter.
//
// The folder shown is remembered as a text: set from the settings before the
// tree has loaded anything, it is what the settings get back even when the
// tree never reached it.

#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QListView;
class QModelIndex;
class QSplitter;
class QTreeView;

namespace app {

class TDirectoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryPanel(QWidget *parent = nullptr);

    // The folder selected in the tree (the stored one until the user picks another).
    QString Folder() const { return FFolder; }
    // Selects `folder` in the tree and lists its files; a folder that does not
    // exist is remembered but nothing else changes.
    void SetFolder(const QString &folder);
    // Shows `folder` without taking it as the chosen one (the start-up folder
    // when the settings named none); Folder() stays as it was.
    void ShowFolder(const QString &folder);

    int FilterIndex() const;
    void SetFilterIndex(int index);
    // The mask of the selected filter entry ("*.dxt" or "*.dat").
    QString FilterMask() const;

    // The path selected in the file list (a file or a sub-folder); empty when none.
    QString SelectedPath() const;
    bool SelectedIsFolder() const;
    // Selects `path` in the list when the list shows it (tests and the window
    // after a save); false when it is not shown (yet).
    bool SelectPath(const QString &path);
    // Re-reads the folder shown in the list.
    void Refresh();

    QTreeView *FolderList() const { return FFolderList; }
    QListView *FileList() const { return FFileList; }
    QComboBox *FileFilter() const { return FFileFilter; }
    QFileSystemModel *FileModel() const { return FFileModel; }

signals:
    // A double click in the file list (the window decides what it means).
    void FileDoubleClicked(const QString &path);
    void SelectionChanged();
    void ContextMenuRequested(const QPoint &globalPos);

private:
    void Show(const QString &folder, bool remember);
    void ShowFolderInList(const QString &folder);
    void InstallFileModel(const QString &folder);
    void OnTreeCurrentChanged(const QModelIndex &current);

    QString FFolder;
    bool FShowingOnly = false;
    QSplitter *FSplitter;
    QTreeView *FFolderList;
    QListView *FFileList;
    QComboBox *FFileFilter;
    QFileSystemModel *FFolderModel;
    QFileSystemModel *FFileModel = nullptr;
};

} // namespace app
