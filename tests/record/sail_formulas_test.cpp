/*
 * Tests the free sail formulas in sailcalc and the sail-kind tables. Covered are the areas of each
 * sail type, the defaults filled in for dimensions that were never measured, the foretriangle
 * height, the grading of asymmetric spinnakers by girth-to-foot ratio, and the errors that the
 * code lookups raise. Most tests fill plain value structs, call one function and compare the
 * result with a hand-worked expression, so each expected value doubles as a worked example.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "record/sail_formulas.h"
#include "record/sail_kinds.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace sailcalc;

TEST(SailFormulas, MainsailWithoutGirthsUsesTheDefaultFractionsOfE) {
    // 10/8 · (4 + 2·3.4 + 2·2.64 + 1.5·1.64 + 1 + 0.5·0.2)
    EXPECT_NEAR(MainsailArea(10, 4, {}), 24.55, 1e-12);
    // a measured girth replaces only its own default
    TMainsailGirths g;
    g.MGL = 3.0;
    // The default lower girth here is 3.4, so a measured 3.0 lowers the area by 10/8 · 2 · 0.4 =
    // 1.0 and leaves the other terms alone.
    EXPECT_NEAR(MainsailArea(10, 4, g), 24.55 - 10.0 / 8 * 2 * 0.4, 1e-12);
}

TEST(SailFormulas, HeadsailWithOnlyLpgTakesItsGirthsFromIt) {
    THeadsail h;
    h.LPG = 6.0;
    h.JIBLUFF = 14.0;
    EXPECT_NEAR(HeadsailArea(h, 0), 6.0 * 14.0 * 0.1125 * 4.5244444, 1e-9);
    const THeadsail d = HeadsailWithDefaults(h);
    EXPECT_DOUBLE_EQ(d.JH, 0.12);
    // The top girth is derived from LPG and the head: 0.125 · 6 + 0.875 · 0.12 = 0.855.
    EXPECT_DOUBLE_EQ(d.JGT, 0.125 * 6 + 0.875 * 0.12);
}

TEST(SailFormulas, HeadsailLuffDefaultsDependOnFlying) {
    TRigValues rig;
    rig.J = 4.0;
    rig.IG = 14.0;
    rig.P = 15;
    rig.BAS = 1.5;
    rig.GO = 0;
    rig.MW = 0;
    rig.ISP = 15.0;
    rig.TPS = 0;
    rig.SFJ = 1.0;
    // not flying: the stay √(J² + IM²); IM = max(IG, 0.65·(P + BAS)) here
    EXPECT_NEAR(HeadsailLuffDefault(false, rig), std::sqrt(16.0 + 14.0 * 14.0), 1e-12);
    // flying: from the hoist ISP to the tack at J + SFJ
    EXPECT_NEAR(HeadsailLuffDefault(true, rig), std::sqrt(15.0 * 15.0 + 25.0), 1e-12);
    rig.TPS = 6.0;
    // With TPS set to 6, the horizontal leg becomes 6 instead of J + SFJ = 5.
    EXPECT_NEAR(HeadsailLuffDefault(true, rig), std::sqrt(15.0 * 15.0 + 36.0), 1e-12);
}

TEST(SailFormulas, ForetriangleHeight) {
    EXPECT_DOUBLE_EQ(IM_Calc(4, 14, 0, 0, 15, 1.5), 14.0);
    EXPECT_DOUBLE_EQ(IM_Calc(4, 10, 0, 0, 15, 1.5), 0.65 * 16.5);
    // With GO 1 and MW 0.5, IM grows by IG · MW / (J − GO + MW) = 14 · 0.5 / 3.5 = 2.
    EXPECT_DOUBLE_EQ(IM_Calc(4, 14, 1, 0.5, 15, 1.5), 14 + 14 * 0.5 / 3.5);
    EXPECT_EQ(IM_Calc(1, 14, 1.5, 0.5, 15, 1.5), 0.0);  // J − GO + MW = 0
}

struct AsymCase {
    double amg, asf;
    TAsymKind kind;
    const char *text;
};

// Lets gtest print a failing parameter as its two girths rather than as raw bytes.
void PrintTo(const AsymCase &c, std::ostream *os) { *os << "AMG " << NumberText(c.amg) << ", ASF " << NumberText(c.asf); }

class AsymKindTest : public ::testing::TestWithParam<AsymCase> {};

TEST_P(AsymKindTest, ByGirthToFootRatio) {
    const AsymCase c = GetParam();
    EXPECT_EQ(AsymKind(c.amg, c.asf), c.kind) << c.amg << "/" << c.asf;
    EXPECT_EQ(AsymKindText(c.amg, c.asf), QString::fromLatin1(c.text));
}

// AMG/ASF ratios above 0.85 grade as asym. Ratios from 0.75 to 0.85 share the kind askAsy85, but
// the text names the band (75, 80 or 85). Ratios below 0.75 but above 0.55 are code 0 with the
// text error, and 0.55 itself is askError.
INSTANTIATE_TEST_SUITE_P(Ratios, AsymKindTest,
                         ::testing::Values(AsymCase{7.50, 10.00, TAsymKind::askAsy85, "asy75"},
                                           AsymCase{8.51, 10.00, TAsymKind::askAsym, "asym"},
                                           AsymCase{8.50, 10.00, TAsymKind::askAsy85, "asy85"},
                                           AsymCase{7.99, 10.00, TAsymKind::askAsy85, "asy80"},
                                           AsymCase{7.49, 10.00, TAsymKind::askCode0, "error"},
                                           AsymCase{5.51, 10.00, TAsymKind::askCode0, "error"},
                                           AsymCase{5.50, 10.00, TAsymKind::askError, "error"},
                                           AsymCase{0.0, 10.00, TAsymKind::askAsym, "asym"},
                                           // girths are first taken to 2 decimals by the scale rule
                                           AsymCase{7.4901, 10.0, TAsymKind::askAsy85, "asy75"}));

TEST(SailFormulas, SpinnakerDefaultsAndAreas) {
    TRigValues rig;
    rig.J = 4.0;
    rig.ISP = 15.0;
    rig.SPL = 4.4;
    rig.SFJ = 0.5;
    TSpinnaker s;
    s.SLE = 14.0;  // a missing luff takes the leech
    const TSpinnaker sym = SymWithDefaults(s, rig);
    EXPECT_DOUBLE_EQ(sym.SLU, 14.0);
    EXPECT_DOUBLE_EQ(sym.MG, 1.8 * 4.4);
    // Both take 1.8 · SPL = 7.92, the largest of 7.92, 1.8 · J = 7.2 and 1.6 · (J + SFJ) = 7.2.
    EXPECT_DOUBLE_EQ(sym.F, 1.8 * 4.4);
    // The symmetric area is SLU · (4 · MG + F) / 6.
    EXPECT_NEAR(SymArea(sym), 14.0 * (4 * 7.92 + 7.92) / 6, 1e-12);
    // nothing measured: both luffs 0.95 of the diagonal
    const TSpinnaker bare = SymWithDefaults(TSpinnaker{}, rig);
    EXPECT_DOUBLE_EQ(bare.SLU, 0.95 * std::sqrt(16.0 + 225.0));
    EXPECT_DOUBLE_EQ(bare.SLE, bare.SLU);
    // asymmetric: foot and girth default to the largest of 1.8·SPL, 1.8·J, 1.6·(J + SFJ)
    const TSpinnaker asym = AsymWithDefaults(TSpinnaker{15, 13, 0, 0}, rig);
    EXPECT_DOUBLE_EQ(asym.F, 1.8 * 4.4);
    // The asymmetric area is the mean luff times (4 · girth + foot) / 6, with (15 + 13) / 2 = 14.
    // When the second luff is zero, the first luff is used alone.
    EXPECT_NEAR(AsymArea(TSpinnaker{15, 13, 7.5, 10}), (30 + 10) / 6.0 * 14, 1e-12);
    EXPECT_NEAR(AsymArea(TSpinnaker{15, 0, 7.5, 10}), (30 + 10) / 6.0 * 15, 1e-12);
}

TEST(SailFormulas, QuadrilateralAndMizzenStaysail) {
    // a quadrilateral that cannot close has no area, not an error
    EXPECT_EQ(QuadArea(10, 1, 1, 50, 1, 1), 0.0);
    const double a = QuadArea(10, 9, 2, 4, 9, 5);
    EXPECT_GT(a, 0.0);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_DOUBLE_EQ(MizssArea(8, 4, 6), (2 + 1.5) * 8);
}

TEST(SailKinds, CodesNamesAndErrors) {
    EXPECT_EQ(sailkinds::FromCode("asym_spin"), TSailKind::skAsym);
    EXPECT_EQ(sailkinds::Code(TSailKind::skMizss), "mizss");
    EXPECT_EQ(sailkinds::Name(TSailKind::skSym), "Symmetric spinnaker");
    try {
        sailkinds::FromCode("genoa");
        FAIL();
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), "Unknown sailcode \"genoa\"");
    }
    try {
        sailkinds::Code(TSailKind::skUnknown);
        FAIL();
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), "sail kind is unknown");
    }
    // Flying codes 1 and 3 count as flying and 2 does not.
    EXPECT_TRUE(sailkinds::IsFlying(1));
    EXPECT_TRUE(sailkinds::IsFlying(3));
    EXPECT_FALSE(sailkinds::IsFlying(2));
}

} // namespace
