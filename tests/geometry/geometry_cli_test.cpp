// rav geometry union: the outlines of a JSON file of curves on standard
// output; a bad file gives exit 2 and a message naming it.

#include "../rav_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

TEST(GeometryCommand, TwoOverlappingSquaresGiveOneOutline) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = Write(dir, "squares.json",
                             R"({"curves": [[[0,0],[2,0],[2,2],[0,2]], [[3,3],[1,3],[1,1],[3,1]]]})");
    const ravprocess::TRun run = ravprocess::RunRav({"geometry", "union", in});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(run.Out);
    const QJsonArray outlines = doc.object().value("outlines").toArray();
    ASSERT_EQ(outlines.size(), 1) << run.Out.toStdString();
    // counter-clockwise from the lowest, then leftmost vertex; the first point not repeated
    const QJsonArray expected = QJsonDocument::fromJson("[[0,0],[2,0],[2,1],[3,1],[3,3],[1,3],[1,2],[0,2]]").array();
    EXPECT_EQ(outlines.at(0).toArray(), expected);
}

TEST(GeometryCommand, BadInputExitsWithTwoNamingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QByteArray content;   // empty name part: the file is not written
        const char *says;
    };
    const Case cases[] = {
        {"point.json", R"({"curves": [[[0,0],[1]]]})", "curve 1, point 2"},
        {"broken.json", "{\"curves\": [", "broken.json"},
        {"empty.json", "", "empty.json"},
    };
    for (const Case &c : cases) {
        const QString in = Write(dir, c.name, c.content);
        const ravprocess::TRun run = ravprocess::RunRav({"geometry", "union", in});
        EXPECT_EQ(run.ExitCode, 2) << c.name;
        EXPECT_TRUE(run.Err.contains(c.says)) << c.name << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty()) << c.name;
    }
    const ravprocess::TRun missing = ravprocess::RunRav({"geometry", "union", dir.filePath("none.json")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_TRUE(missing.Err.contains("none.json"));
    EXPECT_EQ(ravprocess::RunRav({"geometry"}).ExitCode, 2);   // no subcommand
}

} // namespace
