// rav offset hydro, run as a separate process on a Wigley hull written here,
// on the examples and on files and options it must refuse: its JSON keys and
// values, its table, the volume-keeping option and its exit codes.

#include "../rav_process.h"

#include "wigley_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ravprocess::RunRav;
using ravprocess::TRun;

// A Wigley hull of 10 m × 3 m × 1 m, 25 stations (both ends included) of 20 points, as an XML file.
QString WriteWigley(const QTemporaryDir &dir, bool floater = false) {
    // The 18 points below the waterline plus the two topside points make the 20 per station of the
    // comment above, counted the same way as in the hydrostatics tests' own helper.
    TWigley w;
    w.Stations = 25;
    w.PointsBelowWaterline = 18;
    w.EndStations = true;
    // No board stations: a fin would add its own closed area to a section and shift every expected
    // value below.
    w.BoardStations = {};
    auto f = MakeWigleyHull(w);
    if (floater)
        f->Station(12)->CreatePoint(2000, 600)->SetCode(18);
    // Different names let the plain and the floater hull sit side by side in one folder, as the
    // refusal test needs.
    const QString path = dir.filePath(floater ? QStringLiteral("floater.off") : QStringLiteral("wigley.off"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f->ToXMLBytes());
    return path;
}

QJsonObject Hydro(const QStringList &args) {
    const TRun run = RunRav(QStringList{"offset", "hydro"} + args + QStringList{"--json"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.Out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
    return doc.object();
}

TEST(OffsetHydroCli, JsonHasEveryKeyAndTheWigleyValues) {
    QTemporaryDir dir;
    const QString path = WriteWigley(dir);
    const QJsonObject o = Hydro({path});
    const QStringList keys = o.keys();
    // Compared as sets, so key order does not matter, but any key added or dropped fails the test.
    const QSet<QString> expected{"file", "units", "trim", "heel", "volume", "displacement", "lcb", "vcb", "tcb",
                                 "awp", "lcf", "tcf", "lwl", "bwl", "amax", "x_amax", "draft", "x_ref", "z_ref",
                                 "cb", "cp", "cm", "cwp", "bmt", "bml"};
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), expected);
    EXPECT_EQ(o["file"].toString(), path);
    EXPECT_EQ(o["units"].toString(), "m");
    EXPECT_EQ(o["trim"].toDouble(), 0);
    EXPECT_EQ(o["heel"].toDouble(), 0);
    // Closed forms for L 10, B 3, T 1: volume 4/9·L·B·T = 13.33 m³, cb 4/9, bmt 3/35·B²/T = 27/35,
    // bml 3/40·L²/T = 7.5, each within 1 %.
    EXPECT_NEAR(o["volume"].toDouble(), 40.0 / 3, 0.01 * 40 / 3);
    // Without --density the displacement uses 1025.
    EXPECT_NEAR(o["displacement"].toDouble(), o["volume"].toDouble() * 1025, 1e-6);
    EXPECT_NEAR(o["cb"].toDouble(), 4.0 / 9, 0.01 * 4 / 9);
    EXPECT_NEAR(o["bmt"].toDouble(), 27.0 / 35, 0.01 * 27 / 35);
    EXPECT_NEAR(o["bml"].toDouble(), 7.5, 0.01 * 7.5);
    // The keel lies at −1 m and the default water at the datum, so the draft is exactly 1 m and
    // x_ref is midship at L/2.
    EXPECT_NEAR(o["draft"].toDouble(), 1, 1e-12);
    EXPECT_NEAR(o["x_ref"].toDouble(), 5, 1e-12);
    EXPECT_EQ(o["z_ref"].toDouble(), 0);

    // heeled and trimmed, sea water lighter than the default
    const QJsonObject h = Hydro({path, "--heel", "10", "--trim", "-1", "--density", "1000", "--draft", "0.8"});
    EXPECT_EQ(h["heel"].toDouble(), 10);
    EXPECT_EQ(h["trim"].toDouble(), -1);
    EXPECT_GT(h["tcb"].toDouble(), 0);
    EXPECT_LT(h["lcb"].toDouble(), 5); // by the head: buoyancy forward
    EXPECT_NEAR(h["z_ref"].toDouble(), -0.2, 1e-12);
    EXPECT_NEAR(h["displacement"].toDouble(), h["volume"].toDouble() * 1000, 1e-6);
}

TEST(OffsetHydroCli, KeepVolumeMovesTheWaterToTheUprightVolume) {
    QTemporaryDir dir;
    const QString path = WriteWigley(dir);
    // Keep-volume must heel and trim to 35° and 3° yet float at the upright volume of draft 0.7,
    // so its water level moves off −1 + 0.7 = −0.3; without the option the same angles change the
    // volume by more than 0.1 %.
    const double upright = Hydro({path, "--draft", "0.7"})["volume"].toDouble();
    const QJsonObject kept = Hydro({path, "--draft", "0.7", "--heel", "35", "--trim", "3", "--keep-volume"});
    EXPECT_NEAR(kept["volume"].toDouble(), upright, 1e-9 * upright);
    EXPECT_NE(kept["z_ref"].toDouble(), -0.3);
    const QJsonObject plain = Hydro({path, "--draft", "0.7", "--heel", "35", "--trim", "3"});
    EXPECT_GT(std::fabs(plain["volume"].toDouble() - upright), 1e-3 * upright);
}

TEST(OffsetHydroCli, NothingImmersedGivesNull) {
    QTemporaryDir dir;
    // Draft 0 leaves the water at the keel: zero volume, and the centres and ratios that divide by
    // it come out as JSON null.
    const QJsonObject o = Hydro({WriteWigley(dir), "--draft", "0"});
    EXPECT_EQ(o["volume"].toDouble(), 0);
    for (const char *key : {"lcb", "vcb", "tcb", "cb", "cp", "cm", "bmt", "bml"})
        EXPECT_TRUE(o[key].isNull()) << key;
}

TEST(OffsetHydroCli, TextIsATable) {
    QTemporaryDir dir;
    const QString path = WriteWigley(dir);
    const TRun run = RunRav({"offset", "hydro", path, "--heel", "5"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QString text = QString::fromUtf8(run.Out);
    EXPECT_TRUE(text.contains(path));
    for (const char *row : {"Volume", "Displacement", "LCB", "TCB", "VCB", "Awp", "LCF", "TCF", "Lwl", "Bwl", "Amax",
                            "Draft", "Cb", "Cp", "Cm", "Cwp", "BMT", "BML"})
        EXPECT_TRUE(text.contains(QLatin1String("\n") + QLatin1String(row) + QLatin1Char(' '))) << row;
    // The volume row carries its unit, cubic metres.
    EXPECT_TRUE(text.contains(QStringLiteral("m³")));
}

TEST(OffsetHydroCli, RefusesWithExitTwo) {
    QTemporaryDir dir;
    const QString path = WriteWigley(dir);
    const QString floater = WriteWigley(dir, true);
    struct TCase {
        QStringList args;
        QString message; // on standard error
    };
    // Heel must stay inside ±90° and trim inside ±45°; NaN, infinities and a zero density are
    // refused as well, each naming its option.
    const std::vector<TCase> cases{
        {{path, "--heel", "90"}, "--heel"},
        {{path, "--heel", "-95"}, "--heel"},
        {{path, "--trim", "45"}, "--trim"},
        {{path, "--trim", "-45.5"}, "--trim"},
        {{path, "--heel", "nan"}, "--heel"},
        {{path, "--trim", "inf"}, "--trim"},
        {{path, "--draft", "-inf"}, "--draft"},
        {{path, "--density", "nan"}, "--density"},
        {{path, "--density", "0"}, "--density"},
        {{floater}, floater + ": hydrostatics of multihulls are not supported"},
        {{dir.filePath("missing.off")}, dir.filePath("missing.off")},
    };
    for (const TCase &k : cases) {
        const TRun run = RunRav(QStringList{"offset", "hydro"} + k.args);
        EXPECT_EQ(run.ExitCode, 2) << k.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.Err).contains(k.message))
            << k.args.join(' ').toStdString() << ": " << run.Err.toStdString();
        // A refusal writes nothing to standard output.
        EXPECT_TRUE(run.Out.isEmpty()) << k.args.join(' ').toStdString();
    }
}

TEST(OffsetHydroCli, ExampleHullsGiveSensibleValues) {
    // the examples' waterline lies at the datum: a yacht floats with its hull partly immersed
    for (const char *name : {"Shearwater.off", "Shearwater_v2.off"}) {
        // RAV_SOURCE_DIR is compiled in, so the examples are read from the source tree, not
        // copied.
        const QJsonObject o = Hydro({QStringLiteral(RAV_SOURCE_DIR "/examples/") + QLatin1String(name)});
        EXPECT_GT(o["volume"].toDouble(), 0) << name;
        EXPECT_GT(o["lwl"].toDouble(), 0) << name;
        for (const char *ratio : {"cb", "cp", "cm", "cwp"}) {
            EXPECT_GT(o[ratio].toDouble(), 0) << name << " " << ratio;
            EXPECT_LT(o[ratio].toDouble(), 1) << name << " " << ratio;
        }
        // Upright, the centre of buoyancy must lie within 1 mm of the centre line.
        EXPECT_NEAR(o["tcb"].toDouble(), 0, 1e-3) << name;
    }
}

} // namespace
