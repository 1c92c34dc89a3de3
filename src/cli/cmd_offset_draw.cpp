// rav offset draw: one view of an offset file as a PNG picture or an SVG
// drawing, painted by the same code the offset viewer paints with.
//
//   rav offset draw FILE --view body|profile|plan|areas|3d -o OUT.png|OUT.svg
//       [--size WxH] [--station N] [--silhouette] [--waterlines] [--buttocks]
//       [--no-stations] [--azimuth DEG] [--elevation DEG] [--distance D]
//       [--perspective P] [--force]
//
// Every option is checked and the picture is painted before anything is
// written; the file then goes to a temporary file in its folder and is renamed
// over OUT.

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "offset/offset_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace cli {

using namespace offsetcli;

namespace {

// Numeric options are kept as text so that an empty string means "not given"; Number parses and
// range-checks them only after the view is known to accept them. Only station is optional, because
// CLI11 sets it only when --station appears.
struct TDrawOptions {
    std::string file, view, out, size;
    std::optional<int> station;
    bool silhouette = false, waterlines = false, buttocks = false, noStations = false, force = false;
    std::string azimuth, elevation, distance, perspective;
};

// A number option: finite, within [lo, hi].
double Number(const std::string &text, const char *option, double lo, double hi) {
    const QString t = QString::fromStdString(text).trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ERavError(QStringLiteral("%1 \"%2\" is not a finite number").arg(QLatin1String(option), t));
    // Both bounds are inclusive. For --perspective, 1 and 150 pass and 0.5 throws, with the range
    // printed through Text.
    if (v < lo || v > hi)
        throw ERavError(QStringLiteral("%1 %2 is outside the range %3 to %4")
                            .arg(QLatin1String(option), t, Text(lo), Text(hi)));
    return v;
}

QSize ParseSize(const std::string &text) {
    // Each side is capped at six digits so that toInt cannot overflow. Spaces and either case of x
    // are allowed, so " 1024 X 768 " gives 1024 by 768. Zero or oversized sides get past the
    // pattern and are refused by the kMinSide/kMaxSide test below.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,6})\\s*[xX]\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = re.match(QString::fromStdString(text));
    if (!m.hasMatch())
        throw ERavError(QStringLiteral("--size \"%1\" is not of the form WxH (for example 800x600)")
                            .arg(QString::fromStdString(text)));
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    if (w < offsetdraw::kMinSide || h < offsetdraw::kMinSide || w > offsetdraw::kMaxSide || h > offsetdraw::kMaxSide)
        throw ERavError(QStringLiteral("--size %1x%2: each side must lie between %3 and %4 pixels")
                            .arg(w)
                            .arg(h)
                            .arg(offsetdraw::kMinSide)
                            .arg(offsetdraw::kMaxSide));
    return {w, h};
}

// Refuses an option given with a view it does not apply to.
void OnlyWith(bool given, const char *option, bool applies, const QString &views) {
    // Nothing is thrown for an option that was not given, whatever the view.
    if (given && !applies)
        throw ERavError(QStringLiteral("%1 applies only to --view %2").arg(QLatin1String(option), views));
}

// The order is the view, then which options the view accepts, then their values, then the output
// path, then loading the input, then the station range, then painting. Each check throws before
// anything is written, and the output file is written only after Render has succeeded.
int Run(const TDrawOptions &o) {
    offsetdraw::TDrawRequest r;
    const QString view = QString::fromStdString(o.view);
    if (view == QLatin1String("body"))
        r.View = offsetdraw::TView::vBody;
    else if (view == QLatin1String("profile"))
        r.View = offsetdraw::TView::vProfile;
    else if (view == QLatin1String("plan"))
        r.View = offsetdraw::TView::vPlan;
    else if (view == QLatin1String("areas"))
        r.View = offsetdraw::TView::vAreas;
    else if (view == QLatin1String("3d"))
        r.View = offsetdraw::TView::v3D;
    else
        throw ERavError(QStringLiteral("--view \"%1\" is not a view; give body, profile, plan, areas or 3d").arg(view));

    const bool is3D = r.View == offsetdraw::TView::v3D;
    const bool body = r.View == offsetdraw::TView::vBody;
    // --station is accepted by body, profile and plan; areas and 3d refuse it.
    OnlyWith(o.station.has_value(), "--station",
             body || r.View == offsetdraw::TView::vProfile || r.View == offsetdraw::TView::vPlan,
             QStringLiteral("body, profile or plan"));
    OnlyWith(o.silhouette, "--silhouette", body, QStringLiteral("body"));
    OnlyWith(o.noStations, "--no-stations", body || is3D || r.View == offsetdraw::TView::vProfile,
             QStringLiteral("body, profile or 3d"));
    OnlyWith(o.waterlines, "--waterlines", is3D, QStringLiteral("3d"));
    OnlyWith(o.buttocks, "--buttocks", is3D, QStringLiteral("3d"));
    OnlyWith(!o.azimuth.empty(), "--azimuth", is3D, QStringLiteral("3d"));
    OnlyWith(!o.elevation.empty(), "--elevation", is3D, QStringLiteral("3d"));
    OnlyWith(!o.distance.empty(), "--distance", is3D, QStringLiteral("3d"));
    OnlyWith(!o.perspective.empty(), "--perspective", is3D, QStringLiteral("3d"));
    // This test runs after the per-view checks. With --view plan, giving both options reports that
    // --no-stations does not apply to plan rather than this conflict.
    if (o.noStations && o.station)
        throw ERavError(QStringLiteral("--station and --no-stations cannot be given together"));

    // Without --size, r.Size keeps the value TDrawRequest starts with.
    if (!o.size.empty())
        r.Size = ParseSize(o.size);
    r.Silhouette = o.silhouette;
    r.Waterlines = o.waterlines;
    r.Buttocks = o.buttocks;
    // Stations is set for every view. Views that refuse --no-stations therefore always get true
    // here.
    r.Stations = !o.noStations;
    if (!o.azimuth.empty())
        r.Azimuth = Number(o.azimuth, "--azimuth", -359, 359);
    if (!o.elevation.empty())
        r.Elevation = Number(o.elevation, "--elevation", -359, 359);
    if (!o.distance.empty())
        r.Distance = Number(o.distance, "--distance", 0.01, 1e6);
    if (!o.perspective.empty())
        r.Perspective = Number(o.perspective, "--perspective", 1, 150);

    // The output: a .png or .svg file in a folder that exists.
    const QString out = AbsolutePath(o.out);
    // The suffix is lowered, so OUT.PNG and out.Svg are both accepted. The output path is checked
    // before the offset file is loaded, so a wrong name fails fast.
    const QFileInfo outInfo(out);
    const QString suffix = outInfo.suffix().toLower();
    if (suffix == QLatin1String("png"))
        r.Format = offsetdraw::TFormat::fPng;
    else if (suffix == QLatin1String("svg"))
        r.Format = offsetdraw::TFormat::fSvg;
    else
        throw ERavError(QStringLiteral("%1: the output must end in .png or .svg").arg(out));
    // A folder named like a picture, for example "shots.png/", is refused here rather than failing
    // at the write.
    if (outInfo.isDir())
        throw ERavError(QStringLiteral("%1 is a folder, not a file").arg(out));
    if (!outInfo.absoluteDir().exists())
        throw ERavError(
            QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not exist").arg(out, outInfo.absolutePath()));
    // The refusal comes before loading and painting, so an existing OUT without --force costs no
    // work.
    RefuseExisting(out, o.force);

    const QString in = AbsolutePath(o.file);
    const std::unique_ptr<TOffsetFile> f = LoadOffset(in);
    if (o.station) {
        // The station is 1-based, so 1 to Count() is accepted. An empty file gets its own message
        // because "stations 1 to 0" would read oddly.
        if (*o.station < 1 || *o.station > f->Count())
            throw ERavError(f->Count() == 0
                                ? QStringLiteral("%1: --station %2: the file has no stations").arg(in).arg(*o.station)
                                : QStringLiteral("%1: --station %2 is outside the stations 1 to %3")
                                      .arg(in)
                                      .arg(*o.station)
                                      .arg(f->Count()));
        // Converts to the 0-based index the request uses: --station 3 selects index 2.
        r.Station = *o.station - 1;
    }

    offsetdraw::TDrawResult result;
    try {
        // Render errors are rethrown with the input path in front, so the message names the offset
        // file that failed.
        result = offsetdraw::Render(*f, r);
    } catch (const ERavError &e) {
        throw ERavError(QStringLiteral("%1: %2").arg(in, e.Message()));
    }
    // Warnings go to standard error, one line each prefixed with the input path, and do not change
    // the exit code.
    for (const QString &w : result.Warnings)
        std::fprintf(stderr, "rav: %s: %s\n", qPrintable(in), qPrintable(w));
    safewrite::WriteFile(out, result.Bytes);
    return kExitOk;
}

} // namespace

// The options live in a shared_ptr held by every binding and by the run closure, so the parsed
// values outlive this function until the command runs.
TCommand RegisterOffsetDrawCommand(CLI::App &offset) {
    auto *sub = offset.add_subcommand("draw", "One view of an offset file as a PNG picture or an SVG drawing");
    auto o = std::make_shared<TDrawOptions>();
    sub->add_option("FILE", o->file, "Offset file (XML, text, binary or .ofe)")->required();
    sub->add_option("--view", o->view, "body, profile, plan, areas or 3d")->required();
    sub->add_option("-o,--output", o->out, "Picture to write: .png or .svg")->required();
    sub->add_option("--size", o->size, "Width x height in pixels (default 800x600)");
    // Using a callback instead of a plain binding leaves station empty unless --station is
    // actually given, which OnlyWith relies on.
    sub->add_option_function<int>("--station", [o](const int &n) { o->station = n; },
                                  "1-based station: body draws it alone with its points, profile and plan emphasise it");
    sub->add_flag("--silhouette", o->silhouette, "body: the section curves and the outline of their union");
    sub->add_flag("--waterlines", o->waterlines, "3d: 41 waterlines");
    sub->add_flag("--buttocks", o->buttocks, "3d: buttock lines");
    sub->add_flag("--no-stations", o->noStations, "body, profile, 3d: leave the stations out");
    sub->add_option("--azimuth", o->azimuth, "3d: azimuth in degrees (default 45)");
    sub->add_option("--elevation", o->elevation, "3d: elevation in degrees (default 15)");
    sub->add_option("--distance", o->distance, "3d: eye distance (default 100)");
    sub->add_option("--perspective", o->perspective, "3d: perspective 1 to 150 (default 75)");
    sub->add_flag("--force", o->force, "Replace OUT when it exists");
    return {sub, [o]() { return Run(*o); }};
}

} // namespace cli
