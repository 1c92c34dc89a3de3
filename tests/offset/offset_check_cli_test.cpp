// rav offset validate / merge / trim run as a separate process: what they
// print and write, and their exit codes on good, bad and unreadable input.

#include "../rav_process.h"
#include "cli_support.h"
#include "offset/offset_file.h"
#include "wigley_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using offsetclitest::Write;
using offsetclitest::Read;

using ravprocess::RunRav;
using ravprocess::TRun;

// A Wigley hull whose freeboard stations are right: one for both sides each.
QByteArray GoodHull(int stations = 10) {
    TWigley w;
    w.Stations = stations;
    w.BoardStations = {};
    auto f = MakeWigleyHull(w);
    // The second and second-to-last stations get SID 3, which the comment above calls one station
    // for both sides; these are the freeboard stations that validate looks for.
    f->Station(1)->SetSID(3);
    f->Station(stations - 2)->SetSID(3);
    return f->ToXMLBytes();
}

// The same hull with a warning (a second sheer point) and a fatal finding
// (the aft freeboard station measures only the starboard side).
QByteArray BadHull() {
    TWigley w;
    w.Stations = 10;
    w.BoardStations = {};
    auto f = MakeWigleyHull(w);
    f->Station(1)->SetSID(3);
    // Station 8 measures starboard only (SID 2), which validate reports as the aft port freeboard
    // station missing.
    f->Station(8)->SetSID(2);
    // Point 3 of the station at index 4 gets code 1, a second sheer point; the report numbers
    // stations from 1, so it names Station 5.
    f->Station(4)->Point(3)->SetCode(1);
    return f->ToXMLBytes();
}

TEST(OffsetValidateCli, TextReportAndExitCodes) {
    QTemporaryDir dir;
    const QString good = Write(dir, "good.off", GoodHull());
    const QString bad = Write(dir, "bad.off", BadHull());
    // Cut off inside an attribute, so the file cannot be read at all.
    const QString broken = Write(dir, "broken.off", "<?xml version=\"1.0\"?>\n<offset><station x=");

    TRun run = RunRav({"offset", "validate", good});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Each file gets a header line "== path" followed by its findings or the no-problems line.
    EXPECT_EQ(QString::fromUtf8(run.Out), QStringLiteral("== %1\nNo problems detected\n").arg(good));

    // Any finding makes the exit code 1; text lines end in a space, unlike the JSON texts, and the
    // warning comes before the fatal finding.
    run = RunRav({"offset", "validate", good, bad});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.Out),
              QStringLiteral("== %1\nNo problems detected\n== %2\n"
                             "[warning] Station 5 has 2 sheer points defined \n"
                             "[fatal] Aft port freeboard station missing \n")
                  .arg(good, bad));

    // an unreadable file in the middle: the others are still checked, exit 2
    run = RunRav({"offset", "validate", bad, broken, good});
    // An unreadable file raises the exit code to 2, gets no header on standard output and is named
    // on standard error instead, while the files around it are still checked.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Out.contains(("== " + bad).toUtf8()));
    EXPECT_TRUE(run.Out.contains(("== " + good).toUtf8()));
    EXPECT_FALSE(run.Out.contains(broken.toUtf8()));
    EXPECT_TRUE(run.Err.contains(broken.toUtf8())) << run.Err.toStdString();

    // a fatal minimum holds the warning back
    run = RunRav({"offset", "validate", "--min-severity", "fatal", bad});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.Out),
              QStringLiteral("== %1\n[fatal] Aft port freeboard station missing \n").arg(bad));

    // hellish is accepted as a level above both findings, so bad.off shows no problems and exits
    // 0.
    run = RunRav({"offset", "validate", "--min-severity", "hellish", bad});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Out.endsWith("No problems detected\n"));

    // grave is not a known level: refused with exit 2, naming the option.
    run = RunRav({"offset", "validate", "--min-severity", "grave", good});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("--min-severity")) << run.Err.toStdString();
}

TEST(OffsetValidateCli, Json) {
    QTemporaryDir dir;
    const QString good = Write(dir, "good.off", GoodHull());
    const QString bad = Write(dir, "bad.off", BadHull());
    const QString missing = dir.filePath("missing.off");
    // One array entry per file in argument order, including the missing one, whose error raises
    // the exit code to 2.
    const TRun run = RunRav({"offset", "validate", "--json", good, missing, bad});
    EXPECT_EQ(run.ExitCode, 2);
    const QJsonArray list = QJsonDocument::fromJson(run.Out).array();
    ASSERT_EQ(list.size(), 3) << run.Out.toStdString();

    const QJsonObject g = list[0].toObject();
    // QJsonObject keeps its keys sorted, so these lists compare alphabetically.
    EXPECT_EQ(g.keys(), (QStringList{"file", "messages", "severity", "valid"}));
    EXPECT_EQ(g["file"].toString(), good);
    EXPECT_TRUE(g["valid"].toBool());
    EXPECT_EQ(g["severity"].toString(), "valid");
    EXPECT_TRUE(g["messages"].toArray().isEmpty());

    const QJsonObject m = list[1].toObject();
    // An unreadable file has only the error and its name, no verdict.
    EXPECT_EQ(m.keys(), (QStringList{"error", "file"}));
    EXPECT_TRUE(m["error"].toString().contains(missing));

    const QJsonObject b = list[2].toObject();
    EXPECT_FALSE(b["valid"].toBool());
    EXPECT_EQ(b["severity"].toString(), "fatal");
    const QJsonArray messages = b["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    // JSON texts carry no trailing space.
    EXPECT_EQ(messages[0].toObject(), (QJsonObject{{"severity", "warning"}, {"text", "Station 5 has 2 sheer points defined"}}));
    EXPECT_EQ(messages[1].toObject(),
              (QJsonObject{{"severity", "fatal"}, {"text", "Aft port freeboard station missing"}}));
}

// A fin measured on its own as an overlay: two stations.
QByteArray Fin() {
    TOffsetFile f;
    f.LMachine = 7;
    // Two fin stations at X 3000 and 5000 with SID 0, each with three points at half-breadth 30
    // from Z −2000 to −600.
    for (double x : {3000.0, 5000.0}) {
        TStation *s = f.CreateStation(x, 0);
        s->CreatePoint(30, -2000);
        s->CreatePoint(30, -900);
        s->CreatePoint(30, -600);
    }
    return f.ToXMLBytes();
}

int StationCount(const QString &path) {
    TOffsetFile f;
    f.Load(path);
    return f.Count();
}

TEST(OffsetMergeCli, ModesOutputAndRefusals) {
    QTemporaryDir dir;
    const QString hull = Write(dir, "hull.off", GoodHull());
    const QString fin = Write(dir, "fin.off", Fin());
    const QByteArray hullBytes = Read(hull);
    const QString out = dir.filePath("merged.off");

    TRun run = RunRav({"offset", "merge", hull, fin, "-o", out, "--no-interpolation"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // --no-interpolation just adds the fin's two stations beside the hull's ten.
    EXPECT_EQ(StationCount(out), 12) << "ten hull stations and the fin's two beside them";

    // Without --force an existing output is refused and its path named.
    run = RunRav({"offset", "merge", hull, fin, "-o", out});
    EXPECT_EQ(run.ExitCode, 2) << "the output exists";
    EXPECT_TRUE(run.Err.contains(out.toUtf8())) << run.Err.toStdString();

    // The anchor shifts the fin by X 100 and Z −50: station 3000 lands at 3100 and its lowest
    // point goes from −2000 to −2050, Y staying 30.
    run = RunRav({"offset", "merge", hull, fin, "-o", out, "--force", "--anchor", "100,0,-50"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    {
        TOffsetFile merged;
        merged.Load(out);
        // the fin's two stations are interpolated into the hull at 3100 and 5100
        ASSERT_TRUE(merged.FindStation(3100));
        EXPECT_EQ(merged.FindStation(3100)->Point(0)->Z(), -2050);
        EXPECT_EQ(merged.FindStation(3100)->Point(0)->Y(), 30);
        EXPECT_TRUE(merged.FindStation(5100));
    }

    run = RunRav({"offset", "merge", hull, fin, "-o", out, "--force", "--as-appendage"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The merge leaves its inputs byte for byte unchanged.
    EXPECT_EQ(Read(hull), hullBytes) << "the inputs stay as they were";

    // An anchor with two values, a NaN, an infinity or non-numbers, and the two exclusive modes
    // together, are all refused before any output file is created.
    for (const QStringList &bad : {QStringList{"--anchor", "1,2"}, QStringList{"--anchor", "nan,0,0"},
                                   QStringList{"--anchor", "0,inf,0"}, QStringList{"--anchor", "a,b,c"},
                                   QStringList{"--no-interpolation", "--as-appendage"}}) {
        const QString o2 = dir.filePath("never.off");
        run = RunRav(QStringList{"offset", "merge", hull, fin, "-o", o2} + bad);
        EXPECT_EQ(run.ExitCode, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(o2)) << bad.join(' ').toStdString();
    }

    // A missing second input is named on standard error and no output is written.
    run = RunRav({"offset", "merge", hull, dir.filePath("nothing.off"), "-o", dir.filePath("x.off")});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("nothing.off")) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.off")));

    // An output folder that does not exist is refused with its path.
    run = RunRav({"offset", "merge", hull, fin, "-o", dir.filePath("no/such/folder/x.off")});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("no/such/folder")) << run.Err.toStdString();
}

TEST(OffsetTrimCli, WritesTheTrimmedHullAndRefusesBadValues) {
    QTemporaryDir dir;
    const QString hull = Write(dir, "hull.off", GoodHull(12));
    const QByteArray hullBytes = Read(hull);
    const QString out = dir.filePath("trimmed.off");

    // Trimming 12 stations by 1.5° gives 24 stations, two section lines per source station, and
    // keeps the source's header.
    TRun run = RunRav({"offset", "trim", hull, "--angle", "1.5", "-o", out});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Read(hull), hullBytes);
    TOffsetFile trimmed;
    trimmed.Load(out);
    EXPECT_EQ(trimmed.Count(), 24) << "two section lines per station";
    EXPECT_EQ(trimmed.LYachtName, QStringLiteral("Wigley parabolic hull")) << "the source's header";

    run = RunRav({"offset", "trim", hull, "--angle", "2", "-o", out});
    EXPECT_EQ(run.ExitCode, 2) << "the output exists";
    // At angle 0 with --force the result has as many stations as the source.
    run = RunRav({"offset", "trim", hull, "--angle", "0", "--dx", "100", "-o", out, "--force"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    trimmed.Load(out);
    EXPECT_EQ(trimmed.Count(), 12);

    const QString never = dir.filePath("never.off");
    // Angles of 45 and −50, NaN or infinite values and a missing --angle are all refused with no
    // file written.
    for (const QStringList &bad :
         {QStringList{"--angle", "45"}, QStringList{"--angle", "-50"}, QStringList{"--angle", "nan"},
          QStringList{"--angle", "inf"}, QStringList{"--angle", "1", "--dx", "nan"},
          QStringList{"--angle", "1", "--dz", "-inf"}, QStringList{}}) {
        run = RunRav(QStringList{"offset", "trim", hull, "-o", never} + bad);
        EXPECT_EQ(run.ExitCode, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(never)) << bad.join(' ').toStdString();
    }
    // The angle refusal names the option.
    run = RunRav({"offset", "trim", hull, "--angle", "45", "-o", never});
    EXPECT_TRUE(run.Err.contains("--angle")) << run.Err.toStdString();

    // An empty input file is refused and named.
    const QString empty = Write(dir, "empty.off", "");
    run = RunRav({"offset", "trim", empty, "--angle", "1", "-o", never});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("empty.off")) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(never));
}

} // namespace
