#include "editor/editor_grids.h"

#include "editor/dat_editor.h"
#include "editor/dataset_model.h"
#include "form/dataset_row.h"
#include "form/editor_plan.h"
#include "record/dat_record.h"
#include "record/inventory.h"
#include "record/sail_inventory.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// Column headers replaced by titles of the box's own.
class TTitledModel : public TDataSetModel {
public:
    TTitledModel(TDataSet &dataSet, const QList<QPair<QString, QString>> &titles, QObject *parent)
        : TDataSetModel(dataSet, parent), FTitles(titles) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (const TDataColumn *column = ColumnAt(section))
                for (const auto &[field, title] : FTitles)
                    if (column->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                        return title;
        }
        return TDataSetModel::headerData(section, orientation, role);
    }

private:
    QList<QPair<QString, QString>> FTitles;
};

int Scaled(const QWidget *w, int designPixels) { return designPixels * w->logicalDpiX() / 96; }

// The sail grids are sized for this many rows.
constexpr int kSailGridRows = 5;
// A grid asks for the width of its columns up to this many design pixels.
constexpr int kMaxGridWidth = 900;

// The box of the page with this caption (a box the plan leaves empty for a
// grid); nullptr when the page has none.
QGroupBox *PlanBox(const TCustomDatEditor &editor, const QString &pageName, const QString &caption) {
    QScrollArea *page = editor.PageWidget(pageName);
    if (!page || !page->widget())
        return nullptr;
    const QList<QGroupBox *> boxes = page->widget()->findChildren<QGroupBox *>();
    for (QGroupBox *box : boxes)
        if (box->title() == caption && !qobject_cast<TGridGroupBox *>(box))
            return box;
    return nullptr;
}

} // namespace

// -------------------------------------------------------------------- TGridGroupBox

TGridGroupBox::TGridGroupBox(const QString &title, const QString &name, TDataSet &dataSet, int rows, QWidget *parent,
                             const QList<QPair<QString, QString>> &titles, const QStringList &columns)
    : QGroupBox(title, parent), FRowCount(rows), FOnly(columns) {
    setObjectName(QStringLiteral("GridBox_") + name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, title.isEmpty() ? 4 : 2, 4, 4);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("Grid_") + name);
    FModel = new TTitledModel(dataSet, titles, FGrid);
    FGrid->setModel(FModel);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setAlternatingRowColors(false);
    FGrid->setWordWrap(false);
    FGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(FGrid);

    FitColumns();
    // the columns follow when the dataset's columns are shown or hidden
    connect(FModel, &QAbstractItemModel::modelReset, this, [this]() { FitColumns(); });
    FitHeight();
}

void TGridGroupBox::FitColumns() {
    if (!FOnly.isEmpty())
        for (int c = 0; c < FModel->columnCount(); ++c)
            FGrid->setColumnHidden(c, !FOnly.contains(FModel->ColumnAt(c)->FieldName(), Qt::CaseInsensitive));
    // a column as wide as its header or its widest cell, whichever is wider
    FGrid->resizeColumnsToContents();
    int total = 0;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        FGrid->setColumnWidth(c, std::max(FGrid->columnWidth(c), FGrid->horizontalHeader()->sectionSizeHint(c)));
        if (!FGrid->isColumnHidden(c))
            total += FGrid->columnWidth(c);
    }
    // as wide as its columns (up to a limit, beyond it the grid scrolls), so
    // that a box in a column of boxes does not cut them
    total += FGrid->verticalHeader()->sizeHint().width() + 2 * FGrid->frameWidth() +
             FGrid->verticalScrollBar()->sizeHint().width();
    FGrid->setMinimumWidth(std::min(total, Scaled(FGrid, kMaxGridWidth)));
}

void TGridGroupBox::FitHeight() {
    // the header and the rows the box is sized for; a horizontal scroll bar
    // when the columns need one
    const int rows = FGrid->verticalHeader()->defaultSectionSize() * FRowCount;
    const int header = FGrid->horizontalHeader()->sizeHint().height();
    const int frame = 2 * FGrid->frameWidth();
    const int scroll = FGrid->horizontalScrollBar()->sizeHint().height();
    FGrid->setFixedHeight(rows + header + frame + scroll);
}


// -------------------------------------------------------------------- TEditorGrids

TEditorGrids::TEditorGrids(TCustomDatEditor &editor, TZanDatRecord &record) : FEditor(editor), FRecord(record) {
    // Sails page: one grid per sail table, in the record's order
    TSailInventory &sails = FRecord.Sails();
    for (int i = 0; i < sails.Count(); ++i) {
        TSailRecord &t = sails.Sails(i);
        const bool mizzen = t.SailKind == TSailKind::skMizzen || t.SailKind == TSailKind::skMizss;
        Add(QStringLiteral("tsSailsInv"), nullptr, t.SailCode(), t.SailName, t.DataSet, kSailGridRows, mizzen);
    }

    TInventory &inventory = FRecord.Inventory();
    const auto inventoryRows = [](const TInvRecord &t) { return std::max(2, t.Limit); };
    // Flotation page: the measurement inventory in its details box
    QGroupBox *details = PlanBox(FEditor, QStringLiteral("tsIncTest"), QStringLiteral("Inventory item details"));
    for (int i = 0; i < inventory.Count(); ++i) {
        TInvRecord &t = inventory.Invs(i);
        const TInventoryKind kind = t.Kind();
        if (kind == TInventoryKind::mi_Solid || kind == TInventoryKind::mi_Ballast || kind == TInventoryKind::mi_Tank)
            Add(QStringLiteral("tsIncTest"), details, t.InvCode, t.InvName, t.DataSet, inventoryRows(t));
    }
    // super yacht and multihull pages
    for (int i = 0; i < inventory.Count(); ++i) {
        TInvRecord &t = inventory.Invs(i);
        switch (t.Kind()) {
        case TInventoryKind::miSYInf:
        case TInventoryKind::miSYUSails:
            Add(QStringLiteral("tsSYRA"), nullptr, t.InvCode, t.InvName, t.DataSet, inventoryRows(t));
            break;
        case TInventoryKind::miMhFt: {
            TGridGroupBox *box =
                Add(QStringLiteral("tsMultihull"), nullptr, t.InvCode, t.InvName, t.DataSet, inventoryRows(t));
            // a narrow grid: what does not fit scrolls
            box->Grid()->setMinimumWidth(std::min(box->Grid()->minimumWidth(), Scaled(box, 400)));
            box->setMaximumWidth(Scaled(box, 400));
            break;
        }
        default: break;
        }
    }
    // General page: the foretriangles in their box, three columns
    if (TInvRecord *ft = inventory.InvByKind(TInventoryKind::miMhFt)) {
        QGroupBox *holder =
            PlanBox(FEditor, QStringLiteral("tsGeneral"), QStringLiteral("Flying headsail foretriangles"));
        auto *box = new TGridGroupBox(QString(), ft->InvCode + QStringLiteral("_tsGeneral"), ft->DataSet,
                                      inventoryRows(*ft), nullptr, {{"J", "TPS"}, {"I", "ISP"}},
                                      {QStringLiteral("FTId"), QStringLiteral("J"), QStringLiteral("I")});
        // the page's box frames it already
        box->setStyleSheet(QStringLiteral("QGroupBox#%1 { border: none; margin: 0px; padding: 0px; }")
                               .arg(box->objectName()));
        box->layout()->setContentsMargins(0, 0, 0, 0);
        if (holder) {
            auto *grid = qobject_cast<QGridLayout *>(holder->layout());
            if (grid)
                grid->addWidget(box, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
            else
                holder->layout()->addWidget(box);
        } else if (QVBoxLayout *area = FEditor.PageTableArea(QStringLiteral("tsGeneral"))) {
            area->addWidget(box);
        }
        FBoxes.push_back(box);
        FEntries.push_back({box, ft->InvCode, false});
    }
    Refresh();
}

TEditorGrids::~TEditorGrids() = default;

TGridGroupBox *TEditorGrids::Add(const QString &pageName, QWidget *container, const QString &code,
                                 const QString &title, TDataSet &dataSet, int rows, bool mizzen) {
    auto *box = new TGridGroupBox(title, code + QLatin1Char('_') + pageName, dataSet, rows);
    if (container && container->layout()) {
        if (auto *grid = qobject_cast<QGridLayout *>(container->layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        else
            container->layout()->addWidget(box);
    } else if (QVBoxLayout *area = FEditor.PageTableArea(pageName)) {
        area->addWidget(box);
    } else {
        box->setParent(FEditor.PageWidget(pageName));   // not shown, but not lost either
    }
    FBoxes.push_back(box);
    FEntries.push_back({box, code, mizzen});
    return box;
}

TGridGroupBox *TEditorGrids::Box(const QString &code, const QString &pageName) const {
    const QString name = QStringLiteral("GridBox_") + code + QLatin1Char('_') + pageName;
    for (TGridGroupBox *box : FBoxes)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

void TEditorGrids::Refresh() {
    const form::TEditorPlan &plan = FEditor.Plan();
    const form::TPlanBox *mizzenRig = plan.FindBox(QStringLiteral("tsGeneral"), QStringLiteral("Mizzen rig"));
    const bool mizzenShown = mizzenRig && mizzenRig->Visible;
    // the row, not the record: FileOff may have been edited since the load
    const bool oneDesign = form::TDataSetRow(FRecord, FEditor.DataSet()).IsOneDesign();
    // a column the pages decide about is shown or hidden in its table, and
    // every grid of the table reads its columns again
    std::vector<TDataSet *> changed;
    for (const form::TGridColumnState &c : plan.GridColumns) {
        for (const TEntry &e : FEntries) {
            if (e.Code != c.Table)
                continue;
            TDataSet &dataSet = e.Box->Model()->DataSet();
            TDataColumn *column = dataSet.FindField(c.Column);
            if (column && column->Visible() != c.Visible) {
                column->SetVisible(c.Visible);
                changed.push_back(&dataSet);
            }
            break;
        }
    }
    for (const TEntry &e : FEntries) {
        if (std::find(changed.begin(), changed.end(), &e.Box->Model()->DataSet()) != changed.end())
            e.Box->Model()->RefreshColumns();
        if (e.Mizzen && e.Box->parentWidget())
            e.Box->setVisible(mizzenShown);
        e.Box->Grid()->setEnabled(!oneDesign);
    }
}

} // namespace editor
