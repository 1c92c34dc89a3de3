/*
 * Tests the rules of the sail and inventory tables: Sails().Validate and Inventory().Validate, the
 * latter given a length overall. Each test builds a fresh record, adds posted rows with AddSail
 * and AddInv (usually on top of CleanBoat, which the sail rules find nothing in), then reads the
 * findings as text and severity. Messages are matched whole, and SeverityOf turns an absent
 * message into -1. Most rules are table-driven, with a failing and a passing set-up that differ in
 * one value. The last tests check the order of findings, their context in a shared list, and that
 * validating changes no data and no current row.
 */
#include "../qt_printers.h"

#include "record/dat_record.h"
#include "record_support.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Sev = TZANValidationErrorSeverity;
using Values = std::initializer_list<std::pair<const char *, TFieldValue>>;
using recordtest::AddSail;

// Short value builders keep the rows readable; Off is used to show that inactive rows are not
// judged.
TFieldValue R(double v) { return TFieldValue::Real(v); }
TFieldValue I(int v) { return TFieldValue::Integer(v); }
TFieldValue T(const char *v) { return TFieldValue::Text(QString::fromLatin1(v)); }
TFieldValue On() { return TFieldValue::Boolean(true); }
TFieldValue Off() { return TFieldValue::Boolean(false); }

// Finds the table by code, appends a row, sets each named value and posts it, so the row is
// committed before the rules run.
void AddInv(TZanDatRecord &r, const char *code, Values values) {
    TInvRecord &t = *r.Inventory().Inv(QString::fromLatin1(code));
    t.DataSet.Append();
    for (const auto &[name, v] : values)
        t.InvField(QString::fromLatin1(name))->SetValue(v);
    t.DataSet.Post();
}

// A rig with every dimension the rules look at, and a measured, active
// mainsail and headsail: the sail rules find nothing in it.
void CleanBoat(TZanDatRecord &r) {
    // These dimensions fix the limits the foretriangle cases cross: the tack limit is max(TPS 5, J
    // 4 + SFJ 0.5) = 5, and the hoist limit is max((P 10 + BAS 1.2) / 0.96 = 11.667, IG 11, ISP
    // 11.5) = 11.667.
    r.Field_P->SetAsFloat(10);
    r.Field_E->SetAsFloat(4);
    r.Field_BAS->SetAsFloat(1.2);
    r.Field_J->SetAsFloat(4);
    r.Field_SFJ->SetAsFloat(0.5);
    r.Field_IG->SetAsFloat(11);
    r.Field_ISP->SetAsFloat(11.5);
    r.Field_TPS->SetAsFloat(5);
    r.Field_SPL->SetAsFloat(4.1);
    // One active, measured mainsail and headsail are enough to keep the two "no active sails"
    // findings away.
    AddSail(r, TSailKind::skMain, {{"SailId", T("M1")}, {"Active", On()}, {"MGM", R(2.6)}});
    AddSail(r, TSailKind::skJib, {{"SailId", T("G1")}, {"Active", On()}, {"LPG", R(6)}});
}

struct TFinding {
    QString Text;
    Sev Severity;
};

// Each call starts from an empty list, so findings never carry over from an earlier call.
std::vector<TFinding> SailFindings(const TZanDatRecord &r) {
    TZANValidation list;
    r.Sails().Validate(list);
    std::vector<TFinding> out;
    for (const TZANValidationResult &item : list.Items())
        out.push_back({item.Description, item.Severity});
    return out;
}

// The length overall is passed straight through; 0 turns off the "beyond LOA" check, as
// DistanceFromStem shows.
std::vector<TFinding> InventoryFindings(const TZanDatRecord &r, double loa) {
    TZANValidation list;
    r.Inventory().Validate(list, loa);
    std::vector<TFinding> out;
    for (const TZANValidationResult &item : list.Items())
        out.push_back({item.Description, item.Severity});
    return out;
}

QStringList Texts(const std::vector<TFinding> &findings) {
    QStringList texts;
    for (const TFinding &f : findings)
        texts << f.Text;
    return texts;
}

// The severity of the message, or -1 when it is not in the findings.
int SeverityOf(const std::vector<TFinding> &findings, const QString &text) {
    // The first message with equal text decides; the enum is returned as a plain int so expected
    // severities can be written as 1, 2 or 3.
    for (const TFinding &f : findings)
        if (f.Text == text)
            return static_cast<int>(f.Severity);
    return -1;
}

class TableRulesTest : public ::testing::Test {
protected:
    // The C locale fixes how numbers are written, so messages and values read the same on any
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// ---------------------------------------------------------------- missing measurements

struct TMeasuredKind {
    TSailKind Kind;
    // The caption is the start of the message, as in "Mainsail id=S9 is missing measurements".
    const char *Caption;
    // Any single one of these measurements is enough to silence the finding.
    std::vector<const char *> Measurements;
};

const std::vector<TMeasuredKind> &MeasuredKinds() {
    // Built once and reused by every pass of the test loop.
    static const std::vector<TMeasuredKind> kinds = {
        {TSailKind::skMain, "Mainsail", {"MGU", "MGM", "MGT", "MGL", "HB"}},
        {TSailKind::skMizzen, "Mizzen", {"MGUY", "MGMY", "MGTY", "MGLY", "HBY"}},
        {TSailKind::skJib, "Headsail", {"LPG", "JIBLUFF", "JGL", "JGM", "JGU", "JGT", "JH"}},
        {TSailKind::skSym, "Symmetric Spinnaker", {"SMG", "SF", "SLU", "SLE"}},
        {TSailKind::skAsym, "Asymmetric Spinnaker", {"AMG", "ASF", "SLU", "SLE"}},
        {TSailKind::skQuad, "Quadrilateral", {"QLE", "QHL", "QFL", "QCD", "QLM"}},
        {TSailKind::skMizss, "Mizzen Staysail", {"YSD", "YSMG", "YSF"}},
    };
    return kinds;
}

TEST_F(TableRulesTest, MissingMeasurementsOfEveryKind) {
    // For each kind there are three set-ups: active with no measurements gives severity 1,
    // inactive gives nothing, and each single measurement of 1.5 on its own gives nothing.
    for (const TMeasuredKind &k : MeasuredKinds()) {
        // This message has no quotes around the id, unlike the headsail and spinnaker messages.
        const QString message = QStringLiteral("%1 id=S9 is missing measurements").arg(QString::fromLatin1(k.Caption));
        {
            TZanDatRecord r;
            CleanBoat(r);
            AddSail(r, k.Kind, {{"SailId", T("S9")}, {"Active", On()}});
            EXPECT_EQ(SeverityOf(SailFindings(r), message), 1) << k.Caption;
        }
        {
            TZanDatRecord r;  // not in the inventory: not looked at
            CleanBoat(r);
            AddSail(r, k.Kind, {{"SailId", T("S9")}, {"Active", Off()}});
            EXPECT_EQ(SeverityOf(SailFindings(r), message), -1) << k.Caption;
        }
        for (const char *measurement : k.Measurements) {
            TZanDatRecord r;  // any one measurement is enough
            CleanBoat(r);
            AddSail(r, k.Kind, {{"SailId", T("S9")}, {"Active", On()}, {measurement, R(1.5)}});
            EXPECT_EQ(SeverityOf(SailFindings(r), message), -1) << k.Caption << " " << measurement;
        }
    }
}

TEST_F(TableRulesTest, LightCertificatesNeedNoSailMeasurements) {
    TZanDatRecord r;
    CleanBoat(r);
    AddSail(r, TSailKind::skMain, {{"SailId", T("M2")}, {"Active", On()}});
    // The same sail is reported before the override and not after, so only the certificate type
    // differs.
    EXPECT_EQ(SeverityOf(SailFindings(r), "Mainsail id=M2 is missing measurements"), 1);
    r.Field_Override->SetAsString("LITE");
    // Asserted so that a failing expectation below can only mean the rule ignores light
    // certificates, not that the override was not applied.
    ASSERT_EQ(r.CertType(), TCertType::crtLight);
    EXPECT_EQ(SeverityOf(SailFindings(r), "Mainsail id=M2 is missing measurements"), -1);
}

// ---------------------------------------------------------------- active sails

TEST_F(TableRulesTest, TablesWithoutActiveSails) {
    // With no rows at all, both tables draw this finding, headsail first.
    const QString noHeadsail = "There are no active sails in Headsail";
    const QString noMain = "There are no active sails in Mainsail";
    {
        TZanDatRecord r;  // headsails are reported before mainsails
        const std::vector<TFinding> f = SailFindings(r);
        EXPECT_EQ(Texts(f), QStringList({noHeadsail, noMain}));
        EXPECT_EQ(SeverityOf(f, noHeadsail), 1);
        EXPECT_EQ(SeverityOf(f, noMain), 1);
    }
    {
        TZanDatRecord r;  // an inactive sail does not count
        AddSail(r, TSailKind::skMain, {{"SailId", T("M")}, {"Active", Off()}, {"MGM", R(2)}});
        AddSail(r, TSailKind::skJib, {{"SailId", T("G")}, {"Active", On()}, {"LPG", R(6)}});
        EXPECT_EQ(Texts(SailFindings(r)), QStringList({noMain}));
    }
    {
        // All five quadrilateral measurements are given, so the quadrilateral raises no
        // missing-measurement finding either and the list is empty.
        TZanDatRecord r;  // an active quadrilateral stands in for both
        AddSail(r, TSailKind::skQuad,
                {{"SailId", T("Q")}, {"Active", On()}, {"QLE", R(1)}, {"QHL", R(1)}, {"QFL", R(1)}, {"QCD", R(1)},
                 {"QLM", R(1)}});
        EXPECT_EQ(Texts(SailFindings(r)), QStringList());
    }
    {
        TZanDatRecord r;  // an inactive quadrilateral does not
        // An inactive quadrilateral without measurements raises nothing itself and does not stand
        // in, so both findings return.
        AddSail(r, TSailKind::skQuad, {{"SailId", T("Q")}, {"Active", Off()}});
        EXPECT_EQ(Texts(SailFindings(r)), QStringList({noHeadsail, noMain}));
    }
}

// ---------------------------------------------------------------- the other rules, failing and passing

struct TRuleCase {
    const char *Name;
    // Failing and Passing each run on their own clean boat; Message must appear at Severity after
    // Failing and be absent after Passing.
    std::function<void(TZanDatRecord &)> Failing, Passing;
    QString Message;
    int Severity;
};

// One foretriangle row; JZ defaults to 0, so the hoist cases add it only where they need it.
void AddForetriangle(TZanDatRecord &r, int id, double j, double i, double jz = 0) {
    AddInv(r, "mhft", {{"FTId", I(id)}, {"J", R(j)}, {"I", R(i)}, {"JZ", R(jz)}});
}

std::vector<TRuleCase> SailRuleCases() {
    // H7 is added as an active sail, then the last row is edited and posted again with the case's
    // values, so every case starts from the same committed row.
    const auto headsail = [](TZanDatRecord &r, Values values) {
        AddSail(r, TSailKind::skJib, {{"SailId", T("H7")}, {"Active", On()}});
        TSailRecord &t = *r.Sails().Sail(TSailKind::skJib);
        t.DataSet.Last();
        t.DataSet.Edit();
        for (const auto &[name, v] : values)
            t.SailField(QString::fromLatin1(name)).SetValue(v);
        t.DataSet.Post();
    };
    // A3 keeps SLU 12, SLE 11 and ASF 10 and varies only AMG: 6.0 and 5.5 are reported as
    // erroneous, while 7.5 and 8.6 are not.
    const auto asym = [](TZanDatRecord &r, double amg, bool active = true) {
        AddSail(r, TSailKind::skAsym,
                {{"SailId", T("A3")}, {"Active", TFieldValue::Boolean(active)}, {"SLU", R(12)}, {"SLE", R(11)},
                 {"AMG", R(amg)}, {"ASF", R(10)}});
    };
    // Each case holds one rule; its message and severity are asserted in SailRulesFailAndPass.
    return {
        {"HeadsailWithoutLuffPerpendicular", [=](TZanDatRecord &r) { headsail(r, {{"JGM", R(2)}}); },
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(0.01)}}); }, "Headsail id=\"H7\" HLP may not be zero", 3},
        {"FlyingOnMainForetriangleWithoutTPS",
         [=](TZanDatRecord &r) {
             // Flying 1 with no FTId sets the headsail on the main foretriangle, which needs TPS;
             // the passing case keeps CleanBoat's TPS of 5.
             r.Field_TPS->SetAsFloat(0);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}});
         },
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}}); },
         "TPS is required for a headsail set flying on the main foretriangle", 1},
        {"InsideShroudsOnMainForetriangleWithoutTPS",
         [=](TZanDatRecord &r) {
             // Flying 3 needs TPS like Flying 1, while Flying 2 with the same TPS of 0 raises
             // nothing.
             r.Field_TPS->SetAsFloat(0);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(3)}});
         },
         [=](TZanDatRecord &r) {
             r.Field_TPS->SetAsFloat(0);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(2)}});
         },
         "TPS is required for a headsail set flying on the main foretriangle", 1},
        {"FlyingOnMainForetriangleWithoutISP",
         [=](TZanDatRecord &r) {
             // With ISP at 0, Flying 1 is reported at severity 2 and a headsail that is not flying
             // (0) is not.
             r.Field_ISP->SetAsFloat(0);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}});
         },
         [=](TZanDatRecord &r) {
             r.Field_ISP->SetAsFloat(0);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(0)}});
         },
         "ISP is required for a headsail set flying on the main foretriangle", 2},
        {"FlyingOnAnotherForetriangleNeedsNoTPS",
         [=](TZanDatRecord &r) {
             // The failing headsail has no FTId and so sits on the main foretriangle; the passing
             // one names foretriangle 2, which frees it from the boat's TPS.
             r.Field_TPS->SetAsFloat(0);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}});
         },
         [=](TZanDatRecord &r) {
             r.Field_TPS->SetAsFloat(0);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}, {"FTId", I(2)}});
         },
         "TPS is required for a headsail set flying on the main foretriangle", 1},
        {"FlyingOnAnotherForetriangleNeedsNoISP",
         [=](TZanDatRecord &r) {
             r.Field_ISP->SetAsFloat(0);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}});
         },
         [=](TZanDatRecord &r) {
             r.Field_ISP->SetAsFloat(0);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}, {"FTId", I(2)}});
         },
         "ISP is required for a headsail set flying on the main foretriangle", 2},
        {"InnerHeadsailMeasuredAgainstItsOwnForetriangle",
         [=](TZanDatRecord &r) {  // 5.6 / 5 = 112 %
             // The overlap is measured against the J of foretriangle 2, 5, not the boat's 4.
             AddForetriangle(r, 2, 5, 9);
             headsail(r, {{"LPG", R(5.6)}, {"Flying", I(2)}, {"FTId", I(2)}});
         },
         [=](TZanDatRecord &r) {  // 5.5 / 5 = 110 % (against the boat's J of 4 it would be 137.5 %)
             AddForetriangle(r, 2, 5, 9);
             headsail(r, {{"LPG", R(5.5)}, {"Flying", I(2)}, {"FTId", I(2)}});
         },
         "Headsail id=\"H7\" marked as flying inner has overlap > 110%", 2},
        {"InnerHeadsailOnForetriangleWithoutBaseUsesTheBoatsJ",
         [=](TZanDatRecord &r) {  // 4.5 / 4 = 112.5 %
             // A foretriangle J of 0 falls back to the boat's J of 4.
             AddForetriangle(r, 2, 0, 9);
             headsail(r, {{"LPG", R(4.5)}, {"Flying", I(2)}, {"FTId", I(2)}});
         },
         [=](TZanDatRecord &r) {  // 4.4 / 4 = 110 %
             AddForetriangle(r, 2, 0, 9);
             headsail(r, {{"LPG", R(4.4)}, {"Flying", I(2)}, {"FTId", I(2)}});
         },
         "Headsail id=\"H7\" marked as flying inner has overlap > 110%", 2},
        {"OnlyInnerHeadsailsHaveAnOverlapLimit",
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"Flying", I(2)}}); },
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"Flying", I(0)}}); },
         "Headsail id=\"H7\" marked as flying inner has overlap > 110%", 2},
        {"InsideShroudsNotOnClubCertificates",
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"Flying", I(3)}}); },
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}}); },
         "Flying option \"Inside shrouds\" in headsaild with id=\"H7\" is invalid for Club certificate", 3},
        {"InsideShroudsNamesTheCertificateType",
         [=](TZanDatRecord &r) {
             // DHIN changes only the certificate name in the message.
             r.Field_Override->SetAsString("DHIN");
             headsail(r, {{"LPG", R(6)}, {"Flying", I(3)}});
         },
         [=](TZanDatRecord &r) {
             r.Field_Override->SetAsString("DHIN");
             headsail(r, {{"LPG", R(6)}, {"Flying", I(1)}});
         },
         "Flying option \"Inside shrouds\" in headsaild with id=\"H7\" is invalid for DH International certificate",
         3},
        {"AsymmetricCodeZero", [=](TZanDatRecord &r) { asym(r, 6.0); }, [=](TZanDatRecord &r) { asym(r, 7.5); },
         "Asymmetric spinnaker id=\"A3\" is erroneous", 2},
        {"AsymmetricErrorKind", [=](TZanDatRecord &r) { asym(r, 5.5); }, [=](TZanDatRecord &r) { asym(r, 8.6); },
         "Asymmetric spinnaker id=\"A3\" is erroneous", 2},
        {"InactiveAsymmetricNotJudged", [=](TZanDatRecord &r) { asym(r, 6.0); },
         [=](TZanDatRecord &r) { asym(r, 6.0, false); }, "Asymmetric spinnaker id=\"A3\" is erroneous", 2},
        {"ForetriangleIdsUnique",
         [](TZanDatRecord &r) {
             // Foretriangle id 1 appears twice; the passing case uses 1, 2 and 3.
             AddForetriangle(r, 1, 3, 9);
             AddForetriangle(r, 2, 3, 9);
             AddForetriangle(r, 1, 2, 8);
         },
         [](TZanDatRecord &r) {
             AddForetriangle(r, 1, 3, 9);
             AddForetriangle(r, 2, 3, 9);
             AddForetriangle(r, 3, 2, 8);
         },
         "Foretriangle Id must be unique", 2},
        {"ForetriangleTackBeyondJAndSFJ",  // max(TPS 5, J 4 + SFJ 0.5) = 5
         [](TZanDatRecord &r) { AddForetriangle(r, 2, 5.001, 9); },
         [](TZanDatRecord &r) { AddForetriangle(r, 2, 5, 9); }, "Invalid TPS in foretriangle with id = 2", 2},
        {"ForetriangleTackBeyondTPS",
         [](TZanDatRecord &r) {
             // A TPS of 6 raises the tack limit to max(6, 4 + 0.5) = 6, so a J of 6.001 fails and
             // 6 passes.
             r.Field_TPS->SetAsFloat(6);
             AddForetriangle(r, 3, 6.001, 9);
         },
         [](TZanDatRecord &r) {
             r.Field_TPS->SetAsFloat(6);
             AddForetriangle(r, 3, 6, 9);
         },
         "Invalid TPS in foretriangle with id = 3", 2},
        {"ForetriangleHoistBeyondISP",  // max(MaxISP (10 + 1.2) / 0.96 = 11.667, IG 11, ISP 11.5)
         [](TZanDatRecord &r) { AddForetriangle(r, 2, 3, 11, 0.668); },
         [](TZanDatRecord &r) { AddForetriangle(r, 2, 3, 11, 0.666); }, "Invalid ISP in foretriangle with id = 2",
         2},
        {"ForetriangleHoistBeyondIG",
         [](TZanDatRecord &r) {
             // An IG of 13 raises the hoist limit to 13; I 12 plus JZ 1.001 goes beyond it and JZ
             // 1 reaches it exactly, which passes. In the previous case, 11 + 0.668 = 11.668 is
             // beyond 11.667 and 11.666 is not.
             r.Field_IG->SetAsFloat(13);
             AddForetriangle(r, 2, 3, 12, 1.001);
         },
         [](TZanDatRecord &r) {
             r.Field_IG->SetAsFloat(13);
             AddForetriangle(r, 2, 3, 12, 1);
         },
         "Invalid ISP in foretriangle with id = 2", 2},
        {"ForetriangleHoistAboveTheBoatsTackHeight",
         [](TZanDatRecord &r) { AddForetriangle(r, 2, 3, 12.5); },
         [](TZanDatRecord &r) {
             r.GetDatField("JZ")->SetAsFloat(1);
             AddForetriangle(r, 2, 3, 12.5);
         },
         "Invalid ISP in foretriangle with id = 2", 2},
        {"UnknownForetriangleOfHeadsail",
         [=](TZanDatRecord &r) {
             // FTId 3 is not among ids 1 and 2; the passing case makes the same headsail inactive,
             // which is not checked.
             AddForetriangle(r, 1, 3, 9);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"FTId", I(3)}});
         },
         [=](TZanDatRecord &r) {
             AddForetriangle(r, 1, 3, 9);
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"FTId", I(3)}, {"Active", Off()}});
         },
         "Foretriangle id (FTId) 3 is unknown in Headsail", 2},
        {"KnownForetriangleOfHeadsail",
         [=](TZanDatRecord &r) { headsail(r, {{"LPG", R(6)}, {"FTId", I(2)}}); },
         [=](TZanDatRecord &r) {
             AddForetriangle(r, 2, 3, 9);
             headsail(r, {{"LPG", R(6)}, {"FTId", I(2)}});
         },
         "Foretriangle id (FTId) 2 is unknown in Headsail", 2},
        {"UnknownForetriangleOfSymmetricSpinnaker",
         [](TZanDatRecord &r) {
             AddForetriangle(r, 1, 3, 9);
             AddSail(r, TSailKind::skSym, {{"SailId", T("S")}, {"Active", On()}, {"SMG", R(7)}, {"FTId", I(4)}});
         },
         [](TZanDatRecord &r) {
             AddForetriangle(r, 4, 3, 9);
             AddSail(r, TSailKind::skSym, {{"SailId", T("S")}, {"Active", On()}, {"SMG", R(7)}, {"FTId", I(4)}});
         },
         "Foretriangle id (FTId) 4 is unknown in Symmetric spinnaker", 2},
        {"UnknownForetriangleOfAsymmetricSpinnaker",
         [](TZanDatRecord &r) {
             // With no foretriangle rows, FTId 1 is reported, while FTId 0 is not.
             AddSail(r, TSailKind::skAsym, {{"SailId", T("A")}, {"Active", On()}, {"AMG", R(9)}, {"FTId", I(1)}});
         },
         [](TZanDatRecord &r) {
             AddSail(r, TSailKind::skAsym, {{"SailId", T("A")}, {"Active", On()}, {"AMG", R(9)}, {"FTId", I(0)}});
         },
         "Foretriangle id (FTId) 1 is unknown in Asymmetric spinnaker", 2},
    };
}

TEST_F(TableRulesTest, SailRulesFailAndPass) {
    // Each case gets two fresh clean boats; on a failure every finding text is printed, to show
    // what the rules said instead.
    for (const TRuleCase &c : SailRuleCases()) {
        TZanDatRecord failing, passing;
        CleanBoat(failing);
        CleanBoat(passing);
        c.Failing(failing);
        c.Passing(passing);
        const std::vector<TFinding> f = SailFindings(failing);
        EXPECT_EQ(SeverityOf(f, c.Message), c.Severity) << c.Name << ": " << Texts(f).join(" | ").toStdString();
        const std::vector<TFinding> p = SailFindings(passing);
        EXPECT_EQ(SeverityOf(p, c.Message), -1) << c.Name << ": " << Texts(p).join(" | ").toStdString();
    }
}

TEST_F(TableRulesTest, InsideShroudsOnlyForMultihulls) {
    // Only the MU certificates allow inside shrouds; every other override gives one message naming
    // the certificate type.
    const struct {
        const char *Certificate;
        bool Allowed;
    } cases[] = {{"MUIN", true}, {"MUCL", true}, {"MUMC", true}, {"RAV", false},
                 {"SYIN", false}, {"NSCL", false}, {"LITE", false}, {"JAYC", false}};
    for (const auto &c : cases) {
        TZanDatRecord r;
        CleanBoat(r);
        r.Field_Override->SetAsString(c.Certificate);
        AddSail(r, TSailKind::skJib, {{"SailId", T("IS")}, {"Active", On()}, {"LPG", R(5)}, {"Flying", I(3)}});
        const QString message =
            QStringLiteral("Flying option \"Inside shrouds\" in headsaild with id=\"IS\" is invalid for %1 certificate")
                .arg(certtypes::Name(r.CertType()));
        // Keeping only "Flying option" findings isolates this rule from any other.
        const QStringList found = Texts(SailFindings(r)).filter("Flying option");
        EXPECT_EQ(found, c.Allowed ? QStringList() : QStringList({message})) << c.Certificate;
    }
}

TEST_F(TableRulesTest, InnerHeadsailOverlapLimitIsInclusive) {
    // LPG has two decimals in the table, J three in the record: with J 100 the
    // overlap is LPG itself.
    const struct {
        // J goes into the record, LPG into the headsail row, and the overlap is LPG / J × 100.
        double J, LPG;
        bool Reported;
    } cases[] = {
        {100.0, 110.0, false},   // exactly 110 %
        {100.0, 110.01, true},   // 110.01 %
        {4.0, 4.4, false},       // 110 % up to the last binary digit
        {10.0, 11.01, true},     // 110.1 %
        {4.0, 4.39, false},
    };
    ASSERT_GT(4.4 / 4.0 * 100, 110.0);  // the rounding of the excess is what lets 4.4 / 4 pass
    // Each case gets a fresh boat, so only J and LPG vary.
    for (const auto &c : cases) {
        TZanDatRecord r;
        CleanBoat(r);
        r.Field_J->SetAsFloat(c.J);
        AddSail(r, TSailKind::skJib, {{"SailId", T("IN")}, {"Active", On()}, {"LPG", R(c.LPG)}, {"Flying", I(2)}});
        TSailRecord &jib = *r.Sails().Sail(TSailKind::skJib);
        // Both values must be stored unchanged, so the boundary is tested on exactly these
        // doubles.
        ASSERT_EQ(jib.SailField("LPG").AsFloat(), c.LPG);
        ASSERT_EQ(r.Field_J->AsFloat(), c.J);
        const std::vector<TFinding> f = SailFindings(r);
        EXPECT_EQ(SeverityOf(f, "Headsail id=\"IN\" marked as flying inner has overlap > 110%"), c.Reported ? 2 : -1)
            << c.J << " " << c.LPG;
    }
}

TEST_F(TableRulesTest, CleanBoatPassesAndFindingsStayInTheirContext) {
    // Validate reports only on the findings it adds: with a fatal item already in the list, the
    // clean boat still returns true and the count stays 1.
    TZanDatRecord r;
    CleanBoat(r);
    TZANValidation list;
    list.Add("found before", Sev::sevFatal);
    EXPECT_TRUE(r.Sails().Validate(list));
    EXPECT_TRUE(r.Inventory().Validate(list, 12));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.PeekC(), 0);

    // A symmetric spinnaker with no measurements adds one finding, and Validate returns false.
    AddSail(r, TSailKind::skSym, {{"SailId", T("S")}, {"Active", On()}});  // a warning only
    EXPECT_FALSE(r.Sails().Validate(list));
    EXPECT_EQ(list.PeekC(), 0);
    ASSERT_EQ(list.Count(), 2);
    // The finding added by the rules has Context 1, unlike the item added directly.
    EXPECT_EQ(list.Items()[1].Context, 1);

    // An LCG of -1 is a negative distance from stem, so the inventory rules now return false.
    AddInv(r, "_solid", {{"InvItemId", T("x")}, {"LCG", R(-1)}});
    EXPECT_FALSE(r.Inventory().Validate(list, 12));
    EXPECT_EQ(list.PeekC(), 0);
}

TEST_F(TableRulesTest, HeadsailFindingsComeRowByRowInRuleOrder) {
    // Row A, with no LPG, Flying 3, and TPS and ISP both 0, yields four findings in rule order;
    // row B yields one after them: 9 / 4 = 225 % overlap when flying inner.
    TZanDatRecord r;
    CleanBoat(r);
    r.Field_TPS->SetAsFloat(0);
    r.Field_ISP->SetAsFloat(0);
    AddSail(r, TSailKind::skJib, {{"SailId", T("A")}, {"Active", On()}, {"JGM", R(2)}, {"Flying", I(3)}});
    AddSail(r, TSailKind::skJib, {{"SailId", T("B")}, {"Active", On()}, {"LPG", R(9)}, {"Flying", I(2)}});
    EXPECT_EQ(Texts(SailFindings(r)),
              QStringList({"Headsail id=\"A\" HLP may not be zero",
                           "TPS is required for a headsail set flying on the main foretriangle",
                           "ISP is required for a headsail set flying on the main foretriangle",
                           "Flying option \"Inside shrouds\" in headsaild with id=\"A\" is invalid for Club certificate",
                           "Headsail id=\"B\" marked as flying inner has overlap > 110%"}));
}

// ---------------------------------------------------------------- inventory

TEST_F(TableRulesTest, DistanceFromStem) {
    const struct {
        // Code selects the table, and Name is how the message calls it.
        const char *Code, *Name;
    } tables[] = {{"_solid", "Other Items"}, {"_ballast", "Ballast"}, {"_tank", "Tanks"}};
    const struct {
        // Loa is passed to the inventory rules; 0 switches off the upper bound only.
        double Lcg, Loa;
        bool Beyond, Negative;
    } cases[] = {
        {50, 0, false, false},    // no length overall: never beyond it
        {12.01, 12, true, false},
        {12, 12, false, false},
        {-0.01, 0, false, true},  // still negative without a length overall
        {-0.01, 12, false, true},
        {0, 12, false, false},
    };
    // Three tables times six cases, each on a fresh record; the size check makes sure no other
    // finding appears.
    for (const auto &t : tables) {
        const QString item = QStringLiteral("Inventory item %1 (id \"X1\"), ").arg(QString::fromLatin1(t.Name));
        for (const auto &c : cases) {
            TZanDatRecord r;
            AddInv(r, t.Code, {{"InvItemId", T("X1")}, {"LCG", R(c.Lcg)}});
            const std::vector<TFinding> f = InventoryFindings(r, c.Loa);
            EXPECT_EQ(SeverityOf(f, item + "distance from stem > LOA."), c.Beyond ? 1 : -1) << t.Code << c.Lcg;
            EXPECT_EQ(SeverityOf(f, item + "negative distance from stem."), c.Negative ? 1 : -1) << t.Code << c.Lcg;
            EXPECT_EQ(f.size(), static_cast<size_t>(c.Beyond + c.Negative)) << t.Code << c.Lcg;
        }
    }
    {
        // A foretriangle row with J -3 and no distance column raises nothing.
        TZanDatRecord r;  // foretriangles have no distance rule
        AddInv(r, "mhft", {{"FTId", I(1)}, {"J", R(-3)}});
        EXPECT_TRUE(InventoryFindings(r, 12).empty());
    }
}

// The record is imperial, so an LCG of 40 ft is compared as 12.192 m with the length overall in
// metres.
TEST_F(TableRulesTest, DistanceFromStemOfAnImperialRecordInMetres) {
    // 40 ft = 12.192 m
    const struct {
        double Loa;
        bool Beyond;
    } cases[] = {{12.19, true}, {12.2, false}, {39, false}};
    for (const auto &c : cases) {
        TZanDatRecord r;
        // Metric 0 switches the record to imperial units, which the assertion confirms.
        r.GetDatField("Metric")->SetAsInteger(0);
        ASSERT_FALSE(r.Metric());
        AddInv(r, "_solid", {{"InvItemId", T("f")}, {"LCG", R(40)}});
        EXPECT_EQ(SeverityOf(InventoryFindings(r, c.Loa), "Inventory item Other Items (id \"f\"), distance from stem > LOA."),
                  c.Beyond ? 1 : -1)
            << c.Loa;
    }
}

struct TInvCase {
    // Name labels the case and Certificate is written into the override field.
    const char *Name;
    const char *Certificate;
    // Row values are set as an edit after the ballast row "B1" is added and posted.
    std::vector<std::pair<const char *, TFieldValue>> Row;
    QString Message;  // empty: no ballast message at all
};

TEST_F(TableRulesTest, BallastRules) {
    const QString movable = "Inventory item Ballast (id \"B1\"), movable non discardable ballast, does not apply to "
                            "regular certificates.";
    const QString arms1 = "LCG, VCG and TCG must all have a value in Movable ballast entry, id=\"B1\"";
    const QString arms2 = "LCG, VCG and TCG must all have a value in Movable non dischargeable ballast entry, id=\"B1\"";
    const QString tcg1 = "TCG may not be negative in Movable ballast entry id = \"B1\"";
    // Kind 2 is reported on CLUB, DHCL, NSIN and LITE but not on SYIN or MUIN; arm and TCG checks
    // apply to Kinds 1 and 2 only; Kind 0 is never checked, with or without arms.
    const TInvCase cases[] = {
        {"NonDischargeableOnClub", "CLUB", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, movable},
        {"NonDischargeableOnDH", "DHCL", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, movable},
        {"NonDischargeableOnNS", "NSIN", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, movable},
        {"NonDischargeableOnLight", "LITE", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, movable},
        {"NonDischargeableOnSY", "SYIN", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, ""},
        {"NonDischargeableOnMultihull", "MUIN", {{"Kind", I(2)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, ""},
        {"MovableOnClub", "CLUB", {{"Kind", I(1)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0)}}, ""},
        {"MovableWithoutTCG", "SYIN", {{"Kind", I(1)}, {"LCG", R(3)}, {"VCG", R(0)}}, arms1},
        {"MovableWithoutVCG", "SYIN", {{"Kind", I(1)}, {"LCG", R(3)}, {"TCG", R(0)}}, arms1},
        {"MovableWithoutLCG", "SYIN", {{"Kind", I(1)}, {"VCG", R(0)}, {"TCG", R(0)}}, arms1},
        {"NonDischargeableWithoutArms", "SYIN", {{"Kind", I(2)}}, arms2},
        {"FixedWithoutArms", "CLUB", {{"Kind", I(0)}}, ""},
        {"MovableNegativeTCG", "SYIN", {{"Kind", I(1)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(-0.5)}}, tcg1},
        {"FixedNegativeTCG", "SYIN", {{"Kind", I(0)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(-0.5)}}, ""},
        {"MovablePositiveTCG", "SYIN", {{"Kind", I(1)}, {"LCG", R(3)}, {"VCG", R(0)}, {"TCG", R(0.5)}}, ""},
    };
    // The certificate is set before the row is added; a length overall of 0 keeps the distance
    // rule silent, so the only finding is the ballast message.
    for (const TInvCase &c : cases) {
        TZanDatRecord r;
        r.Field_Override->SetAsString(c.Certificate);
        AddInv(r, "_ballast", {{"InvItemId", T("B1")}});
        TInvRecord &ballast = *r.Inventory().Inv("_ballast");
        ballast.DataSet.Edit();
        for (const auto &[name, v] : c.Row)
            ballast.InvField(QString::fromLatin1(name))->SetValue(v);
        ballast.DataSet.Post();
        // Each expected message must be the only finding, at severity 2.
        const std::vector<TFinding> f = InventoryFindings(r, 0);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(Texts(f), QStringList()) << c.Name;
        } else {
            EXPECT_EQ(Texts(f), QStringList({c.Message})) << c.Name;
            EXPECT_EQ(SeverityOf(f, c.Message), 2) << c.Name;
        }
    }
}

TEST_F(TableRulesTest, BallastFindingsOfOneRowInRuleOrder) {
    TZanDatRecord r;
    // W has Kind 2, LCG -1, TCG -0.2 and no VCG, on the default certificate, so one row draws four
    // rules, listed in rule order.
    AddInv(r, "_ballast", {{"InvItemId", T("W")}, {"Kind", I(2)}, {"LCG", R(-1)}, {"TCG", R(-0.2)}});
    EXPECT_EQ(Texts(InventoryFindings(r, 10)),
              QStringList({"Inventory item Ballast (id \"W\"), negative distance from stem.",
                           "Inventory item Ballast (id \"W\"), movable non discardable ballast, does not apply to "
                           "regular certificates.",
                           "LCG, VCG and TCG must all have a value in Movable non dischargeable ballast entry, "
                           "id=\"W\"",
                           "TCG may not be negative in Movable non dischargeable ballast entry id = \"W\""}));
    // The kind is named by its flag description whether or not the table
    // shows descriptions (display-only mode)...
    r.Inventory().SetDisplayOnly(true);
    // The message is the same whether or not the table shows descriptions.
    EXPECT_EQ(SeverityOf(InventoryFindings(r, 10), "TCG may not be negative in Movable non dischargeable ballast entry id = \"W\""), 2);
    r.Inventory().SetDisplayOnly(false);
    // ...and a kind without a description by its number.
    TInvRecord &ballast = *r.Inventory().Inv("_ballast");
    // Kind 7 has no description, so the message names the kind as "7".
    ballast.DataSet.Edit();
    ballast.InvField("Kind")->SetValue(I(7));
    ballast.DataSet.Post();
    EXPECT_EQ(SeverityOf(InventoryFindings(r, 10), "TCG may not be negative in 7 ballast entry id = \"W\""), 2);
}

// ---------------------------------------------------------------- nothing changes

struct TTableSnapshot {
    int RecNo;
    TDataSetState State;
    int Changes;
    // Raw values per row and column, compared exactly rather than as display text.
    std::vector<std::vector<TFieldValue>> Cells;
    // Only these four members are compared.
    bool operator==(const TTableSnapshot &o) const {
        return RecNo == o.RecNo && State == o.State && Changes == o.Changes && Cells == o.Cells;
    }
};

// CellValue is read for every view row without moving the cursor.
TTableSnapshot Snapshot(const TDataSet &ds) {
    TTableSnapshot s{ds.RecNo(), ds.State(), ds.ChangeCount(), {}};
    for (int row = 0; row < ds.ViewCount(); ++row) {
        std::vector<TFieldValue> cells;
        for (int c = 0; c < ds.FieldCount(); ++c)
            cells.push_back(ds.CellValue(row, c));
        s.Cells.push_back(std::move(cells));
    }
    return s;
}

// The same table order as in the rules, sails then inventory, so snapshots compare index by index.
std::vector<TTableSnapshot> SnapshotAll(const TZanDatRecord &r) {
    std::vector<TTableSnapshot> all;
    for (int i = 0; i < r.Sails().Count(); ++i)
        all.push_back(Snapshot(r.Sails().Sails(i).DataSet));
    for (int i = 0; i < r.Inventory().Count(); ++i)
        all.push_back(Snapshot(r.Inventory().Invs(i).DataSet));
    return all;
}

// The rows trip many rules at once: duplicate foretriangle ids (one with J 9), TPS 0 with a flying
// headsail, an unknown FTId 5 and 7, an overlap, an unmeasured main, a code-zero asymmetric,
// ballast without arms and with a negative TCG, a tank with negative LCG, and a solid item with
// LCG 20 beyond an LOA of 10.
TEST_F(TableRulesTest, RulesChangeNoDataAndKeepCurrentRows) {
    TZanDatRecord r;
    CleanBoat(r);
    r.Field_TPS->SetAsFloat(0);
    AddForetriangle(r, 1, 9, 30);
    AddForetriangle(r, 1, 3, 9);
    AddSail(r, TSailKind::skJib, {{"SailId", T("G2")}, {"Active", On()}, {"Flying", I(1)}});
    AddSail(r, TSailKind::skJib, {{"SailId", T("G3")}, {"Active", On()}, {"LPG", R(9)}, {"Flying", I(2)}, {"FTId", I(5)}});
    AddSail(r, TSailKind::skMain, {{"SailId", T("M2")}, {"Active", On()}});
    AddSail(r, TSailKind::skAsym, {{"SailId", T("A1")}, {"Active", On()}, {"AMG", R(6)}, {"ASF", R(10)}});
    AddSail(r, TSailKind::skAsym, {{"SailId", T("A2")}, {"Active", Off()}, {"AMG", R(6)}, {"ASF", R(10)}});
    AddSail(r, TSailKind::skSym, {{"SailId", T("S1")}, {"Active", On()}, {"FTId", I(7)}});
    AddInv(r, "_ballast", {{"InvItemId", T("b1")}, {"Kind", I(2)}, {"TCG", R(-1)}});
    AddInv(r, "_ballast", {{"InvItemId", T("b2")}, {"Kind", I(0)}, {"LCG", R(3)}});
    AddInv(r, "_solid", {{"InvItemId", T("s1")}, {"Kind", I(1)}, {"WeightM", R(10)}, {"LCG", R(20)}});
    AddInv(r, "_tank", {{"InvItemId", T("t1")}, {"SG", R(1)}, {"ConditionM", R(40)}, {"LCG", R(-2)}});
    // current rows somewhere in the middle or at the start
    r.Sails().Sail(TSailKind::skJib)->DataSet.SetRecNo(2);
    r.Sails().Sail(TSailKind::skMain)->DataSet.First();
    r.Sails().Sail(TSailKind::skAsym)->DataSet.First();
    r.Inventory().Inv("_ballast")->DataSet.First();
    r.Inventory().Inv("mhft")->DataSet.First();

    const std::vector<TTableSnapshot> before = SnapshotAll(r);
    // The ballast table's canonical text is kept as a second, whole-table check besides the cell
    // snapshot.
    const QString ballastText = r.Inventory().Inv("_ballast")->CanonicalText();
    TZANValidation list;
    EXPECT_FALSE(r.Sails().Validate(list));
    EXPECT_FALSE(r.Inventory().Validate(list, 10));
    // At least eight serious findings show that the rules visited these rows, so unchanged
    // snapshots cannot come from rows being skipped.
    EXPECT_GE(list.Count(Sev::sevSerious), 8);  // the rules did walk these rows
    EXPECT_TRUE(SnapshotAll(r) == before);
    EXPECT_EQ(r.Sails().Sail(TSailKind::skJib)->DataSet.RecNo(), 2);
    // The current row is still G2 by content, not only by number.
    EXPECT_EQ(r.Sails().Sail(TSailKind::skJib)->SailField("SailId").AsString(), "G2");
    EXPECT_EQ(r.Inventory().Inv("_ballast")->CanonicalText(), ballastText);
}

} // namespace
