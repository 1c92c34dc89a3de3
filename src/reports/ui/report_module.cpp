// The entry points the program looks up in the report-window module when it
// shows its first report (see app/report_windows_module.h). Plain C names, so
// the lookup does not depend on the compiler's name mangling; errors travel
// as the core's exceptions.

#include "reports/ui/chrome.h"
#include "reports/ui/report_windows.h"

#include <QMdiArea>
#include <QString>
#include <QtGlobal>

class TZanDatRecord;

extern "C" {

// The version of these entry points; the program refuses a module of another.
Q_DECL_EXPORT int rav_report_module_interface() { return 1; }

Q_DECL_EXPORT QWidget *rav_report_show_measurement_sheet(QMdiArea *area, TZanDatRecord *record) {
    return reports::ShowMeasurementSheet(area, *record);
}

Q_DECL_EXPORT QWidget *rav_report_show_sail_list(QMdiArea *area, TZanDatRecord *record) {
    return reports::ShowSailList(area, *record);
}

Q_DECL_EXPORT void rav_report_write_file(const QString *dataFile, int kind, const QString *out) {
    reports::WriteReportFile(*dataFile, kind == 0 ? reports::TReportKind::rkSheet : reports::TReportKind::rkSailList,
                             *out);
}

} // extern "C"
