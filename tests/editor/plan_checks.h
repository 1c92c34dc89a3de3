/*
 * Test helpers that compare a data editor window with its form plan. ExpectWindowShowsPlan walks
 * the plan's pages, then boxes, then controls. It finds each widget by objectName under the page's
 * scroll area and records a gtest expectation for every property. WidgetText, HasKind and GridCell
 * read what the widget actually shows, its class, and where its panel sits in the box's grid.
 */
#pragma once
// Checks shared by the editor's window tests: the window compared with its
// plan, control by control (kind, label, text, visibility, enabled state,
// menu button and grid position).

#include "editor/dat_editor.h"

#include "core/text_format.h"
#include "editor/field_edit.h"
#include "editor/my_check_box.h"
#include "editor/number_edit.h"
#include "editor/quill_combo_box.h"
#include "editor/wheel_guard.h"
#include "form/dataset_row.h"
#include "record/dat_record.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <gtest/gtest.h>

namespace editortest {

using namespace editor;

// Collects the objectName of each page widget in tab order, not the caption on the tab; an empty
// tab widget gives an empty list.
inline QStringList TabNames(const QTabWidget *tabs) {
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->widget(i)->objectName();
    return names;
}

// What a control shows, read from the widget; empty for a date (checked apart).
inline QString WidgetText(const QWidget *w) {
    // The first cast that succeeds decides what is read, so the order of these checks matters when
    // one class derives from another.
    if (auto *edit = qobject_cast<const TDecimalLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<const TQuillComboBox *>(w))
        return combo->currentText();
    // A partially checked box reads as an empty string, set apart from "1" and "0".
    if (auto *check = qobject_cast<const TmyCheckBox *>(w)) {
        switch (check->checkState()) {
        case Qt::Checked: return QStringLiteral("1");
        case Qt::Unchecked: return QStringLiteral("0");
        default: return QString();
        }
    }
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    return QString();
}

// qobject_cast also accepts subclasses, so a widget derived from the expected class passes.
inline bool HasKind(const QWidget *w, form::TControlKind kind) {
    switch (kind) {
    case form::TControlKind::ckEdit: return qobject_cast<const TDecimalLineEdit *>(w) != nullptr;
    case form::TControlKind::ckCombo: return qobject_cast<const TQuillComboBox *>(w) != nullptr;
    case form::TControlKind::ckCheck: return qobject_cast<const TmyCheckBox *>(w) != nullptr;
    case form::TControlKind::ckDate: return qobject_cast<const QDateEdit *>(w) != nullptr;
    case form::TControlKind::ckMemo: return qobject_cast<const QPlainTextEdit *>(w) != nullptr;
    case form::TControlKind::ckDisplay: return qobject_cast<const QLabel *>(w) != nullptr;
    }
    // Reached only when the kind holds a value outside the listed enumerators.
    return false;
}

// The cell of a control's panel in its box's grid: {row, column}; {-1, -1}
// when not placed.
inline std::pair<int, int> GridCell(QWidget *w) {
    // This assumes the control sits directly in its panel, and the panel directly in its box.
    QWidget *panel = w->parentWidget();
    QWidget *box = panel ? panel->parentWidget() : nullptr;
    QGridLayout *grid = nullptr;
    // First searches the grids that are direct children of the box; if several hold the panel, the
    // last one found wins.
    if (box)
        for (QGridLayout *g : box->findChildren<QGridLayout *>(Qt::FindDirectChildrenOnly))
            if (g->indexOf(panel) >= 0)
                grid = g;
    // Otherwise it searches the layouts nested under the box's top layout, because child layouts
    // are QObject children of their parent layout, not of the widget.
    if (!grid && box && box->layout())
        for (QGridLayout *g : box->layout()->findChildren<QGridLayout *>())
            if (g->indexOf(panel) >= 0)
                grid = g;
    if (!grid)
        return {-1, -1};
    const int index = grid->indexOf(panel);
    if (index < 0)
        return {-1, -1};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Row and column spans are read but dropped; only the top-left cell is returned.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

// Compares every box and field control of the window with the plan; returns
// the number of controls compared.
inline int ExpectWindowShowsPlan(TCustomDatEditor &window, const TZanDatRecord &record) {
    const form::TEditorPlan &plan = window.Plan();
    int checked = 0;
    for (const form::TPlanPage &page : plan.Pages) {
        QScrollArea *area = window.PageWidget(page.Name);
        // A missing page is reported, and the loop moves on so the remaining pages are still
        // checked.
        if (!area) {
            ADD_FAILURE() << page.Name.toStdString();
            continue;
        }
        for (const form::TPlanBox &box : page.Boxes) {
            // The box is matched by caption and visibility against every group box on the page,
            // not by a name.
            const auto groups = area->findChildren<QGroupBox *>();
            const bool titled = std::any_of(groups.begin(), groups.end(), [&](const QGroupBox *g) {
                return g->title() == box.Caption && g->isVisibleTo(area) == box.Visible;
            });
            EXPECT_TRUE(titled) << page.Name.toStdString() << " / " << box.Caption.toStdString();
            for (const form::TPlanControl &c : box.Controls) {
                // Gaps have no widget, so they are skipped and left out of the count.
                if (c.IsGap)
                    continue;
                const std::string where = page.Name.toStdString() + " / " + box.Caption.toStdString() + " / " +
                                          c.ControlName.toStdString();
                auto *w = area->findChild<QWidget *>(c.ControlName);
                if (!w) {
                    ADD_FAILURE() << where << " missing";
                    continue;
                }
                EXPECT_TRUE(HasKind(w, c.Kind)) << where << " is a " << w->metaObject()->className();
                // a control shows when its box shows and the plan shows it
                const bool shown = box.Visible && c.Visible;
                // isVisibleTo(area) ignores whether this page is the selected tab, so controls on
                // pages that are not selected are still compared.
                EXPECT_EQ(w->isVisibleTo(area), shown) << where;
                EXPECT_EQ(w->isEnabled(), c.Enabled) << where;
                EXPECT_EQ(w->font().italic(), c.Italic) << where;
                if (c.Kind == form::TControlKind::ckDate) {
                    // A date is compared with the record's value, read through the data set row,
                    // not with the plan text; any value that is not a DateTime, such as an empty
                    // field, must show blank text.
                    const TFieldValue v = form::TDataSetRow(record, window.DataSet()).Value(c.Field);
                    auto *date = static_cast<QDateEdit *>(w);
                    if (v.kind() == TFieldValue::Kind::DateTime)
                        EXPECT_EQ(date->date(), textformat::DayNumberToDate(v.dateTime())) << where;
                    else
                        EXPECT_EQ(date->text().trimmed(), QString()) << where;
                    EXPECT_TRUE(date->calendarPopup()) << where;
                } else {
                    // Plan text is converted to line feeds first, so a memo's line breaks compare
                    // equal to what QPlainTextEdit returns.
                    EXPECT_EQ(WidgetText(w), textformat::ToLineFeeds(c.Text)) << where;
                }
                if (c.Kind == form::TControlKind::ckCombo || c.Kind == form::TControlKind::ckDate) {
                    EXPECT_TRUE(TWheelGuard::Installed(w)) << where;
                }
                if (c.Kind == form::TControlKind::ckCheck) {
                    // A check box shows its caption itself, so there is no separate label to look
                    // up.
                    EXPECT_EQ(static_cast<TmyCheckBox *>(w)->text(), c.Label) << where;
                } else {
                    auto *label = area->findChild<QLabel *>(c.LabelName);
                    EXPECT_NE(label, nullptr) << where;
                    if (label) {
                        EXPECT_EQ(label->text(), c.Label) << where;
                        // a memo's box carries its caption
                        EXPECT_EQ(label->isVisibleTo(area), shown && !c.MenuShown && c.Kind != form::TControlKind::ckMemo)
                            << where;
                    }
                }
                auto *menuButton = area->findChild<QToolButton *>(c.MenuButtonName);
                // The button must exist exactly when the plan gives menu entries or a swap button.
                EXPECT_EQ(menuButton != nullptr, !c.Menu.isEmpty() || c.SwapButton) << where;
                if (menuButton) {
                    EXPECT_EQ(menuButton->isVisibleTo(area), shown && c.MenuShown) << where;
                    if (menuButton->menu()) {
                        EXPECT_EQ(menuButton->menu()->actions().size(), c.Menu.size()) << where;
                    }
                }
                // in its panel, named as the plan names it, holding its label and menu button
                QWidget *panel = w->parentWidget();
                // The panel carries the plan's Name, while the control inside it carries
                // ControlName.
                EXPECT_EQ(panel ? panel->objectName() : QString(), c.Name) << where;
                EXPECT_NE(qobject_cast<TDatFieldEdit *>(panel), nullptr) << where;
                if (auto *label = area->findChild<QLabel *>(c.LabelName)) {
                    EXPECT_EQ(label->parentWidget(), panel) << where;
                }
                if (menuButton) {
                    EXPECT_EQ(menuButton->parentWidget(), panel) << where;
                }
                if (panel) {
                    EXPECT_EQ(panel->isVisibleTo(area), shown) << where;
                }
                // the panel placed in its box's grid at the plan's row and column
                const auto cell = GridCell(w);
                // A control the plan hides must not be placed in any grid, so GridCell has to give
                // -1.
                if (c.Visible) {
                    EXPECT_EQ(cell.first, c.Row) << where;
                    EXPECT_EQ(cell.second, c.Column) << where;
                } else {
                    EXPECT_EQ(cell.first, -1) << where << " hidden but placed";
                }
                ++checked;
            }
        }
    }
    // Counts every non-gap control that was found, whether or not its expectations passed;
    // controls reported missing are not counted.
    return checked;
}

} // namespace editortest
