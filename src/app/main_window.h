#pragma once
// The main window: a multiple-document frame holding the data-file windows and
// the report windows, with the directory panel on the left, the document
// selector along the bottom, the toolbar, the menus and the commands that act
// on the active data-file window. It owns the recent-file list and decides how
// a file name becomes an open document.
//
// Every command is a QAction whose object name is the command's name (aNew,
// aOpen, aSave, …). Their enabled states are evaluated again whenever the event
// loop runs out of work (and after every command), from the active window:
// "editor active" is a data-file window (editor::TDocumentEditor, IsBound), and
// the commands that read the file from disk want it unmodified. Undo and Redo
// (Edit menu, Ctrl+Z and Ctrl+Shift+Z) act on the active window's undo stack
// and name the step they take.

#include "app/recent_files.h"
#include "app/settings.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QAction;
class QFileDialog;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QUrl;

namespace editor {
class TDocumentEditor;
}
namespace handoff {
class THandOffServer;
}
namespace online {
class TVersionCheck;
struct TVersionCheckResult;
}

namespace app {

class TDirectoryPanel;
class TDocSelector;
class TMdiClient;
class TPageScroller;

// Which command the shared merge/compare file dialog serves.
enum class TMergeCompareUse { mcMerge, mcCompare };

class TRAVEditorMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Caption "RAV Editor " + ProgramVersion; reads the window settings and the
    // recent list from the program's settings.
    explicit TRAVEditorMainForm(QWidget *parent = nullptr);
    ~TRAVEditorMainForm() override;

    // Opens the data file (a new unnamed document for an empty name), or brings
    // its open window to front. Raises ERavError: "File \"%s\" not Found" for a
    // missing file, the load error for one that does not read.
    void OpenDat(const QString &fileName);
    // The same; an error is shown in the error box. False on error.
    bool OpenDatReported(const QString &fileName);
    // Converts the legacy data file to the data file beside it (asking before
    // replacing one). False when the answer was No (nothing written); raises
    // the load or write error.
    bool ImportDat(const QString &fileName);

    QMdiArea *MdiArea() const;
    // The window of the document of `fileName` (same identity), or nullptr.
    QMdiSubWindow *DocumentWindow(const QString &fileName) const;
    // The active data-file window, or nullptr.
    editor::TDocumentEditor *ActiveEditor() const;

    // The single-instance link: files it names are opened one after another,
    // its activation request brings the window to front.
    void AttachHandOff(handoff::THandOffServer *server);
    // Restores the window from minimised, raises and activates it.
    void BringToFront();
    // Closes every document window (report windows first through their own
    // close); false when one refused (the user cancelled).
    bool CloseQuery();

    // Evaluates the commands' enabled states and the selector buttons now.
    void UpdateActions();

    // Opens or imports dropped files: a data file is opened, a legacy file
    // imported after the question "Import \"%s\"?". Files of other kinds are
    // left alone. Errors are reported one by one.
    void DropFiles(const QStringList &files);

    // The merge/compare file dialog, titled for `use` ("Merge from..." or
    // "Compare with...").
    QFileDialog *MergeCompareDialog(TMergeCompareUse use);

    const TRecentFiles &RecentFiles() const { return FRecent; }
    TDirectoryPanel *FileView() const { return FFileView; }
    TDocSelector *DocSelector() const { return FDocSelector; }
    // The window settings as they would be written now.
    TWindowSettings CurrentWindowSettings() const;
    // Writes the recent list and the window settings (done on close).
    void WriteSettings() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QAction *MakeAction(const char *name, const QString &caption, const QString &shortcut, const QString &hint,
                        const char *icon = nullptr);
    void CreateActions();
    void CreateMenusAndToolBar();
    void CreateWidgets();
    void ReadSettings();

    void AddRecent(const QString &path);
    void RebuildRecentMenu();
    void AddDocumentWindow(editor::TDocumentEditor *view);
    void RefreshSelector();
    void UpdateOpenFromList();
    void ShowFilePopup(const QPoint &globalPos);
    void FileListDoubleClicked(const QString &path);
    void OpenOrImportFromList(const QString &path);
    bool ImportAndOpen(const QString &file, bool ask);
    void OpenNext();
    void OnVersionChecked(const online::TVersionCheckResult &result);

    // command actions
    void DoOpen();
    void DoImport();
    void DoSave();
    void DoSaveAs();
    void DoMeasurementPrint();
    void DoRevert();
    // Undo (or redo) one edit of the active data file.
    void DoUndoRedo(bool undo);
    void DoMeasurementForm();
    void DoValidate();
    void DoCompare();
    void DoPrintSails();
    void DoRegister(bool checked);
    void DoCheckVersion();
    void DoAbout();
    void TileWindows(Qt::Orientation orientation);
    // Runs `command`, reporting an ERavError in the error box.
    void Guarded(const std::function<void()> &command);

    std::map<QString, QAction *> FActions;
    QAction *aNew, *aOpen, *aImport, *aSave, *aSaveAs, *aMeasurementPrint, *aMerge, *aRevert, *aUndo, *aRedo,
        *aBoatDrawing, *aSailDrawing, *aVisOffset, *aMeasurementForm, *aExit, *aValidate, *aCompare, *aConvertUnits,
        *aPrintSails, *aFileView, *aDocSelector, *aRegister, *aCheckVer, *aOpenFromList, *aRefreshList,
        *aTileHorizontally, *aTileVertically, *aCascade, *aAbout;

    TMdiClient *FMdiArea = nullptr;
    TDirectoryPanel *FFileView = nullptr;
    QSplitter *FMainSplitter = nullptr;
    TDocSelector *FDocSelector = nullptr;
    TPageScroller *FPgScroll = nullptr;
    QMenu *FFileMenu = nullptr;
    QMenu *FFilePopup = nullptr;
    QAction *FRecentDivider = nullptr;
    QAction *FExitDivider = nullptr;
    QList<QAction *> FRecentItems;
    TRecentFiles FRecent;

    QString FOpenFolder;      // the open dialog's previous folder
    QString FImportFolder;    // the import dialog's previous folder
    QFileDialog *FMergeDialog = nullptr;
    online::TVersionCheck *FVersionCheck = nullptr;

    int FFileViewWidth = kDefaultFileViewWidth;
    bool FShownOnce = false;
    bool FDestroying = false;
    QStringList FPendingOpens;
    bool FOpening = false;
    bool FUpdatePending = false;
};

} // namespace app
