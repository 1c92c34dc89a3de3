// rav diagram: the boat diagram of a data file as its diagram document, as
// JSON (the loaded fields and the drawing's layout), and as PNG, SVG and PDF.
//
//   rav diagram FILE [--xml | --json] [-o OUT.png] [--svg OUT.svg] [--pdf OUT.pdf]
//                    [--size N] [--watermark TEXT]
//
// Everything is computed before anything is written: a failed rendering writes
// no file and prints nothing on standard output. Each file goes to a
// temporary file in its folder and is renamed over the target.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "diagram/boat_renderer.h"
#include "diagram/diagram_document.h"
#include "record/dat_record.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>
#include <vector>

namespace cli {

namespace {

struct TDiagramOptions {
    std::string file;
    bool xml = false, json = false;
    std::string png, svg, pdf;
    std::optional<int> size;
    std::string watermark;
};

void WriteOut(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// An output path made absolute; its folder must exist.
QString OutputPath(const std::string &path, const char *option) {
    const QString absolute = AbsolutePath(path);
    const QFileInfo info(absolute);
    if (info.isDir())
        throw ERavError(QStringLiteral("%1 \"%2\" is a folder, not a file").arg(QLatin1String(option), absolute));
    if (!info.absoluteDir().exists())
        throw ERavError(QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not exist")
                            .arg(absolute, info.absolutePath()));
    return absolute;
}

// Runs `f`; an error that does not name the file is prefixed with it.
template <class F>
auto NamingFile(const QString &file, F &&f) -> decltype(f()) {
    try {
        return f();
    } catch (const ERavError &e) {
        if (e.Message().contains(file))
            throw;
        throw ERavError(QStringLiteral("%1: %2").arg(file, e.Message()));
    } catch (const std::exception &e) {
        throw ERavError(QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(e.what())));
    }
}

int Run(const TDiagramOptions &o) {
    if (o.xml && o.json)
        throw CLI::ValidationError("--xml and --json cannot be given together");
    if (!o.xml && !o.json && o.png.empty() && o.svg.empty() && o.pdf.empty())
        throw CLI::ValidationError("Nothing to do: give at least one of --xml, --json, -o, --svg, --pdf");
    if (o.size && (*o.size < diagram::kMinCanvasSide || *o.size > diagram::kMaxCanvasSide))
        throw CLI::ValidationError(QStringLiteral("--size %1 is outside the range %2 to %3 pixels")
                                       .arg(*o.size)
                                       .arg(diagram::kMinCanvasSide)
                                       .arg(diagram::kMaxCanvasSide)
                                       .toStdString());

    // The output folders are checked before the record is read.
    struct TOutput {
        QString path;
        QByteArray (*render)(const diagram::TBoatRenderer &, QSize, const QString &);
        QByteArray bytes;
    };
    std::vector<TOutput> outputs;
    if (!o.png.empty())
        outputs.push_back({OutputPath(o.png, "-o"), &diagram::RenderPng, {}});
    if (!o.svg.empty())
        outputs.push_back({OutputPath(o.svg, "--svg"), &diagram::RenderSvg, {}});
    if (!o.pdf.empty())
        outputs.push_back({OutputPath(o.pdf, "--pdf"), &diagram::RenderPdf, {}});

    const QString file = AbsolutePath(o.file);
    const std::unique_ptr<TZanDatRecord> record = LoadRecord(o.file);
    const int side = o.size.value_or(0);
    QByteArray out;
    if (o.xml)
        out = NamingFile(file, [&] { return diagram::DiagramDocumentXml(*record, side).toUtf8(); });

    if (o.json || !outputs.empty()) {
        const QString watermark = QString::fromStdString(o.watermark);
        NamingFile(file, [&] {
            const std::unique_ptr<TBoatDiagram> d = diagram::CreateDiagramData(*record, side);
            const diagram::TBoatRenderer renderer(*d);
            for (TOutput &output : outputs)
                output.bytes = output.render(renderer, renderer.CanvasSize(), watermark);
            if (o.json) {
                // The layout is the drawing's: a diagram that cannot be drawn has none (refused).
                const QJsonObject layout = renderer.Layout().ToJson();
                const QJsonObject json{{"fields", diagram::DiagramFieldsJson(*d)},
                                       {"multihull", d->multihull()},
                                       {"superyacht", d->superyacht()},
                                       {"show_measurements", d->ShowMeasurements()},
                                       {"layout", layout}};
                out = QJsonDocument(json).toJson(QJsonDocument::Indented);
            }
        });
    }

    for (const TOutput &output : outputs)
        safewrite::WriteFile(output.path, output.bytes);
    WriteOut(out);
    return kExitOk;
}

} // namespace

TCommand RegisterDiagramCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("diagram", "The boat diagram of a data file: its document, PNG, SVG or PDF");
    auto o = std::make_shared<TDiagramOptions>();
    sub->add_option("FILE", o->file, "Data file (.dxt or .dat)")->required();
    auto *xml = sub->add_flag("--xml", o->xml, "Print the diagram document (XML, root \"boat\")");
    auto *json = sub->add_flag("--json", o->json, "Print the loaded fields and the drawing's layout as JSON");
    xml->excludes(json);
    sub->add_option("-o", o->png, "Write the drawing as a PNG file");
    sub->add_option("--svg", o->svg, "Write the drawing as an SVG file");
    sub->add_option("--pdf", o->pdf, "Write the drawing as a one-page PDF file (200 dpi)");
    sub->add_option_function<int>("--size", [o](const int &n) { o->size = n; },
                                  "Side of the square drawing in pixels (50 to 6000; default: the document's size)");
    sub->add_option("--watermark", o->watermark, "Write TEXT diagonally across the drawing");
    return {sub, [o]() { return Run(*o); }};
}

} // namespace cli
