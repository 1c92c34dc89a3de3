#include "editor/dat_editor.h"

#include "core/text_format.h"
#include "editor/my_check_box.h"
#include "editor/number_edit.h"
#include "editor/quill_combo_box.h"
#include "editor/wheel_guard.h"
#include "record/dat_record.h"

#include <QDateEdit>

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

namespace {

// The grid of a box: each plan column is a label column and a control column.
constexpr int kGridColumnsPerPlanColumn = 2;

int Scaled(const QWidget *w, int designPixels) { return designPixels * w->logicalDpiX() / 96; }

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

// A box's estimated height in rows, to balance the page's two columns of boxes.
int EstimatedRows(const form::TPlanBox &box) {
    int rows = 0;
    for (const form::TPlanControl &c : box.Controls)
        rows = std::max(rows, c.Row + 1);
    if (rows == 0)
        rows = std::min<int>(static_cast<int>(box.Controls.size()), box.RowsPerColumn);
    return rows + 2;   // the caption and the margins
}

} // namespace

TCustomDatEditor::TCustomDatEditor(TZanDatRecord &record, QWidget *parent)
    : QWidget(parent), FRecord(record), FPlan(form::TEditorPlan::Build(record.Definitions())) {
    setObjectName(QStringLiteral("DatEditor"));
    const form::TRecordRow row(FRecord);
    FPlan.ApplyVersion(row);
    FPlan.ApplyStates(row);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("tbCtrl"));
    FTabs->setUsesScrollButtons(true);
    layout->addWidget(FTabs);

    // every row of a box is as high as a one-line edit, an empty one (a gap) too
    FRowHeight = TDecimalLineEdit().sizeHint().height();

    BuildPages();
    Refresh();
}

TCustomDatEditor::~TCustomDatEditor() = default;

QScrollArea *TCustomDatEditor::PageWidget(const QString &pageName) const {
    for (QScrollArea *p : FPages)
        if (p->objectName() == pageName)
            return p;
    return nullptr;
}

void TCustomDatEditor::BuildPages() {
    for (int pi = 0; pi < static_cast<int>(FPlan.Pages.size()); ++pi) {
        const form::TPlanPage &page = FPlan.Pages[pi];
        auto *area = new QScrollArea(this);
        area->setObjectName(page.Name);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->hide();
        auto *content = new QWidget;
        content->setObjectName(page.Name + QStringLiteral("_Content"));
        auto *columns = new QHBoxLayout(content);
        QVBoxLayout *column[2] = {new QVBoxLayout, new QVBoxLayout};
        int height[2] = {0, 0};
        for (QVBoxLayout *c : column)
            columns->addLayout(c);
        columns->addStretch(1);
        for (int bi = 0; bi < static_cast<int>(page.Boxes.size()); ++bi) {
            TBoxWidgets box;
            BuildBox(pi, bi, content, box);
            // each box goes to the column that is shorter so far
            const int target = height[1] < height[0] ? 1 : 0;
            column[target]->addWidget(box.Group, 0, Qt::AlignLeft);
            height[target] += EstimatedRows(page.Boxes[bi]);
            FBoxes.push_back(box);
        }
        for (QVBoxLayout *c : column)
            c->addStretch(1);
        area->setWidget(content);
        FPages.push_back(area);
    }
}

void TCustomDatEditor::BuildBox(int pageIndex, int boxIndex, QWidget *parent, TBoxWidgets &out) {
    const form::TPlanBox &box = FPlan.Pages[pageIndex].Boxes[boxIndex];
    out.Page = pageIndex;
    out.Box = boxIndex;
    out.Group = new QGroupBox(box.Caption, parent);
    out.Grid = new QGridLayout(out.Group);
    out.Grid->setHorizontalSpacing(6);
    out.Grid->setVerticalSpacing(3);
    // the pairs stand at the left; what is left over goes to a last, empty column
    int planColumns = 1;
    for (const form::TPlanControl &c : box.Controls)
        planColumns = std::max({planColumns, c.Column + 1, c.Slot / std::max(1, box.RowsPerColumn) + 1});
    out.Grid->setColumnStretch(planColumns * kGridColumnsPerPlanColumn, 1);
    for (int ci = 0; ci < static_cast<int>(box.Controls.size()); ++ci) {
        const form::TPlanControl &c = box.Controls[ci];
        if (c.IsGap)
            continue;
        TControlWidgets w;
        w.Page = pageIndex;
        w.Box = boxIndex;
        w.Item = ci;
        if (c.Kind != form::TControlKind::ckCheck) {
            // a check box carries its caption itself
            w.Label = new QLabel(c.Label, out.Group);
            w.Label->setObjectName(c.LabelName);
            w.Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // the label column is at least as wide as the box asks, and never cuts a caption
            if (c.LabelWidth > 0)
                w.Label->setMinimumWidth(Scaled(w.Label, c.LabelWidth));
        }
        w.Control = CreateControl(c, out.Group);
        w.Control->setToolTip(c.Hint);
        if (!c.Menu.isEmpty() || c.SwapButton) {
            w.MenuButton = new QToolButton(out.Group);
            w.MenuButton->setObjectName(c.MenuButtonName);
            w.MenuButton->setText(c.Label);
            w.MenuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
            if (!c.Menu.isEmpty()) {
                auto *menu = new QMenu(w.MenuButton);
                for (const QString &entry : c.Menu)
                    menu->addAction(entry)->setCheckable(true);
                w.MenuButton->setMenu(menu);
                w.MenuButton->setPopupMode(QToolButton::InstantPopup);
            }
        }
        FControls.push_back(w);
    }
}

QWidget *TCustomDatEditor::CreateControl(const form::TPlanControl &c, QWidget *parent) {
    QWidget *control = nullptr;
    switch (c.Kind) {
    case form::TControlKind::ckEdit: {
        auto *edit = new TDecimalLineEdit(parent);
        if (c.Def) {
            edit->SetFloatField(c.Def->FieldType == TZanFieldType::ftR8);
            if (c.Def->HasValidChars)
                edit->SetValidChars(c.Def->ValidChars);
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
        date->setSpecialValueText(QStringLiteral(" "));
        date->setReadOnly(c.ReadOnly);
        TWheelGuard::Install(date);
        control = date;
        break;
    }
    case form::TControlKind::ckMemo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setReadOnly(c.ReadOnly);
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 8);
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
    control->installEventFilter(this);
    if (c.Kind != form::TControlKind::ckCheck) {
        const int width = c.Width > 0 ? c.Width : form::DesignControlWidth(c);
        if (width > 0) {
            // a list or a date never cuts its text: at least its own size
            int pixels = Scaled(control, width);
            if (c.Kind == form::TControlKind::ckCombo || c.Kind == form::TControlKind::ckDate)
                pixels = std::max(pixels, control->sizeHint().width());
            control->setFixedWidth(pixels);
        }
    }
    if (c.Obsolete) {
        // obsolete fields are shown grey
        QPalette pal = control->palette();
        pal.setColor(QPalette::Text, Qt::gray);
        pal.setColor(QPalette::WindowText, Qt::gray);
        pal.setColor(QPalette::ButtonText, Qt::gray);
        control->setPalette(pal);
    }
    return control;
}

void TCustomDatEditor::ShowValue(const TControlWidgets &w, const form::TPlanControl &c) {
    switch (c.Kind) {
    case form::TControlKind::ckEdit:
        static_cast<TDecimalLineEdit *>(w.Control)->ShowText(c.Text);
        break;
    case form::TControlKind::ckCombo: {
        auto *combo = static_cast<TQuillComboBox *>(w.Control);
        if (c.Def) {
            combo->ShowValue(form::TRecordRow(FRecord).DisplayText(c.Field));
        } else {
            // a performance feature: the plan's text is the option's name
            const int index = c.Items.indexOf(c.Text);
            combo->setCurrentIndex(index);
        }
        break;
    }
    case form::TControlKind::ckCheck:
        static_cast<TmyCheckBox *>(w.Control)->ShowValue(c.Text);
        break;
    case form::TControlKind::ckDate: {
        auto *date = static_cast<QDateEdit *>(w.Control);
        const TFieldValue v = form::TRecordRow(FRecord).Value(c.Field);
        if (v.kind() == TFieldValue::Kind::DateTime)
            date->setDate(textformat::DayNumberToDate(v.dateTime()));
        else
            date->setDate(date->minimumDate());
        break;
    }
    case form::TControlKind::ckMemo: {
        auto *memo = static_cast<QPlainTextEdit *>(w.Control);
        const QString text = textformat::ToLineFeeds(c.Text);
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        break;
    }
    case form::TControlKind::ckDisplay:
        static_cast<QLabel *>(w.Control)->setText(c.Text);
        break;
    }
}

void TCustomDatEditor::ApplyControlState(const TControlWidgets &w, const form::TPlanControl &c) {
    w.Control->setEnabled(c.Enabled && !c.ReadOnly);
    QFont controlFont = w.Control->font();
    controlFont.setItalic(c.Italic);
    QWidget *captionOwner = w.Label ? static_cast<QWidget *>(w.Label) : w.Control;
    QFont captionFont = captionOwner == w.Control ? controlFont : captionOwner->font();
    captionFont.setBold(c.Changed);   // the change mark
    if (captionOwner == w.Control) {
        w.Control->setFont(captionFont);
    } else {
        w.Control->setFont(controlFont);
        captionOwner->setFont(captionFont);
    }
    if (w.MenuButton) {
        QFont f = w.MenuButton->font();
        f.setBold(c.Changed);
        w.MenuButton->setFont(f);
        w.MenuButton->setEnabled(c.Enabled && !c.ReadOnly);
        if (QMenu *menu = w.MenuButton->menu()) {
            const QList<QAction *> actions = menu->actions();
            for (int i = 0; i < actions.size(); ++i)
                actions[i]->setChecked(i == c.MenuChecked);
        }
    }
}

void TCustomDatEditor::PlaceBox(const TBoxWidgets &box) {
    const form::TPlanBox &plan = FPlan.Pages[box.Page].Boxes[box.Box];
    box.Group->setTitle(plan.Caption);   // a caption may follow the values (the strut installation)
    box.Group->setVisible(plan.Visible);
    int lastRow = -1;
    for (const TControlWidgets &w : FControls) {
        if (w.Page != box.Page || w.Box != box.Box)
            continue;
        const form::TPlanControl &c = plan.Controls[w.Item];
        for (QWidget *part : {static_cast<QWidget *>(w.Label), w.Control, static_cast<QWidget *>(w.MenuButton)})
            if (part)
                box.Grid->removeWidget(part);
        const bool shown = c.Visible && c.Column >= 0 && c.Row >= 0;
        w.Control->setVisible(shown);
        if (w.Label)
            w.Label->setVisible(shown && !(c.MenuShown && w.MenuButton));
        if (w.MenuButton)
            w.MenuButton->setVisible(shown && c.MenuShown);
        if (!shown)
            continue;
        lastRow = std::max(lastRow, c.Row);
        const int col = c.Column * kGridColumnsPerPlanColumn;
        if (c.Kind == form::TControlKind::ckCheck && !(c.MenuShown && w.MenuButton)) {
            box.Grid->addWidget(w.Control, c.Row, col, 1, 2, Qt::AlignLeft);
        } else {
            if (w.Label)
                box.Grid->addWidget(w.Label, c.Row, col);
            if (w.MenuButton)
                box.Grid->addWidget(w.MenuButton, c.Row, col, Qt::AlignRight);
            box.Grid->addWidget(w.Control, c.Row, col + 1, Qt::AlignLeft);
        }
    }
    // rows up to the last one in use keep their height even when empty (a gap
    // leaves its row free); rows beyond it, left from an earlier layout, take none
    for (const form::TPlanControl &c : plan.Controls)
        if (c.IsGap && c.Row >= 0 && !plan.Relayout)
            lastRow = std::max(lastRow, c.Row);
    for (int r = 0; r < box.Grid->rowCount(); ++r)
        box.Grid->setRowMinimumHeight(r, r <= lastRow ? FRowHeight : 0);
}
void TCustomDatEditor::ShowTabs() {
    QWidget *current = FTabs->currentWidget();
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
    if (current && FTabs->indexOf(current) >= 0)
        FTabs->setCurrentWidget(current);
}

bool TCustomDatEditor::SwitchTab(const QKeyEvent *event) {
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const int count = FTabs->count();
    if (!ctrlOnly || count == 0 || (event->key() != Qt::Key_PageDown && event->key() != Qt::Key_PageUp))
        return false;
    const int step = event->key() == Qt::Key_PageDown ? 1 : -1;
    FTabs->setCurrentIndex((FTabs->currentIndex() + step + count) % count);
    return true;
}

void TCustomDatEditor::keyPressEvent(QKeyEvent *event) {
    if (SwitchTab(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The field controls' keys pass here first: a date edit would take Ctrl+PageUp
// as a step of its value.
bool TCustomDatEditor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && SwitchTab(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // keep the keys from a shortcut elsewhere while a control has the focus
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCustomDatEditor::Refresh(const TZanDatRecord *saved) {
    const form::TRecordRow row(FRecord);
    if (saved) {
        const form::TRecordRow savedRow(*saved);
        FPlan.ApplyStates(row, &savedRow);
    } else {
        FPlan.ApplyStates(row);
    }
    for (const TControlWidgets &w : FControls) {
        const form::TPlanControl &c = FPlan.Pages[w.Page].Boxes[w.Box].Controls[w.Item];
        ShowValue(w, c);
        ApplyControlState(w, c);
    }
    for (const TBoxWidgets &box : FBoxes)
        PlaceBox(box);
    ShowTabs();
}

} // namespace editor
