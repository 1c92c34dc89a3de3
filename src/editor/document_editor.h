#pragma once
// What the main window needs of a window that edits one measurement data file:
// its identity, its modified state, saving, reverting and the texts of its
// button on the document selector. The data editor (dat_document.h) derives
// from it.
//
// "Editor active" in the main window's enabling rules means the active child
// window is a TDocumentEditor whose IsBound() is true: an editor of a data-file
// document, a new unnamed one included (a new document is modified from the
// start and asks for a file name on its first save).

#include <QString>
#include <QWidget>

class QUndoStack;
class TZanDatRecord;

namespace editor {

class TDocumentEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The document's identity (app::DocumentIdentity of its data file), which
    // finds an open window again; empty for a new unnamed document.
    virtual QString Identity() const = 0;
    // An editor of a data-file document (see above).
    virtual bool IsBound() const = 0;
    // Unsaved changes; a document without a file of its own counts as modified.
    virtual bool Modified() const = 0;
    // The document's data file: the full path, or "NoName%d.dxt" for a new one.
    virtual QString DatFile() const = 0;

    // Writes the document to its file (asking for a name when it has none).
    // Raises ERavError; a cancelled save dialog ends silently.
    virtual void Save() = 0;
    // Asks for a new name (the dialog starts in `defaultFolder` for a document
    // without a file of its own) and saves there; false when the user cancelled.
    virtual bool SaveAs(const QString &defaultFolder) = 0;
    // Drops every unsaved change.
    virtual void Revert() = 0;
    virtual TZanDatRecord &Record() = 0;
    // Commits an edit the focused control still holds (before a save).
    virtual void CommitPendingEdit() {}
    // The document's edits, one undo step each; nullptr for a window without.
    virtual QUndoStack *UndoStack() const { return nullptr; }

    // The texts of the document's button on the selector: the caption (file
    // name without folder and extension), the window caption (the full path)
    // and the hint (the path, and for a document with a file of its own the
    // yacht name, sail number, class, offset file and the file's time).
    virtual QString SelectorCaption() const = 0;
    virtual QString WindowCaption() const = 0;
    virtual QString SelectorHint() const = 0;

signals:
    // An existing file was loaded or the document was saved: the main window
    // puts the file on its recent list. Connect it queued, so the list changes
    // after the load or save has finished.
    void FileLoadedOrSaved(const QString &path);
    // The selector texts or the modified state changed.
    void DocumentChanged();
};

} // namespace editor
