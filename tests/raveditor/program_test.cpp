// The built raveditor program, started as a user or a script would start it:
// its command line, its reports written without a window, the single instance
// and how it ends. Every launch gets its own settings, data and runtime folders.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

const QString kRaveditor = QStringLiteral(RAV_BINARY_DIR "/raveditor");
const QString kRav = QStringLiteral(RAV_BINARY_DIR "/rav");
const QString kExamples = QStringLiteral(RAV_SOURCE_DIR "/examples");
const QString kAurora = kExamples + QStringLiteral("/Aurora.dxt");
const QString kKittiwake = kExamples + QStringLiteral("/Kittiwake.dxt");
const QString kOsprey = kExamples + QStringLiteral("/Osprey_2019.dxt");

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The user's folders of one or more launches that share them (and so share
// one instance).
class THome {
public:
    THome() {
        for (const char *name : {"config", "data", "cache", "runtime", "work"})
            QDir().mkpath(FDir.path() + '/' + QString::fromLatin1(name));
        QFile::setPermissions(FDir.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Path(const char *name) const { return FDir.path() + '/' + QString::fromLatin1(name); }
    QString SettingsFile() const { return Path("config") + QStringLiteral("/ZAN/RAV Editor 2.conf"); }
    QString SocketName() const { return Path("runtime") + QStringLiteral("/raveditor"); }

    QProcessEnvironment Environment(bool offscreen = true) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (offscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // The recent-file entries in the stored order (Recent1 first).
    QStringList RecentFiles() const {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        QStringList files;
        for (int i = 1; i <= 9; ++i) {
            const QString value = settings.value(QStringLiteral("Recent%1").arg(i)).toString();
            if (!value.isEmpty())
                files += value;
        }
        return files;
    }

private:
    QTemporaryDir FDir;
};

struct TRun {
    int ExitCode = -1;
    bool Finished = false;
    bool Crashed = false;
    QString Out, Err;
    qint64 Ms = 0;
};

void Start(QProcess &process, const THome &home, const QStringList &arguments, const QString &workFolder = {},
           bool offscreen = true) {
    process.setProcessEnvironment(home.Environment(offscreen));
    process.setWorkingDirectory(workFolder.isEmpty() ? home.Path("work") : workFolder);
    process.start(kRaveditor, arguments);
}

TRun Finish(QProcess &process, const QElapsedTimer &clock, int timeoutMs) {
    TRun run;
    run.Finished = process.waitForFinished(timeoutMs);
    if (!run.Finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.Ms = clock.elapsed();
    run.Crashed = process.exitStatus() == QProcess::CrashExit;
    run.ExitCode = process.exitCode();
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TRun Launch(const THome &home, const QStringList &arguments, int timeoutMs = 60000, const QString &workFolder = {},
         bool offscreen = true) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    Start(process, home, arguments, workFolder, offscreen);
    return Finish(process, clock, timeoutMs);
}

std::string Describe(const TRun &run) {
    return QStringLiteral("exit %1%2 after %3 ms; stderr: %4")
        .arg(run.ExitCode)
        .arg(run.Finished ? (run.Crashed ? QStringLiteral(" (crashed)") : QString()) : QStringLiteral(" (hung)"))
        .arg(run.Ms)
        .arg(run.Err)
        .toStdString();
}

// Waits until the instance of `home` listens (its socket is in place).
bool WaitForInstance(const THome &home, QProcess &process, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (QFileInfo(home.SocketName()).exists())
            return true;
        if (process.waitForFinished(20))
            return false;  // ended instead
    }
    return false;
}

// Sends `number` to the process and waits for its end.
TRun Signal(QProcess &process, int number, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(process.processId()), number);
    return Finish(process, clock, timeoutMs);
}

// ---------------------------------------------------------------- the plain options

TEST(ProgramOptions, VersionAndHelpPrintAndEnd) {
    THome home;
    const TRun version = Launch(home, {QStringLiteral("--version")});
    EXPECT_EQ(version.ExitCode, 0) << Describe(version);
    EXPECT_TRUE(version.Out.startsWith(QStringLiteral("RAV Editor 2"))) << version.Out.toStdString();
    EXPECT_TRUE(version.Out.endsWith('\n'));
    const TRun help = Launch(home, {QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0) << Describe(help);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Usage: raveditor [FILE]")));
    // Neither starts a window, so neither writes settings.
    EXPECT_FALSE(QFileInfo::exists(home.SettingsFile()));
}

TEST(ProgramOptions, AWrongCommandLineEndsWithCode2AndSaysWhy) {
    THome home;
    const TRun unknown = Launch(home, {QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.ExitCode, 2) << Describe(unknown);
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("unknown option \"--frobnicate\"")));
    EXPECT_FALSE(QFileInfo::exists(home.SettingsFile()));
}

// ---------------------------------------------------------------- quit after the first paint

struct TPaintCase {
    const char *Name;
    QString Argument;    // the file argument as given (empty: none)
    QString WorkFolder;  // where the program is started (empty: a folder of its own)
    QString Expected;    // the file that must be first in the recent list (empty: none)
};
void PrintTo(const TPaintCase &c, std::ostream *os) { *os << c.Name; }

class QuitAfterPaint : public testing::TestWithParam<TPaintCase> {};

TEST_P(QuitAfterPaint, ClosesAsAUserWouldAndKeepsTheSettings) {
    const TPaintCase &c = GetParam();
    THome home;
    QStringList arguments{QStringLiteral("--quit-after-paint")};
    if (!c.Argument.isEmpty())
        arguments += c.Argument;
    const TRun run = Launch(home, arguments, 60000, c.WorkFolder);
    ASSERT_TRUE(run.Finished && !run.Crashed) << Describe(run);
    EXPECT_EQ(run.ExitCode, 0) << Describe(run);
    ASSERT_TRUE(QFileInfo::exists(home.SettingsFile())) << "the main window closed without writing its settings";
    const QStringList recent = home.RecentFiles();
    if (c.Expected.isEmpty()) {
        EXPECT_TRUE(recent.isEmpty()) << recent.join(' ').toStdString();
    } else {
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_EQ(recent.first(), c.Expected);
        EXPECT_EQ(recent.size(), 1);
    }
}

const QString kDamaged = QStringLiteral(RAV_SOURCE_DIR "/tests/raveditor/data/damaged.dxt");

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitAfterPaint,
    testing::Values(TPaintCase{"NoFile", {}, {}, {}},
                    TPaintCase{"GoodFile", kAurora, {}, kAurora},
                    // Relative names are taken from the folder the program starts in.
                    TPaintCase{"RelativeFile", QStringLiteral("Kittiwake.dxt"), kExamples, kKittiwake},
                    // The message about the file counts as its window; it is dismissed by the close.
                    TPaintCase{"MissingFile", QStringLiteral("/nonexistent/Missing.dxt"), {}, {}},
                    TPaintCase{"DamagedFile", kDamaged, {}, {}}),
    [](const testing::TestParamInfo<TPaintCase> &info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- reports written without a window

struct TWrittenCase {
    const char *Name;
    const char *Option;
    const char *Extension;
};
void PrintTo(const TWrittenCase &c, std::ostream *os) { *os << c.Name; }

class WrittenReport : public testing::TestWithParam<TWrittenCase> {};

TEST_P(WrittenReport, HoldsTheBytesRavWrites) {
    const TWrittenCase &c = GetParam();
    THome home;
    const QString ours = home.Path("work") + QStringLiteral("/report.") + QString::fromLatin1(c.Extension);
    const QString theirs = home.Path("work") + QStringLiteral("/rav.html");
    // No display and no platform named: the program finds its way alone.
    const TRun run = Launch(home, {kAurora, QString::fromLatin1(c.Option), QStringLiteral("-o"), ours}, 120000, {},
                         /*offscreen=*/false);
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);

    QProcess rav;
    rav.setProcessEnvironment(home.Environment());
    rav.start(kRav, {QStringLiteral("report"), kAurora, QString::fromLatin1(c.Option), QStringLiteral("-o"), theirs});
    ASSERT_TRUE(rav.waitForFinished(60000));
    ASSERT_EQ(rav.exitCode(), 0) << rav.readAllStandardError().toStdString();

    const QByteArray bytes = ReadAll(ours);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with byte-order mark";
    EXPECT_EQ(bytes, ReadAll(theirs));
    // Nothing shown, so nothing stored.
    EXPECT_FALSE(QFileInfo::exists(home.SettingsFile()));
    EXPECT_FALSE(QFileInfo::exists(home.SocketName()));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenReport,
                         testing::Values(TWrittenCase{"Sheet", "--sheet", "html"},
                                         TWrittenCase{"SailList", "--sail-list", "htm"}),
                         [](const testing::TestParamInfo<TWrittenCase> &info) { return std::string(info.param.Name); });

TEST(WrittenReportPdf, IsAnA4Document) {
    THome home;
    const QString out = home.Path("work") + QStringLiteral("/sheet.pdf");
    const TRun run = Launch(home, {kAurora, QStringLiteral("--sheet"), QStringLiteral("-o"), out}, 120000);
    ASSERT_EQ(run.ExitCode, 0) << Describe(run);
    const QByteArray pdf = ReadAll(out);
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).toStdString();
    // Every page is A4: 595 x 842 points (210 x 297 mm).
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    int pages = 0;
    for (const auto &m : box.globalMatch(QString::fromLatin1(pdf))) {
        ++pages;
        EXPECT_NEAR(m.captured(1).toDouble(), 595.3, 1.0);
        EXPECT_NEAR(m.captured(2).toDouble(), 841.9, 1.0);
    }
    EXPECT_GT(pages, 0);
}

struct TFailedCase {
    const char *Name;
    QStringList Arguments;  // "OUT" stands for the output file
    const char *Named;      // what the message must name ("OUT": the output file)
};
void PrintTo(const TFailedCase &c, std::ostream *os) { *os << c.Name; }

class WrittenReportFailure : public testing::TestWithParam<TFailedCase> {};

TEST_P(WrittenReportFailure, EndsWithCode2NamingTheCause) {
    const TFailedCase &c = GetParam();
    THome home;
    const QString out = home.Path("work") + QStringLiteral("/out.html");
    QStringList arguments = c.Arguments;
    for (QString &a : arguments) {
        if (a == QStringLiteral("OUT"))
            a = out;
        if (a == QStringLiteral("OUT.txt"))
            a = out + QStringLiteral(".txt");
    }
    const TRun run = Launch(home, arguments, 60000);
    ASSERT_TRUE(run.Finished && !run.Crashed) << Describe(run);
    EXPECT_EQ(run.ExitCode, 2) << Describe(run);
    QString named = QString::fromUtf8(c.Named);
    if (named == QStringLiteral("OUT"))
        named = out;
    EXPECT_TRUE(run.Err.contains(named)) << "stderr: " << run.Err.toStdString() << "\nmust name: "
                                         << named.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".txt")));
    EXPECT_FALSE(QFileInfo::exists(home.SettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenReportFailure,
    testing::Values(
        TFailedCase{"OutputWithoutReport", {kAurora, "-o", "OUT"}, "--sheet or --sail-list"},
        TFailedCase{"BothReports", {kAurora, "--sheet", "--sail-list", "-o", "OUT"}, "exclude each other"},
        TFailedCase{"MissingFile", {"/nonexistent/Missing.dxt", "--sheet", "-o", "OUT"}, "/nonexistent/Missing.dxt"},
        TFailedCase{"DamagedFile", {kDamaged, "--sail-list", "-o", "OUT"}, "damaged.dxt"},
        TFailedCase{"UnknownExtension", {kAurora, "--sheet", "-o", "OUT.txt"}, "out.html.txt"}),
    [](const testing::TestParamInfo<TFailedCase> &info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- one instance per user

TEST(SingleInstance, ASecondLaunchHandsItsFileOverAndEndsAtOnce) {
    THome home;
    QProcess first;
    Start(first, home, {});
    ASSERT_TRUE(WaitForInstance(home, first)) << first.readAllStandardError().toStdString();

    const TRun second = Launch(home, {kAurora}, 10000);
    EXPECT_EQ(second.ExitCode, 0) << Describe(second);
    // It ends on the instance's answer, not on its own time-out (5 s); how fast
    // it ends is measured by bench/startup_bench.
    EXPECT_LT(second.Ms, 4500) << "the launch waited for its time-out instead of the instance's answer";

    // A report written without a window does not go to the instance.
    const QString out = home.Path("work") + QStringLiteral("/sails.html");
    const TRun written = Launch(home, {kKittiwake, QStringLiteral("--sail-list"), QStringLiteral("-o"), out}, 60000);
    EXPECT_EQ(written.ExitCode, 0) << Describe(written);
    EXPECT_TRUE(QFileInfo::exists(out));

    ASSERT_FALSE(first.waitForFinished(500));  // the instance opens the file after its answer
    const TRun ended = Signal(first, SIGTERM);
    EXPECT_EQ(ended.ExitCode, 0) << Describe(ended);
    EXPECT_FALSE(ended.Crashed);
    EXPECT_EQ(home.RecentFiles(), QStringList{kAurora});
}

TEST(SingleInstance, ThreeLaunchesAtOnceEndInOneInstanceWithThreeDocuments) {
    THome home;
    const QStringList files{kAurora, kKittiwake, kOsprey};
    std::vector<std::unique_ptr<QProcess>> launches;
    for (const QString &file : files) {
        launches.push_back(std::make_unique<QProcess>());
        Start(*launches.back(), home, {file});
    }
    // Two hand over and end; one stays.
    QElapsedTimer clock;
    clock.start();
    auto finished = [&] {
        int n = 0;
        for (auto &p : launches)
            n += p->state() == QProcess::NotRunning ? 1 : 0;
        return n;
    };
    while (finished() < 2 && clock.elapsed() < 30000) {
        for (auto &p : launches)
            p->waitForFinished(50);
    }
    ASSERT_EQ(finished(), 2) << "expected two launches to hand over";
    QProcess *instance = nullptr;
    for (auto &p : launches) {
        if (p->state() != QProcess::NotRunning)
            instance = p.get();
        else
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_NE(instance, nullptr);
    ASSERT_FALSE(instance->waitForFinished(1500));  // the handed files open one after another
    const TRun ended = Signal(*instance, SIGTERM);
    EXPECT_EQ(ended.ExitCode, 0) << Describe(ended);
    QStringList recent = home.RecentFiles();
    recent.sort();
    QStringList expected = files;
    expected.sort();
    EXPECT_EQ(recent, expected);
}

// ---------------------------------------------------------------- ending on a signal

struct TSignalCase {
    const char *Name;
    int Number;
    QString File;  // opened at start (a missing one leaves its error message open)
};
void PrintTo(const TSignalCase &c, std::ostream *os) { *os << c.Name; }

class EndOnSignal : public testing::TestWithParam<TSignalCase> {};

TEST_P(EndOnSignal, ClosesAsTheUserWouldWithExitCode0) {
    const TSignalCase &c = GetParam();
    THome home;
    QProcess instance;
    Start(instance, home, c.File.isEmpty() ? QStringList() : QStringList{c.File});
    ASSERT_TRUE(WaitForInstance(home, instance)) << instance.readAllStandardError().toStdString();
    // The main window is up, the file opened or its error shown.
    ASSERT_FALSE(instance.waitForFinished(1500)) << "ended by itself";
    const TRun ended = Signal(instance, c.Number);
    ASSERT_TRUE(ended.Finished) << "did not end: " << Describe(ended);
    EXPECT_FALSE(ended.Crashed) << Describe(ended);
    EXPECT_EQ(ended.ExitCode, 0) << Describe(ended);
    EXPECT_TRUE(QFileInfo::exists(home.SettingsFile())) << "settings not written";
    EXPECT_FALSE(QFileInfo::exists(home.SocketName())) << "the socket stays behind";
    if (QFileInfo::exists(c.File))
        EXPECT_EQ(home.RecentFiles(), QStringList{c.File});
    else
        EXPECT_TRUE(home.RecentFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndOnSignal,
    testing::Values(TSignalCase{"TermWithMessageBoxOpen", SIGTERM, QStringLiteral("/nonexistent/Missing.dxt")},
                    TSignalCase{"TermWithDocument", SIGTERM, kAurora},
                    TSignalCase{"Interrupt", SIGINT, {}},
                    TSignalCase{"HangUp", SIGHUP, kKittiwake}),
    [](const testing::TestParamInfo<TSignalCase> &info) { return std::string(info.param.Name); });

} // namespace
