// rav offset: hull offset files.
//   info FILE [--json]      what the file holds and what follows from it
//   convert IN -o OUT       into any offset file format (refusing what it cannot hold)
//   csv IN [-o OUT]         the point table, the area table or the full point table

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "core/text_format.h"
#include "offset/offset_file.h"
#include "record/validation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace cli {

using namespace offsetcli;

namespace {



// Each value goes through Num, in array order, so a fixed-size header line becomes a JSON array of
// the same length.
template <size_t N> QJsonArray Numbers(const std::array<double, N> &values) {
    QJsonArray a;
    for (double v : values)
        a.append(Num(v));
    return a;
}


// The index of a station's point in it, null when the point is none.
QJsonValue PointIndex(const TStation &s, const TStationPoint *p) {
    // A station with no such point gets null.
    if (!p)
        return QJsonValue(QJsonValue::Null);
    // IndexOf gives a negative index for a point not in this station, and that also becomes null,
    // so only a real position is printed.
    const int i = s.IndexOf(p);
    return i < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(i);
}



// ---- info

QJsonObject StationJson(TStation &s) {
    // The area is given twice: once unclipped and once clipped, through GetArea(false) and
    // GetArea(true).
    QJsonObject o;
    o["x"] = Num(s.X());
    o["sid"] = s.SID();
    o["sid_name"] = StationIDToStr(s.SID());
    o["label"] = s.SLabel();
    o["label_name"] = StationLabelToStr(s.SLabel());
    o["area"] = Num(s.GetArea(false));
    o["area_clipped"] = Num(s.GetArea(true));
    o["bounds"] = QJsonObject{{"MaxZ", Num(s.MaxZ())},
                              {"MinZ", Num(s.MinZ())},
                              {"MaxY", Num(s.MaxY())},
                              {"MinY", Num(s.MinY())},
                              {"ActualMinY", Num(s.ActualMinY())},
                              {"ActualMinZ", Num(s.ActualMinZ())},
                              {"FloaterY", Num(s.FloaterY())}};
    // Special points are given as indexes into the "points" array below, or null, so a reader
    // finds them there rather than as copies.
    QJsonObject special;
    special["sheer"] = PointIndex(s, s.SheerPoint());
    special["deep"] = PointIndex(s, s.DeepPoint());
    special["poke"] = PointIndex(s, s.PokePoint());
    special["top_appendage"] = PointIndex(s, s.TopAppendagePoint());
    special["before_poke"] = PointIndex(s, s.BeforePokePoint());
    special["hull_profile"] = PointIndex(s, s.HullProfilePoint());
    special["clip"] = PointIndex(s, s.ClipPoint());
    special["top"] = PointIndex(s, s.TopPoint());
    special["separation"] = PointIndex(s, s.SeparationPoint());
    special["double_back"] = PointIndex(s, s.DoubleBack());
    o["special"] = special;
    QJsonArray points;
    // Points are listed by index from 0, the same numbering that PointIndex gives the special
    // points.
    for (int i = 0; i < s.Count(); ++i) {
        const TStationPoint *p = s.Point(i);
        points.append(QJsonObject{{"y", Num(p->Y())}, {"z", Num(p->Z())}, {"code", p->Code()}});
    }
    o["points"] = points;
    return o;
}

// Besides its geometry, each appendage checks itself into a new validation list, and its findings
// go out with their severity names and line-feed text.
QJsonObject AppendageJson(const TAppendage &a) {
    QJsonObject o;
    o["id"] = a.ID;
    o["parentid"] = a.ParentID;
    o["apptype"] = a.AppType;
    o["name"] = a.Name();
    o["client_anchor"] = Vec(a.ClientAnchor);
    o["parent_anchor"] = Vec(a.ParentAnchor);
    o["rotation"] = Vec(a.Rotation);
    o["power_axis1"] = Vec(a.PowerAxis1);
    o["power_axis2"] = Vec(a.PowerAxis2);
    o["min"] = Vec(a.MinV());
    o["max"] = Vec(a.MaxV());
    o["fraction"] = Num(a.Fraction);
    o["swing_angle"] = Num(a.SwingAngle);
    QJsonArray strips;
    for (int i = 0; i < a.Count(); ++i) {
        const TAppendageStrip *s = a.Strip(i);
        // The strip code is cast to int so that it goes into the JSON as a number.
        strips.append(QJsonObject{{"code", static_cast<int>(s->Code())},
                                  {"lead", Vec(s->Lead)},
                                  {"chord", Vec(s->Chord)},
                                  {"thickness", Num(s->Thickness)}});
    }
    o["strips"] = strips;
    TZANValidation list;
    a.Validate(list);
    QJsonArray messages;
    for (const TZANValidationResult &r : list.Items())
        messages.append(QJsonObject{{"severity", validation::SeverityName(r.Severity)},
                                    {"text", textformat::ToLineFeeds(r.Description)}});
    o["messages"] = messages;
    return o;
}

// The file's SHA-256 hashes go out per section (header, appendages, stations) and for the whole
// file.
QJsonObject InfoJson(TOffsetFile &f, const QString &path) {
    QJsonObject o;
    o["file"] = path;
    o["format"] = OffsetFormatName(f.LoadedFormat());
    o["metric"] = f.Metric();
    o["multiplier"] = f.Multiplier();
    QJsonObject header;
    header["time"] = f.LTime;
    header["date"] = f.LDate;
    header["measurer"] = f.LMeasurer;
    header["machine"] = f.LMachine;
    header["filename"] = f.LFileName;
    header["yachtname"] = f.LYachtName;
    header["series"] = f.LSeries;
    header["loa"] = Num(f.LOA);
    header["line2"] = Numbers(f.Line2);
    header["line3"] = Numbers(f.Line3);
    header["comments"] = f.LComments;
    header["mastball"] = Vec(f.mastball);
    header["doublekeelbulb"] = Vec(f.doublekeelbulb);
    o["header"] = header;
    o["bounds"] = QJsonObject{{"MaxZ", Num(f.MaxZ())},
                              {"MinZ", Num(f.MinZ())},
                              {"MaxY", Num(f.MaxY())},
                              {"MinY", Num(f.MinY())},
                              {"MaxX", Num(f.MaxX())},
                              {"MinX", Num(f.MinX())},
                              {"ActualMinY", Num(f.ActualMinY())},
                              {"ActualMinZ", Num(f.ActualMinZ())},
                              {"FloaterY", Num(f.FloaterY())}};
    o["flags"] = QJsonObject{{"IsAppendage", f.IsAppendage()},
                             {"Catamaran", f.Catamaran()},
                             {"HasFloater", f.HasFloater()}};
    const TBoatBox &box = f.Box();
    o["box"] = QJsonObject{{"Fore", Num(box[TBoatBox::Fore])},
                           {"Aft", Num(box[TBoatBox::Aft])},
                           {"Top", Num(box[TBoatBox::Top])},
                           {"Bottom", Num(box[TBoatBox::Bottom])},
                           {"Left", Num(box[TBoatBox::Left])},
                           {"Right", Num(box[TBoatBox::Right])}};
    o["sha256"] = QJsonObject{{"header", f.SHA_Header()},
                              {"appendages", f.SHA_Appendages()},
                              {"stations", f.SHA_Stations()},
                              {"file", f.SHA256()}};
    o["max_area"] = Num(f.MaxArea(false));
    o["min_area"] = Num(f.MinArea());
    o["bmax"] = Num(f.BMAX());
    // These are left unset and read only when CalcProfWaterline returns true; otherwise the key is
    // null.
    double xf, zf, xa, za;
    o["profile_waterline"] = f.CalcProfWaterline(xf, zf, xa, za)
                                 ? QJsonValue(QJsonObject{{"xf", Num(xf)}, {"zf", Num(zf)}, {"xa", Num(xa)}, {"za", Num(za)}})
                                 : QJsonValue(QJsonValue::Null);
    // As with the waterline, kx and kz are read only when BowKnuckle reports a knuckle.
    double kx, kz;
    o["bow_knuckle"] = f.BowKnuckle(kx, kz) ? QJsonValue(QJsonObject{{"x", Num(kx)}, {"z", Num(kz)}})
                                            : QJsonValue(QJsonValue::Null);
    // Detection runs before DoubleBackCount is read, so the count describes this file as loaded.
    f.DetectDoubleBacks(false);
    o["double_back_count"] = f.DoubleBackCount();
    QJsonArray stations;
    // Stations are passed on as non-const, as StationJson takes them.
    for (int i = 0; i < f.Count(); ++i)
        stations.append(StationJson(*f.Station(i)));
    o["stations"] = stations;
    QJsonArray appendages;
    for (int i = 0; i < f.Appendages().Count(); ++i)
        appendages.append(AppendageJson(*f.Appendages().Item(i)));
    o["appendages"] = appendages;
    return o;
}

// The same facts as InfoJson, as aligned lines of text; lengths are in the file's own units,
// millimetres or hundredths of a foot.
QString InfoText(TOffsetFile &f, const QString &path) {
    QString text;
    QTextStream t(&text);
    const QString unit = f.Metric() ? QStringLiteral("mm") : QStringLiteral("1/100 ft");
    t << "File:        " << path << "\n";
    t << "Format:      " << OffsetFormatName(f.LoadedFormat()) << ", " << (f.Metric() ? "metric" : "imperial")
      << " (file units: " << unit << ")\n";
    t << "Yacht:       " << f.LYachtName << " (series " << f.LSeries << ", LOA " << Text(f.LOA)
      << (f.Metric() ? " m" : " ft") << ")\n";
    t << "Measured:    " << f.LDate << " " << f.LTime << " by " << f.LMeasurer << " on machine " << f.LMachine
      << " (source " << f.LFileName << ")\n";
    if (!f.LComments.isEmpty())
        t << "Comments:    " << textformat::ToLineFeeds(f.LComments).replace('\n', QLatin1String(" / ")) << "\n";
    // Stations labelled 1 or 2 count as freeboard stations; the point total sums every station's
    // points.
    int points = 0, freeboard = 0;
    for (int i = 0; i < f.Count(); ++i) {
        points += f.Station(i)->Count();
        if (f.Station(i)->SLabel() == 1 || f.Station(i)->SLabel() == 2)
            ++freeboard;
    }
    t << "Stations:    " << f.Count() << " with " << points << " points, " << freeboard << " freeboard stations\n";
    t << "Bounds:      X " << Text(f.MinX()) << " .. " << Text(f.MaxX()) << ", Y " << Text(f.MinY()) << " .. "
      << Text(f.MaxY()) << ", Z " << Text(f.MinZ()) << " .. " << Text(f.MaxZ()) << " " << unit << "\n";
    // areas to whole square file units: more digits say nothing of a measured hull
    const auto area = [](double a) {
        // Finite areas are rounded to whole units, so 12345.6 prints as "12346"; infinity or NaN
        // goes through Text.
        return std::isfinite(a) ? QString::number(a, 'f', 0) : Text(a);
    };
    t << "Areas:       largest " << area(f.MaxArea(false)) << ", smallest " << area(f.MinArea()) << " "
      << (f.Metric() ? QStringLiteral("mm²") : QStringLiteral("(1/100 ft)²")) << "; BMAX " << Text(f.BMAX()) << " " << unit << "\n";
    double xf, zf, xa, za;
    // The waterline is printed only when CalcProfWaterline succeeds, and the outputs are read only
    // then.
    if (f.CalcProfWaterline(xf, zf, xa, za))
        t << "Waterline:   from X " << Text(xf) << ", Z " << Text(zf) << " to X " << Text(xa) << ", Z " << Text(za)
          << " " << unit << "\n";
    else
        t << "Waterline:   unknown (forward or aft freeboard stations missing)\n";
    double kx, kz;
    if (f.BowKnuckle(kx, kz))
        t << "Bow knuckle: X " << Text(kx) << ", Z " << Text(kz) << " " << unit << "\n";
    else
        t << "Bow knuckle: none\n";
    // Detection runs again here before the count, just as in InfoJson.
    f.DetectDoubleBacks(false);
    const int doubleBacks = f.DoubleBackCount();
    t << "Double-backs: " << doubleBacks << (doubleBacks == 1 ? " station" : " stations") << "\n";
    QStringList flags;
    if (f.IsAppendage())
        flags << QStringLiteral("appendage");
    if (f.Catamaran())
        flags << QStringLiteral("catamaran");
    if (f.HasFloater())
        flags << QStringLiteral("floater at Y ") + Text(f.FloaterY());
    t << "Flags:       " << (flags.isEmpty() ? QStringLiteral("none") : flags.join(QLatin1String(", "))) << "\n";
    const TBoatBox &box = f.Box();
    t << "Box:         fore " << Text(box[TBoatBox::Fore]) << ", aft " << Text(box[TBoatBox::Aft]) << ", top "
      << Text(box[TBoatBox::Top]) << ", bottom " << Text(box[TBoatBox::Bottom]) << ", left "
      << Text(box[TBoatBox::Left]) << ", right " << Text(box[TBoatBox::Right]) << "\n";
    t << "Appendages:  " << f.Appendages().Count() << "\n";
    for (int i = 0; i < f.Appendages().Count(); ++i) {
        const TAppendage &a = *f.Appendages().Item(i);
        // An appendage without a name is shown by its type number, for example "type 3".
        t << "  " << (a.Name().isEmpty() ? QStringLiteral("type %1").arg(a.AppType) : a.Name()) << " (" << a.ID
          << "), " << a.Count() << " strips";
        TZANValidation list;
        a.Validate(list);
        // Validation findings are added to the appendage's line, each after a semicolon.
        for (const TZANValidationResult &r : list.Items())
            t << "; " << validation::SeverityName(r.Severity) << ": " << textformat::ToLineFeeds(r.Description);
        t << "\n";
    }
    t << "SHA-256:     " << f.SHA256() << "\n";
    return text;
}

// ---- convert

TOffsetFormat FormatByName(const std::string &name) {
    // Any name not matched here gives XML; the option only accepts xml, text, binary or ofe, so in
    // practice only "xml" reaches the end.
    if (name == "text")
        return TOffsetFormat::ofText;
    if (name == "binary")
        return TOffsetFormat::ofBinary;
    if (name == "ofe")
        return TOffsetFormat::ofOFE;
    return TOffsetFormat::ofXML;
}


// ---- csv

// A field as RFC 4180 wants it: quoted (inner quotes doubled) when it holds a
// comma, a quote or a line break.
QString CsvField(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    // A field such as he said "hi" becomes "he said ""hi""", quotes included.
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Every point of every station, with its station's and its own 1-based number.
QStringList FullCsv(const TOffsetFile &f, bool metres) {
    QStringList lines{QStringLiteral("station,point,x,y,z,code,code_name,sid,label")};
    // divided, not multiplied by a thousandth, so that 283 mm reads 0.283
    const auto value = [&](double v) {
        // Without --metres values keep the file's units; with it, millimetres are divided by 1000
        // and hundredths of a foot scaled by 0.3048/100, so 250 gives 0.762.
        if (!metres)
            return Text(v);
        return Text(f.Metric() ? v / 1000.0 : v * 0.3048 / 100.0);
    };
    for (int i = 0; i < f.Count(); ++i) {
        const TStation &s = *f.Station(i);
        for (int j = 0; j < s.Count(); ++j) {
            const TStationPoint &p = *s.Point(j);
            // Station and point numbers count from 1; the code name goes through CsvField because
            // it is the only column that may hold commas or quotes.
            lines << QStringList{QString::number(i + 1),
                                 QString::number(j + 1),
                                 value(s.X()),
                                 value(p.Y()),
                                 value(p.Z()),
                                 QString::number(p.Code()),
                                 CsvField(CodeStr(p.Code())),
                                 QString::number(s.SID()),
                                 QString::number(s.SLabel())}
                         .join(QLatin1Char(','));
        }
    }
    return lines;
}


} // namespace

// One TOptions object serves info, convert and csv; require_subcommand(1) lets only one of them
// run, so they can share fields such as in and out.
TCommand RegisterOffsetCommand(CLI::App &app) {
    CLI::App *offset = app.add_subcommand("offset", "Hull offset files");
    offset->require_subcommand(1);

    struct TOptions {
        std::string in, out, format;
        bool json = false, toMetric = false, lossy = false, force = false;
        bool areas = false, full = false, metres = false;
    };
    auto o = std::make_shared<TOptions>();

    CLI::App *info = offset->add_subcommand("info", "What an offset file holds: header, bounds, stations, appendages");
    info->add_option("FILE", o->in, "Offset file (XML, text, binary or .ofe)")->required();
    info->add_flag("--json", o->json, "One JSON object");

    CLI::App *convert = offset->add_subcommand("convert", "An offset file into another format");
    convert->add_option("IN", o->in, "Offset file to read")->required();
    convert->add_option("-o,--output", o->out, "Offset file to write")->required();
    convert->add_option("--format", o->format, "xml, text, binary or ofe (default: .ofe ofe, .bof binary, else xml)")
        ->check(CLI::IsMember({"xml", "text", "binary", "ofe"}));
    convert->add_flag("--to-metric", o->toMetric, "Convert an imperial file to metric first");
    convert->add_flag("--lossy", o->lossy, "Leave out what the format cannot hold (listed), exit 1");
    convert->add_flag("--force", o->force, "Replace OUT when it exists");

    CLI::App *csv = offset->add_subcommand("csv", "The points (X,Y,Z), the areas or the full point table as CSV");
    csv->add_option("IN", o->in, "Offset file to read")->required();
    csv->add_option("-o,--output", o->out, "CSV file to write (default: standard output)");
    CLI::Option *areas = csv->add_flag("--areas", o->areas, "X,Area,Clipped per station");
    CLI::Option *full = csv->add_flag("--full", o->full, "station,point,x,y,z,code,code_name,sid,label per point");
    CLI::Option *metres = csv->add_flag("--metres", o->metres, "With --full: x, y and z in metres");
    // --areas and --full cannot be used together, and --metres is allowed only with --full.
    areas->excludes(full);
    metres->needs(full);

    // the subcommands kept in files of their own
    const std::vector<TCommand> more{
        RegisterOffsetValidateCommand(*offset),
        RegisterOffsetTransformCommand(*offset),
        RegisterOffsetMergeCommand(*offset),
        RegisterOffsetTrimCommand(*offset),
        RegisterOffsetDrawCommand(*offset),
        RegisterOffsetHydroCommand(*offset),
    };

    // Subcommands registered elsewhere are checked first and, when one was parsed, its own action
    // runs instead of the code below.
    return {offset, [o, info, convert, csv, more]() {
                for (const TCommand &c : more)
                    if (c.sub->parsed())
                        return c.action();
                // IN is made absolute once for all three subcommands below.
                const QString in = AbsolutePath(o->in);
                if (info->parsed()) {
                    auto f = LoadOffset(in);
                    if (o->json)
                        Write(QJsonDocument(InfoJson(*f, in)).toJson(QJsonDocument::Indented));
                    else
                        Write(InfoText(*f, in).toUtf8());
                    return kExitOk;
                }
                if (convert->parsed()) {
                    const QString out = AbsolutePath(o->out);
                    // An existing OUT without --force is refused before IN is loaded.
                    RefuseExisting(out, o->force);
                    auto f = LoadOffset(in);
                    // A failed conversion is thrown again as a file error that names the input
                    // path.
                    if (o->toMetric) {
                        try {
                            f->ConvertToMetric();
                        } catch (const EOffsetError &e) {
                            throw EFileError(QStringLiteral("%1: %2").arg(in, e.Message()));
                        }
                    }
                    // Without --format the format is chosen from OUT's extension.
                    const TOffsetFormat format = o->format.empty() ? FormatByExtension(out) : FormatByName(o->format);
                    // Lists what the file holds that the target format cannot.
                    const QStringList unholdable = f->Unholdable(format);
                    // Without --lossy any such content stops the command before anything is
                    // written.
                    if (!unholdable.isEmpty() && !o->lossy)
                        throw EFileError(QStringLiteral("%1: the %2 format cannot hold what %3 has: %4 "
                                                        "(use --lossy to leave it out)")
                                             .arg(out, OffsetFormatName(format), in,
                                                  unholdable.join(QLatin1String("; "))));
                    QStringList dropped;
                    QByteArray bytes;
                    try {
                        // The writer may fill dropped with what it left out; its errors are thrown
                        // again with the output path.
                        bytes = f->ToBytes(format, o->lossy, &dropped);
                    } catch (const EOffsetError &e) {
                        throw EFileError(QStringLiteral("%1: %2").arg(out, e.Message()));
                    }
                    if (dropped.isEmpty())
                        dropped = unholdable;   // left out, whether or not the writer named it
                    // The file is written first, and the warnings for what was left out come after
                    // it.
                    safewrite::WriteFile(out, bytes);
                    for (const QString &d : dropped)
                        PrintWarning(QStringLiteral("%1: left out: %2").arg(out, d));
                    // Anything left out gives kExitFindings instead of kExitOk, even though the
                    // file was written.
                    return dropped.isEmpty() ? kExitOk : kExitFindings;
                }
                if (csv->parsed()) {
                    auto f = LoadOffset(in);
                    QStringList lines;
                    // --full wins over --areas, which wins over the plain point table; the
                    // excludes rule above keeps the first two from being combined.
                    if (o->full)
                        lines = FullCsv(*f, o->metres);
                    else if (o->areas)
                        lines = f->AreasCSV();
                    else
                        f->ToCSV(lines);
                    // A line feed follows the last line too, so the output ends with a newline.
                    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
                    // Without -o the CSV goes to standard output; with -o it is written to the
                    // absolute path of that file.
                    if (o->out.empty())
                        Write(bytes);
                    else
                        safewrite::WriteFile(AbsolutePath(o->out), bytes);
                    return kExitOk;
                }
                // Reached only when no known subcommand was parsed.
                return kExitError;
            }};
}

} // namespace cli
