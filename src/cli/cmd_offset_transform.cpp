// rav offset transform IN -o OUT --op OP [--op OP...]: changes a whole hull
// and writes it as an XML offset file. The operations run in the order given:
//   shift=DY,DZ,DX          move every station
//   heel=DEG,Y0,Z0          turn the sections about (Y0, Z0)
//   pitch=DEG[,X0,Z0]       turn the profile about (X0, Z0), by default about
//                           the middle of the stations at Z 0
//   scale=SY,SZ,SX          scale the half-breadths, heights and positions
//   rarefy=TOL              thin out points within TOL of a straight line
//   interpolate=X[,cb]      add a station at X (cb: the canoe body only)
//   clip-canoe-body         keep each station's part below its clip point

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "offset/offset_file.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cli {

using namespace offsetcli;

namespace {

// One parsed --op: what it does to the file, and what it prints.
using TOperation = std::function<QString(TOffsetFile &)>;

// ops keeps every --op text in command-line order; the same index is used to name the failing op
// in error messages.
struct TTransformOptions {
    std::string in, out;
    std::vector<std::string> ops;
    bool force = false;
};

// Being noreturn lets the lambdas and ParseOp end on a BadOp call without a return statement after
// it.
[[noreturn]] void BadOp(const QString &op, const QString &why) {
    throw ERavError(QStringLiteral("--op \"%1\": %2").arg(op, why));
}

// The comma-separated numbers of an operation, each finite.
std::vector<double> Numbers(const QString &op, const QString &values) {
    // Each comma-separated part must parse, so an empty part as in "1,,2" or a trailing comma is
    // refused, naming the part.
    std::vector<double> r;
    for (const QString &part : values.split(QLatin1Char(','))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            BadOp(op, QStringLiteral("\"%1\" is not a finite number").arg(part));
        r.push_back(v);
    }
    return r;
}

// The text is split at the first '='; the name is trimmed and the rest is kept as the values. Each
// case checks its values now and returns a closure that holds them, so every op is validated
// before any file is touched.
TOperation ParseOp(const std::string &text) {
    const QString op = QString::fromStdString(text);
    const qsizetype eq = op.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? op : op.left(eq)).trimmed();
    const QString values = eq < 0 ? QString() : op.mid(eq + 1);
    // counts lists the lengths allowed. With {1, 3}, "pitch=5" and "pitch=5,10,0" pass, and
    // "pitch=5,10" falls through to the error below.
    auto numbers = [&](std::initializer_list<size_t> counts, const char *form) {
        // A bare name such as "shift", or "shift=" with only spaces, is refused with the expected
        // form.
        if (eq < 0 || values.trimmed().isEmpty())
            BadOp(op, QStringLiteral("expected %1=%2").arg(name, QLatin1String(form)));
        std::vector<double> v = Numbers(op, values);
        for (size_t c : counts)
            if (v.size() == c)
                return v;
        BadOp(op, QStringLiteral("expected %1=%2").arg(name, QLatin1String(form)));
    };
    if (name == QLatin1String("shift")) {
        const auto v = numbers({3}, "DY,DZ,DX");
        return [v](TOffsetFile &f) {
            f.Shift(v[0], v[1], v[2]);
            return QString();
        };
    }
    if (name == QLatin1String("heel")) {
        const auto v = numbers({3}, "DEG,Y0,Z0");
        return [v](TOffsetFile &f) {
            f.Heel(v[0], v[1], v[2]);
            return QString();
        };
    }
    if (name == QLatin1String("pitch")) {
        auto v = numbers({1, 3}, "DEG[,X0,Z0]");
        if (v.size() == 1)
            v = {v[0], -1, 0}; // about the middle of the stations
        return [v](TOffsetFile &f) {
            // Pitch returns the largest X change, and the closure prints it as the op's message.
            return QString::asprintf("Maximum Delta X was %7.1f.\n", f.Pitch(v[0], v[1], v[2]));
        };
    }
    if (name == QLatin1String("scale")) {
        const auto v = numbers({3}, "SY,SZ,SX");
        // Negative factors pass this check; only an exact 0 on any axis is refused.
        if (v[0] == 0 || v[1] == 0 || v[2] == 0)
            BadOp(op, QStringLiteral("a scale factor of 0 flattens the hull"));
        return [v](TOffsetFile &f) {
            f.ScaleTo(v[0], v[1], v[2]);
            return QString();
        };
    }
    if (name == QLatin1String("rarefy")) {
        const auto v = numbers({1}, "TOL");
        // A tolerance of 0 is allowed; only a negative value is refused.
        if (v[0] < 0)
            BadOp(op, QStringLiteral("the tolerance may not be negative"));
        // The message reports how many points Rarefy removed.
        return [v](TOffsetFile &f) { return QString::asprintf("%d points removed\n", f.Rarefy(v[0])); };
    }
    if (name == QLatin1String("interpolate")) {
        QStringList parts = values.split(QLatin1Char(','));
        bool cb = false;
        // The flag must be exactly "cb" once trimmed. "12.5,cb" gives X 12.5 with cb set, while
        // "12.5,CB" keeps two parts and is refused below.
        if (parts.size() == 2 && parts[1].trimmed() == QLatin1String("cb")) {
            cb = true;
            parts.removeLast();
        }
        if (eq < 0 || parts.size() != 1 || parts[0].trimmed().isEmpty())
            BadOp(op, QStringLiteral("expected interpolate=X[,cb]"));
        // Numbers throws unless the single part is finite, so [0] always exists here.
        const double x = Numbers(op, parts[0])[0];
        // op is captured so that a failed interpolation at run time can quote the operation. The
        // message gives the file's X range, from MinX to MaxX.
        return [op, x, cb](TOffsetFile &f) {
            if (!f.InterpolateStation(x, cb))
                throw EFileError(QStringLiteral("%1: --op \"%2\": no station can be interpolated at X %3 "
                                                "(the stations lie from %4 to %5)")
                                     .arg(f.Filename(), op, Text(x), Text(f.MinX()), Text(f.MaxX())));
            return QString();
        };
    }
    if (name == QLatin1String("clip-canoe-body")) {
        // Any '=' is refused, even "clip-canoe-body=" with nothing after it.
        if (eq >= 0)
            BadOp(op, QStringLiteral("clip-canoe-body takes no value"));
        return [](TOffsetFile &f) {
            f.ClipCanoeBody();
            return QString();
        };
    }
    BadOp(op, QStringLiteral("unknown operation \"%1\" (shift, heel, pitch, scale, rarefy, interpolate, "
                             "clip-canoe-body)")
                  .arg(name));
}

} // namespace

TCommand RegisterOffsetTransformCommand(CLI::App &offset) {
    auto o = std::make_shared<TTransformOptions>();
    CLI::App *sub = offset.add_subcommand("transform", "Shift, heel, pitch, scale, thin or clip a hull; add stations");
    sub->add_option("IN", o->in, "Offset file to read")->required();
    sub->add_option("-o,--output", o->out, "XML offset file to write")->required();
    // Each --op takes one value, and TakeAll keeps every repetition in order instead of only the
    // last.
    sub->add_option("--op", o->ops,
                    "shift=DY,DZ,DX, heel=DEG,Y0,Z0, pitch=DEG[,X0,Z0], scale=SY,SZ,SX, rarefy=TOL, "
                    "interpolate=X[,cb] or clip-canoe-body; repeated, applied in order")
        ->required()
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_flag("--force", o->force, "Replace OUT when it exists");
    return {sub, [o]() {
                std::vector<TOperation> ops;
                // All ops are parsed first, so a typo in the last --op fails before the input is
                // read or the output is touched.
                for (const std::string &op : o->ops)
                    ops.push_back(ParseOp(op));
                const QString in = AbsolutePath(o->in), out = AbsolutePath(o->out);
                RefuseExisting(out, o->force);
                auto f = LoadOffset(in);
                QString printed;
                // The ops run in turn on the same file, each seeing the previous one's result.
                // Offset errors are rethrown naming the input and the exact --op text.
                for (size_t i = 0; i < ops.size(); ++i) {
                    try {
                        printed += ops[i](*f);
                    } catch (const EOffsetError &e) {
                        throw EFileError(QStringLiteral("%1: --op \"%2\": %3")
                                             .arg(in, QString::fromStdString(o->ops[i]), e.Message()));
                    }
                }
                // The collected messages are printed only after the write has succeeded.
                safewrite::WriteFile(out, f->ToXMLBytes());
                Write(printed.toUtf8());
                return kExitOk;
            }};
}

} // namespace cli
