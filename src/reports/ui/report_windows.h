#pragma once
// The two reports of a record in their windows, the same reports written to a
// file without a window, and the browser profile all report windows share.

#include <QByteArray>
#include <QPageLayout>
#include <QString>

class QMdiArea;
class QWebEngineProfile;
class TZanDatRecord;

namespace reports {

class TChrome;

// A new measurement-sheet window each time ("Data sheet of %s (%s)"), which
// attaches the record's data file to every mail.
TChrome *ShowMeasurementSheet(QMdiArea *area, TZanDatRecord &record);
// The sail list in the window "Sail Inventory of " + file name, reused when open.
TChrome *ShowSailList(QMdiArea *area, TZanDatRecord &record);

enum class TReportKind { rkSheet, rkSailList };

// Loads `dataFile` (a legacy `.dat` through the legacy reader) and writes the
// report to `out`: ".html"/".htm" get exactly the bytes the window's Save
// writes, ".pdf" the window's PDF export (A4). Raises ERavError naming the
// file and the cause, also for another extension. Needs a QApplication (the
// PDF needs the browser); shows nothing.
void WriteReportFile(const QString &dataFile, TReportKind kind, const QString &out);

// The PDF of an HTML text on A4 portrait, made by an off-screen page; raises
// ERavError when the browser does not deliver it within `timeoutMs`.
QByteArray RenderPdf(const QString &html, int timeoutMs = 60000);

// The page layout of every PDF of a report: A4 portrait, 10 mm margins.
QPageLayout ReportPageLayout();

// The one off-the-record browser profile of the report windows (nothing is
// stored on disk; pages ask for "en-US"), made on first use so that the
// browser engine never starts before the first report.
QWebEngineProfile *ReportProfile();
// True once ReportProfile() has made the profile.
bool ReportProfileMade();

} // namespace reports
