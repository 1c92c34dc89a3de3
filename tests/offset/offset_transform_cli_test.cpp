// rav offset transform and the hull-line keys of rav offset info, run as a
// separate process: what they print, what they write and their exit codes.

#include "../rav_process.h"
#include "cli_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using offsetclitest::kXmlExample;
using offsetclitest::Read;
using offsetclitest::Write;

using ravprocess::RunRav;
using ravprocess::TRun;

// Runs the info command with JSON output and returns its top-level object. A failed run is
// recorded as a test failure naming the path. Output that is not a JSON object yields an empty
// object, so later key lookups come back undefined instead of crashing.
QJsonObject Info(const QString &path) {
    const TRun run = RunRav({"offset", "info", path, "--json"});
    EXPECT_EQ(run.ExitCode, 0) << qPrintable(path) << ": " << run.Err.toStdString();
    return QJsonDocument::fromJson(run.Out).object();
}

// A station as XML: (Y, Z, code) points.
QByteArray Station(int x, std::initializer_list<std::tuple<int, int, int>> points, int label = 0) {
    // Every station gets id 0. Each (Y, Z, code) triple becomes one point element, written in the
    // order given, so a station's points keep the listed sequence.
    QByteArray s = QStringLiteral("  <station x=\"%1\" label=\"%2\" id=\"0\">").arg(x).arg(label).toUtf8();
    for (const auto &[y, z, code] : points)
        s += QStringLiteral("<point y=\"%1\" z=\"%2\" code=\"%3\"/>").arg(y).arg(z).arg(code).toUtf8();
    return s + "</station>\n";
}

QByteArray OffsetXml(const QByteArray &stations) {
    // Wraps the stations in the fixed ZAN and offset header that every hull built here shares;
    // only the station list varies.
    return "<?xml version=\"1.0\"?>\n<ZAN>\n <offset time=\"10:00\" date=\"14.12.26\" measurer=\"T\" machine=\"3\" "
           "filename=\"K\" yachtname=\"K\" series=\"1\" loa=\"1\">\n" +
           stations + " </offset>\n</ZAN>\n";
}

// A steep stem turning into a flat keel at X 400, Z −300; no freeboard
// stations; the last station heads up, down and up again (a double-back).
QByteArray KnuckleHull() {
    // All six stations keep the default label 0, which is why the profile waterline below is
    // unknown. The first point's Z falls 600, 100, −300, then only −350, −380, −400, and the
    // knuckle is expected at X 400, Z −300. The last station's Z runs −400, −100, −250, 0 and is
    // counted as one double-back.
    return OffsetXml(Station(0, {{0, 600, 0}, {300, 800, 1}}) + Station(200, {{0, 100, 0}, {300, 800, 1}}) +
                     Station(400, {{0, -300, 0}, {300, 800, 1}}) + Station(600, {{0, -350, 0}, {300, 800, 1}}) +
                     Station(800, {{0, -380, 0}, {300, 800, 1}}) +
                     Station(1000, {{0, -400, 0}, {0, -100, 0}, {0, -250, 0}, {0, 0, 0}, {300, 800, 1}}));
}

} // namespace

TEST(OffsetInfoHullLines, WaterlineKnuckleAndDoubleBacks) {
    QTemporaryDir dir;
    const QString knuckle = Write(dir, "knuckle.off", KnuckleHull());
    const QJsonObject k = Info(knuckle);
    EXPECT_TRUE(k["profile_waterline"].isNull()); // no freeboard stations
    EXPECT_EQ(k["bow_knuckle"].toObject(), (QJsonObject{{"x", 400}, {"z", -300}}));
    EXPECT_EQ(k["double_back_count"].toInt(-1), 1);

    // the example: the waterline through the mean X of each kind of freeboard station
    const QJsonObject e = Info(kXmlExample);
    // Sums and counts of X for forward (label 1) and aft (label 2) freeboard stations, used to
    // recompute the means the command reports.
    double xf = 0, xa = 0;
    int nf = 0, na = 0;
    for (const QJsonValue &s : e["stations"].toArray()) {
        const int label = s["label"].toInt();
        (label == 1 ? xf : xa) += label == 1 || label == 2 ? s["x"].toDouble() : 0.0;
        nf += label == 1;
        na += label == 2;
    }
    // These guards keep the means below from dividing by zero if the example lacks either kind of
    // freeboard station.
    ASSERT_GT(nf, 0);
    ASSERT_GT(na, 0);
    const QJsonObject wl = e["profile_waterline"].toObject();
    EXPECT_DOUBLE_EQ(wl["xf"].toDouble(), xf / nf);
    EXPECT_DOUBLE_EQ(wl["xa"].toDouble(), xa / na);
    // without freeboards in the record, the waterline is the mean sheer height less itself
    EXPECT_EQ(wl["zf"].toDouble(-1), 0);
    EXPECT_EQ(wl["za"].toDouble(-1), 0);
    EXPECT_TRUE(e["bow_knuckle"].isObject());
    EXPECT_EQ(e["double_back_count"].toInt(-1), 0);

    // the text form says the same
    const TRun text = RunRav({"offset", "info", knuckle});
    ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
    EXPECT_TRUE(text.Out.contains("Waterline:   unknown")) << text.Out.toStdString();
    EXPECT_TRUE(text.Out.contains("Bow knuckle: X 400, Z -300 mm")) << text.Out.toStdString();
    EXPECT_TRUE(text.Out.contains("Double-backs: 1 station\n")) << text.Out.toStdString();
}

TEST(OffsetTransformCli, OperationsRunInOrderAndPrintWhatTheyReport) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.off");
    // there and back in one run: the hull is as it was
    TRun run = RunRav({"offset", "transform", kXmlExample, "-o", out, "--op", "shift=10,-20,30", "--op",
                       "shift=-10,20,-30"});
    // Shift reports nothing, so a run of only shifts prints nothing; the second shift exactly
    // undoes the first.
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    const QJsonObject original = Info(kXmlExample);
    // Comparing the stations digest checks that the station data round-trips exactly; other parts
    // of the written file are not compared.
    EXPECT_EQ(Info(out)["sha256"].toObject()["stations"], original["sha256"].toObject()["stations"]);
    EXPECT_TRUE(Read(out).startsWith("<?xml")); // always XML

    // In this run pitch and rarefy each print one line and the two interpolations print none,
    // hence exactly two lines of output.
    const QString out2 = dir.filePath("out2.off");
    run = RunRav({"offset", "transform", kXmlExample, "-o", out2, "--op", "pitch=1.5", "--op", "rarefy=3", "--op",
                  "interpolate=3050", "--op", "interpolate=3050,cb"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList lines = QString::fromUtf8(run.Out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.Out.toStdString();
    // The delta is printed in a fixed field: five characters of spaces or digits, a point, one
    // decimal and a full stop, as in "Maximum Delta X was   12.3.".
    EXPECT_TRUE(QRegularExpression("^Maximum Delta X was [ \\d]{5}\\.\\d\\.$").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+ points removed$").match(lines[1]).hasMatch()) << lines[1].toStdString();
    const QJsonObject after = Info(out2);
    const QJsonArray stations = after["stations"].toArray();
    // the second interpolation stands where the first one does: nothing more added
    EXPECT_EQ(stations.size(), original["stations"].toArray().size() + 1);
    // Exactly one station sits at X 3050 and the station count rose by exactly one overall, so the
    // cb variant added no second station at that X.
    int at3050 = 0;
    for (const QJsonValue &s : stations)
        at3050 += s["x"].toDouble() == 3050;
    EXPECT_EQ(at3050, 1);

    // clip-canoe-body leaves each kept station with its points below the clip point
    const QString out3 = dir.filePath("out3.off");
    run = RunRav({"offset", "transform", kXmlExample, "-o", out3, "--op", "clip-canoe-body"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Points are totalled over all stations before and after. The clip only has to lower the
    // total, so which points remain is not checked here.
    int before = 0, now = 0;
    for (const QJsonValue &s : original["stations"].toArray())
        before += s["points"].toArray().size();
    for (const QJsonValue &s : Info(out3)["stations"].toArray())
        now += s["points"].toArray().size();
    EXPECT_LT(now, before);
}

TEST(OffsetTransformCli, BadOperationsAreRefusedNamingTheOptionAndWriteNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.off");
    // Each case is one run and may hold several ops; named is matched as a substring of standard
    // error. Most cases expect the offending option quoted after --op, while the NaN case expects
    // the reason instead.
    struct Case {
        QStringList ops;
        const char *named; // what standard error must hold
    } cases[] = {
        {{"frob=1"}, "--op \"frob=1\""},
        {{"shift=1,2"}, "--op \"shift=1,2\""},
        {{"shift"}, "--op \"shift\""},
        {{"shift=1,nan,3"}, "not a finite number"},
        {{"heel=inf,0,0"}, "--op \"heel=inf,0,0\""},
        {{"pitch=1,2"}, "--op \"pitch=1,2\""},
        {{"scale=1,0,1"}, "--op \"scale=1,0,1\""},
        {{"rarefy=-1"}, "--op \"rarefy=-1\""},
        {{"interpolate=x"}, "--op \"interpolate=x\""},
        {{"interpolate=100000"}, "interpolate=100000"},
        {{"clip-canoe-body=1"}, "--op \"clip-canoe-body=1\""},
        {{"shift=1,1,1", "shift=0,0,2e9"}, "--op \"shift=0,0,2e9\""}, // X beyond the usable range
    };
    for (const Case &c : cases) {
        // The same output path serves every case, so a file left by any earlier case would also
        // fail the existence check of every later one.
        QStringList args{"offset", "transform", kXmlExample, "-o", out};
        for (const QString &op : c.ops)
            args << "--op" << op;
        const TRun run = RunRav(args);
        // Every refusal here, whether of a bad op or a bad file, is expected to exit with 2.
        EXPECT_EQ(run.ExitCode, 2) << c.ops.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(c.named)) << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.ops.join(' ').toStdString();
    }
    // no --op at all
    EXPECT_EQ(RunRav({"offset", "transform", kXmlExample, "-o", out}).ExitCode, 2);
}

TEST(OffsetTransformCli, AnExistingOutputIsKeptUnlessForcedAndAMissingFolderIsNamed) {
    QTemporaryDir dir;
    // A file that exists before the run must survive a refused transform byte for byte, and its
    // path must be named in the error.
    const QString out = Write(dir, "keep.off", "mine");
    TRun run = RunRav({"offset", "transform", kXmlExample, "-o", out, "--op", "shift=0,0,100"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains(out.toUtf8())) << run.Err.toStdString();
    EXPECT_EQ(Read(out), "mine");
    run = RunRav({"offset", "transform", kXmlExample, "-o", out, "--op", "shift=0,0,100", "--force"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The third shift component moves X: shift=0,0,100 turns a first station at X 0 into one at X
    // 100. The first station is looked up separately in each file.
    EXPECT_EQ(Info(out)["stations"][0]["x"].toDouble(), 100 + Info(kXmlExample)["stations"][0]["x"].toDouble());

    // The missing folder chain, not just the file name, must appear in the error.
    const QString nowhere = dir.filePath("no/such/folder/out.off");
    run = RunRav({"offset", "transform", kXmlExample, "-o", nowhere, "--op", "shift=0,0,1"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("no/such/folder")) << run.Err.toStdString();

    // Input that breaks off inside the offset element is refused before any output is written, and
    // the error names the input path.
    const QString broken = Write(dir, "broken.off", "<?xml version=\"1.0\"?>\n<ZAN><offset");
    run = RunRav({"offset", "transform", broken, "-o", dir.filePath("b.off"), "--op", "shift=0,0,1"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains(broken.toUtf8())) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.off")));
}
