// rav validate FILE... / rav units IN -o OUT.

#include "cli/commands.h"
#include "core/errors.h"
#include "record/dat_record.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

QString Absolute(const std::string &path) { return QFileInfo(QString::fromStdString(path)).absoluteFilePath(); }

QString OneLine(const QString &message) {
    QString m = message;
    m.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    return m;
}

struct TValidateOptions {
    std::vector<std::string> files;
    bool json = false;
    std::string minSeverity = "valid";
    double loa = 0;
};

} // namespace

TCommand RegisterValidateCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("validate", "Check data files against the rating rules (exit 0 valid, 1 findings, 2 unreadable)");
    auto o = std::make_shared<TValidateOptions>();
    sub->add_option("FILE", o->files, "Data files (.dxt)")->required();
    sub->add_flag("--json", o->json, "One JSON list with an object per file");
    sub->add_option("--min-severity", o->minSeverity, "Show findings of this severity and above (valid, warning, serious, fatal, hellish)");
    sub->add_option("--loa", o->loa, "Length overall in metres for files whose LOA is 0");
    return {sub, [o]() {
                TZANValidationErrorSeverity minimum;
                if (!validation::SeverityFromName(QString::fromStdString(o->minSeverity), minimum))
                    throw ERavError(QStringLiteral("Unknown severity \"%1\"").arg(QString::fromStdString(o->minSeverity)));
                // one record serves every file: a load starts by emptying it
                TZanDatRecord record;
                const bool progress = !o->json && o->files.size() > 3 && isatty(STDERR_FILENO);
                int code = kExitOk;
                QJsonArray results;
                const int total = static_cast<int>(o->files.size());
                for (int i = 0; i < total; ++i) {
                    const QString path = Absolute(o->files[static_cast<size_t>(i)]);
                    if (progress)
                        std::fprintf(stderr, "\r[%d/%d] %s\033[K", i + 1, total, QFileInfo(path).fileName().toLocal8Bit().constData());
                    QJsonObject result{{"file", path}};
                    TZANValidation list;
                    try {
                        record.LoadDat(path);
                        record.Validate(list, o->loa);
                    } catch (const ERavError &e) {
                        code = kExitError;
                        result["error"] = OneLine(e.Message());
                        if (o->json)
                            results.append(result);
                        else
                            std::printf("== %s\n%s\n", path.toUtf8().constData(), OneLine(e.Message()).toUtf8().constData());
                        continue;
                    }
                    const bool valid = list.Count(TZANValidationErrorSeverity::sevWarning) == 0;
                    if (!valid && code == kExitOk)
                        code = kExitFindings;
                    if (o->json) {
                        QJsonArray messages;
                        for (const TZANValidationResult &r : list.Items()) {
                            if (r.Severity < minimum)
                                continue;
                            messages.append(QJsonObject{{"severity", validation::SeverityName(r.Severity)},
                                                        {"text", OneLine(r.Description)}});
                        }
                        result["valid"] = valid;
                        result["severity"] = validation::SeverityName(list.Valid());
                        result["messages"] = messages;
                        results.append(result);
                    } else {
                        std::printf("== %s\n", path.toUtf8().constData());
                        QStringList lines;
                        list.Messages(lines, minimum);
                        if (lines.isEmpty())
                            std::printf("No errors detected in input data.\n");
                        for (const QString &line : lines)
                            std::printf("%s\n", line.toUtf8().constData());
                    }
                }
                if (progress)
                    std::fprintf(stderr, "\r\033[K");
                if (o->json) {
                    const QByteArray bytes = QJsonDocument(results).toJson(QJsonDocument::Indented);
                    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
                }
                return code;
            }};
}

TCommand RegisterUnitsCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("units", "Convert a data file between metric and imperial units");
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    sub->add_option("IN", *in, "Data file to read")->required();
    sub->add_option("-o,--output", *out, "Data file to write")->required();
    return {sub, [in, out]() {
                TZanDatRecord record;
                record.LoadDat(Absolute(*in));
                record.ConvertUnits();
                record.SaveDat(Absolute(*out));
                std::printf("%s: %s\n", Absolute(*out).toUtf8().constData(),
                            record.Metric() ? "metric" : "imperial");
                return kExitOk;
            }};
}

} // namespace cli
