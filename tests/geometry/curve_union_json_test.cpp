// The JSON form of the outline: what it reads, what it writes, and the messages
// for documents it cannot read.

#include "geometry/curve_union_json.h"

#include <gtest/gtest.h>

using namespace geometry;

TEST(UnionOutlineJson, TwoOverlappingSquaresOneGivenClockwise)
{
    const QByteArray in = R"({"curves": [[[0, 0], [2, 0], [2, 2], [0, 2]],
                                         [[1, 1], [1, 3], [3, 3], [3, 1]]]})";
    EXPECT_EQ(UnionOutlineJson(in, QStringLiteral("in.json")),
              QByteArray("{\"outlines\": [[[0, 0], [2, 0], [2, 1], [3, 1], [3, 3], [1, 3], [1, 2], [0, 2]]]}\n"));
}

TEST(UnionOutlineJson, NumbersGoOutInTheirShortestSinglePrecisionForm)
{
    EXPECT_EQ(WriteOutlinesJson({{{0.1f, -2.5f}, {8.0f / 3, 1e-3f}, {1e20f, 0}}, {}}),
              QByteArray("{\"outlines\": [[[0.1, -2.5], [2.6666667, 0.001], [1e+20, 0]], []]}\n"));
    EXPECT_EQ(WriteOutlinesJson({}), QByteArray("{\"outlines\": []}\n"));
}

TEST(UnionOutlineJson, EmptyAndDegenerateInputGivesNoOutlines)
{
    EXPECT_EQ(UnionOutlineJson(R"({"curves": []})", QStringLiteral("a")), QByteArray("{\"outlines\": []}\n"));
    EXPECT_EQ(UnionOutlineJson(R"({"curves": [[], [[1, 1], [2, 2]]]})", QStringLiteral("a")),
              QByteArray("{\"outlines\": []}\n"));
}

TEST(UnionOutlineJson, BadDocumentsNameTheFileAndThePlace)
{
    struct Case {
        const char *name;
        QByteArray json;
        QString message;
    };
    const Case cases[] = {
        {"empty", "", QStringLiteral("c.json: not valid JSON at byte offset 0 (illegal value)")},
        {"cut short", R"({"curves": [[[0, 0], [1)", QStringLiteral("c.json: not valid JSON at byte offset 23")},
        {"array at the top", "[1, 2]", QStringLiteral("c.json: no \"curves\" array in the top-level object")},
        {"curves not an array", R"({"curves": 3})", QStringLiteral("c.json: no \"curves\" array in the top-level object")},
        {"curve not an array", R"({"curves": [[[0, 0]], 5]})", QStringLiteral("c.json: curve 2 is not an array of points")},
        {"point with three numbers", R"({"curves": [[[0, 0], [1, 2, 3]]]})",
         QStringLiteral("c.json: curve 1, point 2 is not a pair of numbers [x, y]")},
        {"text for a number", R"({"curves": [[[0, "1"]]]})",
         QStringLiteral("c.json: curve 1, point 1 is not a pair of numbers [x, y]")},
        {"point not an array", R"({"curves": [[7]]})",
         QStringLiteral("c.json: curve 1, point 1 is not a pair of numbers [x, y]")},
        {"too large for single precision", R"({"curves": [[[0, 0], [1e39, 0]]]})",
         QStringLiteral("c.json: curve 1, point 2 is beyond single precision")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            UnionOutlineJson(c.json, QStringLiteral("c.json"));
            ADD_FAILURE() << "no error";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        }
    }
}
