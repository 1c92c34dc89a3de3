// rav offset trim FILE --angle DEG [--dx DX] [--dz DZ] -o OUT [--force]: the
// hull turned by a trim angle and cut into sections that are vertical after
// the turn, written as an XML offset file with the source's header.

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "offset/offset_merge.h"

#include <cmath>
#include <memory>
#include <string>

namespace cli {

using namespace offsetcli;

namespace {
// angle is a required option; dx and dz default to 0, which means no shift before the turn.
struct TOffsetTrimOptions {
    std::string in, out;
    double angle = 0, dx = 0, dz = 0;
    bool force = false;
};

void RefuseNotFinite(const char *option, double value) {
    // Infinite or NaN values are refused by name before the angle range is tested, because a NaN
    // would slip past the fabs comparison.
    if (!std::isfinite(value))
        throw ERavError(QStringLiteral("%1: %2 is not a finite number").arg(QLatin1String(option), Text(value)));
}
} // namespace

TCommand RegisterOffsetTrimCommand(CLI::App &offset) {
    auto *sub = offset.add_subcommand("trim", "The hull turned by a trim angle, resampled in upright sections");
    auto o = std::make_shared<TOffsetTrimOptions>();
    sub->add_option("FILE", o->in, "Offset file to read")->required();
    sub->add_option("--angle", o->angle, "Trim angle in degrees, above -45 and below 45")->required();
    sub->add_option("--dx", o->dx, "Shift the hull by -DX along X first (file units)");
    sub->add_option("--dz", o->dz, "Shift the hull by -DZ in height first (file units)");
    sub->add_option("-o,--output", o->out, "XML offset file to write")->required();
    sub->add_flag("--force", o->force, "Replace OUT when it exists");
    return {sub, [o]() {
                RefuseNotFinite("--angle", o->angle);
                RefuseNotFinite("--dx", o->dx);
                RefuseNotFinite("--dz", o->dz);
                // Both ends are exclusive, so exactly 45 or -45 is refused.
                if (std::fabs(o->angle) >= 45)
                    throw ERavError(QStringLiteral("--angle: %1 degrees is not a trim angle (above -45 and below 45)")
                                        .arg(Text(o->angle)));
                const QString in = AbsolutePath(o->in), out = AbsolutePath(o->out);
                RefuseExisting(out, o->force);
                auto source = LoadOffset(in);
                // result starts empty. It takes the source's header first, and TrimmedResampling
                // then fills it with the new sections.
                TOffsetFile result;
                offsetmerge::CopyHeader(*source, result);
                try {
                    offsetmerge::TrimmedResampling(*source, result, o->angle, o->dx, o->dz);
                } catch (const EOffsetError &e) {
                    // Resampling errors name the input and the angle that was tried.
                    throw EFileError(QStringLiteral("%1: trimming by %2 degrees: %3").arg(in, Text(o->angle), e.Message()));
                }
                // Only the resampled result is written; the source file is left unchanged.
                safewrite::WriteFile(out, result.ToXMLBytes());
                return kExitOk;
            }};
}

} // namespace cli
