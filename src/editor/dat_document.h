#pragma once
// TDatEditor: the data editor as a document of the main window. It owns the
// record of one data file, the editor pages over it (TCustomDatEditor), the
// read-only grids of the record's tables and a status bar ("StatusBar") that
// shows the focused field's name and hint ("StatusFieldName",
// "StatusFieldHint"), or why a typed value was refused. Fields whose states
// could not be worked out are reported in an error box.
//
// Creating it for a file name loads the file and raises the load error
// ("Error loading data file \"%s\":\r%s"); no window is left behind then.
//   - an empty name makes a new document "NoName%d.dxt" (a counter of the
//     program's run, from 1): modified from the start, it asks for a file name
//     on its first save and answers to no path;
//   - a one-design file (".OD", any case) must exist ("File \"%s\" does not
//     exist."); its values make a new unnamed document whose `FileOff` names it;
//   - a legacy ".dat" file is read through the legacy reader: the document is
//     the ".dxt" of the same name, modified, and nothing is written until it is
//     saved; it answers to the ".dat" path, not to a ".dxt" namesake on disk;
//   - any other name is a data file of its own.
// What the load warned about is shown by ShowLoadWarnings ("Warning!"), which
// the caller runs once the window is on screen. An automatic adjustment of the
// spinnaker pole during the load is shown as a notice on the SPL field.
//
// Saving commits the pending edit, writes the row into the record and the
// record to its file (the former file kept as a numbered backup), then reads
// the file back. The undo history survives a save (the stack is clean there);
// Revert and a reload clear it. A save that fails or is cancelled accepts
// nothing: the document stays modified with its marks, and Revert afterwards
// brings the record and the window back to the last saved state together.

#include "editor/document_editor.h"

#include <QString>

#include <memory>

class QCloseEvent;
class QLabel;
class QStatusBar;
class QUndoStack;
class TZanDatRecord;

namespace editor {

class TCustomDatEditor;
class TEditorGrids;

class TDatEditor : public TDocumentEditor {
    Q_OBJECT
public:
    // Raises ERavError when the file does not load (see above).
    explicit TDatEditor(const QString &fileName, QWidget *parent = nullptr);
    ~TDatEditor() override;

    QString Identity() const override;
    bool IsBound() const override { return true; }
    bool Modified() const override;
    QString DatFile() const override { return FDatFile; }
    void Save() override;
    bool SaveAs(const QString &defaultFolder) override;
    void Revert() override;
    TZanDatRecord &Record() override { return *FDatRecord; }
    void CommitPendingEdit() override;
    QUndoStack *UndoStack() const override;

    QString SelectorCaption() const override;
    QString WindowCaption() const override;
    QString SelectorHint() const override;

    // The pages over the record.
    TCustomDatEditor *Editor() const { return FEditor; }
    TEditorGrids *Grids() const { return FGrids.get(); }
    QStatusBar *StatusBar() const { return FStatusBar; }
    // The document has no file of its own yet (new, one-design or legacy).
    bool NeedFileName() const { return FNeedFileName; }
    // The notice of an automatic spinnaker pole adjustment made by the load
    // ("SPL of ... has been automatically adjusted ..."); empty for none.
    QString SPLChangeMessage() const { return FSPLCHMessage; }
    // Shows what the load warned about in a warning box ("Warning!") and forgets it.
    void ShowLoadWarnings();
    // Reads the document's file again; every unsaved change and the undo
    // history are dropped.
    void Reload();
    // Asks "Save Changes?" for a modified document: Yes saves (true only once
    // the file is written), No drops the changes, Cancel keeps everything.
    // False while the question is open already.
    bool CloseQuery();

    // The size that shows the General page whole, capped to the screen.
    QSize sizeHint() const override;

    // The next new document's number (the counter above).
    static int NextNewDocumentNumber();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Load(const QString &fileName);
    void SetDatFile(const QString &fileName);
    void Prepare();
    void ShowSavedRecord();

    std::unique_ptr<TZanDatRecord> FDatRecord;
    QString FDatFile;
    QString FSourceFile;          // a legacy file read: the path it answers to
    bool FNeedFileName = false;
    bool FNewDocument = false;    // new or one-design: no folder of its own
    bool FClosingCL = false;      // the close question is open
    QString FSPLCHMessage;
    TCustomDatEditor *FEditor = nullptr;
    std::unique_ptr<TEditorGrids> FGrids;
    QStatusBar *FStatusBar = nullptr;
    QLabel *FFieldName = nullptr;
    QLabel *FFieldHint = nullptr;
};

} // namespace editor
