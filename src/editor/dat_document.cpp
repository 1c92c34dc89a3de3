#include "editor/dat_document.h"

#include "app/file_dialog.h"
#include "app/messages.h"
#include "app/recent_files.h"
#include "core/errors.h"
#include "editor/busy_cursor.h"
#include "editor/dat_editor.h"
#include "editor/editor_grids.h"
#include "record/dat_record.h"
#include "record/legacy_import.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <exception>

namespace editor {

namespace {

int gNewDocumentCounter = 0;

const app::TFileDialogSetup kSaveAsDialog{QStringLiteral("Save Data File as..."),
                                         QStringLiteral("ZAN Data Files (*.dxt)"), QStringLiteral("dxt"), true};

QString CleanAbsolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool HasSuffix(const QString &path, const char *suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

QString FieldText(const TZanDatRecord &record, const char *name) {
    const TZanDatField *f = record.FindDatField(name);
    return f ? f->DisplayText() : QString();
}

// The status bar's panels, in design pixels: the field's name, its hint.
constexpr int kFieldNamePanelWidth = 175;

} // namespace

int TDatEditor::NextNewDocumentNumber() { return gNewDocumentCounter + 1; }

TDatEditor::TDatEditor(const QString &fileName, QWidget *parent)
    : TDocumentEditor(parent), FDatRecord(std::make_unique<TZanDatRecord>()) {
    setObjectName(QStringLiteral("DatDocument"));
    // the load converts a spinnaker pole measured before 2021; the window tells so
    FDatRecord->OnSPLChanged2021 = [this](TZanDatRecord &, double before, double after) {
        FSPLCHMessage = QString::asprintf("SPL of %7.3f has been automatically adjusted to %7.3f to comply with RAV F7.1",
                                          before, after);
    };
    Load(fileName);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEditor = new TCustomDatEditor(*FDatRecord, this);
    layout->addWidget(FEditor, 1);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setSizeGripEnabled(false);
    FFieldName = new QLabel(FStatusBar);
    FFieldName->setObjectName(QStringLiteral("StatusFieldName"));
    FFieldName->setMinimumWidth(kFieldNamePanelWidth * logicalDpiX() / 96);
    FFieldHint = new QLabel(FStatusBar);
    FFieldHint->setObjectName(QStringLiteral("StatusFieldHint"));
    FStatusBar->addWidget(FFieldName);
    FStatusBar->addWidget(FFieldHint, 1);
    layout->addWidget(FStatusBar);

    FGrids = std::make_unique<TEditorGrids>(*FEditor, *FDatRecord);
    connect(FEditor, &TCustomDatEditor::RowChanged, this, [this]() {
        FGrids->Refresh();
        emit DocumentChanged();
    });
    // showing or hiding the mizzen rig fits the window to the General page
    // again, unless it is maximised; never beyond the area it lives in
    connect(FEditor, &TCustomDatEditor::PreferredSizeChanged, this, [this]() {
        FGrids->Refresh();   // the mizzen sail grids go with the mizzen rig
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (!sub || sub->isMaximized() || sub->isMinimized())
            return;
        QSize size = sub->sizeHint();
        if (QMdiArea *area = sub->mdiArea())
            size = size.boundedTo(area->viewport()->size());
        sub->resize(size);
    });
    connect(FEditor, &TCustomDatEditor::FieldFocused, FFieldName, &QLabel::setText);
    connect(FEditor, &TCustomDatEditor::HintChanged, FFieldHint, &QLabel::setText);
    // a refused value is told in the status bar (the editor beeps); fields
    // whose states could not be worked out are reported once in an error box,
    // after the change that showed them has finished
    connect(FEditor, &TCustomDatEditor::EditFailed, this, [this](const QString &message) {
        FFieldHint->setText(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (message == FEditor->Plan().Errors.join(QLatin1Char('\n')))
            QMetaObject::invokeMethod(this, [message]() { app::ErrorReport(message); }, Qt::QueuedConnection);
    });
    // the yacht's name is captioned like the box around it
    if (auto *label = FEditor->findChild<QLabel *>(QStringLiteral("Label_YachtName")))
        label->setFont(label->parentWidget()->font());

    if (FEditor->Tabs()->count() > 0)
        FEditor->Tabs()->setCurrentIndex(0);
    Prepare();
    if (!FSPLCHMessage.isEmpty())
        FEditor->SetFieldNotice(QStringLiteral("SPL"), FSPLCHMessage);
    if (!FNeedFileName) {
        // posted: the main window has connected by the time it arrives
        QMetaObject::invokeMethod(this, [this]() { emit FileLoadedOrSaved(FDatFile); }, Qt::QueuedConnection);
    }
}

TDatEditor::~TDatEditor() {
    // the grids' models observe the record's tables: they go before the record
    FGrids.reset();
    delete FEditor;
    FEditor = nullptr;
}

void TDatEditor::Load(const QString &fileName) {
    TBusyCursor busy;
    try {
        if (fileName.isEmpty()) {
            FNewDocument = true;
            FNeedFileName = true;
            SetDatFile(QStringLiteral("NoName%1.dxt").arg(++gNewDocumentCounter));
            return;
        }
        const QString path = CleanAbsolute(fileName);
        if (HasSuffix(path, "od")) {
            // a one-design file: its values make a new document that names it
            if (!QFileInfo::exists(path))
                throw EFileError(QStringLiteral("File \"%1\" does not exist.").arg(path));
            FDatRecord->LoadDat(path);
            if (FDatRecord->Field_FileOff)
                FDatRecord->Field_FileOff->SetAsString(QFileInfo(path).fileName());
            FNewDocument = true;
            FNeedFileName = true;
            SetDatFile(QStringLiteral("NoName%1.dxt").arg(++gNewDocumentCounter));
            return;
        }
        if (HasSuffix(path, "dat")) {
            FDatRecord->LoadDat_Legacy(path);
            SetDatFile(ImportTargetName(path));
            FSourceFile = path;
            FNeedFileName = true;
            return;
        }
        FDatRecord->LoadDat(path);
        SetDatFile(path);
        FNeedFileName = false;
    } catch (const ERavError &) {
        throw;
    } catch (const std::exception &e) {
        throw EFileError(QStringLiteral("Error loading data file \"%1\":\r%2")
                             .arg(fileName, QString::fromLocal8Bit(e.what())));
    }
}

void TDatEditor::SetDatFile(const QString &fileName) {
    FDatFile = fileName;
    FDatRecord->SetDatFileName(fileName);
}

void TDatEditor::Prepare() {
    FEditor->LoadRow();
    FGrids->Refresh();
    setWindowTitle(WindowCaption());
    emit DocumentChanged();
}

void TDatEditor::ShowSavedRecord() {
    // the record as read back goes into the row (derived values may have been
    // recomputed), which becomes the unchanged state with the history kept
    TDataSet &row = FEditor->DataSet();
    row.Edit();
    try {
        FDatRecord->SaveToDataSet(row);
        row.Post();
    } catch (...) {
        row.Cancel();
        throw;
    }
    FEditor->AcceptRow();
}

void TDatEditor::Reload() {
    {
        TBusyCursor busy;
        FDatRecord->LoadDat(FDatFile);
        Prepare();
    }
    ShowLoadWarnings();
}

QString TDatEditor::Identity() const {
    if (FNewDocument)
        return QString();
    // a legacy file read answers to itself until it is saved under a name of its own
    return app::DocumentIdentity(FSourceFile.isEmpty() ? FDatFile : FSourceFile);
}

bool TDatEditor::Modified() const {
    return FNeedFileName || FEditor->RowModified() || FDatRecord->Sails().Modified() ||
           FDatRecord->Inventory().Modified();
}

QUndoStack *TDatEditor::UndoStack() const { return FEditor->UndoStack(); }

void TDatEditor::CommitPendingEdit() { FEditor->CommitPendingEdit(); }

QString TDatEditor::SelectorCaption() const { return QFileInfo(FDatFile).completeBaseName(); }

QString TDatEditor::WindowCaption() const { return FDatFile; }

QString TDatEditor::SelectorHint() const {
    QStringList lines{FDatFile};
    if (!FNeedFileName) {
        lines << FieldText(*FDatRecord, "YachtName") << FieldText(*FDatRecord, "SailNo")
              << FieldText(*FDatRecord, "Class") << FieldText(*FDatRecord, "FileOff")
              << QFileInfo(FDatFile).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return lines.join('\n');
}

void TDatEditor::Save() {
    if (FNeedFileName) {
        SaveAs(QString());
        return;
    }
    {
        TBusyCursor busy;
        FEditor->CommitPendingEdit();
        FEditor->StoreRow();
        FDatRecord->ClearOutput();
        // the tables' views wait until the file is written and read back
        FDatRecord->DisableInventoryControls();
        struct TEnable {
            TZanDatRecord &Record;
            ~TEnable() { Record.EnableInventoryControls(); }
        } enable{*FDatRecord};
        FDatRecord->SaveDat(FDatFile, false, true);
        FNeedFileName = false;
        FNewDocument = false;
        FSourceFile.clear();
        // what was written is what the window shows from now on; the edits
        // stay undoable, and undoing them all leads to a modified document
        FDatRecord->LoadDat(FDatFile);
        ShowSavedRecord();
    }
    FGrids->Refresh();
    setWindowTitle(WindowCaption());
    emit DocumentChanged();
    QMetaObject::invokeMethod(this, [this]() { emit FileLoadedOrSaved(FDatFile); }, Qt::QueuedConnection);
}

bool TDatEditor::SaveAs(const QString &defaultFolder) {
    QString folder;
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
    const QString oldSource = FSourceFile;
    const bool oldNeed = FNeedFileName;
    const bool oldNew = FNewDocument;
    SetDatFile(CleanAbsolute(chosen));
    FNeedFileName = false;
    try {
        Save();
    } catch (...) {
        // the document keeps its former name and stays modified: nothing is lost
        SetDatFile(oldFile);
        FSourceFile = oldSource;
        FNeedFileName = oldNeed;
        FNewDocument = oldNew;
        emit DocumentChanged();
        throw;
    }
    return true;
}

void TDatEditor::Revert() {
    {
        TBusyCursor busy;
        FEditor->CancelRow();
        FDatRecord->Sails().CancelUpdates();
        FDatRecord->Inventory().CancelUpdates();
        // the record follows the window again (a failed save wrote the row into it)
        FEditor->StoreRow();
    }
    FGrids->Refresh();
    emit DocumentChanged();
}

bool TDatEditor::CloseQuery() {
    if (FClosingCL)
        return false;
    if (!Modified())
        return true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    FClosingCL = true;
    const app::TSaveChangesAnswer answer = app::SaveChangesQuestion(this);
    FClosingCL = false;
    switch (answer) {
    case app::TSaveChangesAnswer::scCancel: return false;
    case app::TSaveChangesAnswer::scNo: return true;
    case app::TSaveChangesAnswer::scYes: break;
    }
    try {
        Save();
    } catch (const ERavError &e) {
        app::ErrorReport(e.Message());
    }
    // not written (cancelled or failed): the window stays
    return !Modified();
}

void TDatEditor::closeEvent(QCloseEvent *event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TDatEditor::ShowLoadWarnings() {
    if (FDatRecord->LoadWarnings.isEmpty())
        return;
    const QString text = FDatRecord->LoadWarnings.join('\r');
    FDatRecord->LoadWarnings.clear();
    app::WarningBox(text);
}

QSize TDatEditor::sizeHint() const {
    QSize size = FEditor->PreferredSize();
    size.rheight() += FStatusBar->sizeHint().height();
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

} // namespace editor
