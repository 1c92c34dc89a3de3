// rav import: a legacy data file (.dat) into an XML data file (.dxt).

#include "cli/commands.h"
#include "record/legacy_import.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <string>

namespace cli {

// The three option values are held in shared_ptrs because CLI11 writes them during parsing and the
// action reads them later.
TCommand RegisterImportCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("import", "Import a legacy data file (.dat) into a data file (.dxt)");
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    sub->add_option("IN", *in, "Legacy data file to read")->required();
    sub->add_option("-o,--output", *out, "Data file to write (default: IN with the extension .dxt)");
    sub->add_flag("--force", *force, "Replace the data file when it exists");
    return {sub, [in, out, force]() {
                // Decodes the name with the local 8-bit file-name encoding and makes it absolute
                // against the current directory.
                const auto path = [](const std::string &name) {
                    return QFileInfo(QFile::decodeName(name.c_str())).absoluteFilePath();
                };
                // With no -o an empty QString is passed, leaving the name to ImportDat; the help
                // text gives IN with the extension .dxt as the default.
                const QString written = ImportDat(path(*in), out->empty() ? QString() : path(*out), *force);
                // Prints the path ImportDat reports as written, encoded back to the local
                // file-name encoding.
                std::printf("%s\n", QFile::encodeName(written).constData());
                return kExitOk;
            }};
}

} // namespace cli
