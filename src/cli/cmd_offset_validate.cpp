// rav offset validate FILE... [--json] [--min-severity NAME]: checks offset
// files as the offset viewer does before a file is used. Exit 0 when every
// file is valid, 1 when one has findings, 2 when one cannot be read (the
// others are still checked).

#include "cli/commands.h"
#include "cli/offset_support.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "offset/offset_file.h"
#include "record/validation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cli {

using namespace offsetcli;

namespace {
struct TOffsetValidateOptions {
    std::vector<std::string> files;
    bool json = false;
    // The default "valid" is the lowest severity, so without the option every station finding is
    // reported.
    std::string minSeverity = "valid";
};
} // namespace

TCommand RegisterOffsetValidateCommand(CLI::App &offset) {
    auto *sub = offset.add_subcommand(
        "validate", "Check offset files before use (exit 0 valid, 1 findings, 2 unreadable)");
    auto o = std::make_shared<TOffsetValidateOptions>();
    sub->add_option("FILE", o->files, "Offset files (XML, text, binary or .ofe)")->required();
    sub->add_flag("--json", o->json, "One JSON list with an object per file");
    sub->add_option("--min-severity", o->minSeverity,
                    "Report station findings of this severity and above (valid, warning, serious, fatal, "
                    "hellish); appendage findings are always reported");
    return {sub, [o]() {
                // The severity name is checked before any file is read, so a bad name fails with
                // no report printed.
                TZANValidationErrorSeverity minimum;
                if (!validation::SeverityFromName(QString::fromStdString(o->minSeverity), minimum))
                    throw ERavError(QStringLiteral("--min-severity: unknown severity \"%1\"")
                                        .arg(QString::fromStdString(o->minSeverity)));
                // The exit code never goes down. Findings move it from 0 to 1 only while it is
                // still 0, and an unreadable file sets it to 2. For example, an unreadable file
                // followed by a file with findings still exits with 2.
                int code = kExitOk;
                QJsonArray results;
                for (const std::string &name : o->files) {
                    const QString path = AbsolutePath(name);
                    QJsonObject result{{"file", path}};
                    TZANValidation list;
                    TZANValidationErrorSeverity worst;
                    try {
                        auto f = LoadOffset(path);
                        worst = f->Validate(list, minimum);
                    } catch (const ERavError &e) {
                        // The failure is recorded and the loop goes on, so the remaining files are
                        // still checked.
                        code = kExitError;
                        if (o->json) {
                            // In JSON mode the failed file still gets an object, with an error
                            // member in place of valid, severity and messages.
                            result["error"] = textformat::ToLineFeeds(e.Message());
                            results.append(result);
                        } else {
                            // the report on standard output lists the files that were read
                            std::fflush(stdout);
                            std::fprintf(stderr, "rav: %s\n",
                                         textformat::ToLineFeeds(e.Message()).toLocal8Bit().constData());
                        }
                        // The findings code below is skipped for a file that could not be read.
                        continue;
                    }
                    // Validate has already left out the station findings below the
                    // minimum; what it added (appendage findings included) is reported.
                    const bool valid = worst == TZANValidationErrorSeverity::sevValid;
                    // Any worst severity above sevValid counts as findings, even when it is only a
                    // warning.
                    if (!valid && code == kExitOk)
                        code = kExitFindings;
                    if (o->json) {
                        QJsonArray messages;
                        for (const TZANValidationResult &r : list.Items())
                            messages.append(QJsonObject{{"severity", validation::SeverityName(r.Severity)},
                                                        {"text", textformat::ToLineFeeds(r.Description)}});
                        result["valid"] = valid;
                        result["severity"] = validation::SeverityName(worst);
                        result["messages"] = messages;
                        results.append(result);
                    } else {
                        // Each file's block starts with "== PATH". stdout is flushed after each
                        // block so it stays in order with error lines printed to stderr.
                        std::printf("== %s\n", path.toUtf8().constData());
                        QStringList lines;
                        list.Messages(lines);
                        if (lines.isEmpty())
                            std::printf("No problems detected\n");
                        for (const QString &line : lines)
                            std::printf("%s\n", line.toUtf8().constData());
                        std::fflush(stdout);
                    }
                }
                // The JSON list is written once after the loop, so it includes the files that
                // failed to load.
                if (o->json)
                    Write(QJsonDocument(results).toJson(QJsonDocument::Indented));
                return code;
            }};
}

} // namespace cli
