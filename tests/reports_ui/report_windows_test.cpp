// The two reports of a record in their windows, and written to files without
// a window: the HTML the same bytes as the rav command writes, the PDF a PDF.

#include "reports/ui/chrome.h"
#include "reports/ui/report_windows.h"
#include "reports_ui_support.h"
#include "../qt_printers.h"

#include "core/errors.h"
#include "record/dat_record.h"
#include "reports/report_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportsuitest;

namespace {

// Runs `rav report` and returns the file it wrote (empty on failure).
QByteArray RavReport(const QString &dataFile, const char *which, const QString &out) {
    // RAV_BINARY_DIR is a compile-time macro pasted into the path.
    const QString rav = QStringLiteral(RAV_BINARY_DIR "/rav");
    if (!QFileInfo(rav).isExecutable()) {
        // ADD_FAILURE does not stop the test; the empty result makes the caller's ASSERT end the
        // case.
        ADD_FAILURE() << "rav is not built: " << rav.toStdString();
        return {};
    }
    QProcess process;
    process.start(rav, {QStringLiteral("report"), dataFile, QString::fromLatin1(which), QStringLiteral("-o"), out});
    // A timeout after 60 s or a non-zero exit code counts as failure, and the process's error
    // output is reported.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "rav report failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return FileBytes(out);
}

TEST(ReportFiles, HtmlIsExactlyWhatTheRavCommandWrites) {
    QTemporaryDir dir;
    struct {
        TReportKind kind;
        const char *flag;
        QString dataFile;
    } cases[] = {
        {TReportKind::rkSheet, "--sheet", ExampleDataFile()},
        {TReportKind::rkSailList, "--sail-list", ExampleDataFile()},
        {TReportKind::rkSheet, "--sheet", QStringLiteral(RAV_SOURCE_DIR "/examples/Petrel.dat")},
        {TReportKind::rkSailList, "--sail-list", QStringLiteral(RAV_SOURCE_DIR "/examples/Kittiwake.dxt")},
    };
    // n numbers the output files, so the cases do not overwrite each other.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.dataFile.toStdString());
        const QString ours = dir.filePath(QStringLiteral("ours%1.html").arg(++n));
        const QString theirs = dir.filePath(QStringLiteral("rav%1.htm").arg(n));
        WriteReportFile(c.dataFile, c.kind, ours);
        const QByteArray expected = RavReport(c.dataFile, c.flag, theirs);
        ASSERT_FALSE(expected.isEmpty());
        // The rav command's HTML starts with the UTF-8 byte-order mark.
        EXPECT_TRUE(expected.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(FileBytes(ours), expected);
        // .htm is the same as .html.
        const QString htm = dir.filePath(QStringLiteral("ours%1.HTM").arg(n));
        // The upper-case .HTM extension must also produce HTML, so the extension is matched
        // without regard to case.
        WriteReportFile(c.dataFile, c.kind, htm);
        EXPECT_EQ(FileBytes(htm), expected);
    }
}

TEST(ReportFiles, HtmlIsWhatTheWindowSaves) {
    TZanDatRecord record;
    record.LoadDat(ExampleDataFile());
    THost host;
    // The window is saved without waiting for its load, since SaveToHTML writes the text the
    // window keeps.
    TChrome *window = ShowSailList(host.Area(), record);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.html"));
    const QString written = dir.filePath(QStringLiteral("written.html"));
    window->SaveToHTML(saved);
    WriteReportFile(ExampleDataFile(), TReportKind::rkSailList, written);
    EXPECT_EQ(FileBytes(saved), FileBytes(written));
    EXPECT_FALSE(FileBytes(saved).isEmpty());
}

TEST(ReportFiles, PdfIsAPdf) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sheet.pdf"));
    WriteReportFile(ExampleDataFile(), TReportKind::rkSheet, out);
    const QByteArray pdf = FileBytes(out);
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).toStdString();
    // A PDF larger than 5000 bytes shows that the report was written, not just an empty document.
    EXPECT_GT(pdf.size(), 5000);
    // Nothing of the report is left in the private temporary folder.
    EXPECT_TRUE(QDir(PrivateTempFolder()).entryList(QDir::Files).isEmpty());
}

TEST(ReportFiles, BadInputIsAnErrorNamingTheFileAndWritesNothing) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.dxt"));
    WriteBytes(damaged, "<ZAN><INPUT><FIELD");
    const QString missing = dir.filePath(QStringLiteral("missing.dxt"));
    struct {
        QString dataFile;
        QString out;
        QString named;   // the file the message names
    } cases[] = {
        {ExampleDataFile(), dir.filePath(QStringLiteral("report.txt")), dir.filePath(QStringLiteral("report.txt"))},
        {ExampleDataFile(), dir.filePath(QStringLiteral("report")), dir.filePath(QStringLiteral("report"))},
        {damaged, dir.filePath(QStringLiteral("d.html")), damaged},
        {missing, dir.filePath(QStringLiteral("m.pdf")), missing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        const QString message = ErrorOf([&] { WriteReportFile(c.dataFile, TReportKind::rkSheet, c.out); });
        EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
        // No output file is created in any of the cases.
        EXPECT_FALSE(QFileInfo::exists(c.out));
    }
}

TEST(ReportWindows, SheetIsANewWindowEachTimeAndAttachesTheDataFile) {
    TZanDatRecord record;
    record.LoadDat(ExampleDataFile());
    THost host;
    TChrome *first = ShowMeasurementSheet(host.Area(), record);
    TChrome *second = ShowMeasurementSheet(host.Area(), record);
    EXPECT_NE(first, second);
    EXPECT_EQ(host.Area()->subWindowList().size(), 2);
    for (TChrome *window : {first, second}) {
        auto *sheet = qobject_cast<TChromeMeasurements *>(window);
        ASSERT_NE(sheet, nullptr);
        // The sheet attaches the record's raw data file.
        EXPECT_EQ(sheet->AttachDxt, record.RawDatFileName());
        EXPECT_EQ(sheet->windowTitle(), MeasurementSheetCaption(record));
        EXPECT_EQ(sheet->HTML(), MeasurementSheetHTML(record));
    }
    // No events have run since the windows were made, so the end of loading of the second one is
    // still to come and the spy sees it.
    TSpy<bool> loaded(second, &TChrome::LoadFinished);
    ASSERT_TRUE(SpinUntil([&] { return loaded.Count() > 0; }, 30000));
    EXPECT_TRUE(std::get<0>(loaded.Calls.back()));
    EXPECT_EQ(second->StatusText(), QStringLiteral("Ready"));
    const QString shots = qEnvironmentVariable("RAV_SHOT_DIR");
    if (!shots.isEmpty()) {
        host.Area()->activeSubWindow()->showMaximized();
        Spin(500);
        host.grab().save(shots + QStringLiteral("/sheet_window.png"));
    }
}

TEST(ReportWindows, SailListTwiceForTheSameFileReusesItsWindow) {
    TZanDatRecord record;
    record.LoadDat(ExampleDataFile());
    THost host;
    TChrome *first = ShowSailList(host.Area(), record);
    // The same record gives the same caption, so the existing window is reused.
    TChrome *again = ShowSailList(host.Area(), record);
    EXPECT_EQ(first, again);
    EXPECT_EQ(host.Area()->subWindowList().size(), 1);
    EXPECT_EQ(first->windowTitle(), SailListCaption(record));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Sail Inventory of ") + QFileInfo(ExampleDataFile()).fileName());
    TSpy<bool> loaded(first, &TChrome::LoadFinished);
    ASSERT_TRUE(SpinUntil([&] { return loaded.Count() > 0; }, 30000));
    const QString shots = qEnvironmentVariable("RAV_SHOT_DIR");
    if (!shots.isEmpty()) {
        host.Area()->activeSubWindow()->showMaximized();
        Spin(500);
        host.grab().save(shots + QStringLiteral("/sail_list_window.png"));
    }
}

} // namespace
