// Offset points: rounding of coordinates, refused coordinates, the code table,
// poke recognition in both unit systems and the double-back ignore flag.

#include "offset/offset_point.h"
#include "station_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TRoundCase {
    double In;
    double Stored;
};

class PointRounding : public ::testing::TestWithParam<TRoundCase> {};

// Y and Z get the same input so each case checks both setters. The sign check catches -0.4 being
// stored as negative zero instead of plain 0.
TEST_P(PointRounding, YAndZRoundHalvesAwayFromZero) {
    TStation s;
    TStationPoint *p = s.CreatePoint(7, 7);
    p->SetY(GetParam().In);
    p->SetZ(GetParam().In);
    EXPECT_EQ(p->Y(), GetParam().Stored);
    EXPECT_EQ(p->Z(), GetParam().Stored);
    EXPECT_FALSE(std::signbit(p->Y()) && p->Y() == 0) << "no negative zero";
}

// Halves round away from zero in both directions: 12.5 gives 13, -12.5 gives -13 and 2.5 gives 3,
// not the even 2. The 2.4999 case shows there is no rounding in two steps. ±1e9 are stored
// unchanged, while 1e9 + 1 is refused in the next test.
INSTANTIATE_TEST_SUITE_P(Cases, PointRounding,
                         ::testing::Values(TRoundCase{12.5, 13}, TRoundCase{-12.5, -13}, TRoundCase{12.49, 12},
                                           TRoundCase{-12.51, -13}, TRoundCase{2.4999, 2},
                                           TRoundCase{-0.4, 0}, TRoundCase{2.5, 3}, TRoundCase{1e9, 1e9},
                                           TRoundCase{-1e9, -1e9}));

// Each value gets a fresh station with a point at (100, 200). A refused Y must name "Y value". Z
// and the station's X must refuse the same values. Afterwards Y, Z and X must still hold 100, 200
// and 0, so a refusal leaves nothing half written.
TEST(PointCoordinates, UnusableValuesAreRefusedAndLeaveThePointAsItWas) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e9 + 1, -2e9};
    for (double v : bad) {
        TStation s;
        TStationPoint *p = s.CreatePoint(100, 200);
        try {
            p->SetY(v);
            // Reached only if SetY did not throw. The throw is caught by hand rather than with
            // EXPECT_THROW so its message can be checked.
            ADD_FAILURE() << "Y " << v << " was accepted";
        } catch (const EOffsetError &e) {
            EXPECT_TRUE(e.Message().startsWith("Y value")) << e.Message().toStdString();
        }
        EXPECT_THROW(p->SetZ(v), EOffsetError);
        EXPECT_THROW(s.SetX(v), EOffsetError);
        EXPECT_EQ(p->Y(), 100);
        EXPECT_EQ(p->Z(), 200);
        EXPECT_EQ(s.X(), 0);
    }
}

// The zig-zag (0,0), (0,100), (10,0), (20,100) doubles back at index 1. The change is judged on
// the stored value: 10.4 rounds to 10, which is equal to the old Y, so the index survives. 11
// differs and resets the index to -1.
TEST(PointCoordinates, ChangingAValueClearsTheStationsDoubleBackButAnEqualOneDoesNot) {
    TStation s;
    Fill(s, {{0, 0}, {0, 100}, {10, 0}, {20, 100}});
    ASSERT_EQ(s.DetectDoubleBack(false), 1);
    s.Point(2)->SetY(10.4); // rounds to the stored 10
    EXPECT_EQ(s.DoubleBackIndex(), 1);
    s.Point(2)->SetY(11);
    EXPECT_EQ(s.DoubleBackIndex(), -1);
}

// Codes from 0 to 18 are kept, and anything larger, up to 65535, is stored as 18. A negative code
// is refused, not clamped. CodeStr formats "<code> - <name>" and returns "?" outside 0..18. So 19
// has no name even though SetCode never stores it.
TEST(PointCodes, CodesAbove17AreStoredAs18AndNamedByTheTable) {
    TStationPoint p;
    const int in[] = {0, 7, 17, 18, 25, 65535};
    const int stored[] = {0, 7, 17, 18, 18, 18};
    for (size_t i = 0; i < std::size(in); ++i) {
        p.SetCode(in[i]);
        EXPECT_EQ(p.Code(), stored[i]) << in[i];
    }
    EXPECT_THROW(p.SetCode(-1), EOffsetError);
    EXPECT_EQ(CodeStr(0), "0 - Normal");
    EXPECT_EQ(CodeStr(7), "7 - Prop. Aperture Top");
    EXPECT_EQ(CodeStr(13), "13 - Do NOT Clip Station (3% MB)");
    EXPECT_EQ(CodeStr(18), "18 - First point of a separation (floater)");
    EXPECT_EQ(CodeStr(19), "?");
    EXPECT_EQ(CodeStr(-1), "?");
}

// Holds a unit system, a half-breadth, a code, and whether IsPoke must report a poke.
struct TPokeCase {
    bool Metric;
    double Y;
    int Code;
    bool Poke;
};

class PokeRecognition : public ::testing::TestWithParam<TPokeCase> {};

// The owner's FMetric flag picks the threshold, so the station is built with the owner for the
// point to read it. Z is 0 in every case.
TEST_P(PokeRecognition, ByCodeOrByAHalfBreadthBelowTheThreshold) {
    TTestOwner file;
    file.FMetric = GetParam().Metric;
    TStation s(&file);
    TStationPoint *p = s.CreatePoint(GetParam().Y, 0);
    p->SetCode(GetParam().Code);
    EXPECT_EQ(p->IsPoke(), GetParam().Poke);
}

// With code 0 the imperial threshold lies between -30 (no poke) and -31 (poke), and the metric one
// between -91 and -92. At a positive Y of 500, codes 2, 8, 9, 10 and 11 make a poke while 1, 3 and
// 12 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PokeRecognition,
    ::testing::Values(TPokeCase{false, -31, 0, true}, TPokeCase{false, -30, 0, false},
                      TPokeCase{true, -91, 0, false}, TPokeCase{true, -92, 0, true}, TPokeCase{true, 500, 2, true},
                      TPokeCase{true, 500, 8, true}, TPokeCase{true, 500, 9, true}, TPokeCase{true, 500, 10, true},
                      TPokeCase{true, 500, 11, true}, TPokeCase{true, 500, 3, false},
                      TPokeCase{true, 500, 12, false}, TPokeCase{true, 500, 1, false}));

// IgnoreDoubleBack reports a point's own flag or the flag of the point before it. Setting point 1
// makes points 1 and 2 report true, and points 0 and 3 false. With point 0 set and point 1
// cleared, point 1 still reports true because it reads point 0. Point 2 then reports false.
TEST(PointFlags, IgnoreDoubleBackReadsThePreviousPointsFlagButNotTheNext) {
    TStation s;
    Fill(s, {{0, 0}, {0, 100}, {0, 200}, {0, 300}});
    s.Point(1)->SetIgnoreDoubleBack(true);
    EXPECT_FALSE(s.Point(0)->IgnoreDoubleBack());
    EXPECT_TRUE(s.Point(1)->IgnoreDoubleBack());
    EXPECT_TRUE(s.Point(2)->IgnoreDoubleBack());
    EXPECT_FALSE(s.Point(3)->IgnoreDoubleBack());
    s.Point(0)->SetIgnoreDoubleBack(true);
    s.Point(1)->SetIgnoreDoubleBack(false);
    EXPECT_TRUE(s.Point(0)->IgnoreDoubleBack()) << "the first point has no predecessor to read";
    EXPECT_TRUE(s.Point(1)->IgnoreDoubleBack());
    EXPECT_FALSE(s.Point(2)->IgnoreDoubleBack());
}

// The bounds are read before the counters are captured, so only SetModified's own effect is
// measured. That effect is a dirty station, more file changes and exactly one more area change.
TEST(PointFlags, ModifiedMarksTheStationAndItsFileAndCountsAnAreaChange) {
    TTestOwner file;
    TStation &s = *file.CreateStation(0, 0);
    Fill(s, {{0, 0}, {100, 100}});
    s.MaxY();
    const int changes = file.Changes, areaChanges = s.AreaChangeCount();
    s.Point(1)->SetModified(true);
    EXPECT_TRUE(s.Dirty());
    EXPECT_GT(file.Changes, changes);
    EXPECT_EQ(s.AreaChangeCount(), areaChanges + 1);
}

// The last two Heel arguments are the pivot's Y and Z. Pitch turns the station's X and the point's
// Z together but moves only Z.
TEST(PointTransforms, HeelTurnsAboutThePivotAndPitchReportsTheXItWouldMove) {
    TStation s;
    s.SetX(1000);
    TStationPoint *p = s.CreatePoint(100, 0);
    // (100, 0) turned by 90° about (0, 0) lands on (0, 100).
    p->Heel(90, 0, 0);
    EXPECT_EQ(p->Y(), 0);
    EXPECT_EQ(p->Z(), 100);
    p->Heel(-90, 0, 100); // about its own position: stays
    EXPECT_EQ(p->Y(), 0);
    EXPECT_EQ(p->Z(), 100);

    TStationPoint *q = s.CreatePoint(50, 0);
    EXPECT_NEAR(q->Pitch(90, 0, 0), 1000, 1e-9); // X 1000 turns to X' 0
    EXPECT_EQ(q->Z(), 1000);
    EXPECT_EQ(s.X(), 1000) << "pitch leaves X";
    EXPECT_EQ(q->Y(), 50);
}

// 100 hundredths of a foot is 304.8 mm, stored as 305. -33 is -100.584 mm, which rounds away from
// zero to -101.
TEST(PointTransforms, ConvertToMetricTurnsHundredthsOfAFootIntoWholeMillimetres) {
    TStationPoint p;
    p.SetY(100);
    p.SetZ(-33);
    p.ConvertToMetric();
    EXPECT_EQ(p.Y(), 305);  // 304.8
    EXPECT_EQ(p.Z(), -101); // −100.584
}

} // namespace

namespace {

// As3D gives (station X, Y, Z), and ToCSV writes the same three values with one decimal each.
// Starboard drawing negates Y in As3D only when the owner is a floater file. A station with SID 1
// negates Y in ToCSV but not in As3D.
TEST(PointExport, As3DMirrorsAStarboardFloaterAndToCSVMirrorsPort) {
    TTestOwner file;
    TStation &s = *file.CreateStation(1500, 2);
    TStationPoint *p = s.CreatePoint(300, -40);
    geometry::TVector v = p->As3D();
    EXPECT_EQ(v.x, 1500);
    EXPECT_EQ(v.y, 300);
    EXPECT_EQ(v.z, -40);
    EXPECT_EQ(p->ToCSV(), "1500.0,300.0,-40.0");
    file.FDrawSide = TDrawSide::dsStbd;
    EXPECT_EQ(p->As3D().y, 300) << "only a floater is mirrored";
    file.FIsFloater = true;
    EXPECT_EQ(p->As3D().y, -300);
    file.FIsFloater = false;
    s.SetSID(1);
    EXPECT_EQ(p->ToCSV(), "1500.0,-300.0,-40.0");
    EXPECT_EQ(p->As3D().y, 300);
    // A point that belongs to no station takes 0 as its X.
    TStationPoint lone;
    lone.SetY(5);
    EXPECT_EQ(lone.As3D().x, 0) << "no owner, no X";
}

} // namespace
