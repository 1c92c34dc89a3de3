/*
 * Loads the report-window module on demand and calls into it through plain C entry points.
 * LoadedModule fills one function-local TModule: it loads the library, checks its interface
 * number, resolves the three entry points and only then marks it loaded. Every call that needs the
 * module goes through it, so a failed load raises ERavError and leaves Loaded false, and the next
 * call makes the whole attempt again. IsReportWindow and CloseReportWindow work by class name and
 * method name, so they need no loaded module.
 */
#include "app/report_windows_module.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>
#include <QMetaObject>
#include <QWidget>

#ifndef RAV_REPORT_MODULE_DIR_FROM_BIN
// Relative to the executable's folder; a build may define it otherwise.
#define RAV_REPORT_MODULE_DIR_FROM_BIN "../lib/raveditor"
#endif

namespace app {

namespace {

// Must equal what the module's rav_report_module_interface returns, else the module is refused.
constexpr int kModuleInterface = 1;
const QString kModuleName = QStringLiteral("ravreportwindows.so");
constexpr const char *kReportWindowClass = "reports::TChrome";

using TInterfaceFn = int (*)();
using TShowFn = QWidget *(*)(QMdiArea *, TZanDatRecord *);
using TWriteFn = void (*)(const QString *, int, const QString *);

struct TModule {
    QLibrary Library;
    TShowFn ShowSheet = nullptr;
    TShowFn ShowSailList = nullptr;
    TWriteFn Write = nullptr;
    bool Loaded = false;
};

TModule &Module() {
    static TModule module;
    return module;
}

QString ModuleCandidate() {
    const QString bin = QCoreApplication::applicationDirPath();
    const QString beside = QDir(bin).filePath(kModuleName);
    if (QFileInfo::exists(beside))
        return beside;
    // Example: from /opt/rav/bin this gives /opt/rav/lib/raveditor/ravreportwindows.so.
    return QDir::cleanPath(QDir(bin).filePath(QStringLiteral(RAV_REPORT_MODULE_DIR_FROM_BIN) + '/' + kModuleName));
}

[[noreturn]] void Fail(const QString &file, const QString &reason) {
    // The carriage return is the line break the message boxes turn into a new line.
    throw ERavError(QStringLiteral("The report windows cannot be shown: the module \"%1\" could not be loaded.\r%2")
                        .arg(QDir::toNativeSeparators(file), reason));
}

TModule &LoadedModule() {
    TModule &m = Module();
    if (m.Loaded)
        return m;
    const QString file = ModuleCandidate();
    m.Library.setFileName(file);
    // Every symbol is resolved at once, so a module that does not fit the
    // program fails here with the loader's reason, not later in a call.
    m.Library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m.Library.load())
        Fail(file, m.Library.errorString());
    auto version = reinterpret_cast<TInterfaceFn>(m.Library.resolve("rav_report_module_interface"));
    if (!version || version() != kModuleInterface)
        Fail(file, QStringLiteral("It belongs to another version of the program."));
    m.ShowSheet = reinterpret_cast<TShowFn>(m.Library.resolve("rav_report_show_measurement_sheet"));
    m.ShowSailList = reinterpret_cast<TShowFn>(m.Library.resolve("rav_report_show_sail_list"));
    m.Write = reinterpret_cast<TWriteFn>(m.Library.resolve("rav_report_write_file"));
    if (!m.ShowSheet || !m.ShowSailList || !m.Write)
        Fail(file, QStringLiteral("An entry point is missing: %1").arg(m.Library.errorString()));
    // Set only after every check passed, so a throwing attempt leaves the module unloaded.
    m.Loaded = true;
    return m;
}

} // namespace

QWidget *ShowReportWindow(QMdiArea *area, TZanDatRecord &record, TReportWindowKind kind) {
    TModule &m = LoadedModule();
    return kind == TReportWindowKind::rkSheet ? m.ShowSheet(area, &record) : m.ShowSailList(area, &record);
}

void WriteReportFile(const QString &dataFile, TReportWindowKind kind, const QString &out) {
    // The module takes the kind as a number: 0 for the sheet, 1 for the sail list.
    LoadedModule().Write(&dataFile, kind == TReportWindowKind::rkSheet ? 0 : 1, &out);
}

bool IsReportWindow(const QObject *window) { return window && window->inherits(kReportWindowClass); }

void CloseReportWindow(QWidget *window) {
    // Invoked by name with a direct connection, so the window's CloseAndNotify has run before this
    // returns.
    if (IsReportWindow(window))
        QMetaObject::invokeMethod(window, "CloseAndNotify", Qt::DirectConnection);
}

bool ReportModuleLoaded() { return Module().Loaded; }

QString ReportModuleFile() { return Module().Loaded ? Module().Library.fileName() : ModuleCandidate(); }

} // namespace app
