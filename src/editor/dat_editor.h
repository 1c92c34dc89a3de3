#pragma once
// TCustomDatEditor: the data editor's pages for one record. The window makes
// its widgets from the editor plan (form::TEditorPlan) and applies the plan's
// states; it decides nothing itself:
//   - a QTabWidget "tbCtrl" with one QScrollArea page per plan page
//     ("tsGeneral" ...), a page the plan hides is not a tab;
//   - a QGroupBox per box, its field controls in a grid at the plan's column
//     and row; within a column of a box the captions have one width (the
//     widest caption, at least the plan's label width), so the controls line
//     up; a hidden field's panel is hidden;
//   - per control a panel "Edit_<field>" (TDatFieldEdit; a field's second
//     control "Edit1_<field>") holding the widgets named as the plan names
//     them: the label "Label_<field>", the control "Control_<field>" (a
//     decimal edit, a code combo, a three-state check box, a date edit with
//     its calendar, a memo or a display label), with a menu the tool button
//     "MenuButton_<field>" shown in the label's place when the plan says so,
//     and a browse button "Button<n>_<field>" where the plan asks for one
//     (FieldButtonClicked tells its click; the buttons are shown while that
//     signal is connected, as of the next Refresh);
//   - the boxes of a page arranged as its page calls for: on General the
//     Certificate box at the left, Owner (with its Address and Comments
//     boxes), Yacht and Hull to its right at one top and one height, the rig
//     measurements below them from the Certificate's left to the Yacht's
//     right, the rig details and the mizzen rig below at one width, the
//     foretriangles below Hull; the other pages likewise (Centerboard and DSS
//     side by side, Flotation's panels inside "Inclining test", the super
//     yacht's Miscellaneous box scrolling sideways when the page is narrower);
//   - a number edit is as wide as its value needs; a text edit shows the
//     start of its value and, when the value is cut, the whole in its tooltip;
//   - visible, enabled, the change mark (a green caption and bold text; a
//     check box: green text) and italics as the plan's states give them;
//     label colours and styles from the field's font description, obsolete
//     fields grey, a field notice yellow;
//   - Ctrl+PageDown and Ctrl+PageUp anywhere in the editor select the next and
//     the previous tab, wrapping around at either end;
//   - Enter in a control commits it and moves to the next control of the page,
//     column by column; the mouse wheel scrolls the page half a page per notch
//     (finer wheels and touchpads in proportion) and never changes a value;
//   - the General page's "Show additional data" button toggles the mizzen box
//     and the centreboard, canting keel and rating office pages.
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
//   - every committed edit is one step of `UndoStack`, named after the field
//     ("Edit LOA"; a menu entry or the ISP swap storing several fields is one
//     step); undo and redo show the control's page and focus the control; the
//     stack is clean at the accepted state (`RowModified` compares the row
//     itself, so editing a value back is unmodified too);
//   - `RowChanged` follows every change of the row (an edit, undo, redo,
//     cancel), after values and states are shown again; `HintChanged` gives
//     the status-bar text of the control that has the focus.

#include "form/dataset_row.h"
#include "form/editor_plan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QUndoStack;
class QVBoxLayout;
class TDataSet;
class TZanDatRecord;

namespace editor {

class TDatFieldEdit;

class TCustomDatEditor : public QWidget {
    Q_OBJECT
public:
    // Builds the pages for `record` (which must outlive the editor) and loads
    // the record into the row (LoadRow).
    explicit TCustomDatEditor(TZanDatRecord &record, QWidget *parent = nullptr);
    ~TCustomDatEditor() override;

    const form::TEditorPlan &Plan() const { return FPlan; }
    TZanDatRecord &Record() { return FRecord; }
    QTabWidget *Tabs() const { return FTabs; }

    // Evaluates the plan's states against the row again and shows what
    // changed: values, visibility, enabled state, change marks (against the
    // accepted row) and positions, the tabs shown.
    void Refresh();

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
    // The size that shows the General page whole: its content with the tab
    // bar and the frames (the caller adds its status bar and caps it to the
    // screen). It changes when the mizzen box is shown or hidden
    // (PreferredSizeChanged).
    QSize PreferredSize() const;

    // The show commands of "Show additional data" (checkable; checked while
    // the box or page is shown): mizzen, centreboard & DSS, canting keel,
    // rating office administration.
    QList<QAction *> ShowActions() const { return FShowActions; }
    // Focuses a field's first control, selecting its page.
    bool FocusField(const QString &field);

signals:
    // The row changed (edit, undo, redo, cancel); values and states are shown.
    void RowChanged();
    // The status-bar text for the control that has the focus ("" for none).
    void HintChanged(const QString &hint);
    // The field whose control has the focus ("" for none).
    void FieldFocused(const QString &field);
    // The mizzen box was shown or hidden: the window may fit itself to
    // PreferredSize again (unless maximised).
    void PreferredSizeChanged();
    // The browse button of a field's control was clicked.
    void FieldButtonClicked(const QString &field);
    // A value the user entered could not be stored (the control keeps the focus),
    // or the states of fields could not be worked out (one line per field).
    void EditFailed(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TEditCommand;
    friend class TEditCommand;

    struct TShown {                    // what the widgets show now, to change only what differs
        bool Valid = false;
        QString Text;
        bool Visible = false, Enabled = false, Changed = false, Italic = false, MenuShown = false;
        int MenuChecked = -1, Column = -1, Row = -1;
        TFieldValue Value;             // date controls: the value shown
    };
    struct TControlWidgets {
        int Page = 0, Box = 0, Item = 0;   // indexes into the plan
        TDatFieldEdit *Panel = nullptr;
        QToolButton *Button = nullptr;     // the browse button; nullptr without
        QLabel *Label = nullptr;
        QWidget *Control = nullptr;
        QToolButton *MenuButton = nullptr;
        QPalette LabelPalette;             // the label's own colours (FontStr), for the change mark
        TShown Shown;
    };
    struct TBoxWidgets {
        int Page = 0, Box = 0;
        QGroupBox *Group = nullptr;
        QGridLayout *Grid = nullptr;       // the field controls
        QVBoxLayout *Inner = nullptr;      // the grid, then boxes inside this box
        bool Placed = false;
        QString Caption;
        bool Visible = false;
    };
    // One changed column of the row: its index and values before and after.
    struct TCellChange {
        int Column = 0;
        TFieldValue Before, After;
    };

    // Ctrl+PageDown / Ctrl+PageUp: the next or previous tab; false for other keys.
    bool SwitchTab(const QKeyEvent *event);
    void BuildPages();
    void BuildBox(int pageIndex, int boxIndex, QWidget *parent, TBoxWidgets &out);
    void BuildExtraButtons();
    // Puts the boxes of every page where their page wants them.
    void ArrangePages();
    QGroupBox *BoxWidget(int pageIndex, const QString &caption) const;
    // One caption width for the panels of each column of a box.
    void FitCaptions(TBoxWidgets &box);
    QWidget *CreateControl(const form::TPlanControl &c, QWidget *parent);
    void ConnectControl(int index);
    void ShowValue(TControlWidgets &w, const form::TPlanControl &c, const form::TPlanRow &row);
    void ApplyControlState(TControlWidgets &w, const form::TPlanControl &c);
    void PlaceBox(TBoxWidgets &box);
    void ShowTabs();
    void ShowExtras();
    const form::TPlanControl &PlanOf(const TControlWidgets &w) const;
    int IndexOfControl(const QObject *o) const;

    // Editing
    // Writes the control's value into the row (one undo step when it changed).
    bool CommitControl(int index);
    // Shows the row's value again in the control.
    void RestoreControl(int index);
    // Changes the row through `write` (within one edit of the row) as one
    // undo step named `caption`, focusing control `index` on undo and redo.
    bool ChangeRow(int index, const QString &caption, const std::function<void(TDataSet &)> &write);
    bool Assign(int index, const QString &caption, const std::vector<form::TAssignment> &values);
    // Writes the values of one undo step (before or after) into the row.
    void WriteCells(const std::vector<TCellChange> &cells, bool after);
    void AfterRowChange(int focusIndex);
    void FocusControl(int index);
    void FocusNext(int index);
    void MenuChosen(int index, int entry);
    void SwapIsp(int index);
    void StrutDriveChosen(int drive);
    void ToggleShow(int which, bool on);
    bool ScrollPage(QObject *watched, QEvent *event);
    void ReportFailure(int index, const QString &message);
    bool Uncommitted(int index) const;

    TZanDatRecord &FRecord;
    form::TEditorPlan FPlan;
    std::unique_ptr<TDataSet> FDataSet;
    form::TRowValues FAccepted;          // the unchanged state
    QUndoStack *FUndo = nullptr;
    QTabWidget *FTabs = nullptr;
    int FRowHeight = 0;
    bool FShowing = false;               // values are being shown: controls do not commit
    int FWheelRemainder = 0;             // eighths of a degree not scrolled yet
    std::vector<QScrollArea *> FPages;   // plan order
    std::vector<QVBoxLayout *> FTableAreas;
    std::vector<QVBoxLayout *> FBoxAreas;  // per page: where its boxes are arranged
    std::vector<TBoxWidgets> FBoxes;
    std::vector<TControlWidgets> FControls;
    QHash<QString, QString> FNotices;    // field -> notice
    QStringList FReportedErrors;         // the plan's state errors last told
    QToolButton *FShowAdditional = nullptr;
    QList<QAction *> FShowActions;
    QToolButton *FShowInventory = nullptr;
    QToolButton *FStrutDrive = nullptr;
    bool FMizzenShown = false;           // the mizzen box as last shown
    QScrollArea *FSideways = nullptr;    // the super yacht's Miscellaneous box, scrolling sideways
};

} // namespace editor
