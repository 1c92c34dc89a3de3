#pragma once
// A read-only window on one measurement data file: the yacht, its certificate,
// the key hull and rig values and the sail and inventory tables in a summary.
// It is a full document of the main window (open, save, save as, revert, the
// selector button and the recent list) until the data editor replaces it.
//
// Creating it for a file name loads the file (raising the load error): a
// legacy ".dat" file is read through the legacy reader and becomes the
// document of the same name with the extension ".dxt", modified until saved
// (nothing is written before). An empty name makes a new document named
// "NoName%d.dxt" (a counter of the program's run, from 1), modified until
// saved under a name of its own.

#include "editor/document_editor.h"

#include <QString>
#include <QStringList>

#include <memory>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace editor {

class TRecordView : public TDocumentEditor {
    Q_OBJECT
public:
    // Raises ERavError when the file does not load ("Error loading data file ...").
    explicit TRecordView(const QString &fileName, QWidget *parent = nullptr);
    ~TRecordView() override;

    QString Identity() const override;
    bool IsBound() const override { return true; }
    bool Modified() const override { return FNeedFileName; }
    QString DatFile() const override { return FDatFile; }
    void Save() override;
    bool SaveAs(const QString &defaultFolder) override;
    void Revert() override;
    TZanDatRecord &Record() override { return *FRecord; }

    QString SelectorCaption() const override;
    QString WindowCaption() const override;
    QString SelectorHint() const override;

    // The document has no file of its own yet (new, or read from a legacy file).
    bool NeedFileName() const { return FNeedFileName; }
    // Shows what the load warned about in a warning box ("Warning!") and forgets it.
    void ShowLoadWarnings();
    // The summary as shown, one "label: value" line each (for the tests and
    // for copying).
    QStringList SummaryLines() const;

    // The next new document's number (the counter above).
    static int NextNewDocumentNumber();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Load(const QString &fileName);
    void Reload();
    void SetDatFile(const QString &fileName);
    void Prepare();
    void BuildSummary();
    void ArrangeGroups();

    std::unique_ptr<TZanDatRecord> FRecord;
    QString FDatFile;
    bool FNeedFileName = false;
    bool FNewDocument = false;   // made for an empty name (no folder of its own)
    bool FClosing = false;       // the close question is open
    QScrollArea *FScroll = nullptr;
    QWidget *FContent = nullptr;
    QStringList FSummary;
    QList<QWidget *> FGroups;   // the summary's boxes, laid out by ArrangeGroups
    QGridLayout *FGrid = nullptr;
    int FColumns = 0;
};

} // namespace editor
