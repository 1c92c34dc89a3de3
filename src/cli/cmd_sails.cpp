// rav sails: the figure of every sail of a data file: points, bounds, pixels,
// and optionally one SVG file per sail.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "record/dat_record.h"
#include "record/sail_inventory.h"
#include "sails/sail_geometry.h"
#include "sails/sail_svg.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <functional>

namespace cli {

namespace {

// Implements the sails subcommand. SailRow turns every sail row of the record, table by table in
// kKindOrder, into a TSailRow that holds its figure, its JSON description and its first error.
// Figures are laid out in the --size pixel rectangle with no margin, so scale and pixels refer to
// that drawing. When --svg names a folder, PrepareFolder checks that it is writable before any
// sail is built, and WriteSvgFile draws each built figure into a numbered file. Run then prints
// JSON or one text line per row, and returns kExitFindings when any row kept an error.
void WriteOut(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout); }

// The order in which the sails are listed.
constexpr TSailKind kKindOrder[] = {TSailKind::skJib,    TSailKind::skSym,    TSailKind::skAsym, TSailKind::skMain,
                                    TSailKind::skMizzen, TSailKind::skMizss, TSailKind::skQuad};

// Non-finite values become null because JSON has no NaN or infinity.
QJsonValue Number(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

QJsonValue Pair(double a, double b) {
    // A point with either coordinate non-finite is written as null, not as half a pair.
    if (!std::isfinite(a) || !std::isfinite(b))
        return QJsonValue::Null;
    return QJsonArray{a, b};
}

QString AsymKindName(TAsymKind kind) {
    static const char *const kNames[] = {"askAsym", "askAsy85", "askCode0", "askError"};
    return QString::fromLatin1(kNames[static_cast<int>(kind)]);
}

struct TSize {
    // The defaults match the --size default of 1000x1000.
    int width = 1000, height = 1000;
};

TSize ParseSize(const std::string &text) {
    // Allows one to six digits on each side of x or X, for example "800x600". "0x600" matches the
    // pattern but is refused below.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,6})[xX]([0-9]{1,6})$"));
    const QRegularExpressionMatch m = re.match(QString::fromStdString(text));
    TSize s;
    if (m.hasMatch()) {
        s.width = m.captured(1).toInt();
        s.height = m.captured(2).toInt();
    }
    if (!m.hasMatch() || s.width <= 0 || s.height <= 0)
        throw ERavError(QStringLiteral("--size \"%1\" is not WIDTHxHEIGHT in pixels (for example 1000x1000)")
                            .arg(QString::fromStdString(text)));
    return s;
}

// Creates the folder and makes sure a file can be written in it.
QString PrepareFolder(const std::string &dir) {
    const QString path = AbsolutePath(dir);
    // mkpath also succeeds when the folder already exists; isDir confirms that the path is a
    // folder.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw ERavError(QStringLiteral("Cannot create the folder \"%1\"").arg(path));
    // The probe is removed when it goes out of scope, so it only tests writing and leaves no file
    // behind.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".rav-sails-XXXXXX")));
    if (!probe.open())
        throw ERavError(QStringLiteral("Cannot write into the folder \"%1\": %2").arg(path, probe.errorString()));
    return path;
}

// NN_<table>_<SailId>.svg, every character but letters, digits, ".", "_" and "-" as "_".
QString SvgFileName(int number, const QString &table, const QString &sailId) {
    // For example, number 3, table JIB and SailId "J 1/a" give 03_JIB_J_1_a.svg. Non-ASCII letters
    // are replaced as well.
    QString name = QStringLiteral("%1_%2_%3.svg").arg(number, 2, 10, QLatin1Char('0')).arg(table, sailId);
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '_' && c != '-')
            c = '_';
    return name;
}

// One listed sail row: its identity, the first error met while building or drawing it, the JSON to
// print, and the figure.
struct TSailRow {
    QString table;
    int row = 0;
    QString sailId;
    bool active = true;
    double area = 0;
    QString error;
    QJsonObject json;
    // Null when CreateSail failed; Run then writes no SVG for this row.
    std::unique_ptr<TCustomSail> sail;
};

// Runs `f`; the message of the first failure goes to `error`.
void Guard(QString &error, const std::function<void()> &f) {
    try {
        f();
    } catch (const ERavError &e) {
        // Later failures are dropped, so the row reports the first one. Exceptions outside these
        // two types propagate.
        if (error.isEmpty())
            error = e.Message();
    } catch (const std::exception &e) {
        if (error.isEmpty())
            error = QString::fromLocal8Bit(e.what());
    }
}

TSailRow SailRow(const TSailRecord &table, int row, TSize size) {
    TSailRow r;
    r.table = table.SailCode();
    r.row = row;
    {
        // The block limits the TRowRead to these two reads of the row.
        TRowRead read(table.DataSet, row);
        r.sailId = table.SailField(QStringLiteral("SailId")).AsString();
        r.active = table.Active();
    }
    QJsonObject &o = r.json;
    o["table"] = r.table;
    o["row"] = row;
    o["SailId"] = r.sailId;
    o["Active"] = r.active;
    Guard(r.error, [&] { r.sail = CreateSail(table, row); });
    TCustomSail *sail = r.sail.get();
    // Without a figure the row carries only its identity and the error.
    if (!sail) {
        o["error"] = r.error;
        return r;
    }
    o["class"] = sail->SvgName();
    // Each step is guarded on its own, so a failed dimension check still lets area, points and
    // bounds be reported.
    Guard(r.error, [&] { sail->CheckDimensions(); });
    Guard(r.error, [&] { r.area = sail->Area(); });
    o["area"] = Number(r.area);

    QJsonObject points;
    for (int i = 0; i < sail->PointCount(); ++i) {
        const TSailPoint p = sail->GetVector(i);
        // Points are given as the x and z of the sail's vectors.
        points[sail->PointName(i)] = Pair(p.x, p.z);
    }
    o["points"] = points;
    o["bounds"] = QJsonObject{{"MinX", Number(sail->MinX())},
                              {"MaxX", Number(sail->MaxX())},
                              {"MinY", Number(sail->MinY())},
                              {"MaxY", Number(sail->MaxY())}};
    // Scale and Project use DrawRect and Drawing_Margin, so both are set before those calls.
    sail->DrawRect = QRect(0, 0, size.width, size.height);
    sail->Drawing_Margin = 0;
    o["scale"] = Number(sail->Scale());
    QJsonObject pixels;
    // The loop is guarded as a whole: when a projection fails, the points projected before it are
    // kept.
    Guard(r.error, [&] {
        for (int i = 0; i < sail->PointCount(); ++i) {
            const QPointF q = sail->Project(sail->GetVector(i));
            pixels[sail->PointName(i)] = Pair(q.x(), q.y());
        }
    });
    o["pixels"] = pixels;

    // Mainsail figures add girth heights, and asymmetric spinnakers add ratio and kind; other
    // classes have neither key.
    if (const auto *main = dynamic_cast<const TMainsailFigure *>(sail)) {
        Guard(r.error, [&] {
            const TGirthHeights h = main->GirthHeights();
            o["girthHeights"] = QJsonObject{{"MGUh", Number(h.MGUh)},
                                            {"MGMh", Number(h.MGMh)},
                                            {"MGTh", Number(h.MGTh)},
                                            {"MGLh", Number(h.MGLh)}};
        });
    }
    if (const auto *asym = dynamic_cast<const TAsymSpin *>(sail)) {
        o["ratio"] = Number(asym->Spin.Ratio());
        o["asymKind"] = AsymKindName(asym->Spin.Kind());
        o["kindText"] = asym->Spin.KindStr();
    }
    if (!r.error.isEmpty())
        o["error"] = r.error;
    return r;
}

// The sail's figure as an SVG file of its own; a failed figure keeps what was
// drawn before the failure and names the message in `error` on its root (and
// in the row, when the row had no error yet).
void WriteSvgFile(TSailRow &r, const QString &path) {
    xml::Document doc = xml::Document::create(QStringLiteral("svg"));
    // The figure draws into the document only while SVG points at its root. SVG is reset to an
    // empty node afterwards, so the figure holds no node of the finished document.
    r.sail->SVG = doc.root();
    QString error;
    Guard(error, [&] { r.sail->Draw(); });
    r.sail->SVG = xml::Node();
    if (!error.isEmpty() && r.error.isEmpty()) {
        r.error = error;
        r.json["error"] = error;
    }
    sails::SaveSvgDocument(doc.root(), path, r.error);
}

QString AreaText(double area) {
    if (!std::isfinite(area))
        return QStringLiteral("-");
    // Magnitudes below 1e9 get two decimals and larger ones six significant digits: 24.5 gives
    // "24.50" and 3e12 gives "3e+12".
    return std::fabs(area) < 1e9 ? QString::asprintf("%.2f", area) : QString::asprintf("%.6g", area);
}

int Run(const std::string &file, bool json, const std::string &svgDir, const std::string &sizeText) {
    // The size is parsed before loading and the folder is prepared before any sail is built, so
    // bad options fail before any SVG file is written.
    const TSize size = ParseSize(sizeText);
    auto record = LoadRecord(file);
    const QString folder = svgDir.empty() ? QString() : PrepareFolder(svgDir);

    std::vector<TSailRow> rows;
    for (TSailKind kind : kKindOrder) {
        const TSailRecord *table = record->Sails().Sail(kind);
        // Kinds with no table are skipped.
        if (!table)
            continue;
        for (int row = 0; row < table->DataSet.ViewCount(); ++row)
            rows.push_back(SailRow(*table, row, size));
    }

    bool failed = false;
    QJsonArray sails;
    int number = 0;
    for (TSailRow &r : rows) {
        // The number counts every row, including rows without a figure, so file numbers can have
        // gaps.
        ++number;
        if (!folder.isEmpty() && r.sail) {
            const QString name = SvgFileName(number, r.table, r.sailId);
            WriteSvgFile(r, QDir(folder).filePath(name));
            r.json["svg"] = name;
        }
        // failed covers errors from building and from drawing, because WriteSvgFile can set the
        // row's error.
        failed = failed || !r.error.isEmpty();
        sails.append(r.json);
    }

    if (json) {
        WriteOut(QJsonDocument(QJsonObject{{"file", record->RawDatFileName()}, {"sails", sails}})
                     .toJson(QJsonDocument::Indented));
    } else {
        for (const TSailRow &r : rows) {
            // Negative widths left-align the table, SailId and status; the row and the area are
            // right-aligned.
            QString line = QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(r.table, -9)
                               .arg(r.row, 3)
                               .arg(r.sailId, -12)
                               .arg(r.active ? QStringLiteral("active") : QStringLiteral("inactive"), -8)
                               .arg(AreaText(r.area), 10);
            if (!r.error.isEmpty())
                line += QStringLiteral("  error: ") + textformat::ToLineFeeds(r.error);
            std::printf("%s\n", line.toUtf8().constData());
        }
    }
    return failed ? kExitFindings : kExitOk;
}

} // namespace

TCommand RegisterSailsCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("sails", "The figure of every sail of a data file");
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto svg = std::make_shared<std::string>();
    // The string starts at the default, so Run has a size to parse when --size is absent.
    auto size = std::make_shared<std::string>("1000x1000");
    sub->add_option("FILE", *file, "Data file (.dxt)")->required();
    sub->add_flag("--json", *json, "Print as one JSON object");
    sub->add_option("--svg", *svg, "Write one SVG file per sail into this folder (created when missing)");
    sub->add_option("--size", *size, "Pixel size WIDTHxHEIGHT of the drawing the pixels are given for")
        ->default_str("1000x1000");
    return {sub, [file, json, svg, size]() { return Run(*file, *json, *svg, *size); }};
}

} // namespace cli
