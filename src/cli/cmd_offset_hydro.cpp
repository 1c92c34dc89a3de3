// rav offset hydro FILE [--draft T] [--trim DEG] [--heel DEG] [--keep-volume]
//                       [--density KG_M3] [--json]
// The hydrostatics of a monohull from its stations: volume, displacement,
// centres, waterplane, main dimensions and form coefficients, as a table or
// one JSON object.

#include "cli/offset_support.h"
#include "core/errors.h"
#include "offset/hydrostatics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace cli {

using namespace offsetcli;

namespace {

// An absent draft is kept apart from 0 so the calculation can use the file's datum Z = 0. Trim,
// heel and density are plain doubles with their defaults.
struct THydroOptions {
    std::string in;
    std::optional<double> draft;
    double trim = 0, heel = 0, density = 1025;
    bool keepVolume = false, json = false;
};

// Every number goes through Num, and each field of THydrostatics gets its own lower-case key. The
// units string comes from the hydrostatics, so the lengths are in the file's units.
QJsonObject HydroJson(const THydrostatics &h, const QString &path) {
    QJsonObject o;
    o["file"] = path;
    o["units"] = h.Units();
    o["trim"] = Num(h.Trim);
    o["heel"] = Num(h.Heel);
    o["volume"] = Num(h.Volume);
    o["displacement"] = Num(h.Displacement);
    o["lcb"] = Num(h.LCB);
    o["vcb"] = Num(h.VCB);
    o["tcb"] = Num(h.TCB);
    o["awp"] = Num(h.Awp);
    o["lcf"] = Num(h.LCF);
    o["tcf"] = Num(h.TCF);
    o["lwl"] = Num(h.Lwl);
    o["bwl"] = Num(h.Bwl);
    o["amax"] = Num(h.Amax);
    o["x_amax"] = Num(h.XAmax);
    o["draft"] = Num(h.Draft);
    o["x_ref"] = Num(h.XRef);
    o["z_ref"] = Num(h.ZRef);
    o["cb"] = Num(h.Cb);
    o["cp"] = Num(h.Cp);
    o["cm"] = Num(h.Cm);
    o["cwp"] = Num(h.Cwp);
    o["bmt"] = Num(h.BMT);
    o["bml"] = Num(h.BML);
    return o;
}

QString HydroText(const THydrostatics &h, const QString &path, double density) {
    const QString u = h.Units();
    // A NaN or infinite quantity prints as "-" rather than "nan" or "inf", so the table stays
    // readable when a value cannot be formed.
    const auto fixed = [](double v, int decimals) {
        return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("-");
    };
    QString text;
    QTextStream t(&text);
    // Each row is the name left-justified in 14 columns, the value right-justified in 14, the unit
    // left-justified in 6, then the description. For example, Volume 12.3456 m³ immersed volume,
    // with the numbers aligned on the right edge.
    const auto row = [&](const char *name, const QString &value, const QString &unit, const char *what) {
        t << QString::fromUtf8(name).leftJustified(14) << value.rightJustified(14) << "  "
          << unit.leftJustified(6) << "  " << what << "\n";
    };
    t << "File:   " << path << "\n";
    t << "Trim " << Text(h.Trim) << "° (positive by the stern), heel " << Text(h.Heel) << "° (positive starboard down), density "
      << Text(density) << " kg/m³\n\n";
    row("Volume", fixed(h.Volume, 4), u + QStringLiteral("³"), "immersed volume");
    // Displacement is shown to one decimal in kg, whatever the file's length units. Every other
    // row shows four decimals.
    row("Displacement", fixed(h.Displacement, 1), QStringLiteral("kg"), "");
    row("LCB", fixed(h.LCB, 4), u, "centre of buoyancy, along X");
    row("TCB", fixed(h.TCB, 4), u, "centre of buoyancy, across (starboard +)");
    row("VCB", fixed(h.VCB, 4), u, "centre of buoyancy, height");
    row("Awp", fixed(h.Awp, 4), u + QStringLiteral("²"), "waterplane area");
    row("LCF", fixed(h.LCF, 4), u, "centre of flotation, along X");
    row("TCF", fixed(h.TCF, 4), u, "centre of flotation, across");
    row("Lwl", fixed(h.Lwl, 4), u, "waterline length");
    row("Bwl", fixed(h.Bwl, 4), u, "largest waterline breadth");
    row("Amax", fixed(h.Amax, 4), u + QStringLiteral("²"), "largest section area");
    row("X of Amax", fixed(h.XAmax, 4), u, "");
    row("Draft", fixed(h.Draft, 4), u, "water reference above the lowest point");
    row("x_ref", fixed(h.XRef, 4), u, "trim pivot (middle of the stations)");
    row("z_ref", fixed(h.ZRef, 4), u, "water height at x_ref on the centre line");
    row("Cb", fixed(h.Cb, 4), QString(), "block coefficient");
    row("Cp", fixed(h.Cp, 4), QString(), "prismatic coefficient");
    row("Cm", fixed(h.Cm, 4), QString(), "midship coefficient");
    row("Cwp", fixed(h.Cwp, 4), QString(), "waterplane coefficient");
    row("BMT", fixed(h.BMT, 4), u, "transverse metacentric radius");
    row("BML", fixed(h.BML, 4), u, "longitudinal metacentric radius");
    return text;
}

// A value that is not a finite number is refused, naming the option.
void RequireFinite(double v, const char *option) {
    // This check must come before the range tests, because comparisons with NaN are false:
    // fabs(NaN) >= 45 would let a NaN trim through.
    if (!std::isfinite(v))
        throw ERavError(QStringLiteral("%1: %2 is not a number").arg(QString::fromLatin1(option), Text(v)));
}

} // namespace

TCommand RegisterOffsetHydroCommand(CLI::App &offset) {
    CLI::App *sub = offset.add_subcommand("hydro", "Hydrostatics of a monohull from its stations (volume, centres, "
                                                   "waterplane, coefficients)");
    auto o = std::make_shared<THydroOptions>();
    sub->add_option("FILE", o->in, "Offset file (XML, text, binary or .ofe)")->required();
    sub->add_option("--draft", o->draft, "Water this far above the lowest hull point (m or ft; default: the file's "
                                         "datum Z = 0)");
    sub->add_option("--trim", o->trim, "Trim in degrees, positive by the stern (less than 45 either way)");
    sub->add_option("--heel", o->heel, "Heel in degrees, positive starboard down (less than 90 either way)");
    sub->add_flag("--keep-volume", o->keepVolume, "Move the water so that the volume stays the upright one");
    sub->add_option("--density", o->density, "Water density in kg/m³ (default 1025)");
    sub->add_flag("--json", o->json, "One JSON object");
    return {sub, [o]() {
                // The path is made absolute first, so the messages and the output show the full
                // path of the file.
                const QString in = AbsolutePath(o->in);
                if (o->draft)
                    RequireFinite(*o->draft, "--draft");
                RequireFinite(o->trim, "--trim");
                RequireFinite(o->heel, "--heel");
                RequireFinite(o->density, "--density");
                // The limits are exclusive: a trim of 45 or -45 is refused, and so is a heel of
                // exactly 90.
                if (std::fabs(o->trim) >= 45)
                    throw ERavError(QStringLiteral("--trim: %1 is out of range (less than 45 degrees either way)")
                                        .arg(Text(o->trim)));
                if (std::fabs(o->heel) >= 90)
                    throw ERavError(QStringLiteral("--heel: %1 is out of range (less than 90 degrees either way)")
                                        .arg(Text(o->heel)));
                if (o->density <= 0)
                    throw ERavError(QStringLiteral("--density: %1 is not a density (kg/m³ above 0)")
                                        .arg(Text(o->density)));
                auto f = LoadOffset(in);
                THydroCondition c;
                c.Trim = o->trim;
                c.Heel = o->heel;
                // Draft is 0 when --draft is absent; HasDraft is what tells the two cases apart.
                c.HasDraft = o->draft.has_value();
                c.Draft = o->draft.value_or(0.0);
                c.KeepVolume = o->keepVolume;
                c.Density = o->density;
                THydrostatics h;
                try {
                    h = ComputeHydrostatics(*f, c);
                } catch (const EOffsetError &e) {
                    // Offset errors from the calculation are reported as file errors with the
                    // input path in front.
                    throw EFileError(QStringLiteral("%1: %2").arg(in, e.Message()));
                }
                // Only one form is written: the indented JSON object, or the UTF-8 table.
                if (o->json)
                    Write(QJsonDocument(HydroJson(h, in)).toJson(QJsonDocument::Indented));
                else
                    Write(HydroText(h, in, o->density).toUtf8());
                return kExitOk;
            }};
}

} // namespace cli
