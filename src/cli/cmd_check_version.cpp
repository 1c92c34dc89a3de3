// rav check-version: whether the data service publishes another version of the program.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "online/version_check.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdio>

namespace cli {

namespace {

// Holds what the parser writes for the subcommand; the default timeout is the check's default in
// milliseconds turned into seconds, so the help and the run agree when --timeout is not given.
struct TCheckVersionOptions {
    std::string url;
    std::string caFile;
    double timeoutSeconds = online::kDefaultTimeoutMs / 1000.0;
    bool json = false;
};

// Turns the text's line ends into line feeds, adds one more, and writes it in the local 8-bit
// encoding; the flush puts the line out before any error that the run reports afterwards.
void PrintLine(const QString &text) {
    std::fputs((textformat::ToLineFeeds(text) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

TCommand RegisterCheckVersionCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("check-version", "Whether the data service publishes another version of the program");
    // The options live in a shared object captured by the run function, so the storage bound to
    // the parser stays valid after registration returns.
    auto o = std::make_shared<TCheckVersionOptions>();
    auto *urlOption = sub->add_option("--url", o->url,
                    "Base URL of the data service, ending with \"/\" (default: the setting DataService/BaseURL, "
                    "else " + online::DefaultDataServiceURL().toStdString() + ")");
    sub->add_option("--ca-file", o->caFile, "PEM file of CA certificates trusted beside the system's");
    // Both checks keep the value between 0.001 and 86400 seconds, so the milliseconds derived
    // below run from 1 to 86,400,000 and fit an int.
    sub->add_option("--timeout", o->timeoutSeconds, "Seconds to wait for the whole answer (default 30)")
        ->check(CLI::PositiveNumber)
        ->check(CLI::Range(0.001, 86400.0));
    sub->add_flag("--json", o->json, "One JSON object: url, running, published, available, message");
    sub->footer("Exit status: 0 the running version is published, 1 another version is published, 2 an error.");
    return {sub, [o, urlOption]() {
                online::TVersionCheckOptions options;
                // Counting the option, not testing the string, tells "--url ''" apart from no
                // --url: only an absent --url leaves the check's own default in place.
                if (urlOption->count() > 0)
                    options.BaseURL = QString::fromStdString(o->url);   // an empty one is refused, not replaced
                options.CAFile = o->caFile.empty() ? QString() : AbsolutePath(o->caFile);
                // Rounded to the nearest millisecond: for example 0.0015 s gives lround(1.5) = 2
                // ms, and 2.5 s gives 2500 ms.
                options.TimeoutMs = static_cast<int>(std::lround(o->timeoutSeconds * 1000.0));
                const online::TVersionCheckResult result = online::CheckVersion(options);
                if (o->json) {
                    // When the check failed, published and available are JSON null rather than
                    // stale or guessed values, so a script can tell an error from an answer.
                    const QJsonObject object{
                        {"url", result.URL},
                        {"running", result.Running},
                        {"published", result.Failed() ? QJsonValue() : QJsonValue(result.Published)},
                        {"available", result.Failed() ? QJsonValue() : QJsonValue(result.Available())},
                        {"message", textformat::ToLineFeeds(result.Message)},
                    };
                    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
                    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
                    std::fflush(stdout);
                }
                // The connection message is one of the check's own messages:
                // it goes to standard output like the other two (and, as an
                // error, to standard error too, exit 2).
                if (!o->json && (!result.Failed() || result.Outcome == online::TVersionCheckOutcome::vcoConnectionError))
                    PrintLine(result.Message);
                // Thrown only after the JSON or the message is written, so standard output is
                // complete even when the exit status is 2.
                if (result.Failed())
                    throw ERavError(result.Message);   // reported on standard error, exit 2
                return result.Available() ? kExitFindings : kExitOk;
            }};
}

} // namespace cli
