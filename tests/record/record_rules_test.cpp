/*
 * Tests the validation rules of a data record: Validate and the narrower ValidatePropeller,
 * ValidateIncTestType, ValidatePDS and ClubData. Most tests load the Aurora example, change a few
 * fields and look for one finding by its exact text and severity. Validate fills a TZANValidation
 * list and returns true only when it adds no finding of its own. Parameterised suites pair each
 * failing change with a close passing one, or pin the user-facing wording of messages. Numbers in
 * messages follow the default locale, so it is reset to C around each test.
 */
#include "../qt_printers.h"

#include "core/text_format.h"
#include "record/dat_record.h"
#include "record_support.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using Sev = TZANValidationErrorSeverity;
using recordtest::AddSail;

// The example data files sit two levels above the test data directory given by RAV_TEST_DATA_DIR.
const QString kExamples = QStringLiteral(RAV_TEST_DATA_DIR "/../../examples/");

// One field assignment by name; lists of these are applied in order by Apply.
struct Setting {
    const char *field;
    TFieldValue value;
};

// Short makers for field values in the case tables. Nul is a default TFieldValue, which the "must
// have value" rules treat as blank.
TFieldValue R(double v) { return TFieldValue::Real(v); }
TFieldValue T(const char *text) { return TFieldValue::Text(QString::fromLatin1(text)); }
TFieldValue B(bool v) { return TFieldValue::Boolean(v); }
TFieldValue Nul() { return TFieldValue(); }
// Converts a calendar date into the day number that a DateTime field value holds, through
// textformat::DateToDayNumber.
TFieldValue Day(int y, int m, int d) { return TFieldValue::DateTime(textformat::DateToDayNumber(QDate(y, m, d))); }

// Appends more to a copy of base, so a shared base such as kAperture is never changed and the
// settings in more are applied after it.
std::vector<Setting> With(std::vector<Setting> base, const std::vector<Setting> &more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Sets the fields in list order, so a later setting of the same field overrides an earlier one.
void Apply(TZanDatRecord &r, const std::vector<Setting> &settings) {
    for (const Setting &s : settings)
        r.GetDatField(QString::fromLatin1(s.field))->SetValue(s.value);
}

// The severity of the finding with exactly this text; none when there is none.
std::optional<Sev> Find(const TZANValidation &list, const QString &text) {
    for (const TZANValidationResult &item : list.Items())
        if (item.Description == text)
            return item.Severity;
    return std::nullopt;
}

// Used for message families whose tails carry numbers, such as "PD=…" or "Headsail count (…)".
bool AnyStartingWith(const TZANValidation &list, const QString &stem) {
    for (const TZANValidationResult &item : list.Items())
        if (item.Description.startsWith(stem))
            return true;
    return false;
}

// Matches anywhere in a description, for passing cases that must avoid a whole phrase.
bool AnyContaining(const TZANValidation &list, const QString &part) {
    for (const TZANValidationResult &item : list.Items())
        if (item.Description.contains(part))
            return true;
    return false;
}

// The list's full error text, streamed into failure output.
QString Dump(const TZANValidation &list) { return list.ErrorText(); }

class RecordRulesTest : public ::testing::Test {
protected:
    // Messages format numbers in the default locale (the German case writes "-0,025"). Resetting
    // it before and after each test keeps a test that switches locale from changing the messages
    // of the next one.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Aurora is the reference record: Validate gives it no findings, so each test can change a few
    // fields and look only at what that change causes.
    static void LoadAurora(TZanDatRecord &r) { r.LoadDat(kExamples + QStringLiteral("Aurora.dxt")); }

    // A small rig that satisfies the rig rules, for the sail fixtures.
    static void SetRig(TZanDatRecord &r) {
        // P + BAS = 11.2 is at least 0.96 · max(IG 11, ISP 11.5) = 11.04, and MCG 5 is below P 10.
        Apply(r, {{"P", R(10)}, {"E", R(4)}, {"J", R(4)}, {"IG", R(11)}, {"ISP", R(11.5)}, {"BAS", R(1.2)},
                  {"SPL", R(4.1)}, {"TPS", R(4.5)}, {"MCG", R(5)}});
    }
    // A quadrilateral that closes with the main mast's P of 15.2.
    static void AddQuad(TZanDatRecord &r, int mast) {
        // Aurora's P is 15.2: the MastCentreOfGravity case fails at MCG 15.2 and passes at 15.1.
        AddSail(r, TSailKind::skQuad,
                {{"Active", B(true)}, {"MastId", TFieldValue::Integer(mast)}, {"QLE", R(16)}, {"QHL", R(8)},
                 {"QFL", R(6)}, {"QCD", R(15)}, {"QLM", R(8)}});
    }
};

// ------------------------------------------------------------------ a new record

TEST_F(RecordRulesTest, NewRecordMissesTheRigAndMast) {
    TZanDatRecord r;
    TZANValidation list;
    // A new record fails: P, BAS, J, E, IG and the mast section are blank, and MCG is not less
    // than a blank P.
    EXPECT_FALSE(r.Validate(list, 0));

    const struct {
        const char *text;
        Sev severity;
    } expected[] = {
        {"MCG must be less than P.", Sev::sevSerious},
        {"Mainsail hoist (P) must have a non zero / non blank value.", Sev::sevSerious},
        {"Boom above sheerline (BAS) must have a non zero / non blank value.", Sev::sevSerious},
        {"Foretriangle base (J) must have a non zero / non blank value.", Sev::sevSerious},
        {"Mainsail foot (E) must have a non zero / non blank value.", Sev::sevSerious},
        {"Foretriangle height (IG) must have a non zero / non blank value.", Sev::sevSerious},
        {"Mast max transverse (MDT1) must have a non zero / non blank value.", Sev::sevSerious},
        {"Mast max longitudinal (MDL1) must have a non zero / non blank value.", Sev::sevSerious},
    };
    // Each rule is looked up by its exact text, so these checks fail when a message's wording or
    // severity changes.
    for (const auto &e : expected)
        EXPECT_EQ(Find(list, QString::fromLatin1(e.text)), e.severity) << e.text << "\n" << Dump(list).toStdString();
    // the initial certificate type is a known one
    EXPECT_FALSE(Find(list, QStringLiteral("Measurement kind is not defined")));

    // A certificate type the rules do not know, or an empty one after Clear, gives a fatal
    // finding.
    r.Field_Override->SetAsString(QStringLiteral("XYZ"));
    TZANValidation unknown;
    r.Validate(unknown, 0);
    EXPECT_EQ(Find(unknown, QStringLiteral("Measurement kind is not defined")), Sev::sevFatal);
    r.Field_Override->Clear();
    TZANValidation blank;
    r.Validate(blank, 0);
    EXPECT_EQ(Find(blank, QStringLiteral("Measurement kind is not defined")), Sev::sevFatal);
}

// ------------------------------------------------------------------ the example yachts

TEST_F(RecordRulesTest, AuroraIsCleanAndTheResultCountsOnlyItsOwnFindings) {
    TZanDatRecord r;
    LoadAurora(r);
    TZANValidation list;
    EXPECT_TRUE(r.Validate(list, 0)) << Dump(list).toStdString();
    EXPECT_EQ(list.Count(), 0) << Dump(list).toStdString();

    // findings of an earlier check do not spoil the answer, and the context is back where it was
    TZANValidation earlier;
    // A fatal finding already in the list does not make Validate return false: the result counts
    // only what this call adds. The earlier item stays, and PeekC() is 0 again once Validate
    // returns.
    earlier.Add(QStringLiteral("earlier"), Sev::sevFatal);
    EXPECT_TRUE(r.Validate(earlier, 0));
    EXPECT_EQ(earlier.PeekC(), 0);
    EXPECT_EQ(earlier.Count(), 1);

    // a single warning of its own is enough for false
    r.GetDatField("CEXT")->SetAsFloat(2);
    TZANValidation warned;
    EXPECT_FALSE(r.Validate(warned, 0));
    EXPECT_EQ(warned.Count(), 1) << Dump(warned).toStdString();
    // The finding carries Context 1, although PeekC() was 0 before the call.
    EXPECT_EQ(warned.Items()[0].Context, 1);
}

TEST_F(RecordRulesTest, ExampleYachtsAreClean) {
    for (const char *file : {"Kittiwake.dxt", "Osprey_2019.dxt"}) {
        TZanDatRecord r;
        r.LoadDat(kExamples + QString::fromLatin1(file));
        TZANValidation list;
        // Both examples must come out with no finding at all, so any rule change that flags good
        // data fails here.
        EXPECT_TRUE(r.Validate(list, 0)) << file;
        EXPECT_EQ(list.Count(), 0) << file << "\n" << Dump(list).toStdString();
    }
}

TEST_F(RecordRulesTest, ValidateChangesNothing) {
    TZanDatRecord r;
    LoadAurora(r);
    // many rules fire, including the sail and inventory walks and the propeller
    Apply(r, {{"TL", R(-2)}, {"MDT2", R(0)}, {"MDL2", R(0)}, {"PY", R(9)}, {"ISP", R(30)}, {"MW", R(0.1)},
              {"CANT", R(10)}, {"ClubDsp", R(4000)}, {"Propeller", R(1)}, {"PI", R(1)}, {"PLM", R(1500)},
              {"FSD", R(0.7)}, {"LOA", R(-1)}});
    // The quad on the main mast and the changed values above make many rules fire, including the
    // sail and inventory walks, so the snapshot can catch any state left behind by them.
    AddQuad(r, 1);
    // The jib cursor is placed on the first row. The snapshot's "at RecNo" entry would show a walk
    // that leaves it elsewhere.
    r.Sails().Sail(TSailKind::skJib)->DataSet.First();

    // Records each field's text and value, each sail table's row count, current row and cell
    // texts, and each inventory table's row count and current row. Together with the Modified
    // flags, this is the state a rule walk could move.
    const auto snapshot = [&r] {
        QStringList texts;
        for (int i = 0; i < r.FieldCount(); ++i)
            texts << r.DatFields(i)->FieldName() + '=' + r.DatFields(i)->ToString() + '|' +
                         r.DatFields(i)->Value().debugText();
        for (int i = 0; i < r.Sails().Count(); ++i) {
            const TSailRecord &t = r.Sails().Sails(i);
            texts << QStringLiteral("%1 rows %2 at %3").arg(t.SailName).arg(t.RowCount()).arg(t.DataSet.RecNo());
            for (int row = 0; row < t.DataSet.ViewCount(); ++row)
                for (int col = 0; col < t.FieldCount(); ++col)
                    texts << t.DataSet.CellText(row, col, false);
        }
        for (int i = 0; i < r.Inventory().Count(); ++i) {
            const TInvRecord &t = r.Inventory().Invs(i);
            texts << QStringLiteral("%1 rows %2 at %3").arg(t.InvCode).arg(t.RowCount()).arg(t.DataSet.RecNo());
        }
        return texts;
    };
    const QStringList before = snapshot();
    const bool modifiedSails = r.Sails().Modified();
    const bool modifiedInventory = r.Inventory().Modified();
    TZANValidation list;
    EXPECT_FALSE(r.Validate(list, 0));
    // More than ten findings show that the changes above really reached many rules while the
    // snapshot was compared.
    EXPECT_GT(list.Count(), 10) << Dump(list).toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(r.Sails().Modified(), modifiedSails);
    EXPECT_EQ(r.Inventory().Modified(), modifiedInventory);
}

// ------------------------------------------------------------------ one rule at a time, on Aurora

struct RuleCase {
    // Each case is run twice on Aurora. The failing settings must give message with severity. The
    // passing settings, a nearby change, must give no finding containing stem, or the message
    // itself when stem is null. A stem widens the passing check to a whole family, such as every
    // "may not be negative" finding.
    const char *name;
    std::vector<Setting> failing;   // gives the message
    std::vector<Setting> passing;   // close to it, and gives none
    const char *message;
    Sev severity;
    const char *stem = nullptr;     // what no finding of the passing record may contain (default: message)
};

class RecordRulesOnAurora : public RecordRulesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RecordRulesOnAurora, FiresOnlyForTheFaultyValues) {
    const RuleCase &c = GetParam();
    const QString message = QString::fromUtf8(c.message);
    {
        TZanDatRecord r;
        LoadAurora(r);
        // Failing and passing each start from a freshly loaded Aurora, so one run's changes never
        // reach the other.
        Apply(r, c.failing);
        TZANValidation list;
        EXPECT_FALSE(r.Validate(list, 0));
        EXPECT_EQ(Find(list, message), c.severity) << Dump(list).toStdString();
    }
    {
        TZanDatRecord r;
        LoadAurora(r);
        Apply(r, c.passing);
        TZANValidation list;
        r.Validate(list, 0);
        // The passing record may still fail for other reasons. Only the absence of this rule's
        // text is checked, so Validate's result is ignored here.
        EXPECT_FALSE(AnyContaining(list, c.stem ? QString::fromUtf8(c.stem) : message))
            << Dump(list).toStdString();
    }
}

// Built when the tests are registered, not during static initialisation (dates need the library).
std::vector<RuleCase> RuleCases() {
    // Thresholds traced from the cases: ISP 17.9 fails and 17.8 passes, so Aurora's P + BAS lies
    // between 0.96 · 17.8 = 17.088 and 0.96 · 17.9 = 17.184. Double-handed crew must weigh 120–300
    // kg, so with Metric 0, 250 lb (about 113 kg) fails and 600 lb (about 272 kg) passes.
    // Crew_Type 0 spares 301 kg. CEXT warns at 1.5 and -1.25 but not at 1 or -100. FSD 0.6 m warns
    // while 0.5 does not; in feet, 1.7 warns and 1.6 does not.
    return {
    // super-yacht rig type and data source
    {"SYRigType", {{"Override", T("SYIN")}, {"RigType", R(6)}}, {{"Override", T("SYIN")}, {"RigType", R(7)}},
     "Invalid SY rig type", Sev::sevFatal},
    {"SYRigTypeMissing", {{"Override", T("SYCL")}, {"RigType", Nul()}}, {{"Override", T("CLUB")}, {"RigType", Nul()}},
     "Invalid SY rig type", Sev::sevFatal},
    {"DataSourceMissing", {{"Override", T("SYCR")}, {"RigType", R(1)}, {"Data_Source", Nul()}},
     {{"Override", T("SYCR")}, {"RigType", R(1)}, {"Data_Source", T("M")}},
     "Data Source (Data_Source) must have value.", Sev::sevFatal},
    {"DataSourceInvalid", {{"Override", T("SYCR")}, {"RigType", R(1)}, {"Data_Source", T("X")}},
     {{"Override", T("SYCR")}, {"RigType", R(1)}, {"Data_Source", T("D")}}, "Data source must be \"M\" or \"D\"",
     Sev::sevFatal},
    {"UnknownCertificate", {{"Override", T("ABC")}}, {{"Override", T("JAYC")}}, "Measurement kind is not defined",
     Sev::sevFatal},
    // appendages that belong in the offset file
    {"OffsetFileData",
     {{"Cnr_Active", B(true)}, {"Cnr_Span", R(0.8)}, {"DSS_Active", B(true)}, {"DSSS", R(1)}, {"ECM", R(0.3)}},
     {{"Cnr_Active", B(true)}, {"Cnr_Span", R(0)}, {"DSS_Active", B(true)}, {"DSSS", R(0)}, {"ECM", R(0)}},
     "This data file includes bilgeboard, dynamic stability system (DSS), centerboard data, which must be migrated to "
     "the offset file",
     Sev::sevSerious, "This data file includes"},
    {"KeelBulb", {{"KB_Active", B(true)}}, {{"KB_Active", B(false)}, {"Cnr_Active", B(true)}},
     "This data file includes double keel bulb data, which must be migrated to the offset file", Sev::sevSerious,
     "This data file includes"},
    // signs and required values
    {"NegativeWeight", {{"CREW", R(-80)}}, {{"CREW", R(0)}}, "Crew Weight (CREW) may not be negative.",
     Sev::sevSerious},
    {"NegativeRightingMoment", {{"RMCe", R(-5)}}, {{"RMCe", R(5)}},
     "Righting moment entered (RMCe) may not be negative.", Sev::sevSerious},
    {"NegativeAngle", {{"CANT", R(-5)}, {"LIST", R(-5)}}, {{"CANT", R(5)}, {"LIST", R(5)}},
     "Canting angle (CANT) may not be negative.", Sev::sevSerious},
    {"NegativeLength", {{"LOA", R(-11)}}, {{"SFJ", R(-0.3)}, {"VCGDe", R(-0.2)}},
     "Length overall (LOA) may not be negative.", Sev::sevSerious, "may not be negative"},
    {"RequiredPropeller", {{"Propeller", Nul()}}, {{"Propeller", R(0)}}, "Propeller Type (Propeller) must have value.",
     Sev::sevSerious},
    {"RequiredMethod", {{"IncTestType", Nul()}}, {{"IncTestType", R(2)}},
     "Stability calculation method (IncTestType) must have value.", Sev::sevSerious},
    {"Registration", {{"REG", Nul()}}, {{"Override", T("MUIN")}, {"REG", Nul()}},
     "Registration category (REG) must have value.", Sev::sevSerious},
    {"HullConstruction", {{"HCN", Nul()}}, {{"HCN", R(0)}}, "Hull construction (HCN) must have value.",
     Sev::sevSerious},
    {"MastCentreOfGravity", {{"MCG", R(15.2)}}, {{"MCG", R(15.1)}}, "MCG must be less than P.", Sev::sevSerious},
    // club taper codes
    {"TaperCodeMizzen", {{"TLY", R(-1)}}, {{"TLY", R(-3)}},
     "\"-1\" is not a valid value for Mizzen taper length (TLY).", Sev::sevSerious},
    {"TaperCodeNeedsNoUpperSection", {{"TL", R(-3)}, {"MDT2", R(0.095)}, {"MDL2", R(0)}},
     {{"TL", R(-3)}, {"MDT2", R(0)}, {"MDL2", R(0)}},
     "MDT2 and MDL2 must be zero in order to use a club value (negative) for TL.", Sev::sevSerious},
    {"TaperCodeNeedsNoUpperMizzenSection", {{"TLY", R(-2)}, {"MDL2Y", R(0.08)}}, {{"TLY", R(-2)}, {"MDL2Y", R(0)}},
     "MDT2Y and MDL2Y must be zero in order to use a club value (negative) for TLY.", Sev::sevSerious},
    {"SpritAndCentreLine", {{"ArtSprit", B(true)}, {"AsymCLOnly", B(true)}},
     {{"ArtSprit", B(true)}, {"AsymCLOnly", B(false)}},
     "\"Articulated Sprit\" and \"Asym. on CL only\" cannot be true at the same time.", Sev::sevSerious},
    {"CrewExtensionHigh", {{"CEXT", R(1.5)}}, {{"CEXT", R(-100)}}, "Curious Crew Extension Arm (CEXT) value \"1.5\"",
     Sev::sevWarning, "Curious Crew Extension Arm"},
    {"CrewExtensionLow", {{"CEXT", R(-1.25)}}, {{"CEXT", R(1)}}, "Curious Crew Extension Arm (CEXT) value \"-1.25\"",
     Sev::sevWarning, "Curious Crew Extension Arm"},
    {"LuffGrooveCode", {{"FSD", R(-1)}}, {{"FSD", R(-3)}},
     "\"-1\" is not a valid value for Luff groove perpendicular (FSD) ().", Sev::sevSerious},
    {"LuffGrooveLarge", {{"FSD", R(0.6)}}, {{"FSD", R(0.5)}}, "Curious FSD = 0.600", Sev::sevWarning, "Curious FSD"},
    {"LuffGrooveLargeInFeet", {{"Metric", R(0)}, {"FSD", R(1.7)}}, {{"Metric", R(0)}, {"FSD", R(1.6)}},
     "Curious FSD = 1.700", Sev::sevWarning, "Curious FSD"},
    {"RigNonZero", {{"J", Nul()}}, {{"J", R(4.3)}}, "Foretriangle base (J) must have a non zero / non blank value.",
     Sev::sevSerious},
    // super yachts and the mast section
    {"FirstCertificate", {{"Override", T("SYCL")}, {"First_Certificate", Nul()}},
     {{"Override", T("SYIN")}, {"First_Certificate", Nul()}},
     "\"First Certificate\" must have a value when the SY certificate is declared.", Sev::sevSerious},
    {"FurledFurlers", {{"Override", T("SYCL")}, {"FFurlers", R(1)}}, {{"Override", T("SYCL")}, {"FFurlers", R(0)}},
     "Number of furled furlers (1) is larger than recorded inner foretriangles (0)", Sev::sevWarning,
     "Number of furled furlers"},
    {"MastSectionNonZero", {{"MDT1", R(0)}}, {{"Override", T("SYCL")}, {"MDT1", R(0)}, {"MDT2", R(0)}},
     "Mast max transverse (MDT1) must have a non zero / non blank value.", Sev::sevSerious},
    {"MastSectionLongitudinal", {{"MDL1", R(0.14)}}, {{"MDL1", R(0.145)}}, "MDL1 may not be less than MDT1.",
     Sev::sevWarning},
    {"MastSectionTaperedLongitudinal", {{"MDL1", R(0.11)}, {"MDT1", R(0.1)}}, {{"MDL1", R(0.12)}, {"MDT1", R(0.1)}},
     "MDL1 may not be less than MDL2.", Sev::sevWarning},
    {"MastSectionTaperedTransverse", {{"MDT1", R(0.09)}}, {{"MDT1", R(0.095)}}, "MDT1 may not be less than MDT2.",
     Sev::sevWarning},
    // mizzen
    {"MizzenBoom", {{"PY", R(10)}}, {{"PY", R(0)}},
     "Mizzen boom above sheerline (BASY) must have a non zero / non blank value.", Sev::sevSerious},
    {"MizzenFoot", {{"PY", R(10)}}, {{"PY", R(10)}, {"EY", R(3)}},
     "Mizzen foot (EY) must have a non zero / non blank value.", Sev::sevSerious},
    {"MizzenSection", {{"PY", R(10)}}, {{"PY", R(10)}, {"Override", T("SYCL")}},
     "MDT1Y (MDT1Y) must have a non zero / non blank value.", Sev::sevSerious},
    {"MizzenSectionShape", {{"PY", R(10)}, {"MDT1Y", R(0.1)}, {"MDL1Y", R(0.09)}},
     {{"PY", R(10)}, {"MDT1Y", R(0.1)}, {"MDL1Y", R(0.1)}}, "MDL1Y may not be less than MDT1Y.", Sev::sevSerious},
    // hull and stability
    {"FreeboardOffsets", {{"LBG", R(0.1)}}, {{"FGO", R(0)}, {"LBG", R(0)}},
     "FGO and LBG may not be used to modify freeboard points positions.", Sev::sevSerious},
    {"CantingAndList", {{"CANT", R(0)}, {"LIST", R(3)}}, {{"CANT", R(3)}, {"LIST", R(3)}},
     "Canting and List angle must be both zero or have a value.", Sev::sevSerious},
    {"ClubDisplacementWithFreeboards", {{"ClubDsp", R(5000)}}, {{"ClubDsp", R(5000)}, {"FFM", R(0)}, {"FAM", R(0)}},
     "Both freeboard measurements and Club displacement have been entered. Zero the freeboards or the Club "
     "displacement.",
     Sev::sevFatal},
    {"ClubDisplacementWithMeasuredFlag", {{"ClubDsp", R(5000)}}, {{"ClubDsp", R(5000)}, {"MeasFB", B(false)}},
     "Measured freeboards flag is not consistent with non-zero Club displacement. Zero Club displacement or uncheck "
     "measured freeboards.",
     Sev::sevFatal},
    // foretriangle proportions
    {"SpinnakerHoist", {{"ISP", R(17.9)}}, {{"ISP", R(17.8)}}, "ZAN RR 108.2 violation: P+BAS < 0.96*max(IG, ISP))",
     Sev::sevSerious},
    {"ForetriangleHoist", {{"IG", R(17.9)}, {"ISP", R(0)}}, {{"IG", R(17.8)}, {"ISP", R(0)}},
     "ZAN RR 108.2 violation: P+BAS < 0.96*max(IG, ISP))", Sev::sevSerious},
    {"MastWidthAgainstForestay", {{"MW", R(0.2)}}, {{"MW", R(0.135)}}, "MW may not be greater than GO.",
     Sev::sevSerious},
    {"HeightAtTheMast", {{"IG", R(10)}}, {{"IG", R(12)}}, "ZAN RR 108.4 violation: IM < 0.65*(P + BAS).",
     Sev::sevWarning},
    {"FractionalRig", {{"MW", R(0.1)}}, {{"MW", R(0.1)}, {"IG", R(17.2)}},
     "MW may not be less than MDL2 when P+BAS>=IG (fractional rig).", Sev::sevSerious},
    {"BilgeboardFraction", {{"Cnr_Active", B(true)}, {"Cnr_Fraction", R(1.2)}},
     {{"Cnr_Active", B(true)}, {"Cnr_Fraction", R(1)}}, "Bilgeboard fraction (Fraction) may be <=1", Sev::sevWarning},
    {"SeriesAfterAge", {{"SeriesDt", Day(2019, 5, 2)}}, {{"SeriesDt", Day(2019, 5, 1)}},
     "Age date may not be earlier than series date.", Sev::sevSerious},
    // double handed crew weight
    {"DoubleHandedCrewLight", {{"Override", T("DHIN")}, {"Crew_Type", R(1)}, {"CREW", R(119)}},
     {{"Override", T("DHIN")}, {"Crew_Type", R(1)}, {"CREW", R(120)}},
     "Double handed crew weight must be in the range 120 - 300 kg.", Sev::sevSerious},
    {"DoubleHandedCrewHeavy", {{"Override", T("DHCL")}, {"Crew_Type", R(1)}, {"CREW", R(301)}},
     {{"Override", T("DHCL")}, {"Crew_Type", R(0)}, {"CREW", R(301)}},
     "Double handed crew weight must be in the range 120 - 300 kg.", Sev::sevSerious},
    {"DoubleHandedCrewInPounds", {{"Override", T("DHIN")}, {"Crew_Type", R(1)}, {"Metric", R(0)}, {"CREW", R(250)}},
     {{"Override", T("DHIN")}, {"Crew_Type", R(1)}, {"Metric", R(0)}, {"CREW", R(600)}},
     "Double handed crew weight must be in the range 120 - 300 kg.", Sev::sevSerious},
    // super-yacht settings
    {"HalyardWinch", {{"Override", T("SYIN")}, {"SY_Winch_HY_LS", R(-2)}},
     {{"Override", T("SYIN")}, {"SY_Winch_HY_LS", R(-1)}}, "Invalid value for \"Halyard Winch Speed\"",
     Sev::sevSerious},
    {"SheetWinch", {{"Override", T("SYIN")}, {"SY_Winch_SH_LS", R(-0.5)}},
     {{"Override", T("SYIN")}, {"SY_Winch_SH_LS", R(0.5)}}, "Invalid value for \"Sheet Winch Speed\"",
     Sev::sevSerious},
    {"Retriever", {{"Override", T("SYIN")}, {"spinretriever", B(true)}, {"SPN", R(3)}},
     {{"Override", T("SYIN")}, {"spinretriever", B(true)}, {"SPN", R(2)}},
     "\"Spinnaker Retriever\" may not be set when there is no spinnaker", Sev::sevSerious},
    // inclining
    {"ObsoleteMethod", {{"IncTestType", R(3)}}, {{"IncTestType", R(2)}},
     "This inclining method is obsolete and not supported by the ZAN VPP", Sev::sevSerious},
    {"EnteredMoment", {{"IncTestType", R(5)}, {"RMCe", R(0)}}, {{"IncTestType", R(5)}, {"RMCe", R(9000)}},
     "RM entered must be > 0", Sev::sevFatal},
    {"PendulumTooShort", {{"PLM", R(1999)}}, {{"PLM", R(1999)}, {"IncTestType", R(2)}},
     "PLM may not be less than 2000", Sev::sevFatal},
    {"DeflectionSmallForTheLength",
     {{"PD1", R(25)}, {"PD2", R(50)}, {"PD3", R(100)}, {"PD4", R(75)}},
     {{"PD1", R(25)}, {"PD2", R(50)}, {"PD3", R(100)}, {"PD4", R(75)}, {"LOA", R(24)}},
     "PD=100.0 out of bounds (149.75 .. 299.50)", Sev::sevWarning, "PD="},
    {"EstimatedWithCantingKeel", {{"IncTestType", R(1)}, {"CANT", R(10)}, {"LIST", R(10)}},
     {{"IncTestType", R(2)}, {"CANT", R(10)}, {"LIST", R(10)}},
     "VCG Estimated cannot be used with movable ballast or canting keel", Sev::sevSerious},
    // the propeller rules run inside
    {"PropellerInstallation", {{"PI", Nul()}}, {{"Propeller", R(9)}, {"PI", Nul()}},
     "Installation (PI) must not be blank.", Sev::sevSerious},
    };
}

// Lets gtest show a parameter by the case's name rather than as raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name; }

// ValuesIn calls RuleCases once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(RecordRules, RecordRulesOnAurora, ::testing::ValuesIn(RuleCases()));

// ------------------------------------------------------------------ texts, not codes, in the messages

// Messages name fields, tables, kinds and certificate types by the texts the
// user sees: display names "name (FIELD)", labels, table captions, flag
// descriptions. Each case is one small change to Aurora and the exact message.
struct TextCase {
    const char *name;
    std::function<void(TZanDatRecord &)> change;
    const char *message;
    Sev severity;
};

// Appends one row to the inventory table with the given code, sets the listed cells through
// InvField and posts the row, so Validate finds it when it walks the table.
void AddInventoryRow(TZanDatRecord &r, const char *code, const std::vector<Setting> &cells) {
    TInvRecord &t = *r.Inventory().Inv(QString::fromLatin1(code));
    t.DataSet.Append();
    for (const Setting &s : cells)
        t.InvField(QString::fromLatin1(s.field))->SetValue(s.value);
    t.DataSet.Post();
}

// The lambda holds its own copy of the settings, so a case does not depend on the vector it was
// built from.
std::function<void(TZanDatRecord &)> Set(std::vector<Setting> settings) {
    return [settings](TZanDatRecord &r) { Apply(r, settings); };
}

std::vector<TextCase> TextCases() {
    // Integer values captured by the ballast lambdas. The messages show Kind 1 as "Movable
    // ballast" and Kind 2 as "Movable non dischargeable ballast".
    const TFieldValue one = TFieldValue::Integer(1), two = TFieldValue::Integer(2);
    return {
    // display names of record fields
    {"NonZeroDisplayName", Set({{"J", Nul()}}), "Foretriangle base (J) must have a non zero / non blank value.",
     Sev::sevSerious},
    {"MustHaveValueDisplayName", Set({{"HCN", Nul()}}), "Hull construction (HCN) must have value.", Sev::sevSerious},
    {"NegativeDisplayName", Set({{"CREW", R(-80)}}), "Crew Weight (CREW) may not be negative.", Sev::sevSerious},
    {"DataSourceDisplayName", Set({{"Override", T("SYCR")}, {"RigType", R(1)}, {"Data_Source", Nul()}}),
     "Data Source (Data_Source) must have value.", Sev::sevFatal},
    {"TaperValueAndDisplayName", Set({{"TL", R(-1)}}), "\"-1\" is not a valid value for Taper length (TL).",
     Sev::sevSerious},
    {"LuffGrooveValueAndDisplayName", Set({{"FSD", R(-1)}}),
     "\"-1\" is not a valid value for Luff groove perpendicular (FSD) ().", Sev::sevSerious},
    // the print text follows the field's display format (three decimals)
    {"LuffGroovePrintText", Set({{"FSD", R(0.6)}}), "Curious FSD = 0.600", Sev::sevWarning},
    {"PropellerInstallationDisplayName", Set({{"PI", Nul()}}), "Installation (PI) must not be blank.",
     Sev::sevSerious},
    {"PropellerMeasurementDisplayName", Set({{"sdST1", R(0)}, {"sdST4", R(0.3)}}),
     "ST1 (sdST1) must have a non zero value.", Sev::sevSerious},
    {"ShaftAngleDisplayName", Set({{"PI", R(3)}, {"p3PSA", R(-2)}}), "PSA (p3PSA) may not be negative",
     Sev::sevSerious},
    // labels of record fields
    {"SpritLabels", Set({{"ArtSprit", B(true)}, {"AsymCLOnly", B(true)}}),
     "\"Articulated Sprit\" and \"Asym. on CL only\" cannot be true at the same time.", Sev::sevSerious},
    {"BilgeboardLabel", Set({{"Cnr_Active", B(true)}, {"Cnr_Fraction", R(1.2)}}),
     "Bilgeboard fraction (Fraction) may be <=1", Sev::sevWarning},
    {"WinchLabel", Set({{"Override", T("SYIN")}, {"SY_Winch_SH_LS", R(-2)}}),
     "Invalid value for \"Sheet Winch Speed\"", Sev::sevSerious},
    {"RetrieverLabel", Set({{"Override", T("SYIN")}, {"spinretriever", B(true)}, {"SPN", R(3)}}),
     "\"Spinnaker Retriever\" may not be set when there is no spinnaker", Sev::sevSerious},
    // sail table captions, flying kind text, certificate type name, sail kind name
    {"SailTableCaption",
     [](TZanDatRecord &r) { AddSail(r, TSailKind::skSym, {{"SailId", T("X1")}}); },
     "Symmetric Spinnaker id=X1 is missing measurements", Sev::sevWarning},
    {"NoActiveSailsCaption",
     [](TZanDatRecord &r) {
         // Each headsail row is put into edit mode, has Active cleared and is posted. The table
         // ends with no active row, and the message names it by its caption "Headsail".
         TDataSet &ds = r.Sails().Sail(TSailKind::skJib)->DataSet;
         for (ds.First(); !ds.Eof(); ds.Next()) {
             ds.Edit();
             r.Sails().Sail(TSailKind::skJib)->SailField(QStringLiteral("Active")).SetAsBoolean(false);
             ds.Post();
         }
     },
     "There are no active sails in Headsail", Sev::sevWarning},
    {"FlyingKindTextAndCertificateName",
     [](TZanDatRecord &r) {
         // Flying 3 appears in the message as "Inside shrouds". The certificate of unchanged
         // Aurora is named "International".
         AddSail(r, TSailKind::skJib, {{"SailId", T("IS")}, {"LPG", 5.0}, {"Flying", TFieldValue::Integer(3)}});
     },
     "Flying option \"Inside shrouds\" in headsaild with id=\"IS\" is invalid for International certificate",
     Sev::sevFatal},
    {"CertificateNameOfADeclaredType",
     [](TZanDatRecord &r) {
         Apply(r, {{"Override", T("DHCL")}});
         AddSail(r, TSailKind::skJib, {{"SailId", T("IS")}, {"LPG", 5.0}, {"Flying", TFieldValue::Integer(3)}});
     },
     "Flying option \"Inside shrouds\" in headsaild with id=\"IS\" is invalid for DH Club certificate",
     Sev::sevFatal},
    {"SailKindName",
     [](TZanDatRecord &r) {
         // FTId 4 matches no foretriangle. This message uses the sail kind name "Symmetric
         // spinnaker", while the missing-measurements case uses the table caption "Symmetric
         // Spinnaker".
         AddSail(r, TSailKind::skSym, {{"SailId", T("S")}, {"SMG", 7.0}, {"FTId", TFieldValue::Integer(4)}});
     },
     "Foretriangle id (FTId) 4 is unknown in Symmetric spinnaker", Sev::sevSerious},
    // inventory table captions and the ballast kind's flag description
    {"InventoryCaption",
     [](TZanDatRecord &r) { AddInventoryRow(r, "_solid", {{"InvItemId", T("x")}, {"LCG", R(-1)}}); },
     "Inventory item Other Items (id \"x\"), negative distance from stem.", Sev::sevWarning},
    {"BallastKindText",
     [two](TZanDatRecord &r) { AddInventoryRow(r, "_ballast", {{"InvItemId", T("B3")}, {"Kind", two}}); },
     "LCG, VCG and TCG must all have a value in Movable non dischargeable ballast entry, id=\"B3\"",
     Sev::sevSerious},
    {"BallastKindTextOfANegativeTCG",
     [one](TZanDatRecord &r) {
         // A Kind 1 ballast row with every position set but a negative TCG draws the negative-TCG
         // finding, which names the kind.
         AddInventoryRow(r, "_ballast",
                         {{"InvItemId", T("B4")}, {"Kind", one}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(-0.5)}});
     },
     "TCG may not be negative in Movable ballast entry id = \"B4\"", Sev::sevSerious},
    };
}

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class RecordRulesTexts : public RecordRulesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RecordRulesTexts, NameWhatTheUserSees) {
    const TextCase &c = GetParam();
    TZanDatRecord r;
    LoadAurora(r);
    // Each case's change is applied after loading Aurora, so the findings it expects come from
    // that change alone.
    c.change(r);
    TZANValidation list;
    r.Validate(list, 0);
    // Only the presence and severity of this one message are checked; other findings may appear
    // beside it.
    EXPECT_EQ(Find(list, QString::fromUtf8(c.message)), c.severity) << Dump(list).toStdString();
}

// The name generator makes each instance appear under the case's name instead of its index.
INSTANTIATE_TEST_SUITE_P(RecordRules, RecordRulesTexts, ::testing::ValuesIn(TextCases()),
                         [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ signs

TEST_F(RecordRulesTest, SignRuleSparesCodesObsoleteFieldsAndOtherUnitKinds) {
    TZanDatRecord r;
    LoadAurora(r);
    // club codes and offsets that may be negative, obsolete lengths, and values of other unit kinds
    Apply(r, {{"TL", R(-2)}, {"MDT2", R(0)}, {"MDL2", R(0)}, {"TLY", R(-3)}, {"FSD", R(-2)}, {"SFJ", R(-0.1)},
              {"VCGDe", R(-0.3)}, {"CEXT", R(-100)}, {"PSA", R(-2)}, {"p3PSA", R(-2)}, {"Cnr_Angle", R(-4)},
              {"ECM", R(-0.5)}, {"Cnr_Span", R(-1)}, {"DSSS", R(-1)}, {"ClRM", R(-5)}, {"PIPAadd", R(-0.01)},
              {"InvDeducWeight", R(-10)}, {"InvDeducVCG", R(-0.5)}, {"InvDeducLCG", R(-0.5)}});
    TZANValidation list;
    r.Validate(list, 0);
    // Each field set above is exempt from the sign rule: club codes, offsets that may be negative,
    // obsolete fields and values of other unit kinds. None of them may draw a finding ending in
    // "may not be negative.".
    for (const TZANValidationResult &item : list.Items())
        EXPECT_FALSE(item.Description.endsWith(QStringLiteral("may not be negative.")))
            << item.Description.toStdString();
}

// ------------------------------------------------------------------ water density, taper codes

TEST_F(RecordRulesTest, WaterDensity) {
    const struct {
        std::optional<double> sg;
        const char *message;  // nullptr: no SG finding
    } cases[] = {
        {std::nullopt, nullptr}, {0.0, nullptr},     {1.0253, nullptr},
        {1.0, nullptr},          {1.05, nullptr},    {1.06, "SG out of range 1.00 - 1.05"},
        {0.99, "SG out of range 1.00 - 1.05"},       {-1.0, "SG may not be negative."},
    };
    for (const auto &c : cases) {
        TZanDatRecord r;
        LoadAurora(r);
        // Traced from the cases: null and 0 give no SG finding, and 1.00 and 1.05 pass, so the
        // range is inclusive at both ends. -1 draws only the negative finding, not the range
        // finding as well, which the Count of 1 confirms.
        r.GetDatField("SG")->SetValue(c.sg ? R(*c.sg) : Nul());
        TZANValidation list;
        r.Validate(list, 0);
        const QString label = c.sg ? QString::number(*c.sg) : QStringLiteral("null");
        if (c.message) {
            EXPECT_EQ(Find(list, QString::fromLatin1(c.message)), Sev::sevSerious) << label.toStdString();
            EXPECT_EQ(list.Count(), 1) << label.toStdString() << "\n" << Dump(list).toStdString();
        } else {
            EXPECT_FALSE(AnyStartingWith(list, QStringLiteral("SG "))) << label.toStdString();
        }
    }
}

// TL codes -2 and -3 are accepted and -1 and -2.5 are not. A code also needs both MDT2 and MDL2 at
// zero. A positive TL with upper sections is measured data and draws neither finding.
TEST_F(RecordRulesTest, TaperLengthClubCodes) {
    const struct {
        double tl, mdt2, mdl2;
        const char *message;  // nullptr: no taper finding
    } cases[] = {
        {-2, 0, 0, nullptr},
        {-3, 0, 0, nullptr},
        {-1, 0, 0, "\"-1\" is not a valid value for Taper length (TL)."},
        {-2.5, 0, 0, "\"-2.5\" is not a valid value for Taper length (TL)."},
        {-2, 0, 0.1, "MDT2 and MDL2 must be zero in order to use a club value (negative) for TL."},
        {-3, 0.1, 0, "MDT2 and MDL2 must be zero in order to use a club value (negative) for TL."},
        {3.4, 0.095, 0.12, nullptr},
    };
    for (const auto &c : cases) {
        TZanDatRecord r;
        LoadAurora(r);
        Apply(r, {{"TL", R(c.tl)}, {"MDT2", R(c.mdt2)}, {"MDL2", R(c.mdl2)}, {"Override", T("CLUB")}});
        TZANValidation list;
        r.Validate(list, 0);
        // A taper finding is one that starts with "MDT2 and MDL2" or with a quote, as the
        // invalid-value messages do. A case expecting none must therefore produce no quoted
        // message at all.
        const bool taperFinding = AnyStartingWith(list, QStringLiteral("MDT2 and MDL2")) ||
                                  AnyStartingWith(list, QStringLiteral("\""));
        if (c.message) {
            EXPECT_EQ(Find(list, QString::fromLatin1(c.message)), Sev::sevSerious) << c.tl << "\n"
                << Dump(list).toStdString();
        } else {
            EXPECT_FALSE(taperFinding) << c.tl << "\n" << Dump(list).toStdString();
        }
    }
}

// ------------------------------------------------------------------ quadrilateral sails

TEST_F(RecordRulesTest, MainMastQuadrilateralSkipsTheTriangularRigRules) {
    const char *const skipped[] = {
        "Mainsail foot (E) must have a non zero / non blank value.",
        "Foretriangle height (IG) must have a non zero / non blank value.",
        "ZAN RR 108.2 violation: P+BAS < 0.96*max(IG, ISP))",
        "ZAN RR 108.4 violation: IM < 0.65*(P + BAS).",
        "MW may not be less than MDL2 when P+BAS>=IG (fractional rig).",
    };
    const char *const kept = "Foretriangle base (J) must have a non zero / non blank value.";
    // Builds a record that breaks each listed rule and the J rule, and adds a quad on the given
    // mast when quadMast is 0 or more; -1 means no quad.
    const auto run = [&](int quadMast) {
        TZanDatRecord r;
        LoadAurora(r);
        // E 0 and IG 0 break the non-zero rules. ISP 20 breaks 108.2, since 0.96 · 20 = 19.2
        // exceeds Aurora's P + BAS. MW 0.1 breaks the fractional-rig rule, and J 0 breaks the kept
        // rule.
        Apply(r, {{"E", R(0)}, {"IG", R(0)}, {"ISP", R(20)}, {"MW", R(0.1)}, {"J", R(0)}});
        if (quadMast >= 0) {
            // A quad on the mizzen must close against PY, so PY gets the same 15.2 as the main
            // mast's P.
            if (quadMast == 1)
                r.GetDatField("PY")->SetAsFloat(15.2);
            AddQuad(r, quadMast);
            // Biggest_Quad above 0 confirms the quad is counted on that mast, so the checks below
            // test the skipping rather than a quad that never counted.
            EXPECT_GT(r.Biggest_Quad(quadMast), 0);
        }
        TZANValidation list;
        r.Validate(list, 0);
        return list;
    };
    for (int mast : {-1, 1}) {  // none, or one on the mizzen only
        const TZANValidation list = run(mast);
        for (const char *text : skipped)
            EXPECT_TRUE(Find(list, QString::fromLatin1(text))) << mast << ": " << text;
        EXPECT_TRUE(Find(list, QString::fromLatin1(kept)));
    }
    const TZANValidation list = run(0);
    for (const char *text : skipped)
        EXPECT_FALSE(Find(list, QString::fromLatin1(text))) << text;
    // Only a quad on the main mast (0) removes these rules, and J is still required.
    EXPECT_EQ(Find(list, QString::fromLatin1(kept)), Sev::sevSerious);
}

TEST_F(RecordRulesTest, MizzenQuadrilateralSkipsOnlyTheMizzenFoot) {
    TZanDatRecord r;
    LoadAurora(r);
    // The mizzen quad needs PY 15.2 to close; BASY stays required while the mizzen foot rule is
    // skipped.
    Apply(r, {{"PY", R(15.2)}});
    AddQuad(r, 1);
    TZANValidation list;
    r.Validate(list, 0);
    EXPECT_FALSE(Find(list, QStringLiteral("Mizzen foot (EY) must have a non zero / non blank value.")));
    EXPECT_EQ(Find(list, QStringLiteral("Mizzen boom above sheerline (BASY) must have a non zero / non blank value.")),
              Sev::sevSerious);
}

// ------------------------------------------------------------------ spinnakers

TEST_F(RecordRulesTest, SpinnakerPoleTackAndHoist) {
    // AMG/ASF 0.851 makes an asymmetric spinnaker, 0.65 a code zero
    const struct {
        const char *name;
        bool sym;
        double asymAMG;  // 0: no asymmetric row
        std::vector<Setting> settings;
        const char *message;
        Sev severity;
        // Whether the message must appear (true) or must be absent (false).
        bool present;
    } cases[] = {
        {"sym without pole", true, 0, {{"SPL", R(0)}}, "SPL may not be zero.", Sev::sevWarning, true},
        {"sym with pole", true, 0, {}, "SPL may not be zero.", Sev::sevWarning, false},
        {"asym without pole or tack", false, 8.51, {{"SPL", R(0)}, {"TPS", R(0)}}, "SPL and TPS may not be both zero.",
         Sev::sevWarning, true},
        {"asym with a pole", false, 8.51, {{"SPL", R(4)}, {"TPS", R(0)}}, "SPL and TPS may not be both zero.",
         Sev::sevWarning, false},
        {"code zero without pole or tack", false, 6.5, {{"SPL", R(0)}, {"TPS", R(0)}},
         "SPL and TPS may not be both zero.", Sev::sevWarning, false},
        {"asym on the centre line", false, 8.51, {{"TPS", R(0)}, {"SPN", R(1)}}, "TPS may not be zero.",
         Sev::sevWarning, true},
        {"asym flagged centre line only", false, 8.51, {{"TPS", R(0)}, {"SPN", R(2)}, {"AsymCLOnly", B(true)}},
         "TPS may not be zero.", Sev::sevWarning, true},
        {"asym from a pole", false, 8.51, {{"TPS", R(0)}, {"SPN", R(2)}}, "TPS may not be zero.", Sev::sevWarning,
         false},
        {"sym without hoist", true, 0, {{"ISP", R(0)}}, "ISP may not be zero.", Sev::sevSerious, true},
        {"asym without hoist", false, 8.51, {{"ISP", R(0)}}, "ISP may not be zero.", Sev::sevSerious, true},
        {"no spinnaker without hoist", false, 0, {{"ISP", R(0)}}, "ISP may not be zero.", Sev::sevSerious, false},
        {"multihull", true, 8.51, {{"Override", T("MUIN")}, {"SPL", R(0)}, {"TPS", R(0)}, {"ISP", R(0)}},
         "ISP may not be zero.", Sev::sevSerious, false},
    };
    // Each case starts from SetRig's rig alone, without an example file, so the only spinnakers
    // are those added here.
    for (const auto &c : cases) {
        TZanDatRecord r;
        SetRig(r);
        if (c.sym)
            AddSail(r, TSailKind::skSym, {{"Active", B(true)}, {"SLU", R(11)}, {"SLE", R(11.05)}});
        // AMG 8.51 over ASF 10 gives the 0.851 ratio of an asymmetric spinnaker, and AMG 6.5 gives
        // the 0.65 of a code zero.
        if (c.asymAMG > 0)
            AddSail(r, TSailKind::skAsym,
                    {{"Active", B(true)}, {"SLU", R(12)}, {"SLE", R(11)}, {"AMG", R(c.asymAMG)}, {"ASF", R(10)}});
        Apply(r, c.settings);
        TZANValidation list;
        r.Validate(list, 0);
        // Traced from the cases: a symmetric spinnaker needs SPL. An asymmetric one needs SPL or
        // TPS, unless it is a code zero. TPS alone is required with SPN 1 or AsymCLOnly, but not
        // with SPN 2. ISP is required once any spinnaker exists. A multihull (MUIN) is spared.
        if (c.present)
            EXPECT_EQ(Find(list, QString::fromLatin1(c.message)), c.severity) << c.name << "\n"
                << Dump(list).toStdString();
        else
            EXPECT_FALSE(Find(list, QString::fromLatin1(c.message))) << c.name;
    }
}

// ------------------------------------------------------------------ super-yacht sail counts

TEST_F(RecordRulesTest, SuperYachtSailCounts) {
    TZanDatRecord r;
    SetRig(r);  // IG 11: forestay headsails count above 0.135 · 121 = 16.335
    // SYIN is a super-yacht type, for which the declared sail counts are compared with the
    // inventory below.
    r.Field_Override->SetAsString(QStringLiteral("SYIN"));
    const auto jib = [&r](double lpg, double luff, int flying, bool active) {
        AddSail(r, TSailKind::skJib,
                {{"Active", B(active)}, {"LPG", R(lpg)}, {"JIBLUFF", R(luff)},
                    {"Flying", TFieldValue::Integer(flying)}});
    };
    jib(6.05, 11.2, 0, true);   // large, on the forestay: counts
    jib(2, 5, 0, true);         // small, on the forestay: too small to count
    jib(6.05, 11.2, 0, false);  // inactive
    jib(6.05, 11.2, 2, true);   // inner: neither count
    jib(6.05, 11.2, 1, true);   // flying
    jib(2, 5, 3, true);         // flying inside the shrouds, small: counts all the same
    jib(6.05, 11.2, 1, false);  // inactive
    AddSail(r, TSailKind::skSym, {{"Active", B(true)}, {"SLU", R(11)}, {"SLE", R(11.05)}});
    AddSail(r, TSailKind::skAsym, {{"Active", B(true)}, {"SLU", R(12)}, {"SLE", R(11)}, {"AMG", R(8.51)},
        {"ASF", R(10)}});
    AddSail(r, TSailKind::skAsym, {{"Active", B(false)}, {"SLU", R(12)}, {"SLE", R(11)}, {"AMG", R(8.51)},
        {"ASF", R(10)}});

    // The inventory above holds 1 forestay headsail, 2 flying headsails and 2 active spinnakers.
    // Each failing case changes one declared count and expects a warning naming both numbers.
    const struct {
        int headsails, flying, spinnakers;
        const char *message;  // nullptr: no count finding
    } cases[] = {
        {1, 2, 2, nullptr},
        {2, 2, 2, "Headsail count (2) is different than record count of forestay headsails in sail inventory (1)"},
        {1, 0, 2, "Headsail set flying count (0) is different than record count of flying headsails in sail "
                  "inventory (2)"},
        {1, 2, 3, "Spinnaker count (3) is different than record count of spinnakers in sail inventory (2)"},
    };
    // The same record is reused across cases; only the declared counts are rewritten, while the
    // sails stay.
    for (const auto &c : cases) {
        Apply(r, {{"Headsail_Count", R(c.headsails)}, {"HSF_Count", R(c.flying)},
            {"Spinnaker_Count", R(c.spinnakers)}});
        TZANValidation list;
        r.Validate(list, 0);
        const bool anyCount = AnyStartingWith(list, QStringLiteral("Headsail count")) ||
                              AnyStartingWith(list, QStringLiteral("Headsail set flying count")) ||
                              AnyStartingWith(list, QStringLiteral("Spinnaker count"));
        if (c.message) {
            EXPECT_EQ(Find(list, QString::fromLatin1(c.message)), Sev::sevWarning) << Dump(list).toStdString();
        } else {
            EXPECT_FALSE(anyCount) << Dump(list).toStdString();
        }
    }

    // other families keep no sail counts
    r.Field_Override->SetAsString(QStringLiteral("RAV"));
    TZANValidation list;
    r.Validate(list, 0);
    EXPECT_FALSE(AnyStartingWith(list, QStringLiteral("Spinnaker count")));
}

// ------------------------------------------------------------------ reduced data on a measured certificate

TEST_F(RecordRulesTest, ReducedDataOnAMeasuredCertificateListsEveryItem) {
    const char *const header = "The following signify that reduced measurement data are present but a full "
                               "measurement certificate type has been chosen:";
    const struct {
        const char *type;
        std::optional<Sev> severity;
    } cases[] = {{"RAV", Sev::sevSerious}, {"SYIN", Sev::sevWarning}, {"CLUB", std::nullopt}, {"SYCL", std::nullopt}};
    for (const auto &c : cases) {
        TZanDatRecord r;
        LoadAurora(r);
        // TL -2 with zero MDT2 and MDL2 is the reduced data that gets listed. RigType 1 satisfies
        // the super-yacht rig-type rule.
        Apply(r, {{"Override", T(c.type)}, {"TL", R(-2)}, {"MDT2", R(0)}, {"MDL2", R(0)}, {"RigType", R(1)}});
        TZANValidation list;
        r.Validate(list, 0);
        const TZANValidationResult *found = nullptr;
        // The loop keeps the last finding that starts with the header.
        for (const TZANValidationResult &item : list.Items())
            if (item.Description.startsWith(QString::fromLatin1(header)))
                found = &item;
        if (!c.severity) {
            EXPECT_EQ(found, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.type << "\n" << Dump(list).toStdString();
        EXPECT_EQ(found->Severity, *c.severity) << c.type;
        TZANValidation one;
        one.Add(*found);
        QStringList lines;
        one.Messages(lines);
        const QString name = validation::SeverityName(*c.severity);
        // Messages turns the one finding into lines. The first line gets the "[severity] " prefix
        // and a trailing space, and each listed item follows as its own line, in the ClubData
        // order TL, MDT2, MDL2.
        EXPECT_EQ(lines, QStringList({QStringLiteral("[%1] %2 ").arg(name, QString::fromLatin1(header)),
                                      QStringLiteral("TL=-2"), QStringLiteral("MDT2=0"), QStringLiteral("MDL2=0")}))
            << c.type;
    }
}

TEST_F(RecordRulesTest, MessagesOfATwoLineFinding) {
    TZANValidation list;
    list.Add(QStringLiteral("First line\r\nSecond line"), Sev::sevSerious);
    QStringList lines;
    list.Messages(lines);
    // A "\r\n" inside a description splits it into separate lines, and only the first line carries
    // the severity tag.
    EXPECT_EQ(lines, QStringList({QStringLiteral("[serious] First line "), QStringLiteral("Second line")}));
}

// ------------------------------------------------------------------ club data

TEST_F(RecordRulesTest, ClubDataOfANewRecord) {
    TZanDatRecord r;
    QStringList lines{QStringLiteral("kept")};
    // ClubData appends to lines, keeping what is already there. A new record has blank MDT2, MDL2,
    // MW and GO, which count as zero.
    EXPECT_TRUE(r.ClubData(lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("kept"), QStringLiteral("MDT2=0"), QStringLiteral("MDL2=0"),
                                  QStringLiteral("MW=0"), QStringLiteral("GO=0")}));
}

// Traced from the cases: a blank FSD adds nothing, while a negative one gives "FSD<0". Any
// non-zero ClRM adds the RM bias item. MUIN spares the direct VCG entry. IncTestType 6 and
// Propeller 0 add nothing. The mizzen items need a non-zero PY.
TEST_F(RecordRulesTest, ClubDataItems) {
    const struct {
        std::vector<Setting> settings;
        std::vector<const char *> expected;
    } cases[] = {
        {{}, {}},
        {{{"TL", R(-2)}}, {"TL=-2"}},
        {{{"TL", R(-3)}}, {"TL=-3"}},
        {{{"MDT2", Nul()}, {"MDL2", R(0)}}, {"MDT2=0", "MDL2=0"}},
        {{{"FSD", R(-3)}}, {"FSD<0"}},
        {{{"FSD", Nul()}}, {}},
        {{{"MW", R(0)}, {"GO", Nul()}}, {"MW=0", "GO=0"}},
        {{{"ClubDsp", R(5000)}, {"ClRM", R(-3)}}, {"Non zero ZAN Club Displacement", "Non zero ZAN Club RM Bias%"}},
        {{{"IncTestType", R(1)}}, {"ZAN Club VCG Estimation"}},
        {{{"IncTestType", R(2)}}, {"ZAN Club Direct VCG Entry"}},
        {{{"IncTestType", R(2)}, {"Override", T("MUIN")}}, {}},
        {{{"IncTestType", R(5)}}, {"ZAN Club Direct RM Entry"}},
        {{{"IncTestType", R(6)}}, {}},
        {{{"Propeller", R(9)}}, {"ZAN Club propeller data detected"}},
        {{{"Propeller", R(0)}}, {}},
        {{{"MDT2Y", R(0)}, {"TLY", R(-2)}}, {}},  // no mizzen
        {{{"PY", R(10)}, {"MDT2Y", R(0.05)}, {"MDL2Y", R(0.05)}, {"TLY", R(-3)}}, {"Mizzen & TLY=-3"}},
        {{{"PY", R(10)}, {"TLY", R(-2)}}, {"Mizzen & MDT2Y=0", "Mizzen & MDL2Y=0", "Mizzen & TLY=-2"}},
        // all at once keep their order
        {{{"TL", R(-2)}, {"MDT2", R(0)}, {"FSD", R(-2)}, {"GO", R(0)}, {"ClRM", R(2)}, {"IncTestType", R(5)},
            {"Propeller", R(9)}, {"PY", R(10)}, {"MDL2Y", R(0.05)}, {"MDT2Y", R(0.05)}},
         {"TL=-2", "MDT2=0", "FSD<0", "GO=0", "Non zero ZAN Club RM Bias%", "ZAN Club Direct RM Entry",
          "ZAN Club propeller data detected"}},
    };
    int index = 0;
    for (const auto &c : cases) {
        TZanDatRecord r;
        LoadAurora(r);
        Apply(r, c.settings);
        QStringList lines;
        const bool found = r.ClubData(lines);
        QStringList expected;
        for (const char *e : c.expected)
            expected << QString::fromLatin1(e);
        EXPECT_EQ(lines, expected) << "case " << index;
        // ClubData returns true exactly when it added at least one line.
        EXPECT_EQ(found, !expected.isEmpty()) << "case " << index;
        ++index;
    }
}

// ------------------------------------------------------------------ propeller

class RecordRulesPropeller : public RecordRulesTest {
protected:
    struct Case {
        const char *name;
        std::vector<Setting> settings;
        std::vector<std::pair<const char *, Sev>> expected;  // exactly these findings, in order
    };
    // Starts from a new record rather than Aurora, so only the listed settings are non-default.
    // ValidatePropeller must add exactly the expected findings in order, and return true only when
    // it added none.
    static void Check(const Case &c) {
        TZanDatRecord r;
        Apply(r, c.settings);
        TZANValidation list;
        const bool ok = r.ValidatePropeller(list);
        ASSERT_EQ(list.Count(), static_cast<int>(c.expected.size())) << c.name << "\n" << Dump(list).toStdString();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(list.Items()[i].Description, QString::fromLatin1(c.expected[i].first)) << c.name;
            EXPECT_EQ(list.Items()[i].Severity, c.expected[i].second) << c.name;
        }
        EXPECT_EQ(ok, c.expected.empty()) << c.name;
    }
};

TEST_F(RecordRulesPropeller, Installations) {
    // an aperture installation measured in full
    const std::vector<Setting> kAperture = {{"PI", R(1)}, {"APH", R(0.5)}, {"APT", R(0.1)}, {"APB", R(0.2)}};
    // Propeller 0 skips every check. 9 (entered area) skips the rest too, except on JAYC, where
    // PIPAe must be non-zero. PI chooses which fields are checked: 0 uses the plain shaft fields,
    // 1 the aperture, 2 the sd strut fields and 3 the p3 fields. Narrow blades: 0.25 · 0.4 = 0.1,
    // so delta = 0.08 − 0.1 = −0.020, and PBW 0.1 exactly meets the limit.
    const Case cases[] = {
        {"no propeller", {{"Propeller", R(0)}, {"PSA", R(-3)}, {"PRD", R(2)}}, {}},
        {"entered area skips everything", {{"Propeller", R(9)}, {"PI", Nul()}, {"PSA", R(-3)}, {"PRD", R(2)},
         {"PBW", R(0.01)}}, {}},
        {"entered area on a J class",
         {{"Override", T("JAYC")}, {"Propeller", R(9)}, {"PI", Nul()}, {"PSA", R(-3)}, {"PRD", R(2)}},
         {{"PIPA entered directly (PIPAe) must have a non zero value.", Sev::sevSerious}}},
        {"J class without propeller", {{"Override", T("JAYC")}, {"Propeller", R(0)}, {"PIPAe", R(0.05)}}, {}},
        {"installation missing", {{"Propeller", R(3)}},
         {{"Installation (PI) must not be blank.", Sev::sevSerious}}},
        {"shaft angle", {{"Propeller", R(3)}, {"PI", R(0)}, {"PSA", R(-2)}, {"PSD", R(0.05)}, {"PHL", R(0.1)},
         {"PHD", R(0.08)}},
         {{"PSA (PSA) may not be negative", Sev::sevSerious}}},
        {"shaft angle of another installation", {{"Propeller", R(3)}, {"PI", R(3)}, {"PSA", R(-2)}, {"p3PSA", R(2)},
         {"p3PSD", R(0.05)}, {"p3PHL", R(0.1)}, {"p3PHD", R(0.08)}}, {}},
        {"shaft angle, non exposed", {{"Propeller", R(3)}, {"PI", R(3)}, {"p3PSA", R(-2)}, {"p3PSD", R(0.05)},
         {"p3PHL", R(0.1)}, {"p3PHD", R(0.08)}},
         {{"PSA (p3PSA) may not be negative", Sev::sevSerious}}},
        // club data
        {"club on a measured certificate", {{"Override", T("RAV")}, {"Propeller", R(3)}, {"PI", R(0)}, {"PBW", R(0)}},
         {{"Club propeller detected", Sev::sevWarning}}},
        {"club shaft with struts", {{"Propeller", R(3)}, {"PI", R(0)}, {"ST3", R(0.2)}},
         {{"Club propeller detected but ST1<>0 or ST3<>0. This will result to an erroneous PIPA calculation.",
           Sev::sevWarning}}},
        {"club strut with struts", {{"Propeller", R(3)}, {"PI", R(2)}, {"sdST2", R(0.2)}},
         {{"Club propeller detected but ST2<>0 or ST3<>0. This will result to an erroneous PIPA calculation.",
           Sev::sevWarning}}},
        {"club aperture", {{"Propeller", R(3)}, {"PI", R(1)}, {"ST1", R(0.2)}}, {}},
        // measured
        {"exposed shaft, folding", {{"Propeller", R(3)}, {"PI", R(0)}, {"ST2", R(0.3)}},
         {{"PSD (PSD) must have a non zero value.", Sev::sevSerious},
          {"PHL (PHL) must have a non zero value.", Sev::sevSerious},
          {"PHD (PHD) must have a non zero value.", Sev::sevSerious}}},
        {"exposed shaft, hub smaller than shaft", {{"Propeller", R(5)}, {"PI", R(0)}, {"PSD", R(0.05)},
         {"PHL", R(0.1)}, {"PHD", R(0.04)}},
         {{"PHD may not be less than PSD", Sev::sevWarning}}},
        {"exposed shaft, solid", {{"Propeller", R(1)}, {"PI", R(0)}, {"PSD", R(0.05)}, {"PHL", R(0.1)}},
         {{"PHD may not be less than PSD", Sev::sevWarning}}},
        {"aperture", {{"Propeller", R(3)}, {"PI", R(1)}, {"APH", R(0.3)}, {"PRD", R(0.4)}},
         {{"APT (APT) must have a non zero value.", Sev::sevSerious},
          {"APB (APB) must have a non zero value.", Sev::sevSerious},
          {"APH may not be less than PRD", Sev::sevSerious}}},
        {"aperture large enough", {{"Propeller", R(3)}, {"PI", R(1)}, {"APH", R(0.4)}, {"APT", R(0.1)},
         {"APB", R(0.2)}, {"PRD", R(0.4)}}, {}},
        {"strut", {{"Propeller", R(3)}, {"PI", R(2)}, {"sdST4", R(0.3)}},
         {{"ST1 (sdST1) must have a non zero value.", Sev::sevSerious},
          {"ST5 (sdST5) must have a non zero value.", Sev::sevSerious},
          {"EDL (EDL) must have a non zero value.", Sev::sevSerious}}},
        {"shaft non exposed, feathering", {{"Propeller", R(7)}, {"PI", R(3)}, {"p3PSD", R(0.05)}},
         {{"PHL (p3PHL) must have a non zero value.", Sev::sevSerious},
          {"PHD (p3PHD) must have a non zero value.", Sev::sevSerious},
          {"PHD may not be less than PSD", Sev::sevWarning}}},
        {"shaft non exposed, solid", {{"Propeller", R(4)}, {"PI", R(3)}, {"p3PSD", R(0.05)}, {"p3PHL", R(0.1)},
         {"p3PHD", R(0.06)}}, {}},
        // blade width and diameter
        {"narrow blades", With(kAperture, {{"Propeller", R(1)}, {"PRD", R(0.4)}, {"PBW", R(0.08)}}),
         {{"PBW < 0.25 * PRD - delta = -0.020 (RAV D2.1)", Sev::sevSerious}}},
        {"blades wide enough", With(kAperture, {{"Propeller", R(8)}, {"PRD", R(0.4)}, {"PBW", R(0.1)}}), {}},
        {"folding blades are not measured", With(kAperture, {{"Propeller", R(2)}, {"PRD", R(0.4)}, {"PBW", R(0.05)}}),
         {}},
        {"blade width missing, measured", With(kAperture, {{"Override", T("NSIN")}, {"Propeller", R(4)},
         {"PRD", R(0.4)}}),
         {{"PBW may not be zero or blank", Sev::sevSerious}}},
        {"blade width missing, club", With(kAperture, {{"Override", T("CLUB")}, {"Propeller", R(4)}, {"PRD", R(0.4)}}),
         {}},
        {"blade width missing, multihull", With(kAperture, {{"Override", T("MUIN")}, {"Propeller", R(4)},
         {"PRD", R(0.4)}}), {}},
        {"large diameter", {{"Propeller", R(3)}, {"PI", R(1)}, {"APH", R(1.5)}, {"APT", R(0.1)}, {"APB", R(0.2)},
         {"PRD", R(1.2)}},
         {{"Curious PRD = 1.200", Sev::sevWarning}}},
        {"large diameter of a super yacht", {{"Override", T("SYIN")}, {"Propeller", R(3)}, {"PI", R(1)},
         {"APH", R(1.5)}, {"APT", R(0.1)}, {"APB", R(0.2)}, {"PRD", R(1.2)}}, {}},
        {"diameter in feet", {{"Metric", R(0)}, {"Propeller", R(3)}, {"PI", R(1)}, {"APH", R(4)}, {"APT", R(0.3)},
         {"APB", R(0.6)}, {"PRD", R(3.2)}}, {}},
        {"large diameter in feet", {{"Metric", R(0)}, {"Propeller", R(3)}, {"PI", R(1)}, {"APH", R(4)},
         {"APT", R(0.3)}, {"APB", R(0.6)}, {"PRD", R(3.3)}},
         {{"Curious PRD = 3.300", Sev::sevWarning}}},
    };
    for (const Case &c : cases)
        Check(c);
}

TEST_F(RecordRulesPropeller, DeltaInTheUsersLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // In a German locale the delta 0.1 − 0.25 · 0.5 = −0.025 is written "-0,025". TearDown returns
    // the default locale to C.
    Check({"narrow blades", {{"Propeller", R(4)}, {"PI", R(1)}, {"APH", R(0.5)}, {"APT", R(0.1)}, {"APB", R(0.2)},
        {"PRD", R(0.5)}, {"PBW", R(0.1)}},
           {{"PBW < 0.25 * PRD - delta = -0,025 (RAV D2.1)", Sev::sevSerious}}});
}

TEST_F(RecordRulesPropeller, ResultCountsOnlyItsOwnFindings) {
    TZanDatRecord r;
    Apply(r, {{"Propeller", R(0)}});
    TZANValidation list;
    list.Add(QStringLiteral("earlier"), Sev::sevFatal);
    // The earlier fatal finding does not count against ValidatePropeller, and PeekC() is back at 0
    // afterwards.
    EXPECT_TRUE(r.ValidatePropeller(list));
    EXPECT_EQ(list.PeekC(), 0);
}

// ------------------------------------------------------------------ inclining

TEST_F(RecordRulesTest, IncliningMethods) {
    const struct {
        std::optional<double> type;
        double rm;
        const char *message;
        Sev severity;
    } cases[] = {
        {std::nullopt, 0, nullptr, Sev::sevValid},
        {0, 0, nullptr, Sev::sevValid},
        {3, 0, "This inclining method is obsolete and not supported by the ZAN VPP", Sev::sevSerious},
        {4, 100, "This inclining method is obsolete and not supported by the ZAN VPP", Sev::sevSerious},
        {5, 0, "RM entered must be > 0", Sev::sevFatal},
        {5, -10, "RM entered must be > 0", Sev::sevFatal},
        {5, 10, nullptr, Sev::sevValid},
        {2, 0, nullptr, Sev::sevValid},
    };
    // Methods 3 and 4 are obsolete whatever RMCe holds. Method 5 needs RMCe above 0, so both 0 and
    // -10 are fatal. Null, 0, 2 and method 5 with RMCe 10 give no finding.
    for (const auto &c : cases) {
        TZanDatRecord r;
        Apply(r, {{"IncTestType", c.type ? R(*c.type) : Nul()}, {"RMCe", R(c.rm)}});
        TZANValidation list;
        r.ValidateIncTestType(list);
        // ValidateIncTestType leaves the list's PeekC() at 0.
        EXPECT_EQ(list.PeekC(), 0);
        if (!c.message) {
            EXPECT_EQ(list.Count(), 0) << Dump(list).toStdString();
            continue;
        }
        ASSERT_EQ(list.Count(), 1) << Dump(list).toStdString();
        EXPECT_EQ(list.Items()[0].Description, QString::fromLatin1(c.message));
        EXPECT_EQ(list.Items()[0].Severity, c.severity);
    }
}

TEST_F(RecordRulesTest, PendulumBounds) {
    // PLM 2000 with GSA 0 over RSA 1: the effective length L is 2000
    const struct {
        int type;
        double loaArgument, loaField, pd;
        const char *message;  // nullptr: in bounds
    } cases[] = {
        {0, 10, 0, 139.9, "PD=139.9 out of bounds (140.00 .. 280.00)"},
        {0, 10, 0, 140, nullptr},
        {0, 10, 0, 280, nullptr},
        {0, 10, 0, 280.1, "PD=280.1 out of bounds (140.00 .. 280.00)"},
        {0, 24, 0, 70, nullptr},
        {0, 24, 0, 69.9, "PD=69.9 out of bounds (70.00 .. 280.00)"},
        {6, 10, 0, 69.9, "PD=69.9 out of bounds (70.00 .. 140.00)"},
        {6, 10, 0, 100, nullptr},
        {6, 24, 0, 35, nullptr},
        {6, 23.99, 0, 35, "PD=35.0 out of bounds (70.00 .. 140.00)"},
        {6, 30, 0, 35, nullptr},
        {6, 30, 0, 34.9, "PD=34.9 out of bounds (35.00 .. 140.00)"},
        {6, 30, 0, 140.1, "PD=140.1 out of bounds (35.00 .. 140.00)"},
        // no argument: the record's own length
        {0, 0, 30, 100, nullptr},
        {0, 0, 12, 100, "PD=100.0 out of bounds (140.00 .. 280.00)"},
        // the argument wins over the record's length
        {0, 12, 30, 100, "PD=100.0 out of bounds (140.00 .. 280.00)"},
    };
    // With L 2000, method 0 gives bounds 0.07 · L = 140 to 0.14 · L = 280. Method 6 halves both,
    // to 70 .. 140. A length of 24 or more halves only the lower bound, and 23.99 does not.
    for (const auto &c : cases) {
        TZanDatRecord r;
        // PD1 is half of pd, PD2 is pd and PD3 is its negative, yet the message names pd and only
        // one finding appears. At pd 140, PD1 = 70 lies under the lower bound of 140 and still
        // draws nothing, so only the largest deflection is judged.
        Apply(r, {{"IncTestType", R(c.type)}, {"PLM", R(2000)}, {"GSA", R(0)}, {"RSA", R(1)}, {"LOA", R(c.loaField)},
                  {"PD1", R(c.pd / 2)}, {"PD2", R(c.pd)}, {"PD3", R(-c.pd)}});
        TZANValidation list;
        // The second argument is the length. 0 means the record's LOA is used, and a non-zero
        // argument wins over the field.
        r.ValidatePDS(list, c.loaArgument);
        EXPECT_EQ(list.PeekC(), 0);
        if (!c.message) {
            EXPECT_EQ(list.Count(), 0) << c.pd << "\n" << Dump(list).toStdString();
            continue;
        }
        ASSERT_EQ(list.Count(), 1) << c.pd << "\n" << Dump(list).toStdString();
        EXPECT_EQ(list.Items()[0].Description, QString::fromLatin1(c.message));
        EXPECT_EQ(list.Items()[0].Severity, Sev::sevWarning);
    }
}

TEST_F(RecordRulesTest, PendulumLengthAndScale) {
    const struct {
        std::vector<Setting> settings;
        std::vector<const char *> expected;
    } cases[] = {
        // a short pendulum stops the check before anything else is looked at
        {{{"PLM", R(1999)}, {"PD1", R(1)}}, {"PLM may not be less than 2000"}},
        // a scale ratio shortens the pendulum: 3000 / (1000 / 500 + 1) = 1000
        {{{"PLM", R(3000)}, {"GSA", R(1000)}, {"RSA", R(500)}, {"PD1", R(70.1)}},
         {"PD=70.1 out of bounds (35.00 .. 70.00)"}},
        {{{"PLM", R(3000)}, {"GSA", R(1000)}, {"RSA", R(500)}, {"PD1", R(70)}}, {}},
        // without RSA there is no effective length
        {{{"PLM", R(3000)}, {"GSA", R(1000)}, {"RSA", R(0)}, {"PD1", R(10)}}, {"PD=10.0 out of bounds (0.00 .. 0.00)"}},
        // the readings of an electronic inclinometer are made with one weight
        {{{"PLM", R(9000)}, {"RSA", R(1)}, {"PD1", R(400)}, {"W1", R(50)}, {"W2", R(50)}, {"W3", R(50)},
            {"W4", R(50)}}, {}},
        {{{"PLM", R(9000)}, {"RSA", R(1)}, {"PD1", R(400)}, {"W1", R(50)}, {"W2", R(50)}, {"W3", R(50)}, {"W4", R(60)}},
         {"Weights have to be equal when electronic inclinometer is used"}},
        {{{"PLM", R(9000)}, {"RSA", R(1)}, {"PD1", R(400)}, {"W1", R(50)}, {"W2", R(50)}},
            {"Weights have to be equal when electronic inclinometer is used"}},
        {{{"PLM", R(8999)}, {"RSA", R(1)}, {"PD1", R(400)}, {"W1", R(50)}, {"W2", R(60)}}, {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        TZanDatRecord r;
        // Method 6 with LOA 10 gives bounds 0.035 · L to 0.07 · L. With PLM 9000, PD1 400 lies
        // inside 315 .. 630, so only the weights rule can fire. PLM 9000 requires equal weights,
        // blank ones included, while 8999 does not.
        Apply(r, {{"IncTestType", R(6)}, {"LOA", R(10)}});
        Apply(r, c.settings);
        TZANValidation list;
        r.ValidatePDS(list, 0);
        QStringList found;
        for (const TZANValidationResult &item : list.Items())
            found << item.Description;
        QStringList expected;
        for (const char *e : c.expected)
            expected << QString::fromLatin1(e);
        // The findings are compared in full and in order, so an extra or a missing finding fails
        // the case.
        EXPECT_EQ(found, expected) << "case " << index;
        ++index;
    }
}

TEST_F(RecordRulesTest, PendulumCheckUsesTheLengthHandedToValidate) {
    TZanDatRecord r;
    LoadAurora(r);
    // in bounds for a yacht of 24 m or more only (lower bound 74.88 instead of 149.75)
    Apply(r, {{"LOA", Nul()}, {"PD1", R(25)}, {"PD2", R(50)}, {"PD3", R(100)}, {"PD4", R(75)}});
    TZANValidation shortYacht;
    // Aurora's LOA is cleared, so only the length handed to Validate decides. 11 keeps the lower
    // bound at 149.75 and draws the warning for PD 100.
    r.Validate(shortYacht, 11);
    EXPECT_EQ(Find(shortYacht, QStringLiteral("PD=100.0 out of bounds (149.75 .. 299.50)")), Sev::sevWarning)
        << Dump(shortYacht).toStdString();
    TZANValidation longYacht;
    // With 30 the halved lower bound admits PD 100, and no "PD=" finding remains.
    r.Validate(longYacht, 30);
    EXPECT_FALSE(AnyStartingWith(longYacht, QStringLiteral("PD="))) << Dump(longYacht).toStdString();
}

} // namespace
