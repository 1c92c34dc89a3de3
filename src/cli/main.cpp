// rav: the batch tool of the rating office.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/program.h"
#include "core/text_format.h"
#include "sails/sail_print.h"

#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Messages use carriage returns as line breaks; a terminal wants line feeds.
void PrintError(const QString &message) {
    std::fprintf(stderr, "rav: %s\n", textformat::ToLineFeeds(message).toLocal8Bit().constData());
}

// Without a display rav runs on the offscreen platform, which looks for the
// user's runtime folder; a batch run often has none, and that is no news.
QtMessageHandler gQtMessages = nullptr;
void QtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    gQtMessages(type, context, message);
}

// The subcommand named on the command line: its first word that is no option.
std::string SubcommandOf(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return {};
}

// `rav offset draw`: the second word that is no option, after "offset".
bool DrawsOffset(int argc, char **argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc && words.size() < 2; ++i)
        if (argv[i][0] != '-')
            words.emplace_back(argv[i]);
    return words.size() == 2 && words[0] == "offset" && words[1] == "draw";
}

} // namespace

int main(int argc, char **argv) {
    // Text in drawings needs a GUI application; without a display it runs
    // offscreen. The boat diagram and the offset drawings never show a window:
    // they always draw offscreen unless QT_QPA_PLATFORM names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        ((qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) ||
         SubcommandOf(argc, argv) == "diagram" || DrawsOffset(argc, argv)))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gQtMessages = qInstallMessageHandler(QtMessage);
    QGuiApplication qapp(argc, argv);
    program::SetProductId(TZANProduct::zpRAVEditor);
    sails::InstallPrintHook();   // print documents carry the sail figures

    CLI::App app{"rav - batch tool for RAV data files"};
    app.set_version_flag("--version", (program::ProductTitle() + " (rav) " + program::ProgramVersion()).toStdString());
    app.require_subcommand(1);

    const std::vector<cli::TCommand> commands = {
        cli::RegisterFieldsCommand(app),
        cli::RegisterInfoCommand(app),
        cli::RegisterSaveCommand(app),
        cli::RegisterPrintXmlCommand(app),
        cli::RegisterImportCommand(app),
        cli::RegisterCompareCommand(app),
        cli::RegisterGsdCommand(app),
        cli::RegisterValidateCommand(app),
        cli::RegisterUnitsCommand(app),
        cli::RegisterSailsCommand(app),
        cli::RegisterReportCommand(app),
        cli::RegisterCheckVersionCommand(app),
        cli::RegisterFormCommand(app),
        cli::RegisterDiagramCommand(app),
        cli::RegisterGeometryCommand(app),
        cli::RegisterOffsetCommand(app),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = app.exit(e);
        return code == 0 ? cli::kExitOk : cli::kExitError;
    }

    try {
        for (const cli::TCommand &c : commands)
            if (c.sub->parsed())
                return c.action();
    } catch (const ERavError &e) {
        PrintError(e.Message());
        return cli::kExitError;
    } catch (const std::exception &e) {
        PrintError(QString::fromLocal8Bit(e.what()));
        return cli::kExitError;
    }
    return cli::kExitOk;
}
