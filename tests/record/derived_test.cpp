/*
 * Exercises the values TZanDatRecord derives from its fields and sail and inventory tables, plus
 * the free derived:: formulas. Covered are spinnaker configuration, storm-sail areas, comfort
 * counts, largest-sail areas and counts, righting moment, propeller area, club-propeller
 * detection, the gsd summary and super-yacht sail totals. Each test fills the fixture record
 * through Set, recordtest::AddSail or direct table rows, then calls RecalculateDerived before
 * reading results stored in record fields. Formulas that take a name reader are fed from std::map
 * lambdas that answer 0.0 for any absent name. The last test checks that the pass runs again after
 * each kind of input change.
 */
#include "../qt_printers.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "dataset/dataset.h"
#include "record/dat_record.h"
#include "record_support.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using recordtest::AddSail;

class DerivedTest : public ::testing::Test {
protected:
    // Forces the C locale so number parsing and formatting inside the record cannot depend on the
    // machine's locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // Both helpers dereference the field pointer unchecked, so the name must be one the record
    // defines.
    void Set(const char *name, double v) { r.GetDatField(QString::fromLatin1(name))->SetAsFloat(v); }
    double Get(const char *name) { return r.GetDatField(QString::fromLatin1(name))->AsFloat(); }
    // gtest builds a new fixture for each TEST_F, so every test starts from an empty record.
    TZanDatRecord r;
};

TEST_F(DerivedTest, SpinnakerConfiguration) {
    r.RecalculateDerived();
    // An empty record yields configuration 3, the value the tests use for no spinnaker at all.
    EXPECT_EQ(r.Field_SPN->AsInteger(), 3);  // no spinnakers at all

    // a code zero among the asymmetrics does not count against a symmetric spinnaker
    AddSail(r, TSailKind::skAsym, {{"SLU", 12}, {"SLE", 11}, {"AMG", 6.0}, {"ASF", 10}});
    // Adding a symmetric next to the 6/10 asymmetric gives configuration 0.
    AddSail(r, TSailKind::skSym, {{"SLU", 12}, {"SLE", 12}});
    r.RecalculateDerived();
    EXPECT_EQ(r.Field_SPN->AsInteger(), 0);

    // A second record holding only an asymmetric, filled by hand so SailId and Active are set
    // explicitly; with AMG 9 against ASF 10 it counts as a spinnaker, unlike the 6/10 row above.
    TZanDatRecord only;
    TSailRecord &asym = *only.Sails().Sail(TSailKind::skAsym);
    asym.DataSet.Append();
    asym.SailField("SailId").SetAsString("A");
    asym.SailField("Active").SetAsBoolean(true);
    asym.SailField("AMG").SetAsFloat(9);
    asym.SailField("ASF").SetAsFloat(10);
    // Post commits the row; the last test shows the pass follows posted rows, not unposted edits.
    asym.DataSet.Post();
    only.Field_SPL->SetAsFloat(0);
    only.Field_TPS->SetAsFloat(2.5);
    only.RecalculateDerived();
    EXPECT_EQ(only.Field_SPN->AsInteger(), 1);  // tacked on the centre line
    // One input changes per step: TPS 0 gives 2, a null SPL gives 1 again, and SPL 4 gives 2, so a
    // null pole length and a zero one are not treated alike.
    only.Field_TPS->SetAsFloat(0);
    only.RecalculateDerived();
    EXPECT_EQ(only.Field_SPN->AsInteger(), 2);
    only.Field_SPL->Clear();
    only.RecalculateDerived();
    EXPECT_EQ(only.Field_SPN->AsInteger(), 1);
    only.Field_SPL->SetAsFloat(4);
    only.RecalculateDerived();
    EXPECT_EQ(only.Field_SPN->AsInteger(), 2);
}

TEST_F(DerivedTest, StormSailsComfortsAndSailNumber) {
    // With only P and E set the trysail area is 7.0, while the storm jib stays null because there
    // is no foretriangle.
    Set("P", 10);
    Set("E", 4);
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(Get("Area_Trysail"), 7.0);
    EXPECT_TRUE(r.GetDatField("Area_Storm_Jib")->IsNull());  // IM is 0 without a foretriangle

    // All three comfort items switched on give AC 2; switching them all off leaves AC null, not 0.
    for (const char *name : {"WHeater", "AirCond", "Desalinator"})
        r.GetDatField(QString::fromLatin1(name))->SetAsBoolean(true);
    r.RecalculateDerived();
    EXPECT_EQ(r.GetDatField("AC")->AsInteger(), 2);
    for (const char *name : {"WHeater", "AirCond", "Desalinator"})
        r.GetDatField(QString::fromLatin1(name))->SetAsBoolean(false);
    r.RecalculateDerived();
    EXPECT_TRUE(r.GetDatField("AC")->IsNull());

    // The cases show the rule: letters upper-cased, separators dropped, letters after the digits
    // moved in front (12A gives A, CR, 12), and a text without letters or digits gives an empty
    // string.
    const std::map<QString, QString> sailNumbers = {
        {"gbr 1234", "GBR\r1234"}, {"USA-41277", "USA\r41277"}, {"12A", "A\r12"}, {"K 7", "K\r7"}, {"--", ""}};
    for (const auto &[in, out] : sailNumbers)
        EXPECT_EQ(derived::SailNoIRC(in), out) << in.toStdString();

    // The pass resets ArtSprit to false when there is no tack point; Metric reads 1 on a record
    // where nothing sets it.
    r.Field_ArtSprit->SetAsBoolean(true);
    r.RecalculateDerived();
    EXPECT_FALSE(r.Field_ArtSprit->AsBoolean());  // no tack point, no articulated sprit
    EXPECT_EQ(r.GetDatField("Metric")->AsInteger(), 1);
}

TEST_F(DerivedTest, LargestSailsAndCounts) {
    // A rig with P 10, E 4, J 4 and IG 11; the three mains differ only in MGL and Active.
    Set("P", 10);
    Set("E", 4);
    Set("J", 4);
    Set("IG", 11);
    AddSail(r, TSailKind::skMain, {{"MGL", 3.0}});
    AddSail(r, TSailKind::skMain, {{"MGL", 3.0}});      // equal area: the first stays the largest
    AddSail(r, TSailKind::skMain, {{"Active", TFieldValue::Boolean(false)}, {"MGL", 3.5}});  // inactive
    TMainsailRec main;
    // Biggest_Main copies the winning row into main and returns its area; the inactive row with
    // the larger MGL 3.5 is ignored.
    const double a = r.Biggest_Main(&main);
    EXPECT_NEAR(a, 24.55 - 10.0 / 8 * 0.8, 1e-9);
    // The cursor is moved to the last row first, and RecNo must still read 3 after the call, so
    // Biggest_Main restores the dataset position it found.
    r.Sails().Sail(TSailKind::skMain)->DataSet.Last();
    EXPECT_EQ(r.Biggest_Main(), a);
    EXPECT_EQ(r.Sails().Sail(TSailKind::skMain)->DataSet.RecNo(), 3);  // the current row is kept

    // Three jibs with Flying unset, 1 and 2. The Flying 1 row is the largest and is what
    // Biggest_Code0 returns; the Flying 2 row, 3 × 9 with the same factors (about 13.7), is the
    // smallest.
    AddSail(r, TSailKind::skJib, {{"LPG", 6}, {"JIBLUFF", 11}});
    AddSail(r, TSailKind::skJib, {{"LPG", 7}, {"JIBLUFF", 12}, {"Flying", 1}});
    AddSail(r, TSailKind::skJib, {{"LPG", 3}, {"JIBLUFF", 9}, {"Flying", 2}});
    EXPECT_NEAR(r.Biggest_Jib(), 6 * 11 * 0.1125 * 4.5244444, 1e-9);
    EXPECT_NEAR(r.Biggest_Code0(), 7 * 12 * 0.1125 * 4.5244444, 1e-9);
    // Any headsail takes the largest of all rows, here the code zero.
    EXPECT_NEAR(r.Biggest_Headsail(kAnyHeadsail), r.Biggest_Code0(), 1e-12);
    EXPECT_EQ(r.Headsail_Count(kJibSet, 0), 2);
    EXPECT_EQ(r.Headsail_Count(kAnyHeadsail, 20), 2);
    // The count skips inactive rows: 2 active mains plus 3 jibs is 5, not 6.
    EXPECT_EQ(r.Sail_Count({TSailKind::skMain, TSailKind::skJib}), 5);
    // Kinds with no rows give an area of 0.0 rather than an error.
    EXPECT_EQ(r.Biggest_Quad(0), 0.0);
    EXPECT_EQ(r.Biggest_Sym(), 0.0);

    // girths kept in the record's own fields must be converted first
    r.GetDatField("HB")->SetAsFloat(0.2);
    // A positive HB on the record itself, outside the sail table, makes Biggest_Main throw
    // ERavError instead of returning an area.
    try {
        r.Biggest_Main();
        FAIL() << "no error";
    } catch (const ERavError &e) {
        EXPECT_EQ(e.Message(), "Legacy mainsail detected!!");
    }
}

TEST_F(DerivedTest, RightingMomentMeanAndSlope) {
    // Builds a name reader from a map; the map is captured by value, so each reader keeps the
    // values it was made from.
    const auto reader = [](std::map<std::string, double> values) {
        return [values](const char *name) {
            const auto it = values.find(name);
            return it == values.end() ? 0.0 : it->second;
        };
    };
    // pendulum factor L = PLM / (GSA/RSA + 1) = 2
    std::map<std::string, double> base = {{"PLM", 4}, {"GSA", 1}, {"RSA", 1}, {"WD", 3}};
    // Three equal weights with PD3 0. The two usable readings give m1 = 2 × 0.525 / 0.1 = 10.5 and
    // m2 = 2 × 0.525 / 0.2 = 5.25, and the result is their mean 7.875, so the zero deflection is
    // skipped.
    auto equal = base;
    equal.insert({{"W1", 10}, {"W2", 10}, {"W3", 10}, {"PD1", 0.1}, {"PD2", 0.2}, {"PD3", 0}});
    const double m1 = 2 * (10 * 0.0175 * 3) / 0.1, m2 = 2 * (10 * 0.0175 * 3) / 0.2;
    EXPECT_NEAR(derived::RightingMoment(reader(equal), false), (m1 + m2) / 2, 1e-9);

    // Unequal weights: with false the slope k = (0.25 − 0.1) / (20 − 10) = 0.015 is used, giving 2
    // × 3 × 0.0175 / 0.015 = 7; with true the mean of the single readings is used, (10.5 + 8.4) /
    // 2 = 9.45.
    auto slope = base;
    slope.insert({{"W1", 10}, {"W2", 20}, {"PD1", 0.1}, {"PD2", 0.25}});
    const double k = (0.15 / 10);  // deflection per weight
    EXPECT_NEAR(derived::RightingMoment(reader(slope), false), 2 * 3 * 0.0175 / k, 1e-9);
    EXPECT_NEAR(derived::RightingMoment(reader(slope), true),
                (2 * (10 * 0.0175 * 3) / 0.1 + 2 * (20 * 0.0175 * 3) / 0.25) / 2, 1e-9);

    // Without any weight there is no reading and the result is 0.0; RSA 0 leaves no pendulum
    // factor and also gives 0.0.
    EXPECT_EQ(derived::RightingMoment(reader(base), false), 0.0);  // no usable reading
    auto noFactor = equal;
    noFactor["RSA"] = 0;
    EXPECT_EQ(derived::RightingMoment(reader(noFactor), false), 0.0);
}

TEST_F(DerivedTest, ProjectedPropellerAreaForEveryInstallation) {
    std::map<std::string, double> v;
    // Captures v by reference, so each reassignment of v below changes what the same reader
    // returns.
    const auto read = [&v](const char *name) {
        const auto it = v.find(name);
        return it == v.end() ? 0.0 : it->second;
    };
    // exposed shaft, defaults from the diameter: every type gives a positive area
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        v = {{"PI", 0}, {"Propeller", double(type)}, {"PRD", 0.45}};
        const double a = derived::ProjectedPropellerArea(read, true);
        EXPECT_GT(a, 0.0) << "shaft type " << type;
        for (int pi : {1, 2, 3}) {
            if (pi == 3 && type == 7)
                continue;  // hub defaults of the hidden shaft leave the four-blade feathering at 0
            v["PI"] = pi;
            EXPECT_GT(derived::ProjectedPropellerArea(read, true), 0.0) << "PI " << pi << " type " << type;
        }
    }
    // a solid two-blade in an aperture: 0.07 · min(PRD², (APT/0.4)², (APH/1.125)², (APB/0.4)²)
    v = {{"PI", 1}, {"Propeller", 1}, {"PRD", 0.45}};
    // The expected value shows that the smallest term is (0.15 / 0.4)² = 0.140625, below PRD² =
    // 0.2025, so an aperture default decides; the area is 0.07 × 0.140625 ≈ 0.00984.
    EXPECT_NEAR(derived::ProjectedPropellerArea(read, true), 0.07 * std::pow(0.15 / 0.4, 2), 1e-12);
    // strut drive, folding two-blade: strut term plus 0.4 (0.8 sdST4)² with sdST4 limited
    v = {{"PI", 2}, {"Propeller", 3}, {"PRD", 0.43}, {"sdST1", 0.065}, {"sdST4", 0.11}, {"sdST5", 0.18}, {"LOA", 11.58}};
    const double L = 11.58;
    // For LOA 11.58 the cubic gives about 0.1094, inside the 0.1–0.2 clamp, so sdST4 0.11 is cut
    // to about 0.1094 before use.
    const double d = std::clamp(4e-5 * L * L * L - 0.0011 * L * L + 0.0125 * L + 0.05, 0.1, 0.2);
    const double st4 = std::min(0.11, d);
    EXPECT_NEAR(derived::ProjectedPropellerArea(read, true),
                0.065 * 0.06 * (0.18 - st4 * 0.5) + 0.4 * std::pow(0.8 * st4, 2), 1e-12);
    // twin screws double it; no propeller and direct entry give nothing here
    const double single = derived::ProjectedPropellerArea(read, true);
    // TWSC 1 exactly doubles the single-screw value.
    v["TWSC"] = 1;
    EXPECT_NEAR(derived::ProjectedPropellerArea(read, true), 2 * single, 1e-12);
    // Propeller 9 and PI 7 both give 0.0 from this function.
    v = {{"PI", 0}, {"Propeller", 9}, {"PRD", 0.45}};
    EXPECT_EQ(derived::ProjectedPropellerArea(read, true), 0.0);
    v["PI"] = 7;
    EXPECT_EQ(derived::ProjectedPropellerArea(read, true), 0.0);
}

TEST_F(DerivedTest, ImperialPropellerAgreesWithMetricAfterConversion) {
    for (int pi : {0, 1, 2, 3}) {
        for (int type : {1, 5, 10}) {
            std::map<std::string, double> metric = {{"PI", double(pi)}, {"Propeller", double(type)},
                                                    {"PRD", 0.5},       {"PSA", 8},
                                                    {"p3PSA", 6},       {"ESL", 0.9},
                                                    {"PSD", 0.03},      {"LOA", 12}};
            std::map<std::string, double> imperial;
            for (const auto &[k, x] : metric)
                imperial[k] = (k == "PI" || k == "Propeller" || k == "PSA" || k == "p3PSA") ? x : x / 0.3048;
            const auto reader = [](const std::map<std::string, double> &m) {
                // Captures m by reference; both calls finish inside the loop body while the maps
                // still exist.
                return [&m](const char *name) {
                    const auto it = m.find(name);
                    return it == m.end() ? 0.0 : it->second;
                };
            };
            const double am = derived::ProjectedPropellerArea(reader(metric), true);
            const double ai = derived::ProjectedPropellerArea(reader(imperial), false);
            EXPECT_NEAR(ai * 0.09290304, am, 1e-9) << "PI " << pi << " type " << type;
        }
    }
}

TEST_F(DerivedTest, ClubPropellerDetection) {
    // Propeller 0 is no propeller and 9 a club propeller; type 3 with PI 2 counts as club until
    // sdST4 is given, and then as measured.
    Set("Propeller", 0);
    EXPECT_EQ(r.DetectClubProp(), TPropellerMeasurement::pmNoPropeller);
    Set("Propeller", 9);
    EXPECT_EQ(r.DetectClubProp(), TPropellerMeasurement::pmClub);
    Set("Propeller", 3);
    Set("PI", 2);
    EXPECT_EQ(r.DetectClubProp(), TPropellerMeasurement::pmClub);
    Set("sdST4", 0.1);
    EXPECT_EQ(r.DetectClubProp(), TPropellerMeasurement::pmMeasured);
    r.RecalculateDerived();
    // After the pass the ClubProp field agrees with the measured result.
    EXPECT_FALSE(r.GetDatField("ClubProp")->AsBoolean());
}

TEST_F(DerivedTest, SmallFormulas) {
    EXPECT_DOUBLE_EQ(derived::MaxISP(20, 1), 21.875);
    EXPECT_DOUBLE_EQ(derived::Sym_Minimum_Area(5, 4, 3), 28.5);
    EXPECT_NEAR(derived::Asym_Minimum_Area(2, 5, 4, 3), 5 * 0.6333 * 9, 1e-12);
    Set("P", 20);
    Set("BAS", 1);
    // The record method reads P and BAS from its fields and matches the free function for 20 and
    // 1.
    EXPECT_DOUBLE_EQ(r.MaxISP(), 21.875);
}

TEST_F(DerivedTest, GreaterSailDimensionsOfTheExample) {
    TZanDatRecord a;
    // Loads the example data file kept two directories above the test data directory.
    a.LoadDat(QStringLiteral(RAV_TEST_DATA_DIR "/../../examples/Aurora.dxt"));
    xml::Document doc = xml::Document::create("ZAN");
    a.Greater_Sails_Dimensions(doc.root());
    // The second call must replace the gsd element, leaving exactly one.
    a.Greater_Sails_Dimensions(doc.root());  // rebuilt, not repeated
    const xml::Node gsd = doc.root().firstChildElement("gsd");
    ASSERT_FALSE(gsd.isNull());
    EXPECT_EQ(doc.root().childElements("gsd").size(), 1u);
    // The full child order is asserted, so adding, removing or reordering an output element fails
    // here.
    const QStringList expected = {"MGU", "MGM", "MGT", "MGL", "HB", "area_main", "MGUY", "MGMY", "MGTY", "MGLY",
                                  "HBY", "area_mizzen", "LPG", "JL", "JGL", "JGM", "JGU", "JGT", "JH", "Battens",
                                  "area_jib", "have_girths_jib", "area_quad0", "area_quad1", "SL", "SMG", "SF",
                                  "area_sym", "ASL", "AMG", "ASF", "area_asym", "LPG0", "JL0", "JGL0", "JGM0", "JGU0",
                                  "JGT0", "JH0", "Battens0", "area_code0", "have_girths_code0", "J0", "IG0", "JZ0",
                                  "MGUH", "MGMH", "MGTH", "MGLH", "YSD", "YSMG", "YSF", "area_mizss"};
    QStringList names;
    for (xml::Node c : xml::Children(gsd))
        names << c.name();
    EXPECT_EQ(names, expected);
    // The stored main area agrees with Biggest_Main within 0.005.
    EXPECT_NEAR(gsd.firstChildElement("area_main").text().toDouble(), a.Biggest_Main(), 0.005);
    // MGL carries a non-empty measured attribute.
    EXPECT_FALSE(gsd.firstChildElement("MGL").attribute("measured").isEmpty());
    const double mgmh = gsd.firstChildElement("MGMH").text().toDouble();
    EXPECT_GT(mgmh, 0.3);
    EXPECT_LT(mgmh, 0.7);
    // MGMH is written with six digits after the decimal point.
    EXPECT_EQ(gsd.firstChildElement("MGMH").text().section('.', 1).size(), 6);
}

TEST_F(DerivedTest, SuperYachtTotalsUseDefaultsOutsideTheFamily) {
    Set("P", 10);
    Set("E", 4);
    Set("J", 4);
    Set("IG", 11);
    AddSail(r, TSailKind::skMain, {});
    AddSail(r, TSailKind::skJib, {{"LPG", 6}, {"JIBLUFF", 11}});
    TInvRecord &uns = *r.Inventory().Inv("syusails");
    // Three unconventional sails: u is upwind, d downwind and ud both. Upwind 10.004 + 5 = 15.004
    // is stored as 15.0 by the field's scale; downwind 20 + 5 = 25.
    for (const auto &[use, area] : {std::pair{"u", 10.004}, std::pair{"d", 20.0}, std::pair{"ud", 5.0}}) {
        uns.DataSet.Append();
        uns.InvField("InvItemId")->SetAsString("x");
        uns.InvField("Use")->SetAsString(use);
        uns.InvField("Area")->SetAsFloat(area);
        uns.DataSet.Post();
    }
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(Get("SA_Unc_Up"), 15.0);
    EXPECT_DOUBLE_EQ(Get("SA_Unc_Dn"), 25.0);
    // the main counts with its default area at two decimals; the fields keep their scale
    const double mainArea = std::round(r.Biggest_Main() * 100) / 100;
    // Upwind total: largest jib plus unconventional upwind plus the rounded main, ceilinged to two
    // decimals.
    EXPECT_DOUBLE_EQ(Get("SA_Upwind"), numeric::DecimalCeiling(2, r.Biggest_Jib() + 15.0 + mainArea));
    // no spinnaker and no code zero: downwind takes the largest headsail
    EXPECT_DOUBLE_EQ(Get("SA_Downwind"),
                     numeric::DecimalCeiling(2, 25.0 + mainArea + r.Biggest_Headsail(kAnyHeadsail)));
}

} // namespace

namespace {

// The pass is skipped while nothing it reads has changed; each way the inputs
// change (a field, a derived field overwritten, a table row posted, deleted,
// edited and cancelled) must bring it back.
TEST_F(DerivedTest, PassFollowsEveryChangeOfItsInputs) {
    Set("P", 10);
    Set("E", 4);
    r.RecalculateDerived();
    // Compared through DecimalCeiling at the field's own Scale, so the stored precision does not
    // affect the check.
    EXPECT_DOUBLE_EQ(Get("Area_Trysail"), numeric::DecimalCeiling(r.GetDatField("Area_Trysail")->Scale(), 7.0));

    Set("E", 2);  // a rig field
    r.RecalculateDerived();
    // Halving E halves the trysail area to 3.5.
    EXPECT_NEAR(Get("Area_Trysail"), 3.5, 0.01);

    Set("Area_Trysail", 99);  // a derived field written from outside
    r.RecalculateDerived();
    // The overwritten 99 is replaced by the recomputed 3.5, so writing a derived field counts as a
    // change.
    EXPECT_NEAR(Get("Area_Trysail"), 3.5, 0.01);

    // Ballast inventory rows feed BallastWeightTotal.
    TInvRecord &ballast = *r.Inventory().InvByKind(TInventoryKind::mi_Ballast);
    ballast.DataSet.Append();
    ballast.InvField(QStringLiteral("Weight"))->SetAsFloat(250);
    ballast.DataSet.Post();
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(Get("BallastWeightTotal"), 250);

    // an edit not yet posted, then cancelled: the totals follow the posted rows
    ballast.DataSet.Edit();
    ballast.InvField(QStringLiteral("Weight"))->SetAsFloat(400);
    // The pass runs during the unposted edit and again after Cancel; the total must end on the
    // posted 250.
    r.RecalculateDerived();
    ballast.DataSet.Cancel();
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(Get("BallastWeightTotal"), 250);

    // Deletes the current row, the only one, bringing the total back to 0.
    ballast.DataSet.Delete();
    r.RecalculateDerived();
    EXPECT_DOUBLE_EQ(Get("BallastWeightTotal"), 0);

    // a sail row: the spinnaker configuration counts it
    r.RecalculateDerived();
    const qint64 before = r.Field_SPN->AsInteger();
    AddSail(r, TSailKind::skSym, {{"SLU", 12}, {"SLE", 12}});
    r.RecalculateDerived();
    EXPECT_NE(r.Field_SPN->AsInteger(), before);
}

} // namespace
