#pragma once
// The subcommands of the rav tool. Each registers itself on the application and
// runs through the shared error handling of main().

#include <CLI/CLI.hpp>
#include <functional>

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

TCommand RegisterFieldsCommand(CLI::App &app);
TCommand RegisterInfoCommand(CLI::App &app);
TCommand RegisterSaveCommand(CLI::App &app);
TCommand RegisterPrintXmlCommand(CLI::App &app);
TCommand RegisterImportCommand(CLI::App &app);
TCommand RegisterCompareCommand(CLI::App &app);
TCommand RegisterGsdCommand(CLI::App &app);
TCommand RegisterValidateCommand(CLI::App &app);
TCommand RegisterUnitsCommand(CLI::App &app);

} // namespace cli
