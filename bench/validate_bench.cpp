// Validation in batch: the cost of a validation against a load, and one
// `rav validate` process over 1,000 generated variants of the example yacht
// (files per second, memory of the process).

#include "record/dat_record.h"

#include <QDir>
#include <QElapsedTimer>
#include "bench_support.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Loads the same bytes into one record on every pass, so this measures only the load.
// DoNotOptimize on Version keeps the loaded result counted as used.
void BM_Load(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    TZanDatRecord r;
    for (auto _ : state) {
        r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
        benchmark::DoNotOptimize(r.Version);
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

// Each pass loads and then validates into a freshly constructed list. Subtracting BM_Load's time
// leaves the cost of the validation alone.
void BM_LoadAndValidate(benchmark::State &state) {
    const QByteArray text = ExampleBytes("Aurora.dxt");
    TZanDatRecord r;
    for (auto _ : state) {
        r.LoadDatFromBytes(text, QStringLiteral("Aurora.dxt"));
        TZANValidation list;
        benchmark::DoNotOptimize(r.Validate(list));
    }
}
BENCHMARK(BM_LoadAndValidate)->Unit(benchmark::kMicrosecond);

// Variants: every real value of the file moved by up to ±3 % (some rules fire).
void WriteVariants(const QString &folder, int count) {
    const QString text = QString::fromUtf8(ExampleBytes("Aurora.dxt"));
    // Only decimals written with a point inside value="..." are matched, and group 1 is the number
    // alone. Integers and everything else in the file are left untouched.
    static const QRegularExpression number(QStringLiteral("value=\"(-?\\d+\\.\\d+)\""));
    // A fixed seed makes every run write the same 1,000 variants, so timings can be compared
    // between runs.
    QRandomGenerator random(20261213);
    for (int i = 0; i < count; ++i) {
        QString variant;
        qsizetype last = 0;
        auto it = number.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // Copies the text between the previous number and this one unchanged. For
            // value="12.500" and a factor of 1.01, the number becomes 12.625, written with three
            // decimals.
            variant += text.mid(last, m.capturedStart(1) - last);
            const double v = m.captured(1).toDouble() * (0.97 + 0.06 * random.generateDouble());
            variant += QString::number(v, 'f', 3);
            last = m.capturedEnd(1);
        }
        // Appends the tail after the last number. A file with no matching number is written out
        // unchanged.
        variant += text.mid(last);
        // The index is padded to four digits (yacht0000 … yacht0999), so sorting by name keeps the
        // order in which the files were made.
        QFile f(QStringLiteral("%1/yacht%2.dxt").arg(folder).arg(i, 4, 10, QChar('0')));
        f.open(QIODevice::WriteOnly);
        f.write(variant.toUtf8());
    }
}

void RunBatch() {
    const int count = 1000;
    QTemporaryDir dir;
    WriteVariants(dir.path(), count);
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.dxt")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = dir.filePath(f);

    // one process, as a rating office runs it
    std::vector<QByteArray> args = {QByteArray(RAV_BINARY_DIR "/rav"), QByteArray("validate"), QByteArray("--json")};
    for (const QString &f : files)
        args.push_back(f.toLocal8Bit());
    // execv needs a null-terminated array of char pointers. These point into the buffers of args,
    // which stay alive until the call.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    // The child sends stdout to /dev/null so the JSON report does not flood the benchmark output.
    // It exits with 127 if that redirect or the exec fails.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource use. ru_maxrss is its peak resident set in KiB on
    // Linux, hence the division by 1024 for MiB. Files per second are taken over CPU time, not
    // wall time. The exit code shows -1 when the child did not exit normally.
    wait4(pid, &status, 0, &usage);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    std::printf("\nrav validate, %d variants in one process: %.2f s wall, %.2f s CPU, %.0f files/s (CPU), "
                "peak memory %ld MiB, exit code %d\n",
                count, seconds, cpu, count / cpu, usage.ru_maxrss / 1024, WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    // memory stays flat: the same record serves every file
    const auto rss = [] {
        // The second field of statm is the resident page count. Pages times the page size, divided
        // by 1024, gives KiB; the result is 0 when the file cannot be read.
        QFile f(QStringLiteral("/proc/self/statm"));
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> parts = f.readAll().split(' ');
        return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) / 1024 : 0L;
    };
    TZanDatRecord r;
    long after100 = 0;
    // One record is reused for every file. The sample after file 100 (i == 99) and the one at the
    // end should be close.
    for (int i = 0; i < count; ++i) {
        r.LoadDat(files[i]);
        TZANValidation list;
        r.Validate(list);
        if (i == 99)
            after100 = rss();
    }
    std::printf("in-process resident memory after 100 files %ld KiB, after %d files %ld KiB\n", after100, count,
                rss());
}

} // namespace

// The Google Benchmark cases run first. The batch run follows every time, whatever benchmark
// filter was given.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunBatch();
    return 0;
}
