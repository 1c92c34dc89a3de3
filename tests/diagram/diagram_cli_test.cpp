// rav diagram as a script runs it: its outputs, its usage errors and its
// refusals, which write nothing and leave an existing output as it was.

#include "../qt_printers.h"

#include "record/dat_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include "../rav_process.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ravprocess::TRun;

// rav diagram with `arguments`.
TRun RunRav(const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    // Prefixes the diagram subcommand so each test passes only its own arguments; the environment
    // defaults to the system one and is replaced only where a test needs a different display
    // setup.
    return ravprocess::RunRav(QStringList{QStringLiteral("diagram")} + arguments, env);
}

// RAV_SOURCE_DIR is a string literal joined at compile time with the examples prefix, so the
// result is an absolute path into the source tree's examples folder.
QString Example(const char *name) { return QStringLiteral(RAV_SOURCE_DIR "/examples/") + QLatin1String(name); }

// Reads a whole file for comparison against expected contents.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    // An unreadable or absent file yields the text "(missing)" rather than empty bytes, so a check
    // that expects old contents fails with a readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Writes raw bytes, used for damaged inputs and for the placeholder contents of outputs that must
// survive a refusal.
void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A failed ASSERT inside this void helper ends only the helper; the calling test keeps running
    // and then fails on the missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets a named real field through the record's field lookup, so the name must be one the record
// has.
void SetFloat(TZanDatRecord &r, const char *name, double v) {
    r.GetDatField(QString::fromLatin1(name))->SetValue(TFieldValue::Real(v));
}

// A small yacht whose mainsail has the given half girth and foot.
void SaveYacht(const QString &path, double mgm, double e) {
    // Only the mainsail's MGM and the foot E vary; with both set to 4 the girth placement fails,
    // which the refusal test relies on.
    TZanDatRecord r;
    r.Field_Override->SetAsString(QStringLiteral("RAV"));
    r.Field_YachtName->SetAsString(QStringLiteral("Tern"));
    // The rig dimensions stay fixed so that the only difference between yachts saved here is the
    // mainsail pair.
    for (const auto &[name, v] : std::vector<std::pair<const char *, double>>{
             {"P", 12}, {"E", e}, {"BAS", 1.5}, {"J", 3.8}, {"IG", 12.4}, {"SFJ", 0.1}, {"MDL1", 0.2}, {"LOA", 10}})
        SetFloat(r, name, v);
    // The mainsail row is opened with Append, filled, then committed with Post; the fields are set
    // between those two calls.
    TSailRecord &main = *r.Sails().Sail(TSailKind::skMain);
    main.DataSet.Append();
    main.SailField(QStringLiteral("SailId")).SetAsString(QStringLiteral("M1"));
    main.SailField(QStringLiteral("Active")).SetAsBoolean(true);
    main.SailField(QStringLiteral("MGM")).SetAsFloat(mgm);
    main.DataSet.Post();
    // The saved file is later given to the command as its input.
    r.SaveDat(path, false, false);
}

} // namespace

// One run writes all three formats; the PNG must be exactly the requested side, 32 bits deep with
// an alpha channel, yet fully opaque at the corner.
TEST(DiagramCommand, WritesPngSvgAndPdfOfTheRequestedSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("aurora.png"), svg = dir.filePath("aurora.svg"), pdf = dir.filePath("aurora.pdf");
    const TRun run = RunRav({Example("Aurora.dxt"), "-o", png, "--svg", svg, "--pdf", pdf, "--size", "800"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Asking only for files leaves standard output empty.
    EXPECT_TRUE(run.Out.isEmpty());
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(800, 800));
    EXPECT_EQ(image.depth(), 32);
    EXPECT_TRUE(image.hasAlphaChannel());
    // An alpha of 255 at pixel (0,0) shows the background is painted and not left transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    const QByteArray svgText = ReadAll(svg);
    // The SVG's viewBox carries the same 800 by 800 side as the PNG.
    EXPECT_TRUE(svgText.contains("viewBox=\"0 0 800 800\""));
    // The example's yacht name appears in capitals as text in the drawing.
    EXPECT_TRUE(svgText.contains(">AURORA</text>"));
    // A PDF starts with its signature bytes "%PDF-".
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
    // nothing but the outputs: no temporary file stays behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// Without --size the picture takes the document's own side of 1654 pixels, and a .dat input is
// read as well as .dxt.
TEST(DiagramCommand, DocumentSizeByDefaultAndALegacyFile) {
    QTemporaryDir dir;
    const QString png = dir.filePath("petrel.png");
    const TRun run = RunRav({Example("Petrel.dat"), "-o", png});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1654, 1654));
}

// --xml writes the diagram document itself to standard output, with the width and height already
// set from --size.
TEST(DiagramCommand, XmlIsTheDiagramDocumentAfterTheSide) {
    const TRun run = RunRav({Example("Kittiwake.dxt"), "--xml", "--size", "640"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const xml::Document doc = xml::Document::parseText(run.Out, QStringLiteral("stdout"));
    EXPECT_EQ(doc.root().name(), "boat");
    EXPECT_EQ(doc.root().firstChildElement("width").text(), "640");
    EXPECT_EQ(doc.root().firstChildElement("height").text(), "640");
    EXPECT_EQ(doc.root().firstChildElement("yachtName").text(), "Kittiwake");
}

// --json carries the family flags, the loaded fields and the computed layout; every listed layout
// key must be a number.
TEST(DiagramCommand, JsonHasTheFieldsAndTheLayout) {
    const TRun run = RunRav({Example("Albatross.dxt"), "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(run.Out).object();
    EXPECT_TRUE(o["superyacht"].toBool());
    EXPECT_FALSE(o["multihull"].toBool());
    EXPECT_TRUE(o["show_measurements"].toBool());
    const QJsonObject fields = o["fields"].toObject();
    for (const char *key : {"loa", "loay", "mdl1Print", "have_girths_jib", "mgl_measured", "area_jib_unit",
                            "area_code0_color", "foretriangles"})
        EXPECT_TRUE(fields.contains(key)) << key;
    EXPECT_TRUE(fields["foretriangles"].isArray());
    const QJsonObject layout = o["layout"].toObject();
    for (const char *key : {"width", "height", "scale", "font_scale", "left", "top", "u", "boat_front", "boat_back",
                            "boat_top", "stem", "sheer_angle", "transm_x"})
        EXPECT_TRUE(layout[key].isDouble()) << key;
    // No --size was given, so the layout width is the default 1654.
    EXPECT_EQ(layout["width"].toInt(), 1654);
    EXPECT_NEAR(layout["font_scale"].toDouble(), 24.09, 0.01);
    // The layout places the back of the boat at minus the length overall taken from the fields.
    EXPECT_DOUBLE_EQ(layout["boat_back"].toDouble(), -fields["loa"].toDouble());
}

// Each usage error exits with code 2, prints nothing on standard output and never creates the -o
// target, even where -o itself was well formed.
TEST(DiagramCommand, UsageErrors) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");
    // The cases cover no output option, --xml together with --json, a side just outside 50 to 6000
    // at either end (49 and 6001), a side that is not a number, and no input file.
    struct {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{Example("Aurora.dxt")}, "at least one of --xml, --json, -o, --svg, --pdf"},
        {{Example("Aurora.dxt"), "--xml", "--json"}, "--json"},
        {{Example("Aurora.dxt"), "-o", out, "--size", "49"}, "--size 49 is outside the range 50 to 6000"},
        {{Example("Aurora.dxt"), "-o", out, "--size", "6001"}, "--size 6001 is outside the range 50 to 6000"},
        {{Example("Aurora.dxt"), "-o", out, "--size", "big"}, "--size"},
        {{"-o", out}, "FILE"},
    };
    // SCOPED_TRACE labels every failure with the joined argument list of its case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const TRun run = RunRav(c.arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
        // The same out path is shared by all cases, so a file left by an earlier case would also
        // fail the later ones.
        EXPECT_FALSE(QFile::exists(out));
    }
}

// Each refusal names the file or the output, writes nothing and leaves an
// existing output as it was.
TEST(DiagramCommand, RefusalsLeaveTheOutputsAlone) {
    // Four bad inputs and two existing outputs are prepared in one folder, and every refusal must
    // leave that folder as it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = dir.filePath("damaged.dxt");
    // The XML stops inside an element, so reading the record fails and the message names the
    // damaged file.
    WriteAll(damaged, "<?xml version=\"1.0\"?><ZAN><INPUT><FIELD fieldname=\"P\" value=\"12\"");
    const QString empty = dir.filePath("empty.dxt");
    // A default record is saved; it has nothing to draw, so pictures and JSON are refused.
    TZanDatRecord().SaveDat(empty, false, false);
    const QString girths = dir.filePath("girths.dxt");
    // MGM equal to E (both 4) cannot be placed on the mainsail, which gives the girth error.
    SaveYacht(girths, 4, 4);   // the half girth as long as the foot
    QByteArray transom = ReadAll(Example("Aurora.dxt"));
    // The example's Trnsm value is replaced with a non-integer; if the example's text changes, the
    // replacement matches nothing and this case fails.
    transom.replace("fieldname=\"Trnsm\" value=\"3\"", "fieldname=\"Trnsm\" value=\"x2\"");
    const QString badTransom = dir.filePath("transom.dxt");
    WriteAll(badTransom, transom);

    // Existing outputs with marker contents let each case show that a refusal neither overwrites
    // nor deletes them.
    const QString png = dir.filePath("old.png"), svg = dir.filePath("old.svg");
    WriteAll(png, "the old picture");
    WriteAll(svg, "the old drawing");
    // A folder that is never created, so an SVG path inside it cannot be written.
    const QString noFolder = dir.filePath("no such folder");
    struct {
        QString file;
        QStringList outputs;
        QString message;
        // What the message must also contain: the input file for record problems, the output path
        // for output problems.
        QString names;   // the file or the output the message names
    } cases[] = {
        {damaged, {"-o", png, "--svg", svg}, "damaged.dxt", damaged},
        {empty, {"-o", png, "--svg", svg}, "Nothing to draw", empty},
        {empty, {"--json"}, "Nothing to draw", empty},
        {girths, {"-o", png, "--svg", svg}, "check mainsail girths (xa=xb)", girths},
        {badTransom, {"-o", png}, "trnsm: \"x2\" is not a valid integer value", badTransom},
        {Example("Aurora.dxt"), {"-o", png, "--svg", noFolder + "/a.svg"}, "does not exist", noFolder},
        {Example("Aurora.dxt"), {"-o", png, "--pdf", dir.path()}, "is a folder", dir.path()},
    };
    // The loop covers the damaged file, the empty record (once for pictures and once for JSON),
    // the bad girths, the bad transom, a missing output folder and an output path that is a
    // folder.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The input file comes first, then the output options of the case.
        const TRun run = RunRav(QStringList{c.file} + c.outputs);
        EXPECT_EQ(run.ExitCode, 2);
        // Standard error is decoded with the local 8-bit encoding before comparison with the
        // QString paths.
        const QString err = QString::fromLocal8Bit(run.Err);
        EXPECT_TRUE(err.contains(c.message)) << run.Err.toStdString();
        EXPECT_TRUE(err.contains(c.names)) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(ReadAll(png), "the old picture");
        EXPECT_EQ(ReadAll(svg), "the old drawing");
        // Six files are expected: the four inputs plus old.png and old.svg, so any temporary file
        // would raise the count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6) << "no temporary file left";
    }
    // the document of a record without extent is still there
    const TRun xml = RunRav({empty, "--xml"});
    EXPECT_EQ(xml.ExitCode, 0) << xml.Err.toStdString();
    EXPECT_TRUE(xml.Out.contains("<boat"));
}

// The display variable points at a display that does not exist and the platform override is
// removed, so the command must still render without a display.
TEST(DiagramCommand, DrawsOffscreenEvenWithADisplaySet) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));   // no such display
    const QString png = dir.filePath("a.png");
    const TRun run = RunRav({Example("Osprey_2019.dxt"), "-o", png, "--size", "300"}, env);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The PNG takes the requested side of 300 pixels.
    EXPECT_EQ(QImage(png).size(), QSize(300, 300));
}
