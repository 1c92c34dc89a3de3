// rav geometry union IN.json: the outline of overlapping closed curves.

#include "cli/commands.h"
#include "core/input_file.h"
#include "geometry/curve_union_json.h"

#include <cstdio>

namespace cli {

// The action hangs on "geometry", not on "union", so it checks that "union" was the subcommand
// parsed; require_subcommand(1) asks for exactly one.
TCommand RegisterGeometryCommand(CLI::App &app) {
    // The input path is shared with the action, which runs after this function has returned.
    auto file = std::make_shared<std::string>();
    CLI::App *geometry = app.add_subcommand("geometry", "Plane geometry helpers");
    geometry->require_subcommand(1);
    CLI::App *unite = geometry->add_subcommand(
        "union", "The outlines of closed curves: {\"curves\": [[[x, y], ...], ...]} in, {\"outlines\": ...} out");
    unite->add_option("IN", *file, "JSON file with the curves")->required();
    return {geometry, [file, unite]() {
                if (!unite->parsed())
                    return kExitError;
                const QString path = AbsolutePath(*file);
                // The file's contents and its path are both handed over, and the result is written
                // byte for byte with fwrite.
                const QByteArray out = geometry::UnionOutlineJson(inputfile::ReadInputFile(path), path);
                std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
                return kExitOk;
            }};
}

} // namespace cli
