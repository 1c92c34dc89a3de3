// The sail figures, built from values: every kind checked by the lengths its
// points must keep, the default rules, bounds, scale and pixel mapping, and
// values that cannot make a figure.

#include "../qt_printers.h"
#include "sail_fixtures.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "sails/sail_geometry.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using sailtest::Boat;
using sailtest::RigOf;

// Tolerance for lengths and angles rebuilt from a figure's points. The area checks use 1e-9, and
// the quadrilateral's sum of three Heron terms uses 1e-6.
constexpr double kEps = 1e-9;

// Straight-line length using only x and z. Every figure here lies in that plane, so this is the
// length each check compares against a measured value.
double Dist(const TSailPoint &a, const TSailPoint &b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Builds a headsail record on the fixture rig, with _FJ taken from the boat's J. Unless a test
// edits the rig afterwards, the record and the boat then agree on the foretriangle base. Flying
// defaults to flyNo.
TJibRec Jib(sailcalc::THeadsail data, TFlyingKind flying = TFlyingKind::flyNo) {
    TJibRec r;
    r.Data = data;
    r.Flying = flying;
    r.Rig = RigOf(Boat());
    r._FJ = Boat().J;
    return r;
}

// ------------------------------------------------------------------ headsail

struct HeadsailCase {
    const char *name;
    TFlyingKind flying;
    sailcalc::THeadsail data;   // LPG, JIBLUFF, JGL, JGM, JGU, JGT, JH
    // What Flying() must report for the kind. In the cases below flyYes and flyInsideShrouds fly,
    // while flyInner does not.
    bool flies;
};

// Runs KeepsItsLengths once for each HeadsailCase listed in the INSTANTIATE_TEST_SUITE_P below.
class HeadsailFigure : public ::testing::TestWithParam<HeadsailCase> {};

TEST_P(HeadsailFigure, KeepsItsLengths) {
    const HeadsailCase &c = GetParam();
    const TSailBoat boat = Boat();
    // The ASSERT stops the case on a wrong flying answer, because every later check measures from
    // a start point chosen by that answer.
    const TJib jib(boat, Jib(c.data, c.flying));
    ASSERT_EQ(jib.Flying(), c.flies);

    // where the luff starts and at which angle it runs
    const TSailPoint tack = jib.Tack();
    // The tack stands at x = 0, J/8 above the base line: 4.5 / 8 = 0.5625 with the fixture boat.
    EXPECT_NEAR(tack.x, 0, kEps);
    EXPECT_NEAR(tack.z, boat.J / 8, kEps);
    // A flying sail's luff starts at the sprit instead of the tack, so every luff length below is
    // measured from start.
    const TSailPoint start = c.flies ? jib.Sprit() : tack;
    if (c.flies) {
        // Sprit x is J − TPS, which is 4.5 − 6 = −1.5 with the fixture. That puts it 1.5 units
        // towards negative x, level with the tack.
        EXPECT_NEAR(jib.Sprit().x, boat.J - boat.TPS, kEps);   // forward of the tack
        EXPECT_NEAR(jib.Sprit().z, tack.z, kEps);
        // Flying, the forestay rises ISP over a run of TPS: atan2(15.5, 6).
        EXPECT_NEAR(jib.ForeStayAngle(), std::atan2(boat.ISP, boat.TPS), kEps);
    } else {
        // Not flying, it rises IM over J: atan2(15, 4.5).
        EXPECT_NEAR(jib.ForeStayAngle(), std::atan2(boat.IM, boat.J), kEps);
    }
    const double theta = jib.ForeStayAngle();
    // The head must lie on the line from start at that angle.
    EXPECT_NEAR(std::atan2(jib.Head().z - start.z, jib.Head().x - start.x), theta, kEps);

    // the luff, and the LP perpendicular standing at 0.3 (flying) or 0.15 of it
    const double jl = c.data.JIBLUFF != 0 ? c.data.JIBLUFF : std::sqrt(boat.IM * boat.IM + boat.J * boat.J);
    EXPECT_NEAR(jib.JL(), jl, kEps);
    EXPECT_NEAR(Dist(start, jib.Head()), jl, kEps);
    // For the Measured case the base stands 0.15 × 16.2 = 2.43 along the luff from the tack.
    EXPECT_NEAR(Dist(start, jib.Base()), (c.flies ? 0.3 : 0.15) * jl, kEps);
    // The clew is LPG away from the base and square to the luff, so its offset has no component
    // along the luff direction.
    EXPECT_NEAR(Dist(jib.Base(), jib.Clew()), c.data.LPG, kEps);
    const double dot = (jib.Clew().x - jib.Base().x) * std::cos(theta) + (jib.Clew().z - jib.Base().z) * std::sin(theta);
    EXPECT_NEAR(dot, 0, kEps);
    // Of the two points square to the luff at that distance, the clew is the one with the larger
    // x.
    EXPECT_GT(jib.Clew().x, jib.Base().x);   // aft of the luff

    // each girth: its width square to the luff, at its fraction of the luff above the base
    const double k = c.flies ? 0.3 : 0.15;
    // Each row holds a girth's luff end, its leech end, its height as a fraction of the luff above
    // the base, and its expected width.
    const struct {
        TSailPoint luff, leech;
        double f, width;
    } girths[] = {
        {jib.LuffJH(), jib.LeechJH(), 1, c.data.JH},
        {jib.LuffJGT(), jib.LeechJGT(), 0.875, c.data.JGT > 0 ? c.data.JGT : 0.125 * c.data.LPG + 0.875 * c.data.JH},
        {jib.LuffJGU(), jib.LeechJGU(), 0.75, c.data.JGU > 0 ? c.data.JGU : 0.25 * c.data.LPG + 0.75 * c.data.JH},
        {jib.LuffJGM(), jib.LeechJGM(), 0.5, c.data.JGM > 0 ? c.data.JGM : 0.5 * c.data.LPG + 0.5 * c.data.JH},
        {jib.LuffJGL(), jib.LeechJGL(), 0.25, c.data.JGL > 0 ? c.data.JGL : 0.75 * c.data.LPG + 0.25 * c.data.JH},
    };
    for (const auto &g : girths) {
        SCOPED_TRACE(g.f);
        // The luff end lies at jl·(k + (1 − k)·f) from start. For JGM not flying with jl 16.2 this
        // is 16.2 × (0.15 + 0.85 × 0.5) = 9.315. With f = 1 the JH row lands on the head itself.
        EXPECT_NEAR(Dist(start, g.luff), jl * (k + (1 - k) * g.f), kEps);
        EXPECT_NEAR(Dist(g.luff, g.leech), g.width, kEps);
        // Each girth width is square to the luff, like the LP.
        EXPECT_NEAR((g.leech.x - g.luff.x) * std::cos(theta) + (g.leech.z - g.luff.z) * std::sin(theta), 0, kEps);
    }
    // TopIM and TopISP are the boat's mast tops at x = J, and flying does not move them.
    EXPECT_EQ(jib.TopIM(), MakeSailPoint(boat.J, boat.IM));
    EXPECT_EQ(jib.TopISP(), MakeSailPoint(boat.J, boat.ISP));
}

// A zero in the data means unmeasured. The lambda turns each case's name into the test-name
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Sails, HeadsailFigure,
    ::testing::Values(
        HeadsailCase{"Measured", TFlyingKind::flyNo, {6.8, 16.2, 5.2, 3.5, 1.9, 1.0, 0.1}, false},
        HeadsailCase{"OnlyLpgAndLuff", TFlyingKind::flyNo, {6.8, 16.2, 0, 0, 0, 0, 0}, false},
        HeadsailCase{"NoLuff", TFlyingKind::flyNo, {6.8, 0, 5.2, 3.5, 1.9, 1.0, 0.1}, false},
        HeadsailCase{"Flying", TFlyingKind::flyYes, {9.5, 17, 7, 5, 3, 1.5, 0.1}, true},
        HeadsailCase{"InsideShrouds", TFlyingKind::flyInsideShrouds, {9.5, 17, 0, 0, 0, 0, 0.2}, true},
        HeadsailCase{"InnerIsNotFlying", TFlyingKind::flyInner, {6.0, 15, 4, 3, 2, 1, 0}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// With only LPG and the luff given, the drawn girths use JH as zero. The area instead seeds its
// own defaults from HHB = 0.02 × 6.8 = 0.136, so HQW = 5.1 + 0.034 = 5.134.
TEST(HeadsailDefaults, GirthsFollowJhAsMeasuredWhileTheAreaTakesTwoPercentOfLpg) {
    const double lpg = 6.8, luff = 16.2;
    const TJib jib(Boat(), Jib({lpg, luff, 0, 0, 0, 0, 0}));
    // With JH zero, the figure's defaults reduce to fractions of LPG: 0.75 × 6.8 = 5.1.
    EXPECT_DOUBLE_EQ(jib.JGL(), 0.75 * lpg);
    EXPECT_DOUBLE_EQ(jib.JGM(), 0.5 * lpg);
    EXPECT_DOUBLE_EQ(jib.JGU(), 0.25 * lpg);
    EXPECT_DOUBLE_EQ(jib.JGT(), 0.125 * lpg);
    EXPECT_NEAR(Dist(jib.LuffJH(), jib.LeechJH()), 0, kEps);   // no head width drawn
    // the area's own defaults start from HHB = 0.02 LPG
    const double hhb = 0.02 * lpg;
    const double hqw = 0.75 * lpg + 0.25 * hhb, hhw = 0.5 * lpg + 0.5 * hhb, htw = 0.25 * lpg + 0.75 * hhb,
                 huw = 0.125 * lpg + 0.875 * hhb;
    const double area = 0.1125 * luff * (0.5 * hhb + 1.4444444 * lpg + 2 * hqw + 2 * hhw + 1.5 * htw + huw);
    EXPECT_NEAR(jib.Area(), area, 1e-9);
}

// The drawn luff falls back to the boat's IM and J, while the area's luff comes from JL_Default,
// which reads the record's own rig and flying kind.
TEST(HeadsailDefaults, WithoutLuffTheFigureTakesTheBoatAndTheAreaTheSailsForetriangle) {
    TSailBoat boat = Boat();
    struct Case {
        TFlyingKind flying;
        double areaLuff;   // the length the area is computed with
    };
    TJibRec rec = Jib({6.8, 0, 5.2, 3.5, 1.9, 1.0, 0.1});
    rec.Rig.J = 5.2;   // the sail sits on another foretriangle than the boat's
    rec.Rig.IG = 13;
    // sqrt(15² + 4.5²) ≈ 15.66, from the boat and not the edited rig.
    const double figureLuff = std::sqrt(boat.IM * boat.IM + boat.J * boat.J);
    const Case cases[] = {
        {TFlyingKind::flyNo, std::sqrt(5.2 * 5.2 + rec.Rig.IM() * rec.Rig.IM())},
        {TFlyingKind::flyYes, std::hypot(rec.Rig.TPS, rec.Rig.ISP)},
    };
    for (const Case &c : cases) {
        rec.Flying = c.flying;
        const TJib jib(boat, rec);
        EXPECT_NEAR(jib.JL(), figureLuff, kEps);
        EXPECT_NEAR(Dist(jib.LuffStart(), jib.Head()), figureLuff, kEps);
        EXPECT_NEAR(rec.JL_Default(), c.areaLuff, kEps);
        EXPECT_NEAR(jib.Area(), sailcalc::HeadsailArea(rec.Data, c.areaLuff), 1e-9);
        // This guard keeps the test meaningful: if both rules gave the same length here, the test
        // could not tell which rule was applied.
        EXPECT_GT(std::fabs(c.areaLuff - figureLuff), 0.1);   // the two rules do differ here
    }
}

// A J of zero falls back to LPG, so J() is 6.8 and the tack rises 6.8 / 10 = 0.68 instead of J/8.
TEST(HeadsailDefaults, ABoatWithoutJTakesLpgAndSetsTheTackAtATenth) {
    TSailBoat boat = Boat();
    boat.J = 0;
    const TJib jib(boat, Jib({6.8, 16, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(jib.J(), 6.8);
    // EXPECT_EQ and not NEAR: the tack's x is exactly zero.
    EXPECT_EQ(jib.Tack().x, 0);
    EXPECT_NEAR(jib.Tack().z, 6.8 / 10, kEps);
    EXPECT_NEAR(jib.ForeStayAngle(), std::atan2(boat.IM, 6.8), kEps);
    // without IM too the luff stands for it
    boat.IM = 0;
    const TJib bare(boat, Jib({6.8, 16, 0, 0, 0, 0, 0}));
    // With IM zero too, the luff length 16 stands in for IM. The boat's TPS of 6 is below the new
    // J of 6.8, so TPS() reports 6.8.
    EXPECT_DOUBLE_EQ(bare.IM(), 16);
    EXPECT_DOUBLE_EQ(bare.TPS(), 6.8);   // TPS no larger than J: J
}

// ------------------------------------------------------------------ spinnakers

TEST(SymSpin, LeechGirthAndFootKeepTheirLengths) {
    // SLU and SLE may differ; the figure draws both leeches at their rounded mean.
    struct Case {
        double slu, sle, smg, sf;
    };
    // In the third case the girth (10) is wider than the foot (6), which the x = 0 check below
    // relies on.
    const Case cases[] = {{15, 15, 9, 8.5}, {14.5, 15.1, 8, 9.2}, {12, 12, 10, 6}};
    for (const Case &c : cases) {
        TSymRec rec;
        rec.Rig = RigOf(Boat());
        rec.SLU = c.slu, rec.SLE = c.sle, rec.SMG = c.smg, rec.SF = c.sf;
        const TSymSpin s(Boat(), rec);
        // For the second case, (14.5 + 15.1) / 2 = 14.8, passed through numeric::DecimalCeiling(2,
        // ...) as the figure does.
        const double sl = numeric::DecimalCeiling(2, (c.slu + c.sle) / 2);
        SCOPED_TRACE(c.slu);
        EXPECT_NEAR(Dist(s.Head(), s.ClewL()), sl, kEps);
        EXPECT_NEAR(Dist(s.Head(), s.ClewR()), sl, kEps);
        EXPECT_NEAR(Dist(s.MidGL(), s.MidGR()), c.smg, kEps);
        EXPECT_NEAR(Dist(s.ClewL(), s.ClewR()), c.sf, kEps);
        // The half girth stands at half the head's height.
        EXPECT_NEAR(s.MidGL().z, s.Head().z / 2, kEps);
        // Whichever of foot and girth is wider has its right end at x = 0, so the smaller of the
        // two right-end x values is 0.
        EXPECT_NEAR(std::min(s.ClewR().x, s.MidGR().x), 0, kEps);   // the wider of foot and girth starts at 0
        // First case: 15 × (4 × 9 + 8.5) / 6 = 111.25.
        EXPECT_NEAR(s.Area(), sl * (4 * c.smg + c.sf) / 6, 1e-9);
    }
}

// With ISP zero and no luffs measured, FDefault gets 0.95 of the foretriangle diagonal for both
// SLU and SLE. Spin keeps the zeros as entered.
TEST(SymSpin, MissingLuffsBecomeNinetyFivePercentOfTheForetriangleDiagonal) {
    TSailBoat boat = Boat();
    boat.ISP = 0;
    TSymRec rec;
    rec.Rig = RigOf(boat);
    rec.SMG = 9;
    rec.SF = 8.5;
    const TSymSpin s(boat, rec);
    // The diagonal pairs the boat's J with the rig's IM().
    const double d = std::sqrt(boat.J * boat.J + rec.Rig.IM() * rec.Rig.IM());
    EXPECT_NEAR(s.FDefault.SLU, 0.95 * d, kEps);
    EXPECT_NEAR(s.FDefault.SLE, 0.95 * d, kEps);
    EXPECT_EQ(s.Spin.SLU, 0);   // as measured stays as measured
    // The figure draws the default luff, rounded the same way as measured ones.
    EXPECT_NEAR(Dist(s.Head(), s.ClewL()), numeric::DecimalCeiling(2, 0.95 * d), kEps);
    EXPECT_NEAR(s.ISP(), s.FDefault.SL(), kEps);   // no ISP: the mean luff
}

// SLU = SLE = 4 gives leeches of 4 that cannot span a foot of 10, so the head has no finite
// position.
TEST(SymSpin, AFootWiderThanTwoLeechesLeavesTheHeadNotFinite) {
    TSymRec rec;
    rec.Rig = RigOf(Boat());
    rec.SLU = rec.SLE = 4, rec.SMG = 9, rec.SF = 10;
    TSymSpin s(Boat(), rec);
    EXPECT_FALSE(s.Head().IsFinite());
    EXPECT_TRUE(s.ClewL().IsFinite());
    // the bounds and the pixels of the other points stay usable
    EXPECT_TRUE(std::isfinite(s.MaxY()));
    // Project needs a DrawRect, because scale and offsets come from it.
    s.DrawRect = QRect(0, 0, 500, 500);
    EXPECT_TRUE(std::isfinite(s.Project(s.ClewL()).x()));
    // A non-finite point projects to NaN instead of throwing.
    EXPECT_TRUE(std::isnan(s.Project(s.Head()).y()));
    EXPECT_NO_THROW(s.CheckDimensions());   // a figure that cannot close, not a bad value
}

// Unlike the symmetric sail, luff and leech keep their own lengths.
TEST(AsymSpin, LuffLeechFootAndGirthKeepTheirLengths) {
    struct Case {
        double slu, sle, amg, asf;
    };
    const Case cases[] = {{16, 14.5, 8, 9}, {15, 15, 7.5, 8.8}, {17.2, 15.9, 9.5, 10.1}};
    for (const Case &c : cases) {
        TAsymRec rec;
        rec.Rig = RigOf(Boat());
        rec.SLU = c.slu, rec.SLE = c.sle, rec.AMG = c.amg, rec.ASF = c.asf;
        const TAsymSpin s(Boat(), rec);
        SCOPED_TRACE(c.slu);
        // The tack is the origin the other corners are placed from.
        EXPECT_EQ(s.Tack(), MakeSailPoint(0, 0));
        EXPECT_NEAR(Dist(s.Tack(), s.Head()), c.slu, kEps);
        EXPECT_NEAR(Dist(s.Clew(), s.Head()), c.sle, kEps);
        EXPECT_NEAR(Dist(s.Tack(), s.Clew()), c.asf, kEps);
        EXPECT_NEAR(Dist(s.MGU(), s.MGE()), c.amg, kEps);
        EXPECT_NEAR(s.MGU().z, s.Head().z / 2, kEps);
        EXPECT_NEAR(s.MGE().z, s.Head().z / 2, kEps);
        // First case: (4 × 8 + 9) × (16 + 14.5) / 2 / 6 = 41 × 15.25 / 6 ≈ 104.21.
        EXPECT_NEAR(s.Area(), (4 * c.amg + c.asf) * (c.slu + c.sle) / 2 / 6, 1e-9);
        // A measured boat ISP (15.5) is reported as is.
        EXPECT_NEAR(s.ISP(), Boat().ISP, kEps);
    }
}

// With only SLU given, SLE takes 16, and ASF and AMG both take the width w.
TEST(AsymSpin, MissingValuesTakeTheirDefaults) {
    TSailBoat boat = Boat();
    boat.ISP = 0;
    TAsymRec rec;
    rec.Rig = RigOf(boat);
    rec.SLU = 16;   // the leech takes the luff; girth and foot the rig's width
    const TAsymSpin s(boat, rec);
    const double f = std::max(rec.Rig.TPS, rec.Rig.SFJ + rec.Rig.J);
    // With the fixture rig, f = max(6, 0.3 + 4.5) = 6 and w = max(1.8 × 5, 1.8 × 4.5, 1.6 × 6) =
    // 9.6.
    const double w = std::max(1.8 * rec.Rig.SPL, std::max(1.8 * rec.Rig.J, 1.6 * f));
    EXPECT_DOUBLE_EQ(s.FDefault.SLE, 16);
    EXPECT_DOUBLE_EQ(s.FDefault.ASF, w);
    EXPECT_DOUBLE_EQ(s.FDefault.AMG, w);
    EXPECT_NEAR(Dist(s.Clew(), s.Head()), 16, kEps);
    EXPECT_NEAR(Dist(s.MGU(), s.MGE()), w, kEps);
    EXPECT_DOUBLE_EQ(s.ISP(), s.FDefault.ASL());   // no ISP: the mean luff
    // The record keeps the unmeasured foot as zero; only FDefault is filled.
    EXPECT_EQ(s.Spin.ASF, 0);
}

TEST(AsymSpin, KindsAtTheirBorders) {
    struct Case {
        double amg, asf;
        TAsymKind kind;
        const char *text;
    };
    // Every case uses ASF 10, so AMG reads as a fraction of the foot. The pairs 8.5/8.6 and
    // 5.5/5.6 sit either side of the kind borders.
    const Case cases[] = {
        {8.5, 10, TAsymKind::askAsy85, "asy85"},
        {8.6, 10, TAsymKind::askAsym, "asym"},
        {5.5, 10, TAsymKind::askError, "error"},
        {5.6, 10, TAsymKind::askCode0, "error"},
        {8, 10, TAsymKind::askAsy85, "asy80"},
    };
    for (const Case &c : cases) {
        TAsymRec rec;
        rec.Rig = RigOf(Boat());
        rec.SLU = 16, rec.SLE = 15, rec.AMG = c.amg, rec.ASF = c.asf;
        const TAsymSpin s(Boat(), rec);
        EXPECT_EQ(s.Spin.Kind(), c.kind) << c.amg;
        EXPECT_EQ(s.Spin.KindStr(), QString::fromLatin1(c.text)) << c.amg;
        // The drawn girth keeps AMG whatever kind the sail is given.
        EXPECT_NEAR(Dist(s.MGU(), s.MGE()), c.amg, kEps);
    }
}

// ------------------------------------------------------------------ mainsail and mizzen

TMainsailRec MainRec(double P, double E, sailcalc::TMainsailGirths g) {
    // Replacing P and E lets the mizzen tests reuse this with PY and EY.
    TMainsailRec r;
    r.Rig = RigOf(Boat());
    r.Rig.P = P;
    r.Rig.E = E;
    r.Data = g;
    return r;
}

// The fields are in the order the bad-value test names: the first is MGU, and the last, HB, adds a
// head point when non-zero.
class MainsailGirths : public ::testing::TestWithParam<sailcalc::TMainsailGirths> {};

// Each girth end lies where the perpendicular bisector of its chord reaches the
// girth's width: as far from the one end of the chord as from the other.
TEST_P(MainsailGirths, EndsLieOnTheBisectorOfTheirChord) {
    const TSailBoat boat = Boat();
    const TMainsail main(boat, MainRec(boat.P, boat.E, GetParam()));
    // The outline is tack, head, the HB point if any, MGT, MGU, MGM, MGL and clew: 8 points with
    // HB, 7 without.
    const std::vector<TSailPoint> o = main.Outline();
    const bool hb = GetParam().HB != 0;
    ASSERT_EQ(o.size(), hb ? 8u : 7u);
    EXPECT_EQ(o.front(), main.Tack());
    EXPECT_EQ(o[1], main.Head());
    if (hb) {
        // The HB point stands HB aft of the luff at the head's height.
        EXPECT_EQ(o[2], MakeSailPoint(GetParam().HB, boat.BAS + boat.P));
    }
    const size_t g0 = hb ? 3 : 2;
    const TSailPoint mgt = o[g0], mgu = o[g0 + 1], mgm = o[g0 + 2], mgl = o[g0 + 3];
    EXPECT_EQ(o.back(), main.Clew());
    // The luff is at x = 0, so each girth end's x equals its width after defaults are filled in.
    const sailcalc::TMainsailGirths w = main.GirthsWithDefaults();
    EXPECT_DOUBLE_EQ(mgm.x, w.MGM);
    EXPECT_DOUBLE_EQ(mgl.x, w.MGL);
    EXPECT_DOUBLE_EQ(mgu.x, w.MGU);
    EXPECT_DOUBLE_EQ(mgt.x, w.MGT);
    const TSailPoint head = main.Head(), clew = main.Clew();
    // The girths are placed as a chain of bisections. MGM bisects head–clew, MGL bisects clew–MGM,
    // MGU bisects MGM–head, and MGT bisects MGU–head.
    EXPECT_NEAR(Dist(mgm, clew), Dist(mgm, head), 1e-9);
    EXPECT_NEAR(Dist(mgl, clew), Dist(mgl, mgm), 1e-9);
    EXPECT_NEAR(Dist(mgu, mgm), Dist(mgu, head), 1e-9);
    EXPECT_NEAR(Dist(mgt, mgu), Dist(mgt, head), 1e-9);
    EXPECT_LT(mgl.z, mgm.z);
    EXPECT_LT(mgm.z, mgu.z);
    EXPECT_LT(mgu.z, mgt.z);
    const TGirthHeights h = main.GirthHeights();
    // GirthHeights gives each girth's height as a fraction of P above BAS.
    EXPECT_NEAR(mgm.z, boat.BAS + boat.P * h.MGMh, 1e-12);
}

// The three cases are all defaults, all measured with HB 0.25, and only the second girth with HB
// 0.3.
INSTANTIATE_TEST_SUITE_P(Sails, MainsailGirths,
                         ::testing::Values(sailcalc::TMainsailGirths{0, 0, 0, 0, 0},
                                           sailcalc::TMainsailGirths{2.2, 3.4, 1.3, 4.3, 0.25},
                                           sailcalc::TMainsailGirths{0, 3.1, 0, 0, 0.3}));

// The corners come from the rig alone: mast base at the origin, tack at BAS, head at BAS + P, and
// clew E aft at BAS.
TEST(Mainsail, CornersAndAreaFromTheRig) {
    const TSailBoat boat = Boat();
    const TMainsail main(boat, MainRec(boat.P, boat.E, {2.2, 3.4, 1.3, 4.3, 0.25}));
    EXPECT_EQ(main.MastBase(), MakeSailPoint(0, 0));
    EXPECT_EQ(main.Tack(), MakeSailPoint(0, boat.BAS));
    EXPECT_EQ(main.Head(), MakeSailPoint(0, boat.BAS + boat.P));
    EXPECT_EQ(main.Clew(), MakeSailPoint(boat.E, boat.BAS));
    // 14 / 8 × (5 + 8.6 + 6.8 + 3.3 + 1.3 + 0.125) = 1.75 × 25.125 ≈ 43.97.
    EXPECT_NEAR(main.Area(), boat.P / 8 * (boat.E + 2 * 4.3 + 2 * 3.4 + 1.5 * 2.2 + 1.3 + 0.5 * 0.25), 1e-9);
}

TEST(Mainsail, GirthsThatCannotBePlacedRaiseTheGirthHeightMessage) {
    const TSailBoat boat = Boat();
    // the half girth as wide as the foot: the lower girth's chord is vertical
    const TMainsail main(boat, MainRec(boat.P, boat.E, {0, boat.E, 0, 0, 0}));
    try {
        (void)main.Outline();
        // FAIL() ends the test here when Outline does not throw.
        FAIL() << "no error";
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
    }
    // the corners stay
    EXPECT_EQ(main.Clew(), MakeSailPoint(boat.E, boat.BAS));
}

TEST(Mizzen, BuiltFromTheMizzenRig) {
    const TSailBoat boat = Boat();
    // The mizzen reads BASY, PY and EY: its head is at (0, 10.2) and its clew at (3, 1.2).
    const TMizzen m(boat, MainRec(boat.PY, boat.EY, {1, 1.8, 0, 2.5, 0}));
    EXPECT_EQ(m.SailKind(), TSailKind::skMizzen);
    EXPECT_EQ(m.Head(), MakeSailPoint(0, boat.BASY + boat.PY));
    EXPECT_EQ(m.Clew(), MakeSailPoint(boat.EY, boat.BASY));
    EXPECT_NEAR(m.Area(), sailcalc::MainsailArea(boat.PY, boat.EY, {1, 1.8, 0, 2.5, 0}), 1e-12);
    const std::vector<TSailPoint> o = m.Outline();
    // Without HB, index 4 of the 7-point outline is MGM.
    EXPECT_NEAR(Dist(o[4], m.Clew()), Dist(o[4], m.Head()), 1e-9);   // MGM on its bisector
}

TEST(MainsailBounds, ReachTheWidestGirth) {
    const TSailBoat boat = Boat();
    // a girth measured wider than the foot widens the bounds of both
    const TMainsail main(boat, MainRec(boat.P, boat.E, {0, 0, 0, 6.5, 0}));
    // A measured girth of 6.5 extends MaxX past the foot of 5, and a mizzen girth of 3.7 extends
    // it past EY 3.
    EXPECT_DOUBLE_EQ(main.MaxX(), 6.5);
    const TMizzen mizzen(boat, MainRec(boat.PY, boat.EY, {0, 0, 0, 3.7, 0}));
    EXPECT_DOUBLE_EQ(mizzen.MaxX(), 3.7);
    // and defaults narrower than the foot do not
    const TMainsail plain(boat, MainRec(boat.P, boat.E, {}));
    // Default girths stay inside the foot, so MaxX stays at E.
    EXPECT_DOUBLE_EQ(plain.MaxX(), boat.E);
}

// ------------------------------------------------------------------ mizzen staysail

TEST(MizzenStaysail, LuffFootAndHalfWidth) {
    struct Case {
        double iy, ysd, ysmg, ysf;
    };
    const Case cases[] = {{10, 9, 4, 6}, {8, 7.5, 3, 5}, {12, 6, 3, 4}};   // the last: IY longer than the luff
    for (const Case &c : cases) {
        TSailBoat boat = Boat();
        boat.IY = c.iy;
        TMizssRec rec;
        rec.YSD = c.ysd, rec.YSMG = c.ysmg, rec.YSF = c.ysf;
        const TMizzenStaysail s(boat, rec);
        SCOPED_TRACE(c.iy);
        // Luff is the larger of hypot(YSD, YSF) and IY. The first case gives hypot(9, 6) ≈ 10.82
        // over IY 10. The last gives hypot(6, 4) ≈ 7.21, so IY 12 wins.
        const double luff = std::max(std::hypot(c.ysd, c.ysf), c.iy);
        // The head is pinned at (0, IY) and the tack at z = 0, so the tack's x is what makes the
        // luff its length.
        EXPECT_EQ(s.Head(), MakeSailPoint(0, c.iy));
        EXPECT_NEAR(s.Tack().z, 0, kEps);
        EXPECT_NEAR(Dist(s.Head(), s.Tack()), luff, kEps);
        EXPECT_NEAR(Dist(s.Tack(), s.Clew()), c.ysf, kEps);
        EXPECT_NEAR(Dist(s.MGLuff(), s.MGLeech()), c.ysmg, kEps);
        // The girth meets the luff at its middle.
        EXPECT_NEAR(Dist(s.MGLuff(), s.Head()), luff / 2, kEps);
        // First case: 9 × (0.5 × 4 + 0.25 × 6) = 31.5.
        EXPECT_NEAR(s.Area(), c.ysd * (0.5 * c.ysmg + 0.25 * c.ysf), 1e-12);
    }
}

// ------------------------------------------------------------------ quadrilateral

TQuadRec Quad(double P, double QLE, double QHL, double QFL, double QCD, double QLM) {
    // Sets only the six lengths; TackOffset keeps its default.
    TQuadRec q;
    q.P = P, q.QLE = QLE, q.QHL = QHL, q.QFL = QFL, q.QCD = QCD, q.QLM = QLM;
    return q;
}

TEST(QuadSail, SidesDiagonalAndGirthKeepTheirLengths) {
    const TQuadRec cases[] = {Quad(8, 10, 5, 6, 10.2, 6.6), Quad(10, 11, 4, 5, 11.4, 6.9), Quad(9, 9.5, 6, 7, 11.63, 8.3)};
    for (const TQuadRec &q : cases) {
        const TQuadSail s(Boat(), q);
        // Point indices are 0 tack, 1 head, 2 peak, 3 clew and 4 the leech girth end.
        const TSailPoint tack = s.GetVector(0), head = s.GetVector(1), peak = s.GetVector(2), clew = s.GetVector(3),
                         girth = s.GetVector(4);
        SCOPED_TRACE(q.P);
        EXPECT_NEAR(Dist(tack, head), q.P, kEps);
        // The luff stands vertical, with head and tack sharing x.
        EXPECT_NEAR(head.x, tack.x, kEps);
        EXPECT_NEAR(Dist(head, clew), q.QCD, kEps);
        EXPECT_NEAR(Dist(tack, clew), q.QFL, kEps);
        EXPECT_NEAR(Dist(head, peak), q.QHL, kEps);
        EXPECT_NEAR(Dist(clew, peak), q.QLE, kEps);
        EXPECT_NEAR(Dist(head, girth), q.QLM, kEps);
        // The girth end lies on the leech's bisector, QLM from the head.
        EXPECT_NEAR(Dist(girth, clew), Dist(girth, peak), kEps);   // on the leech's bisector
        EXPECT_GT(clew.x, 0);   // aft of the luff
        // the peak above the head-clew diagonal
        EXPECT_GT((clew.x - head.x) * (peak.z - head.z) - (clew.z - head.z) * (peak.x - head.x), 0);
        // the area is the three triangles' by Heron's rule
        const auto heron = [](double a, double b, double c) {
            const double p = (a + b + c) / 2;
            return std::sqrt(p * (p - a) * (p - b) * (p - c));
        };
        const TSailPoint mid = MakeSailPoint((clew.x + peak.x) / 2, (clew.z + peak.z) / 2);
        const double area = heron(q.P, q.QFL, q.QCD) + heron(q.QCD, q.QLM, Dist(mid, clew)) +
                            heron(q.QHL, q.QLM, Dist(mid, peak));
        // The looser 1e-6 absorbs the three square roots in the sum.
        EXPECT_NEAR(s.Area(), area, 1e-6);
    }
}

// Moving the tack by (2, 1) must shift every point by the same vector.
TEST(QuadSail, ATackOffsetMovesTheWholeFigure) {
    TQuadRec q = Quad(8, 10, 5, 6, 10.2, 6.6);
    const TQuadSail at0(Boat(), q);
    q.TackOffset = QPointF(2, 1);
    const TQuadSail moved(Boat(), q);
    for (int i = 0; i < moved.PointCount(); ++i) {
        EXPECT_NEAR(moved.GetVector(i).x, at0.GetVector(i).x + 2, kEps) << i;
        EXPECT_NEAR(moved.GetVector(i).z, at0.GetVector(i).z + 1, kEps) << i;
    }
}

TEST(QuadSail, DataThatCannotCloseGiveAreaZeroAndNoError) {
    // Luff 14 plus foot 2 is less than the diagonal 20, so no tack–head–clew triangle exists.
    const TQuadRec q = Quad(14, 8, 4, 2, 20, 6);   // the foot and diagonal cannot reach around the luff
    const TQuadSail s(Boat(), q);
    EXPECT_EQ(s.Area(), 0);
    // The clew cannot be placed, while the head, which hangs only from the tack, stays finite.
    EXPECT_FALSE(s.GetVector(3).IsFinite());
    EXPECT_NO_THROW((void)s.Outline());
    EXPECT_NO_THROW((void)s.Scale());
    EXPECT_TRUE(s.GetVector(1).IsFinite());
}

// ------------------------------------------------------------------ bounds, scale, pixels

std::vector<std::unique_ptr<TCustomSail>> OneOfEach() {
    // The order is jib, symmetric, asymmetric, main, mizzen, mizzen staysail and quad. Later tests
    // index sails[0], [1], [2] and [6] by this order.
    const TSailBoat boat = Boat();
    std::vector<std::unique_ptr<TCustomSail>> v;
    v.push_back(std::make_unique<TJib>(boat, Jib({6.8, 16.2, 5.2, 3.5, 1.9, 1.0, 0.1})));
    TSymRec sym;
    sym.Rig = RigOf(boat);
    sym.SLU = sym.SLE = 15, sym.SMG = 9, sym.SF = 8.5;
    v.push_back(std::make_unique<TSymSpin>(boat, sym));
    TAsymRec asym;
    asym.Rig = RigOf(boat);
    asym.SLU = 16, asym.SLE = 14.5, asym.AMG = 8, asym.ASF = 9;
    v.push_back(std::make_unique<TAsymSpin>(boat, asym));
    v.push_back(std::make_unique<TMainsail>(boat, MainRec(boat.P, boat.E, {2.2, 3.4, 1.3, 4.3, 0.25})));
    v.push_back(std::make_unique<TMizzen>(boat, MainRec(boat.PY, boat.EY, {1, 1.8, 0, 2.5, 0})));
    TMizssRec ms;
    ms.YSD = 9, ms.YSMG = 4, ms.YSF = 6;
    v.push_back(std::make_unique<TMizzenStaysail>(boat, ms));
    v.push_back(std::make_unique<TQuadSail>(boat, Quad(8, 10, 5, 6, 10.2, 6.6)));
    return v;
}

TEST(SailBounds, AreTheExtremesOfThePointsWithTheHeadsailsSlack) {
    for (const auto &s : OneOfEach()) {
        SCOPED_TRACE(s->ClassName().toStdString());
        // These start values are passed by any real point of the fixture sails.
        double maxX = -1e9, maxZ = -1e9, minX = 1e9, minZ = 1e9;
        for (int i = 0; i < s->PointCount(); ++i) {
            const TSailPoint p = s->GetVector(i);
            maxX = std::max(maxX, p.x), maxZ = std::max(maxZ, p.z);
            minX = std::min(minX, p.x), minZ = std::min(minZ, p.z);
        }
        // Reading one past either end returns the sentinel.
        EXPECT_EQ(s->GetVector(s->PointCount()), TCustomSail::Sentinel());
        EXPECT_EQ(s->GetVector(-1), TCustomSail::Sentinel());
        EXPECT_DOUBLE_EQ(s->MaxVector().x, maxX);
        EXPECT_DOUBLE_EQ(s->MinVector().z, minZ);
        if (s->SailKind() == TSailKind::skJib) {
            // Headsail bounds get slack: MaxX is 1.1 times the largest of the points' x, J and
            // TPS, MaxY is 1.05 times the top, and the minimums are each moved 0.5 lower.
            EXPECT_DOUBLE_EQ(s->MaxX(), 1.1 * std::max({maxX, s->J(), s->TPS()}));
            EXPECT_DOUBLE_EQ(s->MaxY(), 1.05 * maxZ);
            EXPECT_DOUBLE_EQ(s->MinX(), minX - 0.5);
            EXPECT_DOUBLE_EQ(s->MinY(), minZ - 0.5);
        } else {
            // Main and mizzen MaxX can reach past the points through their girths, which
            // MainsailBounds checks.
            if (s->SailKind() != TSailKind::skMain && s->SailKind() != TSailKind::skMizzen) {
                EXPECT_DOUBLE_EQ(s->MaxX(), maxX);
            }
            EXPECT_DOUBLE_EQ(s->MaxY(), maxZ);
            EXPECT_DOUBLE_EQ(s->MinX(), minX);
            EXPECT_DOUBLE_EQ(s->MinY(), minZ);
        }
    }
}

TEST(SailScale, FitsTheBoundsWithOneUnitOfSlackInsideTheMargin) {
    for (const auto &s : OneOfEach()) {
        SCOPED_TRACE(s->ClassName().toStdString());
        s->DrawRect = QRect(10, 20, 800, 600);
        s->Drawing_Margin = 7;
        // Each axis fits (size − 2 × margin) / (span + 1), so an 800-wide rect gives 786 / (span +
        // 1). The smaller axis wins.
        const double sx = (800 - 14) / (s->MaxX() - s->MinX() + 1), sy = (600 - 14) / (s->MaxY() - s->MinY() + 1);
        EXPECT_DOUBLE_EQ(s->Scale(), std::min(sx, sy));
    }
}

TEST(SailProject, MapsEachClassByItsRule) {
    for (const auto &s : OneOfEach()) {
        SCOPED_TRACE(s->ClassName().toStdString());
        s->DrawRect = QRect(10, 20, 800, 600);
        s->Drawing_Margin = 7;
        // L and T are the DrawRect's left and top, and m is the margin.
        const double k = s->Scale(), L = 10, T = 20, m = 7;
        const TSailPoint max = s->MaxVector(), min = s->MinVector();
        for (int i = 0; i < s->PointCount(); ++i) {
            const TSailPoint v = s->GetVector(i);
            double px = 0, py = 0;
            switch (s->SailKind()) {
            case TSailKind::skJib:
            // Jib and quad mirror x around MaxX and flip z around MaxY, with no margin added.
            case TSailKind::skQuad: px = (s->MaxX() - v.x) * k + L, py = (s->MaxY() - v.z) * k + T; break;
            case TSailKind::skMain: px = (s->MaxX() - v.x) * k + L, py = (s->P() + s->BAS() - v.z) * k + T; break;
            case TSailKind::skMizzen:
                // The mizzen pads both axes by half a unit before scaling.
                px = (s->MaxX() - v.x + 0.5) * k + L, py = (s->BASY + s->PY - v.z + 0.5) * k + T;
                break;
            // The symmetric spinnaker keeps x unmirrored, so its left and right stay as drawn.
            case TSailKind::skSym: px = v.x * k + L + m, py = (max.z - min.z - v.z) * k + T + m; break;
            case TSailKind::skAsym: px = (max.x - v.x) * k + L + m, py = (max.z - min.z - v.z) * k + T + m; break;
            case TSailKind::skMizss: px = (v.x - s->MinX()) * k + L + m, py = (s->MaxY() - v.z) * k + T + m; break;
            case TSailKind::skUnknown: break;
            }
            const QPointF p = s->Project(v);
            // Pixels are whole numbers, rounded as nearbyint rounds, so the exact compare holds.
            EXPECT_EQ(p.x(), std::nearbyint(px)) << s->PointName(i).toStdString();
            EXPECT_EQ(p.y(), std::nearbyint(py)) << s->PointName(i).toStdString();
            // every corner lands inside the drawing
            EXPECT_GE(p.x(), 10) << s->PointName(i).toStdString();
            EXPECT_LE(p.x(), 810) << s->PointName(i).toStdString();
            EXPECT_GE(p.y(), 20) << s->PointName(i).toStdString();
            EXPECT_LE(p.y(), 620) << s->PointName(i).toStdString();
        }
        // Any other projection throws from Project.
        s->Projection = TSailProjection::pOrthoXY;
        try {
            (void)s->Project(s->GetVector(0));
            ADD_FAILURE() << "projected";
        } catch (const ERavError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("projection not supported"));
        }
    }
}

TEST(SailProject, BowPointsRightExceptOnTheSymmetricSpinnaker) {
    const auto sails = OneOfEach();
    for (const auto &s : sails)
        s->DrawRect = QRect(0, 0, 400, 400);
    // The casts rely on OneOfEach's order.
    const TJib &jib = dynamic_cast<const TJib &>(*sails[0]);
    // Mirrored x puts the clew left of the tack on screen.
    EXPECT_LT(jib.Project(jib.Clew()).x(), jib.Project(jib.Tack()).x());
    EXPECT_LT(jib.Project(jib.Head()).y(), jib.Project(jib.Tack()).y());   // up is up
    const TSymSpin &sym = dynamic_cast<const TSymSpin &>(*sails[1]);
    // Unmirrored x puts ClewL to the right of ClewR.
    EXPECT_GT(sym.Project(sym.ClewL()).x(), sym.Project(sym.ClewR()).x());
}

TEST(SailScale, IsOneWhenItCannotBeComputed) {
    TSymRec rec;
    rec.Rig = RigOf(Boat());
    // With every length NaN the scale cannot be computed, and Scale reports 1.
    rec.SLU = rec.SLE = std::numeric_limits<double>::quiet_NaN();
    rec.SMG = rec.SF = std::numeric_limits<double>::quiet_NaN();
    TSymSpin s(Boat(), rec);
    s.DrawRect = QRect(0, 0, 100, 100);
    EXPECT_EQ(s.Scale(), 1);
    // an empty drawing has no room: nothing, not a fault
    const auto sails = OneOfEach();
    sails[0]->DrawRect = QRect();
    // An empty DrawRect leaves no room, and Scale reports 0.
    EXPECT_EQ(sails[0]->Scale(), 0);
}

// ------------------------------------------------------------------ values that cannot make a figure

struct BadValueCase {
    const char *name;
    double value;
    const char *message;
};

class SailBadValues : public ::testing::TestWithParam<BadValueCase> {};

// The mizzen is left out; each of the other six kinds carries the bad value in one field.
TEST_P(SailBadValues, GiveAnErrorNamingTheValueAndNeverAFault) {
    const BadValueCase &c = GetParam();
    TSailBoat boat = Boat();
    std::vector<std::unique_ptr<TCustomSail>> sails;
    sails.push_back(std::make_unique<TJib>(boat, Jib({c.value, 16, 0, 0, 0, 0, 0})));
    TSymRec sym;
    sym.Rig = RigOf(boat);
    sym.SLU = c.value;
    sails.push_back(std::make_unique<TSymSpin>(boat, sym));
    TAsymRec asym;
    asym.Rig = RigOf(boat);
    asym.SLU = c.value;
    sails.push_back(std::make_unique<TAsymSpin>(boat, asym));
    sails.push_back(std::make_unique<TMainsail>(boat, MainRec(boat.P, boat.E, {c.value, 0, 0, 0, 0})));
    TMizssRec ms;
    ms.YSD = c.value;
    sails.push_back(std::make_unique<TMizzenStaysail>(boat, ms));
    sails.push_back(std::make_unique<TQuadSail>(boat, Quad(8, c.value, 5, 6, 10.2, 6.6)));
    // These are the names CheckDimensions must report, in the order the sails were pushed.
    const char *names[] = {"LPG", "SLU", "SLU", "MGU", "YSD", "QLE"};
    for (size_t i = 0; i < sails.size(); ++i) {
        TCustomSail &s = *sails[i];
        SCOPED_TRACE(s.ClassName().toStdString());
        try {
            s.CheckDimensions();
            // ADD_FAILURE records the miss and lets the rest of the loop run.
            ADD_FAILURE() << "no error";
        } catch (const ERavError &e) {
            // The message begins "Sail dimension <name> " and then names the reason.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Sail dimension %1 ").arg(QLatin1String(names[i]))))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
        }
        // the rest still answers without a fault
        s.DrawRect = QRect(0, 0, 1000, 1000);
        (void)s.Area();
        const double scale = s.Scale();
        EXPECT_TRUE(std::isfinite(scale));
        // Projecting non-finite points must not throw.
        for (int p = 0; p < s.PointCount(); ++p)
            (void)s.Project(s.GetVector(p));
        try {
            (void)s.Outline();
        } catch (const ERavError &) {
            // the girth-height messages are allowed
        }
    }
}

// Non-finite and oversized values both report out of range; only NaN gets its own wording.
INSTANTIATE_TEST_SUITE_P(Sails, SailBadValues,
                         ::testing::Values(BadValueCase{"Absurd", 1e300, "out of range"},
                                           BadValueCase{"NegativeAbsurd", -1e300, "out of range"},
                                           BadValueCase{"JustBeyondTheLimit", 1e5, "out of range"},
                                           BadValueCase{"Infinite", std::numeric_limits<double>::infinity(),
                                                        "out of range"},
                                           BadValueCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(),
                                                        "is not a number"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same seven figures used elsewhere must pass with no error.
TEST(SailBadValues, UsualFiguresPassTheCheck) {
    for (const auto &s : OneOfEach())
        EXPECT_NO_THROW(s->CheckDimensions()) << s->ClassName().toStdString();
}

// ------------------------------------------------------------------ outlines

TEST(SailOutline, ListsTheCornersInOrderWithoutRepeats) {
    const auto sails = OneOfEach();
    const TJib &jib = dynamic_cast<const TJib &>(*sails[0]);
    // The jib outline runs tack, head, then the leech ends from JH down to JGL, then clew: 8
    // points.
    EXPECT_EQ(jib.Outline(), (std::vector<TSailPoint>{jib.Tack(), jib.Head(), jib.LeechJH(), jib.LeechJGT(),
                                                       jib.LeechJGU(), jib.LeechJGM(), jib.LeechJGL(), jib.Clew()}));
    // without a head width the leech starts at the head itself: one vertex
    const TJib pointed(Boat(), Jib({6.8, 16.2, 0, 0, 0, 0, 0}));
    // With JH zero, LeechJH coincides with the head and is listed once, giving 7 points.
    EXPECT_EQ(pointed.Outline().size(), 7u);
    const TAsymSpin &asym = dynamic_cast<const TAsymSpin &>(*sails[2]);
    EXPECT_EQ(asym.Outline(),
              (std::vector<TSailPoint>{asym.Tack(), asym.MGU(), asym.Head(), asym.MGE(), asym.Clew()}));
    const TQuadSail &quad = dynamic_cast<const TQuadSail &>(*sails[6]);
    // The quad outline runs tack, clew, girth end, peak and head, walking indices 0, 3, 4, 2, 1.
    EXPECT_EQ(quad.Outline(), (std::vector<TSailPoint>{quad.GetVector(0), quad.GetVector(3), quad.GetVector(4),
                                                        quad.GetVector(2), quad.GetVector(1)}));
}

TEST(SailClasses, NamesAndKinds) {
    const struct {
        TSailKind kind;
        const char *name, *svg;
    } cases[] = {{TSailKind::skMain, "TMainsail", "mainsail"},   {TSailKind::skJib, "TJib", "jib"},
                 {TSailKind::skSym, "TSymSpin", "symspin"},       {TSailKind::skAsym, "TAsymSpin", "asymspin"},
                 {TSailKind::skQuad, "TQuadSail", "quadsail"},    {TSailKind::skMizzen, "TMizzen", "mizzen"},
                 {TSailKind::skMizss, "TMizzenStaysail", "mizzenstaysail"}};
    const auto sails = OneOfEach();
    for (const auto &c : cases) {
        // SailClassOf looks up the registry entry for a kind and gives nullptr for skUnknown.
        const TSailClass *cls = SailClassOf(c.kind);
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_STREQ(cls->Name, c.name);
        EXPECT_EQ(cls->Kind, c.kind);
        // The instance test reads ClassName and SvgName from the matching sail in OneOfEach.
        const auto it = std::find_if(sails.begin(), sails.end(), [&](const auto &s) { return s->SailKind() == c.kind; });
        ASSERT_NE(it, sails.end());
        EXPECT_EQ((*it)->ClassName(), QLatin1String(c.name));
        EXPECT_EQ((*it)->SvgName(), QLatin1String(c.svg));
    }
    EXPECT_EQ(SailClassOf(TSailKind::skUnknown), nullptr);
}

} // namespace
