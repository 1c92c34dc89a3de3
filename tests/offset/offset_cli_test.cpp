// rav offset info / convert / csv, run as a separate process on the example
// hull, on small files written here and on damaged files: what it prints,
// what it writes, and its exit codes.

#include "../rav_process.h"
#include "cli_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using offsetclitest::Write;
using offsetclitest::Read;
using offsetclitest::kTextExample;
using offsetclitest::kXmlExample;

using ravprocess::RunRav;
using ravprocess::TRun;

// `rav offset info --json`; a failed run fails the test and gives an empty object.
QJsonObject Info(const QString &path) {
    // Runs the tool as a child process and parses its standard output. A nonzero exit or a parse
    // error is recorded with EXPECT, so the calling test carries on. On a parse failure the
    // returned object is empty, and the later key checks then fail instead of reading garbage.
    const TRun run = RunRav({"offset", "info", path, "--json"});
    EXPECT_EQ(run.ExitCode, 0) << qPrintable(path) << ": " << run.Err.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.Out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// What two files hold, leaving out where they came from.
QJsonObject Content(QJsonObject info) {
    // Takes the object by value, so the caller's copy keeps every key. With the path and the
    // detected format removed, a converted file can be compared whole against its source, because
    // those two keys are the only ones allowed to differ between them.
    info.remove("file");
    info.remove("format");
    return info;
}

// Turns the key list into a set so that the comparisons below demand exactly these keys: a missing
// key and an extra key both fail.
QSet<QString> Keys(const QJsonObject &o) {
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Builds the expected key set from Latin-1 literals, so each test can list the names inline.
QSet<QString> Set(std::initializer_list<const char *> names) {
    QSet<QString> s;
    for (const char *n : names)
        s.insert(QString::fromLatin1(n));
    return s;
}

// True only for a JSON array of exactly three numbers. A value that is not an array converts to an
// empty array and fails the size check.
bool IsVector(const QJsonValue &v) {
    const QJsonArray a = v.toArray();
    return v.isArray() && a.size() == 3 && a[0].isDouble() && a[1].isDouble() && a[2].isDouble();
}

// A small imperial text file: two stations with a sheer point each.
const QByteArray kImperialText = "10:30,01.02.03,ABC,   0,SMALL,SMALL BOAT,    4\n"
                                 "0,0,0,0\n"
                                 "0,0,0,0\n"
                                 "2,30\n"
                                 "100,3,0,1\n"
                                 "-50,0,0\n"
                                 "0,40,0\n"
                                 "60,45,1\n"
                                 "900,3,0,2\n"
                                 "-30,0,0\n"
                                 "0,35,0\n"
                                 "55,38,1\n";

// A metric XML file without stations.
const QByteArray kEmptyXml = "<?xml version=\"1.0\"?>\n<ZAN><offset time=\"\" date=\"\" measurer=\"\" machine=\"1\" "
                             "filename=\"\" yachtname=\"NOTHING\" series=\"0\" loa=\"5\"/></ZAN>\n";

// A whitespace-separated (.ofe) file: its first line is not read.
const QByteArray kOfe = "anything at all\n"
                        "2\n"
                        "1000   3\n"
                        "-400 0\n"
                        "0 700\n"
                        "500 800\n"
                        "3000 3\n"
                        "-300 0\n"
                        "0 650\n"
                        "480 760\n";

TEST(OffsetInfo, JsonHasEveryKeyInItsShapeForBothExamples) {
    // Each case pairs an example with the format info must report for it and its appendage count:
    // one for the text example, two for the XML example.
    struct Case {
        QString path;
        const char *format;
        int appendages;
    };
    const Case cases[] = {{kTextExample, "text", 1}, {kXmlExample, "xml", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QJsonObject o = Info(c.path);
        // The top-level key set must match exactly, so a key added to or dropped from the JSON
        // output fails here.
        EXPECT_EQ(Keys(o), Set({"file", "format", "metric", "multiplier", "header", "bounds", "flags", "box",
                                "sha256", "max_area", "min_area", "bmax", "profile_waterline", "bow_knuckle",
                                "double_back_count", "stations", "appendages"}));
        EXPECT_EQ(o["file"].toString(), c.path);
        EXPECT_EQ(o["format"].toString(), c.format);
        // Both examples are metric with a multiplier of 1000; the imperial sample further down
        // reports 100 instead.
        EXPECT_EQ(o["metric"], QJsonValue(true));
        EXPECT_EQ(o["multiplier"].toInt(), 1000);

        const QJsonObject h = o["header"].toObject();
        EXPECT_EQ(Keys(h), Set({"time", "date", "measurer", "machine", "filename", "yachtname", "series", "loa",
                                "line2", "line3", "comments", "mastball", "doublekeelbulb"}));
        // The header values are the same in both examples, so one set of expected values serves
        // both cases.
        EXPECT_EQ(h["yachtname"].toString(), "SHEARWATER");
        EXPECT_EQ(h["machine"].toInt(), 3);
        EXPECT_EQ(h["loa"].toDouble(), 10.0);
        // line2 and line3 each come back as four-element arrays, as many fields as the second and
        // third lines of a text file hold.
        EXPECT_EQ(h["line2"].toArray().size(), 4);
        EXPECT_EQ(h["line3"].toArray().size(), 4);
        EXPECT_TRUE(IsVector(h["mastball"]));
        EXPECT_TRUE(IsVector(h["doublekeelbulb"]));

        // bounds of the hull as generated: stem head station to transom, fin tip to bow sheer
        const QJsonObject b = o["bounds"].toObject();
        EXPECT_EQ(Keys(b), Set({"MaxZ", "MinZ", "MaxY", "MinY", "MaxX", "MinX", "ActualMinY", "ActualMinZ",
                                "FloaterY"}));
        EXPECT_EQ(b["MinX"].toDouble(), 0); // appendages include the origin
        EXPECT_EQ(b["MaxX"].toDouble(), 9950);
        EXPECT_EQ(b["MinZ"].toDouble(), -1900);
        EXPECT_EQ(b["MaxZ"].toDouble(), 1138);
        EXPECT_EQ(b["MaxY"].toDouble(), 1699);
        EXPECT_TRUE(b["FloaterY"].isNull()); // no floater: infinite
        // bmax equals MaxY, 1699, for this hull.
        EXPECT_EQ(o["bmax"].toDouble(), 1699);

        const QJsonObject flags = o["flags"].toObject();
        EXPECT_EQ(Keys(flags), Set({"IsAppendage", "Catamaran", "HasFloater"}));
        EXPECT_EQ(flags["HasFloater"], QJsonValue(false));
        EXPECT_EQ(flags["Catamaran"], QJsonValue(false));
        EXPECT_EQ(Keys(o["box"].toObject()), Set({"Fore", "Aft", "Top", "Bottom", "Left", "Right"}));
        // The box's Aft edge equals MaxX from the bounds, 9950.
        EXPECT_EQ(o["box"].toObject()["Aft"].toDouble(), 9950);

        const QJsonObject sha = o["sha256"].toObject();
        EXPECT_EQ(Keys(sha), Set({"header", "appendages", "stations", "file"}));
        // Each digest must be exactly 64 uppercase hex digits, the length of a SHA-256 value
        // written in hexadecimal.
        const QRegularExpression hex(QStringLiteral("^[0-9A-F]{64}$"));
        for (const QString &k : sha.keys())
            EXPECT_TRUE(hex.match(sha[k].toString()).hasMatch()) << k.toStdString();

        const QJsonArray stations = o["stations"].toArray();
        // ASSERT ends this case on a wrong count, because the fixed indices 1, 8 and 20 below
        // would otherwise read past the array.
        ASSERT_EQ(stations.size(), 22);
        // lastX starts below any real x so the first station passes the ordering check. maxArea
        // collects the largest area so it can be compared with max_area after the loop.
        double lastX = -1e300, maxArea = -1e300;
        for (const QJsonValue &sv : stations) {
            const QJsonObject s = sv.toObject();
            EXPECT_EQ(Keys(s), Set({"x", "sid", "sid_name", "label", "label_name", "area", "area_clipped", "bounds",
                                    "special", "points"}));
            // Stations must be strictly increasing in x, so two stations with the same x fail.
            EXPECT_GT(s["x"].toDouble(), lastX);
            lastX = s["x"].toDouble();
            maxArea = std::max(maxArea, s["area"].toDouble());
            // The clipped area may equal the full area but must never exceed it.
            EXPECT_LE(s["area_clipped"].toDouble(), s["area"].toDouble());
            EXPECT_EQ(Keys(s["bounds"].toObject()),
                      Set({"MaxZ", "MinZ", "MaxY", "MinY", "ActualMinY", "ActualMinZ", "FloaterY"}));
            const QJsonArray points = s["points"].toArray();
            const QJsonObject special = s["special"].toObject();
            EXPECT_EQ(Keys(special), Set({"sheer", "deep", "poke", "top_appendage", "before_poke", "hull_profile",
                                          "clip", "top", "separation", "double_back"}));
            // Every special entry is either null or an index into this station's own points; a
            // negative index or one past the end fails.
            for (const QString &k : special.keys()) {
                const QJsonValue v = special[k];
                EXPECT_TRUE(v.isNull() || (v.isDouble() && v.toInt() >= 0 && v.toInt() < points.size()))
                    << k.toStdString() << " at x " << lastX;
            }
            EXPECT_EQ(special["sheer"].toInt(), points.size() - 1); // the sheer closes every station
            // Neither example has a separation point at any station.
            EXPECT_TRUE(special["separation"].isNull());
            for (const QJsonValue &pv : points)
                EXPECT_EQ(Keys(pv.toObject()), Set({"y", "z", "code"}));
        }
        // max_area from info must equal exactly the largest station area seen in the loop.
        EXPECT_EQ(o["max_area"].toDouble(), maxArea);
        // a fin-keel station: the fin's four points, the poke, then the canoe body up to the sheer
        const QJsonObject fin = stations[8].toObject();
        EXPECT_EQ(fin["x"].toDouble(), 4100);
        const QJsonObject fs = fin["special"].toObject();
        EXPECT_EQ(fs["deep"].toInt(), 0);
        EXPECT_EQ(fs["top_appendage"].toInt(), 3);
        EXPECT_EQ(fs["poke"].toInt(), 4);
        EXPECT_EQ(fs["before_poke"].toInt(), 5);
        // The poke point carries code 2.
        EXPECT_EQ(fin["points"].toArray()[4].toObject()["code"].toInt(), 2);
        // freeboard stations fore and aft
        EXPECT_EQ(stations[1].toObject()["label_name"].toString(), "Freeboard Forward");
        EXPECT_EQ(stations[20].toObject()["label_name"].toString(), "Freeboard Aft");

        const QJsonArray appendages = o["appendages"].toArray();
        // ASSERT, because the rudder checks below index appendages[0].
        ASSERT_EQ(appendages.size(), c.appendages);
        for (const QJsonValue &av : appendages) {
            const QJsonObject a = av.toObject();
            EXPECT_EQ(Keys(a), Set({"id", "parentid", "apptype", "name", "client_anchor", "parent_anchor", "rotation",
                                    "power_axis1", "power_axis2", "min", "max", "fraction", "swing_angle", "strips",
                                    "messages"}));
            for (const char *k : {"client_anchor", "parent_anchor", "rotation", "power_axis1", "power_axis2", "min",
                                  "max"})
                EXPECT_TRUE(IsVector(a[k])) << k;
            for (const QJsonValue &st : a["strips"].toArray())
                EXPECT_EQ(Keys(st.toObject()), Set({"code", "lead", "chord", "thickness"}));
            // No appendage in either example produces messages; on failure the whole appendage is
            // printed.
            EXPECT_TRUE(a["messages"].toArray().isEmpty()) << QJsonDocument(a).toJson().toStdString();
        }
        // the rudder line of the text file and the rudder appendage of the XML file
        const QJsonObject rudder = appendages[0].toObject();
        // The text example's rudder line and the XML rudder must yield the same id, type, name and
        // geometry.
        EXPECT_EQ(rudder["id"].toInt(), 1);
        EXPECT_EQ(rudder["apptype"].toInt(), 2);
        EXPECT_EQ(rudder["name"].toString(), "Rudder");
        // Expected arrays are parsed from JSON text so that they compare as JSON doubles, like the
        // tool's output.
        EXPECT_EQ(rudder["client_anchor"].toArray(), QJsonDocument::fromJson("[190, 0, 0]").array());
        EXPECT_EQ(rudder["rotation"].toArray(), QJsonDocument::fromJson("[8, 0, 0]").array());
        // the hull bottom at x 9000, between the stations at 8700 (-153) and 9200 (-44)
        EXPECT_EQ(rudder["parent_anchor"].toArray(), QJsonDocument::fromJson("[9000, 0, -87.6]").array());
        const QJsonArray strips = rudder["strips"].toArray();
        // Two strips are expected; strip 1 is the lower one, with its lead 1400 below the anchor.
        ASSERT_EQ(strips.size(), 2);
        EXPECT_EQ(strips[0].toObject()["code"].toInt(), 1);
        EXPECT_EQ(strips[0].toObject()["chord"].toArray(), QJsonDocument::fromJson("[380, 0, 0]").array());
        EXPECT_EQ(strips[1].toObject()["lead"].toArray(), QJsonDocument::fromJson("[120, 0, -1400]").array());
        EXPECT_EQ(strips[1].toObject()["thickness"].toDouble(), 30);
    }
    // both hold the same stations
    EXPECT_EQ(Info(kTextExample)["sha256"].toObject()["stations"], Info(kXmlExample)["sha256"].toObject()["stations"]);
    // The board is the second appendage and appears only in the XML example.
    const QJsonObject board = Info(kXmlExample)["appendages"].toArray()[1].toObject();
    EXPECT_EQ(board["name"].toString(), "Board");
    ASSERT_EQ(board["strips"].toArray().size(), 3);
    EXPECT_EQ(board["strips"].toArray()[1].toObject()["code"].toInt(), 2); // retracted
}

TEST(OffsetInfo, InfiniteValuesAreNullAndTextFormIsReadable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The XML file declares a header but no stations.
    const QJsonObject o = Info(Write(dir, "empty.off", kEmptyXml));
    EXPECT_TRUE(o["max_area"].isNull()); // −infinity without stations
    EXPECT_TRUE(o["min_area"].isNull()); // +infinity without stations
    // With no stations, bmax falls back to 0.
    EXPECT_EQ(o["bmax"].toDouble(), 0);
    EXPECT_TRUE(o["stations"].toArray().isEmpty());
    const QJsonObject box = o["box"].toObject();
    // Without stations the box takes these fixed values, 0 to 100 on each axis except Fore, which
    // is 0.
    EXPECT_EQ(box, QJsonDocument::fromJson(R"({"Fore":0,"Aft":100,"Top":100,"Bottom":0,"Left":0,"Right":100})").object());

    // Without --json, info prints a text summary of the same file.
    const TRun text = RunRav({"offset", "info", kXmlExample});
    ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
    const QString out = QString::fromUtf8(text.Out);
    // The summary must name the yacht, the format, the units, the station count of 22, each
    // appendage with its id and the hull's MaxX of 9950.
    for (const char *says : {"SHEARWATER", "xml", "metric", "22", "Rudder (1)", "Board (2)", "9950"})
        EXPECT_TRUE(out.contains(QLatin1String(says))) << says << "\n" << text.Out.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(text.Out).isNull()); // a summary, not JSON
}

TEST(OffsetConvert, FormatsRoundTripKeepingEveryValue) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Step {
        const char *out;
        QStringList extra;
        const char *format; // what info reads back
    };
    // converts along the steps, each from the one before, comparing every content with the original
    const auto chain = [&](QString in, const QJsonObject &original, const auto &steps) {
        for (const Step &s : steps) {
            const QString out = dir.filePath(s.out);
            // Each step's extra options go after the output path.
            const TRun run = RunRav(QStringList{"offset", "convert", in, "-o", out} + s.extra);
            ASSERT_EQ(run.ExitCode, 0) << s.out << ": " << run.Err.toStdString();
            const QJsonObject back = Info(out);
            // The format info reports must be the one the step was meant to write.
            EXPECT_EQ(back["format"].toString(), s.format) << s.out;
            // Every step is compared with the first file, not with the previous step, so a value
            // lost anywhere in the chain shows up at the step that lost it.
            EXPECT_EQ(Content(back), original) << s.out;
            in = out;
        }
    };
    // the text example: XML by the extension, text again by --format, XML once more
    {
        const QJsonObject original = Content(Info(kTextExample));
        // A .off output becomes XML unless --format text is given; .txt is written as text only
        // because --format says so.
        const Step steps[] = {{"a.off", {}, "xml"}, {"b.txt", {"--format", "text"}, "text"}, {"c.xml", {}, "xml"}};
        chain(kTextExample, original, steps);
    }
    // a file every legacy format holds: binary by .bof, the whitespace variant by .ofe
    {
        // The .ofe input skips its first line and holds two stations, values that every legacy
        // format below can store.
        const QString ofe = Write(dir, "plain.ofe", kOfe);
        const QJsonObject original = Content(Info(ofe));
        EXPECT_EQ(original["stations"].toArray().size(), 2);
        // .bof selects binary, .ofe the whitespace format, and a plain .off falls back to XML.
        const Step steps[] = {{"p.bof", {}, "binary"},
                              {"p.off", {"--format", "text"}, "text"},
                              {"q.ofe", {}, "ofe"},
                              {"q.off", {}, "xml"}};
        chain(ofe, original, steps);
    }
}

TEST(OffsetConvert, ImperialToMetric) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 30-foot boat whose values are in hundredths of a foot.
    const QString in = Write(dir, "small.off", kImperialText);
    const QJsonObject before = Info(in);
    EXPECT_EQ(before["metric"], QJsonValue(false));
    // The multiplier of 100 marks the values as hundredths of a foot.
    EXPECT_EQ(before["multiplier"].toInt(), 100);
    const QString out = dir.filePath("metric.off");
    const TRun run = RunRav({"offset", "convert", in, "-o", out, "--to-metric"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject after = Info(out);
    EXPECT_EQ(after["metric"], QJsonValue(true));
    // Conversion sets the header's machine to 1.
    EXPECT_EQ(after["header"].toObject()["machine"].toInt(), 1);
    // LOA in feet times 0.3048 gives metres: 30 × 0.3048 = 9.144.
    EXPECT_DOUBLE_EQ(after["header"].toObject()["loa"].toDouble(), 30 * 0.3048);
    // Converted coordinates are rounded to whole millimetres: one foot is 304.8 mm, which is
    // stored as 305.
    const QJsonObject s1 = after["stations"].toArray()[0].toObject();
    EXPECT_EQ(s1["x"].toDouble(), 305); // 100 hundredths of a foot
    EXPECT_EQ(s1["points"].toArray()[2].toObject()["z"].toDouble(), 183); // 60 → 182.88
    EXPECT_EQ(s1["points"].toArray()[2].toObject()["y"].toDouble(), 137); // 45 → 137.16
    // once metric, again is refused
    const TRun again = RunRav({"offset", "convert", out, "-o", dir.filePath("again.off"), "--to-metric"});
    // Converting a file that is already metric is refused with exit 2. The message names the
    // input, and no output is created.
    EXPECT_EQ(again.ExitCode, 2);
    EXPECT_TRUE(again.Err.contains("Offset is already metric!")) << again.Err.toStdString();
    EXPECT_TRUE(again.Err.contains("metric.off")) << again.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("again.off")));
}

TEST(OffsetConvert, RefusalsWriteNothingAndLossyListsWhatItDrops) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QStringList args;       // after "offset convert"
        const char *out;        // the file that must not appear
        QStringList says;       // in the message
    };
    // Each case must exit 2 and create no file. A directory given as input must be refused with a
    // message naming the directory. An unknown --format and a missing -o are refused too, with no
    // particular text required.
    const Case cases[] = {
        // appendages, comments and the mast ball have no place in a legacy text file
        {{kXmlExample, "-o", dir.filePath("r1.off"), "--format", "text"}, "r1.off", {"r1.off", "comments"}},
        // nor header, labels or codes in the whitespace variant
        {{kTextExample, "-o", dir.filePath("r2.ofe")}, "r2.ofe", {"r2.ofe", "ofe"}},
        {{kTextExample, "-o", dir.filePath("r3.off"), "--to-metric"}, "r3.off", {"Offset is already metric!"}},
        {{dir.filePath("missing.off"), "-o", dir.filePath("r4.off")}, "r4.off", {"missing.off"}},
        {{dir.path(), "-o", dir.filePath("r5.off")}, "r5.off", {QDir(dir.path()).dirName()}},
        {{kTextExample, "-o", dir.filePath("r6.off"), "--format", "pdf"}, "r6.off", {}},
        {{kTextExample}, "r7.off", {}}, // no output named
    };
    for (const Case &c : cases) {
        const TRun run = RunRav(QStringList{"offset", "convert"} + c.args);
        // Every refusal exits with code 2.
        EXPECT_EQ(run.ExitCode, 2) << c.out << ": " << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.out))) << c.out;
        for (const QString &s : c.says)
            EXPECT_TRUE(run.Err.contains(s.toUtf8())) << c.out << " should say " << s.toStdString() << ": "
                                                       << run.Err.toStdString();
        // A refusal prints nothing on standard output; the messages go to standard error.
        EXPECT_TRUE(run.Out.isEmpty()) << c.out;
    }
    // Hidden and system files are listed too, so that a leftover temporary file would be counted.
    // No case wrote into this directory, so it must be empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0)
        << "no temporary file is left behind";

    // --lossy: written without what the format cannot hold, which is listed; exit 1
    const QString lossy = dir.filePath("lossy.off");
    const TRun run = RunRav({"offset", "convert", kXmlExample, "-o", lossy, "--format", "text", "--lossy"});
    // Exit code 1 means the file was written without some values. The dropped comments, mast ball
    // and board are each named on standard error.
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    for (const char *dropped : {"comments", "mast ball", "Board"})
        EXPECT_TRUE(run.Err.contains(dropped)) << dropped << ": " << run.Err.toStdString();
    // the rudder is what the text file's rudder line gives back: it stays
    EXPECT_FALSE(run.Err.contains("Rudder")) << run.Err.toStdString();
    // Reading the lossy file back shows exactly what survived.
    const QJsonObject back = Info(lossy);
    ASSERT_EQ(back["appendages"].toArray().size(), 1);
    // The rudder is the one appendage left, identical to the XML example's first appendage.
    EXPECT_EQ(back["appendages"].toArray()[0], Info(kXmlExample)["appendages"].toArray()[0]);
    EXPECT_EQ(back["format"].toString(), "text");
    // Comments come back empty, but the station digest matches the source, so no station data was
    // lost.
    EXPECT_EQ(back["header"].toObject()["comments"].toString(), "");
    EXPECT_EQ(back["sha256"].toObject()["stations"], Info(kXmlExample)["sha256"].toObject()["stations"]);
    // --lossy where nothing is lost: exit 0
    const TRun whole = RunRav({"offset", "convert", kTextExample, "-o", dir.filePath("whole.off"), "--lossy"});
    // The text example written as a default .off (XML) loses nothing, so --lossy still exits 0.
    EXPECT_EQ(whole.ExitCode, 0) << whole.Err.toStdString();
}

TEST(OffsetConvert, ExistingOutputIsReplacedOnlyWithForce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The existing output holds text that must survive a refused run byte for byte.
    const QString out = Write(dir, "kept.off", "precious");
    const TRun refused = RunRav({"offset", "convert", kTextExample, "-o", out});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_TRUE(refused.Err.contains("kept.off")) << refused.Err.toStdString();
    // The refusal message names both the file and the --force option that would overwrite it.
    EXPECT_TRUE(refused.Err.contains("--force")) << refused.Err.toStdString();
    EXPECT_EQ(Read(out), "precious");
    const TRun forced = RunRav({"offset", "convert", kTextExample, "-o", out, "--force"});
    ASSERT_EQ(forced.ExitCode, 0) << forced.Err.toStdString();
    // A .off written by default is XML, so the replaced file now contains an offset element.
    EXPECT_TRUE(Read(out).contains("<offset")) << "now the XML file";
    // The forced output holds the same content as its source.
    EXPECT_EQ(Content(Info(out)), Content(Info(kTextExample)));
}

TEST(OffsetCsv, PointAreaAndFullTables) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QJsonObject info = Info(kTextExample);
    const QJsonArray stations = info["stations"].toArray();
    // Totals the points of all stations; the point table and the full table each have one row per
    // point.
    int points = 0;
    for (const QJsonValue &s : stations)
        points += s.toObject()["points"].toArray().size();

    // Output must end with a line break, so the split leaves an empty last element, which is
    // checked and then dropped. Output without the final line break fails the first expectation.
    const auto lines = [](const QByteArray &out) {
        QList<QByteArray> l = out.split('\n');
        EXPECT_TRUE(l.last().isEmpty()) << "ends with a line break";
        l.removeLast();
        return l;
    };

    const TRun xyz = RunRav({"offset", "csv", kTextExample});
    ASSERT_EQ(xyz.ExitCode, 0) << xyz.Err.toStdString();
    const QList<QByteArray> p = lines(xyz.Out);
    // One header row plus one row per point.
    ASSERT_EQ(p.size(), 1 + points);
    EXPECT_EQ(p[0], "X,Y,Z");
    // Coordinates are printed with one decimal place.
    EXPECT_EQ(p[1], "300.0,0.0,518.0"); // the stem head station's lowest point

    const TRun areas = RunRav({"offset", "csv", kTextExample, "--areas"});
    ASSERT_EQ(areas.ExitCode, 0) << areas.Err.toStdString();
    const QList<QByteArray> a = lines(areas.Out);
    ASSERT_EQ(a.size(), 1 + stations.size());
    EXPECT_EQ(a[0], "X,Area,Clipped");
    // Each area row repeats that station's JSON values with one decimal place; an x of 300, for
    // example, must appear as "300.0".
    for (int i = 0; i < stations.size(); ++i) {
        const QJsonObject s = stations[i].toObject();
        EXPECT_EQ(a[i + 1], QStringLiteral("%1,%2,%3")
                                .arg(s["x"].toDouble(), 0, 'f', 1)
                                .arg(s["area"].toDouble(), 0, 'f', 1)
                                .arg(s["area_clipped"].toDouble(), 0, 'f', 1)
                                .toUtf8());
    }

    // The full table is checked once in file units and once with --metres.
    for (const bool metres : {false, true}) {
        SCOPED_TRACE(metres ? "--metres" : "file units");
        QStringList args{"offset", "csv", kTextExample, "--full"};
        if (metres)
            args << "--metres";
        const TRun full = RunRav(args);
        ASSERT_EQ(full.ExitCode, 0) << full.Err.toStdString();
        const QList<QByteArray> f = lines(full.Out);
        ASSERT_EQ(f.size(), 1 + points);
        EXPECT_EQ(f[0], "station,point,x,y,z,code,code_name,sid,label");
        // every row against the station and point it names
        const double scale = metres ? 1000.0 : 1.0;
        for (int r = 1; r < f.size(); ++r) {
            const QList<QByteArray> cells = f[r].split(',');
            ASSERT_EQ(cells.size(), 9) << f[r].toStdString();
            // Station and point numbers are 1-based in the table, so 1 is subtracted to index the
            // JSON arrays.
            const int si = cells[0].toInt() - 1, pi = cells[1].toInt() - 1;
            ASSERT_TRUE(si >= 0 && si < stations.size()) << f[r].toStdString();
            const QJsonObject s = stations[si].toObject();
            const QJsonObject pt = s["points"].toArray()[pi].toObject();
            EXPECT_DOUBLE_EQ(cells[2].toDouble() * scale, s["x"].toDouble()) << f[r].toStdString();
            EXPECT_DOUBLE_EQ(cells[3].toDouble() * scale, pt["y"].toDouble()) << f[r].toStdString();
            EXPECT_DOUBLE_EQ(cells[4].toDouble() * scale, pt["z"].toDouble()) << f[r].toStdString();
            EXPECT_EQ(cells[5].toInt(), pt["code"].toInt());
            // The sid and label columns must match the station; code_name is checked only in the
            // two fixed rows below.
            EXPECT_EQ(cells[7].toInt(), s["sid"].toInt());
            EXPECT_EQ(cells[8].toInt(), s["label"].toInt());
        }
        // the first station's sheer point and the forward freeboard station's first point
        EXPECT_EQ(f[12], metres ? "1,12,0.3,0.283,1.138,1,1 - Sheer,0,0" : "1,12,300,283,1138,1,1 - Sheer,0,0");
        EXPECT_EQ(f[13], metres ? "2,1,0.8,0,-0.071,0,0 - Normal,3,1" : "2,1,800,0,-71,0,0 - Normal,3,1");
    }

    // -o writes what standard output shows
    const QString out = dir.filePath("points.csv");
    const TRun toFile = RunRav({"offset", "csv", kTextExample, "--full", "-o", out});
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Err.toStdString();
    // With -o the table goes to the file and standard output stays empty.
    EXPECT_TRUE(toFile.Out.isEmpty());
    // The file must match byte for byte what the same command prints without -o.
    EXPECT_EQ(Read(out), RunRav({"offset", "csv", kTextExample, "--full"}).Out);

    // options that do not go together
    EXPECT_EQ(RunRav({"offset", "csv", kTextExample, "--areas", "--full"}).ExitCode, 2);
    EXPECT_EQ(RunRav({"offset", "csv", kTextExample, "--metres"}).ExitCode, 2);
}

TEST(OffsetCommand, BadInputExitsWithTwoNamingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Entity a is 20 characters and each of b to k holds ten references to the one before it, so
    // &k; would expand to 20 × 10^10 = 2 × 10^11 characters. The reader must refuse the file with
    // exit 2.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE z [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c)
        bomb += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                    .arg(QChar(c))
                    .arg(QChar(c - 1))
                    .toUtf8();
    // The yacht name is the only place the top entity is used.
    bomb += "]>\n<ZAN><offset yachtname=\"&k;\"/></ZAN>\n";
    struct Case {
        const char *name;
        QByteArray content;
    };
    // Both the XML and the text reader get damaged inputs. Among them: a station count of 5 with
    // one station following, a point count of two billion, and a word where the station count
    // belongs.
    const Case cases[] = {
        {"empty.off", ""},
        {"truncated.off", "<?xml version=\"1.0\"?>\n<ZAN><offset machine=\"1\"><station x=\"1\""},
        {"nooffset.off", "<?xml version=\"1.0\"?>\n<ZAN><something/></ZAN>\n"},
        {"notanumber.off", "<ZAN><offset machine=\"1\"><station x=\"abc\" label=\"0\" id=\"0\">"
                           "<point y=\"1\" z=\"2\" code=\"0\"/></station></offset></ZAN>"},
        {"bomb.off", bomb},
        {"lyingcount.off", "a,b,c,   1,d,e,    1\n0,0,0,0\n0,0,0,0\n5,10\n100,2,0,0\n0,0,0\n10,10,1\n"},
        {"hugecount.off", "a,b,c,   1,d,e,    1\n0,0,0,0\n0,0,0,0\n1,10\n100,2000000000,0,0\n0,0,0\n"},
        {"countword.off", "a,b,c,   1,d,e,    1\n0,0,0,0\n0,0,0,0\nmany,10\n"},
        {"truncated.bof", QByteArray("\x01\x02\x03\x00\x05", 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = Write(dir, c.name, c.content);
        const QString out = dir.filePath(QStringLiteral("out-") + c.name);
        // Each damaged input goes through info, convert and csv, and every one of them must refuse
        // it the same way.
        const QList<QStringList> runs = {{"offset", "info", in, "--json"},
                                         {"offset", "convert", in, "-o", out},
                                         {"offset", "csv", in}};
        for (const QStringList &args : runs) {
            const TRun run = RunRav(args);
            EXPECT_EQ(run.ExitCode, 2) << args[1].toStdString() << ": " << run.Err.toStdString();
            // The message must name the input file, so it can be traced.
            EXPECT_TRUE(run.Err.contains(c.name)) << args[1].toStdString() << ": " << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty()) << args[1].toStdString();
        }
        // convert never leaves an output behind for a damaged input.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    EXPECT_EQ(RunRav({"offset"}).ExitCode, 2); // no subcommand
}

// The files kept for the readers' tests and the fuzzer: the sound samples
// ("small.*") load, every damaged one is refused naming the file; never a
// crash or a hang.
TEST(OffsetCommand, SeedFilesLoadOrAreRefusedNamingTheFile) {
    // The data directory comes from a compile-time macro, joined to "/offset" by literal
    // concatenation.
    const QDir seeds(QStringLiteral(RAV_TEST_DATA_DIR "/offset"));
    const QStringList files = seeds.entryList(QDir::Files);
    // Guards against an empty or wrong directory, which would let the loop pass without checking
    // anything.
    ASSERT_FALSE(files.isEmpty()) << seeds.path().toStdString();
    for (const QString &name : files) {
        const TRun run = RunRav({"offset", "info", seeds.filePath(name), "--json"});
        // The "small." prefix alone decides whether a seed must load or be refused.
        if (name.startsWith(QLatin1String("small."))) {
            EXPECT_EQ(run.ExitCode, 0) << name.toStdString() << ": " << run.Err.toStdString();
        } else {
            EXPECT_EQ(run.ExitCode, 2) << name.toStdString() << ": " << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(name.toUtf8())) << name.toStdString() << ": " << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty()) << name.toStdString();
        }
    }
}

} // namespace
