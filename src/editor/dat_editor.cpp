/*
 * Builds the data editor's tabbed pages from a plan made from the record's field definitions and
 * keeps a one-row dataset ("clDat") that mirrors the record while the user edits. The constructor
 * builds pages, boxes and controls, adds the extra buttons, arranges the boxes per page, wires
 * each control and finally loads the row. LoadRow copies the record into the row and keeps an
 * accepted copy; Refresh asks the plan for every control's state and redraws only what differs
 * from the cached `TShown`. A commit goes CommitControl, ChangeRow, an undo command, then
 * AfterRowChange (Refresh plus RowChanged). `FShowing` blocks commits while values are being
 * shown, and StoreRow writes the row back into the record.
 */
#include "editor/dat_editor.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "dataset/dataset.h"
#include "editor/field_edit.h"
#include "editor/my_check_box.h"
#include "editor/number_edit.h"
#include "editor/quill_combo_box.h"
#include "editor/wheel_guard.h"
#include "record/dat_record.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QPointer>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

namespace editor {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// Converts a size given for 96 dpi to the widget's logical dpi, truncating: 175 design pixels at
// 144 dpi give 175*144/96 = 262.
int Scaled(const QWidget *w, int designPixels) { return designPixels * w->logicalDpiX() / 96; }

// No definition means a text value; an ftR8 field is a float, the three integer types are
// integers, any other type is text.
TQuillComboBox::TValueKind ComboValueKind(const TFieldDef *def) {
    if (!def)
        return TQuillComboBox::TValueKind::Text;
    switch (def->FieldType) {
    case TZanFieldType::ftR8: return TQuillComboBox::TValueKind::Float;
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftUI: return TQuillComboBox::TValueKind::Integer;
    default: return TQuillComboBox::TValueKind::Text;
    }
}

// The keypad modifier is masked off, so Enter on the numeric keypad still counts as plain, while
// any Shift, Ctrl, Alt or Meta makes the key not plain.
bool PlainKey(const QKeyEvent *key) { return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

// "&" doubled: a menu entry shows its name as it is.
QString MenuCaption(const QString &entry) {
    // Qt reads a single "&" as an accelerator mark, so an entry "R&D" becomes "R&&D" and is shown
    // as "R&D" with no underlined letter.
    QString out = entry;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The colour of a changed field's caption (and of a changed check box's text); the notice colour
// below is the background of a field with a notice.
const QColor kChangedColour(0, 128, 0);
const QColor kNoticeColour(Qt::yellow);

} // namespace

// One committed edit of the row: the columns it changed, with their values
// before and after. Undo and redo write them and show the control edited.
class TCustomDatEditor::TEditCommand : public QUndoCommand {
public:
    // `control` is the index in FControls of the control that made the edit; undo and redo focus
    // it again.
    TEditCommand(TCustomDatEditor *editor, const QString &text, std::vector<TCellChange> cells, int control)
        : QUndoCommand(text), FEditor(editor), FCells(std::move(cells)), FControl(control) {}

    // Writes every cell's value from before the edit, then refreshes and focuses the edited
    // control.
    void undo() override {
        FEditor->WriteCells(FCells, false);
        FEditor->AfterRowChange(FControl);
    }
    void redo() override {
        // QUndoStack::push runs redo at once, but ChangeRow has already posted the new values and
        // run AfterRowChange itself; without this skip the cells would be written again and the
        // focus moved.
        if (FFirst) {   // the edit itself has written the row already
            FFirst = false;
            return;
        }
        FEditor->WriteCells(FCells, true);
        FEditor->AfterRowChange(FControl);
    }

private:
    TCustomDatEditor *FEditor;
    std::vector<TCellChange> FCells;
    int FControl;
    bool FFirst = true;
};

// Member order matters: the plan is built from the record's definitions before the body, and the
// row's columns must exist before the controls are created, since CreateControl asks the dataset
// for a column's valid characters.
TCustomDatEditor::TCustomDatEditor(TZanDatRecord &record, QWidget *parent)
    : QWidget(parent), FRecord(record), FPlan(form::TEditorPlan::Build(record.Definitions())),
      FDataSet(std::make_unique<TDataSet>(QStringLiteral("clDat"))) {
    setObjectName(QStringLiteral("DatEditor"));
    FRecord.MakeClientDataSet(*FDataSet);
    FDataSet->SetLogChanges(false);
    FDataSet->CreateDataSet();
    // The undo stack is a child of this widget; every TEditCommand on it keeps a raw pointer back
    // to this editor.
    FUndo = new QUndoStack(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("tbCtrl"));
    FTabs->setUsesScrollButtons(true);
    layout->addWidget(FTabs);
    // Changing the tab clears the hint shown in the status bar.
    connect(FTabs, &QTabWidget::currentChanged, this, [this] { emit HintChanged(QString()); });

    // every row of a box is as high as a one-line edit, an empty one (a gap) too
    FRowHeight = std::max({TDecimalLineEdit().sizeHint().height(), QComboBox().sizeHint().height(),
                           QDateEdit().sizeHint().height()});

    // BuildPages fills FControls and FBoxes, which BuildExtraButtons searches for the "PI" control
    // and its box; the extra buttons must exist before ArrangePages puts them into the page
    // layouts.
    BuildPages();
    BuildExtraButtons();
    ArrangePages();
    // Each connection captures the control's index into FControls, so that vector must keep its
    // order and size for the editor's life.
    for (int i = 0; i < static_cast<int>(FControls.size()); ++i)
        ConnectControl(i);
    // Fills the row from the record, takes the accepted copy, clears the undo history and shows
    // everything.
    LoadRow();
}

TCustomDatEditor::~TCustomDatEditor() {
    // the controls commit on focus loss: nothing may reach the row while the
    // window goes, so they go first, cut off from the editor
    FShowing = true;
    // Removing the filter and every signal link stops focus-out and editing-finished signals,
    // raised while the children are deleted, from reaching CommitControl.
    for (TControlWidgets &w : FControls) {
        w.Control->removeEventFilter(this);
        w.Control->disconnect(this);
    }
    for (QScrollArea *page : FPages)
        page->viewport()->removeEventFilter(this);
    // The pages are deleted here, while the row, plan and vectors still exist, rather than by
    // QWidget's destructor after these members are gone.
    qDeleteAll(FPages);
    FPages.clear();
    // The control and box entries hold pointers to the widgets just deleted, so they are cleared.
    FControls.clear();
    FBoxes.clear();
}

// Pages --------------------------------------------------------------------------------------

QScrollArea *TCustomDatEditor::PageWidget(const QString &pageName) const {
    // A page is found by the plan page's name, which BuildPages sets as the scroll area's object
    // name; nullptr when no page has that name.
    for (QScrollArea *p : FPages)
        if (p->objectName() == pageName)
            return p;
    return nullptr;
}

QVBoxLayout *TCustomDatEditor::PageTableArea(const QString &pageName) const {
    // FTableAreas runs parallel to FPages by page index; the result is the page's "_Tables" layout
    // below its boxes, nullptr for an unknown page.
    for (size_t i = 0; i < FPages.size(); ++i)
        if (FPages[i]->objectName() == pageName)
            return FTableAreas[i];
    return nullptr;
}

void TCustomDatEditor::BuildPages() {
    // One hidden scroll area per plan page; ShowTabs later inserts the visible ones as tabs.
    for (int pi = 0; pi < static_cast<int>(FPlan.Pages.size()); ++pi) {
        const form::TPlanPage &page = FPlan.Pages[pi];
        auto *area = new QScrollArea(this);
        area->setObjectName(page.Name);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->hide();
        // The filter on the viewport lets ScrollPage take the page's wheel events.
        area->viewport()->installEventFilter(this);   // the wheel scrolls by half pages
        auto *content = new QWidget;
        content->setObjectName(page.Name + QStringLiteral("_Content"));
        // the page's boxes as the page arranges them, below them the page's tables
        auto *outer = new QVBoxLayout(content);
        auto *boxes = new QVBoxLayout;
        boxes->setObjectName(page.Name + QStringLiteral("_Boxes"));
        outer->addLayout(boxes);
        auto *tables = new QVBoxLayout;
        tables->setObjectName(page.Name + QStringLiteral("_Tables"));
        outer->addLayout(tables);
        outer->addStretch(1);
        // FBoxes ends up in page order and, within a page, in plan order; the side-by-side and
        // one-below-the-other layouts in ArrangePages follow that order.
        for (int bi = 0; bi < static_cast<int>(page.Boxes.size()); ++bi) {
            TBoxWidgets box;
            BuildBox(pi, bi, content, box);
            FBoxes.push_back(box);
        }
        area->setWidget(content);
        // FPages, FTableAreas and FBoxAreas are parallel vectors indexed by the plan page's index.
        FPages.push_back(area);
        FTableAreas.push_back(tables);
        FBoxAreas.push_back(boxes);
    }
}

void TCustomDatEditor::BuildBox(int pageIndex, int boxIndex, QWidget *parent, TBoxWidgets &out) {
    const form::TPlanBox &box = FPlan.Pages[pageIndex].Boxes[boxIndex];
    out.Page = pageIndex;
    out.Box = boxIndex;
    out.Group = new QGroupBox(box.Caption, parent);
    out.Grid = new QGridLayout;
    // The horizontal gap between columns is the font's average character width, never less than 4
    // pixels.
    out.Grid->setHorizontalSpacing(std::max(4, out.Group->fontMetrics().averageCharWidth()));
    out.Grid->setVerticalSpacing(0);
    // the field controls, below them what is put into the box (boxes, tables)
    out.Inner = new QVBoxLayout(out.Group);
    out.Inner->addLayout(out.Grid);
    out.Inner->addStretch(1);   // a box taller than its controls keeps them at its top
    // the columns stand at the left; what is left over goes to a last, empty column
    int planColumns = 1;
    // The columns in use, from explicit columns and from slots: Column 1 alone gives 2, and Slot
    // 13 with 6 rows per column gives 13/6+1 = 3. std::max(1, ...) keeps a zero rows-per-column
    // from dividing by zero.
    for (const form::TPlanControl &c : box.Controls)
        planColumns = std::max({planColumns, c.Column + 1, c.Slot / std::max(1, box.RowsPerColumn) + 1});
    // The stretch goes to the first column past the used ones (column 3 in that example); a box
    // without controls gets none.
    if (!box.Controls.empty())
        out.Grid->setColumnStretch(planColumns, 1);
    for (int ci = 0; ci < static_cast<int>(box.Controls.size()); ++ci) {
        const form::TPlanControl &c = box.Controls[ci];
        // A gap gets no widgets, so an index into FControls differs from the plan index; `Item`
        // keeps the plan's index for PlanOf.
        if (c.IsGap)
            continue;
        TControlWidgets w;
        w.Page = pageIndex;
        w.Box = boxIndex;
        w.Item = ci;
        w.Panel = new TDatFieldEdit(c.Name, out.Group);
        if (c.Kind != form::TControlKind::ckCheck) {
            // a check box carries its caption itself
            w.Label = new QLabel(c.Label);
            w.Label->setObjectName(c.LabelName);
            w.Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w.Label->setToolTip(c.Hint);
            ApplyFontStr(w.Label, c.Def ? c.Def->FontStr : QString());
            if (c.Obsolete)
                SetTextColour(w.Label, Qt::gray);
            // The label's palette without the change mark, restored by ApplyControlState when the
            // field is no longer changed.
            w.LabelPalette = w.Label->palette();
        }
        w.Control = CreateControl(c, w.Panel);
        // A decimal edit takes its hint through SetHint; every other control takes it as a
        // tooltip.
        if (auto *edit = qobject_cast<TDecimalLineEdit *>(w.Control))
            edit->SetHint(c.Hint);
        else
            w.Control->setToolTip(c.Hint);
        // The menu button shows the field's label as its text; PlaceBox decides per layout whether
        // the panel shows it.
        if (!c.Menu.isEmpty() || c.SwapButton) {
            w.MenuButton = new QToolButton;
            w.MenuButton->setObjectName(c.MenuButtonName);
            w.MenuButton->setText(c.Label);
            w.MenuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
            w.MenuButton->setToolTip(c.SwapButton ? QStringLiteral("Click to swap ISP used with alternative value")
                                                  : c.Hint);
            if (!c.Menu.isEmpty()) {
                auto *menu = new QMenu(w.MenuButton);
                menu->setObjectName(c.MenuButtonName + QStringLiteral("_Menu"));
                // The action group is exclusive by default, so at most one entry of the field's
                // menu is checked at a time.
                auto *group = new QActionGroup(menu);
                for (const QString &entry : c.Menu) {
                    QAction *a = menu->addAction(MenuCaption(entry));
                    a->setCheckable(true);
                    group->addAction(a);
                }
                w.MenuButton->setMenu(menu);
                w.MenuButton->setPopupMode(QToolButton::InstantPopup);
            }
        }
        // The button's visibility is set by ShowExtras; a click only passes the field's name on
        // through FieldButtonClicked.
        if (c.HasButton) {
            // a browse button right of the control, as high as it and square
            w.Button = new QToolButton;
            w.Button->setObjectName(c.ButtonName);
            w.Button->setText(QStringLiteral("\u00b7\u00b7\u00b7"));
            QFont bold = w.Button->font();
            bold.setBold(true);
            w.Button->setFont(bold);
            w.Button->setFixedSize(FRowHeight, FRowHeight);
            w.Button->setToolTip(c.Hint);
            const QString field = c.Field;
            connect(w.Button, &QToolButton::clicked, this, [this, field] { emit FieldButtonClicked(field); });
        }
        w.Panel->SetParts(w.Label, w.MenuButton, w.Control, w.Button);
        // A memo's panel takes the memo's fixed height from CreateControl; every other panel is
        // one row high.
        w.Panel->setFixedHeight(c.Kind == form::TControlKind::ckMemo ? w.Control->height() : FRowHeight);
        FControls.push_back(w);
    }
}

void TCustomDatEditor::BuildExtraButtons() {
    // "Show additional data": the boxes and pages shown on request (placed on the General page)
    if (PageWidget(QStringLiteral("tsGeneral"))) {
        FShowAdditional = new QToolButton;
        FShowAdditional->setObjectName(QStringLiteral("ShowAdditionalData"));
        FShowAdditional->setText(QStringLiteral("Show additional data"));
        FShowAdditional->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(FShowAdditional);
        const char *captions[] = {"Show Mi&zzen", "Show &CenterBoard && DSS", "Show Canting &Keel",
                                  "Show Rating Office &Administration"};
        // The action's position is the `which` of ToggleShow and of the check marks in ShowExtras:
        // 0 is the mizzen rig, 1 to 3 are the centreboard, canting keel and administration pages.
        for (int i = 0; i < 4; ++i) {
            QAction *a = menu->addAction(QString::fromLatin1(captions[i]));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, i](bool on) { ToggleShow(i, on); });
            FShowActions << a;
        }
        FShowAdditional->setMenu(menu);
    }
    // "Show Inventory": in the place of the inventory boxes while they are hidden (placed on Flotation)
    if (FPlan.FindBox(QStringLiteral("tsIncTest"), QStringLiteral("Measurement inventory"))) {
        FShowInventory = new QToolButton;
        FShowInventory->setObjectName(QStringLiteral("ShowInventory"));
        FShowInventory->setText(QStringLiteral("Show Inventory"));
        connect(FShowInventory, &QToolButton::clicked, this, [this] {
            FPlan.ShowInventory();
            Refresh();
        });
    }
    // "Select strut drive": the standard drives' dimensions, right of the installation list
    const TControlWidgets *installation = nullptr;
    // The first control whose field is "PI" (the installation list) decides where the strut drive
    // button goes.
    for (const TControlWidgets &w : FControls)
        if (!installation && PlanOf(w).Field == QLatin1String("PI"))
            installation = &w;
    if (installation) {
        FStrutDrive = new QToolButton;
        FStrutDrive->setObjectName(QStringLiteral("SelectStrutDrive"));
        FStrutDrive->setText(QStringLiteral("Select strut drive"));
        FStrutDrive->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(FStrutDrive);
        // Each action's position is the drive index that StrutDriveChosen passes to the plan.
        const QStringList drives = FPlan.StrutDrives();
        for (int i = 0; i < drives.size(); ++i)
            connect(menu->addAction(MenuCaption(drives[i])), &QAction::triggered, this,
                    [this, i] { StrutDriveChosen(i); });
        FStrutDrive->setMenu(menu);
        // in the box's last grid column, which takes what the panels leave over
        for (const TBoxWidgets &box : FBoxes)
            if (box.Page == installation->Page && box.Box == installation->Box) {
                // The last column with a stretch is the empty one added by BuildBox past the used
                // columns; with none it stays column 0. The button sits in row 0 there.
                int last = 0;
                for (int c = 0; c < box.Grid->columnCount(); ++c)
                    if (box.Grid->columnStretch(c) > 0)
                        last = c;
                box.Grid->addWidget(FStrutDrive, 0, last, Qt::AlignLeft | Qt::AlignVCenter);
            }
    }
}

QGroupBox *TCustomDatEditor::BoxWidget(int pageIndex, const QString &caption) const {
    // The first box on the page whose plan caption matches; nullptr when none does.
    for (const TBoxWidgets &b : FBoxes)
        if (b.Page == pageIndex && FPlan.Pages[b.Page].Boxes[b.Box].Caption == caption)
            return b.Group;
    return nullptr;
}

namespace {

// A scroll area that scrolls its box sideways only: as high as the box and
// its scroll bar, and content with any width the page gives it.
class TSidewaysScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The height always includes the horizontal scroll bar, so showing the bar never covers the
    // box's lowest row.
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return QSize(content.width(), content.height() + horizontalScrollBar()->sizeHint().height());
    }
    // A minimum width of 0 lets the page make the scroller narrower than its box, which then
    // scrolls instead of widening the page.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

// A box of the page that holds only a picture: square.
void MakeSquare(QWidget *box, int side) {
    // Fixes both sides, so layouts neither stretch nor shrink the picture box.
    box->setFixedSize(side, side);
}

// Adds `w` (when there is one) to `layout` at the left and the top.
void AddTopLeft(QBoxLayout *layout, QWidget *w) {
    // A null widget is skipped, so a box that this plan lacks leaves no hole.
    if (w)
        layout->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

void TCustomDatEditor::ArrangePages() {
    // Each known page gets its own arrangement of boxes found by caption; a caption that this plan
    // lacks is skipped.
    for (int pi = 0; pi < static_cast<int>(FPlan.Pages.size()); ++pi) {
        const QString &name = FPlan.Pages[pi].Name;
        QVBoxLayout *area = FBoxAreas[static_cast<size_t>(pi)];
        QWidget *content = FPages[static_cast<size_t>(pi)]->widget();
        auto box = [&](const char *caption) { return BoxWidget(pi, QString::fromUtf8(caption)); };
        // a box inside another one, below the other's own controls
        auto nest = [&](QGroupBox *inner, QGroupBox *outer, bool flat) {
            if (!inner || !outer)
                return;
            for (TBoxWidgets &b : FBoxes)
                if (b.Group == outer) {
                    inner->setFlat(flat);
                    b.Inner->insertWidget(b.Inner->count() - 1, inner);   // above the closing stretch
                }
        };
        // All spacing between boxes is 4 design pixels, scaled to the page's dpi.
        const int gap = Scaled(content, 4);
        if (name == QLatin1String("tsGeneral")) {
            QGroupBox *owner = box("Owner");
            nest(box("Address"), owner, false);
            nest(box("Comments"), owner, false);
            auto *grid = new QGridLayout;
            grid->setSpacing(gap);
            // Certificate, then Owner, Yacht and Hull at its top, these three one height
            if (QGroupBox *b = box("Certificate"))
                grid->addWidget(b, 0, 0, Qt::AlignTop);
            int column = 1;
            // The column grows only for boxes that exist, so a missing Owner puts Yacht into
            // column 1.
            for (const char *caption : {"Owner", "Yacht", "Hull"})
                if (QGroupBox *b = box(caption))
                    grid->addWidget(b, 0, column++);
            // the rig measurements below them, from the Certificate's left to the Yacht's right
            if (QGroupBox *b = box("Rig measurements"))
                grid->addWidget(b, 1, 0, 1, 3, Qt::AlignTop);
            // the foretriangles below Hull, right of the rig measurements; the show button below them
            auto *right = new QVBoxLayout;
            right->setSpacing(gap);
            AddTopLeft(right, box("Flying headsail foretriangles"));
            // FShowAdditional is null when there is no General page; AddTopLeft skips it then.
            AddTopLeft(right, FShowAdditional);
            right->addStretch(1);
            grid->addLayout(right, 1, 3);
            // the rig details, below them the mizzen rig at the same width
            auto *rig = new QVBoxLayout;
            rig->setSpacing(gap);
            for (const char *caption : {"Rig details", "Mizzen rig"})
                if (QGroupBox *b = box(caption))
                    rig->addWidget(b);
            grid->addLayout(rig, 2, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
            // Column 4 takes the extra width, keeping the boxes at the left.
            grid->setColumnStretch(4, 1);
            area->addLayout(grid);
        } else if (name == QLatin1String("tsIncTest")) {
            // the panels of the inclining test inside its box
            QGroupBox *test = box("Inclining test");
            // The three calculation panels go flat inside the inclining test box, below its own
            // controls.
            for (const char *caption : {"Current", "Statistical (1989)", "Pre-1989"})
                nest(box(caption), test, true);
            auto *row = new QHBoxLayout;
            row->setSpacing(gap);
            // Freeboards at the top left, the club box below it at its width
            auto *left = new QVBoxLayout;
            left->setSpacing(gap);
            for (const char *caption : {"Freeboards", "Club-only details"})
                if (QGroupBox *b = box(caption))
                    left->addWidget(b);
            left->addStretch(1);
            // the stability calculation right of it, below it the inclining test and the inventory
            auto *right = new QVBoxLayout;
            right->setSpacing(gap);
            AddTopLeft(right, box("Stability calculation"));
            AddTopLeft(right, test);
            if (FShowInventory) {
                // The inventory button moves onto this page's content and is at least as wide as
                // the Freeboards box.
                FShowInventory->setParent(content);
                if (QGroupBox *freeboards = box("Freeboards"))
                    FShowInventory->setMinimumWidth(freeboards->sizeHint().width());
                AddTopLeft(right, FShowInventory);
            }
            AddTopLeft(right, box("Measurement inventory"));
            AddTopLeft(right, box("Inventory item details"));
            right->addStretch(1);
            row->addLayout(left);
            row->addLayout(right);
            row->addStretch(1);
            area->addLayout(row);
        } else if (name == QLatin1String("tsCenterboard") || name == QLatin1String("tsSailsInv") ||
                   name == QLatin1String("tsRoAdmin")) {
            // side by side, 4 pixels apart
            auto *row = new QHBoxLayout;
            row->setSpacing(gap);
            // The page's boxes in plan order, left to right.
            for (const TBoxWidgets &b : FBoxes)
                if (b.Page == pi)
                    AddTopLeft(row, b.Group);
            row->addStretch(1);
            area->addLayout(row);
        } else if (name == QLatin1String("tsSYRA")) {
            auto *top = new QHBoxLayout;
            top->setSpacing(gap);
            AddTopLeft(top, box("Superstructure"));
            AddTopLeft(top, box("OPFs"));
            top->addStretch(1);
            area->addLayout(top);
            // Miscellaneous scrolls sideways when the page is narrower than the box
            if (QGroupBox *misc = box("Miscellaneous")) {
                auto *scroller = new TSidewaysScroller(content);
                scroller->setObjectName(QStringLiteral("MiscellaneousScroller"));
                scroller->setFrameShape(QFrame::NoFrame);
                scroller->setWidgetResizable(true);
                scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                auto *holder = new QWidget;
                auto *holderLayout = new QHBoxLayout(holder);
                holderLayout->setContentsMargins(0, 0, 0, 0);
                holderLayout->addWidget(misc, 0, Qt::AlignLeft | Qt::AlignTop);
                holderLayout->addStretch(1);
                scroller->setWidget(holder);
                area->addWidget(scroller);
                FSideways = scroller;
            }
            auto *bottom = new QHBoxLayout;
            bottom->setSpacing(gap);
            auto *sails = new QVBoxLayout;
            sails->setSpacing(gap);
            AddTopLeft(sails, box("Rig"));
            AddTopLeft(sails, box("Sails"));
            // A box whose caption is empty, below the sails box.
            AddTopLeft(sails, box(""));
            sails->addStretch(1);
            bottom->addLayout(sails);
            if (QGroupBox *picture = box("Certificate boat picture")) {
                // The picture box is 220 design pixels square, scaled.
                MakeSquare(picture, Scaled(picture, 220));
                bottom->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
            }
            bottom->addStretch(1);
            area->addLayout(bottom);
        } else {
            // one below the other (Propeller: the installation boxes below General)
            for (const TBoxWidgets &b : FBoxes)
                if (b.Page == pi)
                    AddTopLeft(area, b.Group);
        }
    }
}


QWidget *TCustomDatEditor::CreateControl(const form::TPlanControl &c, QWidget *parent) {
    QWidget *control = nullptr;
    switch (c.Kind) {
    case form::TControlKind::ckEdit: {
        auto *edit = new TDecimalLineEdit(parent);
        if (c.Def) {
            // Only ftR8 edits are float edits.
            edit->SetFloatField(c.Def->FieldType == TZanFieldType::ftR8);
            // the characters the row's column accepts (a number field: digits, sign, separator)
            if (const TDataColumn *column = FDataSet->FindField(c.Field))
                edit->SetValidChars(column->ValidChars());
            if (c.Def->HasAlignment && c.Def->Alignment == TFieldAlignment::taRightJustify)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        edit->setReadOnly(c.ReadOnly);
        control = edit;
        break;
    }
    case form::TControlKind::ckCombo: {
        auto *combo = new TQuillComboBox(parent);
        combo->SetItems(c.Items, c.StoredItems);
        combo->SetValueKind(ComboValueKind(c.Def));
        combo->SetReadOnly(c.ReadOnly);
        // Combos and date edits get the wheel guard; edits, check boxes and memos do not.
        TWheelGuard::Install(combo);
        control = combo;
        break;
    }
    case form::TControlKind::ckCheck: {
        auto *check = new TmyCheckBox(c.Label, parent);
        check->SetReadOnly(c.ReadOnly);
        control = check;
        break;
    }
    case form::TControlKind::ckDate: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(textformat::DisplayLocale().dateFormat(QLocale::ShortFormat));
        // an empty date shows nothing: the minimum date stands for it
        date->setMinimumDate(QDate(1899, 12, 30));
        // Qt shows the special value text when the date equals the minimum, so 30/12/1899 is drawn
        // as a blank.
        date->setSpecialValueText(QStringLiteral(" "));
        date->setReadOnly(c.ReadOnly);
        // With keyboard tracking off the date's value changes only when typing finishes, not on
        // each digit.
        date->setKeyboardTracking(false);
        TWheelGuard::Install(date);
        control = date;
        break;
    }
    case form::TControlKind::ckMemo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setReadOnly(c.ReadOnly);
        // Tab moves to the next control instead of typing a tab into the memo.
        memo->setTabChangesFocus(true);
        // the owner's address four lines high, other memos five; the
        // secondary address keeps its lines (both scroll bars), the others wrap
        const bool address = c.Field == QLatin1String("Address");
        const bool secondary = c.Field == QLatin1String("SecAddress");
        const int lines = address ? 4 : 5;
        memo->setLineWrapMode(secondary ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(secondary ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // The frame around the lines: with a frame width of 1 and a document margin of 4 this is
        // 2+8 = 10, so the address at a line spacing of 16 is 4*16+10 = 74 pixels high.
        const int frame = 2 * memo->frameWidth() + 2 * static_cast<int>(memo->document()->documentMargin()) +
                          (secondary ? memo->horizontalScrollBar()->sizeHint().height() : 0);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + frame);
        memo->setMinimumWidth(memo->fontMetrics().averageCharWidth() * 28);
        memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        control = memo;
        break;
    }
    case form::TControlKind::ckDisplay: {
        auto *label = new QLabel(parent);
        label->setFrameShape(QFrame::StyledPanel);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        control = label;
        break;
    }
    }
    control->setObjectName(c.ControlName);
    // Every control's events pass through eventFilter (keys, focus, wheel).
    control->installEventFilter(this);
    // the control's width by its kind and type (a box's width override is the
    // panel's: it widens the caption); a list or a date never cuts its text, a
    // number edit is as wide as its value needs
    const int pixels = Scaled(control, form::DesignControlWidth(c));
    switch (c.Kind) {
    case form::TControlKind::ckCombo:
    case form::TControlKind::ckDate: {
        // as wide as its widest entry needs in bold type (the change mark)
        const QFont plain = control->font();
        QFont bold = plain;
        bold.setBold(true);
        control->setFont(bold);
        const int needed = control->sizeHint().width();
        control->setFont(plain);
        control->setFixedWidth(std::max({pixels, needed, control->sizeHint().width()}));
        break;
    }
    case form::TControlKind::ckEdit: {
        auto *edit = static_cast<TDecimalLineEdit *>(control);
        const bool number = c.Def && (c.Def->FieldType == TZanFieldType::ftR8 || c.Def->FieldType == TZanFieldType::ftI4 ||
                                      c.Def->FieldType == TZanFieldType::ftUI2 || c.Def->FieldType == TZanFieldType::ftUI);
        if (number && c.Def->FieldType == TZanFieldType::ftR8) {
            // five digits before the separator and the field's decimals ("64500.00")
            const int scale = c.Def->Scale;
            // A field with scale 2 gives "99999.99", with scale 0 just "99999"; the float edit is
            // at least as wide as that sample needs.
            const QString sample = QStringLiteral("99999") + (scale > 0 ? QStringLiteral(".") + QString(scale, QLatin1Char('9')) : QString());
            edit->SetFitToText(true, std::max(pixels, edit->WidthFor(sample)));
        } else {
            // Integer fields fit their text with the design width; text fields pass false and keep
            // the design width.
            edit->SetFitToText(number, pixels);
        }
        break;
    }
    case form::TControlKind::ckDisplay:
        // at least its design width, wider when its text needs it
        control->setMinimumWidth(pixels);
        break;
    case form::TControlKind::ckCheck:
    case form::TControlKind::ckMemo:
        break;
    }
    if (c.Kind != form::TControlKind::ckMemo)
        control->setFixedHeight(FRowHeight);
    if (c.Obsolete)
        SetTextColour(control, Qt::gray);   // obsolete fields are shown grey
    return control;
}

void TCustomDatEditor::ConnectControl(int index) {
    TControlWidgets &w = FControls[static_cast<size_t>(index)];
    const form::TPlanControl &c = PlanOf(w);
    switch (c.Kind) {
    case form::TControlKind::ckEdit: {
        auto *edit = static_cast<TDecimalLineEdit *>(w.Control);
        // The index captured here is the control's place in FControls, the one CommitControl
        // expects.
        connect(edit, &TDecimalLineEdit::Committed, this, [this, index] { CommitControl(index); });
        // The request moves the focus on only when the edit holds no uncommitted text, so a value
        // ReportFailure left for correcting keeps the focus.
        connect(edit, &TDecimalLineEdit::CommitRequested, this, [this, index, edit] {
            if (!edit->Uncommitted())   // a refused value keeps the focus
                FocusNext(index);
        });
        break;
    }
    case form::TControlKind::ckCombo:
        connect(static_cast<TQuillComboBox *>(w.Control), &TQuillComboBox::Committed, this,
                [this, index] { CommitControl(index); });
        break;
    case form::TControlKind::ckCheck:
        connect(static_cast<TmyCheckBox *>(w.Control), &TmyCheckBox::Committed, this,
                [this, index] { CommitControl(index); });
        break;
    case form::TControlKind::ckDate: {
        auto *date = static_cast<QDateEdit *>(w.Control);
        connect(date, &QDateEdit::editingFinished, this, [this, index] { CommitControl(index); });
        // a day chosen in the calendar is committed at once
        if (QCalendarWidget *calendar = date->calendarWidget())
            connect(calendar, &QCalendarWidget::clicked, this, [this, index, date](QDate day) {
                date->setDate(day);
                CommitControl(index);
            });
        break;
    }
    case form::TControlKind::ckMemo:
    case form::TControlKind::ckDisplay:
        break;   // a memo commits when it loses the focus (eventFilter)
    }
    if (w.MenuButton) {
        if (QMenu *menu = w.MenuButton->menu()) {
            const QList<QAction *> actions = menu->actions();
            // The action's position is the entry index that MenuChosen gives to the plan, matching
            // c.Menu.
            for (int i = 0; i < actions.size(); ++i)
                connect(actions[i], &QAction::triggered, this, [this, index, i] { MenuChosen(index, i); });
        } else if (c.SwapButton) {
            // A swap button has no menu: a click swaps the field with its alternative at once.
            connect(w.MenuButton, &QToolButton::clicked, this, [this, index] { SwapIsp(index); });
        }
    }
}

const form::TPlanControl &TCustomDatEditor::PlanOf(const TControlWidgets &w) const {
    // `Item` is the plan's own control index (gaps included), so this reads the control's current
    // state in FPlan.
    return FPlan.Pages[w.Page].Boxes[w.Box].Controls[w.Item];
}

int TCustomDatEditor::IndexOfControl(const QObject *o) const {
    // Walks up the parent chain, so a widget inside a control (such as a date edit's inner line
    // edit holding the focus) maps to that control; -1 when no ancestor is one.
    for (; o; o = o->parent())
        for (size_t i = 0; i < FControls.size(); ++i)
            if (FControls[i].Control == o)
                return static_cast<int>(i);
    return -1;
}

// Showing --------------------------------------------------------------------------------------

void TCustomDatEditor::ShowValue(TControlWidgets &w, const form::TPlanControl &c, const form::TPlanRow &row) {
    TShown &s = w.Shown;
    switch (c.Kind) {
    case form::TControlKind::ckEdit: {
        auto *edit = static_cast<TDecimalLineEdit *>(w.Control);
        // An edit is shown again when the cache is invalid, the plan's text changed, or the edit's
        // own text differs from it, as after typing that was not committed.
        if (!s.Valid || s.Text != c.Text || edit->text() != c.Text)
            edit->ShowText(c.Text);
        break;
    }
    case form::TControlKind::ckCombo: {
        auto *combo = static_cast<TQuillComboBox *>(w.Control);
        if (c.Def) {
            // the entry the plan shows (found by code or by number), else the value itself
            const QString stored = row.DisplayText(c.Field);
            combo->ShowIndex(form::ComboIndex(c.StoredItems, stored), stored);
        } else {
            // a performance feature: the plan's text is the option's name
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(c.Items.indexOf(c.Text));
        }
        break;
    }
    case form::TControlKind::ckCheck:
        static_cast<TmyCheckBox *>(w.Control)->ShowValue(c.Text);
        break;
    case form::TControlKind::ckDate: {
        auto *date = static_cast<QDateEdit *>(w.Control);
        const TFieldValue v = row.Value(c.Field);
        // Blocked so setDate raises no signal; a value that is not a date shows the minimum, the
        // blank.
        const QSignalBlocker block(date);
        if (v.kind() == TFieldValue::Kind::DateTime)
            date->setDate(textformat::DayNumberToDate(v.dateTime()));
        else
            date->setDate(date->minimumDate());
        // The date's stored value, compared by CommitControl, Uncommitted and Refresh.
        s.Value = v;
        break;
    }
    case form::TControlKind::ckMemo: {
        auto *memo = static_cast<QPlainTextEdit *>(w.Control);
        const QString text = textformat::ToLineFeeds(c.Text);
        // Only a different text is set, since setPlainText would reset the cursor and the memo's
        // own undo.
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        break;
    }
    case form::TControlKind::ckDisplay:
        static_cast<QLabel *>(w.Control)->setText(c.Text);
        break;
    }
    // Every kind records the plan's text it now shows.
    s.Text = c.Text;
}

void TCustomDatEditor::ApplyControlState(TControlWidgets &w, const form::TPlanControl &c) {
    // A read-only field is disabled like one the plan disables, and so is its caption.
    const bool enabled = c.Enabled && !c.ReadOnly;
    w.Control->setEnabled(enabled);
    if (w.Label)
        w.Label->setEnabled(enabled);
    // the change mark: a green caption, and bold text (a check box: green text)
    QFont controlFont = w.Control->font();
    controlFont.setItalic(c.Italic);
    const bool check = c.Kind == form::TControlKind::ckCheck;
    // Changed fields get bold text except check boxes, whose text turns green below instead.
    controlFont.setBold(c.Changed && !check);
    w.Control->setFont(controlFont);
    if (w.Label) {
        if (c.Changed) {
            // The mark starts from the saved palette, so removing it needs no undoing of other
            // colours.
            QPalette pal = w.LabelPalette;
            pal.setColor(QPalette::WindowText, kChangedColour);
            w.Label->setPalette(pal);
        } else {
            w.Label->setPalette(w.LabelPalette);
        }
    }
    if (check)
        SetTextColour(w.Control, c.Changed ? kChangedColour : c.Obsolete ? QColor(Qt::gray) : QColor());
    if (w.MenuButton) {
        QFont f = w.MenuButton->font();
        f.setBold(c.Changed);
        w.MenuButton->setFont(f);
        // the menu stays usable while its field's control is disabled: a special
        // value (TL "Tapered") or a default (CREW) is left through the menu
        w.MenuButton->setEnabled(!c.ReadOnly);
        if (QMenu *menu = w.MenuButton->menu()) {
            const QList<QAction *> actions = menu->actions();
            // Only the entry at MenuChecked stays checked; an index outside the menu leaves none
            // checked.
            for (int i = 0; i < actions.size(); ++i)
                actions[i]->setChecked(i == c.MenuChecked);
        }
    }
    // a notice: hint and yellow background
    const QString notice = FNotices.value(c.Field);
    // A notice, such as the SPL adjustment the document sets, takes the place of the plan's hint
    // until it is removed.
    const QString hint = notice.isEmpty() ? c.Hint : notice;
    if (auto *edit = qobject_cast<TDecimalLineEdit *>(w.Control))
        edit->SetHint(hint);   // a cut text shows itself above the hint
    else
        w.Control->setToolTip(hint);
    if (w.Label)
        w.Label->setToolTip(hint);
    SetBackground(w.Control, notice.isEmpty() ? QColor() : kNoticeColour);
}

void TCustomDatEditor::PlaceBox(TBoxWidgets &box) {
    const form::TPlanBox &plan = FPlan.Pages[box.Page].Boxes[box.Box];
    // The title is set on the first placement and whenever the plan's caption changes.
    if (box.Caption != plan.Caption || !box.Placed) {
        box.Group->setTitle(plan.Caption);   // a caption may follow the values (the strut installation)
        box.Caption = plan.Caption;
    }
    box.Group->setVisible(plan.Visible);
    box.Visible = plan.Visible;
    box.Placed = true;
    int lastRow = -1;
    for (TControlWidgets &w : FControls) {
        if (w.Page != box.Page || w.Box != box.Box)
            continue;
        const form::TPlanControl &c = plan.Controls[w.Item];
        // Each panel is taken out and put back at the plan's current cell; a hidden one stays out
        // of the grid.
        box.Grid->removeWidget(w.Panel);
        // A panel shows only when visible and placed at a non-negative column and row.
        const bool shown = c.Visible && c.Column >= 0 && c.Row >= 0;
        w.Panel->MenuButtonVisible(c.MenuShown);
        w.Panel->setVisible(shown);
        // These cache fields are the ones Refresh compares to decide whether the box needs placing
        // again.
        w.Shown.Visible = c.Visible;
        w.Shown.MenuShown = c.MenuShown;
        w.Shown.Column = c.Column;
        w.Shown.Row = c.Row;
        if (!shown)
            continue;
        lastRow = std::max(lastRow, c.Row);
        if (c.Kind == form::TControlKind::ckMemo)
            box.Grid->addWidget(w.Panel, c.Row, c.Column);   // a memo fills its box
        else
            box.Grid->addWidget(w.Panel, c.Row, c.Column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // rows up to the last one in use keep their height even when empty (a gap
    // leaves its row free); rows beyond it, left from an earlier layout, take none
    for (const form::TPlanControl &c : plan.Controls)
        if (c.IsGap && c.Row >= 0 && !plan.Relayout)
            lastRow = std::max(lastRow, c.Row);
    // Controls in rows 0 to 3 and a gap in row 5 give rows 0 to 5 one row height; a row 6 left
    // from an earlier layout gets 0.
    for (int r = 0; r < box.Grid->rowCount(); ++r)
        box.Grid->setRowMinimumHeight(r, r <= lastRow ? FRowHeight : 0);
    FitCaptions(box);
}

void TCustomDatEditor::FitCaptions(TBoxWidgets &box) {
    // Caption widths are shared per column, so the controls of one column line up.
    const form::TPlanBox &plan = FPlan.Pages[box.Page].Boxes[box.Box];
    // per column: the widest caption shown, at least the plan's label width and
    // what the box's width override leaves beside the control
    std::map<int, int> widths;
    for (const TControlWidgets &w : FControls) {
        if (w.Page != box.Page || w.Box != box.Box)
            continue;
        const form::TPlanControl &c = plan.Controls[w.Item];
        // Hidden and unplaced controls and memos take no part in a column's caption width.
        if (c.Column < 0 || !c.Visible || c.Kind == form::TControlKind::ckMemo)
            continue;
        int width = w.Panel->CaptionWidthNeeded();
        if (c.LabelWidth > 0)
            width = std::max(width, Scaled(w.Panel, c.LabelWidth));
        if (c.Width > 0 && c.Kind != form::TControlKind::ckCheck)
            width = std::max(width, Scaled(w.Panel, c.Width - form::DesignControlWidth(c)));
        int &column = widths[c.Column];
        column = std::max(column, width);
    }
    for (TControlWidgets &w : FControls) {
        if (w.Page != box.Page || w.Box != box.Box)
            continue;
        const form::TPlanControl &c = plan.Controls[w.Item];
        const auto it = widths.find(c.Column);
        // Only a width that differs is set; a control whose column has no entry keeps its caption
        // width.
        if (it != widths.end() && w.Panel->CaptionWidth() != it->second)
            w.Panel->SetCaptionWidth(it->second);
    }
}

void TCustomDatEditor::ShowTabs() {
    QWidget *current = FTabs->currentWidget();
    // `tab` counts the visible pages so far, so a page shown again goes to its plan position: with
    // A, B, C and B hidden, A is tab 0 and C tab 1; showing B inserts it at 1.
    int tab = 0;
    for (int pi = 0; pi < static_cast<int>(FPlan.Pages.size()); ++pi) {
        const form::TPlanPage &page = FPlan.Pages[pi];
        QScrollArea *area = FPages[pi];
        const int at = FTabs->indexOf(area);
        if (!page.Visible) {
            if (at >= 0)
                FTabs->removeTab(at);
            area->hide();
            continue;
        }
        if (at < 0)
            FTabs->insertTab(tab, area, page.Caption);
        ++tab;
    }
    // Removing and inserting tabs can move the current tab; the page that was current is made
    // current again if it is still a tab.
    if (current && FTabs->indexOf(current) >= 0)
        FTabs->setCurrentWidget(current);
}

void TCustomDatEditor::ShowExtras() {
    // browse buttons only while someone acts on their clicks
    const bool handled = isSignalConnected(QMetaMethod::fromSignal(&TCustomDatEditor::FieldButtonClicked));
    for (TControlWidgets &w : FControls)
        if (w.Button && w.Button->isVisibleTo(w.Panel) != handled)
            w.Button->setVisible(handled);
    if (FShowInventory)
        FShowInventory->setVisible(FPlan.ShowInventoryButton);
    if (FStrutDrive) {
        FStrutDrive->setVisible(FPlan.StrutDriveButton);
        FStrutDrive->setEnabled(FPlan.StrutDriveEnabled);
    }
    // The four actions are checked from the plan: the mizzen box and the three pages, in the order
    // of ToggleShow.
    if (FShowActions.size() == 4) {
        const form::TPlanBox *mizzen = FPlan.FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Mizzen rig"));
        const char *pages[] = {"tsCenterboard", "tsCanting", "tsRoAdmin"};
        FShowActions[0]->setChecked(mizzen && mizzen->Visible);
        for (int i = 0; i < 3; ++i) {
            const form::TPlanPage *p = FPlan.FindPage(QString::fromLatin1(pages[i]));
            FShowActions[i + 1]->setChecked(p && p->Visible);
        }
    }
}

void TCustomDatEditor::Refresh() {
    const form::TDataSetRow row(FRecord, *FDataSet);
    const form::TDataSetRow accepted(FRecord, *FDataSet, FAccepted);
    // The plan works out every control's text and states from the current row and from the
    // accepted copy.
    FPlan.ApplyStates(row, &accepted);
    // a field whose state could not be worked out is told once ("... while DoInit of ...")
    if (FPlan.Errors != FReportedErrors) {
        FReportedErrors = FPlan.Errors;
        if (!FReportedErrors.isEmpty())
            emit EditFailed(FReportedErrors.join(QLatin1Char('\n')));
    }
    const bool wasShowing = FShowing;
    // While showing, signals that controls raise on being set do not commit; the former value is
    // restored afterwards, so nested showing keeps its guard.
    FShowing = true;
    std::vector<bool> boxChanged(FBoxes.size(), false);
    for (TControlWidgets &w : FControls) {
        const form::TPlanControl &c = PlanOf(w);
        TShown &s = w.Shown;
        // only what differs from what is shown is shown again
        const bool dateChanged = c.Kind == form::TControlKind::ckDate && s.Value != row.Value(c.Field);
        if (!s.Valid || s.Text != c.Text || dateChanged)
            ShowValue(w, c, row);
        // MenuShown is compared here but recorded by PlaceBox, which runs because a MenuShown
        // difference also marks the box below.
        if (!s.Valid || s.Enabled != c.Enabled || s.Changed != c.Changed || s.Italic != c.Italic ||
            s.MenuChecked != c.MenuChecked || s.MenuShown != c.MenuShown) {
            ApplyControlState(w, c);
            s.Enabled = c.Enabled;
            s.Changed = c.Changed;
            s.Italic = c.Italic;
            s.MenuChecked = c.MenuChecked;
        }
        // A change of visibility, cell or menu button marks the control's box for placing again.
        if (!s.Valid || s.Visible != c.Visible || s.Column != c.Column || s.Row != c.Row || s.MenuShown != c.MenuShown)
            for (size_t b = 0; b < FBoxes.size(); ++b)
                if (FBoxes[b].Page == w.Page && FBoxes[b].Box == w.Box)
                    boxChanged[b] = true;
        s.Valid = true;
    }
    for (size_t b = 0; b < FBoxes.size(); ++b) {
        const form::TPlanBox &plan = FPlan.Pages[FBoxes[b].Page].Boxes[FBoxes[b].Box];
        // A box is placed again also on its first refresh and when its caption or visibility
        // changed.
        if (boxChanged[b] || !FBoxes[b].Placed || FBoxes[b].Caption != plan.Caption || FBoxes[b].Visible != plan.Visible)
            PlaceBox(FBoxes[b]);
    }
    ShowTabs();
    ShowExtras();
    if (FSideways) {
        // The scroller's height is fixed to the box plus its scroll bar each time, so the page's
        // layout follows the box.
        FSideways->setFixedHeight(FSideways->sizeHint().height());
        FSideways->updateGeometry();
    }
    FShowing = wasShowing;
    // the window fits itself to the General page again when the mizzen box comes or goes
    const form::TPlanBox *mizzen = FPlan.FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Mizzen rig"));
    const bool mizzenShown = mizzen && mizzen->Visible;
    // Only a change of the mizzen box's visibility raises the signal; the document then resizes
    // its subwindow.
    if (mizzenShown != FMizzenShown) {
        FMizzenShown = mizzenShown;
        emit PreferredSizeChanged();
    }
}

// The row ---------------------------------------------------------------------------------------

TDataSet &TCustomDatEditor::DataSet() { return *FDataSet; }

QUndoStack *TCustomDatEditor::UndoStack() const { return FUndo; }

void TCustomDatEditor::LoadRow() {
    // The first load appends the one row; later loads edit it. A failure cancels and rethrows,
    // leaving the row as before.
    if (FDataSet->IsEmpty())
        FDataSet->Append();
    else
        FDataSet->Edit();
    try {
        FRecord.SaveToDataSet(*FDataSet);
        FDataSet->Post();
    } catch (...) {
        FDataSet->Cancel();
        throw;
    }
    // The accepted copy is the unchanged state: RowModified compares with it and Refresh passes it
    // to the plan.
    FAccepted = form::CopyRow(*FDataSet);
    // A load starts the undo history afresh.
    FUndo->clear();
    FPlan.ApplyVersion(form::TDataSetRow(FRecord, *FDataSet));
    // Invalidating every cache makes the refresh show each control again.
    for (TControlWidgets &w : FControls)
        w.Shown.Valid = false;
    Refresh();
}

void TCustomDatEditor::StoreRow() {
    // The focused control commits first, so its typing reaches the record too.
    CommitPendingEdit();
    FRecord.LoadFromDataSet(*FDataSet);
}

void TCustomDatEditor::AcceptRow() {
    // The row becomes the unchanged state with the undo history kept; the stack is only marked
    // clean there. The document calls this after reading a saved file back.
    FAccepted = form::CopyRow(*FDataSet);
    FUndo->setClean();
    Refresh();
}

void TCustomDatEditor::CancelRow() {
    try {
        // The accepted values go back into the row; a failure is beeped and reported with no
        // control to restore.
        form::WriteRow(*FDataSet, FAccepted);
    } catch (const std::exception &e) {
        ReportFailure(-1, QString::fromUtf8(e.what()));
    }
    // The history is dropped, since its commands hold values from before the revert.
    FUndo->clear();
    // typing not committed yet goes as well
    for (TControlWidgets &w : FControls)
        w.Shown.Valid = false;
    Refresh();
    // The document refreshes its grids on this signal.
    emit RowChanged();
}

// Copies and compares the whole row on each call.
bool TCustomDatEditor::RowModified() const { return form::CopyRow(*FDataSet) != FAccepted; }

void TCustomDatEditor::CommitPendingEdit() {
    // The focused widget or one of its ancestors must be a field control; otherwise nothing is
    // committed.
    const int index = IndexOfControl(QApplication::focusWidget());
    if (index >= 0)
        CommitControl(index);
}

// Editing -----------------------------------------------------------------------------------------

bool TCustomDatEditor::CommitControl(int index) {
    // Commits raised while values are shown, or for an index outside FControls, are ignored.
    if (FShowing || index < 0 || index >= static_cast<int>(FControls.size()))
        return false;
    TControlWidgets &w = FControls[static_cast<size_t>(index)];
    const form::TPlanControl &c = PlanOf(w);
    if (c.ReadOnly || !w.Control->isEnabled())
        return false;
    // The undo entry's text, "Edit <field>".
    const QString caption = QStringLiteral("Edit %1").arg(c.Field);
    switch (c.Kind) {
    case form::TControlKind::ckEdit: {
        auto *edit = static_cast<TDecimalLineEdit *>(w.Control);
        const QString text = edit->text();
        // Text equal to what is shown changes nothing and counts as a success.
        if (text == w.Shown.Text) {
            edit->ShowText(text);   // nothing typed: no change of the row
            return true;
        }
        // The column parses the text; a refused value throws, which ChangeRow reports.
        return ChangeRow(index, caption, [&](TDataSet &ds) { ds.FieldByName(c.Field).SetText(text); });
    }
    case form::TControlKind::ckCombo: {
        // Combos and check boxes skip the comparison: ChangeRow finds no changed cell when the
        // value is the same.
        const TFieldValue v = static_cast<TQuillComboBox *>(w.Control)->StoredValue();
        return ChangeRow(index, caption, [&](TDataSet &ds) { ds.FieldByName(c.Field).SetValue(v); });
    }
    case form::TControlKind::ckCheck: {
        const TFieldValue v = static_cast<TmyCheckBox *>(w.Control)->Value();
        return ChangeRow(index, caption, [&](TDataSet &ds) { ds.FieldByName(c.Field).SetValue(v); });
    }
    case form::TControlKind::ckDate: {
        auto *date = static_cast<QDateEdit *>(w.Control);
        // A date at or below the minimum is stored as an empty value.
        const TFieldValue v = date->date() <= date->minimumDate()
                                  ? TFieldValue()
                                  : TFieldValue::DateTime(textformat::DateToDayNumber(date->date()));
        if (v == w.Shown.Value)
            return true;
        return ChangeRow(index, caption, [&](TDataSet &ds) { ds.FieldByName(c.Field).SetValue(v); });
    }
    case form::TControlKind::ckMemo: {
        const QString text = static_cast<QPlainTextEdit *>(w.Control)->toPlainText();
        if (text == textformat::ToLineFeeds(w.Shown.Text))
            return true;
        // the line breaks the field had (a text from elsewhere keeps carriage returns)
        const bool crlf = w.Shown.Text.contains(QLatin1Char('\r'));
        QString stored = text;
        if (crlf)
            stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return ChangeRow(index, caption, [&](TDataSet &ds) {
            // An emptied memo stores an empty value, not an empty text.
            ds.FieldByName(c.Field).SetValue(stored.isEmpty() ? TFieldValue() : TFieldValue::Text(stored));
        });
    }
    case form::TControlKind::ckDisplay:
        break;
    }
    // A display control never commits.
    return false;
}

void TCustomDatEditor::RestoreControl(int index) {
    if (index < 0 || index >= static_cast<int>(FControls.size()))
        return;
    TControlWidgets &w = FControls[static_cast<size_t>(index)];
    const bool wasShowing = FShowing;
    // The guard keeps the controls' signals from committing while the row's value is shown again.
    FShowing = true;
    w.Shown.Valid = false;
    ShowValue(w, PlanOf(w), form::TDataSetRow(FRecord, *FDataSet));
    w.Shown.Valid = true;
    FShowing = wasShowing;
}

bool TCustomDatEditor::ChangeRow(int index, const QString &caption, const std::function<void(TDataSet &)> &write) {
    // The whole row is copied before and after, so any column the write or the post changed joins
    // the same undo step.
    const form::TRowValues before = form::CopyRow(*FDataSet);
    FDataSet->Edit();
    try {
        write(*FDataSet);
        FDataSet->Post();
    } catch (const std::exception &e) {
        // A refused write leaves the row as it was; an ERavError gives its own message, any other
        // exception its what().
        FDataSet->Cancel();
        const auto *rav = dynamic_cast<const ERavError *>(&e);
        ReportFailure(index, rav ? rav->Message() : QString::fromUtf8(e.what()));
        return false;
    }
    const form::TRowValues after = form::CopyRow(*FDataSet);
    std::vector<TCellChange> cells;
    // Columns are compared by position; each differing one keeps its old and new value for undo
    // and redo.
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            cells.push_back({static_cast<int>(i), before[i], after[i]});
    if (cells.empty()) {
        // Nothing changed (the field took the value it had): the control shows the row's value
        // again.
        RestoreControl(index);   // the same value: shown as the row holds it
        return true;
    }
    // Pushing calls redo, which skips its first run since the row already holds the new values.
    FUndo->push(new TEditCommand(this, caption, std::move(cells), index));
    // No focus move: the user is still in the control.
    AfterRowChange(-1);
    return true;
}

bool TCustomDatEditor::Assign(int index, const QString &caption, const std::vector<form::TAssignment> &values) {
    // Nothing to assign returns false without touching the row or the history.
    if (values.empty())
        return false;
    return ChangeRow(index, caption, [&](TDataSet &ds) {
        for (const form::TAssignment &a : values)
            ds.FieldByName(a.Field).SetValue(a.Value);
    });
}

void TCustomDatEditor::WriteCells(const std::vector<TCellChange> &cells, bool after) {
    // the values were the row's own: writing them back is refused only by a broken column
    FDataSet->Edit();
    try {
        for (const TCellChange &cell : cells)
            FDataSet->Fields(cell.Column).SetValue(after ? cell.After : cell.Before);
        FDataSet->Post();
    } catch (const std::exception &e) {
        FDataSet->Cancel();
        // A failure is reported with no control; the row is left as before this write.
        ReportFailure(-1, QString::fromUtf8(e.what()));
    }
}

void TCustomDatEditor::AfterRowChange(int focusIndex) {
    Refresh();
    // Undo and redo pass the edited control, which gets the focus after the refresh.
    if (focusIndex >= 0)
        FocusControl(focusIndex);
    emit RowChanged();
}

void TCustomDatEditor::ReportFailure(int index, const QString &message) {
    QApplication::beep();
    // The document shows this message in its status bar, with line breaks turned into spaces.
    emit EditFailed(message);
    emit HintChanged(message);
    if (index < 0)
        return;
    TControlWidgets &w = FControls[static_cast<size_t>(index)];
    if (auto *edit = qobject_cast<TDecimalLineEdit *>(w.Control)) {
        // the text stays for correcting, uncommitted; the row keeps its value
        const QString typed = edit->text();
        edit->ShowText(w.Shown.Text);
        edit->setText(typed);
        edit->selectAll();
    } else {
        RestoreControl(index);
    }
    // The focus is set in a posted call, after the current event is done; the QPointer skips a
    // control destroyed by then.
    QPointer<QWidget> control = w.Control;
    QTimer::singleShot(0, this, [control] {
        if (control)
            control->setFocus(Qt::OtherFocusReason);
    });
}

void TCustomDatEditor::FocusControl(int index) {
    if (index < 0 || index >= static_cast<int>(FControls.size()))
        return;
    const TControlWidgets &w = FControls[static_cast<size_t>(index)];
    QScrollArea *page = FPages[static_cast<size_t>(w.Page)];
    // The control's page becomes current when it is a tab, and the control takes the focus only
    // when it is visible within that page.
    if (FTabs->indexOf(page) >= 0)
        FTabs->setCurrentWidget(page);
    if (w.Control->isVisibleTo(page)) {
        page->ensureWidgetVisible(w.Control);
        w.Control->setFocus(Qt::OtherFocusReason);
    }
}

bool TCustomDatEditor::FocusField(const QString &field) {
    // The first control of the field; false when no control shows it.
    for (size_t i = 0; i < FControls.size(); ++i)
        if (PlanOf(FControls[i]).Field == field) {
            FocusControl(static_cast<int>(i));
            return true;
        }
    return false;
}

void TCustomDatEditor::FocusNext(int index) {
    if (index < 0)
        return;
    const TControlWidgets &from = FControls[static_cast<size_t>(index)];
    // the page's controls in box order, column by column
    std::vector<int> order;
    for (size_t i = 0; i < FControls.size(); ++i)
        if (FControls[i].Page == from.Page)
            order.push_back(static_cast<int>(i));
    // Sorted by box, then column, then row; the stable sort keeps FControls order for equal keys.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const TControlWidgets &x = FControls[static_cast<size_t>(a)], &y = FControls[static_cast<size_t>(b)];
        const form::TPlanControl &p = PlanOf(x), &q = PlanOf(y);
        return std::tuple(x.Box, p.Column, p.Row) < std::tuple(y.Box, q.Column, q.Row);
    });
    const auto at = std::find(order.begin(), order.end(), index);
    if (at == order.end())
        return;
    const size_t start = static_cast<size_t>(at - order.begin());
    QScrollArea *page = FPages[static_cast<size_t>(from.Page)];
    // Starting one past the control and wrapping, the control itself is never chosen: with order
    // [4, 7, 9] and index 9, the first candidate is 4.
    for (size_t k = 1; k < order.size(); ++k) {
        const TControlWidgets &w = FControls[static_cast<size_t>(order[(start + k) % order.size()])];
        // Display labels and hidden, disabled or unfocusable controls are passed over; if none is
        // left the focus stays.
        if (PlanOf(w).Kind == form::TControlKind::ckDisplay || !w.Control->isVisibleTo(page) ||
            !w.Control->isEnabled() || w.Control->focusPolicy() == Qt::NoFocus)
            continue;
        page->ensureWidgetVisible(w.Control);
        w.Control->setFocus(Qt::TabFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(w.Control))
            edit->selectAll();
        return;
    }
}

void TCustomDatEditor::MenuChosen(int index, int entry) {
    const TControlWidgets &w = FControls[static_cast<size_t>(index)];
    const form::TPlanControl &c = PlanOf(w);
    // A pending edit is committed first, so the plan works from the current row.
    CommitPendingEdit();
    const std::vector<form::TAssignment> values = FPlan.MenuChoice(c, entry, form::TDataSetRow(FRecord, *FDataSet));
    // The entry's name goes into the undo text; when nothing is stored (no values or a refused
    // write), the refresh puts the check mark back on the entry the plan holds.
    if (!Assign(index, QStringLiteral("Edit %1 (%2)").arg(c.Field, c.Menu.value(entry)), values))
        Refresh();   // nothing to store: the check mark goes back to the entry that holds
}

void TCustomDatEditor::SwapIsp(int index) {
    const form::TPlanControl &c = PlanOf(FControls[static_cast<size_t>(index)]);
    CommitPendingEdit();
    // QString::arg fills every "%1", so the text names the field and its "Alt" twin.
    Assign(index, QStringLiteral("Swap %1 and %1Alt").arg(c.Field),
           FPlan.SwapChoice(c, form::TDataSetRow(FRecord, *FDataSet)));
}

void TCustomDatEditor::StrutDriveChosen(int drive) {
    CommitPendingEdit();
    // -1 when no control has the "PI" field; ChangeRow and ReportFailure then restore and focus no
    // control.
    int index = -1;
    for (size_t i = 0; i < FControls.size() && index < 0; ++i)
        if (PlanOf(FControls[i]).Field == QLatin1String("PI"))
            index = static_cast<int>(i);
    // An out-of-range drive gives an empty name in the undo text.
    Assign(index, QStringLiteral("Select strut drive %1").arg(FPlan.StrutDrives().value(drive)),
           FPlan.StrutChoice(drive, form::TDataSetRow(FRecord, *FDataSet)));
}

void TCustomDatEditor::ToggleShow(int which, bool on) {
    // `which` follows the order of the "Show additional data" actions: 0 the mizzen box, 1 to 3
    // the three pages.
    if (which == 0) {
        if (form::TPlanBox *b = FPlan.FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Mizzen rig")))
            b->Visible = on;
    } else {
        const char *pages[] = {"tsCenterboard", "tsCanting", "tsRoAdmin"};
        if (form::TPlanPage *p = FPlan.FindPage(QString::fromLatin1(pages[which - 1])))
            p->Visible = on;
    }
    // The plan lays itself out again after the visibility change, before the refresh shows it.
    FPlan.Layout();
    Refresh();
}

// Keys, focus and the wheel --------------------------------------------------------------------

bool TCustomDatEditor::SwitchTab(const QKeyEvent *event) {
    // Only Ctrl with PageDown or PageUp switches, keypad keys included; any other modifier leaves
    // the key alone.
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const int count = FTabs->count();
    if (!ctrlOnly || count == 0 || (event->key() != Qt::Key_PageDown && event->key() != Qt::Key_PageUp))
        return false;
    const int step = event->key() == Qt::Key_PageDown ? 1 : -1;
    // Wraps both ways: with 5 tabs at index 0, PageUp gives (0-1+5)%5 = 4.
    FTabs->setCurrentIndex((FTabs->currentIndex() + step + count) % count);
    return true;
}

void TCustomDatEditor::keyPressEvent(QKeyEvent *event) {
    // Keys that reach the editor itself, not through a control's filter.
    if (SwitchTab(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TCustomDatEditor::ScrollPage(QObject *watched, QEvent *event) {
    QScrollArea *area = nullptr;
    // Only a page's viewport counts; for a field control this returns false and the wheel goes on
    // as usual.
    for (QScrollArea *p : FPages)
        if (p->viewport() == watched)
            area = p;
    if (!area)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint angle = wheel->angleDelta();
    const bool horizontal = angle.y() == 0 && angle.x() != 0;
    QScrollBar *bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    int pixels = 0;
    if (!angle.isNull()) {
        // half a page per notch; a finer wheel or a touchpad in proportion
        const int half = std::max(1, (horizontal ? area->viewport()->width() : area->viewport()->height()) / 2);
        const int delta = (horizontal ? angle.x() : angle.y()) + FWheelRemainder;
        pixels = delta * half / kWheelNotch;
        // The part of the delta too small for a pixel is kept for the next event: with half 7 and
        // delta 50, pixels = 350/120 = 2 and the remainder is 50 - 2*120/7 = 16.
        FWheelRemainder = delta - pixels * kWheelNotch / half;
        // A remainder of a whole notch or more is dropped.
        if (std::abs(FWheelRemainder) >= kWheelNotch)
            FWheelRemainder = 0;
    } else {
        // With no angle delta, the device's pixel delta is used as is, vertical first.
        pixels = wheel->pixelDelta().y() ? wheel->pixelDelta().y() : wheel->pixelDelta().x();
    }
    // A wheel turned away from the user gives a positive delta and scrolls towards the top.
    bar->setValue(bar->value() - pixels);
    event->accept();
    return true;
}

// A memo or date edit holds a change not committed yet.
bool TCustomDatEditor::Uncommitted(int index) const {
    // Edits track their own uncommitted text and combos and check boxes commit at once, so only
    // memos and dates are asked here.
    const TControlWidgets &w = FControls[static_cast<size_t>(index)];
    switch (PlanOf(w).Kind) {
    case form::TControlKind::ckMemo:
        return static_cast<const QPlainTextEdit *>(w.Control)->toPlainText() != textformat::ToLineFeeds(w.Shown.Text);
    case form::TControlKind::ckDate: {
        const auto *date = static_cast<const QDateEdit *>(w.Control);
        const TFieldValue v = date->date() <= date->minimumDate()
                                  ? TFieldValue()
                                  : TFieldValue::DateTime(textformat::DateToDayNumber(date->date()));
        return v != w.Shown.Value;
    }
    default:
        return false;
    }
}

// The field controls' events pass here first.
bool TCustomDatEditor::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Wheel:
        if (ScrollPage(watched, event))
            return true;
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // a date edit would take Ctrl+PageUp as a step of its value
        if (SwitchTab(key))
            return true;
        const int index = IndexOfControl(watched);
        if (index < 0)
            break;
        TControlWidgets &w = FControls[static_cast<size_t>(index)];
        const form::TControlKind kind = PlanOf(w).Kind;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in a combo, check box or date commits and moves to the next field; edits handle
        // Enter themselves through CommitRequested.
        if (enter && PlainKey(key) &&
            (kind == form::TControlKind::ckCombo || kind == form::TControlKind::ckCheck ||
             kind == form::TControlKind::ckDate)) {
            auto *combo = qobject_cast<QComboBox *>(w.Control);
            if (combo && combo->view()->isVisible())
                break;   // Enter chooses in the open list
            CommitControl(index);
            FocusNext(index);
            return true;
        }
        // Escape, and Undo while something is typed, put the row's value back
        if (((key->key() == Qt::Key_Escape && PlainKey(key)) || (key->matches(QKeySequence::Undo) && Uncommitted(index))) &&
            (kind == form::TControlKind::ckDate || kind == form::TControlKind::ckMemo)) {
            RestoreControl(index);
            return true;
        }
        // Delete empties a writable date by setting the minimum, and commits that at once.
        if (key->key() == Qt::Key_Delete && PlainKey(key) && kind == form::TControlKind::ckDate &&
            !PlanOf(w).ReadOnly) {
            auto *date = static_cast<QDateEdit *>(w.Control);
            date->setDate(date->minimumDate());
            CommitControl(index);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // keep the keys from a shortcut elsewhere while a control has the focus
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes the key arrive as a key press, where SwitchTab handles it,
        // instead of firing a shortcut elsewhere.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            event->accept();
            return true;
        }
        // Undo in a memo or date with typing not committed restores the control, not the row
        if (key->matches(QKeySequence::Undo)) {
            // Accepted only while the control has uncommitted typing, so the window's Undo
            // shortcut does not undo a row change; the key press then restores the control.
            const int index = IndexOfControl(watched);
            if (index >= 0 && Uncommitted(index)) {
                event->accept();
                return true;
            }
        }
        break;
    }
    case QEvent::FocusIn: {
        const int index = IndexOfControl(watched);
        // Only the control itself, not a widget inside it, reports the field and its hint, so
        // focus moving within a control changes nothing.
        if (index >= 0 && FControls[static_cast<size_t>(index)].Control == watched) {
            const form::TPlanControl &c = PlanOf(FControls[static_cast<size_t>(index)]);
            const QString notice = FNotices.value(c.Field);
            emit FieldFocused(c.Field);
            emit HintChanged(notice.isEmpty() ? c.Hint : notice);
        }
        break;
    }
    case QEvent::FocusOut: {
        const int index = IndexOfControl(watched);
        if (index < 0 || FControls[static_cast<size_t>(index)].Control != watched)
            break;
        auto *focus = static_cast<QFocusEvent *>(event);
        // A memo commits when it loses the focus, except to a popup such as its context menu.
        if (PlanOf(FControls[static_cast<size_t>(index)]).Kind == form::TControlKind::ckMemo &&
            focus->reason() != Qt::PopupFocusReason)
            CommitControl(index);
        // The status bar's field name and hint are cleared on leaving a control.
        emit FieldFocused(QString());
        emit HintChanged(QString());
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Notices and size ----------------------------------------------------------------------------

void TCustomDatEditor::SetFieldNotice(const QString &field, const QString &text) {
    // An empty text removes the field's notice; every control of the field then gets its hint and
    // background again.
    if (text.isEmpty())
        FNotices.remove(field);
    else
        FNotices.insert(field, text);
    for (TControlWidgets &w : FControls)
        if (PlanOf(w).Field == field)
            ApplyControlState(w, PlanOf(w));
}

QSize TCustomDatEditor::PreferredSize() const {
    // the General page's content with its margins (the right one is the 10
    // pixels beside the content), the tab bar above it and the frames
    QScrollArea *general = PageWidget(QStringLiteral("tsGeneral"));
    // Without a General page the first page's content is measured.
    if (!general && !FPages.empty())
        general = FPages.front();
    QSize content;
    if (general && general->widget()) {
        // a box shown or hidden a moment ago counts at once
        for (QLayout *l : general->widget()->findChildren<QLayout *>())
            l->invalidate();
        content = general->widget()->sizeHint();
    }
    const int tabBar = FTabs->tabBar()->sizeHint().height();
    // The tab widget's frame on both sides plus 4: a frame width of 2 gives 8.
    const int frame = 2 * FTabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, FTabs) + 4;
    return QSize(content.width() + frame, content.height() + tabBar + frame);
}

} // namespace editor
