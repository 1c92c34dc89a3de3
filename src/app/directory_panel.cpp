/*
 * Two QFileSystemModel instances drive the panel. FFolderModel holds only folders and drives and
 * feeds the tree. FFileModel holds folders plus files matching the selected mask and feeds the
 * list. A change of the tree's current item goes through OnTreeCurrentChanged to ShowFolderInList,
 * which re-roots the list, clears its selection and emits SelectionChanged. FFolder keeps the
 * chosen folder as text; FShowingOnly lets ShowFolder move the tree without changing it. Refresh
 * swaps in a whole new file model through InstallFileModel.
 */
#include "app/directory_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace app {

namespace {

// A caption and mask pair. The combo box stores the mask as item data, and FilterMask reads it
// back.
struct TFilterEntry {
    const char *Caption;
    const char *Mask;
};
constexpr TFilterEntry kFilters[] = {
    {"ZAN Data Files (*.dxt)", "*.dxt"},
    {"Legacy Data Files (*.dat)", "*.dat"},
};

} // namespace

TDirectoryPanel::TDirectoryPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FileView"));

    FFolderModel = new QFileSystemModel(this);
    FFolderModel->setObjectName(QStringLiteral("FolderModel"));
    // Rooting the folder model at the file-system root lets index() find any absolute path given
    // to Show.
    FFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FFolderModel->setRootPath(QDir::rootPath());

    FFolderList = new QTreeView(this);
    FFolderList->setObjectName(QStringLiteral("FolderList"));
    FFolderList->setModel(FFolderModel);
    // Hides every column except the first, the name.
    for (int column = 1; column < FFolderModel->columnCount(); ++column)
        FFolderList->hideColumn(column);
    FFolderList->setHeaderHidden(true);
    FFolderList->setUniformRowHeights(true);
    FFolderList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FFolderList->header()->setStretchLastSection(false);
    // the tree reads its folders in the background: once the path to the
    // selected folder is there, it is opened and scrolled into view
    connect(FFolderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        const QModelIndex current = FFolderList->currentIndex();
        if (!current.isValid() || !FFolderModel->filePath(current).startsWith(loaded))
            return;
        for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
            FFolderList->expand(p);
        FFolderList->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    connect(FFolderList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnTreeCurrentChanged(current); });

    FFileList = new QListView(this);
    FFileList->setObjectName(QStringLiteral("FileList"));
    FFileList->setViewMode(QListView::ListMode);
    FFileList->setFlow(QListView::TopToBottom);
    FFileList->setWrapping(true);
    FFileList->setResizeMode(QListView::Adjust);
    FFileList->setUniformItemSizes(false);
    FFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Folders as well as files are reported; the receiver decides what a double click means.
    connect(FFileList, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit FileDoubleClicked(FFileModel->filePath(index));
    });
    // The position comes in viewport coordinates and is mapped to global ones for a popup menu.
    connect(FFileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit ContextMenuRequested(FFileList->viewport()->mapToGlobal(pos)); });

    FFileFilter = new QComboBox(this);
    FFileFilter->setObjectName(QStringLiteral("FileFilter"));
    for (const TFilterEntry &f : kFilters)
        FFileFilter->addItem(QString::fromLatin1(f.Caption), QString::fromLatin1(f.Mask));
    // A new mask is applied to the existing file model. The selection may have dropped out of
    // view, so SelectionChanged is emitted.
    connect(FFileFilter, &QComboBox::currentIndexChanged, this, [this]() {
        FFileModel->setNameFilters({FilterMask()});
        emit SelectionChanged();
    });
    // This must come after FFileFilter and FFileList exist, because InstallFileModel reads the
    // mask and sets the list's model. With an empty folder, no root is set yet.
    InstallFileModel(QString());

    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("FileViewSplitter"));
    FSplitter->addWidget(FFolderList);
    FSplitter->addWidget(FFileList);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(FSplitter, 1);
    layout->addWidget(FFileFilter);
}

// FFolder is stored before Show runs, so a folder that is not a directory is still remembered even
// though Show returns without changing anything.
void TDirectoryPanel::SetFolder(const QString &folder) {
    if (folder.isEmpty())
        return;
    FFolder = folder;
    Show(folder, true);
}

void TDirectoryPanel::ShowFolder(const QString &folder) { Show(folder, false); }

// Cleans the absolute path, so "/data/boats/" becomes "/data/boats". If the tree has no index for
// it yet, the list is still rooted at it through ShowFolderInList below.
void TDirectoryPanel::Show(const QString &folder, bool remember) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex index = FFolderModel->index(path);
    if (index.isValid()) {
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            FFolderList->expand(p);
        // The flag is raised only around setCurrentIndex, so only the change that call triggers
        // skips updating FFolder. User picks afterwards update FFolder as usual.
        FShowingOnly = !remember;
        FFolderList->setCurrentIndex(index);   // lists the folder through OnTreeCurrentChanged
        FShowingOnly = false;
        FFolderList->scrollTo(index, QAbstractItemView::PositionAtCenter);
        // again once the rows above it are laid out
        QTimer::singleShot(100, this, [this]() {
            if (FFolderList->currentIndex().isValid())
                FFolderList->scrollTo(FFolderList->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
        // Replaces the raw text that SetFolder stored with the cleaned absolute path.
        if (remember)
            FFolder = path;
    }
    // When the index was valid, OnTreeCurrentChanged has already listed this folder, and the check
    // in ShowFolderInList makes this second call return early.
    ShowFolderInList(path);
}

void TDirectoryPanel::OnTreeCurrentChanged(const QModelIndex &current) {
    if (!current.isValid())
        return;
    const QString folder = FFolderModel->filePath(current);
    if (!FShowingOnly)
        FFolder = folder;
    ShowFolderInList(folder);
}

void TDirectoryPanel::ShowFolderInList(const QString &folder) {
    // Skips the work and the SelectionChanged signal when the list is already rooted at this
    // folder.
    if (FFileModel->rootPath() == folder && FFileList->rootIndex().isValid())
        return;
    // setRootPath returns the folder's index. Clearing both the selection and the current index
    // makes SelectedPath return empty until the user picks again.
    FFileList->setRootIndex(FFileModel->setRootPath(folder));
    FFileList->clearSelection();
    FFileList->setCurrentIndex(QModelIndex());
    emit SelectionChanged();
}

int TDirectoryPanel::FilterIndex() const { return FFileFilter->currentIndex(); }

// Out-of-range indices, including -1, are ignored.
void TDirectoryPanel::SetFilterIndex(int index) {
    if (index >= 0 && index < FFileFilter->count())
        FFileFilter->setCurrentIndex(index);
}

QString TDirectoryPanel::FilterMask() const { return FFileFilter->currentData().toString(); }

QString TDirectoryPanel::SelectedPath() const {
    const QModelIndex index = FFileList->currentIndex();
    // The current item counts only while it is also selected. A current item without a selection
    // yields an empty path.
    if (!index.isValid() || !FFileList->selectionModel()->isSelected(index))
        return QString();
    return FFileModel->filePath(index);
}

bool TDirectoryPanel::SelectedIsFolder() const {
    const QModelIndex index = FFileList->currentIndex();
    return index.isValid() && FFileList->selectionModel()->isSelected(index) && FFileModel->isDir(index);
}

bool TDirectoryPanel::SelectPath(const QString &path) {
    // Only direct children of the folder shown in the list can be selected. A path the model has
    // not read yet, or one elsewhere, returns false.
    const QModelIndex index = FFileModel->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!index.isValid() || index.parent() != FFileList->rootIndex())
        return false;
    FFileList->setCurrentIndex(index);
    return true;
}

void TDirectoryPanel::InstallFileModel(const QString &folder) {
    auto *model = new QFileSystemModel(this);
    model->setObjectName(QStringLiteral("FileModel"));
    model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    // With this off, files that do not match the mask are hidden instead of being shown disabled.
    model->setNameFilterDisables(false);
    model->setNameFilters({FilterMask()});
    // setModel gives the list a new selection model, so the two signals are connected again below.
    // The old file model is deleted later, after the view has switched away from it.
    QFileSystemModel *old = FFileModel;
    FFileModel = model;
    FFileList->setModel(model);
    if (!folder.isEmpty())
        FFileList->setRootIndex(model->setRootPath(folder));
    connect(FFileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this]() { emit SelectionChanged(); });
    connect(FFileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { emit SelectionChanged(); });
    if (old)
        old->deleteLater();
    emit SelectionChanged();
}

// The selection is lost, because the new model comes with a fresh selection model and
// SelectionChanged is emitted.
void TDirectoryPanel::Refresh() {
    // QFileSystemModel reads a folder once and then follows it through a file
    // watcher; a fresh model reads it again from the disk
    InstallFileModel(FFileModel->rootPath());
}

} // namespace app
