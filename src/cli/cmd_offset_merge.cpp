// rav offset merge PRIMARY OVERLAY -o OUT [--no-interpolation | --as-appendage]
// [--anchor X,Y,Z] [--force]: merges an overlay offset file into a primary one
// and writes the result as an XML offset file. The anchor is the overlay's
// origin shift (its Zero) in file units; without a mode the merge interpolates
// each file at the other's stations and copies the overlay's points into the
// primary's sections ("Merge Overlay").

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "offset/offset_merge.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <string>

namespace cli {

using namespace offsetcli;

namespace {

// anchor stays text until run time; when it is empty the overlay is not shifted.
struct TOffsetMergeOptions {
    std::string primary, overlay, out, anchor;
    bool noInterpolation = false, asAppendage = false, force = false;
};

// "X,Y,Z": three finite numbers.
geometry::TVector ParseAnchor(const std::string &text) {
    // The text is split on commas and must give exactly three parts. Each part is trimmed and must
    // parse as a finite double, and the loop stops at the first failure. "1, 2.5,-3" gives (1,
    // 2.5, -3); "1,2" fails on the count.
    const QString s = QString::fromStdString(text);
    const QStringList parts = s.split(QLatin1Char(','));
    double v[3] = {0, 0, 0};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        v[i] = parts[i].trimmed().toDouble(&ok);
        ok = ok && std::isfinite(v[i]);
    }
    if (!ok)
        throw ERavError(QStringLiteral("--anchor: \"%1\" is not X,Y,Z (three finite numbers in file units)").arg(s));
    return geometry::MakeVector3D(v[0], v[1], v[2]);
}

} // namespace

TCommand RegisterOffsetMergeCommand(CLI::App &offset) {
    auto *sub = offset.add_subcommand("merge", "Merge an overlay offset file into a primary one");
    auto o = std::make_shared<TOffsetMergeOptions>();
    sub->add_option("PRIMARY", o->primary, "Offset file merged into")->required();
    sub->add_option("OVERLAY", o->overlay, "Offset file merged (a separately measured appendage, another measurement)")
        ->required();
    sub->add_option("-o,--output", o->out, "XML offset file to write")->required();
    CLI::Option *plain = sub->add_flag("--no-interpolation", o->noInterpolation,
                                       "Put the overlay's stations beside the primary's as they are");
    CLI::Option *appendage = sub->add_flag("--as-appendage", o->asAppendage,
                                           "Join each overlay section to the primary's section as an appendage");
    // The two modes exclude each other, so CLI11 refuses a command line that gives both. Giving
    // neither selects the interpolating merge.
    plain->excludes(appendage);
    sub->add_option("--anchor", o->anchor, "The overlay's origin in the primary, X,Y,Z in file units (default 0,0,0)");
    sub->add_flag("--force", o->force, "Replace OUT when it exists");
    return {sub, [o]() {
                const QString primaryPath = AbsolutePath(o->primary), overlayPath = AbsolutePath(o->overlay);
                const QString out = AbsolutePath(o->out);
                // Without --anchor the overlay keeps its origin at 0,0,0.
                const geometry::TVector anchor =
                    o->anchor.empty() ? geometry::MakeVector3D(0, 0, 0) : ParseAnchor(o->anchor);
                // The output is refused before either input is loaded, so an existing OUT without
                // --force reads nothing.
                RefuseExisting(out, o->force);
                auto primary = LoadOffset(primaryPath);
                auto overlay = LoadOffset(overlayPath);
                // Files measured in different units are refused instead of being merged
                // unconverted. The message names which file is metric and which is imperial.
                if (primary->Metric() != overlay->Metric())
                    throw EFileError(QStringLiteral("%1: the overlay is %2, %3 is %4; convert one first")
                                         .arg(overlayPath, overlay->Metric() ? "metric" : "imperial", primaryPath,
                                              primary->Metric() ? "metric" : "imperial"));
                // The anchor becomes the overlay's Zero before Merge runs, so the merge sees the
                // overlay already placed in the primary.
                overlay->SetZero(anchor);
                try {
                    // The third argument means interpolate, so --no-interpolation passes false.
                    offsetmerge::Merge(*primary, *overlay, !o->noInterpolation, o->asAppendage);
                } catch (const EOffsetError &e) {
                    throw EFileError(QStringLiteral("%1: merging %2 (--anchor %3,%4,%5): %6")
                                         .arg(primaryPath, overlayPath, Text(anchor.x), Text(anchor.y),
                                              Text(anchor.z), e.Message()));
                }
                // Merge changes the primary in place, and that file is what gets written as XML.
                safewrite::WriteFile(out, primary->ToXMLBytes());
                return kExitOk;
            }};
}

} // namespace cli
