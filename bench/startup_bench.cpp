// The start-up time of raveditor against the least a Qt Widgets program needs
// to show a window: in one run, alternating, `raveditor --quit-after-paint
// examples/Aurora.dxt` (main window and the example's window painted, then
// closed as a user would) and startup_floor (an empty QMainWindow, closed after
// its first paint). Prints both medians and their ratio; exits 1 when the ratio
// is over the bar (4), 2 when a launch failed. The goal is 2.5: the browser
// engine's libraries and start stay out of start-up.
//
//   startup_bench [--runs N] [--bar X]
//
// Then the hand-over: with one instance running, the median and the slowest of
// N launches `raveditor examples/Aurora.dxt` that hand the file to it and end
// (bar: 1 s each).
//
// The programs run with their own settings, data and runtime folders (no
// running instance is contacted, no user setting touched) and on the display
// at hand, or offscreen when there is none.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kBar = 4.0;
constexpr double kGoal = 2.5;
constexpr double kHandOffBarMs = 1000;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Wall time of one launch in milliseconds; negative when it failed.
double TimeLaunch(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                  QString *error) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("%1 did not end within a minute").arg(program);
        return -1;
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 ended with code %2: %3")
                     .arg(program)
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAll()));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    int runs = 10;
    double bar = kBar;
    const QStringList args = application.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--bar") && i + 1 < args.size())
            bar = args[++i].toDouble();
        else {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--bar X]\n");
            return 2;
        }
    }

    const QString editor = QStringLiteral(RAV_BINARY_DIR "/raveditor");
    const QString floor = QStringLiteral(RAV_BINARY_DIR "/startup_floor");
    const QString example = QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "startup_bench: no temporary folder\n");
        return 2;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + '/' + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    const QStringList editorArgs{QStringLiteral("--quit-after-paint"), example};
    QString error;
    // One launch of each first: the files come into the cache, the settings exist.
    if (TimeLaunch(editor, editorArgs, env, &error) < 0 || TimeLaunch(floor, {}, env, &error) < 0) {
        std::fprintf(stderr, "startup_bench: %s\n", qPrintable(error));
        return 2;
    }
    std::vector<double> editorTimes, floorTimes;
    for (int i = 0; i < runs; ++i) {
        // Each goes first every other time.
        const bool editorFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isEditor = (k == 0) == editorFirst;
            const double ms = isEditor ? TimeLaunch(editor, editorArgs, env, &error) : TimeLaunch(floor, {}, env, &error);
            if (ms < 0) {
                std::fprintf(stderr, "startup_bench: %s\n", qPrintable(error));
                return 2;
            }
            (isEditor ? editorTimes : floorTimes).push_back(ms);
        }
    }
    const double editorMedian = Median(editorTimes);
    const double floorMedian = Median(floorTimes);
    const double ratio = editorMedian / floorMedian;
    std::printf("raveditor --quit-after-paint Aurora.dxt  median %8.1f ms  (%d runs)\n", editorMedian, runs);
    std::printf("startup_floor (empty QMainWindow)        median %8.1f ms  (%d runs)\n", floorMedian, runs);
    std::printf("ratio %.2f  (bar %.1f, goal %.1f)  %s\n", ratio, bar, kGoal,
                ratio <= kGoal ? "within the goal" : ratio <= bar ? "within the bar" : "OVER THE BAR");

    // The hand-over to a running instance.
    QProcess instance;
    instance.setProcessEnvironment(env);
    instance.setProcessChannelMode(QProcess::MergedChannels);
    instance.start(editor, {});
    if (!instance.waitForStarted(10000)) {
        std::fprintf(stderr, "startup_bench: the first instance did not start\n");
        return 2;
    }
    // The instance serves once its socket exists.
    const QString socket = env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/raveditor");
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(socket) && wait.elapsed() < 30000)
        instance.waitForFinished(50);
    std::vector<double> handOffTimes;
    for (int i = 0; i < runs && error.isEmpty(); ++i) {
        const double ms = TimeLaunch(editor, {example}, env, &error);
        if (ms >= 0)
            handOffTimes.push_back(ms);
    }
    instance.terminate();
    if (!instance.waitForFinished(30000))
        instance.kill();
    if (handOffTimes.empty() || !error.isEmpty()) {
        std::fprintf(stderr, "startup_bench: hand-over: %s\n", qPrintable(error));
        return 2;
    }
    const double handOffMedian = Median(handOffTimes);
    const double handOffMax = *std::max_element(handOffTimes.begin(), handOffTimes.end());
    std::printf("hand-over to a running instance          median %8.1f ms, slowest %.1f ms  (bar %.0f ms)  %s\n",
                handOffMedian, handOffMax, kHandOffBarMs, handOffMax <= kHandOffBarMs ? "within the bar" : "OVER THE BAR");
    return ratio <= bar && handOffMax <= kHandOffBarMs ? 0 : 1;
}
