// Merging an overlay into an offset file (its three modes and the overlay's
// origin shift), joining an appendage section to a hull section, and the
// trimmed resampling of a hull: on small hand-made sections and on a Wigley
// hull checked against its formula.

#include "offset/offset_merge.h"

#include "station_support.h"
#include "wigley_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using offsetmerge::Join;
using offsetmerge::Merge;
using offsetmerge::TrimmedResampling;

// A station's points as (Y, Z, code) triples.
std::vector<std::vector<double>> Points(const TStation &s) {
    std::vector<std::vector<double>> r;
    for (int i = 0; i < s.Count(); ++i)
        r.push_back({s.Point(i)->Y(), s.Point(i)->Z(), double(s.Point(i)->Code())});
    return r;
}

using TPoints = std::vector<std::vector<double>>;

// ---------------------------------------------------------------- Join

struct TJoinCase {
    const char *Name;
    std::vector<TPt> Hull, Appendage;
    TPoints Expected;
};

TEST(OffsetJoin, Cases) {
    const std::vector<TJoinCase> cases{
        {"a fin meeting a hull whose deep point lies on the centre line: no centre-line point is added",
         {{0, -500}, {300, -450}, {800, 0}, {1000, 600, 1}},
         {{30, -1500}, {30, -600}, {30, -400}},
         {{30, -1500, 0}, {30, -600, 0}, {30, -495, 0}, {300, -450, 0}, {800, 0, 0}, {1000, 600, 1}}},
        {"a flat bottom is closed to the centre line; the fin below it is extended to meet it",
         {{100, -500}, {300, -450}, {800, 0}, {1000, 600, 1}},
         {{30, -1500}, {30, -600}},
         {{30, -1500, 0}, {30, -600, 0}, {30, -500, 0}, {100, -500, 0}, {300, -450, 0}, {800, 0, 0}, {1000, 600, 1}}},
        {"an appendage that does not reach the hull still moves in front of it",
         {{0, -500}, {800, 0}, {1000, 600, 1}},
         {{20, -1500}, {20, -1000}},
         {{20, -1500, 0}, {20, -1000, 0}, {20, -499, 0}, {0, -500, 0}, {800, 0, 0}, {1000, 600, 1}}},
        {"an appendage ending in a poke-through moves as it is",
         {{0, -500}, {800, 0}, {1000, 600, 1}},
         {{20, -1500}, {20, -400}, {-100, -350, 2}},
         {{20, -1500, 0}, {20, -400, 0}, {-100, -350, 2}, {0, -500, 0}, {800, 0, 0}, {1000, 600, 1}}},
        {"the first appendage segment from the top that meets the hull wins",
         {{0, -500}, {400, -400}, {800, 0}, {1000, 600, 1}},
         {{100, -1500}, {100, -300}, {200, -200}},
         // top segment (100,-300)-(200,-200) lies above the hull; the one below meets it at Y 100
         {{100, -1500, 0}, {100, -475, 0}, {400, -400, 0}, {800, 0, 0}, {1000, 600, 1}}},
        {"one point of appendage: nothing happens",
         {{0, -500}, {800, 0}},
         {{20, -1500}},
         {{0, -500, 0}, {800, 0, 0}}},
    };
    for (const TJoinCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TStation h, a;
        for (const TPt &p : c.Hull)
            Fill(h, {p});
        for (const TPt &p : c.Appendage)
            Fill(a, {p});
        Join(h, a);
        EXPECT_EQ(Points(h), c.Expected);
        EXPECT_EQ(a.Count(), c.Appendage.size() < 2 ? int(c.Appendage.size()) : 0);
    }
}

TEST(OffsetJoin, HullOfOnePointIsLeftAlone) {
    TStation h, a;
    Fill(h, {{0, -500}});
    Fill(a, {{20, -1500}, {20, -400}});
    Join(h, a);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(a.Count(), 2);
}

// ---------------------------------------------------------------- Merge

TStation &Add(TOffsetFile &f, double x, int sid, std::initializer_list<TPt> points) {
    return Fill(*f.CreateStation(x, sid), points);
}

TEST(OffsetMerge, WithoutInterpolationStationsStandSideBySide) {
    TOffsetFile primary, overlay;
    Add(primary, 1000, 3, {{0, -500}, {800, 0}});
    Add(primary, 2000, 0, {{0, -600}, {900, 0}});
    Add(overlay, 1500, 0, {{10, -900}, {10, -700}});
    Add(overlay, 500, 1, {{20, -800}, {20, -600}});
    overlay.SetZero(geometry::MakeVector3D(500, 5, -20));
    Merge(primary, overlay, false, false);

    ASSERT_EQ(primary.Count(), 4);
    const std::vector<std::pair<double, int>> order{{1000, 1}, {1000, 3}, {2000, 0}, {2000, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(primary.Station(i)->X(), order[size_t(i)].first) << i;
        EXPECT_EQ(primary.Station(i)->SID(), order[size_t(i)].second) << i;
    }
    // equal X and SID keep their order: the primary's station first
    EXPECT_EQ(Points(*primary.Station(2)), (TPoints{{0, -600, 0}, {900, 0, 0}}));
    EXPECT_EQ(Points(*primary.Station(3)), (TPoints{{15, -920, 0}, {15, -720, 0}}));
    EXPECT_EQ(Points(*primary.Station(0)), (TPoints{{25, -820, 0}, {25, -620, 0}}));
    EXPECT_EQ(overlay.Count(), 0);
}

TEST(OffsetMerge, ShiftOutOfRangeChangesNothing) {
    TOffsetFile primary, overlay;
    Add(primary, 1000, 3, {{0, -500}, {800, 0}});
    Add(overlay, 1500, 0, {{10, -900}, {10, -700}});
    overlay.SetZero(geometry::MakeVector3D(0, 0, 2e9));
    EXPECT_THROW(Merge(primary, overlay, false, false), EOffsetError);
    EXPECT_EQ(primary.Count(), 1);
    ASSERT_EQ(overlay.Count(), 1);
    EXPECT_EQ(Points(*overlay.Station(0)), (TPoints{{10, -900, 0}, {10, -700, 0}}));
}

// A small hull (1000..4000) and a fin measured on its own at 1500 and 3500
// (file X 1000 and 3000 before the overlay's shift of 500 along X).
void HullAndFin(TOffsetFile &hull, TOffsetFile &fin) {
    for (double x : {1000, 2000, 3000, 4000})
        Add(hull, x, 3, {{0, -500}, {300, -450}, {800, 0}, {1000, 600, 1}});
    Add(fin, 1000, 3, {{30, -1500}, {30, -600}, {30, -400}});
    Add(fin, 3000, 3, {{30, -1300}, {30, -600}, {30, -400}});
    fin.SetZero(geometry::MakeVector3D(500, 0, 0));
}

TEST(OffsetMerge, OverlayPointsCopiedIntoInterpolatedSections) {
    TOffsetFile hull, fin;
    HullAndFin(hull, fin);
    Merge(hull, fin, true, false);
    // the hull gains stations at the fin's positions, the fin at the hull's 2000 and 3000
    std::vector<double> xs;
    for (const TStation *s : hull.Stations())
        xs.push_back(s->X());
    EXPECT_EQ(xs, (std::vector<double>{1000, 1500, 2000, 3000, 3500, 4000}));
    for (const TStation *s : hull.Stations()) {
        SCOPED_TRACE(s->X());
        const bool inFin = s->X() >= 1500 && s->X() <= 3500;
        EXPECT_EQ(s->Count(), inFin ? 7 : 4);
        for (int i = 1; i < s->Count(); ++i)
            EXPECT_LE(s->Point(i - 1)->Z(), s->Point(i)->Z()) << "sorted by height";
    }
    // the fin's bottom at 3000 lies three quarters of the way between its measured ones
    EXPECT_EQ(hull.FindStation(3000)->Point(0)->Z(), -1350);
    EXPECT_EQ(hull.FindStation(1500)->Point(0)->Z(), -1500);
}

TEST(OffsetMerge, AsAppendageJoinsEachSection) {
    TOffsetFile hull, fin;
    HullAndFin(hull, fin);
    Merge(hull, fin, true, true);
    ASSERT_EQ(hull.Count(), 6);
    const TStation *s = hull.FindStation(1500);
    ASSERT_TRUE(s);
    EXPECT_EQ(Points(*s), (TPoints{{30, -1500, 0}, {30, -600, 0}, {30, -495, 0}, {300, -450, 0}, {800, 0, 0},
                                   {1000, 600, 1}}));
    EXPECT_EQ(hull.FindStation(1000)->Count(), 4) << "no fin there";
    EXPECT_EQ(hull.FindStation(3000)->Point(0)->Z(), -1350);
}

// ---------------------------------------------------------------- trimmed resampling

constexpr double Deg = std::numbers::pi / 180.0;

TEST(OffsetTrim, RefusesUnusableAngles) {
    TWigley w;
    w.Stations = 6;
    auto source = MakeWigleyHull(w);
    for (double angle : {45.0, -45.0, 60.0, std::nan(""), double(INFINITY)}) {
        TOffsetFile result;
        EXPECT_THROW(TrimmedResampling(*source, result, angle, 0, 0), EOffsetError) << angle;
    }
    TOffsetFile result;
    EXPECT_THROW(TrimmedResampling(*source, result, 2, NAN, 0), EOffsetError);
    EXPECT_NO_THROW(TrimmedResampling(*source, result, 44.9, 0, 0));
}

// Angle 0: one section per station, at the station's X, on its outline, with
// the top point kept through the thinning.
TEST(OffsetTrim, AngleZeroResamplesEachStation) {
    TWigley w;
    w.Stations = 12;
    auto source = MakeWigleyHull(w);
    const QByteArray before = source->ToXMLBytes();
    TOffsetFile result;
    TrimmedResampling(*source, result, 0, 0, 0);
    EXPECT_EQ(source->ToXMLBytes(), before) << "the source stays as it was";
    ASSERT_EQ(result.Count(), source->Count()) << "each station's lines round to one X";
    for (int i = 0; i < result.Count(); ++i) {
        const TStation &r = *result.Station(i), &s = *source->Station(i);
        SCOPED_TRACE(r.X());
        EXPECT_EQ(r.X(), s.X());
        ASSERT_GE(r.Count(), 3);
        EXPECT_EQ(r.Last()->Z(), w.Freeboard) << "the top survives the thinning";
        EXPECT_EQ(r.Last()->Y(), s.Last()->Y());
        for (int k = 0; k < r.Count(); ++k) {
            const TStationPoint *p = r.Point(k);
            if (p->IsPoke())
                continue;
            // a measured point at that height, else the section between two
            double expected = MissingY;
            for (int j = 0; j < s.Count() && expected == MissingY; ++j)
                if (!s.Point(j)->IsPoke() && s.Point(j)->Z() == p->Z())
                    expected = s.Point(j)->Y();
            if (expected == MissingY)
                expected = s.InterpolateY(p->Z());
            ASSERT_NE(expected, MissingY) << p->Z();
            EXPECT_NEAR(p->Y(), expected, 1.0) << "point " << k << " at Z " << p->Z();
        }
    }
}

// A station with a fin gives three section lines: through its top, through
// its canoe body above the fin and through the fin's top. Turned, they lie at
// different X; at angle 0 they fall together.
TEST(OffsetTrim, SectionLinesOfAStationWithAFin) {
    TWigley w;
    w.Stations = 10;
    w.BoardStations = {4, 5};
    auto source = MakeWigleyHull(w);
    for (double angle : {0.0, 1.5, -3.0}) {
        SCOPED_TRACE(angle);
        const double a = angle * Deg;
        std::set<double> lines;
        for (const TStation *s : source->Stations()) {
            std::vector<double> anchors{s->MaxZ()};
            if (s->PokePoint())
                anchors.insert(anchors.end(), {s->BeforePokePoint()->Z(), s->TopAppendagePoint()->Z()});
            else if (const TStationPoint *h = s->HullProfilePoint())
                anchors.push_back(h->Z());
            for (double za : anchors)
                lines.insert(std::round(s->X() * std::cos(a) - za * std::sin(a)));
        }
        TOffsetFile result;
        TrimmedResampling(*source, result, angle, 0, 0);
        std::set<double> xs;
        for (const TStation *s : result.Stations())
            xs.insert(s->X());
        EXPECT_EQ(xs, lines);
        EXPECT_EQ(result.Count(), int(xs.size())) << "one station per X";
    }
}

// The Wigley hull turned by 1.5°: every resampled point, turned back, lies on
// the hull (y = B/2·(1 − ξ²)(1 − ζ²) below the waterline, wall-sided above).
TEST(OffsetTrim, WigleyHullPointsLieOnTheTurnedHull) {
    TWigley w;
    w.Stations = 25;
    w.PointsBelowWaterline = 20;
    w.BoardStations = {};
    auto source = MakeWigleyHull(w);
    const QByteArray before = source->ToXMLBytes();
    for (double angle : {1.5, -1.5}) {
        SCOPED_TRACE(angle);
        TOffsetFile result;
        TrimmedResampling(*source, result, angle, 0, 0);
        EXPECT_EQ(source->ToXMLBytes(), before);
        ASSERT_GE(result.Count(), w.Stations);
        const double a = angle * Deg, ca = std::cos(a), sa = std::sin(a);
        int checked = 0;
        double worst = 0;
        for (const TStation *s : result.Stations()) {
            // (a line that only touches the hull's end gives a station of one point)
            ASSERT_GE(s->Count(), 1) << s->X();
            for (int k = 0; k < s->Count(); ++k) {
                const TStationPoint *p = s->Point(k);
                ASSERT_FALSE(p->IsPoke()) << "a hull without appendage gets no poke-through";
                const double x = s->X() * ca + p->Z() * sa, z = p->Z() * ca - s->X() * sa;
                ASSERT_GE(z, -w.T - 2) << "below the keel at X " << s->X();
                ASSERT_LE(z, w.Freeboard + 2) << "above the sheer at X " << s->X();
                const double expected = w.HalfBreadth(x, std::min(z, 0.0));
                worst = std::max(worst, std::fabs(p->Y() - expected));
                // linear between stations 400 apart and points 53 apart: at most 2.4 + 1.1,
                // and whole millimetres
                EXPECT_NEAR(p->Y(), expected, 6.0) << "X' " << s->X() << " Z' " << p->Z() << " (x " << x << ", z " << z << ")";
                ++checked;
            }
            for (int k = 1; k < s->Count(); ++k)
                EXPECT_LT(s->Point(k - 1)->Z(), s->Point(k)->Z());
        }
        EXPECT_GT(checked, 4 * w.Stations);
        RecordProperty(angle > 0 ? "worst_deviation_plus" : "worst_deviation_minus", std::to_string(worst));
    }
}

// Turned sections through a fin: the fin's points, a poke-through at the
// fin's top, then the hull; a poke-through is never a section's last point.
TEST(OffsetTrim, FinSectionsKeepTheirPokeThrough) {
    TWigley w;
    w.Stations = 10;
    w.BoardStations = {4, 5};
    auto source = MakeWigleyHull(w);
    for (double angle : {1.5, -1.5}) {
        SCOPED_TRACE(angle);
        TOffsetFile result;
        TrimmedResampling(*source, result, angle, 0, 0);
        int withPoke = 0;
        for (const TStation *s : result.Stations()) {
            int poke = -1;
            for (int k = 0; k < s->Count() && poke < 0; ++k)
                if (s->Point(k)->IsPoke())
                    poke = k;
            if (poke < 0)
                continue;
            ++withPoke;
            SCOPED_TRACE(s->X());
            EXPECT_EQ(s->Point(poke)->Code(), 2);
            EXPECT_GT(poke, 0);
            EXPECT_LT(poke, s->Count() - 1);
            for (int k = 0; k < poke; ++k)
                EXPECT_EQ(s->Point(k)->Y(), w.BoardHalfThickness) << "fin point " << k;
            EXPECT_LT(s->Point(poke + 1)->Y(), 2 * w.BoardHalfThickness) << "the hull starts at the keel";
        }
        EXPECT_GE(withPoke, 2) << "the sections near the two fin stations";
    }
}

TEST(OffsetTrim, ShiftMovesTheHullFirst) {
    TWigley w;
    w.Stations = 8;
    w.BoardStations = {};
    auto source = MakeWigleyHull(w);
    TOffsetFile plain, shifted;
    TrimmedResampling(*source, plain, 0, 0, 0);
    TrimmedResampling(*source, shifted, 0, 300, -50);
    ASSERT_EQ(plain.Count(), shifted.Count());
    for (int i = 0; i < plain.Count(); ++i) {
        EXPECT_EQ(shifted.Station(i)->X(), plain.Station(i)->X() - 300);
        EXPECT_EQ(shifted.Station(i)->Last()->Z(), plain.Station(i)->Last()->Z() + 50);
    }
}

TEST(OffsetTrim, EmptySourceGivesEmptyResult) {
    TOffsetFile source, result;
    result.CreateStation(100, 0)->CreatePoint(1, 1);
    TrimmedResampling(source, result, 2, 0, 0);
    EXPECT_EQ(result.Count(), 0);
}

} // namespace

namespace {

// Hulls of odd shapes (pokes anywhere, code-3 points, level runs, stations
// sharing an X, one-point stations): merging and resampling end, and what
// they leave is in order.
TEST(OffsetTrim, OddHullsEnd) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        TOffsetFile f, overlay;
        for (TOffsetFile *file : {&f, &overlay}) {
            const int stations = 1 + next(6);
            for (int i = 0; i < stations; ++i) {
                TStation *s = file->CreateStation(500.0 * next(8), next(4));
                const int points = 1 + next(8);
                for (int k = 0; k < points; ++k) {
                    const int kind = next(10);
                    TStationPoint *p = s->CreatePoint(kind == 0 ? -200 : next(1500), -1500 + next(3000));
                    if (kind == 1)
                        p->SetCode(2);
                    else if (kind == 2)
                        p->SetCode(3);
                    else if (kind == 3)
                        p->SetCode(1);
                }
            }
            file->Sort();
        }
        const double angle = next(80) - 40 + 0.5;
        TOffsetFile result;
        try {
            TrimmedResampling(f, result, angle, next(100), next(100));
        } catch (const EOffsetError &) {
            // a refusal with a message is an ending too
        }
        for (int i = 0; i < result.Count(); ++i) {
            const TStation *s = result.Station(i);
            EXPECT_GT(s->Count(), 0);
            EXPECT_FALSE(s->Last()->IsPoke());
            if (i > 0) {
                EXPECT_LE(result.Station(i - 1)->X(), s->X());
            }
        }
        const int mode = next(3);
        try {
            Merge(f, overlay, mode != 0, mode == 2);
        } catch (const EOffsetError &) {
        }
        for (int i = 1; i < f.Count(); ++i) {
            EXPECT_LE(f.Station(i - 1)->X(), f.Station(i)->X());
        }
    }
}

} // namespace
