// The whole-hull computations of an offset file: view mapping, outline
// vectors, interpolated stations, plane cuts, bow knuckle and transforms.

#include "offset/offset_file.h"

#include "geometry/pantograph.h"
#include "wigley_support.h"

#include <gtest/gtest.h>

#include <QRect>

#include <cmath>
#include <initializer_list>
#include <memory>

using geometry::MakeVector3D;
using geometry::TVector;

namespace {

struct P {
    double Y, Z;
    int Code = 0;
};

TStation *AddStation(TOffsetFile &f, double x, std::initializer_list<P> pts, int sid = 0, int label = 0) {
    TStation *s = f.CreateStation(x, sid);
    s->SetSLabel(label);
    for (const P &p : pts)
        s->CreatePoint(p.Y, p.Z)->SetCode(p.Code);
    return s;
}

// Two wall-sided stations: at X 0 half-breadth 100, at X 1000 half-breadth
// 300, both from Z −200 to 600. Box: Fore 0, Aft 1000, Top 600, Bottom −200,
// Left 0, Right 300. Areas below Z 0: 20000 and 60000.
std::unique_ptr<TOffsetFile> TwoBoxes() {
    auto f = std::make_unique<TOffsetFile>();
    AddStation(*f, 0, {{100, -200}, {100, 600, 1}});
    AddStation(*f, 1000, {{300, -200}, {300, 600, 1}});
    f->Sort();
    return f;
}

class FakeSurface : public geometry::TPantoSurface {
public:
    QRect ClipRect() const override { return {0, 0, 400, 300}; }
    void SetPenColor(const QColor &) override {}
};

} // namespace

// ---------------------------------------------------------------- view mapping

TEST(OffsetViewMapping, ScalesAndPixelsOnAKnownRectangle) {
    auto f = TwoBoxes();
    f->ProfXOff = f->SectYOff = 3;
    f->SetDrawRect(QRect(5, 7, 420, 420));
    EXPECT_EQ(f->ProfXOff, 10); // assigning the rectangle resets the offsets
    EXPECT_EQ(f->SectYOff, 10);
    EXPECT_EQ(f->DrawRect(), QRect(5, 7, 420, 420));
    // profile/plan: min(400/1000, 400/800, 400/300); section: min(400/300, 400/800)
    EXPECT_DOUBLE_EQ(f->Scale(), 0.4);
    EXPECT_DOUBLE_EQ(f->SectionScale(), 0.5);

    struct Case {
        const char *what;
        QPoint got, want;
    } cases[] = {
        // x = left + width − round((X − Fore)·s) − 10: the right edge is 425, not QRect::right() 424
        {"ProfC", f->ProfC(250, 100), QPoint(425 - 100 - 10, 200 + 10 + 7)},
        {"ProfC fore top", f->ProfC(0, 600), QPoint(415, 17)},
        {"PlanC", f->PlanC(250, 100), QPoint(315, 80 + 17)},
        {"SectC", f->SectC(100, 100), QPoint(50 + 10 + 5, 250 + 17)},
        // CurveC: X itself, areas from MinArea 20000 over max(40000, 100)
        {"CurveC", f->CurveC(500, 40000), QPoint(425 - 200 - 10, 200 + 17)},
        {"CurveC min", f->CurveC(0, 20000), QPoint(415, 17)},
        {"CurveC max", f->CurveC(1000, 60000), QPoint(15, 417)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    EXPECT_EQ(f->ProfileDrawingRect(), QRect(5, 7, 420, 340));
}

TEST(OffsetViewMapping, InversesRoundToATenthAndSurviveAZeroScale) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(5, 7, 420, 420));
    double x = -1, z = -1;
    f->PointToXZ(f->ProfC(250, 100), x, z);
    EXPECT_DOUBLE_EQ(x, 250);
    EXPECT_DOUBLE_EQ(z, 100);
    f->PointToXZ(QPoint(316, 218), x, z); // (425 − 10 − 316)/0.4, 600 − (218 − 17)/0.4
    EXPECT_DOUBLE_EQ(x, 247.5);
    EXPECT_DOUBLE_EQ(z, 97.5);
    double y = -1;
    f->PointToYZ(QPoint(66, 268), y, z); // (66 − 15)/0.5, 600 − (268 − 17)/0.5
    EXPECT_DOUBLE_EQ(y, 102);
    EXPECT_DOUBLE_EQ(z, 98);
    f->SetDrawRect(QRect(0, 0, 7, 300)); // narrower than the margins: no scale
    EXPECT_EQ(f->Scale(), 0.0);
    f->PointToXZ(QPoint(3, 3), x, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(z, 0.0);
    f->PointToYZ(QPoint(3, 3), y, z);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
}

TEST(OffsetViewMapping, AnOverlayIsShiftedByZeroExceptOnTheCurveOfAreas) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(5, 7, 420, 420));
    const QPoint prof = f->ProfC(250, 100), plan = f->PlanC(250, 100), sect = f->SectC(100, 100),
                 curve = f->CurveC(500, 40000);
    f->SetZero(MakeVector3D(10, 20, 30));
    EXPECT_EQ(f->ProfC(250, 100), prof); // Zero counts only for an overlay
    f->SetOverlayed(true);
    EXPECT_EQ(f->ProfC(240, 70), prof);
    EXPECT_EQ(f->PlanC(240, 80), plan);
    EXPECT_EQ(f->SectC(80, 70), sect);
    EXPECT_EQ(f->CurveC(500, 40000), curve);
    double x, z;
    f->PointToXZ(prof, x, z); // the inverse takes no shift
    EXPECT_DOUBLE_EQ(x, 250);

    FakeSurface surface;
    geometry::TPantoGraph pg(surface);
    pg.SetProjection(geometry::TProjection::pOrthoXZ);
    pg.WorldCoordinatesRange(-100, 1100, -300, 700);
    int i1, j1, i2, j2;
    f->WTORP(pg, MakeVector3D(240, 0, 70), i1, j1);
    pg.WorldToRealPixel(MakeVector3D(250, 20, 100), i2, j2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(j1, j2);
}

TEST(OffsetViewMapping, FarPointsAreClampedNotOverflowed) {
    auto f = TwoBoxes();
    f->SetDrawRect(QRect(0, 0, 420, 420));
    const QPoint p = f->ProfC(-1e300, 1e300);
    EXPECT_GT(p.x(), 0);
    EXPECT_LT(p.y(), 0);
    const QPoint q = f->SectC(std::nan(""), 0);
    EXPECT_EQ(q.x(), 10); // not a number → 0 before the offsets
}

TEST(OffsetViewMapping, FindStationByCoordTakesTheFirstRectangleHit) {
    auto f = TwoBoxes();
    EXPECT_EQ(f->FindStationByCoord(5, 5), nullptr);
    f->Station(1)->ProfRect = QRect(0, 0, 10, 10);
    f->Station(0)->PlanRect = QRect(100, 100, 10, 10);
    EXPECT_EQ(f->FindStationByCoord(5, 5), f->Station(1));
    EXPECT_EQ(f->FindStationByCoord(105, 109), f->Station(0));
    EXPECT_EQ(f->FindStationByCoord(105, 110), nullptr);
}

// ---------------------------------------------------------------- outline vectors

namespace {
// A station's point by index, for naming the expected vector ends.
TStationPoint *Pt(TOffsetFile &f, int s, int p) { return f.Station(s)->Point(p); }

// A small keeled hull: station 0 without appendage, stations 1 and 2 with a
// fin below a poke.
std::unique_ptr<TOffsetFile> KeeledHull() {
    auto f = std::make_unique<TOffsetFile>();
    AddStation(*f, 0, {{0, -300}, {200, 0}, {250, 500, 1}});
    AddStation(*f, 1000, {{30, -1500}, {30, -310}, {-100, -305, 2}, {0, -300}, {300, 0}, {350, 500, 1}});
    AddStation(*f, 2000, {{30, -1400}, {30, -310}, {-100, -305, 2}, {0, -300}, {250, 0}, {300, 500, 1}});
    f->Sort();
    return f;
}

struct TExpectedVector {
    int s1, p1, s2, p2;
    TOutlineVectorLocation loc = TOutlineVectorLocation::splNeutral;
};

void ExpectVectors(TOffsetFile &f, const std::vector<TOutlineVector> &got, std::vector<TExpectedVector> want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TExpectedVector &w = want[i];
        EXPECT_EQ(got[i].Point1, Pt(f, w.s1, w.p1)) << "vector " << i;
        EXPECT_EQ(got[i].Point2, Pt(f, w.s2, w.p2)) << "vector " << i;
        EXPECT_EQ(got[i].Location, w.loc) << "vector " << i;
    }
}
} // namespace

TEST(OffsetOutlineVectors, KeeledHullJoinsEveryOutlineAndClosesWhereTheFinStarts) {
    auto f = KeeledHull();
    using L = TOutlineVectorLocation;
    ExpectVectors(*f, f->OutlineVectors(),
                  {
                      {0, 2, 0, 0},                         // first station: top to deep
                      {0, 2, 1, 5},                         // tops
                      {0, 0, 1, 0},                         // closing: the fin's deep point (lower) ...
                      {0, 0, 1, 3},                         // ... then its before-poke point
                      {1, 5, 2, 5},                         // tops
                      {1, 1, 2, 1, L::splTopAppendage},     // fin tops
                      {1, 0, 2, 0},                         // fin bottoms (deep-poke points)
                      {1, 3, 2, 3, L::splBeforePoke},       // canoe body above the fin
                      {2, 5, 2, 3},                         // last station: top to before-poke
                      {2, 1, 2, 0},                         // and fin top to deep
                  });
    // Without appendage on the last station, its top joins its deep point.
    f->Station(2)->Delete(2);
    f->Station(2)->Delete(1);
    f->Station(2)->Delete(0);
    const auto &v = f->OutlineVectors();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back().Point1, Pt(*f, 2, 2));
    EXPECT_EQ(v.back().Point2, Pt(*f, 2, 0));
}

TEST(OffsetOutlineVectors, SidesTakeTheirOwnStationsAndAreRebuiltAfterAChange) {
    auto f = KeeledHull();
    f->Station(0)->SetSID(sidStarboard);
    const size_t both = f->OutlineVectors().size();
    EXPECT_EQ(both, 10u);
    // port: stations 1 and 2 only
    const auto &port = f->OutlineVectorsPort();
    ASSERT_EQ(port.size(), 7u);
    EXPECT_EQ(port[0].Point1, Pt(*f, 1, 5));
    EXPECT_EQ(port[0].Point2, Pt(*f, 1, 0));
    EXPECT_EQ(f->OutlineVectorsStbd().size(), 10u);
    f->DeleteStation(2);
    // rebuilt: no vector may point at the deleted station's points
    for (const TOutlineVector &v : f->OutlineVectors()) {
        EXPECT_NE(v.Point1->Owner(), nullptr);
        EXPECT_LT(v.Point1->X(), 1500);
        EXPECT_LT(v.Point2->X(), 1500);
    }
}

TEST(OffsetOutlineVectors, RepeatsZeroLengthsSameXAndFloaterCrossingsAreLeftOut) {
    {   // one station: top to deep at once, not again as last station
        TOffsetFile f;
        AddStation(f, 0, {{0, -300}, {250, 500, 1}});
        EXPECT_EQ(f.OutlineVectors().size(), 1u);
    }
    {   // coincident ends
        TOffsetFile f;
        AddStation(f, 0, {{100, 0}, {100, 0}});
        EXPECT_TRUE(f.OutlineVectors().empty());
    }
    {   // two stations at one X
        TOffsetFile f;
        AddStation(f, 500, {{0, -300}, {250, 500, 1}}, sidPort);
        AddStation(f, 500, {{0, -200}, {240, 500, 1}}, sidStarboard);
        f.Sort();
        const auto &v = f.OutlineVectors();
        ASSERT_EQ(v.size(), 2u); // each station's own top-to-deep line
        for (const TOutlineVector &o : v)
            EXPECT_EQ(o.Point1->Owner(), o.Point2->Owner());
    }
    {   // a float outboard (from Y 1600): lines from the main hull to a point
        // in the float (the second station's only low point) are left out
        TOffsetFile f;
        AddStation(f, 0, {{0, -300}, {200, 0}, {250, 500, 1}, {1600, 200, 18}, {1700, 0}, {1600, -200}});
        AddStation(f, 1000, {{1650, -300}, {250, 500, 1}});
        f.Sort();
        ASSERT_TRUE(f.HasFloater());
        EXPECT_EQ(f.FloaterY(), 1600);
        ExpectVectors(f, f.OutlineVectors(),
                      {
                          {0, 2, 0, 0}, // top to deep
                          {0, 3, 0, 5}, // float top to float bottom
                          {0, 2, 1, 1}, // tops
                          {0, 3, 1, 0}, // float tops
                          {0, 5, 1, 0}, // float bottoms
                      });
    }
}

// ---------------------------------------------------------------- interpolated stations

TEST(OffsetInterpolation, StatusAtEveryKindOfPosition) {
    auto f = KeeledHull();
    struct Case {
        double x;
        TIntStationStatus want;
    } cases[] = {
        {-1, TIntStationStatus::issNo},       // before the first station
        {2001, TIntStationStatus::issNo},     // after the last
        {0, TIntStationStatus::issOK},        // at a station
        {500, TIntStationStatus::issOKPoke},  // between a plain and a finned station
        {1500, TIntStationStatus::issOK},     // between two finned stations
    };
    for (const Case &c : cases)
        EXPECT_EQ(f->CanInterpolateStation(c.x), c.want) << c.x;
    TOffsetFile one;
    AddStation(one, 0, {{0, 0}, {10, 10}});
    EXPECT_EQ(one.CanInterpolateStation(0), TIntStationStatus::issNo);
}

TEST(OffsetInterpolation, AtAStationsXTheStationItselfAndNothingAdded) {
    auto f = KeeledHull();
    EXPECT_EQ(f->InterpolateStation(1000, false), f->Station(1));
    EXPECT_EQ(f->InterpolateStation(-5, false), nullptr);
    EXPECT_EQ(f->InterpolateStation(2500, true), nullptr);
    EXPECT_EQ(f->Count(), 3);
}

TEST(OffsetInterpolation, BetweenTwoWigleyStationsFollowsTheExactSection) {
    TWigley w;
    w.BoardStations.clear();
    auto f = MakeWigleyHull(w);
    const double x = (w.StationX(6) + w.StationX(7)) / 2;
    TStation *s = f->InterpolateStation(x, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f->Count(), w.Stations + 1);
    EXPECT_EQ(f->Station(7), s); // the file is sorted
    EXPECT_EQ(s->SID(), sidBoth);
    EXPECT_EQ(s->SLabel(), 0);
    ASSERT_EQ(s->Count(), w.PointsBelowWaterline + 2);
    EXPECT_EQ(s->Last()->Code(), 1);
    // Linear in X between stations 500 apart: off the parabola by at most
    // B/2·(Δξ/2)², plus a millimetre of rounding.
    const double dxi = 2 * (w.StationX(7) - w.StationX(6)) / w.L;
    const double tol = w.B / 2 * (dxi / 2) * (dxi / 2) + 1;
    for (int i = 0; i < s->Count(); ++i) {
        const TStationPoint *p = s->Point(i);
        EXPECT_NEAR(p->Y(), w.HalfBreadth(x, p->Z()), tol) << "point " << i;
        if (i > 0) {
            EXPECT_GT(p->Z(), s->Point(i - 1)->Z());
        }
    }
}

TEST(OffsetInterpolation, BothWithAppendagesPutsTheFinFirstThenThePokeThenTheBody) {
    TWigley w; // stations 9 and 10 carry a board below a poke
    auto f = MakeWigleyHull(w);
    const double x = (w.StationX(9) + w.StationX(10)) / 2;
    TStation *s = f->InterpolateStation(x, false);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Count(), 2 + 1 + w.PointsBelowWaterline + 2);
    EXPECT_EQ(s->Point(0)->Z(), -w.T - w.BoardDepth);
    EXPECT_EQ(s->Point(0)->Y(), w.BoardHalfThickness);
    EXPECT_EQ(s->Point(1)->Z(), -w.T - 2);
    EXPECT_EQ(s->Point(2)->Code(), 2);
    EXPECT_EQ(s->Point(2)->Y(), -100);
    EXPECT_EQ(s->Point(2)->Z(), -w.T - 1);
    EXPECT_EQ(s->Point(3)->Z(), -w.T);
    EXPECT_EQ(s->PokePoint(), s->Point(2));
    EXPECT_EQ(s->TopAppendagePoint(), s->Point(1));
    EXPECT_EQ(s->BeforePokePoint(), s->Point(3));

    // Canoe body only: from the clip point up, no poke.
    TStation *cb = f->InterpolateStation(x + 10, true);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->PokePoint(), nullptr);
    for (int i = 0; i < cb->Count(); ++i)
        EXPECT_GE(cb->Point(i)->Z(), -w.T) << i;
}

TEST(OffsetInterpolation, OnlyTheMinorWithAnAppendageKeepsItUnlessCanoeBodyOnly) {
    // Station at 0: deep canoe body to Z −1000. Station at 1000: shallow body
    // (keel at −500) with a skeg from −1000 up to −520, whose top is not below
    // the other's deep point.
    auto make = [] {
        auto f = std::make_unique<TOffsetFile>();
        AddStation(*f, 0, {{0, -1000}, {300, -500}, {400, 0}, {400, 500, 1}});
        AddStation(*f, 1000, {{20, -1000}, {20, -520}, {-100, -510, 2}, {0, -500}, {200, -250}, {300, 0},
                               {300, 500, 1}});
        f->Sort();
        return f;
    };
    struct Case {
        bool cbOnly;
        double lowestZ, lowestY;
    } cases[] = {
        {false, -1000, 10}, // major deep with the skeg's bottom
        {true, -750, 0},    // major deep with the minor's clip point (its keel)
    };
    for (const Case &c : cases) {
        auto f = make();
        TStation *s = f->InterpolateStation(500, c.cbOnly);
        ASSERT_NE(s, nullptr);
        // the major station is the one without appendage, though it has fewer points
        EXPECT_EQ(s->Count(), 4) << c.cbOnly;
        EXPECT_EQ(s->Point(0)->Z(), c.lowestZ) << c.cbOnly;
        EXPECT_EQ(s->Point(0)->Y(), c.lowestY) << c.cbOnly;
        EXPECT_EQ(s->PokePoint(), nullptr);
    }
}

TEST(OffsetInterpolation, NeitherWithAppendageStartsAtTheClipPointOnlyWhenAskedAndRepairsTheSources) {
    auto make = [] {
        auto f = std::make_unique<TOffsetFile>();
        // code 16 forces the clip point
        AddStation(*f, 0, {{10, -800}, {10, -400, 16}, {300, 0}, {300, 500, 1}});
        AddStation(*f, 1000, {{30, -600}, {30, -400, 16}, {100, -400}, {200, 0}, {200, 500, 1}});
        f->Sort();
        return f;
    };
    struct Case {
        bool cbOnly;
        double lowestZ;
        int count;
    } cases[] = {{false, -700, 5}, {true, -400, 4}};
    for (const Case &c : cases) {
        auto f = make();
        TStation *s = f->InterpolateStation(500, c.cbOnly);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Point(0)->Z(), c.lowestZ) << c.cbOnly;
        EXPECT_EQ(s->Count(), c.count) << c.cbOnly;
        // the sources were made strictly increasing in Z first
        const TStation *src = f->Station(2);
        EXPECT_EQ(src->Point(2)->Z(), -399);
    }
}

// ---------------------------------------------------------------- plane cuts

namespace {
// A Wigley hull without board whose first station stops at Z −400 (its
// points below are removed), so that deep waterlines end between stations.
std::unique_ptr<TOffsetFile> ShallowBowWigley(const TWigley &w) {
    auto f = MakeWigleyHull(w);
    TStation *s = f->Station(0);
    while (s->Point(0)->Z() < -400)
        s->Delete(0);
    return f;
}
} // namespace

TEST(OffsetPlaneCuts, WaterlineOfTheWigleyHullFollowsTheExactBreadth) {
    TWigley w;
    w.BoardStations.clear();
    auto f = MakeWigleyHull(w);
    for (double z : {-500.0, -200.0, 0.0}) {
        const auto lines = f->HorzPlaneIntersect(z, TDrawSide::dsPort);
        EXPECT_EQ(f->DrawSide(), TDrawSide::dsPort);
        ASSERT_EQ(lines.size(), size_t(w.Stations - 1)) << z;
        for (int i = 0; i < w.Stations - 1; ++i) {
            const TVectorPair &p = lines[size_t(i)];
            EXPECT_EQ(p.P1.x, w.StationX(i));
            EXPECT_EQ(p.P2.x, w.StationX(i + 1));
            EXPECT_EQ(p.P1.z, z);
            EXPECT_NEAR(p.P1.y, w.HalfBreadth(p.P1.x, z), 0.5 + 1e-9) << z << " " << i;
            EXPECT_NEAR(p.P2.y, w.HalfBreadth(p.P2.x, z), 0.5 + 1e-9) << z << " " << i;
        }
    }
    EXPECT_TRUE(f->HorzPlaneIntersect(900, TDrawSide::dsBoth).empty()); // above every sheer
    EXPECT_EQ(f->DrawSide(), TDrawSide::dsBoth);
}

TEST(OffsetPlaneCuts, AWaterlineEndsOnTheOutlineWhereAStationDoesNotReachIt) {
    TWigley w;
    w.BoardStations.clear();
    auto f = ShallowBowWigley(w);
    const TStation *s0 = f->Station(0), *s1 = f->Station(1);
    const auto lines = f->HorzPlaneIntersect(-700, TDrawSide::dsBoth);
    ASSERT_EQ(lines.size(), size_t(w.Stations - 1));
    // the deep line from (Y0, −400) at X0 to (0, −1000) at X1 is half-way at −700
    const double y0 = s0->Point(0)->Y();
    EXPECT_DOUBLE_EQ(lines[0].P1.x, (s0->X() + s1->X()) / 2);
    EXPECT_DOUBLE_EQ(lines[0].P1.y, y0 / 2);
    EXPECT_DOUBLE_EQ(lines[0].P2.x, s1->X());
    double y, x;
    EXPECT_TRUE(f->OutlineXYat(s0, s1, -700, y, x));
    EXPECT_DOUBLE_EQ(x, (s1->X() - s0->X()) / 2);
    EXPECT_DOUBLE_EQ(y, y0 / 2);
    EXPECT_FALSE(f->OutlineXYat(s1, f->Station(2), -700, y, x)); // both reach it
    EXPECT_EQ(y, MissingY);
    EXPECT_EQ(x, MissingY);

    const auto wp = f->Waterplane(TMuPart::mOuter, -700);
    ASSERT_EQ(wp.size(), size_t(w.Stations));
    EXPECT_DOUBLE_EQ(wp[0].X, (s0->X() + s1->X()) / 2);
    EXPECT_DOUBLE_EQ(wp[0].Y, y0 / 2);
    EXPECT_EQ(wp[1].X, s1->X());
    EXPECT_NEAR(wp[1].Y, w.HalfBreadth(s1->X(), -700), 0.5 + 1e-9);
}

TEST(OffsetPlaneCuts, WaterplaneKeepsTheFirstStationOfEachX) {
    TWigley w;
    w.BoardStations.clear();
    auto f = MakeWigleyHull(w);
    AddStation(*f, w.StationX(3), {{0, -100}, {5000, 900, 1}}, sidStarboard);
    f->Sort();
    const auto wp = f->Waterplane(TMuPart::mOuter, -500);
    ASSERT_EQ(wp.size(), size_t(w.Stations));
    for (int i = 0; i < w.Stations; ++i) {
        EXPECT_EQ(wp[size_t(i)].X, w.StationX(i));
        EXPECT_NEAR(wp[size_t(i)].Y, w.HalfBreadth(w.StationX(i), -500), 0.5 + 1e-9) << i;
    }
}

TEST(OffsetPlaneCuts, StationCutByAVerticalPlane) {
    TOffsetFile f;
    const TStation *fin =
        AddStation(f, 0, {{30, -1500}, {30, -310}, {-100, -305, 2}, {0, -300}, {300, 0}, {350, 500, 1}});
    const TStation *tumble = AddStation(f, 100, {{0, -300}, {300, 0}, {200, 300}, {260, 500, 1}});
    auto V = [](const TVector &v) { return std::make_pair(v.y, v.z); };
    using PZ = std::pair<double, double>;
    struct Row {
        const char *what;
        const TStation *s;
        double y;
        bool active, poke;
        PZ deep, sheer, top, canoe; // (Y, Z); the last two only with a poke
    } rows[] = {
        {"hull only", fin, 100, true, false, {100, -200}, {350, 500}, {}, {}},
        {"fin and hull", fin, 20, true, true, {30, -1500}, {350, 500}, {30, -310}, {20, -280}},
        {"outboard of all", fin, 400, false, false, {}, {}, {}, {}},
        {"exactly at the sheer", fin, 350, true, false, {350, 500}, {350, 500}, {}, {}},
        {"comes back outboard", tumble, 250, true, true, {250, -50}, {260, 500}, {250, 150}, {250, 1400.0 / 3}},
    };
    for (const Row &r : rows) {
        const TVPIntersection v = r.s->InterpolateZ(r.y);
        EXPECT_EQ(v.Active, r.active) << r.what;
        EXPECT_EQ(v.Poke, r.poke) << r.what;
        if (!r.active)
            continue;
        EXPECT_EQ(v.Deep.x, r.s->X()) << r.what;
        EXPECT_EQ(V(v.Deep), r.deep) << r.what;
        EXPECT_EQ(V(v.Sheer), r.sheer) << r.what;
        if (r.poke) {
            EXPECT_EQ(V(v.TopAppendage), r.top) << r.what;
            EXPECT_NEAR(v.Canoe.y, r.canoe.first, 1e-9) << r.what;
            EXPECT_NEAR(v.Canoe.z, r.canoe.second, 1e-9) << r.what;
        }
    }
}

TEST(OffsetPlaneCuts, ButtockOfTheWigleyHullFollowsTheExactSection) {
    TWigley w;
    w.BoardStations.clear();
    auto f = MakeWigleyHull(w);
    const double y = w.B / 4;
    const auto cut = f->VertPlaneIntersect(y, TDrawSide::dsBoth);
    int active = 0;
    std::vector<double> ends;
    for (const TVPIntersection &v : cut) {
        if (!v.Active) {
            ends.push_back(v.Deep.x);
            EXPECT_EQ(v.Deep.y, y);
            EXPECT_DOUBLE_EQ(v.Deep.z, w.Freeboard); // the buttock leaves the hull at the sheer line
            continue;
        }
        ++active;
        const double c = w.HalfBreadth(v.Deep.x, 0);
        ASSERT_GE(c + 0.5, y);
        const double zExact = -w.T * std::sqrt(std::max(0.0, 1 - y / c));
        // linear between points 100 apart: breadth off by c·h²/(4T²), turned into height by the slope
        const double slope = std::max(2 * c * std::fabs(zExact) / (w.T * w.T), 1e-3);
        const double tol = (c * w.H() * w.H() / (4 * w.T * w.T) + 0.5) / slope + 1;
        EXPECT_NEAR(v.Deep.z, zExact, tol) << v.Deep.x;
        EXPECT_EQ(v.Sheer.z, w.Freeboard);
    }
    // stations with a waterline breadth over B/4: |ξ| < 1/√2
    int want = 0;
    for (int i = 0; i < w.Stations; ++i)
        want += w.HalfBreadth(w.StationX(i), 0) >= y;
    EXPECT_EQ(active, want);
    ASSERT_EQ(ends.size(), 2u);
    // where the breadth at the sheer, linear between stations, is B/4
    for (double x : ends)
        EXPECT_NEAR(std::fabs(w.Xi(x)), 1 / std::sqrt(2.0), 0.01) << x;
}

// ---------------------------------------------------------------- bow knuckle

TEST(OffsetBowKnuckle, FoundWhereTheSteepForefootMeetsTheFlatKeel) {
    auto make = [](std::initializer_list<std::pair<double, double>> deep) {
        auto f = std::make_unique<TOffsetFile>();
        for (const auto &[x, z] : deep)
            AddStation(*f, x, {{0, z}, {300, 800, 1}});
        f->Sort();
        return f;
    };
    double x = 0, z = 0;
    {   // 68° then 63° (too steep), then 63° then 14°: the knuckle is the corner itself
        auto f = make({{0, 600}, {200, 100}, {400, -300}, {600, -350}, {800, -380}, {1000, -400}});
        ASSERT_TRUE(f->BowKnuckle(x, z));
        EXPECT_EQ(x, 400);
        EXPECT_EQ(z, -300);
        // a freeboard station is stepped over
        AddStation(*f, 300, {{0, 2000}, {300, 2100, 1}}, 0, 1);
        f->Sort();
        ASSERT_TRUE(f->BowKnuckle(x, z));
        EXPECT_EQ(x, 400);
        EXPECT_EQ(z, -300);
    }
    {   // 50.2° then 29.9°: a soft turn, moved toward the previous point by (45 − g)/45
        auto f = make({{0, 0}, {200, -240}, {400, -355}, {600, -360}, {800, -365}});
        ASSERT_TRUE(f->BowKnuckle(x, z));
        const double g = std::atan2(115.0, 200.0) * 180 / M_PI, t = (45 - g) / 45;
        EXPECT_NEAR(x, 200 - 200 * t, 1e-9);
        EXPECT_NEAR(z, -240 + 240 * t, 1e-9);
    }
    {   // a first station aft of 0 starts from its top point at X 0
        auto f = make({{100, -100}, {300, -400}, {500, -420}, {700, -430}, {900, -440}});
        ASSERT_TRUE(f->BowKnuckle(x, z)); // 0,800 → 100,−100: 83.7°; then 56° …
        EXPECT_EQ(x, 300);
        EXPECT_EQ(z, -400);
    }
    {   // an even slope of 30° has no knuckle; three stations are too few
        auto f = make({{0, 0}, {200, -115}, {400, -231}, {600, -346}, {800, -462}});
        EXPECT_FALSE(f->BowKnuckle(x, z));
        auto g = make({{0, 600}, {200, 100}, {400, -300}});
        EXPECT_FALSE(g->BowKnuckle(x, z));
    }
}

// ---------------------------------------------------------------- transforms

TEST(OffsetTransforms, ShiftThereAndBackKeepsTheDigestAndAFailedShiftChangesNothing) {
    TWigley w;
    auto f = MakeWigleyHull(w);
    AddStation(*f, 3333, {{0, -500}, {400, 600, 1}}, sidPort);
    f->Sort();
    const QString digest = f->SHA256();
    f->Shift(10, -20, 30);
    EXPECT_NE(f->SHA256(), digest);
    EXPECT_EQ(f->MinX(), w.StationX(0) + 30);
    f->Shift(-10, 20, -30);
    EXPECT_EQ(f->SHA256(), digest);
    EXPECT_THROW(f->Shift(0, 0, 2e9), EOffsetError); // X beyond the usable range
    EXPECT_EQ(f->SHA256(), digest);
}

TEST(OffsetTransforms, PitchWithoutPivotTurnsAboutTheMiddleOfTheStations) {
    TOffsetFile f;
    for (double x : {1000.0, 2000.0, 3000.0})
        AddStation(f, x, {{100, 0}, {100, 500, 1}});
    const double worst = f.Pitch(10, -1, 0);
    EXPECT_EQ(f.Station(1)->Point(0)->Z(), 0); // the pivot: (1000 + 3000)/2, not (3000 − 1000)/2
    const double z1 = f.Station(0)->Point(0)->Z(), z3 = f.Station(2)->Point(0)->Z();
    EXPECT_NEAR(std::fabs(z3), 1000 * std::sin(10 * M_PI / 180), 0.5);
    EXPECT_EQ(z1, -z3);
    // the largest X change: the point at distance √(1000² + 500²) turned to 26.57° + 10°
    EXPECT_NEAR(worst, 1000 - std::hypot(1000, 500) * std::cos(std::atan2(500, 1000) + 10 * M_PI / 180), 1e-6);
}

TEST(OffsetTransforms, ScaleAlsoScalesTheLengthAndRarefyCountsEveryStation) {
    TOffsetFile f;
    f.LOA = 12;
    AddStation(f, 1000, {{0, 0}, {10, 10}, {20, 20}, {30, 30, 1}});
    AddStation(f, 2000, {{0, 0}, {15, 10}, {30, 20}, {45, 30, 1}});
    f.ScaleTo(2, 3, 0.5);
    EXPECT_DOUBLE_EQ(f.LOA, 6);
    EXPECT_EQ(f.Station(1)->X(), 1000);
    EXPECT_EQ(f.Station(1)->Point(3)->Y(), 90);
    EXPECT_EQ(f.Station(1)->Point(3)->Z(), 90);
    EXPECT_EQ(f.Rarefy(0.5), 2); // one straight-line point per station; the sheer stays
    EXPECT_EQ(f.Station(0)->Count(), 3);
    EXPECT_EQ(f.Station(1)->Count(), 3);
}

TEST(OffsetTransforms, DoubleBacksAreCountedWithTurnsTakenOnTheCircle) {
    TOffsetFile f;
    // heads straight up, then straight down, then up again: a double-back
    AddStation(f, 0, {{0, 0}, {0, 100}, {0, 50}, {0, 150}, {10, 300, 1}});
    // zig-zags downward about the 180° direction (174°, −174°, 174°): 12° turns, none
    AddStation(f, 1000, {{100, 1000}, {110, 900}, {100, 800}, {110, 700}});
    f.DetectDoubleBacks(true);
    EXPECT_EQ(f.Station(0)->DoubleBackIndex(), 1);
    EXPECT_EQ(f.Station(1)->DoubleBackIndex(), -1);
    EXPECT_EQ(f.DoubleBackCount(), 1);
}

// ---------------------------------------------------------------- a file without stations

TEST(OffsetGeometryEmptyFile, EveryOperationAnswersWithoutStations) {
    TOffsetFile f;
    f.SetDrawRect(QRect(5, 7, 420, 420));
    EXPECT_DOUBLE_EQ(f.Scale(), 4); // the default box 0..100 in each direction
    EXPECT_DOUBLE_EQ(f.SectionScale(), 4);
    EXPECT_EQ(f.ProfC(0, 100), QPoint(415, 17));
    EXPECT_EQ(f.CurveC(50, 0), QPoint(425 - 200 - 10, 17)); // no areas: the curve starts at 0
    EXPECT_TRUE(f.OutlineVectors().empty());
    EXPECT_TRUE(f.HorzPlaneIntersect(0, TDrawSide::dsBoth).empty());
    EXPECT_TRUE(f.VertPlaneIntersect(0, TDrawSide::dsBoth).empty());
    EXPECT_TRUE(f.Waterplane(TMuPart::mOuter, 0).empty());
    EXPECT_EQ(f.CanInterpolateStation(0), TIntStationStatus::issNo);
    EXPECT_EQ(f.InterpolateStation(0, false), nullptr);
    double x, z;
    EXPECT_FALSE(f.BowKnuckle(x, z));
    EXPECT_EQ(f.Rarefy(1), 0);
    EXPECT_EQ(f.Pitch(5, -1, 0), 0);
    EXPECT_EQ(f.DoubleBackCount(), 0);
    EXPECT_EQ(f.Count(), 0);
}

TEST(OffsetPlaneCuts, OutlineXZatGivesTheSheerCrossingWhereAButtockLeavesTheHull) {
    TWigley w;
    w.BoardStations.clear();
    auto f = MakeWigleyHull(w);
    const double y = w.B / 4;
    // the first station whose waterline breadth reaches B/4, and the one before it
    int k = 0;
    while (w.HalfBreadth(w.StationX(k), 0) < y)
        ++k;
    ASSERT_GT(k, 0);
    const TStation *out = f->Station(k - 1), *in = f->Station(k);
    double z, x;
    ASSERT_TRUE(f->OutlineXZat(out, in, y, z, x));
    EXPECT_DOUBLE_EQ(z, w.Freeboard); // along the line of the sheer points
    const double yo = out->SheerPoint()->Y(), yi = in->SheerPoint()->Y();
    EXPECT_DOUBLE_EQ(x, (in->X() - out->X()) * (y - yo) / (yi - yo));
    EXPECT_FALSE(f->OutlineXZat(in, f->Station(k + 1), y, z, x)); // both stations meet the plane
    EXPECT_EQ(z, MissingY);
    EXPECT_EQ(x, MissingY);
}

TEST(OffsetTransforms, HeelTurnsEveryStationAndMirrorsPortStations) {
    TOffsetFile f;
    AddStation(f, 0, {{0, 0}, {1000, 0, 1}}, sidStarboard);
    AddStation(f, 100, {{0, 0}, {1000, 0, 1}}, sidPort);
    f.Heel(90, 0, 0);
    // a quarter turn about the origin: starboard and port turn opposite ways
    const TStationPoint *s = f.Station(0)->Point(1), *p = f.Station(1)->Point(1);
    EXPECT_EQ(std::fabs(s->Z()), 1000);
    EXPECT_EQ(s->Z(), -p->Z());
    EXPECT_EQ(s->Y(), 0);
    EXPECT_EQ(p->Y(), 0);
}
