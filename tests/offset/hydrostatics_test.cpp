// Hydrostatics from the stations: a Wigley hull against its closed-form
// values (and their convergence as the sampling gets denser), box sections
// against exact heeled values, the side and run rules of the sections, the
// reference height, the volume-keeping solver and the refusals.

#include "offset/hydrostatics.h"
#include "offset/offset_merge.h"

#include "wigley_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A Wigley hull (10 m × 3 m × 1 m) with stations at both ends, without board,
// `points` points per station (two of them above the waterline).
std::unique_ptr<TOffsetFile> Wigley(int stations, int points) {
    TWigley w;
    w.Stations = stations;
    w.PointsBelowWaterline = points - 2;
    w.BoardStations = {};
    w.EndStations = true;
    return MakeWigleyHull(w);
}

constexpr double L = 10, B = 3, T = 1;

double Rad(double deg) { return deg * std::numbers::pi / 180; }

THydrostatics Compute(const TOffsetFile &f, double trim = 0, double heel = 0) {
    THydroCondition c;
    c.Trim = trim;
    c.Heel = heel;
    return ComputeHydrostatics(f, c);
}

struct TExpected {
    const char *name;
    double THydrostatics::*value;
    double exact;
};

// The closed-form values of the Wigley hull upright at its design waterline.
const std::vector<TExpected> &WigleyValues() {
    static const std::vector<TExpected> values{
        {"volume", &THydrostatics::Volume, 4.0 / 9 * L * B * T},
        {"cb", &THydrostatics::Cb, 4.0 / 9},
        {"awp", &THydrostatics::Awp, 2.0 / 3 * L * B},
        {"cm", &THydrostatics::Cm, 2.0 / 3},
        {"cp", &THydrostatics::Cp, 2.0 / 3},
        {"cwp", &THydrostatics::Cwp, 2.0 / 3},
        {"lcb", &THydrostatics::LCB, L / 2},
        {"lcf", &THydrostatics::LCF, L / 2},
        {"vcb", &THydrostatics::VCB, -3 * T / 8},
        {"bmt", &THydrostatics::BMT, 3.0 / 35 * B * B / T},
        {"bml", &THydrostatics::BML, 3.0 / 40 * L * L / T},
        {"lwl", &THydrostatics::Lwl, L},
        {"bwl", &THydrostatics::Bwl, B},
        {"amax", &THydrostatics::Amax, 2.0 / 3 * B * T},
        {"x_amax", &THydrostatics::XAmax, L / 2},
        {"draft", &THydrostatics::Draft, T},
    };
    return values;
}

double RelativeError(const THydrostatics &h, const TExpected &e) {
    return std::fabs(h.*e.value - e.exact) / std::fabs(e.exact);
}

TEST(Hydrostatics, WigleyUprightMatchesClosedForm) {
    const auto f = Wigley(25, 20);
    const THydrostatics h = Compute(*f);
    EXPECT_EQ(h.Units(), "m");
    for (const TExpected &e : WigleyValues())
        EXPECT_LT(RelativeError(h, e), 0.01) << e.name << " = " << h.*e.value << ", exact " << e.exact;
    // upright on a symmetric hull: on the centre line
    EXPECT_NEAR(h.TCB, 0, 1e-12);
    EXPECT_NEAR(h.TCF, 0, 1e-12);
    EXPECT_DOUBLE_EQ(h.XRef, L / 2);
    EXPECT_DOUBLE_EQ(h.ZRef, 0);
    EXPECT_NEAR(h.Displacement, h.Volume * 1025, 1e-9);
    ASSERT_EQ(h.Sections.size(), 25u);
    EXPECT_EQ(h.Sections.front().Area, 0);
    EXPECT_EQ(h.Sections.front().Breadth, 0);
}

TEST(Hydrostatics, WigleyConvergesAsSamplingGetsDenser) {
    const auto coarse = Compute(*Wigley(13, 10));
    const auto middle = Compute(*Wigley(25, 20));
    const auto dense = Compute(*Wigley(49, 40));
    for (const TExpected &e : WigleyValues()) {
        const double c = RelativeError(coarse, e), m = RelativeError(middle, e), d = RelativeError(dense, e);
        // lengths found exactly at every sampling (ends, midship, keel) stay exact
        if (c < 1e-9) {
            EXPECT_LT(m, 1e-9) << e.name;
            EXPECT_LT(d, 1e-9) << e.name;
            continue;
        }
        EXPECT_LT(m, c) << e.name << ": " << c << " then " << m;
        EXPECT_LT(d, m) << e.name << ": " << m << " then " << d;
        EXPECT_LT(d, 0.002) << e.name;
    }
}

TEST(Hydrostatics, HeelBothWaysMirrorsTheCentreAcross) {
    const auto f = Wigley(25, 20);
    for (double phi : {3.0, 10.0, 30.0, 60.0}) {
        const THydrostatics s = Compute(*f, 0, phi), p = Compute(*f, 0, -phi);
        EXPECT_GT(s.TCB, 0) << phi; // starboard down: buoyancy to starboard
        EXPECT_NEAR(s.TCB, -p.TCB, 1e-9) << phi;
        EXPECT_NEAR(s.TCF, -p.TCF, 1e-9) << phi;
        EXPECT_NEAR(s.Volume, p.Volume, 1e-9) << phi;
        EXPECT_NEAR(s.VCB, p.VCB, 1e-9) << phi;
        EXPECT_NEAR(s.BMT, p.BMT, 1e-9) << phi;
    }
}

TEST(Hydrostatics, SmallHeelMovesBuoyancyByTheMetacentricRadius) {
    const auto f = Wigley(25, 20);
    const double phi = 3;
    const THydrostatics upright = Compute(*f), heeled = Compute(*f, 0, phi);
    // wall-sided above the waterline but not below: the volume stays to second order
    EXPECT_NEAR(heeled.Volume, upright.Volume, 2e-4 * upright.Volume);
    EXPECT_NEAR(heeled.TCB, upright.BMT * std::tan(Rad(phi)), 0.01 * upright.BMT * std::tan(Rad(phi)));
}

TEST(Hydrostatics, TrimAboutMidshipKeepsTheVolume) {
    const auto f = Wigley(25, 20);
    const THydrostatics upright = Compute(*f);
    for (double theta : {-2.0, -0.5, 0.5, 2.0}) {
        const THydrostatics h = Compute(*f, theta);
        EXPECT_NEAR(h.Volume, upright.Volume, 1e-3 * upright.Volume) << theta;
        // by the stern the buoyancy moves aft (X grows aft), about BML·tan θ
        EXPECT_NEAR(h.LCB - upright.LCB, upright.BML * std::tan(Rad(theta)),
                    0.01 * upright.BML * std::fabs(std::tan(Rad(theta))))
            << theta;
    }
}

// Box sections: half-breadth b from Z −T to F at five stations dx apart from X 0.
std::unique_ptr<TOffsetFile> Box(double bStbd, double bPort, double t = 1000, double freeboard = 1000,
                                 double dx = 1000) {
    auto f = std::make_unique<TOffsetFile>();
    for (int i = 0; i < 5; ++i) {
        const auto add = [&](int sid, double b) {
            TStation *s = f->CreateStation(dx * i, sid);
            s->CreatePoint(0, -t);
            s->CreatePoint(b, -t);
            s->CreatePoint(b, freeboard)->SetCode(1);
        };
        if (bStbd == bPort) {
            add(0, bStbd);
        } else {
            add(2, bStbd);
            add(1, bPort);
        }
    }
    f->Sort();
    return f;
}

TEST(Hydrostatics, HeeledBoxIsExact) {
    // wall-sided box, b = 1 m, T = 1 m, 4 m long: every value has a closed
    // form as long as the water line stays on the walls
    const auto f = Box(1000, 1000);
    for (double phi : {0.0, 5.0, 20.0, -40.0}) {
        const double t = std::tan(Rad(phi));
        const THydrostatics h = Compute(*f, 0, phi);
        EXPECT_NEAR(h.Volume, 2 * 1 * 1 * 4, 1e-12) << phi;
        EXPECT_NEAR(h.TCB, t / 3, 1e-12) << phi;
        EXPECT_NEAR(h.VCB, t * t / 6 - 0.5, 1e-12) << phi;
        EXPECT_NEAR(h.LCB, 2, 1e-12) << phi;
        EXPECT_NEAR(h.Awp, 2 * 4, 1e-12) << phi;
        EXPECT_NEAR(h.Bwl, 2, 1e-12) << phi;
        EXPECT_NEAR(h.TCF, 0, 1e-12) << phi;
        EXPECT_NEAR(h.BMT, (2.0 * 2 * 2 / 12 * 4) / 8, 1e-12) << phi;
        // the trapezoidal rule over five stations: 2·(4/2 + 1 + 0 + 1 + 4/2) m⁴
        EXPECT_NEAR(h.BML, 12.0 / 8, 1e-12) << phi;
        EXPECT_NEAR(h.Cb, 1, 1e-12) << phi;
    }
}

TEST(Hydrostatics, TrimmedBoxKeepsItsVolumeExactly) {
    const auto f = Box(1000, 1000);
    const double theta = 5, t = std::tan(Rad(theta));
    const THydrostatics h = Compute(*f, theta);
    EXPECT_NEAR(h.Volume, 8, 1e-12);
    // sections grow linearly aft; the trapezoidal rule takes the waterplane exactly
    EXPECT_NEAR(h.Awp, 8, 1e-12);
    EXPECT_NEAR(h.LCF, 2, 1e-12);
    ASSERT_EQ(h.Sections.size(), 5u);
    for (const THydroSection &s : h.Sections)
        EXPECT_NEAR(s.Area, 2000 * (1000 + (s.X - 2000) * t), 1e-6) << s.X;
}

TEST(Hydrostatics, SidesComeFromTheirStationsAndAMissingSideMirrors) {
    // starboard 1.2 m, port 0.8 m: the centre of buoyancy lies (1.2 − 0.8)/2 to starboard
    const THydrostatics both = Compute(*Box(1200, 800));
    EXPECT_NEAR(both.Volume, 2 * 4, 1e-12);
    EXPECT_NEAR(both.TCB, 0.2, 1e-12);
    EXPECT_NEAR(both.TCF, 0.2, 1e-12);
    EXPECT_NEAR(both.Bwl, 2, 1e-12);

    // only starboard stations: the port side mirrors them
    auto f = Box(1200, 800);
    for (int i = f->Count() - 1; i >= 0; --i)
        if (f->Station(i)->SID() == sidPort)
            f->DeleteStation(i);
    const THydrostatics stbd = Compute(*f);
    EXPECT_NEAR(stbd.Volume, 2 * 1.2 * 4, 1e-12);
    EXPECT_NEAR(stbd.TCB, 0, 1e-12);

    // a station for both sides after an undefined one at the same X: the
    // first of each side counts, here the undefined one
    auto g = Box(500, 500);
    for (int i = 0; i < 5; ++i) {
        TStation *s = g->CreateStation(1000.0 * i, sidBoth);
        s->CreatePoint(0, -1000);
        s->CreatePoint(3000, -1000);
        s->CreatePoint(3000, 1000);
    }
    g->Sort();
    EXPECT_NEAR(Compute(*g).Volume, 2 * 0.5 * 4, 1e-12);
}

TEST(Hydrostatics, RunsBetweenPokesAndPropellerPointsAreClosedSeparately) {
    // a fin below a poke adds its own closed area; the hull above is unchanged
    TWigley w;
    w.Stations = 25;
    w.PointsBelowWaterline = 18;
    w.EndStations = true;
    w.BoardStations = {12};
    const THydrostatics with = Compute(*MakeWigleyHull(w));
    w.BoardStations = {};
    const THydrostatics without = Compute(*MakeWigleyHull(w));
    ASSERT_EQ(with.Sections.size(), without.Sections.size());
    for (size_t i = 0; i < with.Sections.size(); ++i)
        EXPECT_NEAR(with.Sections[i].Area - without.Sections[i].Area, i == 12 ? 2 * w.BoardArea() : 0.0, 1e-6) << i;
    EXPECT_NEAR(with.Sections[12].Breadth, without.Sections[12].Breadth, 1e-9);

    // a code-3 point splits the outline: each part closes to the centre line
    TOffsetFile f;
    for (double x : {0.0, 1000.0}) {
        TStation *s = f.CreateStation(x, 0);
        s->CreatePoint(100, -1000);
        s->CreatePoint(100, -500);
        s->CreatePoint(50, -400)->SetCode(3);
        s->CreatePoint(100, -300);
        s->CreatePoint(100, 200)->SetCode(1);
    }
    const THydrostatics h = Compute(f);
    ASSERT_EQ(h.Sections.size(), 2u);
    EXPECT_NEAR(h.Sections[0].Area, 2 * (100 * 500 + 100 * 300), 1e-9);
}

TEST(Hydrostatics, DegenerateStationsGiveEmptySections) {
    // a station of one point and one of pokes only: sections without area or
    // breadth, every result still a number
    auto f = Box(1000, 1000);
    f->CreateStation(500, 0)->CreatePoint(800, -200);
    TStation *pokes = f->CreateStation(1500, 0);
    pokes->CreatePoint(-200, -900);
    pokes->CreatePoint(-300, 100);
    f->Sort();
    const THydrostatics h = Compute(*f, 2, 10);
    ASSERT_EQ(h.Sections.size(), 7u);
    for (size_t i : {size_t{1}, size_t{3}}) {
        EXPECT_EQ(h.Sections[i].Area, 0) << i;
        EXPECT_EQ(h.Sections[i].Breadth, 0) << i;
    }
    for (double v : {h.Volume, h.LCB, h.VCB, h.TCB, h.Awp, h.LCF, h.TCF, h.BMT, h.BML, h.Cb})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Hydrostatics, DraftIsMeasuredFromTheLowestHullPointNotFromPokes) {
    auto f = Box(1000, 1000);
    // a poke far below the keel is a marker, not hull
    f->Station(2)->Insert(0, std::make_unique<TStationPoint>())->SetCode(2);
    f->Station(2)->Point(0)->SetZ(-5000);
    THydroCondition c;
    c.HasDraft = true;
    c.Draft = 0.5;
    const THydrostatics h = ComputeHydrostatics(*f, c);
    EXPECT_NEAR(h.ZRef, -0.5, 1e-12);
    EXPECT_NEAR(h.Draft, 0.5, 1e-12);
    EXPECT_NEAR(h.Volume, 2 * 0.5 * 4, 1e-12);
    EXPECT_NEAR(h.VCB, -0.75, 1e-12);
}

TEST(Hydrostatics, NothingImmersedGivesNullCentresAndRatios) {
    auto f = Box(1000, 1000);
    THydroCondition c;
    c.HasDraft = true;
    c.Draft = 0;
    const THydrostatics h = ComputeHydrostatics(*f, c);
    EXPECT_EQ(h.Volume, 0);
    for (double v : {h.LCB, h.VCB, h.TCB, h.Cb, h.Cp, h.Cm, h.BMT, h.BML})
        EXPECT_TRUE(std::isnan(v));
    // with the whole hull above the datum there is no waterplane either
    for (int i = 0; i < f->Count(); ++i)
        f->Station(i)->Shift(0, 2000, 0);
    const THydrostatics dry = Compute(*f);
    EXPECT_EQ(dry.Volume, 0);
    EXPECT_EQ(dry.Awp, 0);
    EXPECT_NEAR(dry.Draft, -1, 1e-12);
    for (double v : {dry.LCF, dry.TCF, dry.Cwp, dry.Cb, dry.LCB})
        EXPECT_TRUE(std::isnan(v));
}

TEST(Hydrostatics, KeepVolumeFindsTheWaterOfTheUprightVolume) {
    const auto f = Wigley(25, 20);
    struct TCase {
        double trim, heel;
        bool draft;
    };
    for (const TCase &k : std::vector<TCase>{{2, 0, false}, {0, 25, false}, {-3, 40, true}, {10, 80, false},
                                             {44, -89, true}}) {
        THydroCondition c;
        c.HasDraft = k.draft;
        c.Draft = 0.6;
        const double upright = ComputeHydrostatics(*f, c).Volume;
        c.Trim = k.trim;
        c.Heel = k.heel;
        c.KeepVolume = true;
        const THydrostatics h = ComputeHydrostatics(*f, c);
        EXPECT_NEAR(h.Volume, upright, 1e-9 * upright) << k.trim << " " << k.heel;
        c.KeepVolume = false;
        c.HasDraft = true;
        c.Draft = h.Draft; // the same water without solving
        EXPECT_NEAR(ComputeHydrostatics(*f, c).Volume, upright, 1e-9 * upright) << k.trim << " " << k.heel;
    }
    // nothing immersed upright: the water just touches the heeled hull
    THydroCondition dry;
    dry.HasDraft = true;
    dry.Heel = 30;
    dry.KeepVolume = true;
    const THydrostatics h = ComputeHydrostatics(*f, dry);
    EXPECT_EQ(h.Volume, 0);
    EXPECT_LE(h.Draft, 0);
    dry.KeepVolume = false;
    dry.Draft = h.Draft + 1e-6;
    EXPECT_GT(ComputeHydrostatics(*f, dry).Volume, 0);
}

TEST(Hydrostatics, ImperialFileGivesFeet) {
    // the same box in hundredths of a foot: 2 ft wide, 1 ft deep, 4 ft long
    auto f = Box(100, 100, 100, 100, 100);
    f->LMachine = 0;
    const THydrostatics h = Compute(*f);
    EXPECT_EQ(h.Units(), "ft");
    EXPECT_NEAR(h.Volume, 8, 1e-12);
    EXPECT_NEAR(h.Displacement, 8 * 0.3048 * 0.3048 * 0.3048 * 1025, 1e-9);
    EXPECT_NEAR(h.Draft, 1, 1e-12);
    EXPECT_NEAR(h.LCB, 2, 1e-12);
}

TEST(Hydrostatics, RefusesWhatItCannotCompute) {
    const auto mono = Box(1000, 1000);
    auto floater = Box(1000, 1000);
    floater->SetIsFloater(true);
    auto separated = Box(1000, 1000);
    separated->Station(1)->CreatePoint(1500, 500)->SetCode(18);
    ASSERT_TRUE(separated->HasFloater());
    TOffsetFile empty;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char *what;
        const TOffsetFile *file;
        THydroCondition condition;
        const char *message;
    };
    const auto condition = [](double trim, double heel, double draft = -1, double density = 1025) {
        THydroCondition c;
        c.Trim = trim;
        c.Heel = heel;
        c.HasDraft = draft != -1;
        c.Draft = draft == -1 ? 0 : draft;
        c.Density = density;
        return c;
    };
    const std::vector<TCase> cases{
        {"heel 90", mono.get(), condition(0, 90), "heel"},
        {"heel -90", mono.get(), condition(0, -90), "heel"},
        {"heel nan", mono.get(), condition(0, nan), "heel"},
        {"trim 45", mono.get(), condition(45, 0), "trim"},
        {"trim -45", mono.get(), condition(-45, 0), "trim"},
        {"trim inf", mono.get(), condition(inf, 0), "trim"},
        {"draft nan", mono.get(), condition(0, 0, nan), "draft"},
        {"density 0", mono.get(), condition(0, 0, -1, 0), "density"},
        {"density inf", mono.get(), condition(0, 0, -1, inf), "density"},
        {"floater", floater.get(), condition(0, 0), "hydrostatics of multihulls are not supported"},
        {"separation", separated.get(), condition(0, 0), "hydrostatics of multihulls are not supported"},
        {"empty", &empty, condition(0, 0), "no hull points"},
    };
    for (const TCase &k : cases) {
        try {
            ComputeHydrostatics(*k.file, k.condition);
            ADD_FAILURE() << k.what << ": not refused";
        } catch (const EOffsetError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(k.message))) << k.what << ": " << e.what();
        }
    }
    // just inside the limits is computed
    EXPECT_NO_THROW(ComputeHydrostatics(*mono, condition(44.9, 89.9)));
}

TEST(Hydrostatics, RefusesACatamaran) {
    // two demihulls: each section crosses the datum twice on one side
    TOffsetFile f;
    for (int i = 0; i < 4; ++i) {
        TStation *s = f.CreateStation(1000.0 * i, 0);
        s->CreatePoint(0, 800);
        s->CreatePoint(600, -500);
        s->CreatePoint(1000, -800);
        s->CreatePoint(1400, -500);
        s->CreatePoint(1500, 800)->SetCode(1);
    }
    ASSERT_TRUE(f.Catamaran());
    EXPECT_THROW(Compute(f), EOffsetError);
}

} // namespace

// Turning a hull changes where the water cuts it, never how much hull there
// is: the trimmed resampling of a Wigley hull encloses the volume of the hull
// it came from (everything below a level above both), within what cutting new
// sections through 25 measured ones loses.
TEST(Hydrostatics, TrimmedResamplingKeepsTheHullsVolume) {
    TWigley w;
    w.Stations = 25;
    w.EndStations = true;
    w.PointsBelowWaterline = 18; // with the two topside points, 20 per station
    w.BoardStations.clear();
    const auto source = MakeWigleyHull(w);
    for (const double angle : {1.5, -1.5}) {
        TOffsetFile trimmed;
        offsetmerge::TrimmedResampling(*source, trimmed, angle, 0, 0);
        ASSERT_GT(trimmed.Count(), 20) << angle;
        THydroCondition all;
        all.HasDraft = true;
        all.Draft = 20; // metres: above every point of either hull
        const double before = ComputeHydrostatics(*source, all).Volume;
        const double after = ComputeHydrostatics(trimmed, all).Volume;
        EXPECT_NEAR(before, w.L * w.B * (2 * w.T / 3 + w.Freeboard) * 2 / 3 / 1e9, 0.01 * before)
            << "the source's whole volume";
        EXPECT_NEAR(after, before, 0.025 * before) << angle;
    }
}
