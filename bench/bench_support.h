#pragma once
// What the benchmark programs share: the bytes of a bundled example file, and
// timing an operation against its floor (the cheapest way to do the same work)
// in the same run, so that the ratio holds on a busy machine too.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The example file `name` from examples/; a missing file stops the program,
// since every figure measured without it would be meaningless.
inline QByteArray ExampleBytes(const char *name) {
    QFile f(QStringLiteral(RAV_SOURCE_DIR "/examples/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
        std::exit(2);
    }
    return f.readAll();
}

// Google Benchmark's own start: the options, then every benchmark; 1 for an
// option it does not know.
inline int RunBenchmarks(int &argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs `subject` and `floor` once each per benchmark iteration, in turns (each
// goes first every other time, so neither always finds the caches warm), and
// reports the median time of each in microseconds as the counters
// "<subjectName>_us" and "<floorName>_us", and the ratio of the medians as
// "ratio". The iteration time the library reports is that of both together.
// Times are the processor time of the running thread, and medians of
// interleaved runs: waiting for the processor on a busy machine, or a burst
// of load from another process, stays out of the ratio.
template <class Subject, class Floor>
void MeasureAgainstFloor(benchmark::State &state, const char *subjectName, Subject &&subject, const char *floorName,
                         Floor &&floor) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    };
    std::vector<double> subjectTimes, floorTimes;
    bool subjectFirst = true;
    for (auto _ : state) {
        if (subjectFirst) {
            const auto t0 = now();
            subject();
            const auto t1 = now();
            floor();
            const auto t2 = now();
            subjectTimes.push_back(t1 - t0);
            floorTimes.push_back(t2 - t1);
        } else {
            const auto t0 = now();
            floor();
            const auto t1 = now();
            subject();
            const auto t2 = now();
            floorTimes.push_back(t1 - t0);
            subjectTimes.push_back(t2 - t1);
        }
        subjectFirst = !subjectFirst;
    }
    const double s = Median(subjectTimes);
    const double f = Median(floorTimes);
    state.counters[std::string(subjectName) + "_us"] = s;
    state.counters[std::string(floorName) + "_us"] = f;
    state.counters["ratio"] = f > 0 ? s / f : 0;
}
