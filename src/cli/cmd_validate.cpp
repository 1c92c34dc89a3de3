// rav validate FILE... / rav units IN -o OUT.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "record/dat_record.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

// "[12/340] name" on standard error while a long run goes on, redrawn at most
// ten times a second; cleared before anything is written to the same terminal.
class TProgress {
public:
    // Implements two subcommands. validate checks many data files against the rating rules. units
    // converts one file between metric and imperial and saves it. validate reuses one record for
    // all files, prints load warnings, and then writes either one report block per file on
    // standard output or one JSON array at the end. An unreadable file sets kExitError, which
    // later files do not change; findings give kExitFindings only while no error has been met.
    // TProgress draws a progress line on standard error and clears it before other output reaches
    // the same terminal.
    explicit TProgress(int total) : FOn(total > 3 && isatty(STDERR_FILENO)), FTotal(total) {}
    void Show(int index, const QString &path) {
        // The first call draws because the timer starts invalid; after that, redraws come at least
        // 100 ms apart.
        if (!FOn || (FTimer.isValid() && FTimer.elapsed() < 100))
            return;
        // "\r" returns to the start of the line and "\033[K" erases what is left of the old text;
        // only the file name is shown.
        std::fprintf(stderr, "\r[%d/%d] %s\033[K", index + 1, FTotal, QFileInfo(path).fileName().toLocal8Bit().constData());
        std::fflush(stderr);
        FShown = true;
        FTimer.start();
    }
    void Clear() {
        if (!FShown)
            return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        FShown = false;
    }
    // Standard output shares the terminal: the line goes before output is written.
    void ClearForOutput() {
        // When standard output is not a terminal, the progress line can stay, because nothing is
        // printed over it.
        if (isatty(STDOUT_FILENO))
            Clear();
    }

private:
    // True only for more than three files and when standard error is a terminal.
    bool FOn;
    int FTotal;
    bool FShown = false;
    QElapsedTimer FTimer;
};

struct TValidateOptions {
    std::vector<std::string> files;
    bool json = false;
    // "valid" is the first name that --min-severity lists.
    std::string minSeverity = "valid";
    // 0 means no LOA was given; the value is passed to Validate for every file.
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
                // NaN, infinities and negative lengths are refused; 0 is allowed.
                if (!std::isfinite(o->loa) || o->loa < 0)
                    throw ERavError(QStringLiteral("--loa: %1 is not a length in metres").arg(o->loa));
                // one record serves every file: a load starts by emptying it
                TZanDatRecord record;
                int code = kExitOk;
                QJsonArray results;
                const int total = static_cast<int>(o->files.size());
                TProgress progress(total);
                for (int i = 0; i < total; ++i) {
                    const QString path = AbsolutePath(o->files[static_cast<size_t>(i)]);
                    progress.Show(i, path);
                    QJsonObject result{{"file", path}};
                    TZANValidation list;
                    try {
                        LoadRecord(record, path, false);
                        // stdout is flushed and the progress line cleared before the warnings, so
                        // they do not mix with earlier output.
                        if (!record.LoadWarnings.isEmpty()) {
                            progress.Clear();
                            std::fflush(stdout);
                            QJsonArray warnings;
                            for (const QString &warning : record.LoadWarnings) {
                                PrintWarning(warning);
                                warnings.append(textformat::ToLineFeeds(warning));
                            }
                            result["warnings"] = warnings;
                        }
                        record.Validate(list, o->loa);
                    } catch (const ERavError &e) {
                        // A failed file is listed in JSON with only file, any warnings, and error;
                        // it has no valid or messages keys.
                        code = kExitError;
                        result["error"] = textformat::ToLineFeeds(e.Message());
                        if (o->json) {
                            results.append(result);
                        } else {
                            // errors go to standard error; the report on standard output
                            // lists the files that were read
                            progress.Clear();
                            std::fflush(stdout);
                            std::fprintf(stderr, "rav: %s\n", textformat::ToLineFeeds(e.Message()).toLocal8Bit().constData());
                        }
                        continue;
                    }
                    // valid depends only on the warning-severity count, not on --min-severity,
                    // which filters only the messages shown.
                    const bool valid = list.Count(TZANValidationErrorSeverity::sevWarning) == 0;
                    if (!valid && code == kExitOk)
                        code = kExitFindings;
                    if (o->json) {
                        QJsonArray messages;
                        for (const TZANValidationResult &r : list.Items()) {
                            if (r.Severity < minimum)
                                continue;
                            messages.append(QJsonObject{{"severity", validation::SeverityName(r.Severity)},
                                                        {"text", textformat::ToLineFeeds(r.Description)}});
                        }
                        result["valid"] = valid;
                        // severity is the list's overall result as given by Valid.
                        result["severity"] = validation::SeverityName(list.Valid());
                        result["messages"] = messages;
                        results.append(result);
                    } else {
                        progress.ClearForOutput();
                        std::printf("== %s\n", path.toUtf8().constData());
                        QStringList lines;
                        list.Messages(lines, minimum);
                        if (lines.isEmpty())
                            std::printf("No errors detected in input data.\n");
                        for (const QString &line : lines)
                            std::printf("%s\n", line.toUtf8().constData());
                    }
                }
                progress.Clear();
                if (o->json) {
                    // The array is written once, after all files, so standard output holds a
                    // single JSON document.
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
    auto force = std::make_shared<bool>(false);
    sub->add_option("IN", *in, "Data file to read")->required();
    sub->add_option("-o,--output", *out, "Data file to write")->required();
    sub->add_flag("--force", *force, "Write a file of a newer data version as the current one (what it adds is lost)");
    return {sub, [in, out, force]() {
                TZanDatRecord record;
                LoadRecord(record, AbsolutePath(*in));
                // The version check comes before the conversion and the save, so a newer file is
                // not rewritten unless --force is given.
                RefuseNewerVersion(record, *force);
                record.ConvertUnits();
                record.SaveDat(AbsolutePath(*out));
                // Printed after the save, it reports the units the file has after conversion.
                std::printf("%s: %s\n", AbsolutePath(*out).toUtf8().constData(),
                            record.Metric() ? "metric" : "imperial");
                return kExitOk;
            }};
}

} // namespace cli
