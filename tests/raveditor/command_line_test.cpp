// The command line of raveditor read into what the program does.

#include "app/startup.h"
#include "core/program.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using app::TCommandLine;
using app::TStartupReport;
using TAction = TCommandLine::TAction;

struct TLineCase {
    const char *Name;
    QStringList Arguments;
    TAction Action;
    QString File;
    TStartupReport Report;
    QString Output;
    bool QuitAfterPaint;
    const char *ErrorPart;  // a part of the error text (caError only)
};

const TLineCase kLineCases[] = {
    {"NoArgument", {}, TAction::caRun, {}, TStartupReport::srNone, {}, false, nullptr},
    {"OneFile", {"a.dxt"}, TAction::caRun, "a.dxt", TStartupReport::srNone, {}, false, nullptr},
    {"FurtherArgumentsIgnored", {"a.dxt", "b.dxt", "c"}, TAction::caRun, "a.dxt", TStartupReport::srNone, {}, false,
     nullptr},
    {"EmptyArgumentIsNoFile", {"", "b.dxt"}, TAction::caRun, "b.dxt", TStartupReport::srNone, {}, false, nullptr},
    {"QuitAfterPaintAlone", {"--quit-after-paint"}, TAction::caRun, {}, TStartupReport::srNone, {}, true, nullptr},
    {"QuitAfterPaintAfterFile", {"a.dxt", "--quit-after-paint"}, TAction::caRun, "a.dxt", TStartupReport::srNone, {},
     true, nullptr},
    {"SheetShown", {"a.dxt", "--sheet"}, TAction::caRun, "a.dxt", TStartupReport::srSheet, {}, false, nullptr},
    {"SailListShown", {"--sail-list", "a.dxt"}, TAction::caRun, "a.dxt", TStartupReport::srSailList, {}, false,
     nullptr},
    {"SheetWritten", {"a.dxt", "--sheet", "-o", "x.html"}, TAction::caWrite, "a.dxt", TStartupReport::srSheet,
     "x.html", false, nullptr},
    {"SailListWrittenLongOption", {"a.dxt", "--sail-list", "--output", "x.pdf"}, TAction::caWrite, "a.dxt",
     TStartupReport::srSailList, "x.pdf", false, nullptr},
    {"OutputJoined", {"-ox.htm", "--sheet", "a.dxt"}, TAction::caWrite, "a.dxt", TStartupReport::srSheet, "x.htm",
     false, nullptr},
    {"OutputWithEquals", {"a.dxt", "--sheet", "--output=x.html"}, TAction::caWrite, "a.dxt",
     TStartupReport::srSheet, "x.html", false, nullptr},
    {"WrittenReportIsNotPainted", {"--quit-after-paint", "a.dxt", "--sheet", "-o", "x.html"}, TAction::caWrite,
     "a.dxt", TStartupReport::srSheet, "x.html", false, nullptr},
    {"SameReportTwice", {"a.dxt", "--sheet", "--sheet"}, TAction::caRun, "a.dxt", TStartupReport::srSheet, {}, false,
     nullptr},
    {"DashFileAfterEndOfOptions", {"--", "-odd.dxt"}, TAction::caRun, "-odd.dxt", TStartupReport::srNone, {}, false,
     nullptr},
    {"BrowserArgumentsLeftAlone", {"a.dxt", "--webEngineArgs", "--remote-debugging-port=9000"}, TAction::caRun,
     "a.dxt", TStartupReport::srNone, {}, false, nullptr},
    {"Version", {"--version"}, TAction::caVersion, {}, TStartupReport::srNone, {}, false, nullptr},
    {"Help", {"a.dxt", "--help"}, TAction::caHelp, "a.dxt", TStartupReport::srNone, {}, false, nullptr},
    {"HelpBeforeVersion", {"--version", "-h"}, TAction::caHelp, {}, TStartupReport::srNone, {}, false, nullptr},
    {"OutputWithoutReport", {"a.dxt", "-o", "x.html"}, TAction::caError, "a.dxt", TStartupReport::srNone, "x.html",
     false, "--sheet or --sail-list"},
    {"BothReports", {"a.dxt", "--sheet", "--sail-list"}, TAction::caError, "a.dxt", TStartupReport::srSheet, {},
     false, "exclude each other"},
    {"ReportWithoutFile", {"--sheet", "-o", "x.html"}, TAction::caError, {}, TStartupReport::srSheet, "x.html", false,
     "needs a data file"},
    {"OutputWithoutName", {"a.dxt", "--sheet", "-o"}, TAction::caError, "a.dxt", TStartupReport::srSheet, {}, false,
     "needs the name"},
    {"OutputTwice", {"a.dxt", "--sheet", "-o", "x.html", "-o", "y.html"}, TAction::caError, "a.dxt",
     TStartupReport::srSheet, "x.html", false, "more than once"},
    {"UnknownOption", {"a.dxt", "--frobnicate"}, TAction::caError, "a.dxt", TStartupReport::srNone, {}, false,
     "unknown option \"--frobnicate\""},
    {"UnknownBeatsHelp", {"--bogus", "--help"}, TAction::caError, {}, TStartupReport::srNone, {}, false,
     "unknown option"},
};

class CommandLine : public testing::TestWithParam<TLineCase> {};

TEST_P(CommandLine, ReadsAsExpected) {
    const TLineCase &c = GetParam();
    const TCommandLine line = app::ParseCommandLine(c.Arguments);
    EXPECT_EQ(line.Action, c.Action) << line.Error.toStdString();
    EXPECT_EQ(line.QuitAfterPaint, c.QuitAfterPaint);
    if (c.Action == TAction::caError) {
        EXPECT_TRUE(line.Error.contains(QString::fromUtf8(c.ErrorPart))) << line.Error.toStdString();
        return;  // what was read before the error is of no use
    }
    EXPECT_TRUE(line.Error.isEmpty());
    EXPECT_EQ(line.File, c.File);
    EXPECT_EQ(line.Report, c.Report);
    EXPECT_EQ(line.Output, c.Output);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<TLineCase> &info) { return std::string(info.param.Name); });

TEST(CommandLineTexts, VersionIsTitleAndProgramVersion) {
    EXPECT_EQ(app::VersionText(), QStringLiteral("RAV Editor ") + program::ProgramVersion());
    EXPECT_FALSE(program::ProgramVersion().isEmpty());
}

TEST(CommandLineTexts, UsageNamesEveryOption) {
    const QString usage = app::UsageText();
    for (const char *option : {"--sheet", "--sail-list", "-o OUT", "--quit-after-paint", "--version", "--help"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(option))) << option;
    EXPECT_TRUE(usage.endsWith('\n'));
}

struct TToolkitCase {
    const char *Name;
    QStringList Arguments;
    QStringList Kept;
};

const TToolkitCase kToolkitCases[] = {
    {"NothingToTake", {"a.dxt", "--sheet"}, {"a.dxt", "--sheet"}},
    {"PlatformWithValue", {"-platform", "offscreen", "a.dxt"}, {"a.dxt"}},
    {"TwoDashForm", {"--platform", "xcb", "--style", "fusion", "a.dxt"}, {"a.dxt"}},
    {"ValueJoinedByEquals", {"-style=fusion", "a.dxt"}, {"a.dxt"}},
    {"Flags", {"-reverse", "a.dxt", "-sync"}, {"a.dxt"}},
    {"OwnOptionsKept", {"--quit-after-paint", "-o", "x.html"}, {"--quit-after-paint", "-o", "x.html"}},
    {"AfterEndOfOptionsKept", {"--", "-platform", "x"}, {"--", "-platform", "x"}},
    {"BrowserArgumentsKept", {"--webEngineArgs", "-style", "x"}, {"--webEngineArgs", "-style", "x"}},
};

class ToolkitOptions : public testing::TestWithParam<TToolkitCase> {};

TEST_P(ToolkitOptions, AreTakenOut) {
    EXPECT_EQ(app::WithoutToolkitOptions(GetParam().Arguments), GetParam().Kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolkitOptions, testing::ValuesIn(kToolkitCases),
                         [](const testing::TestParamInfo<TToolkitCase> &info) { return std::string(info.param.Name); });

TEST(StartupPath, ResolvesAgainstTheLaunchFolder) {
    const QString launch = QStringLiteral("/home/measurer/boats");
    EXPECT_EQ(app::AbsoluteStartupPath(QString(), launch), QString());
    EXPECT_EQ(app::AbsoluteStartupPath(QStringLiteral("Aurora.dxt"), launch),
              QStringLiteral("/home/measurer/boats/Aurora.dxt"));
    EXPECT_EQ(app::AbsoluteStartupPath(QStringLiteral("../old/./Petrel.dat"), launch),
              QStringLiteral("/home/measurer/old/Petrel.dat"));
    EXPECT_EQ(app::AbsoluteStartupPath(QStringLiteral("/srv/x//y.dxt"), launch), QStringLiteral("/srv/x/y.dxt"));
    EXPECT_EQ(app::AbsoluteStartupPath(QStringLiteral("file:///srv/My%20Boat.dxt"), launch),
              QStringLiteral("/srv/My Boat.dxt"));
    // The program's current folder is not where files are looked for.
    EXPECT_NE(app::AbsoluteStartupPath(QStringLiteral("Aurora.dxt"), launch),
              QDir::current().absoluteFilePath(QStringLiteral("Aurora.dxt")));
}

TEST(StartupPath, OffscreenOnlyForAWrittenReportWithoutDisplay) {
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY"),
                     platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    const TCommandLine write = app::ParseCommandLine({"a.dxt", "--sheet", "-o", "x.html"});
    const TCommandLine show = app::ParseCommandLine({"a.dxt", "--sheet"});
    EXPECT_TRUE(app::NeedsOffscreenPlatform(write));
    EXPECT_FALSE(app::NeedsOffscreenPlatform(show));
    qputenv("DISPLAY", ":7");
    EXPECT_FALSE(app::NeedsOffscreenPlatform(write));
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "minimal");
    EXPECT_FALSE(app::NeedsOffscreenPlatform(write));
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);
    restore("QT_QPA_PLATFORM", platform);
}

} // namespace
