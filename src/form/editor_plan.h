#pragma once
// The data editor's plan: which pages, boxes and field controls the editor
// window shows for a record, where each control sits, what it shows, and which
// controls are visible and enabled. Everything here is computed from the field
// definitions and the values of the record's row; the editor window only
// creates widgets from it and applies the states, so no rule lives twice.
//
// Contract:
// - `Build` makes the plan for a record: the nine pages in tab order, each with
//   its boxes in creation order (panels such as "Current" count as boxes), each
//   box with its controls in creation order. Gap entries (`IsGap`) take a slot
//   and a row but create no control.
// - `ApplyVersion` decides the pages (and the mizzen and inventory boxes) shown
//   for a freshly loaded row; the window's show commands change `Visible` of
//   pages and boxes afterwards, and `ApplyStates` leaves those alone.
// - `ApplyStates` evaluates every field-state rule against a row (and, given
//   the row as last loaded or saved, the change marks), re-evaluates the super
//   yacht and multihull pages, and lays the boxes out again (`Layout`). It may
//   be called after any value change; it depends on nothing but the plan and
//   the rows. A failure for one field is kept in `Errors` as
//   "\"%s\" while DoInit of \"%s\"" and the other fields go on.
// - Positions: boxes with `Relayout` place their visible controls only, gaps
//   closed; all others keep the creation layout (slot / rows per column), and a
//   hidden control has no position (column and row -1).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/field_value.h"
#include "fields/field_definitions.h"

class TZanDatRecord;

namespace form {

enum class TControlKind : std::uint8_t { ckEdit, ckCombo, ckCheck, ckDate, ckMemo, ckDisplay };

// "edit", "combo", "check", "date", "memo", "display".
QString KindName(TControlKind kind);

// Rows per column of a single-column box.
constexpr int kSingleColumn = 100;

struct TPlanControl {
    bool IsGap = false;          // an empty row, no control
    QString Field;               // dataset column name
    QString Name;                // panel: "Edit_<field>" or "Edit<n>_<field>"
    QString ControlName;         // "Control_<field>" or "Control<n>_<field>"
    QString ButtonName;          // "Button<n>_<field>" (only meaningful with HasButton)
    QString LabelName;           // "Label_<field>" or "Label<n>_<field>"
    QString MenuButtonName;      // "MenuButton_<field>" or "MenuButton<n>_<field>"
    int Number = 0;              // 0 for the first control of a field, 1 for the second, ...
    TControlKind Kind = TControlKind::ckEdit;
    QString Label;
    QString Hint;                // status-bar hint, with " (Rule %s)" when the field has a rule
    int LabelWidth = 0;          // label width override (0: the default)
    bool SwapButton = false;     // ISP: a right-aligned button that swaps ISP and ISPAlt
    const TFieldDef *Def = nullptr;   // nullptr for performance-feature options
    bool IsFeature = false;      // a performance-feature option
    int FeatureIndex = -1;       // its TPerformanceFeature
    QStringList Items;           // combo: descriptions shown
    QStringList StoredItems;     // combo: values stored, same order
    bool HasButton = false;      // a browse button beside the control
    QStringList Menu;            // menu-button entries; empty without
    bool ReadOnly = false;       // read-only setting: never enabled
    bool Obsolete = false;       // shown grey
    int Width = 0;               // width override (0: the field's own)
    int Slot = 0;                // creation position in the box, gaps counted

    // States (ApplyStates)
    bool Visible = true;
    bool Enabled = true;
    bool MenuShown = false;      // the menu (or swap) button is shown in the label's place
    int MenuChecked = -1;        // the menu entry checked when the menu opens; -1 none
    bool Changed = false;        // differs from the value at the last load or save
    bool Italic = false;         // an empty super yacht sail area showing its default
    QString Text;                // what the control shows
    // Position as shown (Layout); -1 when hidden.
    int Column = -1, Row = -1;
};

struct TPlanBox {
    QString Caption;
    int RowsPerColumn = kSingleColumn;
    int Installation = -1;       // n of a propeller installation box, else -1
    bool Relayout = false;       // shown re-laid out (visible controls only, gaps closed)
    bool Visible = true;
    std::vector<TPlanControl> Controls;
};

struct TPlanPage {
    QString Name;                // "tsGeneral" ...
    QString Caption;             // "&General" ...
    bool Visible = true;
    std::vector<TPlanBox> Boxes;
};

// The values the rules read: the editor's row, or a record.
class TPlanRow {
public:
    virtual ~TPlanRow() = default;
    // A field's value (null when empty or unknown); performance features by their column name.
    virtual TFieldValue Value(const QString &field) const = 0;
    // What an edit, date or memo control shows for the field.
    virtual QString DisplayText(const QString &field) const = 0;
    virtual bool IsOneDesign() const = 0;
    virtual bool HasMizzen() const = 0;
    // The measurement inventory holds an item of a standard kind (solid, ballast, tank).
    virtual bool HasStandardInventoryItems() const = 0;
    // The default area an empty super yacht sail-area field shows; 0 for none.
    virtual double DefaultSailArea(const QString &) const { return 0; }
};

// A row over a record's own fields.
class TRecordRow : public TPlanRow {
public:
    explicit TRecordRow(const TZanDatRecord &record) : FRecord(record) {}
    TFieldValue Value(const QString &field) const override;
    QString DisplayText(const QString &field) const override;
    bool IsOneDesign() const override;
    bool HasMizzen() const override;
    bool HasStandardInventoryItems() const override;
    double DefaultSailArea(const QString &field) const override;

private:
    const TZanDatRecord &FRecord;
};

// The description a combo shows for a stored text: found by code (ignoring
// case), else by number (so "1.0" finds "1"); a value not in the list shows itself.
QString ComboText(const QStringList &items, const QStringList &storedItems, const QString &stored);
// The index of that description in the list; -1 when the value shows itself or is empty.
int ComboIndex(const QStringList &storedItems, const QString &stored);

// A grid column whose visibility follows the pages shown.
struct TGridColumnState {
    QString Table;      // sail code or inventory code
    QString Column;     // field name
    bool Visible = true;
};

// One value a menu choice stores: field name and value (null clears the field).
struct TAssignment {
    QString Field;
    TFieldValue Value;
};

class TEditorPlan {
public:
    static TEditorPlan Build(const TFieldDefinitions &defs);

    std::vector<TPlanPage> Pages;
    const TFieldDefinitions *Definitions = nullptr;

    // Buttons outside the field controls.
    bool ShowInventoryButton = false;    // "Show Inventory": while the inventory boxes are hidden
    bool StrutDriveButton = false;       // "Select strut drive": strut installations
    bool StrutDriveEnabled = false;
    bool InventoryClearEnabled = true;

    // The grid columns that follow the super yacht and multihull pages (ApplyStates).
    std::vector<TGridColumnState> GridColumns;

    // Failures of the last ApplyStates, one message per field.
    QStringList Errors;

    void ApplyVersion(const TPlanRow &row);
    void ApplyStates(const TPlanRow &row, const TPlanRow *saved = nullptr);
    void Layout();
    // The "Show Inventory" button: both inventory boxes shown, the button hidden.
    void ShowInventory();

    // The strut installation box's caption: the flag description, with the
    // name of the standard drive whose four dimensions the row holds.
    QString StrutCaption(const TPlanRow &row) const;

    // What choosing entry `index` of a control's menu stores (empty: nothing,
    // the entry is checked already or there is no such entry).
    std::vector<TAssignment> MenuChoice(const TPlanControl &control, int index, const TPlanRow &row) const;
    // What the swap button of a control stores: ISP and ISPAlt exchanged.
    std::vector<TAssignment> SwapChoice(const TPlanControl &control, const TPlanRow &row) const;
    // The standard strut drives offered by "Select strut drive".
    QStringList StrutDrives() const;
    // What choosing strut drive `index` stores: its four dimensions in sdST1 ...
    // sdST4, in the row's units (imperial unless Metric is 1 or empty).
    std::vector<TAssignment> StrutChoice(int index, const TPlanRow &row) const;

    // First control of a field (exact name); nullptr when none.
    TPlanControl *Find(const QString &field);
    const TPlanControl *Find(const QString &field) const;
    // Every control of a field (gaps never).
    std::vector<TPlanControl *> FindAll(const QString &field);
    TPlanBox *FindBox(const QString &pageName, const QString &caption);
    const TPlanBox *FindBox(const QString &pageName, const QString &caption) const;
    TPlanPage *FindPage(const QString &pageName);
    const TPlanPage *FindPage(const QString &pageName) const;

    // Calls `f` on every control that is not a gap.
    void ForEachControl(const std::function<void(TPlanBox &, TPlanControl &)> &f);
};

// The control's width in design pixels (96 dpi) before the box's width
// override: display labels and flag combos 125; otherwise by the field's type.
int DesignControlWidth(const TPlanControl &control);

// A tab caption without its accelerator marks ("Center&board && DSS" -> "Centerboard & DSS").
QString PlainCaption(const QString &caption);

} // namespace form
