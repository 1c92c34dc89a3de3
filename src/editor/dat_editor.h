#pragma once
// TCustomDatEditor: the data editor's pages for one record. The window makes
// its widgets from the editor plan (form::TEditorPlan) and applies the plan's
// states; it decides nothing itself:
//   - a QTabWidget "tbCtrl" with one QScrollArea page per plan page
//     ("tsGeneral" ...), a page the plan hides is not a tab;
//   - a QGroupBox per box, its controls in a grid of label + control pairs at
//     the plan's column and row;
//   - per control the widget of its kind, named as the plan names it: the
//     label "Label_<field>", the control "Control_<field>" (a decimal edit, a
//     code combo, a three-state check box, a date edit with its calendar, a
//     memo or a display label) and, with a menu, the tool button
//     "MenuButton_<field>" shown in the label's place when the plan says so;
//   - visible, enabled, the change mark (bold label) and italics as the
//     plan's states give them;
//   - Ctrl+PageDown and Ctrl+PageUp anywhere in the editor select the next and
//     the previous tab, wrapping around at either end.
//
// Editing (the interface the document window builds on):
//   - the editor keeps the record's values in its one-row dataset (`DataSet`);
//     a control writes its value into the row when it commits (Enter, Tab,
//     focus loss, a list choice, a click, Delete, a menu entry) and Escape
//     restores what the row holds;
//   - `LoadRow` writes the record into the row and accepts it as the unchanged
//     state, `StoreRow` writes the row back into the record, `AcceptRow`
//     makes the current row the unchanged state (after a save), `CancelRow`
//     goes back to it;
//   - every committed edit is one step of `UndoStack`, named after the field;
//     the stack is clean exactly when the row equals the accepted state;
//   - `RowChanged` follows every change of the row (an edit, undo, redo,
//     cancel), after values and states are shown again; `HintChanged` gives
//     the status-bar text of the control that has the focus.

#include "form/editor_plan.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QUndoStack;
class QVBoxLayout;
class TDataSet;

class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TZanDatRecord;

namespace editor {

class TCustomDatEditor : public QWidget {
    Q_OBJECT
public:
    // Builds the pages for `record` (which must outlive the editor).
    explicit TCustomDatEditor(TZanDatRecord &record, QWidget *parent = nullptr);
    ~TCustomDatEditor() override;

    const form::TEditorPlan &Plan() const { return FPlan; }
    TZanDatRecord &Record() { return FRecord; }
    QTabWidget *Tabs() const { return FTabs; }

    // Evaluates the plan's states against the record again and shows them:
    // values, visibility, enabled state, marks and positions, the tabs shown.
    // Given the record as last loaded or saved, a field whose value differs
    // from it gets the change mark (a bold caption); without, no field has one.
    void Refresh(const TZanDatRecord *saved = nullptr);

    // The scroll area of a plan page (whether it is a tab now or not).
    QScrollArea *PageWidget(const QString &pageName) const;
    // The layout below the boxes of a plan page, where the page's tables go.
    QVBoxLayout *PageTableArea(const QString &pageName) const;

    // The one-row dataset the controls edit.
    TDataSet &DataSet();
    // Record -> row, accepted as the unchanged state; the undo history is cleared.
    void LoadRow();
    // Row -> record (commit a pending edit first).
    void StoreRow();
    // The current row becomes the unchanged state: no change marks, the undo
    // stack is clean here (its history is kept).
    void AcceptRow();
    // Back to the unchanged state; the undo history is cleared.
    void CancelRow();
    // The row differs from the unchanged state.
    bool RowModified() const;
    // Writes what the focused control holds and has not committed yet.
    void CommitPendingEdit();
    QUndoStack *UndoStack() const;
    // A notice on a field: the hint of its label and control, the control
    // coloured yellow (the automatic SPL adjustment); empty text removes it.
    void SetFieldNotice(const QString &field, const QString &text);
    // The size that shows the widest page without scrolling (the caller caps
    // it to the screen).
    QSize PreferredSize() const;

signals:
    // The row changed (edit, undo, redo, cancel); values and states are shown.
    void RowChanged();
    // The status-bar text for the control that has the focus ("" for none).
    void HintChanged(const QString &hint);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TControlWidgets {
        int Page = 0, Box = 0, Item = 0;   // indexes into the plan
        QLabel *Label = nullptr;
        QWidget *Control = nullptr;
        QToolButton *MenuButton = nullptr;
    };
    struct TBoxWidgets {
        int Page = 0, Box = 0;
        QGroupBox *Group = nullptr;
        QGridLayout *Grid = nullptr;
    };

    // Ctrl+PageDown / Ctrl+PageUp: the next or previous tab; false for other keys.
    bool SwitchTab(const QKeyEvent *event);
    void BuildPages();
    void BuildBox(int pageIndex, int boxIndex, QWidget *parent, TBoxWidgets &out);
    QWidget *CreateControl(const form::TPlanControl &c, QWidget *parent);
    void ShowValue(const TControlWidgets &w, const form::TPlanControl &c);
    void ApplyControlState(const TControlWidgets &w, const form::TPlanControl &c);
    void PlaceBox(const TBoxWidgets &box);
    void ShowTabs();

    TZanDatRecord &FRecord;
    form::TEditorPlan FPlan;
    QTabWidget *FTabs = nullptr;
    int FRowHeight = 0;
    std::vector<QScrollArea *> FPages;           // plan order
    std::vector<TBoxWidgets> FBoxes;
    std::vector<TControlWidgets> FControls;
};

} // namespace editor
