// Stations: SID and label, colours, hint, special points, bounds, ordering,
// search, area, interpolation, transforms, thinning, double backs, clipping.

#include "offset/offset_station.h"
#include "station_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Used as the floater line's Y when there is none. FloaterY reports it for a section without a
// separation point, and an owner holding it makes FloaterBottom and FloaterTop null.
constexpr double Inf = std::numeric_limits<double>::infinity();

// A keeled section, from the fin's tip up: fin (0..2), poke (3), canoe body
// (4..7) with the sheer at 6 and one point above it.
void Keeled(TStation &s) {
    // The fin runs at Y 0..50 from Z -1500 to -600. The poke at Y -100 lies inboard of the
    // centreline, between the fin's top and the canoe body's foot at Z -500.
    Fill(s, {{0, -1500}, {50, -1400}, {50, -600}, {-100, -550, 2}, {0, -500}, {800, -300}, {1500, 200, 1},
             {1450, 300}});
}

// ---------------------------------------------------------------- identity

TEST(StationIdentity, SidOutsideZeroToThreeIsRefusedWithItsValue) {
    // SetSID accepts 0 to 3. The message quotes the refused value, and after both refusals the
    // last accepted SID, 3, is still stored.
    TStation s;
    s.SetSID(3);
    try {
        s.SetSID(4);
        ADD_FAILURE() << "SID 4 accepted";
    } catch (const EOffsetError &e) {
        EXPECT_EQ(e.Message(), "unknown SID \"4\"");
    }
    EXPECT_THROW(s.SetSID(-1), EOffsetError);
    EXPECT_EQ(s.SID(), 3);
}

// Labels 0 to 4 have names and 5 gives "?". SetSLabel stores an unknown label without throwing,
// and only SLabelIsValid reports it.
TEST(StationIdentity, LabelNamesAndValidity) {
    EXPECT_EQ(StationLabelToStr(0), "None");
    EXPECT_EQ(StationLabelToStr(2), "Freeboard Aft");
    EXPECT_EQ(StationLabelToStr(4), "Propeller Hub");
    EXPECT_EQ(StationLabelToStr(5), "?");
    TStation s;
    s.SetSLabel(4);
    EXPECT_TRUE(s.SLabelIsValid());
    s.SetSLabel(5);
    EXPECT_FALSE(s.SLabelIsValid());
}

// SID 1 is red, 2 green, 3 blue and 0 grey. The owner's FOverlayed flag lightens red and green,
// turns blue into cyan and leaves grey as it is. A point takes its station's colour.
TEST(StationIdentity, ColourBySideLighterAsOverlay) {
    struct {
        int SID;
        QColor Normal, Overlay;
    } cases[] = {{1, {255, 0, 0}, {255, 200, 200}},
                 {2, {0, 255, 0}, {210, 255, 210}},
                 {3, {0, 0, 255}, {0, 255, 255}},
                 {0, {128, 128, 128}, {128, 128, 128}}};
    TTestOwner file;
    TStation s(&file);
    TStationPoint *p = s.CreatePoint(0, 0);
    for (const auto &c : cases) {
        s.SetSID(c.SID);
        file.FOverlayed = false;
        EXPECT_EQ(s.Color(), c.Normal) << c.SID;
        EXPECT_EQ(p->Color(), c.Normal) << c.SID;
        file.FOverlayed = true;
        EXPECT_EQ(s.Color(), c.Overlay) << c.SID;
    }
}

// X 1499.6 is shown rounded to 1500. The station number is the station's place in its file counted
// from 1: the third one created is 3. SID 1 reads "Port", and an unknown label shows as "?" with
// its number.
TEST(StationIdentity, HintNamesPositionSideAndLabel) {
    TTestOwner file;
    file.CreateStation(0, 0);
    file.CreateStation(700, 2);
    TStation *s = file.CreateStation(1499.6, 1);
    s->SetSLabel(1);
    EXPECT_EQ(s->Hint(), "X=1500, Station=3, Port, Freeboard Forward (1)");
    s->SetSLabel(9);
    EXPECT_EQ(s->Hint(), "X=1500, Station=3, Port, ? (9)");
}

// The copy is a new station with the same X, SID, label and point values, and every copied point
// is owned by the copy.
TEST(StationIdentity, CopyFromAndCreateCopyTakeXSideLabelAndPoints) {
    TTestOwner file;
    TStation *src = file.CreateStation(1200, 2);
    src->SetSLabel(3);
    Keeled(*src);
    TStation *copy = src->CreateCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src);
    EXPECT_EQ(copy->X(), 1200);
    EXPECT_EQ(copy->SID(), 2);
    EXPECT_EQ(copy->SLabel(), 3);
    ASSERT_EQ(copy->Count(), src->Count());
    for (int i = 0; i < src->Count(); ++i) {
        EXPECT_EQ(copy->Point(i)->Y(), src->Point(i)->Y());
        EXPECT_EQ(copy->Point(i)->Z(), src->Point(i)->Z());
        EXPECT_EQ(copy->Point(i)->Code(), src->Point(i)->Code());
        EXPECT_EQ(copy->Point(i)->Owner(), copy);
    }
    // A station with no owner gives no copy.
    TStation lone;
    EXPECT_EQ(lone.CreateCopy(), nullptr);
}

// ---------------------------------------------------------------- special points

TEST(StationSpecialPoints, KeeledSection) {
    // Point 6 is the sheer by its code 1 even though point 7 lies higher, and point 0 is deep as
    // the lowest. The poke carries code 2. The top appendage is the point just below the poke and
    // the before-poke point the one just above it. DeepNoPokePoint is null because the section has
    // a poke, so the deep point is reported by DeepPokePoint.
    TStation s;
    Keeled(s);
    EXPECT_EQ(s.SheerPoint(), s.Point(6));
    EXPECT_EQ(s.DeepPoint(), s.Point(0));
    EXPECT_EQ(s.PokePoint(), s.Point(3));
    EXPECT_EQ(s.TopAppendagePoint(), s.Point(2));
    EXPECT_EQ(s.BeforePokePoint(), s.Point(4));
    EXPECT_EQ(s.DeepNoPokePoint(), nullptr);
    EXPECT_EQ(s.DeepPokePoint(), s.Point(0));
    // the walk down from the top stops at the poke: the lowest canoe-body point
    EXPECT_EQ(s.ClipPointIndex, -1) << "not searched before the bounds are read";
    // Reading ClipPoint runs the search that ClipPointIndex was still waiting for.
    EXPECT_EQ(s.ClipPoint(), s.Point(4));
    EXPECT_TRUE(s.Point(4)->IsClip());
    EXPECT_EQ(s.HullProfilePoint(), s.Point(4));
    EXPECT_EQ(s.TopPoint(), s.Point(7));
    EXPECT_EQ(s.SeparationPoint(), nullptr);
    EXPECT_TRUE(s.Point(2)->IsTopAppendage());
    EXPECT_TRUE(s.Point(4)->IsBeforePoke());
    EXPECT_TRUE(s.Point(0)->IsDeep());
    EXPECT_FALSE(s.Point(1)->IsDeep());
}

// With no code 1 the last point is the sheer. With no poke, every poke-related point is null and
// the deep point is reported as DeepNoPokePoint.
TEST(StationSpecialPoints, PlainSectionWithoutSheerCode) {
    TStation s;
    Fill(s, {{0, -1000}, {900, -200}, {1000, 400}});
    EXPECT_EQ(s.SheerPoint(), s.Point(2)) << "without code 1 the last point";
    EXPECT_EQ(s.DeepPoint(), s.Point(0));
    EXPECT_EQ(s.PokePoint(), nullptr);
    EXPECT_EQ(s.TopAppendagePoint(), nullptr);
    EXPECT_EQ(s.BeforePokePoint(), nullptr);
    EXPECT_EQ(s.DeepNoPokePoint(), s.Point(0));
    EXPECT_EQ(s.DeepPokePoint(), nullptr);
    EXPECT_EQ(s.ClipPoint(), nullptr);
    EXPECT_EQ(s.HullProfilePoint(), s.Point(0)) << "walk reaches the first point: the deep point";
}

// A poke as the last point has nothing above it, so there is no before-poke point and the walk
// down finds no hull profile point.
TEST(StationSpecialPoints, LastPointAPokeLeavesNoHullProfileNorBeforePoke) {
    TStation s;
    Fill(s, {{0, -800}, {40, -500}, {-200, -400, 2}});
    EXPECT_EQ(s.HullProfilePoint(), nullptr);
    EXPECT_EQ(s.BeforePokePoint(), nullptr);
    EXPECT_EQ(s.ClipPoint(), s.Point(1)) << "the point before a final poke";
    EXPECT_EQ(s.PokePoint(), s.Point(2));
    EXPECT_EQ(s.TopAppendagePoint(), s.Point(1));
}

// Code 3 points are stepped over: the deep point is point 1 at Z -800, although point 0 lies lower
// at -900. The code 2 point is no poke here because the point before it has code 3. MaxZ is read
// first so the clip search has already run and the indices set by hand below are not overwritten.
TEST(StationSpecialPoints, PropellerPointsAreSteppedOver) {
    TStation s;
    // a propeller point at the bottom, then a poke after a propeller point
    Fill(s, {{10, -900, 3}, {0, -800}, {30, -700, 3}, {-100, -650, 2}, {30, -600, 3}, {400, -300}, {900, 100}});
    EXPECT_EQ(s.DeepPoint(), s.Point(1));
    EXPECT_EQ(s.PokePoint(), nullptr) << "its predecessor is a propeller point";
    EXPECT_EQ(s.TopAppendagePoint(), nullptr) << "the point before the poke is a propeller point";
    EXPECT_EQ(s.BeforePokePoint(), s.Point(5)) << "two after the poke when the next is a propeller point";
    s.MaxZ();
    s.ClipPointIndex = 1;
    EXPECT_EQ(s.ClipPoint(), nullptr) << "index 1 behind a first propeller point";
    s.ClipPointIndex = 5;
    EXPECT_EQ(s.ClipPoint(), s.Point(5));
}

// Code 16 makes point 1 the clip point in a section with no poke. The same point in a two-point
// section gives none.
TEST(StationSpecialPoints, ForcedClipAndForcedClipIgnoredBelowAFinalPoke) {
    TStation s;
    Fill(s, {{0, -800}, {300, -500, 16}, {700, -100}, {900, 200}});
    EXPECT_EQ(s.ClipPoint(), s.Point(1));
    TStation two;
    Fill(two, {{0, -800}, {300, -500, 16}});
    EXPECT_EQ(two.ClipPoint(), nullptr) << "no clip point with two points";
}

// The owner's FFloaterY of 2000 splits hull from floater, and code 18 marks the separation. Points
// 3 and 4 tie at Z -300 for the floater's bottom, and the first one wins. Points 5 and 6 tie at Z
// 400 for its top, but point 6 has code 2 and is left out. With the line at Inf there is no
// outboard point, so both are null.
TEST(StationSpecialPoints, FloaterPoints) {
    TTestOwner file;
    file.FFloaterY = 2000;
    TStation s(&file);
    Fill(s, {{0, -500}, {800, 0}, {1000, 400}, {2000, -300, 18}, {2600, -300}, {2800, 400}, {2500, 400, 2}});
    EXPECT_EQ(s.SeparationPoint(), s.Point(3));
    EXPECT_EQ(s.TopPoint(), s.Point(2)) << "the last hull point inboard of the floater line";
    EXPECT_EQ(s.FloaterBottom(), s.Point(3)) << "lowest outboard point, first found on a tie";
    EXPECT_EQ(s.FloaterTop(), s.Point(5)) << "highest outboard point, code 2 left out";
    file.FCatamaran = true;
    EXPECT_EQ(s.FloaterBottom(), s.Point(0)) << "a catamaran's bottom is taken over every point";
    file.FFloaterY = Inf;
    file.FCatamaran = false;
    EXPECT_EQ(s.FloaterBottom(), nullptr);
    EXPECT_EQ(s.FloaterTop(), nullptr);
}

// ---------------------------------------------------------------- bounds

TEST(StationBounds, PokesCountOnlyForTheOverallBounds) {
    // MinY takes in the poke at Y -100, and ActualMinY leaves it out and gets the fin's 0. Moving
    // point 7 to Z 450 and deleting point 0 must both refresh the bounds: after the delete the
    // lowest point is the old point 1 at -1400.
    TStation s;
    Keeled(s);
    EXPECT_EQ(s.MaxZ(), 300);
    EXPECT_EQ(s.MinZ(), -1500);
    EXPECT_EQ(s.MaxY(), 1500);
    EXPECT_EQ(s.BMAX(), 1500);
    EXPECT_EQ(s.MinY(), -100);
    EXPECT_EQ(s.ActualMinY(), 0);
    EXPECT_EQ(s.ActualMinZ(), -1500);
    EXPECT_EQ(s.FloaterY(), Inf);
    s.Point(7)->SetZ(450);
    EXPECT_EQ(s.MaxZ(), 450) << "a changed point makes the bounds recompute";
    s.Delete(0);
    EXPECT_EQ(s.MinZ(), -1400);
}

// In a floater file the Y span 100..900 is kept on SID 1, negated to -900..-100 on SID 2, and
// taken on both sides, ±900, for SIDs 0 and 3.
TEST(StationBounds, FloaterFileCountsSidesMirrored) {
    struct {
        int SID;
        double MaxY, MinY;
    } cases[] = {{0, 900, -900}, {1, 900, 100}, {2, -100, -900}, {3, 900, -900}};
    for (const auto &c : cases) {
        TTestOwner file;
        file.FIsFloater = true;
        TStation s(&file);
        s.SetSID(c.SID);
        Fill(s, {{100, 0}, {900, 300}});
        EXPECT_EQ(s.MaxY(), c.MaxY) << "SID " << c.SID;
        EXPECT_EQ(s.MinY(), c.MinY) << "SID " << c.SID;
    }
}

// Only points from the code 18 point on count. Their half-breadths 1200, 1100 and 1300 give 1100,
// and the 900 before them is not counted.
TEST(StationBounds, FloaterYFromTheFirstSeparationPointOn) {
    TStation s;
    Fill(s, {{0, -500}, {900, 0}, {1200, 100, 18}, {1100, 200}, {1300, 300}});
    EXPECT_EQ(s.FloaterY(), 1100);
}

// BoundsOnly hands back the bounds indexed by bMaxY without searching for the clip point. The next
// MaxY read runs the search and sets index 4.
TEST(StationBounds, ReadingTheBoundsFromTheOwnersPassDefersTheClipSearch) {
    TTestOwner file;
    TStation s(&file);
    Keeled(s);
    EXPECT_EQ(s.BoundsOnly()[TStation::bMaxY], 1500);
    EXPECT_EQ(s.ClipPointIndex, -1);
    EXPECT_EQ(s.MaxY(), 1500);
    EXPECT_EQ(s.ClipPointIndex, 4) << "the clip search runs on the next bound read";
}

// ---------------------------------------------------------------- structure

TEST(StationStructure, ChangesClearTheDoubleBackAndMarkTheFile) {
    // CreatePoint, Move, Extract and Insert each reset the double-back index to -1. The lambda
    // re-runs detection before each step so that every reset is seen from a set index. Move also
    // resets HXTClipIndex and counts a change on the file. Extract hands the point back with no
    // owner, and Insert makes the station its owner again.
    TTestOwner file;
    TStation &s = *file.CreateStation(0, 0);
    Fill(s, {{0, 0}, {0, 100}, {10, 0}, {20, 100}, {30, 200}});
    auto doubled = [&] { return s.DetectDoubleBack(false) == 1; };
    ASSERT_TRUE(doubled());
    s.CreatePoint(40, 300);
    EXPECT_EQ(s.DoubleBackIndex(), -1);
    ASSERT_TRUE(doubled());
    s.HXTClipIndex = 2;
    const int changes = file.Changes;
    s.Move(4, 3);
    EXPECT_EQ(s.HXTClipIndex, -1);
    EXPECT_GT(file.Changes, changes);
    ASSERT_TRUE(doubled());
    auto p = s.Extract(s.Last());
    EXPECT_EQ(s.DoubleBackIndex(), -1);
    EXPECT_EQ(p->Owner(), nullptr);
    ASSERT_TRUE(doubled());
    s.Insert(0, std::move(p));
    EXPECT_EQ(s.DoubleBackIndex(), -1);
    EXPECT_EQ(s.Point(0)->Owner(), &s);
    EXPECT_EQ(s.Remove(s.Point(0)), 0);
    // After Remove five points are left, so index 7 is refused.
    EXPECT_THROW(s.Delete(7), EOffsetError);
}

// The sort is stable by Z. The three points at Z 100 keep their order (Y 2, 4, 6), then Y 3 at
// 200, then Y 1 and 5 at 300.
TEST(StationOrder, SortIsByHeightAndKeepsEqualHeightsInOrder) {
    TStation s;
    Fill(s, {{1, 300}, {2, 100}, {3, 200}, {4, 100}, {5, 300}, {6, 100}});
    s.Sort();
    const double ys[] = {2, 4, 6, 3, 1, 5};
    for (int i = 0; i < s.Count(); ++i)
        EXPECT_EQ(s.Point(i)->Y(), ys[i]) << i;
}

// Each next point is the nearest one still left, starting from point 0. From (5, 20), (-5, 20) is
// 10 away and (0, 30) about 11.2, so (-5, 20) comes before the top point.
TEST(StationOrder, ClosestNeighbourChainsFromTheFirstPoint) {
    TStation s;
    // a chain 0 → 10 → 20 → 30 in Z along Y 0, given shuffled; (5, 20) and
    // (-5, 20) are equally near (0, 20): the earlier one comes first
    Fill(s, {{0, 0}, {0, 30}, {5, 20}, {0, 10}, {-5, 20}});
    s.SortClosestNeighbour();
    const double zs[] = {0, 10, 20, 20, 30};
    const double ys[] = {0, 0, 5, -5, 0};
    for (int i = 0; i < s.Count(); ++i) {
        EXPECT_EQ(s.Point(i)->Z(), zs[i]) << i;
        EXPECT_EQ(s.Point(i)->Y(), ys[i]) << i;
    }
    // Even out of height order, two points are not reordered.
    TStation two;
    Fill(two, {{0, 50}, {0, 0}});
    two.SortClosestNeighbour();
    EXPECT_EQ(two.Point(0)->Z(), 50) << "two points stay as they are";
}

// At Z 50 the point moves in between Z 0 and 100, to index 1. At Z 1000 it goes to the end, index
// 4. At Z 400 it ties with the point at index 3, and it stays at 4.
TEST(StationOrder, PlaceMovesAPointToItsHeight) {
    TStation s;
    Fill(s, {{0, 0}, {1, 100}, {2, 200}, {3, 300}, {4, 400}});
    TStationPoint *p = s.Point(3);
    p->SetZ(50);
    p->Place();
    EXPECT_EQ(p->Index(), 1);
    p->SetZ(1000);
    p->Place();
    EXPECT_EQ(p->Index(), 4);
    p->SetZ(400);
    p->Place();
    EXPECT_EQ(p->Index(), 4) << "an equal height is no reason to move";
}

// The point at (501, 501) is 1 off in each axis and is found, while (502, 500) is 2 off in Y and
// is not. The poke by code at (100, 0) is passed over and its neighbour at (101, 1) is found
// instead. FindPointByCoord tests the screen rectangle SPRect, which spans 10..18 in each axis
// here.
TEST(StationSearch, FindPointWithinTwoUnitsSkippingPokes) {
    TTestOwner file;
    TStation s(&file);
    Fill(s, {{-100, 0, 0}, {100, 0, 2}, {101, 1}, {500, 500}});
    EXPECT_EQ(s.FindPoint(-100, 0), nullptr) << "a poke by its half-breadth";
    EXPECT_EQ(s.FindPoint(100, 0), s.Point(2)) << "the poke by code is passed over";
    EXPECT_EQ(s.FindPoint(501, 501), s.Point(3));
    EXPECT_EQ(s.FindPoint(502, 500), nullptr) << "2 units is too far";
    s.Point(3)->SPRect = QRect(10, 10, 9, 9);
    EXPECT_EQ(s.FindPointByCoord(14, 14), s.Point(3));
    EXPECT_EQ(s.FindPointByCoord(30, 14), nullptr);
}

// ---------------------------------------------------------------- area

TEST(StationArea, WaterlineFromTheOwnerOrAtZero) {
    // The trapezoid from (0, -1000) to (1000, 0) gives (0 + 1000)·1000/2 = 500000. The owner's
    // waterline from (0, 0) to (2000, 400) crosses station X 1000 at Z 200. That adds 1000·200 of
    // constant half-breadth, for 700000.
    TTestOwner file;
    TStation &s = *file.CreateStation(1000, 0);
    Fill(s, {{0, -1000}, {1000, 0}, {1000, 1000}});
    EXPECT_DOUBLE_EQ(s.GetArea(false), 500000) << "no profile waterline: at height 0";
    EXPECT_DOUBLE_EQ(s.Area(), 500000);
    file.FHasWaterline = true;
    file.XF = 0, file.ZF = 0, file.XA = 2000, file.ZA = 400;
    EXPECT_DOUBLE_EQ(s.WaterlineZ(), 200);
    EXPECT_DOUBLE_EQ(s.GetArea(false), 700000);
    file.XF = 1000, file.ZF = 100, file.XA = 1000, file.ZA = 300;
    EXPECT_DOUBLE_EQ(s.WaterlineZ(), 200) << "both ends at one X: the mean height";
    EXPECT_DOUBLE_EQ(s.GetArea(false), 700000);
    file.ZF = file.ZA = -1000;
    EXPECT_DOUBLE_EQ(s.GetArea(false), 0) << "waterline at the keel";
}

// The fin's trapezoids end at point 2: the spans 2→3 and 3→4 across the poke add nothing. The body
// is cut at Z 0, where the half-breadth is 1220.
TEST(StationArea, ClippedStartsAtTheClipPoint) {
    TStation s;
    Keeled(s);
    // fin: trapezoids 0→1 and 1→2; canoe body from the clip point 4 up to Z 0
    const double fin = (0 + 50) * 100 / 2.0 + (50 + 50) * 800 / 2.0;
    const double y0 = 800 + (1500 - 800) * 300.0 / 500.0; // half-breadth at the waterline
    const double body = (0 + 800) * 200 / 2.0 + (800 + y0) * 300 / 2.0;
    EXPECT_DOUBLE_EQ(s.GetArea(false), fin + body);
    EXPECT_DOUBLE_EQ(s.GetArea(true), body);

    TStation plain;
    Fill(plain, {{0, -1000}, {600, -400}, {900, 300}});
    ASSERT_EQ(plain.ClipPoint(), nullptr);
    EXPECT_DOUBLE_EQ(plain.GetArea(true), plain.GetArea(false)) << "without clip point both areas agree";
}

// A Wigley hull, y = B/2·(1−ξ²)(1−ζ²) with ζ = z/T below the waterline, sampled at
// stations; each half-section's area is (1/3)·B·T·(1−ξ²), less the trapezoid
// rule's error for a parabola, c·h²/(6T) with c = B/2·(1−ξ²), plus at most half a
// unit of rounded half-breadth over the draught.
TEST(StationArea, WigleyHullStationsWithinTheTrapezoidError) {
    const double L = 10000, B = 4000, T = 1000;
    const int steps = 20;
    const double h = T / steps;
    for (double xi : {-0.9, -0.5, 0.0, 0.3, 0.75}) {
        TStation s;
        s.SetX(xi * L / 2);
        const double c = B / 2 * (1 - xi * xi);
        for (int k = 0; k <= steps; ++k) {
            const double z = -T + k * h;
            const double zeta = z / T;
            s.CreatePoint(c * (1 - zeta * zeta), z);
        }
        // It lies above Z 0, where the area stops, so it adds nothing. It keeps the section's top
        // above the waterline.
        s.CreatePoint(c, 300); // topsides above the water
        const double exact = B * T * (1 - xi * xi) / 3;
        const double trapezoid = exact - c * h * h / (6 * T);
        // Each half-breadth is rounded to a whole unit when it is stored, so the area may drift by
        // at most 0.5 per unit of draught, or 0.5·T in all.
        EXPECT_NEAR(s.GetArea(false), trapezoid, 0.5 * T) << "xi " << xi;
        EXPECT_LT(std::fabs(s.GetArea(false) - exact), c * h * h / (6 * T) + 0.5 * T) << "xi " << xi;
    }
}

// ---------------------------------------------------------------- interpolation

TEST(StationInterpolation, InterpolateYCases) {
    // Half-breadths are interpolated in a straight line between neighbouring heights: Z -500 gives
    // 500 and Z 500 gives 1100. Outside the Z range from -1000 to 1000 the result is MissingY.
    TStation s;
    Fill(s, {{0, -1000}, {1000, 0}, {1200, 1000}});
    struct {
        double Z, Y;
    } cases[] = {{-1000, 0}, {1000, 1200}, {-500, 500}, {0, 1000}, {500, 1100}, {1001, MissingY}, {-1001, MissingY}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(s.InterpolateY(c.Z), c.Y) << "Z " << c.Z;

    TStation keeled;
    Keeled(keeled);
    EXPECT_DOUBLE_EQ(keeled.InterpolateY(-1000), 50) << "on the fin";
    EXPECT_DOUBLE_EQ(keeled.InterpolateY(-600), 50) << "the fin's top, just below the poke";
    // Z -575 lies between the fin's top at -600 and the body's foot at -500, next to the poke, and
    // no value is given there.
    EXPECT_DOUBLE_EQ(keeled.InterpolateY(-575), MissingY) << "between the fin and the body, over the poke";
    EXPECT_DOUBLE_EQ(keeled.InterpolateY(-400), 400);
}

TEST(StationInterpolation, InterpolateYMuSplitsCanoeBodyAndFloater) {
    TTestOwner file;
    file.FFloaterY = 2000;
    TStation s(&file);
    s.SetX(3000);
    Fill(s, {{0, -500}, {800, 0}, {1000, 400}, {2000, -300, 18}, {2600, -300}, {2800, 400}});
    // crossings of Z −100, from the deep point up: 640 (canoe body), 2657.14
    // (floater outside), then the closing segment from the last point back to
    // the separation point, 2228.57
    const double c2 = 2600 + 200 * 200 / 700.0, c3 = 2000 + 800 * 200 / 700.0;
    // The result carries the station's X, the asked-for Z and the part besides Y.
    TY3 canoe = s.InterpolateYMu(TMuPart::mCanoe, -100);
    EXPECT_EQ(canoe.X, 3000);
    EXPECT_EQ(canoe.Z, -100);
    EXPECT_EQ(canoe.MuPart, TMuPart::mCanoe);
    EXPECT_DOUBLE_EQ(canoe.Y, 640);
    EXPECT_DOUBLE_EQ(s.InterpolateYMu(TMuPart::mInner, -100).Y, c2);
    EXPECT_DOUBLE_EQ(s.InterpolateYMu(TMuPart::mOuter, -100).Y, c3);
    EXPECT_TRUE(s.InterpolateYMu(TMuPart::mOuter, 401).missing()) << "above the station";
    EXPECT_TRUE(s.InterpolateYMu(TMuPart::mCanoe, -501).missing());

    // Z 200: crossings 900 (canoe body), 2742.86 and 2571.43; with the floater
    // line between the last two only the inner one lies on the floater
    file.FFloaterY = 2700;
    EXPECT_DOUBLE_EQ(s.InterpolateYMu(TMuPart::mInner, 200).Y, 2600 + 200 * 500 / 700.0);
    EXPECT_TRUE(s.InterpolateYMu(TMuPart::mOuter, 200).missing());
    EXPECT_DOUBLE_EQ(s.InterpolateYMu(TMuPart::mCanoe, 200).Y, 900);
    file.FFloaterY = Inf;
    // With the floater line at Inf there is no canoe part, but the inner crossing is still found.
    EXPECT_TRUE(s.InterpolateYMu(TMuPart::mCanoe, -100).missing()) << "no canoe part without a floater";
    EXPECT_DOUBLE_EQ(s.InterpolateYMu(TMuPart::mInner, -100).Y, c2);
}

// CanoeZAt is the inverse lookup: it gives the body's height at a half-breadth. Y 500 gives Z -500
// and Y 1100 gives Z 500. Outboard of the section the result falls back to ActualMinZ.
TEST(StationInterpolation, CanoeZAt) {
    TStation s;
    Fill(s, {{0, -1000}, {1000, 0}, {1200, 1000}});
    EXPECT_DOUBLE_EQ(s.CanoeZAt(500), -500);
    EXPECT_DOUBLE_EQ(s.CanoeZAt(1100), 500);
    EXPECT_DOUBLE_EQ(s.CanoeZAt(1300), -1000) << "outboard of the station: ActualMinZ";
    TStation keeled;
    Keeled(keeled);
    // Y 25 lies on the span from (0, -500) to (800, -300), which gives -493.75.
    EXPECT_DOUBLE_EQ(keeled.CanoeZAt(25), -500 + 200 * 25 / 800.0);
    EXPECT_DOUBLE_EQ(keeled.CanoeZAt(-50), -1500) << "inboard of the canoe body: none found";
    TStation poked;
    Fill(poked, {{0, -800}, {40, -500}, {-200, -400, 2}});
    // This section ends in a poke and has no hull profile point. Y 20 gives -800, the lowest Z,
    // not the -650 that the first span would give.
    EXPECT_DOUBLE_EQ(poked.CanoeZAt(20), -800);
}

// ---------------------------------------------------------------- transforms

TEST(StationTransforms, ShiftMovesPortOutboardTheOtherWay) {
    // The first Shift argument adds to Y on SID 2 and subtracts from it on SID 1. The second adds
    // to Z. X goes from 0 to 30.
    TStation port, stbd;
    port.SetSID(1);
    stbd.SetSID(2);
    for (TStation *s : {&port, &stbd}) {
        Fill(*s, {{100, 200}});
        s->Shift(10, 20, 30);
        EXPECT_EQ(s->X(), 30);
        EXPECT_EQ(s->Point(0)->Z(), 220);
    }
    EXPECT_EQ(port.Point(0)->Y(), 90);
    EXPECT_EQ(stbd.Point(0)->Y(), 110);
}

// A zero Z factor makes the whole call a no-op. The factors are Y, Z and X: 10 becomes 20, 20
// becomes 30, 5e8 becomes 7.5e8 and X 100 becomes 300. Doubling 7.5e8 would pass 1e9, so the call
// is refused, and nothing has changed when it throws.
TEST(StationTransforms, ScaleToIgnoresAZeroFactorAndRefusesAnOverflowWhole) {
    TStation s;
    s.SetX(100);
    Fill(s, {{10, 20}, {30, 5e8}});
    s.ScaleTo(2, 0, 3);
    EXPECT_EQ(s.X(), 100);
    EXPECT_EQ(s.Point(0)->Y(), 10);
    s.ScaleTo(2, 1.5, 3);
    EXPECT_EQ(s.X(), 300);
    EXPECT_EQ(s.Point(0)->Y(), 20);
    EXPECT_EQ(s.Point(0)->Z(), 30);
    EXPECT_EQ(s.Point(1)->Z(), 7.5e8);
    EXPECT_THROW(s.ScaleTo(2, 2, 2), EOffsetError);
    EXPECT_EQ(s.X(), 300) << "nothing changed by the refused scaling";
    EXPECT_EQ(s.Point(0)->Y(), 20);
}

// On SID 3, (100, 0) turned by 90° goes to Z 100. On SID 1 the same turn goes to Z -100.
TEST(StationTransforms, HeelTurnsPortTheOtherWay) {
    TStation port, stbd;
    port.SetSID(1);
    stbd.SetSID(3);
    Fill(port, {{100, 0}});
    Fill(stbd, {{100, 0}});
    port.Heel(90, 0, 0);
    stbd.Heel(90, 0, 0);
    EXPECT_EQ(stbd.Point(0)->Y(), 0);
    EXPECT_EQ(stbd.Point(0)->Z(), 100);
    EXPECT_EQ(port.Point(0)->Y(), 0);
    EXPECT_EQ(port.Point(0)->Z(), -100);
}

// The points move by 1000 and 2000 in X, and the larger one is returned. The station's own X
// stays.
TEST(StationTransforms, PitchReturnsTheLargestXMovement) {
    TStation s;
    s.SetX(1000);
    Fill(s, {{0, 0}, {0, 1000}});
    // about (0, 0) by 90°: (1000, 0) → (0, 1000); (1000, 1000) → (−1000, 1000)
    EXPECT_NEAR(s.Pitch(90, 0, 0), 2000, 1e-6);
    EXPECT_EQ(s.Point(0)->Z(), 1000);
    EXPECT_EQ(s.Point(1)->Z(), 1000);
    EXPECT_EQ(s.X(), 1000);
}

// 1000 hundredths of a foot is exactly 3048 mm. -10 is -30.48 mm and rounds to -30.
TEST(StationTransforms, ConvertToMetric) {
    TStation s;
    s.SetX(1000);
    Fill(s, {{100, -10}});
    s.ConvertToMetric();
    EXPECT_EQ(s.X(), 3048);
    EXPECT_EQ(s.Point(0)->Y(), 305);
    EXPECT_EQ(s.Point(0)->Z(), -30);
}

// ---------------------------------------------------------------- thinning

TEST(StationThinning, RarefyRemovesTheMiddleOfThreeCollinearPoints) {
    // The return value is the number of points removed.
    TStation s;
    Fill(s, {{0, 0}, {50, 50}, {100, 100}});
    EXPECT_EQ(s.Rarefy(0), 1);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Point(1)->Z(), 100);
}

// A coded point is kept even at tolerance 10. The bent middle point lies about 0.707 off the line,
// so 0.7 keeps it and 0.71 removes it.
TEST(StationThinning, RarefyKeepsCodedPointsAndPointsOffTheLine) {
    TStation coded;
    Fill(coded, {{0, 0}, {50, 50, 1}, {100, 100}});
    EXPECT_EQ(coded.Rarefy(10), 0);
    TStation bent;
    // the middle point lies √2/2·1 ≈ 0.707 off the line
    Fill(bent, {{0, 0}, {51, 50}, {100, 100}});
    EXPECT_EQ(bent.Rarefy(0.7), 0);
    EXPECT_EQ(bent.Rarefy(0.71), 1);
    try {
        bent.Rarefy(-0.1);
        ADD_FAILURE() << "negative tolerance accepted";
    } catch (const EOffsetError &e) {
        EXPECT_EQ(e.Message(), "Tolerance may not be negative");
    }
    EXPECT_THROW(bent.RarefyEx(-1), EOffsetError);
}

// Each case starts from a fresh five-point section. 0.66 removes only B, 0.7 also removes C, and
// 1.0 also removes D, so a distance equal to the tolerance is enough to remove a point.
TEST(StationThinning, RarefyExRisesToTheTolerance) {
    // B lies on the line A–C; once B is gone C lies 0.667 off A–D, and once C is
    // gone D lies 1 off A–E
    struct {
        double Tolerance;
        int Deleted;
    } cases[] = {{0, 1}, {0.5, 1}, {0.66, 1}, {0.7, 2}, {0.99, 2}, {1.0, 3}, {5, 3}};
    for (const auto &c : cases) {
        TStation s;
        Fill(s, {{0, 0}, {0, 100}, {0, 200}, {1, 300}, {0, 400}});
        EXPECT_EQ(s.RarefyEx(c.Tolerance), c.Deleted) << "tolerance " << c.Tolerance;
        EXPECT_EQ(s.Count(), 5 - c.Deleted);
        EXPECT_EQ(s.Last()->Z(), 400) << "the ends stay";
    }
}

// ---------------------------------------------------------------- double backs

TEST(StationDoubleBack, ZigZagFoundAtItsSecondPoint) {
    // The zig-zag is reported at index 1, and DoubleBack gives that point. Three points are too
    // few to find any.
    TStation s;
    Fill(s, {{0, 0}, {0, 100}, {10, 0}, {20, 100}});
    EXPECT_EQ(s.DetectDoubleBack(false), 1);
    EXPECT_EQ(s.DoubleBack(), s.Point(1));

    TStation three;
    Fill(three, {{0, 0}, {0, 100}, {10, 0}});
    EXPECT_EQ(three.DetectDoubleBack(false), -1) << "three points never double back";

    TStation smooth;
    Fill(smooth, {{0, 0}, {100, 100}, {200, 150}, {250, 300}});
    EXPECT_EQ(smooth.DoubleBack(), nullptr);
}

// Point 3's flag hides the only window of four. Passing true clears the flags before searching, so
// index 1 is found and point 3's own flag reads false afterwards. A code 2 or code 18 point inside
// the window hides it as well.
TEST(StationDoubleBack, IgnoreFlagsAndPokesHideAWindow) {
    TStation s;
    Fill(s, {{0, 0}, {0, 100}, {10, 0}, {20, 100}});
    s.Point(3)->SetIgnoreDoubleBack(true);
    EXPECT_EQ(s.DetectDoubleBack(false), -1);
    EXPECT_EQ(s.DetectDoubleBack(true), 1) << "asked to clear the flags";
    EXPECT_FALSE(s.Point(3)->OwnIgnoreDoubleBack());

    TStation poked;
    Fill(poked, {{0, 0}, {0, 100}, {10, 0, 2}, {20, 100}});
    EXPECT_EQ(poked.DetectDoubleBack(false), -1);
    TStation separated;
    Fill(separated, {{0, 0}, {0, 100}, {10, 0, 18}, {20, 100}});
    EXPECT_EQ(separated.DetectDoubleBack(false), -1);
}

// ---------------------------------------------------------------- clip operations and repairs

TEST(StationClip, ClipAppendageAndClipCanoeBodySplitAtTheClipPoint) {
    // ClipAppendage drops the points below clip point 4, leaving 4..7, which start at Z -500.
    // ClipCanoeBody drops the clip point and the points above it, leaving 0..3, which end with the
    // poke at -550.
    TStation body, fin;
    Keeled(body);
    Keeled(fin);
    body.ClipAppendage();
    ASSERT_EQ(body.Count(), 4);
    EXPECT_EQ(body.Point(0)->Z(), -500);
    fin.ClipCanoeBody();
    ASSERT_EQ(fin.Count(), 4);
    EXPECT_EQ(fin.Last()->Z(), -550);

    TStation plain;
    Fill(plain, {{0, -1000}, {600, -400}, {900, 300}});
    plain.ClipAppendage();
    plain.ClipCanoeBody();
    EXPECT_EQ(plain.Count(), 3) << "nothing to clip without a clip point";
}

// The knuckle at Y 100 counts while it lies within 20% of the owner's FBMAX. At 1500 the limit is
// 300, so point 3 is chosen. At 400 the limit is 80, so the search goes on to the fin's top.
// SetDirty is needed because a change to the owner's value does not reach the station by itself.
TEST(StationClip, ClipSearchStopsAtAKnuckleAboveAFin) {
    TTestOwner file;
    file.FBMAX = 1500;
    TStation s(&file);
    // a fin (points 0..2, Y at most 60) running into a flat bottom at Z −400
    Fill(s, {{0, -1500}, {60, -1400}, {60, -450}, {100, -400}, {900, -250}, {1500, 300, 1}});
    EXPECT_EQ(s.ClipPoint(), s.Point(3));
    file.FBMAX = 400; // the knuckle (Y 100) no longer lies within 20 % of the beam
    s.SetDirty();
    EXPECT_EQ(s.ClipPoint(), s.Point(2)) << "the fin's top, where the fin turns vertical";
}

// Every Z that is not above the one before it becomes the previous Z plus 1. So 0 becomes 1, -5
// becomes 2, and the second 10 becomes 11, while the first 10 already lies above 2 and stays.
TEST(StationRepair, DirtyFixMakesHeightsRiseStrictly) {
    TStation s;
    Fill(s, {{0, 0}, {1, 0}, {2, -5}, {3, 10}, {4, 10}});
    s.DirtyFix();
    const double zs[] = {0, 1, 2, 10, 11};
    for (int i = 0; i < s.Count(); ++i)
        EXPECT_EQ(s.Point(i)->Z(), zs[i]) << i;
}

} // namespace


namespace {

// A 40×30 white PNG and a text file named as a PNG are written to a temporary directory. The
// station starts with no background. A file that cannot be read as a picture must throw EFileError
// naming its path and leave the loaded picture in place. A file that does not exist must throw
// too.
TEST(StationBackground, LoadsAPictureAndKeepsTheOldOneWhenTheNextCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("section.png"), bad = dir.filePath("notes.png");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(good));
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();

    TStation s;
    EXPECT_EQ(s.Background(), nullptr);
    s.Loadbackground(good);
    ASSERT_NE(s.Background(), nullptr);
    EXPECT_EQ(s.Background()->Graphic().size(), QSize(40, 30));
    EXPECT_EQ(s.Background()->Filename(), good);
    try {
        s.Loadbackground(bad);
        ADD_FAILURE() << "a text file was taken for a picture";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
    }
    EXPECT_EQ(s.Background()->Filename(), good);
    EXPECT_THROW(s.Loadbackground(dir.filePath("missing.png")), EFileError);
}

} // namespace
