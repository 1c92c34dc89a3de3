#pragma once
// The subcommands of the rav tool. Each registers itself on the application and
// runs through the shared error handling of main().

#include <CLI/CLI.hpp>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class TZanDatRecord;

namespace cli {

// A registered command's action; returns the process exit code.
using TAction = std::function<int()>;

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;
constexpr int kExitError = 2;

// A subcommand and what it does once parsed.
struct TCommand {
    CLI::App *sub;
    TAction action;
};

// A command-line path made absolute against the current folder.
QString AbsolutePath(const std::string &path);
// Whether a path names a legacy fixed-column data file (".dat").
bool IsLegacyDataFile(const QString &path);
// "rav: warning: ..." on standard error.
void PrintWarning(const QString &message);
// Refuses (ERavError) to go on writing a record loaded from a file of a newer
// data version, unless `force` is set: saving would lose what that version holds.
void RefuseNewerVersion(const TZanDatRecord &record, bool force);
// Loads a data file into the record: XML data files as they are, legacy ones
// through the legacy reader (the record then has no file name until saved).
// What the load warns about goes to standard error (unless the caller prints it).
void LoadRecord(TZanDatRecord &record, const QString &absolutePath, bool printWarnings = true);
std::unique_ptr<TZanDatRecord> LoadRecord(const std::string &path);

TCommand RegisterFieldsCommand(CLI::App &app);
TCommand RegisterInfoCommand(CLI::App &app);
TCommand RegisterSaveCommand(CLI::App &app);
TCommand RegisterPrintXmlCommand(CLI::App &app);
TCommand RegisterImportCommand(CLI::App &app);
TCommand RegisterCompareCommand(CLI::App &app);
TCommand RegisterGsdCommand(CLI::App &app);
TCommand RegisterValidateCommand(CLI::App &app);
TCommand RegisterUnitsCommand(CLI::App &app);
TCommand RegisterSailsCommand(CLI::App &app);
TCommand RegisterReportCommand(CLI::App &app);
TCommand RegisterCheckVersionCommand(CLI::App &app);
TCommand RegisterFormCommand(CLI::App &app);
TCommand RegisterDiagramCommand(CLI::App &app);
TCommand RegisterGeometryCommand(CLI::App &app);
TCommand RegisterOffsetCommand(CLI::App &app);

} // namespace cli
