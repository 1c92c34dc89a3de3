#pragma once
// The report windows (measurement sheet, sail list) as the program reaches
// them. They live in a module of their own, ravreportwindows.so, that brings
// the browser engine; it is loaded on the first report, so the engine's
// libraries cost nothing at start-up. The module is looked for next to the
// executable (the build tree) and in the installed library folder.
//
// Every function here loads the module when needed and raises ERavError,
// naming the module file and the loader's reason, when it cannot be loaded.

#include <QString>

class QMdiArea;
class QObject;
class QWidget;
class TZanDatRecord;

namespace app {

enum class TReportWindowKind { rkSheet, rkSailList };

// Shows the report of `record` in `area`: the sheet in a new window each
// time, the sail list in its window when one is open. Returns the window.
QWidget *ShowReportWindow(QMdiArea *area, TZanDatRecord &record, TReportWindowKind kind);

// Writes the report of `dataFile` to `out` without a window (".html"/".htm":
// the bytes the window's Save writes; ".pdf": the window's PDF export).
// Needs a QApplication.
void WriteReportFile(const QString &dataFile, TReportWindowKind kind, const QString &out);

// Whether `window` is a report window (possible before any report was shown).
bool IsReportWindow(const QObject *window);
// Closes a report window through its close-and-notify operation.
void CloseReportWindow(QWidget *window);

// Whether the module has been loaded in this process.
bool ReportModuleLoaded();
// The module file that is (or would be) loaded.
QString ReportModuleFile();

} // namespace app
