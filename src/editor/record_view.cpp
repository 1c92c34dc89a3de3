/*
 * A document window that loads a ZAN data record and shows a read-only summary of it in grouped
 * forms inside a scroll area. Load picks from the file suffix between a normal file, a one-design
 * template and a legacy import, and sets FNewDocument and FNeedFileName to match; Prepare rebuilds
 * the summary, the title and the change signal. Save writes and reloads the record, SaveAs picks a
 * path and restores the former name when writing throws, and closeEvent offers to save a modified
 * document. ArrangeGroups switches the group boxes between one and two columns as the width
 * changes.
 */
#include "editor/record_view.h"

#include "app/file_dialog.h"
#include "app/messages.h"
#include "editor/busy_cursor.h"
#include "app/recent_files.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "fields/units.h"
#include "record/dat_record.h"
#include "record/legacy_import.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace editor {

namespace {

// Shared by all views and only ever incremented, so each unnamed document gets a new number.
int gNewDocumentCounter = 0;

const app::TFileDialogSetup kSaveAsDialog{QStringLiteral("Save Data File as..."),
                                         QStringLiteral("ZAN Data Files (*.dxt)"), QStringLiteral("dxt"), true};

// Made absolute against the current directory, then cleaned: "a/../b.dxt" becomes "<cwd>/b.dxt".
QString CleanAbsolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A field the record lacks gives an empty text.
QString FieldText(const TZanDatRecord &record, const char *name) {
    const TZanDatField *f = record.FindDatField(name);
    return f ? f->DisplayText() : QString();
}

// The unit shown after a value of the kind in the record's unit system.
QString UnitSuffix(TSaveEntityType entity, bool metric) {
    switch (entity) {
    case TSaveEntityType::sentLength: return metric ? QStringLiteral(" m") : QStringLiteral(" ft");
    case TSaveEntityType::sentArea: return metric ? QStringLiteral(" m²") : QStringLiteral(" ft²");
    case TSaveEntityType::sentWeight: return metric ? QStringLiteral(" kg") : QStringLiteral(" lb");
    case TSaveEntityType::sentVolume: return metric ? QStringLiteral(" l") : QStringLiteral(" gal");
    case TSaveEntityType::sentRightingMoment: return metric ? QStringLiteral(" kg·m") : QStringLiteral(" lb·ft");
    // Other kinds get no unit.
    default: return QString();
    }
}

QLabel *ValueLabel(const QString &text) {
    // An empty value is shown as a dash.
    auto *label = new QLabel(text.isEmpty() ? QStringLiteral("—") : text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(text.size() > 40);   // a long path may wrap, a value stays on its line
    return label;
}

} // namespace

// The number the next unnamed document will get; it does not advance the counter.
int TRecordView::NextNewDocumentNumber() { return gNewDocumentCounter + 1; }

TRecordView::TRecordView(const QString &fileName, QWidget *parent)
    : TDocumentEditor(parent), FRecord(std::make_unique<TZanDatRecord>()) {
    setObjectName(QStringLiteral("RecordView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("RecordSummary"));
    FScroll->setWidgetResizable(true);
    FScroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(FScroll);

    // An exception from Load leaves the constructor and the view is not created.
    Load(fileName);
    Prepare();
    if (!FNeedFileName) {
        // posted: the main window has connected by the time it arrives
        QMetaObject::invokeMethod(this, [this]() { emit FileLoadedOrSaved(FDatFile); }, Qt::QueuedConnection);
    }
}

TRecordView::~TRecordView() = default;

void TRecordView::Load(const QString &fileName) {
    TBusyCursor busy;
    try {
        if (fileName.isEmpty()) {
            FNewDocument = true;
            FNeedFileName = true;
            // The first unnamed document is "NoName1.dxt", the next "NoName2.dxt".
            SetDatFile(QStringLiteral("NoName%1.dxt").arg(++gNewDocumentCounter));
            return;
        }
        const QString path = CleanAbsolute(fileName);
        const QString suffix = QFileInfo(path).suffix();
        if (suffix.compare(QLatin1String("od"), Qt::CaseInsensitive) == 0) {
            // a one-design file: its values make a new document that names it
            if (!QFileInfo::exists(path))
                throw EFileError(QStringLiteral("File \"%1\" does not exist.").arg(path));
            FRecord->LoadDat(path);
            // The new document records the one-design file's name without its folder.
            if (FRecord->Field_FileOff)
                FRecord->Field_FileOff->SetAsString(QFileInfo(path).fileName());
            FNewDocument = true;
            FNeedFileName = true;
            SetDatFile(QStringLiteral("NoName%1.dxt").arg(++gNewDocumentCounter));
            return;
        }
        if (suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0) {
            FRecord->LoadDat_Legacy(path);
            // FNewDocument is not set here, so Identity and SaveAs's folder choice still use the
            // imported file's name.
            SetDatFile(ImportTargetName(path));
            FNeedFileName = true;
            return;
        }
        FRecord->LoadDat(path);
        SetDatFile(path);
        FNeedFileName = false;
    } catch (const ERavError &) {
        throw;
    } catch (const std::exception &e) {
        throw EFileError(QStringLiteral("Error loading data file \"%1\":\r%2")
                             .arg(fileName, QString::fromLocal8Bit(e.what())));
    }
}

void TRecordView::SetDatFile(const QString &fileName) {
    FDatFile = fileName;
    // Keeps the record's own file name in step with the view's.
    FRecord->SetDatFileName(fileName);
}

void TRecordView::Reload() {
    // Reads from FDatFile again, so the file must exist.
    FRecord->LoadDat(FDatFile);
    Prepare();
}

void TRecordView::Prepare() {
    BuildSummary();
    setWindowTitle(WindowCaption());
    emit DocumentChanged();
}

// A new document has an empty identity.
QString TRecordView::Identity() const { return FNewDocument ? QString() : app::DocumentIdentity(FDatFile); }

QString TRecordView::SelectorCaption() const { return QFileInfo(FDatFile).completeBaseName(); }

QString TRecordView::WindowCaption() const { return FDatFile; }

QString TRecordView::SelectorHint() const {
    QStringList lines{FDatFile};
    // The record's fields and the file's time are added only for a document with a file of its
    // own.
    if (!FNeedFileName) {
        lines << FieldText(*FRecord, "YachtName") << FieldText(*FRecord, "SailNo") << FieldText(*FRecord, "Class")
              << FieldText(*FRecord, "FileOff")
              << QFileInfo(FDatFile).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return lines.join('\n');
}

void TRecordView::Save() {
    // SaveAs names the document and then comes back here.
    if (FNeedFileName) {
        SaveAs(QString());
        return;
    }
    {
        TBusyCursor busy;
        // The pending edit is committed before anything is written.
        CommitPendingEdit();
        FRecord->SaveDat(FDatFile, false, true);
        FNeedFileName = false;
        FNewDocument = false;
        // Reloading shows what was actually written; the busy cursor ends before the signal is
        // posted.
        Reload();
    }
    QMetaObject::invokeMethod(this, [this]() { emit FileLoadedOrSaved(FDatFile); }, Qt::QueuedConnection);
}

bool TRecordView::SaveAs(const QString &defaultFolder) {
    QString folder;
    // Order: the document's own folder, then the given default, then an imported file's folder;
    // otherwise the dialog chooses.
    if (!FNeedFileName)
        folder = QFileInfo(FDatFile).absolutePath();
    else if (!defaultFolder.isEmpty())
        folder = defaultFolder;
    else if (!FNewDocument)
        folder = QFileInfo(FDatFile).absolutePath();   // a legacy file's folder
    const QString chosen = app::ChooseFile(this, kSaveAsDialog, folder, QFileInfo(FDatFile).fileName());
    if (chosen.isEmpty())
        return false;
    const QString oldFile = FDatFile;
    const bool oldNeed = FNeedFileName;
    const bool oldNew = FNewDocument;
    // The name is set before Save, and FNeedFileName is cleared so that Save writes instead of
    // calling SaveAs again.
    SetDatFile(CleanAbsolute(chosen));
    FNeedFileName = false;
    try {
        Save();
    } catch (...) {
        // the document keeps its former name and stays modified: nothing is lost
        SetDatFile(oldFile);
        FNeedFileName = oldNeed;
        FNewDocument = oldNew;
        emit DocumentChanged();
        throw;
    }
    // false only when the dialog is cancelled; write errors propagate.
    return true;
}

void TRecordView::Revert() {
    // The summary holds no edits of its own: what is shown is what was loaded.
    // A document without a file of its own stays so until it is saved.
    Prepare();
}

// Each batch of warnings is shown once and then cleared.
void TRecordView::ShowLoadWarnings() {
    if (FRecord->LoadWarnings.isEmpty())
        return;
    const QString text = FRecord->LoadWarnings.join('\r');
    FRecord->LoadWarnings.clear();
    app::WarningBox(text);
}

QStringList TRecordView::SummaryLines() const { return FSummary; }

void TRecordView::ArrangeGroups() {
    if (!FGrid || FGroups.isEmpty())
        return;
    // two columns when both fit side by side, else one below the other
    int pairWidth = 0;
    // Pairs are (0,1), (2,3) and so on, and a last odd group is left out; 12 matches the grid's
    // horizontal spacing. Groups of 300 and 280 px need 592.
    for (int i = 0; i + 1 < FGroups.size(); i += 2)
        pairWidth = std::max(pairWidth, FGroups.at(i)->minimumSizeHint().width() +
                                            FGroups.at(i + 1)->minimumSizeHint().width() + 12);
    const QMargins margins = FContent->layout()->contentsMargins();
    const int room = FScroll->viewport()->width() - margins.left() - margins.right();
    const int columns = room >= pairWidth ? 2 : 1;
    // Nothing is moved when the column count is unchanged; BuildSummary sets FColumns to 0 so the
    // first call always places the groups.
    if (columns == FColumns)
        return;
    FColumns = columns;
    for (QWidget *box : std::as_const(FGroups))
        FGrid->removeWidget(box);
    for (int i = 0; i < FGroups.size(); ++i)
        FGrid->addWidget(FGroups.at(i), i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < 2; ++c)
        FGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void TRecordView::resizeEvent(QResizeEvent *event) {
    TDocumentEditor::resizeEvent(event);
    ArrangeGroups();
}

void TRecordView::closeEvent(QCloseEvent *event) {
    // A second close while the question is open is refused.
    if (FClosing) {
        event->ignore();
        return;
    }
    if (Modified()) {
        // Brings this document's sub-window to the front so the question is seen next to it.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        FClosing = true;
        const app::TSaveChangesAnswer answer = app::SaveChangesQuestion(this);
        FClosing = false;
        if (answer == app::TSaveChangesAnswer::scCancel) {
            event->ignore();
            return;
        }
        if (answer == app::TSaveChangesAnswer::scYes) {
            try {
                Save();
            } catch (const ERavError &e) {
                app::ErrorReport(e.Message());
            }
            if (Modified()) {   // not written (cancelled or failed): keep the window
                event->ignore();
                return;
            }
        }
    }
    event->accept();
}

void TRecordView::BuildSummary() {
    TZanDatRecord &r = *FRecord;
    FSummary.clear();
    // A new content widget each time; setWidget replaces the old one.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("SummaryContent"));
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);

    // heading: the yacht, then sail number and class
    const QString yacht = FieldText(r, "YachtName");
    auto *title = new QLabel(yacht.isEmpty() ? SelectorCaption() : yacht);
    title->setObjectName(QStringLiteral("YachtTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    outer->addWidget(title);
    QStringList sub;
    for (const char *name : {"SailNo", "Class", "Designer"})
        if (const QString t = FieldText(r, name); !t.isEmpty())
            sub << t;
    auto *subtitle = new QLabel(sub.join(QStringLiteral("  ·  ")));
    subtitle->setObjectName(QStringLiteral("YachtSubtitle"));
    outer->addWidget(subtitle);
    auto *note = new QLabel(FNeedFileName ? tr("Not saved yet: Save gives the document a file of its own.")
                                          : tr("Read-only summary of the data file."));
    note->setObjectName(QStringLiteral("SummaryNote"));
    note->setEnabled(false);
    outer->addWidget(note);

    FGroups.clear();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    outer->addLayout(grid);

    // Each row is also appended to FSummary as "label: value", so SummaryLines lists what the
    // groups show.
    const auto addGroup = [&](const QString &caption, const QList<QPair<QString, QString>> &rows) {
        auto *box = new QGroupBox(caption);
        auto *form = new QFormLayout(box);
        form->setLabelAlignment(Qt::AlignRight);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (const auto &[label, value] : rows) {
            form->addRow(label + QLatin1Char(':'), ValueLabel(value));
            FSummary << label + QStringLiteral(": ") + value;
        }
        FGroups << box;
    };
    const bool metric = r.Metric();
    const auto fieldRows = [&](std::initializer_list<const char *> names) {
        QList<QPair<QString, QString>> rows;
        for (const char *name : names) {
            const TZanDatField *f = r.FindDatField(name);
            // Fields the record lacks are skipped.
            if (!f)
                continue;
            QString value = f->DisplayText();
            if (!value.isEmpty()) {
                // An ERavError while finding the unit leaves the value without one.
                try {
                    value += UnitSuffix(f->EntityType(), metric);
                } catch (const ERavError &) {
                }
            }
            rows.append({f->DisplayName(), value});
        }
        return rows;
    };

    const TCertType cert = r.CertType();
    QString certText = certtypes::Name(cert);
    // Shown as "Name (CODE)" when the type has a code.
    if (const QString code = certtypes::Code(cert); !code.isEmpty())
        certText = QStringLiteral("%1 (%2)").arg(certText, code);
    addGroup(tr("Data file"),
             {{tr("File"), QDir::toNativeSeparators(FDatFile)},
              {tr("Data version"), r.Version > 0 ? textformat::FloatToInvariant(r.Version) : QString()},
              {tr("Certificate"), certText},
              {tr("Units"), metric ? tr("Metric") : tr("Imperial")},
              {tr("Offset file"), FieldText(r, "FileOff")}});
    addGroup(tr("Hull and stability"), fieldRows({"LOA", "CREW", "RMCcalc", "InvDeducWeight", "BallastWeightTotal"}));
    addGroup(tr("Rig"), fieldRows({"P", "E", "BAS", "J", "IG", "ISP", "SPL", "TPS"}));

    QList<QPair<QString, QString>> tables;
    int sails = 0, activeSails = 0;
    // Totals count every table; only tables with rows get a line of their own.
    for (int i = 0; i < r.Sails().Count(); ++i) {
        const TSailRecord &t = r.Sails().Sails(i);
        sails += t.RowCount();
        const int active = t.ActiveCount();
        activeSails += active;
        if (t.RowCount() > 0)
            tables.append({t.SailName, tr("%1 (%2 active)").arg(t.RowCount()).arg(active)});
    }
    // After the prepend and the insert at 1, the order is: sail total, inventory total, sail
    // tables, inventory tables.
    tables.prepend({tr("Sails"), tr("%1 (%2 active)").arg(sails).arg(activeSails)});
    int items = 0;
    for (int i = 0; i < r.Inventory().Count(); ++i) {
        const TInvRecord &t = r.Inventory().Invs(i);
        items += t.RowCount();
        if (t.RowCount() > 0)
            tables.append({t.InvName, t.RowCount() == 1 ? tr("1 row") : tr("%1 rows").arg(t.RowCount())});
    }
    tables.insert(1, {tr("Inventory items"), QString::number(items)});
    addGroup(tr("Sail inventory and measurement inventory"), tables);
    outer->addStretch(1);

    // FGrid is set and FColumns reset before ArrangeGroups, which forces the new groups to be
    // placed.
    FGrid = grid;
    FColumns = 0;
    FScroll->setWidget(content);   // the former content is deleted
    FContent = content;
    ArrangeGroups();
}

} // namespace editor
