// rav offset draw, run as a separate process: the pictures it writes, and
// what it refuses (exit 2, a message naming the file or option, no picture).

#include "../rav_process.h"
#include "cli_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using offsetclitest::Write;
using offsetclitest::Read;
using offsetclitest::kTextExample;
using offsetclitest::kXmlExample;

using ravprocess::RunRav;
using ravprocess::TRun;

// Pixels that are neither white nor the grey of the axes.
int Drawn(const QImage &image) {
    // Counts pixels that are neither pure white nor the axis grey of 128, i.e. the pixels
    // something was drawn on.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += c != qRgb(255, 255, 255) && c != qRgb(128, 128, 128);
        }
    return n;
}

TEST(OffsetDrawCli, EveryViewAsPngAndSvg) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase {
        QStringList args;
        QSize size;
    } cases[] = {
        {{"--view", "body"}, {800, 600}},
        {{"--view", "body", "--station", "12", "--silhouette"}, {800, 600}},
        {{"--view", "profile", "--size", "640x240"}, {640, 240}},
        {{"--view", "profile", "--station", "3"}, {800, 600}},
        {{"--view", "plan"}, {800, 600}},
        {{"--view", "areas", "--size", "300x200"}, {300, 200}},
        {{"--view", "3d", "--waterlines", "--buttocks"}, {800, 600}},
        {{"--view", "3d", "--no-stations", "--azimuth", "-30", "--elevation", "40", "--distance", "150",
          "--perspective", "40"},
         {800, 600}},
    };
    // n numbers the cases so each one writes its own v<n>.png and v<n>.svg and none needs --force.
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        for (const QString &ext : {QStringLiteral("png"), QStringLiteral("svg")}) {
            const QString out = dir.filePath(QStringLiteral("v%1.%2").arg(n).arg(ext));
            // The output's extension alone selects PNG or SVG.
            const TRun run = RunRav(QStringList{"offset", "draw", kXmlExample, "-o", out} + c.args);
            ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty());
            const QByteArray bytes = Read(out);
            if (ext == QLatin1String("png")) {
                QImage image;
                ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
                // Without --size the picture is 800 × 600; --size WxH sets width by height.
                EXPECT_EQ(image.size(), c.size);
                EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // white, the margin left free
                // More than 200 drawn pixels, so a picture holding only axes and margin fails.
                EXPECT_GT(Drawn(image), 200);
            } else {
                // The SVG is checked as text only: its viewBox must match the pixel size and the
                // file must end with the closing svg tag.
                EXPECT_TRUE(bytes.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"")
                                               .arg(c.size.width())
                                               .arg(c.size.height())
                                               .toUtf8()));
                EXPECT_TRUE(bytes.trimmed().endsWith("</svg>"));
            }
        }
        ++n;
    }
}

TEST(OffsetDrawCli, LegacyTextFileDraws) {
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    const TRun run = RunRav({"offset", "draw", kTextExample, "--view", "profile", "-o", out});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // A legacy text file draws at the default size too.
    EXPECT_TRUE(QImage(out).size() == QSize(800, 600));
}

TEST(OffsetDrawCli, SparseFilesDrawEveryView) {
    QTemporaryDir dir;
    const QByteArray head = "<?xml version=\"1.0\"?>\n<ZAN>\n <offset time=\"09:40\" date=\"14.12.26\" measurer=\"JDS\" "
                            "machine=\"3\" filename=\"S\" yachtname=\"S\" series=\"1\" loa=\"10\">\n";
    const QByteArray tail = " </offset>\n</ZAN>\n";
    // A header with no stations at all.
    const QString none = Write(dir, "none.off", head + tail);
    // A station of one point, one of two points and one without points.
    const QString sparse = Write(dir, "sparse.off",
                                 head +
                                     "  <station x=\"300\" label=\"1\" id=\"0\"><point y=\"100\" z=\"500\" code=\"1\"/></station>\n"
                                     "  <station x=\"800\" label=\"2\" id=\"0\"><point y=\"0\" z=\"-71\" code=\"0\"/>"
                                     "<point y=\"122\" z=\"37\" code=\"0\"/></station>\n"
                                     "  <station x=\"1800\" label=\"0\" id=\"0\"></station>\n" +
                                     tail);
    const QList<QStringList> views = {{"--view", "body", "--silhouette"}, {"--view", "profile"}, {"--view", "plan"},
                                      {"--view", "areas"}, {"--view", "3d", "--waterlines", "--buttocks"}};
    for (const QString &file : {none, sparse})
        for (const QStringList &view : views) {
            SCOPED_TRACE((file + " " + view.join(' ')).toStdString());
            const QString out = dir.filePath("out.png");
            // --force because every run writes to the same out.png.
            const TRun run = RunRav(QStringList{"offset", "draw", file, "-o", out, "--force"} + view);
            EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            // A picture that failed to load gives a null QImage, whose size differs from 800 ×
            // 600, so a failure shows here.
            EXPECT_EQ(QImage(out).size(), QSize(800, 600));
        }
}

TEST(OffsetDrawCli, BadInputExitsTwoAndWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray example = Read(kXmlExample);
    ASSERT_FALSE(example.isEmpty());
    // The first half of the XML example, cut off in the middle.
    const QString damaged = Write(dir, "damaged.off", example.left(example.size() / 2));
    const QString empty = Write(dir, "empty.off", QByteArray());
    const QString out = dir.filePath("out.png");
    struct TCase {
        QStringList args;
        const char *says; // in the message
    } cases[] = {
        {{kXmlExample, "--view", "side", "-o", out}, "side"},
        {{kXmlExample, "--view", "body", "--station", "0", "-o", out}, "--station"},
        {{kXmlExample, "--view", "body", "--station", "9999", "-o", out}, "--station 9999"},
        {{kXmlExample, "--view", "profile", "--station", "-1", "-o", out}, "--station"},
        {{kXmlExample, "--view", "body", "--size", "800", "-o", out}, "--size"},
        {{kXmlExample, "--view", "body", "--size", "0x600", "-o", out}, "--size"},
        {{kXmlExample, "--view", "body", "--size", "9000x600", "-o", out}, "--size"},
        {{kXmlExample, "--view", "body", "--size", "axb", "-o", out}, "--size"},
        {{kXmlExample, "--view", "3d", "--azimuth", "nan", "-o", out}, "--azimuth"},
        {{kXmlExample, "--view", "3d", "--elevation", "inf", "-o", out}, "--elevation"},
        {{kXmlExample, "--view", "3d", "--distance", "-inf", "-o", out}, "--distance"},
        {{kXmlExample, "--view", "3d", "--distance", "0", "-o", out}, "--distance"},
        {{kXmlExample, "--view", "3d", "--perspective", "NaN", "-o", out}, "--perspective"},
        {{kXmlExample, "--view", "3d", "--perspective", "151", "-o", out}, "--perspective"},
        {{kXmlExample, "--view", "plan", "--waterlines", "-o", out}, "--waterlines"},
        {{kXmlExample, "--view", "body", "--azimuth", "10", "-o", out}, "--azimuth"},
        {{kXmlExample, "--view", "body", "-o", dir.filePath("missing/out.png")}, "does not exist"},
        {{kXmlExample, "--view", "body", "-o", dir.filePath("out.jpg")}, ".png or .svg"},
        {{damaged, "--view", "body", "-o", out}, "damaged.off"},
        {{empty, "--view", "body", "-o", out}, "empty.off"},
        {{dir.filePath("none.off"), "--view", "body", "-o", out}, "none.off"},
    };
    // Each bad option value, unknown view, option that does not fit the view, bad output path, and
    // damaged, empty or missing input must be refused.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TRun run = RunRav(QStringList{"offset", "draw"} + c.args);
        EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
        // The message names the option, the value or the file at fault.
        EXPECT_TRUE(run.Err.contains(c.says)) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        // Nothing written, not even a temporary file.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Only the two inputs written above may exist; none.off was never created and no out.png
        // may appear.
        EXPECT_EQ(left, QStringList({"damaged.off", "empty.off"}));
    }
}

TEST(OffsetDrawCli, ExistingOutputIsKeptUnlessForced) {
    QTemporaryDir dir;
    const QString out = Write(dir, "keep.png", "not a picture");
    // Without --force an existing picture path is refused with exit 2, and the message names it.
    TRun run = RunRav({"offset", "draw", kXmlExample, "--view", "plan", "-o", out});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.contains("keep.png")) << run.Err.toStdString();
    // The refused run leaves the file's bytes as they were.
    EXPECT_EQ(Read(out), QByteArray("not a picture"));
    run = RunRav({"offset", "draw", kXmlExample, "--view", "plan", "-o", out, "--force"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // With --force the text is replaced by a real PNG at the default size.
    EXPECT_EQ(QImage(out).size(), QSize(800, 600));
}

} // namespace
